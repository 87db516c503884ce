// Looks of the string grid around its cells: the flat window border, the
// red underline of a cell's error range, embedded buttons held down,
// right-to-left grids, the vertical alignment setter and the published
// names a form description stores.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/plusgrid.h"
#include "grid/plusgrid_sort.h"
#include "grid/support/cell_checker.h"
#include "grid/support/visual_styles.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/exchange/streaming.h"
#include "support/gui/guitest.h"

namespace {

using guitest::Key;
using guitest::ProcessEvents;

// Judges the grid's drawing by pixels: a test sets a property, repaints, and reads colours back
// from the canvas, either singly or as all the pixels of a cell to compare with an earlier state.
// The desktop style is shared by the whole program, so SetUp notes whether it was active and
// TearDown puts it back. Tests that depend on the border first choose the style and then make a
// new grid, in that order, because a grid takes its style when it is made. The later tests check
// hooks and the stored form description instead of pixels.
class LooksFixture : public ::testing::Test {
protected:
  void SetUp() override {
    Themes = ThemesActive();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 500, 300);
    // The aqua form, white cells and silver headings differ from the grey of the border and the
    // red of the underline, so a pixel's colour tells what was painted there.
    Form->SetColor(clAqua);
    Grid = MakeGrid();
  }
  void TearDown() override {
    delete Form;
    ProcessEvents();
    // Other tests expect the desktop style as they found it.
    if (ThemesActive() != Themes) {
      DoneXPVS();
      if (Themes) InitXPVS();
    }
  }
  // Grids made now draw classic or through the desktop style.
  static void UseThemes(bool On) {
    // Switching off first gives InitXPVS the same starting point whichever style was active
    // before.
    DoneXPVS();
    if (On) InitXPVS();
  }
  bool Themes = false;
  // The form owns the grid that is returned, so a test may simply leave it behind. Without scroll
  // bars the whole width and height are free for cells and border.
  TPlusStringGrid* MakeGrid() {
    auto* g = new TPlusStringGrid(Form);
    g->SetParent(Form);
    g->SetScrollBars(ssNone);
    g->SetColCount(4);
    g->SetRowCount(6);
    g->SetDefaultColWidth(90);
    g->SetBounds(0, 0, 400, 200);
    g->SetColor(clWhite);
    g->SetFixedColor(clSilver);
    g->SetLook(glStandard);
    return g;
  }
  TColor Pixel(int x, int y) { return Grid->Canvas()->Pixels(x, y); }
  std::vector<TColor> CellPixels(int c, int r) {
    const TRect R = Grid->CellRect(c, r);
    std::vector<TColor> v;
    // Leaves out a rim of one pixel, so that lines at the cell's edge do not enter the comparison.
    // The pixels come row by row, so two cells of equal size can be compared as vectors.
    for (int y = R.Top + 1; y < R.Bottom - 1; ++y)
      for (int x = R.Left + 1; x < R.Right - 1; ++x) v.push_back(Pixel(x, y));
    return v;
  }
  // Red pixels of the cell in the columns [x0, x1).
  int RedBetween(int c, int r, int x0, int x1) {
    const TRect R = Grid->CellRect(c, r);
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = x0; x < x1; ++x) n += Pixel(x, y) == clRed;
    return n;
  }
  TForm* Form = nullptr;
  TPlusStringGrid* Grid = nullptr;
};

// ---- the flat window border

TEST_F(LooksFixture, FlatBorderOnlyForFramedGradientLooks) {
  UseThemes(false);
  // The grid from SetUp was made under the style then active and would keep it. Deleting it also
  // removes it from its owner, so the form does not delete it again.
  delete Grid;
  Grid = MakeGrid();
  // The border needs three things together: one of the four looks glXP, glSoft, glQRB and
  // glListView, Flat off, and the style bsSingle. The last four cases each break one of them.
  struct TCase {
    TGridLook Look;
    bool Flat;
    TBorderStyle Style;
    bool Drawn;
  } cases[] = {
      {glXP, false, bsSingle, true},       {glSoft, false, bsSingle, true},      {glQRB, false, bsSingle, true},
      {glListView, false, bsSingle, true}, {glStandard, false, bsSingle, false}, {glClassic, false, bsSingle, false},
      {glXP, true, bsSingle, false},       {glXP, false, bsNone, false},
  };
  const int W = Grid->Width(), H = Grid->Height();
  for (const TCase& t : cases) {
    Grid->SetLook(t.Look);
    Grid->SetFlat(t.Flat);
    Grid->SetBorderStyle(t.Style);
    Grid->Repaint();
    const std::string what =
        "look " + std::to_string(t.Look) + (t.Flat ? " flat" : "") + (t.Style == bsSingle ? " single" : " none");
    if (t.Drawn) {
      ASSERT_FALSE(Grid->IsThemed());
      // One point on each side, away from the corners. For the 400 by 200 grid the right and
      // bottom points of the inner ring lie at x 398 and y 198, one pixel inside the outer ring.
      for (TPoint p : {TPoint{1, 40}, TPoint{W - 2, 40}, TPoint{60, 1}, TPoint{60, H - 2}})
        EXPECT_EQ(Pixel(p.X, p.Y), clGray) << what << " inner ring at " << p.X << "," << p.Y;
      // The outer ring blends into the form.
      for (TPoint p : {TPoint{0, 40}, TPoint{W - 1, 40}, TPoint{60, 0}, TPoint{60, H - 1}})
        EXPECT_EQ(Pixel(p.X, p.Y), clAqua) << what << " outer ring at " << p.X << "," << p.Y;
    } else {
      EXPECT_NE(Pixel(1, 40), clGray) << what;
      EXPECT_NE(Pixel(0, 40), clAqua) << what;
    }
  }
}

TEST_F(LooksFixture, ThemedGridsDrawTheirFlatBorderBlueGrey) {
  UseThemes(true);
  ASSERT_TRUE(ThemesActive());
  TPlusStringGrid* g = MakeGrid();  // the style is fixed when a grid is made
  ASSERT_TRUE(g->IsThemed());
  g->SetLook(glXP);
  g->SetBorderStyle(bsSingle);
  g->Repaint();
  // A TColor keeps blue in its highest colour byte, so this value means blue B9, green 9D and red
  // 7F.
  EXPECT_EQ(g->Canvas()->Pixels(1, 40), static_cast<TColor>(0xB99D7F));
  EXPECT_EQ(g->Canvas()->Pixels(0, 40), clAqua);
}

TEST_F(LooksFixture, RedrawLockRepaintsTheBorderWhenTheLastLockGoes) {
  UseThemes(false);
  delete Grid;
  Grid = MakeGrid();
  Grid->SetLook(glXP);
  Grid->SetBorderStyle(bsSingle);
  Grid->Repaint();
  ASSERT_EQ(Pixel(1, 40), clGray);
  // Paints over one pixel of each border ring behind the grid's back. Lime that stays shows that
  // nothing was repainted; grey and aqua show that the border was drawn again.
  auto smudge = [&] {
    Grid->Canvas()->SetPixels(1, 40, clLime);
    Grid->Canvas()->SetPixels(0, 40, clLime);
  };
  smudge();
  // Locks are counted, so two of them need two unlocks, and the first unlock must leave the smudge
  // alone.
  Grid->LockRedraw();
  Grid->LockRedraw();
  Grid->UnlockRedraw();
  EXPECT_EQ(Pixel(1, 40), clLime) << "still locked once";
  Grid->UnlockRedraw();
  EXPECT_EQ(Pixel(1, 40), clGray) << "the last unlock paints the border at once";
  EXPECT_EQ(Pixel(0, 40), clAqua);
  EXPECT_EQ(Grid->UpdateCount(), 0);
  // One unlock too many. A count of -1 would make the next single lock come out at zero and so
  // have no effect.
  Grid->UnlockRedraw();
  EXPECT_EQ(Grid->UpdateCount(), 0) << "never below zero";
  // Moved or sized while on its shown form, the grid puts its border back too.
  Form->Show();
  smudge();
  // These are the bounds the grid already has; the second call really changes the size. The
  // smudged pixel lies on the left border in both sizes.
  Grid->SetBounds(0, 0, 400, 200);
  Grid->SetBounds(0, 0, 380, 190);
  EXPECT_EQ(Pixel(1, 40), clGray);
}

// ---- the error underline

TEST_F(LooksFixture, ErrorRangeIsUnderlinedInRedAndNothingElse) {
  Grid->SetColWidths(1, 200);
  // The range from 4 with length 5 covers "defgh", counting characters from zero, as "abc " takes
  // up the first four.
  const std::string text = "abc defgh";
  struct TCase {
    TAlignment Align;
    int From, Len;
    bool Drawn;
  } cases[] = {
      {taLeftJustify, 4, 5, true},
      {taRightJustify, 4, 5, true},
      {taCenter, 4, 5, true},
      {taLeftJustify, 0, 3, false},  // a range must start after the first character
  };
  for (const TCase& t : cases) {
    Grid->SetCells(1, 2, text);
    Grid->GetCellProperties(1, 2)->SetAlignment(t.Align);
    // Only a graphic stored as empty carries an error range to underline.
    TCellGraphic* g = Grid->CreateCellGraphic({1, 2});
    g->CellType = ctEmpty;
    g->CellErrFrom = t.From;
    g->CellErrLen = t.Len;
    Grid->Repaint();
    const TRect R = Grid->CellRect(1, 2);
    TCanvas* c = Grid->Canvas();
    // The canvas must have the grid's font before measuring, or the widths would not match the
    // text as drawn.
    c->SetFont(Grid->Font());
    const int tw = c->TextWidth(text), before = c->TextWidth("abc ");
    // Where the text starts in the cell for each alignment.
    int x0 = R.Left + 2;
    if (t.Align == taRightJustify) x0 = R.Right - 2 - tw;
    // Centres within the cell less a margin of 2 on either side: for a cell 200 wide and a text 60
    // wide, 2 + (200 - 4 - 60) / 2 puts the start at 70.
    if (t.Align == taCenter) x0 = R.Left + 2 + (R.Width() - 4 - tw) / 2;
    const std::string what = "alignment " + std::to_string(t.Align) + " from " + std::to_string(t.From);
    if (t.Drawn) {
      // The search keeps 2 pixels away from both ends of the range, and the check below stops 4
      // pixels before it, so small differences in measuring do not matter.
      EXPECT_GT(RedBetween(1, 2, x0 + before + 2, x0 + tw - 2), 10) << what << ": under the range";
      EXPECT_EQ(RedBetween(1, 2, R.Left, x0 + before - 4), 0) << what << ": nothing before it";
    } else {
      EXPECT_EQ(RedBetween(1, 2, R.Left, R.Right), 0) << what;
    }
  }
  // A cell with another graphic, or none, shows no underline.
  Grid->GetCellProperties(1, 2)->SetAlignment(taLeftJustify);
  // The last case left a start of 0, which is not underlined anyway. Setting 4 again makes the
  // change of CellType the only reason for the line to be missing.
  Grid->GetCellGraphic({1, 2})->CellErrFrom = 4;
  Grid->GetCellGraphic({1, 2})->CellType = ctComment;
  Grid->Repaint();
  const TRect R = Grid->CellRect(1, 2);
  EXPECT_EQ(RedBetween(1, 2, R.Left + 20, R.Right - 12), 0);
}

// ---- embedded buttons held down

TEST_F(LooksFixture, HeldEmbeddedButtonDrawsPressedClassicAndThemed) {
  Grid->SetColWidths(2, 160);
  const std::string cell = "<CONTROL TYPE=\"BUTTON\" ID=\"b\" VALUE=\"Go\" WIDTH=\"60\"> <I>x</I>";
  for (bool themed : {false, true}) {
    UseThemes(themed);
    ASSERT_EQ(ThemesActive(), themed);
    // Two equal cells, of which only the upper one is pressed: the lower one shows that the
    // pressed look belongs to a single cell and not to the shared markup.
    Grid->SetCells(2, 2, cell);
    Grid->SetCells(2, 3, cell);
    Grid->Repaint();
    const auto up = CellPixels(2, 2);
    ASSERT_EQ(up, CellPixels(2, 3)) << "two equal cells look alike";
    const TRect r = Grid->CellRect(2, 2);
    // The direct call leaves the button held, so the grid can be repainted and read before
    // ReleaseControlButton lets it up.
    ASSERT_TRUE(Grid->ClickCellLink({2, 2}, r.Left + 6, r.Top + 8));
    ASSERT_TRUE(Grid->ControlButtonPressed());
    Grid->Repaint();
    EXPECT_NE(CellPixels(2, 2), up) << (themed ? "themed" : "classic") << ": drawn pressed";
    EXPECT_EQ(CellPixels(2, 3), up) << "the other cell's button stays up";
    Grid->ReleaseControlButton();
    Grid->Repaint();
    EXPECT_EQ(CellPixels(2, 2), up) << (themed ? "themed" : "classic") << ": up again";
  }
}

// ---- right-to-left grids

TEST_F(LooksFixture, RightToLeftMirrorsTheCellsNotTheirText) {
  // Measured before the switch, as the mirrored rectangle is worked out from it.
  const TRect ltr = Grid->CellRect(2, 3);
  Grid->SetBiDiMode(bdRightToLeft);
  const int cw = Grid->ClientWidth();
  EXPECT_EQ(Grid->CellRect(0, 0).Right, cw) << "the fixed column at the right edge";
  const TRect rtl = Grid->CellRect(2, 3);
  // Left and right change places, counted from the client's right edge: in a client 400 wide, a
  // cell from 180 to 270 moves to 130 to 220. The rows stay as they are.
  EXPECT_EQ(rtl, Rect(cw - ltr.Right, ltr.Top, cw - ltr.Left, ltr.Bottom));
  EXPECT_LT(Grid->CellRect(3, 1).Left, Grid->CellRect(2, 1).Left);
  int c = -1, r = -1;
  Grid->MouseToCell(rtl.Left + 3, rtl.Top + 3, c, r);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(r, 3);
  Grid->MouseToCell(rtl.Right - 2, rtl.Top + 3, c, r);
  EXPECT_EQ(c, 2) << "the cell's last pixel";
  // Painting follows: a red cell shows at its mirrored place.
  Grid->GetCellProperties(3, 4)->SetBrushColor(clRed);
  Grid->Repaint();
  const TRect red = Grid->CellRect(3, 4);
  EXPECT_EQ(Pixel(red.Left + 4, red.Bottom - 4), clRed);
  // Mirrors the tested point back, which is where the red would be if painting ignored the
  // direction while CellRect followed it.
  EXPECT_NE(Pixel(cw - red.Left - 4, red.Bottom - 4), clRed) << "nothing at the unmirrored place";
  // A left-aligned text keeps to the left of its cell, in right-to-left reading.
  Grid->SetCells(1, 1, "abc");
  Grid->Repaint();
  const TRect t = Grid->CellRect(1, 1);
  int dark = 0;
  // Looks for black only in the first 30 pixels of the cell; text pushed to the right edge of a 90
  // pixel column would leave them empty.
  for (int y = t.Top; y < t.Bottom; ++y)
    for (int x = t.Left; x < t.Left + 30; ++x) dark += Pixel(x, y) == clBlack;
  EXPECT_GT(dark, 0);
  // Left moves to the next column, which lies to the left on screen.
  Grid->SetFocus();
  Grid->SetCol(1);
  Key(Grid, VK_LEFT);
  EXPECT_EQ(Grid->Col(), 2);
  Key(Grid, VK_RIGHT);
  EXPECT_EQ(Grid->Col(), 1);
}

TEST_F(LooksFixture, RightToLeftReadingOrdersMixedTextFromTheRight) {
  // Only text with neutral characters at its ends shows the reading order.
  Grid->SetCells(1, 1, "ab!");
  Grid->SetCells(1, 2, "ab");
  Grid->Repaint();
  // Both pictures are taken before the switch. In right-to-left reading the "!" moves to the other
  // end of "ab", so the first cell must change, while "ab" alone has no neutral character to move.
  const auto mixed = CellPixels(1, 1), plain = CellPixels(1, 2);
  const TRect before = Grid->CellRect(1, 1);
  Grid->SetBiDiMode(bdRightToLeftReadingOnly);
  EXPECT_EQ(Grid->CellRect(1, 1), before) << "cells stay in place";
  Grid->Repaint();
  EXPECT_NE(CellPixels(1, 1), mixed);
  EXPECT_EQ(CellPixels(1, 2), plain);
}

// ---- the vertical alignment setter

TEST_F(LooksFixture, VerticalAlignmentRepaintsTheGrid) {
  // A height of 60 keeps the two bands of 20 pixels apart, so text at the top cannot be counted at
  // the bottom.
  Grid->SetRowHeights(1, 60);
  Grid->SetGridWordWrap(false);  // wrapped text always starts at the top
  Grid->SetCells(1, 1, "Hg");
  Form->Show();
  ProcessEvents();
  const TRect R = Grid->CellRect(1, 1);
  // Counts black pixels between two heights in the first 30 columns of the cell, read from the
  // grid's surface as the event loop left it.
  auto inkIn = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = R.Left; x < R.Left + 30; ++x) n += guitest::SurfacePixel(Grid, x, y) == clBlack;
    return n;
  };
  ASSERT_GT(inkIn(R.Top, R.Top + 20), 0);
  Grid->SetVAlignment(vtaBottom);
  // There is no call to Repaint here on purpose: the setter itself has to ask for the painting,
  // which is carried out while the events are processed.
  ProcessEvents();
  EXPECT_EQ(inkIn(R.Top, R.Top + 20), 0) << "the text left the top";
  EXPECT_GT(inkIn(R.Bottom - 20, R.Bottom), 0);
}

// ---- published names

class TPrintBorderGrid : public TPlusStringGrid {
public:
  using TPlusStringGrid::GetCellPrintBorder;
  using TPlusStringGrid::TPlusStringGrid;
};

TEST_F(LooksFixture, PrintBorderHookAsksItsEvent) {
  auto* g = new TPrintBorderGrid(Form);
  std::vector<std::pair<int, int>> asked;
  // The hook takes the column first, as {3, 2}, but the event receives the row first; the log
  // turns them round again, so equal pairs prove that the two were not swapped.
  g->OnGetCellPrintBorder = [&](TObject*, int ARow, int ACol, TPen* APen, TCellBorders& Borders) {
    asked.emplace_back(ACol, ARow);
    APen->SetColor(clRed);
    Borders.Include(cbTop);
  };
  TPen pen;
  TCellBorders borders;
  g->GetCellPrintBorder({3, 2}, &pen, borders);
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{3, 2}}));
  EXPECT_EQ(pen.Color(), clRed);
  EXPECT_TRUE(borders.Contains(cbTop));
  // Without a handler the hook must leave the borders as they were passed in, here an empty set.
  g->OnGetCellPrintBorder = nullptr;
  TCellBorders none;
  g->GetCellPrintBorder({1, 1}, &pen, none);
  EXPECT_TRUE(none.Empty());
}

// A grid class of its own answers the hint, print colour and sort style of
// a cell by overriding the hooks: the grid's own hint, printing and sorting
// reach the overrides.
class TOverriddenHooksGrid : public TPlusStringGrid {
public:
  using TPlusStringGrid::TPlusStringGrid;
  // Does not call the inherited method, which is why the grid's hint event stays silent in the
  // test below.
  void GetCellHint(TCellAt At, std::string& AHint) override {
    AHint = "own hint of " + std::to_string(At.Col.Index()) + "," + std::to_string(At.Row.Index());
  }
  void GetCellPrintColor(TCellAt At, TGridDrawState, TBrush* ABrush, TFont* AFont) override {
    // Row 1 gets a colour of its own, so a test can see that the right cell was passed and not
    // just that the hook was called.
    ABrush->SetColor(At.Row == 1 ? clLime : clYellow);
    AFont->SetColor(clNavy);
  }
  // Sets a style for column 1 only; for other columns the style passed in stands.
  void GetCellFormatType(int ACol, TSortStyle& AStyle, std::string&, std::string&) override {
    if (ACol == 1) AStyle = ssNumeric;
  }
};

TEST_F(LooksFixture, HintPrintColourAndSortStyleHooksCanBeOverridden) {
  auto* g = new TOverriddenHooksGrid(Form);
  g->SetParent(Form);
  g->SetBounds(0, 0, 300, 200);
  g->SetColCount(3);
  g->SetRowCount(4);
  g->SetHintShowCells(true);
  g->SetCells(1, 1, "10");
  g->SetCells(1, 2, "9");
  g->SetCells(1, 3, "100");
  bool eventFired = false;
  g->OnGridHint = [&](TObject*, int, int, std::string&) { eventFired = true; };
  THintInfo info;
  const TRect cell = g->CellRect(2, 1);
  // The point lies 3 pixels inside cell 2,1, so the hint has to name column 2 and row 1.
  info.CursorPos = TPoint{cell.Left + 3, cell.Top + 3};
  std::string hint;
  g->FillHintInfo(hint, info);
  EXPECT_EQ(hint, "own hint of 2,1");
  EXPECT_FALSE(eventFired) << "the override replaces the event's call";

  TBrush brush;
  TFont font;
  TColor colorTo = clNone;
  TAlignment ha = taLeftJustify;
  TVAlignment va = vtaTop;
  bool wrap = false;
  TCellGradientDirection dir{};
  TGridDrawState state;
  // The first of the three flags asks for the format used in printing. Cell 1,1 is in row 1, so
  // the override answers lime with a navy font.
  g->GetCellFormat({1, 1}, state, true, false, false, &brush, colorTo, &font, ha, va, wrap, dir);
  EXPECT_EQ(brush.Color(), clLime);
  EXPECT_EQ(font.Color(), clNavy);
  // The same call for the screen. Row 2 would turn yellow if the print hook were asked here as
  // well.
  g->GetCellFormat({1, 2}, state, false, false, false, &brush, colorTo, &font, ha, va, wrap, dir);
  EXPECT_NE(brush.Color(), clYellow) << "only printing asks the print colour";

  g->Sorting().SortSettings()->SetAutoFormat(false);
  g->Sorting().SortSettings()->SetColumn(1);
  g->Sorting().QSort();
  // The order tells the styles apart: sorted as text, the cells would read "10 100 9".
  EXPECT_EQ(g->Cells(1, 1) + " " + g->Cells(1, 2) + " " + g->Cells(1, 3), "9 10 100") << "sorted as numbers";
}

TEST_F(LooksFixture, FormDescriptionKeepsTheCheckerFrameAndReadingOrder) {
  // The reader creates components from the class names in the text, so the classes must be
  // registered before the description is read back.
  RegisterClasses({&TForm::StaticClass(), &TPlusStringGrid::StaticClass(), &TPlusStringGridCheck::StaticClass()});
  const TClassInfo& info = TPlusStringGrid::StaticClass();
  for (const char* ev : {"OnGetCellPrintBorder", "OnDragScroll"}) {
    const TPropInfo* p = info.FindProperty(ev);
    ASSERT_NE(p, nullptr) << ev;
    EXPECT_EQ(p->Kind, tkMethod) << ev;
  }
  auto* checker = new TPlusStringGridCheck(Form);
  // References between components are stored by name, so the checker needs a name before the
  // grid's link to it can be written.
  checker->SetName("Checker1");
  Grid->SetName("Grid1");
  Grid->SetCellChecker(checker);
  Grid->SetBorderStyle(bsSingle);
  Grid->SetBiDiMode(bdRightToLeft);
  const std::string text = ComponentToText(Form);
  EXPECT_NE(text.find("CellChecker = Checker1"), std::string::npos) << text;
  EXPECT_NE(text.find("BorderStyle = bsSingle"), std::string::npos) << text;
  EXPECT_NE(text.find("BiDiMode = bdRightToLeft"), std::string::npos) << text;
  TForm copy(nullptr);
  TextToComponent(text, &copy);
  auto* g = dynamic_cast<TPlusStringGrid*>(copy.FindComponent("Grid1"));
  ASSERT_NE(g, nullptr);
  // The copy must point to its own checker, found by name in the copied form. The next check rules
  // out that both sides are null.
  EXPECT_EQ(g->CellChecker(), copy.FindComponent("Checker1"));
  EXPECT_NE(g->CellChecker(), nullptr);
  EXPECT_EQ(g->BorderStyle(), bsSingle);
  EXPECT_EQ(g->BiDiMode(), bdRightToLeft);
  // Defaults are not written.
  Grid->SetBorderStyle(bsNone);
  Grid->SetBiDiMode(bdLeftToRight);
  const std::string plain = ComponentToText(Form);
  EXPECT_EQ(plain.find("BorderStyle"), std::string::npos);
  EXPECT_EQ(plain.find("BiDiMode"), std::string::npos);
}

// A form read where no visual style is active draws the grid's themed check
// boxes and buttons classic; the other styles, and a themed desktop, keep theirs.
TEST_F(LooksFixture, LoadingWithoutAVisualStyleTurnsThemedControlsClassic) {
  RegisterClasses({&TForm::StaticClass(), &TPlusStringGrid::StaticClass()});
  Grid->SetName("Grid1");
  // Only the first case changes on reading: csTheme without an active style becomes csClassic.
  const struct {
    bool Themed;
    TGridControlStyle Stored;
    TGridControlStyle Read;
  } cases[] = {
      {false, csTheme, csClassic}, {true, csTheme, csTheme}, {false, csWinXP, csWinXP}, {false, csFlat, csFlat}};
  for (const auto& c : cases) {
    Grid->ControlLook()->SetControlStyle(c.Stored);
    const std::string text = ComponentToText(Form);
    // The description is already written at this point. The style in force while it is read back
    // decides the result, so the switch must come before TextToComponent.
    UseThemes(c.Themed);
    TForm copy(nullptr);
    TextToComponent(text, &copy);
    auto* g = dynamic_cast<TPlusStringGrid*>(copy.FindComponent("Grid1"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ControlLook()->ControlStyle(), c.Read) << "themed " << c.Themed << ", stored " << c.Stored;
  }
}

}  // namespace
