// The drag-point tool editor's form: the series and the directions a point may be dragged in.
#include "chart/editor/tool_editors/drag_point_tool_editor.h"

#include "chart/editor/common/form_builders.h"
#include "chart/series/tools.h"

using namespace editorbuild;

ZV_CLASS_IMPL_NOPROPS(TDragPointToolEdit, TSeriesToolEditor)

TDragPointToolEdit::TDragPointToolEdit(TComponent* AOwner) : TSeriesToolEditor(AOwner) {
  RGStyle = Make<TRadioGroup>(this, this, "RGStyle", 8, 40, 145, 90);
  RGStyle->SetCaption("Drag Style:");
  for (const char* s : {"&X", "&Y", "&Both"}) RGStyle->Items()->Add(s);
  FLoading = true;
  RGStyle->SetItemIndex(2);
  FLoading = false;
  RGStyle->OnClick = [this](TObject* s) { RGStyleClick(s); };
}

void TDragPointToolEdit::FormShow(TObject* Sender) {
  // The base method goes first because it reads the tool from Tag into FTool, which the cast below
  // needs.
  TSeriesToolEditor::FormShow(Sender);
  auto* tool = dynamic_cast<TDragPointTool*>(FTool);
  if (!tool) return;
  // FLoading keeps a click raised by this selection from being written back to the tool.
  FLoading = true;
  RGStyle->SetItemIndex(tool->DragStyle() == dsX ? 0 : tool->DragStyle() == dsY ? 1 : 2);
  FLoading = false;
}

void TDragPointToolEdit::RGStyleClick(TObject*) {
  auto* tool = dynamic_cast<TDragPointTool*>(FTool);
  if (FLoading || !tool) return;
  const int i = RGStyle->ItemIndex();
  // The order follows the captions: 0 is X, 1 is Y, and any other index, including -1, gives
  // dsBoth.
  tool->SetDragStyle(i == 0 ? dsX : i == 1 ? dsY : dsBoth);
}

void RegisterDragPointEditorClasses() { RegisterClasses({&TDragPointToolEdit::StaticClass()}); }
