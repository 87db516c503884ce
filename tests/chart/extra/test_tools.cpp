// The further chart tools driven by synthesised mouse events on offscreen
// charts (timers fired by hand): the legend scroll bar's clicks, repeats and
// room in the legend, the lighting's darkening, the selector's picking and
// dragging, the extra legend, the series band's polygon and timing, the pie
// tool's slices, the gantt tool's bars, the grid transpose and the page
// number's text.
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/chart.h"
#include "chart/core/utilities.h"
#include "chart/editor/common/chart_file.h"
#include "chart/extra/registration.h"
#include "chart/extra/series/gantt_series.h"
#include "chart/extra/tools/extra_legend_tool.h"
#include "chart/extra/tools/gantt_tool.h"
#include "chart/extra/tools/grid_transpose_tool.h"
#include "chart/extra/tools/legend_scroll_bar_tool.h"
#include "chart/extra/tools/lighting_tool.h"
#include "chart/extra/tools/page_number_tool.h"
#include "chart/extra/tools/pie_tool.h"
#include "chart/extra/tools/selector_tool.h"
#include "chart/extra/tools/series_band_tool.h"
#include "chart/series/line_series.h"
#include "chart/series/pie_series.h"
#include "chart/series/seriestest.h"
#include "chart/series/surface_series.h"
#include "chart/series/tools.h"
#include "platform/gfx/metafile.h"
#include "platform/rtl/streams.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

// A flat chart (recording canvas) with one line series of Count points and
// its legend shown, neither zooming nor panning on a drag.
struct TToolScene {
  // The points are (0, 0), (1, 2), (2, 4) and so on, so a value can be told from its index.
  // Zooming and panning are off because they would react to the same mouse drags that the tools
  // are meant to handle.
  explicit TToolScene(int Count, bool Legend = true) {
    RegisterExtraToolTypes();
    chart.Legend()->SetVisible(Legend);
    chart.Zoom()->SetAllow(false);
    chart.SetAllowPanning(pmNone);
    series = new TLineSeries(&chart);
    series->SetParentChart(&chart);
    for (int i = 0; i < Count; ++i) series->AddXYPoint(i, i * 2);
  }
  // Creates a tool owned by the chart and puts it in the chart's tool list, where it takes part in
  // drawing and receives the mouse events. A test that needs bounds or positions from the tool has
  // to call Pass afterwards.
  template <class T>
  T* Add() {
    auto* t = new T(&chart);
    chart.Tools()->AddTool(t);
    return t;
  }
  // The chart owns the series and the tools made in this scene, so the raw pointers are valid as
  // long as the scene is and need no deletion.
  TSeriesTestChart chart;
  TLineSeries* series;
};

TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

}  // namespace

// ---- Legend scroll bar ---------------------------------------------------------------------------

TEST(LegendScrollBar, HeldArrowScrollsOnceThenAfter250msThenEvery50msUntilReleased) {
  // Sixty rows do not fit into the legend, which the first assertion makes sure of; without
  // something to scroll, the arrow would have no effect and the timing could not be seen.
  TToolScene s(60);
  auto* bar = s.Add<TLegendScrollBar>();
  int scrolled = 0;
  bar->OnScrolled = [&](TObject*) { ++scrolled; };
  // The chart is drawn once before the bar is asked for anything, as its button rectangles, total
  // and page size depend on how the legend was laid out.
  s.chart.Pass();
  ASSERT_GT(bar->GetTotal(), bar->GetPageSize());
  ASSERT_EQ(bar->GetPosition(), 0);
  EXPECT_TRUE(bar->Horizontal() == false);  // the legend stacks at the right

  const TPoint p = Centre(bar->SecondButtonRect());
  MouseDown(&s.chart, mbLeft, p.X, p.Y);
  EXPECT_EQ(bar->GetPosition(), 1);
  EXPECT_EQ(s.chart.Legend()->FirstValue(), 1);
  // The press itself has already scrolled by one. The timer now waits 250 ms, so that a short
  // click does not scroll twice.
  TTimer* timer = bar->RepeatTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->Enabled());
  EXPECT_EQ(timer->Interval(), 250u);
  // The first tick shortens the interval from 250 to 50 ms and later ticks keep it, while the
  // position goes 2, 3, 4. The chart is drawn before each tick so that the legend has laid out its
  // rows for the new position.
  for (int tick = 1; tick <= 3; ++tick) {
    s.chart.Pass();
    FireTimer(timer);
    EXPECT_EQ(bar->GetPosition(), 1 + tick);
    EXPECT_EQ(timer->Interval(), 50u);
  }
  MouseUp(&s.chart, mbLeft, p.X, p.Y);
  EXPECT_FALSE(timer->Enabled());
  // One event comes from the press and three from the ticks; releasing the button adds none.
  EXPECT_EQ(scrolled, 4);
}

TEST(LegendScrollBar, ArrowsStopAtTheEndsAndTheBarTrackPagesByAQuarter) {
  TToolScene s(60);
  auto* bar = s.Add<TLegendScrollBar>();
  // With repeating off a click must not create a timer at all, which the null check below relies
  // on.
  bar->SetAutoRepeat(false);
  int scrolled = 0;
  bar->OnScrolled = [&](TObject*) { ++scrolled; };
  s.chart.Pass();
  const int page = bar->GetPageSize();

  // The first arrow at position 0 changes nothing, not even an event.
  const TPoint up = Centre(bar->FirstButtonRect());
  Click(&s.chart, up.X, up.Y);
  EXPECT_EQ(bar->GetPosition(), 0);
  EXPECT_EQ(scrolled, 0);
  EXPECT_EQ(bar->RepeatTimer(), nullptr);

  // A press on the track below the thumb moves a quarter page.
  const TRect track = bar->TrackRect();
  // At position 0 the thumb is at the top of the track, so a point two pixels above the track's
  // bottom is clear of it and counts as a press on the track.
  Click(&s.chart, Centre(track).X, track.Bottom - 2);
  EXPECT_EQ(bar->GetPosition(), page / 4);

  // At the last position the second arrow sets that position again.
  const int last = bar->GetTotal() - page;
  // This is the last position that still fills a page: total minus page size. The counter is reset
  // after it is set, so that only the click that follows is counted.
  bar->SetPosition(last);
  s.chart.Pass();
  scrolled = 0;
  const TPoint down = Centre(bar->SecondButtonRect());
  Click(&s.chart, down.X, down.Y);
  EXPECT_EQ(bar->GetPosition(), last);
  // The two ends differ: the first arrow at position 0 raised no event, while the second arrow at
  // the last position raises one although the position stays the same.
  EXPECT_EQ(scrolled, 1);
}

// The thumb moves in pixels and the legend in rows, related by total / track height. The test
// picks a drag that stays well inside the range, so that no limit at either end hides a wrong
// ratio.
TEST(LegendScrollBar, DraggingTheThumbScrollsByTheTrackRatio) {
  TToolScene s(60);
  auto* bar = s.Add<TLegendScrollBar>();
  s.chart.Pass();
  const TRect thumb = bar->ThumbRect();
  const TRect track = bar->TrackRect();
  const TPoint p = Centre(thumb);
  // The total as the drag starts (the legend counts its rows anew only as it
  // is drawn), and a drag half way to the last position.
  const int total = bar->GetTotal();
  const int last = total - bar->GetPageSize();
  ASSERT_GT(last, 4);
  // This is the ratio solved for the pixels. With a track of 200 pixels, a total of 60 and a last
  // position of 40, dy is 200 * 40 / 120 = 66, and the drag is expected to reach 60 * 66 / 200 =
  // 19.8, about half of 40.
  const int dy = track.Height() * last / (2 * total);
  ASSERT_GT(dy, 0);
  MouseDown(&s.chart, mbLeft, p.X, p.Y);
  MouseMove(&s.chart, p.X, p.Y + dy);
  MouseUp(&s.chart, mbLeft, p.X, p.Y + dy);
  const double expected = static_cast<double>(total) * dy / track.Height();
  // Positions are whole rows while the expected value is a fraction, so a difference of one row is
  // allowed.
  EXPECT_NEAR(bar->GetPosition(), expected, 1.0);
}

TEST(LegendScrollBar, ReservesRoomOnlyWhileTheBarIsShown) {
  // Builds a fresh scene per measurement, so no bar or scroll position carries over, and reads the
  // legend's width after two passes, once it has settled. The style has no effect when WithBar is
  // false.
  auto legendWidth = [](int Count, bool WithBar, TGrafScrollBarDrawStyle Style) {
    TToolScene s(Count);
    if (WithBar) s.Add<TLegendScrollBar>()->SetDrawStyle(Style);
    s.chart.Pass();
    s.chart.Pass();
    return s.chart.Legend()->ShapeBox.Width();
  };
  // The reference width without a bar. The 18 added to it below is the bar's size when none has
  // been set, and the 1 is the extra pixel it takes.
  const int plain = legendWidth(5, false, dsAlways);
  // dsAlways: the bar shows with everything fitting, and takes Size + 1.
  EXPECT_EQ(legendWidth(5, true, dsAlways), plain + 18 + 1);
  // dsWhenNeeded with every item shown: no bar, no room.
  EXPECT_EQ(legendWidth(5, true, dsWhenNeeded), plain);
  // Too many items: needed.
  EXPECT_GT(legendWidth(60, true, dsWhenNeeded), legendWidth(60, false, dsAlways));

  // A hidden legend: no bar, and the mouse finds none.
  TToolScene hidden(60, false);
  auto* bar = hidden.Add<TLegendScrollBar>();
  hidden.chart.Pass();
  TRect r;
  // With the legend hidden CalcBounds reports false and the stored bounds stay empty, so there is
  // no area in which a mouse press could hit the bar.
  EXPECT_FALSE(bar->CalcBounds(r));
  EXPECT_TRUE(bar->BarBounds().IsEmpty());
}

// Two bars on one legend each take their room, and either can go first
// leaving the other's.
TEST(LegendScrollBar, TwoBarsChainTheirRoomAndLeaveInAnyOrder) {
  auto width = [](TToolScene& s) {
    s.chart.Pass();
    s.chart.Pass();
    return s.chart.Legend()->ShapeBox.Width();
  };
  TToolScene plainScene(5);
  const int plain = width(plainScene);
  // Both orders matter because each bar has to undo its own share without disturbing the other's.
  // A bar that simply put back what it found when it was added would break one of the two orders.
  for (bool firstGoesFirst : {true, false}) {
    SCOPED_TRACE(firstGoesFirst);
    TToolScene s(5);
    auto* a = s.Add<TLegendScrollBar>();
    auto* b = s.Add<TLegendScrollBar>();
    a->SetDrawStyle(dsAlways);
    b->SetDrawStyle(dsAlways);
    // Two bars take 2 * 19 = 38 pixels. After the first is deleted 19 remain, and after the second
    // the legend is back at its plain width, so no trace of a deleted tool may be left on the
    // legend.
    EXPECT_EQ(width(s), plain + 2 * (18 + 1));
    delete (firstGoesFirst ? a : b);
    EXPECT_EQ(width(s), plain + 18 + 1);
    delete (firstGoesFirst ? b : a);
    EXPECT_EQ(width(s), plain);
  }
}

TEST(LegendScrollBar, PagesThroughAPagedChartAndKeepsAMinimumThumb) {
  // With 45 points at 10 per page there are 5 pages, and the bar then counts pages instead of
  // rows: its total is 5 and its page size 1. Its position starts at 0 while the chart's pages
  // start at 1, so one click gives position 1 and page 2.
  TToolScene s(45);
  s.chart.SetMaxPointsPerPage(10);
  auto* bar = s.Add<TLegendScrollBar>();
  s.chart.Pass();
  EXPECT_EQ(bar->GetTotal(), 5);
  EXPECT_EQ(bar->GetPageSize(), 1);
  const TPoint p = Centre(bar->SecondButtonRect());
  Click(&s.chart, p.X, p.Y);
  EXPECT_EQ(s.chart.Page(), 2);
  EXPECT_EQ(bar->GetPosition(), 1);

  TToolScene many(3000);
  auto* big = many.Add<TLegendScrollBar>();
  many.chart.Pass();
  // A page of ~20 rows in 3000 is under a pixel: the thumb keeps its minimum.
  EXPECT_EQ(big->ThumbEnd() - big->ThumbStart(), big->MinThumbSize() + 1);
}

// ---- Lighting ------------------------------------------------------------------------------------

namespace {
// Makes a 24-bit bitmap with every byte set to V. A row has 3 * W bytes of colour; as the three
// channels are equal, any one of them shows how far a pixel was darkened.
std::unique_ptr<TBitmap> GreyBitmap(int W, int H, uint8_t V) {
  auto b = std::make_unique<TBitmap>(W, H, pf24bit);
  for (int y = 0; y < H; ++y) {
    uint8_t* row = b->ScanLine(y);
    for (int x = 0; x < 3 * W; ++x) row[x] = V;
  }
  return b;
}
// Reads the first channel of a pixel. The factor 3 is right for 24-bit bitmaps only.
int Byte(TBitmap& b, int x, int y) { return b.ScanLine(y)[3 * x]; }
}  // namespace

TEST(LightTool, DarkensByDistanceInEitherStyle) {
  // The tool works here without a chart: DarkenBitmap takes a source and a destination and uses
  // the tool's own settings. The light is at (5, 5), so the corner is sqrt(50) = 7.07 pixels away.
  TLightTool tool;
  tool.SetLeft(5);
  tool.SetTop(5);
  auto source = GreyBitmap(10, 10, 200);
  // The destination is shared by the rows, so each call must write it completely. The last row,
  // with factor 0, has to bring back 200 at the corner that the row before it left black.
  TBitmap dest;
  struct Row {
    TLightStyle Style;
    int Factor;
    int Centre;  // byte at the light point
    int Corner;  // byte at (0, 0)
  };
  // 10 x 10: e = 100 / sqrt(200) = 7.07; at the light point d = 0.
  const Row rows[] = {
      {lsLinear, 10, 200, 200 - 100},  // o = e * 0.1 * 20 * d, d = 7.07 -> 100
      {lsSpotLight, 10, 200 - 5, 0},   // o = 0.1 * ((d + 1) * e)^2: 5 at the point, 326 at the corner
      {lsLinear, 100, 200, 0},         // o = 1000 at the corner: black
      {lsLinear, 0, 200, 200},         // nothing
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Style << " " << r.Factor);
    tool.SetStyle(r.Style);
    tool.SetFactor(r.Factor);
    tool.DarkenBitmap(source.get(), &dest);
    EXPECT_EQ(Byte(dest, 5, 5), r.Centre);
    EXPECT_EQ(Byte(dest, 0, 0), r.Corner);
  }
}

TEST(LightTool, EveryPixelMatchesTheFormulaWhereverTheLightIs) {
  // A picture of varied bytes, darkened pixel by pixel by the formula.
  const int W = 37, H = 23;
  auto source = std::make_unique<TBitmap>(W, H, pf24bit);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < 3 * W; ++x) source->ScanLine(y)[x] = static_cast<uint8_t>((x * 37 + y * 91) % 256);
  // The light is placed near the middle, on the first and the last pixel, near an edge and also
  // outside the picture on either side. A shortcut that assumed the light to be inside would show
  // up in the last kind.
  struct Row {
    TLightStyle Style;
    int Factor, Left, Top;
  };
  const Row rows[] = {{lsLinear, 10, 18, 11},    {lsSpotLight, 10, 3, 20}, {lsLinear, 35, -15, 40},
                      {lsSpotLight, 60, 60, -8}, {lsLinear, 100, 0, 0},    {lsSpotLight, 3, 36, 22}};
  // This scales distances so that the picture's diagonal measures 100, which makes the effect of a
  // factor independent of the picture's size.
  const double e = 100.0 / std::sqrt(double(W * W + H * H));
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Style << " " << r.Factor << " " << r.Left << "," << r.Top);
    TLightTool tool;
    tool.SetStyle(r.Style);
    tool.SetFactor(r.Factor);
    tool.SetLeft(r.Left);
    tool.SetTop(r.Top);
    // The same picture is checked with three and with four bytes per pixel. In the four-byte
    // format the fourth byte is not a colour and is not compared.
    for (TPixelFormat format : {pf24bit, pfDevice}) {
      TBitmap picture;
      picture.Assign(source.get());
      picture.SetPixelFormat(format);
      const int bpp = format == pf24bit ? 3 : 4;
      TBitmap dest;
      tool.DarkenBitmap(&picture, &dest);
      int wrong = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const double d = std::sqrt(double((y - r.Top) * (y - r.Top) + (x - r.Left) * (x - r.Left)));
          // The factor is a percentage. The linear style multiplies by 20 as well, because its
          // distance is not squared and would otherwise darken far less.
          const double f = r.Factor * 0.01 * (r.Style == lsLinear ? 20 : 1);
          // The amount is rounded to a whole number before it is subtracted, and nearbyint takes
          // ties to the even neighbour in the default rounding mode. A darkening that truncated
          // instead would be off by one in many pixels.
          const double o = std::nearbyint(r.Style == lsSpotLight ? f * ((d + 1) * e) * ((d + 1) * e) : e * f * d);
          for (int b = 0; b < 3; ++b) {
            const int v = picture.ScanLine(y)[x * bpp + b];
            // Below 1 the byte is unchanged, and from 255 on it is black whatever it was. In
            // between it is reduced but not below 0: a byte of 37 becomes 17 for an amount of 20,
            // and 0 for an amount of 40.
            const int want = o < 1 ? v : o < 255 ? (o >= v ? 0 : v - int(o)) : 0;
            // Differences are counted and checked once per format, since a wrong formula would
            // otherwise report thousands of separate failures.
            wrong += dest.ScanLine(y)[x * bpp + b] != want;
          }
        }
      EXPECT_EQ(wrong, 0) << format;
    }
  }
  // A light point far away makes no long work of it.
  TLightTool far;
  far.SetLeft(2000000000);
  far.SetTop(-2000000000);
  TBitmap dest;
  far.DarkenBitmap(source.get(), &dest);
  EXPECT_EQ(dest.ScanLine(0)[0], 0);
}

TEST(LightTool, FactorZeroLeavesTheChartPictureAndTheLightSitsAtTheChartsOwnCentre) {
  RegisterExtraToolTypes();
  TChart chart(nullptr);
  chart.SetBounds(50, 40, 200, 150);  // placed away from its parent's corner
  auto* line = new TLineSeries(&chart);
  line->SetParentChart(&chart);
  for (int i = 0; i < 10; ++i) line->AddXYPoint(i, i * i);
  const TRect r = Rect(0, 0, 200, 150);
  // The reference picture is taken before the tool exists, so it can't contain any trace of the
  // light.
  auto plain = chart.RenderBitmap(clWhite, r, pf24bit);

  auto* light = new TLightTool(&chart);
  chart.Tools()->AddTool(light);
  // The centre is half the chart's own width and height, (100, 75). If the chart's position in its
  // parent were added by mistake, the result would be (150, 115).
  EXPECT_EQ(light->LightPoint(), Point(100, 75));
  light->SetFactor(0);
  auto unlit = chart.RenderBitmap(clWhite, r, pf24bit);
  int differing = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) differing += plain->Canvas()->Pixels(x, y) != unlit->Canvas()->Pixels(x, y);
  EXPECT_EQ(differing, 0);

  // The diagonal is 250, so distances are scaled by 0.4. At the light point the amount is below 1
  // in both styles and the pixel stays as it was. At (2, 2), about 122 pixels away, it is over 255
  // in both styles, so that pixel turns black.
  light->SetFactor(50);
  auto lit = chart.RenderBitmap(clWhite, r, pf24bit);
  EXPECT_EQ(lit->Canvas()->Pixels(100, 75), plain->Canvas()->Pixels(100, 75));
  EXPECT_NE(lit->Canvas()->Pixels(2, 2), plain->Canvas()->Pixels(2, 2));
}

// A metafile holds the chart's drawing commands: the light, a picture of
// the darkened chart laid over them, stays out of it.
TEST(LightTool, AMetafileHoldsTheChartWithoutTheLight) {
  RegisterExtraToolTypes();
  TChart chart(nullptr);
  chart.SetBounds(0, 0, 200, 150);
  auto* line = new TLineSeries(&chart);
  line->SetParentChart(&chart);
  for (int i = 0; i < 10; ++i) line->AddXYPoint(i, i * i);
  auto* light = new TLightTool(&chart);
  chart.Tools()->AddTool(light);
  light->SetFactor(50);
  // Writes the chart as a metafile into memory and returns the raw bytes, so that two drawings can
  // be compared exactly.
  auto bytes = [&] {
    TMemoryStream m;
    chart.CreateMetafileOfRect(true, Rect(0, 0, 200, 150))->SaveToStream(m);
    return std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
  };
  const std::string lit = bytes();
  light->SetActive(false);
  // The comparison is wrapped in EXPECT_TRUE so that a failure does not print two binary
  // metafiles.
  EXPECT_TRUE(lit == bytes());
  // Drawn on a picture, the light is there.
  light->SetActive(true);
  // The same light with the same factor must alter a bitmap. Without this check, a light that did
  // nothing anywhere would also pass the comparison of the metafiles.
  auto shown = chart.RenderBitmap(clWhite, Rect(0, 0, 200, 150), pf24bit);
  light->SetActive(false);
  auto plain = chart.RenderBitmap(clWhite, Rect(0, 0, 200, 150), pf24bit);
  EXPECT_NE(shown->Canvas()->Pixels(2, 2), plain->Canvas()->Pixels(2, 2));
}

TEST(LightTool, FollowsTheMouseOnlyWhenAsked) {
  TToolScene s(5);
  auto* light = s.Add<TLightTool>();
  // The first move is made with following switched off and must leave Left at -1, the value for
  // the centre. The same move is repeated once following is on, so the switch alone makes the
  // difference.
  MouseMove(&s.chart, 30, 40);
  EXPECT_EQ(light->Left(), -1);
  light->SetFollowMouse(true);
  MouseMove(&s.chart, 30, 40);
  EXPECT_EQ(light->LightPoint(), Point(30, 40));
}

// ---- Selector ------------------------------------------------------------------------------------

TEST(SelectorTool, ALegendDragOfOneOrTwoPixelsDoesNotMoveItThenEveryPixelCounts) {
  TToolScene s(5);
  auto* sel = s.Add<TSelectorTool>();
  int dragged = 0;
  sel->OnDragged = [&](TObject*) { ++dragged; };
  s.chart.Pass();
  TCustomChartLegend* legend = s.chart.Legend();
  // This is a copy, not a reference, so it still holds the starting position after the legend has
  // moved.
  const TRect box = legend->ShapeBox;
  const TPoint p = Centre(box);
  MouseDown(&s.chart, mbLeft, p.X, p.Y);
  ASSERT_EQ(sel->SelectedShape(), legend);
  EXPECT_TRUE(sel->Dragging());
  MouseMove(&s.chart, p.X + 1, p.Y);
  // Moved by two pixels in both directions, the drag is still below the threshold. The legend must
  // neither shift nor be marked as placed by hand, so a slightly shaky click does not take it out
  // of the automatic layout.
  MouseMove(&s.chart, p.X + 2, p.Y + 2);
  EXPECT_EQ(legend->ShapeBox.Left, box.Left);
  EXPECT_EQ(legend->ShapeBox.Top, box.Top);
  EXPECT_FALSE(legend->CustomPosition());
  // At three pixels the drag begins, and the legend moves by the full 3, not just by the part
  // beyond the threshold, so it stays under the mouse at the same spot.
  MouseMove(&s.chart, p.X + 3, p.Y + 2);
  EXPECT_EQ(legend->ShapeBox.Left, box.Left + 3);
  EXPECT_TRUE(legend->CustomPosition());
  MouseMove(&s.chart, p.X + 4, p.Y + 3);  // once moved, one pixel moves it
  EXPECT_EQ(legend->ShapeBox.Left, box.Left + 4);
  EXPECT_EQ(legend->ShapeBox.Top, box.Top + 3);
  MouseUp(&s.chart, mbLeft, p.X + 4, p.Y + 3);
  // The four moves make up one drag, so a single event is expected for all of them.
  EXPECT_EQ(dragged, 1);
  EXPECT_FALSE(sel->Dragging());
}

TEST(SelectorTool, EmptySpaceSelectsTheChartWithFourHandlesInsideItsEdges) {
  TToolScene s(5, false);
  auto* sel = s.Add<TSelectorTool>();
  int selected = 0;
  sel->OnSelected = [&](TObject*) { ++selected; };
  s.chart.Pass();
  // The point is two pixels from the left and bottom edges, away from the axes and the series, and
  // the legend is off, so nothing but the chart itself can be hit.
  Click(&s.chart, 2, s.chart.Height() - 2);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(sel->Part().Part, cpNone);
  EXPECT_EQ(sel->SelectedShape(), nullptr);
  EXPECT_FALSE(sel->Dragging());
  // The handle centres are those of the last drawing, so the chart has to be drawn again after the
  // click before they are read.
  s.chart.Pass();
  const int h = sel->HandleSize(), W = s.chart.Width(), H = s.chart.Height();
  // The centres lie one handle size inside the edges, so the handles are not cut off by the
  // chart's border. The comparison also fixes their order: top left, top right, bottom left,
  // bottom right.
  const std::vector<TPoint> expected{{h, h}, {W - h, h}, {h, H - h}, {W - h, H - h}};
  EXPECT_EQ(sel->HandleCentres(), expected);
}

TEST(SelectorTool, AnAnnotationOverTheLegendWinsAndTheChartResizesFromItsCorner) {
  TToolScene s(5);
  s.chart.Pass();
  const TPoint p = Centre(s.chart.Legend()->ShapeBox);
  auto* note = s.Add<TAnnotationTool>();
  note->SetText("over");
  // The note is switched to a custom position before it gets its coordinates, and is placed 10
  // pixels left of and 5 above the click point, so the click falls inside both the note and the
  // legend.
  note->Shape()->SetCustomPosition(true);
  note->SetLeft(p.X - 10);
  note->SetTop(p.Y - 5);
  auto* sel = s.Add<TSelectorTool>();
  s.chart.Pass();
  Click(&s.chart, p.X, p.Y);
  EXPECT_EQ(sel->Annotation(), note);
  EXPECT_EQ(sel->SelectedShape(), note->Shape());

  sel->SetAllowResizeChart(true);
  int resizing = 0, resized = 0;
  sel->OnResizing = [&](TObject*) { ++resizing; };
  sel->OnResized = [&](TObject*) { ++resized; };
  const int W = s.chart.Width(), H = s.chart.Height();
  // The press is three pixels inside the bottom right corner. The new size is the mouse position
  // itself: a move to W - 50 gives a width of W - 50, without adding the 3 pixels back.
  MouseDown(&s.chart, mbLeft, W - 3, H - 3);
  EXPECT_TRUE(sel->Resizing());
  MouseMove(&s.chart, W - 50, H - 30);
  EXPECT_EQ(s.chart.Width(), W - 50);
  EXPECT_EQ(s.chart.Height(), H - 30);
  EXPECT_EQ(resized, 0);
  MouseUp(&s.chart, mbLeft, W - 50, H - 30);
  // OnResizing comes with the one move, and OnResized once the button is released, as the zero
  // just before the release shows.
  EXPECT_EQ(resizing, 1);
  EXPECT_EQ(resized, 1);
}

TEST(SelectorTool, ASeriesOfAThousandPointsShowsAboutTwentyHandles) {
  TToolScene s(1000, false);
  auto* sel = s.Add<TSelectorTool>();
  s.chart.Pass();
  // A press on a point of the line selects the series.
  const int i = 500;
  Click(&s.chart, s.series->PointXPixel(TPointIndex::OfSeries(i)), s.series->PointYPixel(TPointIndex::OfSeries(i)));
  ASSERT_EQ(sel->Part().Part, cpSeries);
  s.chart.Pass();
  // Handles at 0, 49, 98 and so on up to 980 = 20 * 49 make 21; the next would be at 1029, past
  // the last point.
  EXPECT_EQ(sel->HandleCentres().size(), 21u);  // every 49th of 0..999
}

// In a 3D chart the handles stand at the depth of what they mark: the back
// wall's at the chart's whole depth (behind every series), a series' points'
// at that series' middle depth, its marks' at the marks' depth.
TEST(SelectorTool, HandlesInThreeDStandAtTheDepthOfWhatTheyMark) {
  TToolScene s(5, false);
  // Three parts of the chart are selected in turn in a 3D view, and the handles are checked by
  // depth, because on a flat projection a wrong depth would just look like a small shift.
  s.chart.SetView3D(true);
  s.series->Marks()->SetVisible(true);
  // A second series gives the chart a second depth slot. With only one series the chart's whole
  // depth and that series' depth would be the same, and a handle at the wrong one could go
  // unnoticed.
  auto* front = new TLineSeries(&s.chart);
  front->SetParentChart(&s.chart);
  for (int i = 0; i < 5; ++i) front->AddXYPoint(i, 1);  // low, away from the top-left corner
  auto* sel = s.Add<TSelectorTool>();
  s.chart.Pass();
  ASSERT_GT(s.chart.DepthWidth(), s.chart.SeriesWidth3D) << "two depth slots";
  // Press and Depth are functions because their values depend on the latest drawing and are worked
  // out when the case's turn comes. An empty Depth marks the back wall case.
  struct Case {
    const char* Name;
    std::function<TPoint()> Press;
    TChartClickedPartStyle Part;
    // The depth each handle must stand at (RectangleWithZ), or, for the
    // back wall's flat handles, nothing: their centres are checked.
    std::function<int()> Depth;
  };
  const Case cases[] = {
      {"back wall",
       [&] {
         const TRect& r = s.chart.ChartArea;
         return TPoint{r.Left + 6, r.Top + 6};
       },
       cpChartRect, nullptr},
      // The line is hit where it is drawn: projected at the series' start depth.
      {"series point",
       [&] {
         return s.chart.PanelCanvas()->ProjectXYZ(s.series->PointXPixel(2), s.series->PointYPixel(2), s.series->StartZ);
       },
       cpSeries, [&] { return s.series->MiddleZ; }},
      {"series marks",
       [&] {
         const TRect box = s.series->Marks()->Positions()->PositionAt(2)->ToRect();
         return Centre(box);
       },
       cpSeriesMarks, [&] { return s.series->Marks()->ZPosition; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPoint p = c.Press();
    Click(&s.chart, p.X, p.Y);
    ASSERT_EQ(sel->Part().Part, c.Part);
    // The record is emptied after the click, so that it holds just the drawing made with the new
    // selection.
    s.chart.Rec->Clear();
    s.chart.Pass();
    ASSERT_FALSE(sel->HandleCentres().empty());
    if (!c.Depth) {
      const TRect& r = s.chart.ChartArea;
      TCanvas3D* canvas = s.chart.PanelCanvas();
      // The back wall's corners are projected at the full depth of the chart and compared on the
      // screen, in the same order as the flat chart's handles.
      const int z = s.chart.DepthWidth();
      const std::vector<TPoint> expected{canvas->ProjectXYZ(r.Left, r.Top, z), canvas->ProjectXYZ(r.Right, r.Top, z),
                                         canvas->ProjectXYZ(r.Left, r.Bottom, z),
                                         canvas->ProjectXYZ(r.Right, r.Bottom, z)};
      EXPECT_EQ(sel->HandleCentres(), expected);
      continue;
    }
    const auto handles = s.chart.Rec->CallsOf("RectangleWithZ", 0);
    ASSERT_GE(handles.size(), sel->HandleCentres().size());
    // Other parts of the chart may draw rectangles with a depth too. The handles come last in the
    // drawing, so only the final calls, as many as there are handle centres, are looked at. The
    // depth is the fifth argument, after the four of the rectangle.
    for (size_t i = handles.size() - sel->HandleCentres().size(); i < handles.size(); ++i)
      EXPECT_EQ(handles[i].Args[4], c.Depth());
  }
}

// ---- Extra legend ----------------------------------------------------------------------------------

TEST(ExtraLegendTool, ListsTheValuesOfItsSeriesOnlyWithASeriesAndWhileVisible) {
  TToolScene s(6, false);
  // Draws the chart and counts the texts written. The counts are compared with one another, so
  // they have to come from a single drawing each. The chart's own legend is off and does not add
  // to them.
  auto texts = [&] {
    s.chart.Pass();
    return s.chart.Rec->CallsOf("TextOut", 0).size();
  };
  const size_t plain = texts();
  auto* extra = s.Add<TExtraLegendTool>();
  TChartLegend* legend = extra->Legend();
  EXPECT_EQ(legend->LegendStyle(), lsValues);
  EXPECT_TRUE(legend->CustomPosition());
  EXPECT_EQ(texts(), plain);  // no series: nothing
  extra->SetSeries(s.series);
  // The rows add six texts or more, since a legend may write a row in several pieces; that is why
  // this is not an exact count.
  EXPECT_GE(texts(), plain + 6);  // one row per value
  legend->SetVisible(false);
  EXPECT_EQ(texts(), plain);
  EXPECT_EQ(legend->Series(), s.series);  // hidden, it still follows the series
}

TEST(ExtraLegendTool, TheCustomPositionItStartsWithIsNotStoredAndItsOppositeComesBack) {
  // Reading a stream creates the objects by their class names, so the chart, the tools and the
  // series have to be registered before anything is read back.
  RegisterClasses({&TChart::StaticClass()});
  RegisterExtraToolTypes();
  RegisterStandardSeries();
  auto text = [](TChart& chart) {
    TMemoryStream m;
    WriteChartStream(&chart, m, true, true);
    return std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
  };
  TChart chart(nullptr);
  chart.SetName("Chart1");
  auto* tool = new TExtraLegendTool(&chart);
  tool->SetName("ChartTool1");
  chart.Tools()->AddTool(tool);
  ASSERT_TRUE(tool->Legend()->CustomPosition());
  // The search covers the whole stream, so it also requires that no other part of the chart stores
  // a property of this name. A custom position is this tool's starting state and is left out for
  // that reason.
  EXPECT_EQ(text(chart).find("CustomPosition"), std::string::npos);
  // The opposite value must be written. If it were dropped as the usual default of a legend, the
  // tool read back would start with a custom position again and the setting would be lost.
  tool->Legend()->SetCustomPosition(false);
  const std::string stored = text(chart);
  EXPECT_NE(stored.find("CustomPosition"), std::string::npos);
  TChart back(nullptr);
  TMemoryStream m;
  m.WriteBuffer(stored.data(), static_cast<int64_t>(stored.size()));
  // Writing leaves the stream's position at its end, so it is set back to the start before
  // reading.
  m.SetPosition(0);
  ReadChartStream(&back, m);
  ASSERT_EQ(back.Tools()->Count(), 1);
  auto* read = dynamic_cast<TExtraLegendTool*>(back.Tools()->ToolAt(0));
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->Legend()->CustomPosition());
}

// ---- Series band -----------------------------------------------------------------------------------

TEST(SeriesBandTool, FillsOnePolygonOfBothVisibleRangesOncePerPaintBehindTheSeries) {
  TToolScene s(5, false);
  auto* upper = new TLineSeries(&s.chart);
  upper->SetParentChart(&s.chart);
  // The second series has a different number of points and half the spacing, so the band can't be
  // built by pairing points with the same index.
  for (int i = 0; i < 8; ++i) upper->AddXYPoint(i * 0.5, 20 + i);
  auto* band = s.Add<TSeriesBandTool>();
  band->Brush()->SetColor(clYellow);
  band->SetSeries(s.series);
  s.chart.Pass();
  EXPECT_TRUE(band->Polygon().empty());  // one series: nothing
  band->SetSeries2(upper);
  s.chart.Pass();
  // The polygon runs forward along the first series' 5 points and then backward along the second
  // one's 8. It therefore ends at the second series' first point, and closing it draws the left
  // side. With both runs in the same direction it would cross itself.
  ASSERT_EQ(band->Polygon().size(), 5u + 8u);
  EXPECT_EQ(band->Polygon().front(), Point(s.series->PointXPixel(0), s.series->PointYPixel(0)));
  EXPECT_EQ(band->Polygon().back(), Point(upper->PointXPixel(0), upper->PointYPixel(0)));
  // The colour singles out the band, as other parts of the chart may draw polygons of their own.
  // One fill is expected although two series raise drawing events.
  size_t fills = 0;
  for (const TCanvasCall& c : s.chart.Rec->CallsOf("Polygon", 0)) fills += c.BrushColor == clYellow;
  EXPECT_EQ(fills, 1u);
  // Behind: the band comes before the first line segment of either series.
  const auto& calls = s.chart.Rec->Calls;
  // The size of the record stands for "not found". If the band were missing, bandAt would keep
  // that value and the comparison below would fail instead of passing by accident.
  size_t bandAt = calls.size(), firstLine = calls.size();
  for (size_t k = 0; k < calls.size(); ++k) {
    if (calls[k].Op == "Polygon" && calls[k].BrushColor == clYellow && bandAt == calls.size()) bandAt = k;
    if ((calls[k].PenColor == s.series->SeriesColor() || calls[k].PenColor == upper->SeriesColor()) &&
        (calls[k].Op == "LineTo" || calls[k].Op == "LineTo3D" || calls[k].Op == "Polyline") &&
        firstLine == calls.size())
      firstLine = k;
  }
  EXPECT_LT(bandAt, firstLine);

  band->SetDrawBehindSeries(false);
  s.chart.Pass();
  fills = 0;
  for (const TCanvasCall& c : s.chart.Rec->CallsOf("Polygon", 0)) fills += c.BrushColor == clYellow;
  // Drawn in front, the band must still be filled once per paint, although it is now drawn at
  // another moment.
  EXPECT_EQ(fills, 1u);
}

// A visible gradient fills the band only where the chart may clip (not on a
// printer or in a metafile whose clipping is switched off); otherwise the
// brush does, as it does with the gradient hidden.
TEST(SeriesBandTool, TheGradientFillsOnlyWhereTheChartMayClip) {
  const struct {
    const char* What;
    bool Gradient, Printing, ClipOnPrinting;
    size_t BrushFills;
  } cases[] = {{"gradient on screen", true, false, true, 0},
               {"gradient printed with clipping", true, true, true, 0},
               {"gradient printed without clipping", true, true, false, 1},
               {"brush on screen", false, false, true, 1}};
  // ClipOnPrinter is a global that other tests depend on. It is put back straight after the
  // drawing and before the assertion, which would leave the test early on a failure.
  const bool savedClip = ClipOnPrinter;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TToolScene s(5, false);
    auto* upper = new TLineSeries(&s.chart);
    upper->SetParentChart(&s.chart);
    for (int i = 0; i < 5; ++i) upper->AddXYPoint(i, 20 + i);
    auto* band = s.Add<TSeriesBandTool>();
    band->Brush()->SetColor(clYellow);
    band->Gradient()->SetVisible(c.Gradient);
    band->SetSeries(s.series);
    band->SetSeries2(upper);
    ClipOnPrinter = c.ClipOnPrinting;
    s.chart.IsPrinting = c.Printing;
    s.chart.Pass();
    s.chart.IsPrinting = false;
    ClipOnPrinter = savedClip;
    // The polygon has all 5 + 5 points in every case, also where the gradient fills the band, so
    // the cases differ only in who fills it.
    ASSERT_EQ(band->Polygon().size(), 10u);
    size_t fills = 0;
    for (const TCanvasCall& call : s.chart.Rec->CallsOf("Polygon", 0))
      fills += call.BrushColor == clYellow && call.BrushStyle == bsSolid;
    EXPECT_EQ(fills, c.BrushFills);
  }
}

TEST(SeriesBandTool, TakesOverTheSeriesDrawEventsAndEmptiesThemWhenLettingGo) {
  TToolScene s(5, false);
  // The counter shows that the tool does not pass events on: handlers set earlier are replaced,
  // and it stays 0 through a whole drawing. Code that needs its own handlers on a border series
  // has to reckon with losing them.
  int own = 0;
  s.series->BeforeDrawValues = [&](TObject*) { ++own; };
  s.series->AfterDrawValues = [&](TObject*) { ++own; };
  auto* band = s.Add<TSeriesBandTool>();
  band->SetSeries(s.series);
  s.chart.Pass();
  EXPECT_EQ(own, 0);
  EXPECT_TRUE(s.series->BeforeDrawValues);
  // When the tool lets go the events are left empty. The earlier handlers are not put back, but no
  // handler of the tool may stay behind on a series it no longer uses.
  band->SetSeries(nullptr);
  EXPECT_FALSE(s.series->BeforeDrawValues);
  EXPECT_FALSE(s.series->AfterDrawValues);

  // A freed border series is forgotten.
  auto* other = new TLineSeries(&s.chart);
  other->SetParentChart(&s.chart);
  band->SetSeries2(other);
  delete other;
  EXPECT_EQ(band->Series2(), nullptr);
  // Drawing after the deletion would touch freed memory if the tool had kept the pointer anywhere
  // else than in Series2.
  s.chart.Pass();
}

// ---- Pie -------------------------------------------------------------------------------------------

namespace {
// A square chart with a pie of four slices of 1, 2, 3 and 4, that is 10, 20, 30 and 40 percent,
// and the pie tool attached to it. It is drawn once on construction so that slices can be found by
// their pixels.
struct TPieScene {
  TPieScene() : chart(300, 300) {
    RegisterExtraToolTypes();
    chart.Zoom()->SetAllow(false);
    chart.SetAllowPanning(pmNone);
    pie = new TPieSeries(&chart);
    pie->SetParentChart(&chart);
    for (double v : {1.0, 2.0, 3.0, 4.0}) pie->AddSingleValue(v);
    tool = new TPieTool(&chart);
    chart.Tools()->AddTool(tool);
    tool->SetSeries(pie);
    // The tests read the explosion straight after a mouse move, so its steps must not take any
    // time.
    tool->StepDelay = 0;
    chart.Pass();
  }
  // A point inside slice k, away from its edges.
  TPoint PointIn(int k) {
    // Tries points on a grid of 4 pixels and keeps the one with the most of its 25 neighbours, up
    // to 8 pixels away, in the same slice. This avoids the edges, where rounding could decide the
    // hit. Of equally good points the first is kept, and (-1, -1) is returned if the slice has no
    // grid point.
    TPoint best{-1, -1};
    int bestCount = -1;
    for (int y = 10; y < chart.Height() - 10; y += 4)
      for (int x = 10; x < chart.Width() - 10; x += 4) {
        if (pie->SliceAtPoint(x, y, false) != k) continue;
        int count = 0;
        for (int dy = -8; dy <= 8; dy += 4)
          for (int dx = -8; dx <= 8; dx += 4) count += pie->SliceAtPoint(x + dx, y + dy, false) == k;
        if (count > bestCount) {
          bestCount = count;
          best = {x, y};
        }
      }
    return best;
  }
  TSeriesTestChart chart;
  TPieSeries* pie;
  TPieTool* tool;
};
}  // namespace

TEST(PieTool, ExplodesTheSliceUnderTheMouseAndTakesItBackWhenLeaving) {
  TPieScene s;
  s.tool->SetStyle(ptExplode);
  // Both points are worked out before the mouse moves, while no slice is pulled out, because an
  // exploded slice lies elsewhere.
  const TPoint a = s.PointIn(0), b = s.PointIn(2);
  MouseMove(&s.chart, a.X, a.Y);
  EXPECT_EQ(s.tool->Slice(), 0);
  EXPECT_EQ(s.pie->ExplodePercents()->ItemValue(0), 40);
  // Going from slice 0 to slice 2 without leaving the pie must undo the first explosion as well;
  // it is not enough to take it back when the mouse leaves the pie.
  MouseMove(&s.chart, b.X, b.Y);  // straight onto another slice
  EXPECT_EQ(s.tool->Slice(), 2);
  EXPECT_EQ(s.pie->ExplodePercents()->ItemValue(0), 0);
  EXPECT_EQ(s.pie->ExplodePercents()->ItemValue(2), 40);
  MouseMove(&s.chart, 1, 1);  // off the pie
  EXPECT_EQ(s.tool->Slice(), -1);
  EXPECT_EQ(s.pie->ExplodePercents()->ItemValue(2), 0);
}

TEST(PieTool, FocusOutlinesInThePenColourUnlessTheSliceHasIt) {
  struct Row {
    TColor Pen;
    bool SliceOfPenColour;
    TColor Drawn;
  };
  // The outline takes the pen's colour if it stands out from the slice. A red pen on a red slice
  // gives black, and since a black pen on a black slice would be invisible in black too, that
  // gives white.
  const Row rows[] = {{clRed, false, clRed}, {clRed, true, clBlack}, {clBlack, true, clWhite}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Pen << " " << r.SliceOfPenColour);
    TPieScene s;
    s.pie->SetPointColor(1, r.SliceOfPenColour ? r.Pen : clLime);
    s.chart.Pass();
    s.tool->Pen()->SetColor(r.Pen);
    const TPoint p = s.PointIn(1);
    // The record is emptied before the move, so the single Pie2D call must be drawn by the mouse
    // move itself, without a full repaint of the chart.
    s.chart.Rec->Clear();
    MouseMove(&s.chart, p.X, p.Y);
    const auto pies = s.chart.Rec->CallsOf("Pie2D", 0);
    ASSERT_EQ(pies.size(), 1u);
    EXPECT_EQ(pies[0].PenColor, r.Drawn);
    EXPECT_EQ(pies[0].PenWidth, 4);
    // A clear brush leaves the slice's own colour visible inside the outline.
    EXPECT_EQ(pies[0].BrushStyle, bsClear);
  }
}

TEST(PieTool, IgnoresASeriesThatIsNoPie) {
  TToolScene s(5, false);
  auto* tool = s.Add<TPieTool>();
  // The tool accepts any series here, so the check for a pie has to happen when the mouse moves.
  // The mouse is put exactly on a point of the line, where a general hit test would find
  // something.
  tool->SetSeries(s.series);
  s.chart.Pass();
  s.chart.Rec->Clear();
  MouseMove(&s.chart, s.series->PointXPixel(2), s.series->PointYPixel(2));
  EXPECT_EQ(tool->Slice(), -1);
  EXPECT_EQ(s.chart.Rec->Calls.size(), 0u);
}

// ---- Gantt -----------------------------------------------------------------------------------------

namespace {
// Two tasks on a chart with the gantt tool: bar 0 runs from 10 to 20 on row 1 and bar 1 from 30 to
// 40 on row 2. The rows count from 1 but the bars from 0, so Row(2) is used to reach bar 1.
struct TGanttScene {
  TGanttScene() {
    RegisterExtraToolTypes();
    chart.Zoom()->SetAllow(false);
    chart.SetAllowPanning(pmNone);
    gantt = new TGanttSeries(&chart);
    gantt->SetParentChart(&chart);
    gantt->AddGanttTask(10, 20, 1);
    gantt->AddGanttTask(30, 40, 2);
    // The start values must not be kept sorted, because a start dragged past another one could
    // then change the bars' order and the index that the tool holds.
    gantt->XValues()->SetOrder(loNone);
    // The axis range is fixed so that a dragged bar does not rescale the axis; the pixels of X()
    // would otherwise mean other values from one move to the next.
    chart.BottomAxis()->SetRange(0, 60);
    tool = new TGanttTool(&chart);
    chart.Tools()->AddTool(tool);
    tool->SetSeries(gantt);
    chart.Pass();
  }
  // X and Row turn values into pixels with the layout of the last drawing.
  int X(double v) { return gantt->HorizPixelOf(v); }
  int Row(double y) { return gantt->VertPixelOf(y); }
  TSeriesTestChart chart;
  TGanttSeries* gantt;
  TGanttTool* tool;
};
}  // namespace

TEST(GanttTool, AStartDraggedPastItsEndLeavesABarOfZeroLengthNeverAReversedOne) {
  TGanttScene s;
  const int i = 0, y = s.Row(1);
  // Within MinPixels of the start, though also inside the bar: the start is taken.
  MouseDown(&s.chart, mbLeft, s.X(10) + 2, y);
  EXPECT_EQ(s.tool->GrabbedBar(), i);
  EXPECT_EQ(s.tool->GrabbedPart(), pbStart);
  // The mouse goes to 25, past the end at 20. The start stops at 20 and the end is not pushed
  // along, so the bar's length becomes 0.
  MouseMove(&s.chart, s.X(25), y);
  EXPECT_EQ(s.gantt->StartValues()->GetValue(TPointIndex::OfSeries(i)), 20);
  EXPECT_EQ(s.gantt->EndValues()->GetValue(TPointIndex::OfSeries(i)), 20);
  MouseUp(&s.chart, mbLeft, s.X(25), y);
  EXPECT_EQ(s.tool->GrabbedBar(), -1);

  // The end dragged before the start stops at it.
  MouseDown(&s.chart, mbLeft, s.X(40) - 1, s.Row(2));
  EXPECT_EQ(s.tool->GrabbedPart(), pbEnd);
  // Here the mouse goes to 5, far before the start at 30, and the end has to stop at that start.
  MouseMove(&s.chart, s.X(5), s.Row(2));
  EXPECT_EQ(s.gantt->EndValues()->GetValue(1), s.gantt->StartValues()->GetValue(1));
  MouseUp(&s.chart, mbLeft, s.X(5), s.Row(2));
}

TEST(GanttTool, AWholeBarMovesWhenResizingIsOffAndHoverSetsTheCursors) {
  TGanttScene s;
  std::vector<int> dragged;
  s.tool->OnDragBar = [&](TGanttTool*, int Bar) { dragged.push_back(Bar); };
  s.tool->SetAllowResize(false);
  const int y = s.Row(2);
  // This press would take the end if resizing were allowed. With resizing off it must take the
  // whole bar instead of doing nothing.
  MouseDown(&s.chart, mbLeft, s.X(40) - 1, y);  // on the end
  EXPECT_EQ(s.tool->GrabbedPart(), pbAll);
  const double before = s.gantt->EndValues()->GetValue(1) - s.gantt->StartValues()->GetValue(1);
  MouseMove(&s.chart, s.X(40) + 40, y);
  MouseUp(&s.chart, mbLeft, s.X(40) + 40, y);
  EXPECT_GT(s.gantt->StartValues()->GetValue(1), 30);
  // The length before and after is compared, not the exact dates, since 40 pixels need not be a
  // round number of units on the axis. Both ends must move by the same amount.
  EXPECT_DOUBLE_EQ(s.gantt->EndValues()->GetValue(1) - s.gantt->StartValues()->GetValue(1), before);
  EXPECT_EQ(dragged, std::vector<int>{1});

  s.tool->SetAllowResize(true);
  s.chart.Pass();
  // The tolerance also applies outside the bar: two pixels before the start the cursor already
  // shows that it can be resized. At 15, midway between 10 and 20, neither end is close enough and
  // the hand for moving appears.
  MouseMove(&s.chart, s.X(10) - 2, s.Row(1));  // near the start, outside the bar
  EXPECT_EQ(s.chart.Cursor(), crSizeWE);
  MouseMove(&s.chart, s.X(15), s.Row(1));
  EXPECT_EQ(s.chart.Cursor(), crHandPoint);
}

TEST(GanttTool, IgnoresTheMouseWithASeriesThatIsNoGantt) {
  TToolScene s(5, false);
  auto* tool = s.Add<TGanttTool>();
  tool->SetSeries(s.series);
  s.chart.Pass();
  const int x = s.series->PointXPixel(2), y = s.series->PointYPixel(2);
  MouseDown(&s.chart, mbLeft, x, y);
  MouseMove(&s.chart, x + 20, y);
  MouseUp(&s.chart, mbLeft, x + 20, y);
  EXPECT_EQ(tool->GrabbedBar(), -1);
  // The press, move and release are made on a real point of the line, so an unchanged X value
  // shows that the tool did not treat the series as bars.
  EXPECT_EQ(s.series->XValues()->GetValue(2), 2);
}

TEST(GanttTool, ItsEventsArePublishedAndAHandlerSetByNameHearsEveryStep) {
  TGanttScene s;
  std::vector<std::string> heard;
  // The events are looked up among the class's properties by name, as a stream or an object
  // inspector would do it. The kind has to be tkMethod for a handler to be set through them.
  const TPropInfo* drag = TGanttTool::StaticClass().FindProperty("OnDragBar");
  const TPropInfo* resize = TGanttTool::StaticClass().FindProperty("OnResizeBar");
  ASSERT_NE(drag, nullptr);
  ASSERT_NE(resize, nullptr);
  EXPECT_EQ(drag->Kind, tkMethod);
  EXPECT_EQ(resize->Kind, tkMethod);
  // A std::any gives back only the exact type put into it, so the lambda has to be wrapped in the
  // event's own type first. A bare lambda would compile here but could not be taken out as the
  // event.
  drag->SetMethod(
      s.tool, std::any(TGanttDragEvent([&](TGanttTool*, int Bar) { heard.push_back("drag " + std::to_string(Bar)); })));
  resize->SetMethod(s.tool, std::any(TGanttResizeEvent([&](TGanttTool*, int Bar, TGanttToolBarPart Part) {
                      heard.push_back("resize " + std::to_string(Bar) + (Part == pbStart ? " start" : " end"));
                    })));
  const int y = s.Row(2);
  // Three gestures follow: the middle of bar 1, the start of bar 0 and the end of bar 0. Each has
  // a single move, so each must be heard once. A press or a release adds no entry.
  MouseDown(&s.chart, mbLeft, s.X(35), y);
  MouseMove(&s.chart, s.X(36), y);
  MouseUp(&s.chart, mbLeft, s.X(36), y);
  MouseDown(&s.chart, mbLeft, s.X(10) + 1, s.Row(1));
  MouseMove(&s.chart, s.X(12), s.Row(1));
  MouseUp(&s.chart, mbLeft, s.X(12), s.Row(1));
  MouseDown(&s.chart, mbLeft, s.X(20) - 1, s.Row(1));
  MouseMove(&s.chart, s.X(22), s.Row(1));
  MouseUp(&s.chart, mbLeft, s.X(22), s.Row(1));
  EXPECT_EQ(heard, (std::vector<std::string>{"drag 1", "resize 0 start", "resize 0 end"}));
}

// ---- Grid transpose ----------------------------------------------------------------------------------

TEST(GridTransposeTool, TransposingTwiceRestoresXAndZ) {
  // Three X values by two Z values give six points. X is 0 to 2 and Z is 5 or 6, so the two can't
  // be mixed up, and Y = 10 * x + z is different for each point.
  TSeriesTestChart chart;
  auto* grid = new TSurfaceSeries(&chart);
  grid->SetParentChart(&chart);
  for (int x = 0; x < 3; ++x)
    for (int z = 0; z < 2; ++z) grid->AddPoint3D(x, 10 * x + z, 5 + z);
  auto* tool = new TGridTransposeTool(&chart);
  chart.Tools()->AddTool(tool);
  // Lists the points by index, so the comparisons also require that transposing keeps the order of
  // the points and swaps X and Z in place.
  auto values = [&] {
    std::vector<std::array<double, 3>> v;
    for (int i = 0; i < grid->PointCount(); ++i)
      v.push_back({grid->XValues()->GetValue(TPointIndex::OfSeries(i)),
                   grid->YValues()->GetValue(TPointIndex::OfSeries(i)), grid->ZValue(TPointIndex::OfSeries(i))});
    return v;
  };
  const auto before = values();
  tool->Transpose();  // no series: unchanged
  EXPECT_EQ(values(), before);
  tool->SetSeries(grid);
  // The series is set but the tool is inactive, so this checks the switch by itself; the earlier
  // call was stopped by the missing series.
  tool->SetActive(false);
  tool->Transpose();
  EXPECT_EQ(values(), before);
  tool->SetActive(true);
  tool->Transpose();
  const auto once = values();
  ASSERT_EQ(once.size(), before.size());
  for (size_t i = 0; i < once.size(); ++i) {
    EXPECT_EQ(once[i][0], before[i][2]);
    EXPECT_EQ(once[i][1], before[i][1]);
    EXPECT_EQ(once[i][2], before[i][0]);
  }
  tool->Transpose();
  EXPECT_EQ(values(), before);

  // An empty grid must be left empty, and the call must cope with having no points to swap.
  grid->RemoveAllPoints();
  tool->Transpose();
  EXPECT_EQ(grid->PointCount(), 0);
  // A freed series is forgotten: "Transpose now" then does nothing.
  delete grid;
  // The tool must have dropped its pointer when the series was deleted. The Transpose call that
  // follows would work on freed memory if it had not.
  EXPECT_EQ(tool->Series(), nullptr);
  tool->Transpose();
}

// ---- Page number ---------------------------------------------------------------------------------

TEST(PageNumTool, AFreshToolShowsPageAndCountOfAPagedChart) {
  // With 45 points at 10 per page the last page is only half full but still counts, which makes 5.
  // The page is set before the tool is added, so the text must come from the chart's state when it
  // is asked for.
  TToolScene s(45, false);
  s.chart.SetMaxPointsPerPage(10);
  s.chart.SetPage(2);
  auto* tool = s.Add<TPageNumTool>();
  EXPECT_EQ(tool->Format(), "Page %d of %d");
  EXPECT_EQ(tool->GetText(), "Page 2 of 5");
  s.chart.Pass();
  bool shown = false;
  // The text must also reach the canvas, not just GetText, so the recorded drawing is searched for
  // it.
  for (const TCanvasCall& c : s.chart.Rec->CallsOf("TextOut", 0)) shown |= c.Text == "Page 2 of 5";
  EXPECT_TRUE(shown);
}

TEST(PageNumTool, TheFormatTakesPageAndCountAndBadFormatsStayText) {
  struct Row {
    const char* Format;
    const char* Shown;
  };
  // The page is 3 and the count 7 in each row. A format with fewer placeholders ignores the rest,
  // "%%" gives one percent sign, and an index picks the argument, so "%1:d/%0:d" puts the count
  // first. What can't be formatted must come out as text without raising an error, because the
  // format may come from a file.
  const Row rows[] = {
      {"Page %d of %d", "Page 3 of 7"},
      {"No placeholders", "No placeholders"},
      {"%d%% done", "3% done"},
      {"%s %n %x %d/%d %d", "%s %n %x 3/7 %d"},  // a chart file's stray specifiers stay text
      {"%", "%"},
      {"50%", "50%"},
      // The platform's format specifiers: width, precision, argument index.
      {"Page %2d of %.3d", "Page  3 of 007"},
      {"%1:d/%0:d", "7/3"},
      {"%-3d|", "3  |"},
      // A third number has no argument: the first two are put in by hand.
      {"%d of %d (%d)", "3 of 7 (%d)"},
      // A width that would make a caption of a megabyte is left as text.
      {"%999999d", "%999999d"},
  };
  for (const Row& r : rows) EXPECT_EQ(FormatPageNumber(r.Format, 3, 7), r.Shown) << r.Format;
}

TEST(PageNumTool, TheDefaultFormatIsNotStoredAndAnotherOneComesBack) {
  RegisterClasses({&TChart::StaticClass()});
  RegisterExtraToolTypes();
  RegisterStandardSeries();
  auto text = [](TChart& chart) {
    TMemoryStream m;
    WriteChartStream(&chart, m, true, true);
    return std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
  };
  TChart chart(nullptr);
  chart.SetName("Chart1");
  auto* tool = new TPageNumTool(&chart);
  tool->SetName("ChartTool1");
  chart.Tools()->AddTool(tool);
  // The whole stream is searched for the word, so the check also relies on the chart storing no
  // other property with "Format" in its name.
  EXPECT_EQ(text(chart).find("Format"), std::string::npos);
  tool->SetFormat("%d / %d");
  const std::string stored = text(chart);
  EXPECT_NE(stored.find("Format"), std::string::npos);
  TChart back(nullptr);
  TMemoryStream m;
  m.WriteBuffer(stored.data(), static_cast<int64_t>(stored.size()));
  // The reading starts at the stream's position, which is at the end after writing.
  m.SetPosition(0);
  ReadChartStream(&back, m);
  ASSERT_EQ(back.Tools()->Count(), 1);
  auto* read = dynamic_cast<TPageNumTool*>(back.Tools()->ToolAt(0));
  ASSERT_NE(read, nullptr);
  // The tool read back is a new object that starts with the default format, so this value can only
  // have come from the stream.
  EXPECT_EQ(read->Format(), "%d / %d");
}
