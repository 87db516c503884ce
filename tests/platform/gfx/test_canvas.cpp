// Canvas pixel probes: the graphics device's geometry, raster operations,
// pen styles, hatches, clipping, regions, mapping modes, paths and blits.
#include <gtest/gtest.h>

#include <random>

#include "gfx_test_util.h"

// Draws on small white bitmaps through TCanvas and checks the result by single pixels, by the
// number of non-white pixels or by their bounding box. TSurface reads the bitmap rows directly, so
// clipping and mapping change what is drawn but not what is probed. Pen, brush, clip and mapping
// are state of a canvas and last from one call to the next, which is why independent cases start
// on a new surface. Regions are handles that the tests create and delete themselves. The last test
// compares a whole drawing with a stored picture.
TEST(GfxCanvas, RectangleLeavesRightAndBottomEdgesUnpainted) {
  TSurface s(20, 20);
  s.C->Brush()->SetColor(clRed);
  s.C->Rectangle(0, 0, 10, 10);
  EXPECT_EQ(s.InkBox(), Rect(0, 0, 10, 10));
  EXPECT_EQ(s(0, 0), clBlack);
  EXPECT_EQ(s(9, 9), clBlack);
  EXPECT_EQ(s(5, 5), clRed);
  EXPECT_EQ(s(10, 5), clWhite);
  EXPECT_EQ(s(5, 10), clWhite);
}

TEST(GfxCanvas, ShapesWithClearPenAreOnePixelSmaller) {
  struct Case {
    const char* Name;
    void (*Draw)(TCanvas*);
    // Right and bottom are exclusive. Without an outline the shapes given x 2 to 12 fill columns 2
    // to 10, while FillRect, which does not use the pen, fills 2 to 11.
    TRect Box;
  } cases[] = {
      {"rectangle", [](TCanvas* c) { c->Rectangle(2, 3, 12, 13); }, {2, 3, 11, 12}},
      {"ellipse", [](TCanvas* c) { c->Ellipse(2, 3, 12, 13); }, {2, 3, 11, 12}},
      {"fillrect",
       [](TCanvas* c) {
         c->FillRect({2, 3, 12, 13});
       },
       {2, 3, 12, 13}},
  };
  for (const Case& k : cases) {
    TSurface s(20, 20);
    s.C->Pen()->SetStyle(psClear);
    s.C->Brush()->SetColor(clBlue);
    k.Draw(s.C);
    EXPECT_EQ(s.InkBox(), k.Box) << k.Name;
  }
}

TEST(GfxCanvas, EllipseAndRoundRectStayInsideTheirBox) {
  TSurface s(30, 30);
  s.C->Ellipse(5, 5, 25, 21);
  // The fill is white, so the box is that of the outline alone, which must touch all four sides:
  // columns 5 to 24 and rows 5 to 20.
  EXPECT_EQ(s.InkBox(), Rect(5, 5, 25, 21));
  EXPECT_EQ(s(15, 13), clWhite);  // filled with the white brush
  TSurface r(30, 30);
  r.C->RoundRect(5, 5, 25, 21, 8, 8);
  EXPECT_EQ(r.InkBox(), Rect(5, 5, 25, 21));
  EXPECT_EQ(r(5, 5), clWhite);  // corner cut off
}

TEST(GfxCanvas, LineToLeavesItsEndPointUnpaintedInEveryDirection) {
  // Seen from (10, 10), the ends cover the four axis directions, two diagonals and two uneven
  // slopes, one steeper than the other.
  struct Case {
    int X1, Y1;
  } ends[] = {{15, 10}, {5, 10}, {10, 15}, {10, 5}, {15, 15}, {5, 5}, {15, 6}, {4, 13}};
  for (const Case& e : ends) {
    TSurface s(20, 20);
    s.C->MoveTo(10, 10);
    s.C->LineTo(e.X1, e.Y1);
    EXPECT_EQ(s(10, 10), clBlack) << e.X1 << "," << e.Y1;
    EXPECT_EQ(s(e.X1, e.Y1), clWhite) << e.X1 << "," << e.Y1;
    // A line paints one pixel per step along its longer axis. To (4, 13) that is 6 across and 3
    // down, so 6 pixels, counting the start but not the end.
    int len = std::max(std::abs(e.X1 - 10), std::abs(e.Y1 - 10));
    EXPECT_EQ(s.Inked(0, 0, 20, 20), len);
    // The position moves onto the unpainted end point, so a following LineTo starts there and
    // paints it once.
    EXPECT_EQ(s.C->PenPos(), Point(e.X1, e.Y1));
  }
  TSurface h(10, 3);
  h.C->MoveTo(0, 0);
  h.C->LineTo(5, 0);
  EXPECT_EQ(h(4, 0), clBlack);
  EXPECT_EQ(h(5, 0), clWhite);
}

TEST(GfxCanvas, PolylineDrawsSharedCornersOnce) {
  TSurface s(20, 20);
  s.C->Pen()->SetMode(pmXor);
  s.C->Pen()->SetColor(clWhite);  // xor with white inverts
  s.C->Polyline({{2, 2}, {10, 2}, {10, 10}, {2, 10}});
  EXPECT_EQ(s(10, 2), clBlack);  // the corner is not inverted twice
  EXPECT_EQ(s(10, 10), clBlack);
  EXPECT_EQ(s(2, 10), clWhite);  // the last point is left out
  // Three sides of 8 pixels, each with its start and without its end. A corner inverted twice
  // would turn white again and lower the count.
  EXPECT_EQ(s.Inked(0, 0, 20, 20), 24);
}

TEST(GfxCanvas, PolygonFillsAlternateUnlessWinding) {
  // a five-pointed star drawn in one stroke: its centre is inside twice
  std::vector<TPoint> star = {{20, 2}, {31, 37}, {2, 15}, {38, 15}, {9, 37}};
  for (int mode : {ALTERNATE, WINDING}) {
    TSurface s(40, 40);
    s.C->Pen()->SetStyle(psClear);
    s.C->Brush()->SetColor(clGreen);
    s.C->SetPolyFillMode(mode);
    s.C->Polygon(star);
    // The centre is enclosed twice: an even count is a hole for ALTERNATE, while WINDING fills
    // wherever the count is not zero. A tip is enclosed once and filled in both modes.
    EXPECT_EQ(s(20, 22), mode == ALTERNATE ? clWhite : clGreen) << mode;
    EXPECT_EQ(s(20, 8), clGreen);  // a tip
  }
}

TEST(GfxCanvas, NotXorDrawnTwiceRestoresTheSurface) {
  TSurface s(64, 48);
  // The fixed seed repeats the same noise on every run of a build, so a failing pixel can be found
  // again.
  std::mt19937 rng(7);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) s.C->Pixels(x, y);  // probe works before drawing
  // Noise instead of one flat colour shows that the restore works for many surface values; the
  // mask keeps the three colour bytes.
  for (int i = 0; i < 200; ++i) s.C->SetPixels(rng() % 64, rng() % 48, static_cast<TColor>(rng() & 0xFFFFFF));
  TBitmap before;
  before.Assign(&s.Bmp);
  s.C->Pen()->SetMode(pmNotXor);
  s.C->Pen()->SetColor(static_cast<TColor>(0x3366CC));
  s.C->Brush()->SetStyle(bsClear);
  // Not-xor undoes itself. For a pen byte 0x33 on 0x0F the first pass gives 0xC3, and the second
  // gives 0x0F again.
  for (int pass = 0; pass < 2; ++pass) {
    s.C->MoveTo(1, 1);
    s.C->LineTo(60, 40);
    s.C->Rectangle(5, 5, 50, 30);
    s.C->Ellipse(10, 10, 40, 40);
    // Without this check the test would also pass if nothing were drawn at all.
    if (pass == 0) {
      EXPECT_NE(At(s.Bmp, 1, 1), At(before, 1, 1));
    }
  }
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(At(s.Bmp, x, y), At(before, x, y)) << x << "," << y;
  // The focus rectangle undoes itself in the same way: drawn again at the same place, it
  // disappears.
  s.C->DrawFocusRect({3, 3, 20, 20});
  EXPECT_NE(At(s.Bmp, 3, 3), At(before, 3, 3));
  s.C->DrawFocusRect({3, 3, 20, 20});
  EXPECT_EQ(At(s.Bmp, 3, 3), At(before, 3, 3));
}

TEST(GfxCanvas, PenModesCombinePenAndSurfaceBitwise) {
  const TColor dst = 0x0F0F0F, pen = 0x3355AA;
  struct Case {
    TPenMode Mode;
    TColor Expect;
  } cases[] = {
      {pmCopy, pen},
      {pmNotCopy, ~pen & 0xFFFFFF},
      {pmXor, pen ^ dst},
      {pmNotXor, ~(pen ^ dst) & 0xFFFFFF},
      {pmMask, pen & dst},
      {pmMerge, pen | dst},
      {pmNot, ~dst & 0xFFFFFF},
      {pmNop, dst},
      {pmBlack, 0},
      {pmWhite, 0xFFFFFF},
      {pmMaskPenNot, pen & ~dst & 0xFFFFFF},
      {pmMergeNotPen, (~pen | dst) & 0xFFFFFF},
  };
  for (const Case& c : cases) {
    TSurface s(8, 4);
    s.C->Brush()->SetColor(dst);
    s.C->FillRect({0, 0, 8, 4});
    s.C->Pen()->SetColor(pen);
    s.C->Pen()->SetMode(c.Mode);
    s.C->MoveTo(0, 1);
    s.C->LineTo(8, 1);
    EXPECT_EQ(s(3, 1), c.Expect) << c.Mode;
    // The row under the line must keep its colour, so the mode applies to the line's pixels only.
    EXPECT_EQ(s(3, 2), dst);
  }
}

TEST(GfxCanvas, CosmeticPenStylesCountDevicePixels) {
  // Draws one line with the given setup and returns its first 24 pixels as text: # for black, y
  // for yellow and a dot for anything else, here the bare white surface.
  auto pattern = [](std::function<void(TCanvas*)> setup) {
    TSurface s(40, 3);
    s.C->Brush()->SetColor(clYellow);  // opaque background, yellow gaps
    s.C->SetBkMode(TRANSPARENT);
    // The setup runs after the defaults, so a case can replace the transparent background mode.
    setup(s.C);
    s.C->MoveTo(0, 1);
    s.C->LineTo(40, 1);
    std::string out;
    for (int x = 0; x < 24; ++x) {
      TColor c = s(x, 1);
      out += c == clBlack ? '#' : c == clYellow ? 'y' : '.';
    }
    return out;
  };
  // A dot is 3 pixels on and 3 off, which fits four times into 24. The dash further down is 18 on
  // and 6 off, so 24 pixels show exactly one period.
  EXPECT_EQ(pattern([](TCanvas* c) { c->Pen()->SetStyle(psDot); }), "###...###...###...###...");
  EXPECT_EQ(pattern([](TCanvas* c) { c->Pen()->SetStyle(psAlternate); }), "#.#.#.#.#.#.#.#.#.#.#.#.");
  EXPECT_EQ(pattern([](TCanvas* c) { c->Pen()->SetStyle(psDash); }), "##################......");
  EXPECT_EQ(pattern([](TCanvas* c) {
              c->Pen()->SetStyle(psDot);
              c->SetBkMode(OPAQUE);
              c->SetBkColor(clYellow);
            }),
            "###yyy###yyy###yyy###yyy");
  // small round dots: dash 0, gap 4
  EXPECT_EQ(pattern([](TCanvas* c) {
              // The round cap gives the dash of length 0 its one pixel; the period is 0 + 4, so
              // six dots fit into 24 pixels.
              c->Pen()->SetHandle(
                  ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_ROUND, 1, {BS_SOLID, clBlack, 0}, {0, 4}));
            }),
            "#...#...#...#...#...#...");
  // a wide pen ignores dashes and draws solid, three pixels across
  TSurface w(20, 9);
  w.C->Pen()->SetStyle(psDash);
  w.C->Pen()->SetWidth(3);
  w.C->MoveTo(2, 4);
  w.C->LineTo(17, 4);
  // Three pixels centred on row 4 are rows 3 to 5, so row 7 stays white.
  EXPECT_EQ(w(9, 3), clBlack);
  EXPECT_EQ(w(9, 5), clBlack);
  EXPECT_EQ(w(9, 7), clWhite);
  EXPECT_EQ(w(12, 4), clBlack);
}

TEST(GfxCanvas, HatchBrushesUseBackgroundModeAndColour) {
  struct Case {
    TBrushStyle Style;
    // Positions lie within the 8 x 8 cell. The horizontal line is in row 7 and the vertical one in
    // column 7; the cross has both, so (7, 3) is inked and (3, 3) is not.
    int X, Y;    // an inked pixel of the pattern
    int Ux, Uy;  // an uninked one
  } cases[] = {{bsHorizontal, 3, 7, 3, 6}, {bsVertical, 7, 2, 6, 2}, {bsFDiagonal, 4, 4, 4, 3},
               {bsBDiagonal, 2, 5, 2, 4},  {bsCross, 7, 3, 3, 3},    {bsDiagCross, 5, 2, 3, 5}};
  for (const Case& c : cases) {
    TSurface s(16, 16);
    s.C->Pen()->SetStyle(psClear);
    s.C->Brush()->SetColor(clRed);
    s.C->Brush()->SetStyle(c.Style);
    s.C->FillRect({0, 0, 16, 16});
    EXPECT_EQ(s(c.X, c.Y), clRed) << c.Style;
    EXPECT_EQ(s(c.Ux, c.Uy), clWhite) << c.Style;  // transparent: the surface shows
    EXPECT_EQ(s(c.X + 8, c.Y + 8), clRed);         // 8 x 8 repeat
    // In opaque mode the gaps are painted too, so the pixel that was white a moment ago takes the
    // background colour.
    s.C->SetBkMode(OPAQUE);
    s.C->SetBkColor(clBlue);
    s.C->FillRect({0, 0, 16, 16});
    EXPECT_EQ(s(c.Ux, c.Uy), clBlue) << c.Style;
  }
}

TEST(GfxCanvas, TwoColourPatternBitmapUsesTextAndBackgroundColours) {
  TBitmap pat(8, 8, pf1bit);
  // Clear bits take the text colour and set bits the background colour, so row 0 becomes red and
  // row 1 green; black and white do not appear.
  for (int y = 0; y < 8; ++y) pat.ScanLine(y)[0] = y % 2 ? 0xFF : 0x00;  // odd rows set
  TSurface s(8, 8);
  s.C->Brush()->SetBitmap(&pat);
  s.C->SetTextColor(clRed);
  s.C->SetBkColor(clGreen);
  s.C->FillRect({0, 0, 8, 8});
  EXPECT_EQ(s(3, 0), clRed);
  EXPECT_EQ(s(3, 1), clGreen);
}

TEST(GfxCanvas, ClipRegionsNestThroughSaveAndRestore) {
  TSurface s(40, 40);
  HRGN outer = CreateRectRgn(5, 5, 35, 35);
  HRGN inner = CreateRectRgn(10, 10, 20, 20);
  EXPECT_EQ(s.C->GetClipRgn(nullptr), 0);
  s.C->SelectClipRgn(outer);
  // Saved while only the outer region is selected, so the narrowing that follows can be undone in
  // one step.
  int saved = s.C->SaveDC();
  s.C->ExtSelectClipRgn(inner, RGN_AND);
  s.C->Brush()->SetColor(clRed);
  s.C->FillRect({0, 0, 40, 40});
  EXPECT_EQ(s.InkBox(), Rect(10, 10, 20, 20));
  ASSERT_TRUE(s.C->RestoreDC(saved));
  s.C->Brush()->SetColor(clBlue);
  s.C->FillRect({0, 0, 40, 40});
  EXPECT_EQ(s.InkBox(), Rect(5, 5, 35, 35));
  EXPECT_EQ(s(15, 15), clBlue);
  // GetClipRgn fills a region that already exists, so an empty one is made to receive the copy.
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(s.C->GetClipRgn(got), 1);
  EXPECT_TRUE(EqualRgn(got, outer));
  EXPECT_EQ(s.C->Pixels(2, 2), CLR_INVALID);  // outside the clip
  s.C->SelectClipRgn(nullptr);
  EXPECT_EQ(s.C->GetClipRgn(got), 0);
  // With no clip selected, the exclusion starts from the whole surface and leaves rows 20 to 39, a
  // single rectangle and so a simple region.
  s.C->ExcludeClipRect(0, 0, 40, 20);
  s.C->Brush()->SetColor(clLime);
  s.C->FillRect({0, 0, 40, 40});
  // Column 1 lay outside both earlier clips, so it is still white unless this last fill reaches
  // it.
  EXPECT_EQ(s(1, 19), clWhite);
  EXPECT_EQ(s(1, 20), clLime);
  TRect box;
  EXPECT_EQ(s.C->GetClipBox(box), SIMPLEREGION);
  EXPECT_EQ(box, Rect(0, 20, 40, 40));
  // The one saved state has been restored already, so there is no level 5 to return to.
  EXPECT_FALSE(s.C->RestoreDC(5));
  for (HRGN r : {outer, inner, got}) DeleteObject(r);
}

TEST(GfxRegions, CombineAndQuery) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    // Each square has area 100 and they share 5 x 5 = 25: the union is 175, xor 150 and the
    // difference 75. Only the overlap and the copy are plain rectangles.
    int Mode, Kind, Area;
  } cases[] = {{RGN_AND, SIMPLEREGION, 25},
               {RGN_OR, COMPLEXREGION, 175},
               {RGN_XOR, COMPLEXREGION, 150},
               {RGN_DIFF, COMPLEXREGION, 75},
               {RGN_COPY, SIMPLEREGION, 100}};
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(d, a, b, c.Mode), c.Kind) << c.Mode;
    int area = 0;
    // The rectangles of a region do not overlap, so their areas can simply be added.
    for (const TRect& r : d->Rects()) area += r.Width() * r.Height();
    EXPECT_EQ(area, c.Area) << c.Mode;
  }
  // RGN_AND needs both sources, so a null second one is an error.
  EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_AND), RGN_ERROR);
  // The loop left the copy of the first square in d, so the xor is built again for the point
  // tests; (7, 7) lies in both squares and drops out.
  CombineRgn(d, a, b, RGN_XOR);
  EXPECT_TRUE(PtInRegion(d, 2, 2));
  EXPECT_FALSE(PtInRegion(d, 7, 7));
  EXPECT_FALSE(PtInRegion(a, 10, 5));  // right edge excluded
  HRGN e = CreateEllipticRgn(0, 0, 10, 10);
  TRect box;
  EXPECT_EQ(GetRgnBox(e, box), COMPLEXREGION);
  EXPECT_EQ(box, Rect(0, 0, 10, 10));
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  HRGN tri = CreatePolygonRgn(std::vector<TPoint>{{0, 0}, {10, 0}, {0, 10}}, ALTERNATE);
  EXPECT_TRUE(PtInRegion(tri, 1, 1));
  // The slanted side is where x + y = 10, and (8, 8) lies beyond it.
  EXPECT_FALSE(PtInRegion(tri, 8, 8));
  // This moves the region itself, so it comes after the checks that need it at its first place.
  OffsetRgn(a, 100, 0);
  EXPECT_TRUE(PtInRegion(a, 105, 5));
  for (HRGN r : {a, b, d, e, tri}) DeleteObject(r);
}

TEST(GfxCanvas, AnisotropicMappingScalesLogicalUnits) {
  TSurface s(50, 50);
  s.C->SetMapMode(MM_ANISOTROPIC);
  s.C->SetWindowExtEx(100, 100);
  // The scale is 50/100 across and 25/100 down, and the origin then adds 10 rows: (40, 40) becomes
  // (20, 10 + 10).
  s.C->SetViewportExtEx(50, 25);
  s.C->SetViewportOrgEx(0, 10);
  EXPECT_EQ(s.C->LPtoDP(Point(40, 40)), Point(20, 20));
  EXPECT_EQ(s.C->DPtoLP(Point(20, 20)), Point(40, 40));
  s.C->Pen()->SetStyle(psClear);
  s.C->Brush()->SetColor(clRed);
  s.C->FillRect({20, 20, 60, 60});
  // Columns 20 to 60 halve to 10 to 30; rows 20 to 60 become 5 to 15 and move down to 15 to 25.
  EXPECT_EQ(s.InkBox(), Rect(10, 15, 30, 25));
  // MM_TEXT drops the scales but the viewport origin stays, so (0, 0) with the window origin at -5
  // gives 0 + 5 across and 0 + 5 + 10 down.
  s.C->SetMapMode(MM_TEXT);
  s.C->SetWindowOrgEx(-5, -5);
  EXPECT_EQ(s.C->LPtoDP(Point(0, 0)), Point(5, 15));
  TSurface iso(50, 50);
  iso.C->SetMapMode(MM_ISOTROPIC);
  iso.C->SetWindowExtEx(100, 100);
  iso.C->SetViewportExtEx(50, 25);  // the smaller scale wins on both axes
  EXPECT_EQ(iso.C->LPtoDP(Point(40, 40)), Point(10, 10));
}

TEST(GfxCanvas, PathsStrokeFillClipAndConvert) {
  TSurface s(40, 40);
  s.C->BeginPath();
  s.C->MoveTo(5, 5);
  s.C->LineTo(30, 5);
  s.C->LineTo(30, 30);
  // Adds the third side, from (30, 30) back to (5, 5). The triangle lies above that diagonal, so
  // (25, 10) is inside and (10, 25) is not.
  s.C->CloseFigure();
  EXPECT_TRUE(s.C->InPath());
  s.C->EndPath();
  EXPECT_EQ(s.Inked(0, 0, 40, 40), 0);  // nothing drawn while building
  s.C->Brush()->SetColor(clRed);
  EXPECT_TRUE(s.C->FillPath());
  EXPECT_EQ(s(25, 10), clRed);
  EXPECT_EQ(s(10, 25), clWhite);
  EXPECT_FALSE(s.C->FillPath());  // the path is used up

  TSurface c(40, 40);
  c.C->BeginPath();
  c.C->Ellipse(0, 0, 20, 20);
  c.C->EndPath();
  // The finished circle becomes the clip: the fill reaches its centre but neither the corner (1,
  // 1) of its box nor anything beyond the box.
  c.C->SelectClipPath(RGN_COPY);
  c.C->Brush()->SetColor(clBlue);
  c.C->FillRect({0, 0, 40, 40});
  EXPECT_EQ(c(10, 10), clBlue);
  EXPECT_EQ(c(1, 1), clWhite);
  EXPECT_EQ(c(30, 30), clWhite);

  TSurface w(40, 40);
  w.C->Pen()->SetWidth(6);
  w.C->BeginPath();
  w.C->MoveTo(5, 20);
  w.C->LineTo(35, 20);
  w.C->EndPath();
  // A bare line encloses no area. Widening replaces it by the outline of its 6-pixel stroke, about
  // rows 17 to 23, which can then become a region.
  ASSERT_TRUE(w.C->WidenPath());
  HRGN r = w.C->PathToRegion();
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(PtInRegion(r, 20, 18));
  EXPECT_TRUE(PtInRegion(r, 20, 22));
  EXPECT_FALSE(PtInRegion(r, 20, 26));
  DeleteObject(r);
}

TEST(GfxCanvas, BitBlitsCombineSourceDestinationAndPattern) {
  TSurface src(10, 10);
  src.C->Pen()->SetStyle(psClear);
  src.C->Brush()->SetColor(0x204060);
  // The left half of the source is coloured and the right half stays white, so one blit can be
  // checked on both.
  src.C->FillRect({0, 0, 5, 10});
  TSurface d(20, 20);
  d.C->Brush()->SetColor(0x0F0F0F);
  d.C->FillRect({0, 0, 20, 20});
  d.C->BitBlt(2, 2, 10, 10, src.C, 0, 0, SRCCOPY);
  EXPECT_EQ(d(2, 2), 0x204060);
  EXPECT_EQ(d(8, 2), clWhite);
  EXPECT_EQ(d(1, 1), 0x0F0F0F);
  // Xor with an equal pixel gives 0, and the second xor with the same source brings the colour
  // back.
  d.C->BitBlt(2, 2, 10, 10, src.C, 0, 0, SRCINVERT);
  EXPECT_EQ(d(2, 2), 0);
  d.C->BitBlt(2, 2, 10, 10, src.C, 0, 0, SRCINVERT);
  EXPECT_EQ(d(2, 2), 0x204060);
  d.C->PatBlt(0, 0, 20, 20, DSTINVERT);
  EXPECT_EQ(d(2, 2), 0xDFBF9F);
  d.C->Brush()->SetColor(clLime);
  d.C->PatBlt(0, 0, 1, 1, PATCOPY);
  EXPECT_EQ(d(0, 0), clLime);
  TSurface big(20, 20);
  // Doubled in size, source column 4 covers columns 8 and 9, and the white column 5 begins at 10.
  big.C->StretchBlt(0, 0, 20, 20, src.C, 0, 0, 10, 10, SRCCOPY);
  EXPECT_EQ(big(9, 19), 0x204060);
  EXPECT_EQ(big(10, 0), clWhite);
  TSurface m(10, 10);
  m.C->StretchBlt(9, 0, -10, 10, src.C, 0, 0, 10, 10, SRCCOPY);  // mirrored
  EXPECT_EQ(m(9, 0), clWhite);
  EXPECT_EQ(m(0, 0), 0x204060);
}

TEST(GfxCanvas, GradientFillAndConstantAlpha) {
  TSurface s(100, 10);
  TTriVertex v[2];
  v[0].x = 0;
  v[0].y = 0;
  // Channels have 16 bits with the colour in the high byte, so 0xFF00 is full red.
  v[0].Red = 0xFF00;
  v[1].x = 100;
  v[1].y = 10;
  v[1].Blue = 0xFF00;
  // The rectangle names its two corners by their index in the vertex array.
  TGradientRect g{0, 1};
  ASSERT_TRUE(s.C->GradientFill(v, 2, &g, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(s(0, 5), 0x0000FF);
  // Column 99 of 100 has 99/100 of the blue: 255 * 0.99 = 252.45, cut to 252.
  EXPECT_EQ(GetBValue(ColorToRGB(s(99, 5))), 252);
  EXPECT_NEAR(GetRValue(ColorToRGB(s(50, 5))), 127, 2);
  // 7 is no gradient mode, so the call must report failure.
  EXPECT_FALSE(s.C->GradientFill(v, 2, &g, 1, 7));

  TSurface top(4, 4);
  top.C->Brush()->SetColor(clBlack);
  top.C->FillRect({0, 0, 4, 4});
  TSurface under(4, 4);
  TBlendFunction bf;
  // Black at 128 of 255 over white leaves 255 - 128 = 127 in each channel.
  bf.SourceConstantAlpha = 128;
  ASSERT_TRUE(under.C->AlphaBlend(0, 0, 4, 4, top.C, 0, 0, 4, 4, bf));
  EXPECT_NEAR(GetRValue(ColorToRGB(under(1, 1))), 127, 2);
}

// Hatch brushes, a dotted pen and a region combined by xor, kept as a
// reviewed picture: any change of these pixels is a change of behaviour.
TEST(GfxCanvas, HatchDottedPenAndXorRegionMatchTheReviewedPicture) {
  TBitmap bmp(160, 100);
  TCanvas* c = bmp.Canvas();
  const TBrushStyle styles[] = {bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross};
  for (int i = 0; i < 6; ++i) {
    c->Brush()->SetColor(clNavy);
    c->Brush()->SetStyle(styles[i]);
    // Every second box is opaque, so the picture holds hatches both with yellow gaps and with the
    // white surface showing through.
    c->SetBkMode(i % 2 ? OPAQUE : TRANSPARENT);
    c->SetBkColor(clYellow);
    // Boxes 24 wide at steps of 26 leave gaps of 2; the last one ends at 158, within the width of
    // 160.
    c->Rectangle(4 + i * 26, 4, 28 + i * 26, 40);
  }
  c->Pen()->SetStyle(psDot);
  c->Pen()->SetColor(clRed);
  c->SetBkMode(TRANSPARENT);
  c->MoveTo(4, 46);
  c->LineTo(156, 46);
  c->Pen()->SetHandle(ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, {BS_SOLID, clGreen, 0}));
  c->MoveTo(4, 50);
  c->LineTo(156, 50);
  c->Pen()->SetStyle(psDashDot);
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetStyle(bsClear);
  c->Ellipse(6, 54, 60, 96);
  HRGN a = CreateEllipticRgn(70, 54, 130, 98);
  HRGN b = CreateRectRgn(100, 60, 156, 90);
  HRGN x = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(x, a, b, RGN_XOR);
  // The fill covers the whole bitmap but shows only where exactly one of the ellipse and the
  // rectangle lies; their overlap keeps what was there.
  c->SelectClipRgn(x);
  c->Brush()->SetColor(clTeal);
  c->FillRect({0, 0, 160, 100});
  c->SelectClipRgn(nullptr);
  for (HRGN r : {a, b, x}) DeleteObject(r);

  // Zero means equal in every pixel. A picture that is missing or has another size gives -1 and
  // fails as well.
  EXPECT_EQ(GoldenDifferences(bmp, "hatch_dotted_xor.png"), 0);
}
