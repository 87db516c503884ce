// Work the user has not saved, as the program's commands meet it: values
// typed into a model window and not confirmed there, the text of the macro
// window and of the text editor. No command drops it without a question.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/common/mainlink.h"
#include "app/editors/constraintswindow.h"
#include "app/editors/generalwindow.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/samplewindow.h"
#include "app/editors/scatteringwindow.h"
#include "app/refine/refinewindow.h"
#include "app/text/macrowindow.h"
#include "app/text/texteditor.h"
#include "mainwindowtest.h"
#include "model/rietclass.h"
#include "modelchanged.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "platform/ui/lists/grids.h"
#include "programtest.h"
#include "refinement/refine.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "support/typedtext.h"
#include "toolbar/recent_files.h"

using namespace mainwindowtest;

namespace {

class UnsavedWorkTest : public StartedProgramTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (const char* name : {"xray-cw.dat", "two-phase.inp", "two-phase.dat"})
      ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
    Xray = Dir.File("xray-cw.inp");
  }
  // The example model, as it came, opened.
  void OpenFresh() {
    ASSERT_TRUE(CopyFile(Examples() + "xray-cw.inp", Xray, false));
    Form->ProcessFile(Xray);
    ModelChangedForTests = false;
    ASSERT_TRUE(Model && Model->Loaded);
  }
  // 0.7 typed for U in the sample window and not confirmed there.
  void TypeIntoSampleWindow() {
    Form->actSample->Execute();
    ASSERT_TRUE(FormSample->Visible());
    FormSample->UEdit->SetText("");
    guitest::TypeText(FormSample->UEdit, "0.7");
    ASSERT_TRUE(FormSample->Dirty());
  }
  // A value typed into one of the model windows and not confirmed there:
  // how it is typed, whether the window still shows it, whether a model has it.
  struct TTyped {
    std::string Name;
    std::function<void()> Type;
    std::function<bool()> Shown;
    std::function<bool(const TRietveld&)> In;
  };
  std::vector<TTyped> TypedValues() {
    return {
        {"the sample window", [this] { TypeIntoSampleWindow(); },
         [] { return FormSample->Visible() && FormSample->UEdit->Text() == "0.7"; },
         [](const TRietveld& m) {
           return m.FindSample(THistogramNo(1), TPhaseNo(1)) &&
                  std::abs(m.FindSample(THistogramNo(1), TPhaseNo(1))->U - 0.7f) < 1e-5f;
         }},
        {"the histograms window",
         [this] {
           Form->actHistograms->Execute();
           ASSERT_TRUE(HistogramForm->Visible());
           HistogramForm->PolEdit->SetText("");
           guitest::TypeText(HistogramForm->PolEdit, "0.75");
           ASSERT_TRUE(HistogramForm->Dirty());
         },
         [] { return HistogramForm->Visible() && HistogramForm->PolEdit->Text() == "0.75"; },
         [](const TRietveld& m) {
           return m.Histogram(THistogramNo(1)) && std::abs(m.Histogram(THistogramNo(1))->Polarisation - 0.75f) < 1e-5f;
         }},
        {"the phases window",
         [this] {
           Form->actPhases->Execute();
           ASSERT_TRUE(PhaseForm->Visible());
           PhaseForm->PhaseTitleEdit->SetText("");
           guitest::TypeText(PhaseForm->PhaseTitleEdit, "typed title");
           ASSERT_TRUE(PhaseForm->Dirty());
         },
         [] { return PhaseForm->Visible() && PhaseForm->PhaseTitleEdit->Text() == "typed title"; },
         [](const TRietveld& m) { return m.Phase(TPhaseNo(1)) && m.Phase(TPhaseNo(1))->Title == "typed title"; }},
        {"the constraints window", [this] { TieInConstraintsWindow(); },
         [] {
           return ConstraintForm->Visible() && ConstraintForm->SecondRows() == 1 &&
                  ConstraintForm->StringGrid2->Cells(1, 1) == typedtext::Typed("0,5");
         },
         [](const TRietveld& m) {
           return m.ConstraintCount() == 1 && m.Parameters.Constraints[0]->Second.Multiplier == 0.5f;
         }},
    };
  }
  // The first two phase parameters tied, the second at a typed ratio of 0.5.
  void TieInConstraintsWindow() {
    Form->actConstraints->Execute();
    ASSERT_TRUE(ConstraintForm->Visible());
    TListBox* phase = ConstraintForm->ListBoxPhase;
    ASSERT_GE(phase->Count(), 2);
    // The drops land where the refinement window does not lie over the columns.
    if (RefineForm->Visible()) ConstraintForm->SetLeft(RefineForm->Left() + RefineForm->Width() + 10);
    auto drag = [&](int i, TStringGrid* grid) {
      const TRect r = phase->ItemRect(i);
      const int y = (r.Top + r.Bottom) / 2;
      guitest::MouseDown(phase, mbLeft, 20, y);
      guitest::MouseMove(phase, 30, y);
      guitest::MouseMove(grid, 30, 10);
      guitest::MouseUp(grid, mbLeft, 30, 10);
    };
    drag(0, ConstraintForm->StringGrid1);
    drag(1, ConstraintForm->StringGrid2);
    ASSERT_EQ(ConstraintForm->SecondRows(), 1);
    TStringGrid* grid = ConstraintForm->StringGrid2;
    grid->SetFocus();
    grid->SetCol(1);
    grid->SetRow(1);
    guitest::TypeText(grid, "0");
    ASSERT_TRUE(grid->EditorShown());
    // As the desktop's user types it: the window shows it so once it stored it.
    guitest::TypeText(grid->InplaceEditor(), typedtext::Typed(",5"));
    guitest::Key(grid->InplaceEditor(), VK_RETURN, "\r");
    ASSERT_EQ(grid->Cells(1, 1), typedtext::Typed("0,5"));
  }
  // Runs a macro as the main window's user menu runs one.
  void RunMacro(const std::string& text) { Form->SBasicMacro()->RunScript(Dir.Write("macro.rib", text)); }
  void ClickMenu(const std::vector<std::string>& path) {
    TTBCustomItem* item = MenuItem(Form->TBToolbarMenu, path);
    ASSERT_NE(item, nullptr) << path.back();
    ASSERT_TRUE(item->Enabled()) << path.back();
    item->Click();
  }
  // A refinement window run of the model, one cycle stepped.
  void StartAndStep() {
    ClickMenu({"&Rietveld", "&Refine"});
    ASSERT_TRUE(RefineForm->Visible());
    guitest::Click(RefineForm->ButtonStart, 5, 5);
    RefineForm->SpinEditStep->SetValue(1);
    guitest::Click(RefineForm->ButtonStep, 5, 5);
    ASSERT_EQ(Refinement->State(), rsCycleDone);
  }

  TTempDir Dir;
  std::string Xray;
};

// Every command that hides, closes or replaces the model windows (in the
// menus, on the toolbars, on a key, in a macro, in the refinement window)
// lets a window holding a typed value ask its "Keep Changes?" before
// anything else, and Cancel there stops the command: the model, its file,
// the run mode and the window with the typed value stay as they were.
TEST_F(UnsavedWorkTest, EveryCommandThatTakesTheModelWindowsAwayAsksFirst) {
  Start();
  AssignDatafile = true;  // the runs take the model's own data
  const std::string two = Dir.File("two-phase.inp");
  auto menu = [this](std::vector<std::string> path) { return [this, path] { ClickMenu(path); }; };
  auto button = [this](TTBToolbar* TFormZelvora::*bar, TAction* TFormZelvora::*action) {
    return [this, bar, action] { ClickToolbarButton(Form.get()->*bar, Form.get()->*action); };
  };
  auto macro = [this](std::string text) { return [this, text] { RunMacro(text); }; };
  const std::string opened = "R = OPENRIETVELD(\"" + Dir.File("xray-cw") + "\")\n";
  struct TWay {
    std::string Name;
    std::function<void()> Before, Run;
  };
  const TWay ways[] = {
      {"File > New", {}, menu({"&File", "&New"})},
      {"File > Open", {}, menu({"&File", "&Open"})},
      {"Open on the main toolbar", {}, button(&TFormZelvora::TBToolbarMain, &TFormZelvora::actopen)},
      {"File > Save", {}, menu({"&File", "&Save"})},
      {"File > Save As", {}, menu({"&File", "Save &As"})},
      {"File > Close", {}, menu({"&File", "Close"})},
      {"Close on the main toolbar", {}, button(&TFormZelvora::TBToolbarMain, &TFormZelvora::actClose)},
      {"File > Import > GSAS exp file", {}, menu({"&File", "Import", "GSAS exp file"})},
      {"File > Import > DWBS input file", {}, menu({"&File", "Import", "DWBS input file"})},
      {"File > Import > Fullprof input file", {}, menu({"&File", "Import", "Fullprof input file"})},
      {"a recent file", [&] { Form->AddRecentFile(two); }, [&] { Form->TBMRUList1->Container()->Items(0)->Click(); }},
      {"File > Exit", {}, menu({"&File", "E&xit"})},
      {"Exit on the main toolbar", {}, button(&TFormZelvora::TBToolbarMain, &TFormZelvora::actExit)},
      {"Rietveld > Manual Edit", {}, menu({"&Rietveld", "Manual &Edit"})},
      {"Manual Edit on the Rietveld toolbar",
       {},
       button(&TFormZelvora::TBToolbarRietveld, &TFormZelvora::actManualEdit)},
      {"F11", {}, [&] { guitest::Key(Form.get(), VK_F11); }},
      {"Quick Start on the Rietveld toolbar",
       {},
       button(&TFormZelvora::TBToolbarRietveld, &TFormZelvora::actQuickStart)},
      {"a macro's OPENRIETVELD", {}, macro("R = OPENRIETVELD(\"" + Dir.File("two-phase") + "\")\n")},
      {"a macro's REFINEFILE", {}, macro("R = REFINEFILE(\"" + two + "\")\n")},
      {"a macro's UPDATE", macro(opened + "R = STARTRIETVELD()\nR = STEPRIETVELD(1)\nR = ENDRIETVELD()\n"),
       macro("R = UPDATE()\n")},
      {"the refinement window's Finish", [&] { StartAndStep(); },
       [&] { guitest::Click(RefineForm->ButtonFinish, 5, 5); }},
      {"F4 in the refinement window", [&] { StartAndStep(); }, [&] { guitest::Key(RefineForm.Get(), VK_F4); }},
  };
  for (const TWay& way : ways) {
    for (const TTyped& typed : TypedValues()) {
      SCOPED_TRACE(way.Name + ", a value typed into " + typed.Name);
      OpenFresh();
      if (way.Before) way.Before();
      typed.Type();
      const std::string file = TTempDir::Read(Xray);
      ASSERT_TRUE(Model);
      ASSERT_FALSE(typed.In(*Model));
      const int runMode = RunMode, runState = Refinement ? Refinement->State() : -1;
      const TModelWatch watch;

      TDialogResponder dialogs;
      dialogs.Answer(mrCancel);
      guitest::TCommonDialogResponder files;  // no file is picked
      way.Run();
      guitest::ProcessEvents();

      EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Keep Changes?"});
      EXPECT_TRUE(Form->Visible());
      EXPECT_TRUE(watch.Same());
      EXPECT_EQ(InputFileName, Xray);
      ASSERT_TRUE(Model);
      EXPECT_FALSE(typed.In(*Model));
      EXPECT_EQ(TTempDir::Read(Xray), file);
      EXPECT_EQ(RunMode, runMode);
      EXPECT_EQ(Refinement ? Refinement->State() : -1, runState);
      EXPECT_FALSE(Form->ManualEditWindow && Form->ManualEditWindow->Visible());
      EXPECT_TRUE(typed.Shown());

      // The value goes; the run of the refinement window is ended, the
      // editor closed.
      for (TCustomForm* w : std::initializer_list<TCustomForm*>{FormSample.Get(), HistogramForm.Get(), PhaseForm.Get(),
                                                                ConstraintForm.Get()})
        w->Hide();
      TDialogResponder quiet;
      if (RefineForm->Visible()) {
        RefineForm->ButtonFinishClick(nullptr);
        RefineForm->Close();
      }
      if (Form->ManualEditWindow && Form->ManualEditWindow->Visible()) Form->ManualEditWindow->Close();
      ModelChangedForTests = false;
    }
  }
}

// A command that shows a model window, the window open already: every
// window keeps the values typed into it and not stored, the one shown
// comes to the front as it is, and nothing is asked or changed.
TEST_F(UnsavedWorkTest, ShowingAModelWindowAgainKeepsWhatWasTyped) {
  Start();
  auto button = [this](TAction* TFormZelvora::*action) {
    return [this, action] { ClickToolbarButton(Form->TBToolbarRietveld, Form.get()->*action); };
  };
  // On the Rietveld toolbar, and Sample's key.
  const std::pair<std::string, std::function<void()>> commands[] = {
      {"General", button(&TFormZelvora::actGeneral)},         {"Phases", button(&TFormZelvora::actPhases)},
      {"Histograms", button(&TFormZelvora::actHistograms)},   {"Sample", button(&TFormZelvora::actSample)},
      {"Constraints", button(&TFormZelvora::actConstraints)}, {"F8", [this] { guitest::Key(Form.get(), VK_F8); }},
  };
  for (const auto& [name, command] : commands) {
    for (const TTyped& typed : TypedValues()) {
      SCOPED_TRACE(name + ", a value typed into " + typed.Name);
      OpenFresh();
      typed.Type();
      const TModelWatch watch;
      TDialogResponder dialogs;
      command();
      guitest::ProcessEvents();
      EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
      EXPECT_TRUE(typed.Shown());
      EXPECT_TRUE(watch.Same());
      ASSERT_TRUE(Model);
      EXPECT_FALSE(typed.In(*Model));
      for (TCustomForm* w : std::initializer_list<TCustomForm*>{FormSample.Get(), HistogramForm.Get(), PhaseForm.Get(),
                                                                ConstraintForm.Get(), GeneralForm.Get()})
        w->Hide();
      ModelChangedForTests = false;
    }
  }
}

// Yes to the question File > Save asks writes what each model window holds
// typed into the file: the window shows the model after it, no longer changed.
TEST_F(UnsavedWorkTest, SaveWritesWhatEveryModelWindowHoldsOnYes) {
  Start();
  for (const TTyped& typed : TypedValues()) {
    SCOPED_TRACE(typed.Name);
    OpenFresh();
    typed.Type();
    TDialogResponder dialogs;
    dialogs.Answer(mrYes);
    ClickMenu({"&File", "&Save"});
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Keep Changes?"});
    TRietveld saved;
    ASSERT_TRUE(saved.ReadInputFile(Xray));
    EXPECT_TRUE(typed.In(saved));
    EXPECT_TRUE(typed.In(*Model));
    EXPECT_FALSE(ModelChanged);
    EXPECT_TRUE(typed.Shown());
    // Nothing is left to ask about.
    dialogs.Clear();
    ClickMenu({"&File", "&Save"});
    EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
    for (TCustomForm* w : std::initializer_list<TCustomForm*>{FormSample.Get(), HistogramForm.Get(), PhaseForm.Get(),
                                                              ConstraintForm.Get()})
      w->Hide();
  }
}

// A run's refined model read over the one the model windows show (the
// refinement window's Finish with Update ticked, a macro's UPDATE): Yes to
// "Keep Changes?" puts what was typed over the refined model, and only that:
// the refined values elsewhere on the same page stay the run's. The file
// written holds both.
TEST_F(UnsavedWorkTest, ARefinedModelReadOverTheWindowsTakesWhatWasTypedOnYes) {
  Start();
  AssignDatafile = true;
  auto macro = [this](std::string text) { return [this, text] { RunMacro(text); }; };
  const std::string opened = "R = OPENRIETVELD(\"" + Dir.File("xray-cw") + "\")\n";
  struct TWay {
    std::string Name;
    std::function<void()> Before, Run;
  };
  const TWay ways[] = {
      {"the refinement window's Finish", [&] { StartAndStep(); },
       [&] { guitest::Click(RefineForm->ButtonFinish, 5, 5); }},
      {"a macro's UPDATE", macro(opened + "R = STARTRIETVELD()\nR = STEPRIETVELD(1)\nR = ENDRIETVELD()\n"),
       macro("R = UPDATE()\n")},
  };
  // Values the run refines, on the pages typed into.
  auto refined = [](const TRietveld& m) {
    return std::vector<float>{m.FindSample(THistogramNo(1), TPhaseNo(1))->V, m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->B,
                              m.Histogram(THistogramNo(1))->Background.Coefficients[0]};
  };
  // The same to the digits a page shows (a stored page keeps those).
  auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
    for (size_t i = 0; i < a.size(); ++i)
      if (std::abs(a[i] - b[i]) > 1e-6f * std::max(1.0f, std::abs(b[i]))) return false;
    return a.size() == b.size();
  };
  auto finish = [this] {
    for (TCustomForm* w : std::initializer_list<TCustomForm*>{FormSample.Get(), HistogramForm.Get(), PhaseForm.Get(),
                                                              ConstraintForm.Get()})
      w->Hide();
    TDialogResponder quiet;
    if (RefineForm->Visible()) RefineForm->Close();
    ModelChangedForTests = false;
  };
  for (const TWay& way : ways) {
    // The run alone, to compare with.
    OpenFresh();
    way.Before();
    {
      TDialogResponder dialogs;
      way.Run();
      guitest::ProcessEvents();
      EXPECT_EQ(dialogs.Count(), 0u) << way.Name << ": " << dialogs.Last().Text;
    }
    ASSERT_TRUE(Model);
    const std::vector<float> run = refined(*Model);
    finish();
    TRietveld original;
    ASSERT_TRUE(original.ReadInputFile(Examples() + "xray-cw.inp"));
    ASSERT_NE(run, refined(original)) << way.Name << ": the run refines them";

    for (const TTyped& typed : TypedValues()) {
      SCOPED_TRACE(way.Name + ", a value typed into " + typed.Name);
      OpenFresh();
      way.Before();
      typed.Type();
      TDialogResponder dialogs;
      dialogs.Answer(mrYes);
      way.Run();
      guitest::ProcessEvents();
      EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Keep Changes?"});
      ASSERT_TRUE(Model);
      EXPECT_TRUE(typed.In(*Model));
      EXPECT_PRED2(same, refined(*Model), run);
      TRietveld saved;
      ASSERT_TRUE(saved.ReadInputFile(Xray));
      EXPECT_TRUE(typed.In(saved));
      EXPECT_PRED2(same, refined(saved), refined(*Model));
      finish();
    }
  }
}

// Yes to the question of Manual Edit and of Quick Start takes the typed
// value into the model the editor edits and refines, and the model windows,
// whose commands are off while the editor holds the model, close.
TEST_F(UnsavedWorkTest, ManualEditAndQuickStartTakeTheTypedValueOnYes) {
  Start();
  const std::pair<const char*, TAction * TFormZelvora::*> commands[] = {{"Manual Edit", &TFormZelvora::actManualEdit},
                                                                        {"Quick Start", &TFormZelvora::actQuickStart}};
  for (const auto& [name, action] : commands) {
    SCOPED_TRACE(name);
    OpenFresh();
    TypeIntoSampleWindow();
    TDialogResponder dialogs;
    dialogs.Answer(mrYes);
    (Form.get()->*action)->Execute();
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Keep Changes?"});
    EXPECT_FALSE(FormSample->Visible());
    ASSERT_NE(Form->ManualEditWindow, nullptr);
    EXPECT_TRUE(Form->ManualEditWindow->Visible());
    EXPECT_EQ(RunMode, rmManualEdit);
    if (Form->ManualEditWindow->Mode() == TEditForm::emEditInput) {
      // The editor's text has it: saved, the file holds it.
      Form->ManualEditWindow->actSave->Execute();
      TRietveld saved;
      ASSERT_TRUE(saved.ReadInputFile(Xray));
      EXPECT_NEAR(saved.FindSample(THistogramNo(1), TPhaseNo(1))->U, 0.7, 1e-5);
    } else {
      // Refined: the model the run read from the editor's text has it.
      EXPECT_EQ(Form->ManualEditWindow->Text(), "Refined: " + Xray);
      EXPECT_NEAR(Model->FindSample(THistogramNo(1), TPhaseNo(1))->U, 0.7, 1e-5);
    }
    EXPECT_EQ(dialogs.Count(), 1u) << dialogs.Last().Text;
    Form->ManualEditWindow->Close();
  }
}

// Text typed into the macro window or into Quick Start's "Refined:" editor
// and not saved: File > Exit lets the window ask its save question before
// the program ends. Cancel keeps the program, the window and the text, and
// the file as it was; Yes saves the text, and then the program may end.
TEST_F(UnsavedWorkTest, ExitAsksAboutTheTextOfTheMacroWindowAndOfTheEditor) {
  Start();
  AssignDatafile = true;
  const std::string script = Dir.Write("m.rib", "WRITE(1)\n");
  struct TWindow {
    const char* Name;
    std::function<TMemo*()> Open;
    const char* Question;
    std::string File;
  };
  const TWindow windows[] = {
      {"the macro window",
       [&]() -> TMemo* {
         OpenFresh();
         ClickMenu({"&Rietveld", "Rietveld &Basic"});
         guitest::TCommonDialogResponder files;
         files.Do([&](TCommonDialog* d) {
           dynamic_cast<TOpenDialog*>(d)->FileName = script;
           return true;
         });
         FormMacro->actOpen->Execute();
         return FormMacro->MemoSource;
       },
       "Save VoraZadar File?", script},
      {"Quick Start's editor",
       [&]() -> TMemo* {
         OpenFresh();
         Form->actQuickStart->Execute();
         if (!Form->ManualEditWindow) return nullptr;
         EXPECT_EQ(Form->ManualEditWindow->Text(), "Refined: " + Xray);
         return Form->ManualEditWindow->RichEdit1;
       },
       "Save the file?", Xray},
  };
  for (const TWindow& w : windows) {
    SCOPED_TRACE(w.Name);
    TMemo* text = nullptr;
    {
      TDialogResponder quiet;
      text = w.Open();
    }
    ASSERT_NE(text, nullptr);
    auto* window = dynamic_cast<TCustomForm*>(text->Owner());
    ASSERT_TRUE(window && window->Visible());
    guitest::TypeText(text, "REM typed ");
    ASSERT_TRUE(text->Modified());
    const std::string typed = text->Text(), before = TTempDir::Read(w.File);

    TDialogResponder dialogs;
    dialogs.Answer(mrCancel);
    ClickMenu({"&File", "E&xit"});
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{w.Question});
    EXPECT_TRUE(Form->Visible());
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(text->Text(), typed);
    EXPECT_EQ(TTempDir::Read(w.File), before);

    // Yes (and Yes to overwriting the file the save dialog proposes) saves
    // the text; Cancel at the model's question after it keeps the program.
    ModelChangedForTests = true;
    dialogs.Clear();
    dialogs.OnRequest = [](const TDialogRequest& r) {
      return TDialogAnswer{r.Text == "Save Input File?" ? mrCancel : mrYes, "", true};
    };
    guitest::TCommonDialogResponder files;
    files.Do([](TCommonDialog*) { return true; });
    ClickMenu({"&File", "E&xit"});
    const std::vector<std::string> asked = dialogs.Texts();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), w.Question);
    EXPECT_EQ(asked.back(), "Save Input File?");
    EXPECT_TRUE(Form->Visible());
    EXPECT_NE(TTempDir::Read(w.File).find("REM typed "), std::string::npos);
    EXPECT_FALSE(text->Modified());
    ModelChangedForTests = false;
    window->Close();
  }
}

// A window that holds the model or the main window's model commands for a
// while gives them back however it goes: its own command, the close box,
// Esc, a close or a hide of the program's; the main window's commands are
// then what the model calls for at once, not at its next activation. A
// text view closed beside such a window leaves the commands to it.
TEST_F(UnsavedWorkTest, EveryWindowHoldingTheModelGivesTheCommandsBackHoweverItGoes) {
  Start();
  AssignDatafile = true;
  OpenFresh();
  struct THolder {
    const char* Name;
    TRunMode Mode;
    std::function<TCustomForm*()> Open;
  };
  const THolder holders[] = {
      {"Manual Edit", rmManualEdit,
       [&] {
         Form->actManualEdit->Execute();
         return static_cast<TCustomForm*>(Form->ManualEditWindow);
       }},
      {"Quick Start's editor", rmManualEdit,
       [&] {
         Form->actQuickStart->Execute();
         return static_cast<TCustomForm*>(Form->ManualEditWindow);
       }},
      {"the macro window", rmMacro,
       [&] {
         Form->actBasic->Execute();
         return static_cast<TCustomForm*>(FormMacro.Get());
       }},
      {"the refinement window", rmRefinementWindow,
       [&] {
         Form->actRefine->Execute();
         return static_cast<TCustomForm*>(RefineForm.Get());
       }},
  };
  enum TWay { wOwnCommand, wCloseBox, wEscape, wProgramClose, wProgramHide };
  const std::pair<TWay, const char*> ways[] = {{wOwnCommand, "its own command"},
                                               {wCloseBox, "the close box"},
                                               {wEscape, "Esc"},
                                               {wProgramClose, "the program's close"},
                                               {wProgramHide, "the program's hide"}};
  // The way, on a window that has it; false when it has not.
  auto closeBy = [&](TCustomForm* w, TWay way) {
    switch (way) {
      case wOwnCommand:
        if (auto* e = dynamic_cast<TEditForm*>(w)) e->actExit->Execute();
        else if (auto* m = dynamic_cast<TFormMacro*>(w)) m->actExit->Execute();
        else return false;
        break;
      case wCloseBox: guitest::CloseFromTitleBar(w); break;
      case wEscape:
        if (w != RefineForm.Get()) return false;
        guitest::Key(w, VK_ESCAPE);
        break;
      case wProgramClose: w->Close(); break;
      case wProgramHide: w->Hide(); break;
    }
    return true;
  };
  auto expectCommandsFor = [&](TRunMode mode) {
    EXPECT_EQ(RunMode, mode);
    const std::set<std::string> on =
        EnabledMainCommands(true, mode, Refinement ? std::optional(Refinement->State()) : std::nullopt);
    for (TAction* a :
         {Form->actGeneral, Form->actPhases, Form->actHistograms, Form->actSample, Form->actConstraints,
          Form->actRefine, Form->actManualEdit, Form->actBasic, Form->actQuickStart, Form->actNew, Form->actClose})
      EXPECT_EQ(a->Enabled(), on.count(a->Name()) > 0) << a->Name();
  };
  for (const THolder& h : holders) {
    for (const auto& [way, wayName] : ways) {
      for (const bool beside : {false, true}) {
        SCOPED_TRACE(std::string(h.Name) + " by " + wayName + (beside ? ", a text view beside it" : ""));
        TDialogResponder dialogs;
        TCustomForm* window = h.Open();
        ASSERT_TRUE(window && window->Visible());
        ASSERT_EQ(RunMode, h.Mode);
        expectCommandsFor(h.Mode);
        TCustomForm* closed = window;
        if (beside) {
          Form->actViewInput->Execute();
          closed = Form->InputViewWindow;
          ASSERT_TRUE(closed && closed->Visible());
        }
        // As on a desktop where the close leaves another program in front:
        // the main window's activation does not come with it.
        const TNotifyEvent activate = std::exchange(Form->OnActivate, nullptr);
        const bool has = closeBy(closed, way);
        Form->OnActivate = activate;
        if (has) {
          EXPECT_FALSE(closed->Visible());
          expectCommandsFor(beside ? h.Mode : rmIdle);
          EXPECT_EQ(window->Visible(), beside);
        }
        if (closed->Visible()) closed->Close();
        if (window->Visible()) window->Close();
        ASSERT_FALSE(window->Visible());
        expectCommandsFor(rmIdle);
        EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
      }
    }
  }
}

// A refinement stepped and not finished holds refined values no model has
// yet: every way out of the program or of the refinement window, and every
// command that would replace the model, asks "Keep the refined values ...?"
// before it ends the run. Cancel keeps the program, the window and the run;
// No ends the run without them, the input file as it was; Yes finishes it as
// Finish does, the refined model written. A command that opens a file then
// goes on (its file dialog, here cancelled; the recent file opens).
TEST_F(UnsavedWorkTest, LeavingASteppedRunAsksAboutItsRefinedValues) {
  Start();
  AssignDatafile = true;  // the run takes the model's own data
  enum TEnds { ProgramEnds, WindowCloses, FileDialogOpens, FileOpens };
  struct TWay {
    std::string Name;
    std::function<void()> Before, Run;
    TEnds Ends;
  };
  const std::string two = Dir.File("two-phase.inp");
  const TWay ways[] = {
      {"File > Exit",
       {},
       [&] {
         ClickMenu({"&File", "E&xit"});
       },
       ProgramEnds},
      {"Exit on the main toolbar", {}, [&] { ClickToolbarButton(Form->TBToolbarMain, Form->actExit); }, ProgramEnds},
      {"the main window's close box", {}, [&] { guitest::CloseFromTitleBar(Form.get()); }, ProgramEnds},
      {"the refinement window's close box", {}, [&] { guitest::CloseFromTitleBar(RefineForm.Get()); }, WindowCloses},
      {"Esc in the refinement window", {}, [&] { guitest::Key(RefineForm.Get(), VK_ESCAPE); }, WindowCloses},
      {"File > Open",
       {},
       [&] {
         ClickMenu({"&File", "&Open"});
       },
       FileDialogOpens},
      {"Open on the main toolbar",
       {},
       [&] { ClickToolbarButton(Form->TBToolbarMain, Form->actopen); },
       FileDialogOpens},
      {"File > Import > GSAS exp file",
       {},
       [&] {
         ClickMenu({"&File", "Import", "GSAS exp file"});
       },
       FileDialogOpens},
      {"a recent file", [&] { Form->AddRecentFile(two); }, [&] { Form->TBMRUList1->Container()->Items(0)->Click(); },
       FileOpens},
      {"a macro's OPENRIETVELD",
       {},
       [&] { RunMacro("R = OPENRIETVELD(\"" + ChangeFileExt(two, "") + "\")\n"); },
       FileOpens},
  };
  const std::string question =
      "Keep the refined values of the open refinement (1 cycle)? Yes finishes it and takes them into the model, No "
      "ends it without them.";
  for (const TWay& way : ways) {
    for (const int answer : {mrCancel, mrNo, mrYes}) {
      if (way.Ends == ProgramEnds && answer != mrCancel) continue;
      SCOPED_TRACE(way.Name + ", answered " + std::to_string(answer));
      OpenFresh();
      if (way.Before) way.Before();
      StartAndStep();
      const std::string file = TTempDir::Read(Xray);
      TDialogResponder dialogs;
      dialogs.OnRequest = [&](const TDialogRequest& r) {
        return TDialogAnswer{r.Text == question ? answer : mrCancel, "", false};
      };
      guitest::TCommonDialogResponder files;  // no file is picked
      way.Run();
      guitest::ProcessEvents();
      // (Each way is tried even when one asks nothing.)
      EXPECT_EQ(dialogs.Texts().empty() ? std::string() : dialogs.Texts().front(), question);
      EXPECT_TRUE(Form->Visible());
      EXPECT_EQ(RefineForm->Visible(), answer == mrCancel || way.Ends >= FileDialogOpens);
      const int state = Refinement->State();
      EXPECT_EQ(state == rsCycleDone, answer == mrCancel) << state;
      EXPECT_EQ(TTempDir::Read(Xray) == file, answer != mrYes);
      EXPECT_EQ(InputFileName, way.Ends == FileOpens && answer != mrCancel ? two : Xray);
      TDialogResponder quiet;
      if (RefineForm->Visible()) {
        RefineForm->ButtonFinishClick(nullptr);
        RefineForm->Close();
      }
      ModelChangedForTests = false;
    }
  }
}

// A run whose cycle the engine found unstable was closed by that failure:
// no refined values are left, so File > Open, the close box and the question
// before the program ends ask nothing about them and go on at once, and no
// message names a library the system does not have.
TEST_F(UnsavedWorkTest, ARunThatEndedUnstableLeavesNoRefinedValuesToAskAbout) {
  Start();
  AssignDatafile = true;
  struct TWay {
    std::string Name;
    std::function<void()> Run;
    bool ProgramEnds;
  };
  const TWay ways[] = {
      {"File > Open",
       [&] {
         ClickMenu({"&File", "&Open"});
       },
       false},
      {"the refinement window's close box", [&] { guitest::CloseFromTitleBar(RefineForm.Get()); }, false},
      // What File > Exit and the close box ask before the program ends (the
      // test program itself must not end).
      {"the main window's close query", [&] { EXPECT_TRUE(Form->CloseQuery()); }, true},
  };
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    OpenFresh();
    // The direction-dependent width changes nothing without a broadening model.
    Model->FindSample(THistogramNo(1), TPhaseNo(1))->BroadeningModel = bmNone;
    Model->Parameters.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), spUaniso), true);
    Model->Parameters.Renumber();
    ModelChangedForTests = false;
    TDialogResponder run;
    ClickMenu({"&Rietveld", "&Refine"});
    ASSERT_TRUE(RefineForm->Visible());
    guitest::Click(RefineForm->ButtonStart, 5, 5);
    ASSERT_EQ(Refinement->State(), rsStarted);
    RefineForm->SpinEditStep->SetValue(3);
    guitest::Click(RefineForm->ButtonStep, 5, 5);
    ASSERT_EQ(Refinement->LastError, reUnstable);
    ASSERT_TRUE(run.Saw("Unstable Refinement"));
    for (const std::string& text : run.Texts()) EXPECT_EQ(text.find(".dll"), std::string::npos) << text;
    TDialogResponder dialogs;
    dialogs.Answer(mrCancel);
    guitest::TCommonDialogResponder files;  // no file is picked
    way.Run();
    guitest::ProcessEvents();
    EXPECT_FALSE(dialogs.Saw("Keep the refined values")) << dialogs.Texts().size();
    for (const std::string& text : dialogs.Texts()) EXPECT_EQ(text.find(".dll"), std::string::npos) << text;
    if (!way.ProgramEnds) {
      EXPECT_EQ(files.Count(), way.Name == "File > Open" ? 1 : 0);
      EXPECT_FALSE(RefineForm->Visible() && way.Name != "File > Open");
    }
    if (RefineForm->Visible()) RefineForm->Close();
    ModelChangedForTests = false;
  }
}

// Every delete of the model windows, and the pattern plot's Clear All
// Background, which empties a histogram's points: a command that takes
// something out of the model at once asks first, and Cancel there leaves
// the model as it was; one that takes it off a page leaves the model to
// the page's OK. Let go (No to "Keep ...?") and confirmed, each deletes
// what it names.
TEST_F(UnsavedWorkTest, EveryDeleteOfTheModelWindowsAsksOrWaitsForOK) {
  Start();
  const std::string two = Dir.File("two-phase.inp");
  std::unique_ptr<TFormScatter> scatter;
  std::unique_ptr<TPlotForm> plot;
  TPlotData plotData;
  int atoms = 0;
  auto phases = [&](const std::string& file, int tab) {
    if (file == Xray) OpenFresh();
    else Form->ProcessFile(file);
    ModelChangedForTests = false;
    Form->actPhases->Execute();
    ASSERT_TRUE(PhaseForm->Visible());
    PhaseForm->TabControl1->SetTabIndex(tab);
    PhaseForm->TabControl1Change(nullptr);
    atoms = Model->Phase(TPhaseNo(1))->AtomCount();
    ASSERT_GE(atoms, 2);
    PhaseForm->SetGridRow(2);
  };
  auto twoHistograms = [&] {
    OpenFresh();
    Model->NewHistogram();
    Form->actHistograms->Execute();
    ASSERT_TRUE(HistogramForm->Visible());
    HistogramForm->PopupMenu1Popup(nullptr);
  };
  auto ok = [](TButton* TPhaseForm::*button) { return [button] { guitest::Click((*PhaseForm).*button, 5, 5); }; };
  auto oneAtomFewer = [&](const TRietveld& m) { return m.Phase(TPhaseNo(1))->AtomCount() == atoms - 1; };
  struct TDelete {
    std::string Name;
    std::function<void()> Prepare;  // the window open on what goes
    std::function<void()> Delete;   // the user's command
    std::function<void()> Confirm;  // the OK of the page that holds it, if any
    std::function<bool(const TRietveld&)> Gone;
  };
  const TDelete deletes[] = {
      {"a phase with its atoms (Delete of the phases window's menu)",
       [&] { phases(two, 0); },
       [] { PhaseForm->Delete1->Click(); },
       {},
       [](const TRietveld& m) { return m.PhaseCount() == 1; }},
      {"an atom (Delete Atom)", [&] { phases(Xray, 0); }, [] { PhaseForm->DeleteAtom1->Click(); },
       ok(&TPhaseForm::ButtonOK), oneAtomFewer},
      {"an atom (Cut)", [&] { phases(Xray, 0); }, [] { PhaseForm->Cut1->Click(); }, ok(&TPhaseForm::ButtonOK),
       oneAtomFewer},
      {"a phase's atoms (Clear)", [&] { phases(Xray, 0); }, [] { PhaseForm->Clear1->Click(); },
       ok(&TPhaseForm::ButtonOK), [](const TRietveld& m) { return m.Phase(TPhaseNo(1))->AtomCount() == 0; }},
      {"a histogram (Delete of the histograms window's menu)",
       twoHistograms,
       [] { HistogramForm->DeleteHistogram1->Click(); },
       {},
       [](const TRietveld& m) { return m.HistogramCount() == 1; }},
      {"a histogram (Cut)",
       twoHistograms,
       [] { HistogramForm->Cut1->Click(); },
       {},
       [](const TRietveld& m) { return m.HistogramCount() == 1; }},
      {"a constraint (Delete Constraint)",
       [&] {
         OpenFresh();
         Model->Parameters.AddConstraint(TParameter(SampleParam(THistogramNo(1), TPhaseNo(1), spU), 1),
                                         TParameter(SampleParam(THistogramNo(1), TPhaseNo(1), spV), 1));
         ModelChangedForTests = false;
         Form->actConstraints->Execute();
         ASSERT_EQ(ConstraintForm->FirstRows(), 1);
         ConstraintForm->StringGrid1->SetSelection(TGridRect{0, 1, 0, 1});
       },
       [] { ConstraintForm->DeleteConstraint1->Click(); }, [] { guitest::Click(ConstraintForm->ButtonOK, 5, 5); },
       [](const TRietveld& m) { return m.ConstraintCount() == 0; }},
      {"a scattering factor (Delete of the scattering factors window)",
       [&] {
         OpenFresh();
         Model->Histogram(THistogramNo(1))->ScatterFactors.AddNew()->Symbol = "FE";
         ModelChangedForTests = false;
         scatter = std::make_unique<TFormScatter>(nullptr);
         scatter->SetTag(1);
         scatter->FormShow(scatter.get());
       },
       [&] { guitest::Click(scatter->ButtonDelete, 5, 5); },
       {},
       [](const TRietveld& m) { return m.Histogram(THistogramNo(1))->ScatterFactors.Count() == 0; }},
      {"the background points (Clear All Background of the pattern plot)",
       [&] {
         OpenFresh();
         THistogram& h = *Model->Histogram(THistogramNo(1));
         h.Background.Kind = bkUserPoints;
         h.Background.AddPoint(10, 100);
         h.Background.AddPoint(20, 120);
         ModelChangedForTests = false;
         plotData.Allocate(2, 0);
         plotData.SetPointCount(2);
         plotData.SetStatus(psEngine);
         plotData.SetHistogram(1);
         plotData.SetHistogramRef(&h);
         plot = std::make_unique<TPlotForm>(nullptr);
         plot->PlotData = &plotData;
         plot->PopupMenu1Popup(nullptr);
       },
       [&] { plot->ClearAllBackground1->Click(); },
       {},
       [](const TRietveld& m) { return m.Histogram(THistogramNo(1))->Background.PointCount() == 0; }},
  };
  // The windows go, and what they held with them.
  auto leave = [&] {
    for (TCustomForm* w :
         std::initializer_list<TCustomForm*>{PhaseForm.Get(), HistogramForm.Get(), ConstraintForm.Get()})
      w->Hide();
    plotData.SetHistogramRef(nullptr);
    plot.reset();
    scatter.reset();
    ModelChangedForTests = false;
  };
  for (const TDelete& d : deletes) {
    SCOPED_TRACE(d.Name);
    d.Prepare();
    ASSERT_TRUE(Model);
    const std::optional<std::string> before = Model->FileImage();
    ASSERT_FALSE(d.Gone(*Model));
    {
      TDialogResponder dialogs;
      dialogs.OnRequest = [](const TDialogRequest&) { return TDialogAnswer{mrCancel, "", false}; };
      d.Delete();
      EXPECT_EQ(Model->FileImage(), before) << (dialogs.Count() ? dialogs.Last().Text : "nothing was asked");
      for (const TDialogRequest& r : dialogs.Requests())
        EXPECT_TRUE(r.Buttons.Contains(mbCancel) || r.Buttons.Contains(mbNo)) << r.Text;
    }
    leave();
    d.Prepare();
    {
      TDialogResponder dialogs;
      dialogs.OnRequest = [](const TDialogRequest& r) {
        return TDialogAnswer{r.Buttons.Contains(mbCancel) ? mrNo : mrYes, "", true};
      };
      d.Delete();
      if (d.Confirm) d.Confirm();
      EXPECT_TRUE(d.Gone(*Model));
    }
    leave();
  }
}

}  // namespace
