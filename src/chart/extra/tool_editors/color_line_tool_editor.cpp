// The colour line tool editor's form: pen, value or kept axis position, dragging and drawing.
#include "chart/extra/tool_editors/color_line_tool_editor.h"

#include "chart/editor/common/form_builders.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/series/tools.h"
#include "platform/rtl/format.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Edits a colour line tool: either a value typed by the user or a style that ties the line to a
// place on its axis, plus switches for dragging and drawing. FormShow calls the base form to find
// the tool and then loads the controls, with FLoading set so that the handlers stay quiet. Once
// loaded, each handler passes its control's state to the tool. The value box is enabled only for
// the custom style, both on loading and after a change of style.
ZV_CLASS_IMPL_NOPROPS(TColorLineToolEditor, TAxisToolEditor)

namespace {
TTabSheet* ColorlineeditorMakeSheet(TComponent* Owner, TPageControl* Pages, const char* Name, const char* Caption) {
  auto* t = new TTabSheet(Owner);
  t->SetName(Name);
  t->SetCaption(Caption);
  t->SetPageControl(Pages);
  return t;
}
}  // namespace

TColorLineToolEditor::TColorLineToolEditor(TComponent* AOwner) : TAxisToolEditor(AOwner) {
  // Loading until the end of the first showing.
  FLoading = true;
  SetClientHeight(190);
  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 0, 37, 300, 153);
  PageControl1->SetAlign(alClient);
  TabValue = ColorlineeditorMakeSheet(this, PageControl1, "TabValue", "Value");
  EValue = Make<TEdit>(this, TabValue, "EValue", 64, 12, 105, 21);
  Label2 = MakeLabel(this, TabValue, "Label2", 8, 16, "&Value: ", EValue);
  CBStyle = Make<TComboFlat>(this, TabValue, "CBStyle", 64, 44, 121, 21);
  CBStyle->SetStyle(csDropDownList);
  // The order must match TColorLineStyle, because the index is cast to that type on writing and
  // the style is used as the index on loading.
  for (const char* s : {"Custom", "Axis Maximum", "Axis Center", "Axis Minimum"}) CBStyle->Items()->Add(s);
  Label3 = MakeLabel(this, TabValue, "Label3", 8, 48, "&Style:", CBStyle);
  TabOptions = ColorlineeditorMakeSheet(this, PageControl1, "TabOptions", "Options");
  CBAllowDrag = Make<TCheckBox>(this, TabOptions, "CBAllowDrag", 8, 8, 130, 17, "Allow &Drag");
  CBDragRepaint = Make<TCheckBox>(this, TabOptions, "CBDragRepaint", 8, 32, 130, 17, "Drag &Repaint");
  CBNoLimitDrag = Make<TCheckBox>(this, TabOptions, "CBNoLimitDrag", 8, 56, 130, 17, "No &Limit Drag");
  CBDrawBehind = Make<TCheckBox>(this, TabOptions, "CBDrawBehind", 150, 8, 130, 17, "Dra&w Behind");
  CBDraw3D = Make<TCheckBox>(this, TabOptions, "CBDraw3D", 150, 32, 130, 17, "Draw &3D");
  // No handler is wired yet, so this only sets the look of the box; FormShow replaces it with the
  // tool's setting.
  CBDraw3D->SetChecked(true);
  SetHelpTopics({{BPen, 1163},
                 {EValue, 1164},
                 {CBStyle, 1935},
                 {CBAllowDrag, 1165},
                 {CBDragRepaint, 1752},
                 {CBNoLimitDrag, 1766},
                 {CBDrawBehind, 1936},
                 {CBDraw3D, 1937}});
  PageControl1->SetActivePageIndex(0);
  BPen->SetCaption("&Border...");

  EValue->OnChange = [this](TObject*) {
    const TTypedNumber v = BoxNumber(EValue, TNumberRule::Double());
    // Text that does not parse as a number is ignored, and the line keeps its previous value while
    // the user goes on typing.
    if (Writing() && v.Ok) Line()->SetValue(v.Value);
  };
  CBStyle->OnChange = [this](TObject*) {
    if (!Writing() || CBStyle->ItemIndex() < 0) return;
    Line()->SetStyle(static_cast<TColorLineStyle>(CBStyle->ItemIndex()));
    // The style is read back from the tool, so the box follows what the tool holds and not merely
    // what was picked.
    EValue->SetEnabled(Line()->Style() == clCustom);
  };
  CBAllowDrag->OnClick = [this](TObject*) {
    if (Writing()) Line()->SetAllowDrag(CBAllowDrag->Checked());
  };
  CBDragRepaint->OnClick = [this](TObject*) {
    if (Writing()) Line()->SetDragRepaint(CBDragRepaint->Checked());
  };
  CBNoLimitDrag->OnClick = [this](TObject*) {
    if (Writing()) Line()->SetNoLimitDrag(CBNoLimitDrag->Checked());
  };
  CBDrawBehind->OnClick = [this](TObject*) {
    if (Writing()) Line()->SetDrawBehind(CBDrawBehind->Checked());
  };
  CBDraw3D->OnClick = [this](TObject*) {
    if (Writing()) Line()->SetDraw3D(CBDraw3D->Checked());
  };
}

// A nil result, from a missing tool or one of another type, makes Writing() false and so stops the
// handlers.
TColorLineTool* TColorLineToolEditor::Line() const { return dynamic_cast<TColorLineTool*>(FTool); }

void TColorLineToolEditor::FormShow(TObject* Sender) {
  // Needed on every showing, since the previous one ended with the flag false.
  FLoading = true;
  TAxisToolEditor::FormShow(Sender);
  if (TColorLineTool* l = Line()) {
    EValue->ShowNumber(l->Value(), FloatToStr(l->Value()));
    CBStyle->SetItemIndex(l->Style());
    // Set here as well as in the style handler, because that handler returns early during loading
    // and would leave the box in its former state.
    EValue->SetEnabled(l->Style() == clCustom);
    CBAllowDrag->SetChecked(l->AllowDrag());
    CBDragRepaint->SetChecked(l->DragRepaint());
    CBNoLimitDrag->SetChecked(l->NoLimitDrag());
    CBDrawBehind->SetChecked(l->DrawBehind());
    CBDraw3D->SetChecked(l->Draw3D());
  }
  FLoading = false;
}
