// The axis scale: ranges, setters and their errors, value-to-pixel and back,
// logarithmic and inverted axes, insets, shifts and custom axes.
#include <gtest/gtest.h>

#include "chart/core/testseries.h"

namespace {

// Places an axis over fixed pixels with a fixed range.
void Place(TChartAxis* axis, double lo, double hi, int start, int end) {
  // Setting the range turns the automatic ends off, so updating the minimum and maximum keeps
  // these values instead of taking them from series. The pixels are set by hand, in place of a
  // chart's layout, and the size and centre have to be recalculated after both are known.
  axis->SetRange(lo, hi);
  axis->UpdateMinMax();
  axis->StartPixel = start;
  axis->EndPixel = end;
  axis->RecalcSizeAndCenter();
}

TEST(AxisScale, LinearValueToPixelAndBack) {
  TTestChart chart;
  struct Case {
    bool horizontal;
    bool inverted;
    double value;
    int pixel;
  };
  // The range of 10 spans 200 pixels, 20 per unit, so each value falls on a whole pixel and
  // converts back exactly. Vertical pixels grow downwards: 10 is at 50 and 0 at 250 until the axis
  // is inverted.
  const Case cases[] = {
      {true, false, 5, 200},  {true, true, 5, 200},   {true, false, 2.5, 150}, {true, true, 2.5, 250},
      {false, false, 10, 50}, {false, true, 10, 250}, {false, false, 0, 250},  {true, false, 0, 100},
  };
  for (const Case& c : cases) {
    TChartAxis* axis = c.horizontal ? chart.BottomAxis() : chart.LeftAxis();
    axis->SetInverted(c.inverted);
    if (c.horizontal) Place(axis, 0, 10, 100, 300);
    else Place(axis, 0, 10, 50, 250);
    EXPECT_EQ(axis->ValueToPixel(c.value), c.pixel) << c.horizontal << c.inverted << c.value;
    EXPECT_DOUBLE_EQ(axis->PixelToValue(c.pixel), c.value) << c.horizontal << c.inverted << c.value;
    // The chart's axes are reused by later cases, so the inversion is undone.
    axis->SetInverted(false);
  }
}

TEST(AxisScale, FarValuesAreClampedToThePixelLimit) {
  TTestChart chart;
  Place(chart.BottomAxis(), 0, 10, 100, 300);
  Place(chart.LeftAxis(), 0, 10, 50, 250);
  // Unclamped, 1e30 at 20 pixels per unit would not fit into an int. The vertical axis gives the
  // negative limit for the same value because larger values lie higher up.
  EXPECT_EQ(chart.BottomAxis()->ValueToPixel(1e30), AxisPixelLimit);
  EXPECT_EQ(chart.BottomAxis()->ValueToPixel(-1e30), -AxisPixelLimit);
  EXPECT_EQ(chart.LeftAxis()->ValueToPixel(1e30), -AxisPixelLimit);
  EXPECT_TRUE(AxisPixelLimit == 32767 || AxisPixelLimit == 67108863);
}

TEST(AxisScale, LogarithmicValueToPixel) {
  TTestChart chart;
  TChartAxis* h = chart.BottomAxis();
  TChartAxis* v = chart.LeftAxis();
  h->SetLogarithmic(true);
  v->SetLogarithmic(true);
  // Three decades over 300 pixels make 100 pixels per decade, so 10 lies at 100 on the horizontal
  // axis and at 300 - 100 on the vertical one.
  Place(h, 1, 1000, 0, 300);
  Place(v, 1, 1000, 0, 300);
  EXPECT_EQ(h->ValueToPixel(10), 100);
  EXPECT_EQ(h->ValueToPixel(100), 200);
  // Zero and negative values have no logarithm and are placed at the minimum's end, which is pixel
  // 0 here and 300 on the vertical axis.
  EXPECT_EQ(h->ValueToPixel(0), 0);
  EXPECT_EQ(h->ValueToPixel(-5), 0);
  EXPECT_EQ(v->ValueToPixel(0), 300);
  EXPECT_EQ(v->ValueToPixel(10), 200);
  EXPECT_DOUBLE_EQ(h->PixelToValue(0), 1);
  EXPECT_DOUBLE_EQ(h->PixelToValue(300), 1000);
  EXPECT_NEAR(h->PixelToValue(200), 100, 1e-9);
  EXPECT_DOUBLE_EQ(v->PixelToValue(0), 1000);
}

TEST(AxisScale, ZeroRangeFallsBackToTheCentre) {
  TTestChart chart;
  TChartAxis* a = chart.BottomAxis();
  a->SetAutomatic(false);
  a->StartPixel = 10;
  a->EndPixel = 110;
  a->RecalcSizeAndCenter();
  // The working ends are set directly because SetRange would widen equal ends and the range would
  // not be zero.
  a->WorkMinimum = a->WorkMaximum = 3;
  a->RecalcRange();
  EXPECT_TRUE(a->RangeIsZero);
  // Any value lands in the middle, (10 + 110) / 2, and sizes become 0, so nothing is divided by
  // the empty range.
  EXPECT_EQ(a->ValueToPixel(7), 60);
  EXPECT_EQ(a->SizeToPixels(5), 0);
}

TEST(AxisScale, SetRangeOrdersAndWidensEqualEnds) {
  TTestChart chart;
  TChartAxis* a = chart.LeftAxis();
  a->SetRange(5, 5);
  EXPECT_EQ(a->Minimum(), 5);
  // Equal ends are kept apart by adding 1e-10 to the maximum; ends given in the wrong order, as
  // below, are swapped.
  EXPECT_EQ(a->Maximum(), 5 + 1e-10);
  EXPECT_FALSE(a->Automatic());
  EXPECT_FALSE(a->AutomaticMinimum());
  EXPECT_FALSE(a->AutomaticMaximum());
  a->SetRange(9, 1);
  EXPECT_EQ(a->Minimum(), 1);
  EXPECT_EQ(a->Maximum(), 9);
}

TEST(AxisScale, SettersStoreOrRaiseWithoutChanging) {
  TTestChart chart;
  TChartAxis* a = chart.BottomAxis();
  a->SetRange(0, 10);
  struct Case {
    const char* text;
    std::function<void()> set;
  };
  const Case cases[] = {
      {"Axis Minimum Value must be <= Maximum", [&] { a->SetMinimum(11); }},
      {"Axis Maximum Value must be >= Minimum", [&] { a->SetMaximum(-1); }},
      {"Axis increment must be >= 0", [&] { a->SetIncrement(-1); }},
      {"Axis Logarithmic Base should be <> 1 and > 0", [&] { a->SetLogarithmicBase(1); }},
      {"Axis Logarithmic Base should be <> 1 and > 0", [&] { a->SetLogarithmicBase(0); }},
      {"Labels Separation % must be greater than 0", [&] { a->SetLabelsSeparation(-1); }},
  };
  for (const Case& c : cases) {
    try {
      c.set();
      // Reached when the setter did not throw. An exception of another type is not caught here and
      // fails the test as well.
      ADD_FAILURE() << c.text;
    } catch (const AxisException& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
  // Checked after all the refused calls, so a setter that stored its value before throwing would
  // show here.
  EXPECT_EQ(a->Minimum(), 0);
  EXPECT_EQ(a->Maximum(), 10);
  EXPECT_EQ(a->LogarithmicBase(), 10);
  a->SetLabelsSeparation(0);
  EXPECT_EQ(a->LabelsSeparation(), 0);
  a->SetZPosition(0);
  EXPECT_DOUBLE_EQ(a->ZPosition(), 0.01);
  a->SetLabelsAngle(450);
  EXPECT_EQ(a->LabelsAngle(), 90);
  // A title's angle is wrapped to a positive one, -90 + 360 = 270, whereas the angle of the labels
  // keeps its sign.
  a->Title()->SetAngle(-90);
  EXPECT_EQ(a->Title()->Angle(), 270);
}

// The angle is kept as given modulo 360, its sign included.
TEST(AxisScale, LabelsAngleIsStoredModulo360) {
  TTestChart chart;
  TChartAxis* a = chart.LeftAxis();
  // The remainder of a division takes the sign of the dividend in C++, so -450 gives -90 and not
  // 270.
  const std::pair<int, int> cases[] = {{450, 90}, {360, 0}, {-90, -90}, {-450, -90}, {-360, 0}, {359, 359}};
  for (auto [given, stored] : cases) {
    a->SetLabelsAngle(given);
    EXPECT_EQ(a->LabelsAngle(), stored) << given;
  }
}

TEST(AxisScale, AutomaticFlagsFollowEachOther) {
  TTestChart chart;
  TChartAxis* a = chart.LeftAxis();
  a->SetAutomaticMinimum(false);
  EXPECT_FALSE(a->Automatic());
  // Turning one end's flag off clears the common flag but leaves the other end automatic. The
  // common flag returns once both ends are automatic, and clearing it clears both.
  EXPECT_TRUE(a->AutomaticMaximum());
  a->SetAutomaticMinimum(true);
  EXPECT_TRUE(a->Automatic());
  a->SetAutomatic(false);
  EXPECT_FALSE(a->AutomaticMinimum());
  EXPECT_FALSE(a->AutomaticMaximum());
}

TEST(AxisScale, LogarithmicRefusedOnNegativeOrDateTimeRanges) {
  TTestChart chart;
  auto* s = new TTestSeries(&chart);
  s->SetParentChart(&chart);
  s->AddXYPoint(1, -5);
  s->AddXYPoint(2, 50);
  try {
    chart.LeftAxis()->SetLogarithmic(true);
    FAIL();
  } catch (const AxisException& e) {
    EXPECT_STREQ(e.what(), "Logarithmic Axis Min and Max values should be >= 0");
  }
  EXPECT_FALSE(chart.LeftAxis()->Logarithmic());
  // The refused axis still converts linearly: its general conversion agrees with the linear one
  // for vertical axes.
  EXPECT_EQ(chart.LeftAxis()->ValueToPixel(50), chart.LeftAxis()->ValueToPixelY(50));
  // The horizontal values 1 and 2 are positive, so being dates is the sole reason left for the
  // refusal.
  s->XValues()->SetDateTime(true);
  try {
    chart.BottomAxis()->SetLogarithmic(true);
    FAIL();
  } catch (const AxisException& e) {
    EXPECT_STREQ(e.what(), "DateTime Axis cannot be Logarithmic");
  }
}

TEST(AxisScale, AutomaticRangeComesFromTheSeriesOnTheAxis) {
  TTestChart chart;
  auto* a = new TTestSeries(&chart);
  auto* b = new TTestSeries(&chart);
  a->SetParentChart(&chart);
  b->SetParentChart(&chart);
  a->AddXYPoint(1, 3);
  a->AddXYPoint(4, 9);
  // The second series moves to the right axis but still shares the bottom one. The left range
  // therefore ignores its 100, while the bottom range joins -2 from it with 4 from the first
  // series.
  b->SetVertAxis(aRightAxis);
  b->AddXYPoint(-2, 100);
  chart.LeftAxis()->UpdateMinMax();
  chart.RightAxis()->UpdateMinMax();
  chart.BottomAxis()->UpdateMinMax();
  EXPECT_EQ(chart.LeftAxis()->Minimum(), 3);
  EXPECT_EQ(chart.LeftAxis()->Maximum(), 9);
  EXPECT_EQ(chart.RightAxis()->Minimum(), 100);
  EXPECT_EQ(chart.BottomAxis()->Minimum(), -2);
  EXPECT_EQ(chart.BottomAxis()->Maximum(), 4);
  // An inactive series no longer counts, so the bottom minimum goes back to 1.
  b->SetActive(false);
  chart.BottomAxis()->UpdateMinMax();
  EXPECT_EQ(chart.BottomAxis()->Minimum(), 1);
}

TEST(AxisScale, EndInsetsKeepPixelsFree) {
  TTestChart chart;
  TChartAxis* h = chart.BottomAxis();
  Place(h, 0, 100, 0, 200);
  chart.ChartArea = Rect(0, 0, 200, 100);
  chart.NormalizeChartRect();
  // The insets shorten the usable length and leave the axis's pixels as they are: 0 to 100 now
  // spans 200 - 20 - 20 = 160 pixels, starting at 20.
  h->ReserveEndInsets(Rect(20, 0, 20, 0));
  EXPECT_EQ(h->ValueToPixel(0), 20);
  EXPECT_EQ(h->ValueToPixel(100), 180);
  TChartAxis* v = chart.LeftAxis();
  Place(v, 0, 100, 0, 100);
  v->ReserveEndInsets(Rect(0, 10, 0, 10));
  EXPECT_EQ(v->ValueToPixel(100), 10);
  EXPECT_EQ(v->ValueToPixel(0), 90);
}

TEST(AxisScale, ShiftRangeWithAndWithoutCheck) {
  TTestChart chart;
  auto* s = new TTestSeries(&chart);
  s->SetParentChart(&chart);
  s->AddXYPoint(0, 2);
  s->AddXYPoint(1, 8);
  TChartAxis* a = chart.LeftAxis();
  a->SetRange(0, 10);
  // With the check on, the range moves only towards data lying outside it. The data runs from 2 to
  // 8, so 0 to 10 stays put in both directions; after the unchecked shift to 3 to 13, the point at
  // 2 lies below and a step of -1 is allowed.
  a->ShiftRange(true, 1);  // all data inside: nothing
  a->ShiftRange(true, -1);
  EXPECT_EQ(a->Minimum(), 0);
  EXPECT_EQ(a->Maximum(), 10);
  a->ShiftRange(false, 3);
  EXPECT_EQ(a->Minimum(), 3);
  EXPECT_EQ(a->Maximum(), 13);
  a->ShiftRange(true, -1);  // data below the minimum now
  EXPECT_EQ(a->Minimum(), 2);
}

TEST(AxisScale, PositionPercentMovesAxesIntoTheChart) {
  TTestChart chart;
  const TRect r = Rect(0, 0, 200, 100);
  chart.BottomAxis()->SetPositionPercent(10);
  // Ten percent of the height of 100 moves the bottom axis up by 10 and the top axis down by 10,
  // both into the chart.
  EXPECT_EQ(chart.BottomAxis()->ShiftByPosition(100, r), 90);
  chart.TopAxis()->SetPositionPercent(10);
  EXPECT_EQ(chart.TopAxis()->ShiftByPosition(0, r), 10);
  chart.LeftAxis()->SetPositionUnits(muPixels);
  chart.LeftAxis()->SetPositionPercent(7);
  // In pixels 7 is taken as it is; as a percentage of the width of 200 it would be 14.
  EXPECT_EQ(chart.LeftAxis()->ShiftByPosition(0, r), 7);
}

TEST(CustomAxes, JoinTheListFollowTheirMasterAndReleaseSeriesWhenFreed) {
  TTestChart chart;
  ASSERT_EQ(chart.AxesList()->Count(), 6);
  EXPECT_EQ(chart.AxesList()->AxisAt(0), chart.BottomAxis());
  EXPECT_EQ(chart.AxesList()->AxisAt(3), chart.RightAxis());
  EXPECT_EQ(chart.AxesList()->AxisAt(5), chart.DepthTopAxis());
  EXPECT_FALSE(chart.DepthAxis()->Visible());
  EXPECT_EQ(chart.CustomAxes()->Count(), 0);
  auto* custom = static_cast<TChartAxis*>(chart.CustomAxes()->Add());
  EXPECT_EQ(chart.AxesList()->Count(), 7);
  EXPECT_TRUE(custom->IsCustomAxis());
  EXPECT_FALSE(chart.LeftAxis()->IsCustomAxis());
  custom->SetMasterAxis(chart.LeftAxis());
  // The master's new range reaches the custom axis at once, without an update call on either.
  chart.LeftAxis()->SetRange(3, 4);
  EXPECT_EQ(custom->Minimum(), 3);
  EXPECT_EQ(custom->Maximum(), 4);
  auto* s = new TTestSeries(&chart);
  s->SetParentChart(&chart);
  s->SetCustomVertAxis(custom);
  EXPECT_EQ(s->VertAxis(), aCustomVertAxis);
  EXPECT_EQ(s->GetVertAxis(), custom);
  // Deleting the axis takes it out of the chart's list and puts its series back on the left axis,
  // so the series keeps no pointer to it. The local pointer is not to be used from here on.
  delete custom;
  EXPECT_EQ(chart.AxesList()->Count(), 6);
  EXPECT_EQ(s->VertAxis(), aLeftAxis);
  EXPECT_EQ(s->GetVertAxis(), chart.LeftAxis());
}

TEST(AxisScale, DepthAxesShareInversion) {
  TTestChart chart;
  // The inversion is set once through each of the two axes, which shows that it carries over in
  // both directions.
  chart.DepthAxis()->SetInverted(true);
  EXPECT_TRUE(chart.DepthTopAxis()->Inverted());
  chart.DepthTopAxis()->SetInverted(false);
  EXPECT_FALSE(chart.DepthAxis()->Inverted());
}

}  // namespace
