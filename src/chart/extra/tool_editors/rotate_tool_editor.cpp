// The rotate tool editor's form: inverted dragging, what turns, mouse button and outline pen.
#include "chart/extra/tool_editors/rotate_tool_editor.h"

#include "chart/editor/common/form_builders.h"
#include "chart/series/tools.h"

using namespace editorbuild;

// Edits how a rotate tool answers to dragging: direction, what turns, which mouse button, and the
// outline pen. FormShow finds the tool through Tag and fills the controls, and the handlers write
// changes back through Writing(). FLoading starts true and drops only after a full load, so
// nothing reaches a tool before that.
ZV_CLASS_IMPL_NOPROPS(TRotateToolEditor, TForm)

TRotateToolEditor::TRotateToolEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(240);
  SetClientHeight(130);
  SetPosition(poScreenCenter);
  SetAlign(alClient);
  CBInverted = Make<TCheckBox>(this, this, "CBInverted", 8, 8, 120, 17, "&Inverted");
  CBStyle = Make<TComboFlat>(this, this, "CBStyle", 64, 36, 105, 21);
  CBStyle->SetStyle(csDropDownList);
  // Positions here are cast to TRotateToolStyles and back, so the entries must keep the order of
  // that enum.
  for (const char* s : {"All", "Rotation", "Elevation"}) CBStyle->Items()->Add(s);
  Label1 = MakeLabel(this, this, "Label1", 8, 40, "&Style:", CBStyle);
  CBButton = Make<TComboFlat>(this, this, "CBButton", 64, 64, 105, 21);
  CBButton->SetStyle(csDropDownList);
  for (const char* s : {"Left", "Middle", "Right"}) CBButton->Items()->Add(s);
  Label2 = MakeLabel(this, this, "Label2", 8, 68, "&Button:", CBButton);
  BOutline = Make<TButtonPen>(this, this, "BOutline", 64, 96, 89, 25, "&Outline...");
  SetHelpTopics({{CBInverted, 1862}, {CBStyle, 1863}, {CBButton, 1864}, {BOutline, 376}});

  CBInverted->OnClick = [this](TObject*) {
    if (Writing()) FTool->SetInverted(CBInverted->Checked());
  };
  CBStyle->OnChange = [this](TObject*) {
    if (Writing() && CBStyle->ItemIndex() >= 0) FTool->SetStyle(static_cast<TRotateToolStyles>(CBStyle->ItemIndex()));
  };
  CBButton->OnChange = [this](TObject*) {
    // The button goes through ButtonOfItem rather than a cast, because this list isn't in the
    // enum's order.
    if (Writing() && CBButton->ItemIndex() >= 0) FTool->SetButton(ButtonOfItem(CBButton->ItemIndex()));
  };
  OnShow = [this](TObject*) { FormShow(); };
}

// Must stay the inverse of ItemOfButton and match the list filled in the constructor: item 2,
// "Right", gives mbRight, and ItemOfButton turns that back into 2. An item outside the list counts
// as the left button.
TMouseButton TRotateToolEditor::ButtonOfItem(int Item) {
  switch (Item) {
    case 1: return mbMiddle;
    case 2: return mbRight;
    default: return mbLeft;
  }
}

int TRotateToolEditor::ItemOfButton(TMouseButton Button) {
  switch (Button) {
    case mbMiddle: return 1;
    case mbRight: return 2;
    default: return 0;
  }
}

void TRotateToolEditor::FormShow() {
  FTool = dynamic_cast<TRotateTool*>(reinterpret_cast<TObject*>(Tag()));
  if (!FTool) return;
  // Setting the controls below can fire their handlers; with this raised they don't write the
  // values back to the tool being read.
  FLoading = true;
  CBInverted->SetChecked(FTool->Inverted());
  CBStyle->SetItemIndex(FTool->Style());
  CBButton->SetItemIndex(ItemOfButton(FTool->Button()));
  BOutline->LinkPen(FTool->Pen());
  FLoading = false;
}
