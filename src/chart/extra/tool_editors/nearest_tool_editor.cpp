// The nearest-point tool editor's form: series, marker pen, fill, size and shape, line and repaints.
#include "chart/extra/tool_editors/nearest_tool_editor.h"

#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "chart/series/tools.h"

using namespace editorbuild;

// Builds the form for a nearest-point tool and keeps its controls and the tool in step. The
// constructor lays out the controls and hooks their handlers, FormShow copies the tool's settings
// into them, and from then on each handler writes its own setting straight back. FLoading starts
// true and is raised again while FormShow fills the controls, so Writing() lets a value through
// only once the form mirrors a tool.
ZV_CLASS_IMPL_NOPROPS(TNearestToolEdit, TSeriesToolEditor)

TNearestToolEdit::TNearestToolEdit(TComponent* AOwner) : TSeriesToolEditor(AOwner) {
  SetClientWidth(300);
  SetClientHeight(160);
  BPen = Make<TButtonPen>(this, this, "BPen", 8, 36, 75, 25, "&Pen...");
  Button1 = Make<TButton>(this, this, "Button1", 96, 36, 75, 25, "&Brush...");
  BLine = Make<TButtonPen>(this, this, "BLine", 184, 36, 75, 25, "&Line...");
  Edit1 = Make<TEdit>(this, this, "Edit1", 64, 72, 33, 21);
  Edit1->SetText("0");
  UDSize = Make<TUpDown>(this, this, "UDSize", 97, 72, 15, 21);
  UDSize->SetMin(0);
  UDSize->SetMax(200);
  UDSize->SetAssociate(Edit1);
  Label2 = MakeLabel(this, this, "Label2", 8, 76, "S&ize:", Edit1);
  CBStyle = Make<TComboFlat>(this, this, "CBStyle", 168, 72, 105, 21);
  CBStyle->SetStyle(csDropDownList);
  // The order matters: an entry's index is cast straight to TNearestToolStyle and back, so picking
  // "Circle" stores the style whose value is 1.
  for (const char* s : {"None", "Circle", "Rectangle", "Diamond"}) CBStyle->Items()->Add(s);
  Label3 = MakeLabel(this, this, "Label3", 128, 76, "S&tyle:", CBStyle);
  CBFull = Make<TCheckBox>(this, this, "CBFull", 8, 104, 150, 17, "&Full Repaint");
  SetHelpTopics({{CBSeries, 1266}, {BPen, 1150}, {Button1, 1147}, {Edit1, 1151}, {UDSize, 1267}, {CBStyle, 1152}});

  Button1->OnClick = [this](TObject*) {
    if (Nearest()) RunBrushDialog(this, Nearest()->Brush());
  };
  Edit1->OnChange = [this](TObject*) {
    // The number comes from the up-down, with its limits of 0 and 200, not from the text of the
    // box.
    if (Writing() && FormShowing(this)) Nearest()->SetSize(UDSize->Position());
  };
  CBStyle->OnChange = [this](TObject*) {
    if (Writing() && CBStyle->ItemIndex() >= 0)
      Nearest()->SetStyle(static_cast<TNearestToolStyle>(CBStyle->ItemIndex()));
  };
  CBFull->OnClick = [this](TObject*) {
    if (Writing()) Nearest()->SetFullRepaint(CBFull->Checked());
  };
}

TNearestTool* TNearestToolEdit::Nearest() const { return dynamic_cast<TNearestTool*>(FTool); }

void TNearestToolEdit::FormShow(TObject* Sender) {
  // Raised before the base class fills its part, so change handlers fired by either fill can't
  // write half-loaded values to the tool.
  FLoading = true;
  TSeriesToolEditor::FormShow(Sender);
  if (TNearestTool* n = Nearest()) {
    BPen->LinkPen(n->Pen());
    BLine->LinkPen(n->LinePen());
    UDSize->SetPosition(n->Size());
    CBStyle->SetItemIndex(n->Style());
    CBFull->SetChecked(n->FullRepaint());
  }
  FLoading = false;
}
