// The grid background: a tiled picture that scrolls with the cells, a
// gradient across the grid, and the empty area beyond the last row, with
// cells of their own colour, check boxes and the selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "grid/gridform.h"
#include "grid/plusgrid.h"
#include "grid/support/grid_utilities.h"
#include "platform/ui/application/forms.h"
#include "support/gui/guitest.h"

namespace {

class BackgroundFixture : public TGridFormTest<> {
protected:
  void SetUp() override {
    MakePaintedGrid(6, 5);
    // Six columns of 90 make 540 pixels, more than the 400 of the client area, so the grid has
    // room to scroll sideways.
    for (int c = 0; c < 6; ++c) Grid->SetColWidths(c, 90);
    // Each pixel of the picture tells where in it it lies.
    Picture.SetSize(8, 6);
    // The column goes into the low byte, the row into the next and a constant above, so all 48
    // pixels differ and none is white. Pixel (3, 2) is 90, or 0x5A, below 80, or 0x50: 0x50505A.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        Picture.Canvas()->SetPixels(x, y, static_cast<TColor>(x * 30 | (y * 40) << 8 | 0x500000));
  }
  // Pixels row by row, with right and bottom excluded, so two regions of the same size compare
  // place by place.
  std::vector<TColor> Region(const TRect& r) {
    std::vector<TColor> v;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) v.push_back(PixelAt(x, y));
    return v;
  }
  // The inside of a cell, clear of its grid lines.
  TRect Inside(int c, int r) {
    const TRect R = Grid->GetCellRect(c, r);
    return Rect(R.Left + 1, R.Top + 1, R.Right - 2, R.Bottom - 2);
  }
  // The tile pixel a normal cell shows at (x, y): tiles run on from the first
  // normal cell, column widths and row heights counted without grid lines.
  TColor TileAt(int c, int r, int x, int y) {
    // Counted from the first normal cell and not from the first visible one, so a cell's tiles do
    // not depend on scrolling. With one fixed column, column 3 lies 180 pixels in, and 180 % 8 = 4
    // is the tile column at its left edge.
    int ox = 0, oy = 0;
    for (int i = Grid->FixedCols(); i < c; ++i) ox += Grid->ColWidths(i);
    for (int i = Grid->FixedRows(); i < r; ++i) oy += Grid->RowHeights(i);
    const TRect R = Grid->GetCellRect(c, r);
    return Picture.Canvas()->Pixels((x - R.Left + ox) % 8, (y - R.Top + oy) % 6);
  }
  TBitmap Picture;
};

TEST_F(BackgroundFixture, TiledPictureScrollsWithTheCellsButNotInTheEmptyArea) {
  Grid->BackGround()->SetBitmap(&Picture);
  Grid->SetCells(2, 2, "");
  Paint();
  for (const auto& [c, r] : {std::pair{2, 1}, {3, 2}, {4, 3}}) {  // (1, 1) is the selected current cell
    const TRect in = Inside(c, r);
    // Column 4 starts at 360 or later and is 90 wide, so it runs out of the client area; the limit
    // keeps the samples on painted pixels.
    for (int y = in.Top + 1; y < in.Bottom; y += 3)
      for (int x = in.Left + 1; x < std::min(in.Right, Grid->ClientWidth()); x += 7)
        ASSERT_EQ(PixelAt(x, y), TileAt(c, r, x, y)) << "cell " << c << "," << r << " at " << x << "," << y;
  }
  EXPECT_EQ(PixelAt(Inside(0, 2).Left + 3, Inside(0, 2).Top + 3), RGB(clSilver)) << "fixed cells: no picture";

  // Starts two pixels below the last row to stay clear of its grid line. The rectangle is kept and
  // read again after scrolling.
  const TRect below = Rect(Inside(0, 4).Left, Grid->GetCellRect(0, 4).Bottom + 2, 380, 195);
  const auto emptyBefore = Region(below);
  const auto cellBefore = Region(Inside(3, 2));
  Grid->SetLeftCol(2);
  Paint();
  // Inside is asked anew and gives the cell's place after scrolling, while the area below is read
  // at its old place.
  EXPECT_EQ(Region(Inside(3, 2)), cellBefore) << "the picture moved with its cell";
  EXPECT_EQ(Region(below), emptyBefore) << "the empty area's tiles stay with the client area";
  // Without this an empty area left white both times would pass the comparison above.
  bool tiled = false;
  for (TColor p : emptyBefore) tiled |= p != RGB(clWhite);
  EXPECT_TRUE(tiled) << "the empty area below the last row is tiled";
}

TEST_F(BackgroundFixture, OwnColoursAndTheSelectionHideThePicture) {
  Grid->BackGround()->SetBitmap(&Picture);
  Grid->GetCellProperties(2, 2)->SetBrushColor(clLime);
  Grid->SetSelection(TGridRect{3, 3, 3, 3});
  Paint();
  for (TColor p : Region(Inside(2, 2))) ASSERT_EQ(p, RGB(clLime));
  const TRect sel = Inside(3, 3);
  // Sampled in the far corner, away from where a cell's text begins.
  EXPECT_EQ(PixelAt(sel.Right - 3, sel.Bottom - 3), RGB(Grid->SelectionColor()));
  EXPECT_EQ(PixelAt(Inside(4, 3).Left + 4, Inside(4, 3).Top + 4),
            TileAt(4, 3, Inside(4, 3).Left + 4, Inside(4, 3).Top + 4));
}

TEST_F(BackgroundFixture, GradientAcrossTheGridAndOffWithoutItsEndColour) {
  Paint();
  // The look without a background, taken first as the measure for the case with no end colour. Not
  // even the red start colour may show.
  const auto plain = Region(Rect(0, 0, 400, 200));
  Grid->BackGround()->SetDisplay(bdGradientHorz);
  Grid->BackGround()->SetColor(clRed);
  Grid->BackGround()->SetColorTo(clNone);
  Paint();
  EXPECT_EQ(Region(Rect(0, 0, 400, 200)), plain) << "no end colour: no background anywhere";

  Grid->BackGround()->SetColorTo(clBlue);
  Grid->GetCellProperties(2, 1)->SetBrushColor(clLime);
  // Gets the same own colour as cell (2, 1) beside it, so the difference checked below comes from
  // the check box alone.
  Grid->AddCellCheckBox({3, 1}, false, false);
  Grid->GetCellProperties(3, 1)->SetBrushColor(clLime);
  Paint();
  // A cell takes the part of the gradient over the grid's width where it stands.
  const TRect c1 = Grid->GetCellRect(1, 2);
  const TRect inner = Rect(c1.Left + 1, c1.Top + 1, c1.Right - 1, c1.Bottom - 1);
  TBitmap ref;
  ref.SetSize(inner.Width(), inner.Height());
  // The colours at the cell's two edges are worked out over the grid's full width, then a small
  // gradient is drawn between them. The empty area further down is measured over the client area
  // instead.
  const TColor from = GradientColorAt(clRed, clBlue, 0, inner.Left, Grid->Width());
  const TColor to = GradientColorAt(clRed, clBlue, 0, inner.Right, Grid->Width());
  // The gradient below stops one pixel short of the right edge, so the last column keeps this end
  // colour.
  ref.Canvas()->Brush()->SetColor(to);
  ref.Canvas()->FillRect(Rect(0, 0, inner.Width(), inner.Height()));
  FillGradientRect(ref.Canvas(), from, to, true, Rect(0, 0, inner.Width() - 1, inner.Height()), 128);
  for (int y = 2; y < inner.Height() - 2; y += 5)
    for (int x = 1; x < inner.Width() - 2; x += 9)
      ASSERT_EQ(PixelAt(inner.Left + x, inner.Top + y), ref.Canvas()->Pixels(x, y)) << x << "," << y;
  const TRect own = Inside(2, 1), check = Inside(3, 1);
  EXPECT_EQ(PixelAt(own.Right - 3, own.Bottom - 3), RGB(clLime)) << "own colour, no gradient";
  EXPECT_NE(PixelAt(check.Right - 3, check.Bottom - 3), RGB(clLime)) << "a check-box cell shows the gradient";

  // The empty area below the last row: the gradient over the whole client area.
  const int y = Grid->GetCellRect(0, 4).Bottom + 10;
  // Left, middle and right. The first point lies under the fixed column, as this gradient starts
  // at the client area's edge.
  for (int x : {5, 150, 390})
    EXPECT_EQ(PixelAt(x, y), [&] {
      TBitmap full;
      full.SetSize(400, 200);
      FillGradientRect(full.Canvas(), clRed, clBlue, true, Grid->ClientRect(), 128);
      return full.Canvas()->Pixels(x, y);
    }()) << x;
}

TEST_F(BackgroundFixture, TheEmptyAreasGradientLeavesOutTheFootersAtTheBottom) {
  Grid->BackGround()->SetDisplay(bdGradientVert);
  Grid->BackGround()->SetColor(clRed);
  Grid->BackGround()->SetColorTo(clBlue);
  struct Case {
    bool search, floating;
  };
  // All four combinations, since the two footers take away height independently and both may be
  // shown at once.
  for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}, Case{false, true}}) {
    Grid->SearchFooter()->SetVisible(c.search);
    Grid->FloatingFooter()->SetFooterStyle(fsColumnPreview);
    Grid->FloatingFooter()->SetVisible(c.floating);
    Paint();
    TRect painted = Grid->ClientRect();
    // The search footer takes 32 pixels: of 200 in height the gradient gets 168 and reaches its
    // end colour sooner, which changes the colour at the sampled height.
    if (c.search) painted.Bottom -= 32;
    if (c.floating) painted.Bottom -= Grid->FloatingFooter()->FooterHeight();
    TBitmap full;
    full.SetSize(400, 200);
    FillGradientRect(full.Canvas(), clRed, clBlue, false, painted, 128);
    const int y = Grid->GetCellRect(0, 4).Bottom + 6;
    // Makes sure the sample lies in the empty area and not on a footer, where the comparison would
    // mean nothing.
    ASSERT_LT(y, painted.Bottom);
    for (int x : {5, 390})
      EXPECT_EQ(PixelAt(x, y), full.Canvas()->Pixels(x, y)) << c.search << c.floating << " x " << x;
  }
}

}  // namespace
