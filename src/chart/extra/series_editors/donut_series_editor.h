// The donut series' editor: the size of the hole; the pie's own editor as a
// further "Donut" tab.
#pragma once

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/series_editors/pie_series_editor.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

class TDonutSeries;

class TDonutSeriesEditor : public TForm {
  ZV_CLASS(TDonutSeriesEditor)
public:
  explicit TDonutSeriesEditor(TComponent* AOwner);
  ~TDonutSeriesEditor() override;

  TPieSeriesEditor* PieTab() const { return FPieForm; }

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void EDonutChange(TObject* Sender);

  TLabel* Label1;
  TEdit* EDonut;
  TUpDown* UDDonut;

  TDonutSeries* Donut = nullptr;
  TPieSeriesEditor* FPieForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};
