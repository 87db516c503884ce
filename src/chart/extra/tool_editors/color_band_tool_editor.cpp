// The colour band tool editor's form: the two values, draggable edges and their pens, fill and order.
#include "chart/extra/tool_editors/color_band_tool_editor.h"

#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/series/tools.h"
#include "platform/rtl/format.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Edits a colour band tool on two tabs, one for the band's values and edges, the other for its
// fill, drawing order and cursor. FormShow lets the base form find the tool, then loads the
// controls while FLoading is set. After that the handlers from the constructor write each change
// at once, guarded by Writing(). The pen, gradient and colour buttons have no handlers here, as
// they are linked to the tool's own objects on each showing.
ZV_CLASS_IMPL_NOPROPS(TColorBandToolEditor, TAxisToolEditor)

namespace {
// Sheets join the page control in the order they are made, so Values becomes page 0, the one the
// constructor activates.
TTabSheet* ColorbandeditMakeSheet(TComponent* Owner, TPageControl* Pages, const char* Name, const char* Caption) {
  auto* t = new TTabSheet(Owner);
  t->SetName(Name);
  t->SetCaption(Caption);
  t->SetPageControl(Pages);
  return t;
}
}  // namespace

TColorBandToolEditor::TColorBandToolEditor(TComponent* AOwner) : TAxisToolEditor(AOwner) {
  SetClientHeight(210);
  BPattern = Make<TButton>(this, PanelTop, "BPattern", 280, 6, 89, 25, "&Pattern...");
  // The base form is 300 wide, but BPattern reaches from 280 to 369, so the form is widened to
  // 380.
  SetClientWidth(380);
  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 0, 37, 380, 173);
  PageControl1->SetAlign(alClient);
  TabValues = ColorbandeditMakeSheet(this, PageControl1, "TabValues", "Values");
  EStart = Make<TEdit>(this, TabValues, "EStart", 88, 12, 89, 21);
  Label2 = MakeLabel(this, TabValues, "Label2", 8, 16, "&Start value:", EStart);
  EEnd = Make<TEdit>(this, TabValues, "EEnd", 88, 44, 89, 21);
  Label3 = MakeLabel(this, TabValues, "Label3", 8, 48, "&End value:", EEnd);
  CBStart = Make<TCheckBox>(this, TabValues, "CBStart", 192, 14, 81, 17, "Allo&w drag");
  CBEnd = Make<TCheckBox>(this, TabValues, "CBEnd", 192, 46, 81, 17, "Allow &drag");
  BStart = Make<TButtonPen>(this, TabValues, "BStart", 280, 10, 81, 25, "B&order...");
  BEnd = Make<TButtonPen>(this, TabValues, "BEnd", 280, 42, 81, 25, "Bo&rder...");
  TabOptions = ColorbandeditMakeSheet(this, PageControl1, "TabOptions", "Options");
  BGradient = Make<TButtonGradient>(this, TabOptions, "BGradient", 8, 8, 89, 25, "&Gradient...");
  ButtonColor1 = Make<TButtonColor>(this, TabOptions, "ButtonColor1", 8, 40, 89, 25, "&Color...");
  ETrans = Make<TEdit>(this, TabOptions, "ETrans", 200, 10, 33, 21);
  ETrans->SetText("0");
  UDTrans = Make<TUpDown>(this, TabOptions, "UDTrans", 233, 10, 15, 21);
  UDTrans->SetMin(0);
  UDTrans->SetMax(100);
  UDTrans->SetAssociate(ETrans);
  Label4 = MakeLabel(this, TabOptions, "Label4", 112, 14, "&Transparency:", ETrans);
  CBDrawBehind = Make<TCheckBox>(this, TabOptions, "CBDrawBehind", 112, 44, 150, 17, "&Draw Behind");
  CBBeforeAxes = Make<TCheckBox>(this, TabOptions, "CBBeforeAxes", 112, 68, 150, 17, "&Draw Behind A&xes");
  CBCursor = Make<TComboFlat>(this, TabOptions, "CBCursor", 64, 96, 121, 21);
  CBCursor->SetStyle(csDropDownList);
  Label5 = MakeLabel(this, TabOptions, "Label5", 8, 100, "C&ursor:", CBCursor);
  SetHelpTopics({{BPattern, 1154},
                 {EStart, 1157},
                 {EEnd, 1156},
                 {BGradient, 1160},
                 {ButtonColor1, 1159},
                 {ETrans, 1160},
                 {UDTrans, 1161},
                 {CBDrawBehind, 1158},
                 {CBBeforeAxes, 1158}});
  PageControl1->SetActivePageIndex(0);

  BPattern->OnClick = [this](TObject*) {
    if (Band()) RunBrushDialog(this, Band()->Brush());
  };
  EStart->OnChange = [this](TObject*) {
    // The text is parsed on every change, but a value is written only if it reads as a number.
    // Half-typed input such as a lone minus sign therefore leaves the band's last value in place.
    const TTypedNumber v = BoxNumber(EStart, TNumberRule::Double());
    if (Writing() && v.Ok) Band()->SetStartValue(v.Value);
  };
  EEnd->OnChange = [this](TObject*) {
    const TTypedNumber v = BoxNumber(EEnd, TNumberRule::Double());
    if (Writing() && v.Ok) Band()->SetEndValue(v.Value);
  };
  CBStart->OnClick = [this](TObject*) {
    if (Writing()) Band()->SetResizeStart(CBStart->Checked());
  };
  CBEnd->OnClick = [this](TObject*) {
    if (Writing()) Band()->SetResizeEnd(CBEnd->Checked());
  };
  ETrans->OnChange = [this](TObject*) {
    // The amount comes from the up-down, not the text. Unlike the other handlers this one also
    // requires the form to be showing.
    if (Writing() && FormShowing(this)) Band()->SetTransparency(UDTrans->Position());
  };
  CBDrawBehind->OnClick = [this](TObject*) {
    if (Writing()) Band()->SetDrawBehind(CBDrawBehind->Checked());
  };
  CBBeforeAxes->OnClick = [this](TObject*) {
    if (Writing()) Band()->SetDrawBehindAxes(CBBeforeAxes->Checked());
  };
  CBCursor->OnChange = [this](TObject*) {
    // The list holds names, so the chosen text is translated back to a cursor; the tool's current
    // cursor is passed along with it.
    if (Writing()) Band()->SetCursor(CursorFromName(Band()->Cursor(), CBCursor->Text()));
  };
}

// Gives nil both when no tool is set and when the tool is of another type. Writing() tests this,
// which is why the handlers can use Band() without a further check.
TColorBandTool* TColorBandToolEditor::Band() const { return dynamic_cast<TColorBandTool*>(FTool); }

void TColorBandToolEditor::FormShow(TObject* Sender) {
  // An earlier showing left the flag false, so it is raised again before any control changes.
  // Otherwise filling the boxes could write to the tool halfway through loading, for instance a
  // start value before the end value has been read.
  FLoading = true;
  TAxisToolEditor::FormShow(Sender);
  if (TColorBandTool* b = Band()) {
    EStart->ShowNumber(b->StartValue(), FloatToStr(b->StartValue()));
    EEnd->ShowNumber(b->EndValue(), FloatToStr(b->EndValue()));
    CBStart->SetChecked(b->ResizeStart());
    CBEnd->SetChecked(b->ResizeEnd());
    BStart->LinkPen(b->StartLinePen());
    BEnd->LinkPen(b->EndLinePen());
    BGradient->LinkGradient(b->Gradient());
    // The property is found by its name, so this string must stay equal to the name the tool
    // publishes.
    ButtonColor1->LinkProperty(b, "Color");
    UDTrans->SetPosition(b->Transparency());
    CBDrawBehind->SetChecked(b->DrawBehind());
    CBBeforeAxes->SetChecked(b->DrawBehindAxes());
    FillCursorCombo(CBCursor, b->Cursor());
  }
  FLoading = false;
}
