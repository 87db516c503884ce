// Series groups stored with their chart: each group's name and members (by
// reference to the chart's series), damaged group entries refused, and groups
// letting go of series that leave the chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/testseries.h"
#include "platform/rtl/streams.h"
#include "platform/ui/exchange/streaming.h"

namespace {

// A chart with three named series.
struct TGroupedChart {
  // The classes are registered before any streaming, since a reader looks them up by name. The
  // chart is the owner of each series, so the tests delete one only to see what its groups do.
  TGroupedChart() {
    RegisterTestChartClasses();
    chart = std::make_unique<TChart>(nullptr);
    chart->SetName("Chart1");
    for (const char* name : {"Series1", "Series2", "Series3"}) {
      auto* s = new TTestSeries(chart.get());
      s->SetName(name);
      s->SetParentChart(chart.get());
      series.push_back(s);
    }
  }
  // Members are zero-based positions in `series`, so {0, 2} means Series1 and Series3, and they
  // are listed in the order given. Positions are not checked.
  TSeriesGroup* Group(const std::string& name, std::initializer_list<int> members) {
    TSeriesGroup* g = chart->SeriesList()->AddGroup(name);
    for (int i : members) g->Series()->Add(series[static_cast<size_t>(i)]);
    return g;
  }
  std::unique_ptr<TChart> chart;
  // Plain pointers to series the chart owns; after a test deletes a series, its entry here must
  // not be used again.
  std::vector<TTestSeries*> series;
};

// "Name[Member,Member]" per group, for comparing whole sets of groups.
std::string Describe(const TCustomAxisPanel& chart) {
  // Stays empty when there are no groups, while a group without members still appears, as
  // "Empty[]". Groups and members are written in list order, so a comparison also catches a
  // changed order.
  std::string out;
  TSeriesGroups* groups = chart.SeriesList()->Groups();
  for (int i = 0; i < groups->Count(); ++i) {
    TSeriesGroup* g = groups->GroupAt(i);
    out += (out.empty() ? "" : " ") + g->Name() + "[";
    for (int k = 0; k < g->Series()->Count(); ++k) out += (k ? "," : "") + g->Series()->ItemAt(k)->Name();
    out += "]";
  }
  return out;
}

// Every member is one of the chart's own series, at most once per group.
void ExpectMembersBelongToTheChart(const TCustomAxisPanel& chart) {
  TSeriesGroups* groups = chart.SeriesList()->Groups();
  for (int i = 0; i < groups->Count(); ++i) {
    std::vector<TChartSeries*> seen;
    // `seen` starts anew for each group, because a series may belong to several groups but not
    // twice to the same one.
    for (TChartSeries* s : *groups->GroupAt(i)->Series()) {
      EXPECT_GE(chart.SeriesList()->IndexOf(s), 0) << "group " << i;
      EXPECT_EQ(std::count(seen.begin(), seen.end(), s), 0) << "group " << i;
      seen.push_back(s);
    }
  }
}

// Writes the chart in the binary or the text form and reads it into a new chart.
void RoundTrip(TChart& from, TChart& into, bool asText) {
  // Both forms read into the chart that is passed in, so the caller keeps ownership and the
  // reader's result can be ignored.
  if (asText) {
    TextToComponent(ComponentToText(&from), &into);
    return;
  }
  TMemoryStream stream;
  WriteComponentToStream(stream, &from);
  // Writing leaves the position at the end, and reading has to start at the first byte.
  stream.SetPosition(0);
  ReadComponentFromStream(stream, &into);
}

TEST(SeriesGroupStreaming, GroupsComeBackWithTheirNamesAndMembers) {
  struct TCase {
    const char* what;
    std::function<void(TGroupedChart&)> build;
    std::string expected;
  };
  const TCase cases[] = {
      {"no groups, as older streams", [](TGroupedChart&) {}, ""},
      {"two groups sharing a series",
       [](TGroupedChart& c) {
         c.Group("Odd", {0, 2});
         // Series3 is in both groups, and this one lists it before Series2, so neither a rule of
         // one group per series nor sorting by chart order would pass.
         c.Group("Shared", {2, 1});
       },
       "Odd[Series1,Series3] Shared[Series3,Series2]"},
      {"an empty group between others",
       [](TGroupedChart& c) {
         c.Group("First", {1});
         c.Group("Empty", {});
         // A second group named "First" must remain a group of its own; looking groups up by name
         // while reading would merge the two.
         c.Group("First", {0});
       },
       "First[Series2] Empty[] First[Series1]"},
  };
  for (const TCase& c : cases)
    for (bool asText : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (asText ? ", text" : ", binary"));
      TGroupedChart stored;
      c.build(stored);
      // Checks the groups before they are stored, so that a later mismatch can only come from the
      // round trip.
      ASSERT_EQ(Describe(*stored.chart), c.expected);
      TChart loaded(nullptr);
      RoundTrip(*stored.chart, loaded, asText);
      ASSERT_EQ(loaded.NumberOfSeries(), 3);
      EXPECT_EQ(Describe(loaded), c.expected);
      ExpectMembersBelongToTheChart(loaded);
    }
}

TEST(SeriesGroupStreaming, AGroupsActiveStateComesFromItsSeries) {
  TGroupedChart stored;
  stored.Group("Mixed", {0, 1});
  stored.Group("Off", {2});
  // Switching off Series2 leaves the first group with one active member out of two, which reads as
  // gaSome. The second group has only Series3, so it becomes gaNo.
  stored.series[1]->SetActive(false);
  stored.series[2]->SetActive(false);
  const std::string text = ComponentToText(stored.chart.get());
  EXPECT_NE(text.find("Active = gaNo"), std::string::npos) << text;
  TChart loaded(nullptr);
  TextToComponent(text, &loaded);
  TSeriesGroups* groups = loaded.SeriesList()->Groups();
  ASSERT_EQ(groups->Count(), 2);
  EXPECT_EQ(groups->GroupAt(0)->GetActive(), gaSome);
  EXPECT_EQ(groups->GroupAt(1)->GetActive(), gaNo);
  // Restoring the groups must not switch members: Series1 is still active although its group is
  // only partly so.
  EXPECT_TRUE(loaded.SeriesAt(0)->Active());
}

// A chart stream with two series and the given group entries.
std::string StreamWithGroups(const std::string& groups) {
  // The groups come before the series they name, so a member can be matched to its series only
  // after the objects below have been read.
  return "object Chart1: TChart\n" + groups +
         "  object Series1: TTestSeries\n"
         "  end\n"
         "  object Series2: TTestSeries\n"
         "  end\n"
         "end\n";
}

// The body supplies whole lines with their indentation. When it is empty, the entry has a name and
// no members.
std::string OneGroup(const std::string& body) {
  return "  SeriesGroups = <\n"
         "    item\n"
         "      Name = 'Pair'\n" +
         body + "    end>\n";
}

TEST(SeriesGroupStreaming, DamagedGroupsAreRefusedAndTheChartKeepsItsGroups) {
  // The well-formed entry reads, so the cases below fail for what they change.
  {
    TChart loaded(nullptr);
    TextToComponent(StreamWithGroups(OneGroup("      Series = (\n        Series1\n        Series2)\n")), &loaded);
    EXPECT_EQ(Describe(loaded), "Pair[Series1,Series2]");
  }
  struct TCase {
    const char* what;
    std::string groups;
    // Only a part is compared, so the reader may add its own details around it.
    std::string message;  // a part of the error message
  };
  const TCase cases[] = {
      {"a series not in the stream", OneGroup("      Series = (\n        Series1\n        Series9)\n"),
       "unknown series 'Series9'"},
      {"a series listed twice", OneGroup("      Series = (\n        Series2\n        Series2)\n"),
       "lists series 'Series2' twice"},
      {"a member that is no name", OneGroup("      Series = (\n        Series1\n        7)\n"),
       "Invalid property value"},
      {"members that are no list", OneGroup("      Series = 'Series1'\n"), "Invalid property value"},
      {"a name that is no text", "  SeriesGroups = <\n    item\n      Name = 5\n    end>\n", "Invalid property value"},
      {"an unknown state", OneGroup("      Active = gaMaybe\n"), "Invalid property value"},
      {"an unknown entry", OneGroup("      Colour = 3\n"), "Colour"},
      {"no collection", "  SeriesGroups = 'Pair'\n", "Invalid property value"},
      {"the groups stored twice", OneGroup("") + OneGroup(""), "stored twice"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = StreamWithGroups(c.groups);
    TChart target(nullptr);
    auto* own = new TTestSeries(&target);
    own->SetName("Own");
    own->SetParentChart(&target);
    // The target starts with a group of its own, which shows whether a failed read leaves the
    // existing groups alone.
    target.SeriesList()->AddGroup("Kept")->Series()->Add(own);
    // Remains in place if nothing is thrown, so the search below fails with a readable text.
    std::string message = "no error";
    try {
      TextToComponent(text, &target);
    } catch (const EReadError& e) {
      message = e.Message();
    }
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    // Neither the group from the stream nor a part of it may appear beside the chart's own group.
    EXPECT_EQ(Describe(target), "Kept[Own]");
    ExpectMembersBelongToTheChart(target);

    // A reader that carries on past errors drops what it cannot use.
    TChart lenient(nullptr);
    TMemoryStream binary, input;
    input.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    input.SetPosition(0);
    // TReader works on the binary form, so the text is converted first. That step has to accept
    // the damaged entries too, as the errors are meant to arise while reading.
    ObjectTextToBinary(input, binary);
    binary.SetPosition(0);
    TReader reader(&binary);
    // Marking each error as handled makes the reader go on with what follows instead of throwing.
    reader.OnError = [](TReader*, const std::string&, bool& handled) { handled = true; };
    reader.ReadRootComponent(&lenient);
    // The damage is confined to the groups, so both series that follow them must still be read.
    EXPECT_EQ(lenient.NumberOfSeries(), 2);
    ExpectMembersBelongToTheChart(lenient);
  }
}

TEST(SeriesGroups, SeriesLeavingTheChartLeaveEveryGroup) {
  TGroupedChart c;
  TSeriesGroup* a = c.Group("A", {0, 1});
  TSeriesGroup* b = c.Group("B", {1, 2});
  // Series2 is in both groups, so deleting it has to reach every group and not stop at the first
  // one found.
  delete c.series[1];
  EXPECT_EQ(Describe(*c.chart), "A[Series1] B[Series3]");
  // Series3 is found in the second group, at index 1.
  EXPECT_EQ(c.chart->SeriesList()->Groups()->GroupIndexOf(c.series[2]), 1);

  // A series moved to another chart is no member of this chart's groups.
  TChart other(nullptr);
  c.series[2]->SetParentChart(&other);
  // Losing its last member does not remove a group; it stays in the list, empty.
  EXPECT_EQ(Describe(*c.chart), "A[Series1] B[]");
  c.series[0]->SetParentChart(nullptr);
  // The pointers from the start are still valid, because the groups outlive their members.
  EXPECT_EQ(a->Series()->Count(), 0);
  EXPECT_EQ(b->Series()->Count(), 0);
}

}  // namespace
