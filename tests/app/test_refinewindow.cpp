// Tests of the refinement window: start, steps, stops, convergence, failures and the button states.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/common/mainlink.h"
#include "app/components/popupmenus.h"
#include "app/refine/patternplot.h"
#include "app/refine/refinewindow.h"
#include "app/refine/watchwindow.h"
#include "app/state/programstate.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "modelchanged.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/dynlib.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/typednumber.h"
#include "refinement/refine.h"
#include "support/dialogresponder.h"
#include "support/fakeengine.h"
#include "support/gui/guitest.h"
#include "support/gui/queuedinput.h"
#include "support/tempdir.h"
#include "support/testremoval.h"
#include "toolbar/popup_menu.h"

namespace {

// A window whose engine cycle can be watched and interrupted.
class TTestRefineForm : public TRefineForm {
public:
  using TRefineForm::TRefineForm;
  std::function<void()> DuringCycle;

protected:
  void RunEngineCycle() override {
    if (DuringCycle) DuringCycle();
    TRefineForm::RunEngineCycle();
  }
};

// Two histograms, one phase with an atom, two refined parameters.
void FillModel(TRietveld& model) {
  model.Title = "Window test";
  model.NewHistogram();
  model.NewHistogram();
  TPhase* phase = model.NewPhase();
  phase->AddAtom(TAtom());
  model.Parameters.AddParameter(HistogramParam(THistogramNo(1), Offset(hpBackground0, 12)), 11);
  model.Parameters.AddParameter(AtomParam(TPhaseNo(1), TAtomNo(1), apX), 21);
}

class RefineWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    Model = new TRietveld();
    FillModel(*Model);
    Model->Loaded = true;
    Refinement = new TRefine();
    Refinement->LibraryName = Fake.Name();
    InputFileName = Dir.File("run.inp");
    // The model is what run.inp holds, as after the program's read.
    ModelChangedForTests = false;
    DataFileName.clear();
    TempRefine = true;
    StepOnStart = false;
    RunOptions = {};
    RunMode = rmIdle;
    // Each test starts from the designed tool-window layout.
    TRegistry reg;
    reg.DeleteKey("\\Software\\Zelvora\\Toolbars");
    Form = std::make_unique<TTestRefineForm>(nullptr);
    Form->Show();
  }
  void TearDown() override {
    Form.reset();
    delete FormWatch.Made();
    delete RefinePlotData;
    RefinePlotData = nullptr;
    delete Refinement;
    Refinement = nullptr;
    delete Model;
    Model = nullptr;
    InputFileName.clear();
    DataFileName.clear();
    LastActiveControl = nullptr;
  }
  void Steps(int n) { Form->SpinEditStep->SetValue(n); }

  TTempDir Dir;
  TDialogResponder Dialogs;
  TFakeEngine Fake;
  std::unique_ptr<TTestRefineForm> Form;
};

struct TButtons {
  bool Start, Step, Finish, Stop, Boxes;
};

TButtons ButtonsOf(TRefineForm& f) {
  return {f.ButtonStart->Enabled(), f.ButtonStep->Enabled() && f.ButtonStep->Visible(), f.ButtonFinish->Enabled(),
          f.ButtonStop->Visible(), f.EditInput->Enabled()};
}

void ExpectButtons(TRefineForm& f, TButtons want, const std::string& what) {
  const TButtons got = ButtonsOf(f);
  EXPECT_EQ(got.Start, want.Start) << what;
  EXPECT_EQ(got.Step, want.Step) << what;
  EXPECT_EQ(got.Finish, want.Finish) << what;
  EXPECT_EQ(got.Stop, want.Stop) << what;
  EXPECT_EQ(got.Boxes, want.Boxes) << what;
}

TEST_F(RefineWindowTest, ShowingSetsTheRunModeTheBoxesAndTheReadyState) {
  EXPECT_EQ(RunMode, rmRefinementWindow);
  EXPECT_EQ(Form->EditInput->Text(), InputFileName);
  EXPECT_EQ(Form->Status(), TRunButtons::Ready);
  EXPECT_TRUE(Form->CheckBoxAutoUpdate->Checked());
  ExpectButtons(*Form, {true, false, false, false, true}, "ready");
  InputFileName = "  ";
  Form->CheckForm();
  EXPECT_EQ(Form->Status(), TRunButtons::Waiting);
  ExpectButtons(*Form, {false, false, false, false, true}, "no input file");
}

TEST_F(RefineWindowTest, StartPassesTheWorkNamesAndFillsOneRowPerHistogram) {
  TempRefine = false;
  InputFileName = Dir.File("data.v2/run.inp");
  ForceDirectories(Dir.File("data.v2"));
  Form->ButtonStartClick(nullptr);
  EXPECT_EQ(Refinement->State(), 2);
  EXPECT_EQ(Form->Status(), TRunButtons::Started);
  ExpectButtons(*Form, {true, true, true, false, false}, "started");
  // Without a data file the data name is "temp.dat", which the engine looks
  // for in the work folder; the names go without extension, and a folder with
  // a dot keeps its name.
  EXPECT_EQ(DataFileName, "temp.dat");
  EXPECT_EQ(Form->EditData->Text(), "temp.dat");
  EXPECT_EQ(Fake.Text("data"), zv_sysinfo::WorkFolder() + "temp");
  EXPECT_EQ(Fake.Text("base"), Dir.File("data.v2/run"));
  EXPECT_EQ(Form->LabelHist->Caption(), "2");
  EXPECT_EQ(Form->LabelCycle->Caption(), "0");
  EXPECT_EQ(Form->FactorRowCount(), 2);
  EXPECT_EQ(Form->FactorGridHeight(), 2 * 17 + 4);
}

TEST_F(RefineWindowTest, WithoutExtensionDropsOnlyTheNamePartsExtension) {
  const std::pair<const char*, const char*> cases[] = {{"temp.dat", "temp"},
                                                       {"/home/u/.local/run.inp", "/home/u/.local/run"},
                                                       {"data.v2/run", "data.v2/run"},
                                                       {"a/b.c.inp", "a/b.c"},
                                                       {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(TRefineForm::WithoutExtension(in), out) << in;
}

TEST_F(RefineWindowTest, StepFillsTheGridWithTheBindingsFactors) {
  Form->ButtonStartClick(nullptr);
  Fake.Set("chi2", 1.23456);
  Steps(1);
  Form->ButtonStepClick(nullptr);
  EXPECT_EQ(Form->Status(), TRunButtons::Stepped);
  ExpectButtons(*Form, {true, true, true, false, false}, "steps done");
  for (int h = 1; h <= 2; ++h) {
    EXPECT_EQ(Form->FactorCell(0, h - 1), Format("%3d", {h}));
    EXPECT_EQ(Form->FactorCell(1, h - 1), DesktopNumberText(Format("%.3f", {10.0 + h})));
    EXPECT_EQ(Form->FactorCell(2, h - 1), DesktopNumberText(Format("%.3f", {20.0 + h})));
    EXPECT_EQ(Form->FactorCell(3, h - 1), DesktopNumberText("1.235"));
  }
  EXPECT_EQ(Form->LabelCycle->Caption(), "1");
  EXPECT_EQ(Form->ProgressBar1->Position(), 100);
  EXPECT_FALSE(Form->Timer1->Enabled());
}

TEST_F(RefineWindowTest, ConvergingInTheFirstOfThreeCyclesEndsInStateSix) {
  Fake.Set("convergeAt", 1);
  Form->ButtonStartClick(nullptr);
  Steps(3);
  Form->ButtonStepClick(nullptr);
  EXPECT_EQ(Fake.Get("iterations"), 1);
  EXPECT_EQ(Form->Status(), TRunButtons::Ended);
  ExpectButtons(*Form, {true, false, true, false, true}, "converged");
}

TEST_F(RefineWindowTest, StopDuringTheSecondOfFiveCyclesEndsAfterItInStateThree) {
  Form->ButtonStartClick(nullptr);
  Steps(5);
  int stopVisibleDuringCycle = 0;
  Form->DuringCycle = [&] {
    stopVisibleDuringCycle += Form->ButtonStop->Visible();
    if (Fake.Get("iterations") == 1) Form->ButtonStop->Click();
  };
  Form->ButtonStepClick(nullptr);
  EXPECT_EQ(Fake.Get("iterations"), 2);
  EXPECT_EQ(stopVisibleDuringCycle, 2);
  EXPECT_EQ(Form->Status(), TRunButtons::Stepped);
  EXPECT_EQ(Form->LabelCycle->Caption(), "2");
}

TEST_F(RefineWindowTest, AFailedCycleEndsTheStepsWithoutTouchingTheGrid) {
  Form->ButtonStartClick(nullptr);
  Fake.Set("iterationError", 7);
  Steps(4);
  Form->ButtonStepClick(nullptr);
  EXPECT_EQ(Fake.Get("iterations"), 1);
  EXPECT_EQ(Form->FactorCell(1, 0), "");
  EXPECT_EQ(Form->Status(), TRunButtons::Ready);
  EXPECT_GE(Dialogs.Count(), 1u);
}

// Only a run the engine still holds refined values of asks whether to keep
// them: a failed start or cycle closed the run, so closing the window or
// replacing the model then asks nothing, and Finish calls no engine.
TEST_F(RefineWindowTest, ARunThatEndedInAFailureAsksNothingAboutRefinedValues) {
  struct TEnd {
    const char* Name;
    int GoodCycles;  // before the failure
    const char* Setting;
    double Value;
    bool Asks;
  };
  const TEnd ends[] = {
      {"a stepped run", 1, nullptr, 0, true},
      {"the start fails", 0, "startError", 3, false},
      {"the start is unstable", 0, "startError", reUnstable, false},
      {"the first cycle fails", 0, "iterationError", 7, false},
      {"the first cycle is unstable", 0, "rp", std::numeric_limits<double>::quiet_NaN(), false},
      {"a later cycle fails", 2, "iterationError", 7, false},
      {"a later cycle is unstable", 2, "rp", std::numeric_limits<double>::quiet_NaN(), false},
  };
  const std::string question = "Keep the refined values of the open refinement (";
  for (const TEnd& e : ends) {
    for (const bool byClose : {false, true}) {
      SCOPED_TRACE(std::string(e.Name) + (byClose ? ", window closed" : ", model replaced"));
      Form->Show();
      Fake.Set("startError", 0);
      Fake.Set("iterationError", 0);
      Fake.Set("rp", 0.1);
      if (e.Setting && std::string(e.Setting) == "startError") Fake.Set("startError", e.Value);
      Form->ButtonStartClick(nullptr);
      if (e.GoodCycles > 0) {
        Steps(e.GoodCycles);
        Form->ButtonStepClick(nullptr);
      }
      if (e.Setting && std::string(e.Setting) != "startError") {
        Fake.Set(e.Setting, e.Value);
        Steps(1);
        Form->ButtonStepClick(nullptr);
      }
      const double closes = Fake.Get("closes");
      Dialogs.Clear();
      Dialogs.Answer(mrNo);
      if (byClose) Form->Close();
      else EXPECT_TRUE(Form->KeepRefinedValues());
      EXPECT_EQ(Dialogs.Saw(question), e.Asks) << (Dialogs.Count() ? Dialogs.Last().Text : "");
      // Finish after the end closes no run in the engine: there is none.
      Form->ButtonFinishClick(nullptr);
      EXPECT_EQ(Fake.Get("closes"), closes);
      for (const std::string& text : Dialogs.Texts()) EXPECT_EQ(text.find(".dll"), std::string::npos) << text;
    }
  }
}

// The run's repaints are paced from its first step while more steps can
// follow; every way the run ends paints at once again.
TEST_F(RefineWindowTest, RepaintsArePacedOnlyWhileTheRunCanGoOn) {
  struct TCase {
    const char* End;
    std::function<void()> Do;
  };
  const TCase ends[] = {
      {"finish", [&] { Form->ButtonFinishClick(nullptr); }},
      {"close", [&] { Form->Close(); }},
      {"converge",
       [&] {
         Fake.Set("convergeAt", 2);
         Form->ButtonStepClick(nullptr);
       }},
      {"fail",
       [&] {
         Fake.Set("iterationError", 7);
         Form->ButtonStepClick(nullptr);
       }},
      {"start again", [&] { Form->ButtonStartClick(nullptr); }},
  };
  for (const TCase& c : ends) {
    SCOPED_TRACE(c.End);
    Fake.Set("convergeAt", 0);
    Fake.Set("iterationError", 0);
    Form->Show();
    Form->ButtonStartClick(nullptr);
    EXPECT_FALSE(Form->PacesRepaints());
    Steps(1);
    Form->ButtonStepClick(nullptr);
    ASSERT_EQ(Form->Status(), TRunButtons::Stepped);
    EXPECT_TRUE(Form->PacesRepaints());
    EXPECT_GT(Application->PaintInterval(), 0);
    EXPECT_LE(Application->PaintInterval(), 1000 / 30 + 1);  // never slower than 30 frames a second
    c.Do();
    EXPECT_FALSE(Form->PacesRepaints());
    EXPECT_EQ(Application->PaintInterval(), 0);
  }
}

// While paced, the plot takes a cycle's pattern at most once an interval;
// one held back is taken when its time is up, and the run's end shows the
// last cycle's.
TEST_F(RefineWindowTest, APacedRunReplotsAtMostOnceAnIntervalAndEndsOnTheLastCycle) {
  struct TLongPace {
    int Saved = TRefineForm::RunPaintInterval;
    TLongPace() { TRefineForm::RunPaintInterval = 600000; }  // no step here takes that long
    ~TLongPace() { TRefineForm::RunPaintInterval = Saved; }
  } pace;
  auto shownStart = [&] { return RefinePlotWindow->PointSeries1->XValues()->GetValue(0); };
  Form->CheckBoxPlot->SetChecked(true);
  Form->ButtonStartClick(nullptr);
  Steps(1);
  Fake.Set("start", 20);
  Form->ButtonStepClick(nullptr);  // the first of the run: at once
  ASSERT_TRUE(RefinePlotWindow);
  EXPECT_EQ(shownStart(), 20);
  Fake.Set("start", 30);
  Form->ButtonStepClick(nullptr);
  EXPECT_EQ(shownStart(), 20);  // held
  guitest::FireTimers();
  EXPECT_EQ(shownStart(), 30);
  Fake.Set("start", 40);
  Form->ButtonStepClick(nullptr);
  Form->ButtonStepClick(nullptr);
  EXPECT_EQ(shownStart(), 30);
  Form->ButtonFinishClick(nullptr);
  EXPECT_EQ(shownStart(), 40);
  EXPECT_EQ(RefinePlotData->X()[0], 40);
}

TEST_F(RefineWindowTest, AStepCountOfZeroRunsNothing) {
  Form->ButtonStartClick(nullptr);
  Steps(0);
  Form->ButtonStepClick(nullptr);
  EXPECT_EQ(Fake.Get("iterations"), 0);
  EXPECT_EQ(Form->Status(), TRunButtons::Started);
}

TEST_F(RefineWindowTest, FinishWithoutStepAbortsTheRunAndNeverReadsTheUpdatedModel) {
  WriteFileAtomic(InputFileName, "the user's input\n");
  Form->ButtonStartClick(nullptr);
  Model->Title = "Changed in memory";
  Form->ButtonFinishClick(nullptr);
  EXPECT_EQ(Fake.Get("quickcloses"), 1);
  EXPECT_EQ(Fake.Get("closes"), 0);
  EXPECT_EQ(Model->Title, "Changed in memory");
  EXPECT_EQ(TTempDir::Read(InputFileName), "the user's input\n");
  EXPECT_EQ(Form->Status(), TRunButtons::Ready);
  EXPECT_TRUE(Form->Finished());
}

TEST_F(RefineWindowTest, FinishWithUpdateReadsTheUpdatedModelAndRewritesTheInputFile) {
  Form->ButtonStartClick(nullptr);
  Steps(1);
  Form->ButtonStepClick(nullptr);
  // The fake engine's updated model is the work input it was started on.
  Model->Title = "Changed in memory";
  RefinePlotData = new TPlotData();
  Form->ButtonFinishClick(nullptr);
  EXPECT_EQ(Fake.Get("closes"), 1);
  EXPECT_EQ(Fake.Get("lastUpdate"), 1);
  EXPECT_TRUE(FileExists(Refinement->BaseName + ".upd"));
  EXPECT_EQ(Model->Title, "Window test");
  EXPECT_EQ(TTempDir::Read(InputFileName), Model->InputFileText());
  EXPECT_EQ(RefinePlotData->HistogramRef(), Model->Histogram(THistogramNo(1)));
  EXPECT_EQ(Form->Status(), TRunButtons::Ready);
}

TEST_F(RefineWindowTest, FinishWithoutUpdateLeavesModelAndInputFileAlone) {
  WriteFileAtomic(InputFileName, "the user's input\n");
  Form->ButtonStartClick(nullptr);
  Steps(1);
  Form->ButtonStepClick(nullptr);
  Form->CheckBoxAutoUpdate->SetChecked(false);
  Model->Title = "Changed in memory";
  Form->ButtonFinishClick(nullptr);
  EXPECT_EQ(Fake.Get("lastUpdate"), 0);
  EXPECT_EQ(Model->Title, "Changed in memory");
  EXPECT_EQ(TTempDir::Read(InputFileName), "the user's input\n");
}

TEST_F(RefineWindowTest, AnUpdatedModelThatIsMissingOrStaleNeverReplacesTheInputFile) {
  WriteFileAtomic(InputFileName, "the user's input\n");
  Form->ButtonStartClick(nullptr);
  Steps(1);
  Form->ButtonStepClick(nullptr);
  // The engine fails to close: an updated model left by an earlier run is not read.
  WriteFileAtomic(Refinement->BaseName + ".upd", "stale\n");
  Fake.Set("closeError", 5);
  Model->Title = "Changed in memory";
  Form->ButtonFinishClick(nullptr);
  EXPECT_GE(Dialogs.Count(), 1u);
  EXPECT_EQ(Model->Title, "Changed in memory");
  EXPECT_EQ(TTempDir::Read(InputFileName), "the user's input\n");
  DeleteFile(Refinement->BaseName + ".upd");

  // A folder where the updated model should be is no model either.
  Fake.Set("closeError", 0);
  Form->ButtonStartClick(nullptr);
  Form->ButtonStepClick(nullptr);
  ForceDirectories(Refinement->BaseName + ".upd");
  Form->ButtonFinishClick(nullptr);
  EXPECT_EQ(Model->Title, "Changed in memory");
  EXPECT_EQ(TTempDir::Read(InputFileName), "the user's input\n");
  RemoveDir(Refinement->BaseName + ".upd");
}

// Each state of the buttons: the input and data boxes with their buttons,
// Start, Step, Finish, and Stop shown in Step's place.
TEST_F(RefineWindowTest, EachButtonStateSetsItsButtons) {
  enum TBoxes { Off, On, Kept };
  const struct {
    TRunButtons State;
    TBoxes Boxes;
    bool Start, Step, Finish, Stop;
  } states[] = {
      {TRunButtons::Ready, On, true, false, false, false},
      {TRunButtons::Started, Off, true, true, true, false},
      {TRunButtons::CycleRunning, Off, false, false, false, true},
      {TRunButtons::Stepped, Kept, true, true, true, false},
      {TRunButtons::Waiting, On, false, false, false, false},
      {TRunButtons::Busy, Off, false, false, false, false},
      {TRunButtons::Ended, On, true, false, true, false},
  };
  const std::vector<TControl*> boxes = {Form->EditInput, Form->ButtonInput, Form->ButtonInputDrop, Form->EditData,
                                        Form->ButtonData};
  for (const auto& s : states)
    for (const bool before : {false, true}) {
      SCOPED_TRACE(static_cast<int>(s.State));
      for (TControl* c : boxes) c->SetEnabled(before);
      ASSERT_TRUE(Form->UpdateStatus(s.State));
      EXPECT_EQ(Form->Status(), s.State);
      for (TControl* c : boxes) EXPECT_EQ(c->Enabled(), s.Boxes == Kept ? before : s.Boxes == On) << c->Name();
      EXPECT_EQ(Form->ButtonStart->Enabled(), s.Start);
      EXPECT_EQ(Form->ButtonStep->Enabled(), s.Step);
      EXPECT_EQ(Form->ButtonFinish->Enabled(), s.Finish);
      EXPECT_EQ(Form->ButtonStop->Visible(), s.Stop);
      EXPECT_EQ(Form->ButtonStep->Visible(), !s.Stop);
    }
}

TEST_F(RefineWindowTest, UpdateBoxFollowsTheModelsUpdateFlag) {
  Model->ControlFlag5 = 0;
  Form->CheckBoxAutoUpdate->SetChecked(true);
  ASSERT_TRUE(Form->UpdateStatus(TRunButtons::Ready));
  EXPECT_FALSE(Form->CheckBoxAutoUpdate->Enabled());
  EXPECT_FALSE(Form->CheckBoxAutoUpdate->Checked());
  Model->ControlFlag5 = 1;
  ASSERT_TRUE(Form->UpdateStatus(TRunButtons::Ready));
  EXPECT_TRUE(Form->CheckBoxAutoUpdate->Enabled());
}

TEST_F(RefineWindowTest, AFailedStartLeavesTheReadyState) {
  Fake.Set("startError", 3);
  Form->ButtonStartClick(nullptr);
  EXPECT_EQ(Refinement->State(), 1);
  EXPECT_EQ(Form->Status(), TRunButtons::Ready);
  EXPECT_GE(Dialogs.Count(), 1u);
}

TEST_F(RefineWindowTest, ClosingDuringACycleWaitsForItAndThenAbortsTheRun) {
  Form->ButtonStartClick(nullptr);
  Steps(5);
  double quickClosesInCycle = -1;
  Form->DuringCycle = [&] {
    if (Fake.Get("iterations") == 1) {
      Form->Close();
      quickClosesInCycle = Fake.Get("quickcloses");
      EXPECT_TRUE(Form->Visible());
    }
  };
  Dialogs.Answer(mrNo);  // to "Keep the refined values ...?" once the cycle ended
  Form->ButtonStepClick(nullptr);
  EXPECT_TRUE(Dialogs.Saw("Keep the refined values of the open refinement ("));
  EXPECT_EQ(quickClosesInCycle, 0);
  EXPECT_EQ(Fake.Get("iterations"), 2);
  EXPECT_FALSE(Form->Visible());
  EXPECT_EQ(Fake.Get("quickcloses"), 1);
  EXPECT_EQ(RunMode, rmIdle);
}

TEST_F(RefineWindowTest, KeysActOnlyWhileTheirButtonsCan) {
  uint16_t key = VK_F3;
  Form->FormKeyUp(Form.get(), key, {});
  EXPECT_EQ(Fake.Get("iterations"), 0);
  key = VK_F2;
  Form->FormKeyUp(Form.get(), key, {});
  EXPECT_EQ(Refinement->State(), 2);
  // While a cycle runs, F2 does not restart the engine under it.
  Steps(1);
  Form->DuringCycle = [&] {
    uint16_t again = VK_F2;
    Form->FormKeyUp(Form.get(), again, {});
  };
  key = VK_F3;
  Form->FormKeyUp(Form.get(), key, {});
  EXPECT_EQ(Fake.Get("starts"), 1);
  EXPECT_EQ(Fake.Get("iterations"), 1);
  key = VK_F4;
  Form->FormKeyUp(Form.get(), key, {});
  EXPECT_EQ(Fake.Get("closes"), 1);
  key = VK_ESCAPE;
  Form->FormKeyUp(Form.get(), key, {});
  EXPECT_FALSE(Form->Visible());
}

TEST_F(RefineWindowTest, ReplotShowsHistogramOneForATagBeyondTheModel) {
  Form->ButtonStartClick(nullptr);
  RefinePlotWindow = new TPlotForm(Form.get());
  RefinePlotWindow->SetTag(3);
  Form->CheckBoxPlot->SetChecked(true);
  EXPECT_EQ(RefinePlotWindow->Tag(), 1);
  EXPECT_EQ(Fake.Get("plotHistogram"), 1);
  EXPECT_TRUE(RefinePlotWindow->Visible());
  EXPECT_EQ(RefinePlotWindow->PlotData, RefinePlotData);
  EXPECT_EQ(RefinePlotData->HistogramRef(), Model->Histogram(THistogramNo(1)));
  Form->CheckBoxPlot->SetChecked(false);
  EXPECT_FALSE(RefinePlotWindow->Visible());
}

TEST_F(RefineWindowTest, WatchedValuesFollowEachCycle) {
  Form->ButtonStartClick(nullptr);
  Form->CheckBoxWatch->SetChecked(true);
  ASSERT_NE(FormWatch.Made(), nullptr);
  // Ticked after Start, before any cycle: the engine's starting values.
  ASSERT_EQ(FormWatch->RowCount(), 3);
  for (int row = 1; row <= 2; ++row) {
    EXPECT_EQ(FormWatch->CellText(0, row), Model->RefinedParameterName(row));
    EXPECT_EQ(FormWatch->CellText(1, row), DesktopNumberText("1.25")) << row;
    EXPECT_EQ(FormWatch->CellText(4, row), "") << row;
  }
  Fake.Set("parValue", 2.5);
  Fake.Set("parEsd", 0.125);
  Steps(1);
  Form->ButtonStepClick(nullptr);
  EXPECT_TRUE(FormWatch->Visible());
  ASSERT_EQ(FormWatch->RowCount(), 3);
  EXPECT_EQ(FormWatch->CellText(0, 1), Model->RefinedParameterName(1));
  const TParameter& p = *Model->Parameters.Refined[1];
  EXPECT_EQ(FormWatch->CellText(1, 2), DesktopNumberText("2.5"));
  EXPECT_EQ(FormWatch->CellText(2, 2),
            DesktopNumberText(TFormWatch::ValueText(Refinement->GetParameterError(p.Address))));
  // The value before the cycle.
  EXPECT_EQ(FormWatch->CellText(4, 2), DesktopNumberText("1.25"));
  Steps(1);
  Form->ButtonStepClick(nullptr);
  EXPECT_EQ(FormWatch->CellText(4, 2), DesktopNumberText("2.5"));
  Form->Close();
  EXPECT_FALSE(FormWatch->Visible());
}

// How much of the windows a frame covers, and the least any place of the
// work area would, tried pixel by pixel.
int64_t Covered(const TRect& r, const std::vector<TRect>& others) {
  int64_t covered = 0;
  for (const TRect& o : others) {
    const int64_t w = std::min(o.Right, r.Right) - std::max(o.Left, r.Left);
    const int64_t h = std::min(o.Bottom, r.Bottom) - std::max(o.Top, r.Top);
    if (w > 0 && h > 0) covered += w * h;
  }
  return covered;
}

int64_t LeastCovered(int width, int height, const TRect& area, const std::vector<TRect>& others) {
  int64_t least = INT64_MAX;
  for (int y = area.Top; y + height <= area.Bottom; ++y)
    for (int x = area.Left; x + width <= area.Right; ++x)
      least = std::min(least, Covered(Rect(x, y, x + width, y + height), others));
  return least;
}

// The watch and plot windows, shown the first time with no place stored,
// come up where they cover least of the other windows: beside the window
// that opened them, not over it (not over its buttons), where that covers
// nothing, and whole on the screen, whichever window opened them and however
// the watch was filled (the manual refine fills it with this window hidden).
TEST_F(RefineWindowTest, TheWatchAndPlotWindowsFirstShowBesideTheirOpener) {
  TForm other(nullptr);
  const struct {
    const char* What;
    std::function<void()> Open;
    TCustomForm* Opener;
    bool Plot;
  } cases[] = {
      // Shown again, the refinement window is the active one: the plot opens
      // beside it, the watch beside the plot.
      {"from the shown window",
       [&] {
         Form->Hide();
         Form->SetBounds(320, 0, Form->Width(), Form->Height());
         Form->Show();
         Form->ButtonStartClick(nullptr);
         Form->CheckBoxPlot->SetChecked(true);
         guitest::Click(Form->CheckBoxWatch, 5, 5);
         ASSERT_TRUE(Form->CheckBoxWatch->Checked());
       },
       Form.get(), true},
      {"filled with the window hidden",
       [&] {
         Form->ButtonStartClick(nullptr);
         Form->Hide();
         Form->UpdateWatch();
       },
       &other, false},
  };
  const TRect area = Screen->WorkAreaRect();
  auto apart = [](const TRect& a, const TRect& b) {
    return a.Right <= b.Left || b.Right <= a.Left || a.Bottom <= b.Top || b.Bottom <= a.Top;
  };
  auto inside = [&](const TRect& r) {
    return r.Left >= area.Left && r.Top >= area.Top && r.Right <= area.Right && r.Bottom <= area.Bottom;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TRegistry reg;
    for (const char* key : {"WatchForm", "PlotForm"})
      reg.DeleteKey(std::string("\\Software\\Zelvora\\Configuration\\") + key);
    reg.CloseKey();
    delete FormWatch.Made();
    delete RefinePlotWindow;
    other.SetBounds(0, 0, 300, 200);
    other.Show();
    guitest::ProcessEvents();
    c.Open();
    ASSERT_NE(FormWatch.Made(), nullptr);
    const TRect opener = c.Opener->FrameRect();
    EXPECT_TRUE(inside(FormWatch->FrameRect()));
    if (c.Plot) {
      ASSERT_NE(RefinePlotWindow, nullptr);
      EXPECT_TRUE(apart(RefinePlotWindow->FrameRect(), opener));
      EXPECT_TRUE(inside(RefinePlotWindow->FrameRect()));
      // The watch, opened after the plot, covers as little of the others as
      // any place on the screen would (here no place covers nothing).
      const std::vector<TRect> others{opener, other.FrameRect(), RefinePlotWindow->FrameRect()};
      const TRect watch = FormWatch->FrameRect();
      EXPECT_EQ(Covered(watch, others), LeastCovered(watch.Width(), watch.Height(), area, others));
    } else {
      EXPECT_TRUE(apart(FormWatch->FrameRect(), opener));
    }
    Form->Close();
  }
}

TEST_F(RefineWindowTest, ToolWindowsToggleFromTheDockMenu) {
  Form->TBPopupMenu1Popup(nullptr);
  EXPECT_TRUE(Form->TBItem2->Checked());
  Form->TBItem2->Click();
  EXPECT_FALSE(Form->TBToolWindowData->Visible());
  Form->TBPopupMenu1Popup(nullptr);
  EXPECT_FALSE(Form->TBItem2->Checked());
  EXPECT_TRUE(Form->TBItem4->Checked());
}

TEST_F(RefineWindowTest, RightClickOnADockedToolWindowsFrameOpensTheDockMenu) {
  // Down to "Data box" and choose it.
  guitest::PostKey(Form.get(), VK_DOWN);
  guitest::PostKey(Form.get(), VK_DOWN);
  guitest::PostKey(Form.get(), VK_RETURN);
  guitest::MouseDown(Form->TBToolWindowInput, mbRight, 3, 10);
  guitest::MouseUp(Form->TBToolWindowInput, mbRight, 3, 10);
  guitest::ProcessEvents();
  EXPECT_FALSE(Form->TBToolWindowData->Visible());
}

// The stand-in engine refines the bundled example for a few cycles.
TEST(RefineWindowEndToEnd, StandInEngineLowersRwpAndThePlotHoldsEveryDataPoint) {
  TTempDir dir;
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  const std::string examples = std::string(source ? source : "../..") + "/examples/";
  for (const char* name : {"xray-cw.inp", "xray-cw.dat"})
    ASSERT_TRUE(CopyFile(examples + name, dir.File(name), false)) << name;
  TDialogResponder dialogs;
  Model = new TRietveld();
  InputFileName = dir.File("xray-cw.inp");
  DataFileName = dir.File("xray-cw.dat");
  ASSERT_TRUE(Model->ReadInputFile(InputFileName));
  // Moved away from the values the data were made with, so there is something to refine.
  Model->Phase(TPhaseNo(1))->A = Model->Phase(TPhaseNo(1))->B = Model->Phase(TPhaseNo(1))->C = 3.803f;
  Model->Phase(TPhaseNo(1))->Scale *= 1.2f;
  TempRefine = true;
  StepOnStart = false;
  RunOptions = {};
  RunOptions.RDPlot = true;
  {
    TRefineForm form(nullptr);
    form.Show();
    form.ButtonStartClick(nullptr);
    ASSERT_EQ(Refinement->State(), 2) << (dialogs.Count() ? dialogs.Last().Text : "");
    std::vector<double> rwp;
    form.SpinEditStep->SetValue(1);
    for (int i = 0; i < 3; ++i) {
      form.ButtonStepClick(nullptr);
      rwp.push_back(ReadTypedNumber(form.FactorCell(2, 0), TNumberRule::Double(), TNumberText::Shown).Value);
    }
    EXPECT_LT(rwp.back(), rwp.front());
    TPlotData data;
    data.ReadDataFile(DataFileName, 1, fkStandardData);
    ASSERT_NE(RefinePlotWindow, nullptr);
    EXPECT_EQ(RefinePlotWindow->PointSeries1->Count(), data.PointCount());
    EXPECT_EQ(RefinePlotWindow->Series1->Count(), data.PointCount());
    EXPECT_EQ(RefinePlotWindow->Series2->Count(), data.PointCount());
    EXPECT_GT(RefinePlotWindow->HKLMarkers->Count(), 0);
    form.ButtonFinishClick(nullptr);
    EXPECT_EQ(Refinement->State(), 1);
  }
  delete RefinePlotData;
  RefinePlotData = nullptr;
  delete Refinement;
  Refinement = nullptr;
  delete Model;
  Model = nullptr;
  InputFileName.clear();
  DataFileName.clear();
}

}  // namespace

namespace {

TEST_F(RefineWindowTest, DataButtonSetsTheDataFormatByTheFilesKind) {
  // A file of no data kind is not taken (it is named in a message): the data
  // file and the format stay.
  struct Case {
    const char* File;
    int Before, After;
    const char* Taken;
  } cases[] = {{"a.dat", 2, 2, "a.dat"}, {"a.dat", 5, 0, "a.dat"}, {"a.gs", 0, 3, "a.gs"},  {"a.xy", 5, 5, "a.xy"},
               {"a.xy", 1, 4, "a.xy"},   {"a.cpi", 0, 6, "a.cpi"}, {"a.txt", 2, 2, "a.cpi"}};
  for (const Case& c : cases) {
    Model->ReadFormat = c.Before;
    guitest::TCommonDialogResponder answers;
    answers.Do([&](TCommonDialog* d) {
      dynamic_cast<TOpenDialog*>(d)->FileName = Dir.File(c.File) + "  ";
      return true;
    });
    Form->ButtonDataClick(nullptr);
    EXPECT_EQ(Model->ReadFormat, c.After) << c.File << " from " << c.Before;
    EXPECT_EQ(DataFileName, Dir.File(c.Taken));
  }
  EXPECT_TRUE(Dialogs.Saw(Dir.File("a.txt") + " is not read as a data file"))
      << ::testing::PrintToString(Dialogs.Texts());
  // A cancelled dialog changes nothing.
  guitest::TCommonDialogResponder cancel;
  cancel.Do([](TCommonDialog*) { return false; });
  Form->ButtonDataClick(nullptr);
  EXPECT_EQ(DataFileName, Dir.File("a.cpi"));
}

TEST_F(RefineWindowTest, DataDialogStartsInTheInputFilesFolderWhenOnlyTheDataNameIsEmpty) {
  StartUpDirectory = "/start/";
  std::string initial;
  guitest::TCommonDialogResponder answers;
  answers.Do([&](TCommonDialog* d) {
    initial = dynamic_cast<TOpenDialog*>(d)->InitialDir;
    return false;
  });
  answers.Do([&](TCommonDialog* d) {
    initial = dynamic_cast<TOpenDialog*>(d)->InitialDir;
    return false;
  });
  Form->ButtonDataClick(nullptr);
  EXPECT_EQ(initial, Dir.Path());
  InputFileName.clear();
  Form->ButtonDataClick(nullptr);
  EXPECT_EQ(initial, "/start/");
  StartUpDirectory.clear();
}

TEST_F(RefineWindowTest, InputButtonLoadsTheModelFindsItsDataAndTopsTheRecentList) {
  TRietveld written;
  FillModel(written);
  written.Title = "From the dialog";
  ASSERT_TRUE(written.WriteInputFile(Dir.File("other.inp")));
  WriteFileAtomic(Dir.File("other.DAT"), "data\n");
  AssignDatafile = true;
  std::vector<std::string> recent;
  MainWindowLink().AddRecentFile = [&](const std::string& f) { recent.push_back(f); };
  RefinePlotData = new TPlotData();
  RefinePlotData->SetHistogramRef(Model->Histogram(THistogramNo(1)));
  guitest::TCommonDialogResponder answers;
  answers.Do([&](TCommonDialog* d) {
    auto* open = dynamic_cast<TOpenDialog*>(d);
    EXPECT_EQ(open->Filter.Text(), "Input Files (*.inp)|*.inp");
    EXPECT_EQ(open->FileName, InputFileName);
    open->FileName = Dir.File("other.inp");
    return true;
  });
  Form->ButtonInputClick(nullptr);
  MainWindowLink().AddRecentFile = nullptr;
  AssignDatafile = false;
  EXPECT_EQ(Model->Title, "From the dialog");
  EXPECT_EQ(InputFileName, Dir.File("other.inp"));
  EXPECT_EQ(DataFileName, Dir.File("other.DAT"));
  EXPECT_EQ(Form->EditData->Text(), DataFileName);
  EXPECT_EQ(recent, std::vector<std::string>{Dir.File("other.inp")});
  EXPECT_EQ(RefinePlotData->HistogramRef(), nullptr);
  EXPECT_EQ(Form->Status(), TRunButtons::Ready);
}

TEST_F(RefineWindowTest, APlotOfTheEngineBeforeTheFirstCycleHasNoDifferenceLine) {
  Form->ButtonStartClick(nullptr);
  Fake.Set("points", 4);
  Form->CheckBoxPlot->SetChecked(true);
  ASSERT_NE(RefinePlotWindow, nullptr);
  EXPECT_EQ(RefinePlotWindow->PointSeries1->Count(), 4);
  EXPECT_EQ(RefinePlotWindow->Series2->Count(), 0);
  EXPECT_EQ(RefinePlotWindow->ComboBoxHist->Items()->Count(), 2);
  Steps(1);
  Form->ButtonStepClick(nullptr);
  EXPECT_EQ(RefinePlotWindow->Series2->Count(), 4);
  // The histogram combo fetches the other histogram's pattern.
  RefinePlotWindow->ComboBoxHist->SetItemIndex(1);
  RefinePlotWindow->ComboBoxHistChange(nullptr);
  EXPECT_EQ(Fake.Get("plotHistogram"), 2);
  EXPECT_EQ(RefinePlotWindow->Tag(), 2);
  EXPECT_EQ(RefinePlotData->HistogramRef(), Model->Histogram(THistogramNo(2)));
  EXPECT_EQ(RefinePlotWindow->ComboBoxHist->ItemIndex(), 1);
  // A calculation histogram has no difference either.
  Model->Histogram(THistogramNo(2))->Job = jobXrayCalc;
  RefinePlotWindow->Plot();
  EXPECT_EQ(RefinePlotWindow->Series2->Count(), 0);
}

}  // namespace

namespace {

TEST_F(RefineWindowTest, StepOnStartStepsAtOnceUnlessTheStartFailed) {
  StepOnStart = true;
  Form->ButtonStartClick(nullptr);
  EXPECT_EQ(Fake.Get("iterations"), 1);
  EXPECT_EQ(Form->LabelCycle->Caption(), "1");

  // A failed start does not step; an exception inside the engine (200)
  // leaves the labels as they were.
  struct Case {
    int Error;
    const char* Hist;
  } cases[] = {{3, "2"}, {reUnstable, "stale"}};
  for (const Case& c : cases) {
    Form->LabelHist->SetCaption("stale");
    Fake.Set("startError", c.Error);
    Form->ButtonStartClick(nullptr);
    EXPECT_EQ(Fake.Get("iterations"), 1) << c.Error;
    EXPECT_EQ(Form->LabelHist->Caption(), c.Hist) << c.Error;
    EXPECT_EQ(Form->Status(), TRunButtons::Ready) << c.Error;
  }
  StepOnStart = false;
}

}  // namespace

namespace {

TEST_F(RefineWindowTest, ToolWindowsSitInTheirRowsAndTheirLayoutIsKept) {
  EXPECT_EQ(Form->TBToolWindowInput->CurrentDock(), Form->TBDockRefine);
  EXPECT_EQ(Form->TBToolWindowInput->DockRow, 0);
  EXPECT_EQ(Form->TBToolWindowData->DockRow, 1);
  EXPECT_EQ(Form->TBToolWindowRefineControl->DockRow, 2);
  EXPECT_EQ(Form->TBToolWindowStatus->DockRow, 2);
  EXPECT_FALSE(Form->TBToolWindowStatus->Resizable());
  EXPECT_FALSE(Form->TBToolWindowRefineControl->Resizable());
  // None has a close box: the dock's menu hides and shows them.
  for (TTBToolWindow* w :
       {Form->TBToolWindowInput, Form->TBToolWindowData, Form->TBToolWindowRefineControl, Form->TBToolWindowStatus}) {
    EXPECT_FALSE(w->CloseButton()) << w->Name();
    EXPECT_FALSE(w->CloseButtonWhenDocked()) << w->Name();
  }
  EXPECT_EQ(Form->ButtonStart->Parent(), Form->TBToolWindowRefineControl);
  // A hidden tool window stays hidden in the next window made.
  Form->TBItem2->Click();
  Form.reset();
  Form = std::make_unique<TTestRefineForm>(nullptr);
  EXPECT_FALSE(Form->TBToolWindowData->Visible());
  EXPECT_TRUE(Form->TBToolWindowInput->Visible());
  Form->TBItem2->Click();
  EXPECT_TRUE(Form->TBToolWindowData->Visible());
}

}  // namespace

namespace {

TEST_F(RefineWindowTest, ToolWindowsFitTheFormWithControlAndStatusSideBySide) {
  // The docked frames and drag handles count: a row too long for the form
  // would wrap the Status box below the form's bottom edge.
  EXPECT_EQ(Form->TBToolWindowStatus->ComputedRow, 2);
  EXPECT_EQ(Form->TBToolWindowRefineControl->ComputedRow, 2);
  const TRect client = Form->ClientRect();
  for (TTBToolWindow* w :
       {Form->TBToolWindowInput, Form->TBToolWindowData, Form->TBToolWindowRefineControl, Form->TBToolWindowStatus}) {
    const TPoint tl = Form->ScreenToClient(w->ClientToScreen(Point(0, 0)));
    EXPECT_GE(tl.X, client.Left) << w->Name();
    EXPECT_GE(tl.Y, client.Top) << w->Name();
    EXPECT_LE(tl.X + w->Width(), client.Right) << w->Name();
    EXPECT_LE(tl.Y + w->Height(), client.Bottom) << w->Name();
    // What each tool window holds lies inside its client area (the
    // children count from its corner).
    const TRect inner = w->ClientRect();
    for (int i = 0; i < w->ControlCount(); ++i) {
      const TRect b = w->Controls(i)->BoundsRect();
      EXPECT_GE(b.Left, 0) << w->Name() << " " << i;
      EXPECT_GE(b.Top, 0) << w->Name() << " " << i;
      EXPECT_LE(b.Right, inner.Width()) << w->Name() << " " << i;
      EXPECT_LE(b.Bottom, inner.Height()) << w->Name() << " " << i;
    }
  }
}

TEST_F(RefineWindowTest, OpensDropDownListsTheMainWindowsRecentFiles) {
  std::vector<std::string> opened;
  MainWindowLink().RecentFiles = [] { return std::vector<std::string>{"/a/one.inp", "/b/two.inp"}; };
  MainWindowLink().OpenRecentFile = [&](const std::string& f) { opened.push_back(f); };
  FirePopupEvent(Form->RecentMenu);
  FirePopupEvent(Form->RecentMenu);
  ASSERT_EQ(PopupItemCount(Form->RecentMenu), 2);
  Form->RecentMenu->Items()->Items(1)->Click();
  EXPECT_EQ(opened, std::vector<std::string>{"/b/two.inp"});
  MainWindowLink().RecentFiles = nullptr;
  MainWindowLink().OpenRecentFile = nullptr;
  FirePopupEvent(Form->RecentMenu);
  EXPECT_EQ(PopupItemCount(Form->RecentMenu), 0);
  // The list goes with the boxes while a run is open.
  Form->ButtonStartClick(nullptr);
  EXPECT_FALSE(Form->ButtonInputDrop->Enabled());
}

}  // namespace

namespace {

TEST_F(RefineWindowTest, TheProgressTimerRunsOnlyAroundACycle) {
  Form->ButtonStartClick(nullptr);
  Fake.Set("percent", 40);
  bool timerDuringCycle = false;
  Form->DuringCycle = [&] {
    timerDuringCycle = Form->Timer1->Enabled();
    guitest::FireTimer(Form->Timer1);
    EXPECT_EQ(Form->ProgressBar1->Position(), 40);
  };
  Steps(1);
  Form->ButtonStepClick(nullptr);
  EXPECT_TRUE(timerDuringCycle);
  EXPECT_FALSE(Form->Timer1->Enabled());
  EXPECT_EQ(Form->Timer1->Interval(), 1000u);
  EXPECT_EQ(Form->ProgressBar1->Position(), 100);
  Form->ButtonFinishClick(nullptr);
  EXPECT_EQ(Form->ProgressBar1->Position(), 0);
}

}  // namespace

namespace {

TEST_F(RefineWindowTest, KeysReachTheWindowFromItsControls) {
  Form->SpinEditStep->SetFocus();
  guitest::Key(Form->SpinEditStep, VK_F2);
  EXPECT_EQ(Refinement->State(), 2);
  guitest::Key(Form->SpinEditStep, VK_ESCAPE);
  EXPECT_FALSE(Form->Visible());
  EXPECT_EQ(Fake.Get("quickcloses"), 1);
}

}  // namespace

namespace {

// A run that ends by itself inside a Step shows its last cycle and says
// why it ended: converged, or (no parameter flagged) only calculated.
TEST_F(RefineWindowTest, ACycleThatEndsTheRunShowsItsFiguresAndSaysWhy) {
  struct TCase {
    const char* What;
    bool Flagged;
    int ConvergeAt;
    const char* Note;
  };
  for (const TCase& c : {TCase{"converged in the second of three", true, 2, "converged"},
                         TCase{"nothing flagged", false, 1, "nothing flagged"}}) {
    SCOPED_TRACE(c.What);
    if (!c.Flagged) Model->Parameters.Clear(TTestRemoval::Consent());
    Fake.Set("convergeAt", c.ConvergeAt);
    Fake.Set("parValue", 2.5);
    Form->CheckBoxWatch->SetChecked(true);
    Form->ButtonStartClick(nullptr);
    EXPECT_EQ(Form->LabelNote->Caption(), "");
    Fake.Set("chi2", 1.5 + c.ConvergeAt);
    Steps(3);
    Form->ButtonStepClick(nullptr);
    EXPECT_EQ(Form->Status(), TRunButtons::Ended);
    EXPECT_EQ(Form->LabelCycle->Caption(), std::to_string(c.ConvergeAt));
    EXPECT_EQ(Form->LabelNote->Caption(), c.Note);
    // Said in full inside the status box.
    EXPECT_LE(Form->LabelNote->Left() + Form->LabelNote->Width(), Form->TBToolWindowStatus->ClientWidth());
    for (int h = 1; h <= 2; ++h) {
      // The number alone, without the padding of its width.
      EXPECT_EQ(Form->FactorCell(2, h - 1), DesktopNumberText(Format("%.3f", {20.0 + h})));
      EXPECT_EQ(Form->FactorCell(3, h - 1), DesktopNumberText(Format("%.3f", {1.5 + c.ConvergeAt})));
    }
    if (c.Flagged) {
      ASSERT_NE(FormWatch.Made(), nullptr);
      EXPECT_EQ(FormWatch->CellText(1, 2), DesktopNumberText("2.5"));
    }
    Form->ButtonFinishClick(nullptr);
    Fake.Set("convergeAt", 0);
    Fake.Set("iterations", 0);
  }
}

// Reopened (or brought to the front) with no run open, the window shows a
// run's figures only while the model is the one that run made: another
// file, the file read again, or an edit since (saved or not) clears them.
TEST_F(RefineWindowTest, ReopenedTheStatusShowsOnlyFiguresOfTheModelAsItIs) {
  struct TCase {
    const char* What;
    std::function<void()> Change;
    bool Kept;
  };
  const std::vector<TCase> cases = {
      {"nothing changed", [] {}, true},
      {"another file", [this] { InputFileName = Dir.File("other.inp"); }, false},
      {"a model window's edit", [] { ModelChangedForTests = true; }, false},
      {"an edit, saved since",
       [] {
         ModelChangedForTests = true;
         ModelChangedForTests = false;
       },
       false},
      {"the file read again",
       [this] { ASSERT_TRUE(Model->WriteInputFile(InputFileName) && Model->ReadInputFile(InputFileName)); }, false},
  };
  for (const TCase& c : cases) {
    for (bool reopened : {true, false}) {
      SCOPED_TRACE(std::string(c.What) + (reopened ? ", reopened" : ", brought to the front"));
      InputFileName = Dir.File("run.inp");
      ModelChangedForTests = false;
      Fake.Set("convergeAt", 2);
      Fake.Set("iterations", 0);
      Form->ButtonStartClick(nullptr);
      Steps(3);
      Form->ButtonStepClick(nullptr);
      ASSERT_EQ(Form->LabelNote->Caption(), "converged");
      Form->ButtonFinishClick(nullptr);
      if (reopened) Form->Close();
      c.Change();
      if (reopened) Form->Show();
      else Form->OnActivate(Form.get());
      EXPECT_EQ(Form->LabelCycle->Caption(), c.Kept ? "2" : "0");
      EXPECT_EQ(Form->LabelHist->Caption(), c.Kept ? "2" : "0");
      EXPECT_EQ(Form->LabelNote->Caption(), c.Kept ? "converged" : "");
      for (int col = 1; col <= 3; ++col) EXPECT_EQ(Form->FactorCell(col, 0).empty(), !c.Kept) << col;
    }
  }
}

// A model imported from another program's file is refined into an input
// file of its own: the imported file is never written. Its name with .inp
// is taken when free; else the user is asked.
TEST_F(RefineWindowTest, FinishWritesAnImportedModelToAnInputFileNeverToTheImport) {
  Model->ControlFlag5 = 1;
  const std::string exp = Dir.Write("phase.exp", "     VERSION  the other program's file\n");
  auto finish = [&](const std::string& imported) {
    InputFileName = imported;
    Form->CheckForm();
    Form->ButtonStartClick(nullptr);
    Steps(1);
    Form->ButtonStepClick(nullptr);
    ASSERT_TRUE(Form->CheckBoxAutoUpdate->Checked());
    Form->ButtonFinishClick(nullptr);
  };
  std::vector<std::string> recent;
  MainWindowLink().AddRecentFile = [&](const std::string& f) { recent.push_back(f); };

  {
    guitest::TCommonDialogResponder files;
    finish(exp);
    EXPECT_EQ(files.Count(), 0);
  }
  EXPECT_EQ(TTempDir::Read(exp), "     VERSION  the other program's file\n");
  EXPECT_EQ(InputFileName, Dir.File("phase.inp"));
  EXPECT_EQ(Form->EditInput->Text(), Dir.File("phase.inp"));
  EXPECT_EQ(TTempDir::Read(Dir.File("phase.inp")), Model->InputFileText());
  EXPECT_EQ(recent, std::vector<std::string>{Dir.File("phase.inp")});

  // The .inp name is taken: the user names the file, which is an input file
  // whatever else its name ends with; a cancelled dialog writes nothing.
  struct TCase {
    const char* What;
    const char* Answer;  // nullptr cancels
    const char* Written;
  };
  const TCase cases[] = {
      {"named", "mine", "mine.inp"}, {"another kind", "mine.pcr", "mine.pcr.inp"}, {"cancelled", nullptr, nullptr}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFileAtomic(Dir.File("phase.inp"), "taken\n");
    Dialogs.Clear();
    ModelChangedForTests = false;
    // A change the run refines along: the refined model differs from the file.
    Model->Title = std::string("Refined, ") + c.What;
    std::string offered;
    {
      guitest::TCommonDialogResponder files;
      files.Do([&](TCommonDialog* d) {
        auto* save = dynamic_cast<TSaveDialog*>(d);
        offered = save->FileName;
        if (!c.Answer) return false;
        save->FileName = Dir.File(c.Answer);
        return true;
      });
      finish(exp);
      EXPECT_EQ(files.Count(), 1);
    }
    EXPECT_EQ(offered, Dir.File("phase.inp"));
    EXPECT_EQ(TTempDir::Read(exp), "     VERSION  the other program's file\n");
    EXPECT_EQ(TTempDir::Read(Dir.File("phase.inp")), "taken\n");
    EXPECT_FALSE(FileExists(Dir.File("mine.pcr")));
    if (c.Written) {
      EXPECT_EQ(InputFileName, Dir.File(c.Written));
      EXPECT_EQ(TTempDir::Read(Dir.File(c.Written)), Model->InputFileText());
      EXPECT_FALSE(ModelChanged);
      DeleteFile(Dir.File(c.Written));
    } else {
      // The refined model is kept, and tells that no file holds it.
      EXPECT_EQ(InputFileName, exp);
      EXPECT_TRUE(ModelChanged);
    }
    EXPECT_EQ(Dialogs.Count(), 0u);
  }
  MainWindowLink().AddRecentFile = nullptr;
  ModelChangedForTests = false;
}

}  // namespace
