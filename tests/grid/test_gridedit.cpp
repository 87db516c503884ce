// Editing cells of the string grid: the editor a cell gets, the events of an
// edit in their order, validation with rejection, the default editor's
// character filters and paste, and the hand-over of edit texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/editgrid.h"
#include "grid/plusgrid.h"
#include "grid/plusgrid_editor.h"
#include "grid/plusgrid_wrappers.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/sound.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/exchange/clipboard.h"
#include "platform/ui/menus/menuloop.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

TEST_F(EditGrid, AFloatEditEndedByEnterReportsInOrderAndStoresTheNumber) {
  Record();
  // The handler in place after Record() is copied before it is replaced, so the new one can call
  // it first and then overrule its answer: e is set last because the last assignment decides the
  // editor type.
  auto onType = Grid->OnGetEditorType;
  Grid->OnGetEditorType = [&](TObject* s, int c, int r, TEditorType& e) {
    onType(s, c, r, e);
    e = edFloat;
  };
  // Of the four characters only the x is dropped. The 1 gives "1", the point "1." and the 5 "1.5",
  // which is why the log below holds three EditChange entries against a single beep.
  TypeInEditor("1x.5");
  EXPECT_EQ(Editor()->Text(), "1.5") << "the letter was refused";
  EXPECT_EQ(Beeps, 1) << "what cannot be part of a number is refused audibly";
  Key(Editor(), VK_RETURN, "\r");
  EXPECT_FALSE(Grid->EditorShown());
  // The order matters to handlers: the value is validated before the change is reported, and
  // EditingDone closes the key press. EditCellDone comes through the message loop, so there are
  // seven entries here and eight after ProcessEvents().
  EXPECT_EQ(Log, (std::vector<std::string>{"GetEditorType 1,1", "EditChange 1", "EditChange 1.", "EditChange 1.5",
                                           "CellValidate 1.5", "CellsChanged", "EditingDone"}))
      << "nothing of the later report before the loop runs";
  ProcessEvents();
  ASSERT_EQ(Log.size(), 8u);
  EXPECT_EQ(Log.back(), "EditCellDone 1,1");
  EXPECT_DOUBLE_EQ(Grid->GetCellFloat({1, 1}), 1.5);
  EXPECT_EQ(Grid->Cells(1, 1), "1.5");
}

TEST_F(EditGrid, ARejectedValueRestoresTheStartReopensTheEditorAndLeavesTheRowUnmarked) {
  Grid->ShowModified()->SetEnabled(true);
  // Neither this write from code nor the refused typing below may count as a modification: row 1
  // has to be unmarked until a typed value is accepted.
  Grid->SetCells(2, 1, "start");
  Grid->SetCol(2);
  int validations = 0;
  // Only "bad" is refused. The counter also shows that putting the start text back and reopening
  // the editor does not validate again: it stands at 1 after the rejection and at 2 after the good
  // value.
  Grid->OnCellValidate = [&](TObject*, int, int, std::string& v, bool& valid) {
    ++validations;
    valid = v != "bad";
  };
  TypeInEditor("bad");
  Key(Editor(), VK_RETURN, "\r");
  EXPECT_EQ(validations, 1);
  EXPECT_EQ(Grid->Cells(2, 1), "start");
  EXPECT_TRUE(Grid->EditorShown()) << "the editor came back on the cell";
  EXPECT_EQ(Editor()->Text(), "start");
  EXPECT_EQ(Grid->Col(), 2);
  EXPECT_FALSE(Grid->GetRowModified(1));
  EXPECT_FALSE(Grid->LastValidationPassed());

  // Typing a good value over it is taken, and now the row is marked.
  TypeText(Editor(), "ok");
  Key(Editor(), VK_RETURN, "\r");
  EXPECT_EQ(validations, 2);
  // The result is "ok" and not "startok", so the reopened editor had its text selected and the
  // typing replaced it.
  EXPECT_EQ(Grid->Cells(2, 1), "ok");
  EXPECT_TRUE(Grid->GetRowModified(1));
}

TEST_F(EditGrid, AHandlerRewritesTheValueAndAnUnchangedTextFiresNothing) {
  int validations = 0, changes = 0;
  // The value is passed by reference, and what the handler leaves in it is stored: "ab" goes in,
  // "[ab]" comes out. The flag is not touched and the value is still taken, so it arrives as true.
  Grid->OnCellValidate = [&](TObject*, int, int, std::string& v, bool&) {
    ++validations;
    v = "[" + v + "]";
  };
  Grid->OnCellsChanged = [&](TObject*, TRect) { ++changes; };
  TypeInEditor("ab");
  Key(Editor(), VK_RETURN, "\r");
  EXPECT_EQ(Grid->Cells(1, 1), "[ab]");
  EXPECT_EQ(validations, 1);

  // The second edit opens on "[ab]" and ends with the same text, so neither handler may run. Had
  // the value been validated again, the brackets would have doubled to "[[ab]]".
  Key(Grid, VK_F2);
  ASSERT_TRUE(Grid->EditorShown());
  Key(Editor(), VK_RETURN, "\r");
  EXPECT_EQ(validations, 1) << "the text did not change";
  EXPECT_EQ(changes, 1);

  Grid->SetValidateAlways(true);
  Key(Grid, VK_F2);
  Key(Editor(), VK_RETURN, "\r");
  EXPECT_EQ(validations, 2) << "unless ValidateAlways";
}

TEST_F(EditGrid, TheEditorGoesWithItsCellWhenTheGridScrollsAndEndsWhenTheCellLeavesTheView) {
  Grid->SetRowCount(40);
  Grid->SetCol(1);
  Grid->SetRow(3);
  TypeInEditor("abc");
  ASSERT_TRUE(Grid->EditorShown());
  auto scroll = [&](int code) { Grid->Perform(WM_VSCROLL, MAKEWPARAM(code, 0), 0); };
  // One line down makes 2 the top row. Row 3 stays in view but moves up, so an editor that kept
  // its old position would now cover a different cell.
  scroll(SB_LINEDOWN);
  ASSERT_EQ(Grid->TopRow(), 2);
  const TRect R = Grid->CellRect(1, 3);
  // CellRect() gives an empty rectangle for a cell out of view; this makes sure the positions
  // below are compared with a real place.
  ASSERT_FALSE(R.IsEmpty());
  EXPECT_TRUE(Grid->EditorShown());
  EXPECT_EQ(Editor()->Top(), R.Top) << "the editor sits on its cell";
  EXPECT_EQ(Editor()->Left(), R.Left);
  EXPECT_EQ(Editor()->Text(), "abc");
  // A page on, the cell is out of view: the edit ends with the text stored,
  // no editor is left over other cells.
  scroll(SB_PAGEDOWN);
  ASSERT_TRUE(Grid->CellRect(1, 3).IsEmpty());
  EXPECT_FALSE(Editor()->Visible());
  EXPECT_EQ(Grid->Cells(1, 3), "abc");
  // The focus was in the editor that has just been hidden. The grid has to take it back, or the
  // keys typed next would not reach it.
  EXPECT_TRUE(Grid->Focused());
}

TEST_F(EditGrid, AClickOnTheScrollBarScrollsAndLeavesTheEditorEditing) {
  Grid->SetRowCount(40);
  Grid->SetCol(1);
  Grid->SetRow(3);
  TypeInEditor("abc");
  ASSERT_TRUE(Editor()->Focused());
  // Recording starts after the typing, so the log holds only what the click on the bar causes.
  Record();
  // The bar's arrow at the bottom of the bar, right of the client area.
  guitest::WindowClick(Grid, Grid->ClientWidth() + 4, Grid->ClientHeight() - 4);
  EXPECT_EQ(Grid->TopRow(), 2);
  EXPECT_TRUE(Editor()->Focused()) << "a scroll bar takes no focus";
  EXPECT_TRUE(Grid->EditorShown());
  ProcessEvents();
  // rfind() with position 0 returns 0 only if the entry begins with "Edit", so one check covers
  // EditChange, EditingDone and EditCellDone alike.
  for (const std::string& e : Log) EXPECT_NE(e.rfind("Edit", 0), 0u) << "the edit goes on: " << e;
  Key(Editor(), VK_RETURN, "\r");
  EXPECT_EQ(Grid->Cells(1, 3), "abc");
}

TEST_F(EditGrid, EdNoneAndClickableGraphicsOpenNoEditor) {
  Editors(edNone);
  TypeText(Grid, "x");
  // Both questions are needed: EditorShown() is about the default editor, while EditorShowing() is
  // also true for an edit running in another control, such as that of an edit link.
  EXPECT_FALSE(Grid->EditorShown());
  EXPECT_FALSE(Grid->EditorShowing());
  EXPECT_EQ(Grid->Cells(1, 1), "");

  // The handler goes first, so that the check box and not edNone is what keeps F2 from opening an
  // editor.
  Grid->OnGetEditorType = nullptr;
  Grid->AddCellCheckBox({1, 1}, false, false);
  Key(Grid, VK_F2);
  EXPECT_FALSE(Grid->EditorShown()) << "a check-box cell is toggled, not edited";
}

TEST_F(EditGrid, EscapePutsBackTheTextTheEditStartedWith) {
  Grid->SetCells(1, 1, "kept");
  int validations = 0;
  Grid->OnCellValidate = [&](TObject*, int, int, std::string&, bool&) { ++validations; };
  TypeInEditor("zzz");
  // Since typing is written through to the cell at once, Escape cannot merely hide the editor; it
  // has to write "kept" back, and it does so without asking the validation handler.
  EXPECT_EQ(Grid->Cells(1, 1), "zzz") << "the cell follows the typing";
  Key(Editor(), VK_ESCAPE, "\x1b");
  EXPECT_FALSE(Grid->EditorShown());
  EXPECT_EQ(Grid->Cells(1, 1), "kept");
  EXPECT_EQ(validations, 0);
}

TEST_F(EditGrid, FocusMovingToAnotherControlValidatesAndReportsOnce) {
  Record();
  TypeInEditor("v");
  Other->SetFocus();
  // EditCellDone is reported from the message loop, so the counts are taken only after it has run.
  // Exactly one of each also rules out that losing the focus and closing the editor both end the
  // edit.
  ProcessEvents();
  EXPECT_EQ(Grid->Cells(1, 1), "v");
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "CellValidate v"), 1);
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "EditingDone"), 1);
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "EditCellDone 1,1"), 1);
  EXPECT_FALSE(Grid->EditorShowing());
}

// With SizeWhileTyping the default editor's column widens to the text as it
// is typed, and its row grows to the wrapped text (reported by
// OnEndRowSize); without it the cell keeps its size.
TEST_F(EditGrid, SizeWhileTypingFollowsTheTextInTheDefaultEditor) {
  struct Case {
    bool Width, Height;
  };
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(std::to_string(c.Width) + std::to_string(c.Height));
    // Each round starts from the same state, since the round before may have widened the column,
    // raised the row or left its text in the cell.
    Grid->SetColWidths(1, 40);
    Grid->SetRowHeights(1, Grid->DefaultRowHeight());
    Grid->SetCells(1, 1, "");
    Grid->SetCol(1);
    Grid->SetRow(1);
    Grid->SizeWhileTyping()->SetWidth(c.Width);
    Grid->SizeWhileTyping()->SetHeight(c.Height);
    Grid->SetWordWrap(true);
    int rowSizes = 0;
    // The comparison yields 1 for row 1 and 0 for another row, so only reports about the edited
    // row are counted.
    Grid->OnEndRowSize = [&](TObject*, int r) { rowSizes += r == 1; };
    TypeInEditor("a longer text than the column");
    // The checks compare a yes or no with the case's flag: {true, false} demands a column wider
    // than 40 and a row of the default height, {false, true} the reverse.
    EXPECT_EQ(Grid->ColWidths(1) > 40, c.Width);
    EXPECT_EQ(Grid->RowHeights(1) > Grid->DefaultRowHeight(), c.Height);
    EXPECT_EQ(rowSizes > 0, c.Height);
    Grid->EndCellEdit();
  }
}

// Characters typed into the default editor, per editor type.
struct TFilterCase {
  TEditorType Type;
  const char* Start;  // the cell's text; the editor opens with all of it selected
  const char* Keys;   // typed after the caret went to the end
  // The editor's whole text afterwards, not just what was added.
  const char* Shown;
  // One beep for each refused character: ".,x2" after "1.5" loses three and keeps the 2.
  int Beeps;
};

TEST_F(EditGrid, CharacterFiltersPerEditorType) {
  const TFilterCase cases[] = {
      {edNumeric, "12", "-3a", "123", 2},  // "-" only at the start, letters beep
      {edPositiveNumeric, "", "4-5", "45", 1},
      {edFloat, "1.5", ".,x2", "1.52", 3},  // one point; the thousand separator and letters beep
      {edFloat, "", "-1-", "-1", 1},        // a second minus beeps
      {edUpperCase, "", "ab", "AB", 0},
      {edLowerCase, "", "AB", "ab", 0},
      {edMixedCase, "", "john smith", "John Smith", 0},
      {edNormal, "", "a-1.", "a-1.", 0},
  };
  for (const TFilterCase& c : cases) {
    SCOPED_TRACE(std::string("type ") + std::to_string(c.Type) + " keys " + c.Keys);
    // The counter runs on across cases unless it is cleared here.
    Beeps = 0;
    Grid->SetCells(1, 1, c.Start);
    Editors(c.Type);
    Key(Grid, VK_F2);
    ASSERT_TRUE(Grid->EditorShown());
    // The caret has to leave the selection. For edNumeric with "12" the minus then stands at
    // position 2 and is refused, the 3 is appended and the a is refused: "123" and two beeps.
    // Typed over the selection, the minus would be at the start, where it is allowed.
    Editor()->SetSelStart(static_cast<int>(Editor()->Text().size()));
    Editor()->SetSelLength(0);
    TypeText(Editor(), c.Keys);
    EXPECT_EQ(Editor()->Text(), c.Shown);
    EXPECT_EQ(Beeps, c.Beeps);
    // Closing the editor lets the next case open it afresh with its own type and start text.
    Key(Editor(), VK_ESCAPE, "\x1b");
  }
}

TEST_F(EditGrid, FiltersLeaveTheClipboardKeysAndPasteIsCheckedAsAWhole) {
  Editors(edNumeric);
  Grid->SetCells(1, 1, "123");
  Key(Grid, VK_F2);
  // The cast is not checked at run time; it relies on the default editor being a TPlusInplaceEdit,
  // which holds for the type chosen above.
  auto* e = static_cast<TPlusInplaceEdit*>(Editor());
  // With Ctrl held a letter arrives as a control character: A as 1, C as 3, V as 22. A filter that
  // refused everything but digits would beep and swallow these commands.
  Key(e, 'A', "\x01", {ssCtrl});
  EXPECT_EQ(e->SelLength(), 3) << "Ctrl+A selects all in a numeric editor";
  Key(e, 'C', "\x03", {ssCtrl});
  EXPECT_EQ(Clipboard()->AsText(), "123") << "Ctrl+C copies";
  EXPECT_EQ(Beeps, 0);

  Clipboard()->SetAsText("12a");
  Key(e, 'V', "\x16", {ssCtrl});
  EXPECT_EQ(e->Text(), "123") << "no number: the text stays";
  Clipboard()->SetAsText("77");
  // The selection covers the 2 of "123". Pasting "77" gives "1" + "77" + "3", that is "1773", with
  // the new selection starting at 1 and two characters long.
  e->SetSelStart(1);
  e->SetSelLength(1);
  Key(e, 'V', "\x16", {ssCtrl});
  EXPECT_EQ(e->Text(), "1773");
  EXPECT_EQ(e->SelStart(), 1);
  EXPECT_EQ(e->SelLength(), 2) << "the pasted part is selected";
  EXPECT_EQ(Grid->Cells(1, 1), "1773");

  bool allow = false;
  // "9" is a valid number and the whole text is selected, so without the refusal the paste would
  // leave "9". The handler decides through its reference argument.
  Grid->OnClipboardPaste = [&](TObject*, bool& a) { a = allow; };
  Clipboard()->SetAsText("9");
  e->SelectAll();
  Key(e, 'V', "\x16", {ssCtrl});
  EXPECT_EQ(e->Text(), "1773") << "the paste event refused";

  Grid->SetMaxEditLength(4);
  Key(e, VK_ESCAPE, "\x1b");
  EXPECT_EQ(Grid->Cells(1, 1), "123") << "Escape goes back to the text before the edit";
  Grid->SetCells(1, 1, "1773");
  Key(Grid, VK_F2);
  // The caret goes behind the fourth digit with nothing selected, so the 5 would be a fifth
  // character. Typed over a selection it would shorten the text, and the limit of 4 would never be
  // reached.
  e->SetSelStart(4);
  e->SetSelLength(0);
  TypeText(e, "5");
  EXPECT_EQ(e->Text(), "1773") << "the length limit holds";
}

TEST_F(EditGrid, TheEditorShowsTheBaseCellWithoutTags) {
  TGridOptions o = Grid->Options();
  Grid->SetOptions(o.Exclude(goRangeSelect));
  Grid->SetCells(1, 2, "<b>x</b>");
  // The area starts at column 1, row 2 and is two columns wide and one row high, so (2,2) is the
  // covered cell in the checks below.
  Grid->MergeCells({1, 2}, 2, 1);
  Grid->SetCol(2);
  Grid->SetRow(2);
  EXPECT_EQ(Grid->Col(), 1) << "a covered cell selects its base cell";
  Key(Grid, VK_F2);
  ASSERT_TRUE(Grid->EditorShown());
  EXPECT_EQ(Editor()->Text(), "x");
  Key(Editor(), VK_ESCAPE, "\x1b");

  Grid->SetEditWithTags(true);
  EXPECT_EQ(Grid->GetEditText({2, 2}), "<b>x</b>") << "the covered cell reads its base cell";
  Grid->SetEditText({2, 2}, "y");
  // Writing goes to the base cell just as reading does. The raw texts show it: "y" lies in (1,2)
  // and the covered cell stays empty, so no text is left hidden under the merged area.
  EXPECT_EQ(Grid->GetCellRaw(1, 2), "y");
  EXPECT_EQ(Grid->GetCellRaw(2, 2), "");
}

// A wide text is stored in the very cell it is given for, a covered cell of
// a merged area too; whether a cell is wide goes by the text it shows.
TEST_F(EditGrid, WideTextsAreStoredInTheirOwnCellAndKnownByTheTextShown) {
  Grid->MergeCells({1, 2}, 2, 1);
  Grid->SetCells(1, 2, "base");
  Grid->SetWideCell({2, 2}, u"\u00e9t\u00e9");
  EXPECT_EQ(Grid->Cells(1, 2), "base") << "the base cell keeps its text";
  EXPECT_EQ(Grid->GetCellRaw(2, 2), EncodeWideCellText(u"\u00e9t\u00e9"));
  std::string shown;
  // The handler refers to the local string, so each case only has to assign it. While it is empty
  // the handler leaves v alone and the stored text is shown.
  Grid->OnGetDisplText = [&](TObject*, int c, int r, std::string& v) {
    if (c == 3 && r == 3 && !shown.empty()) v = shown;
  };
  struct Case {
    const char* Stored;
    std::string Shown;  // empty: as stored
    bool Wide;
  };
  // In the second and third case the stored text is plain or empty and only the shown one is wide.
  // A test of the stored text would answer false for both.
  const Case cases[] = {
      {"plain", "", false},
      {"plain", EncodeWideCellText(u"\u00e9"), true},
      {"", EncodeWideCellText(u"\u00e9"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Stored) + " shown " + c.Shown);
    Grid->SetCells(3, 3, c.Stored);
    shown = c.Shown;
    EXPECT_EQ(Grid->IsWideTextCell({3, 3}), c.Wide);
  }
  // The handler refers to a local string. It is taken off before that string is destroyed, since a
  // later repaint would read it.
  Grid->OnGetDisplText = nullptr;
}

TEST_F(EditGrid, AValidationHandlerThatRaisesLeavesTheGridConsistent) {
  Grid->OnCellValidate = [](TObject*, int, int, std::string&, bool&) { throw std::runtime_error("handler"); };
  TypeInEditor("q");
  // Called directly, so the exception reaches the test without passing through the handling of a
  // key.
  EXPECT_THROW(Grid->ValidateCell("q"), std::runtime_error);
  // An exception skips the rest of the validation, so the flag has to be cleared on that way out
  // too; left set, the grid would take itself to be validating for good.
  EXPECT_FALSE(Grid->Validating());
  EXPECT_EQ(Grid->EditCol(), Grid->Col());
  // Removed before the edit is closed, so nothing can raise a second time.
  Grid->OnCellValidate = nullptr;
  Key(Editor(), VK_ESCAPE, "\x1b");
}

TEST_F(EditGrid, AComboEditCellStoresTheChosenItem) {
  Record();
  auto onType = Grid->OnGetEditorType;
  Grid->OnGetEditorType = [&](TObject* s, int c, int r, TEditorType& e) {
    onType(s, c, r, e);
    e = edComboEdit;
  };
  TComboBox* combo = Grid->ComboEditor();
  ASSERT_NE(combo, nullptr);
  combo->Items()->Add("Fe");
  combo->Items()->Add("O");
  Grid->SetCells(1, 1, "Fe");
  Key(Grid, VK_F2);
  ASSERT_TRUE(combo->Visible());
  EXPECT_EQ(combo->Text(), "Fe");
  EXPECT_TRUE(combo->Focused());
  EXPECT_FALSE(Grid->EditorShown()) << "the default editor stays away";
  // Items count from 0, so 1 picks "O". It differs from the stored "Fe", which gives the
  // validation a changed text to see.
  combo->UserSelected(1);
  Key(combo, VK_RETURN, "\r");
  EXPECT_EQ(Grid->Cells(1, 1), "O");
  EXPECT_FALSE(combo->Visible());
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "CellValidate O"), 1);
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "EditingDone"), 1);
  ProcessEvents();
  EXPECT_EQ(Log.back(), "EditCellDone 1,1");
}

TEST_F(EditGrid, TheCharacterThatStartsAnEditArrivesInTheOwnControlEditor) {
  Editors(edComboEdit);
  TComboBox* combo = Grid->ComboEditor();
  Grid->SetCells(1, 1, "old");
  TypeText(Grid, "F");
  // The queue is emptied first, so that a character handed on to the combo box by message has
  // arrived before its text is read.
  ProcessEvents();
  ASSERT_TRUE(combo->Visible());
  EXPECT_EQ(combo->Text(), "F") << "the typed character replaced the selected text";
  Key(combo, VK_ESCAPE, "\x1b");
  EXPECT_EQ(Grid->Cells(1, 1), "old");
  EXPECT_FALSE(combo->Visible());
}

}  // namespace

namespace {

struct TUpperChecker : TPlusStringGridCheck {
  using TPlusStringGridCheck::TPlusStringGridCheck;
  // The added mark tells a corrected value from a typed one. It would also betray a second
  // correction: "ok" gives "ok!" once but "ok!!" twice, so the expected text proves a single pass.
  std::string Correct(TGridCell, const std::string& v) override { return v + "!"; }
};

TEST_F(EditGrid, TheCellCheckerCorrectsBeforeTheHandlerAndIsForgottenWhenFreed) {
  // Made without an owner, so the test itself has to delete it.
  auto* checker = new TUpperChecker(nullptr);
  checker->SetAutoCorrect(true);
  Grid->SetCellChecker(checker);
  std::string seen;
  Grid->OnCellValidate = [&](TObject*, int, int, std::string& v, bool&) { seen = v; };
  TypeInEditor("ok");
  Key(Editor(), VK_RETURN, "\r");
  EXPECT_EQ(seen, "ok!");
  EXPECT_EQ(Grid->Cells(1, 1), "ok!");
  // The grid only refers to the checker. It has to drop the pointer when the object goes, or the
  // next validation would call into a destroyed one.
  delete checker;
  EXPECT_EQ(Grid->CellChecker(), nullptr);
}

TEST_F(EditGrid, WithAlwaysEditTheFocusComingBackReopensTheEditor) {
  Grid->Navigation()->SetAlwaysEdit(true);
  // This edit comes first so that the default editor has been in use by the time the focus
  // returns; the "x" it stores is what the reopened editor shows.
  TypeInEditor("x");
  Key(Editor(), VK_RETURN, "\r");
  Other->SetFocus();
  ProcessEvents();
  EXPECT_FALSE(Grid->EditorShown());
  Grid->SetFocus();
  ProcessEvents();
  EXPECT_TRUE(Grid->EditorShown()) << "the default editor was used before";
  EXPECT_EQ(Editor()->Text(), "x");
}

TEST_F(EditGrid, FocusComingBackToACheckBoxOpensNothingAndAGridOfFixedCellsShowsNoSelection) {
  Grid->Navigation()->SetAlwaysEdit(true);
  TypeInEditor("x");
  Key(Editor(), VK_RETURN, "\r");
  // The box is added after the edit. AlwaysEdit and the earlier use of the default editor would
  // both call for an editor, so only the kind of the cell can stop it.
  Grid->AddCellCheckBox(Grid->CurrentCell(), false, false);
  Other->SetFocus();
  ProcessEvents();
  Grid->SetFocus();
  ProcessEvents();
  EXPECT_FALSE(Grid->EditorShown()) << "a check box cell";
  EXPECT_FALSE(Grid->SelectionHidden());

  Other->SetFocus();
  ProcessEvents();
  Grid->SetFixedRowAlways(true);
  Grid->SetRowCount(1);
  Grid->SetFocus();
  ProcessEvents();
  EXPECT_TRUE(Grid->SelectionHidden()) << "only the fixed row is left, no editor on it";
  EXPECT_FALSE(Grid->EditorShown());
}

TEST_F(EditGrid, WithHoveringTheCurrentCellFollowsTheRestingMouse) {
  Grid->SetHovering(true);
  const TRect r = Grid->CellRect(3, 4);
  // Five pixels inside the corner keep the point clear of the grid lines. The pointer is set in
  // screen coordinates, hence the conversion.
  const TPoint over = Grid->ClientToScreen(TPoint{r.Left + 5, r.Top + 5});
  SetCursorPos(over.X, over.Y);
  TPoint at{};
  GetCursorPos(at);
  if (at.X != over.X || at.Y != over.Y) GTEST_SKIP() << "this window system does not move the pointer";
  // The current cell follows from a timer and not from the mouse move itself; firing the timers by
  // hand spares the test a wait.
  FireWindowTimers();
  EXPECT_EQ(Grid->Col(), 3);
  EXPECT_EQ(Grid->Row(), 4);
  // The header over column 2 is chosen because the current column is 3: if the fixed cell were
  // taken, Col() would change to 2.
  const TRect h = Grid->CellRect(2, 0);
  const TPoint header = Grid->ClientToScreen(TPoint{h.Left + 5, h.Top + 5});
  SetCursorPos(header.X, header.Y);
  FireWindowTimers();
  EXPECT_EQ(Grid->Col(), 3) << "a fixed cell changes nothing";
}

TEST_F(EditGrid, TheGridTimerFlipsTheBlinkPhaseOnlyWhenBlinking) {
  const bool phase = Grid->BlinkPhase();
  FireWindowTimers();
  EXPECT_EQ(Grid->BlinkPhase(), phase);
  Grid->SetEnableBlink(true);
  FireWindowTimers();
  EXPECT_NE(Grid->BlinkPhase(), phase);
  // Both firings count, the one without blinking too, so the timer does not depend on EnableBlink.
  // The check is a lower bound, as a real tick may have come in between.
  EXPECT_GE(Grid->TimerTicks(), 2);
}

TEST_F(EditGrid, AnEditedTextEndingInALineFeedMeasuresItsEmptyLastLine) {
  // Measured with wrapping: the line the editor's caret sits on counts
  // while the cell is being edited; otherwise a final break adds no line.
  Grid->SetColWidths(1, 120);
  Grid->SetCells(1, 1, "ab");
  Grid->SetCells(2, 1, "ab\r\n");
  Grid->SetCells(1, 2, "ab\r\n");
  // The height of a one-line cell with whatever margins the grid adds. It is the base for all
  // cases, so that only whole text lines need adding.
  const int one = Grid->GetCellTextSize({1, 1}, true).Y;
  struct Case {
    int col, row;
    bool edited;
    int lines;
  };
  // The same text with a final break counts one line at rest and two while edited. The last case
  // edits a text without a break, which shows that editing alone adds nothing.
  const Case cases[] = {{2, 1, false, 1}, {2, 1, true, 2}, {1, 2, false, 1}, {1, 1, true, 1}};
  const int lineHeight = Grid->Canvas()->TextHeight("gh");
  for (const Case& c : cases) {
    // An editor still open from the case before would leave another cell being edited while this
    // one is measured.
    if (Grid->EditorShown()) Key(Editor(), VK_ESCAPE);
    Grid->SetCol(c.col);
    Grid->SetRow(c.row);
    if (c.edited) {
      Key(Grid, VK_F2);
      ASSERT_TRUE(Grid->EditorShown());
    }
    EXPECT_EQ(Grid->GetCellTextSize(CellOfGrid(c.col, c.row), true).Y, one + (c.lines - 1) * lineHeight)
        << c.col << "," << c.row << (c.edited ? " edited" : "");
  }
}

}  // namespace
