// Every registered series type of the chart library, this library's and the
// landed ones: on a chart with its sample values it renders in 2D and 3D
// into a picture that shows it (and a PNG written of it), and a stored chart
// gives its points back, with every value stored beside them, also from a
// chart file of the older layout that carries the points after the chart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/chart.h"
#include "chart/editor/common/chart_file.h"
#include "chart/extra/registration.h"
#include "chart/series/financial.h"
#include "chart/series/functions.h"
#include "chart/series/histogram_series.h"
#include "chart/series/line_series.h"
#include "chart/series/map_series.h"
#include "chart/series/point_3d_series.h"
#include "chart/series/surface_series.h"
#include "chart/series/triangle_surface_series.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/streams.h"
#include "platform/ui/exchange/streaming.h"
#include "support/tempdir.h"

namespace {

void RegisterEverySeriesType() {
  RegisterClasses({&TChart::StaticClass()});
  RegisterStandardSeries();
  RegisterGridSeriesTypes();
  RegisterFinancialTypes();
  RegisterHistogramSeriesTypes();
  RegisterMapSeriesType();
  RegisterPoint3DSeriesTypes();
  RegisterTriSurfaceSeriesTypes();
  RegisterBasicFunctionTypes();
  RegisterExtraSeriesTypes();
}

std::vector<TClass> SeriesClasses() {
  std::vector<TClass> out;
  TGrafSeriesTypes* registry = SeriesTypeRegistry();
  for (int i = 0; i < registry->Count(); ++i) {
    const TGrafSeriesType* e = registry->TypeAt(i);
    if (e->SeriesClass && !e->FunctionClass) out.push_back(e->SeriesClass);
  }
  return out;
}

struct TSmokeSampleChart {
  TSmokeSampleChart(TClass SeriesClass, bool View3D) : chart(nullptr) {
    chart.SetName("Chart1");
    chart.SetBounds(0, 0, 320, 240);
    chart.SetView3D(View3D);
    chart.Legend()->SetVisible(false);
    series = dynamic_cast<TChartSeries*>(SeriesClass->CreateComponent(&chart));
    if (!series) return;
    series->SetName("Series1");
    series->SetParentChart(&chart);
    RandSeed = 1234;
    series->LoadDemoData(0);
    series->ForceSaveData = true;
    // Views the series may have changed in joining the chart.
    chart.SetView3D(View3D);
  }
  std::unique_ptr<TBitmap> Render() { return chart.RenderBitmap(clWhite, Rect(0, 0, 320, 240), pf24bit); }
  TChart chart;
  TChartSeries* series = nullptr;
};

int DifferingPixels(TBitmap& a, TBitmap& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.Canvas()->Pixels(x, y) != b.Canvas()->Pixels(x, y);
  return n;
}

}  // namespace

TEST(SeriesSmoke, EveryTypeRendersIn2DAnd3DAndComesBackFromAStoredChart) {
  RegisterEverySeriesType();
  TTempDir dir;
  const std::vector<TClass> classes = SeriesClasses();
  ASSERT_GE(classes.size(), 40u);
  for (TClass c : classes) {
    SCOPED_TRACE(c->Name());
    for (bool view3D : {false, true}) {
      TSmokeSampleChart s(c, view3D);
      ASSERT_TRUE(s.series);
      ASSERT_GT(s.series->PointCount(), 0);
      std::unique_ptr<TBitmap> shown;
      ASSERT_NO_THROW(shown = s.Render());
      // ZELVORA_SMOKE_DIR keeps the pictures for a look.
      const char* keep = std::getenv("ZELVORA_SMOKE_DIR");
      const std::string folder = keep ? std::string(keep) + "/" : dir.Path();
      shown->SaveToFile(folder + c->Name() + (view3D ? "-3d.png" : "-2d.png"));
      s.series->SetActive(false);
      auto hidden = s.Render();
      EXPECT_GT(DifferingPixels(*shown, *hidden), 20) << (view3D ? "3D" : "2D");
      s.series->SetActive(true);
      if (view3D) continue;

      const std::string text = ComponentToText(&s.chart);
      TChart back(nullptr);
      ASSERT_NO_THROW(TextToComponent(text, &back));
      ASSERT_EQ(back.NumberOfSeries(), 1);
      TChartSeries* r = back.SeriesAt(0);
      ASSERT_EQ(r->ClassType(), c);
      ASSERT_EQ(r->PointCount(), s.series->PointCount());
      ASSERT_EQ(r->ValuesList()->Count(), s.series->ValuesList()->Count());
      for (int l = 0; l < r->ValuesList()->Count(); ++l)
        for (int i = 0; i < r->PointCount(); ++i)
          ASSERT_EQ(r->ValuesList()->ListAt(l)->GetValue(TPointIndex::OfSeries(i)),
                    s.series->ValuesList()->ListAt(l)->GetValue(TPointIndex::OfSeries(i)))
              << "list " << s.series->ValuesList()->ListAt(l)->Name() << " point " << i;
      ASSERT_NO_THROW(back.RenderBitmap(clWhite, Rect(0, 0, 320, 240), pf24bit));
    }
  }
}

// Whatever a point carries in the stored point data (its values in every
// list, colour and label) is read back as written and where it was written,
// whether the points are stored inside the chart or, as older files have
// them, after it, and whether they keep the order of their lists or not (a
// point typed in the data grid stays in the row it was typed in): a series
// type that sets a list's value as it adds a point (a gantt task's link to
// the next) must not lose the stored one, and a link must still name the
// task it named. Saved again, the chart is the file it was read from.
TEST(SeriesSmoke, EveryValueStoredWithThePointsComesBackFromAChartFile) {
  RegisterEverySeriesType();
  const std::vector<TClass> classes = SeriesClasses();
  ASSERT_GE(classes.size(), 40u);
  for (TClass c : classes)
    for (bool typed : {false, true})
      for (bool after : {false, true}) {
        SCOPED_TRACE(c->Name() + (typed ? ", first and last point typed the other way round" : ", points in order") +
                     (after ? ", points after the chart" : ", points inside the chart"));
        TSmokeSampleChart s(c, false);
        ASSERT_TRUE(s.series);
        TChartSeries* w = s.series;
        ASSERT_GT(w->PointCount(), 0);
        // Values of the further lists no type makes itself, and a point
        // with a colour and a label of its own.
        for (int l = 0; l < w->ValuesList()->Count(); ++l) {
          TChartValueList* list = w->ValuesList()->ListAt(l);
          if (list == w->XValues() || list == w->YValues()) continue;
          for (int i = 0; i < w->PointCount(); ++i) list->StoreValue(TPointIndex::OfSeries(i), 1000 * l + i + 0.5);
        }
        w->SetPointColor(0, clOlive);
        w->SetPointLabel(0, "task");
        if (typed) w->ExchangePoints(0, TPointIndex::OfSeries(w->PointCount() - 1));

        TStringStream file;
        WriteChartStream(&s.chart, file, !after, false);
        if (after) w->SavePointData(&file);
        TChart back(nullptr);
        file.SetPosition(0);
        ASSERT_NO_THROW(ReadChartStreamWithData(&back, file));
        ASSERT_EQ(back.NumberOfSeries(), 1);
        TChartSeries* r = back.SeriesAt(0);
        ASSERT_EQ(r->ClassType(), c);
        ASSERT_EQ(r->PointCount(), w->PointCount());
        ASSERT_EQ(r->ValuesList()->Count(), w->ValuesList()->Count());
        for (int l = 0; l < r->ValuesList()->Count(); ++l) {
          // Positions that are only the points' indexes (a pie's) are not stored.
          if (w->ValuesList()->ListAt(l) == w->OtherList() && !w->XValuesMeaningful) continue;
          for (int i = 0; i < r->PointCount(); ++i)
            ASSERT_EQ(r->ValuesList()->ListAt(l)->GetValue(TPointIndex::OfSeries(i)),
                      w->ValuesList()->ListAt(l)->GetValue(TPointIndex::OfSeries(i)))
                << "list " << w->ValuesList()->ListAt(l)->Name() << " point " << i;
        }
        for (int i = 0; i < r->PointCount(); ++i) {
          EXPECT_EQ(r->RawPointColor(i), w->RawPointColor(i)) << "point " << i;
          EXPECT_EQ(r->PointLabel(TPointIndex::OfSeries(i)), w->PointLabel(TPointIndex::OfSeries(i))) << "point " << i;
        }
        // A map's own points after the chart (an older file) replace the
        // points its shapes belong to, so the map has no shapes to save again.
        if (after && dynamic_cast<TMapSeries*>(w)) continue;
        TStringStream written, again;
        WriteChartStream(&s.chart, written, true, false);
        WriteChartStream(&back, again, true, false);
        EXPECT_TRUE(written.DataString() == again.DataString());
      }
}
