// The floating footer: showing it turns the last row into the footer row,
// footer cells calculated from the column above (with hidden rows too), the
// template preview, and the panel's painting and clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/gridform.h"
#include "grid/plusgrid.h"
#include "grid/plusgrid_footer.h"
#include "grid/support/visual_styles.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/hintwindows.h"
#include "support/gui/guitest.h"
#include "support/testlocale.h"

namespace {

class FooterFixture : public TGridFormTest<> {
protected:
  void SetUp() override {
    MakePaintedGrid(4, 5, clNone);  // fixed row, three data rows, the footer row
    for (int r = 1; r <= 3; ++r) Grid->SetCells(1, r, std::to_string(r));
  }
  void ShowFooter(TFooterStyle style = fsFixedLastRow) {
    Grid->FloatingFooter()->SetFooterStyle(style);
    Grid->FloatingFooter()->SetVisible(true);
  }
  // The footer kind of a column's footer cell, as a test sets it.
  void SetKind(int col, int kind) { Grid->GetCellProperties(col, Grid->RowCount() - 1)->SetFooterCalc(kind); }
  std::string Footer(int col) { return Grid->GetCellText(col, Grid->RowCount() - 1); }
};

TEST_F(FooterFixture, ShowingMakesTheLastRowTheFooterRow) {
  Grid->SetCells(2, 4, "hidden text");
  ShowFooter();
  EXPECT_EQ(Grid->FixedFooters(), 1);
  EXPECT_TRUE(Grid->FloatingFooterRow());
  ASSERT_TRUE(Grid->HasFooterPanel());
  EXPECT_TRUE(Grid->FooterPanel()->Visible());
  EXPECT_EQ(Grid->FooterPanel()->Height(), Grid->DefaultRowHeight());
  Grid->Repaint();
  const TRect r = Grid->GetCellRect(2, 4);
  for (int y = r.Top; y < r.Bottom - 1; ++y)
    for (int x = r.Left; x < r.Right - 1; ++x)
      ASSERT_EQ(Grid->Canvas()->Pixels(x, y), RGB(clWhite)) << "the grid leaves the footer row empty";

  Grid->FloatingFooter()->SetFooterStyle(fsColumnPreview);
  EXPECT_FALSE(Grid->FloatingFooterRow());
  Grid->FloatingFooter()->SetVisible(false);
  EXPECT_EQ(Grid->FixedFooters(), 0);
  EXPECT_FALSE(Grid->FooterPanel()->Visible());

  Grid->SetDefaultRowHeight(30);
  ShowFooter();
  EXPECT_EQ(Grid->FooterPanel()->Height(), 30) << "the footer keeps the default row height";
}

TEST_F(FooterFixture, CalculationKindsOverTheColumnAbove) {
  TScopedLocale comma;
  ShowFooter();
  struct Case {
    int kind;
    const char* shown;
  };
  const Case cases[] = {{1, "6.00"}, {2, "2.00"}, {3, "3.00"}, {4, "1.00"}, {5, "3.00"}, {0, ""}};
  for (const Case& c : cases) {
    Grid->SetCells(1, 4, "old");
    SetKind(1, c.kind);
    Grid->CalcFooter(-1);
    EXPECT_EQ(Footer(1), c.shown) << "kind " << c.kind;
  }
  // Kind 6 and cells without a record are left alone; a text that is no
  // number is skipped, and the minimum starts from the first number.
  Grid->SetCells(1, 4, "keep");
  SetKind(1, 6);
  Grid->SetCells(2, 4, "mine");
  Grid->SetCells(3, 1, "1.2.3");
  Grid->SetCells(3, 2, "5");
  Grid->SetCells(3, 3, "3");
  SetKind(3, 4);
  Grid->CalcFooter(-1);
  EXPECT_EQ(Footer(1), "keep");
  EXPECT_EQ(Footer(2), "mine");
  EXPECT_EQ(Footer(3), "3.00");
  SetKind(3, 2);
  Grid->CalcFooter(3);
  EXPECT_EQ(Footer(3), "2.67") << "the average divides by every row of the range";

  // Custom kind through OnCalcFooter; without a handler the cell empties.
  SetKind(2, 7);
  Grid->FloatingFooter()->OnCalcFooter = [](TObject*, int col, int row, std::string& v) {
    v = "c" + std::to_string(col) + "r" + std::to_string(row);
  };
  Grid->CalcFooter(2);
  EXPECT_EQ(Footer(2), "c2r4");
  Grid->FloatingFooter()->OnCalcFooter = nullptr;
  Grid->CalcFooter(2);
  EXPECT_EQ(Footer(2), "");

  // Only the totals row calculates.
  Grid->SetCells(1, 4, "still");
  SetKind(1, 1);
  Grid->FloatingFooter()->SetFooterStyle(fsColumnPreview);
  Grid->CalcFooter(-1);
  EXPECT_EQ(Footer(1), "still");
}

TEST_F(FooterFixture, HiddenRowsCountWhenAsked) {
  Grid->SetRowCount(6);
  Grid->SetCells(1, 4, "10");
  ShowFooter();
  SetKind(1, 1);
  SetKind(2, 3);
  SetKind(3, 7);
  int askedRow = -1;
  Grid->FloatingFooter()->OnCalcFooter = [&](TObject*, int, int row, std::string&) { askedRow = row; };
  Grid->HideRows(2, 3);  // values 2 and 3
  Grid->CalcFooter(-1);
  EXPECT_EQ(Footer(1), "11.00");
  EXPECT_EQ(Footer(2), "2.00");
  Grid->FloatingFooter()->SetCalculateHiddenRows(true);
  Grid->CalcFooter(-1);
  EXPECT_EQ(Footer(1), "16.00") << "hidden values counted, the footer's own text not";
  EXPECT_EQ(Footer(2), "4.00");
  EXPECT_EQ(askedRow, Grid->RowCount() + 1);
  Grid->UnHideRow(2);
  Grid->CalcFooter(1);
  EXPECT_EQ(Footer(1), "16.00") << "one hidden row: still real rows, not the footer row";
}

TEST_F(FooterFixture, TemplateTagsTakeTheCurrentRowsCells) {
  Grid->SetCells(1, 2, "Fe");
  Grid->SetCells(2, 2, "0.25");
  Grid->SetRow(2);
  TFooterPanel* p = Grid->FooterPanel();
  struct Case {
    const char* tmpl;
    const char* expanded;
  };
  const Case cases[] = {{"Atom <#1> at <#2>.", "Atom Fe at 0.25."},
                        {"<#x>left", "left"},
                        {"<#9> none", " none"},
                        {"a <#1> b <#2 no end", "a Fe b <#2 no end"},
                        {"plain", "plain"}};
  for (const Case& c : cases) EXPECT_EQ(p->ExpandTemplate(c.tmpl), c.expanded) << c.tmpl;
}

TEST_F(FooterFixture, PanelPaintsTheTotalsRowUnderItsColumns) {
  ShowFooter();
  SetKind(1, 1);
  Grid->CalcFooter(-1);
  Grid->FloatingFooter()->SetColor(clAqua);
  Grid->FloatingFooter()->SetBorderColor(clRed);
  Grid->GetCellProperties(3, 4)->SetBrushColor(clYellow);
  TFooterPanel* p = Grid->FooterPanel();
  p->Repaint();
  TCanvas* c = p->Canvas();
  const int h = p->ClientHeight();
  const TRect col1 = Grid->GetCellRect(1, 0), col2 = Grid->GetCellRect(2, 0), col3 = Grid->GetCellRect(3, 0);
  EXPECT_EQ(c->Pixels(col1.Left + 1, 0), RGB(clRed)) << "border line along the top";
  EXPECT_EQ(c->Pixels(col2.Right - 3, h - 3), RGB(clAqua)) << "footer colour";
  EXPECT_EQ(c->Pixels(col3.Left + 3, h - 3), RGB(clYellow)) << "the footer cell's own colour";
  bool ink = false;
  for (int x = col1.Left; x < col1.Right - 1; ++x)
    for (int y = 2; y < h - 1; ++y) ink |= c->Pixels(x, y) == RGB(clBlack);
  EXPECT_TRUE(ink) << "the total is drawn in its column";
  const int contentRight = col3.Right + Grid->GridLineWidth();
  ASSERT_LT(contentRight, p->ClientWidth() - 2);
  EXPECT_EQ(c->Pixels(p->ClientWidth() - 2, h - 3), RGB(clWhite)) << "beyond the columns: the grid's colour";
  for (const TRect& col : {col1, col2})
    EXPECT_EQ(c->Pixels(col.Right - 1, h - 3), RGB(clGray)) << "column separator where the grid draws its line";

  // A click reports the footer row and the column under the mouse.
  std::vector<std::pair<int, int>> clicks;
  Grid->OnClickCell = [&](TObject*, int r, int col) { clicks.emplace_back(r, col); };
  guitest::Click(p, col1.Left + 5, 5);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], std::make_pair(4, 1));
  EXPECT_EQ(p->ColumnsTo(col3.Right + 40, true), -1);
  EXPECT_EQ(p->ColumnsTo(0, true), 0);
}

// In a right-to-left grid the footer stands under the columns at the right;
// the grid's colour fills the panel left of them, in every footer style.
TEST_F(FooterFixture, RightToLeftFooterStandsUnderTheColumns) {
  Grid->SetBiDiMode(bdRightToLeft);
  for (TFooterStyle style : {fsFixedLastRow, fsColumnPreview, fsCustomPreview}) {
    SCOPED_TRACE(style);
    ShowFooter(style);
    Grid->FloatingFooter()->SetColor(clAqua);
    TFooterPanel* p = Grid->FooterPanel();
    p->Repaint();
    TCanvas* c = p->Canvas();
    const int h = p->ClientHeight(), w = p->ClientWidth();
    const TRect col3 = Grid->GetCellRect(3, 0);
    ASSERT_GT(col3.Left, 4) << "the columns leave room at the left";
    EXPECT_EQ(c->Pixels(2, h - 3), RGB(clWhite)) << "beyond the columns: the grid's colour";
    EXPECT_EQ(c->Pixels(col3.Left + 3, h - 3), RGB(clAqua)) << "under the last column";
    EXPECT_EQ(c->Pixels(w - 4, h - 3), RGB(clAqua)) << "under the fixed column at the right";
  }
}

// A visual style opened for a control drawn in the template preview is the
// footer panel's: the style's parts are looked up for the window that shows them.
HWND gThemedWindow = 0;
int gThemedCalls = 0;
HTHEME RecordOpenTheme(HWND w, const char16_t*) {
  gThemedWindow = w;
  ++gThemedCalls;
  return reinterpret_cast<HTHEME>(1);
}
int FooterCloseTheme(HTHEME) { return 0; }
int FooterDrawTheme(HTHEME, TCanvas*, int, int, const TRect*, const TRect*) { return 0; }
int FooterThemeActive() { return 1; }
int FooterThemeName(char16_t*, int, char16_t* color, int, char16_t*, int) {
  color[0] = 0;
  return 0;
}

TEST_F(FooterFixture, TemplatePreviewDrawsItsControlsForThePanelsWindow) {
  ASSERT_TRUE(BindXPVS([](const std::string& n) -> void* {
    if (n == "OpenThemeData") return reinterpret_cast<void*>(&RecordOpenTheme);
    if (n == "CloseThemeData") return reinterpret_cast<void*>(&FooterCloseTheme);
    if (n == "DrawThemeBackground") return reinterpret_cast<void*>(&FooterDrawTheme);
    if (n == "IsThemeActive") return reinterpret_cast<void*>(&FooterThemeActive);
    if (n == "GetCurrentThemeName") return reinterpret_cast<void*>(&FooterThemeName);
    return nullptr;
  }));
  Grid->FloatingFooter()->SetCustomTemplate("<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"TRUE\" WIDTH=\"20\"> done");
  ShowFooter(fsCustomPreview);
  TFooterPanel* p = Grid->FooterPanel();
  gThemedWindow = 0;
  gThemedCalls = 0;
  p->Repaint();
  EXPECT_GT(gThemedCalls, 0) << "the check box is drawn in the style";
  EXPECT_EQ(gThemedWindow, p->Handle());
  EXPECT_NE(gThemedWindow, HWND{});
  DoneXPVS();
  InitXPVS();
}

TEST_F(FooterFixture, ThePanelPaintsAgainWhenTheCountsChange) {
  ShowFooter();
  TFooterPanel* p = Grid->FooterPanel();
  const TRect col1 = Grid->GetCellRect(1, 0);
  auto inkInColumn1 = [&] {
    p->Update();  // paints only what was asked to be painted again
    bool ink = false;
    for (int x = col1.Left; x < col1.Right - 1; ++x)
      for (int y = 2; y < p->ClientHeight() - 1; ++y) ink |= p->Canvas()->Pixels(x, y) == RGB(clBlack);
    return ink;
  };
  p->Repaint();
  ASSERT_FALSE(inkInColumn1()) << "the last row is empty";
  Grid->SetRowCount(4);  // the row holding 3 is the last one now
  EXPECT_TRUE(inkInColumn1());
  Grid->SetCells(1, 3, "");
  p->Repaint();
  Grid->SetCells(2, 3, "5");
  Grid->SetColCount(3);
  Grid->SetColCount(4);
  EXPECT_FALSE(inkInColumn1());
}

// The grid's hint event is asked when a hint is about to show, for the
// column under the hint's cursor, and its text is the hint's; moving the
// mouse only follows the column.
TEST_F(FooterFixture, HintFollowsTheColumnUnderTheMouse) {
  ShowFooter();
  TFooterPanel* p = Grid->FooterPanel();
  std::vector<int> asked;
  Grid->OnGridHint = [&](TObject*, int r, int col, std::string& h) {
    asked.push_back(col);
    EXPECT_EQ(r, Grid->RowCount() - 1);
    EXPECT_EQ(h, "before") << "the event gets the hint's own text";
    h = "total of " + std::to_string(col);
  };
  const TRect col2 = Grid->GetCellRect(2, 0);
  guitest::MouseMove(p, col2.Left + 5, 5);
  EXPECT_TRUE(asked.empty()) << "a move asks for no hint";
  struct Case {
    bool Show;
    int X;
    int Column;  // the hint column afterwards, -1 none
    const char* Hint;
    LRESULT Result;  // non-zero keeps the hint back
  };
  const int beyond = Grid->GetCellRect(Grid->ColCount() - 1, 0).Right + 20;
  const Case cases[] = {
      {true, col2.Left + 5, 2, "total of 2", 0},
      {true, Grid->GetCellRect(1, 0).Left + 3, 1, "total of 1", 0},
      {true, beyond, -1, "before", 0},  // beyond the last column: no event
      {false, col2.Left + 5, -1, "total of 2", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Show) + " x " + std::to_string(c.X));
    Grid->FloatingFooter()->SetShowHint(c.Show);
    EXPECT_EQ(p->ShowHint(), c.Show);
    asked.clear();
    THintInfo info;
    info.HintControl = p;
    info.CursorPos = TPoint{c.X, 5};
    info.HintStr = "before";
    const LRESULT result = p->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.HintStr, c.Hint);
    EXPECT_EQ(p->HintColumn(), c.Column);
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(asked.size(), std::string(c.Hint) == "before" ? 0u : 1u);
  }
  Grid->FloatingFooter()->SetShowHint(true);
  asked.clear();
  // With no hint showing a move marks no column.
  guitest::MouseMove(p, col2.Left + 5, 5);
  EXPECT_EQ(p->HintColumn(), -1);
  THintInfo info;
  info.HintControl = p;
  info.CursorPos = TPoint{Grid->GetCellRect(1, 0).Left + 3, 5};
  info.HintStr = "before";
  p->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  ASSERT_EQ(p->HintColumn(), 1);
  asked.clear();
  // Within the hint's column nothing changes; into another the hint goes
  // and the column under the mouse is marked.
  guitest::MouseMove(p, Grid->GetCellRect(1, 0).Left + 6, 5);
  EXPECT_EQ(p->HintColumn(), 1);
  guitest::MouseMove(p, col2.Left + 5, 5);
  EXPECT_EQ(p->HintColumn(), 2);
  guitest::MouseMove(p, col2.Left + 9, 5);
  EXPECT_EQ(p->HintColumn(), 2);
  EXPECT_TRUE(asked.empty()) << "moves ask nothing";
  guitest::MouseLeave(p);
  EXPECT_EQ(p->HintColumn(), -1);
}

}  // namespace
