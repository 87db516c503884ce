// Stored charts of the further series: their own settings come back, and a
// stored series that claims more points or a larger picture than its stream
// holds is refused with EReadError, the series keeping what it had; settings
// a type starts with come back when turned the other way.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "chart/core/chart.h"
#include "chart/extra/registration.h"
#include "chart/extra/series/arrow_series.h"
#include "chart/extra/series/box_plot_series.h"
#include "chart/extra/series/bubble_series.h"
#include "chart/extra/series/calendar_series.h"
#include "chart/extra/series/error_bar_series.h"
#include "chart/extra/series/gantt_series.h"
#include "chart/extra/series/gauge_series.h"
#include "chart/extra/series/image_bar_series.h"
#include "chart/extra/series/line_point_series.h"
#include "chart/extra/series/polar_series.h"
#include "chart/extra/series/pyramid_series.h"
#include "chart/extra/series/rose_clock_series.h"
#include "chart/extra/series/shape_series.h"
#include "chart/extra/series/volume_pipe_series.h"
#include "chart/extra/tools/legend_scroll_bar_tool.h"
#include "chart/extra/tools/pie_tool.h"
#include "chart/extra/tools/series_band_tool.h"
#include "platform/rtl/streams.h"
#include "platform/ui/exchange/streaming.h"
#include "support/testlocale.h"

namespace {

// Captures just what SavePointData writes, without the component around it. The size is passed
// explicitly because the bytes are binary and may hold zeros, and the string is a copy that
// outlives the local stream. Load takes the same bytes back, so a test can change single bytes
// between the two calls.
std::string Saved(TChartSeries& Series) {
  TMemoryStream m;
  Series.SavePointData(&m);
  return std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
}

// Writing leaves the stream at its end, so the position goes back to 0 before the series reads.
// Nothing is caught here: an EReadError from LoadPointData reaches the caller, which the refusal
// test depends on.
void Load(TChartSeries& Series, const std::string& Bytes) {
  TMemoryStream m;
  m.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  m.SetPosition(0);
  Series.LoadPointData(&m);
}

// A part a type starts in its own look: a fresh chart does not write it; set
// to the library's usual look it is written and comes back.
struct SetBackCase {
  // Shown through SCOPED_TRACE when an expectation of this row fails; it takes no part in the
  // check.
  const char* Name;
  // Matched as a plain substring of the whole chart's text. A leading space keeps longer names
  // out: " Pen.Color =" is not found in "LinesPen.Color =".
  const char* Written;  // what a fresh chart does not write
  // Has to leave its series at index 0 or its tool as the chart's one tool, since SetBack and
  // CameBack look there.
  std::function<void(TChart&)> Build;
  // Runs on the chart that Build filled, after the check that the fresh chart leaves the part out.
  // The value it sets must differ from the one the type starts with, or there would be nothing to
  // write.
  std::function<void(TChart&)> SetBack;
  // Gets a second chart filled from the text alone, so it must look its series or tool up again
  // rather than keep a pointer from Build.
  std::function<bool(TChart&)> CameBack;
};

// Taking the array by reference lets the compiler deduce N, so a table is passed without its
// length. Each row goes through the same steps on charts of its own: build, see that the part is
// absent from the text, set it back, see that it is present, read the text into another chart and
// ask CameBack. The checks are EXPECT, so one failing row does not stop the rows after it.
template <size_t N>
void ExpectSetBackComesBack(const SetBackCase (&Cases)[N]) {
  for (const SetBackCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TChart chart(nullptr);
    chart.SetName("Chart1");
    c.Build(chart);
    EXPECT_EQ(ComponentToText(&chart).find(c.Written), std::string::npos) << ComponentToText(&chart);
    c.SetBack(chart);
    const std::string text = ComponentToText(&chart);
    EXPECT_NE(text.find(c.Written), std::string::npos) << text;
    // An empty second chart: a value found in it can come from the text or from a constructor, and
    // the first check has shown that the constructor's value is a different one.
    TChart back(nullptr);
    TextToComponent(text, &back);
    EXPECT_TRUE(c.CameBack(back)) << text;
  }
}

}  // namespace

// Compares the text of two equally built charts, one written in the starting locale and one under
// a locale with a decimal comma, then reads the text back and checks the settings. The reading
// happens after the scoped locale has ended.
TEST(ExtraStoring, SettingsComeBackWhateverTheLocale) {
  // Registration comes before any reading, because the text names each object by its class and the
  // reader has to find that class to create it.
  RegisterClasses({&TChart::StaticClass()});
  RegisterExtraSeriesTypes();
  // A function rather than one shared chart, so that the same content can be built afresh under
  // each locale. The names are fixed, which lets the two texts be compared as whole strings.
  auto build = [] {
    auto chart = std::make_unique<TChart>(nullptr);
    chart->SetName("Chart1");
    // The series get the chart as owner, so nothing here deletes them. The order of the
    // SetParentChart calls gives the indexes used after reading: Polar1 is 0, Gauge1 1, Box1 2,
    // Shape1 3 and Clock1 4.
    auto* polar = new TPolarSeries(chart.get());
    polar->SetName("Polar1");
    polar->SetParentChart(chart.get());
    polar->SetClockWiseLabels(true);
    polar->SetLabelsMargin(7);
    polar->SetTransparency(35);
    auto* gauge = new TGaugeSeries(chart.get());
    gauge->SetName("Gauge1");
    gauge->SetParentChart(chart.get());
    // The fractions matter: written by the rules of a comma locale, 250.5 would become 250,5 and
    // the texts would differ. 250.5, 120.25, 2.5 and 12.75 are also exact in binary, so no
    // rounding enters the comparison.
    gauge->SetMaximum(250.5);
    gauge->SetValue(120.25);
    gauge->SetHandStyle(hsTriangle);
    auto* box = new THorizBoxSeries(chart.get());
    box->SetName("Box1");
    box->SetParentChart(chart.get());
    box->SetPosition(2.5);
    box->SetWhiskerLength(3);
    auto* shape = new TChartShape(chart.get());
    shape->SetName("Shape1");
    shape->SetParentChart(chart.get());
    // This is the shape's own style, which hides the base class's SetStyle. The series flags are
    // therefore set through a qualified call below, and both values have to survive side by side.
    shape->SetStyle(chasStar);
    shape->Text()->Add("two words");
    shape->SetX1(12.75);
    // The series' own style flags share the stored name "Style".
    shape->TCustomChartSeries::SetStyle(TChartSeriesStyle{csfTemplate, csfNoClone});
    auto* clock = new TClockSeries(chart.get());
    clock->SetName("Clock1");
    clock->SetParentChart(chart.get());
    clock->SetStyle(cssDecimal);
    return chart;
  };
  // The temporary unique_ptr lives until the end of the full expression, so the chart still exists
  // while its text is made.
  const std::string text = ComponentToText(build().get());
  {
    TScopedLocale comma;
    // Stops the test if the comma locale did not take effect; the comparison below would otherwise
    // set two texts from the same locale against each other and prove nothing.
    ASSERT_TRUE(comma.Active());
    EXPECT_EQ(ComponentToText(build().get()), text);
  }
  TChart back(nullptr);
  TextToComponent(text, &back);
  // An ASSERT, because the SeriesAt calls below use indexes 0 to 4.
  ASSERT_EQ(back.NumberOfSeries(), 5);
  auto* polar = dynamic_cast<TPolarSeries*>(back.SeriesAt(0));
  auto* gauge = dynamic_cast<TGaugeSeries*>(back.SeriesAt(1));
  auto* box = dynamic_cast<THorizBoxSeries*>(back.SeriesAt(2));
  auto* shape = dynamic_cast<TChartShape*>(back.SeriesAt(3));
  // A series that came back as another type makes its cast null, so the test ends here before any
  // of these pointers is used.
  ASSERT_TRUE(polar && gauge && box && shape) << text;
  EXPECT_TRUE(polar->ClockWiseLabels());
  EXPECT_EQ(polar->LabelsMargin(), 7);
  EXPECT_EQ(polar->Transparency(), 35);
  EXPECT_DOUBLE_EQ(gauge->Maximum(), 250.5);
  EXPECT_DOUBLE_EQ(gauge->Value(), 120.25);
  EXPECT_EQ(gauge->HandStyle(), hsTriangle);
  EXPECT_DOUBLE_EQ(box->Position(), 2.5);
  EXPECT_DOUBLE_EQ(box->WhiskerLength(), 3);
  EXPECT_EQ(shape->Style(), chasStar);
  EXPECT_EQ(shape->Text()->Get(0), "two words");
  EXPECT_DOUBLE_EQ(shape->X1(), 12.75);
  // The qualified call reads the base class's flags; plain Style() on a shape gives the chas value
  // checked above.
  EXPECT_TRUE(shape->TCustomChartSeries::Style().Contains(csfNoClone));
  auto* clock = dynamic_cast<TClockSeries*>(back.SeriesAt(4));
  ASSERT_TRUE(clock);
  EXPECT_EQ(clock->Style(), cssDecimal);
}

// Damages stored data in two places, the point count of a series' own data and the size of a
// picture inside a whole stored chart, and expects EReadError from both. For the points it also
// checks that the target series is unchanged.
TEST(ExtraStoring, ClaimsBeyondTheStreamAreRefused) {
  TGanttSeries g(nullptr);
  g.AddGanttTask(1, 2, 0);
  g.AddGanttTask(3, 4, 1);
  // Two tasks are stored, so the count byte holds 2. Raising it to 3 promises a third point while
  // the data still ends after the second.
  std::string bytes = Saved(g);
  // Flags byte, then the point count: claim one point more.
  bytes[1] = 3;
  TGanttSeries target(nullptr);
  // The target starts with one point whose end value, 8, differs from the stored ends 2 and 4. A
  // load that replaced or added points before failing would show in the count or in this value.
  target.AddGanttTask(7, 8, 0);
  EXPECT_THROW(Load(target, bytes), EReadError);
  // Checked with ASSERT because the next line reads the value at index 0.
  ASSERT_EQ(target.PointCount(), 1);
  EXPECT_DOUBLE_EQ(target.EndValues()->GetValue(0), 8);

  // A picture whose byte count runs past the stream.
  RegisterClasses({&TChart::StaticClass()});
  RegisterExtraSeriesTypes();
  TChart chart(nullptr);
  chart.SetName("Chart1");
  auto* bars = new TImageBarSeries(&chart);
  bars->SetName("Bars1");
  bars->SetParentChart(&chart);
  TMemoryStream stored;
  // Unlike Saved, this writes the chart as a whole component, with the series and its picture
  // inside it.
  WriteComponentToStream(stored, &chart);
  std::string raw(reinterpret_cast<const char*>(stored.Memory()), static_cast<size_t>(stored.Size()));
  // The image's data: the class name, then the bitmap's 32-bit byte count.
  const size_t at = raw.find("TBitmap");
  // Without this stop, npos + 7 would wrap round to 6, and the edit below would hit byte 9 of the
  // stream instead of the picture's size.
  ASSERT_NE(at, std::string::npos);
  const size_t count = at + 7;
  // With the low byte stored first, offset 3 is the count's highest byte. 0x7F there claims at
  // least 0x7F000000, or 2,130,706,432 bytes, which is still positive as a signed 32-bit number
  // but far more than the stream holds.
  raw[count + 3] = 0x7F;
  TMemoryStream damaged;
  damaged.WriteBuffer(raw.data(), static_cast<int64_t>(raw.size()));
  damaged.SetPosition(0);
  TChart back(nullptr);
  EXPECT_THROW(ReadComponentFromStream(damaged, &back), EReadError);
}

// Settings that a type switches on (or off) in its constructor are declared
// with that value as their default, so the opposite value is stored and
// comes back.
TEST(ExtraStoring, ConstructorDefaultsTurnedOffComeBack) {
  RegisterClasses({&TChart::StaticClass()});
  RegisterExtraSeriesTypes();
  // Works on the series pointer itself instead of a chart, as all rows here concern one property
  // of one series.
  struct Case {
    const char* Type;
    // Joined with Type for the trace, as in "TClockSeries.Circled", and with " =" for the search
    // in the text.
    const char* Property;
    std::function<TChartSeries*(TComponent*)> Make;
    std::function<void(TChartSeries*)> Flip;
    // Asked twice: it must be false for the fresh series and true for the one read back.
    std::function<bool(TChartSeries*)> Flipped;
  };
  // Gives the result of each Make the common base type. The rows capture it by reference, so it
  // has to be declared before the table and outlive it.
  auto series = [](auto* s) { return static_cast<TChartSeries*>(s); };
  // Flip goes whichever way is opposite to the constructor: the two ShowInLegend rows switch the
  // property on, the others switch theirs off. The static_casts rely on Make in the same row
  // creating that very type.
  const Case cases[] = {
      {"TWindRoseSeries", "CircleLabels", [&](TComponent* o) { return series(new TWindRoseSeries(o)); },
       [](TChartSeries* s) { static_cast<TWindRoseSeries*>(s)->SetCircleLabels(false); },
       [](TChartSeries* s) { return !static_cast<TWindRoseSeries*>(s)->CircleLabels(); }},
      {"TClockSeries", "CircleLabels", [&](TComponent* o) { return series(new TClockSeries(o)); },
       [](TChartSeries* s) { static_cast<TClockSeries*>(s)->SetCircleLabels(false); },
       [](TChartSeries* s) { return !static_cast<TClockSeries*>(s)->CircleLabels(); }},
      {"TClockSeries", "Circled", [&](TComponent* o) { return series(new TClockSeries(o)); },
       [](TChartSeries* s) { static_cast<TClockSeries*>(s)->SetCircled(false); },
       [](TChartSeries* s) { return !static_cast<TClockSeries*>(s)->Circled(); }},
      {"TGaugeSeries", "Circled", [&](TComponent* o) { return series(new TGaugeSeries(o)); },
       [](TChartSeries* s) { static_cast<TGaugeSeries*>(s)->SetCircled(false); },
       [](TChartSeries* s) { return !static_cast<TGaugeSeries*>(s)->Circled(); }},
      {"TGaugeSeries", "ShowInLegend", [&](TComponent* o) { return series(new TGaugeSeries(o)); },
       [](TChartSeries* s) { s->SetShowInLegend(true); }, [](TChartSeries* s) { return s->ShowInLegend(); }},
      {"TCalendarSeries", "ShowInLegend", [&](TComponent* o) { return series(new TCalendarSeries(o)); },
       [](TChartSeries* s) { s->SetShowInLegend(true); }, [](TChartSeries* s) { return s->ShowInLegend(); }},
      {"TBubbleSeries", "ColorEachPoint", [&](TComponent* o) { return series(new TBubbleSeries(o)); },
       [](TChartSeries* s) { s->SetColorEachPoint(false); }, [](TChartSeries* s) { return !s->ColorEachPoint(); }},
      {"TGanttSeries", "ColorEachPoint", [&](TComponent* o) { return series(new TGanttSeries(o)); },
       [](TChartSeries* s) { s->SetColorEachPoint(false); }, [](TChartSeries* s) { return !s->ColorEachPoint(); }},
      {"TPyramidSeries", "ColorEachPoint", [&](TComponent* o) { return series(new TPyramidSeries(o)); },
       [](TChartSeries* s) { s->SetColorEachPoint(false); }, [](TChartSeries* s) { return !s->ColorEachPoint(); }},
      {"TVolumePipeSeries", "ColorEachPoint", [&](TComponent* o) { return series(new TVolumePipeSeries(o)); },
       [](TChartSeries* s) { s->SetColorEachPoint(false); }, [](TChartSeries* s) { return !s->ColorEachPoint(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + "." + c.Property);
    TChart chart(nullptr);
    chart.SetName("Chart1");
    TChartSeries* s = c.Make(&chart);
    s->SetName("Series1");
    s->SetParentChart(&chart);
    // Shows that the series starts with the opposite value. If it started out flipped, the check
    // after reading would pass without anything having been stored.
    ASSERT_FALSE(c.Flipped(s));
    // The search covers the whole chart's text, not just the series, so no other object in it may
    // write a property of this name either.
    EXPECT_EQ(ComponentToText(&chart).find(std::string(c.Property) + " ="), std::string::npos)
        << "the constructor's value is the default and is not written";
    // The text is not searched again after the flip. Since a new series starts unflipped, a
    // flipped one in the second chart shows that the value was written and read.
    c.Flip(s);
    const std::string text = ComponentToText(&chart);
    TChart back(nullptr);
    TextToComponent(text, &back);
    // Guards SeriesAt(0) on the next line against a chart that came back without its series.
    ASSERT_EQ(back.NumberOfSeries(), 1) << text;
    EXPECT_TRUE(c.Flipped(back.SeriesAt(0))) << text;
  }
  // A clock is in the legend from the start; its declared default is off, so
  // that is written out.
  TChart chart(nullptr);
  chart.SetName("Chart1");
  auto* clock = new TClockSeries(&chart);
  clock->SetName("Clock1");
  clock->SetParentChart(&chart);
  // Nothing here set the property. It is written because the starting value, on, differs from the
  // declared default, whereas the gauge and calendar rows above start with the value that is their
  // default.
  EXPECT_NE(ComponentToText(&chart).find("ShowInLegend = True"), std::string::npos);
}

// Parts that a type changes in its constructor (transparent or coloured
// calendar cells, cells without shadow, hidden frame and border pens) count
// that look as their default: it is not written, and a part set back to the
// library's usual look is written and comes back.
TEST(ExtraStoring, PartsChangedByTheConstructorComeBackWhenSetBack) {
  RegisterClasses({&TChart::StaticClass()});
  RegisterExtraSeriesTypes();
  // Needed besides the series types because the last row reads a tool back.
  RegisterExtraToolTypes();
  // Looks the series up in whichever chart it is given, so the same helper serves the chart being
  // changed and the one read back.
  auto calendar = [](TChart& c) { return dynamic_cast<TCalendarSeries*>(c.SeriesAt(0)); };
  auto addCalendar = [](TChart& c) {
    auto* s = new TCalendarSeries(&c);
    s->SetName("Calendar1");
    s->SetParentChart(&c);
  };
  // Some search strings have no leading space and so reach further: "Days.Transparent" would also
  // match "WeekDays.Transparent". For a fresh chart to pass, none of the lines that contain the
  // string may be written.
  const SetBackCase cases[] = {
      {"day cells transparent", "Days.Transparent", addCalendar,
       [&](TChart& c) { calendar(c)->Days()->SetTransparent(false); },
       [&](TChart& c) { return !calendar(c)->Days()->Transparent(); }},
      {"trailing cells transparent", "Trailing.Transparent", addCalendar,
       [&](TChart& c) { calendar(c)->Trailing()->SetTransparent(false); },
       [&](TChart& c) { return !calendar(c)->Trailing()->Transparent(); }},
      {"Sunday cells red", "Sunday.Color", addCalendar, [&](TChart& c) { calendar(c)->Sunday()->SetColor(clWhite); },
       [&](TChart& c) { return calendar(c)->Sunday()->Color() == clWhite; }},
      {"today's cell blue", "Today.Color", addCalendar, [&](TChart& c) { calendar(c)->Today()->SetColor(clWhite); },
       [&](TChart& c) { return calendar(c)->Today()->Color() == clWhite; }},
      {"Sunday cells without shadow", "Sunday.Shadow.HorizSize", addCalendar,
       [&](TChart& c) { calendar(c)->Sunday()->Shadow()->SetUniformSize(3); },
       [&](TChart& c) { return calendar(c)->Sunday()->Shadow()->HorizSize() == 3; }},
      {"Sunday numbers white", " Sunday.Font.Color =", addCalendar,
       [&](TChart& c) { calendar(c)->Sunday()->Font()->SetColor(clBlack); },
       [&](TChart& c) { return calendar(c)->Sunday()->Font()->Color() == clBlack; }},
      {"trailing numbers grey", " Trailing.Font.Color =", addCalendar,
       [&](TChart& c) { calendar(c)->Trailing()->Font()->SetColor(clBlack); },
       [&](TChart& c) { return calendar(c)->Trailing()->Font()->Color() == clBlack; }},
      {"weekday header without border", "WeekDays.Pen.Visible", addCalendar,
       [&](TChart& c) { calendar(c)->WeekDays()->Pen()->SetVisible(true); },
       [&](TChart& c) { return calendar(c)->WeekDays()->Pen()->Visible(); }},
      {"arrow marks without frame", "Marks.Frame.Visible",
       [](TChart& c) {
         // The marks' pen is stored under the name Frame, so this row searches for
         // "Marks.Frame.Visible" while it sets and reads Marks()->Pen().
         auto* s = new TArrowSeries(&c);
         s->SetName("Arrow1");
         s->SetParentChart(&c);
       },
       [](TChart& c) { c.SeriesAt(0)->Marks()->Pen()->SetVisible(true); },
       [](TChart& c) { return c.SeriesAt(0)->Marks()->Pen()->Visible(); }},
      {"arrow marks transparent", " Marks.Transparent =",
       [](TChart& c) {
         auto* s = new TArrowSeries(&c);
         s->SetName("Arrow1");
         s->SetParentChart(&c);
       },
       [](TChart& c) { c.SeriesAt(0)->Marks()->SetTransparent(false); },
       [](TChart& c) { return !c.SeriesAt(0)->Marks()->Transparent(); }},
      {"box marks without callout", " Marks.Callout.Length =",
       [](TChart& c) {
         // The usual callout length is 8. The fresh chart must not write a length, and after
         // setting 8 the line must appear, so a box's own starting length has to be something
         // else.
         auto* s = new TBoxSeries(&c);
         s->SetName("Box1");
         s->SetParentChart(&c);
       },
       [](TChart& c) { c.SeriesAt(0)->Marks()->Callout()->SetLength(8); },
       [](TChart& c) { return c.SeriesAt(0)->Marks()->Callout()->Length() == 8; }},
      {"bubble marks without frame", "Marks.Frame.Visible",
       [](TChart& c) {
         auto* s = new TBubbleSeries(&c);
         s->SetName("Bubble1");
         s->SetParentChart(&c);
       },
       [](TChart& c) { c.SeriesAt(0)->Marks()->Pen()->SetVisible(true); },
       [](TChart& c) { return c.SeriesAt(0)->Marks()->Pen()->Visible(); }},
      {"series band without border", "Pen.Visible",
       [](TChart& c) {
         // A tool joins the chart through Tools()->AddTool, where a series uses SetParentChart.
         // The name is given first, as with the series.
         auto* t = new TSeriesBandTool(&c);
         t->SetName("ChartTool1");
         c.Tools()->AddTool(t);
       },
       [](TChart& c) { static_cast<TSeriesBandTool*>(c.Tools()->ToolAt(0))->Pen()->SetVisible(true); },
       [](TChart& c) {
         // Checks the count before asking for tool 0, so a tool that was not read back gives a
         // failed expectation instead of an access past the end of the list.
         auto* t = c.Tools()->Count() == 1 ? dynamic_cast<TSeriesBandTool*>(c.Tools()->ToolAt(0)) : nullptr;
         return t && t->Pen()->Visible();
       }},
  };
  ExpectSetBackComesBack(cases);
}

// Pens, brushes, pointers and gradients that a type starts in another look
// (clear fills, lines in the point colours, a dotted median, a wide focus
// pen, flat or round symbols, a shown gradient) are not written for a fresh
// chart, and the library's usual look, once chosen, is written and comes back.
TEST(ExtraStoring, PensBrushesPointersAndGradientsStartedOtherwiseComeBackWhenSetToTheUsualLook) {
  RegisterClasses({&TChart::StaticClass()});
  RegisterExtraSeriesTypes();
  RegisterExtraToolTypes();
  // Turns a factory into a Build function. The factory is captured by copy, since the parameter is
  // gone by the time the returned function runs. Every call creates a new series, so rows that
  // share a builder such as box do not share an object.
  auto series = [](auto make) {
    return [make](TChart& c) {
      TChartSeries* s = make(&c);
      s->SetName("Series1");
      s->SetParentChart(&c);
    };
  };
  // The same for tools, which are added through the chart's tool list.
  auto tool = [](auto make) {
    return [make](TChart& c) {
      TGrafCustomTool* t = make(&c);
      t->SetName("ChartTool1");
      c.Tools()->AddTool(t);
    };
  };
  // Returns null unless the chart holds exactly one tool. A dynamic_cast of null is null too, so
  // the CameBack checks can test the cast result alone.
  auto toolOf = [](TChart& c) { return c.Tools()->Count() == 1 ? c.Tools()->ToolAt(0) : nullptr; };
  auto polar = series([](TComponent* o) -> TChartSeries* { return new TPolarSeries(o); });
  auto highLow = series([](TComponent* o) -> TChartSeries* { return new THighLowSeries(o); });
  auto box = series([](TComponent* o) -> TChartSeries* { return new TBoxSeries(o); });
  auto gauge = series([](TComponent* o) -> TChartSeries* { return new TGaugeSeries(o); });
  // Null when series 0 has another type. The CameBack functions test for that before using the
  // pointer; the SetBack functions use it directly, because Build has just created the series.
  auto hl = [](TChart& c) { return dynamic_cast<THighLowSeries*>(c.SeriesAt(0)); };
  auto bx = [](TChart& c) { return dynamic_cast<TBoxSeries*>(c.SeriesAt(0)); };
  auto pipe = series([](TComponent* o) -> TChartSeries* { return new TVolumePipeSeries(o); });
  auto vp = [](TChart& c) { return dynamic_cast<TVolumePipeSeries*>(c.SeriesAt(0)); };
  auto scrollBar = tool([](TComponent* o) -> TGrafCustomTool* { return new TLegendScrollBar(o); });
  // Holds toolOf by reference, and the rows hold this helper by reference in turn, so both must
  // stay in scope until the table has been run.
  auto bar = [&](TChart& c) { return dynamic_cast<TLegendScrollBar*>(toolOf(c)); };
  // What counts as set back depends on the type. The polar row sets its brush to bsSolid and the
  // clock row to bsClear, and either value is written because it is not the one that type declares
  // as its default.
  const SetBackCase cases[] = {
      {"polar filled", " Brush.Style =", polar, [](TChart& c) { c.SeriesAt(0)->Brush()->SetStyle(bsSolid); },
       [](TChart& c) { return c.SeriesAt(0)->Brush()->Style() == bsSolid; }},
      {"polar lines in a colour of their own", " Pen.Color =", polar,
       [](TChart& c) { c.SeriesAt(0)->Pen()->SetColor(clBlack); },
       [](TChart& c) { return c.SeriesAt(0)->Pen()->Color() == clBlack; }},
      {"clock not filled", " Brush.Style =", series([](TComponent* o) -> TChartSeries* { return new TClockSeries(o); }),
       [](TChart& c) { c.SeriesAt(0)->Brush()->SetStyle(bsClear); },
       [](TChart& c) { return c.SeriesAt(0)->Brush()->Style() == bsClear; }},
      {"high-low high band filled", " HighBrush.Style =", highLow,
       [&](TChart& c) { hl(c)->HighBrush()->SetStyle(bsSolid); },
       [&](TChart& c) { return hl(c) && hl(c)->HighBrush()->Style() == bsSolid; }},
      {"high-low low band filled", " LowBrush.Style =", highLow,
       [&](TChart& c) { hl(c)->LowBrush()->SetStyle(bsSolid); },
       [&](TChart& c) { return hl(c) && hl(c)->LowBrush()->Style() == bsSolid; }},
      {"high-low lines in a colour of their own", " Pen.Color =", highLow,
       [&](TChart& c) { hl(c)->Pen()->SetColor(clBlack); },
       [&](TChart& c) { return hl(c) && hl(c)->Pen()->Color() == clBlack; }},
      {"box median solid", " MedianPen.Style =", box, [&](TChart& c) { bx(c)->MedianPen()->SetStyle(psSolid); },
       [&](TChart& c) { return bx(c) && bx(c)->MedianPen()->Style() == psSolid; }},
      {"box in the series colour", " Pointer.Brush.Color =", box,
       [&](TChart& c) { bx(c)->Pointer()->Brush()->SetColor(clDefault); },
       [&](TChart& c) { return bx(c) && bx(c)->Pointer()->Brush()->Color() == clDefault; }},
      {"gauge centre in the default colour", " Center.Brush.Color =", gauge,
       [](TChart& c) { static_cast<TGaugeSeries*>(c.SeriesAt(0))->Center()->Brush()->SetColor(clDefault); },
       [](TChart& c) {
         // SetBack casts statically because the gauge was just built; after reading, the type is
         // checked instead, and a wrong one fails the row.
         auto* g = dynamic_cast<TGaugeSeries*>(c.SeriesAt(0));
         return g && g->Center()->Brush()->Color() == clDefault;
       }},
      {"line-point drop lines black",
       " LinesPen.Color =", series([](TComponent* o) -> TChartSeries* { return new TMyPointSeries(o); }),
       [](TChart& c) { static_cast<TMyPointSeries*>(c.SeriesAt(0))->LinesPen()->SetColor(clBlack); },
       [](TChart& c) {
         auto* s = dynamic_cast<TMyPointSeries*>(c.SeriesAt(0));
         return s && s->LinesPen()->Color() == clBlack;
       }},
      {"pie tool focus pen one pixel",
       " Pen.Width =", tool([](TComponent* o) -> TGrafCustomTool* { return new TPieTool(o); }),
       [&](TChart& c) { static_cast<TPieTool*>(toolOf(c))->Pen()->SetWidth(1); },
       [&](TChart& c) {
         // If no tool or another tool came back, the result is null and the row fails rather than
         // reading a pen width.
         auto* t = dynamic_cast<TPieTool*>(toolOf(c));
         return t && t->Pen()->Width() == 1;
       }},
      {"scroll bar thumb white", " ThumbBrush.Color =", scrollBar,
       [&](TChart& c) { bar(c)->ThumbBrush()->SetColor(clWhite); },
       [&](TChart& c) { return bar(c) && bar(c)->ThumbBrush()->Color() == clWhite; }},
      {"scroll bar outline black", " Pen.Color =", scrollBar, [&](TChart& c) { bar(c)->Pen()->SetColor(clBlack); },
       [&](TChart& c) { return bar(c) && bar(c)->Pen()->Color() == clBlack; }},
      {"box outliers as rectangles", " ExtrOut.Style =", box,
       [&](TChart& c) { bx(c)->ExtrOut()->SetStyle(psRectangle); },
       [&](TChart& c) { return bx(c) && bx(c)->ExtrOut()->Style() == psRectangle; }},
      {"box drawn in 3D", " Pointer.Draw3D =", box, [&](TChart& c) { bx(c)->Pointer()->SetDraw3D(true); },
       [&](TChart& c) { return bx(c) && bx(c)->Pointer()->Draw3D(); }},
      {"box of the usual pointer width", " Pointer.HorizSize =", box,
       [&](TChart& c) { bx(c)->Pointer()->SetHorizSize(4); },
       [&](TChart& c) { return bx(c) && bx(c)->Pointer()->HorizSize() == 4; }},
      {"bubbles widening the margins",
       " Pointer.InflateMargins =", series([](TComponent* o) -> TChartSeries* { return new TBubbleSeries(o); }),
       [](TChart& c) { static_cast<TBubbleSeries*>(c.SeriesAt(0))->Pointer()->SetInflateMargins(true); },
       [](TChart& c) {
         // The count is tested first so that an empty chart gives false and SeriesAt(0) is not
         // reached.
         return c.NumberOfSeries() == 1 && static_cast<TBubbleSeries*>(c.SeriesAt(0))->Pointer()->InflateMargins();
       }},
      {"line-point rectangles",
       " Pointer.Style =", series([](TComponent* o) -> TChartSeries* { return new TMyPointSeries(o); }),
       [](TChart& c) { static_cast<TMyPointSeries*>(c.SeriesAt(0))->Pointer()->SetStyle(psRectangle); },
       [](TChart& c) {
         auto* s = dynamic_cast<TMyPointSeries*>(c.SeriesAt(0));
         return s && s->Pointer()->Style() == psRectangle;
       }},
      {"gauge centre without gradient", " Center.Gradient.Visible =", gauge,
       [](TChart& c) { static_cast<TGaugeSeries*>(c.SeriesAt(0))->Center()->Gradient()->SetVisible(false); },
       [](TChart& c) {
         // The expected state here is "not visible", so the null test matters: a missing gauge
         // must count as a failure and not as a hidden gradient.
         auto* g = dynamic_cast<TGaugeSeries*>(c.SeriesAt(0));
         return g && !g->Center()->Gradient()->Visible();
       }},
      {"volume pipe without gradient", " Gradient.Visible =", pipe,
       [&](TChart& c) { vp(c)->Gradient()->SetVisible(false); },
       [&](TChart& c) { return vp(c) && !vp(c)->Gradient()->Visible(); }},
      {"volume pipe gradient of two colours", " Gradient.MidColor =", pipe,
       [&](TChart& c) { vp(c)->Gradient()->SetMidColor(clNone); },
       [&](TChart& c) { return vp(c) && vp(c)->Gradient()->MidColor() == clNone; }},
      {"series band in the default colour",
       " Brush.Color =", tool([](TComponent* o) -> TGrafCustomTool* { return new TSeriesBandTool(o); }),
       [&](TChart& c) { static_cast<TSeriesBandTool*>(toolOf(c))->Brush()->SetColor(clDefault); },
       [&](TChart& c) {
         auto* t = dynamic_cast<TSeriesBandTool*>(toolOf(c));
         return t && t->Brush()->Color() == clDefault;
       }},
  };
  // Runs while the helper lambdas above are still alive, which the rows that captured them by
  // reference need.
  ExpectSetBackComesBack(cases);
}
