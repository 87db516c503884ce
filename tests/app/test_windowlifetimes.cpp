// Windows that outlive what they show: the program closed while the
// refinement window steps a run or while the model windows hold typed
// values, and the series and tools of every chart the windows show freed
// (as the chart editor frees them) while the windows hold them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/editors/generalwindow.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/samplewindow.h"
#include "app/refine/patternplot.h"
#include "app/refine/refinewindow.h"
#include "app/refine/watchwindow.h"
#include "chart/core/chart.h"
#include "chart/editor/chart_editor.h"
#include "chart/editor/editor_components.h"
#include "chart/editor/pages/series_list_box.h"
#include "chart/editor/registration.h"
#include "chart/extra/registration.h"
#include "chart/series/functions.h"
#include "chart/series/line_series.h"
#include "chart/series/tools.h"
#include "mainwindowtest.h"
#include "model/rietclass.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"
#include "programtest.h"
#include "refinement/refine.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "toolbar/items.h"

using namespace mainwindowtest;

namespace {

class WindowLifetimesTest : public StartedProgramTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (const char* name : {"xray-cw.inp", "xray-cw.dat", "two-phase.inp", "two-phase.dat"})
      ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
    TempRefine = true;
    StepOnStart = false;
  }
  // The program as its main block makes it; its close hides the main window
  // but leaves the application running for the tests after this one.
  void StartProgram() {
    Start();
    Application->SetMainForm(nullptr);
  }
  // The program's windows freed as the application frees them, and a new
  // program started.
  void Restart() {
    if (Form && !Closed) Close();
    TStartUpWindows::FreeAll();
    Form.reset();
    delete Refinement;
    Refinement = nullptr;
    Closed = false;
    ResetProgramState();
    TempRefine = true;
    StepOnStart = false;
    StartProgram();
  }
  void ClickMenu(const std::vector<std::string>& path) {
    TTBCustomItem* item = MenuItem(Form->TBToolbarMenu, path);
    ASSERT_NE(item, nullptr) << path.back();
    ASSERT_TRUE(item->Enabled()) << path.back();
    item->Click();
  }

  TTempDir Dir;
};

// The program closed while the refinement window steps a run of many
// cycles, with its plot and watch shown: the close waits for the cycle that
// runs, no other starts, the refined values are asked about, and on No the
// program frees the run and the model; the input file is left as it was.
TEST_F(WindowLifetimesTest, TheProgramsCloseDuringAStepWaitsForTheCycleThenFreesTheRun) {
  struct TWay {
    const char* Name;
    std::function<void()> Close;
  };
  const TWay ways[] = {
      {"the main window's close box", [this] { guitest::CloseFromTitleBar(Form.get()); }},
      {"File > Exit",
       [this] {
         ClickMenu({"&File", "E&xit"});
       }},
  };
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    Restart();
    TDialogResponder dialogs;
    AssignDatafile = true;
    const std::string input = Dir.File("xray-cw.inp");
    Form->ProcessFile(input);
    ASSERT_TRUE(Model && Model->Loaded);
    // A criterion of 0 is never met: the steps go on until stopped. The file
    // holds it, so that the model has no changes to ask about.
    Model->EPS = 0;
    Form->actSave->Execute();
    ASSERT_FALSE(ModelChanged);
    const std::string before = TTempDir::Read(input);
    RunOptions.RDPlot = true;
    RunOptions.RDWatch = true;
    Form->actRefine->Execute();
    RefineForm->ButtonStartClick(nullptr);
    ASSERT_EQ(Refinement->State(), 2) << (dialogs.Count() ? dialogs.Last().Text : "");
    RefineForm->SpinEditStep->SetValue(99);
    bool closeAsked = false;
    WhenThen([] { return Refinement && Refinement->CycleCount() >= 1; },
             [&] {
               closeAsked = true;
               way.Close();
               // Refused while the cycle runs.
               EXPECT_TRUE(Form->Visible());
               EXPECT_NE(Model, nullptr);
             });
    dialogs.Answer(mrNo);  // to "Keep the refined values ...?" once the cycle ended
    RefineForm->ButtonStepClick(nullptr);
    ASSERT_TRUE(closeAsked);
    ASSERT_NE(Refinement, nullptr);
    EXPECT_EQ(Refinement->CycleCount(), 1);
    ASSERT_NE(RefinePlotWindow, nullptr);
    EXPECT_TRUE(RefinePlotWindow->Visible());
    // The close comes once the steps ended.
    guitest::ProcessEvents();
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(Model, nullptr);
    EXPECT_EQ(Refinement, nullptr);
    EXPECT_EQ(RefinePlotWindow, nullptr);
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Last().Text.rfind("Keep the refined values of the open refinement (1 cycle)?", 0), 0u)
        << dialogs.Last().Text;
    EXPECT_EQ(TTempDir::Read(input), before);
    Closed = true;
    // What the refinement window and the watch still offer finds no run.
    for (TButton* b : {RefineForm->ButtonStart, RefineForm->ButtonStep, RefineForm->ButtonFinish}) b->Click();
    FormWatch->Show();
    FormWatch->Hide();
    guitest::ProcessEvents();
    EXPECT_EQ(Refinement, nullptr);
    EXPECT_EQ(Model, nullptr);
  }
}

// The program closed from the main window's close box while every window
// that shows the model holds values typed into its boxes (found on the
// windows themselves). Cancel to the first question keeps the program, the
// model and every typed value; No to each question closes it with the input
// file as it was, and the windows' buttons pressed afterwards make no model
// and write no file.
TEST_F(WindowLifetimesTest, TheProgramsCloseAsksAboutTypedValuesAndLeavesNothingBehind) {
  StartProgram();
  TDialogResponder dialogs;
  guitest::TModalResponder modals;
  guitest::TCommonDialogResponder files;
  const std::string input = Dir.File("two-phase.inp"), before = TTempDir::Read(input);
  Form->ProcessFile(input);
  ASSERT_TRUE(Model && Model->Loaded);
  for (TAction* a : {Form->actGeneral, Form->actPhases, Form->actHistograms, Form->actSample, Form->actConstraints,
                     Form->actparameters, Form->actViewRDF})
    a->Execute();
  FormSample->Button4Click(nullptr);

  struct TTypedBox {
    TEdit* Box;
    std::string Text;
  };
  std::vector<TTypedBox> typed;
  std::vector<TCustomForm*> windows;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (!f->Visible() || f == Form.get()) continue;
    windows.push_back(f);
    std::function<void(TComponent*)> find = [&](TComponent* c) {
      if (auto* box = dynamic_cast<TEdit*>(c); box && !box->ReadOnly() && box->Enabled() && box->Showing()) {
        box->SetFocus();
        box->SetText("");
        guitest::TypeText(box, "0.25");
        typed.push_back({box, box->Text()});
      }
      for (int k = 0; k < c->ComponentCount(); ++k) find(c->Components(k));
    };
    find(f);
  }
  ASSERT_GE(windows.size(), 7u);
  ASSERT_GE(typed.size(), 10u);
  TRietveld* model = Model;

  dialogs.Clear();
  dialogs.Answer(mrCancel);
  guitest::CloseFromTitleBar(Form.get());
  guitest::ProcessEvents();
  ASSERT_EQ(dialogs.Texts(), std::vector<std::string>{"Keep Changes?"});
  EXPECT_TRUE(Form->Visible());
  EXPECT_EQ(Model, model);
  for (const TTypedBox& t : typed) EXPECT_EQ(t.Box->Text(), t.Text) << t.Box->Name();
  EXPECT_EQ(TTempDir::Read(input), before);

  dialogs.Clear();
  dialogs.OnRequest = [](const TDialogRequest&) {
    TDialogAnswer no;
    no.Result = mrNo;
    return no;
  };
  guitest::CloseFromTitleBar(Form.get());
  guitest::ProcessEvents();
  EXPECT_TRUE(dialogs.Saw("Keep Changes?"));
  EXPECT_FALSE(Form->Visible());
  EXPECT_EQ(Model, nullptr);
  Closed = true;
  EXPECT_EQ(TTempDir::Read(input), before);
  // What the windows still offer.
  for (TCustomForm* w : windows) {
    std::vector<TButton*> buttons;
    std::function<void(TComponent*)> find = [&](TComponent* c) {
      if (auto* b = dynamic_cast<TButton*>(c)) buttons.push_back(b);
      for (int k = 0; k < c->ComponentCount(); ++k) find(c->Components(k));
    };
    find(w);
    for (TButton* b : buttons) b->Click();
  }
  guitest::ProcessEvents();
  EXPECT_EQ(Model, nullptr);
  EXPECT_EQ(TTempDir::Read(input), before);
}

// Every chart the program's windows show (found on the windows themselves),
// with a tool of every kind the chart editor offers tied to each of its
// series and a function series fed by each: the chart editor the window
// opens deletes every series with its data page showing it, then the tools
// go; the windows draw again, take the mouse and run their commands, and
// nothing reaches a series or tool that is gone.
TEST_F(WindowLifetimesTest, ChartsDrawOnAfterTheirSeriesAndToolsAreFreed) {
  // Every tool kind the program's chart editor offers.
  RegisterChartEditorUnits();
  RegisterExtraToolTypes();
  struct TUnregister {
    ~TUnregister() { UnregisterExtraToolTypes(); }
  } unregister;
  ASSERT_GT(ToolTypeRegistry()->Count(), 20);
  StartProgram();
  TDialogResponder dialogs;
  guitest::TModalResponder modals;
  guitest::TCommonDialogResponder files;
  AssignDatafile = true;
  Form->ProcessFile(Dir.File("two-phase.inp"));
  ASSERT_TRUE(Model && Model->Loaded);
  // The windows that draw: the run's plot and watch, the data plot, the
  // radial distribution, the peak widths and the macro plot.
  RunOptions.RDPlot = true;
  RunOptions.RDWatch = true;
  Form->actRefine->Execute();
  RefineForm->ButtonStartClick(nullptr);
  RefineForm->SpinEditStep->SetValue(1);
  RefineForm->ButtonStepClick(nullptr);
  ASSERT_NE(RefinePlotWindow, nullptr);
  Form->ProcessFile(Dir.File("two-phase.dat"));
  Form->actViewRDF->Execute();
  Form->actSample->Execute();
  FormSample->Button4Click(nullptr);
  Form->SBasicMacro()->RunScript(Dir.Write("plot.rib", "R = PLOT(1, 2, 3)\nR = PLOT(2, 3, 3)\n"));

  // Each chart with the chart editor its window opens on it.
  struct TShown {
    TCustomAxisPanel* Chart;
    TChartEditor* Editor;
  };
  std::vector<TShown> charts;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (!f->Visible() || f == Form.get()) continue;
    std::vector<TCustomAxisPanel*> found;
    std::vector<TChartEditor*> editors;
    std::function<void(TComponent*)> find = [&](TComponent* c) {
      if (auto* chart = dynamic_cast<TCustomAxisPanel*>(c)) found.push_back(chart);
      if (auto* editor = dynamic_cast<TChartEditor*>(c)) editors.push_back(editor);
      for (int k = 0; k < c->ComponentCount(); ++k) find(c->Components(k));
    };
    find(f);
    for (TCustomAxisPanel* chart : found) {
      TChartEditor* editor = nullptr;
      for (TChartEditor* e : editors)
        if (e->Chart() == chart) editor = e;
      if (!editor) {
        editor = new TChartEditor(f);
        editor->SetChart(dynamic_cast<TCustomChart*>(chart));
      }
      charts.push_back({chart, editor});
    }
  }
  ASSERT_GE(charts.size(), 5u);

  auto drawAgain = [&] {
    for (const TShown& c : charts) {
      SCOPED_TRACE(c.Chart->Name());
      c.Chart->Repaint();
      guitest::MouseMove(c.Chart, c.Chart->Width() / 2, c.Chart->Height() / 2);
      guitest::Click(c.Chart, c.Chart->Width() / 3, c.Chart->Height() / 3);
    }
    // The windows' own drawing: the next cycle, the radial distribution and
    // peak shape commands, another macro plot.
    RefineForm->ButtonStepClick(nullptr);
    Form->actViewRDF->Execute();
    FormSample->Button4Click(nullptr);
    Form->SBasicMacro()->RunScript(Dir.Write("plot.rib", "R = PLOT(1, 4, 3)\n"));
    guitest::ProcessEvents();
  };
  for (const TShown& c : charts) {
    SCOPED_TRACE(c.Chart->Name() + " of " + c.Chart->Owner()->ClassName());
    std::vector<TChartSeries*> series;
    for (int i = 0; i < c.Chart->NumberOfSeries(); ++i) series.push_back(c.Chart->SeriesAt(i));
    ASSERT_FALSE(series.empty());
    TComponent* owner = c.Chart->Owner();
    for (TChartSeries* s : series) {
      for (int k = 0; k < ToolTypeRegistry()->Count(); ++k) {
        auto* tool = dynamic_cast<TGrafCustomTool*>(CreateComponentOfClass(ToolTypeRegistry()->ToolClassAt(k), owner));
        ASSERT_NE(tool, nullptr);
        tool->SetParentChart(c.Chart);
        if (auto* tied = dynamic_cast<TGrafCustomToolSeries*>(tool)) tied->SetSeries(s);
      }
      auto* average = new TLineSeries(owner);
      average->SetParentChart(c.Chart);
      average->SetFunctionType(new TAverageGrafFunction(owner));
      average->SetDataSource(s);
    }
    int deleted = 0;
    modals.Do([&](TCustomForm* f) {
      auto* editor = dynamic_cast<TChartEditForm*>(f);
      EXPECT_NE(editor, nullptr);
      if (!editor) return mrCancel;
      for (TChartSeries* s : series) {
        editor->MainPage->SetActivePage(editor->TabChart);
        editor->LBSeries->SelectSeries(s);
        EXPECT_EQ(editor->LBSeries->SelectedSeries(), s);
        // The data page shows the series as it goes.
        editor->MainPage->SetActivePage(editor->TabData);
        guitest::ProcessEvents();
        editor->MainPage->SetActivePage(editor->TabChart);
        editor->LBSeries->SelectSeries(s);
        editor->LBSeries->DeleteSeries();
        ++deleted;
        guitest::ProcessEvents();
      }
      // The pages of what is left.
      editor->MainPage->SetActivePage(editor->TabData);
      guitest::ProcessEvents();
      return mrCancel;
    });
    c.Editor->ShowEditor();
    EXPECT_EQ(deleted, static_cast<int>(series.size()));
  }
  drawAgain();
  for (const TShown& c : charts) {
    std::vector<TGrafCustomTool*> tools(c.Chart->Tools()->begin(), c.Chart->Tools()->end());
    for (TGrafCustomTool* t : tools) delete t;
  }
  drawAgain();
  for (const TShown& c : charts) EXPECT_EQ(c.Chart->Tools()->Count(), 0) << c.Chart->Name();
  if (RefineForm->Visible()) {
    RefineForm->ButtonFinishClick(nullptr);
    RefineForm->Close();
  }
}

}  // namespace
