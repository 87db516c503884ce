// Cell graphics of the string grid: check boxes (own state, data texts, the
// row check box), radio groups, buttons, hit tests and rotated text origins.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "grid/gridform.h"
#include "grid/plusgrid.h"
#include "platform/rtl/stringlist.h"
#include "support/gui/guitest.h"

namespace {

// Takes the place of the undo store and only notes what the grid reports. The base method is not
// called, so nothing recorded here can be undone.
struct TRecordingUndo : TPlusGridUndoRedo {
  using TPlusGridUndoRedo::TPlusGridUndoRedo;
  std::vector<std::tuple<int, int, std::string, std::string>> Changes;
  void AddChange(TGridCell At, const std::string& a, const std::string& b) override {
    const int c = At.Col.Index(), r = At.Row.Index();
    Changes.emplace_back(c, r, a, b);
  }
};

// No owner is given, so the pointer alone frees the grid. Valid rows are 0 to 5, valid columns 0
// to 3.
std::unique_ptr<TPlusStringGrid> GridcheckNewGrid() {
  auto g = std::make_unique<TPlusStringGrid>(nullptr);
  g->SetColCount(4);
  g->SetRowCount(6);
  return g;
}

TEST(GridCheckBoxes, OwnStateAndStateUntouchedWithoutGraphic) {
  auto g = GridcheckNewGrid();
  // Preset to true so that an untouched variable differs from one that was set to false.
  bool state = true;
  EXPECT_FALSE(g->GetCellCheckState({1, 1}, state));
  EXPECT_TRUE(state) << "no graphic leaves State alone";
  EXPECT_FALSE(g->SetCellCheckState({1, 1}, true));

  // The last argument decides where the state lives: false keeps it in the graphic, true in the
  // cell's text.
  g->AddCellCheckBox({1, 1}, false, false);
  EXPECT_EQ(g->GetCellType({1, 1}), ctCheckBox);
  EXPECT_EQ(g->GetCellGraphic({1, 1})->CellHAlign, haBeforeText);
  EXPECT_TRUE(g->GetCellCheckState({1, 1}, state));
  EXPECT_FALSE(state);
  EXPECT_TRUE(g->SetCellCheckState({1, 1}, true));
  EXPECT_TRUE(g->GetCellCheckState({1, 1}, state));
  EXPECT_TRUE(state);
  EXPECT_EQ(g->GetCellText(1, 1), "") << "own state never touches the text";

  // Set before the box is added, because the new graphic takes its vertical place from the grid's
  // alignment.
  g->SetVAlignment(vtaBottom);
  g->AddCellCheckBox({2, 1}, true, false);
  EXPECT_EQ(g->GetCellGraphic({2, 1})->CellVAlign, vaBottom);
  // Asking for the wrong type removes nothing, so the next call still finds the box. After that
  // the cell is bare and a further removal reports false.
  EXPECT_FALSE(g->RemoveCellGraphicOfType({2, 1}, ctRadio));
  EXPECT_TRUE(g->RemoveCellGraphicOfType({2, 1}, ctCheckBox));
  EXPECT_FALSE(g->RemoveCellGraphic({2, 1}));
  EXPECT_EQ(g->GetCellType({2, 1}), ctEmpty);
}

TEST(GridCheckBoxes, DataCheckBoxesLiveInTheText) {
  auto g = GridcheckNewGrid();
  g->AddCellCheckBox({1, 1}, false, true);
  EXPECT_TRUE(g->SetCellCheckState({1, 1}, true));
  EXPECT_EQ(g->GetCellText(1, 1), "Y");
  EXPECT_TRUE(g->SetCellCheckState({1, 1}, false));
  EXPECT_EQ(g->GetCellText(1, 1), "N");

  bool state = true;
  g->SetCellText(1, 1, "maybe");
  // The result says that there is a check box, the variable how it stands. A text that is neither
  // the true nor the false one still gives a result of true.
  EXPECT_TRUE(g->GetCellCheckState({1, 1}, state));
  EXPECT_FALSE(state) << "neither text reads false";
  EXPECT_TRUE(g->ToggleCheck({1, 1}, false));
  EXPECT_EQ(g->GetCellText(1, 1), "Y") << "and toggles to true";

  // From here on "Y" no longer matches the true text and reads as false. The cell itself is
  // rewritten only when a state is next stored, as CheckAll does.
  g->OnGetCheckTrue = [](TObject*, int, int, std::string& v) { v = "yes"; };
  EXPECT_TRUE(g->GetCellCheckState({1, 1}, state));
  EXPECT_FALSE(state) << "another check-true text changes the reading, not the cell";
  EXPECT_EQ(g->GetCellText(1, 1), "Y");

  g->CheckAll(1);
  EXPECT_EQ(g->GetCellText(1, 1), "yes");
  EXPECT_EQ(g->GetCellText(1, 2), "") << "rows without a check box untouched";
}

TEST(GridCheckBoxes, ToggleAsksTheEditHookAndRecordsTheTexts) {
  auto g = GridcheckNewGrid();
  TRecordingUndo undo(nullptr);
  g->SetUndoRedo(&undo);
  g->AddCellCheckBox({1, 1}, false, false);
  g->AddCellCheckBox({2, 1}, false, true);
  g->SetCellText(2, 1, "other");
  g->GetCellProperties(3, 1)->SetReadOnly(true);
  g->AddCellCheckBox({3, 1}, false, false);

  // The second argument asks for the edit check first, which a read-only cell fails.
  EXPECT_TRUE(g->ToggleCheck({1, 1}, true));
  EXPECT_TRUE(g->ToggleCheck({2, 1}, true));
  EXPECT_FALSE(g->ToggleCheck({3, 1}, true)) << "read-only cell";
  EXPECT_FALSE(g->ToggleCheck({0, 3}, true)) << "no check box";
  using C = std::tuple<int, int, std::string, std::string>;
  // A box with its own state is recorded as N and Y although its text never changes. A data box is
  // recorded with the text that stood there, "other", so that this can be brought back. The two
  // refused toggles leave no entry.
  EXPECT_EQ(undo.Changes, (std::vector<C>{C{1, 1, "N", "Y"}, C{2, 1, "other", "Y"}}));

  // With this set the same toggle on the read-only cell goes through.
  g->ControlLook()->SetCheckAlwaysActive(true);
  EXPECT_TRUE(g->ToggleCheck({3, 1}, true));
  bool state = false;
  g->GetCellCheckState({3, 1}, state);
  EXPECT_TRUE(state);
  // The recorder was declared after the grid and is destroyed before it, so the grid must let go
  // of it first.
  g->SetUndoRedo(nullptr);
}

TEST(GridCheckBoxes, RowCheckBoxFollowsTheRowSelection) {
  auto g = GridcheckNewGrid();
  EXPECT_EQ(g->GetCellType({0, 2}), ctEmpty);
  g->MouseActions()->SetHotmailRowSelect(true);
  g->MouseActions()->SetDisjunctRowSelect(true);
  // No graphic was added: the options alone make the cell in column 0 a row check box.
  EXPECT_EQ(g->GetCellType({0, 2}), ctRowCheckBox);
  EXPECT_EQ(g->GetCellType({1, 2}), ctEmpty);
  bool state = true;
  EXPECT_TRUE(g->GetCellCheckState({0, 2}, state));
  EXPECT_FALSE(state);
  EXPECT_TRUE(g->SetCellCheckState({0, 2}, true));
  // The box has no state of its own. Setting it selects the row, and the graphic asked for below
  // reads the selection back.
  EXPECT_TRUE(g->GetRowSelect(2));
  EXPECT_TRUE(g->GetCellGraphic({0, 2})->CellBoolean);
  EXPECT_FALSE(g->GetCellGraphic({0, 3})->CellBoolean);
  EXPECT_TRUE(g->HasCheckBox({0, 4}));
  // A row outside the grid raises instead of answering false as a cell without a box does.
  EXPECT_THROW(g->GetCellCheckState({0, 99}, state), EPlusGridError);
}

TEST(GridRadio, CyclesByIndexOrByText) {
  auto g = GridcheckNewGrid();
  auto make = [&](int col, int index) {
    TCellGraphic* r = g->CreateCellGraphic(CellOfGrid(col, 1));
    r->CellType = ctRadio;
    auto* list = new TStringList();
    list->Add("a");
    list->Add("b");
    list->Add("c");
    r->CellContent = list;
    r->CellCreated = true;
    // Below zero the group takes its choice from the cell's text; from zero up this number is the
    // choice.
    r->CellIndex = index;
    return r;
  };
  TCellGraphic* byText = make(1, -1);
  g->SetCellText(1, 1, "b");
  std::vector<std::string> seen;
  for (int i = 0; i < 2; ++i) {
    g->ToggleRadio({1, 1}, false);
    seen.push_back(g->GetCellText(1, 1));
  }
  // From "b" the first toggle goes to "c" and the second wraps round to "a".
  EXPECT_EQ(seen, (std::vector<std::string>{"c", "a"}));
  EXPECT_LT(byText->CellIndex, 0) << "a text-following group stays so";

  make(2, 0);
  std::vector<int> idx;
  for (int i = 0; i < 4; ++i) {
    g->ToggleRadio({2, 1}, false);
    // No valid index, so a call that failed to write would show up in the list.
    int k = -5;
    EXPECT_TRUE(g->GetRadioIdx({2, 1}, k));
    idx.push_back(k);
  }
  // Starting at 0 with three entries, each step is one further and 2 goes back to 0.
  EXPECT_EQ(idx, (std::vector<int>{1, 2, 0, 1}));
  EXPECT_TRUE(g->IsRadio({2, 1}));
  EXPECT_TRUE(g->HasCellControl({2, 1}));
  ASSERT_NE(g->GetRadioStrings({2, 1}), nullptr);
  EXPECT_EQ(g->GetRadioStrings({2, 1})->Count(), 3);

  g->GetCellProperties(2, 1)->SetReadOnly(true);
  g->ToggleRadio({2, 1}, true);
  int k = -5;
  g->GetRadioIdx({2, 1}, k);
  EXPECT_EQ(k, 1) << "the edit hook refuses a read-only group";
}

TEST(GridButtons, RectangleFromOffsetSizeAndFullAlignments) {
  auto g = GridcheckNewGrid();
  TCellGraphic* b = g->CreateCellGraphic({2, 2});
  b->CellType = ctButton;
  // Width in the low 16 bits, height above them: 30 wide and 12 high. The shift is done before the
  // or.
  b->CellIndex = 30 | 12 << 16;
  // The offset is packed the same way, 5 across and 3 down, but in a floating-point field. The
  // right edge is then 5 + 30 = 35 and the bottom 3 + 12 = 15.
  b->CellValue = 5 + 3 * 65536;
  const TRect cell = g->CellRect(2, 2);
  TRect r{};
  g->GetButtonRect({2, 2}, r);
  EXPECT_EQ(r.Left, cell.Left + 5);
  EXPECT_EQ(r.Top, cell.Top + 3);
  EXPECT_EQ(r.Right, cell.Left + 35);
  EXPECT_EQ(r.Bottom, cell.Top + 15);
  // The offset is taken to the nearest integer, a half to the even one.
  const struct {
    double value;
    // The whole number is rounded before it is split: 2.5 + 196608 is 196610.5 and goes to the
    // even 196610, which leaves 2, while 3.5 goes up to 4.
    int x;
  } halves[] = {{2.5 + 3 * 65536, 2}, {3.5 + 3 * 65536, 4}, {2.4 + 3 * 65536, 2}};
  for (const auto& h : halves) {
    b->CellValue = h.value;
    g->GetButtonRect({2, 2}, r);
    EXPECT_EQ(r.Left - cell.Left, h.x) << h.value;
    EXPECT_EQ(r.Top - cell.Top, 3) << h.value;
  }
  // Full alignment takes the whole cell; the offset and size still stored in the graphic no longer
  // count.
  b->CellHAlign = haFull;
  b->CellVAlign = vaFull;
  g->GetButtonRect({2, 2}, r);
  EXPECT_EQ(r.Left, cell.Left);
  EXPECT_EQ(r.Right, cell.Right);
  EXPECT_EQ(r.Top, cell.Top);
  EXPECT_EQ(r.Bottom, cell.Bottom);
  g->SetButtonDown({2, 2}, true);
  EXPECT_TRUE(b->CellBoolean);
  EXPECT_TRUE(g->IsButtonCell({2, 2}));
  EXPECT_FALSE(g->HasCellControl({1, 1}));
  TRect untouched = Rect(1, 2, 3, 4);
  // Without a button the rectangle passed in is left as it was, so a caller has to set it
  // beforehand.
  g->GetButtonRect({1, 1}, untouched);
  EXPECT_EQ(untouched.Right, 3);
}

TEST(GridCheckBoxes, HitTestPlacesTheSquareByAlignment) {
  auto g = GridcheckNewGrid();
  g->AddCellCheckBox({1, 1}, false, false);
  const TRect r = g->CellRect(1, 1);
  EXPECT_TRUE(g->IsInCheckBox({1, 1}, r.Right - 1, r.Bottom - 1)) << "imprecise: anywhere in the cell";
  EXPECT_FALSE(g->IsInCheckBox({2, 1}, r.Left, r.Top));
  g->MouseActions()->SetPreciseCheckBoxCheck(true);
  const int c = g->ControlLook()->CheckSize();
  struct Case {
    int x, y;
    bool in;
  };
  // The square starts two pixels in from the left and top and is c pixels wide. For a size of 15
  // the offsets 2 to 16 hit and 17 misses.
  const Case left[] = {{r.Left + 2, r.Top + 2, true},
                       {r.Left + 1, r.Top + 2, false},
                       {r.Left + 2 + c - 1, r.Top + 2 + c - 1, true},
                       {r.Left + 2 + c, r.Top + 2, false}};
  for (const Case& k : left) EXPECT_EQ(g->IsInCheckBox({1, 1}, k.x, k.y), k.in) << k.x - r.Left << "," << k.y - r.Top;
  // The box follows the cell's alignment to the other side, keeping its two pixels of margin, and
  // its old place stops answering.
  g->GetCellProperties(1, 1)->SetAlignment(taRightJustify);
  EXPECT_TRUE(g->IsInCheckBox({1, 1}, r.Right - c - 2, r.Top + 2));
  EXPECT_FALSE(g->IsInCheckBox({1, 1}, r.Left + 2, r.Top + 2));
}

TEST(GridRotated, OriginByQuadrantAndAlignment) {
  auto g = GridcheckNewGrid();
  // The rectangle goes in as the cell and comes back with the origin in Left and Top, so it is set
  // afresh before every call.
  TRect r = Rect(10, 20, 110, 80);
  g->CalcRotatedTextOrigin(r, 0, "abc", taLeftJustify, vtaTop);
  EXPECT_EQ(r.Left, 12);
  EXPECT_EQ(r.Top, 22);
  // Measured with one more letter, as the origin is expected to allow for a "w" beyond the text.
  const TSize sz = g->Canvas()->TextExtent("abcw");
  r = Rect(10, 20, 110, 80);
  g->CalcRotatedTextOrigin(r, 90, "abc", taLeftJustify, vtaBottom);
  EXPECT_EQ(r.Left, 12);
  EXPECT_EQ(r.Top, 78) << "bottom minus |cos 90 * cy| = 0";
  r = Rect(10, 20, 110, 80);
  g->CalcRotatedTextOrigin(r, 90, "abc", taLeftJustify, vtaTop);
  // At 90 degrees the text runs upwards, so to stay below the top it starts its whole length
  // further down.
  EXPECT_EQ(r.Top, 22 + sz.cx);
  r = Rect(10, 20, 110, 80);
  g->CalcRotatedTextOrigin(r, 180, "abc", taRightJustify, vtaTop);
  EXPECT_EQ(r.Left, 108);
  // Upside down the text extends to the left and upwards, so it starts at the right margin and one
  // text height below the top.
  EXPECT_EQ(r.Top, 22 + sz.cy);
}

TEST(GridGraphics, CommentAndErrorRange) {
  auto g = GridcheckNewGrid();
  std::string comment = "keep";
  EXPECT_FALSE(g->GetCellComment({1, 1}, comment));
  EXPECT_EQ(comment, "keep");
  TCellGraphic* c = g->CreateCellGraphic({1, 1});
  c->CellType = ctComment;
  c->CellText = "note";
  c->CellErrFrom = 3;
  c->CellErrLen = 2;
  EXPECT_TRUE(g->GetCellComment({1, 1}, comment));
  EXPECT_EQ(comment, "note");
  int from = -1, len = -1;
  g->GetCellErrorRange({1, 1}, from, len);
  EXPECT_EQ(from, 3);
  EXPECT_EQ(len, 2);
  // Both variables still hold 3 and 2. Unlike the comment, which is left alone, a missing range is
  // written as zeros.
  g->GetCellErrorRange({2, 2}, from, len);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(len, 0);
}

// The user's toggles mark the row when modified rows are shown: the Space
// key on the current cell and a click on the box alike.
class CheckToggleInput : public TGridFormTest<> {};

TEST_F(CheckToggleInput, ToggledByKeyOrMouseTheRowIsMarkedModified) {
  struct Case {
    const char* how;
    bool key;
  };
  for (const Case k : {Case{"Space", true}, Case{"click", false}}) {
    SCOPED_TRACE(k.how);
    MakeGrid(400, 300, 300, 200, 4, 5);
    Option(goEditing);
    Grid->ShowModified()->SetEnabled(true);
    Grid->AddCellCheckBox({1, 2}, false, false);
    ShowFocused();
    if (k.key) {
      // The key acts on the current cell, so that has to be the one with the box; the click below
      // finds its cell by position.
      Grid->SetCol(1);
      Grid->SetRow(2);
      guitest::Key(Grid, VK_SPACE, " ");
    } else {
      const TRect r = Grid->CellRect(1, 2);
      guitest::Click(Grid, r.Left + 4, r.Top + 4);
    }
    bool state = false;
    ASSERT_TRUE(Grid->GetCellCheckState({1, 2}, state));
    EXPECT_TRUE(state) << "toggled";
    EXPECT_TRUE(Grid->GetRowModified(2));
    // The mark belongs to the toggled row alone.
    EXPECT_FALSE(Grid->GetRowModified(1));
    delete Form;
    // The next round builds a new form; clearing the pointer keeps the old one from being deleted
    // twice.
    Form = nullptr;
    guitest::ProcessEvents();
  }
}

}  // namespace
