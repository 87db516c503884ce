// Painting of the string grid: the colour each cell resolves to (bands, own
// colours, fixed areas, selections), the order of the paint hooks, borders,
// sizing guide lines, the cell text (shown text, alignment, measuring) and
// the sort indicator of header cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/gridform.h"
#include "grid/plusgrid.h"
#include "grid/plusgrid_sort.h"
#include "grid/support/grid_objects.h"
#include "grid/support/grid_utilities.h"
#include "grid/support/visual_styles.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/format.h"
#include "platform/ui/application/forms.h"
#include "support/gui/guitest.h"
#include "support/testlocale.h"

namespace {

// Gives each test a new grid of 4 columns and 6 rows, plus helpers that read pixels back from the
// grid's own canvas. A test has to paint after changing a property and before reading, or it sees
// the old picture.
class PaintFixture : public TGridFormTest<> {
protected:
  void SetUp() override { MakePaintedGrid(4, 6); }
  // A pixel inside the cell, clear of its text and of the grid lines.
  TColor CellPixel(int c, int r) {
    const TRect R = Grid->GetCellRect(c, r);
    return Grid->Canvas()->Pixels(R.Right - 6, R.Bottom - 5);
  }
  // Pixels of a cell's inner area, for comparing what two cells show.
  std::vector<TColor> CellPixels(int c, int r) {
    // Leaves out the cell's outer pixels, so grid lines do not count. Two results can be compared
    // only when both cells have the same size, since the pixels are stored row by row.
    const TRect R = Grid->GetCellRect(c, r);
    std::vector<TColor> v;
    for (int y = R.Top + 1; y < R.Bottom - 2; ++y)
      for (int x = R.Left + 1; x < R.Right - 2; ++x) v.push_back(Grid->Canvas()->Pixels(x, y));
    return v;
  }
  // Counts exact matches only, so callers pass the colour through RGB() to get the form in which
  // the canvas reports pixels.
  static int CountOf(const std::vector<TColor>& v, TColor c) {
    int n = 0;
    for (TColor p : v) n += p == c;
    return n;
  }
};

TEST_F(PaintFixture, BandsColourNormalRowsOnlyAndOwnColoursWin) {
  Grid->Bands()->SetPrimaryColor(clLime);
  Grid->Bands()->SetSecondaryColor(clAqua);
  // Two primary rows and one secondary row repeat, counted from the first normal row: rows 1 and 2
  // are lime, row 3 is aqua, rows 4 and 5 are lime again.
  Grid->Bands()->SetPrimaryLength(2);
  Grid->Bands()->SetSecondaryLength(1);
  Grid->Bands()->SetActive(true);
  Grid->GetCellProperties(3, 4)->SetBrushColor(clRed);
  Paint();
  const TColor expected[] = {clSilver, clLime, clLime, clAqua, clLime, clLime};
  for (int r = 0; r < 6; ++r) EXPECT_EQ(CellPixel(2, r), RGB(expected[r])) << "row " << r;
  EXPECT_EQ(CellPixel(0, 2), RGB(clSilver)) << "fixed column not banded";
  EXPECT_EQ(CellPixel(3, 4), RGB(clRed)) << "own brush colour beats bands";

  // Turns row 5, the last one, into a fixed row. It was lime a moment ago, so silver shows that
  // footers leave the bands.
  Grid->SetFixedFooters(1);
  Paint();
  EXPECT_EQ(CellPixel(2, 5), RGB(clSilver)) << "footer row not banded";
  // Row 3 was the only aqua row; with no secondary rows in the cycle it has to turn lime.
  Grid->Bands()->SetSecondaryLength(0);
  Paint();
  EXPECT_EQ(CellPixel(2, 3), RGB(clLime)) << "no secondary rows: every row primary";
}

TEST_F(PaintFixture, FixedCellColourDependsOnItsGraphic) {
  Grid->GetCellProperties(1, 0)->SetBrushColor(clYellow);  // fixed, no graphic
  // The same yellow brush is set on both header cells, so the graphic is the only difference
  // between them. The cell with a graphic keeps the fixed colour, and only the colour hook can
  // change that.
  Grid->SetCellGraphic(2, 0, new TCellGraphic());
  Grid->GetCellProperties(2, 0)->CellGraphic()->CellType = ctCheckBox;
  Grid->GetCellProperties(2, 0)->SetBrushColor(clYellow);  // fixed check-box cell
  Paint();
  EXPECT_EQ(CellPixel(1, 0), RGB(clYellow));
  EXPECT_EQ(CellPixel(2, 0), RGB(clSilver));
  // This hook passes the row before the column, the reverse of the helpers' order.
  Grid->OnGetCellColor = [](TObject*, int r, int c, TGridDrawState, TBrush* b, TFont*) {
    if (r == 0 && c == 2) b->SetColor(clFuchsia);
  };
  Paint();
  EXPECT_EQ(CellPixel(2, 0), RGB(clFuchsia));
}

TEST_F(PaintFixture, SelectionColoursAndDisjointCells) {
  // The rectangle reads left, top, right, bottom, so columns 1 to 2 and rows 1 to 2 are selected
  // and cell (3, 3) lies outside.
  Grid->SetSelection(TGridRect{1, 1, 2, 2});
  Paint();
  EXPECT_EQ(CellPixel(2, 2), RGB(0xEACAB6));
  EXPECT_EQ(CellPixel(3, 3), RGB(clWhite));
  // The selection itself stays; only its colour is switched off, so the same cell falls back to
  // white.
  Grid->SetShowSelection(false);
  Paint();
  EXPECT_EQ(CellPixel(2, 2), RGB(clWhite));
  Grid->SetShowSelection(true);

  // Disjoint cells: listed cells selected, the current cell outside the list
  // is painted in the grid's colours although it lies in Selection.
  Grid->MouseActions()->SetDisjunctCellSelect(true);
  // An entry packs two 16-bit cell coordinates into one number, here 3 * 65536 + 3 = 196611. Both
  // are 3, so the test does not depend on which half holds the column.
  Grid->SelectedCells().push_back(3u << 16 | 3u);
  Paint();
  EXPECT_EQ(CellPixel(3, 3), RGB(0xEACAB6));
  EXPECT_EQ(CellPixel(Grid->Col(), Grid->Row()), RGB(clWhite));
}

TEST_F(PaintFixture, SelectedGradientIsAlwaysVertical) {
  // The cell asks for a horizontal gradient; the checks below prove that the selection's gradient
  // ignores this.
  Grid->GetCellProperties(2, 2)->SetGradientDirection(GradientHorizontal);
  Grid->SetSelectionColor(clWhite);
  Grid->SetSelectionColorTo(clBlack);
  Grid->SetSelection(TGridRect{2, 2, 2, 2});
  Paint();
  const TRect R = Grid->GetCellRect(2, 2);
  // The two sample rows lie near the top and bottom edges, far enough apart for the white to black
  // gradient to differ between them.
  const int y1 = R.Top + 2, y2 = R.Bottom - 3;
  EXPECT_EQ(PixelAt(R.Left + 3, y1), PixelAt(R.Right - 4, y1)) << "same colour along a row";
  EXPECT_NE(PixelAt(R.Left + 3, y1), PixelAt(R.Left + 3, y2)) << "colour changes downwards";
}

TEST_F(PaintFixture, PaintHooksRunInPipelineOrder) {
  std::vector<std::string> log;
  // The hooks run for other cells too, so the log keeps just one cell. Some hooks pass the row
  // first and others the column; each lambda names its parameters accordingly, and mine() always
  // takes column, row.
  auto mine = [](int c, int r) { return c == 2 && r == 3; };
  Grid->OnGetCellColor = [&](TObject*, int r, int c, TGridDrawState, TBrush*, TFont*) {
    if (mine(c, r)) log.push_back("color");
  };
  Grid->OnGetWordWrap = [&](TObject*, int c, int r, bool&) {
    if (mine(c, r)) log.push_back("wrap");
  };
  Grid->OnGetAlignment = [&](TObject*, int r, int c, TAlignment&, TVAlignment&) {
    if (mine(c, r)) log.push_back("align");
  };
  Grid->OnGetCellBorder = [&](TObject*, int r, int c, TPen*, TCellBorders&) {
    if (mine(c, r)) log.push_back("border");
  };
  Grid->OnGetCellBorderProp = [&](TObject*, int r, int c, TPen*, TPen*, TPen*, TPen*) {
    if (mine(c, r)) log.push_back("borderprop");
  };
  Grid->OnDrawCell = [&](TObject*, int c, int r, TRect, TGridDrawState) {
    if (mine(c, r)) log.push_back("drawcell");
  };
  Grid->OnCustomCellDraw = [&](TObject*, TCanvas*, int c, int r, TGridDrawState, TRect, bool printing) {
    if (mine(c, r)) log.push_back(printing ? "custom-print" : "custom");
  };
  Paint();
  const std::vector<std::string> once = {"color", "wrap", "align"};
  // The colour, wrap and alignment hooks run twice for a cell before the border and drawing hooks
  // run once, which makes 2 * 3 + 4 = 10 entries. A hook with side effects must therefore bear
  // being called twice.
  std::vector<std::string> expected = once;
  expected.insert(expected.end(), once.begin(), once.end());
  expected.insert(expected.end(), {"border", "borderprop", "drawcell", "custom"});
  EXPECT_EQ(log, expected);
}

TEST_F(PaintFixture, BordersFromTheHookUseTheirOwnPens) {
  Grid->OnGetCellBorder = [](TObject*, int r, int c, TPen* pen, TCellBorders& b) {
    if (c == 2 && r == 2) {
      // The set names the edges to draw and the pen colours them all. The second hook then gets
      // one pen for each edge, and recolouring only the last of them turns the bottom border blue
      // while the left one stays red.
      b = TCellBorders{cbLeft, cbBottom};
      pen->SetColor(clRed);
    }
  };
  Grid->OnGetCellBorderProp = [](TObject*, int r, int c, TPen*, TPen*, TPen*, TPen* bottom) {
    if (c == 2 && r == 2) bottom->SetColor(clBlue);
  };
  Paint();
  const TRect R = Grid->GetCellRect(2, 2);
  const int midY = (R.Top + R.Bottom) / 2, midX = (R.Left + R.Right) / 2;
  std::vector<TColor> column, row;
  // Looks at a few pixels across the edge instead of one, so the check does not depend on which
  // side of the edge the pen lands.
  for (int x = R.Left - 1; x <= R.Left + 2; ++x) column.push_back(PixelAt(x, midY));
  for (int y = R.Bottom - 3; y <= R.Bottom; ++y) row.push_back(PixelAt(midX, y));
  EXPECT_GT(CountOf(column, RGB(clRed)), 0) << "left border in the hook's pen";
  EXPECT_GT(CountOf(row, RGB(clBlue)), 0) << "bottom border in its own pen";
  EXPECT_EQ(CountOf(CellPixels(3, 2), RGB(clRed)), 0) << "other cells have no border";
}

// Grouping draws a line under its header rows (the nodes) and over its
// summary rows, in every column but the first, in its own colour and width.
TEST_F(PaintFixture, GroupingLinesUnderHeadersAndOverSummaries) {
  // Row 2 becomes the header row and row 3 its child; together with the summary in row 4 this
  // gives one row of each kind to check.
  Grid->AddNode(2, 2);
  Grid->SetSummaryRow(4);
  TGrouping* grouping = Grid->Grouping();
  grouping->SetHeaderLineColor(clRed);
  grouping->SetSummaryLineColor(clBlue);
  struct Case {
    bool Underline, SummaryLine;
  };
  // Runs through all four combinations, so that neither line can depend on the other being
  // switched on.
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::to_string(c.Underline) + std::to_string(c.SummaryLine));
    grouping->SetHeaderUnderline(c.Underline);
    grouping->SetSummaryLine(c.SummaryLine);
    Paint();
    // Collects a short vertical strip in the middle of the cell, four pixels around its bottom
    // edge or five around its top edge.
    auto edge = [&](int col, int row, bool bottom) {
      const TRect R = Grid->GetCellRect(col, row);
      std::vector<TColor> v;
      const int midX = (R.Left + R.Right) / 2;
      for (int y = bottom ? R.Bottom - 3 : R.Top - 2; y <= (bottom ? R.Bottom : R.Top + 2); ++y)
        v.push_back(PixelAt(midX, y));
      return v;
    };
    // Compares "some pixel found" with the switch itself, so one line checks both that the line is
    // drawn and that it is left out.
    EXPECT_EQ(CountOf(edge(2, 2, true), RGB(clRed)) > 0, c.Underline) << "header row, column 2";
    EXPECT_EQ(CountOf(edge(0, 2, true), RGB(clRed)), 0) << "not in column 0";
    EXPECT_EQ(CountOf(edge(2, 4, false), RGB(clBlue)) > 0, c.SummaryLine) << "summary row, column 2";
    EXPECT_EQ(CountOf(edge(2, 3, true), RGB(clRed)), 0) << "an ordinary row";
  }
}

TEST_F(PaintFixture, SizingLinesVanishWhenDrawnTwice) {
  Paint();
  const std::vector<TColor> before = CellPixels(2, 2);
  const TRect R = Grid->GetCellRect(2, 2);
  // The guide line runs through the middle of the cell, well within the area that CellPixels
  // reads.
  const int x = (R.Left + R.Right) / 2;
  Grid->DrawColSizingLine(x);
  EXPECT_NE(CellPixels(2, 2), before);
  // A second draw at the same place undoes the first, so a guide line can be taken away without
  // painting the cells again. It has to be drawn at exactly the same position.
  Grid->DrawColSizingLine(x);
  EXPECT_EQ(CellPixels(2, 2), before);
  const int y = (R.Top + R.Bottom) / 2;
  Grid->DrawRowSizingLine(y);
  EXPECT_NE(CellPixels(2, 2), before);
  Grid->DrawRowSizingLine(y);
  EXPECT_EQ(CellPixels(2, 2), before);
}

TEST_F(PaintFixture, ModifiedRowsShowAStrip) {
  Grid->ShowModified()->SetEnabled(true);
  Grid->ShowModified()->SetColor(clLime);
  Grid->SetRowModified(3, true);
  Paint();
  // The strip stands near the right edge of the fixed cell in column 0. Row 2 is not modified and
  // serves as the counter-check.
  const TRect R = Grid->GetCellRect(0, 3);
  EXPECT_EQ(PixelAt(R.Right - 3, R.Top + 5), RGB(clLime));
  EXPECT_NE(PixelAt(R.Right - 3, Grid->GetCellRect(0, 2).Top + 5), RGB(clLime));
}

// What the window shows after a setter, without anything else painting.
std::vector<TColor> ShownCell(TPlusStringGrid* g, int c, int r) {
  // Reads the surface of the window instead of the grid's canvas, so a change appears here only
  // once the setter itself has caused a repaint.
  const TRect R = g->GetCellRect(c, r);
  std::vector<TColor> v;
  for (int y = R.Top + 1; y < R.Bottom - 1; ++y)
    for (int x = R.Left + 1; x < R.Right - 1; ++x) v.push_back(guitest::SurfacePixel(g, x, y));
  return v;
}

TEST_F(PaintFixture, LookLinkAndModifiedColourSettersShowAtOnce) {
  // Away from the current cell, which shows in the selection's colours.
  Grid->SetCells(2, 2, "http://www.example.org");
  Grid->ShowModified()->SetEnabled(true);
  Grid->SetRowModified(2, true);
  struct Case {
    const char* what;
    std::function<void()> set;
    int col, row;
  };
  // In this order: the link colour shows only once links are shown.
  const Case cases[] = {
      {"Look", [&] { Grid->SetLook(glXP); }, 1, 0},
      {"URLShow", [&] { Grid->SetURLShow(true); }, 2, 2},
      {"URLColor", [&] { Grid->SetURLColor(clRed); }, 2, 2},
      {"ShowModified.Color", [&] { Grid->ShowModified()->SetColor(clLime); }, 0, 2},
  };
  // Each case takes the cell before the setter, after it and after a full paint. The last two must
  // agree, or the setter would leave a half-updated picture. The settings are not undone between
  // cases, so each one builds on those before it.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::vector<TColor> before = ShownCell(Grid, k.col, k.row);
    k.set();
    const std::vector<TColor> now = ShownCell(Grid, k.col, k.row);
    EXPECT_NE(now, before) << "the change shows";
    Paint();
    EXPECT_EQ(now, ShownCell(Grid, k.col, k.row)) << "as a full paint draws it";
  }
}

TEST_F(PaintFixture, IntegralHeightCutsTheCurrentBoundsToWholeRows) {
  // Without scroll bars nothing but the rows takes up height.
  Grid->SetScrollBars(ssNone);
  Grid->SetBounds(0, 0, 400, 200);
  const int drh = Grid->DefaultRowHeight();
  // If 200 were already a multiple of the row height, nothing would be cut and the test would
  // prove nothing. With a row height of 22, for example, 200 % 22 is 2 and the grid ends up 198
  // high.
  ASSERT_NE(200 % drh, 0);
  Grid->SetIntegralHeight(true);
  EXPECT_EQ(Grid->Height(), 200 - 200 % drh);
}

// ---- cell text

TEST_F(PaintFixture, FloatFormatEventReformatsNumbersOnly) {
  // Stays in force until the test ends; the formatted text is still expected with a decimal point.
  TScopedLocale comma;
  std::vector<std::string> asked;
  std::string fmt = "%.2f";
  Grid->OnGetFloatFormat = [&](TObject*, int, int, bool&, std::string& f) {
    // Only the fact of a call matters, so a fixed mark is stored. The list is emptied before each
    // case.
    asked.push_back("x");
    f = fmt;
  };
  struct Case {
    const char* text;
    const char* format;
    const char* shown;
    bool asked;
  };
  // The event is raised only for text that reads as a number, so "abc" comes back unchanged and
  // the handler is never asked.
  const Case cases[] = {
      {"3.14159", "%.2f", "3.14", true},
      {"42", "%d", "42", true},
      {"abc", "%.2f", "abc", false},
  };
  for (const Case& c : cases) {
    asked.clear();
    fmt = c.format;
    Grid->SetCellText(1, 1, c.text);
    EXPECT_EQ(Grid->GetFormattedCellText({1, 1}), c.shown) << c.text;
    EXPECT_EQ(!asked.empty(), c.asked) << c.text;
  }
}

TEST_F(PaintFixture, AlignmentFromNumbersPropertiesAndEvent) {
  // Cells (1, 1) and (2, 1) hold the same number, but the second has an alignment of its own. This
  // separates the automatic rule from the record's setting.
  Grid->SetAutoNumAlign(true);
  Grid->SetCellText(1, 1, "12.5");
  Grid->SetCellText(2, 1, "12.5");
  Grid->GetCellProperties(2, 1)->SetAlignment(taCenter);
  Grid->SetCellText(3, 1, "text");
  TAlignment h;
  TVAlignment v;
  Grid->GetCellAlignment({1, 1}, h, v);
  EXPECT_EQ(h, taRightJustify);
  EXPECT_EQ(v, vtaTop);
  Grid->GetCellAlignment({2, 1}, h, v);
  EXPECT_EQ(h, taCenter) << "the record's alignment beats the automatic one";
  Grid->GetCellAlignment({3, 1}, h, v);
  EXPECT_EQ(h, taLeftJustify);
  Grid->SetAutoNumAlign(false);
  Grid->GetCellAlignment({1, 1}, h, v);
  EXPECT_EQ(h, taLeftJustify);
  Grid->SetVAlignment(vtaBottom);
  // The event has the last word on the horizontal alignment. It leaves the vertical one alone, so
  // the grid's new bottom setting comes through.
  Grid->OnGetAlignment = [](TObject*, int, int c, TAlignment& ha, TVAlignment&) {
    if (c == 3) ha = taRightJustify;
  };
  Grid->GetCellAlignment({3, 1}, h, v);
  EXPECT_EQ(h, taRightJustify);
  EXPECT_EQ(v, vtaBottom);
}

TEST_F(PaintFixture, PasswordCellShowsOneAsteriskPerCharacter) {
  Grid->SetCellText(1, 2, "abcde");
  // Cells 2 and 3 hold real asterisks as references, five that must match the password cell and
  // four that must not.
  Grid->SetCellText(2, 2, "*****");
  Grid->SetCellText(3, 2, "****");
  // Equal widths are needed because the comparison goes pixel by pixel.
  Grid->SetColWidths(1, 64);
  Grid->SetColWidths(2, 64);
  Grid->SetColWidths(3, 64);
  Grid->OnIsPasswordCell = [](TObject*, int r, int c, bool& p) { p = c == 1 && r == 2; };
  Paint();
  const auto pw = CellPixels(1, 2);
  EXPECT_EQ(pw, CellPixels(2, 2));
  EXPECT_NE(pw, CellPixels(3, 2));
  // Guards against a pass in which both compared cells were simply blank.
  EXPECT_GT(CountOf(pw, RGB(clBlack)), 0);
}

TEST_F(PaintFixture, TextIsDrawnInItsAlignmentAndLines) {
  // High enough for two lines, so the second line is missing only when the grid does not draw it.
  Grid->SetRowHeights(2, 60);
  Grid->SetWordWrap(false);
  Grid->SetCellText(1, 2, "a\r\nb");
  Grid->SetCellText(2, 2, "a");
  Paint();
  EXPECT_EQ(CellPixels(1, 2), CellPixels(2, 2)) << "single line: only the first line shows";
  Grid->SetMultilinecells(true);
  Paint();
  EXPECT_NE(CellPixels(1, 2), CellPixels(2, 2)) << "multi-line cells show both";

  // Right alignment puts the ink into the right half.
  Grid->SetCellText(3, 3, "x");
  Grid->GetCellProperties(3, 3)->SetAlignment(taRightJustify);
  Paint();
  const TRect R = Grid->GetCellRect(3, 3);
  // Counts every pixel that is not white on either side of the cell's middle. The loops stop one
  // pixel short of the right and bottom edges to keep the grid lines out of the count.
  int left = 0, right = 0;
  for (int y = R.Top; y < R.Bottom - 1; ++y)
    for (int x = R.Left; x < R.Right - 1; ++x)
      if (PixelAt(x, y) != RGB(clWhite)) (x < (R.Left + R.Right) / 2 ? left : right)++;
  EXPECT_EQ(left, 0);
  EXPECT_GT(right, 0);
}

TEST_F(PaintFixture, LinksShowWithoutProtocolInTheLinkColour) {
  Grid->SetURLShow(true);
  Grid->SetURLColor(clBlue);
  Grid->SetCellText(1, 1, "http://ab.cd");
  // The reference cell holds the text as it should appear and gets blue and underline as its own
  // font, so the link cell must match it pixel for pixel.
  Grid->SetCellText(2, 1, "ab.cd");
  Grid->GetCellProperties(2, 1)->SetFontColor(clBlue);
  Grid->GetCellProperties(2, 1)->SetFontStyle(TFontStyles{fsUnderline});
  // Moves the selection away from both compared cells, so its colours cannot affect the
  // comparison.
  Grid->SetSelection(TGridRect{3, 3, 3, 3});
  Paint();
  EXPECT_GT(CountOf(CellPixels(1, 1), RGB(clBlue)), 0);
  EXPECT_EQ(CellPixels(1, 1), CellPixels(2, 1));
  Grid->SetURLFull(true);
  Paint();
  EXPECT_NE(CellPixels(1, 1), CellPixels(2, 1));
}

TEST_F(PaintFixture, MeasuringFollowsTheFontMetrics) {
  // Without wrapping, the width follows from the longest line alone.
  Grid->SetWordWrap(false);
  Grid->SetCellText(1, 1, "Hello");
  Grid->SetCellText(2, 1, "ab\r\nabcdef");
  Grid->SetMultilinecells(true);
  TCanvas* c = Grid->Canvas();
  // The canvas must have the grid's font before the test measures, or the expected sizes could
  // come from another font.
  c->Font()->Assign(Grid->Font());
  const int hgh = c->TextHeight("gh");
  const TPoint one = Grid->GetCellTextSize({1, 1}, false);
  EXPECT_EQ(one.X, c->TextWidth("Hello") + 4);
  EXPECT_EQ(one.Y, hgh + 4);
  const TPoint two = Grid->GetCellTextSize({2, 1}, false);
  EXPECT_EQ(two.X, c->TextWidth("abcdef") + 4);
  EXPECT_EQ(two.Y, 2 * hgh + 4);

  // A cell rotated by 90 degrees swaps its sides and gains 12 on each.
  Grid->SetCellGraphic(1, 1, new TCellGraphic());
  Grid->GetCellProperties(1, 1)->CellGraphic()->CellType = ctRotated;
  Grid->GetCellProperties(1, 1)->CellGraphic()->CellAngle = 90;
  const TPoint rot = Grid->GetCellTextSize({1, 1}, false);
  // Continuing with 34 by 17 for the upright text, the rotated cell measures 17 + 12 = 29 wide and
  // 34 + 12 = 46 high.
  EXPECT_EQ(rot.X, one.Y + 12);
  EXPECT_EQ(rot.Y, one.X + 12);
}

}  // namespace

namespace {

// ---- looks

TEST_F(PaintFixture, FixedCellsByLook) {
  Grid->SetLook(glXP);
  Grid->SetFixedGradientStart(clWhite);
  Grid->SetFixedGradientEnd(clBlack);
  Paint();
  const TRect R = Grid->GetCellRect(2, 0);
  const int x = (R.Left + R.Right) / 2;
  EXPECT_EQ(PixelAt(x, R.Top), RGB(clWhite)) << "white top edge";
  // Samples below the white top edge and above the bottom edge. The gradient runs from white to
  // black, so comparing the lowest colour byte is enough to show that it darkens.
  const TColor upper = PixelAt(x, R.Top + 3), lower = PixelAt(x, R.Bottom - 4);
  EXPECT_GT(upper & 0xFF, lower & 0xFF) << "gradient darkens downwards";
  EXPECT_EQ(CellPixel(2, 2), RGB(clWhite)) << "normal cells untouched";

  Grid->SetFlat(true);
  Paint();
  EXPECT_EQ(PixelAt(x, R.Top + 3), RGB(clSilver)) << "flat: only the base fill";
  EXPECT_EQ(PixelAt(x, R.Bottom - 4), RGB(clSilver));

  // The flat setting is taken back first so that the active cell colours are tested on the same
  // look as before.
  Grid->SetFlat(false);
  Grid->SetActiveCellShow(true);
  Grid->SetActiveCellColor(clRed);
  // With clNone as the second colour the header is filled with one plain colour, so a single pixel
  // can be compared with red.
  Grid->SetActiveCellColorTo(clNone);
  Paint();
  EXPECT_EQ(CellPixel(Grid->Col(), 0), RGB(clRed)) << "header of the current column";
  EXPECT_EQ(CellPixel(0, Grid->Row()), RGB(clRed)) << "header of the current row";
  EXPECT_NE(CellPixel(2, 0), RGB(clRed));
}

// Records the cells the grid asks to paint again.
class TRepaintSpy : public TPlusStringGrid {
public:
  using TPlusStringGrid::SelectCell;
  using TPlusStringGrid::TPlusStringGrid;
  std::vector<std::pair<int, int>> Repainted;
  // Notes the request and then passes it on, so the grid still paints as usual while it is being
  // watched.
  void RepaintCell(TGridCell At) override {
    const int ACol = At.Col.Index(), ARow = At.Row.Index();
    Repainted.emplace_back(ACol, ARow);
    TPlusStringGrid::RepaintCell(At);
  }
  // Tells only whether a cell was asked for at least once; repeated requests for the same cell do
  // not matter.
  bool Asked(int ACol, int ARow) const {
    return std::find(Repainted.begin(), Repainted.end(), std::make_pair(ACol, ARow)) != Repainted.end();
  }
};

// With ActiveCellShow a move repaints the headers that mark the old and the
// new position, and those of the old selection's top-left when it lay apart
// from the old cell.
TEST(GridActiveCell, AMoveRepaintsTheHeadersOfTheOldAndNewPositionAndOfTheOldSelection) {
  // This test does not use the paint fixture, so it has to start the GUI itself before it creates
  // a form.
  guitest::EnsureGui();
  TForm form(nullptr);
  form.SetBounds(0, 0, 500, 300);
  auto* g = new TRepaintSpy(&form);
  g->SetParent(&form);
  g->SetColCount(6);
  g->SetRowCount(8);
  g->SetBounds(0, 0, 450, 250);
  TGridOptions o = g->Options();
  // Range selection is switched on because two of the cases select a block of several cells.
  g->SetOptions(o.Include(goRangeSelect));
  g->SetActiveCellShow(true);
  struct Case {
    const char* Name;
    TGridRect Selection;  // the current cell is its bottom-right
    std::vector<std::pair<int, int>> Asked, NotAsked;
  };
  // The block from (1, 2) to (3, 3) adds the headers of row 2 and column 1 to the list. The block
  // from (1, 3) shares the current cell's row, and there the header of column 1 is not repainted.
  const Case cases[] = {
      {"one cell", TGridRect{3, 3, 3, 3}, {{0, 3}, {3, 0}, {0, 5}, {4, 0}}, {{0, 1}, {1, 0}}},
      {"a block above and left", TGridRect{1, 2, 3, 3}, {{0, 3}, {3, 0}, {0, 5}, {4, 0}, {0, 2}, {1, 0}}, {}},
      {"a block in the same row", TGridRect{1, 3, 3, 3}, {{0, 3}, {3, 0}}, {{1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    g->SetSelection(c.Selection);
    // Cleared after the selection is set, so the list holds only what the move to column 4, row 5
    // asks for.
    g->Repainted.clear();
    g->SelectCell({4, 5});
    for (const auto& [col, row] : c.Asked) EXPECT_TRUE(g->Asked(col, row)) << col << "," << row;
    for (const auto& [col, row] : c.NotAsked) EXPECT_FALSE(g->Asked(col, row)) << col << "," << row;
  }
}

TEST_F(PaintFixture, StyleSchemesSetTheirColours) {
  // A colour of its own choice, to show that style 8 leaves the grid lines alone while style 4
  // below replaces them.
  Grid->SetGridLineColor(0x123456);
  Grid->ApplyStyleScheme(8);
  EXPECT_EQ(Grid->FixedGradientStart(), 0xFFFFFF);
  EXPECT_EQ(Grid->GridLineColor(), 0x123456);
  Grid->ApplyStyleScheme(4);
  EXPECT_EQ(Grid->FixedGradientStart(), 0xFBF9F6);
  EXPECT_EQ(Grid->FixedGradientEnd(), 0xE8DBD2);
  EXPECT_EQ(Grid->ActiveCellColorTo(), 0x5EC1F1);
  EXPECT_EQ(Grid->GridLineColor(), 0xE5D7D0);
  EXPECT_EQ(Grid->SelectionColor(), 0x5EC1F1);
  EXPECT_EQ(Grid->ControlLook()->FixedGradientFrom(), 0xFBF9F6);
  EXPECT_EQ(Grid->SearchFooter()->Color(), 0xFFEFE3) << "the search footer follows the style";
  EXPECT_EQ(Grid->SearchFooter()->ColorTo(), 0xFFD2AF);
  // Depends on style 4 having run just before: the selection colour checked below is the one style
  // 4 set, while the gradient of the control look goes back to clNone.
  Grid->ApplyStyleScheme(3);
  EXPECT_EQ(Grid->SearchFooter()->ColorTo(), 0xD8D5D4);
  EXPECT_EQ(Grid->ControlLook()->FixedGradientFrom(), clNone);
  EXPECT_EQ(Grid->SelectionColor(), 0x5EC1F1) << "style 3 keeps the selection colour";
  // Theme schemes are numbered separately from style schemes, yet they write to the same
  // properties, so each call replaces what the one before it left there.
  Grid->ApplyThemeScheme(2);
  EXPECT_EQ(Grid->FixedGradientStart(), 0xCFF0EA);
  EXPECT_EQ(Grid->ActiveCellColor(), 0x94E6FB);
  EXPECT_EQ(Grid->SearchFooter()->Color(), 0xCFF0EA);
  EXPECT_EQ(Grid->SearchFooter()->ColorTo(), 0x8CC0B1);
  Grid->ApplyThemeScheme(0);
  EXPECT_EQ(Grid->ActiveCellColorTo(), 0xFFD9B3);
  EXPECT_EQ(Grid->SearchFooter()->Color(), clWhite);
  EXPECT_EQ(Grid->SearchFooter()->ColorTo(), 0xFFD9B3);
  EXPECT_EQ(Grid->FixedGradientEnd(), clBtnFace);
}

TEST_F(PaintFixture, CheckBoxesByControlStyle) {
  TBitmap bmp;
  bmp.SetSize(20, 20);
  TCanvas* c = bmp.Canvas();
  auto draw = [&](bool checked, bool enabled) {
    // The bitmap is reused, so it is wiped to white before each drawing; otherwise remains of the
    // last check box would spoil the comparison.
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 20, 20));
    Grid->DrawCellCheckBox(c, Rect(0, 0, 15, 15), checked, enabled);
    std::vector<TColor> px;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) px.push_back(c->Pixels(x, y));
    return px;
  };
  // The lambda is called on the spot, so this holds the pixels of an empty white bitmap and not a
  // function.
  const auto blank = [&] {
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 20, 20));
    std::vector<TColor> px;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) px.push_back(c->Pixels(x, y));
    return px;
  }();
  TControlLook* look = Grid->ControlLook();
  for (TGridControlStyle s : {csWinXP, csQRB, csClassic, csFlat, csPelmark}) {
    look->SetControlStyle(s);
    const auto on = draw(true, true), off = draw(false, true), onDisabled = draw(true, false);
    EXPECT_NE(on, blank) << s;
    EXPECT_NE(on, off) << s;
    EXPECT_NE(on, onDisabled) << s;
    look->SetCheckAlwaysActive(true);
    // With the option on, a disabled box must match the enabled one exactly. It is switched off
    // again at the end of the pass, because the next style needs a disabled box that looks
    // different.
    EXPECT_EQ(draw(true, false), on) << "always active: drawn enabled, style " << s;
    look->SetCheckAlwaysActive(false);
  }
  // No glyph bitmaps have been assigned at this point, so this style has nothing to draw.
  look->SetControlStyle(csGlyph);
  EXPECT_EQ(draw(true, true), blank) << "empty glyphs draw nothing";
  // Runs only where the grid is not themed, because with a visual style the themed box would be
  // drawn.
  if (!Grid->IsThemed()) {
    look->SetControlStyle(csTheme);
    EXPECT_EQ(draw(true, true), blank) << "no visual style: nothing";
  }
}

}  // namespace

namespace {

int FakeThemeActive() { return 1; }
// A global, since the fakes are plain functions without captures; the test changes it to make the
// fake theme report another colour name.
const char16_t* gThemeColour = u"HomeStead";
// Fills in only the colour name, including the closing zero, and returns 0 for success. The other
// two text buffers are left untouched.
int FakeThemeName(char16_t*, int, char16_t* color, int, char16_t*, int) {
  int i = 0;
  for (; gThemeColour[i]; ++i) color[i] = gThemeColour[i];
  color[i] = 0;
  return 0;
}
// Any handle other than null counts as an open theme. The value 1 is never followed as a pointer
// by these fakes.
HTHEME FakeOpenTheme(HWND, const char16_t*) { return reinterpret_cast<HTHEME>(1); }
int FakeCloseTheme(HTHEME) { return 0; }
int FakeDrawTheme(HTHEME, TCanvas*, int, int, const TRect*, const TRect*) { return 0; }

TEST_F(PaintFixture, ThemeSchemeFollowsTheColourName) {
  // Binding asks for each function by name. The fakes answer for five names and give null for any
  // other.
  EXPECT_TRUE(BindXPVS([](const std::string& n) -> void* {
    if (n == "OpenThemeData") return reinterpret_cast<void*>(&FakeOpenTheme);
    if (n == "CloseThemeData") return reinterpret_cast<void*>(&FakeCloseTheme);
    if (n == "DrawThemeBackground") return reinterpret_cast<void*>(&FakeDrawTheme);
    if (n == "IsThemeActive") return reinterpret_cast<void*>(&FakeThemeActive);
    if (n == "GetCurrentThemeName") return reinterpret_cast<void*>(&FakeThemeName);
    return nullptr;
  }));
  struct Case {
    const char16_t* colour;
    int scheme;
  };
  // Three colour names have a scheme of their own, and an unknown name falls back to scheme 0.
  const Case cases[] = {{u"NormalColor", 1}, {u"HomeStead", 2}, {u"Metallic", 3}, {u"Other", 0}};
  for (const Case& c : cases) {
    gThemeColour = c.colour;
    EXPECT_EQ(Grid->GetThemeScheme(), c.scheme);
  }
  gThemeColour = u"Metallic";
  // Switching this on applies the scheme at once; with the name "Metallic" that is scheme 3, whose
  // gradient colours are checked here.
  Grid->SetAutoThemeAdapt(true);
  EXPECT_EQ(Grid->FixedGradientStart(), 0xECE2E1);
  EXPECT_EQ(Grid->FixedGradientEnd(), 0xB39698);
  // The theme functions are bound for the whole program, so the fakes have to be released and the
  // regular binding set up again before other tests run.
  DoneXPVS();
  InitXPVS();
}

TEST_F(PaintFixture, RadioGroupMarksTheSelectedOption) {
  TBitmap bmp;
  bmp.SetSize(120, 60);
  TCanvas* c = bmp.Canvas();
  TStringList options;
  options.Add("one");
  options.Add("two");
  // Matches the second option, so that index -1, which looks the selection up by cell text, must
  // draw the same picture as index 1.
  Grid->SetCellText(1, 1, "two");
  auto draw = [&](int selected, bool horizontal, bool disabled) {
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 120, 60));
    c->Font()->Assign(Grid->Font());
    Grid->DrawRadioGroup(c, Rect(0, 0, 120, 60), 1, 1, false, &options, disabled, horizontal, selected, 2);
    std::vector<TColor> px;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 120; ++x) px.push_back(c->Pixels(x, y));
    return px;
  };
  for (TGridControlStyle s : {csWinXP, csClassic, csPelmark}) {
    Grid->ControlLook()->SetControlStyle(s);
    for (bool horizontal : {false, true}) {
      const auto first = draw(0, horizontal, false), second = draw(1, horizontal, false);
      EXPECT_NE(first, second) << s;
      EXPECT_EQ(draw(-1, horizontal, false), second) << "index -1: the option matching the cell text, style " << s;
      // The disabled look is not compared for csPelmark; only the selection checks above cover
      // that style.
      if (s != csPelmark) {
        EXPECT_NE(draw(1, horizontal, true), second) << "disabled look, style " << s;
        Grid->ControlLook()->SetRadioAlwaysActive(true);
        EXPECT_EQ(draw(1, horizontal, true), second) << "always active, style " << s;
        // Reset here so that the next layout or style starts with disabled buttons that look
        // disabled.
        Grid->ControlLook()->SetRadioAlwaysActive(false);
      }
    }
  }
}

// Without a theme library the desktop's widget style draws the themed
// parts: a themed check box and radio button differ from the classic ones
// and show their state; a themed list-view header differs from the flat one.
TEST_F(PaintFixture, ThemedControlsAreDrawnByTheDesktopStyle) {
  // Renews the binding before a grid is created, so that no earlier state of the theme functions
  // carries over.
  DoneXPVS();
  InitXPVS();
  ASSERT_TRUE(ThemesActive());
  // The style is fixed when the grid is made.
  auto* G = new TPlusStringGrid(Form);
  G->SetParent(Form);
  G->SetBounds(0, 0, 300, 120);
  ASSERT_TRUE(G->IsThemed());
  TBitmap bmp;
  bmp.SetSize(40, 20);
  TCanvas* c = bmp.Canvas();
  auto pixels = [&] {
    std::vector<TColor> px;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) px.push_back(c->Pixels(x, y));
    return px;
  };
  auto clear = [&] {
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 40, 20));
  };
  // An untouched bitmap as reference, so that each part can be shown to draw something at all.
  clear();
  const auto blank = pixels();
  auto check = [&](TGridControlStyle style, bool checked, bool enabled) {
    G->ControlLook()->SetControlStyle(style);
    clear();
    G->DrawCellCheckBox(c, Rect(0, 0, 15, 15), checked, enabled);
    return pixels();
  };
  TStringList options;
  options.Add("");
  auto radio = [&](TGridControlStyle style, bool on, bool disabled) {
    G->ControlLook()->SetControlStyle(style);
    clear();
    // Index -1 would choose the option by the cell's text, so -2 is used to leave the button
    // unmarked.
    G->DrawRadioGroup(c, Rect(0, 0, 40, 20), 1, 1, false, &options, disabled, true, on ? 0 : -2, 1);
    return pixels();
  };
  using TDraw = std::function<std::vector<TColor>(TGridControlStyle, bool, bool)>;
  // Both parts go through the same checks: each state must leave ink, marked and unmarked must
  // differ, and neither may look like the classic drawing.
  for (const auto& [name, draw] : {std::pair<const char*, TDraw>{"check box", check}, {"radio button", radio}}) {
    const auto on = draw(csTheme, true, true), off = draw(csTheme, false, true);
    EXPECT_NE(on, blank) << name;
    EXPECT_NE(off, blank) << name;
    EXPECT_NE(on, off) << name;
    EXPECT_NE(draw(csTheme, true, false), on) << name << " disabled";
    EXPECT_NE(on, draw(csClassic, true, true)) << name;
    EXPECT_NE(off, draw(csClassic, false, true)) << name;
  }
  // The themed check box follows the cell's state inside a painted grid.
  auto cellPixels = [](TPlusStringGrid* Grid, int Col, int Row) {
    // Paints first and reads afterwards, so each call shows the grid's present state. The last row
    // and column of pixels are left out because the grid lines run there.
    Grid->Repaint();
    const TRect r = Grid->GetCellRect(Col, Row);
    std::vector<TColor> px;
    for (int y = r.Top; y < r.Bottom - 1; ++y)
      for (int x = r.Left; x < r.Right - 1; ++x) px.push_back(Grid->Canvas()->Pixels(x, y));
    return px;
  };
  G->ControlLook()->SetControlStyle(csTheme);
  G->AddCellCheckBox({1, 1}, true, false);
  const auto checkedCell = cellPixels(G, 1, 1);
  // Only the check state changes between the two pictures, so any difference comes from the themed
  // box following the cell.
  G->SetCellCheckState({1, 1}, false);
  EXPECT_NE(cellPixels(G, 1, 1), checkedCell);
  // A list-view header cell: the style's header item, not the flat one.
  DoneXPVS();
  // Made while the theme binding is released, so this grid stays classic even though the binding
  // is set up again on the next line. Creating it after InitXPVS would give a second themed grid
  // and nothing to compare.
  auto* Classic = new TPlusStringGrid(Form);
  InitXPVS();
  Classic->SetParent(Form);
  Classic->SetBounds(0, 0, 300, 120);
  ASSERT_FALSE(Classic->IsThemed());
  G->SetLook(glListView);
  Classic->SetLook(glListView);
  EXPECT_NE(cellPixels(G, 1, 0), cellPixels(Classic, 1, 0));
}

}  // namespace

namespace {

TEST_F(PaintFixture, PushButtonKeepsItsOffsetAndShowsItsState) {
  TBitmap bmp;
  bmp.SetSize(80, 30);
  TCanvas* c = bmp.Canvas();
  TCellGraphic g;
  g.CellType = ctButton;
  g.CellText = "Go";
  auto draw = [&] {
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 80, 30));
    c->Font()->Assign(Grid->Font());
    // The first rectangle is the whole cell and the second the button inside it, which leaves a
    // margin of 10 pixels at the sides and 4 above and below.
    Grid->DrawCellButton(c, Rect(0, 0, 80, 30), Rect(10, 4, 70, 26), &g, {1, 1});
    std::vector<TColor> px;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 80; ++x) px.push_back(c->Pixels(x, y));
    return px;
  };
  const auto up = draw();
  // Drawing stores the button's left and top offset in the graphic, packed as left + top * 65536,
  // here 10 + 262144 = 262154.
  EXPECT_EQ(static_cast<int>(g.CellValue), 10 + 4 * 65536);
  EXPECT_EQ(c->Pixels(5, 15), RGB(clWhite)) << "nothing outside the button";
  EXPECT_GT(CountOf(up, RGB(clBtnFace)), 0);
  // CellBoolean holds the pressed state of a button; only this field changes between the two
  // drawings.
  g.CellBoolean = true;
  EXPECT_NE(draw(), up) << "pressed looks different";
}

}  // namespace

namespace {

TEST_F(PaintFixture, NewRecordsStartFromTheResolvedFormat) {
  // Asking for the properties of a cell that has none creates a record, and the record starts from
  // the colours and font that the cell shows at that moment.
  EXPECT_EQ(Grid->GetCellProperties(2, 0)->BrushColor(), clSilver) << "fixed cell: fixed colour";
  EXPECT_EQ(Grid->GetCellProperties(2, 0)->FontName(), Grid->FixedFont()->Name());
  EXPECT_EQ(Grid->GetCellProperties(2, 2)->BrushColor(), clWhite);
  Grid->Bands()->SetPrimaryColor(clLime);
  Grid->Bands()->SetActive(true);
  // Starting from clNone matters: a brush colour copied into the record would count as the cell's
  // own colour and would beat the bands from then on.
  EXPECT_EQ(Grid->GetCellProperties(2, 3)->BrushColor(), clNone) << "under bands: no own colour";
  // Gives the record a real setting of its own, to show that a font colour does not stop the band
  // from filling the background.
  Grid->GetCellProperties(2, 3)->SetFontColor(clRed);
  Paint();
  EXPECT_EQ(CellPixel(2, 3), RGB(clLime)) << "a record made under bands still shows the band";
}

}  // namespace

namespace {

TEST_F(PaintFixture, NodeRowTextStartsAfterTheNodeBox) {
  auto firstInk = [&](int c, int r) {
    const TRect R = Grid->GetCellRect(c, r);
    // Goes through the cell column by column from the left, so the first hit is the leftmost black
    // pixel. The result is relative to the cell's left edge, and -1 means no ink was found.
    for (int x = R.Left; x < R.Right - 1; ++x)
      for (int y = R.Top + 1; y < R.Bottom - 1; ++y)
        if (PixelAt(x, y) == RGB(clBlack)) return x - R.Left;
    return -1;
  };
  Grid->SetColWidths(0, 120);
  // Column 0 is a fixed column and uses the fixed font, so that is the font that must be pure
  // black for the search to find it.
  Grid->FixedFont()->SetColor(clBlack);
  Grid->SetCellText(0, 2, "x");
  Grid->SetCellText(0, 3, "x");
  TCellGraphic* node = Grid->CreateCellGraphic({0, 3});
  node->CellType = ctNode;
  node->CellHAlign = haBeforeText;
  Grid->GetCellProperties(0, 3)->SetNodeLevel(2);
  // The node box itself in grey, so the first black ink is the text's.
  Grid->CellNode()->SetNodeType(cnFlat);
  Grid->CellNode()->SetNodeColor(clGray);
  Paint();
  const int plain = firstInk(0, 2);
  // Without ink in the plain cell the offset would be -1 and the sum below would mean nothing.
  ASSERT_GE(plain, 0);
  // The text moves right by 12 pixels for each of the two levels plus 4, which is 28 pixels from
  // where the plain row starts.
  EXPECT_EQ(firstInk(0, 3), plain + 2 * 12 + 4);
}

}  // namespace

namespace {

// ---- sort indicator: the outlined triangle by direction, where each
// alignment and text kind puts it, the cells that never carry one, the
// numbered marks of an indexed sort and the user's glyphs

class SortIndicatorFixture : public PaintFixture {
protected:
  void SetUp() override {
    PaintFixture::SetUp();
    Grid->SetRowCount(5);
    // Wide enough for four columns of 100 pixels, so no header cell that the tests read is cut
    // off.
    Grid->SetBounds(0, 0, 440, 220);
    for (int c = 0; c < 4; ++c) Grid->SetColWidths(c, 100);
    Grid->SetRowHeights(0, 40);
    // The handler reads HAlign and VAlign while the grid paints, so a test can change them and
    // simply paint again. Rows below the header keep their own alignment.
    Grid->OnGetAlignment = [this](TObject*, int r, int, TAlignment& h, TVAlignment& v) {
      if (r != 0) return;
      h = HAlign;
      v = VAlign;
    };
  }
  // Changes only the sort settings and sorts no rows, so the caller has to paint before looking
  // for the mark.
  void SortOn(int ACol, TSortDirection Dir) {
    Grid->Sorting().SortSettings()->SetColumn(ACol);
    Grid->Sorting().SortSettings()->SetDirection(Dir);
    Grid->Sorting().SortSettings()->SetShow(true);
  }
  // The right and bottom edges are not included. It takes any canvas, so a scratch bitmap can be
  // compared with the grid.
  std::vector<TColor> Region(TCanvas* c, const TRect& r) {
    std::vector<TColor> v;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) v.push_back(c->Pixels(x, y));
    return v;
  }
  // A header cell inside its one-pixel frame: where its text and mark go.
  TRect Inner(int ACol, int ARow) {
    const TRect r = Grid->CellRect(ACol, ARow);
    return Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  int HeaderTextWidth(const std::string& s) {
    // Measures on a bitmap of its own, so the font of the grid's canvas stays as it is.
    TBitmap bmp;
    bmp.SetSize(10, 10);
    bmp.Canvas()->Font()->Assign(Grid->FixedFont());
    return bmp.Canvas()->TextWidth(s);
  }
  // The outline of the triangle centred at (x, y): white on its lit sides,
  // grey on the shaded ones, the fixed colour inside.
  void ExpectOutline(int x, int y, TSortDirection Dir, const std::string& What) {
    const TColor white = RGB(clWhite), grey = RGB(clGray);
    // The triangle reaches 4 pixels above and below its centre, and its sides are tested 2 pixels
    // to the left and right. Ascending has the apex on top and descending has it at the bottom,
    // which swaps base and apex.
    if (Dir == sdAscending) {
      EXPECT_EQ(PixelAt(x, y + 4), white) << What << ": base";
      EXPECT_EQ(PixelAt(x + 2, y), white) << What << ": right side";
      EXPECT_EQ(PixelAt(x - 2, y), grey) << What << ": left side";
      EXPECT_EQ(PixelAt(x, y - 4), grey) << What << ": apex";
    } else {
      EXPECT_EQ(PixelAt(x, y - 4), grey) << What << ": top";
      EXPECT_EQ(PixelAt(x + 2, y), white) << What << ": right side";
      EXPECT_EQ(PixelAt(x - 2, y), grey) << What << ": left side";
      EXPECT_EQ(PixelAt(x, y + 4), grey) << What << ": apex";
    }
    // One pixel from the centre towards the wide end, where the triangle is broad enough for the
    // point to lie clear of the outline.
    EXPECT_EQ(PixelAt(x, y + (Dir == sdAscending ? 1 : -1)), RGB(clSilver)) << What << ": inside";
  }
  TAlignment HAlign = taLeftJustify;
  TVAlignment VAlign = vtaTop;
};

// Where the mark lands by alignment and text kind: left of right-aligned
// text, right of left-aligned text, at the left edge of centred text, at the
// right edge of HTML and wide text; y by the vertical alignment.
TEST_F(SortIndicatorFixture, TrianglePlacedByAlignmentAndTextKind) {
  struct Case {
    const char* Name;
    std::string Text;
    TAlignment H;
    TVAlignment V;
    TSortDirection Dir;
  };
  const std::string wide = EncodeWideCellText(u"Wide");
  const std::vector<Case> cases = {
      {"left, top, ascending", "Atom", taLeftJustify, vtaTop, sdAscending},
      {"left, top, descending", "Atom", taLeftJustify, vtaTop, sdDescending},
      {"left, empty text", "", taLeftJustify, vtaTop, sdAscending},
      {"right, centre", "Atom", taRightJustify, vtaCenter, sdDescending},
      {"centre, bottom", "Atom", taCenter, vtaBottom, sdAscending},
      {"html", "<b>Atom</b>", taLeftJustify, vtaCenter, sdDescending},
      {"wide text", wide, taLeftJustify, vtaBottom, sdAscending},
  };
  for (const Case& k : cases) {
    Grid->SetCells(2, 0, k.Text);
    HAlign = k.H;
    VAlign = k.V;
    SortOn(2, k.Dir);
    Paint();
    const TRect R = Inner(2, 0);
    // The text may take all but 16 pixels of the inner width, which keeps room for the mark. With
    // an inner width of 98 the limit is 82.
    const int w = std::min(R.Width() - 16, HeaderTextWidth(k.Text));
    // For left-aligned text the mark's centre lies 10 pixels after the text: a text 24 wide puts
    // it at R.Left + 34, and an empty text at R.Left + 10.
    int x = R.Left + w + 10;
    if (k.H == taRightJustify) x = R.Right - w - 10;
    if (k.H == taCenter) x = R.Left + 8;
    // For HTML and wide text the place is fixed near the right edge whatever the alignment, so
    // these two lines come last and replace the value worked out above.
    if (k.Text.rfind("<b>", 0) == 0) x = R.Right - 10;
    if (k.Text == wide) x = R.Right - 9;
    int y = R.Top + 8;
    if (k.V == vtaCenter) y = R.Top + R.Height() / 2;
    if (k.V == vtaBottom) y = R.Bottom - 8;
    ExpectOutline(x, y, k.Dir, k.Name);
  }
}

// Cells that carry no mark paint exactly as without sorting shown.
TEST_F(SortIndicatorFixture, NoMarkOutsideTheSortedHeader) {
  struct Case {
    const char* Name;
    std::function<void()> Setup;
    int Col;
    bool Drawn;
  };
  // Each setup changes one condition against the plain sorted column. A fixed column needs both
  // the column number and the FixedCols permission, and a column that is second in the sort list
  // gets no mark while the numbers are off.
  const std::vector<Case> cases = {
      {"sorted column", [] {}, 2, true},
      {"Show off", [this] { Grid->Sorting().SortSettings()->SetShow(false); }, 2, false},
      {"two rows", [this] { Grid->SetRowCount(2); }, 2, false},
      {"another column", [this] { Grid->Sorting().SortSettings()->SetColumn(1); }, 2, false},
      {"sort row is not this row",
       [this] {
         // With two header rows the mark belongs to row 1, so row 0, the one being watched, must
         // stay unchanged.
         Grid->SetFixedRows(2);
         Grid->Sorting().SortSettings()->SetRow(1);
       },
       2, false},
      {"fixed column", [this] { Grid->Sorting().SortSettings()->SetColumn(0); }, 0, false},
      {"fixed column allowed",
       [this] {
         Grid->Sorting().SortSettings()->SetColumn(0);
         Grid->Sorting().SortSettings()->SetFixedCols(true);
       },
       0, true},
      {"second of the sort list without numbers",
       [this] {
         Grid->Sorting().SortIndexes()->AddIndex(1, true);
         Grid->Sorting().SortIndexes()->AddIndex(2, true);
       },
       2, false},
  };
  for (const Case& k : cases) {
    // A fresh grid for each case.
    TearDown();
    // The setups change row counts and sort settings for good, so a new grid keeps one case from
    // affecting the next. The lambdas reach the grid through the fixture and therefore see the new
    // one.
    SetUp();
    const TRect R = Inner(k.Col, 0);
    Paint();
    const std::vector<TColor> plain = Region(Grid->Canvas(), R);
    // Sorting is switched on before the setup runs, so that a setup can take back a part of it,
    // such as Show or the column.
    SortOn(k.Col == 0 ? 0 : 2, sdAscending);
    k.Setup();
    Paint();
    const TRect now = Inner(k.Col, 0);
    // The two pictures can be compared only if the setup has not moved the header cell.
    ASSERT_EQ(now.Left, R.Left) << k.Name;
    const bool changed = Region(Grid->Canvas(), R) != plain;
    EXPECT_EQ(changed, k.Drawn) << k.Name;
    if (k.Drawn) ExpectOutline(R.Left + 10, R.Top + 8, sdAscending, k.Name);
  }
}

// A left-aligned header text too long for its cell stops short of the mark.
TEST_F(SortIndicatorFixture, LongLeftTextLeavesRoomForTheMark) {
  Grid->SetCells(2, 0, std::string(30, 'W'));
  SortOn(2, sdAscending);
  Paint();
  const TRect R = Inner(2, 0);
  int rightmostInk = -1;
  for (int x = R.Left; x < R.Right; ++x)
    for (int y = R.Top; y < R.Bottom; ++y)
      if (PixelAt(x, y) == RGB(clBlack)) rightmostInk = std::max(rightmostInk, x);
  // The text must really be there up to the limit; a grid that dropped it altogether would pass
  // the next check as well.
  EXPECT_GT(rightmostInk, R.Left + 40);
  EXPECT_LT(rightmostInk, R.Right - 2 - 14);
  // Follows from the placing rule: the text is cut at the inner width minus 16, and the mark's
  // centre comes 10 pixels later, so it stands 6 pixels before the right edge.
  ExpectOutline(R.Right - 6, R.Top + 8, sdAscending, "mark at the right end");
}

// With IndexShow every column of the sort list shows a filled triangle in
// IndexColor pointing its way and its place in the list.
TEST_F(SortIndicatorFixture, IndexedSortNumbersEachColumn) {
  Grid->Sorting().SortIndexes()->AddIndex(1, true);
  // The second argument is the direction: column 1 sorts ascending and column 2 descending, and
  // their order in the list gives them the numbers 1 and 2.
  Grid->Sorting().SortIndexes()->AddIndex(2, false);
  Grid->Sorting().SortSettings()->SetIndexShow(true);
  Grid->Sorting().SortSettings()->SetIndexColor(clYellow);
  SortOn(1, sdAscending);
  Paint();
  const TColor fill = RGB(clYellow);
  // The digit on the fill colour, as the number should look.
  auto digit = [&](int x, int y, const std::string& n, int textY) {
    TBitmap bmp;
    bmp.SetSize(40, 40);
    TCanvas* c = bmp.Canvas();
    c->Brush()->SetColor(clYellow);
    c->FillRect(Rect(0, 0, 40, 40));
    c->Font()->Assign(Grid->FixedFont());
    c->Font()->SetColor(clBlack);
    c->Font()->SetSize(6);
    // A transparent background keeps the fill colour behind the digit, so every pixel that differs
    // from the fill is ink.
    c->SetBkMode(TRANSPARENT);
    c->TextOut(20 - 2, 20 + textY, n);
    // Every ink pixel of the digit in place, and no other black near it
    // (the triangle's outline is the fixed cells' grey).
    const std::vector<TColor> want = Region(c, Rect(20 - 4, 20 - 6, 20 + 6, 20 + 9));
    const std::vector<TColor> got = Region(Grid->Canvas(), Rect(x - 4, y - 6, x + 6, y + 9));
    int ink = 0, black = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      // Only ink is compared, because around the digit the grid shows the triangle's edges where
      // the scratch bitmap has plain fill.
      if (want[i] == fill) continue;
      ++ink;
      EXPECT_EQ(got[i], want[i]) << "number " << n << " pixel " << i;
    }
    for (TColor p : got) black += p == RGB(clBlack);
    EXPECT_GT(ink, 0) << "number " << n;
    // As many black pixels as ink pixels means that the digit stands alone, with no second number
    // or shifted copy in the area.
    EXPECT_EQ(black, ink) << "number " << n;
  };
  const TRect R1 = Inner(1, 0), R2 = Inner(2, 0);
  // Ascending: the triangle points up.
  const int x1 = R1.Left + 10, y1 = R1.Top + 8;
  // Filled at both ends of the wide base below the centre, but not at the same distance beside the
  // narrow top, which proves that it points up.
  EXPECT_EQ(PixelAt(x1 - 4, y1 + 6), fill);
  EXPECT_EQ(PixelAt(x1 + 4, y1 + 6), fill);
  EXPECT_NE(PixelAt(x1 - 4, y1 - 2), fill) << "outside the apex";
  digit(x1, y1, "1", -2);
  // Descending: the triangle points down.
  const int x2 = R2.Left + 10, y2 = R2.Top + 8;
  EXPECT_EQ(PixelAt(x2 - 5, y2 - 3), fill);
  EXPECT_EQ(PixelAt(x2, y2 + 5), fill);
  EXPECT_NE(PixelAt(x2 - 5, y2 + 5), fill) << "outside the apex";
  // The number sits two pixels higher than in the other triangle, at -4 instead of -2, because
  // this one is wide at the top.
  digit(x2, y2, "2", -4);
  // A column outside the list shows nothing.
  EXPECT_EQ(PixelAt(Inner(3, 0).Left + 10, y2), RGB(clSilver));
}

// Both glyphs set: the one of the direction replaces the triangle, drawn
// transparent with its top-left at (x - 4, y - 4).
TEST_F(SortIndicatorFixture, GlyphsReplaceTheTriangle) {
  auto glyph = [](TColor Mark) {
    auto b = std::make_unique<TBitmap>();
    b->SetSize(9, 9);
    // Fuchsia fills the whole 9 by 9 glyph and stands for the transparent part; the 3 by 3 square
    // in the middle carries the colour that tells the two glyphs apart.
    b->Canvas()->Brush()->SetColor(clFuchsia);
    b->Canvas()->FillRect(Rect(0, 0, 9, 9));
    b->Canvas()->Brush()->SetColor(Mark);
    b->Canvas()->FillRect(Rect(3, 3, 6, 6));
    return b;
  };
  // Both bitmaps belong to the test and live until it ends, since the sort settings are given
  // plain pointers to them.
  const auto up = glyph(clRed), down = glyph(clBlue);
  Grid->Sorting().SortSettings()->SetUpGlyph(up.get());
  // One glyph alone keeps the triangle; the second one brings both in.
  for (bool both : {false, true}) {
    if (both) Grid->Sorting().SortSettings()->SetDownGlyph(down.get());
    for (TSortDirection dir : {sdAscending, sdDescending}) {
      SortOn(2, dir);
      Paint();
      const TRect R = Inner(2, 0);
      const int x = R.Left + 10, y = R.Top + 8;
      if (!both) {
        ExpectOutline(x, y, dir, "one glyph only: the triangle");
        continue;
      }
      // With its top-left at (x - 4, y - 4), the glyph's pixel (4, 4) falls on (x, y), which is
      // inside the coloured square from 3 to 5.
      EXPECT_EQ(PixelAt(x, y), RGB(dir == sdAscending ? clRed : clBlue));
      EXPECT_EQ(PixelAt(x - 4, y - 4), RGB(clSilver)) << "transparent corner";
      // This is the glyph's pixel (4, 8), a transparent one. A triangle would have its base or
      // apex here in white or grey, so silver proves that none was drawn.
      EXPECT_EQ(PixelAt(x, y + 4), RGB(clSilver)) << "no triangle under the glyph";
    }
  }
}

}  // namespace
