// Axis labels: increments, styles, texts and what the drawn labels say.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chart/core/testseries.h"
#include "chart/core/utilities.h"

namespace {

// A canvas whose texts are all the same width.
class TFixedWidthCanvas : public TRecordingCanvas {
public:
  TFixedWidthCanvas(int w, int h, int textWidth) : TRecordingCanvas(w, h), FTextWidth(textWidth) {}
  int TextWidth(const std::string&) override { return FTextWidth; }

private:
  int FTextWidth;
};

void AxisLabelsPlace(TChartAxis* axis, double lo, double hi, int start, int end) {
  axis->SetRange(lo, hi);
  axis->UpdateMinMax();
  axis->StartPixel = start;
  axis->EndPixel = end;
  axis->RecalcSizeAndCenter();
}

// The texts the axis drew, in drawing order.
std::vector<std::string> DrawnTexts(TTestChart& chart, TChartAxis* axis) {
  chart.Rec->StartPass(chart.View3DOptions(), false, chart.ChartArea, 0);
  chart.Rec->Clear();
  axis->DrawAxis(false);
  std::vector<std::string> texts;
  for (const TCanvasCall& c : chart.Rec->CallsAt(0))
    if (c.Op == "TextOut3D" || c.Op == "TextOut" || c.Op == "RotateLabel3D") texts.push_back(c.Text);
  return texts;
}

// The set-up most drawing tests share: a chart area of 300 x 200 pixels and
// its bottom axis, labelled by value unless told otherwise, whose line and
// labels Place puts at 200 and 205 once the test has chosen its settings.
struct TAxisOnArea {
  explicit TAxisOnArea(bool view3D = true, TAxisLabelStyle style = talValue) {
    if (!view3D) Chart.SetView3D(false);
    Chart.ChartArea = Rect(0, 0, 300, 200);
    Chart.NormalizeChartRect();
    if (style != talAuto) Axis->SetLabelStyle(style);
  }
  // The axis over lo .. hi along the area's 300 pixels.
  void Place(double lo, double hi) {
    AxisLabelsPlace(Axis, lo, hi, 0, 300);
    Axis->AxisLinePos = 200;
    Axis->LabelsPos = 205;
  }
  std::vector<std::string> Texts() { return DrawnTexts(Chart, Axis); }

  TTestChart Chart;
  TChartAxis* const Axis = Chart.BottomAxis();
};

TEST(AxisLabelSteps, NextNiceStep) {
  const std::pair<double, double> cases[] = {{0.03, 0.05}, {7, 10}, {10, 20}, {1, 2}, {2, 5}, {450, 500}, {1e-7, 2e-7}};
  for (auto [x, next] : cases) EXPECT_NEAR(TChartAxis::NextNiceStep(x), next, next * 1e-12) << x;
  EXPECT_EQ(TChartAxis::NextNiceStep(INFINITY), 1);
}

TEST(AxisLabelSteps, TwentyFivePixelLabelsOnFourHundredPixels) {
  TTestChart chart(nullptr, 500, 300, false);
  auto canvas = std::make_unique<TFixedWidthCanvas>(500, 300, 25);
  auto* rec = canvas.get();
  chart.ReplaceCanvas(std::move(canvas));
  chart.Rec = rec;
  chart.ChartArea = Rect(0, 0, 400, 200);
  chart.NormalizeChartRect();
  TChartAxis* a = chart.BottomAxis();
  a->SetLabelStyle(talValue);
  AxisLabelsPlace(a, 0, 100, 0, 400);
  EXPECT_DOUBLE_EQ(a->ComputeLabelStep(), 10);
  a->AxisLinePos = 200;
  a->LabelsPos = 205;
  const std::vector<std::string> texts = DrawnTexts(chart, a);
  const std::vector<std::string> expected = {"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "0"};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(a->TickPositions.size(), 11u);
  // Alternating rows fit twice as many labels.
  a->SetLabelsAlternate(true);
  EXPECT_DOUBLE_EQ(a->ComputeLabelStep(), 5);
}

TEST(AxisLabelSteps, ValueStepsForCounts) {
  TTestChart chart;
  TChartAxis* a = chart.BottomAxis();
  AxisLabelsPlace(a, 0, 100, 0, 400);
  EXPECT_DOUBLE_EQ(a->LabelStepForCount(15), 10);
  EXPECT_DOUBLE_EQ(a->LabelStepForCount(0), 1e-12);
  a->SetLabelsSeparation(0);  // the first estimate is kept
  EXPECT_DOUBLE_EQ(a->LabelStepForCount(15), 100.0 / 16);
  a->SetIncrement(30);
  EXPECT_DOUBLE_EQ(a->LabelStepForCount(15), 30);
  a->SetIncrement(0);
  a->SetLabelsSeparation(10);
  a->WorkMinimum = a->WorkMaximum = 5;
  a->RecalcRange();
  EXPECT_DOUBLE_EQ(a->LabelStepForCount(10), 1.0);
}

TEST(AxisLabelSteps, ThreeDaysWithRoomForTenLabelsStepByTwelveHours) {
  TTestChart chart;
  TChartAxis* a = chart.BottomAxis();
  AxisLabelsPlace(a, 40000, 40003, 0, 400);
  a->IsDateTimeAxis = true;
  EXPECT_NEAR(a->LabelStepForCount(10), 0.5, 1e-12);
  EXPECT_NEAR(a->LabelStepForCount(0), DateTimeStep[dtOneMicroSecond], 1e-18);
  a->WorkMinimum = a->WorkMaximum = 40000;
  a->RecalcRange();
  EXPECT_GE(a->LabelStepForCount(10), DateTimeStep[dtOneMicroSecond]);
}

TEST(AxisLabelTexts, LogarithmicLabels) {
  TAxisOnArea on;
  on.Axis->SetLogarithmic(true);
  on.Place(1, 1000);
  EXPECT_EQ(on.Texts(), (std::vector<std::string>{"1", "10", "100", "1,000"}));
  // Within one decade the labels step by a tenth of the lower power.
  AxisLabelsPlace(on.Axis, 2, 8, 0, 300);
  const std::vector<std::string> texts = on.Texts();
  ASSERT_EQ(texts.size(), 61u);
  EXPECT_EQ(texts.front(), "2");
  EXPECT_EQ(texts[10], "3");
  EXPECT_EQ(texts.back(), "8");
}

TEST(AxisLabelTexts, FirstLabelIsAMultipleOfTheIncrement) {
  TAxisOnArea on;
  on.Axis->SetIncrement(0.1);
  on.Place(0.03, 0.97);
  std::vector<std::string> texts = on.Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "0.9");
  EXPECT_EQ(texts.back(), "0.1");
  on.Axis->SetRoundFirstLabel(false);
  texts = on.Texts();
  EXPECT_EQ(texts.front(), "0.97");
}

// A flat curve's axis has one label, drawn as the value itself: its room is
// measured from that text, so a title beside it stays clear of it.
TEST(AxisLabelTexts, AFlatCurvesOneLabelIsMeasuredAsDrawn) {
  const std::pair<double, const char*> levels[] = {{0.5, "0.5"}, {1234.5, "1,234.5"}, {-0.25, "-0.25"}};
  for (const auto& [level, text] : levels) {
    SCOPED_TRACE(text);
    TTestChart chart;
    chart.SetView3D(false);
    auto* series = new TTestSeries(&chart);
    series->SetParentChart(&chart);
    series->SetVertAxis(aRightAxis);
    for (int i = 0; i < 5; ++i) series->AddXYPoint(i, level);
    TChartAxis* right = chart.RightAxis();
    right->Title()->SetCaption("eta");
    chart.Pass();
    const std::vector<std::string> drawn = DrawnTexts(chart, right);
    ASSERT_EQ(std::count(drawn.begin(), drawn.end(), text), 1);
    chart.Rec->ApplyFont(right->LabelsFont());
    EXPECT_GE(right->TitlePos - right->LabelsPos, chart.Rec->TextWidth(text));
  }
}

TEST(AxisLabelTexts, NextLabelEventSuppliesValuesOrFallsBack) {
  TAxisOnArea on;
  on.Place(0, 10);
  int calls = 0;
  on.Chart.OnGetNextAxisLabel = [&](TChartAxis*, int index, double& value, bool& stop) {
    ++calls;
    stop = index >= 3;
    value = index * 3.0;
  };
  EXPECT_EQ(on.Texts(), (std::vector<std::string>{"0", "3", "6"}));
  EXPECT_EQ(calls, 4);
  calls = 0;
  on.Chart.OnGetNextAxisLabel = [&](TChartAxis*, int, double&, bool&) { ++calls; };  // never clears Stop
  const std::vector<std::string> texts = on.Texts();
  EXPECT_EQ(calls, 1);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "10");
  // A handler that never stops is asked at most 2001 times.
  calls = 0;
  on.Chart.OnGetNextAxisLabel = [&](TChartAxis*, int, double& value, bool& stop) {
    ++calls;
    stop = false;
    value = 5;
  };
  on.Texts();
  EXPECT_EQ(calls, 2001);
}

TEST(AxisLabelTexts, GetAxisLabelAndMultiLine) {
  TTestChart chart;
  TChartAxis* a = chart.BottomAxis();
  chart.OnGetAxisLabel = [](TChartAxis*, TChartSeries* s, int index, std::string& text) {
    if (!s && index == -1) text = "<" + text + " u>";
  };
  EXPECT_EQ(a->FormatLabelValue(1234.5), "<1,234.5 u>");
  a->SetLabelsMultiLine(true);
  EXPECT_EQ(a->FormatLabelValue(2), "<2\ru>");
  EXPECT_EQ(TChartAxis::TextLineCount(""), 0);
  EXPECT_EQ(TChartAxis::TextLineCount("a"), 1);
  EXPECT_EQ(TChartAxis::TextLineCount("a\rb"), 2);
  EXPECT_EQ(TChartAxis::TextLineCount("a\r"), 1);
  a->IsDateTimeAxis = true;
  EXPECT_EQ(a->FormatLabelValue(-1), "<\ru>");
}

TEST(AxisLabelTexts, ExponentLabelsRaiseTheExponent) {
  TAxisOnArea on;
  TChartAxis* a = on.Axis;
  a->SetLabelsExponent(true);
  a->SetAxisValuesFormat("0.0E+00");
  a->SetIncrement(1500);
  on.Place(1500, 1500 + 1e-10);
  on.Chart.Rec->StartPass(on.Chart.View3DOptions(), false, on.Chart.ChartArea, 0);
  on.Chart.Rec->Clear();
  a->DrawAxis(false);
  std::vector<TCanvasCall> texts;
  for (const TCanvasCall& c : on.Chart.Rec->CallsOf("TextOut3D", 0)) texts.push_back(c);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].Text, "+03");
  EXPECT_EQ(texts[1].Text, "1.5");
  EXPECT_LT(texts[0].FontSize, texts[1].FontSize);
  EXPECT_LT(texts[0].Arg(1), texts[1].Arg(1));  // raised
}

TEST(AxisLabelStyles, ResolvedFromTheSeries) {
  TTestChart chart;
  EXPECT_EQ(chart.BottomAxis()->ResolveLabelStyle(), talNone);
  auto* s = new TTestSeries(&chart);
  s->SetParentChart(&chart);
  s->AddXYPoint(1, 1);
  EXPECT_EQ(chart.BottomAxis()->ResolveLabelStyle(), talValue);
  EXPECT_EQ(chart.LeftAxis()->ResolveLabelStyle(), talValue);
  s->AddXYPoint(2, 2, "two");
  EXPECT_EQ(chart.BottomAxis()->ResolveLabelStyle(), talText);
  EXPECT_EQ(chart.LeftAxis()->ResolveLabelStyle(), talValue);
  EXPECT_EQ(chart.DepthAxis()->ResolveLabelStyle(), talText);
  s->OwnDepth = true;
  EXPECT_EQ(chart.DepthAxis()->ResolveLabelStyle(), talValue);
}

TEST(AxisLabelTexts, PointLabelsSkipOverlaps) {
  TAxisOnArea on(true, talAuto);  // the series' texts
  auto* s = new TTestSeries(&on.Chart);
  s->SetParentChart(&on.Chart);
  s->AddXYPoint(0, 1, "Alpha");
  s->AddXYPoint(0.1, 1, "Beta");  // far too close to Alpha
  s->AddXYPoint(5, 1, "Gamma");
  on.Place(0, 10);
  EXPECT_EQ(on.Texts(), (std::vector<std::string>{"Alpha", "Gamma"}));
  on.Axis->SetTickOnLabelsOnly(false);
  on.Texts();
  EXPECT_EQ(on.Axis->TickPositions.size(), 3u);  // the skipped label keeps its tick
}

}  // namespace

namespace {

TEST(AxisDrawing, TicksGridAndMinorTicksIn2D) {
  TAxisOnArea on(false);
  TChartAxis* a = on.Axis;
  a->SetIncrement(2);
  a->Grid()->SetVisible(true);
  on.Place(0, 10);
  on.Texts();
  ASSERT_EQ(a->TickPositions.size(), 6u);
  std::vector<int> gridX;
  for (const TCanvasCall& c : on.Chart.Rec->CallsOf("VerticalLine", 0))
    if (c.Arg(1) == 1 && c.Arg(2) == 200) gridX.push_back(c.Arg(0));
  // Grid lines inside the axis only: 10 and 0 sit on its ends.
  EXPECT_EQ(gridX, (std::vector<int>{240, 180, 120, 60}));
  a->SetGridCentered(true);
  on.Texts();
  gridX.clear();
  for (const TCanvasCall& c : on.Chart.Rec->CallsOf("VerticalLine", 0))
    if (c.Arg(1) == 1 && c.Arg(2) == 200) gridX.push_back(c.Arg(0));
  EXPECT_EQ(gridX, (std::vector<int>{270, 210, 150, 90, 30}));
  // Minor ticks: three between each pair of ticks.
  a->SetGridCentered(false);
  a->Grid()->SetVisible(false);
  on.Texts();
  int minor = 0;
  for (const TCanvasCall& c : on.Chart.Rec->CallsOf("LineAtDepth", 0))
    if (c.Arg(1) == 201 && c.Arg(3) == 203) ++minor;
  EXPECT_EQ(minor, 15);
}

// A stored minor tick count far beyond what the axis can show costs marks in
// proportion to the axis' pixels, on linear and logarithmic axes alike.
TEST(AxisDrawing, MinorTicksAreBoundedByThePixelsBetweenTicks) {
  for (bool logarithmic : {false, true})
    for (int count : {3, 100000, INT_MAX}) {
      TAxisOnArea on(false);
      TChartAxis* a = on.Axis;
      a->SetLogarithmic(logarithmic);
      if (!logarithmic) a->SetIncrement(2);
      a->SetMinorTickCount(count);
      on.Place(logarithmic ? 1 : 0, logarithmic ? 1000 : 10);
      on.Texts();
      std::set<int> at;
      int minor = 0;
      for (const TCanvasCall& c : on.Chart.Rec->CallsOf("LineAtDepth", 0))
        if (c.Arg(1) == 201 && c.Arg(3) == 203) {
          ++minor;
          at.insert(c.Arg(0));
        }
      SCOPED_TRACE(::testing::Message() << logarithmic << " " << count);
      EXPECT_GT(minor, 0);
      EXPECT_LE(minor, logarithmic ? 600 : 300);
      if (count > 1000) {
        EXPECT_GT(static_cast<int>(at.size()), logarithmic ? 150 : 280) << "marks fill the axis";
      }
    }
}

TEST(AxisDrawing, TitleKeepsItsFontInsideAFramedLabelFormat) {
  TAxisOnArea on(false);
  TChartAxis* a = on.Axis;
  a->Title()->SetCaption("Title");
  a->Title()->Font()->SetSize(14);
  a->LabelsFont()->SetSize(7);
  on.Place(0, 10);
  a->TitlePos = 230;
  for (bool framed : {false, true}) {
    a->LabelItems()->Format()->SetTransparent(!framed);
    const std::vector<std::string> texts = on.Texts();
    ASSERT_FALSE(texts.empty());
    int titles = 0;
    for (const TCanvasCall& c : on.Chart.Rec->CallsOf("TextOut3D", 0)) {
      if (c.Text == "Title") {
        ++titles;
        EXPECT_EQ(c.FontSize, 14) << "framed " << framed;
      } else {
        EXPECT_EQ(c.FontSize, 7) << c.Text << " framed " << framed;
      }
    }
    EXPECT_EQ(titles, 1);
  }
}

TEST(AxisDrawing, CustomRangeDrawsOnceAndRestores) {
  TTestChart chart;
  chart.ChartArea = Rect(0, 0, 300, 200);
  chart.NormalizeChartRect();
  TChartAxis* a = chart.LeftAxis();
  a->SetLabelStyle(talValue);
  AxisLabelsPlace(a, 0, 10, 0, 200);
  chart.Rec->StartPass(chart.View3DOptions(), false, chart.ChartArea, 0);
  chart.Rec->Clear();
  a->DrawCustomRange(100, 200, 50, 10, 110, 50, 45, 20, false);
  std::vector<std::string> texts;
  for (const TCanvasCall& c : chart.Rec->CallsOf("TextOut3D", 0)) texts.push_back(c.Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"200", "150", "100"}));
  EXPECT_EQ(a->Minimum(), 0);
  EXPECT_EQ(a->Maximum(), 10);
  EXPECT_EQ(a->WorkMaximum, 10);
  EXPECT_FALSE(a->Automatic());
}

// A depth axis counts its labels by their height, one "W" high a line,
// along its own length, however the view turns it on the screen: the same
// labels seen from the side or from above.
TEST(AxisDrawing, DepthLabelStepCountsLabelHeightsWhateverTheView) {
  struct TCase {
    const char* View;
    int Rotation, Elevation;
  } cases[] = {{"from the side", 345, 345}, {"from above", 270, 270}};
  // The depth is 71 and 285 pixels long; labels 12 high with a 1-pixel gap
  // give room for 5 and 22, hence steps of 1/6 and 1/23 made nice.
  const std::pair<int, double> widths[] = {{420, 0.2}, {1600, 0.05}};
  for (auto [width, step] : widths) {
    std::vector<std::string> first;
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.View) + " " + std::to_string(width));
      TTestChart chart(nullptr, width, 380);
      chart.SetView3D(true);
      chart.SetChart3DPercent(100);
      TView3DOptions* view = chart.View3DOptions();
      view->SetOrthogonal(false);
      view->SetPerspective(0);
      view->SetRotation(c.Rotation);
      view->SetElevation(c.Elevation);
      view->SetZoomText(false);
      auto* s = new TTestSeries(&chart);
      s->SetParentChart(&chart);
      s->AddXYPoint(0, 0);
      s->AddXYPoint(1, 1);
      TChartAxis* depth = chart.DepthAxis();
      depth->SetVisible(true);
      depth->SetLabelStyle(talValue);
      depth->SetAutomatic(false);
      depth->SetRange(0, 1);
      chart.Pass();
      EXPECT_EQ(chart.Rec->TextHeight("W"), 12);
      EXPECT_DOUBLE_EQ(depth->ComputeLabelStep(), step);
      chart.Rec->Clear();
      depth->DrawAxis(false);
      std::vector<std::string> texts;
      for (const TCanvasCall& call : chart.Rec->CallsOf("TextOut3D", 0)) texts.push_back(call.Text);
      if (first.empty()) first = texts;
      else EXPECT_EQ(texts, first);
    }
  }
}

}  // namespace

namespace {

// The pixels a text call covers across the chart's width: from its x by its
// alignment, measured in its font (texts at an angle: their length).
struct TTextSpan {
  int Left, Right;
  bool Rotated;
};

TTextSpan SpanOf(TRecordingCanvas& canvas, const TCanvasCall& c) {
  TFont* font = canvas.CanvasFont();
  font->SetName(c.FontName);
  font->SetSize(c.FontSize);
  font->SetStyle(c.FontStyle);
  const int w = canvas.TextWidth(c.Text), x = c.Arg(0);
  const bool rotated = c.Op == "RotateLabel3D" && c.Arg(3) % 180 != 0;
  if (rotated) return {0, w, true};
  if ((c.TextAlign & TA_CENTER) == TA_CENTER) return {x - w / 2, x + w / 2, false};
  if (c.TextAlign & TA_RIGHT) return {x - w, x, false};
  return {x, x + w, false};
}

}  // namespace

// However long a text of the chart (an axis title, a point's label in the
// legend) and however large its numbers, the plot keeps two fifths of the chart each
// way and every text drawn lies within the chart: a longer one is cut with
// "...". Once a title of thousands of characters took the plot's room or
// was drawn across it, a long legend item squeezed the plot to nothing, and
// values near the largest number gave labels ("INF", or a remainder where
// zero was meant) cut at the chart's edge.
TEST(ChartTexts, LongTextsAndHugeValuesLeaveThePlotItsRoomAndStayInTheChart) {
  const std::string longText(3000, 'W');
  const struct {
    const char* What;
    std::function<void(TTestChart&, TTestSeries&)> Make;
  } cases[] = {
      {"a left axis title across the axis",
       [&](TTestChart& c, TTestSeries&) {
         c.LeftAxis()->Title()->SetCaption(longText);
         c.LeftAxis()->Title()->SetAngle(0);
       }},
      {"a left axis title along the axis",
       [&](TTestChart& c, TTestSeries&) { c.LeftAxis()->Title()->SetCaption(longText); }},
      {"a bottom axis title", [&](TTestChart& c, TTestSeries&) { c.BottomAxis()->Title()->SetCaption(longText); }},
      {"a point's label in the legend", [&](TTestChart&, TTestSeries& s) { s.SetPointLabel(2, longText); }},
      {"the chart's title", [&](TTestChart& c, TTestSeries&) { c.Title()->Text()->Add(longText); }},
      {"a title of several lines, aligned right",
       [&](TTestChart& c, TTestSeries&) {
         c.Title()->Text()->Add("Observed");
         c.Title()->Text()->Add(longText);
         c.Title()->SetAlignment(taRightJustify);
       }},
      {"the foot title", [&](TTestChart& c, TTestSeries&) { c.Foot()->Text()->Add(longText); }},
      {"values up to 1.79E308",
       [](TTestChart&, TTestSeries& s) {
         s.RemoveAllPoints();
         s.AddXYPoint(0, 0);
         s.AddXYPoint(1.7e308, 1.7e308);
         s.AddXYPoint(1.79e308, 1.0e308);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTestChart chart(nullptr, 480, 320);
    chart.SetView3D(false);
    auto* series = new TTestSeries(&chart);
    series->SetParentChart(&chart);
    for (int i = 0; i < 5; ++i) series->AddXYPoint(i, i * 3.0, "p" + std::to_string(i));
    c.Make(chart, *series);
    chart.Pass();
    EXPECT_GE(chart.ChartArea.Width(), 480 * 2 / 5);
    EXPECT_GE(chart.ChartArea.Height(), 320 * 2 / 5);
    for (const TCanvasCall& call : chart.Rec->CallsAt(0)) {
      if (call.Op != "TextOut3D" && call.Op != "TextOut" && call.Op != "RotateLabel3D") continue;
      SCOPED_TRACE(call.ToString().substr(0, 80));
      EXPECT_EQ(call.Text.find("INF"), std::string::npos);
      EXPECT_EQ(call.Text.find("NAN"), std::string::npos);
      const TTextSpan span = SpanOf(*chart.Rec, call);
      if (span.Rotated) {
        EXPECT_LE(span.Right - span.Left, 320);
      } else {
        EXPECT_GE(span.Left, 0);
        EXPECT_LE(span.Right, 480);
      }
    }
  }
}

// A logarithmic axis labels the powers of its base; over hundreds of decades
// (the doubles' whole range) they cannot all stand side by side, and every
// k-th is drawn, at the powers whose exponent k divides, none over another.
// Once all 309 were drawn, smeared into one black bar. A range whose decades
// fit keeps a label at each.
TEST(ChartTexts, LogAxesOverHundredsOfDecadesDrawTheirLabelsSideBySide) {
  const struct {
    const char* What;
    bool Vertical;
    double Low, High;
    const char* Format;
    bool EveryDecade;
  } cases[] = {
      {"1E-308 to 1 on the left axis", true, 1e-308, 1, "0E+0", false},
      {"1 to 1E308 on the bottom axis", false, 1, 1e308, "0E+0", false},
      {"1E-300 to 1E300 on the left axis", true, 1e-300, 1e300, "0E+0", false},
      {"1E-300 to 1E300 on the left axis, labelled in full", true, 1e-300, 1e300, "", false},
      {"1 to 1E5 on the left axis", true, 1, 1e5, "0E+0", true},
      {"1 to 1E4 on the bottom axis", false, 1, 1e4, "0E+0", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTestChart chart(nullptr, 480, 320);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    auto* series = new TTestSeries(&chart);
    series->SetParentChart(&chart);
    const double decades = std::log10(c.High) - std::log10(c.Low);
    for (int i = 0; i <= 8; ++i) {
      const double v = std::pow(10.0, std::log10(c.Low) + decades * i / 8);
      if (c.Vertical) series->AddXYPoint(i, v);
      else series->AddXYPoint(v, i);
    }
    TChartAxis* axis = c.Vertical ? chart.LeftAxis() : chart.BottomAxis();
    (c.Vertical ? chart.BottomAxis() : chart.LeftAxis())->SetLabels(false);
    if (*c.Format) axis->SetAxisValuesFormat(c.Format);
    axis->SetLogarithmic(true);
    chart.Pass();
    std::vector<TCanvasCall> labels;
    for (const TCanvasCall& call : chart.Rec->CallsAt(0))
      if (call.Op == "TextOut3D" || call.Op == "TextOut") labels.push_back(call);
    ASSERT_GE(labels.size(), 2u);
    if (c.EveryDecade) {
      EXPECT_EQ(static_cast<double>(labels.size()), std::round(decades) + 1);
    }
    // Side by side along the axis: across a vertical axis each takes the
    // height of a line, along a horizontal one its width.
    std::vector<std::pair<int, int>> spans;
    for (const TCanvasCall& call : labels) {
      SCOPED_TRACE(call.ToString().substr(0, 80));
      if (c.Vertical) {
        chart.Rec->CanvasFont()->SetSize(call.FontSize);
        const int h = chart.Rec->TextHeight("W");
        spans.push_back({call.Arg(1), call.Arg(1) + h});
      } else {
        const TTextSpan span = SpanOf(*chart.Rec, call);
        spans.push_back({span.Left, span.Right});
      }
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
      EXPECT_LE(spans[i - 1].second, spans[i].first) << "labels " << i - 1 << " and " << i << " overlap";
  }
}
