// The default in-place editor as a multi-line edit: Enter with
// Navigation.LineFeedOnEnter, Up and Down inside the text, the row growing
// by a line, its place right to left, and the edit masks.
#include <gtest/gtest.h>

#include <string>

#include "grid/editgrid.h"
#include "grid/plusgrid.h"
#include "grid/plusgrid_editor.h"
#include "platform/ui/controls/editctrls.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

TEST_F(EditGrid, EnterBreaksTheLineOfATextEditorWithLineFeedOnEnter) {
  struct Case {
    TEditorType Type;
    bool LineFeed;
    TShiftState Shift;
    bool StillEditing;
    const char* Text;  // the editor's while editing, else the cell's
  };
  const Case cases[] = {
      {edNormal, true, {}, true, "ab\r\nc"},
      {edUpperCase, true, {}, true, "AB\r\nC"},
      {edMixedCase, true, {ssShift}, true, "Ab\r\nc"},  // a line break starts no word
      {edNormal, false, {}, false, "ab"},
      {edNormal, true, {ssCtrl}, false, "ab"},  // Ctrl+Enter ends the edit
      {edNumeric, true, {}, false, "12"},       // not a text editor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Type) + (c.LineFeed ? " line feed" : "") + std::to_string(c.Shift.Bits()));
    Grid->SetCells(1, 1, "");
    Grid->SetCol(1);
    Grid->SetRow(1);
    Editors(c.Type);
    Grid->Navigation()->SetLineFeedOnEnter(c.LineFeed);
    TypeInEditor(c.Type == edNumeric ? "12" : "ab");
    Key(Editor(), VK_RETURN, "\r", c.Shift);
    ASSERT_EQ(Grid->EditorShown(), c.StillEditing);
    if (c.StillEditing) {
      TypeText(Editor(), c.Type == edNumeric ? "3" : "c");
      EXPECT_EQ(Editor()->Text(), c.Text);
      EXPECT_EQ(Editor()->LineCount(), 2);
      Key(Editor(), VK_ESCAPE);
      Grid->EndCellEdit();
    } else {
      EXPECT_EQ(Grid->Cells(1, 1), c.Text);
    }
  }
}

// Up and Down move the caret between the lines of the text; only from the
// first (last) line do they leave the cell, validating as they go.
TEST_F(EditGrid, UpAndDownWalkTheLinesBeforeLeavingTheCell) {
  Grid->SetRowHeights(3, 60);
  struct Case {
    uint16_t Key;
    int Lines;  // presses that stay in the text
    int Row;    // where the last press leaves to
  };
  for (const Case& c : {Case{VK_UP, 2, 2}, Case{VK_DOWN, 2, 4}}) {
    SCOPED_TRACE(c.Key == VK_UP ? "up" : "down");
    Grid->SetCells(1, 3, "one\r\ntwo\r\nsix");
    Grid->SetCol(1);
    Grid->SetRow(3);
    Key(Grid, VK_F2);
    ASSERT_TRUE(Grid->EditorShown());
    auto* e = Editor();
    e->SetSelStart(c.Key == VK_UP ? static_cast<int>(e->Text().size()) : 0);
    for (int i = 0; i < c.Lines; ++i) {
      Key(e, c.Key);
      ASSERT_TRUE(Grid->EditorShown());
      EXPECT_EQ(Grid->Row(), 3);
    }
    EXPECT_EQ(e->LineFromChar(-1), c.Key == VK_UP ? 0 : 2);
    Key(e, c.Key);
    EXPECT_EQ(Grid->Row(), c.Row);
    EXPECT_EQ(Grid->Cells(1, 3), "one\r\ntwo\r\nsix");
    if (Grid->EditorShown()) Grid->EndCellEdit();
  }
}

// Shift+Enter (or Ctrl+Enter) going down makes room for one more line in the
// row, with SizeWhileTyping.Height and Multilinecells both on; the editor
// follows its row.
TEST_F(EditGrid, ShiftEnterGrowsTheRowByALine) {
  struct Case {
    bool Height, Multiline;
    TShiftState Shift;
    bool LineFeed;  // with it Ctrl+Enter ends the edit instead
    bool Grows;
  };
  const Case cases[] = {{true, true, {ssShift}, true, true},
                        {true, true, {ssCtrl}, false, true},
                        {true, true, {}, true, false},
                        {false, true, {ssShift}, true, false},
                        {true, false, {ssShift}, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Height) + std::to_string(c.Multiline) + std::to_string(c.Shift.Bits()));
    Grid->Navigation()->SetLineFeedOnEnter(c.LineFeed);
    Grid->SetRowHeights(1, Grid->DefaultRowHeight());
    Grid->SetCells(1, 1, "");
    Grid->SetCol(1);
    Grid->SetRow(1);
    Grid->SizeWhileTyping()->SetHeight(c.Height);
    Grid->SetMultilinecells(c.Multiline);
    int sized = 0;
    Grid->OnEndRowSize = [&](TObject*, int r) { sized += r == 1; };
    TypeInEditor("ab");
    sized = 0;
    const int before = Grid->RowHeights(1);
    // The key going down, as the window system sends it first.
    Editor()->Perform(WM_KEYDOWN, VK_RETURN, static_cast<LPARAM>((static_cast<uint64_t>(c.Shift.Bits()) << 32) | 1));
    ASSERT_TRUE(Grid->EditorShown());
    const int lineHeight = Grid->Canvas()->TextHeight("gh");
    if (c.Grows) {
      EXPECT_GE(Grid->RowHeights(1), 2 * lineHeight);
      EXPECT_EQ(sized, 1);
      EXPECT_EQ(Editor()->Height(), Grid->RowHeights(1) - 1) << "the editor covers the grown row";
    } else {
      EXPECT_EQ(Grid->RowHeights(1), before);
      EXPECT_EQ(sized, 0);
    }
    Key(Editor(), VK_ESCAPE);
    Grid->EndCellEdit();
  }
}

// Right to left the cell's grid line lies on its left: every editor sits one
// pixel further right. The default editor keeps its width; an own control
// ends where the cell ends.
TEST_F(EditGrid, RightToLeftTheEditorSitsOnePixelRightOfItsCell) {
  struct Case {
    TEditorType Type;
    TBiDiMode Mode;
    int Shift;
    int Narrower;
  };
  const Case cases[] = {
      {edNormal, bdLeftToRight, 0, 0},  {edNormal, bdRightToLeft, 1, 0},   {edEditBtn, bdLeftToRight, 0, 0},
      {edEditBtn, bdRightToLeft, 1, 1}, {edSpinEdit, bdLeftToRight, 0, 0}, {edSpinEdit, bdRightToLeft, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Type) + " " + std::to_string(c.Mode));
    Editors(c.Type);
    Grid->SetBiDiMode(c.Mode);
    Grid->SetFocus();
    Grid->SetCol(2);
    Grid->SetRow(1);
    Key(Grid, VK_F2);
    ProcessEvents();
    TWinControl* e = Grid->EditorShown() ? static_cast<TWinControl*>(Editor()) : Grid->ActiveEditorControl();
    ASSERT_TRUE(e && e->Visible());
    const TRect r = Grid->GetMergedCellRect(2, 1);
    EXPECT_EQ(e->Left(), r.Left + c.Shift);
    EXPECT_EQ(e->Width(), r.Right - r.Left - 1 - c.Narrower);
    Grid->EndCellEdit();
  }
}

// The grid's edit mask reaches the editor: ImproveMaskSel starts typing in
// the mask's first position, and AdvanceAuto moves on once it is full.
TEST_F(EditGrid, EditMasksSelectTheFirstPositionAndAdvanceWhenFull) {
  std::string mask;
  Grid->OnGetEditMask = [&](TObject*, int c, int, std::string& m) {
    if (c == 1) m = mask;
  };
  Grid->Navigation()->SetAdvanceOnEnter(true);
  struct Case {
    const char* Mask;
    bool ImproveMaskSel, AdvanceAuto;
    const char* Keys;
    const char* Shown;  // at the edit's start
    int SelLength;
    int Col;  // after typing
    const char* Cell;
  };
  const Case cases[] = {
      {"000;1;_", true, true, "123", "___", 1, 2, "123"},  // full: on to the next cell
      {"000;1;_", true, true, "12", "___", 1, 1, "12 "},   // a position left: the edit goes on
      {"000;1;_", false, true, "12", "___", 0, 1, "12 "},
      {"000;1;_", true, false, "123", "___", 1, 1, "123"},          // without AdvanceAuto it stays
      {"(99) 0;1;_", true, true, "123", "(__) _", 1, 2, "(12) 3"},  // its own space is no room left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Mask) + " " + c.Keys + (c.ImproveMaskSel ? " improve" : "") +
                 (c.AdvanceAuto ? " auto" : ""));
    mask = c.Mask;
    Grid->Navigation()->SetImproveMaskSel(c.ImproveMaskSel);
    Grid->Navigation()->SetAdvanceAuto(c.AdvanceAuto);
    Grid->Navigation()->SetEditSelectAll(false);
    Grid->SetCells(1, 1, "");
    Grid->SetCol(1);
    Grid->SetRow(1);
    Key(Grid, VK_F2);
    ASSERT_TRUE(Grid->EditorShown());
    auto* e = static_cast<TPlusInplaceEdit*>(Editor());
    EXPECT_EQ(e->EditText(), c.Shown);
    EXPECT_EQ(e->SelLength(), c.SelLength);
    if (!c.ImproveMaskSel) e->SetSelStart(0);
    TypeText(e, c.Keys);
    EXPECT_EQ(Grid->Col(), c.Col);
    if (Grid->EditorShown() && Grid->Col() == 1) Key(Editor(), VK_RETURN, "\r");
    EXPECT_EQ(Grid->Cells(1, 1), c.Cell);
    if (Grid->EditorShown()) Grid->EndCellEdit();
  }
}

}  // namespace
