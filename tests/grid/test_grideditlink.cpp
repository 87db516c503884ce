// The custom editor link: the order in which the grid builds, places, fills
// and activates the link's control, the keys that leave it, Escape, rejected
// values, the pop-up form and the window procedure that asks for Tab. The
// rich text editor: RTF kept through an edit, the row growing with the text,
// the keys that leave it, and rich-text cells drawn and measured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/editgrid.h"
#include "grid/plusgrid.h"
#include "grid/plusgrid_editlink.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/editctrls.h"
#include "platform/ui/controls/richedit.h"
#include "platform/ui/controls/stdctrls.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

// A link editing through a plain edit that hands its keys to the link.
class TTestLink : public TEditLink {
public:
  // The log is held by reference, not copied: the vector has to live as long as the link may be
  // called, and clearing it from a test also empties what the link has written so far.
  explicit TTestLink(TComponent* AOwner, std::vector<std::string>& Log) : TEditLink(AOwner), FLog(Log) {}
  // Null until the first BuildEditor() and again once the control is destroyed, so reading and
  // writing the value check it first.
  TCustomEdit* Edit = nullptr;
  TWinControl* EditorControl() override { return Edit; }
  // Called at each opening. The control is made only the first time; later calls just give it a
  // parent, which may be the grid at one time and the pop-up form at another.
  void BuildEditor(TWinControl* AParent) override {
    FLog.push_back("Build");
    if (!Edit) {
      Edit = new TCustomEdit(this);
      // Asks to be told when the control is destroyed; Notification() then clears the pointer.
      Edit->FreeNotification(this);
      // Passes each key to the link, which decides whether it ends the edit. The key goes by
      // reference, so the link can also consume it. Without this, Enter, Escape and the arrows
      // would stay in the edit box.
      Edit->OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { HandleEditorKey(s, k, sh); };
    }
    Edit->SetParent(AParent);
  }
  // The control is not destroyed here: the link owns it and uses it again at the next opening.
  void ReleaseEditor() override { FLog.push_back("Release"); }
  // Logged before the inherited call, so the log gives the order in which the methods were
  // entered, even if the inherited one should call another logged method.
  void PlaceEditor(TRect R) override {
    FLog.push_back("Place");
    TEditLink::PlaceEditor(R);
  }
  void ShowEditorControl(bool Value) override {
    FLog.push_back(Value ? "Show" : "Hide");
    TEditLink::ShowEditorControl(Value);
  }
  // The inherited method is not called, so the cell's colours and font are not applied to the
  // control; the tests only look at when the call comes.
  void ApplyCellLook(TColor, TFont*) override { FLog.push_back("Look"); }
  void ApplyEditorSettings() override { FLog.push_back("Settings"); }
  void ActivateEditor(bool Value) override {
    FLog.push_back("Activate");
    TEditLink::ActivateEditor(Value);
  }
  std::string ReadEditorValue() override { return Edit ? Edit->Text() : ""; }
  void WriteEditorValue(const std::string& Value) override {
    FLog.push_back("Write " + Value);
    if (Edit) Edit->SetText(Value);
  }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TEditLink::Notification(AComponent, Operation);
    // Only the addresses are compared. The control is being destroyed at this moment, so nothing
    // in it may be used.
    if (Operation == opRemove && AComponent == Edit) Edit = nullptr;
  }

private:
  std::vector<std::string>& FLog;
};

struct LinkGrid : EditGrid {
  TTestLink* Link = nullptr;
  std::vector<std::string> Calls;
  // The base set-up has to run first, since it provides the Form that owns the link and the Grid
  // the link is attached to.
  void SetUp() override {
    EditGrid::SetUp();
    Link = new TTestLink(Form, Calls);
    Grid->SetCellEditLink(Link);
    Editors(edCustom);
    Grid->SetCells(1, 1, "start");
  }
  // Starts the edit on the current cell and then empties the message queue, so that a step posted
  // during the opening is done before the test looks.
  void Open() {
    Key(Grid, VK_F2);
    ProcessEvents();
  }
};

TEST_F(LinkGrid, TheLinkIsBuiltPlacedFilledAndActivatedInOrder) {
  // The handler writes into the link's own log, which fixes its place among the link's calls:
  // after the grid's settings, so it can overrule them, and before the value is written.
  Grid->OnGetEditorProp = [&](TObject* s, int c, int r, TEditLink* l) {
    EXPECT_EQ(s, Grid);
    EXPECT_EQ(l, Link);
    Calls.push_back("Prop " + std::to_string(c) + "," + std::to_string(r));
  };
  Open();
  // The control has its parent and place before it is shown, and its value before it is activated,
  // so the focus arrives in a finished editor.
  EXPECT_EQ(Calls, (std::vector<std::string>{"Build", "Place", "Show", "Look", "Settings", "Prop 1,1", "Write start",
                                             "Activate"}));
  ASSERT_NE(Link->Edit, nullptr);
  EXPECT_EQ(Link->Edit->Parent(), Grid);
  EXPECT_TRUE(Link->Edit->Focused());
  EXPECT_EQ(Link->Grid(), Grid);
  EXPECT_EQ(Link->EditCol(), 1);
  const TRect cell = Grid->CellRect(1, 1);
  EXPECT_EQ(Link->Edit->Left(), cell.Left);
  // The grid line at the cell's right edge is left free: a cell 64 pixels wide with a line of 1
  // would give a control of 63.
  EXPECT_EQ(Link->Edit->Width(), cell.Right - cell.Left - Grid->GridLineWidth());
  EXPECT_EQ(Grid->ActiveEditorControl(), Link->Edit);
  Key(Link->Edit, VK_ESCAPE, "\x1b");

  // The typed character that starts the edit follows the cell's text.
  TypeText(Grid, "x");
  ProcessEvents();
  EXPECT_EQ(Link->Edit->Text(), "startx");
  Key(Link->Edit, VK_ESCAPE, "\x1b");
}

TEST_F(LinkGrid, EnterStaysInTheControlOnlyWhenTheLinkWantsIt) {
  Grid->Navigation()->SetAdvanceOnEnter(true);
  int validations = 0;
  Grid->OnCellValidate = [&](TObject*, int, int, std::string&, bool&) { ++validations; };
  Link->SetWantKeyReturn(true);
  Open();
  Link->Edit->SetText("typed");
  // As the link wants the key, it stays with the control: the edit goes on, nothing is validated
  // and the cell does not see "typed" yet.
  Key(Link->Edit, VK_RETURN, "\r");
  EXPECT_TRUE(Link->Edit->Visible());
  EXPECT_EQ(Grid->Cells(1, 1), "start");
  EXPECT_EQ(validations, 0);

  // Switched during the same edit, which still holds "typed". The next Enter therefore ends it and
  // stores that text, so the setting is read at each key and not just at the opening.
  Link->SetWantKeyReturn(false);
  Key(Link->Edit, VK_RETURN, "\r");
  EXPECT_EQ(Grid->Cells(1, 1), "typed");
  EXPECT_EQ(validations, 1);
  EXPECT_EQ(Grid->Col(), 2) << "advanced on Enter";
  EXPECT_TRUE(Link->Edit->Visible()) << "and the link opened on the next cell";
  EXPECT_EQ(Link->EditCol(), 2);
  // After the advance the link is open on column 2, so there is a second edit to close.
  Key(Link->Edit, VK_ESCAPE, "\x1b");
  EXPECT_FALSE(Grid->EditorShowing());
}

TEST_F(LinkGrid, EscapeEndsTheEditWithTheCellUnchanged) {
  int validations = 0;
  Grid->OnCellValidate = [&](TObject*, int, int, std::string&, bool&) { ++validations; };
  Open();
  Link->Edit->SetText("zzz");
  Key(Link->Edit, VK_ESCAPE, "\x1b");
  EXPECT_FALSE(Link->Edit->Visible());
  EXPECT_EQ(Grid->Cells(1, 1), "start");
  // No validation ran, so the text was dropped and not refused. The row is checked as well,
  // because Escape must not move the current cell.
  EXPECT_EQ(validations, 0);
  EXPECT_EQ(Grid->Row(), 1);
}

TEST_F(LinkGrid, ARejectedValueOpensTheLinkAgainOnTheCell) {
  Grid->OnCellValidate = [](TObject*, int, int, std::string& v, bool& ok) { ok = v != "bad"; };
  Open();
  Link->Edit->SetText("bad");
  // The first opening has already logged a "Build". Clearing the log makes the count below cover
  // the reopening alone.
  Calls.clear();
  Key(Link->Edit, VK_RETURN, "\r");
  ProcessEvents();
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "Build"), 1) << "opened once";
  EXPECT_TRUE(Link->Edit->Visible());
  EXPECT_TRUE(Link->Edit->Focused());
  // The refused text is gone from the control too: it was filled again from the cell, which still
  // holds "start".
  EXPECT_EQ(Link->Edit->Text(), "start");
  EXPECT_EQ(Grid->Cells(1, 1), "start");
  EXPECT_TRUE(Grid->EditorShowing());
  // By the time the events have run and the link is open again, the flag is back to true. With the
  // default editor it is still false right after the refused Enter.
  EXPECT_TRUE(Grid->LastValidationPassed());
  Link->Edit->SetText("good");
  // An arrow key ends the edit as Enter does and stores the text, but no editor opens on the cell
  // it moves to; the focus goes back to the grid.
  Key(Link->Edit, VK_RIGHT);
  EXPECT_EQ(Grid->Cells(1, 1), "good");
  EXPECT_EQ(Grid->Col(), 2) << "the arrow moves on";
  EXPECT_FALSE(Link->Edit->Visible());
  EXPECT_TRUE(Grid->Focused());
}

TEST_F(LinkGrid, WithGoTabsTheControlAsksForTabAndTheArrowsWhileItEdits) {
  TGridOptions o = Grid->Options();
  Grid->SetOptions(o.Include(goTabs));
  Open();
  // The message asks a control which keys it wants for itself instead of leaving them to dialog
  // navigation. The answer is compared as a whole, so a further flag would fail the test.
  EXPECT_EQ(Link->Edit->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTTAB);
  Key(Link->Edit, VK_ESCAPE, "\x1b");
  // A fresh edit box supplies the answer to compare with, so the test does not have to know the
  // flags of an ordinary edit.
  TEdit plain(nullptr);
  EXPECT_EQ(Link->Edit->Perform(WM_GETDLGCODE, 0, 0), plain.Perform(WM_GETDLGCODE, 0, 0))
      << "its own window procedure is back";
}

TEST_F(LinkGrid, APopupFormOfItsOwnSitsAtTheCellAndItsDeactivationEndsTheEdit) {
  // A component of this name already stands under the application. The link has to make a form of
  // its own, with itself as owner, and not pick up or replace this one.
  auto* named = new TComponent(Application);
  named->SetName("gridform");
  Link->SetEditStyle(esPopup);
  Link->SetAutoPopupWidth(true);
  Link->SetPopupHeight(80);
  Open();
  TForm* popup = Link->PopupForm();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->Owner(), Link);
  EXPECT_EQ(Application->FindComponent("gridform"), named) << "no other component is touched";
  const TRect cell = Grid->CellRect(1, 1);
  // A form is placed in screen coordinates, so the cell's corner is converted. The control inside
  // then sits at 0 of the form and no longer at the cell's left edge.
  const TPoint at = Grid->ClientToScreen(TPoint{cell.Left, cell.Top});
  EXPECT_EQ(popup->Left(), at.X);
  EXPECT_EQ(popup->Top(), at.Y);
  // With AutoPopupWidth the form takes the full width of the cell; the grid line is not taken off
  // as it is for a control placed in the grid.
  EXPECT_EQ(popup->Width(), cell.Right - cell.Left);
  EXPECT_EQ(popup->Height(), 80);
  EXPECT_EQ(popup->BorderStyle(), bsNone);
  EXPECT_EQ(Link->Edit->Parent(), popup);
  EXPECT_EQ(Link->Edit->Left(), 0);

  Link->Edit->SetText("picked");
  // The handler is called directly, which stands in for another window becoming active and does
  // not depend on how the window system hands out activation.
  popup->OnDeactivate(popup);
  EXPECT_EQ(Grid->Cells(1, 1), "picked");
  EXPECT_FALSE(popup->Visible());
  EXPECT_TRUE(Grid->PopupClosed());
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "Release"), 1);
  // The mark that a pop-up has just closed outlasts the edit. Sending the focus message by hand
  // shows that gaining the focus is what resets it.
  Grid->Perform(WM_SETFOCUS, 0, 0);
  EXPECT_FALSE(Grid->PopupClosed()) << "cleared at the next focus gain";

  // A given position wins; the form is made once.
  Link->SetPopupLeft(30);
  Link->SetPopupTop(40);
  Open();
  EXPECT_EQ(Link->PopupForm(), popup);
  EXPECT_EQ(popup->Left(), 30);
  EXPECT_EQ(popup->Top(), 40);
  Key(Link->Edit, VK_ESCAPE, "\x1b");
  // Its owner is the application, so it would otherwise live on after this test and be found by
  // name in later ones.
  delete named;
}

// The pop-up's deactivation hands the link's value to the grid's default
// editor as well, so that it does not keep an older text of the cell.
TEST_F(LinkGrid, ThePopupsDeactivationGivesTheDefaultEditorTheLinksValue) {
  // The default editor is used once beforehand so that it holds a text of its own for this cell.
  // Escape hides it but leaves "start" in it, and that is the older text the link's value has to
  // replace.
  Editors(edNormal);
  Key(Grid, VK_F2);
  ASSERT_TRUE(Grid->EditorShown());
  Key(Editor(), VK_ESCAPE, "\x1b");
  ASSERT_EQ(Editor()->Text(), "start");
  Editors(edCustom);
  Link->SetEditStyle(esPopup);
  Open();
  TForm* popup = Link->PopupForm();
  ASSERT_NE(popup, nullptr);
  Link->Edit->SetText("picked");
  popup->OnDeactivate(popup);
  EXPECT_EQ(Editor()->Text(), "picked");
  EXPECT_EQ(Grid->Cells(1, 1), "picked");
}

TEST_F(LinkGrid, WithoutALinkTheEditOpensNothingAndEndsOnTheNextSelection) {
  Grid->SetCellEditLink(nullptr);
  Open();
  // The edit counts as begun although there is no control for it, so code in the grid must not
  // take ActiveEditorControl() to be set whenever EditorShowing() is true.
  EXPECT_TRUE(Grid->EditorShowing());
  EXPECT_EQ(Grid->ActiveEditorControl(), nullptr);
  Grid->SetRow(2);
  EXPECT_FALSE(Grid->EditorShowing());
  // With no control there is no value to fetch, so ending the edit must not store an empty text
  // over the old one.
  EXPECT_EQ(Grid->Cells(1, 1), "start");

  // A freed link is forgotten.
  Grid->SetCellEditLink(Link);
  // The link is deleted while still attached. The grid has to clear its pointer, or the next edit
  // would call a destroyed object.
  delete Link;
  EXPECT_EQ(Grid->CellEditLink(), nullptr);
}

// A link editing through a plain edit box, as an application's link most
// often does.
class TPlainEditLink : public TEditLink {
public:
  // Just the four methods that concern the control and its value are overridden; placing, showing
  // and activating it are left to TEditLink, so this covers the inherited behaviour without the
  // logging of the other link.
  explicit TPlainEditLink(TComponent* AOwner) : TEditLink(AOwner) {}
  TEdit* Edit = nullptr;
  TWinControl* EditorControl() override { return Edit; }
  void BuildEditor(TWinControl* AParent) override {
    if (!Edit) {
      Edit = new TEdit(this);
      Edit->OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { HandleEditorKey(s, k, sh); };
    }
    Edit->SetParent(AParent);
  }
  std::string ReadEditorValue() override { return Edit ? Edit->Text() : ""; }
  void WriteEditorValue(const std::string& Value) override {
    if (Edit) Edit->SetText(Value);
  }
};

using PlainLinkGrid = EditGrid;

TEST_F(PlainLinkGrid, TheCharacterThatStartsTheEditReachesALinksPlainEditBox) {
  // The form owns the link and destroys it, so the test does not delete it.
  auto* link = new TPlainEditLink(Form);
  Grid->SetCellEditLink(link);
  Editors(edCustom);
  Grid->SetCells(1, 1, "start");
  Grid->SetCol(1);
  Grid->SetRow(1);
  TypeText(Grid, "x");
  ProcessEvents();
  ASSERT_NE(link->Edit, nullptr);
  ASSERT_EQ(Grid->ActiveEditorControl(), link->Edit);
  EXPECT_EQ(link->Edit->Text(), "startx");
  // These two go straight to the control. That they end up behind the x shows that the caret stood
  // at the end with nothing selected; otherwise they would have replaced text.
  TypeText(link->Edit, "yz");
  Key(link->Edit, VK_RETURN, "\r");
  EXPECT_EQ(Grid->Cells(1, 1), "startxyz");
}

// ---------------------------------------------------------------------------
// Rich text

const char* const kBoldRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 plain \\b bold\\b0\\par}";

struct GrideditlinkRichGrid : EditGrid {
  // Puts an RTF text with one plain and one bold word into cell (1,1), after the base set-up has
  // made the grid.
  void SetUp() override {
    EditGrid::SetUp();
    Editors(edRichEdit);
    Grid->SetCells(1, 1, kBoldRtf);
  }
  // The style of the first character of Word in an RTF text.
  static TFontStyles StyleOf(const std::string& Rtf, const std::string& Word) {
    // The text is loaded into a rich edit and asked for its formatting there. Comparing RTF
    // strings would not do, since a control may write the same formatting in different words.
    TRichEdit re(nullptr);
    re.SetRTFText(Rtf);
    const std::u16string text = re.WideText();
    // The word is widened character by character, which is right for plain ASCII words only.
    const size_t at = text.find(std::u16string(Word.begin(), Word.end()));
    EXPECT_NE(at, std::u16string::npos) << Word;
    // One character is selected, so the style cannot be a mixture of differently formatted parts.
    re.SetSel(static_cast<int>(at), 1);
    return re.SelAttributes().Style;
  }
};

TEST_F(GrideditlinkRichGrid, ABoldCellEditedUnchangedKeepsItsFormatting) {
  Key(Grid, VK_F2);
  ProcessEvents();
  TPlusRichEdit* re = Grid->RichEditor();
  ASSERT_TRUE(re->Visible());
  EXPECT_TRUE(re->Focused());
  EXPECT_EQ(re->Parent(), Grid);
  // Ten characters are the length of "plain bold"; the cut leaves out the paragraph end that may
  // follow.
  EXPECT_EQ(re->WideText().substr(0, 10), u"plain bold");
  const TRect cell = Grid->CellRect(1, 1);
  // The text area is the cell reduced by 2 pixels on each side, in the control's own coordinates,
  // so it starts at 2 and not at the cell's position.
  EXPECT_EQ(re->FormattingRect(), Rect(2, 2, cell.Right - cell.Left - 2, cell.Bottom - cell.Top - 2));
  Other->SetFocus();
  ProcessEvents();
  EXPECT_FALSE(re->Visible()) << "the focus left: the edit ended";
  const std::string stored = Grid->Cells(1, 1);
  EXPECT_EQ(stored.compare(0, 5, "{\\rtf"), 0) << "the cell holds RTF";
  EXPECT_TRUE(StyleOf(stored, "bold").Contains(fsBold));
  // The plain word is checked as well, because a text turned bold throughout would pass the line
  // above.
  EXPECT_FALSE(StyleOf(stored, "plain").Contains(fsBold));
}

TEST_F(GrideditlinkRichGrid, ResizeRequestsGrowTheRowOnlyWhileTypingIsSized) {
  std::vector<int> sized;
  Grid->OnEndRowSize = [&](TObject*, int r) { sized.push_back(r); };
  Key(Grid, VK_F2);
  TPlusRichEdit* re = Grid->RichEditor();
  const int before = Grid->RowHeights(1);
  // Imitates the notice by which a rich edit asks for room: just the code and the wanted rectangle
  // are set, the rest stays zero. It is sent to the control itself, as a parent would hand it
  // back.
  auto request = [&](TPlusRichEdit* target, int height) {
    TReqResize r{};
    r.nmhdr.code = EN_REQUESTRESIZE;
    r.rc = Rect(0, 0, 80, height);
    target->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&r));
  };
  request(re, 60);
  EXPECT_EQ(Grid->RowHeights(1), before) << "SizeWhileTyping.Height is off";
  Grid->SizeWhileTyping()->SetHeight(true);
  re->Lock();
  request(re, 60);
  EXPECT_EQ(Grid->RowHeights(1), before) << "locked while the grid fills it";
  re->Unlock();
  request(re, 60);
  // For 60 pixels of text the editor gets 64, which matches the 2 pixels kept free above and
  // below, and the row is one pixel higher than the editor, 65.
  EXPECT_EQ(Grid->RowHeights(1), 65);
  EXPECT_EQ(re->Height(), 64);
  // A single report for a single change: the two requests ignored before it have added none.
  EXPECT_EQ(sized, (std::vector<int>{1}));
  request(re, 10);
  EXPECT_EQ(Grid->RowHeights(1), 65) << "rows only grow";
  request(re, 1000);
  EXPECT_EQ(Grid->RowHeights(1), 65) << "not beyond the grid";

  // The renderer handles the same notice differently: it only remembers the size asked for, 80 by
  // 33, for measuring.
  request(Grid->RichRenderer(), 33);
  EXPECT_EQ(Grid->RichRenderer()->ReqHeight(), 33);
  EXPECT_EQ(Grid->RichRenderer()->ReqWidth(), 80);
  EXPECT_EQ(Grid->RowHeights(1), 65) << "the renderer sizes no row";
}

TEST_F(GrideditlinkRichGrid, TheCharacterThatStartsTheEditArrivesInTheRichEditor) {
  // Emptied so that the editor holds nothing but the typed character, without the formatted text
  // from the set-up.
  Grid->SetCells(1, 1, "");
  TypeText(Grid, "q");
  ProcessEvents();
  TPlusRichEdit* re = Grid->RichEditor();
  ASSERT_TRUE(re->Visible());
  EXPECT_EQ(re->WideText(), u"q");
  Grid->SetFocus();
  ProcessEvents();
  EXPECT_FALSE(re->Visible()) << "the grid taking the focus ends the edit";
  EXPECT_EQ(GrideditlinkRichGrid::StyleOf(Grid->Cells(1, 1), "q").Contains(fsBold), false);
}

TEST_F(GrideditlinkRichGrid, ArrowsLeaveASingleLineEditorAndSelectionChangesAreReported) {
  int changes = 0;
  Grid->OnRichEditSelectionChange = [&](TObject* s) {
    EXPECT_EQ(s, Grid);
    ++changes;
  };
  // Without wrapping the editor has a single line, so Down has nowhere to go in it and leaves the
  // cell instead.
  Grid->SetGridWordWrap(false);
  Key(Grid, VK_F2);
  TPlusRichEdit* re = Grid->RichEditor();
  // Opening the editor may already have moved the selection, so counting starts again here.
  changes = 0;
  re->SetSel(2, 3);
  EXPECT_GE(changes, 1);
  Key(re, VK_DOWN);
  EXPECT_FALSE(re->Visible());
  EXPECT_EQ(Grid->Row(), 2);
  EXPECT_TRUE(StyleOf(Grid->Cells(1, 1), "bold").Contains(fsBold));
}

TEST_F(GrideditlinkRichGrid, RichTextCellsAreDrawnAndMeasuredFromTheirContent) {
  Grid->SetColor(clWhite);
  Grid->SetCells(2, 1, "");
  // The current cell is moved away, so that its highlighting falls on neither of the two cells
  // compared; the emptied column 2 is the blank reference.
  Grid->SetCol(3);
  Grid->Repaint();
  const TRect r = Grid->CellRect(1, 1);
  // Counts the pixels whose three colour parts are all below 0x80: black counts, pure red does
  // not. A border of 2 pixels is skipped so that grid lines are not taken for text.
  auto darkPixels = [&](int c) {
    const TRect cr = Grid->CellRect(c, 1);
    int n = 0;
    for (int y = cr.Top + 2; y < cr.Bottom - 2; ++y)
      for (int x = cr.Left + 2; x < cr.Right - 2; ++x) {
        const TColor p = Grid->Canvas()->Pixels(x, y);
        n += (p & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && ((p >> 16) & 0xFF) < 0x80;
      }
    return n;
  };
  EXPECT_GT(darkPixels(1), 10) << "the text is drawn";
  EXPECT_EQ(darkPixels(2), 0);
  (void)r;

  Grid->SetGridWordWrap(false);  // one line each, so the widths compare
  const TPoint small = Grid->GetCellTextSize({1, 1}, false);
  // The same text at \fs48 instead of \fs20. RTF gives sizes in half points, so this is 24 points
  // against 10.
  Grid->SetCells(1, 1, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs48 plain \\b bold\\b0\\par}");
  const TPoint big = Grid->GetCellTextSize({1, 1}, false);
  // The margins of 2 pixels above and below would give 4 by themselves, so a larger value shows
  // that the text was measured.
  EXPECT_GT(small.Y, 2 * 2);
  EXPECT_GT(big.Y, small.Y) << "a larger font asks for more room";
  EXPECT_GT(big.X, small.X);
}

// The rich edit wraps as the grid does: the caller's wrap choice is for plain
// text, so a long rich line in a narrow cell measures the same either way.
TEST_F(GrideditlinkRichGrid, RichTextIsMeasuredWithTheGridsWordWrap) {
  Grid->SetColWidths(1, 60);
  Grid->SetCells(1, 1, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 one two three four five six seven\\par}");
  Grid->SetGridWordWrap(true);
  const TPoint wrapped = Grid->GetCellTextSize({1, 1}, false);
  EXPECT_EQ(Grid->GetCellTextSize({1, 1}, true).X, wrapped.X);
  // The limit is the column's 60 pixels plus 2 on each side, 64 in all; the unwrapped line further
  // down has to exceed the same number.
  EXPECT_LE(wrapped.X, 60 + 2 * 2) << "wrapped at the cell's width";
  Grid->SetGridWordWrap(false);
  // Wrapping is asked for here although the grid has it off, and the result is still one line: the
  // argument does not count for rich text.
  const TPoint oneLine = Grid->GetCellTextSize({1, 1}, true);
  EXPECT_GT(oneLine.X, 60 + 2 * 2) << "one line, wider than the cell";
  EXPECT_LT(oneLine.Y, wrapped.Y);
  EXPECT_EQ(Grid->GetCellTextSize({1, 1}, false).Y, oneLine.Y);
}

}  // namespace
