// The refinement window as the program wires it to the main window: a close
// during a Step, the model replaced by every command that replaces it, the
// data box and the data file a run cannot open.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/editors/constraintswindow.h"
#include "app/editors/generalwindow.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/newinputwizard.h"
#include "app/editors/parameterswindow.h"
#include "app/editors/peakwidthwindow.h"
#include "app/editors/periodictable.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/samplewindow.h"
#include "app/editors/xyztransform.h"
#include "app/analysis/rdfwindow.h"
#include "app/main/aboutbox.h"
#include "app/main/preferences.h"
#include "app/refine/patternplot.h"
#include "app/refine/refinewindow.h"
#include "app/refine/scalesdialog.h"
#include "app/refine/watchwindow.h"
#include "app/text/macroplot.h"
#include "app/text/macrowindow.h"
#include "mainwindowtest.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/application/queuedcall.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

using namespace mainwindowtest;

namespace {

// Runs the action from the event loop as soon as the condition holds there
// (tried each time queued calls run, a bounded number of times).
void WhenThen(std::function<bool()> condition, std::function<void()> action, int tries = 100000) {
  QueueCall([=] {
    if (condition())
      action();
    else if (tries > 0)
      WhenThen(condition, action, tries - 1);
  });
}

class RefineRoadsTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (const char* name : {"xray-cw.inp", "xray-cw.dat", "two-phase.inp", "two-phase.dat"})
      ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
    TempRefine = true;
    StepOnStart = false;
    Start();
  }
  void TearDown() override {
    if (Form && !Closed) Close();
    Free(FormSample, RefineForm, AboutBox, OptionsDlg, FormWatch, FormMacro, HistogramForm, FormPeak, PhaseForm,
         FormTrans, GeneralForm, ConstraintForm, FormNewInput, FormGraph, FormParameters, FormRDF, FormSetScales,
         FormPeriodicTable);
    MainWindowTest::TearDown();
  }
  // The main window and the windows of the start-up list, as the program
  // makes them.
  void Start() {
    Create();
    Application->SetMainForm(Form.get());
    CreateStartUpWindows();
    Form->LinkMacroWindow();
    TDialogResponder quiet;
    Form->Show();
  }
  template <class... T>
  static void Free(T*&... windows) {
    ((delete windows, windows = nullptr), ...);
  }

  TTempDir Dir;
  TDialogResponder Dialogs;
};

// The title bar's close box while a Step of many cycles runs: the cycle that
// runs ends, no other starts, the run is closed as any close closes it, with
// no engine error, and the watch window goes with the window.
TEST_F(RefineRoadsTest, ClosingTheWindowDuringAStepEndsTheRunAsStopDoesAndTakesTheWatch) {
  AssignDatafile = true;
  Form->ProcessFile(Dir.File("xray-cw.inp"));
  ASSERT_TRUE(Model && Model->Loaded);
  // A criterion of 0 is never met: the steps go on until stopped.
  Model->EPS = 0;
  RunOptions.RDWatch = true;
  Form->actRefine->Execute();
  RefineForm->ButtonStartClick(nullptr);
  ASSERT_EQ(Refinement->State(), 2) << (Dialogs.Count() ? Dialogs.Last().Text : "");
  RefineForm->SpinEditStep->SetValue(99);
  WhenThen([] { return Refinement->CycleCount() >= 1; }, [] { guitest::CloseFromTitleBar(RefineForm); });
  RefineForm->ButtonStepClick(nullptr);
  EXPECT_EQ(Dialogs.Count(), 0u) << Dialogs.Last().Text;
  EXPECT_EQ(Refinement->CycleCount(), 1);
  EXPECT_EQ(Refinement->State(), 1);
  EXPECT_FALSE(RefineForm->Visible());
  ASSERT_NE(FormWatch, nullptr);
  EXPECT_FALSE(FormWatch->Visible());
  EXPECT_EQ(RunMode, rmIdle);
  // Shown again, the window starts and steps a new run.
  Form->actRefine->Execute();
  RefineForm->ButtonStartClick(nullptr);
  RefineForm->SpinEditStep->SetValue(2);
  RefineForm->ButtonStepClick(nullptr);
  EXPECT_EQ(Refinement->CycleCount(), 2);
  EXPECT_EQ(Dialogs.Count(), 0u) << Dialogs.Last().Text;
  RefineForm->Close();
}

}  // namespace
