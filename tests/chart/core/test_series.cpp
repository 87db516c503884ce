// The series as a container of points: adding, vetoes, colours, labels,
// deletion, update suspension, dependents, copying and sample data.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>

#include "chart/core/test_panel_support.h"
#include "chart/core/testseries.h"
#include "chart/core/utilities.h"
#include "platform/ui/exchange/streaming.h"

namespace {

// Reads the X values in stored order, which may differ from the order of adding.
// TPointIndex::OfSeries marks i as an index into the series.
std::vector<double> XsOf(TChartSeries& s) {
  std::vector<double> v;
  for (int i = 0; i < s.PointCount(); ++i) v.push_back(s.XValues()->GetValue(TPointIndex::OfSeries(i)));
  return v;
}
// Runs over the same point count as XsOf, so equal positions in the two results belong to one
// point.
std::vector<double> YsOf(TChartSeries& s) {
  std::vector<double> v;
  for (int i = 0; i < s.PointCount(); ++i) v.push_back(s.YValues()->GetValue(TPointIndex::OfSeries(i)));
  return v;
}

// With 5 stored, adding 2 puts it in front and returns 0; 9 then goes last and returns 2. The Y
// values move with their X, so 1, 2, 3 are read back as 2, 1, 3.
TEST(SeriesPoints, AddKeepsXOrderAndReturnsTheIndex) {
  TTestSeries s;
  EXPECT_EQ(s.AddXYPoint(5, 1), 0);
  EXPECT_EQ(s.AddXYPoint(2, 2), 0);
  EXPECT_EQ(s.AddXYPoint(9, 3), 2);
  EXPECT_EQ(XsOf(s), (std::vector<double>{2, 5, 9}));
  EXPECT_EQ(YsOf(s), (std::vector<double>{2, 1, 3}));
}

// What a caller can see of a series after a run of adds: every result,
// the pending values after each add, the points, labels, colours, the
// OnAfterAdd calls and the lists' capacity and extremes.
// Values as bit patterns, so that NaNs compare too.
std::vector<uint64_t> BitsOf(const std::vector<double>& Values) {
  // Comparing bits is also stricter than comparing doubles: 0.0 and -0.0 are equal as numbers but
  // not here.
  std::vector<uint64_t> bits(Values.size());
  std::memcpy(bits.data(), Values.data(), Values.size() * sizeof(double));
  return bits;
}

// The comparison is defaulted, so a field added later takes part without further code. Pending
// gets two entries per add, X then Y; Extremes holds the minimum and maximum of X and then of Y.
struct TAddRecord {
  std::vector<int> Results, AfterAdds;
  std::vector<uint64_t> Pending, Xs, Ys, Extremes;
  std::vector<std::string> Labels;
  std::vector<TColor> Colours;
  std::vector<int> Capacities;
  bool HasColours = false, Manual = false;
  bool operator==(const TAddRecord&) const = default;
};

// The defaults let a case write just X and Y; clDefault stands for a point without a colour of its
// own.
struct TAdd {
  double X, Y;
  std::string Label{};
  TColor Color = clDefault;
};

// Plays the same adds on a fresh series and records the outcome. General changes nothing but the
// route the points take, so two records that differ only in this flag must be equal.
TAddRecord RecordAdds(TChartListOrder Order, bool Suspended, const std::vector<TAdd>& Adds, bool General) {
  TTestSeries s;
  // The order is set while the series is empty, because each add chooses its place by it.
  s.XValues()->SetOrder(Order);
  TAddRecord r;
  s.OnAfterAdd = [&r](TChartSeries*, int Index) { r.AfterAdds.push_back(Index); };
  // An OnBeforeAdd that lets every point in sends each one the general way.
  if (General) s.SetOnBeforeAdd([](TChartSeries*) { return true; });
  if (Suspended) s.SuspendUpdates();
  for (const TAdd& a : Adds) {
    r.Results.push_back(s.AddXYPoint(a.X, a.Y, a.Label, a.Color));
    // Read directly after the add, since the next one overwrites the pending values. A refused or
    // misplaced value would show here even if the final lists agreed.
    const std::vector<uint64_t> pending = BitsOf({s.XValues()->TempValue(), s.YValues()->TempValue()});
    r.Pending.insert(r.Pending.end(), pending.begin(), pending.end());
  }
  // The updates resume before anything is read, so a suspended run is recorded in its finished
  // state.
  if (Suspended) s.ResumeUpdates();
  r.Xs = BitsOf(XsOf(s));
  r.Ys = BitsOf(YsOf(s));
  // Goes by the label list's own count, which can be lower than the number of points and is 0 when
  // no label was given.
  for (int i = 0; i < s.Labels()->Count(); ++i) r.Labels.push_back(s.PointLabel(TPointIndex::OfSeries(i)));
  r.HasColours = s.HasColorList();
  // The test for a colour list sits in the loop condition, so raw colours are not read where no
  // list exists, and Colours stays empty.
  for (int i = 0; i < s.PointCount() && r.HasColours; ++i) r.Colours.push_back(s.RawPointColor(i));
  // Capacity is compared too, so both ways must grow their storage in the same steps.
  r.Capacities = {s.XValues()->Capacity(), s.YValues()->Capacity()};
  r.Extremes =
      BitsOf({s.XValues()->MinValue(), s.XValues()->MaxValue(), s.YValues()->MinValue(), s.YValues()->MaxValue()});
  r.Manual = s.ManualData();
  return r;
}

// Points that go after the last one are stored without the general path;
// nothing of that may show.
TEST(SeriesPoints, PointsStoredAtTheEndAgreeWithTheGeneralPath) {
  const double nan = std::nan("");
  std::vector<TAdd> many;
  // X climbs by 0.5 to 1249.5, so each point goes after the last one. The single label at 1700
  // makes the label list start in the middle of a long run.
  for (int i = 0; i < 2500; ++i) many.push_back({i * 0.5, std::sin(i * 0.1), i == 1700 ? "peak" : ""});
  struct TCase {
    const char* Name;
    TChartListOrder Order;
    std::vector<TAdd> Adds;
  };
  // The cases mix points that can be appended with points that cannot. In the second one, 3
  // arrives after 4 and belongs before it, and 6 can be appended again. A label or colour given
  // once must be matched by empty entries for the points after it.
  const std::vector<TCase> cases = {
      {"in order, equal x", loAscending, {{1, 1}, {2, 2}, {2, 3}, {5, 4}}},
      {"one before the last", loAscending, {{1, 1}, {4, 2}, {3, 3}, {6, 4}}},
      {"NaN x among them", loAscending, {{1, 1}, {nan, 2}, {3, 3}, {0, 4}}},
      {"unordered x", loNone, {{5, 1}, {2, 2}, {9, 3}, {nan, 4}, {1, 5}}},
      {"descending x", loDescending, {{9, 1}, {5, 2}, {7, 3}, {1, 4}}},
      {"a label, then none", loAscending, {{1, 1}, {2, 2, "two"}, {3, 3}}},
      {"colours, then none", loAscending, {{1, 1}, {2, 2, "", clRed}, {3, 3}, {4, 4, "", clNone}, {5, 5}}},
      {"past the first growth", loAscending, many},
  };
  for (const TCase& c : cases)
    for (bool suspended : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (suspended ? ", suspended" : ""));
      const TAddRecord direct = RecordAdds(c.Order, suspended, c.Adds, false);
      const TAddRecord general = RecordAdds(c.Order, suspended, c.Adds, true);
      // These two lists are compared separately first, so that a failure prints their values; the
      // comparison of the whole record reports only true or false.
      EXPECT_EQ(direct.Results, general.Results);
      EXPECT_EQ(direct.AfterAdds, general.AfterAdds);
      EXPECT_TRUE(direct == general);
      // Agreement alone would also hold if both ways announced nothing. This fixes the number:
      // none while suspended, otherwise one per add.
      EXPECT_EQ(direct.AfterAdds.size(), suspended ? 0u : c.Adds.size());
    }
}

// What a run of plain points shows after a change made between them: the
// values, the further list, labels, colours and each list's extremes.
struct TPlainRun {
  // Values are kept as plain doubles, since no NaN is added in these runs, while Extremes keeps
  // bit patterns. Zs stays empty when the series has just its X and Y lists.
  std::vector<double> Xs, Ys, Zs;
  std::vector<std::string> Labels;
  std::vector<TColor> Colours;
  std::vector<uint64_t> Extremes;
  bool Manual = false;
  bool operator==(const TPlainRun&) const = default;
};

// Three plain points, the change, three more, with the updates suspended
// (where the short way stores them) or not; General: every point by the
// general way (an OnBeforeAdd that lets each one in, unless the change sets
// one of its own).
TPlainRun RunPlainPoints(const std::function<void(TTestSeries&)>& Change, bool Suspended, bool General) {
  TTestSeries s;
  // Set before the change runs, so that a change with its own OnBeforeAdd replaces this one.
  if (General) s.SetOnBeforeAdd([](TChartSeries*) { return true; });
  if (Suspended) s.SuspendUpdates();
  // Stores X 0, 1, 2 with Y 10, 11, 12. After the change come X 3, 4, 5 with Y 7, 6, 5, so X keeps
  // rising while Y falls below its earlier minimum and the extremes have to follow.
  for (int i = 0; i < 3; ++i) s.AddXYPoint(i, 10 + i);
  Change(s);
  for (int i = 3; i < 6; ++i) s.AddXYPoint(i, 10 - i);
  if (Suspended) s.ResumeUpdates();
  // Each list as far as it holds values (a change may leave one shorter).
  const auto values = [](const TChartValueList* l) {
    // The span only refers to the list's storage, and the series is local to this function, so the
    // values are copied into a vector.
    const std::span<const double> v = l->CountedValues();
    return std::vector<double>(v.begin(), v.end());
  };
  // The initialisers follow the order in which the fields are declared; the empty braces are Zs,
  // Labels, Colours and Extremes, filled below. A field inserted in the struct needs its place
  // here as well.
  TPlainRun r{values(s.XValues()), values(s.YValues()), {}, {}, {}, {}, s.ManualData()};
  // X and Y are the first two lists, so a further one is found at index 2.
  if (s.ValuesList()->Count() > 2) r.Zs = values(s.ValuesList()->ListAt(2));
  for (int i = 0; i < s.Labels()->Count(); ++i) r.Labels.push_back(s.PointLabel(TPointIndex::OfSeries(i)));
  for (int i = 0; i < s.PointCount() && s.HasColorList(); ++i) r.Colours.push_back(s.RawPointColor(i));
  for (TChartValueList* l : *s.ValuesList())
    r.Extremes.insert(r.Extremes.end(),
                      {std::bit_cast<uint64_t>(l->MinValue()), std::bit_cast<uint64_t>(l->MaxValue())});
  return r;
}

// Calls the change four times, suspended or not by each of the two ways, and on a new series each
// time. A change must therefore work on the series it is given and keep no state between calls.
void ExpectPlainPointsAgree(const char* Name, const std::function<void(TTestSeries&)>& Change) {
  for (bool suspended : {false, true}) {
    SCOPED_TRACE(std::string(Name) + (suspended ? ", suspended" : ""));
    const TPlainRun direct = RunPlainPoints(Change, suspended, false);
    const TPlainRun general = RunPlainPoints(Change, suspended, true);
    EXPECT_EQ(direct.Xs, general.Xs);
    EXPECT_EQ(direct.Ys, general.Ys);
    EXPECT_EQ(direct.Labels, general.Labels);
    EXPECT_EQ(direct.Colours, general.Colours);
    EXPECT_EQ(direct.Zs, general.Zs);
    EXPECT_EQ(direct.Extremes, general.Extremes);
    // Also covers Manual, which has no line of its own above.
    EXPECT_TRUE(direct == general);
  }
}

// A series that took plain points at the end, then got a label, an own
// colour or a further list by any route: the next plain points must still
// keep those in step, exactly as the general path does.
TEST(SeriesPoints, PlainPointsAfterALabelColourOrListAgreeWithTheGeneralPath) {
  struct TCase {
    const char* Name;
    std::function<void(TTestSeries&)> Change;
  };
  const std::vector<TCase> cases = {
      {"label set on a point", [](TTestSeries& s) { s.SetPointLabel(1, "one"); }},
      {"label set past the points", [](TTestSeries& s) { s.SetPointLabel(7, "far"); }},
      {"label inserted in the list", [](TTestSeries& s) { s.Labels()->InsertTextAt(0, "first"); }},
      {"labels exchanged past their end", [](TTestSeries& s) { s.Labels()->Exchange(0, 2); }},
      {"labels assigned",
       [](TTestSeries& s) {
         // This series is destroyed when the change returns, before the last three points are
         // added.
         TTestSeries other;
         other.AddXYPoint(0, 0, "zero");
         s.Labels()->Assign(*other.Labels());
       }},
      {"colour list made", [](TTestSeries& s) { s.CreateColorList(); }},
      {"own colour set", [](TTestSeries& s) { s.SetPointColor(0, clRed); }},
      {"point copied with its colour",
       [](TTestSeries& s) {
         TTestSeries other;
         // X 2.5 lies between the last point, 2, and the next one, 3, so the copied point goes at
         // the end and the following adds are still appended.
         other.AddXYPoint(2.5, 9, "", clBlue);
         s.AddCopiedPoint(&other, 0);
       }},
      {"series assigned with colours",
       [](TTestSeries& s) {
         TTestSeries other;
         // The source has X 0, 1, 2, as the target does, so the next point at 3 still comes last.
         // Its first point alone has a colour, which makes a colour list necessary.
         other.AddXYPoint(0, 1, "", clBlue);
         other.AddXYPoint(1, 2);
         other.AddXYPoint(2, 3);
         s.Assign(&other);
       }},
      {"further value list",
       [](TTestSeries& s) {
         // The series takes the list up on construction: the run later finds it through ValuesList
         // at index 2.
         auto* z = new TChartValueList(&s, "Z");
         // One value for each point already there gives the new list the same length as X and Y.
         for (int i = 0; i < s.PointCount(); ++i) z->AppendValue(-1);
         // Differs from the -1 above, so values stored by later adds can be told from those put in
         // here.
         z->SetTempValue(42);
       }},
  };
  for (const TCase& c : cases) {
    ExpectPlainPointsAgree(c.Name, c.Change);
    // Each change leaves something the later points must keep in step.
    const TPlainRun direct = RunPlainPoints(c.Change, true, false);
    // If a change had no effect, the two ways would agree without proving anything.
    EXPECT_TRUE(!direct.Labels.empty() || !direct.Colours.empty() || !direct.Zs.empty()) << c.Name;
  }
}

// The same after a change of a value list itself (its count, storage or
// order, made through the list alone) or of what the series' adds depend
// on: whatever a list or the series went through, the next points agree.
TEST(SeriesPoints, PlainPointsAfterAListOrSeriesChangeAgreeWithTheGeneralPath) {
  struct TCase {
    const char* Name;
    std::function<void(TTestSeries&)> Change;
  };
  // Several of these leave X and Y with different lengths, which an add through the series would
  // not do. What the later points then look like is not fixed here; the two ways just have to give
  // the same result.
  const std::vector<TCase> cases = {
      {"Y appended alone", [](TTestSeries& s) { s.YValues()->AppendValue(99); }},
      {"X appended alone", [](TTestSeries& s) { s.XValues()->AppendValue(2.5); }},
      {"Y added to in its order", [](TTestSeries& s) { s.YValues()->AddValue(-3); }},
      {"Y value inserted", [](TTestSeries& s) { s.YValues()->InsertValue(0, 7); }},
      {"X value deleted", [](TTestSeries& s) { s.XValues()->DeleteValue(2); }},
      {"Y cleared", [](TTestSeries& s) { s.YValues()->ClearValues(); }},
      {"Y count set lower", [](TTestSeries& s) { s.YValues()->SetCount(1); }},
      {"range deleted from both",
       [](TTestSeries& s) {
         // Takes two of the three values from each list, so X keeps 2, Y keeps 12, and the lengths
         // still match.
         s.XValues()->DeleteRange(0, 2);
         s.YValues()->DeleteRange(0, 2);
       }},
      {"Y values appended alone",
       [](TTestSeries& s) {
         const double more[] = {1, 2, 3, 4};
         s.YValues()->AppendValues(more, 4);
       }},
      {"X run appended alone",
       [](TTestSeries& s) {
         // Both values lie above the last X, 2, and below the next, 3, so the list stays ascending
         // although it is now two longer than Y.
         const double more[] = {2.2, 2.4};
         s.XValues()->AppendRunInOrder(more, 2);
       }},
      {"X storage reserved", [](TTestSeries& s) { s.XValues()->ReserveValues(5000); }},
      {"Y storage trimmed", [](TTestSeries& s) { s.YValues()->TrimValues(); }},
      {"Y storage freed", [](TTestSeries& s) { s.YValues()->FreeValues(nullptr); }},
      {"X in no order", [](TTestSeries& s) { s.XValues()->SetOrder(loNone); }},
      {"X descending", [](TTestSeries& s) { s.XValues()->SetOrder(loDescending); }},
      {"Y kept ascending, its extremes asked",
       [](TTestSeries& s) {
         // The later Y values 7, 6 and 5 lie below the 10, 11 and 12 already stored, so they do
         // not continue an ascending list. Asking for the maximum first checks that the answer
         // does not go stale.
         s.YValues()->SetOrder(loAscending);
         s.YValues()->MaxValue();
       }},
      {"points no longer the series' own", [](TTestSeries& s) { s.SetManualData(false); }},
      {"an OnBeforeAdd that refuses one",
       [](TTestSeries& s) {
         // Replaces the general run's handler, so both runs use this one. Of the later points it
         // refuses the one with X 4 and lets 3 and 5 in.
         s.SetOnBeforeAdd([](TChartSeries* sender) { return sender->XValues()->TempValue() != 4; });
       }},
      {"the last X moved up", [](TTestSeries& s) { s.XValues()->SetValue(2, 3.5); }},
      {"resumed and suspended again",
       [](TTestSeries& s) {
         // In the run that began without a suspension, the resume has nothing to undo and the
         // suspend stays in force for the last three points.
         s.ResumeUpdates();
         s.SuspendUpdates();
       }},
      {"emptied", [](TTestSeries& s) { s.RemoveAllPoints(); }},
  };
  for (const TCase& c : cases) ExpectPlainPointsAgree(c.Name, c.Change);
}

// Suspensions nest: a point added at the end is announced only when none
// is left, however the suspends and resumes came (more resumes than
// suspends included), on the short way and the general one alike.
TEST(SeriesPoints, PointsAreAnnouncedOnlyWithNoSuspensionLeft) {
  struct TCase {
    const char* Steps;  // S suspend, R resume, A add a point after the last
    // Indexes of the announced points. Point 0 is added before the handler is set, so the first A
    // is index 1.
    std::vector<int> Announced;
  };
  // In ASSARARA, point 1 is announced, two suspensions follow, points 2 and 3 arrive with two and
  // then one left, and point 4 comes after the second resume: 1 and 4. In ARSA the early resume is
  // not saved up, so the suspend after it holds and only 1 is announced.
  const std::vector<TCase> cases = {
      {"AA", {1, 2}},       {"ASA", {1}},     {"ASAR", {1}}, {"ASARA", {1, 3}},   {"ASSARAR", {1}},
      {"ASSARARA", {1, 4}}, {"ARRA", {1, 2}}, {"ARSA", {1}}, {"ASRSARA", {1, 3}},
  };
  for (const TCase& c : cases)
    for (bool general : {false, true}) {
      SCOPED_TRACE(std::string(c.Steps) + (general ? ", general" : ""));
      TTestSeries s;
      if (general) s.SetOnBeforeAdd([](TChartSeries*) { return true; });
      s.AddXYPoint(0, 0);
      std::vector<int> announced;
      s.OnAfterAdd = [&](TChartSeries*, int Index) { announced.push_back(Index); };
      for (const char* step = c.Steps; *step; ++step) switch (*step) {
          case 'S': s.SuspendUpdates(); break;
          case 'R': s.ResumeUpdates(); break;
          // The current count as X is one above the last X, since the points so far are 0, 1, 2
          // and so on; the point therefore goes at the end.
          default: s.AddXYPoint(s.PointCount(), 1); break;
        }
      EXPECT_EQ(announced, c.Announced);
      // Suspension holds back the announcement, not the point: each A is stored, plus the one
      // added at the start.
      EXPECT_EQ(s.PointCount(), 1 + static_cast<int>(std::count(c.Steps, c.Steps + std::strlen(c.Steps), 'A')));
    }
}

TEST(SeriesPoints, SingleValuesTakeTheCountAsTheOtherCoordinate) {
  TTestSeries s;
  s.AddSingleValue(7);
  s.AddSingleValue(8);
  EXPECT_EQ(XsOf(s), (std::vector<double>{0, 1}));
  EXPECT_EQ(YsOf(s), (std::vector<double>{7, 8}));
  // A blank value takes up an index and can have a label; it is told apart by PointIsNull.
  s.AddBlankValue("gap");
  EXPECT_TRUE(s.PointIsNull(2));
  EXPECT_FALSE(s.PointIsNull(0));
  EXPECT_EQ(s.PointLabel(2), "gap");
}

TEST(SeriesPoints, VetoedAddChangesNothing) {
  TTestSeries s;
  s.AddXYPoint(1, 1);
  int afterAdds = 0;
  s.OnAfterAdd = [&](TChartSeries*, int) { ++afterAdds; };
  // The handler gets no values as arguments. It reads the pending X from TempValue, which must be
  // set before the handler is called.
  s.SetOnBeforeAdd([](TChartSeries* sender) { return sender->XValues()->TempValue() < 10; });
  // The refused point brings a label and a colour on purpose: neither may leave a list behind.
  EXPECT_EQ(s.AddXYPoint(20, 5, "no", clRed), -1);
  EXPECT_EQ(s.PointCount(), 1);
  EXPECT_FALSE(s.HasColorList());
  EXPECT_EQ(s.Labels()->Count(), 0);
  EXPECT_EQ(afterAdds, 0);
  EXPECT_EQ(s.AddXYPoint(2, 5), 1);
  EXPECT_EQ(afterAdds, 1);
}

TEST(SeriesPoints, ColourListIsCreatedByTheFirstOwnColour) {
  TTestSeries s;
  s.SetSeriesColor(clGreen);
  for (int i = 0; i < 3; ++i) s.AddXYPoint(i, i);
  EXPECT_FALSE(s.HasColorList());
  s.AddXYPoint(3, 3, "", clRed);
  ASSERT_TRUE(s.HasColorList());
  // When the list is made late, the points before it are filled in with clDefault, so that colours
  // and points stay aligned.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.RawPointColor(i), clDefault);
  EXPECT_EQ(s.RawPointColor(3), clRed);
  // PointColor resolves clDefault to the series colour, whereas RawPointColor returns what is
  // stored.
  EXPECT_EQ(s.PointColor(0), clGreen);
  EXPECT_EQ(s.PointColor(3), clRed);
  // Setting clDefault without a list creates none.
  TTestSeries t;
  t.AddXYPoint(0, 0);
  t.SetPointColor(0, clDefault);
  EXPECT_FALSE(t.HasColorList());
}

TEST(SeriesPoints, ColorEachPointTakesPaletteColoursByIndex) {
  TTestChart chart;
  auto* s = new TTestSeries(&chart);
  s->SetParentChart(&chart);
  for (int i = 0; i < 3; ++i) s->AddXYPoint(i, i);
  s->SetColorEachPoint(true);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s->PointColor(TPointIndex::OfSeries(i)), chart.PaletteColor(i));
  TTestSeries loose;
  loose.AddXYPoint(0, 0);
  loose.SetColorEachPoint(true);
  // Without a chart there is no chart palette to ask, so the default palette serves.
  EXPECT_EQ(loose.PointColor(0), DefaultPaletteColor(0));
}

TEST(SeriesPoints, RemovePointOutOfBoundsNamesTheRange) {
  TTestSeries s;
  // Labels for all points and one red point make it visible whether both lists shift along with
  // the values.
  for (int i = 0; i < 5; ++i) s.AddXYPoint(i, i, "p" + std::to_string(i), i == 2 ? clRed : clDefault);
  try {
    // Five points have indexes 0 to 4, so 5 is the first one out of bounds. The exception is
    // caught by hand because its text is checked too.
    s.RemovePoint(5);
    FAIL();
  } catch (const ChartException& e) {
    EXPECT_STREQ(e.what(), "Series Delete: ValueIndex 5 out of bounds (0 to 4).");
  }
  EXPECT_THROW(s.RemovePoint(-1), ChartException);
  EXPECT_EQ(s.PointCount(), 5);
  s.RemovePoint(1);
  EXPECT_EQ(XsOf(s), (std::vector<double>{0, 2, 3, 4}));
  // What was point 2 is now point 1, and has brought its label and its red colour along.
  EXPECT_EQ(s.PointLabel(1), "p2");
  EXPECT_EQ(s.RawPointColor(1), clRed);
}

TEST(SeriesPoints, RemovePointRangeChecksAndRenumbers) {
  TTestSeries s;
  for (int i = 0; i < 6; ++i) s.AddXYPoint(i * 10, i, "", i == 4 ? clRed : clDefault);
  // The arguments are a start and a count. A count of 0 is refused, and so is 4 with 3, which
  // would reach past the six points.
  EXPECT_THROW(s.RemovePointRange(1, 0), EAssertionFailed);
  EXPECT_THROW(s.RemovePointRange(4, 3), EAssertionFailed);
  // Removes X 30 and 40, leaving 0, 10, 20, 50; the third argument then renumbers them 0 to 3.
  s.RemovePointRange(3, 2, true);
  EXPECT_EQ(XsOf(s), (std::vector<double>{0, 1, 2, 3}));
  // The red point was one of the two removed. The list itself remains as long as points are left,
  // though no own colour is in it.
  EXPECT_EQ(s.RawPointColor(3), clDefault);
  ASSERT_TRUE(s.HasColorList());
  s.RemovePointRange(0, 4);
  EXPECT_FALSE(s.HasColorList());  // the emptied colour list is freed
}

TEST(SeriesPoints, SuspendedUpdatesGiveOneRefresh) {
  TTestChart chart;
  auto* source = new TTestSeries(&chart);
  auto* dependent = new TTestSeries(&chart);
  source->SetParentChart(&chart);
  dependent->SetParentChart(&chart);
  dependent->SetDataSource(source);
  int afterAdds = 0, dataChanged = 0, cleared = 0;
  source->OnAfterAdd = [&](TChartSeries*, int) { ++afterAdds; };
  dependent->OnClearValues = [&](TChartSeries*) { ++cleared; };
  TTestListener listener;
  listener.OnEvent = [&](TGrafEvent* e) {
    // Counts data changes of the source alone, since the dependent sits in the same chart and the
    // listener hears its events too.
    if (auto* se = dynamic_cast<TGrafSeriesEvent*>(e); se && se->Event == seDataChanged && se->Series == source)
      ++dataChanged;
  };
  chart.Listeners()->AddListener(&listener);
  source->SuspendUpdates();
  source->SuspendUpdates();
  for (int i = 0; i < 4; ++i) source->AddXYPoint(i, i * i);
  source->ResumeUpdates();
  // One of two suspensions is still open, so nothing has reached the dependent yet.
  EXPECT_EQ(dependent->PointCount(), 0);
  source->ResumeUpdates();
  source->ResumeUpdates();  // never below zero
  EXPECT_EQ(afterAdds, 0);
  EXPECT_EQ(dataChanged, 1);
  EXPECT_EQ(cleared, 1);  // one refresh: cleared once and copied
  EXPECT_EQ(YsOf(*dependent), (std::vector<double>{0, 1, 4, 9}));
  // The listener is on the stack, so it leaves the chart's list before it is destroyed.
  chart.Listeners()->RemoveListener(&listener);
}

TEST(SeriesPoints, DependentsFollowTheirRecalculationOptions) {
  TTestChart chart;
  auto* source = new TTestSeries(&chart);
  auto* follows = new TTestSeries(&chart);
  auto* noInsert = new TTestSeries(&chart);
  for (TChartSeries* s :
       {static_cast<TChartSeries*>(source), static_cast<TChartSeries*>(follows), static_cast<TChartSeries*>(noInsert)})
    s->SetParentChart(&chart);
  follows->SetDataSource(source);
  // Leaves insertion out of the options, and is set before the source so that the first add
  // already finds it in force.
  noInsert->SetRecalcOptions({rOnDelete, rOnModify, rOnClear});
  noInsert->SetDataSource(source);
  source->AddXYPoint(1, 10);
  source->AddXYPoint(2, 20);
  EXPECT_EQ(follows->PointCount(), 2);
  EXPECT_EQ(noInsert->PointCount(), 0);
  // Deleting the first point reaches the follower as a deletion, leaving 20.
  source->RemovePoint(0);
  EXPECT_EQ(YsOf(*follows), (std::vector<double>{20}));
  source->YValues()->SetValue(0, 25);  // modified: both copy anew
  EXPECT_EQ(YsOf(*follows), (std::vector<double>{25}));
  EXPECT_EQ(YsOf(*noInsert), (std::vector<double>{25}));
  source->RemoveAllPoints();
  EXPECT_EQ(follows->PointCount(), 0);
}

TEST(SeriesPoints, SampleDataAndItsCheck) {
  TTestSeries s;
  EXPECT_THROW(s.LoadDemoData(-1), ChartException);
  // A count of 0 asks for the default number, 25 here, while a negative count is an error.
  s.LoadDemoData(0);
  EXPECT_EQ(s.PointCount(), 25);
  EXPECT_FALSE(s.ManualData());
  for (int i = 1; i < s.PointCount(); ++i)
    EXPECT_LT(s.XValues()->GetValue(TPointIndex::OfSeries(i - 1)), s.XValues()->GetValue(TPointIndex::OfSeries(i)));
  // A call without a count uses SampleCount once it is set.
  s.SampleCount = 7;
  s.LoadDemoData();
  EXPECT_EQ(s.PointCount(), 7);
}

TEST(SeriesPoints, AssignCopiesFormatAndPoints) {
  TTestSeries a, b;
  a.SetTitle("A");
  a.SetSeriesColor(clNavy);
  a.SetValueFormat("0.0");
  a.SetManualData(true);
  // One point with label and colour and one without, so the copy has to carry the lists beside the
  // values.
  a.AddXYPoint(1, 2, "one", clRed);
  a.AddXYPoint(3, 4);
  b.Assign(&a);
  EXPECT_EQ(b.Title(), "A");
  EXPECT_EQ(b.SeriesColor(), clNavy);
  EXPECT_EQ(b.ValueFormat(), "0.0");
  EXPECT_EQ(XsOf(b), (std::vector<double>{1, 3}));
  EXPECT_EQ(b.PointLabel(0), "one");
  EXPECT_EQ(b.RawPointColor(0), clRed);
}

TEST(SeriesPoints, StyleAndIdentifierStreamOnlyWhenSet) {
  RegisterTestChartClasses();
  TTestSeries s;
  std::string text = ComponentToText(&s);
  EXPECT_EQ(text.find("Identifier"), std::string::npos);
  EXPECT_EQ(text.find("Style"), std::string::npos);
  s.SetIdentifier("id7");
  s.SetStyle({csfTemplate, csfHideSource});
  text = ComponentToText(&s);
  EXPECT_NE(text.find("Identifier = 'id7'"), std::string::npos);
  // The style is written as a number with one bit per flag: 32 for csfHideSource and 1 for
  // csfTemplate give 33. The 65 read below is 64 and 1, and just the 1 is kept.
  EXPECT_NE(text.find("Style = 33"), std::string::npos);
  // Higher bits are ignored when read.
  const std::string stored = "object S: TTestSeries\n  Style = 65\nend\n";
  // Read without an owner, so the pointer here has to free the component.
  std::unique_ptr<TComponent> c(TextToComponent(stored, nullptr));
  auto* read = dynamic_cast<TTestSeries*>(c.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Style(), TChartSeriesStyle{csfTemplate});
}

TEST(ChartElement, SettersRepaintOnlyOnChangeAndWorkWithoutChart) {
  TTestChart chart;
  auto* s = new TTestSeries(&chart);
  s->SetParentChart(&chart);
  // Attaching the series may itself cause repaints, so the record is emptied before counting
  // begins.
  chart.Rec->Clear();
  s->SetShowInLegend(true);  // unchanged
  // Depth -1 and an empty title are what a new series already has, so neither call counts as a
  // change.
  s->SetDepth(-1);
  s->SetTitle("");
  EXPECT_EQ(chart.Rec->Count("MarkDirty"), 0);
  s->SetShowInLegend(false);
  EXPECT_EQ(chart.Rec->Count("MarkDirty"), 1);
  TTestSeries loose;
  loose.SetTitle("x");
  loose.SetActive(false);
  EXPECT_FALSE(loose.Active());
  // A chart is not a series, so there is nothing to copy from and the call throws.
  EXPECT_THROW(loose.Assign(&chart), Exception);
}

}  // namespace
