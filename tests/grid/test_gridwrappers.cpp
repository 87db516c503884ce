// The grid's own-control editors: what each opens with, the keys that leave
// it, Escape, the values they store, rejected values, the typed first
// character, completion, the wheel and the events they fire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/editgrid.h"
#include "grid/plusgrid.h"
#include "grid/plusgrid_wrappers.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/exchange/clipboard.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

// Adds one step to the shared grid fixture: choosing an editor type and opening it on the current
// cell. Tests that set no column or row rely on the cell in column 1, row 1 being current at the
// start, which is why they fill Cells(1, 1) before calling Open.
struct WrapperGrid : EditGrid {
  // Opens the editor of the current cell as F2 does.
  void Open(TEditorType t) {
    // The type has to be set before F2, because the grid asks for it while the edit begins; set
    // afterwards, it would miss this opening.
    Editors(t);
    Key(Grid, VK_F2);
    // Part of the grid's work arrives through the event queue, as EditCellDone does when an edit
    // ends. Draining the queue here lets the checks after Open see a settled state.
    ProcessEvents();
  }
};

// ---------------------------------------------------------------------------
// Spin

TEST_F(WrapperGrid, SpinPageKeysStepOnlyWithinTheLimitsAndEndHomeGoToTheLimits) {
  std::vector<std::string> clicks;
  // Records the value as it stands after the step, with the direction, so one list shows both the
  // result and the event order.
  Grid->OnSpinClick = [&](TObject*, int, int, int v, bool up) {
    clicks.push_back(std::to_string(v) + (up ? " up" : " down"));
  };
  Grid->SetCells(1, 1, "98");
  Open(edSpinEdit);
  TGridSpin* sp = Grid->SpinEditor();
  ASSERT_TRUE(sp->Visible());
  EXPECT_TRUE(sp->Focused());
  // With a step of 5, Page Up from 98 would give 103 and is refused whole, not cut to 100. From 95
  // it gives exactly 100 and is taken, and Page Down then returns to 95.
  sp->SetIncrement(5);
  EXPECT_EQ(sp->Value(), 98);
  Key(sp, VK_PRIOR);
  EXPECT_EQ(sp->Value(), 98) << "103 would pass MaxValue 100";
  sp->SetValue(95);
  Key(sp, VK_PRIOR);
  EXPECT_EQ(sp->Value(), 100);
  Key(sp, VK_NEXT);
  EXPECT_EQ(sp->Value(), 95);
  Key(sp, VK_END);
  EXPECT_EQ(sp->Value(), 0) << "End: MinValue";
  Key(sp, VK_HOME);
  EXPECT_EQ(sp->Value(), 100) << "Home: MaxValue";
  // The first entry, "98 up", shows that a refused step is still reported, with the value
  // unchanged. SetValue(95) adds no entry, so setting the value from code does not count as a spin
  // click.
  EXPECT_EQ(clicks, (std::vector<std::string>{"98 up", "100 up", "95 down", "0 down", "100 up"}));

  clicks.clear();
  sp->SetIncrement(1);
  sp->SetValue(40);
  // Calling the spin methods directly reports like the keys do: 40 goes to 41, then back to 40.
  // Enter then stores the 40 that is left.
  sp->SpinUp(sp);
  sp->SpinDown(sp);
  EXPECT_EQ(clicks, (std::vector<std::string>{"41 up", "40 down"}));
  Key(sp, VK_RETURN, "\r");
  EXPECT_EQ(Grid->Cells(1, 1), "40");
  EXPECT_FALSE(sp->Visible());
}

TEST_F(WrapperGrid, SpinEditsReportInOrderAndStoreByTheirType) {
  Record();
  // Keeps a copy of the handler Record() installed before it is replaced below; without it the
  // GetEditorType entries would vanish from Log.
  auto onType = Grid->OnGetEditorType;
  Grid->OnGetEditorType = [&](TObject* s, int c, int r, TEditorType& e) {
    // The recording handler runs first, so whatever type it sets is overwritten by the spin type
    // on the next line.
    onType(s, c, r, e);
    e = edSpinEdit;
  };
  Grid->SetCells(1, 1, "12abc");
  Key(Grid, VK_F2);
  // One spin control serves the integer, float and date types, so this pointer is used for all
  // three below. The type that was opened decides whether Value, FloatValue or DateValue is the
  // one to read.
  TGridSpin* sp = Grid->SpinEditor();
  EXPECT_EQ(sp->Text(), "12") << "the leading digits of a text that is no integer";
  EXPECT_EQ(Log, (std::vector<std::string>{"GetEditorType 1,1"})) << "filling the editor is no edit";
  // With the whole text selected, the typed 7 replaces "12"; otherwise it would be added to it.
  sp->SelectAll();
  TypeText(sp, "7");
  Key(sp, VK_RETURN, "\r");
  EXPECT_EQ(Grid->Cells(1, 1), "7");
  // Validation comes before the cell changes, and EditingDone follows the change. A handler for
  // CellValidate can therefore still stop the value, while one for EditingDone finds it stored.
  EXPECT_EQ(Log, (std::vector<std::string>{"GetEditorType 1,1", "EditChange 7", "CellValidate 7", "CellsChanged",
                                           "EditingDone"}));
  // EditCellDone is not in the log straight after Enter; it is delivered once the queue runs.
  ProcessEvents();
  EXPECT_EQ(Log.back(), "EditCellDone 1,1");

  // The float spin opens with the number in the text and stores it with FloatFormat.
  Grid->SetCells(2, 1, "x1.5 mm");
  Grid->SetCol(2);
  Editors(edFloatSpinEdit);
  Key(Grid, VK_F2);
  // The number is found inside the text: the leading "x" and the trailing " mm" of "x1.5 mm" are
  // skipped. Enter then stores the number alone, with two decimals, so the surrounding text is
  // lost.
  EXPECT_DOUBLE_EQ(sp->FloatValue(), 1.5);
  Key(sp, VK_RETURN, "\r");
  EXPECT_EQ(Grid->Cells(2, 1), "1.50");
  Grid->SetFloatFormat("%.3f");
  Key(Grid, VK_F2);
  // Escape does not simply leave the old text: "1.50" is read as 1.5 and written again with the
  // new format, giving "1.500".
  Key(sp, VK_ESCAPE, "\x1b");
  EXPECT_EQ(Grid->Cells(2, 1), "1.500") << "Escape re-reads the value from the text the edit started with";

  // The date spin: a date cell opens with its date; a text that is no date with today.
  const TDateTime day = EncodeDate(2021, 3, 14);
  // DateToStr writes the date by the format settings in force, so the test does not depend on one
  // fixed date layout.
  Grid->SetCells(3, 1, DateToStr(day));
  Grid->SetCol(3);
  Editors(edDateSpinEdit);
  Key(Grid, VK_F2);
  EXPECT_DOUBLE_EQ(sp->DateValue(), day);
  Key(sp, VK_ESCAPE, "\x1b");
  Grid->SetCells(3, 1, "someday");
  Key(Grid, VK_F2);
  // The whole part of a TDateTime counts days and the fraction is the time of day, so the casts
  // compare the dates alone.
  EXPECT_EQ(static_cast<int>(sp->DateValue()), static_cast<int>(Now()));
  Key(sp, VK_ESCAPE, "\x1b");
}

TEST_F(WrapperGrid, TheSpinAndEditButtonTextFollowsIntoTheCellOnceTheDefaultEditorWasUsed) {
  Grid->SetCells(1, 1, "5");
  // This part must come before the default editor is first shown in this grid, since showing it
  // switches the spin to writing through.
  Open(edSpinEdit);
  TGridSpin* sp = Grid->SpinEditor();
  sp->SelectAll();
  TypeText(sp, "6");
  EXPECT_EQ(Grid->Cells(1, 1), "5") << "the cell waits for the end of the edit";
  Key(sp, VK_ESCAPE, "\x1b");

  // Once the default editor was shown, the spin writes through as it is typed.
  Editors(edNormal);
  Key(Grid, VK_F2);
  // Opening and cancelling the default editor is enough for the switch; nothing has to be typed in
  // it.
  Key(Editor(), VK_ESCAPE, "\x1b");
  Open(edSpinEdit);
  sp->SelectAll();
  TypeText(sp, "8");
  EXPECT_EQ(Grid->Cells(1, 1), "8");
  Key(sp, VK_ESCAPE, "\x1b");
  // The cell already held "8", so Escape has to put back the text the edit began with and not
  // merely drop the editor's text.
  EXPECT_EQ(Grid->Cells(1, 1), "5");

  // The edit with a button follows the same rule: "ab" reaches the cell while typing, and Escape
  // brings back "5".
  Open(edEditBtn);
  TGridEditBtn* eb = Grid->EditBtnEditor();
  eb->SelectAll();
  TypeText(eb, "ab");
  EXPECT_EQ(Grid->Cells(1, 1), "ab");
  Key(eb, VK_ESCAPE, "\x1b");
  EXPECT_EQ(Grid->Cells(1, 1), "5");
}

// ---------------------------------------------------------------------------
// Combos

struct ComboGrid : WrapperGrid {
  // Borrowed from the grid, which owns its editors; the fixture must not free it.
  TGridCombo* Combo = nullptr;
  void SetUp() override {
    // Has to run first, because the next line already uses Grid.
    WrapperGrid::SetUp();
    Combo = Grid->ComboEditor();
    // The order matters to the tests: Fe is item 0, O item 1 and Si item 2. A test that adds its
    // own item gets index 3.
    for (const char* s : {"Fe", "O", "Si"}) Combo->Items()->Add(s);
  }
};

TEST_F(ComboGrid, AListChangesItsItemWithTheArrowsAndLeavesLeftAfterEndingTheEdit) {
  Grid->SetCells(2, 2, "O");
  // Column 2 leaves room for the move to the left at the end of the edit.
  Grid->SetCol(2);
  Grid->SetRow(2);
  Open(edComboList);
  ASSERT_TRUE(Combo->Visible());
  EXPECT_EQ(Combo->ItemIndex(), 1);
  // From item 1 the keys go to 2 (Si), back to 1 (O) and on to 0 (Fe), while the grid's row stays
  // as it is.
  Key(Combo, VK_DOWN);
  EXPECT_EQ(Combo->Text(), "Si");
  Key(Combo, VK_UP);
  Key(Combo, VK_UP);
  EXPECT_EQ(Combo->Text(), "Fe");
  EXPECT_EQ(Grid->Row(), 2) << "Up and Down stay in a list";
  // In a list Left is a leave key: it stores the chosen item in cell 2,2, hides the combo and then
  // moves to column 1.
  Key(Combo, VK_LEFT);
  EXPECT_FALSE(Combo->Visible());
  EXPECT_EQ(Grid->Cells(2, 2), "Fe") << "stored before the move";
  EXPECT_EQ(Grid->Col(), 1);
  EXPECT_EQ(Grid->Row(), 2);

  // A cell whose text is no item opens on the first item and says so.
  std::vector<std::string> changes;
  // Installed after the first edit, so the list holds just what the second opening reports.
  Grid->OnComboChange = [&](TObject*, int c, int r, int i, const std::string& s) {
    changes.push_back(std::to_string(c) + "," + std::to_string(r) + " " + std::to_string(i) + " " + s);
  };
  // The current cell is now column 1, row 2, because Left moved there. "Xe" matches no item, so
  // the combo falls back to item 0 and reports this as a change although the user chose nothing.
  Grid->SetCells(1, 2, "Xe");
  Open(edComboList);
  EXPECT_EQ(Combo->ItemIndex(), 0);
  EXPECT_EQ(changes, (std::vector<std::string>{"1,2 0 Fe"}));
  Key(Combo, VK_ESCAPE, "\x1b");
}

TEST_F(ComboGrid, AnEditableComboLeavesUpwardsAfterValidationUnlessItsListIsOpen) {
  std::vector<std::string> validated;
  Grid->OnCellValidate = [&](TObject*, int, int, std::string& v, bool&) { validated.push_back(v); };
  // Row 3 leaves a row above for Up to move to.
  Grid->SetRow(3);
  Open(edComboEdit);
  Combo->SetText("Si");
  // With the list closed, Up ends the edit: "Si" is validated, stored in row 3, and then row 2
  // becomes current.
  Key(Combo, VK_UP);
  EXPECT_FALSE(Combo->Visible());
  EXPECT_EQ(validated, (std::vector<std::string>{"Si"}));
  EXPECT_EQ(Grid->Cells(1, 3), "Si");
  EXPECT_EQ(Grid->Row(), 2);

  Open(edComboEdit);
  Combo->SetDroppedDown(true);
  ProcessEvents();
  ASSERT_TRUE(Combo->DroppedDown()) << "the list opens";
  // With the list open, Up goes from item 1 to item 0 instead of leaving the cell, so both the
  // editor and the row stay.
  Combo->SetItemIndex(1);
  Key(Combo, VK_UP);
  EXPECT_TRUE(Combo->Visible());
  EXPECT_EQ(Combo->Text(), "Fe") << "the open list moves";
  EXPECT_EQ(Grid->Row(), 2);
  // The list is closed first, so that Escape acts on the edit and not on the open list.
  Combo->SetDroppedDown(false);
  Key(Combo, VK_ESCAPE, "\x1b");
  EXPECT_EQ(Grid->Cells(1, 2), "") << "Escape puts the cell's text back";
}

TEST_F(ComboGrid, TheChoiceIsStoredAndEnterIsReported) {
  int returns = 0;
  Combo->OnReturnKey = [&](TObject* s) {
    // The sender is the combo itself, because this event belongs to the combo; the grid's combo
    // events pass the grid instead.
    EXPECT_EQ(s, Combo);
    ++returns;
  };
  Grid->SetCells(1, 1, "Fe");
  Open(edComboEdit);
  EXPECT_EQ(Combo->Text(), "Fe");
  // Picks item 1 over the "Fe" the combo opened with. The cell takes the choice when Enter ends
  // the edit.
  Combo->UserSelected(1);
  Key(Combo, VK_RETURN, "\r");
  EXPECT_EQ(Grid->Cells(1, 1), "O");
  EXPECT_EQ(returns, 1);
}

TEST_F(ComboGrid, TypingCompletesFromTheItemsThenFromTheLookupList) {
  Grid->SetLookup(true);
  TStringList lookup;
  lookup.Add("Oxygen");
  Grid->SetLookupItems(&lookup);
  // Becomes item 3, behind "Si" at 2, so that two items start with the same letters and the order
  // of the search shows.
  Combo->Items()->Add("Silver");
  Open(edComboEdit);
  Combo->SetText("");
  // "s" finds "Si" before "Silver" and keeps the typed small letter, giving "si" with the added
  // "i" selected. The next typed character replaces that selection.
  TypeText(Combo, "s");
  EXPECT_EQ(Combo->Text(), "si") << "the first item that starts so, in the typed case";
  EXPECT_EQ(Combo->SelStart(), 1);
  EXPECT_EQ(Combo->SelLength(), 1);
  EXPECT_EQ(Combo->ItemIndex(), 2);
  // The "i" takes the place of the selected one, and with "sil" item 2 no longer fits, so the
  // match moves on to "Silver" at index 3.
  TypeText(Combo, "il");
  EXPECT_EQ(Combo->Text(), "silver");
  EXPECT_EQ(Combo->ItemIndex(), 3);
  Combo->SetText("");
  // "Ox" starts no item, so the lookup list supplies "Oxygen". The index is -1 because the text
  // then belongs to no item of the combo.
  TypeText(Combo, "Ox");
  EXPECT_EQ(Combo->Text(), "Oxygen") << "no item: the grid's lookup list";
  EXPECT_EQ(Combo->ItemIndex(), -1);
  // Backspace removes the selected completion "ygen". Completing again at this point would bring
  // it straight back and make deleting impossible.
  Key(Combo, VK_BACK, "\b");
  EXPECT_EQ(Combo->Text(), "Ox") << "Backspace completes nothing";
  Key(Combo, VK_ESCAPE, "\x1b");
}

TEST_F(ComboGrid, TheWheelStepsThroughTheItemsAndReportsTheChoice) {
  std::vector<std::string> changes;
  Grid->OnComboChange = [&](TObject* s, int, int, int i, const std::string& t) {
    EXPECT_EQ(s, Grid);
    changes.push_back(std::to_string(i) + " " + t);
  };
  // Serves merely as a recognisable pointer value to compare with. It points to no TObject and
  // must not be dereferenced.
  TObject* object = reinterpret_cast<TObject*>(this);
  Combo->Items()->PutObject(2, object);
  TObject* seen = nullptr;
  Grid->OnComboObjectChange = [&](TObject*, int, int, int, const std::string&, TObject* o) { seen = o; };
  Grid->SetCells(1, 1, "O");
  Open(edComboList);
  // Kept to check that the wheel is used up by the combo and does not scroll the grid below it as
  // well.
  const int top = Grid->TopRow();
  Wheel(Combo, -1, 5, 5);
  EXPECT_EQ(Combo->Text(), "Si");
  EXPECT_EQ(seen, object);
  Wheel(Combo, -1, 5, 5);
  EXPECT_EQ(Combo->Text(), "Si") << "no item after the last";
  Wheel(Combo, 1, 5, 5);
  EXPECT_EQ(Combo->Text(), "O");
  // The second notch down finds no further item, yet it is reported again as "2 Si". A handler
  // must therefore expect a report without a change.
  EXPECT_EQ(changes, (std::vector<std::string>{"2 Si", "2 Si", "1 O"}));
  EXPECT_EQ(Grid->TopRow(), top) << "the grid does not scroll";
  Key(Combo, VK_RETURN, "\r");
  EXPECT_EQ(Grid->Cells(1, 1), "O");
}

TEST_F(ComboGrid, TheListWidensToItsWidestItemAndClosingItIsReported) {
  Combo->Items()->Add("a very long element name that does not fit the cell");
  // Must be on before the combo opens, because the width is read right after opening and before
  // the list is dropped.
  Grid->Navigation()->SetAutoComboDropSize(true);
  std::vector<std::string> closed;
  // This event passes the row before the column, the other way round from OnComboChange. The text
  // is built column first to match the other logs.
  Grid->OnComboCloseUp = [&](TObject*, int r, int c) { closed.push_back(std::to_string(c) + "," + std::to_string(r)); };
  Open(edComboList);
  const int width = static_cast<int>(Combo->Perform(CB_GETDROPPEDWIDTH, 0, 0));
  EXPECT_GT(width, Combo->Width());
  // Item 3 is the long text added above. The list is as wide as that text measured on the grid's
  // canvas, plus 8 pixels.
  EXPECT_EQ(width, Grid->Canvas()->TextWidth(Combo->Items()->Strings(3)) + 8);
  Combo->SetDroppedDown(true);
  Combo->SetDroppedDown(false);
  EXPECT_EQ(closed, (std::vector<std::string>{"1,1"}));
  Key(Combo, VK_ESCAPE, "\x1b");
}

TEST_F(WrapperGrid, TheUnicodeComboShowsItsChoiceAndKeepsATypedText) {
  TGridUniCombo* cb = Grid->UniComboEditor();
  cb->Items()->Add(u"\u03b1");
  cb->Items()->Add(u"\u03b2");
  std::vector<std::string> changes;
  Grid->OnComboChange = [&](TObject*, int, int, int i, const std::string& t) {
    changes.push_back(std::to_string(i) + " " + t);
  };
  Grid->SetWideCell({1, 1}, u"\u03b2");
  Open(edUniComboList);
  EXPECT_EQ(cb->ItemIndex(), 1);
  // Here the cell's text is an item, so opening selects it silently; the plain combo above reports
  // a change when it has to fall back to its first item.
  EXPECT_TRUE(changes.empty()) << "opening reports nothing";
  Key(cb, VK_UP);
  EXPECT_EQ(cb->Text(), u"\u03b1");
  Key(cb, VK_RETURN, "\r");
  EXPECT_EQ(Grid->GetWideCell({1, 1}), u"\u03b1");
  EXPECT_EQ(changes.back(), "0 \u03b1");

  // A text that is no item stays in an editable combo: opening and closing
  // it changes nothing.
  Grid->SetWideCell({1, 1}, u"\u03b3");
  Open(edUniComboEdit);
  EXPECT_EQ(cb->Text(), u"\u03b3");
  // The editable combo stores the text it shows, even though no item matches; it does not fall
  // back to the first item as a list does.
  Key(cb, VK_RETURN, "\r");
  EXPECT_EQ(Grid->GetWideCell({1, 1}), u"\u03b3");
}

TEST_F(WrapperGrid, TheUnicodeComboStepsWithTheWheelAndReportsItsChoiceInUtf8) {
  TGridUniCombo* cb = Grid->UniComboEditor();
  for (const char16_t* s : {u"\u03b1", u"\u03b2", u"\u03b3"}) cb->Items()->Add(s);
  TObject* object = reinterpret_cast<TObject*>(this);
  cb->Items()->PutObject(2, object);
  std::vector<std::string> changes;
  TObject* seen = nullptr;
  Grid->OnComboChange = [&](TObject*, int, int, int i, const std::string& t) {
    changes.push_back(std::to_string(i) + " " + t);
  };
  Grid->OnComboObjectChange = [&](TObject*, int, int, int, const std::string&, TObject* o) { seen = o; };
  Grid->SetWideCell({1, 1}, u"\u03b2");
  Open(edUniComboList);
  const int top = Grid->TopRow();
  Wheel(cb, -1, 5, 5);
  EXPECT_EQ(cb->Text(), u"\u03b3");
  EXPECT_EQ(seen, object);
  Wheel(cb, -1, 5, 5);
  Wheel(cb, 1, 5, 5);
  EXPECT_EQ(cb->Text(), u"\u03b2");
  // As with the plain combo, the notch past the last item is reported once more. The items are
  // UTF-16, and the event carries them as UTF-8.
  EXPECT_EQ(changes, (std::vector<std::string>{"2 \u03b3", "2 \u03b3", "1 \u03b2"}));
  EXPECT_EQ(Grid->TopRow(), top) << "the grid does not scroll";
  Key(cb, VK_ESCAPE, "\x1b");
}

TEST_F(WrapperGrid, TabWithGoTabsLeavesToTheNextCellAndAnOpenEditorGoesWithTheGrid) {
  // This is a copy of the options, so a change to it has no effect until it is handed back with
  // SetOptions.
  TGridOptions o = Grid->Options();
  Grid->SetOptions(o.Include(goTabs));
  Grid->SetCells(1, 1, "3");
  Open(edSpinEdit);
  TGridSpin* sp = Grid->SpinEditor();
  sp->SetValue(4);
  // With goTabs, Tab ends the edit like a leave key: 4 is stored in column 1, column 2 becomes
  // current and the grid has the focus again.
  Key(sp, VK_TAB, "\t");
  EXPECT_FALSE(sp->Visible());
  EXPECT_EQ(Grid->Cells(1, 1), "4");
  EXPECT_EQ(Grid->Col(), 2);
  EXPECT_TRUE(Grid->Focused());
  // The form goes while the spin edits: nothing reaches the freed grid.
  Open(edSpinEdit);
  ASSERT_TRUE(sp->Focused());
  delete Form;
  // The pointer is cleared because the form is gone. Grid and sp went with it, so nothing after
  // this may touch them.
  Form = nullptr;
}

// ---------------------------------------------------------------------------
// Edit with a button, value and unit

TEST_F(WrapperGrid, TheEllipsisButtonAndF4AskForTheTextAndCtrlEnterStaysInTheEditor) {
  std::vector<std::string> asked;
  // The text comes in by reference: the handler notes what it was given and then puts its own text
  // in its place.
  Grid->OnEllipsClick = [&](TObject*, int c, int r, std::string& s) {
    asked.push_back(std::to_string(c) + "," + std::to_string(r) + " " + s);
    s = "chosen";
  };
  Grid->SetCells(1, 1, "old");
  Open(edEditBtn);
  TGridEditBtn* eb = Grid->EditBtnEditor();
  ASSERT_TRUE(eb->Visible());
  EXPECT_EQ(eb->ButtonCaption(), "...");
  Key(eb, VK_F4);
  EXPECT_EQ(eb->Text(), "chosen");
  EXPECT_EQ(eb->SelLength(), 6) << "the new text is selected";
  eb->SetText("again");
  // The button passes the editor's present text, "again", and not the cell's "old", which is still
  // unchanged at this point.
  Click(eb->EditButton()->Button(), 3, 3);
  EXPECT_EQ(asked, (std::vector<std::string>{"1,1 old", "1,1 again"}));
  Key(eb, VK_RETURN, "\r", {ssCtrl});
  EXPECT_TRUE(eb->Visible()) << "with Ctrl every key is the edit's own";
  // Stores "chosen", because the click replaced "again" through the same handler.
  Key(eb, VK_RETURN, "\r");
  EXPECT_FALSE(eb->Visible());
  EXPECT_EQ(Grid->Cells(1, 1), "chosen");
}

TEST_F(WrapperGrid, NumericEditButtonFiltersTypedCharactersOnly) {
  Grid->SetCells(1, 1, "123");
  Open(edNumericEditBtn);
  TGridEditBtn* eb = Grid->EditBtnEditor();
  // Puts the caret behind "123" with nothing selected, so the 4 is appended and replaces nothing.
  eb->SetSelStart(3);
  eb->SetSelLength(0);
  TypeText(eb, "4x-");
  EXPECT_EQ(eb->Text(), "1234");
  // The "x" and the "-" are refused with one beep each; the 4 passes.
  EXPECT_EQ(Beeps, 2);
  // Ctrl+A arrives with the control character 1, which is no digit. The filter must let such
  // characters through or the editing shortcuts would stop working.
  Key(eb, 'A', "\x01", {ssCtrl});
  EXPECT_EQ(eb->SelLength(), 4) << "Ctrl+A selects all";
  Key(eb, 'C', "\x03", {ssCtrl});
  EXPECT_EQ(Clipboard()->AsText(), "1234");
  Clipboard()->SetAsText("9");
  // Captured by reference, so setting it to false further down makes the same handler refuse the
  // second paste.
  bool allow = true;
  std::string pasted;
  Grid->OnClipboardBeforePasteCell = [&](TObject*, int, int, std::string& v, bool& a) {
    pasted = v;
    v = "77";
    a = allow;
  };
  // All of "1234" is still selected from Ctrl+A, so the pasted text replaces it whole. What goes
  // in is the handler's "77", not the clipboard's "9", and it passes no digit filter in between.
  Key(eb, 'V', "\x16", {ssCtrl});
  EXPECT_EQ(pasted, "9");
  EXPECT_EQ(eb->Text(), "77") << "the handler's value replaces the selection";
  allow = false;
  eb->SelectAll();
  Key(eb, 'V', "\x16", {ssCtrl});
  // A refused paste leaves the selected text alone instead of deleting it.
  EXPECT_EQ(eb->Text(), "77");
  Key(eb, VK_ESCAPE, "\x1b");
  EXPECT_EQ(Grid->Cells(1, 1), "123");
}

TEST_F(WrapperGrid, ValueAndUnitOpenApartAndAreStoredJoined) {
  Grid->SetCells(1, 1, "12.5 mm");
  Open(edUnitEditBtn);
  TGridUnitEditBtn* ub = Grid->UnitEditBtnEditor();
  ASSERT_TRUE(ub->Visible());
  EXPECT_EQ(ub->Text(), "12.5");
  // The unit keeps its leading blank, so value and unit can be joined without a separator: "13"
  // and " mm" give "13 mm".
  EXPECT_EQ(ub->UnitID(), " mm");
  std::string validated;
  Grid->OnCellValidate = [&](TObject*, int, int, std::string& v, bool& ok) {
    validated = v;
    ok = v != "0";
  };
  ub->SetText("13");
  Key(ub, VK_RETURN, "\r");
  EXPECT_EQ(validated, "13") << "the value alone is validated";
  EXPECT_EQ(Grid->Cells(1, 1), "13 mm");

  // A rejected value gives value and unit back to their places.
  Open(edUnitEditBtn);
  ub->SetText("0");
  Key(ub, VK_RETURN, "\r");
  // The rejected "0" is replaced by the cell's text, split again into "13" and " mm". The second
  // Enter therefore stores the cell unchanged.
  EXPECT_TRUE(ub->Visible());
  EXPECT_EQ(ub->Text(), "13");
  EXPECT_EQ(ub->UnitID(), " mm");
  Key(ub, VK_RETURN, "\r");
  EXPECT_EQ(Grid->Cells(1, 1), "13 mm");

  // Escape shows the whole text as the value, without a unit.
  Open(edUnitEditBtn);
  ub->SetText("99");
  Key(ub, VK_ESCAPE, "\x1b");
  // After Escape the editor's fields are no longer split, so they must not be read as value and
  // unit until the next opening.
  EXPECT_EQ(ub->Text(), "13 mm");
  EXPECT_EQ(ub->UnitID(), "");
  EXPECT_EQ(Grid->Cells(1, 1), "13 mm");
}

// ---------------------------------------------------------------------------
// Unicode editors

TEST_F(WrapperGrid, UnicodeEditorsHandTheirTextThroughTheWideTextEvents) {
  std::vector<std::string> log;
  Grid->OnGetEditWideText = [&](TObject*, int c, int r, std::u16string& v) {
    log.push_back("get " + std::to_string(c) + "," + std::to_string(r) + " " + Utf16ToUtf8(v));
    // Changing the text in this handler changes what the editor shows: the cell's "caf" opens as
    // "café", and Enter then stores that text.
    v += u"\u00e9";
  };
  Grid->OnSetEditWideText = [&](TObject*, int, int, const std::u16string& v) {
    log.push_back("set " + Utf16ToUtf8(v));
  };
  Grid->OnCellValidateWide = [&](TObject*, int, int, std::u16string& v, bool&) {
    log.push_back("validate " + Utf16ToUtf8(v));
  };
  Grid->SetWideCell({1, 1}, u"caf");
  Open(edUniEdit);
  TGridUniEdit* ue = Grid->UniEditEditor();
  ASSERT_TRUE(ue->Visible());
  EXPECT_EQ(ue->Text(), u"caf\u00e9");
  Key(ue, VK_RETURN, "\r");
  EXPECT_FALSE(ue->Visible());
  EXPECT_EQ(Grid->GetWideCell({1, 1}), u"caf\u00e9");
  // The order is part of the rule: the text is validated before it is handed to OnSetEditWideText.
  EXPECT_EQ(log, (std::vector<std::string>{"get 1,1 caf", "validate caf\u00e9", "set caf\u00e9"}));
}

TEST_F(WrapperGrid, TheUnicodeMemoKeepsEnterAndTabsOnWithValidation) {
  TGridOptions o = Grid->Options();
  Grid->SetOptions(o.Include(goTabs));
  int validations = 0;
  Grid->OnCellValidateWide = [&](TObject*, int, int, std::u16string&, bool&) { ++validations; };
  Open(edUniMemo);
  TGridUniMemo* m = Grid->UniMemoEditor();
  ASSERT_TRUE(m->Visible());
  TypeText(m, "ab");
  // In the memo Enter is text and not a leave key. The line break is kept as CR and LF, and Enter
  // alone starts no validation.
  Key(m, VK_RETURN, "\r");
  TypeText(m, "c");
  EXPECT_TRUE(m->Visible()) << "Enter starts a new line";
  EXPECT_EQ(m->Text(), u"ab\r\nc");
  // With goTabs, Tab is the key that ends this edit: one validation, the text stored with its line
  // break, and a move to column 2.
  Key(m, VK_TAB, "\t");
  EXPECT_FALSE(m->Visible());
  EXPECT_EQ(validations, 1);
  EXPECT_EQ(Grid->GetWideCell({1, 1}), u"ab\r\nc");
  EXPECT_EQ(Grid->Col(), 2) << "Tab moves on";
}

// ---------------------------------------------------------------------------
// Date and time pickers

TEST_F(WrapperGrid, TheDatePickerOpensWithTheCellsDateAndEscapePutsItBack) {
  std::vector<std::string> closed;
  Grid->OnDatePickerCloseUp = [&](TObject*, int r, int c) {
    closed.push_back(std::to_string(c) + "," + std::to_string(r));
  };
  // The day after is 29 February, as 2020 is a leap year, so day + 1 stays within the month.
  const TDateTime day = EncodeDate(2020, 2, 28);
  Grid->SetCells(1, 1, DateToStr(day));
  Open(edDateEdit);
  TGridDatePicker* dp = Grid->DatePickerEditor();
  ASSERT_NE(dp, nullptr) << "the pickers are always there";
  ASSERT_TRUE(dp->Visible());
  EXPECT_EQ(dp->Kind(), dtkDate);
  EXPECT_EQ(dp->DateMode(), dmComboBox);
  EXPECT_DOUBLE_EQ(dp->Date(), day);
  // One point is the top left corner, the other lies on the left side near the bottom. Both would
  // show the border's colour if the control's own frame were still visible.
  for (const TPoint p : {TPoint{0, 0}, TPoint{1, dp->Height() - 2}})
    EXPECT_EQ(ShownPixel(dp, p.X, p.Y), ColorToRGB(clWindow)) << "the border is drawn over flat";
  Key(dp, VK_UP);
  EXPECT_DOUBLE_EQ(dp->Date(), day + 1) << "the picker steps its field";
  Key(dp, VK_ESCAPE, "\x1b");
  EXPECT_FALSE(dp->Visible());
  EXPECT_EQ(Grid->Cells(1, 1), DateToStr(day));

  Open(edDateEdit);
  // The picker opened with the cell's date again, so one step gives day + 1. Had the cancelled
  // step been kept, this would be day + 2.
  Key(dp, VK_UP);
  Key(dp, VK_RETURN, "\r");
  EXPECT_EQ(Grid->Cells(1, 1), DateToStr(day + 1));
  EXPECT_EQ(Grid->Row(), 1) << "Enter leaves without moving";

  // Text that is no date opens with today.
  Grid->SetCells(1, 1, "soon");
  // The same picker serves the date types; opening with this type switches it to up and down
  // buttons instead of a calendar.
  Open(edDateEditUpDown);
  EXPECT_EQ(dp->DateMode(), dmUpDown);
  EXPECT_EQ(static_cast<int>(dp->Date()), static_cast<int>(Now()));
  Key(dp, VK_ESCAPE, "\x1b");
  EXPECT_EQ(Grid->Cells(1, 1), "soon");

  // With DirectDateDrop the calendar opens at once and keeps Enter.
  Grid->MouseActions()->SetDirectDateDrop(true);
  Grid->SetCells(1, 1, DateToStr(day));
  Open(edDateEdit);
  ASSERT_TRUE(dp->DroppedDown());
  // Moves the calendar on by one day. The first Enter takes that day and closes the calendar; it
  // needs the second Enter to end the edit and store the date.
  Key(dp, VK_RIGHT);
  Key(dp, VK_RETURN, "\r");
  EXPECT_FALSE(dp->DroppedDown());
  EXPECT_TRUE(dp->Visible()) << "Enter took the calendar's day; the edit goes on";
  EXPECT_DOUBLE_EQ(dp->Date(), day + 1);
  // A single entry: the earlier openings dropped no calendar and so reported no closing.
  EXPECT_EQ(closed, (std::vector<std::string>{"1,1"}));
  Key(dp, VK_RETURN, "\r");
  EXPECT_FALSE(dp->Visible());
  EXPECT_EQ(Grid->Cells(1, 1), DateToStr(day + 1));
}

TEST_F(WrapperGrid, TheTimePickerStoresItsOwnFormatAndLeavesTheProgramsAlone) {
  // Kept for comparison: a picker with its own format must not leave that format behind in the
  // global settings, which the whole program shares.
  const std::string longTime = FormatSettings.LongTimeFormat;
  Grid->SetCells(1, 1, "14:30:00");
  TGridDatePicker* dp = Grid->DatePickerEditor();
  dp->SetFormat("hh:nn");
  Open(edTimeEdit);
  EXPECT_EQ(dp->Kind(), dtkTime);
  // The picker's own format decides both what is shown and what is stored, so the seconds of
  // "14:30:00" are gone after Enter even though nobody changed the time.
  EXPECT_EQ(dp->Text(), "14:30");
  Key(dp, VK_RETURN, "\r");
  EXPECT_EQ(Grid->Cells(1, 1), "14:30");
  EXPECT_EQ(FormatSettings.LongTimeFormat, longTime);

  dp->SetFormat("");
  Grid->SetCells(1, 1, "");
  Open(edTimeEdit);
  // A TDateTime counts in days, so 1.0 / 24 allows a difference of one hour.
  EXPECT_NEAR(dp->DateTime(), Now(), 1.0 / 24) << "an empty cell opens with the time now";
  Key(dp, VK_ESCAPE, "\x1b");
}

// ---------------------------------------------------------------------------
// Check box and button

TEST_F(WrapperGrid, TheCheckBoxTogglesWithSpaceAndLeavesTheCellAsItWas) {
  Grid->SetCells(1, 1, "Active");
  Open(edCheckBox);
  TGridCheckBox* cb = Grid->CheckBoxEditor();
  ASSERT_TRUE(cb->Visible());
  EXPECT_EQ(cb->Caption(), "Active");
  EXPECT_FALSE(cb->Checked());
  // The check box is visible but not counted as the active editor control. Code that needs it has
  // to ask for CheckBoxEditor().
  EXPECT_EQ(Grid->ActiveEditorControl(), nullptr);
  Key(cb, VK_SPACE, " ");
  EXPECT_TRUE(cb->Checked());
  // Press and release together must toggle once. A toggle on both would leave the box checked
  // again.
  MouseDown(cb, mbLeft, 3, 3);
  MouseUp(cb, mbLeft, 3, 3);
  EXPECT_FALSE(cb->Checked()) << "one click, one toggle";
  Key(cb, VK_DOWN);
  EXPECT_FALSE(cb->Visible());
  EXPECT_EQ(Grid->Row(), 2);
  // The cell's text is merely the caption here; the checked state is not written to the cell.
  EXPECT_EQ(Grid->Cells(1, 1), "Active");
}

// Tab is no leave key of the check box: while the grid tabs between cells
// the box keeps it and stays on its cell; otherwise it goes to the next
// control, which ends the edit.
TEST_F(WrapperGrid, TheCheckBoxKeepsTabWhileTheGridTabsBetweenCells) {
  const TGridOptions plain = Grid->Options();
  for (bool tabs : {true, false}) {
    SCOPED_TRACE(tabs ? "goTabs" : "no goTabs");
    TGridOptions o = plain;
    Grid->SetOptions(tabs ? o.Include(goTabs) : o);
    // Both passes start from the same place. The grid needs the focus and cell 1,1 must be current
    // before Open, whatever the pass before left behind.
    Grid->SetFocus();
    Grid->SetCol(1);
    Grid->SetRow(1);
    Open(edCheckBox);
    TGridCheckBox* cb = Grid->CheckBoxEditor();
    ASSERT_TRUE(cb->Focused());
    Key(cb, VK_TAB, "\t");
    ProcessEvents();
    EXPECT_EQ(cb->Visible(), tabs);
    EXPECT_EQ(cb->Focused(), tabs);
    EXPECT_EQ(Cell(), std::make_pair(1, 1));
    // With goTabs the box is still open here, and Enter closes it before the next pass changes the
    // options.
    if (cb->Visible()) Key(cb, VK_RETURN, "\r");
  }
  Grid->SetOptions(plain);
}

TEST_F(WrapperGrid, TheButtonAsksForTheCellTextOnReleaseAndHidesForArrows) {
  int asked = 0;
  Grid->OnEllipsClick = [&](TObject*, int, int, std::string& s) {
    ++asked;
    // Adds one sign per call, so the text itself shows how often the handler ran: "go", "go+",
    // "go++".
    s += "+";
  };
  Grid->SetCells(1, 1, "go");
  Open(edButton);
  TGridButton* b = Grid->ButtonEditor();
  ASSERT_TRUE(b->Visible());
  EXPECT_EQ(b->Caption(), "go");
  MouseDown(b, mbLeft, 4, 4);
  MouseUp(b, mbLeft, 4, 4);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(b->Caption(), "go+");
  EXPECT_EQ(Grid->Cells(1, 1), "go+");
  MouseDown(b, mbLeft, 4, 4);
  // The release is 10 pixels past the right edge, so the press is dropped and neither the count
  // nor the text changes.
  MouseUp(b, mbLeft, b->Width() + 10, 4);
  EXPECT_EQ(asked, 1) << "released outside";
  Key(b, VK_SPACE, " ");
  EXPECT_EQ(Grid->Cells(1, 1), "go++");
  EXPECT_TRUE(b->Focused());
  // The arrow hides the button and still moves the grid, so one key press both ends the edit and
  // changes the cell.
  Key(b, VK_RIGHT);
  EXPECT_FALSE(b->Visible());
  EXPECT_FALSE(Grid->EditorShowing());
  EXPECT_EQ(Grid->Col(), 2);
}

// ---------------------------------------------------------------------------
// All editors

TEST_F(WrapperGrid, TheCharacterThatStartsAnEditArrivesInEveryEditorThatTakesOne) {
  struct Case {
    TEditorType Type;
    char Typed;
  };
  // The types that take numbers get a digit, because a letter would be filtered out; the others
  // get a letter.
  const Case cases[] = {{edSpinEdit, '7'}, {edFloatSpinEdit, '3'},  {edComboEdit, 'q'},
                        {edEditBtn, 'q'},  {edNumericEditBtn, '5'}, {edUnitEditBtn, '4'},
                        {edUniEdit, 'q'},  {edUniMemo, 'q'},        {edUniEditBtn, 'q'}};
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.Type));
    Grid->SetCells(1, 1, "");
    Editors(c.Type);
    // The character goes to the grid, which has no editor open yet. The grid has to open one and
    // pass the character on without losing or doubling it.
    TypeText(Grid, std::string(1, c.Typed));
    ProcessEvents();
    TWinControl* e = Grid->ActiveEditorControl();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->Visible());
    EXPECT_EQ(e->Text(), std::string(1, c.Typed));
    Key(e, VK_ESCAPE, "\x1b");
    EXPECT_FALSE(e->Visible());
  }
}

TEST_F(WrapperGrid, ARejectedValueKeepsEachEditorOpenWithTheCellsTextAndTheRowUnmarked) {
  struct Case {
    TEditorType Type;
    const char* Start;
    const char* Typed;
  };
  // The float spin starts with "1.50" and not "1.5", since the cell's text is compared afterwards
  // and two decimals are what this editor writes.
  const Case cases[] = {{edSpinEdit, "5", "9"},   {edComboEdit, "Fe", "bad"},  {edEditBtn, "ok", "bad"},
                        {edUniEdit, "ok", "bad"}, {edUniEditBtn, "ok", "bad"}, {edFloatSpinEdit, "1.50", "9"}};
  Grid->ShowModified()->SetEnabled(true);
  // Rejects "9" for the spins and "bad" for the text editors. The float spin has to offer its text
  // as typed: "9.00" would pass this test.
  Grid->OnCellValidate = [](TObject*, int, int, std::string& v, bool& ok) { ok = v != "bad" && v != "9"; };
  // The Unicode editors validate through the wide event, so the narrow handler alone would let
  // their "bad" through.
  Grid->OnCellValidateWide = [](TObject*, int, int, std::u16string& v, bool& ok) { ok = v != u"bad"; };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.Type));
    Grid->SetCells(1, 1, c.Start);
    // Clears the mark before the edit, so a mark found after the rejected value could only come
    // from the edit itself.
    Grid->SetRowModified(1, false);
    Open(c.Type);
    TWinControl* e = Grid->ActiveEditorControl();
    ASSERT_NE(e, nullptr);
    e->SetText(c.Typed);
    Key(e, VK_RETURN, "\r");
    ProcessEvents();
    EXPECT_TRUE(e->Visible()) << "the editor stays";
    EXPECT_TRUE(e->Focused());
    EXPECT_EQ(e->Text(), c.Start) << "the cell's text";
    EXPECT_EQ(Utf16ToUtf8(Grid->GetWideCell({1, 1})), c.Start);
    EXPECT_FALSE(Grid->GetRowModified(1));
    Key(e, VK_ESCAPE, "\x1b");
    EXPECT_FALSE(e->Visible());
    EXPECT_EQ(Utf16ToUtf8(Grid->GetWideCell({1, 1})), c.Start);
  }
  // An accepted value marks the row.
  Open(edEditBtn);
  // The handlers above are still in place, but "fine" is neither of the rejected texts, so this
  // edit goes through and marks the row.
  Grid->EditBtnEditor()->SetText("fine");
  Key(Grid->EditBtnEditor(), VK_RETURN, "\r");
  EXPECT_EQ(Grid->Cells(1, 1), "fine");
  EXPECT_TRUE(Grid->GetRowModified(1));
}

TEST_F(WrapperGrid, FocusMovingAwayStoresTheEditorsValue) {
  Record();
  Open(edEditBtn);
  Grid->EditBtnEditor()->SetText("left");
  Other->SetFocus();
  ProcessEvents();
  EXPECT_FALSE(Grid->EditBtnEditor()->Visible());
  EXPECT_EQ(Grid->Cells(1, 1), "left");
  // Exactly one validation and one end: hiding the editor after the value is stored must not end
  // the same edit a second time.
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "CellValidate left"), 1);
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "EditingDone"), 1);
}

// What each editor asks of the dialog keys, and that losing the focus ends
// its edit (a wide editor keeps its text for the wide validation first).
TEST_F(WrapperGrid, EachEditorWantsItsKeysAndLosingTheFocusEndsItsEdit) {
  // Asked for with or without goTabs. The editor needs these keys itself, or the form's dialog
  // handling would take the arrows and Enter before it could leave the cell.
  constexpr unsigned kLeaveKeys = DLGC_WANTALLKEYS | DLGC_WANTARROWS;
  struct Case {
    TEditorType Type;
    // Held in the table because ActiveEditorControl() returns null for the check box.
    TWinControl* Editor;
    unsigned Wants, WantsWithTabs;  // of DLGC_WANTTAB, DLGC_WANTALLKEYS, DLGC_WANTARROWS
    const char16_t* Kept;           // the wide text kept on exit; none for the others
  };
  const Case cases[] = {
      {edComboEdit, Grid->ComboEditor(), kLeaveKeys, kLeaveKeys | DLGC_WANTTAB, nullptr},
      {edUniComboEdit, Grid->UniComboEditor(), kLeaveKeys, kLeaveKeys | DLGC_WANTTAB, u"wide"},
      {edSpinEdit, Grid->SpinEditor(), kLeaveKeys, kLeaveKeys | DLGC_WANTTAB, nullptr},
      {edEditBtn, Grid->EditBtnEditor(), kLeaveKeys, kLeaveKeys | DLGC_WANTTAB, nullptr},
      {edUnitEditBtn, Grid->UnitEditBtnEditor(), kLeaveKeys, kLeaveKeys | DLGC_WANTTAB, nullptr},
      {edUniEdit, Grid->UniEditEditor(), kLeaveKeys, kLeaveKeys | DLGC_WANTTAB, u"wide"},
      {edUniEditBtn, Grid->UniEditBtnEditor(), kLeaveKeys, kLeaveKeys | DLGC_WANTTAB, u"wide"},
      {edUniMemo, Grid->UniMemoEditor(), kLeaveKeys, kLeaveKeys | DLGC_WANTTAB, u"wide"},
      {edDateEdit, Grid->DatePickerEditor(), kLeaveKeys, kLeaveKeys | DLGC_WANTTAB, nullptr},
      {edCheckBox, Grid->CheckBoxEditor(), kLeaveKeys, kLeaveKeys | DLGC_WANTTAB, nullptr},
      {edButton, Grid->ButtonEditor(), kLeaveKeys, kLeaveKeys, nullptr},
  };
  const TGridOptions plain = Grid->Options();
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.Type));
    Grid->SetOptions(plain);
    Grid->SetWideCell({1, 1}, u"wide");
    // Emptied before each case, or the "wide" kept by one editor would still be there for the next
    // and hide a missing or unwanted store.
    Grid->SetLastWideEditorText(u"");
    Grid->SetFocus();
    Open(c.Type);
    TWinControl* e = c.Editor;
    ASSERT_TRUE(e->Visible());
    ASSERT_TRUE(e->Focused());
    // Drops the other bits of the answer, which differ between kinds of control and do not matter
    // here.
    const unsigned mask = DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTARROWS;
    EXPECT_EQ(e->Perform(WM_GETDLGCODE, 0, 0) & mask, c.Wants);
    TGridOptions tabs = plain;
    // The option changes while the editor is open, so the editor has to look at goTabs whenever it
    // is asked and not just when it opens. The button is the exception that does not ask for Tab
    // in either case.
    Grid->SetOptions(tabs.Include(goTabs));
    EXPECT_EQ(e->Perform(WM_GETDLGCODE, 0, 0) & mask, c.WantsWithTabs) << "with goTabs";
    Other->SetFocus();
    ProcessEvents();
    EXPECT_FALSE(e->Visible());
    EXPECT_FALSE(Grid->EditorShowing());
    EXPECT_EQ(Grid->LastWideEditorText(), c.Kept ? c.Kept : u"");
  }
  Grid->SetOptions(plain);
}

TEST_F(WrapperGrid, TheEditorsAreMadeWithTheGridHiddenAndDisabled) {
  // The list mixes pointers to different classes, so the element type has to be spelled out; the
  // compiler could not deduce it.
  for (TWinControl* c : std::vector<TWinControl*>{
           Grid->ComboEditor(), Grid->UniComboEditor(), Grid->SpinEditor(), Grid->EditBtnEditor(),
           Grid->UnitEditBtnEditor(), Grid->UniEditEditor(), Grid->UniEditBtnEditor(), Grid->UniMemoEditor(),
           Grid->CheckBoxEditor(), Grid->ButtonEditor(), Grid->DatePickerEditor()}) {
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Parent(), Grid);
    // Being owned by the grid, the editors are freed with it; nobody else may delete them.
    EXPECT_EQ(c->Owner(), Grid);
    EXPECT_FALSE(c->Visible());
    EXPECT_FALSE(c->Enabled());
  }
  EXPECT_EQ(Grid->UniEditBtnEditor()->ButtonCaption(), "...");
  // The spin test above relies on this default limit when it expects 103 to be refused.
  EXPECT_EQ(Grid->SpinEditor()->MaxValue(), 100);
  EXPECT_EQ(Grid->ComboEditor()->ButtonWidth(), 16);

  TComponent designer(nullptr);
  // The flag has to be set before the grid is made, because the grid decides about its editors
  // while it is constructed.
  designer.SetDesigning(true);
  // Declared after its owner, so it is destroyed first and leaves the owner's list; the owner then
  // does not try to free an object on the stack.
  TPlusStringGrid designed(&designer);
  EXPECT_EQ(designed.ComboEditor(), nullptr) << "none in the designer";
}

}  // namespace
