// Chart utility routines: date-time steps, text helpers, hit-testing
// geometry, palette, callback sort and editor options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "chart/core/utilities.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/application/classes.h"

namespace {

// Checks the chart's free helper functions, mostly with tables of inputs and expected results.
// Dates are numbers of days with the time as a fraction, and the date tests compare them as text
// to the minute unless the value lies outside the calendar. Some helpers work on state shared by
// the whole program, such as the format settings, the item separator and the palette, so those
// tests restore it or check that it was restored. Sorting and bitmap loading are driven through
// callbacks, which let a test watch what the helper asks for.
TDateTime DT(int y, int m, int d, int h = 0, int n = 0) { return EncodeDate(y, m, d) + EncodeTime(h, n, 0, 0); }

// Comparing text to the minute hides the tiny differences that sums of day fractions can carry,
// and makes a failed case readable.
std::string Show(TDateTime t) { return FormatDateTime("yyyy-mm-dd hh:nn", t); }

// ---- Date-time steps ----------------------------------------------------------

TEST(DateTimeSteps, NearestIndexFindsOnlyStandardSteps) {
  struct Case {
    double step;
    int index;
  };
  // Steps are in days, so 1.0 / 24 is an hour and 5.0 / 86400 is five seconds. Matching is tight:
  // 364.9 is not taken for a year, while the microsecond step, far smaller than that gap, is still
  // found.
  const Case cases[] = {
      {1.0 / 24, dtOneHour},
      {0.3, dtNone},
      {365, dtOneYear},
      {1.0 / 86400 / 1000000, dtOneMicroSecond},
      {15, dtHalfMonth},
      {7, dtOneWeek},
      {5.0 / 86400, dtFiveSeconds},
      {364.9, dtNone},
      {0, dtNone},
  };
  for (const Case& c : cases) EXPECT_EQ(NearestDateTimeStepIndex(c.step), c.index) << c.step;
}

TEST(DateTimeSteps, NextValueIsTheNextLargerStandardStep) {
  struct Case {
    double step;
    double next;
  };
  // The result is strictly larger than the input even when the input is itself a standard step, so
  // 1 gives 2 and not 1. A year is the top of the scale, which is why 400 comes back as 365.
  const Case cases[] = {
      {1.0 / 86400, 5.0 / 86400},  // one second -> five seconds
      {10, 15},                    // ten days -> half a month
      {400, 365},                  // beyond a year stays a year
      {182, 365},
      {1, 2},
      {0, 365},  // below the smallest step
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NextDateTimeStepValue(c.step), c.next) << c.step;
}

TEST(DateTimeSteps, RoundDateDropsTimeAndRoundsToTheStepUnit) {
  struct Case {
    int index;
    TDateTime in;
    TDateTime out;
  };
  // For a half month the 20th goes back to the 15th and the 14th to the 1st. Six months rounds
  // only to the start of the date's own month, so 20 March gives 1 March and not 1 January.
  const Case cases[] = {
      {dtHalfMonth, DT(2007, 3, 20, 14), DT(2007, 3, 15)}, {dtHalfMonth, DT(2007, 3, 14, 14), DT(2007, 3, 1)},
      {dtOneMonth, DT(2007, 3, 20, 14), DT(2007, 3, 1)},   {dtSixMonths, DT(2007, 3, 20, 14), DT(2007, 3, 1)},
      {dtOneYear, DT(2007, 3, 20, 14), DT(2007, 1, 1)},    {dtOneDay, DT(2007, 3, 20, 14), DT(2007, 3, 20)},
      {dtOneYear, DT(1899, 6, 1, 12), DT(1899, 6, 1, 12)},  // not after 1900-01-01: unchanged
      {dtOneYear, DT(1900, 1, 1, 0), DT(1900, 1, 1, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(RoundDateToStep(c.index, c.in)), Show(c.out)) << Show(c.in);
}

// Month steps count from the month alone and drop the day and time. Three months back from
// February 2007 is 2-3=-1, which wraps to month 11 of 2006; six months on from September is 15,
// which wraps to month 3 of 2008. August plus four is exactly 12 and must stay in the same year.
TEST(DateTimeSteps, ExactStepsMoveByCalendarUnits) {
  struct Case {
    bool forward;
    int index;
    TDateTime in;
    TDateTime out;
  };
  // Day 0 is 30 December 1899, so 29 December is -1 and its 06:00 is written -1.25, with the
  // fraction subtracted. Adding the time as DT does would give -0.75, which is 18:00 on day 0; the
  // two early cases therefore build their dates by hand.
  const Case cases[] = {
      // half month backward: above 15 -> 15, 2..15 -> 1, the 1st -> 15th of the previous month
      {false, dtHalfMonth, DT(2007, 3, 1), DT(2007, 2, 15)},
      {false, dtHalfMonth, DT(2007, 3, 20, 9), DT(2007, 3, 15)},
      {false, dtHalfMonth, DT(2007, 3, 15), DT(2007, 3, 1)},
      {false, dtHalfMonth, DT(2007, 1, 1), DT(2006, 12, 15)},
      // half month forward: the next half-month boundary
      {true, dtHalfMonth, DT(2007, 3, 1), DT(2007, 3, 15)},
      {true, dtHalfMonth, DT(2007, 3, 15), DT(2007, 4, 1)},
      {true, dtHalfMonth, DT(2007, 12, 20), DT(2008, 1, 1)},
      // months: day 1, year wraps
      {false, dtOneMonth, DT(2007, 1, 1), DT(2006, 12, 1)},
      {false, dtThreeMonths, DT(2007, 2, 10, 8), DT(2006, 11, 1)},
      {true, dtSixMonths, DT(2007, 9, 20), DT(2008, 3, 1)},
      {true, dtFourMonths, DT(2007, 8, 31), DT(2007, 12, 1)},
      {true, dtTwoMonths, DT(2007, 11, 5), DT(2008, 1, 1)},
      // years keep month, day and time; 29 February lands on the 28th
      {true, dtOneYear, DT(2007, 3, 5, 12), DT(2008, 3, 5, 12)},
      {true, dtOneYear, DT(2008, 2, 29), DT(2009, 2, 28)},
      {false, dtOneYear, DT(2008, 2, 29, 6), DT(2007, 2, 28, 6)},
      {true, dtOneYear, DT(2011, 2, 28), DT(2012, 2, 28)},
      // before 1900 the fraction still counts forward from midnight: 06:00 stays 06:00
      {true, dtOneYear, EncodeDate(1899, 12, 29) - 0.25, DT(1900, 12, 29, 6)},
      {false, dtOneYear, EncodeDate(1899, 12, 29) - 0.25, EncodeDate(1898, 12, 29) - 0.25},
  };
  for (const Case& c : cases) {
    // StepDateTime changes the date it is given, so it works on a copy and the original stays
    // available for the message.
    TDateTime t = c.in;
    // The last argument is the step's length in days. An exact calendar step does not add it, but
    // it must match the index because it is used when the calendar cannot be.
    StepDateTime(true, c.forward, t, c.index, DateTimeStep[c.index]);
    EXPECT_EQ(Show(t), Show(c.out)) << Show(c.in) << (c.forward ? " forward " : " backward ") << c.index;
  }
}

// Dates outside years 1..9999 have no calendar: they are not rounded, and a
// calendar step that would leave the calendar moves by its days instead.
TEST(DateTimeSteps, BeyondTheCalendarNothingIsRoundedAndStepsCountDays) {
  // Ten million days is over 27,000 years, far past year 9999. The value must come back untouched,
  // so it is compared exactly and not as text.
  EXPECT_EQ(RoundDateToStep(dtOneMonth, 1e7), 1e7);
  EXPECT_EQ(RoundDateToStep(dtOneYear, DT(9999, 12, 31) + 1.5), DT(9999, 12, 31) + 1.5);
  struct Case {
    bool forward;
    int index;
    TDateTime in;
    double days;
  };
  // One month after 20 December 9999 would be 1 January 10000, so 30 days are added instead. At
  // the other end, a year before June of year 1 would fall in year 0, so 365 days are taken off.
  const Case cases[] = {
      {true, dtOneMonth, DT(9999, 12, 20), 30},
      {true, dtOneYear, DT(9999, 3, 1, 12), 365},
      {false, dtOneYear, DT(1, 6, 1), -365},
      {false, dtHalfMonth, DT(1, 1, 1), -15},
      {true, dtOneMonth, 1e7, 30},
  };
  for (const Case& c : cases) {
    TDateTime t = c.in;
    // Building a date outside years 1 to 9999 raises an exception, so the step has to notice the
    // limit before it gets that far.
    EXPECT_NO_THROW(StepDateTime(true, c.forward, t, c.index, DateTimeStep[c.index])) << c.in;
    EXPECT_DOUBLE_EQ(t, c.in + c.days) << c.in;
  }
}

TEST(DateTimeSteps, PlainStepsAddTheStepInDays) {
  TDateTime t = DT(2007, 3, 20, 14);
  // The three steps build on each other. 20 March plus 30 days is 19 April with 14:00 kept,
  // whereas an exact month step would have gone to 1 April at midnight.
  StepDateTime(false, true, t, dtOneMonth, 30);  // not exact: plain days
  EXPECT_EQ(Show(t), Show(DT(2007, 4, 19, 14)));
  StepDateTime(true, false, t, dtOneDay, 1);  // exact, but not a calendar step
  EXPECT_EQ(Show(t), Show(DT(2007, 4, 18, 14)));
  // Without a standard step the given length still counts, even when an exact step is asked for:
  // half a day after 18 April 14:00 is 19 April 02:00.
  StepDateTime(true, true, t, dtNone, 0.5);
  EXPECT_EQ(Show(t), Show(DT(2007, 4, 19, 2)));
}

TEST(DateTimeSteps, DaysOfMonthCountsLeapYears) {
  EXPECT_EQ(DaysOfMonth(2008, 2), 29);
  // 1900 divides by 100 but not by 400, so it is no leap year; 2000 divides by 400 and is one.
  EXPECT_EQ(DaysOfMonth(1900, 2), 28);
  EXPECT_EQ(DaysOfMonth(2000, 2), 29);
  EXPECT_EQ(DaysOfMonth(2007, 4), 30);
  EXPECT_EQ(DaysOfMonth(2007, 12), 31);
}

// ---- Text helpers ----------------------------------------------------------------

TEST(TextHelpers, SeparatedItems) {
  struct Case {
    std::string text;
    int index;
    std::string item;
  };
  // Items count from 1. An index past the end gives the last item, so asking for item 5 of three
  // returns "c", while 0 and below give an empty string. Empty items between separators keep their
  // place.
  const Case cases[] = {
      {"a;b;c", 1, "a"}, {"a;b;c", 2, "b"}, {"a;b;c", 3, "c"}, {"a;b;c", 5, "c"}, {"a;b;c", 0, ""}, {"a;b;c", -1, ""},
      {"", 1, ""},       {"a;;c", 2, ""},   {"abc", 1, "abc"}, {"abc", 2, "abc"}, {";x", 1, ""},    {";x", 2, "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(SeparatedItemAt(c.text, c.index), c.item) << c.text << " " << c.index;
  EXPECT_EQ(CountSeparatedItems(""), 0);
  EXPECT_EQ(CountSeparatedItems("a;b"), 2);
  EXPECT_EQ(CountSeparatedItems("abc"), 1);
  // Two separators make three items even though all are empty; only a completely empty text counts
  // as none.
  EXPECT_EQ(CountSeparatedItems(";;"), 3);
}

TEST(TextHelpers, SeparatorArgumentIsRestoredAfterTheCall) {
  EXPECT_EQ(SeparatedItemAt("one\rtwo\rthree", 2, "\r"), "two");
  EXPECT_EQ(CountSeparatedItems("one\rtwo\rthree", "\r"), 3);
  EXPECT_EQ(SeparatedItemAt("x--y--z", 3, "--"), "z");
  // A separator passed as an argument applies to that call alone. If it stayed in the shared
  // ItemSeparator, the next call without one would no longer split at the semicolon.
  EXPECT_EQ(ItemSeparator, ";");
  EXPECT_EQ(SeparatedItemAt("a;b", 2), "b");
}

TEST(TextHelpers, SubstituteChar) {
  EXPECT_EQ(SubstituteChar("a,b,,c", ',', ';'), "a;b;;c");
  // A zero character as the replacement removes the matches, so the text gets shorter and no zero
  // is stored in it.
  EXPECT_EQ(SubstituteChar("a,b,,c", ',', '\0'), "abc");
  EXPECT_EQ(SubstituteChar("", ',', ';'), "");
}

TEST(TextHelpers, NumberFormatsFollowTheProgramSeparators) {
  // The settings are shared by the whole program, so they are saved here and put back before the
  // test ends.
  const TFormatSettings saved = FormatSettings;
  FormatSettings.ThousandSeparator = '.';
  FormatSettings.DecimalSeparator = ',';
  // Both separators have to change in one pass. Replacing commas by points and then points by
  // commas would turn every separator into a comma.
  EXPECT_EQ(LocalizeNumberFormat("#,##0.###"), "#.##0,###");
  EXPECT_EQ(DelocalizeNumberFormat("1.234,5"), "1,234.5");
  FormatSettings.ThousandSeparator = ',';
  FormatSettings.DecimalSeparator = ',';  // both the same: nothing changes
  EXPECT_EQ(LocalizeNumberFormat("#,##0.###"), "#,##0.###");
  EXPECT_EQ(DelocalizeNumberFormat("1,5"), "1,5");
  FormatSettings = saved;
  EXPECT_EQ(LocalizeNumberFormat("#,##0.###"), "#,##0.###");
}

TEST(TextHelpers, DefaultDateTimeFormatDependsOnTheSpan) {
  EXPECT_EQ(DefaultDateTimeFormatFor(2.0), FormatSettings.ShortDateFormat);
  // A span of exactly one day still shows times; dates start only above it.
  EXPECT_EQ(DefaultDateTimeFormatFor(1.0), FormatSettings.ShortTimeFormat);
  EXPECT_EQ(IntToText(-42), "-42");
}

TEST(TextHelpers, UniqueComponentName) {
  TComponent owner(nullptr);
  // The owner deletes its components when it goes out of scope, so these need no delete.
  auto* s1 = new TComponent(&owner);
  s1->SetName("Series1");
  auto* s2 = new TComponent(&owner);
  s2->SetName("Series2");
  EXPECT_EQ(UniqueComponentName(&owner, "Series"), "Series3");
  EXPECT_EQ(UniqueComponentName(&owner, "Tool"), "Tool1");
  EXPECT_EQ(UniqueComponentName(nullptr, "Series"), "Series1");
  s1->SetName("Other");
  // The lowest free number is taken, not the count plus one: Series2 still exists, but renaming
  // the other component freed number 1.
  EXPECT_EQ(UniqueComponentName(&owner, "Series"), "Series1");
}

// ---- Geometry ----------------------------------------------------------------

TEST(Geometry, PointNearSegment) {
  struct Case {
    TPoint p, a, b;
    int tolerance;
    bool near;
  };
  // A point is near when its distance is at most the tolerance plus one pixel. At distance 2 the
  // point (5,2) fails with tolerance 0 and passes with 1. Past an end the distance runs to that
  // end, so (-1,-1) is about 1.41 away and fails with tolerance 0.
  const Case cases[] = {
      {{5, 1}, {0, 0}, {10, 0}, 0, true},  // exactly one pixel away
      {{5, 2}, {0, 0}, {10, 0}, 0, false},  {{5, 2}, {0, 0}, {10, 0}, 1, true},
      {{12, 0}, {0, 0}, {10, 0}, 0, false},  // beyond the end: measured to the end
      {{11, 0}, {0, 0}, {10, 0}, 0, true},  {{-1, -1}, {0, 0}, {10, 0}, 0, false},  // sqrt 2 from the start
      {{10, 0}, {0, 0}, {10, 0}, -5, true},                                         // an end always counts
      {{3, 3}, {3, 4}, {3, 4}, 0, true},                                            // a degenerate segment is a point
      {{3, 1}, {3, 4}, {3, 4}, 1, false},   {{5, 6}, {0, 0}, {10, 10}, 0, true},    // diagonal, 0.7 pixels away
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointNearSegment(c.p, c.a, c.b, c.tolerance), c.near) << c.p.X << "," << c.p.Y << " tol " << c.tolerance;
  EXPECT_TRUE(PointOnSegmentCoords(Point(5, 1), 0, 0, 10, 0));
  EXPECT_FALSE(PointNearSegmentCoords(Point(5, 3), 0, 0, 10, 0, 1));
}

TEST(Geometry, PointInsidePolygon) {
  const std::vector<TPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // A "U" shape: the notch between x 4..6 above y 5 is outside.
  const std::vector<TPoint> u = {{0, 0}, {4, 0}, {4, 5}, {6, 5}, {6, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    const std::vector<TPoint>* poly;
    TPoint p;
    bool inside;
  };
  // Counting left and top as inside but not right and bottom means that two boxes sharing an edge
  // never both claim a point on it.
  const Case cases[] = {
      {&square, {5, 5}, true},   {&square, {0, 5}, true},    // left edge counts as inside
      {&square, {10, 5}, false},                             // right edge does not
      {&square, {5, 0}, true},   {&square, {5, 10}, false},  // top in, bottom out
      {&square, {-1, 5}, false}, {&square, {11, 5}, false}, {&u, {5, 2}, false}, {&u, {5, 7}, true}, {&u, {2, 2}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(PointInsidePolygon(c.p, *c.poly), c.inside) << c.p.X << "," << c.p.Y;
  EXPECT_FALSE(PointInsidePolygon(Point(0, 0), square.data(), -1));
}

TEST(Geometry, TrianglesAndEllipses) {
  // Upright: base (0,10)-(10,10), apex (5,0).
  EXPECT_TRUE(PointInsideUprightTriangle(Point(5, 5), 0, 10, 10, 0));
  // At y 2 the triangle is only 2 wide, from x 4 to 6, so x 1 lies outside it although it is
  // within the bounding box.
  EXPECT_FALSE(PointInsideUprightTriangle(Point(1, 2), 0, 10, 10, 0));
  // Sideways: base (0,0)-(0,10), apex (10,5).
  EXPECT_TRUE(PointInsideSidewaysTriangle(Point(5, 5), 0, 10, 0, 10));
  // At x 8 the triangle has narrowed to y 4 to 6, so y 1 is outside.
  EXPECT_FALSE(PointInsideSidewaysTriangle(Point(8, 1), 0, 10, 0, 10));
  EXPECT_TRUE(PointInsideEllipse(Point(10, 5), 0, 0, 20, 10));
  EXPECT_TRUE(PointInsideEllipse(Point(20, 5), 0, 0, 20, 10));  // on the rim
  // With centre (10,5) and radii 10 and 5 the sum is 0.9² + 0.8² = 1.45. Above 1 is outside, and
  // exactly 1, as in the rim case, is inside.
  EXPECT_FALSE(PointInsideEllipse(Point(19, 1), 0, 0, 20, 10));
  EXPECT_FALSE(PointInsideEllipse(Point(0, 0), 0, 0, 1, 10));  // no width
  EXPECT_TRUE(PointInsideEllipseRect(Point(10, 9), Rect(0, 0, 20, 20)));
}

TEST(Geometry, IntersectLines) {
  struct Case {
    TPoint a0, a1, b0, b1;
    bool cross;
    double x, y;
  };
  // The meeting point of the endless lines is returned even when the segments do not cross. In the
  // last case y = x/2 meets y = 5 - x/2 at x 5, y 2.5, which is why the results are doubles.
  const Case cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true, 5, 5},
      {{0, 0}, {4, 4}, {0, 10}, {10, 0}, false, 5, 5},  // lines meet beyond the first segment
      {{0, 0}, {5, 5}, {0, 10}, {10, 0}, false, 5, 5},  // touching at an end: not a crossing
      {{0, 0}, {10, 0}, {0, 5}, {10, 5}, false, 0, 5},  // parallel: the second segment's first point
      {{5, 0}, {5, 10}, {0, 0}, {10, 10}, true, 5, 5},  // a vertical first segment
      {{0, 2}, {10, 2}, {3, -5}, {3, 5}, true, 3, 2},   // a vertical second segment
      {{1, 0}, {1, 9}, {4, 0}, {4, 9}, false, 4, 0},    // both vertical
      {{0, 0}, {10, 5}, {10, 0}, {0, 5}, true, 5, 2.5},
  };
  for (const Case& c : cases) {
    // No case expects -1, so a result that the function leaves unwritten fails the comparison.
    double x = -1, y = -1;
    EXPECT_EQ(IntersectLines(c.a0, c.a1, c.b0, c.b1, x, y), c.cross);
    EXPECT_DOUBLE_EQ(x, c.x);
    EXPECT_DOUBLE_EQ(y, c.y);
  }
}

// ---- Palette -------------------------------------------------------------------

TEST(Palette, DefaultColorsWrapAndCanBeReplaced) {
  // The palette is shared, so the test sets a known start and does not rely on what ran before it.
  RestoreDefaultPalette();
  EXPECT_EQ(DefaultPaletteColor(0), clRed);
  EXPECT_EQ(DefaultPaletteColor(1), clGreen);
  EXPECT_EQ(DefaultPaletteColor(19), static_cast<TColor>(0xA4A0A0));
  EXPECT_EQ(DefaultPaletteColor(20), clRed);
  // Indexes wrap at the palette's length: 42 modulo 20 is 2, which is yellow. With three colours,
  // index 4 wraps to 1.
  EXPECT_EQ(DefaultPaletteColor(42), clYellow);
  const std::vector<TColor> mine = {clBlack, clWhite, clBlue};
  SetColorPalette(mine);
  EXPECT_EQ(DefaultPaletteColor(4), clWhite);
  const TColor one = clLime;
  SetColorPalette(&one, 0);  // a high index of 0 restores the default palette
  EXPECT_EQ(ColorPalette.size(), 20u);
  EXPECT_EQ(DefaultPaletteColor(2), clYellow);
}

// ---- Sorting through callbacks ----------------------------------------------

TEST(SortWithCallbacks, SortsAnyRangeWithoutTouchingTheData) {
  // The fixed seed gives the same numbers on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int n : {1, 2, 3, 5, 17, 100, 257}) {
    // A spread of 3 fills the data with duplicates and 1000 leaves few, since equal keys are where
    // a partitioning sort can easily go wrong.
    for (int spread : {3, 1000}) {
      std::vector<int> data(n);
      for (int& v : data) v = static_cast<int>(random() % spread);
      std::vector<int> expected = data;
      std::sort(expected.begin(), expected.end());
      int swaps = 0;
      // The sorter sees only indexes, and both bounds are inclusive, hence n - 1. Only the sign of
      // the comparison matters, and values below 1000 cannot overflow the subtraction.
      SortWithCallbacks(
          0, n - 1, [&](int a, int b) { return data[a] - data[b]; },
          [&](int a, int b) {
            std::swap(data[a], data[b]);
            ++swaps;
          });
      EXPECT_EQ(data, expected) << n << " " << spread;
    }
  }
  // A sub-range leaves the rest alone.
  std::vector<int> data = {9, 5, 4, 3, 2, 0};
  SortWithCallbacks(
      1, 4, [&](int a, int b) { return data[a] - data[b]; }, [&](int a, int b) { std::swap(data[a], data[b]); });
  // The 9 and the 0 are on the wrong sides for ascending order, so any step outside indexes 1 to 4
  // would show.
  EXPECT_EQ(data, (std::vector<int>{9, 2, 3, 4, 5, 0}));
}

// ---- Check boxes -------------------------------------------------------------------

TEST(CheckBoxes, TickedOrNotInThirteenPixels) {
  struct Case {
    bool checkBox, ticked;
    TColor centre;
  };
  const Case cases[] = {
      {true, false, static_cast<TColor>(ColorToRGB(clWindow))},
      {true, true, static_cast<TColor>(ColorToRGB(clWindowText))},
      {false, false, static_cast<TColor>(ColorToRGB(clWindow))},
      {false, true, static_cast<TColor>(ColorToRGB(clWindowText))},
  };
  for (const Case& c : cases) {
    TBitmap b(30, 30);
    TCanvas* canvas = b.Canvas();
    // Drawing the box may change the pen, so a colour is set first that can be recognised
    // afterwards.
    canvas->Pen()->SetColor(clRed);
    DrawCheckBoxAt(5, 5, canvas, c.ticked, clNone, c.checkBox);
    // The box covers offsets 0 to 12, so offset 6 is its middle. Both sides go through ColorToRGB
    // because the window colours are system colours and not plain RGB values.
    EXPECT_EQ(static_cast<TColor>(ColorToRGB(canvas->Pixels(5 + 6, 5 + 6))), c.centre) << c.checkBox << c.ticked;
    EXPECT_EQ(static_cast<TColor>(ColorToRGB(canvas->Pixels(5 + 13, 5 + 6))), clWhite);  // nothing beyond 13 pixels
    EXPECT_EQ(canvas->Pen()->Color(), clRed);                                            // the canvas's pen comes back
  }
}

// ---- Editor options -----------------------------------------------------------

TEST(EditorOptions, MissingValuesGiveTheDefaultAndWrittenOnesReadBack) {
  EXPECT_TRUE(ReadEditorOptionBool("NeverWritten", true));
  EXPECT_FALSE(ReadEditorOptionBool("NeverWritten", false));
  EXPECT_EQ(ReadEditorOptionInt("NeverWrittenInt", 17), 17);
  WriteEditorOptionBool("ShowGallery3D", false);
  // Each read passes the opposite of the stored value as its default, so a right answer can only
  // come from the store.
  EXPECT_FALSE(ReadEditorOptionBool("ShowGallery3D", true));
  WriteEditorOptionBool("ShowGallery3D", true);
  EXPECT_TRUE(ReadEditorOptionBool("ShowGallery3D", false));
  EXPECT_EQ(ReadEditorOptionInt("ShowGallery3D", 5), 1);  // Booleans are stored as integers
}

// ---- Bitmap resources -----------------------------------------------------------

TEST(BitmapResources, ClassNameThenParentClassName) {
  std::vector<std::string> asked;
  // The loader returns true once it has filled the bitmap. False, or an exception, makes the
  // caller try its next name, and the recorded names show the order of the attempts.
  RegisterBitmapResources([&](const std::string& name, TBitmap* bitmap) {
    asked.push_back(name);
    if (name == "Broken") throw Exception("cannot read");
    if (name != "TComponent") return false;
    bitmap->SetSize(4, 3);
    return true;
  });
  TComponent component(nullptr);
  TBitmap bitmap;
  EXPECT_TRUE(LoadClassBitmap(&component, &bitmap));  // TComponent itself
  EXPECT_EQ(bitmap.Width(), 4);
  // The names from the successful load are dropped, so the list below holds only the failed
  // search.
  asked.clear();
  TCollection collection(nullptr);  // TCollection's parent is TPersistent: no resource
  EXPECT_FALSE(LoadClassBitmap(&collection, &bitmap));
  // The search tries the class and its direct parent and then stops; it does not climb further up
  // the ancestors.
  EXPECT_EQ(asked, (std::vector<std::string>{"TCollection", "TPersistent"}));
  EXPECT_TRUE(LoadBitmapResource(&bitmap, "Broken", "TComponent"));  // an error moves on to the next name
}

}  // namespace
