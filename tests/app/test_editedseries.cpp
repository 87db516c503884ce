// Windows that draw through series of their chart, after the chart editor
// has deleted such a series or changed its type: the window's next drawing
// goes into a series of the chart, never into the freed one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/analysis/fourierwindow.h"
#include "app/analysis/rdfwindow.h"
#include "app/editors/peakwidthwindow.h"
#include "app/editors/scatteringwindow.h"
#include "app/editors/sourcespectrum.h"
#include "app/text/macroplot.h"
#include "chart/series/bar_series.h"
#include "chart/series/line_series.h"
#include "modelpagetest.h"
#include "refinement/refine.h"
#include "support/fakeengine.h"

namespace {

// One series a window keeps, and the window's own command that draws into it.
struct THeldSeries {
  std::shared_ptr<void> Window;  // the window, freed after the case
  TCustomAxisPanel* Chart = nullptr;
  std::function<TChartSeries*()> Held;  // the series as the window holds it now
  std::function<void()> Draw;
  int Points = 0;  // what Draw puts into it
};

class EditedSeriesTest : public modelpagetest::ModelPageTest {
public:
  void LoadExample(const std::string& name) { Load(name); }

protected:
  void TearDown() override {
    delete Refinement;
    Refinement = nullptr;
    ModelPageTest::TearDown();
  }
  // A model of two histograms and phases, and the fake engine loaded.
  void LoadFakeEngine() {
    Model->NewHistogram();
    Model->NewPhase();
    Model->Loaded = true;
    Refinement = new TRefine();
    Refinement->LibraryName = Fake.Name();
    Refinement->Model = Model;
    Refinement->LoadEngine();
    ASSERT_TRUE(Refinement->IsLoaded());
    // The analyses are computed from a run of the model.
    Refinement->Messages = false;
    Refinement->StartRefinement();
    ASSERT_EQ(Refinement->State(), rsStarted);
  }
  TFakeEngine Fake;
};

template <class T>
std::shared_ptr<T> Window(T* form) {
  return std::shared_ptr<T>(form);
}

struct TCase {
  const char* Name;
  std::function<THeldSeries(EditedSeriesTest&)> Open;
  TClass Other;  // the type the chart editor changes the series to
  bool Follows;  // the window draws into that replacement
};

THeldSeries FourierContour(EditedSeriesTest&) {
  auto f = Window(new TFormPlotFourier(nullptr));
  f->Show();
  f->btCalculate->Click();
  return {f, f->ChartFourier, [f] { return static_cast<TChartSeries*>(f->Series1); }, [f] { f->btPlot->Click(); },
          FourierGrid * FourierGrid};
}

THeldSeries FourierSurface(EditedSeriesTest&) {
  auto f = Window(new TFormPlotFourier(nullptr));
  f->Show();
  f->btCalculate->Click();
  f->SolidSurface1->Click();
  return {f, f->ChartFourier, [f] { return static_cast<TChartSeries*>(f->Series2); }, [f] { f->btPlot->Click(); },
          FourierGrid * FourierGrid};
}

THeldSeries RdfCurve(EditedSeriesTest&) {
  auto f = Window(new TFormRDF(nullptr));
  f->FillPhases(2);
  return {f, f->Chart1, [f] { return static_cast<TChartSeries*>(f->Series1); }, [f] { f->PlotItems[1]->Click(); },
          1000};
}

THeldSeries PeakShape(EditedSeriesTest&) {
  auto f = Window(new TFormPeak(nullptr));
  f->SetValues(profPseudoVoigtRiet, 0, 0, 0.01f, 0.5f, 0, 0);
  return {f, f->Chart2, [f] { return static_cast<TChartSeries*>(f->Series2); }, [f] { f->UpdatePlot(30); }, 100};
}

THeldSeries MacroPlot(EditedSeriesTest&) {
  auto f = Window(new TFormGraph(nullptr));
  const std::vector<double> x{1, 2, 3, 4}, y{5, 6, 7, 8};
  return {f, f->Chart1,
          [f]() -> TChartSeries* { return f->Chart1->NumberOfSeries() > 0 ? f->Chart1->SeriesAt(0) : nullptr; },
          [f, x, y] { f->PlotPoints(x, y, 9); }, 4};
}

THeldSeries IncidentSpectrum(EditedSeriesTest& t) {
  t.LoadExample("tof.inp");
  auto f = Window(new TFormSpectrum(nullptr));
  f->SetTag(1);
  f->FormShow(f.get());
  return {f, f->Chart1, [f] { return static_cast<TChartSeries*>(f->Series1); }, [f] { f->PlotSpectrum(); }, 100};
}

THeldSeries ScatteringFactor(EditedSeriesTest& t) {
  t.LoadExample("xray-cw.inp");
  TScatterFactor* fe = Model->Histogram(THistogramNo(1))->ScatterFactors.AddNew();
  fe->Symbol = "FE";
  auto f = Window(new TFormScatter(nullptr));
  f->SetTag(1);
  f->FormShow(f.get());
  return {f, f->Chart1, [f] { return static_cast<TChartSeries*>(f->Series1); }, [f] { f->PlotSCatter(1); }, 91};
}

TEST_F(EditedSeriesTest, WindowsDrawIntoALiveSeriesAfterTheEditorDeletesOrChangesOne) {
  LoadFakeEngine();
  const TCase cases[] = {
      // A contour cannot be drawn into a line: the window makes its own again.
      {"Fourier contour", FourierContour, &TLineSeries::StaticClass(), false},
      {"Fourier surface", FourierSurface, &TWaterFallSeries::StaticClass(), true},
      {"RDF curve", RdfCurve, &TBarSeries::StaticClass(), true},
      {"peak shape", PeakShape, &TLineSeries::StaticClass(), true},
      {"macro plot", MacroPlot, &TLineSeries::StaticClass(), true},
      {"incident spectrum", IncidentSpectrum, &TBarSeries::StaticClass(), true},
      {"scattering factor", ScatteringFactor, &TFastLineSeries::StaticClass(), true},
  };
  for (const TCase& c : cases) {
    for (const bool change : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (change ? ", type changed" : ", deleted"));
      THeldSeries w = c.Open(*this);
      w.Draw();
      TChartSeries* before = w.Held();
      ASSERT_NE(before, nullptr);
      ASSERT_GE(w.Chart->SeriesList()->IndexOf(before), 0);
      ASSERT_EQ(before->Count(), w.Points);
      // What the editor's Delete and Change... do to the series.
      TChartSeries* replacement = nullptr;
      if (change) {
        replacement = before;
        ChangeSeriesClass(replacement, c.Other);
        ASSERT_NE(replacement, before);
      } else {
        delete before;
      }
      w.Draw();
      TChartSeries* now = w.Held();
      ASSERT_NE(now, nullptr);
      EXPECT_GE(w.Chart->SeriesList()->IndexOf(now), 0);
      EXPECT_EQ(now->Count(), w.Points);
      if (change) {
        EXPECT_EQ(now == replacement, c.Follows);
      }
      // A second round, on what the window holds now.
      delete now;
      w.Draw();
      EXPECT_GE(w.Chart->SeriesList()->IndexOf(w.Held()), 0);
    }
  }
}

}  // namespace
