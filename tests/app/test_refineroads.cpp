// The refinement window as the program wires it to the main window: a close
// during a Step, the model replaced by every command that replaces it, the
// data box and the data file a run cannot open.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/refine/patternplot.h"
#include "app/text/texteditor.h"
#include "grid/plusgrid.h"
#include "mainwindowtest.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/typednumber.h"
#include "platform/ui/application/messages.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/exchange/clipboard.h"
#include "programtest.h"
#include "support/dialogresponder.h"
#include "support/fakeengine.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "support/testremoval.h"
#include "toolbar/recent_files.h"

using namespace mainwindowtest;

namespace {

class RefineRoadsTest : public StartedProgramTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (const char* name : {"xray-cw.inp", "xray-cw.dat", "two-phase.inp", "two-phase.dat"})
      ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
    TempRefine = true;
    StepOnStart = false;
    Start();
  }
  // The runs go to the purpose-built engine.
  void UseFakeEngine(const TFakeEngine& fake) {
    Refinement = new TRefine();
    Refinement->LibraryName = fake.Name();
  }
  // The file opened, the refinement window shown, started and stepped.
  void StartAndStep(const std::string& input, int steps) {
    Form->ProcessFile(input);
    Form->actRefine->Execute();
    RefineForm->ButtonStartClick(nullptr);
    RefineForm->SpinEditStep->SetValue(steps);
    RefineForm->ButtonStepClick(nullptr);
  }

  TTempDir Dir;
  TDialogResponder Dialogs;
};

// The title bar's close box while a Step of many cycles runs: the cycle that
// runs ends, no other starts, the refined values are asked about, and on No
// the run is closed as any close closes it, with no engine error, and the
// watch window goes with the window.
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
  WhenThen([] { return Refinement->CycleCount() >= 1; }, [] { guitest::CloseFromTitleBar(RefineForm.Get()); });
  Dialogs.Answer(mrNo);
  RefineForm->ButtonStepClick(nullptr);
  ASSERT_EQ(Dialogs.Count(), 1u);
  EXPECT_EQ(Dialogs.Last().Text.rfind("Keep the refined values of the open refinement (1 cycle)?", 0), 0u)
      << Dialogs.Last().Text;
  Dialogs.Clear();
  EXPECT_EQ(Refinement->CycleCount(), 1);
  EXPECT_EQ(Refinement->State(), 1);
  EXPECT_FALSE(RefineForm->Visible());
  // The watch went with the window, or never came.
  EXPECT_FALSE(FormWatch.Made() && FormWatch->Visible());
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

// Every command that replaces the model, while the window shows a run of
// the model before that is still open: the refined values are asked about,
// and on No the run ends, the boxes name the new model's files, and nothing
// of the old run shows.
TEST_F(RefineRoadsTest, EveryCommandThatReplacesTheModelResetsTheWindow) {
  TFakeEngine fake;
  AssignDatafile = true;
  UseFakeEngine(fake);
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  const std::string imports = std::string(source ? source : "../..") + "/tests/model/import/";
  for (const char* name : {"fixed.pcr", "two.exp", "quartz.dwb"})
    ASSERT_TRUE(CopyFile(imports + name, Dir.File(name), false)) << name;
  guitest::TCommonDialogResponder files;
  auto chosen = [&](TAction* command) {
    return [&files, command](const std::string& file) {
      files.Do([file](TCommonDialog* d) {
        dynamic_cast<TOpenDialog*>(d)->FileName = file;
        return true;
      });
      command->Execute();
    };
  };
  struct TRoad {
    const char* Name;
    const char* File;
    std::function<void(const std::string&)> Go;
  };
  const TRoad roads[] = {
      {"File > Open of another input file", "two-phase.inp", chosen(Form->actopen)},
      {"File > Open of the same file", "xray-cw.inp", chosen(Form->actopen)},
      {"File > Open of a Fullprof file", "fixed.pcr", chosen(Form->actopen)},
      {"File > Import > Fullprof", "fixed.pcr", chosen(Form->actImportFULL)},
      {"File > Import > GSAS", "two.exp", chosen(Form->actImportGSAS)},
      {"File > Import > DWBS", "quartz.dwb", chosen(Form->actImportDWBS)},
      {"the recent-file list", "two-phase.inp", [&](const std::string& f) { Form->TBMRUList1Click(Form.get(), f); }},
      {"a macro", "two-phase.inp",
       [&](const std::string& f) {
         Form->SBasicMacro()->RunScript(Dir.Write("open.rib", "R = OPENRIETVELD(\"" + f + "\")\n"));
       }},
  };
  for (const TRoad& road : roads) {
    SCOPED_TRACE(road.Name);
    StartAndStep(Dir.File("xray-cw.inp"), 2);
    ASSERT_EQ(DataFileName, Dir.File("xray-cw.dat"));
    ASSERT_EQ(RefineForm->LabelCycle->Caption(), "2");
    ASSERT_NE(RefineForm->FactorCell(1, 0), "");
    ASSERT_EQ(RefineForm->ProgressBar1->Position(), 100);
    const double quickCloses = fake.Get("quickcloses");

    // Finish would take the refined values into the model (an imported
    // model before may have unticked the box).
    ASSERT_TRUE(RefineForm->CheckBoxAutoUpdate->Enabled());
    RefineForm->CheckBoxAutoUpdate->SetChecked(true);
    Dialogs.Clear();
    Dialogs.Answer(mrNo);
    road.Go(Dir.File(road.File));
    // The question, and a GSAS import's note of what it leaves to the user.
    std::vector<std::string> said;
    for (const std::string& text : Dialogs.Texts())
      if (text.find(" was imported. Not carried over: ") == std::string::npos) said.push_back(text);
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(Dialogs.Texts());
    EXPECT_EQ(said.front().rfind("Keep the refined values of the open refinement (2 cycles)?", 0), 0u) << said.front();
    Dialogs.Clear();
    ASSERT_EQ(InputFileName, Dir.File(road.File));
    EXPECT_EQ(RefineForm->EditInput->Text(), InputFileName);
    EXPECT_EQ(RefineForm->EditData->Text(), DataFileName);
    EXPECT_EQ(RefineForm->LabelCycle->Caption(), "0");
    EXPECT_EQ(RefineForm->LabelHist->Caption(), "0");
    for (int c = 0; c <= 3; ++c) EXPECT_EQ(RefineForm->FactorCell(c, 0), "") << c;
    EXPECT_EQ(RefineForm->ProgressBar1->Position(), 0);
    // The run of the model that went is closed: only a new Start goes on.
    EXPECT_EQ(fake.Get("quickcloses"), quickCloses + 1);
    EXPECT_TRUE(RefineForm->Finished());
    EXPECT_EQ(RefineForm->Status(), TRunButtons::Ready);
    EXPECT_TRUE(RefineForm->ButtonStart->Enabled());
    EXPECT_FALSE(RefineForm->ButtonStep->Enabled());
    EXPECT_FALSE(RefineForm->ButtonFinish->Enabled());
  }
  EXPECT_EQ(Dialogs.Count(), 0u) << Dialogs.Last().Text;
  RefineForm->Close();
}

// File > New and File > Close with the window closed after a run: shown
// again, it names the new model's files (or none) and shows no run.
TEST_F(RefineRoadsTest, ANewOrClosedModelShowsNoEarlierRunWhenTheWindowShowsAgain) {
  TFakeEngine fake;
  AssignDatafile = true;
  UseFakeEngine(fake);
  struct TRoad {
    const char* Name;
    std::function<void()> Go;
    std::string Input;
  };
  const TRoad roads[] = {
      {"File > New", [&] { NewModelSavedAs(*Form, Dir.File("xray-cw.inp")); }, Dir.File("xray-cw.inp")},
      {"File > Close", [&] { Form->actClose->Execute(); }, ""},
  };
  for (const TRoad& road : roads) {
    SCOPED_TRACE(road.Name);
    StartAndStep(Dir.File("xray-cw.inp"), 2);
    RefineForm->ButtonFinishClick(nullptr);
    ASSERT_EQ(RefineForm->LabelCycle->Caption(), "2");
    RefineForm->Close();
    road.Go();
    ASSERT_EQ(InputFileName, road.Input);
    Form->actRefine->Execute();
    EXPECT_EQ(RefineForm->EditInput->Text(), road.Input);
    EXPECT_EQ(RefineForm->EditData->Text(), DataFileName);
    EXPECT_EQ(RefineForm->LabelCycle->Caption(), "0");
    EXPECT_EQ(RefineForm->FactorCell(1, 0), "");
    EXPECT_EQ(RefineForm->Status(), road.Input.empty() ? TRunButtons::Waiting : TRunButtons::Ready);
    RefineForm->Close();
  }
  EXPECT_EQ(Dialogs.Count(), 0u) << Dialogs.Last().Text;
}

// The input and data boxes show the files the run uses: typing or pasting
// into them changes nothing, and Start refines the model opened and reads
// the data file chosen with "...".
TEST_F(RefineRoadsTest, TheInputAndDataBoxesTakeNoTypingAndStartUsesTheirFiles) {
  TFakeEngine fake;
  UseFakeEngine(fake);
  // The run's base name is the input file's, so the engine names the model it refines.
  TempRefine = false;
  Form->ProcessFile(Dir.File("xray-cw.inp"));
  Form->actRefine->Execute();
  {
    guitest::TCommonDialogResponder files;
    files.Do([&](TCommonDialog* d) {
      dynamic_cast<TOpenDialog*>(d)->FileName = Dir.File("xray-cw.dat");
      return true;
    });
    guitest::Click(RefineForm->ButtonData, 5, 5);
  }
  ASSERT_EQ(DataFileName, Dir.File("xray-cw.dat"));
  struct TBox {
    const char* Name;
    TEdit* Box;
    std::string Shown;   // the file the box names
    std::string Pasted;  // another file of its kind, on the clipboard
    const char* RunKey;  // what the engine was given for it at Start
    std::string Run;
  };
  const TBox boxes[] = {
      {"Input", RefineForm->EditInput, Dir.File("xray-cw.inp"), Dir.File("two-phase.inp"), "base", Dir.File("xray-cw")},
      {"Data", RefineForm->EditData, Dir.File("xray-cw.dat"), Dir.File("two-phase.dat"), "data", Dir.File("xray-cw")},
  };
  for (const TBox& b : boxes) {
    SCOPED_TRACE(b.Name);
    ASSERT_EQ(b.Box->Text(), b.Shown);
    ASSERT_TRUE(b.Box->Enabled());
    b.Box->SetFocus();
    guitest::Key(b.Box, VK_END);
    guitest::Key(b.Box, VK_BACK);
    guitest::TypeText(b.Box, "notes.txt");
    Clipboard()->SetAsText(b.Pasted);
    // Edit > Paste of the main window, chosen there, with the box the last
    // active control of the window left.
    Form->Perform(CM_ACTIVATE, 0, 0);
    ASSERT_EQ(static_cast<TControl*>(LastActiveControl), b.Box);
    Form->EditPaste1->Execute();
    EXPECT_EQ(b.Box->Text(), b.Shown);
    RefineForm->Perform(CM_ACTIVATE, 0, 0);
  }
  LastActiveControl = nullptr;
  guitest::Click(RefineForm->ButtonStart, 5, 5);
  ASSERT_EQ(Refinement->State(), 2) << (Dialogs.Count() ? Dialogs.Last().Text : "");
  for (const TBox& b : boxes) {
    SCOPED_TRACE(b.Name);
    EXPECT_EQ(fake.Text(b.RunKey), b.Run);
    EXPECT_EQ(b.Box->Text(), b.Shown);
  }
  EXPECT_EQ(InputFileName, Dir.File("xray-cw.inp"));
  TRietveld opened;
  ASSERT_TRUE(opened.ReadInputFile(Dir.File("xray-cw.inp")));
  EXPECT_EQ(Model->Title, opened.Title);
  RefineForm->Close();
}

// A Start whose data file cannot be opened: the message names the file the
// run looked for and why, and how a data file is chosen.
TEST_F(RefineRoadsTest, ADataFileTheRunCannotOpenIsNamedWithHowToChooseOne) {
  const std::string preference =
      ", or tick \"Automatically assign datafile name\" in File > Preferences to take the data file beside the "
      "model, of the model's name.";
  struct TCase {
    const char* What;
    bool Assign;
    std::string Shown;
  };
  const TCase cases[] = {
      {"none chosen", false,
       "Error opening data file: no data file was chosen for this model. Choose one with the \"...\" button beside "
       "Data" +
           preference},
      {"the one beside the model gone", true,
       "Error opening data file: " + Dir.File("xray-cw.dat") +
           " does not exist. Choose the data file with the \"...\" button beside Data."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    AssignDatafile = c.Assign;
    Form->ProcessFile(Dir.File("xray-cw.inp"));
    ASSERT_TRUE(RenameFile(Dir.File("xray-cw.dat"), Dir.File("aside.dat")));
    Form->actRefine->Execute();
    Dialogs.Clear();
    RefineForm->ButtonStartClick(nullptr);
    EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{c.Shown});
    EXPECT_EQ(Refinement->State(), 1);
    EXPECT_EQ(RefineForm->Status(), TRunButtons::Ready);
    ASSERT_TRUE(RenameFile(Dir.File("aside.dat"), Dir.File("xray-cw.dat")));
  }
  RefineForm->Close();
}

// A new Start is a run at its beginning: cycle 0 and no progress, whatever
// the run before showed.
TEST_F(RefineRoadsTest, ANewStartShowsCycleZeroAndNoProgress) {
  TFakeEngine fake;
  UseFakeEngine(fake);
  AssignDatafile = true;
  StartAndStep(Dir.File("xray-cw.inp"), 2);
  ASSERT_EQ(RefineForm->ProgressBar1->Position(), 100);
  RefineForm->ButtonStartClick(nullptr);
  EXPECT_EQ(RefineForm->LabelCycle->Caption(), "0");
  EXPECT_EQ(RefineForm->ProgressBar1->Position(), 0);
  RefineForm->Close();
}

// Agreement factors of a poor start have many digits: each shows whole in
// its column (fewer decimals where three do not fit), the usual ones with
// three decimals.
TEST_F(RefineRoadsTest, LargeAgreementFactorsShowWholeInTheirColumns) {
  TFakeEngine fake;
  UseFakeEngine(fake);
  AssignDatafile = true;
  const double values[] = {12.5, 68171.234, 123456.75};
  fake.Set("rp", values[0]);
  fake.Set("rwp", values[1]);
  fake.Set("chi2", values[2]);
  StartAndStep(Dir.File("xray-cw.inp"), 1);
  TPlusStringGrid* grid = RefineForm->StringGrid1;
  TBitmap probe(1, 1);
  probe.Canvas()->SetFont(grid->Font());
  EXPECT_EQ(RefineForm->FactorCell(1, 0), DesktopNumberText("12.500"));
  for (int c = 1; c <= 3; ++c) {
    const std::string text = RefineForm->FactorCell(c, 0);
    SCOPED_TRACE(text);
    EXPECT_LE(probe.Canvas()->TextWidth(text) + 2 * grid->CellTextOffset().X, grid->ColWidths(c));
    EXPECT_NEAR(ReadTypedNumber(text, TNumberRule::Double(), TNumberText::Shown).Value, values[c - 1], 0.5);
  }
  // The columns stay inside the grid.
  int right = 0;
  for (int c = 0; c <= 3; ++c) right += grid->ColWidths(c) + grid->GridLineWidth();
  EXPECT_LE(right, grid->ClientWidth());
  RefineForm->Close();
}

// A watch window last shown for a model with one refined parameter (and
// its short height kept) opens for one with thirteen showing every row.
TEST_F(RefineRoadsTest, TheWatchOpensShowingEveryRow) {
  TFakeEngine fake;
  UseFakeEngine(fake);
  AssignDatafile = true;
  RunOptions.RDWatch = true;
  auto watch = [&](bool oneParameter) {
    Form->ProcessFile(Dir.File("xray-cw.inp"));
    if (oneParameter) {
      Model->Parameters.Clear(TTestRemoval::Consent());
      Model->Parameters.AddParameter(HistogramParam(THistogramNo(1), Offset(hpBackground0, 12)), 11);
    }
    Form->actRefine->Execute();
    RefineForm->ButtonStartClick(nullptr);
    RefineForm->SpinEditStep->SetValue(1);
    RefineForm->ButtonStepClick(nullptr);
    ASSERT_NE(FormWatch.Made(), nullptr);
    ASSERT_TRUE(FormWatch->Visible());
  };
  watch(true);
  ASSERT_EQ(FormWatch->RowCount(), 2);
  Dialogs.Answer(mrNo);  // to "Keep the refined values ...?"
  RefineForm->Close();
  watch(false);
  ASSERT_EQ(FormWatch->RowCount(), 14);
  EXPECT_GE(FormWatch->asGrid->FixedRows() + FormWatch->asGrid->VisibleRowCount(), 14);
  EXPECT_LE(FormWatch->Height(), FormWatch->MaximumHeight());
  Dialogs.Answer(mrNo);
  RefineForm->Close();
}

// The watch list filled by either road (the refinement window's Step, the
// editor's manual refine) shows its three columns: the previous values,
// which it keeps in a hidden column, show nowhere, however tall the window.
TEST_F(RefineRoadsTest, TheWatchShowsNoPreviousValues) {
  TFakeEngine fake;
  UseFakeEngine(fake);
  AssignDatafile = true;
  RunOptions.RDWatch = true;
  struct TRoad {
    const char* Name;
    std::function<void()> RunTwoCycles;
    std::function<void()> End;
  };
  const TRoad roads[] = {
      {"the refinement window", [&] { StartAndStep(Dir.File("xray-cw.inp"), 2); }, [] { RefineForm->Close(); }},
      {"the manual refine",
       [&] {
         Form->ProcessFile(Dir.File("xray-cw.inp"));
         Model->Cycles = 2;
         Form->actManualEdit->Execute();
         Form->ManualEditWindow->actWatch->SetChecked(true);
         Form->ManualEditWindow->actRefine->Execute();
       },
       [&] {
         FormWatch->Hide();
         Form->ManualEditWindow->Close();
       }},
  };
  for (const TRoad& road : roads) {
    SCOPED_TRACE(road.Name);
    road.RunTwoCycles();
    ASSERT_NE(FormWatch.Made(), nullptr);
    ASSERT_TRUE(FormWatch->Visible());
    TPlusStringGrid* grid = FormWatch->asGrid;
    ASSERT_GT(grid->RowCount(), 1);
    ASSERT_NE(grid->Cells(4, 1), "") << "a previous value is kept";
    for (const int height : {0, FormWatch->MaximumHeight(), FormWatch->MinimumHeight()}) {
      SCOPED_TRACE(height);
      if (height > 0) FormWatch->SetHeight(height);
      EXPECT_EQ(grid->ColWidths(3), 0);
      EXPECT_EQ(grid->ColWidths(4), 0);
      // The Error column reaches the grid's right edge.
      const TRect error = grid->CellRect(2, 0);
      EXPECT_GE(error.Right + grid->GridLineWidth() + 1, grid->ClientWidth());
      EXPECT_EQ(grid->Cells(2, 0), "Error");
    }
    road.End();
  }
}

// Quick Start of a model whose data file is gone: the editor's run fails,
// and its caption says the input is to be refined, not that it was.
TEST_F(RefineRoadsTest, AFailedManualRefineIsNotCaptionedRefined) {
  Form->ProcessFile(Dir.File("xray-cw.inp"));
  ASSERT_TRUE(DeleteFile(Dir.File("xray-cw.dat")));
  Form->actQuickStart->Execute();
  ASSERT_NE(Form->ManualEditWindow, nullptr);
  EXPECT_TRUE(Dialogs.Saw("Error opening data file")) << ::testing::PrintToString(Dialogs.Texts());
  EXPECT_EQ(Form->ManualEditWindow->Text(), "Refine: " + Dir.File("xray-cw.inp"));
  EXPECT_FALSE(Form->ManualEditWindow->actUpdate->Enabled());
  Form->ManualEditWindow->Close();
}

}  // namespace
