// A chart drawn again with nothing changed shows the picture of its last
// pass; after any change of what it draws from, the picture a full pass
// draws. The changes are every published property of the chart, of its
// parts and of its series as their class descriptions list them, and the
// changes no property names: the points, the size, the fields without
// setters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chart/core/chart.h"
#include "chart/series/financial.h"
#include "chart/series/histogram_series.h"
#include "chart/series/line_series.h"
#include "chart/series/map_series.h"
#include "chart/series/point_3d_series.h"
#include "chart/series/surface_series.h"
#include "chart/series/triangle_surface_series.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/stringlist.h"

namespace {

constexpr int kWidth = 240, kHeight = 160;

// A plot as the program's windows draw one: a fast line over points, a
// line series with its points marked, the legend, a title, drawn into a
// bitmap; or a chart of one series of a type, with its demonstration points.
struct TPlot {
  TChart Chart{nullptr};
  TFastLineSeries* Fast = nullptr;
  TLineSeries* Line = nullptr;
  TChartSeries* Series = nullptr;
  TBitmap Target{kWidth, kHeight};
  TRect Where = Rect(0, 0, kWidth, kHeight);
  int Passes = 0;

  // Every part shown: in 3D, with walls, every title, both axes of each
  // side and marks.
  explicit TPlot(bool everyPart) {
    Chart.SetBounds(0, 0, kWidth, kHeight);
    Chart.SetView3D(everyPart);
    Chart.Title()->Text()->Add("Observed and calculated");
    Fast = new TFastLineSeries(&Chart);
    Fast->SetParentChart(&Chart);
    Fast->SetTitle("Calculated");
    Line = new TLineSeries(&Chart);
    Line->SetParentChart(&Chart);
    Line->SetTitle("Observed");
    for (int i = 0; i < 600; ++i) Fast->AddXYPoint(10 + i * 0.2, 100 + 80 * std::exp(-std::pow(i - 300, 2) / 800.0));
    for (int i = 0; i < 12; ++i) Line->AddXYPoint(10 + i * 10, 100 + 10 * std::sin(i * 0.5));
    Line->Pointer()->SetVisible(true);
    if (everyPart) {
      for (TChartTitle* t : {Chart.SubTitle(), Chart.Foot(), Chart.SubFoot()}) t->Text()->Add("Zelvora");
      Line->SetVertAxis(aRightAxis);
      Line->SetHorizAxis(aTopAxis);
      Line->Marks()->SetVisible(true);
    }
    CountPasses();
  }
  explicit TPlot(TClass type) {
    Chart.SetBounds(0, 0, kWidth, kHeight);
    Series = CreateChartSeries(&Chart, &Chart, type, nullptr);
    Series->LoadDemoData(12);
    CountPasses();
  }
  // Drawing reaches the end of a pass only when it draws.
  void CountPasses() {
    Chart.OnAfterDraw = [this](TObject*) { ++Passes; };
  }
  std::vector<uint32_t> Draw() {
    Chart.DrawOnCanvas(Target.Canvas(), Where);
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(&pixels[static_cast<size_t>(y) * kWidth], Target.ScanLine(y), kWidth * sizeof(uint32_t));
    return pixels;
  }
  // A full pass: without its buffer a chart has no picture to show again.
  std::vector<uint32_t> DrawAnew() {
    Chart.SetBufferedDisplay(false);
    Chart.SetBufferedDisplay(true);
    return Draw();
  }
};

// A published property's value changed to another one of its kind; false
// for a kind left alone (events, objects) or a value the setter refuses.
bool ChangeProperty(TObject* object, const TPropInfo& p) {
  try {
    switch (p.Kind) {
      case tkEnumeration: {
        const int64_t v = p.GetOrd(object);
        const int64_t first = p.Enum->MinValue, count = static_cast<int64_t>(p.Enum->Names.size());
        if (count < 2) return false;
        p.SetOrd(object, first + (v - first + 1) % count);
        return true;
      }
      case tkSet: p.SetOrd(object, p.GetOrd(object) ^ 1); return true;
      case tkInteger:
      case tkInt64: {
        const int64_t v = p.GetOrd(object);
        // A colour becomes another colour; a number moves a few steps.
        if (p.Idents) p.SetOrd(object, v == clRed ? clBlue : clRed);
        else p.SetOrd(object, v >= 10 ? v - 3 : v + 3);
        return true;
      }
      case tkFloat: {
        const long double v = p.GetFloat(object);
        p.SetFloat(object, v == 0 ? 1.5L : v * 1.5L);
        return true;
      }
      case tkString: p.SetStr(object, p.GetStr(object) + "Zq"); return true;
      default: return false;
    }
  } catch (const std::exception&) {
    return false;
  }
}

// Every writable property reached from the root through the objects its
// properties own (not other components, which are roots of their own), as
// paths; text lists are changed by a line added.
struct TPropertyPath {
  std::string Name;
  std::vector<std::string> Steps;
};

void CollectProperties(TObject* object, const std::string& name, std::vector<std::string> steps,
                       std::set<const TObject*>& seen, std::vector<TPropertyPath>& out) {
  if (!object || !seen.insert(object).second || steps.size() > 4) return;
  if (dynamic_cast<TStrings*>(object)) {
    out.push_back({name, steps});
    return;
  }
  const TClassInfo* info = GetClassInfo(object);
  if (!info) return;
  for (const TPropInfo* p : info->Properties()) {
    std::vector<std::string> next = steps;
    next.push_back(p->Name);
    const std::string path = name + "." + p->Name;
    if (p->Kind == tkClass) {
      TObject* sub = p->GetObj ? p->GetObj(object) : nullptr;
      if (sub && !dynamic_cast<TComponent*>(sub)) CollectProperties(sub, path, next, seen, out);
    } else if (p->Kind != tkMethod && p->Writable()) {
      out.push_back({path, next});
    }
  }
}

// The object and property a path names in a plot; the object alone for a text list.
TObject* Resolve(TObject* root, const std::vector<std::string>& steps, const TPropInfo*& last) {
  TObject* object = root;
  last = nullptr;
  for (size_t i = 0; i < steps.size(); ++i) {
    const TClassInfo* info = GetClassInfo(object);
    const TPropInfo* p = info ? info->FindProperty(steps[i]) : nullptr;
    if (!p) return nullptr;
    if (i + 1 == steps.size() && p->Kind != tkClass) {
      last = p;
      return object;
    }
    object = p->GetObj ? p->GetObj(object) : nullptr;
    if (!object) return nullptr;
  }
  return object;
}

bool ChangeAt(TObject* root, const TPropertyPath& path) {
  const TPropInfo* p = nullptr;
  TObject* object = Resolve(root, path.Steps, p);
  if (!object) return false;
  if (!p) {
    auto* text = dynamic_cast<TStrings*>(object);
    if (!text) return false;
    text->Add("Zq");
    return true;
  }
  return ChangeProperty(object, *p);
}

// Each property reached from a plot's root changed after a pass, as a
// bulk change makes it (the chart repaints nothing meanwhile): the next
// draw shows what a full pass draws then. Counts the changes made and
// those that showed.
struct TWalked {
  int Changed = 0, Shown = 0, Refused = 0;
  // With Parts: the properties of parts (a pen, the marks) walked once for
  // every root that has a part of that class, by class and name.
  bool Parts = false;
  std::set<std::string> PartsWalked;
};

void ExpectEveryChangeDrawn(const std::function<std::unique_ptr<TPlot>()>& make,
                            const std::function<TObject*(TPlot&)>& rootOf, const std::string& rootName,
                            TWalked& walked) {
  std::vector<TPropertyPath> paths;
  {
    const std::unique_ptr<TPlot> probe = make();
    std::set<const TObject*> seen;
    CollectProperties(rootOf(*probe), rootName, {}, seen, paths);
    if (walked.Parts)
      std::erase_if(paths, [&](const TPropertyPath& path) {
        const TPropInfo* p = nullptr;
        const TObject* owner = path.Steps.size() < 2 ? nullptr : Resolve(rootOf(*probe), path.Steps, p);
        return owner && !walked.PartsWalked.insert(owner->ClassName() + "." + path.Steps.back()).second;
      });
  }
  for (const TPropertyPath& path : paths) {
    SCOPED_TRACE(path.Name);
    const std::unique_ptr<TPlot> plot = make();
    const std::vector<uint32_t> before = plot->Draw();
    plot->Chart.RepaintOnChange = false;
    const bool made = ChangeAt(rootOf(*plot), path);
    plot->Chart.RepaintOnChange = true;
    if (!made) {
      ++walked.Refused;
      continue;
    }
    ++walked.Changed;
    const std::vector<uint32_t> after = plot->Draw();
    // Not drawn: the picture must be the one a full pass draws now.
    if (plot->Passes == 1) {
      EXPECT_TRUE(after == plot->DrawAnew()) << "the last picture was shown after the change";
    }
    walked.Shown += after != before;
  }
}

TEST(KeptPicture, ADrawWithNothingChangedShowsTheLastPassAndDrawsNothing) {
  TPlot plot(false);
  const std::vector<uint32_t> first = plot.Draw();
  EXPECT_EQ(plot.Passes, 1);
  EXPECT_EQ(plot.Draw(), first);
  EXPECT_EQ(plot.Draw(), first);
  EXPECT_EQ(plot.Passes, 1);
  EXPECT_EQ(plot.DrawAnew(), first);
  EXPECT_EQ(plot.Passes, 2);
}

// The chart's parts in both plots, and the series of the plot with every
// part shown (each series type is walked in a plot of its own below).
TEST(KeptPicture, EveryPublishedPropertyOfTheChartChangedIsDrawn) {
  TWalked walked;
  for (const bool everyPart : {false, true}) {
    auto make = [everyPart] { return std::make_unique<TPlot>(everyPart); };
    ExpectEveryChangeDrawn(
        make, [](TPlot& p) -> TObject* { return &p.Chart; }, "Chart", walked);
    if (!everyPart) continue;
    ExpectEveryChangeDrawn(
        make, [](TPlot& p) -> TObject* { return p.Fast; }, "FastLine", walked);
    ExpectEveryChangeDrawn(
        make, [](TPlot& p) -> TObject* { return p.Line; }, "Line", walked);
  }
  EXPECT_GT(walked.Changed, 2000);
  EXPECT_GT(walked.Shown, 500);
  // Values the setters refuse (a logarithmic depth axis, a minimum past the maximum).
  EXPECT_LT(walked.Refused, 20);
}

// Every series type this library registers (as the chart editor registers
// them), each in a plot of its own. A bubble series drew each pass of the
// same chart another way (its pointer kept the last bubble's size).
TEST(KeptPicture, EveryPublishedPropertyOfEachSeriesTypeChangedIsDrawn) {
  RegisterStandardSeries();
  RegisterFinancialTypes();
  RegisterHistogramSeriesTypes();
  RegisterGridSeriesTypes();
  RegisterPoint3DSeriesTypes();
  RegisterTriSurfaceSeriesTypes();
  RegisterMapSeriesType();
  // The parts all series have (pen, brush, marks, pointer) are walked with
  // the first type that has them; the chart's test walks them where they show.
  TWalked walked;
  walked.Parts = true;
  int types = 0;
  for (int t = 0; t < SeriesTypeRegistry()->Count(); ++t) {
    const TGrafSeriesType* type = SeriesTypeRegistry()->TypeAt(t);
    if (type->FunctionClass) continue;
    ++types;
    ExpectEveryChangeDrawn([type] { return std::make_unique<TPlot>(type->SeriesClass); },
                           [](TPlot& p) -> TObject* { return p.Series; }, type->SeriesClass->Name(), walked);
  }
  EXPECT_GE(types, 9);
  EXPECT_GT(walked.Shown, 300);
}

// The changes no property names: of the points (as the fast line's kept
// moves take them), of the series list, of the place drawn into and of the
// fields drawing reads that have no setter.
TEST(KeptPicture, EveryChangeOfWhatAPassDrawsFromIsDrawn) {
  using TChange = std::function<void(TPlot&)>;
  const struct {
    const char* What;
    TChange Change;
  } cases[] = {
      {"y stored in place",
       [](TPlot& p) {
         for (double& y : p.Fast->YValues()->ValuesToStore()) y = 200 - y;
       }},
      {"one y stored", [](TPlot& p) { p.Fast->YValues()->StoreValue(300, 40); }},
      {"x stored in place",
       [](TPlot& p) {
         for (double& x : p.Fast->XValues()->ValuesToStore()) x = x * 0.8 + 2;
       }},
      {"a point added while updates wait",
       [](TPlot& p) {
         p.Line->SuspendUpdates();
         p.Line->AddXYPoint(125, 140);
         p.Line->ResumeUpdates();
       }},
      {"a point removed", [](TPlot& p) { p.Line->RemovePoint(3); }},
      {"the points removed", [](TPlot& p) { p.Line->RemoveAllPoints(); }},
      {"a point's label", [](TPlot& p) { p.Line->SetPointLabel(4, "peak"); }},
      {"a series added",
       [](TPlot& p) {
         auto* s = new TLineSeries(&p.Chart);
         s->AddXYPoint(20, 30);
         s->AddXYPoint(90, 190);
         s->SetParentChart(&p.Chart);
       }},
      {"a series taken off the chart", [](TPlot& p) { p.Line->SetParentChart(nullptr); }},
      {"the series' order",
       [](TPlot& p) {
         TChartSeriesList* list = p.Chart.SeriesList();
         TChartSeries* first = list->ItemAt(0);
         list->SetItemAt(0, list->ItemAt(1));
         list->SetItemAt(1, first);
       }},
      {"a series hidden", [](TPlot& p) { p.Line->SetActive(false); }},
      {"a legend row's own text", [](TPlot& p) { p.Chart.Legend()->Items()->ItemAt(0)->SetText("fitted"); }},
      {"chart resized with the place drawn into",
       [](TPlot& p) {
         p.Chart.SetBounds(0, 0, kWidth - 40, kHeight - 30);
         p.Where = Rect(0, 0, kWidth - 40, kHeight - 30);
       }},
      {"the place drawn into moved", [](TPlot& p) { p.Where = Rect(20, 10, kWidth, kHeight); }},
      {"the chart rectangle fixed",
       [](TPlot& p) {
         p.Chart.ChartAreaFixed = true;
         p.Chart.ChartArea = Rect(40, 30, kWidth - 30, kHeight - 40);
       }},
      {"depth order ignored", [](TPlot& p) { p.Chart.UseZOrder = false; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TPlot plot(true);
    const std::vector<uint32_t> before = plot.Draw();
    plot.Chart.RepaintOnChange = false;
    c.Change(plot);
    plot.Chart.RepaintOnChange = true;
    const std::vector<uint32_t> after = plot.Draw();
    EXPECT_NE(after, before) << "the change shows";
    EXPECT_EQ(after, plot.DrawAnew());
  }
}

}  // namespace
