// Finding text in cells: the walk and its options, the search footer's
// typing, buttons and highlight toggle, and highlights that the painter shows
// without touching the cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/gridform.h"
#include "grid/plusgrid.h"
#include "grid/plusgrid_find.h"
#include "grid/plusgrid_search.h"
#include "grid/support/grid_objects.h"
#include "platform/ui/controls/stdctrls.h"
#include "support/gui/guitest.h"

namespace {

// The tests share one layout: 4 columns by 6 rows with one fixed row and one fixed column, so
// ordinary cells run from (1,1) to (3,5). Points are column first, then row, and {-1, -1} stands
// for no cell.
class FindFixture : public TGridFormTest<> {
protected:
  void SetUp() override { MakeGrid(600, 400, 560, 300, 4, 6); }
  // Shows the footer and types Text into its box.
  void Type(const std::string& Text) {
    // Showing the footer comes first because the search panel is made when the footer first shows,
    // and the box belongs to that panel.
    Grid->SearchFooter()->SetVisible(true);
    Grid->SearchPanel()->SearchEdit()->SetText(Text);
  }
  // Takes a snapshot of the cell texts, fixed cells included, row by row: 24 strings in the
  // default grid. Comparing two snapshots shows whether highlighting wrote anything into a cell.
  std::vector<std::string> AllTexts() {
    std::vector<std::string> v;
    for (int r = 0; r < Grid->RowCount(); ++r)
      for (int c = 0; c < Grid->ColCount(); ++c) v.push_back(Grid->Cells(c, r));
    return v;
  }
  TPoint Current() const { return TPoint{Grid->Col(), Grid->Row()}; }
};

TEST_F(FindFixture, RestingTheMouseOnAFooterButtonShowsItsHint) {
  Form->Show();
  // A text in the box enables the button, since the find buttons stay disabled while the box is
  // empty.
  Type("ab");
  guitest::ProcessEvents();
  TPlusGridButton* next = Grid->SearchPanel()->FindNextButton();
  guitest::MouseMove(next, 10, 10);
  guitest::FireTimers();
  EXPECT_EQ(Application->CurrentHintText(), Grid->SearchFooter()->HintFindNext());
  // Application outlives this test, so the hint is taken down here rather than left showing for
  // the next one.
  Application->CancelHint();
}

// The end of an edit refreshes a shown search footer: its box is widened and
// narrowed by a pixel, and keeps its width.
TEST_F(FindFixture, TheEndOfAnEditRefreshesAShownSearchFooter) {
  Form->Show();
  Type("ab");
  TEdit* box = Grid->SearchPanel()->SearchEdit();
  int resized = 0;
  box->OnResize = [&](TObject*) { ++resized; };
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    Grid->SearchFooter()->SetVisible(shown);
    const int width = box->Width();
    // The counter is cleared after SetVisible and just before the call under test, so a resize
    // caused by showing or hiding the footer isn't counted. The shown case then expects 2, one for
    // the wider step and one for the way back.
    resized = 0;
    Grid->NotifyEditingDone({1, 1});
    EXPECT_EQ(resized, shown ? 2 : 0);
    EXPECT_EQ(box->Width(), width);
  }
}

TEST_F(FindFixture, TheFooterStaysAboveAScrollBarThatComesAndGoes) {
  Form->Show();
  Type("");
  TSearchPanel* p = Grid->SearchPanel();
  // Reads the panel's position afresh on each call, so the same lambda serves before, during and
  // after the scroll bar.
  auto bottom = [&] { return p->Top() + p->Height(); };
  ASSERT_EQ(bottom(), Grid->ClientHeight());
  const int high = Grid->ClientHeight();
  // Wide columns bring the horizontal bar: the footer moves up over it.
  Grid->SetColWidths(1, 700);
  // Stops the test if no bar appeared; the two checks below would otherwise hold without the
  // footer having moved.
  ASSERT_LT(Grid->ClientHeight(), high) << "the bar takes room from the client";
  EXPECT_EQ(bottom(), Grid->ClientHeight());
  EXPECT_EQ(p->Width(), Grid->ClientWidth());
  Grid->SetColWidths(1, 64);
  EXPECT_EQ(Grid->ClientHeight(), high);
  EXPECT_EQ(bottom(), high);
}

// Both texts match "ab" when case is ignored, and the column walk meets "xAB" at (1,1) first. With
// the box ticked "xAB" drops out, so the find moves on to (1,2).
TEST_F(FindFixture, TypingFindsCaseInsensitivelyUnlessMatchCaseIsTicked) {
  Grid->SetCells(1, 1, "xAB");
  Grid->SetCells(1, 2, "ab");
  Type("ab");
  EXPECT_EQ(Grid->Search().LastFoundCell(), (TPoint{1, 1}));
  EXPECT_EQ(Current(), (TPoint{1, 1}));
  EXPECT_EQ(Grid->SearchPanel()->SearchEdit()->Color(), clWindow);

  Grid->SearchPanel()->MatchCaseBox()->SetChecked(true);
  // The box still holds "ab", so it is emptied first; typing the same text again is then a real
  // change that starts a new search.
  Grid->SearchPanel()->SearchEdit()->SetText("");
  Type("ab");
  EXPECT_EQ(Grid->Search().LastFoundCell(), (TPoint{1, 2}));
  EXPECT_EQ(Current(), (TPoint{1, 2}));

  Type("zz");
  EXPECT_EQ(Grid->Search().LastFoundCell(), (TPoint{-1, -1}));
  EXPECT_EQ(Grid->SearchPanel()->SearchEdit()->Color(), clRed) << "a text not found turns the box red";
  EXPECT_EQ(Current(), (TPoint{1, 2})) << "a failed search leaves the current cell";
}

// Next goes down column 1 to (1,3), then to (2,1) in column 2, then reports nothing once before
// starting again at (1,3). Prev runs the same ring the other way.
TEST_F(FindFixture, ButtonsWalkColumnsAndWrapThroughNothingOnce) {
  Grid->SetCells(1, 3, "needle");
  Grid->SetCells(2, 1, "NEEDLE");
  Type("needle");
  // The buttons ignore the match-case box: "NEEDLE" is found all the same.
  Grid->SearchPanel()->MatchCaseBox()->SetChecked(true);
  // Typing has already found (1,3), yet the first press below expects (1,3) again and not (2,1):
  // with AutoSearch off the buttons start the text from the top.
  Grid->SearchFooter()->SetAutoSearch(false);
  const std::vector<TPoint> next = {{1, 3}, {2, 1}, {-1, -1}, {1, 3}, {2, 1}};
  for (size_t i = 0; i < next.size(); ++i) {
    Grid->SearchFooterFindNext();
    EXPECT_EQ(Grid->Search().LastFoundCell(), next[i]) << "press " << i;
  }
  Grid->SearchFooterFindPrev();
  EXPECT_EQ(Grid->Search().LastFoundCell(), (TPoint{1, 3}));
  Grid->SearchFooterFindPrev();
  EXPECT_EQ(Grid->Search().LastFoundCell(), (TPoint{-1, -1}));
  Grid->SearchFooterFindPrev();
  EXPECT_EQ(Grid->Search().LastFoundCell(), (TPoint{2, 1})) << "after nothing, backwards starts at the last cell";

  // A new text in the box starts the buttons over when AutoSearch is off.
  Grid->SetCells(3, 5, "other");
  Grid->SearchPanel()->SearchEdit()->SetText("other");
  Grid->SearchFooterFindNext();
  EXPECT_EQ(Grid->Search().LastFoundCell(), (TPoint{3, 5}));
}

TEST_F(FindFixture, WalkOptions) {
  // 4 x 6 grid, one fixed row and column; normal cells (1..3, 1..5).
  Grid->SetCells(0, 2, "key");  // fixed column
  Grid->SetCells(2, 1, "Key one");
  Grid->SetCells(1, 4, "a key");
  Grid->SetCells(3, 2, "<b>k</b>ey");
  Grid->SetCells(2, 5, "key");
  // The current cell (3,4) decides the two current-row and current-column cases: row 4 holds "a
  // key" at (1,4), while column 3 holds only the tagged text, which doesn't contain "key" as
  // written.
  Grid->SetRow(4);
  Grid->SetCol(3);
  struct Case {
    const char* what;
    std::string text;
    TFindParams options;
    TPoint start, found;
  };
  // Start is exclusive: from {1,4} the walk goes on to {2,1}, and backwards from {2,1} it returns
  // {1,4}. A start of {-1,-1} means from the first cell, or from the last one with fnBackward. The
  // tagged "key" at (3,2) matches only with fnStripTags; the column walk still meets (2,5) before
  // it, while the row walk reaches row 2 first and returns (3,2). The pattern "k*" has to fit from
  // the start of the cell, so it passes over "a key" and takes "Key one".
  const Case cases[] = {
      {"columns top to bottom", "key", {}, {-1, -1}, {1, 4}},
      {"rows left to right", "key", {fnRowByRow}, {-1, -1}, {2, 1}},
      {"match case", "Key", {fnMatchCase}, {-1, -1}, {2, 1}},
      {"match case misses", "KEY", {fnMatchCase}, {-1, -1}, {-1, -1}},
      {"at start", "key", {fnAtStart}, {-1, -1}, {2, 1}},
      {"whole cell", "key", {fnWholeCell}, {-1, -1}, {2, 5}},
      {"tags stripped", "key", {fnStripTags, fnWholeCell}, {-1, -1}, {2, 5}},
      {"tags stripped, row walk", "key", {fnStripTags, fnWholeCell, fnRowByRow}, {-1, -1}, {3, 2}},
      {"fixed cells included", "key", {fnIncludeFixed, fnWholeCell}, {-1, -1}, {0, 2}},
      {"backwards from nothing", "key", {fnBackward}, {-1, -1}, {2, 5}},
      {"after a start cell", "key", {}, {1, 4}, {2, 1}},
      {"after the start, next column", "key", {}, {1, 5}, {2, 1}},
      {"before a start cell", "key", {fnBackward}, {2, 1}, {1, 4}},
      {"no wrap past the end", "key", {}, {2, 5}, {-1, -1}},
      {"start beyond both ranges wraps", "key", {}, {9, 9}, {1, 4}},
      {"current row only", "key", {fnCurrentRowOnly}, {-1, -1}, {1, 4}},
      {"current column only", "key", {fnCurrentColOnly}, {-1, -1}, {-1, -1}},
      {"condition", "k*", {fnConditionMatch}, {-1, -1}, {2, 1}},
      {"two quotes: first empty cell", "\"\"", {}, {-1, -1}, {1, 1}},
      {"empty text finds nothing", "", {}, {-1, -1}, {-1, -1}},
      {"no preset column set", "key", {fnPresetCol}, {-1, -1}, {-1, -1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Grid->Search().FindCellFrom(c.start, c.text, c.options), c.found) << c.what;
    // Checked after each case because the cases share one grid: a search that moved the current
    // cell would change the result of the current-row and current-column cases.
    EXPECT_EQ(Current(), (TPoint{3, 4})) << c.what << ": without GotoFound the current cell stays";
  }
}

TEST_F(FindFixture, SearchColumnLimitsTypingAndOutOfRangeIsIgnored) {
  Grid->SetCells(1, 1, "x");
  Grid->SetCells(2, 3, "x");
  // Limits the search to column 2, so the match at (1,1), which a full walk meets first, is passed
  // over.
  Grid->SearchFooter()->SetSearchColumn(2);
  Type("x");
  EXPECT_EQ(Grid->Search().LastFoundCell(), (TPoint{2, 3}));
  // Columns run from 0 to 3, so 4 names none of them; the limit falls away and the walk finds
  // (1,1) again.
  Grid->SearchFooter()->SetSearchColumn(4);  // = ColCount
  Grid->SearchPanel()->SearchEdit()->SetText("");
  Type("x");
  EXPECT_EQ(Grid->Search().LastFoundCell(), (TPoint{1, 1}));
}

// With disjunct row selection, fnGotoFound shows the find by selecting its row instead of moving
// the current cell. Rows 1 and 2 are selected beforehand to prove that the old selection is
// replaced: one row remains, and it is row 4.
TEST_F(FindFixture, DisjunctRowSelectMarksTheFoundRowOnly) {
  Grid->MouseActions()->SetDisjunctRowSelect(true);
  Grid->SetRowSelect(1, true);
  Grid->SetRowSelect(2, true);
  Grid->SetCells(2, 4, "here");
  const TPoint before = Current();
  EXPECT_EQ(Grid->Search().FindCellFrom({-1, -1}, "here", {fnGotoFound}), (TPoint{2, 4}));
  EXPECT_EQ(Current(), before);
  EXPECT_EQ(Grid->RowSelectCount(), 1);
  EXPECT_TRUE(Grid->GetRowSelect(4));
}

TEST_F(FindFixture, FoundCellOutOfViewIsScrolledIn) {
  Grid->SetRowCount(200);
  Grid->SetCells(3, 150, "far");
  Type("far");
  EXPECT_EQ(Current(), (TPoint{3, 150}));
  // The two bounds check that row 150 was scrolled to without fixing where in the view it lands.
  EXPECT_LE(Grid->TopRow(), 150);
  EXPECT_GE(Grid->TopRow() + Grid->VisibleRowCount(), 150);
}

TEST_F(FindFixture, HighlightsArePaintedWithoutChangingCells) {
  Grid->SetCells(1, 1, "a<b> & cab");
  Grid->SetCells(2, 2, "nothing");
  Grid->SetCells(3, 3, "<B>cAbc</B>");
  const std::vector<std::string> before = AllTexts();
  Type("ab");
  // The highlight routine is called directly here, so the button's down state is set by hand
  // first.
  Grid->SearchPanel()->HighlightButton()->SetDown(true);
  Grid->SearchFooterHighlight();
  EXPECT_TRUE(Grid->Search().HasHighlights());
  EXPECT_EQ(AllTexts(), before);

  // Mimics the painter: kind goes in as the cell's own text kind and may come back changed,
  // because a plain text that gains <hi> tags has to be drawn as markup. The cell's stored text is
  // passed in and the marked text is the return value.
  auto shown = [&](int c, int r, TCellTextKind& kind) {
    kind = GetCellTextKind(Grid->Cells(c, r), true);
    return Grid->Search().PaintHighlightedText(CellOfGrid(c, r), Grid->Cells(c, r), kind);
  };
  TCellTextKind kind;
  // A plain text becomes markup with its own brackets kept as text.
  EXPECT_EQ(shown(1, 1, kind), "a&lt;b&gt; &amp; c<hi>ab</hi>");
  EXPECT_EQ(kind, ckHTML);
  EXPECT_EQ(shown(2, 2, kind), "nothing");
  EXPECT_EQ(kind, ckPlain) << "a cell without a match is drawn as before";
  EXPECT_EQ(shown(3, 3, kind), "<B>c<hi>Ab</hi>c</B>");

  // Typing re-highlights the new text; a text not found clears them.
  Grid->SearchPanel()->SearchEdit()->SetText("no");
  // "no" matches the start of "nothing" at (2,2). Cell (1,1) doesn't contain it, so its text comes
  // back unescaped and without the earlier mark.
  EXPECT_EQ(shown(2, 2, kind), "<hi>no</hi>thing");
  EXPECT_EQ(shown(1, 1, kind), "a<b> & cab");
  Grid->SearchPanel()->SearchEdit()->SetText("zzz");
  EXPECT_FALSE(Grid->Search().HasHighlights());

  Grid->SearchPanel()->SearchEdit()->SetText("ab");
  Grid->SearchFooterClose();
  EXPECT_FALSE(Grid->SearchPanel()->Visible());
  EXPECT_EQ(AllTexts(), before) << "cell texts are unchanged after highlighting and closing";
  // Found texts stay searchable as typed: nothing was written into the cells.
  EXPECT_EQ(Grid->Search().FindCellFrom({-1, -1}, "& cab", {}), (TPoint{1, 1}));
}

TEST_F(FindFixture, HighlightShowsInThePaintedCell) {
  // Look, colour and column width are fixed so that two cells with the same text paint the same
  // pixels, which the comparisons below depend on.
  Grid->SetLook(glStandard);
  Grid->SetColor(clWhite);
  Grid->SetColWidths(1, 120);
  Grid->SetCells(1, 2, "xxxxxxxx");
  Grid->SetCells(1, 3, "xxxxxxxx");
  // Repaints, then reads the cell's pixels from one pixel inside its edges, so the border isn't
  // compared.
  auto pixels = [&](int r) {
    Grid->Repaint();
    const TRect R = Grid->GetCellRect(1, r);
    std::vector<TColor> v;
    for (int y = R.Top + 1; y < R.Bottom - 1; ++y)
      for (int x = R.Left + 1; x < R.Right - 1; ++x) v.push_back(Grid->Canvas()->Pixels(x, y));
    return v;
  };
  const auto plain = pixels(2);
  // Rows 2 and 3 must look alike before highlighting; otherwise the later check that row 3 is
  // untouched would prove nothing.
  ASSERT_EQ(pixels(3), plain);
  // The four numbers are left column, top row, right column and bottom row, so 1, 2, 1, 2 is the
  // single cell (1,2). The removal below spans 0, 0 to 3, 5, the whole grid.
  Grid->Search().HilightInCells("xxx", "hi", 1, 2, 1, 2, false);
  EXPECT_NE(pixels(2), plain) << "the highlight shows";
  EXPECT_EQ(pixels(3), plain) << "only inside its cells";
  Grid->Search().UnHilightInCells("hi", 0, 0, 3, 5);
  EXPECT_EQ(pixels(2), plain);
}

TEST_F(FindFixture, UnhighlightingPartOfTheGridKeepsTheRest) {
  for (int r = 1; r < 6; ++r)
    for (int c = 1; c < 4; ++c) Grid->SetCells(c, r, "ab");
  Grid->Search().HilightInGrid(false, false, "ab");
  Grid->Search().HilightInGrid(false, false, "ab");  // twice marks once
  // Clears column 2, rows 2 to 3, leaving 13 of the 15 ordinary cells lit. The tag is given in
  // upper case and still matches the "hi" marks.
  Grid->Search().UnHilightInCells("HI", 2, 2, 2, 3);
  // Passes the fixed text "ab" instead of the cell's own, so the answer depends on the cell's
  // position alone. That is what makes the check of the fixed cell (0,0) meaningful, as no text
  // was set there.
  auto lit = [&](int c, int r) {
    TCellTextKind k = ckPlain;
    return Grid->Search().PaintHighlightedText(CellOfGrid(c, r), "ab", k) == "<hi>ab</hi>";
  };
  for (int r = 1; r < 6; ++r)
    for (int c = 1; c < 4; ++c) EXPECT_EQ(lit(c, r), !(c == 2 && (r == 2 || r == 3))) << c << "," << r;
  EXPECT_FALSE(lit(0, 0)) << "fixed cells are not highlighted";
  Grid->Search().UnHilightInGrid(false);
  EXPECT_FALSE(Grid->Search().HasHighlights());
}

TEST_F(FindFixture, FooterSettingsReachThePanel) {
  TSearchFooter* f = Grid->SearchFooter();
  EXPECT_FALSE(Grid->HasSearchPanel()) << "made when the footer first shows";
  f->SetVisible(true);
  TSearchPanel* p = Grid->SearchPanel();
  EXPECT_TRUE(p->Visible());
  EXPECT_EQ(p->Height(), 32);
  EXPECT_FALSE(p->FindNextButton()->Enabled()) << "the buttons wait for a text";
  p->SearchEdit()->SetText("a");
  EXPECT_TRUE(p->FindNextButton()->Enabled());
  EXPECT_TRUE(p->HighlightButton()->Enabled());
  p->SearchEdit()->SetText("");
  EXPECT_FALSE(p->FindPrevButton()->Enabled());

  EXPECT_EQ(p->MatchCaseBox()->Left(), 425);
  f->SetShowHighLight(false);
  EXPECT_FALSE(p->HighlightButton()->Visible());
  // The match-case box closes the gap left by the hidden highlight button, moving 95 pixels left,
  // from 425 to 330.
  EXPECT_EQ(p->MatchCaseBox()->Left(), 330);

  f->SetFindNextCaption("Weiter");
  f->SetHintFindPrev("");
  EXPECT_EQ(p->FindNextButton()->Caption(), "Weiter");
  EXPECT_FALSE(p->FindPrevButton()->ShowHint()) << "an empty hint is not shown";

  // A footer made without a grid, used to carry settings out and back. Its AutoSearch is turned
  // off before the return trip, so f still being true shows that Assign leaves that setting alone.
  TSearchFooter copy;
  copy.Assign(f);
  EXPECT_EQ(copy.FindNextCaption(), "Weiter");
  EXPECT_TRUE(copy.Visible());
  copy.SetAutoSearch(false);
  f->Assign(&copy);
  EXPECT_TRUE(f->AutoSearch()) << "AutoSearch is not copied";

  f->SetVisible(false);
  // Hiding keeps the panel object and collapses it to height 0, so p can still be used here.
  EXPECT_FALSE(p->Visible());
  EXPECT_EQ(p->Height(), 0);
}

// The grid's AutoThemeAdapt reaches the search footer's copy, whose buttons
// then follow the theme (flat, automatic XP style), and back again.
TEST_F(FindFixture, AutoThemeAdaptReachesTheFooterButtons) {
  // The classic style gives the buttons a known start, neither flat nor automatic XP style, so the
  // first pass of the loop sees a real change.
  Grid->ControlLook()->SetControlStyle(csClassic);
  Grid->SearchFooter()->SetVisible(true);
  TSearchPanel* p = Grid->SearchPanel();
  auto buttons = {p->FindNextButton(), p->FindPrevButton(), p->HighlightButton()};
  for (TPlusGridButton* b : buttons) ASSERT_FALSE(b->Flat() || b->AutoXPStyle());
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    Grid->SetAutoThemeAdapt(on);
    EXPECT_EQ(Grid->SearchFooter()->AutoThemeAdapt(), on);
    for (TPlusGridButton* b : buttons) {
      EXPECT_EQ(b->Flat(), on);
      EXPECT_EQ(b->AutoXPStyle(), on);
    }
  }
}

// Records the progress reports of a search.
struct TProgressGrid : TPlusStringGrid {
  using TPlusStringGrid::TPlusStringGrid;
  std::vector<std::pair<int, int>> Reports;
  // Replaces the grid's own handling of the report and stores the pair in call order, so a test
  // can compare whole sequences.
  void NotifyProgress(int Kind, int Position) override { Reports.emplace_back(Kind, Position); }
};

TEST(GridFind, SearchReportsProgressPerVisitedCell) {
  TProgressGrid g(nullptr);
  g.SetColCount(3);
  g.SetRowCount(3);
  g.SetCells(2, 1, "x");
  EXPECT_EQ(g.Search().SearchCells({-1, -1}, "x", {}), (TPoint{2, 1}));
  // The ordinary cells are (1,1) to (2,2). The column walk visits (1,1), (1,2) and (2,1), and the
  // middle reports carry the rows 1, 2, 1. A search opens with kind 0 and, when it finds
  // something, ends with kind 4, both at position -1.
  const std::vector<std::pair<int, int>> found = {{0, -1}, {1, 1}, {1, 2}, {1, 1}, {4, -1}};
  EXPECT_EQ(g.Reports, found);
  // Reports pile up across searches, so the first search's five are dropped before the second.
  g.Reports.clear();
  EXPECT_EQ(g.Search().SearchCells({-1, -1}, "y", {fnRowByRow}), (TPoint{-1, -1}));
  // Calling back() on an empty vector is undefined, so the test stops here if nothing was
  // reported.
  ASSERT_FALSE(g.Reports.empty());
  EXPECT_EQ(g.Reports.back(), (std::pair<int, int>{2, -1}));
  // One opening report, four visited cells and one closing report of kind 2, which marks a search
  // that found nothing.
  EXPECT_EQ(g.Reports.size(), 6u);
}

}  // namespace
