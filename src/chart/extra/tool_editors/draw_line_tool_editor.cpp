// The draw-line tool editor's form: mouse button, pen, drawing and selecting switches, tolerance.
#include "chart/extra/tool_editors/draw_line_tool_editor.h"

#include "chart/editor/common/form_builders.h"
#include "chart/series/tools.h"

using namespace editorbuild;

// Edits a draw-line tool on top of the series form: which mouse button draws, the pen, whether
// lines can be drawn and selected, and the click tolerance. FormShow gets the tool through the
// base form and loads the controls while FLoading is set. The handlers wired in the constructor
// then send each later change to the tool, with Writing() as their guard.
ZV_CLASS_IMPL_NOPROPS(TDrawLineEdit, TSeriesToolEditor)

TDrawLineEdit::TDrawLineEdit(TComponent* AOwner) : TSeriesToolEditor(AOwner) {
  SetClientWidth(300);
  SetClientHeight(160);
  CBButton = Make<TComboFlat>(this, this, "CBButton", 96, 36, 89, 21);
  CBButton->SetStyle(csDropDownList);
  for (const char* s : {"Left", "Right", "Middle"}) CBButton->Items()->Add(s);
  Label11 = MakeLabel(this, this, "Label11", 8, 40, "&Mouse button:", CBButton);
  BPen = Make<TButtonPen>(this, this, "BPen", 200, 34, 75, 25, "&Pen...");
  CBEnable = Make<TCheckBox>(this, this, "CBEnable", 8, 68, 130, 17, "&Enable drawing");
  CBSelect = Make<TCheckBox>(this, this, "CBSelect", 150, 68, 130, 17, "E&nable Select");
  CBSelectNew = Make<TCheckBox>(this, this, "CBSelectNew", 150, 92, 140, 17, "Select ne&w lines");
  EPixels = Make<TEdit>(this, this, "EPixels", 104, 120, 41, 21);
  EPixels->SetText("0");
  UDClick = Make<TUpDown>(this, this, "UDClick", 145, 120, 15, 21);
  UDClick->SetMin(0);
  UDClick->SetMax(1000);
  UDClick->SetAssociate(EPixels);
  Label2 = MakeLabel(this, this, "Label2", 8, 124, "Click &tolerance:", EPixels);
  Label3 = MakeLabel(this, this, "Label3", 168, 124, "pixels");
  SetHelpTopics({{CBButton, 1142},
                 {BPen, 1145},
                 {CBEnable, 1143},
                 {CBSelect, 1144},
                 {CBSelectNew, 1940},
                 {EPixels, 1939},
                 {UDClick, 1939}});

  CBButton->OnChange = [this](TObject*) {
    // The items follow the mouse buttons' own order.
    if (Writing() && CBButton->ItemIndex() >= 0)
      DrawLine()->SetButton(static_cast<TMouseButton>(CBButton->ItemIndex()));
  };
  CBEnable->OnClick = [this](TObject*) {
    if (Writing()) DrawLine()->SetEnableDraw(CBEnable->Checked());
  };
  CBSelect->OnClick = [this](TObject*) {
    if (Writing()) DrawLine()->SetEnableSelect(CBSelect->Checked());
  };
  CBSelectNew->OnClick = [this](TObject*) {
    if (Writing()) DrawLine()->SetSelectNewLines(CBSelectNew->Checked());
  };
  EPixels->OnChange = [this](TObject*) {
    // The tolerance is taken from the up-down, whose range here is 0 to 1000, so the text is not
    // parsed in this handler.
    if (Writing()) DrawLine()->SetClickTolerance(UDClick->Position());
  };
}

// Nil when there is no tool or it is of another type; FormShow then loads nothing.
TDrawLineTool* TDrawLineEdit::DrawLine() const { return dynamic_cast<TDrawLineTool*>(FTool); }

void TDrawLineEdit::FormShow(TObject* Sender) {
  // Must precede the base call and the loading below, or setting a control could fire its handler
  // and write back to the tool.
  FLoading = true;
  TSeriesToolEditor::FormShow(Sender);
  if (TDrawLineTool* d = DrawLine()) {
    // The button's enum value serves as the list index, the reverse of the cast in the CBButton
    // handler, so reordering the items would break both directions.
    CBButton->SetItemIndex(d->Button());
    // Linked anew on each showing, as the tool in Tag may differ from the last one.
    BPen->LinkPen(d->Pen());
    CBEnable->SetChecked(d->EnableDraw());
    CBSelect->SetChecked(d->EnableSelect());
    CBSelectNew->SetChecked(d->SelectNewLines());
    UDClick->SetPosition(d->ClickTolerance());
  }
  FLoading = false;
}
