// The annotation tool editor's form: text, alignment, cursor, position, size, callout and the box's pages.
#include "chart/extra/tool_editors/annotation_tool_editor.h"

#include <algorithm>

#include "chart/editor/common/form_builders.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/series/tools.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Edits an annotation tool in place across several pages, passing each change to the tool, its
// shape or its callout at once. The constructor builds the pages, wires the handlers and runs
// FormCreate, which embeds the shape editor without a shape; FormShow later takes the tool from
// Tag, binds the shape and fills the controls. FLoading is set from FormCreate until a show with a
// tool has finished, and the handlers test Writing() or CalloutWriting() before they write.
// RefreshPosition and RefreshSize keep the enabled boxes in step with the custom position and
// automatic size settings.
ZV_CLASS_IMPL_NOPROPS(TAnnotationToolEdit, TForm)

namespace {

// Owner owns the sheet while Pages displays it. The page control is set last, so the sheet joins
// it with name and caption in place, and tabs follow the order of the calls.
TTabSheet* AnntooleditMakeSheet(TComponent* Owner, TPageControl* Pages, const char* Name, const char* Caption) {
  auto* t = new TTabSheet(Owner);
  t->SetName(Name);
  t->SetCaption(Caption);
  t->SetPageControl(Pages);
  return t;
}

// Puts the arrows flush against the right edge of Edit and gives them its height, so Edit must
// already have its final bounds: a box at left 56 and 41 wide gets its arrows at 97.
TUpDown* AnntooleditMakeUpDown(TComponent* Owner, TWinControl* Parent, const char* Name, TEdit* Edit, int Min,
                               int Max) {
  auto* ud = Make<TUpDown>(Owner, Parent, Name, Edit->Left() + Edit->Width(), Edit->Top(), 15, Edit->Height());
  ud->SetMin(Min);
  ud->SetMax(Max);
  ud->SetAssociate(Edit);
  return ud;
}

// The combo's items in the alignments' order of the list: Left, Center, Right.
int AlignmentItem(TAlignment A) { return A == taCenter ? 1 : A == taRightJustify ? 2 : 0; }
// Inverse of AlignmentItem. Any item other than 1 and 2 gives left, even -1 for no selection, so
// callers must rule that out first.
TAlignment ItemAlignment(int Item) { return Item == 1 ? taCenter : Item == 2 ? taRightJustify : taLeftJustify; }

// The tool keeps lines apart with a lone carriage return; the memo shows
// them with CR LF.
std::string MemoLines(const std::string& Text) {
  std::string out;
  for (size_t i = 0; i < Text.size(); ++i) {
    out += Text[i];
    // Adds the line feed only where none follows: "a\rb" becomes "a\r\nb", "a\r\nb" is unchanged,
    // and a return at the very end gets one too.
    if (Text[i] == '\r' && (i + 1 >= Text.size() || Text[i + 1] != '\n')) out += '\n';
  }
  return out;
}

// Turns memo text back into the tool's form: "a\r\nb" becomes "a\rb". Every line feed goes, so one
// without a return before it would join its two lines.
std::string WithoutLineFeeds(std::string Text) {
  Text.erase(std::remove(Text.begin(), Text.end(), '\n'), Text.end());
  return Text;
}

}  // namespace

TAnnotationToolEdit::TAnnotationToolEdit(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(380);
  SetClientHeight(230);
  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 0, 0, 380, 230);
  PageControl1->SetAlign(alClient);
  PageControl1->SetHotTrack(true);

  TabOptions = AnntooleditMakeSheet(this, PageControl1, "TabOptions", "Options");
  MemoText = Make<TMemo>(this, TabOptions, "MemoText", 8, 24, 240, 81);
  Label1 = MakeLabel(this, TabOptions, "Label1", 8, 6, "&Text:", MemoText);
  CBTextAlign = Make<TComboFlat>(this, TabOptions, "CBTextAlign", 112, 116, 97, 21);
  CBTextAlign->SetStyle(csDropDownList);
  for (const char* s : {"Left", "Center", "Right"}) CBTextAlign->Items()->Add(s);
  Label3 = MakeLabel(this, TabOptions, "Label3", 8, 120, "Text &alignment:", CBTextAlign);
  CBCursor = Make<TComboFlat>(this, TabOptions, "CBCursor", 112, 148, 121, 21);
  CBCursor->SetStyle(csDropDownList);
  // Sorting means an item's index says nothing about which cursor it is, so the change handler
  // looks the cursor up by the item's text.
  CBCursor->SetSorted(true);
  Label9 = MakeLabel(this, TabOptions, "Label9", 8, 152, "&Cursor:", CBCursor);

  TabPosition = AnntooleditMakeSheet(this, PageControl1, "TabPosition", "Position");
  CBPos = Make<TComboFlat>(this, TabPosition, "CBPos", 56, 8, 105, 21);
  CBPos->SetStyle(csDropDownList);
  for (const char* s : {"Left top", "Left bottom", "Right top", "Right bottom"}) CBPos->Items()->Add(s);
  Label2 = MakeLabel(this, TabPosition, "Label2", 8, 12, "&Auto:", CBPos);
  CBCustPos = Make<TCheckBox>(this, TabPosition, "CBCustPos", 8, 40, 100, 17, "&Custom");
  ECustLeft = Make<TEdit>(this, TabPosition, "ECustLeft", 56, 64, 41, 21);
  ECustLeft->SetText("0");
  ECustLeft->SetEnabled(false);
  UDLeft = AnntooleditMakeUpDown(this, TabPosition, "UDLeft", ECustLeft, -100, 1000);
  UDLeft->SetIncrement(5);
  Label4 = MakeLabel(this, TabPosition, "Label4", 8, 68, "L&eft:", ECustLeft);
  ECustTop = Make<TEdit>(this, TabPosition, "ECustTop", 56, 92, 41, 21);
  ECustTop->SetText("0");
  ECustTop->SetEnabled(false);
  UDTop = AnntooleditMakeUpDown(this, TabPosition, "UDTop", ECustTop, -100, 1000);
  UDTop->SetIncrement(5);
  Label5 = MakeLabel(this, TabPosition, "Label5", 8, 96, "T&op:", ECustTop);
  CBUnits = Make<TComboFlat>(this, TabPosition, "CBUnits", 56, 124, 89, 21);
  CBUnits->SetStyle(csDropDownList);
  CBUnits->Items()->Add("Percent");
  CBUnits->Items()->Add("Pixels");
  Label13 = MakeLabel(this, TabPosition, "Label13", 8, 128, "&Units:", CBUnits);

  TabSize = AnntooleditMakeSheet(this, PageControl1, "TabSize", "Size");
  CBAutoSize = Make<TCheckBox>(this, TabSize, "CBAutoSize", 8, 8, 100, 17, "&Automatic");
  ECustWidth = Make<TEdit>(this, TabSize, "ECustWidth", 64, 36, 41, 21);
  ECustWidth->SetEnabled(false);
  UDWidth = AnntooleditMakeUpDown(this, TabSize, "UDWidth", ECustWidth, 0, 2000);
  // The range goes up to 2000, so without this a width such as 1500 would be shown with a
  // thousands separator.
  UDWidth->SetThousands(false);
  Label14 = MakeLabel(this, TabSize, "Label14", 8, 40, "&Width:", ECustWidth);
  ECustHeight = Make<TEdit>(this, TabSize, "ECustHeight", 64, 64, 41, 21);
  ECustHeight->SetEnabled(false);
  UDHeight = AnntooleditMakeUpDown(this, TabSize, "UDHeight", ECustHeight, 0, 2000);
  UDHeight->SetThousands(false);
  Label15 = MakeLabel(this, TabSize, "Label15", 8, 68, "&Height:", ECustHeight);

  TabCallout = AnntooleditMakeSheet(this, PageControl1, "TabCallout", "Callout");
  BCalloutPen = Make<TButtonPen>(this, TabCallout, "BCalloutPen", 8, 8, 89, 25, "&Border...");
  BCalloutPointer = Make<TButton>(this, TabCallout, "BCalloutPointer", 104, 8, 89, 25, "&Pointer...");
  GroupBox1 = Make<TGroupBox>(this, TabCallout, "GroupBox1", 8, 40, 120, 100, "P&osition:");
  EX = Make<TEdit>(this, GroupBox1, "EX", 32, 18, 73, 21);
  MakeLabel(this, GroupBox1, "LabelX", 8, 22, "&X:", EX);
  EY = Make<TEdit>(this, GroupBox1, "EY", 32, 44, 73, 21);
  MakeLabel(this, GroupBox1, "LabelY", 8, 48, "&Y:", EY);
  EZ = Make<TEdit>(this, GroupBox1, "EZ", 32, 70, 73, 21);
  MakeLabel(this, GroupBox1, "LabelZ", 8, 74, "&Z:", EZ);
  EArrowDist = Make<TEdit>(this, TabCallout, "EArrowDist", 216, 44, 41, 21);
  UDArrowDist = AnntooleditMakeUpDown(this, TabCallout, "UDArrowDist", EArrowDist, -1000, 1000);
  Label10 = MakeLabel(this, TabCallout, "Label10", 140, 48, "&Distance:", EArrowDist);
  CBHead = Make<TComboFlat>(this, TabCallout, "CBHead", 216, 76, 73, 21);
  CBHead->SetStyle(csDropDownList);
  for (const char* s : {"None", "Line", "Solid"}) CBHead->Items()->Add(s);
  Label11 = MakeLabel(this, TabCallout, "Label11", 140, 80, "&Arrow head:", CBHead);
  Edit1 = Make<TEdit>(this, TabCallout, "Edit1", 216, 108, 41, 21);
  UDHeadSize = AnntooleditMakeUpDown(this, TabCallout, "UDHeadSize", Edit1, -1000, 1000);
  Label12 = MakeLabel(this, TabCallout, "Label12", 140, 112, "&Size:", Edit1);
  // The table takes the control pointers as they are now, so it has to come after the last listed
  // control is made. A box and its arrows share one topic, which gives the same help on either.
  SetHelpTopics({{MemoText, 1893},    {CBTextAlign, 1894}, {CBCursor, 1895},    {CBPos, 1892},
                 {CBCustPos, 1442},   {ECustLeft, 1461},   {UDLeft, 1461},      {ECustTop, 1462},
                 {UDTop, 1462},       {CBAutoSize, 1442},  {ECustWidth, 1461},  {UDWidth, 1461},
                 {ECustHeight, 1462}, {UDHeight, 1462},    {BCalloutPen, 1896}, {BCalloutPointer, 1897},
                 {EX, 1898},          {EY, 1899},          {EZ, 1900},          {EArrowDist, 1901},
                 {UDArrowDist, 1901}, {CBHead, 1902},      {Edit1, 1903},       {UDHeadSize, 1903}});

  MemoText->OnChange = [this](TObject*) {
    if (Writing()) FTool->SetText(WithoutLineFeeds(MemoText->Text()));
  };
  CBTextAlign->OnChange = [this](TObject*) {
    // The index test matters because ItemAlignment would turn "nothing selected" into left
    // alignment.
    if (Writing() && CBTextAlign->ItemIndex() >= 0) FTool->SetTextAlignment(ItemAlignment(CBTextAlign->ItemIndex()));
  };
  CBCursor->OnChange = [this](TObject*) {
    if (Writing()) FTool->SetCursor(CursorFromName(FTool->Cursor(), CBCursor->Text()));
  };
  CBPos->OnChange = [this](TObject*) {
    if (!Writing() || CBPos->ItemIndex() < 0) return;
    // The index is cast straight to the enum and FormShow does the reverse, so the items must stay
    // in the order of the TAnnotationPosition values: "Right top", index 2, writes the value 2.
    FTool->SetPosition(static_cast<TAnnotationPosition>(CBPos->ItemIndex()));
    // Choosing an automatic corner ends custom placement; RefreshPosition then unticks the custom
    // box and disables the offset boxes.
    FTool->Shape()->SetCustomPosition(false);
    RefreshPosition();
  };
  CBCustPos->OnClick = [this](TObject*) {
    if (!Writing()) return;
    FTool->Shape()->SetCustomPosition(CBCustPos->Checked());
    FTool->RequestRedraw();
    RefreshPosition();
  };
  ECustLeft->OnChange = [this](TObject*) {
    // The offset counts only under custom placement, so a number that changes while a corner is in
    // force is not written. The value is read from the arrows' position, not from the text.
    if (Writing() && FTool->Shape()->CustomPosition()) {
      FTool->SetLeft(UDLeft->Position());
      FTool->RequestRedraw();
    }
  };
  ECustTop->OnChange = [this](TObject*) {
    if (Writing() && FTool->Shape()->CustomPosition()) {
      FTool->SetTop(UDTop->Position());
      FTool->RequestRedraw();
    }
  };
  CBUnits->OnChange = [this](TObject*) {
    if (!Writing()) return;
    if (CBUnits->ItemIndex() == 1) {
      FTool->SetPositionUnits(muPixels);
    } else if (CBUnits->ItemIndex() == 0) {
      FTool->SetPositionUnits(muPercent);
      // Pixel offsets can exceed 100, so they are cut when percent is chosen: 250 becomes 100,
      // while 40 stays. The units are already switched, so an offset written as a result is taken
      // as a percentage.
      if (UDLeft->Position() > 100) UDLeft->SetPosition(100);
      if (UDTop->Position() > 100) UDTop->SetPosition(100);
    }
  };
  CBAutoSize->OnClick = [this](TObject*) {
    if (!Writing()) return;
    FTool->SetAutoSize(CBAutoSize->Checked());
    // Must follow SetAutoSize, because RefreshSize reads the setting back from the tool to enable
    // the boxes and, when automatic is off, to refill them.
    RefreshSize();
  };
  ECustWidth->OnChange = [this](TObject*) {
    if (Writing() && !FTool->AutoSize()) FTool->SetWidth(UDWidth->Position());
  };
  ECustHeight->OnChange = [this](TObject*) {
    if (Writing() && !FTool->AutoSize()) FTool->SetHeight(UDHeight->Position());
  };
  BCalloutPointer->OnClick = [this](TObject*) {
    if (FTool) RunPointerEditor(this, FTool->Callout());
  };
  // Wires a plain number box to one callout setter. The inner handler captures Edit and Set by
  // value, since it outlives this call and the constructor's locals.
  auto intEdit = [this](TEdit* Edit, void (TAnnotationCallout::*Set)(int)) {
    Edit->OnChange = [this, Edit, Set](TObject*) {
      const TTypedNumber v = BoxNumber(Edit, TNumberRule::Integer());
      // Text that is no integer, such as an empty box or a lone minus sign while typing, leaves
      // the callout at its last value.
      if (CalloutWriting() && v.Ok) (FTool->Callout()->*Set)(static_cast<int>(v.Value));
    };
  };
  intEdit(EX, &TAnnotationCallout::SetXPosition);
  intEdit(EY, &TAnnotationCallout::SetYPosition);
  intEdit(EZ, &TAnnotationCallout::SetZPosition);
  EArrowDist->OnChange = [this](TObject*) {
    if (CalloutWriting()) FTool->Callout()->SetDistance(UDArrowDist->Position());
  };
  CBHead->OnChange = [this](TObject*) {
    // As with the corner list, the items must keep the order of the TArrowHeadStyle values:
    // "Line", index 1, writes the value 1.
    if (CalloutWriting() && CBHead->ItemIndex() >= 0)
      FTool->Callout()->SetArrowHead(static_cast<TArrowHeadStyle>(CBHead->ItemIndex()));
  };
  Edit1->OnChange = [this](TObject*) {
    if (CalloutWriting()) FTool->Callout()->SetArrowHeadSize(UDHeadSize->Position());
  };
  OnShow = [this](TObject*) { FormShow(); };
  FormCreate();
}

// Stricter than Writing(): the callout is changed only while the form is showing as well, so a
// change event that arrives outside that time leaves it alone.
bool TAnnotationToolEdit::CalloutWriting() const { return Writing() && FormShowing(this); }

void TAnnotationToolEdit::FormCreate() {
  // Left set on purpose when this method ends: FormShow clears it once the controls hold a tool's
  // values.
  FLoading = true;
  // The box's own pages join ours; "Options" stays the first and active.
  FShapeEditor = EmbedShapeEditor(PageControl1, nullptr);
  // Comes after the embedding, so that the pages just added cannot leave another tab in front.
  PageControl1->SetActivePage(TabOptions);
}

void TAnnotationToolEdit::FormShow() {
  FTool = dynamic_cast<TAnnotationTool*>(reinterpret_cast<TObject*>(Tag()));
  if (!FTool) return;
  FLoading = true;
  // Gives the embedded pages their shape, which FormCreate could not do because no tool was known
  // then.
  FShapeEditor->BindShape(FTool->Shape());
  MemoText->SetText(MemoLines(FTool->Text()));
  CBTextAlign->SetItemIndex(AlignmentItem(FTool->TextAlignment()));
  FillCursorCombo(CBCursor, FTool->Cursor());
  CBPos->SetItemIndex(FTool->Position());
  CBUnits->SetItemIndex(FTool->PositionUnits() == muPixels ? 1 : 0);
  // Filled even when a corner is in force and the boxes are disabled, so they show where the shape
  // is; RefreshPosition refills them only for a custom position.
  UDLeft->SetPosition(FTool->Shape()->Left());
  UDTop->SetPosition(FTool->Shape()->Top());
  CBAutoSize->SetChecked(FTool->AutoSize());
  UDWidth->SetPosition(FTool->Width());
  UDHeight->SetPosition(FTool->Height());
  TAnnotationCallout* callout = FTool->Callout();
  BCalloutPen->LinkPen(callout->Arrow());
  EX->SetText(IntToStr(callout->XPosition()));
  EY->SetText(IntToStr(callout->YPosition()));
  EZ->SetText(IntToStr(callout->ZPosition()));
  UDArrowDist->SetPosition(callout->Distance());
  CBHead->SetItemIndex(callout->ArrowHead());
  UDHeadSize->SetPosition(callout->ArrowHeadSize());
  RefreshPosition();
  RefreshSize();
  FLoading = false;
}

void TAnnotationToolEdit::RefreshPosition() {
  if (!FTool) return;
  // The old flag is kept and put back rather than cleared, because FormShow calls this in the
  // middle of filling and its own loading state has to survive.
  const bool loading = FLoading;
  FLoading = true;
  const bool custom = FTool->Shape()->CustomPosition();
  for (TControl* c : std::initializer_list<TControl*>{ECustLeft, ECustTop, UDLeft, UDTop, CBUnits})
    c->SetEnabled(custom);
  // Setting the check box can fire its click handler, which calls this method again; FLoading
  // stops that from writing or recursing.
  CBCustPos->SetChecked(custom);
  if (custom) {
    UDLeft->SetPosition(FTool->Shape()->Left());
    UDTop->SetPosition(FTool->Shape()->Top());
  }
  FLoading = loading;
}

void TAnnotationToolEdit::RefreshSize() {
  if (!FTool) return;
  const bool loading = FLoading;
  FLoading = true;
  const bool automatic = FTool->AutoSize();
  for (TControl* c : std::initializer_list<TControl*>{ECustWidth, ECustHeight, UDWidth, UDHeight})
    c->SetEnabled(!automatic);
  CBAutoSize->SetChecked(automatic);
  // Under automatic size the boxes keep their earlier numbers; once it is turned off they take the
  // tool's current width and height as the starting point for editing.
  if (!automatic) {
    UDWidth->SetPosition(FTool->Width());
    UDHeight->SetPosition(FTool->Height());
  }
  FLoading = loading;
}
