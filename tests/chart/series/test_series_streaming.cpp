// A stored chart keeps its line, point, area and fast line series: their
// own settings and their points (in the "Data" stream), whatever the
// desktop's locale; 3D series keep the settings they start away from the
// plain defaults.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "chart/core/chart.h"
#include "chart/series/financial.h"
#include "chart/series/functions.h"
#include "chart/series/histogram_series.h"
#include "chart/series/line_series.h"
#include "chart/series/map_series.h"
#include "chart/series/point_3d_series.h"
#include "chart/series/spline.h"
#include "chart/series/statistical_functions.h"
#include "chart/series/surface_nearest_tool.h"
#include "chart/series/surface_series.h"
#include "chart/series/tools.h"
#include "chart/series/triangle_surface_series.h"
#include "chart/series/vector_tower_series.h"
#include "platform/ui/exchange/streaming.h"
#include "support/testlocale.h"

namespace {

// Registers the classes, builds the chart from scratch and returns it as text. The series are made
// with the chart as owner, so they go when it does; only the text leaves. A test may call this
// more than once, so registering again must do no harm.
std::string StoredChart() {
  RegisterClasses({&TChart::StaticClass()});
  RegisterStandardSeriesClasses();
  TChart chart(nullptr);
  chart.SetName("Chart1");
  auto* line = new TLineSeries(&chart);
  auto* area = new TAreaSeries(&chart);
  auto* fast = new TFastLineSeries(&chart);
  auto* points = new TPointSeries(&chart);
  line->SetName("Line1");
  area->SetName("Area1");
  fast->SetName("Fast1");
  points->SetName("Points1");
  for (TChartSeries* s : std::initializer_list<TChartSeries*>{line, area, fast, points}) {
    s->SetParentChart(&chart);
    s->AddXYPoint(0.5, 1.25);
    s->AddXYPoint(1.5, -2.75);
  }
  // From here on the settings are moved away from their defaults, since a value left at its
  // default is not written and would prove nothing about loading.
  line->SetStairs(true);
  line->SetLineHeight(3);
  line->SetStacked(cssStack);
  line->Pointer()->SetVisible(true);
  line->Pointer()->SetStyle(psCircle);
  area->SetUseYOrigin(true);
  area->SetYOrigin(2.5);
  area->SetMultiArea(maStacked100);
  fast->SetDrawAllPoints(false);
  fast->SetIgnoreNulls(false);
  points->SetTransparency(40);
  return ComponentToText(&chart);
}

TEST(SeriesStreaming, SettingsAndPointsComeBack) {
  const std::string text = StoredChart();
  {
    // The second text is built inside this scope only; the loads below run after the earlier
    // locale is back.
    TScopedLocale comma;
    // If the locale could not be switched, the comparison would pass without testing anything, so
    // the test stops here.
    ASSERT_TRUE(comma.Active());
    // The whole chart is built and written again, so equal texts also require that writing gives
    // the same result from run to run. The 2.5 of the area's origin is one value a decimal comma
    // could change.
    EXPECT_EQ(StoredChart(), text);
  }
  TChart loaded(nullptr);
  TextToComponent(text, &loaded);
  // Must hold before SeriesAt is called with 0 to 3.
  ASSERT_EQ(loaded.NumberOfSeries(), 4);
  auto* line = dynamic_cast<TLineSeries*>(loaded.SeriesAt(0));
  auto* area = dynamic_cast<TAreaSeries*>(loaded.SeriesAt(1));
  auto* fast = dynamic_cast<TFastLineSeries*>(loaded.SeriesAt(2));
  auto* points = dynamic_cast<TPointSeries*>(loaded.SeriesAt(3));
  // A series that came back as another class gives a null pointer from dynamic_cast, so this has
  // to stop the test before the pointers are used.
  ASSERT_TRUE(line && area && fast && points) << text;
  EXPECT_TRUE(line->Stairs());
  EXPECT_EQ(line->LineHeight(), 3);
  EXPECT_EQ(line->Stacked(), cssStack);
  EXPECT_TRUE(line->Pointer()->Visible());
  EXPECT_EQ(line->Pointer()->Style(), psCircle);
  EXPECT_TRUE(area->UseYOrigin());
  EXPECT_DOUBLE_EQ(area->YOrigin(), 2.5);
  EXPECT_EQ(area->MultiArea(), maStacked100);
  EXPECT_FALSE(fast->DrawAllPoints());
  EXPECT_FALSE(fast->IgnoreNulls());
  EXPECT_EQ(points->Transparency(), 40);
  // Defaults of the classes are not written: a point series' callout length 0,
  // an area series' hidden pointer.
  EXPECT_EQ(text.find("Callout.Length"), std::string::npos) << text;
  EXPECT_EQ(text.find("Pointer.Visible = False"), std::string::npos) << text;
  for (TChartSeries* s : std::initializer_list<TChartSeries*>{line, area, fast, points}) {
    ASSERT_EQ(s->PointCount(), 2) << s->ClassName();
    // Index 1 is the second point, (1.5, -2.75): it shows the order of the points, the fraction
    // and the sign all at once.
    EXPECT_DOUBLE_EQ(s->XValues()->GetValue(1), 1.5);
    EXPECT_DOUBLE_EQ(s->YValues()->GetValue(1), -2.75);
  }
}

// Series whose pens and pointers start away from the plain defaults store
// them against their own start: a setting put back to the plain default is
// written and comes back as it was set.
struct TStartDefaultCase {
  // Shown by SCOPED_TRACE, so a failure in the shared loop tells which case it belongs to.
  const char* Name;
  std::function<TChartSeries*(TChart&)> Make;  // the series with the plain default set
  std::function<bool(TChartSeries*)> Kept;     // the setting after a load
};

// Each case is made, written, loaded into a second chart and checked by the same Kept function
// before and after. The default has to be set by hand, because a new series of these types starts
// with something else.
TEST(SeriesStreaming, SettingsBackAtThePlainDefaultComeBack) {
  RegisterClasses({&TChart::StaticClass()});
  RegisterGridSeriesTypes();
  RegisterTriSurfaceSeriesTypes();
  RegisterPoint3DSeriesTypes();
  const TStartDefaultCase cases[] = {
      {"vector arrows in black",
       [](TChart& c) -> TChartSeries* {
         auto* s = new TVector3DSeries(&c);
         s->StartArrow()->SetColor(clBlack);
         s->EndArrow()->SetColor(clBlack);
         return s;
       },
       [](TChartSeries* s) {
         // Make and Kept of one case have to name the same class, as this cast does not check it.
         auto* v = static_cast<TVector3DSeries*>(s);
         return v->StartArrow()->Color() == clBlack && v->EndArrow()->Color() == clBlack;
       }},
      {"triangle surface border in black",
       [](TChart& c) -> TChartSeries* {
         auto* s = new TTriSurfaceSeries(&c);
         s->Border()->SetColor(clBlack);
         return s;
       },
       [](TChartSeries* s) { return static_cast<TTriSurfaceSeries*>(s)->Border()->Color() == clBlack; }},
      {"bubbles with square pointers and a line",
       [](TChart& c) -> TChartSeries* {
         auto* s = new TBubble3DSeries(&c);
         s->Pointer()->SetStyle(psRectangle);
         s->LinePen()->SetVisible(true);
         return s;
       },
       [](TChartSeries* s) {
         auto* b = static_cast<TBubble3DSeries*>(s);
         return b->Pointer()->Style() == psRectangle && b->LinePen()->Visible();
       }},
  };
  for (const TStartDefaultCase& t : cases) {
    SCOPED_TRACE(t.Name);
    TChart chart(nullptr);
    chart.SetName("Chart1");
    TChartSeries* s = t.Make(chart);
    s->SetName("Series1");
    s->SetParentChart(&chart);
    // Shows that the setter took effect before anything is written; a failure after the load then
    // points to the streaming and not to Make.
    ASSERT_TRUE(t.Kept(s));
    const std::string text = ComponentToText(&chart);
    TChart loaded(nullptr);
    TextToComponent(text, &loaded);
    ASSERT_EQ(loaded.NumberOfSeries(), 1) << text;
    EXPECT_EQ(loaded.SeriesAt(0)->ClassName(), s->ClassName());
    EXPECT_TRUE(t.Kept(loaded.SeriesAt(0))) << text;
  }
}

// Every published setting of every series, function and tool type, set to
// its declared default: a value a type starts away from that default is
// written then, and all of them come back as they were set.
using TSettings = std::map<std::string, std::string>;

// Walks the published values of an object and of the objects it owns.
void WalkSettings(TObject* Object, const std::string& Path, int Depth, std::set<TObject*>& Seen,
                  const std::function<void(TObject*, const TPropInfo&, const std::string&)>& Visit) {
  // The starting object has depth 0, so five levels are walked at most. The set stops cycles and
  // also means that an object reachable by two paths is visited under the first one only. Null is
  // tested first and never enters the set.
  if (!Object || Depth > 4 || !Seen.insert(Object).second) return;
  const TClassInfo* info = GetClassInfo(Object);
  if (!info) return;
  for (const TPropInfo* p : info->Properties()) {
    // Paths grow by a dot per level: the Visible property of an object held in Pointer becomes
    // "Pointer.Visible".
    const std::string path = Path + p->Name;
    if (p->Kind == tkClass) {
      TObject* owned = p->GetObj ? p->GetObj(Object) : nullptr;
      // References to other components (series, charts) are not owned.
      if (owned && !dynamic_cast<TComponent*>(owned)) WalkSettings(owned, path + ".", Depth + 1, Seen, Visit);
      // A property holding an object is never passed to Visit itself, only the plain values inside
      // it are.
      continue;
    }
    // Event handlers are not settings, and the name identifies a component, so neither is reset
    // nor compared.
    if (p->Kind == tkMethod || p->Name == "Name") continue;
    Visit(Object, *p, path);
  }
}

std::string ValueText(TObject* Object, const TPropInfo& p) {
  std::ostringstream out;
  // The stream prints six significant digits, so a single-precision 0.1, which widens to
  // 0.10000000149, still reads "0.1". Smaller differences go unnoticed. A property without a
  // fitting getter gives an empty text, while an empty string value gives two quotes.
  if (p.Kind == tkFloat && p.GetFloat) out << static_cast<double>(p.GetFloat(Object));
  else if (p.Kind == tkString && p.GetStr) out << '"' << p.GetStr(Object) << '"';
  else if (p.GetOrd) out << p.GetOrd(Object);
  return out.str();
}

TSettings Settings(TObject* Object) {
  TSettings result;
  std::set<TObject*> seen;
  WalkSettings(Object, "", 0, seen,
               [&](TObject* o, const TPropInfo& p, const std::string& path) { result[path] = ValueText(o, p); });
  return result;
}

// Sets every published value that has a declared default to that default.
void SetAllToDefaults(TObject* Object) {
  std::set<TObject*> seen;
  WalkSettings(Object, "", 0, seen, [](TObject* o, const TPropInfo& p, const std::string&) {
    // The try is inside the visit, so one refused default skips that property and the walk goes
    // on.
    try {
      if (p.Kind == tkFloat) {
        // A property without a declared default keeps the value the object started with; it is
        // still compared later.
        if (p.SetFloat && p.FloatDefault) p.SetFloat(o, *p.FloatDefault);
      } else if (p.Kind == tkString) {
        if (p.SetStr && p.StrDefault) p.SetStr(o, *p.StrDefault);
      } else if (p.SetOrd && p.Default != NoDefault) {
        p.SetOrd(o, p.Default);
      }
    } catch (const Exception&) {
      // A default the setter refuses in this state is not a setting.
    }
  });
}

// Returns one line for each path whose value changed, or an empty string when all agree. Only
// paths present on both sides are compared, so an object that exists on one side alone adds no
// line.
std::string Differences(const TSettings& Set, const TSettings& Back) {
  std::string r;
  for (const auto& [path, value] : Set) {
    auto it = Back.find(path);
    if (it != Back.end() && it->second != value) r += "  " + path + ": set " + value + ", back " + it->second + "\n";
  }
  return r;
}

TEST(SeriesStreaming, EverySettingAtItsDeclaredDefaultComesBack) {
  RegisterClasses({&TChart::StaticClass()});
  RegisterStandardSeriesClasses();
  RegisterGridSeriesTypes();
  RegisterTriSurfaceSeriesTypes();
  RegisterPoint3DSeriesTypes();
  RegisterFinancialTypes();
  RegisterHistogramSeriesTypes();
  RegisterMapSeriesType();
  RegisterBasicFunctionTypes();
  RegisterStatisticsFunctionTypes();
  RegisterSmoothingFunctionType();
  RegisterChartToolClasses();
  RegisterSurfaceToolType();
  // What a stored chart holds of the type, and what it reads back.
  struct TKind {
    std::string Name;
    // Puts one object of the type into an empty chart and returns it, or null if it cannot be
    // made.
    std::function<TObject*(TChart&)> Make;
    // Fetches the counterpart from the loaded chart; null means that it did not come back alone.
    std::function<TObject*(TChart&)> Find;
  };
  std::vector<TKind> kinds;
  std::set<std::string> seriesSeen;
  for (int i = 0; i < SeriesTypeRegistry()->Count(); ++i) {
    const TGrafSeriesType* t = SeriesTypeRegistry()->TypeAt(i);
    // The lambdas below capture these by value, because they run after this loop has ended.
    const TClass series = t->SeriesClass, function = t->FunctionClass;
    if (!series) continue;
    const std::string name = series->Name() + (function ? "/" + function->Name() : "");
    // The registry can list the same pair of classes more than once; one run per pair is enough.
    // The slash keeps a series with a function apart from the bare series.
    if (!seriesSeen.insert(name).second) continue;
    kinds.push_back({name,
                     [=](TChart& c) -> TObject* {
                       TChartSeries* s = CreateChartSeries(&c, &c, series, function);
                       if (!s) return nullptr;
                       // With a function, the function is the object under test and the series
                       // merely carries it.
                       return function ? static_cast<TObject*>(s->FunctionType()) : s;
                     },
                     [=](TChart& c) -> TObject* {
                       if (c.NumberOfSeries() != 1) return nullptr;
                       TChartSeries* s = c.SeriesAt(0);
                       return function ? static_cast<TObject*>(s->FunctionType()) : s;
                     }});
  }
  for (int i = 0; i < ToolTypeRegistry()->Count(); ++i) {
    const TClass tool = ToolTypeRegistry()->ToolClassAt(i);
    kinds.push_back({tool->Name(),
                     [=](TChart& c) -> TObject* {
                       auto* t =
                           tool->CreateComponent ? dynamic_cast<TGrafCustomTool*>(tool->CreateComponent(&c)) : nullptr;
                       if (!t) return nullptr;
                       t->SetName("Tool1");
                       c.Tools()->AddTool(t);
                       return t;
                     },
                     [](TChart& c) -> TObject* { return c.Tools()->Count() == 1 ? c.Tools()->ToolAt(0) : nullptr; }});
  }
  // The loop below would pass on empty registries, so a minimum number of types is demanded first.
  ASSERT_GT(kinds.size(), 40u);
  for (const TKind& k : kinds) {
    SCOPED_TRACE(k.Name);
    TChart chart(nullptr);
    chart.SetName("Chart1");
    TObject* object = k.Make(chart);
    ASSERT_NE(object, nullptr);
    SetAllToDefaults(object);
    // Read back after all setters have run, not taken from the declared defaults: a setter may
    // refuse a value or change another one, and the load must match what the object really holds.
    const TSettings set = Settings(object);
    const std::string text = ComponentToText(&chart);
    TChart back(nullptr);
    TextToComponent(text, &back);
    TObject* loaded = k.Find(back);
    ASSERT_NE(loaded, nullptr) << text;
    // Comparing texts makes a failure list each differing path with both values.
    EXPECT_EQ(Differences(set, Settings(loaded)), "") << text;
  }
}

}  // namespace
