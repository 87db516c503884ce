// The gantt series' editor: bar height, connecting lines, colours and
// transparency; the bars' pointer as a further "Gantt" tab.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

class TGanttSeries;

// Shown by the series editor for a TGanttSeries (its EditorFormClassName names this form); the series comes in Tag and
// is read when the form shows.
class TGanttSeriesEditor : public TForm {
  ZV_CLASS(TGanttSeriesEditor)
public:
  explicit TGanttSeriesEditor(TComponent* AOwner);
  ~TGanttSeriesEditor() override;

  // The editor on its further tab; nil before the form first shows a series.
  TSeriesPointerEditor* PointerTab() const { return FPointerForm; }

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void SEPointVertSizeChange(TObject* Sender);
  virtual void CBColorEachClick(TObject* Sender);
  virtual void Edit1Change(TObject* Sender);
  void EnableColor();

  // The form's controls, made in the constructor: boxes "Height", "Transparency"; buttons "Connecting Lines", "Color";
  // check box "Color Each".
  TLabel* Label1;
  TEdit* SEPointVertSize;
  TUpDown* UDPointVertSize;
  TButtonPen* BConnLines;
  TGroupBox* GPLine;
  TButtonColor* BColor;
  TCheckBox* CBColorEach;
  TLabel* Label2;
  TEdit* Edit1;
  TUpDown* UpDown1;

  // The series edited, from Tag (nil before the form shows); the editor of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TGanttSeries* Gantt = nullptr;
  TSeriesPointerEditor* FPointerForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};
