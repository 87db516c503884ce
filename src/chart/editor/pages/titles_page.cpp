// The chart editor's Titles page: text, visibility, alignment and position of one title at a time.
#include "chart/editor/pages/titles_page.h"

#include <vector>

#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

namespace {
// Places an edit with its up-down flush against the right side (Left + 45, the edit's width) and
// ties the two together, so handlers can read the number from the up-down instead of parsing text.
// Values run from -1000 to 1000 in steps of 5. Both start disabled; EnableCustomPosition turns
// them on for a title with a custom position.
TEdit* MakeSpin(TComponent* Owner, TWinControl* Parent, const char* Edit, const char* Ud, int Left, int Top,
                TUpDown*& UpDown) {
  TEdit* e = Make<TEdit>(Owner, Parent, Edit, Left, Top, 45, 21);
  e->SetText("0");
  UpDown = Make<TUpDown>(Owner, Parent, Ud, Left + 45, Top, 15, 21);
  UpDown->SetMin(-1000);
  UpDown->SetMax(1000);
  UpDown->SetIncrement(5);
  UpDown->SetThousands(false);
  UpDown->SetAssociate(e);
  UpDown->SetPosition(0);
  e->SetEnabled(false);
  UpDown->SetEnabled(false);
  return e;
}
}  // namespace

ZV_CLASS_IMPL_NOPROPS(TFormGrafTitle, TForm)

// Builds the Titles page: the chooser of title (title, subtitle, subfoot,
// foot), the Style tab (text, visible, frame, alignment) and the Position
// tab (custom left and top).
TFormGrafTitle::TFormGrafTitle(TComponent* AOwner, TChartTitle* Title, TCustomChart* Chart)
    : TForm(AOwner), EditedChart(Chart), CurrentTitle(Title) {
  FillingText = false;
  SetClientWidth(330);
  SetClientHeight(226);
  Panel1 = Make<TPanel>(this, this, "Panel1", 0, 0, 330, 28);
  Panel1->SetAlign(alTop);
  Panel1->SetBevelOuter(bvNone);
  CBTitles = Make<TComboFlat>(this, Panel1, "CBTitles", 6, 4, 110, 21);
  CBTitles->SetStyle(csDropDownList);
  // The order is a contract: FormShow and CBTitlesChange map these items to the chart's titles by
  // index, 0 to 3.
  for (const char* t : {"Title", "SubTitle", "SubFoot", "Foot"}) CBTitles->Items()->Add(t);
  PageControlTitle = Make<TPageControl>(this, this, "PageControlTitle", 0, 28, 330, 198);
  PageControlTitle->SetAlign(alClient);
  PageControlTitle->SetHotTrack(true);
  TabSheet1 = new TTabSheet(this);
  TabSheet1->SetName("TabSheet1");
  TabSheet1->SetCaption("Style");
  TabSheet1->SetPageControl(PageControlTitle);
  TabSheet2 = new TTabSheet(this);
  TabSheet2->SetName("TabSheet2");
  TabSheet2->SetCaption("Position");
  TabSheet2->SetPageControl(PageControlTitle);

  MText = Make<TMemo>(this, TabSheet1, "MText", 6, 22, 200, 110);
  MakeLabel(this, TabSheet1, "LText", 6, 6, "&Text:", MText);
  CBVisible = Make<TCheckBox>(this, TabSheet1, "CBVisible", 214, 22, 100, 17, "&Visible");
  CBAdjust = Make<TCheckBox>(this, TabSheet1, "CBAdjust", 214, 42, 100, 17, "&Adjust Frame");
  CBAlign = Make<TComboFlat>(this, TabSheet1, "CBAlign", 214, 82, 90, 21);
  CBAlign->SetStyle(csDropDownList);
  // FillTitle and CBAlignChange translate by index too: 0 left, 1 center, 2 right.
  for (const char* a : {"Left", "Center", "Right"}) CBAlign->Items()->Add(a);
  MakeLabel(this, TabSheet1, "LAlign", 214, 66, "Alig&nment:", CBAlign);

  CBCustPos = Make<TCheckBox>(this, TabSheet2, "CBCustPos", 6, 8, 100, 17, "&Custom:");
  ECustLeft = MakeSpin(this, TabSheet2, "ECustLeft", "UDLeft", 60, 32, UDLeft);
  MakeLabel(this, TabSheet2, "LCustLeft", 6, 36, "L&eft:", ECustLeft);
  ECustTop = MakeSpin(this, TabSheet2, "ECustTop", "UDTop", 60, 58, UDTop);
  MakeLabel(this, TabSheet2, "LCustTop", 6, 62, "T&op:", ECustTop);

  TitleShapeEditor = EmbedShapeEditor(PageControlTitle, Title);

  // Handlers are attached only once the controls exist and hold their starting values, so nothing
  // set above, such as the "0" in the position edits, can reach them.
  CBTitles->OnChange = [this](TObject* s) { CBTitlesChange(s); };
  MText->OnChange = [this](TObject* s) { MTextChange(s); };
  CBVisible->OnClick = [this](TObject* s) { CBVisibleClick(s); };
  CBAdjust->OnClick = [this](TObject* s) { CBAdjustClick(s); };
  CBAlign->OnChange = [this](TObject* s) { CBAlignChange(s); };
  CBCustPos->OnClick = [this](TObject* s) { CBCustPosClick(s); };
  ECustLeft->OnChange = [this](TObject* s) { ECustLeftChange(s); };
  ECustTop->OnChange = [this](TObject* s) { ECustTopChange(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  FormCreate(this);
}

// Filling stays true from here until FormShow has loaded a title, which keeps the text and
// position handlers quiet in between.
void TFormGrafTitle::FormCreate(TObject*) {
  Filling = true;
  SetBorderStyle(bsNone);
  PageControlTitle->SetActivePage(TabSheet1);
}

// Without a title or chart it returns early and leaves Filling set, so those handlers stay off. A
// title that is none of the first three selects item 3, the foot.
void TFormGrafTitle::FormShow(TObject*) {
  if (!CurrentTitle || !EditedChart) return;
  TCustomChart* c = EditedChart;
  CBTitles->SetItemIndex(CurrentTitle == c->Title()      ? 0
                         : CurrentTitle == c->SubTitle() ? 1
                         : CurrentTitle == c->SubFoot()  ? 2
                                                         : 3);
  FillTitle();
  Filling = false;
}

void TFormGrafTitle::CBTitlesChange(TObject*) {
  if (!EditedChart) return;
  switch (CBTitles->ItemIndex()) {
    case 0: CurrentTitle = EditedChart->Title(); break;
    case 1: CurrentTitle = EditedChart->SubTitle(); break;
    case 2: CurrentTitle = EditedChart->SubFoot(); break;
    default: CurrentTitle = EditedChart->Foot(); break;
  }
  FillTitle();
}

// Loads CurrentTitle, which must not be null, into the controls. Three flags stop the handlers
// from writing half-loaded values back: FLoading for check boxes and alignment, Filling for the
// positions, FillingText for the memo.
void TFormGrafTitle::FillTitle() {
  TChartTitle* t = CurrentTitle;
  FLoading = true;
  const TAlignment a = t->Alignment();
  CBAlign->SetItemIndex(a == taLeftJustify ? 0 : a == taCenter ? 1 : 2);
  CBVisible->SetChecked(t->Visible());
  CBAdjust->SetChecked(t->AdjustFrame());
  CBCustPos->SetChecked(t->CustomPosition());
  // The edges show where the title stands even while they cannot be edited.
  const bool was = Filling;
  Filling = true;
  UDLeft->SetPosition(t->Left());
  UDTop->SetPosition(t->Top());
  Filling = was;
  EnableCustomPosition();
  FillingText = true;
  std::string text;
  // The break goes before every line but the first, so "A" and "B" give "A\r\nB" with no empty
  // line at the end; a title without lines gives empty text.
  for (int i = 0; i < t->Text()->Count(); ++i) text += (i ? "\r\n" : "") + t->Text()->Strings(i);
  MText->SetText(text);
  FillingText = false;
  // Moves the embedded shape editor to the same title; otherwise its tabs would go on editing the
  // one chosen before.
  TitleShapeEditor->BindShape(t);
  FLoading = false;
}

// Enables the position controls to match the title's own flag, not the check box, so the title
// must be updated first, as CBCustPosClick does.
void TFormGrafTitle::EnableCustomPosition() {
  const bool was = Filling;
  Filling = true;
  const bool custom = CurrentTitle->CustomPosition();
  for (TControl* c : std::initializer_list<TControl*>{ECustLeft, ECustTop, UDLeft, UDTop}) c->SetEnabled(custom);
  if (custom) {
    // Reads the place again, since the title may have moved after FillTitle ran; editing then
    // starts from where it stands now.
    UDLeft->SetPosition(CurrentTitle->Left());
    UDTop->SetPosition(CurrentTitle->Top());
  }
  Filling = was;
}

void TFormGrafTitle::CBCustPosClick(TObject*) {
  if (FLoading || !CurrentTitle) return;
  CurrentTitle->SetCustomPosition(CBCustPos->Checked());
  EnableCustomPosition();
}

void TFormGrafTitle::ECustLeftChange(TObject*) {
  if (Filling || !CurrentTitle || !CurrentTitle->CustomPosition()) return;
  // Writes only a real difference, so a change event that leaves the number as it was does not
  // touch the title.
  if (UDLeft->Position() != CurrentTitle->Left()) CurrentTitle->SetLeft(UDLeft->Position());
}

void TFormGrafTitle::ECustTopChange(TObject*) {
  if (Filling || !CurrentTitle || !CurrentTitle->CustomPosition()) return;
  if (UDTop->Position() != CurrentTitle->Top()) CurrentTitle->SetTop(UDTop->Position());
}

// Compares the memo with the title line by line and replaces the whole text only when they differ.
void TFormGrafTitle::MTextChange(TObject*) {
  if (FillingText || Filling || !CurrentTitle) return;
  const std::vector<std::string> lines = MText->Lines();
  std::vector<std::string> now;
  for (int i = 0; i < CurrentTitle->Text()->Count(); ++i) now.push_back(CurrentTitle->Text()->Strings(i));
  if (lines == now) return;
  TStringList text;
  for (const std::string& l : lines) text.Add(l);
  CurrentTitle->SetText(&text);
}

void TFormGrafTitle::CBAlignChange(TObject*) {
  if (FLoading || !CurrentTitle) return;
  const int i = CBAlign->ItemIndex();
  // Reverse of the mapping in FillTitle; every index other than 0 and 1 means right.
  CurrentTitle->SetAlignment(i == 0 ? taLeftJustify : i == 1 ? taCenter : taRightJustify);
}

void TFormGrafTitle::CBVisibleClick(TObject*) {
  if (!FLoading && CurrentTitle) CurrentTitle->SetVisible(CBVisible->Checked());
}

void TFormGrafTitle::CBAdjustClick(TObject*) {
  if (!FLoading && CurrentTitle) CurrentTitle->SetAdjustFrame(CBAdjust->Checked());
}

void RegisterTitlePageClasses() { RegisterClasses({&TFormGrafTitle::StaticClass()}); }
