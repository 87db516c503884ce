// What a typed value becomes: the number editors take the written forms of a
// number and refuse the rest audibly, never storing another number; whatever
// way an edit is left or kept open, the cell holds what the editor showed;
// a rejected value the handler rewrote is kept whatever key ended the edit.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "grid/editgrid.h"
#include "grid/plusgrid.h"
#include "grid/plusgrid_editor.h"
#include "grid/plusgrid_sort.h"
#include "grid/plusgrid_wrappers.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/enumtable.h"
#include "platform/ui/controls/combos.h"
#include "platform/ui/exchange/clipboard.h"
#include "support/gui/guitest.h"
#include "support/pastedclips.h"

using namespace guitest;

namespace {

struct TypingGrid : EditGrid {
  // The control editing the current cell: the default editor or the own control.
  TWinControl* Active() {
    if (Grid->EditorShown()) return Editor();
    return Grid->ActiveEditorControl();
  }
  std::string ActiveText() {
    if (auto* e = dynamic_cast<TCustomEdit*>(Active())) return e->Text();
    return Active()->Text();
  }
  bool Editing() {
    TWinControl* c = Active();
    return Grid->EditorShowing() && c && c->Visible();
  }
  void CaretToEnd() {
    const int end = static_cast<int>(Utf8ToUtf16(ActiveText()).size());
    if (auto* e = dynamic_cast<TCustomEdit*>(Active())) {
      e->SetSelStart(end);
      e->SetSelLength(0);
    } else if (auto* c = dynamic_cast<TCustomComboBox*>(Active())) {
      c->SetSelStart(end);
      c->SetSelLength(0);
    } else if (auto* m = dynamic_cast<TCustomMemo*>(Active())) {
      m->SetSelStart(end);
    }
  }
  void SelectAllText() {
    if (auto* e = dynamic_cast<TCustomEdit*>(Active())) e->SelectAll();
    else if (auto* c = dynamic_cast<TCustomComboBox*>(Active())) c->SelectAll();
    else if (auto* m = dynamic_cast<TCustomMemo*>(Active())) m->SelectAll();
  }
  // Opens the editor of the given type with F2 on cell (1, 1) holding Text.
  void OpenOn(const std::string& Text, TEditorType Type) {
    Grid->SetCells(1, 1, Text);
    Grid->SetFocus();
    Grid->SetCol(1);
    Grid->SetRow(1);
    Editors(Type);
    Key(Grid, VK_F2);
    ProcessEvents();
  }
};

// Every number editor kind of the grid, typed into as a user types: what the
// editor shows, how many characters were refused with a beep, and what the
// cell holds after Enter (a refused value: the starting "7" comes back with
// one more beep and the edit stays open).
TEST_F(TypingGrid, NumberEditorsTakeTheWrittenFormsOfANumberAndNeverStoreAnother) {
  struct Case {
    TEditorType Type;
    const char* Keys;
    const char* Shown;
    int TypingBeeps;
    const char* Cell;  // after Enter
    bool Refused;
  };
  const Case cases[] = {
      {edFloat, "2e-3", "2e-3", 0, "2e-3", false},
      {edFloat, "-1.5E+2", "-1.5E+2", 0, "-1.5E+2", false},
      {edFloat, "+.5", "+.5", 0, "+.5", false},
      {edFloat, "1e400", "1e400", 0, "7", true},  // out of range: never inf nor 1400
      {edFloat, "-", "-", 0, "7", true},          // no number
      {edFloat, "1e", "1e", 0, "7", true},
      {edFloat, "1x", "1", 1, "1", false},  // a letter is refused audibly
      {edFloat, "e5", "5", 1, "5", false},  // an exponent needs a digit before it
      {edFloat, "1.2.3", "1.23", 1, "1.23", false},
      {edFloat, "1,5", "15", 1, "15", false},  // no thousand separator in a typed number
      {edFloat, "1-2", "12", 1, "12", false},
      {edFloat, "1(3)", "13", 2, "13", false},
      {edFloat, " 5 6", " 5 ", 1, " 5 ", false},  // blanks around a number, none inside
      {edFloatEditBtn, "2e-3", "2e-3", 0, "2e-3", false},
      {edFloatEditBtn, "1e400", "1e400", 0, "7", true},
      {edFloatEditBtn, "1x", "1", 1, "1", false},
      {edFloatSpinEdit, "2.5", "2.5", 0, "2.50", false},  // stored with the grid's FloatFormat
      {edFloatSpinEdit, "2e", "2", 1, "2.00", false},
      {edNumeric, "-12", "-12", 0, "-12", false},
      {edNumeric, "1e3", "13", 1, "13", false},
      {edNumeric, "99999999999", "99999999999", 0, "7", true},  // past the integer range
      {edNumeric, "-", "-", 0, "7", true},
      {edNumericEditBtn, "99999999999", "99999999999", 0, "7", true},
      {edNumericEditBtn, "4x", "4", 1, "4", false},
      {edPositiveNumeric, "4-5", "45", 1, "45", false},
      {edSpinEdit, "42", "42", 0, "42", false},
      {edSpinEdit, "4.2", "42", 1, "42", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("type ") + std::to_string(c.Type) + " keys " + c.Keys);
    Grid->SetCells(1, 1, "7");
    Grid->SetFocus();
    Grid->SetCol(1);
    Grid->SetRow(1);
    Editors(c.Type);
    Key(Grid, VK_F2);
    ProcessEvents();
    ASSERT_TRUE(Editing());
    SelectAllText();
    Beeps = 0;
    TypeText(Active(), c.Keys);
    EXPECT_EQ(ActiveText(), c.Shown);
    EXPECT_EQ(Beeps, c.TypingBeeps);
    Key(Active(), VK_RETURN, "\r");
    EXPECT_EQ(Grid->Cells(1, 1), c.Cell);
    if (c.Refused) {
      EXPECT_EQ(Beeps, c.TypingBeeps + 1) << "the refusal is heard";
      EXPECT_TRUE(Editing()) << "the edit stays open on the cell";
      EXPECT_EQ(ActiveText(), "7");
      Key(Active(), VK_ESCAPE, "\x1b");
      Grid->EndCellEdit();
    } else {
      EXPECT_FALSE(Editing());
    }
    EXPECT_EQ(Grid->Cells(1, 1), c.Cell);
  }
}

// Every editor type of the grid's list, its editor typed into key by key
// with characters of every range (ASCII, Latin-1, Greek, Han and one beyond
// 16 bits): what it shows is what its type takes, whatever the character's
// code. Types without a typed text have no row to check.
TEST_F(TypingGrid, EachEditorTakesWhatItsTypeTakesOfEveryCharacter) {
  const char* typed[] = {"-", "7", "a", "\u00C9", "\u03BB", "\u6F22", "\U0001F600"};
  const char* all = "-7a\u00C9\u03BB\u6F22\U0001F600";
  const char* number = "-7";
  struct Case {
    TEditorType Type;
    const char* Shown;  // none: no typed text
  };
  const Case cases[] = {
      {edNormal, all},
      {edSpinEdit, number},
      {edComboEdit, all},
      {edComboList, nullptr},
      {edEditBtn, all},
      {edCheckBox, nullptr},
      {edDateEdit, nullptr},
      {edDateEditUpDown, nullptr},
      {edTimeEdit, nullptr},
      {edButton, nullptr},
      {edDataCheckBox, nullptr},
      {edNumeric, number},
      {edPositiveNumeric, "7"},
      {edFloat, number},
      {edCapital, "-7A\u00C9\u039B\u6F22\U0001F600"},
      {edMixedCase, all},
      {edPassword, all},
      {edUnitEditBtn, all},
      {edLowerCase, "-7a\u00E9\u03BB\u6F22\U0001F600"},
      {edUpperCase, "-7A\u00C9\u039B\u6F22\U0001F600"},
      {edFloatSpinEdit, number},
      {edTimeSpinEdit, number},
      {edDateSpinEdit, number},
      {edNumericEditBtn, number},
      {edFloatEditBtn, number},
      {edCustom, nullptr},
      {edRichEdit, nullptr},
      {edNone, nullptr},
      {edUniEdit, all},
      {edUniComboEdit, all},
      {edUniComboList, nullptr},
      {edUniEditBtn, all},
      {edUniMemo, all},
  };
  for (const TEditorType t : EnumValues<TEditorType>) {
    const Case* c = nullptr;
    for (const Case& k : cases)
      if (k.Type == t) c = &k;
    ASSERT_NE(c, nullptr) << "editor type " << t << " has no row";
    if (!c->Shown) continue;
    SCOPED_TRACE("type " + std::to_string(t));
    Grid->SetCells(1, 1, "");
    Grid->SetFocus();
    Grid->SetCol(1);
    Grid->SetRow(1);
    Editors(t);
    Key(Grid, VK_F2);
    ProcessEvents();
    ASSERT_TRUE(Editing());
    for (const char* k : typed) Key(Active(), 0, k);
    EXPECT_EQ(ActiveText(), c->Shown);
    Key(Active(), VK_ESCAPE, "\x1b");
    if (Grid->EditorShowing()) Grid->EndCellEdit();
  }
}

// A paste into a cell being edited takes the clipboard's first cell at the
// caret, in place of the selection, whichever editor of the grid's list
// edits the cell (those that take typed text, found by typing into them) and
// whichever key or message pastes: cells copied from a spreadsheet (TABs,
// line ends of every kind) never go into one cell together.
TEST_F(TypingGrid, APasteIntoACellTakesTheClipboardsFirstCellAtTheCaret) {
  int editors = 0;
  for (const TEditorType t : EnumValues<TEditorType>) {
    SCOPED_TRACE("type " + std::to_string(t));
    OpenOn("", t);
    const bool typed = Editing() && (TypeText(Active(), "7"), ActiveText() == "7");
    if (Editing()) Key(Active(), VK_ESCAPE, "\x1b");
    if (Grid->EditorShowing()) Grid->EndCellEdit();
    if (!typed) continue;
    ++editors;
    for (const pastedclips::TPasteWay& w : pastedclips::kPasteWays)
      for (const pastedclips::TClip& c : pastedclips::kClips)
        for (bool selected : {false, true}) {
          SCOPED_TRACE(std::string(w.Name) + ", " + c.Name +
                       (selected ? ", over the text selected" : ", at the caret"));
          OpenOn("7", t);
          ASSERT_TRUE(Editing());
          // A date's editor shows a date of its own.
          if (ActiveText() != "7") break;
          if (selected) SelectAllText();
          else CaretToEnd();
          Clipboard()->SetAsText(c.Text);
          if (w.Vk) Key(Active(), w.Vk, w.Text, w.Shift);
          else Active()->Perform(WM_PASTE, 0, 0);
          ProcessEvents();
          EXPECT_EQ(ActiveText(), selected ? "5" : "75");
          Key(Active(), VK_ESCAPE, "\x1b");
          if (Grid->EditorShowing()) Grid->EndCellEdit();
        }
  }
  EXPECT_GE(editors, 15) << "the editors that take typed text";
}

// The default editor never cuts a character in two: a paste lands where
// the caret stands after a letter beyond ASCII (places count characters as
// the edit does), a cell longer than the length limit opens cut before a
// whole character, and a paste into the upper-case editor turns every letter.
TEST_F(TypingGrid, TheDefaultEditorCutsNoCharacterInTwo) {
  struct Case {
    const char* Name;
    TEditorType Type;
    int Limit;
    const char* Start;
    int SelStart, SelLength;
    bool Paste;         // else typed
    const char* Input;  // empty: nothing
    const char* Shown;
  };
  const Case cases[] = {
      {"paste after a letter", edNormal, 0, "\u00E91", 1, 0, true, "x", "\u00E9x1"},
      {"paste over a selection", edNormal, 0, "\u00C4\u00D6z", 0, 2, true, "\u00FC", "\u00FCz"},
      {"a cell past the limit", edNormal, 2, "a\U0001F600", 1, 0, false, "", "a"},
      {"pasted into upper case", edUpperCase, 0, "", 0, 0, true, "\u00E9t\u00E9", "\u00C9T\u00C9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid->SetMaxEditLength(c.Limit);
    OpenOn(c.Start, c.Type);
    ASSERT_TRUE(Grid->EditorShown());
    Editor()->SetSelStart(c.SelStart);
    Editor()->SetSelLength(c.SelLength);
    if (c.Paste) {
      Clipboard()->SetAsText(c.Input);
      Key(Editor(), 'V', "\x16", {ssCtrl});
    } else if (*c.Input) {
      Key(Editor(), 0, c.Input);
    }
    EXPECT_EQ(Editor()->Text(), c.Shown);
    Key(Editor(), VK_ESCAPE, "\x1b");
  }
  Grid->SetMaxEditLength(0);
}

// The default editor's length limit counts characters, not the bytes of
// their UTF-8 text: a letter beyond ASCII is one, whether typed, pasted or in
// the cell the edit opens on.
TEST_F(TypingGrid, TheDefaultEditorsLengthLimitCountsCharacters) {
  struct Case {
    const char* Name;
    const char* Start;
    bool Paste;         // else typed at the end
    const char* Input;  // empty: nothing
    const char* Shown;
  };
  const Case cases[] = {
      {"typed up to the limit", "\u00E4\u00F6", false, "\u00FC", "\u00E4\u00F6\u00FC"},
      {"typed past the limit", "\u00E4\u00F6\u00FC", false, "x", "\u00E4\u00F6\u00FC"},
      {"pasted up to the limit", "\u00E4", true, "\u00F6\u00FC", "\u00E4\u00F6\u00FC"},
      {"pasted past the limit", "\u00E4", true, "\u00F6\u00FCx", "\u00E4"},
      {"a cell at the limit", "\u00E4\u00F6\u00FC", false, "", "\u00E4\u00F6\u00FC"},
  };
  Grid->SetMaxEditLength(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenOn(c.Start, edNormal);
    ASSERT_TRUE(Grid->EditorShown());
    Editor()->SetSelStart(static_cast<int>(Utf8ToUtf16(Editor()->Text()).size()));
    Editor()->SetSelLength(0);
    if (c.Paste) {
      Clipboard()->SetAsText(c.Input);
      Key(Editor(), 'V', "\x16", {ssCtrl});
    } else if (*c.Input) {
      Key(Editor(), 0, c.Input);
    }
    EXPECT_EQ(Editor()->Text(), c.Shown);
    Key(Editor(), VK_ESCAPE, "\x1b");
  }
  Grid->SetMaxEditLength(0);
}

// At the length limit, with nothing selected, no key lengthens the text:
// a letter, Tab and Ctrl+Enter type nothing. The edit's own commands, which
// type nothing, still work there: Ctrl+A selects the whole text and Ctrl+Z
// takes back the letter that filled it.
TEST_F(TypingGrid, AtTheLengthLimitNoKeyLengthensTheTextAndTheEditsCommandsWork) {
  struct Case {
    const char* Name;
    uint16_t Vk;
    const char* Text;
    TShiftState Shift;
    const char* Shown;
    int SelStart, SelLength;
  };
  const Case cases[] = {
      {"a letter", 'X', "x", {}, "abc", 3, 0},
      {"Tab", VK_TAB, "\t", {}, "abc", 3, 0},
      {"Ctrl+Enter", VK_RETURN, "\n", {ssCtrl}, "abc", 3, 0},
      {"Ctrl+A", 'A', "\x01", {ssCtrl}, "abc", 0, 3},
      {"Ctrl+Z", 'Z', "\x1a", {ssCtrl}, "ab", 2, 0},
  };
  Grid->SetMaxEditLength(3);
  Grid->Navigation()->SetAllowCtrlEnter(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenOn("ab", edNormal);
    ASSERT_TRUE(Grid->EditorShown());
    Editor()->SetSelStart(2);
    Editor()->SetSelLength(0);
    Key(Editor(), 'C', "c");
    ASSERT_EQ(Editor()->Text(), "abc");
    Key(Editor(), c.Vk, c.Text, c.Shift);
    ProcessEvents();
    EXPECT_EQ(Editor()->Text(), c.Shown);
    EXPECT_EQ(Editor()->SelStart(), c.SelStart);
    EXPECT_EQ(Editor()->SelLength(), c.SelLength);
    if (Grid->EditorShown()) Key(Editor(), VK_ESCAPE, "\x1b");
  }
  Grid->SetMaxEditLength(0);
}

// A number pasted whole is taken by the float editor's paste and then
// refused as any typed text when it is out of range.
TEST_F(TypingGrid, APastedNumberOutOfRangeIsRefusedAtTheEndOfTheEdit) {
  Grid->SetCells(1, 1, "7");
  Editors(edFloat);
  Key(Grid, VK_F2);
  ASSERT_TRUE(Editing());
  Clipboard()->SetAsText("1e400");
  Editor()->SelectAll();
  Key(Editor(), 'V', "\x16", {ssCtrl});
  EXPECT_EQ(Editor()->Text(), "1e400");
  Beeps = 0;
  Key(Editor(), VK_RETURN, "\r");
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(Grid->Cells(1, 1), "7");
  Key(Editor(), VK_ESCAPE, "\x1b");
}

// Every key and click that leaves an edit or keeps it open: when the edit
// closes the cell holds what the editor showed. Where the edit stays open
// (no row beyond the first or last, keys inside the text), what is typed
// next is what the cell holds at the end.
TEST_F(TypingGrid, WhatTheEditorShowsWhenItClosesIsWhatTheCellHolds) {
  Grid->SetRowCount(4);  // rows 1 to 3
  struct Case {
    const char* Name;
    TEditorType Type;
    int Row;
    std::function<void()> Act;
    bool Stays;
    const char* Cell;            // when the edit closed with the action
    uint16_t Again = VK_RETURN;  // where the edit stays: the key pressed after typing on
  };
  auto key = [this](uint16_t k, const char* text = "") { return [=, this] { Key(Active(), k, text); }; };
  const Case cases[] = {
      {"Enter", edFloat, 2, key(VK_RETURN, "\r"), false, "0.1"},
      {"Tab", edFloat, 2, key(VK_TAB, "\t"), false, "0.1"},
      {"Escape", edFloat, 2, key(VK_ESCAPE, "\x1b"), false, "7"},
      {"Up in the middle", edFloat, 2, key(VK_UP), false, "0.1"},
      {"Down in the middle", edFloat, 2, key(VK_DOWN), false, "0.1"},
      {"Up on the first row", edFloat, 1, key(VK_UP), true, nullptr},
      {"Down on the last row", edFloat, 3, key(VK_DOWN), true, nullptr},
      {"Up on the first row, then Up again", edFloat, 1, key(VK_UP), true, nullptr, VK_UP},
      {"Down on the last row, then Down again", edFloat, 3, key(VK_DOWN), true, nullptr, VK_DOWN},
      {"Up on the first row, text editor", edNormal, 1, key(VK_UP), true, nullptr},
      {"Page Up", edFloat, 2, key(VK_PRIOR), false, "0.1"},
      {"Page Down", edFloat, 2, key(VK_NEXT), false, "0.1"},
      {"Left inside the text", edFloat, 2, key(VK_LEFT), true, nullptr},
      {"Home", edFloat, 2, key(VK_HOME), true, nullptr},
      {"Right walking out", edFloat, 2,
       [this] {
         Grid->Navigation()->SetCursorWalkEditor(true);
         Key(Active(), VK_RIGHT);
       },
       false, "0.1"},
      {"a click on another cell", edFloat, 2,
       [this] {
         const TRect r = Grid->CellRect(3, 3);
         Click(Grid, r.Left + 4, r.Top + 4);
       },
       false, "0.1"},
      {"the focus to another control", edFloat, 2, [this] { Other->SetFocus(); }, false, "0.1"},
      {"Up on the first row, edit button", edFloatEditBtn, 1, key(VK_UP), false, "0.1"},
      {"Down on the last row, edit button", edFloatEditBtn, 3, key(VK_DOWN), false, "0.1"},
      {"Enter, edit button", edFloatEditBtn, 2, key(VK_RETURN, "\r"), false, "0.1"},
      {"Escape, edit button", edFloatEditBtn, 2, key(VK_ESCAPE, "\x1b"), false, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid->Navigation()->SetCursorWalkEditor(false);
    TGridOptions o = Grid->Options();
    Grid->SetOptions(o.Include(goTabs));
    for (int r = 1; r <= 3; ++r)
      for (int col = 1; col <= 3; ++col) Grid->SetCells(col, r, "7");
    if (Grid->EditorShowing()) Grid->EndCellEdit();
    Grid->SetFocus();
    Grid->SetCol(1);
    Grid->SetRow(c.Row);
    Editors(c.Type);
    Key(Grid, VK_F2);
    ProcessEvents();
    ASSERT_TRUE(Editing());
    SelectAllText();
    TypeText(Active(), "0.1");
    ASSERT_EQ(ActiveText(), "0.1");
    c.Act();
    ProcessEvents();
    if (c.Stays) {
      ASSERT_TRUE(Editing()) << "the edit stays open";
      EXPECT_EQ(Grid->Row(), c.Row);
      CaretToEnd();
      TypeText(Active(), "5");
      const std::string shown = ActiveText();
      EXPECT_EQ(shown, "0.15");
      Key(Active(), c.Again, c.Again == VK_RETURN ? "\r" : "");
      ProcessEvents();
      EXPECT_EQ(Editing(), c.Again != VK_RETURN) << "Up or Down again still finds no row";
      EXPECT_EQ(Grid->Cells(1, c.Row), shown);
      if (Editing()) Key(Active(), VK_ESCAPE, "\x1b");
    } else {
      EXPECT_FALSE(Editing() && Grid->Col() == 1 && Grid->Row() == c.Row) << "the edit of the cell ended";
      EXPECT_EQ(Grid->Cells(1, c.Row), c.Cell);
    }
  }
}

// A value the validation handler rejects and rewrites is the caller's
// correction: the cell keeps it, the editor reopens on it and the row is
// marked, whether Enter, Tab or an arrow ended the edit. A plain rejection
// puts the starting text back and marks nothing.
TEST_F(TypingGrid, ARejectedValueTheHandlerRewroteIsKeptWhateverKeyEndedTheEdit) {
  Grid->ShowModified()->SetEnabled(true);
  TGridOptions o = Grid->Options();
  Grid->SetOptions(o.Include(goTabs));
  Grid->OnCellValidate = [](TObject*, int, int, std::string& v, bool& valid) {
    valid = false;
    if (v == "bad") v = "fixed";
  };
  struct Case {
    uint16_t Key;
    const char* Text;
    const char* Typed;
    const char* Cell;
    bool Marked;
    bool Reopens;  // Tab moves on whatever validation said
  };
  const Case cases[] = {
      {VK_RETURN, "\r", "bad", "fixed", true, true},    {VK_TAB, "\t", "bad", "fixed", true, false},
      {VK_DOWN, "", "bad", "fixed", true, true},        {VK_UP, "", "bad", "fixed", true, true},
      {VK_RETURN, "\r", "worse", "start", false, true}, {VK_TAB, "\t", "worse", "start", false, false},
      {VK_DOWN, "", "worse", "start", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Key) + " " + c.Typed);
    Grid->SetRowModified(2, false);
    Grid->SetCells(2, 2, "start");
    Grid->SetFocus();
    Grid->SetCol(2);
    Grid->SetRow(2);
    Key(Grid, VK_F2);
    ASSERT_TRUE(Grid->EditorShown());
    Editor()->SelectAll();
    TypeText(Editor(), c.Typed);
    Key(Editor(), c.Key, c.Text);
    EXPECT_EQ(Grid->Cells(2, 2), c.Cell);
    EXPECT_EQ(Grid->GetRowModified(2), c.Marked);
    if (c.Reopens) {
      EXPECT_TRUE(Grid->EditorShown()) << "the editor came back on the cell";
      EXPECT_EQ(Editor()->Text(), c.Cell);
      EXPECT_EQ(Grid->Col(), 2);
      EXPECT_EQ(Grid->Row(), 2);
      Key(Editor(), VK_ESCAPE, "\x1b");
    }
    Grid->EndCellEdit();
    EXPECT_EQ(Grid->Cells(2, 2), c.Cell);
  }
}

// Whether a cell's text is the user's (typed, pasted or dropped since the
// program last set it): a number the program shows reads as its own, never as
// a text its user could read two ways. Once every cell counted as typed, so
// the grid's own "123.456" was refused on a desktop whose point groups
// thousands. Each way a text comes into the cell, and the mark staying with
// its text while rows and columns are inserted, removed, moved, sorted and
// hidden.
TEST_F(TypingGrid, ACellKnowsWhetherItsTextIsTheUsersAndTheMarkGoesWithIt) {
  const auto at = [this](int c, int r) {
    const TRect R = Grid->CellRect(c, r);
    return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
  };
  // Keys typed over the text of cell (2, 2) in its editor, then Enter, Escape or none.
  const auto typeInto = [this](const std::string& keys, uint16_t end) {
    Grid->SetFocus();
    Grid->SetCol(2);
    Grid->SetRow(2);
    Key(Grid, VK_F2);
    ProcessEvents();
    ASSERT_TRUE(Grid->EditorShown());
    Editor()->SelectAll();
    TypeText(Editor(), keys);
    if (end == VK_RETURN) Key(Editor(), VK_RETURN, "\r");
    if (end == VK_ESCAPE) Key(Editor(), VK_ESCAPE, "\x1b");
  };
  struct TDoor {
    const char* Name;
    std::function<void()> Act;
    std::string Text;  // the cell's text after it
    bool Typed;
  };
  const TDoor doors[] = {
      {"the program's text", [] {}, "3.000", false},
      {"typed, Enter", [&] { typeInto("1.000", VK_RETURN); }, "1.000", true},
      {"typed, the editor still open", [&] { typeInto("1.000", 0); }, "1.000", true},
      {"the editor opened and closed without a key", [&] { typeInto("", VK_RETURN); }, "3.000", false},
      {"the same text typed over it", [&] { typeInto("3.000", VK_RETURN); }, "3.000", true},
      {"typed, then left with Escape", [&] { typeInto("1.000", VK_ESCAPE); }, "3.000", false},
      {"typed, then typed over and left with Escape",
       [&] {
         typeInto("1.000", VK_RETURN);
         typeInto("2", VK_ESCAPE);
       },
       "1.000", true},
      {"pasted",
       [this] {
         Clipboard()->SetAsText("1.000");
         Grid->SetCol(2);
         Grid->SetRow(2);
         Grid->PasteSelectionFromClipboard();
       },
       "1.000", true},
      {"dropped", [&] { Grid->OleDropText(at(2, 2), "1.000"); }, "1.000", true},
      {"typed, then set by the program",
       [&] {
         typeInto("1.000", VK_RETURN);
         Grid->SetCells(2, 2, "4");
       },
       "4", false},
      {"typed, then stored again as it is",
       [&] {
         typeInto("1.000", VK_RETURN);
         Grid->SetCells(2, 2, "1.000");
       },
       "1.000", true},
  };
  for (const TDoor& d : doors) {
    SCOPED_TRACE(d.Name);
    Grid->SetCells(2, 2, "");
    Grid->SetCells(2, 2, "3.000");
    ASSERT_FALSE(Grid->CellTyped(2, 2));
    d.Act();
    ProcessEvents();
    EXPECT_EQ(Grid->Cells(2, 2), d.Text);
    EXPECT_EQ(Grid->CellTyped(2, 2), d.Typed);
    if (Grid->EditorShowing()) Grid->EndCellEdit();
    EXPECT_EQ(Grid->CellTyped(2, 2), d.Typed) << "after the edit ends";
  }

  // The program's texts everywhere, the user's in one cell: after each
  // change of the rows and columns the mark is where that text is.
  for (int c = 1; c < Grid->ColCount(); ++c)
    for (int r = 1; r < Grid->RowCount(); ++r) Grid->SetCells(c, r, std::to_string(10 * c + r));
  typeInto("1.000", VK_RETURN);
  ASSERT_TRUE(Grid->CellTyped(2, 2));
  const auto marksFollowTheText = [this](const char* after) {
    SCOPED_TRACE(after);
    int typed = 0;
    for (int c = 0; c < Grid->ColCount(); ++c)
      for (int r = 0; r < Grid->RowCount(); ++r) {
        typed += Grid->CellTyped(c, r);
        EXPECT_EQ(Grid->CellTyped(c, r), Grid->Cells(c, r) == "1.000") << c << "," << r << ": " << Grid->Cells(c, r);
      }
    return typed;
  };
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"rows inserted above", [this] { Grid->InsertRows(1, 2); }},
      {"rows removed above", [this] { Grid->RemoveRows(1, 2); }},
      {"a row moved", [this] { Grid->MoveRow(2, 4); }},
      {"a column moved", [this] { Grid->MoveColumn(2, 3); }},
      {"a column inserted", [this] { Grid->InsertCols(1, 1); }},
      {"a column removed", [this] { Grid->RemoveCols(1, 1); }},
      {"sorted by the column",
       [this] {
         Grid->Sorting().SortSettings()->SetColumn(3);
         Grid->Sorting().SortSettings()->SetDirection(sdDescending);
         Grid->Sorting().QSort();
       }},
      {"its row hidden and shown again",
       [this] {
         for (int r = 1; r < Grid->RowCount(); ++r)
           if (Grid->Cells(3, r) == "1.000") Grid->HideRow(TRealRow::OfGrid(r));
         Grid->UnHideRowsAll();
       }},
  };
  for (const auto& [name, change] : changes) {
    change();
    EXPECT_EQ(marksFollowTheText(name), 1) << name;
  }
}

// A number the program shows in a cell with a shorter text (TStringGrid::
// SetCellNumber) is the cell's number while the cell holds that text as
// the program's: gone once the user types over it, back when an edit is
// left with Escape, and with its cell while rows and columns are inserted,
// removed, moved, sorted and hidden (a model window reads it at OK, so that
// a value the user left is stored as it was, not as its text reads).
TEST_F(TypingGrid, ANumberShownInACellStaysWithItWhileItsTextIsTheProgramsOwn) {
  const auto typeInto = [this](const std::string& keys, uint16_t end) {
    Grid->SetFocus();
    Grid->SetCol(2);
    Grid->SetRow(2);
    Key(Grid, VK_F2);
    ProcessEvents();
    ASSERT_TRUE(Grid->EditorShown());
    Editor()->SelectAll();
    TypeText(Editor(), keys);
    if (end == VK_RETURN) Key(Editor(), VK_RETURN, "\r");
    if (end == VK_ESCAPE) Key(Editor(), VK_ESCAPE, "\x1b");
  };
  const double shown = 3.0004567;
  struct TDoor {
    const char* Name;
    std::function<void()> Act;
    bool Kept;  // the cell's number is still the one shown
  };
  const TDoor doors[] = {
      {"left as shown", [] {}, true},
      {"the editor opened and closed without a key", [&] { typeInto("", VK_RETURN); }, true},
      {"typed, then left with Escape", [&] { typeInto("1.000", VK_ESCAPE); }, true},
      {"the shown text typed over it", [&] { typeInto("3.000", VK_RETURN); }, false},
      {"typed, Enter", [&] { typeInto("1.000", VK_RETURN); }, false},
      {"set by the program as a text", [this] { Grid->SetCells(2, 2, "4"); }, false},
  };
  for (const TDoor& d : doors) {
    SCOPED_TRACE(d.Name);
    Grid->SetCells(2, 2, "");
    Grid->SetCellNumber(2, 2, shown, "3.000");
    ASSERT_EQ(Grid->CellNumber(2, 2), shown);
    d.Act();
    ProcessEvents();
    if (Grid->EditorShowing()) Grid->EndCellEdit();
    EXPECT_EQ(Grid->CellNumber(2, 2), d.Kept ? std::optional<double>(shown) : std::nullopt) << Grid->Cells(2, 2);
  }

  // Every cell shows a number with fewer digits than it has: after each
  // change of the rows and columns, each cell's number is its text's.
  const auto numberOf = [](const std::string& text) { return std::stoi(text) + 0.123456789; };
  for (int c = 1; c < Grid->ColCount(); ++c)
    for (int r = 1; r < Grid->RowCount(); ++r) {
      const std::string text = std::to_string(10 * c + r);
      Grid->SetCellNumber(c, r, numberOf(text), text);
    }
  const auto numbersFollowTheText = [&](const char* after) {
    SCOPED_TRACE(after);
    int numbers = 0;
    for (int c = 0; c < Grid->ColCount(); ++c)
      for (int r = 0; r < Grid->RowCount(); ++r) {
        const std::string text = Grid->Cells(c, r);
        const std::optional<double> n = Grid->CellNumber(c, r);
        if (!n) continue;
        ++numbers;
        EXPECT_EQ(*n, numberOf(text)) << c << "," << r << ": " << text;
      }
    return numbers;
  };
  const int all = numbersFollowTheText("shown");
  ASSERT_GT(all, 10);
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"rows inserted above", [this] { Grid->InsertRows(1, 2); }},
      {"a row moved", [this] { Grid->MoveRow(2, 4); }},
      {"a column moved", [this] { Grid->MoveColumn(2, 3); }},
      {"a column inserted", [this] { Grid->InsertCols(1, 1); }},
      {"sorted by a column",
       [this] {
         Grid->Sorting().SortSettings()->SetColumn(3);
         Grid->Sorting().SortSettings()->SetDirection(sdDescending);
         Grid->Sorting().QSort();
       }},
      {"a row hidden and shown again",
       [this] {
         Grid->HideRow(3);
         Grid->UnHideRowsAll();
       }},
  };
  for (const auto& [name, change] : changes) {
    change();
    EXPECT_EQ(numbersFollowTheText(name), all) << name;
  }
}

}  // namespace
