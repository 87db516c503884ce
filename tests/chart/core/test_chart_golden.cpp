// A reviewed picture of a whole 3D chart: walls, titles, legend and two
// series with marks. ZELVORA_UPDATE_GOLDEN=1 writes the picture instead of
// comparing (look at it before keeping it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "chart/core/golden.h"
#include "chart/core/testseries.h"
#include "platform/gfx/bitmap.h"

namespace {

void BuildChart(TChart& chart) {
  chart.SetBounds(0, 0, 480, 320);
  chart.SetColor(clWhite);
  chart.Title()->Text()->Add("Observed and calculated");
  chart.Foot()->Text()->Add("2-theta (degrees)");
  chart.Walls()->Left()->SetColor(0x00C0FFFF);
  chart.Walls()->Bottom()->SetColor(0x00E0E0E0);
  chart.Walls()->Back()->SetTransparent(false);
  chart.Walls()->Back()->SetColor(0x00F8F0E8);
  chart.LeftAxis()->Title()->SetCaption("Intensity");
  auto* observed = new TTestSeries(&chart);
  observed->SetName("Observed");
  observed->SetTitle("Observed");
  observed->SetSeriesColor(clRed);
  auto* calculated = new TTestSeries(&chart);
  calculated->SetName("Calculated");
  calculated->SetTitle("Calculated");
  calculated->SetSeriesColor(clBlue);
  calculated->Pointer()->SetStyle(psCircle);
  const double ys[] = {12, 30, 55, 41, 22, 64, 38, 18};
  for (int i = 0; i < 8; ++i) {
    observed->AddXYPoint(10 + 5 * i, ys[i]);
    calculated->AddXYPoint(10 + 5 * i, ys[i] * 0.9 + 3);
  }
  observed->Marks()->SetVisible(true);
  observed->Marks()->SetStyle(smsValue);
  observed->Marks()->SetDrawEvery(2);
  calculated->Marks()->SetVisible(true);
  calculated->Marks()->SetStyle(smsValue);
  calculated->Marks()->SetDrawEvery(3);
  observed->SetParentChart(&chart);
  calculated->SetParentChart(&chart);
}

TEST(ChartGolden, ThreeDChartWithWallsTitlesLegendAndMarks) {
  TChart chart(nullptr);
  BuildChart(chart);
  TBitmap image(chart.Width(), chart.Height());
  chart.DrawOnCanvas(image.Canvas(), Rect(0, 0, chart.Width(), chart.Height()));

  ExpectMatchesGolden(image, "chart_3d_walls_legend.png");
}

// Small faults of the drawing fail the comparison: a series' marks missing, one
// mark's label missing, one point of a series drawn 4 pixels off (a few dozen
// pixels, which a tolerance of some hundred pixels would let pass).
TEST(ChartGolden, SmallFaultsFailTheComparison) {
  struct TFault {
    const char* What;
    std::function<void(TChart&)> Make;
  } faults[] = {
      {"the marks of Calculated missing", [](TChart& c) { c.SeriesList()->ItemAt(1)->Marks()->SetVisible(false); }},
      {"the label of mark 2 of Observed missing",
       [](TChart& c) {
         c.SeriesList()->ItemAt(0)->OnGetMarkText = [](TChartSeries*, int index, std::string& text) {
           if (index == 2) text.clear();
         };
       }},
      {"point 3 of Observed 4 pixels higher",
       [](TChart& c) {
         // Where the point stands, from a first drawing; its value is not an
         // extreme, so the axes keep their range.
         TBitmap first(c.Width(), c.Height());
         c.DrawOnCanvas(first.Canvas(), Rect(0, 0, c.Width(), c.Height()));
         TChartSeries* observed = c.SeriesList()->ItemAt(0);
         TChartAxis* left = c.LeftAxis();
         const int pixel = left->ValueToPixel(observed->YValues()->GetValue(3));
         const double moved = left->PixelToValue(pixel - 4);
         observed->YValues()->SetValue(3, moved);
         ASSERT_EQ(left->ValueToPixel(moved), pixel - 4);
       }},
  };
  for (const TFault& f : faults) {
    TChart chart(nullptr);
    BuildChart(chart);
    f.Make(chart);
    TBitmap image(chart.Width(), chart.Height());
    chart.DrawOnCanvas(image.Canvas(), Rect(0, 0, chart.Width(), chart.Height()));
    const int differing = GoldenDifferences(image, "chart_3d_walls_legend.png", kExactly.Channel);
    EXPECT_GT(differing, kExactly.MaxDiffering) << f.What;
  }
}

// Charts whose texts or views once ran past their panel, as reviewed: a
// title longer than the chart is cut at its end with "...", as the axis
// titles and the legend are, not at both edges; a turned 3D view keeps its
// box, axes and labels within the panel at any rotation and elevation; a
// logarithmic axis over hundreds of decades labels every k-th power, side by
// side, instead of drawing them all over each other.
TEST(ChartGolden, LongTitlesTurnedViewsAndLogAxesStayInThePanel) {
  const std::string sentence =
      "Observed, calculated and difference profiles of the two-phase refinement after the last cycle, with the "
      "background, the excluded regions and the reflection markers of both phases";
  const struct {
    const char* Picture;
    std::function<void(TChart&)> Make;
  } cases[] = {
      {"chart_long_titles.png",
       [&](TChart& c) {
         c.Title()->Text()->Clear();
         c.Title()->Text()->Add(sentence);
         c.Title()->Text()->Add("short line");
         c.Foot()->Text()->Add(sentence);
         c.SetView3D(false);
       }},
      {"chart_turned_3d.png",
       [](TChart& c) {
         TView3DOptions* v = c.View3DOptions();
         v->SetOrthogonal(false);
         v->SetRotation(345);
         v->SetElevation(345);
         v->SetPerspective(15);
       }},
      {"chart_turned_3d_steep.png",
       [](TChart& c) {
         c.SetChart3DPercent(60);
         TView3DOptions* v = c.View3DOptions();
         v->SetOrthogonal(false);
         v->SetRotation(300);
         v->SetElevation(330);
         v->SetPerspective(40);
       }},
      {"chart_log_309_decades.png",
       [](TChart& c) {
         c.SetView3D(false);
         for (TChartSeries* s : *c.SeriesList()) {
           s->Marks()->SetVisible(false);
           for (int i = 0; i < s->Count(); ++i)
             s->YValues()->SetValue(TPointIndex::OfSeries(i),
                                    std::pow(10.0, -308.0 + 44.0 * i + (s->Name() == "Observed" ? 0 : 2)));
         }
         c.LeftAxis()->SetAxisValuesFormat("0.##E+0");
         c.LeftAxis()->SetLogarithmic(true);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Picture);
    TChart chart(nullptr);
    BuildChart(chart);
    c.Make(chart);
    TBitmap image(chart.Width(), chart.Height());
    chart.DrawOnCanvas(image.Canvas(), Rect(0, 0, chart.Width(), chart.Height()));
    ExpectMatchesGolden(image, c.Picture);
  }
}

std::vector<TColor> Pixels(TBitmap& b) {
  std::vector<TColor> v;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) v.push_back(b.Canvas()->Pixels(x, y));
  return v;
}

// A picture drawn into a bitmap of the chart's size is handed over by
// sharing the buffer's pixel store instead of copying it: each drawing must
// still be the one a copy gives (into 32-bit pixels with alpha, which the
// hand-over refuses), also into a bitmap that holds an earlier picture and
// when the data changed between the drawings; the bitmaps drawn into keep
// their pictures, and the buffer still reads as the picture.
TEST(ChartGolden, PicturesHandedOverAreTheCopiedOnes) {
  TChart chart(nullptr);
  BuildChart(chart);
  const TRect all = Rect(0, 0, chart.Width(), chart.Height());
  auto copied = [&] {
    TBitmap b(chart.Width(), chart.Height());
    b.SetPixelFormat(pf32bit);
    chart.DrawOnCanvas(b.Canvas(), all);
    return Pixels(b);
  };
  auto same = [](const std::vector<TColor>& got, const std::vector<TColor>& want) {
    EXPECT_EQ(std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin(), static_cast<long>(want.size()))
        << "first differing pixel";
  };
  TBitmap a(chart.Width(), chart.Height()), other(chart.Width(), chart.Height());
  std::vector<TColor> before;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::vector<TColor> want = copied();
    if (round > 0) same(Pixels(other), before);  // the buffer painted anew over the store it shared
    for (TBitmap* target : {&a, &a, &other}) {
      chart.DrawOnCanvas(target->Canvas(), all);
      same(Pixels(*target), want);
      auto* buffered = dynamic_cast<TGrafCanvas3D*>(chart.PanelCanvas());
      ASSERT_TRUE(buffered && buffered->BufferBitmap());
      same(Pixels(*buffered->BufferBitmap()), want);
      TCanvas* bound = buffered->BoundCanvas();
      TBitmap repainted(chart.Width(), chart.Height());
      buffered->AttachCanvas(repainted.Canvas());
      EXPECT_TRUE(buffered->RepaintFromBuffer());
      buffered->AttachCanvas(bound);
      same(Pixels(repainted), want);
    }
    same(Pixels(a), want);
    before = want;
    TChartSeries* observed = chart.SeriesList()->ItemAt(0);
    observed->YValues()->SetValue(3, observed->YValues()->GetValue(3) * 0.5 + 1);
  }
}

}  // namespace
