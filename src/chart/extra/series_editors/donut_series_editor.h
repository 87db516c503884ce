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

// Shown by the series editor for a TDonutSeries (its EditorFormClassName names this form); the series comes in Tag and
// is read when the form shows.
class TDonutSeriesEditor : public TForm {
  ZV_CLASS(TDonutSeriesEditor)
public:
  explicit TDonutSeriesEditor(TComponent* AOwner);
  ~TDonutSeriesEditor() override;

  // The editor on its further tab; nil before the form first shows a series.
  TPieSeriesEditor* PieTab() const { return FPieForm; }

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void EDonutChange(TObject* Sender);

  // The form's controls, made in the constructor: box "Hole %".
  TLabel* Label1;
  TEdit* EDonut;
  TUpDown* UDDonut;

  // The series edited, from Tag (nil before the form shows); the editor of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TDonutSeries* Donut = nullptr;
  TPieSeriesEditor* FPieForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};
