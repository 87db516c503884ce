// Line-point and bar-join series, the picture series (image bar, image
// point, delta point, with the program's own pictures) and the bar 3D series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "chart/extra/series/bar_3d_series.h"
#include "chart/extra/series/image_bar_series.h"
#include "chart/extra/series/image_point_series.h"
#include "chart/extra/series/line_point_series.h"
#include "extratest.h"
#include "platform/gfx/resources.h"

// ---- Line-point --------------------------------------------------------------------------------

TEST(LinePointSeries, DropLinesRunToTheAxesWhereverTheyAre) {
  // The second round inverts both axes, so the drop lines must follow the axes' own line positions
  // and not a fixed side of the window.
  for (bool inverted : {false, true}) {
    TExtraScene<TMyPointSeries> s;
    s.series->AddXYPoint(2, 3);
    s.series->AddXYPoint(4, 8);
    s.chart.BottomAxis()->SetInverted(inverted);
    s.chart.LeftAxis()->SetInverted(inverted);
    s.chart.Pass();
    const auto drops = CallsInPen(s.chart.Rec, "PolylineWithZ", clRed);
    ASSERT_EQ(drops.size(), 2u);
    // Both rounds check the point with index 1, at (4, 8): it is drawn second on normal axes and
    // first on inverted ones.
    const auto& p = drops[inverted ? 0 : 1].Points;  // inverted axes draw the points backwards
    ASSERT_EQ(p.size(), 3u);
    // The three points form one path: from the left axis line across to the point, then from the
    // point to the bottom axis line.
    EXPECT_EQ(p[0], Point(s.chart.LeftAxis()->AxisLinePos, s.series->PointYPixel(1))) << inverted;
    EXPECT_EQ(p[1], Point(s.series->PointXPixel(1), s.series->PointYPixel(1)));
    EXPECT_EQ(p[2], Point(s.series->PointXPixel(1), s.chart.BottomAxis()->AxisLinePos)) << inverted;
  }
}

// ---- Bar join ----------------------------------------------------------------------------------

TEST(BarJoinSeries, JoinsFacingEdgesOrCentresOfNeighbouringBars) {
  struct Case {
    TBarStyle style;
    bool centres;
  };
  // Pyramids and ellipses are joined from centre to centre, rectangles and cylinders from the
  // right edge of one bar to the left edge of the next.
  const Case cases[] = {{bsRectangle, false}, {bsPyramid, true}, {bsEllipse, true}, {bsCilinder, false}};
  for (const Case& c : cases) {
    TExtraScene<TBarJoinSeries> s;
    s.series->JoinPen()->SetColor(clFuchsia);
    s.series->SetBarStyle(c.style);
    s.series->AddSingleValue(10);
    s.chart.Pass();
    // A join needs a previous bar, so the first pass must draw no line in the join pen's colour.
    EXPECT_TRUE(CallsInPen(s.chart.Rec, "LineFromTo", clFuchsia).empty()) << "a single bar";
    s.series->AddSingleValue(20);
    s.chart.Pass();
    const auto joins = CallsInPen(s.chart.Rec, "LineFromTo", clFuchsia);
    ASSERT_EQ(joins.size(), 1u) << c.style;
    const int left0 = s.series->PointXPixel(0), left1 = s.series->PointXPixel(1);
    // The joins count one pixel more than BarWidthPixels. With 20 there, width is 21: a centre
    // lies at left + 10 by integer division, and the far edge at left + 21.
    const int width = s.series->BarWidthPixels + 1;
    if (c.centres) {
      EXPECT_EQ(joins[0].Arg(0), left0 + width / 2) << c.style;
      EXPECT_EQ(joins[0].Arg(2), left1 + width / 2) << c.style;
    } else {
      EXPECT_EQ(joins[0].Arg(0), left0 + width) << c.style;
      EXPECT_EQ(joins[0].Arg(2), left1) << c.style;
    }
    EXPECT_EQ(joins[0].Arg(1), s.series->PointYPixel(0));
    EXPECT_EQ(joins[0].Arg(3), s.series->PointYPixel(1));
  }
}

// ---- The program's pictures --------------------------------------------------------------------

TEST(SeriesPictures, TheProgramHasEachPictureInItsSize) {
  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {{"GrafMoney", 100, 88},       {"GrafDefaultImage", 8, 8}, {"GrafEqualSmile", 16, 16},
                        {"GrafGreaterSmile", 16, 16}, {"GrafLowerSmile", 16, 16}, {"GrafEqualHand", 16, 16},
                        {"GrafGreaterHand", 16, 16},  {"GrafLowerHand", 16, 16}};
  for (const Case& c : cases) {
    std::unique_ptr<TBitmap> b = LoadResourceBitmap(c.name);
    ASSERT_TRUE(b) << c.name;
    EXPECT_EQ(b->Width(), c.width) << c.name;
    EXPECT_EQ(b->Height(), c.height) << c.name;
    // The bottom-left pixel gives the transparent colour, (0, 87) in the 100 by 88 picture. It
    // must be white, or the picture's background would show.
    EXPECT_EQ(b->Canvas()->Pixels(0, c.height - 1), clWhite) << c.name << ": keyed out by its corner";
  }
  // An unknown name gives a null bitmap, and the loader for a TPicture returns false and leaves
  // the picture without a graphic.
  EXPECT_FALSE(LoadResourceBitmap("GrafNoSuchPicture"));
  TPicture p;
  EXPECT_FALSE(LoadPictureResource(&p, "GrafNoSuchPicture"));
  EXPECT_FALSE(p.Graphic());
}

// ---- Image bar ---------------------------------------------------------------------------------

TEST(ImageBarSeries, TilesRepeatThePictureAcrossAndAlongTheBar) {
  TExtraScene<TImageBarSeries> s;
  ASSERT_EQ(s.series->Image()->Width(), 100) << "the banknote by default";
  TBitmap tile(10, 10);
  TPicture picture;
  picture.SetGraphic(&tile);
  s.series->SetImage(&picture);
  s.series->SetImageTiled(true);
  s.series->Pen()->SetVisible(false);
  s.series->SetBarWidthPercent(100);
  // A width that is no multiple of the tile's 10 pixels makes the last column stick out, which is
  // what the clipping below has to cut off.
  s.series->SetCustomBarWidth(25);
  s.chart.LeftAxis()->SetRange(0, 100);
  s.series->AddSingleValue(100);
  s.chart.Pass();
  const TRect bar = s.series->CurrentBarRect;
  const int w = bar.Right - bar.Left, h = bar.Bottom - bar.Top;
  // Both divisions round up, since a partly covered row or column still takes a whole tile: 25
  // pixels need (25 + 9) / 10 = 3 columns, the third showing 5 pixels.
  const int tiles = ((w + 9) / 10) * ((h + 9) / 10);
  EXPECT_EQ(s.chart.Rec->Count("DrawGraphic", 0), tiles);
  const auto clips = s.chart.Rec->CallsOf("ClipToRect", 0);
  ASSERT_EQ(clips.size(), 1u) << "the tiles are clipped to the bar";
  EXPECT_EQ(clips[0].Arg(0), bar.Left);
  s.series->SetImageTiled(false);
  s.chart.Pass();
  // No tile may be left in the record, so this also relies on each Pass starting the record
  // afresh.
  EXPECT_EQ(s.chart.Rec->Count("DrawGraphic", 0), 0);
  EXPECT_EQ(s.chart.Rec->Count("StretchDraw", 0), 1);
}

// A one-pixel picture on bars that run far past the window, up and down:
// only the tiles that meet the visible part are drawn, each where the full
// tiling would put it.
TEST(ImageBarSeries, OnlyTheVisibleTilesAreDrawn) {
  for (double value : {1000.0, -1000.0}) {
    TExtraScene<TImageBarSeries> s;
    TBitmap tile(3, 2);
    TPicture picture;
    picture.SetGraphic(&tile);
    s.series->SetImage(&picture);
    s.series->SetImageTiled(true);
    s.series->Pen()->SetVisible(false);
    // Two units fill the axis, so a value of 1000 makes a bar hundreds of times as long as the
    // axis.
    s.chart.LeftAxis()->SetRange(-1, 1);
    s.series->AddSingleValue(value);
    s.chart.Pass();
    const TRect bar = s.series->CurrentBarRect;
    ASSERT_GT(std::abs(bar.Bottom - bar.Top), 50000) << value;
    const auto tiles = s.chart.Rec->CallsOf("DrawGraphic", 0);
    const int left = std::min(bar.Left, bar.Right), right = std::max(bar.Left, bar.Right);
    // An upper bound and not an exact count: the columns that fit, rounded up, plus one, times the
    // 150 rows of a 300 pixel window plus two. A bar 20 pixels wide allows 8 * 152 = 1216 tiles,
    // where its full length would take over 25000 rows.
    const int visibleTiles = ((right - left + 2) / 3 + 1) * (300 / 2 + 2);
    EXPECT_GT(tiles.size(), 0u) << value;
    EXPECT_LE(static_cast<int>(tiles.size()), visibleTiles) << value;
    // Pixels grow downwards, so a positive bar starts at its larger Y and a negative one at its
    // smaller Y. The tiling is counted from that end.
    const int base = value > 0 ? std::max(bar.Top, bar.Bottom) : std::min(bar.Top, bar.Bottom);
    for (const TCanvasCall& c : tiles) {
      // A tile is 2 pixels high, so the topmost row allowed starts at -2 and the last one at 299.
      EXPECT_GT(c.Arg(1) + 2, -1) << value;
      EXPECT_LT(c.Arg(1), 300) << value;
      // In C++ the remainder of a negative number is negative or zero, so 2 is added before the
      // second remainder: -3 gives -1, then 1, and an odd offset is caught on either side of the
      // base.
      EXPECT_EQ(((c.Arg(1) - base) % 2 + 2) % 2, 0) << value << " rows keep the bar's base";
    }
  }
}

TEST(ImageBarSeries, ThePenMovesThePictureIn) {
  struct Case {
    int pen;
    int inset;
  };
  // The inset is the largest odd number not above the pen's width, so widths 1 and 2 share an
  // inset of 1, and 3 and 4 share 3.
  const Case cases[] = {{1, 1}, {2, 1}, {3, 3}, {4, 3}};
  for (const Case& c : cases) {
    TExtraScene<TImageBarSeries> s;
    s.series->AddSingleValue(10);
    s.series->Pen()->SetWidth(c.pen);
    s.chart.Pass();
    const auto stretch = s.chart.Rec->CallsOf("StretchDraw", 0);
    ASSERT_EQ(stretch.size(), 1u);
    const TRect bar = s.series->CurrentBarRect;
    EXPECT_EQ(stretch[0].Arg(0), bar.Left + c.inset) << c.pen;
    EXPECT_EQ(stretch[0].Arg(1), std::min(bar.Top, bar.Bottom) + c.inset) << c.pen;
  }
}

// ---- Image and delta points --------------------------------------------------------------------

TEST(ImagePointSeries, APictureSizesThePointerAndIsDrawnUnscaled) {
  TExtraScene<TImagePointSeries> s;
  EXPECT_EQ(s.series->Pointer()->HorizSize(), 8) << "the default picture";
  TBitmap big(32, 32);
  TPicture picture;
  picture.SetGraphic(&big);
  s.series->SetImagePoint(&picture);
  // The pointer takes the new size as soon as the picture is set, before any pass.
  EXPECT_EQ(s.series->Pointer()->HorizSize(), 32);
  EXPECT_EQ(s.series->Pointer()->VertSize(), 32);
  s.series->AddXYPoint(1, 1);
  s.series->AddXYPoint(2, 2);
  s.chart.Pass();
  EXPECT_EQ(s.chart.Rec->Count("DrawGraphic", 0), 2);
  EXPECT_EQ(s.chart.Rec->Count("StretchDraw", 0), 0);
  int asked = 0;
  // The handler leaves the picture alone and only counts: one pass must ask once for each of the
  // two points.
  s.series->OnGetImage = [&](TCustomImagePointSeries*, int, TPicture*) { ++asked; };
  s.chart.Pass();
  EXPECT_EQ(asked, 2);
}

TEST(DeltaPointSeries, PicturesShowWhetherTheValueRoseFellOrStayed) {
  TDeltaPointSeries d(nullptr);
  for (double v : {1.0, 2.0, 2.0, 1.0}) d.AddSingleValue(v);
  // The first point has no predecessor and counts as unchanged. The comparison is by address, so
  // DeltaPicture has to hand out the series' own picture objects and not copies.
  const TPicture* expected[] = {d.EqualImage(), d.GreaterImage(), d.EqualImage(), d.LowerImage()};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.DeltaPicture(i), expected[i]) << i;
  // Smiles and hands are different pictures of the same size.
  TBitmap smile;
  // The smile is copied before the style changes, because the same GreaterImage call returns the
  // hand afterwards.
  smile.Assign(d.GreaterImage()->Graphic());
  d.SetImageStyle(disHands);
  TBitmap hand;
  hand.Assign(d.GreaterImage()->Graphic());
  ASSERT_EQ(hand.Width(), 16);
  int differing = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) differing += smile.Canvas()->Pixels(x, y) != hand.Canvas()->Pixels(x, y);
  EXPECT_GT(differing, 20);
}

// ---- Bar 3D ------------------------------------------------------------------------------------

TEST(Bar3DSeries, BarsSpanFromTheirOffsetAndTheRangeCoversThem) {
  TExtraScene<TBar3DSeries> s;
  s.series->AddBar3D(0, 5, 10);
  s.series->AddBar3D(1, 3, 2);
  // The arguments are position, value and offset, so the first bar runs from 10 to 10 + 5 = 15 and
  // the second from 2 to 5.
  EXPECT_DOUBLE_EQ(s.series->LargestY(), 15);
  EXPECT_DOUBLE_EQ(s.series->SmallestY(), 0) << "positive offsets: the bar series' own minimum";
  s.chart.Pass();
  // CurrentBarRect holds one bar at a time, so it is computed again for bar 0 after the pass has
  // set up the axes.
  s.series->ComputeBarRect(0);
  EXPECT_EQ(s.series->CurrentBarRect.Top, s.chart.LeftAxis()->ValueToPixel(15));
  EXPECT_EQ(s.series->CurrentBarRect.Bottom, s.chart.LeftAxis()->ValueToPixel(10));
  s.series->AddBar3D(2, -4, -1);
  // A negative value extends the range below its offset: -1 - 4 = -5.
  EXPECT_DOUBLE_EQ(s.series->SmallestY(), -5);
}

// A bar's mark stands off the end of its bar, offset and value together, on
// the side the bar grows to from its offset, whatever the series' origin;
// its value and percent are the bar's own length and share. Bars from 10 up
// to 15, from 12 down to 9 and from -4 up to -2.
TEST(Bar3DSeries, MarksStandOffTheBarsEndsAndCountTheirLengths) {
  struct Case {
    TMultiBar Multi;
    double Origin;
  };
  // Origins 20 and -30 lie above and below all three bars, so a mark placed by comparing with the
  // origin would land on the wrong side for some of them.
  const Case cases[] = {{mbSide, 0}, {mbNone, 0}, {mbSide, 20}, {mbSide, -30}, {mbStacked, 0}};
  const double values[] = {5, -3, 2}, offsets[] = {10, 12, -4};
  const char* const texts[] = {"5", "-3", "2"};
  // Shares are taken of the absolute lengths, 5 + 3 + 2 = 10, so the bar of -3 counts 30 %. A
  // signed sum of 4 would make the first bar 125 %.
  const char* const percents[] = {"50 %", "30 %", "20 %"};
  for (const Case& c : cases) {
    SCOPED_TRACE("MultiBar " + std::to_string(c.Multi) + ", origin " + std::to_string(c.Origin));
    TExtraScene<TBar3DSeries> s;
    s.series->SetMultiBar(c.Multi);
    s.series->SetYOrigin(c.Origin);
    // Automatic placement is off so that the marks can be checked to the exact pixel.
    s.series->SetAutoMarkPosition(false);
    s.series->Marks()->SetVisible(true);
    for (int i = 0; i < 3; ++i) s.series->AddBar3D(i, values[i], offsets[i]);
    s.chart.Pass();
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const int end = s.chart.LeftAxis()->ValueToPixel(offsets[i] + values[i]);
      const TSeriesMarkPosition* p = s.series->Marks()->Positions()->PositionAt(i);
      ASSERT_NE(p, nullptr);
      const int distance = s.series->Marks()->Callout()->Distance();
      // The sign of the value picks the side, not the sign of the end: the third bar ends at -2
      // but grows upwards, so its mark stands above.
      if (values[i] > 0) {
        EXPECT_EQ(p->ArrowFrom.Y, end - distance);
        EXPECT_LT(p->LeftTop.Y + p->Height, end) << "above the bar";
      } else {
        EXPECT_EQ(p->ArrowFrom.Y, end + distance);
        EXPECT_GT(p->LeftTop.Y, end) << "below the bar";
      }
      // The text is built from the style set at that moment, so both styles can be checked without
      // another pass.
      s.series->Marks()->SetStyle(smsValue);
      EXPECT_EQ(s.series->BuildMarkText(i), texts[i]);
      s.series->Marks()->SetStyle(smsPercent);
      EXPECT_EQ(s.series->BuildMarkText(i), percents[i]);
      s.series->Marks()->SetStyle(smsValue);
    }
  }
}
