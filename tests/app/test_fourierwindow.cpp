// The Fourier map and radial distribution windows, against the binding's
// fake engine (exact maps and curves) and the stand-in engine (a real model).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "app/analysis/fourierwindow.h"
#include "app/analysis/rdfwindow.h"
#include "app/state/programstate.h"
#include "chart/core/golden.h"
#include "chart/editor/chart_editor.h"
#include "chart/editor/commander_bar.h"
#include "chart/editor/editor_components.h"
#include "chart/editor/pages/series_list_box.h"
#include "model/rietclass.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/printer.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "refinement/refine.h"
#include "support/dialogresponder.h"
#include "support/fakeengine.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

namespace {

std::string FourierExamples() {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/examples/";
}

// Two histograms and two phases; the engine given is loaded.
class EngineWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    Model = new TRietveld();
    Model->NewHistogram();
    Model->NewHistogram();
    Model->NewPhase();
    Model->NewPhase();
    Model->Loaded = true;
  }
  void TearDown() override {
    Form.reset();
    Rdf.reset();
    delete Refinement;
    Refinement = nullptr;
    delete Model;
    Model = nullptr;
    LastActiveControl = nullptr;
  }
  // The engine given is loaded and, unless asked otherwise, a run of the
  // model started: what the analyses are computed from.
  void Load(const std::string& library, bool start = true) {
    Refinement = new TRefine();
    Refinement->LibraryName = library;
    Refinement->Model = Model;
    Refinement->LoadEngine();
    ASSERT_TRUE(Refinement->IsLoaded());
    if (!start) return;
    Refinement->BaseName = Dir.File("run");
    Refinement->Messages = false;
    Refinement->StartRefinement();
    ASSERT_EQ(Refinement->State(), rsStarted);
  }
  // The example refined for one cycle by the stand-in engine.
  void RunExample() {
    delete Model;
    Model = new TRietveld();
    ASSERT_TRUE(Model->ReadInputFile(FourierExamples() + "xray-cw.inp"));
    Model->Loaded = true;
    Refinement = new TRefine();
    Refinement->LibraryName = "zudezez.dll";
    Refinement->Model = Model;
    Refinement->DataFileName = FourierExamples() + "xray-cw.dat";
    Refinement->BaseName = Dir.File("run");
    Refinement->Messages = false;
    Refinement->StartRefinement();
    ASSERT_EQ(Refinement->State(), 2);
    Refinement->RunCycle();
  }
  void OpenFourier() {
    Form = std::make_unique<TFormPlotFourier>(nullptr);
    Form->Show();
  }
  TTempDir Dir;
  std::unique_ptr<TFormPlotFourier> Form;
  std::unique_ptr<TFormRDF> Rdf;
};

double SliceValue(int s, int j, int k) { return -10.0 + 20.0 * (s + j + k - 3) / 189.0; }

TEST(FourierTexts, SliceLabelsRangeTrimmingAndAxisLabels) {
  EXPECT_EQ(SliceLabel('x', 33), "x = 0.5000");
  EXPECT_EQ(SliceLabel('z', 1), "z = 0.0000");
  EXPECT_EQ(SliceLabel('y', 64), "y = 0.9844");
  float lo = -10, hi = 10;
  TrimRange(lo, hi);
  EXPECT_FLOAT_EQ(hi, 9.0f);
  EXPECT_FLOAT_EQ(lo, -9.05f);
  const std::pair<const char*, const char*> labels[] = {
      {"32", "0.5"}, {"64", "1"}, {"8", "0.125"}, {"100", "1.56"}, {"abc", "abc"}};
  for (const auto& [in, out] : labels) EXPECT_EQ(FractionalLabel(in), out) << in;
}

TEST_F(EngineWindowTest, PrintPrintsAsManyCopiesAsAskedAndNoneForZero) {
  OpenFourier();
  TDialogResponder dialogs;
  Printer()->SetOutputFileName(Dir.File("map.pdf"));
  for (int copies : {0, 2}) {
    guitest::TCommonDialogResponder answers;
    answers.Do([copies](TCommonDialog* d) {
      dynamic_cast<TPrintDialog*>(d)->Copies = copies;
      return true;
    });
    Form->Print1->Click();
    EXPECT_EQ(answers.Count(), 1);
    EXPECT_EQ(FileExists(Dir.File("map.pdf")), copies > 0) << copies;
  }
  Printer()->SetOutputFileName("");
}

TEST_F(EngineWindowTest, CalculateAsksForTheChosenMapAndDrawsTheTrimmedRange) {
  TFakeEngine fake;
  Load(fake.Name());
  OpenFourier();
  ASSERT_EQ(Form->cbHistogram->Items()->Count(), 2);
  EXPECT_EQ(Form->cbPhase->Items()->Strings(1), "Phase 2");
  EXPECT_FALSE(Form->btPlot->Enabled());
  EXPECT_FALSE(Form->btAnimate->Enabled());
  EXPECT_TRUE(Form->btAnimate->Visible());
  EXPECT_FALSE(Form->btStop->Visible());
  Form->cbHistogram->UserSelected(1);
  Form->cbPhase->UserSelected(1);
  Form->cbType->UserSelected(2);
  Form->rbX->SetChecked(true);
  Form->btCalculate->Click();

  EXPECT_EQ(fake.Get("fourHistogram"), 2);
  EXPECT_EQ(fake.Get("fourPhase"), 2);
  EXPECT_EQ(fake.Get("fourAxis"), 1);
  EXPECT_EQ(fake.Get("fourKind"), 2);
  EXPECT_EQ(fake.Get("fourBusy"), 1);  // no run has ended
  EXPECT_TRUE(Form->btPlot->Enabled());
  EXPECT_TRUE(Form->btAnimate->Enabled());
  EXPECT_TRUE(Form->cbAuto->Enabled());
  EXPECT_NEAR(Form->ChartFourier->LeftAxis()->Minimum(), -9.05, 1e-5);
  EXPECT_NEAR(Form->ChartFourier->LeftAxis()->Maximum(), 9.0, 1e-5);
  EXPECT_FALSE(Form->ChartFourier->LeftAxis()->Automatic());

  // Slice 1 as 64 x 64 points: x the row, y the value, z the column.
  ASSERT_EQ(Form->Series1->Count(), 4096);
  EXPECT_FALSE(Form->Series2->Active());
  const int last = Form->Series1->Count() - 1;
  EXPECT_EQ(Form->Series1->XValues()->GetValue(TPointIndex::OfSeries(last)), 64);
  EXPECT_EQ(Form->Series1->ZValue(TPointIndex::OfSeries(last)), 64);
  EXPECT_NEAR(Form->Series1->YValues()->GetValue(TPointIndex::OfSeries(last)), SliceValue(1, 64, 64), 1e-4);
  // One palette entry per level, the last at the trimmed maximum.
  ASSERT_EQ(Form->Series1->Palette().size(), 15u);
  EXPECT_NEAR(Form->Series1->Palette().back().UpToValue, 9.0, 1e-5);

  Form->seSlice->SetValue(33);
  EXPECT_EQ(Form->lbSlice->Text(), "x = 0.5000");
  // Not redrawn without Auto.
  EXPECT_NEAR(Form->Series1->YValues()->GetValue(TPointIndex::OfSeries(last)), SliceValue(1, 64, 64), 1e-4);
  Form->btPlot->Click();
  EXPECT_NEAR(Form->Series1->YValues()->GetValue(TPointIndex::OfSeries(last)), SliceValue(33, 64, 64), 1e-4);

  // Double Cell shows the slice as 2 x 2 cells.
  Form->DoubleCell1->Click();
  EXPECT_EQ(Form->Series1->Count(), 16384);
  EXPECT_EQ(Form->Series1->NumXValues(), 128);
  EXPECT_EQ(Form->Series1->XValues()->MaxValue(), 128);
  EXPECT_EQ(Form->Series1->ZValues()->MaxValue(), 128);

  // Levels and pen thickness: exactly one item ticked.
  Form->LevelItems[5]->Click();
  Form->ThicknessItems[0]->Click();
  EXPECT_EQ(Form->Series1->NumLevels(), 30);
  EXPECT_EQ(Form->Series1->Pen()->Width(), 1);
  int ticked = 0;
  for (TTBItem* i : Form->LevelItems) ticked += i->Checked();
  EXPECT_EQ(ticked, 1);
}

// x reads left to right in every view of the map. Seen from above and as a
// surface the view is turned so that inverted x axes do; flat (the
// commander's 3D button up) nothing is turned and they run straight.
TEST_F(EngineWindowTest, XReadsLeftToRightInEveryView) {
  TFakeEngine fake;
  Load(fake.Name());
  const struct {
    const char* What;
    bool Surface;
    int Presses;  // of the commander's 3D button
  } cases[] = {{"contour", false, 0}, {"surface", true, 0}, {"flat", false, 1}, {"flat and back", false, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    OpenFourier();
    Form->btCalculate->Click();
    if (c.Surface) Form->SolidSurface1->Click();
    TSpeedButton* button = Form->GrafCommander1->Button3D();
    for (int i = 0; i < c.Presses; ++i) {
      button->SetDown(!button->Down());
      button->Click();
    }
    const bool flat = c.Presses % 2 == 1;
    EXPECT_EQ(Form->ChartFourier->View3D(), !flat);
    TBitmap image(420, 380);
    Form->ChartFourier->DrawOnCanvas(image.Canvas(), Rect(0, 0, 420, 380));
    EXPECT_EQ(Form->ChartFourier->BottomAxis()->Inverted(), !flat);
    EXPECT_EQ(Form->ChartFourier->TopAxis()->Inverted(), !flat);
    Form.reset();
  }
}

// At any size of the window, maximised on a wide screen too, the contour
// map shows whole: nothing of it is drawn on the chart's top or bottom edge.
TEST_F(EngineWindowTest, TheMapShowsWholeAtEverySizeOfTheWindow) {
  TFakeEngine fake;
  Load(fake.Name());
  OpenFourier();
  Form->btCalculate->Click();
  const struct {
    const char* What;
    int Width, Height;
  } cases[] = {{"as it opens", 760, 520},
               {"maximised", 1600, 970},
               {"wide and low", 1400, 450},
               {"tall", 600, 900},
               {"small", 420, 320}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // The first as the window opens.
    if (c.Width != 760) {
      Form->SetClientWidth(c.Width);
      Form->SetClientHeight(c.Height);
    }
    guitest::ProcessEvents();
    TChart* chart = Form->ChartFourier;
    // The chart takes the window's height, and as much of its width as the
    // map's shape allows.
    const TPanel* room = Form->MapHolder;
    EXPECT_EQ(chart->Height(), room->ClientHeight());
    EXPECT_EQ(chart->Width(),
              std::min(room->ClientWidth(),
                       static_cast<int>(std::lround(room->ClientHeight() * TFormPlotFourier::kMapAspect))));
    ASSERT_GT(chart->Width(), 100);
    ASSERT_GT(chart->Height(), 100);
    TBitmap image(chart->Width(), chart->Height());
    chart->DrawOnCanvas(image.Canvas(), Rect(0, 0, chart->Width(), chart->Height()));
    // Inside the chart's own frame: the rows next to its top and bottom edges.
    constexpr int kFrame = 4;
    int drawn = 0;
    for (int y : {kFrame, chart->Height() - 1 - kFrame})
      for (int x = kFrame; x < chart->Width() - kFrame; ++x)
        if ((image.Canvas()->Pixels(x, y) & 0xFFFFFF) != 0xFFFFFF) ++drawn;
    EXPECT_EQ(drawn, 0) << chart->Width() << " x " << chart->Height();
  }
}

TEST_F(EngineWindowTest, DisplayModesKeepOneOn) {
  TFakeEngine fake;
  Load(fake.Name());
  OpenFourier();
  Form->btCalculate->Click();
  // The contour alone cannot go off.
  Form->Contour1->Click();
  EXPECT_TRUE(Form->Contour1->Checked());
  Form->SolidSurface1->Click();
  EXPECT_TRUE(Form->Series2->Active());
  EXPECT_EQ(Form->Series2->Count(), 4096);
  Form->Wireframe1->Click();
  EXPECT_FALSE(Form->SolidSurface1->Checked());
  EXPECT_TRUE(Form->Series2->WireFrame());
  EXPECT_TRUE(Form->Series2->Pen()->Visible());
  Form->Contour1->Click();
  EXPECT_FALSE(Form->Contour1->Checked());
  EXPECT_FALSE(Form->Series1->Active());
  // The surface alone cannot go off.
  Form->Wireframe1->Click();
  EXPECT_TRUE(Form->Wireframe1->Checked());
  EXPECT_EQ(Form->ChartFourier->View3DOptions()->Rotation(), 290);
}

// Each series the window keeps (the contour, the surface, the points) deleted
// through the chart editor the window's Edit opens, by the editor's own
// Delete and its question: the window then plots every view, steps the slice
// and animates on through series of its own, never the one deleted.
TEST_F(EngineWindowTest, EachKeptSeriesDeletedInTheChartEditorLeavesTheWindowDrawing) {
  struct TRow {
    const char* Name;
    std::function<TChartSeries*(TFormPlotFourier&)> Held;
  };
  const TRow rows[] = {
      {"contour", [](TFormPlotFourier& f) -> TChartSeries* { return f.Series1.Held(); }},
      {"surface", [](TFormPlotFourier& f) -> TChartSeries* { return f.Series2.Held(); }},
      {"points", [](TFormPlotFourier& f) -> TChartSeries* { return f.Series3.Held(); }},
  };
  TFakeEngine fake;
  Load(fake.Name());
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    OpenFourier();
    Form->btCalculate->Click();
    ASSERT_TRUE(Form->btPlot->Enabled());
    TChartSeries* gone = row.Held(*Form);
    ASSERT_NE(gone, nullptr);
    TDialogResponder yes;
    yes.Answer(mrYes);
    guitest::TModalResponder modal;
    bool deleted = false;
    modal.Do([&](TCustomForm* f) {
      auto* editor = dynamic_cast<TChartEditForm*>(f);
      EXPECT_NE(editor, nullptr);
      if (!editor) return mrCancel;
      editor->MainPage->SetActivePage(editor->TabChart);
      editor->LBSeries->SelectSeries(gone);
      EXPECT_EQ(editor->LBSeries->SelectedSeries(), gone);
      editor->BDeleteSeries->Click();
      guitest::ProcessEvents();
      deleted = editor->LBSeries->Items()->IndexOfObject(gone) < 0;
      return mrOk;
    });
    Form->Edit1->Click();
    ASSERT_TRUE(deleted);
    // A freed series' address may be a new series' at once, so what the
    // window holds is judged by being in its chart, never by its address.
    auto inChart = [&](TChartSeries* s) {
      for (int i = 0; i < Form->ChartFourier->NumberOfSeries(); ++i)
        if (Form->ChartFourier->SeriesAt(i) == s) return true;
      return false;
    };
    TChartSeries* held = row.Held(*Form);
    EXPECT_TRUE(held == nullptr || inChart(held));
    // The contour and the surface drawn, then the slices and the animation.
    Form->btPlot->Click();
    Form->SolidSurface1->Click();
    Form->btPlot->Click();
    Form->cbAuto->SetChecked(true);
    Form->seSlice->SetValue(Form->seSlice->Value() + 1);
    int steps = 0;
    std::function<void()> tick = [&] {
      if (++steps == 3) Form->btStop->Click();
      else QueueCall(tick);
    };
    QueueCall(tick);
    Form->btAnimate->Click();
    EXPECT_GE(steps, 3);
    guitest::ProcessEvents();
    held = row.Held(*Form);
    EXPECT_TRUE(held == nullptr || inChart(held));
    for (TChartSeries* drawn : std::initializer_list<TChartSeries*>{Form->Series1, Form->Series2}) {
      EXPECT_EQ(drawn->ParentChart(), Form->ChartFourier);
      EXPECT_TRUE(drawn->Active());
      EXPECT_EQ(drawn->Count(), 4096);
    }
    Form.reset();
  }
}

// A refused map or one without a finite value keeps the map drawn before;
// a single bad value is left out.
TEST_F(EngineWindowTest, RefusedAndNonFiniteMapsKeepThePreviousMap) {
  TFakeEngine fake;
  Load(fake.Name());
  OpenFourier();
  Form->btCalculate->Click();
  ASSERT_EQ(Form->Series1->Count(), 4096);
  struct TCase {
    const char* Key;
    double Value;
    bool Kept;
    bool ReplotAfter;
  };
  const TCase cases[] = {{"fourStatus", 3, true, false}, {"fourNaN", 1, true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    fake.Set("fourStatus", 0);
    fake.Set("fourNaN", 0);
    Form->btCalculate->Click();
    fake.Set(c.Key, c.Value);
    TDialogResponder dialogs;
    Form->btCalculate->Click();
    EXPECT_TRUE(dialogs.Saw("Fourier failed"));
    EXPECT_EQ(Form->btPlot->Enabled(), c.ReplotAfter);
    EXPECT_FLOAT_EQ(TFormPlotFourier::Map()[0], -10.0f);
    EXPECT_EQ(Form->Series1->Count(), 4096);
  }
  fake.Set("fourStatus", 0);
  fake.Set("fourNaN", 2);
  fake.Set("fourBadRange", 1);
  TDialogResponder dialogs;
  Form->btCalculate->Click();
  EXPECT_EQ(dialogs.Count(), 0u);
  EXPECT_EQ(Form->Series1->Count(), 4095);
  for (int i = 0; i < Form->Series1->Count(); ++i)
    ASSERT_TRUE(std::isfinite(Form->Series1->YValues()->GetValue(TPointIndex::OfSeries(i))));
  // The range comes from the map's finite values (the NaN took the lowest).
  EXPECT_NEAR(TFormPlotFourier::Maximum(), 10 - 0.05 * (20 - 20 / 189.0), 1e-4);
}

TEST_F(EngineWindowTest, WithoutTheMapEntryNothingIsAsked) {
  OpenFourier();
  Load(zv_sysinfo::ProgramFolder() + "zvfake_nofourier.dll");
  TDialogResponder dialogs;
  Form->btCalculate->Click();
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Fourier failed"});
  EXPECT_FALSE(Form->btAnimate->Enabled());
}

TEST_F(EngineWindowTest, SaveAsWmfWritesAWindowsMetafile) {
  TFakeEngine fake;
  Load(fake.Name());
  OpenFourier();
  Form->btCalculate->Click();
  guitest::TCommonDialogResponder files;
  files.Do([&](TCommonDialog* d) {
    auto* save = static_cast<TSaveDialog*>(d);
    EXPECT_EQ(save->DefaultExt(), "wmf");
    save->FileName = Dir.File("map.wmf");
    return true;
  });
  Form->SaveasWMF1->Click();
  const std::string bytes = TTempDir::Read(Dir.File("map.wmf"));
  ASSERT_GE(bytes.size(), 22u);
  // The placeable metafile key, not an enhanced metafile's record 1.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xD7\xCD\xC6\x9A", 4));
}

// The map of a cubic cell seen from above is square at every size of the
// chart, and the labels down its side stand beside it, clear of its corner.
TEST_F(EngineWindowTest, TheMapOfACubicCellIsSquareWithItsLabelsBesideIt) {
  RunExample();
  OpenFourier();
  Form->btCalculate->Click();
  TChart* chart = Form->ChartFourier;
  for (const TSize size : {TSize{580, 446}, TSize{420, 380}, TSize{900, 700}}) {
    SCOPED_TRACE(std::to_string(size.cx) + " x " + std::to_string(size.cy));
    chart->SetBounds(0, 0, size.cx, size.cy);
    TBitmap image(size.cx, size.cy);
    // The first drawing fits the map to the chart; the second shows it.
    for (int i = 0; i < 2; ++i) chart->DrawOnCanvas(image.Canvas(), Rect(0, 0, size.cx, size.cy));
    TCanvas3D* canvas = chart->PanelCanvas();
    const TRect area = chart->ChartArea;
    const int depth = chart->DepthWidth();
    const TPoint near = canvas->ProjectPoint3D(MakePoint3D(area.Left, area.Bottom, 0));
    const TPoint far = canvas->ProjectPoint3D(MakePoint3D(area.Right, area.Bottom, depth));
    const int wide = std::abs(far.X - near.X), high = std::abs(far.Y - near.Y);
    EXPECT_GT(wide, 100);
    EXPECT_LE(std::abs(wide - high), 6) << wide << " x " << high;
    TChartAxis* x = chart->BottomAxis();
    const int axisAt = canvas->ProjectPoint3D(MakePoint3D(area.Left, area.Bottom, x->DepthPixelOf())).X;
    EXPECT_LT(axisAt + x->WidestLabelWidth() / 2, std::min(near.X, far.X)) << "the labels stand on the map";
  }
}

TEST_F(EngineWindowTest, ContourOfTheFakeMapMatchesTheReviewedPicture) {
  TFakeEngine fake;
  Load(fake.Name());
  OpenFourier();
  Form->LevelItems[1]->Click();
  Form->btCalculate->Click();
  TBitmap image(420, 380);
  Form->ChartFourier->SetBounds(0, 0, 420, 380);
  Form->ChartFourier->DrawOnCanvas(image.Canvas(), Rect(0, 0, 420, 380));
  ExpectMatchesGoldenIn("tests/app/golden", image, "fourier_contour.png");
}

TEST_F(EngineWindowTest, DifferenceMapOfTheExampleDrawsAndItsAnimationEndsWhenTheWindowCloses) {
  RunExample();
  OpenFourier();
  Form->cbType->UserSelected(2);
  Form->btCalculate->Click();
  ASSERT_TRUE(Form->btPlot->Enabled());
  EXPECT_EQ(Form->Series1->Count(), 4096);
  EXPECT_LT(TFormPlotFourier::Minimum(), TFormPlotFourier::Maximum());
  Form->cbAuto->SetChecked(false);
  int steps = 0;
  // The window is closed while the animation runs.
  std::function<void()> tick;
  tick = [&] {
    if (++steps == 3) Form->Close();
    else QueueCall(tick);
  };
  QueueCall(tick);
  Form->btAnimate->Click();
  EXPECT_GE(steps, 3);
  EXPECT_FALSE(Form->Animating());
  EXPECT_TRUE(Form->btAnimate->Visible());
  EXPECT_FALSE(Form->btStop->Visible());
  EXPECT_FALSE(Form->cbAuto->Checked());
  EXPECT_GT(Form->seSlice->Value(), 1);
  EXPECT_FALSE(Form->Visible());

  // Shown modally, as the main window shows it: the close ends the loop.
  auto modal = std::make_unique<TFormPlotFourier>(nullptr);
  guitest::TModalResponder responder;
  responder.Do([&](TCustomForm*) {
    modal->btCalculate->Click();
    QueueCall([&] { modal->Close(); });
    modal->btAnimate->Click();
    EXPECT_FALSE(modal->Animating());
    return modal->ModalResult();
  });
  EXPECT_EQ(modal->ShowModal(), mrCancel);
}

// The Fourier map and the radial distribution come from the engine's run of
// the open model. Without one (no engine, an engine with no run started, a
// run of another model) each analysis says so and asks the engine nothing,
// where Calculate once did nothing and said nothing.
TEST_F(EngineWindowTest, AnalysesWithoutARunOfTheOpenModelSaySoAndAskNothing) {
  TFakeEngine fake;
  TRietveld other;
  other.NewHistogram();
  other.NewPhase();
  other.Loaded = true;
  TRietveld* const open = Model;
  const struct {
    const char* Analysis;
    std::function<void()> Ask;
    const char* Counter;
    const char* Said;
    std::function<int()> Drawn;
  } doors[] = {
      {"Fourier", [this] { Form->btCalculate->Click(); }, "fours", "The Fourier map comes from",
       [this] { return Form->Series1->Count(); }},
      {"RDF", [this] { Rdf->PlotItems[1]->Click(); }, "rdfKind", "The radial distribution comes from",
       [this] { return Rdf->Series1->Count(); }},
  };
  const struct {
    const char* Run;
    std::function<void()> Make;
  } runs[] = {
      {"no engine", [] {}},
      {"an engine with no run", [&] { Load(fake.Name(), false); }},
      {"a run of another model",
       [&] {
         Model = &other;
         Load(fake.Name());
         Model = open;
       }},
  };
  for (const auto& run : runs) {
    run.Make();
    for (const auto& door : doors) {
      SCOPED_TRACE(std::string(door.Analysis) + " with " + run.Run);
      OpenFourier();
      Rdf = std::make_unique<TFormRDF>(nullptr);
      Rdf->FillPhases(2);
      Rdf->cbPhases->SetItemIndex(0);
      const double before = fake.Get(door.Counter);
      TDialogResponder dialogs;
      door.Ask();
      EXPECT_EQ(dialogs.Count(), 1u);
      const std::string said = dialogs.Count() ? dialogs.Last().Text : std::string();
      EXPECT_EQ(said.rfind(door.Said, 0), 0u) << said;
      EXPECT_NE(said.find("Rietveld > Refine, Start"), std::string::npos) << said;
      EXPECT_EQ(fake.Get(door.Counter), before) << "the engine was asked";
      EXPECT_EQ(door.Drawn(), 0);
      Form.reset();
      Rdf.reset();
    }
    delete Refinement;
    Refinement = nullptr;
  }
  // With a run of the open model each asks.
  Load(fake.Name());
  for (const auto& door : doors) {
    SCOPED_TRACE(door.Analysis);
    OpenFourier();
    Rdf = std::make_unique<TFormRDF>(nullptr);
    Rdf->FillPhases(2);
    Rdf->cbPhases->SetItemIndex(0);
    TDialogResponder dialogs;
    door.Ask();
    EXPECT_EQ(dialogs.Count(), 0u) << (dialogs.Count() ? dialogs.Last().Text : "");
    EXPECT_GT(door.Drawn(), 0);
    Form.reset();
    Rdf.reset();
  }
}

// ---- Radial distribution ---------------------------------------------------

TEST_F(EngineWindowTest, RdfAsksForTheChosenPhaseAndPlotsAThousandPoints) {
  TFakeEngine fake;
  Load(fake.Name());
  Rdf = std::make_unique<TFormRDF>(nullptr);
  EXPECT_TRUE(Rdf->PlotItems[0]->Checked());
  EXPECT_EQ(Rdf->Chart1->LeftAxis()->Title()->Caption(), "PDF(R)");
  Rdf->FillPhases(2);
  Rdf->cbPhases->SetItemIndex(1);
  Rdf->Show();
  EXPECT_EQ(fake.Get("rdfPhase"), 2);
  EXPECT_EQ(fake.Get("rdfKind"), 1);
  ASSERT_EQ(Rdf->Series1->Count(), 1000);
  EXPECT_EQ(Rdf->Series1->XValues()->GetValue(0), 0);
  EXPECT_NEAR(Rdf->Series1->XValues()->GetValue(999), 9.99, 1e-9);
  // The engine's value at R = 0.01 i is drawn there.
  EXPECT_EQ(Rdf->Series1->YValues()->GetValue(999), 999);

  Rdf->PlotItems[4]->Click();
  EXPECT_EQ(fake.Get("rdfKind"), 5);
  EXPECT_EQ(Rdf->PlotKind(), 5);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Rdf->PlotItems[static_cast<size_t>(k)]->Checked(), k == 4);
  EXPECT_EQ(Rdf->Chart1->LeftAxis()->Title()->Caption(), "N(R)");

  // Without a loaded model the chart stays empty.
  Model->Loaded = false;
  Rdf->Plot();
  EXPECT_EQ(Rdf->Series1->Count(), 0);
}

TEST_F(EngineWindowTest, RdfOfThePerovskiteHasItsMaximaAtTheBondLengths) {
  RunExample();
  Rdf = std::make_unique<TFormRDF>(nullptr);
  Rdf->FillPhases(Model->PhaseCount());
  Rdf->Show();
  ASSERT_EQ(Rdf->Series1->Count(), 1000);
  // The first two local maxima of the curve above a tenth of its highest value.
  double top = 0;
  for (int i = 0; i < 1000; ++i) top = std::max(top, Rdf->Series1->YValues()->GetValue(TPointIndex::OfSeries(i)));
  std::vector<double> maxima;
  for (int i = 1; i < 999 && maxima.size() < 2; ++i) {
    const double y = Rdf->Series1->YValues()->GetValue(TPointIndex::OfSeries(i));
    if (y > 0.1 * top && y >= Rdf->Series1->YValues()->GetValue(TPointIndex::OfSeries(i - 1)) &&
        y > Rdf->Series1->YValues()->GetValue(TPointIndex::OfSeries(i + 1)))
      maxima.push_back(Rdf->Series1->XValues()->GetValue(TPointIndex::OfSeries(i)));
  }
  ASSERT_EQ(maxima.size(), 2u);
  EXPECT_NEAR(maxima[0], 1.90, 0.05);  // Ti-O = a/2
  EXPECT_NEAR(maxima[1], 2.69, 0.05);  // Sr-O = a/sqrt(2)

  TBitmap image(420, 300);
  Rdf->Chart1->SetBounds(0, 0, 420, 300);
  Rdf->Chart1->DrawOnCanvas(image.Canvas(), Rect(0, 0, 420, 300));
  ExpectMatchesGoldenIn("tests/app/golden", image, "rdf_plot.png");
}

}  // namespace

#include "app/programtest.h"
#include "platform/ui/application/modality.h"

namespace {

// Plot Fourier shows its window modally: while it is up the other windows
// take no input, and its status bar says so. Shown as a window of its own
// it says nothing of the kind.
class FourierFromTheMainWindow : public mainwindowtest::StartedProgramTest {};

TEST_F(FourierFromTheMainWindow, ShownModallyItSaysTheOtherWindowsWait) {
  Start();
  TDialogResponder quiet;
  Form->ProcessFile(mainwindowtest::Examples() + "xray-cw.inp");
  ASSERT_TRUE(Model && Model->Loaded);
  auto said = [](const TFormPlotFourier* f) { return f->StatusBar1->Panel(f->StatusBar1->PanelCount() - 1).Text; };
  guitest::TModalResponder modal;
  std::string text;
  bool othersTakeInput = true;
  modal.Do([&](TCustomForm* f) {
    auto* fourier = dynamic_cast<TFormPlotFourier*>(f);
    if (fourier) text = said(fourier);
    othersTakeInput = WindowTakesInput(Form.get());
    return mrCancel;
  });
  Form->actViewFourier->Execute();
  ASSERT_EQ(modal.Count(), 1);
  EXPECT_EQ(text, kOthersWaitText);
  EXPECT_FALSE(othersTakeInput);

  TFormPlotFourier plain(nullptr);
  plain.Show();
  EXPECT_EQ(said(&plain), "");
}

}  // namespace
