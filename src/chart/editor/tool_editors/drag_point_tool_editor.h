// The drag-point tool editor: the tool's series and the directions a point
// may be dragged in.
#pragma once

#include "chart/editor/tool_editors/series_tool_editor.h"
#include "platform/ui/controls/radio.h"

// Shown by the tools page for a TDragPointTool (its EditorFormClassName names this form); the tool comes in Tag and is
// read when the form shows.
class TDragPointToolEdit : public TSeriesToolEditor {
  ZV_CLASS(TDragPointToolEdit)
public:
  explicit TDragPointToolEdit(TComponent* AOwner);

protected:
  void FormShow(TObject* Sender) override;
  virtual void RGStyleClick(TObject* Sender);

  // The form's controls, made in the constructor: choice "Drag Style".
  TRadioGroup* RGStyle;
  bool FLoading = false;
};

void RegisterDragPointEditorClasses();
