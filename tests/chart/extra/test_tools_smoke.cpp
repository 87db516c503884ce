// Every registered tool type of the chart library, this library's and the
// landed ones: on a chart with sample series it draws offscreen without an
// exception, and a chart file written with it reads back with the tool of
// the same class, bound to the same series or axis, and draws again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chart/core/chart.h"
#include "chart/editor/common/chart_file.h"
#include "chart/editor/registration.h"
#include "chart/extra/registration.h"
#include "chart/extra/tools/grid_transpose_tool.h"
#include "chart/extra/tools/pie_tool.h"
#include "chart/series/line_series.h"
#include "chart/series/pie_series.h"
#include "chart/series/surface_series.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/streams.h"

namespace {

// Builds one chart per tool class, entirely in the constructor. A gtest ASSERT cannot be used in a
// constructor, so failure shows as a null tool, which the test body checks before using the rest.
struct TSampleChart {
  explicit TSampleChart(TClass ToolClass) : chart(nullptr) {
    chart.SetName("Chart1");
    chart.SetBounds(0, 0, 320, 240);
    // Seeded before any demo data is loaded, so values drawn from this generator repeat for each
    // tool class.
    RandSeed = 1234;
    line = new TLineSeries(&chart);
    line->SetName("Series1");
    line->SetParentChart(&chart);
    line->LoadDemoData(0);
    line->Marks()->SetVisible(true);
    auto* second = new TLineSeries(&chart);
    second->SetName("Series2");
    second->SetParentChart(&chart);
    second->LoadDemoData(0);
    tool = dynamic_cast<TGrafCustomTool*>(ToolClass->CreateComponent(&chart));
    if (!tool) return;
    tool->SetName("ChartTool1");
    chart.Tools()->AddTool(tool);
    // The series and axis checks are independent casts, so a tool that matches neither simply
    // stays unbound.
    if (auto* s = dynamic_cast<TGrafCustomToolSeries*>(tool)) s->SetSeries(line);
    if (auto* a = dynamic_cast<TGrafCustomToolAxis*>(tool)) a->SetAxis(chart.LeftAxis());
    // The tools of other kinds of series get theirs.
    if (dynamic_cast<TPieTool*>(tool)) {
      // Both line series are switched off so the pie is the only active series when the chart
      // draws.
      line->SetActive(false);
      second->SetActive(false);
      auto* pie = new TPieSeries(&chart);
      pie->SetName("Series3");
      pie->SetParentChart(&chart);
      pie->LoadDemoData(0);
      static_cast<TPieTool*>(tool)->SetSeries(pie);
    }
    if (auto* t = dynamic_cast<TGridTransposeTool*>(tool)) {
      auto* grid = new TSurfaceSeries(&chart);
      grid->SetName("Series3");
      grid->SetParentChart(&chart);
      grid->LoadDemoData(0);
      t->SetSeries(grid);
    }
  }
  TChart chart;
  TLineSeries* line = nullptr;
  TGrafCustomTool* tool = nullptr;
};

// Names stand in for identity because the chart read back holds its own series objects, so
// pointers could not match. An unbound tool and a tool with no series link both give an empty
// string.
std::string SeriesName(TGrafCustomTool* Tool) {
  if (auto* s = dynamic_cast<TGrafCustomToolSeries*>(Tool)) return s->Series() ? s->Series()->Name() : "";
  if (auto* t = dynamic_cast<TGridTransposeTool*>(Tool))
    return t->Series() ? static_cast<TComponent*>(t->Series())->Name() : "";
  return "";
}

}  // namespace

TEST(ToolsSmoke, EveryToolTypeDrawsOffscreenAndComesBackFromAChartFile) {
  RegisterChartEditorUnits();
  RegisterExtraSeriesTypes();
  RegisterExtraToolTypes();
  TGrafToolTypes* registry = ToolTypeRegistry();
  // A lower bound keeps the loop from passing on an empty registry, yet lets more tools be
  // registered.
  ASSERT_GE(registry->Count(), 27);
  for (int i = 0; i < registry->Count(); ++i) {
    TClass c = registry->ToolClassAt(i);
    SCOPED_TRACE(c->Name());
    TSampleChart s(c);
    ASSERT_NE(s.tool, nullptr);
    // The flat view is drawn first, so the chart is left in 3D when it is written below.
    for (bool view3D : {false, true}) {
      s.chart.SetView3D(view3D);
      ASSERT_NO_THROW(s.chart.RenderBitmap(clWhite, Rect(0, 0, 320, 240), pf24bit)) << view3D;
    }

    TMemoryStream m;
    ASSERT_NO_THROW(WriteChartStream(&s.chart, m));
    // Writing leaves the position at the end, so reading must start again from zero.
    m.SetPosition(0);
    TChart back(nullptr);
    back.SetBounds(0, 0, 320, 240);
    ASSERT_NO_THROW(ReadChartStream(&back, m));
    // Fatal on mismatch, since ToolAt(0) below needs that one tool.
    ASSERT_EQ(back.Tools()->Count(), 1);
    TGrafCustomTool* read = back.Tools()->ToolAt(0);
    EXPECT_EQ(read->ClassType(), c);
    EXPECT_EQ(SeriesName(read), SeriesName(s.tool));
    if (auto* a = dynamic_cast<TGrafCustomToolAxis*>(read)) {
      // Compared with the new chart's own left axis, the counterpart of the one bound in the
      // sample.
      EXPECT_EQ(a->Axis(), back.LeftAxis());
    }
    EXPECT_NO_THROW(back.RenderBitmap(clWhite, Rect(0, 0, 320, 240), pf24bit));
  }
}
