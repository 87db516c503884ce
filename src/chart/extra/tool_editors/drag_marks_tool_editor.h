// The drag-marks tool's editor: the series whose marks may be dragged
// ("(all)" for every series) and a button that puts dragged marks back.
#pragma once

#include "chart/editor/tool_editors/series_tool_editor.h"

// The drag-marks tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TDragMarksToolEditor : public TSeriesToolEditor {
  ZV_CLASS(TDragMarksToolEditor)
public:
  explicit TDragMarksToolEditor(TComponent* AOwner);

  // The form's controls, made in the constructor: button "Reset positions".
  TButton* Button1;

protected:
  void FormShow(TObject* Sender) override;
};
