// Tests of the macro plot window: points plotted, replaced, after closing, and its menu bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/text/macroplot.h"
#include "chart/series/line_series.h"

namespace {

std::vector<double> Range(int n, double scale) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(scale * i);
  return v;
}

TEST(MacroPlot, PlotsElementsUpToNAndASecondPlotReplacesThemInBlue) {
  TFormGraph form(nullptr);
  const auto x = Range(10, 1), y = Range(10, 2);
  form.PlotPoints(x, y, 2);
  EXPECT_TRUE(form.Visible());
  ASSERT_EQ(form.Chart1->NumberOfSeries(), 1);
  TChartSeries* series = form.Chart1->SeriesAt(0);
  EXPECT_NE(dynamic_cast<TPointSeries*>(series), nullptr);
  ASSERT_EQ(series->Count(), 3);
  EXPECT_EQ(series->YValues()->GetValue(2), 4);
  EXPECT_EQ(series->PointColor(0), clRed);

  form.PlotPoints(Range(4, 3), y, 9);
  EXPECT_EQ(form.Chart1->NumberOfSeries(), 1);
  // Only as many points as the shorter array holds.
  ASSERT_EQ(series->Count(), 4);
  EXPECT_EQ(series->XValues()->GetValue(3), 9);
  EXPECT_EQ(series->PointColor(0), static_cast<TColor>(16711680));

  form.PlotPoints(x, y, -1);
  EXPECT_EQ(series->Count(), 0);
}

// A long PLOT fills its series with the grow step set to the number of
// points it draws, which is back to what it was afterwards: the series holds
// as many entries as points, not half again as many.
TEST(MacroPlot, ALongPlotTakesTheRoomOfItsPoints) {
  struct Case {
    int elements, n, points;
  };
  const Case cases[] = {{2500, 9999, 2500}, {5000, 2199, 2200}};
  TFormGraph form(nullptr);
  const int step = ValueListGrowStep;
  for (const Case& c : cases) {
    form.PlotPoints(Range(c.elements, 1), Range(c.elements, 2), c.n);
    TChartSeries* series = form.Chart1->SeriesAt(0);
    ASSERT_EQ(series->Count(), c.points) << c.n;
    EXPECT_EQ(series->XValues()->Capacity(), c.points) << c.n;
    EXPECT_EQ(series->YValues()->GetValue(TPointIndex::OfSeries(c.points - 1)), 2.0 * (c.points - 1)) << c.n;
    EXPECT_EQ(ValueListGrowStep, step) << c.n;
  }
}

// The points at the ends of the data show whole: each symbol, with its
// border, lies clear of the edges of the axes, not on the chart's corner.
TEST(MacroPlot, ThePointsAtTheEndsShowWhole) {
  TFormGraph form(nullptr);
  form.PlotPoints(Range(10, 1), Range(10, 2), 9);
  ASSERT_NE(form.Chart1->RenderBitmap(clWhite, Rect(0, 0, 500, 360), pf24bit), nullptr);
  auto* series = dynamic_cast<TPointSeries*>(form.Chart1->SeriesAt(0));
  ASSERT_NE(series, nullptr);
  const struct {
    TChartAxis* Axis;
    double Low, High;
    int Half;
  } axes[] = {{form.Chart1->BottomAxis(), 0, 9, series->Pointer()->HorizSize()},
              {form.Chart1->LeftAxis(), 0, 18, series->Pointer()->VertSize()}};
  for (const auto& a : axes) {
    const int first = std::min(a.Axis->StartPixel, a.Axis->EndPixel),
              last = std::max(a.Axis->StartPixel, a.Axis->EndPixel);
    for (const double v : {a.Low, a.High}) {
      const int at = a.Axis->ValueToPixel(v);
      // The symbol, its border and a clear pixel lie between the ends.
      EXPECT_GT(at - a.Half - 2, first) << v;
      EXPECT_LT(at + a.Half + 2, last) << v;
    }
  }
}

TEST(MacroPlot, AfterClosingThePlotGoesRedIntoTheFirstSeriesAndLeavesAnEmptySeries) {
  TFormGraph form(nullptr);
  form.PlotPoints(Range(5, 1), Range(5, 1), 4);
  form.Close();
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.Tag(), 0);
  form.PlotPoints(Range(3, 1), Range(3, 1), 10);
  ASSERT_EQ(form.Chart1->NumberOfSeries(), 2);
  EXPECT_EQ(form.Chart1->SeriesAt(0)->Count(), 3);
  EXPECT_EQ(form.Chart1->SeriesAt(0)->PointColor(0), clRed);
  EXPECT_EQ(form.Chart1->SeriesAt(1)->Count(), 0);
  EXPECT_EQ(form.Tag(), 1);
  // Each series has a name of its own, also beside one the chart editor adds.
  CreateChartSeries(&form, form.Chart1, &TPointSeries::StaticClass());
  ASSERT_EQ(form.Chart1->NumberOfSeries(), 3);
  EXPECT_EQ(form.Chart1->SeriesAt(0)->Name(), "Series1");
  EXPECT_EQ(form.Chart1->SeriesAt(1)->Name(), "Series2");
  EXPECT_EQ(form.Chart1->SeriesAt(2)->Name(), "Series3");
}

}  // namespace

namespace {

TEST(MacroPlot, MenuBarOffersPrintPreviewExitCopyAndEdit) {
  TFormGraph form(nullptr);
  TTBCustomItem* bar = form.TBToolbar1->Items();
  ASSERT_EQ(bar->Count(), 3);
  EXPECT_EQ(bar->Items(0)->Caption(), "&File");
  ASSERT_EQ(bar->Items(0)->Count(), 4);
  EXPECT_EQ(bar->Items(0)->Items(3)->Caption(), "E&xit");
  EXPECT_EQ(bar->Items(1)->Items(0)->Caption(), "&Copy as BMP");
  EXPECT_EQ(bar->Items(2)->Items(0)->Caption(), "&Edit");
  form.Show();
  form.Exit1->Execute();
  EXPECT_FALSE(form.Visible());
}

}  // namespace

#include <functional>
#include <string>

#include "app/programtest.h"
#include "chart/editor/chart_editor.h"
#include "chart/editor/editor_components.h"
#include "chart/editor/pages/series_list_box.h"
#include "support/tempdir.h"

namespace {

// A script's PLOT draws into the plot window as the user left it: also after
// the chart editor deleted the series it drew into, it draws its points.
class MacroPlotOfAScript : public mainwindowtest::StartedProgramTest {};

TEST_F(MacroPlotOfAScript, APlotDrawsItsPointsWhateverTheChartEditorLeft) {
  Start();
  TTempDir dir;
  auto plot = [&] {
    Form->SBasicMacro()->RunScript(
        dir.Write("plot.rib", "DOUBLE X[3]\nDOUBLE Y[3]\nX[1] = 1\nY[1] = 2\nX[2] = 2\nY[2] = 3\nR = PLOT(X, Y, 2)\n"));
  };
  // Deletes the chart's first series with the chart editor's Delete.
  auto deleteInTheEditor = [] {
    guitest::TModalResponder editor;
    editor.Do([](TCustomForm* f) {
      auto* e = static_cast<TChartEditForm*>(f);
      e->LBSeries->AskDelete = false;
      e->LBSeries->SelectIndex(0);
      e->BDeleteSeries->Click();
      return mrCancel;
    });
    FormGraph->ChartEditor1->ShowEditor();
  };
  const struct {
    const char* What;
    std::function<void()> Leave;
  } cases[] = {
      {"as the last PLOT left it", [] {}},
      {"its series deleted in the chart editor", deleteInTheEditor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    plot();
    c.Leave();
    plot();
    ASSERT_GE(FormGraph->Chart1->NumberOfSeries(), 1);
    TChartSeries* drawn = FormGraph->Chart1->SeriesAt(0);
    ASSERT_EQ(drawn->Count(), 3);
    EXPECT_EQ(drawn->YValues()->GetValue(2), 3);
    EXPECT_TRUE(FormGraph->Visible());
  }
}

}  // namespace
