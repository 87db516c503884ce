// Changes a user made in the model windows and did not confirm, through every
// command that re-reads, refines, replaces, saves or closes the model, as the
// program wires its windows: each is kept by the object it names whatever
// the command reads meanwhile, or dropped, or the command stops with
// nothing changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/components/atomcolumns.h"
#include "app/components/atomgrid.h"
#include "app/editors/constraintswindow.h"
#include "app/editors/generalwindow.h"
#include "app/editors/gridcells.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/samplewindow.h"
#include "app/refine/refinewindow.h"
#include "app/text/texteditor.h"
#include "atomgridinput.h"
#include "deletesletgo.h"
#include "mainwindowtest.h"
#include "model/rietclass.h"
#include "modelchanged.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/typednumber.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/richedit.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/typednumbers.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "platform/ui/lists/grids.h"
#include "platform/ui/lists/lists.h"
#include "programtest.h"
#include "refinement/refine.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "toolbar/items.h"
#include "toolbar/popup_menu.h"

using namespace mainwindowtest;

namespace {

std::string SourceRoot() {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/";
}

// The model a text holds, as the program writes it: files written by
// different commands compare by what they hold (another program's file, by
// its text).
std::string ModelOf(const std::string& text) {
  if (text.empty()) return {};
  TTempDir dir;
  TDialogResponder quiet;
  TRietveld m;
  try {
    if (m.ReadInputFile(dir.Write("model.inp", text))) return m.InputFileText();
  } catch (const Exception&) {
  }
  return "(not an input file) " + text;
}

// A tab chosen as a click chooses it: asked, changed, told.
void ChooseTab(TTabControl* tabs, int index) {
  bool allow = true;
  if (tabs->OnChanging) tabs->OnChanging(tabs, allow);
  if (!allow) return;
  tabs->SetTabIndex(index);
  if (tabs->OnChange) tabs->OnChange(tabs);
}

TTBCustomItem* AtomMenuItem(TTBPopupMenu* menu, const std::string& caption) {
  for (int i = 0; i < menu->Items()->Count(); ++i)
    if (menu->Items()->Items(i)->Caption() == caption) return menu->Items()->Items(i);
  return nullptr;
}

// A cell of the atom grid clicked and typed into.
void TypeIntoAtomCell(TAtomColumn column, int row, const std::string& text) {
  const TRect r = PhaseForm->GridCellRect(column, row);
  guitest::Click(PhaseForm->AtomGrid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  atomgridinput::TypeIntoCell(PhaseForm.Get(), column, row, text);
}

void TypeAnew(TEdit* edit, const std::string& text) {
  edit->SetText("");
  guitest::TypeText(edit, text);
}

// An item of a list of the constraints window pressed and dragged onto a grid.
void DragItemOnto(TListBox* list, int i, TStringGrid* grid) {
  const TRect r = list->ItemRect(i);
  const int y = (r.Top + r.Bottom) / 2;
  guitest::MouseDown(list, mbLeft, 20, y);
  guitest::MouseMove(list, 30, y);
  guitest::MouseMove(grid, 30, 10);
  guitest::MouseUp(grid, mbLeft, 30, 10);
}

// Where the user is when making the change.
enum class TWhen {
  Idle,         // no run open
  WindowRun,    // the refinement window's run started and stepped
  MacroOpened,  // a macro opened the model (OPENRIETVELD)
  MacroRun,     // a macro opened the model and started and stepped its run
};

// What a model command does.
struct TCommand {
  const char* Name;
  TWhen When;
  // The command refines or re-reads the model before the kept changes go
  // into it (else it takes the model as the windows show it).
  bool ChangesAfter;
  // A command that stores the changes into the model now (refused while
  // a run of it is open).
  bool StoresNow;
  std::function<void()> Run;
  // The model the command leaves, as a file holds it.
  std::function<std::string()> Result;
};

class ModelWindowChangesTest : public StartedProgramTest {
protected:
  // The program started, refining in its own folder, with the data file
  // beside each model and Quick Start's refined model written back.
  void StartProgram() {
    Start();
    TempRefine = true;
    AssignDatafile = true;
    RunOptions.QSUpdate = true;
  }
  void TearDown() override {
    AssignDatafile = false;
    StartedProgramTest::TearDown();
  }

  std::string Two() const { return Dir.File("two-phase.inp"); }
  std::string Other() const { return Dir.File("xray-cw.inp"); }
  std::string SavedAs() const { return Dir.File("saved-as.inp"); }
  std::string Exported() const { return Dir.File("exported.ins"); }
  std::string Macro(const std::string& text) { return Dir.Write("macro.rib", text); }
  void RunMacro(const std::string& text) { Form->SBasicMacro()->RunScript(Macro(text)); }

  // The model files of the folder, by name (a run's own files come and go).
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(Dir.Path()))
      if (e.path().extension() == ".inp" || e.path().extension() == ".ins")
        files[e.path().string()] = TTempDir::Read(e.path().string());
    return files;
  }

  // The window's OK, as the user confirms the change.
  static void Confirm(TCustomForm* w) {
    if (!w->Visible()) return;
    if (auto* p = dynamic_cast<TPhaseForm*>(w)) guitest::Click(p->ButtonOK, 5, 5);
    if (auto* h = dynamic_cast<THistogramForm*>(w)) guitest::Click(h->ButtonOK, 5, 5);
    if (auto* s = dynamic_cast<TFormSample*>(w)) guitest::Click(s->Button1, 5, 5);
    if (auto* k = dynamic_cast<TConstraintForm*>(w)) guitest::Click(k->ButtonOK, 5, 5);
    if (auto* g = dynamic_cast<TGeneralForm*>(w)) guitest::Click(g->Button1, 5, 5);
  }

  // A program with the model of two-phase.inp open, as after File > Open,
  // and nothing else.
  void Reset() {
    TDialogResponder quiet;
    if (TEditForm* editor = Form->ManualEditWindow; editor && editor->Visible()) {
      editor->RichEdit1->SetModified(false);
      editor->Close();
    }
    if (RefineForm->Visible()) RefineForm->Close();
    if (Refinement && Refinement->State() != rsNew && Refinement->State() != rsIdle) Refinement->QuickClose();
    for (TCustomForm* w : std::initializer_list<TCustomForm*>{PhaseForm.Get(), HistogramForm.Get(), FormSample.Get(),
                                                              ConstraintForm.Get(), GeneralForm.Get()})
      w->Hide();
    RunMode = rmIdle;
    std::filesystem::remove(SavedAs());
    std::filesystem::remove(Exported());
    // Plain copies: the program's own saves flush every file to the disk.
    const auto over = std::filesystem::copy_options::overwrite_existing;
    for (const char* name : {"two-phase.inp", "two-phase.dat", "xray-cw.inp", "xray-cw.dat"})
      ASSERT_TRUE(std::filesystem::copy_file(Examples() + name, Dir.File(name), over)) << name;
    ASSERT_TRUE(std::filesystem::copy_file(SourceRoot() + "tests/model/import/two.exp", Dir.File("two.exp"), over));
    Form->ProcessFile(Two());
    ASSERT_TRUE(Model && Model->Loaded);
    ModelChangedForTests = false;
    Form->UpdateForm();
    guitest::ProcessEvents();
  }

  void Begin(TWhen when) {
    TDialogResponder quiet;
    const std::string base = ChangeFileExt(Two(), "");
    switch (when) {
      case TWhen::Idle: break;
      case TWhen::WindowRun:
        Form->actRefine->Execute();
        guitest::Click(RefineForm->ButtonStart, 5, 5);
        RefineForm->SpinEditStep->SetValue(1);
        guitest::Click(RefineForm->ButtonStep, 5, 5);
        ASSERT_EQ(Refinement->CycleCount(), 1) << ::testing::PrintToString(quiet.Texts()) << DataFileName;
        break;
      case TWhen::MacroOpened: RunMacro("R = OPENRIETVELD(\"" + base + "\")\n"); break;
      case TWhen::MacroRun:
        RunMacro("R = OPENRIETVELD(\"" + base + "\")\nR = STARTRIETVELD()\nR = STEPRIETVELD(1)\n");
        ASSERT_EQ(Refinement->CycleCount(), 1);
        break;
    }
    ASSERT_EQ(quiet.Count(), 0u) << quiet.Last().Text;
  }

  // Every command that re-reads, refines, replaces, saves or closes the
  // model, with the files its dialogs pick.
  std::vector<TCommand> Commands() {
    auto two = [this] { return TTempDir::Read(Two()); };
    auto clickStartStepFinish = [this] {
      Form->actRefine->Execute();
      guitest::Click(RefineForm->ButtonStart, 5, 5);
      RefineForm->SpinEditStep->SetValue(1);
      guitest::Click(RefineForm->ButtonStep, 5, 5);
      guitest::Click(RefineForm->ButtonFinish, 5, 5);
    };
    const std::string other = ChangeFileExt(Other(), "");
    return {
        {"Finish", TWhen::WindowRun, true, false, [] { guitest::Click(RefineForm->ButtonFinish, 5, 5); }, two},
        {"ENDRIETVELD, UPDATE", TWhen::MacroRun, true, false, [this] { RunMacro("R = ENDRIETVELD()\nR = UPDATE()\n"); },
         two},
        {"Start, Step, Finish", TWhen::Idle, false, false, clickStartStepFinish, two},
        {"STARTRIETVELD, STEPRIETVELD, ENDRIETVELD, UPDATE", TWhen::MacroOpened, false, false,
         [this] { RunMacro("R = STARTRIETVELD()\nR = STEPRIETVELD(1)\nR = ENDRIETVELD()\nR = UPDATE()\n"); }, two},
        {"Quick Start", TWhen::Idle, false, true, [this] { Form->actQuickStart->Execute(); }, two},
        {"Manual Edit", TWhen::Idle, false, true, [this] { Form->actManualEdit->Execute(); },
         [this] { return Form->ManualEditWindow ? Form->ManualEditWindow->RichEdit1->Text() : std::string(); }},
        {"File > Open", TWhen::Idle, false, true, [this] { Form->actopen->Execute(); }, two},
        // Its run's refined values are asked about first, and kept (Yes): the
        // run finishes as Finish does, then the model goes as at File > Open.
        {"File > Open while a run is open", TWhen::WindowRun, true, false, [this] { Form->actopen->Execute(); }, two},
        {"the recent-file list", TWhen::Idle, false, true, [this] { Form->TBMRUList1Click(nullptr, Other()); }, two},
        {"File > Import > GSAS exp file", TWhen::Idle, false, true, [this] { Form->actImportGSAS->Execute(); }, two},
        {"File > New", TWhen::Idle, false, true, [this] { Form->actNew->Execute(); }, two},
        {"File > Close", TWhen::Idle, false, true, [this] { Form->actClose->Execute(); }, two},
        {"File > Save", TWhen::Idle, false, true, [this] { Form->actSave->Execute(); }, two},
        {"File > Save while a run is open", TWhen::WindowRun, false, true, [this] { Form->actSave->Execute(); }, two},
        {"File > Save As", TWhen::Idle, false, true, [this] { Form->actSaveAS->Execute(); },
         [this] { return TTempDir::Read(SavedAs()); }},
        // Another program's file: compared as the text it is.
        {"File > Export > Shelx file", TWhen::Idle, false, true, [this] { Form->actExportShelx->Execute(); },
         [this] { return TTempDir::Read(Exported()); }},
        {"the refinement window's Open", TWhen::Idle, false, true,
         [this] {
           Form->actRefine->Execute();
           RefineForm->ButtonInputClick(nullptr);
         },
         two},
        {"OPENRIETVELD", TWhen::Idle, false, true, [this, other] { RunMacro("R = OPENRIETVELD(\"" + other + "\")\n"); },
         two},
        {"REFINEFILE", TWhen::Idle, false, true, [this, other] { RunMacro("R = REFINEFILE(\"" + other + "\")\n"); },
         two},
        // Its close, which frees the program, follows only the question.
        {"File > Exit", TWhen::Idle, false, true, [this] { Form->CloseQuery(); }, two},
    };
  }

  TTempDir Dir;
};

// Every kind of change in every model window (a value, an atom row added,
// removed and moved, a phase or histogram added or removed, a constraint
// added or removed), times every command that re-reads, refines, replaces,
// saves or closes the model, times the answers Yes, No and Cancel to "Keep
// Changes?". The model the command leaves holds exactly the changes kept:
// those the answer Yes kept and those that went into the model at once,
// each on the object it was made to (Yes: as the same change made and
// confirmed there, on the refined model where the command refines it
// first; No: as that model without the change); or the command stops and
// nothing changes (no file, the model, the window still showing the change):
// at Cancel, and at Yes while a run of the model is open and the command
// would store the change in the model the run is of. A change that goes into
// the model at once is refused while a run is open and not made; one
// confirmed with its window's OK then is refused and kept in its window,
// which the command asks about again.
// One test a command, so that the parts of the test program share them.
constexpr int kModelCommands = 20;

class ModelWindowChangesByCommand : public ModelWindowChangesTest, public ::testing::WithParamInterface<int> {};

TEST_P(ModelWindowChangesByCommand, ChangesAreKeptByWhatTheyNameThroughEveryModelCommand) {
  StartProgram();
  const std::vector<TCommand> commands = Commands();
  ASSERT_EQ(commands.size(), size_t{kModelCommands}) << "every command has its test";
  struct TChange {
    const char* Name;
    std::function<TCustomForm*()> Window;
    std::function<void()> Make;
    // Goes into the model at once (refused while a run is open).
    bool AtOnce;
    // Leaves its window with a change to ask about (when made).
    bool Asks;
    std::function<bool()> Dirty;
    // The window shows the change (for one that goes into the model at
    // once: the model holds it).
    std::function<bool()> Shows;
  };
  auto phases = [] { return static_cast<TCustomForm*>(PhaseForm.Get()); };
  auto histograms = [] { return static_cast<TCustomForm*>(HistogramForm.Get()); };
  auto constraints = [] { return static_cast<TCustomForm*>(ConstraintForm.Get()); };
  auto phasesDirty = [] { return PhaseForm->Dirty(); };
  auto histogramsDirty = [] { return HistogramForm->Dirty(); };
  auto constraintsDirty = [] { return ConstraintForm->Dirty(); };
  auto atomName = [](int row) { return TrimText(PhaseForm->GridCell(TAtomColumn::Name, row)); };
  // The window opened as its command opens it, on its first page.
  auto openPhases = [this] {
    Form->actPhases->Execute();
    ASSERT_TRUE(PhaseForm->Visible());
    ChooseTab(PhaseForm->TabControl1, 0);
  };
  auto openHistograms = [this] {
    Form->actHistograms->Execute();
    ASSERT_TRUE(HistogramForm->Visible());
    ChooseTab(HistogramForm->TabControl1, 0);
  };
  auto atomMenu = [](const char* caption) {
    TTBCustomItem* item = AtomMenuItem(PhaseForm->PopupMenu1, caption);
    EXPECT_NE(item, nullptr) << caption;
    const TDeletesLetGo letGo;
    if (item) item->Click();
  };
  const std::vector<TChange> changes = {
      {"Phases: a value (x of Ti1)", phases,
       [&] {
         openPhases();
         TypeIntoAtomCell(TAtomColumn::X, 2, "0.4625");
       },
       false, true, phasesDirty, [] { return PhaseForm->GridCell(TAtomColumn::X, 2) == "0.4625"; }},
      {"Phases: an atom row added", phases,
       [&] {
         openPhases();
         atomMenu("Add Atom");
         const int row = PhaseForm->GridRowCount() - 1;
         const std::pair<TAtomColumn, const char*> cells[] = {
             {TAtomColumn::Name, "Ba1"}, {TAtomColumn::Type, "BA"}, {TAtomColumn::X, "0.25"}, {TAtomColumn::Y, "0.25"},
             {TAtomColumn::Z, "0.25"},   {TAtomColumn::B, "0.5"},   {TAtomColumn::N, "0.1"}};
         // Each cell as an edit the grid ended leaves it.
         for (const auto& [column, text] : cells) TypeIntoGridCell(PhaseForm->AtomGrid, ColumnIndex(column), row, text);
       },
       false, true, phasesDirty, [=] { return PhaseForm->GridRowCount() == 5 && atomName(4) == "Ba1"; }},
      // The fault met on the display: Sr1's row removed, the rows after it
      // kept their atoms.
      {"Phases: an atom row removed (Sr1)", phases,
       [&] {
         openPhases();
         // Chosen as a click on its name does: the cell's editor open.
         const TRect name = PhaseForm->GridCellRect(TAtomColumn::Name, 1);
         for (int click = 0; click < 2; ++click)
           guitest::Click(PhaseForm->AtomGrid, (name.Left + name.Right) / 2, (name.Top + name.Bottom) / 2);
         guitest::ProcessEvents();
         ASSERT_TRUE(PhaseForm->AtomGrid->EditorShown());
         atomMenu("Delete Atom");
         // The edit ends (a click elsewhere): the name stays with its atom.
         PhaseForm->EndGridEdit();
         ASSERT_EQ(atomName(1), "Ti1");
       },
       false, true, phasesDirty, [=] { return PhaseForm->GridRowCount() == 3 && atomName(1) == "Ti1"; }},
      {"Phases: an atom row moved (O1 to the top)", phases,
       [&] {
         openPhases();
         ASSERT_EQ(PhaseForm->GridRowCount(), 4);
         PhaseForm->GridMoveRow(3, 1);
       },
       false, true, phasesDirty, [=] { return atomName(1) == "O1"; }},
      {"Phases: a phase added", phases,
       [&] {
         openPhases();
         PhaseForm->New1->Click();
       },
       true, false, phasesDirty, [] { return Model->PhaseCount() == 3; }},
      // Its dirty flag is set in any case.
      {"Phases: a phase removed", phases,
       [&] {
         openPhases();
         ChooseTab(PhaseForm->TabControl1, 1);
         const TDeletesLetGo letGo;
         PhaseForm->Delete1->Click();
       },
       true, true, phasesDirty, [] { return Model->PhaseCount() == 1; }},
      {"Histograms: a value (the zero)", histograms,
       [&] {
         openHistograms();
         TypeAnew(HistogramForm->ZeroEdit, "0.05");
       },
       false, true, histogramsDirty, [] { return HistogramForm->ZeroEdit->Text() == "0.05"; }},
      {"Histograms: a histogram added", histograms,
       [&] {
         openHistograms();
         HistogramForm->NewHistogram1->Click();
       },
       true, false, histogramsDirty, [] { return Model->HistogramCount() == 2; }},
      {"Histograms: a histogram removed (the first, after one added)", histograms,
       [&] {
         openHistograms();
         HistogramForm->NewHistogram1->Click();
         ChooseTab(HistogramForm->TabControl1, 0);
         const TDeletesLetGo letGo;
         HistogramForm->DeleteHistogram1->Click();
       },
       true, false, histogramsDirty,
       [] { return Model->HistogramCount() == 1 && Model->Histogram(THistogramNo(1))->Stop == THistogram().Stop; }},
      {"Sample: a value (U)", [] { return static_cast<TCustomForm*>(FormSample.Get()); },
       [&] {
         Form->actSample->Execute();
         TypeAnew(FormSample->UEdit, "0.0125");
       },
       false, true, [] { return FormSample->Dirty(); }, [] { return FormSample->UEdit->Text() == "0.0125"; }},
      {"Constraints: a constraint added", constraints,
       [&] {
         Form->actConstraints->Execute();
         DragItemOnto(ConstraintForm->ListBoxPhase, 0, ConstraintForm->StringGrid1);
         DragItemOnto(ConstraintForm->ListBoxPhase, 1, ConstraintForm->StringGrid2);
       },
       false, true, constraintsDirty, [] { return ConstraintForm->SecondRows() == Model->ConstraintCount() + 1; }},
      {"Constraints: a constraint removed", constraints,
       [&] {
         Form->actConstraints->Execute();
         const TRect cell = ConstraintForm->StringGrid1->CellRect(0, 1);
         guitest::Click(ConstraintForm->StringGrid1, cell.Left + 5, cell.Top + 5);
         const TDeletesLetGo letGo;
         ConstraintForm->DeleteConstraint1->Click();
       },
       false, true, constraintsDirty, [] { return ConstraintForm->SecondRows() == Model->ConstraintCount() - 1; }},
      // No question: what it shows goes into the model with every command.
      {"General: a value (the title)", [] { return static_cast<TCustomForm*>(GeneralForm.Get()); },
       [&] {
         Form->actGeneral->Execute();
         TypeAnew(GeneralForm->TitleEdit, "Typed, not confirmed");
       },
       false, false, [] { return GeneralForm->Edited(); },
       [] { return GeneralForm->TitleEdit->Text() == "Typed, not confirmed"; }},
  };

  // The dialogs the commands show: the file dialogs pick the other model
  // (Save As a file of its own), File > New's wizard is cancelled, the save
  // questions are answered Yes (so the model the command leaves is written
  // where it can be read), and so is the question about a stepped run's
  // refined values; "Keep Changes?" as the case says.
  auto run = [&](const TCommand& c, int keep, TDialogResponder& dialogs) {
    guitest::TCommonDialogResponder files;
    for (int i = 0; i < 4; ++i)
      files.Do([this](TCommonDialog* d) {
        if (auto* open = dynamic_cast<TOpenDialog*>(d)) {
          const bool gsas = open->Filter.Text().find("*.exp") != std::string::npos &&
                            open->Filter.Text().find("*.inp") == std::string::npos;
          open->FileName = gsas ? Dir.File("two.exp") : Other();
        }
        if (auto* save = dynamic_cast<TSaveDialog*>(d))
          save->FileName = save->DefaultExt() == "ins" ? Exported() : SavedAs();
        return true;
      });
    guitest::TModalResponder wizard;
    wizard.Answer(mrCancel);
    dialogs.OnRequest = [keep](const TDialogRequest& r) {
      if (r.Text == "Keep Changes?") return TDialogAnswer{keep, "", true};
      if (r.Text == "Save Input File?" || r.Text == "Save Current Input File?" ||
          r.Text.rfind("Keep the refined values", 0) == 0)
        return TDialogAnswer{mrYes, "", true};
      return TDialogAnswer{r.DefaultResult, "", true};
    };
    c.Run();
    guitest::ProcessEvents();
  };

  // Besides the answers: the change confirmed with its window's OK before
  // the command.
  const int okFirst = -1;
  const TCommand& c = commands[GetParam()];
  SCOPED_TRACE(c.Name);
  const bool runOpen = c.When == TWhen::WindowRun || c.When == TWhen::MacroRun;
  // The command on the model as it is.
  Reset();
  Begin(c.When);
  std::string unchanged;
  {
    TDialogResponder dialogs;
    run(c, mrYes, dialogs);
    unchanged = ModelOf(c.Result());
    ASSERT_FALSE(unchanged.empty());
  }
  for (const TChange& change : changes) {
    SCOPED_TRACE(change.Name);
    // The same change made (and, but for a change that went into the
    // model at once and was not kept again at the question, confirmed
    // with its window's OK) on the model the command refines or takes:
    // before the command, or on the model it left.
    std::optional<std::string> expected[2];
    auto expectedKept = [&](bool confirm) {
      std::optional<std::string>& text = expected[confirm];
      if (text) return *text;
      // Changes made while a run is open are kept only by the commands
      // that refine the model first.
      EXPECT_TRUE(c.ChangesAfter || !runOpen);
      TDialogResponder dialogs;
      Reset();
      if (c.ChangesAfter) {
        // The refined model read as the model, changed, confirmed, saved.
        Dir.Write("two-phase.inp", unchanged);
        Form->ProcessFile(Two());
        guitest::ProcessEvents();
        change.Make();
        if (confirm) Confirm(change.Window());
        Form->actSave->Execute();
        text = ModelOf(TTempDir::Read(Two()));
      } else {
        Begin(c.When);
        change.Make();
        if (confirm) Confirm(change.Window());
        run(c, confirm ? mrYes : mrNo, dialogs);
        text = ModelOf(c.Result());
      }
      return *text;
    };
    // A change refused at once while a run is open asks nothing.
    const bool asks = change.Asks && !(change.AtOnce && runOpen);
    std::vector<int> answers = asks ? std::vector<int>{mrYes, mrNo, mrCancel} : std::vector<int>{mrYes};
    if (runOpen && !change.AtOnce) answers.push_back(okFirst);
    for (const int answer : answers) {
      SCOPED_TRACE(answer == okFirst ? "OK first"
                   : !asks           ? "(no question)"
                   : answer == mrYes ? "Yes"
                   : answer == mrNo  ? "No"
                                     : "Cancel");
      Reset();
      Begin(c.When);
      TDialogResponder dialogs;
      change.Make();
      TCustomForm* window = change.Window();
      ASSERT_TRUE(window->Visible());
      bool shown = true;
      if (answer == okFirst) Confirm(window);
      if (runOpen && change.AtOnce) {
        // A change that goes into the model at once is refused and not
        // made: the window shows the model.
        EXPECT_TRUE(dialogs.Saw("The model was not changed: a refinement of it is open"))
            << ::testing::PrintToString(dialogs.Texts());
        EXPECT_TRUE(window->Visible());
        EXPECT_FALSE(change.Dirty());
        EXPECT_FALSE(change.Shows());
        shown = false;
      } else if (answer == okFirst) {
        // Refused at OK: the window keeps what was typed, as the message
        // asks the user to make the change once the run is over.
        EXPECT_TRUE(dialogs.Saw("The model was not changed: a refinement of it is open"))
            << ::testing::PrintToString(dialogs.Texts());
        EXPECT_TRUE(window->Visible());
        EXPECT_TRUE(change.Dirty());
        EXPECT_TRUE(change.Shows());
      }
      ASSERT_EQ(change.Dirty(), shown && (asks || !change.AtOnce));
      // What the command is to keep: the answer Yes, or the general
      // window's edits, which it keeps without a question.
      const bool keeps = shown && (change.Asks ? answer == mrYes : !change.AtOnce);
      // (Refused at OK, the change is asked about again, and Cancel answered.)
      const bool cancelled = answer == mrCancel || answer == okFirst;
      const std::string model = Model->InputFileText();
      const std::string fileName = InputFileName;
      const auto files = Files();
      dialogs.Clear();
      run(c, answer == okFirst ? mrCancel : answer, dialogs);
      EXPECT_EQ(dialogs.Saw("Keep Changes?"), shown && asks) << ::testing::PrintToString(dialogs.Texts());
      const bool refusedByRun = keeps && runOpen && c.StoresNow;
      if ((shown && asks && cancelled) || refusedByRun) {
        if (refusedByRun) {
          EXPECT_TRUE(dialogs.Saw("The model was not changed: a refinement of it is open"));
        }
        // The command stopped: nothing changed.
        EXPECT_EQ(Files(), files) << "no model file changed";
        ASSERT_TRUE(Model);
        EXPECT_EQ(Model->InputFileText(), model);
        EXPECT_EQ(InputFileName, fileName);
        EXPECT_TRUE(window->Visible() && change.Dirty() && change.Shows()) << "the window still shows the change";
        continue;
      }
      const bool kept = change.AtOnce ? !runOpen : keeps;
      const std::string result = ModelOf(c.Result());
      if (kept) {
        const std::string& withChange = expectedKept(!change.AtOnce || (asks && answer == mrYes));
        // (Another program's file holds less: a Shelx file one phase's atoms.)
        if (withChange.rfind("(not an input file)", 0) != 0) {
          ASSERT_NE(withChange, unchanged) << "the change changes the model";
        }
        EXPECT_EQ(result, withChange);
      } else {
        EXPECT_EQ(result, unchanged);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, ModelWindowChangesByCommand, ::testing::Range(0, kModelCommands));

// While a refinement of the model is open, every model window refuses a
// typed value at its OK, or at the Yes of its own "Keep Changes?" as its
// close box asks, and keeps what was typed: once the page was reloaded from
// the model, the typing lost, though the message asks the user to make the
// change after the run. Finished, the run's model takes the kept value.
TEST_F(ModelWindowChangesTest, ARefusedEditKeepsWhatWasTypedUntilItIsAppliedOrCancelled) {
  StartProgram();
  int constraintsBefore = 0;
  struct TWindow {
    const char* Name;
    std::function<void()> Open;
    std::function<TCustomForm*()> Window;
    std::function<void()> Type;
    bool Asks;  // its close box asks "Keep Changes?" (the constraints and general windows keep their edits)
    std::function<bool()> Shows;
    std::function<bool()> Stored;
  };
  const std::vector<TWindow> windows = {
      {"Phases", [this] { Form->actPhases->Execute(); }, [] { return static_cast<TCustomForm*>(PhaseForm.Get()); },
       [] { TypeIntoAtomCell(TAtomColumn::X, 2, "0.4625"); }, true,
       [] { return PhaseForm->GridCell(TAtomColumn::X, 2) == "0.4625"; },
       [] { return Model->Phase(TPhaseNo(1))->Atom(TAtomNo(2))->Position[0] == 0.4625f; }},
      {"Histograms", [this] { Form->actHistograms->Execute(); },
       [] { return static_cast<TCustomForm*>(HistogramForm.Get()); }, [] { TypeAnew(HistogramForm->ZeroEdit, "0.05"); },
       true, [] { return HistogramForm->ZeroEdit->Text() == "0.05"; },
       [] { return Model->Histogram(THistogramNo(1))->Zero == 0.05f; }},
      {"Sample", [this] { Form->actSample->Execute(); }, [] { return static_cast<TCustomForm*>(FormSample.Get()); },
       [] { TypeAnew(FormSample->UEdit, "0.0125"); }, true, [] { return FormSample->UEdit->Text() == "0.0125"; },
       [] { return Model->FindSample(THistogramNo(1), TPhaseNo(1))->U == 0.0125f; }},
      {"Constraints", [this] { Form->actConstraints->Execute(); },
       [] { return static_cast<TCustomForm*>(ConstraintForm.Get()); },
       [] {
         DragItemOnto(ConstraintForm->ListBoxPhase, 0, ConstraintForm->StringGrid1);
         DragItemOnto(ConstraintForm->ListBoxPhase, 1, ConstraintForm->StringGrid2);
       },
       false, [] { return ConstraintForm->SecondRows() == Model->ConstraintCount() + 1; },
       [&] { return Model->ConstraintCount() == 1 + constraintsBefore; }},
      {"General", [this] { Form->actGeneral->Execute(); }, [] { return static_cast<TCustomForm*>(GeneralForm.Get()); },
       [] { TypeAnew(GeneralForm->TitleEdit, "Typed during the run"); }, false,
       [] { return GeneralForm->TitleEdit->Text() == "Typed during the run"; },
       [] { return TrimText(Model->Title) == "Typed during the run"; }},
  };
  for (const TWindow& w : windows)
    for (const bool ok : {true, false}) {
      if (!ok && !w.Asks) continue;
      SCOPED_TRACE(std::string(w.Name) + (ok ? ", OK" : ", the close box, Yes"));
      Reset();
      constraintsBefore = Model->ConstraintCount();
      Begin(TWhen::WindowRun);
      w.Open();
      TCustomForm* window = w.Window();
      ASSERT_TRUE(window->Visible());
      w.Type();
      const std::string model = Model->InputFileText();
      TDialogResponder dialogs;
      dialogs.OnRequest = [](const TDialogRequest& r) {
        return TDialogAnswer{r.Text == "Keep Changes?" ? mrYes : r.DefaultResult, "", true};
      };
      if (ok) Confirm(window);
      else window->Close();
      guitest::ProcessEvents();
      EXPECT_TRUE(dialogs.Saw("The model was not changed: a refinement of it is open"))
          << ::testing::PrintToString(dialogs.Texts());
      EXPECT_TRUE(window->Visible()) << "the window stays";
      EXPECT_TRUE(w.Shows()) << "with what was typed";
      EXPECT_EQ(Model->InputFileText(), model) << "the model as it was";
      // The run finished, the value kept is the user's to apply: "Keep
      // Changes?" asked by Finish is answered Yes.
      guitest::Click(RefineForm->ButtonFinish, 5, 5);
      guitest::ProcessEvents();
      EXPECT_TRUE(w.Stored()) << ::testing::PrintToString(dialogs.Texts());
    }
}

// A number typed into a model window that its user could read as two
// numbers ("12.345" where the point groups thousands, "12,345" where the
// comma does), kept over File > Close with Yes to "Keep Changes?" and to
// "Save Input File?", is put back on the page refilled from the model as
// the user's text, so it is still refused there, naming the field: never
// stored as the program's own "12.345" would be read.
TEST_F(ModelWindowChangesTest, AKeptTextThatReadsTwoWaysIsStillRefusedWhenItGoesIntoTheModel) {
  StartProgram();
  const std::string typed = DesktopDecimalSeparator() == ',' ? "12.345" : "12,345";
  struct TEntry {
    const char* Name;
    std::function<TCustomForm*()> Open;
    std::function<TControl*()> Control;
    std::function<void()> Type;
    std::function<std::string()> Shown;
  };
  const TEntry entries[] = {
      {"the atom grid's x",
       [this] {
         Form->actPhases->Execute();
         return static_cast<TCustomForm*>(PhaseForm.Get());
       },
       [] { return static_cast<TControl*>(PhaseForm->AtomGrid); }, [&] { TypeIntoAtomCell(TAtomColumn::X, 2, typed); },
       [] { return PhaseForm->GridCell(TAtomColumn::X, 2); }},
      {"the cell box a",
       [this] {
         Form->actPhases->Execute();
         return static_cast<TCustomForm*>(PhaseForm.Get());
       },
       [] { return static_cast<TControl*>(PhaseForm->aEdit); }, [&] { TypeAnew(PhaseForm->aEdit, typed); },
       [] { return PhaseForm->aEdit->Text(); }},
      {"the histogram's zero",
       [this] {
         Form->actHistograms->Execute();
         return static_cast<TCustomForm*>(HistogramForm.Get());
       },
       [] { return static_cast<TControl*>(HistogramForm->ZeroEdit); },
       [&] { TypeAnew(HistogramForm->ZeroEdit, typed); }, [] { return HistogramForm->ZeroEdit->Text(); }},
      {"the sample's U",
       [this] {
         Form->actSample->Execute();
         return static_cast<TCustomForm*>(FormSample.Get());
       },
       [] { return static_cast<TControl*>(FormSample->UEdit); }, [&] { TypeAnew(FormSample->UEdit, typed); },
       [] { return FormSample->UEdit->Text(); }},
      {"the general window's Rmin",
       [this] {
         Form->actGeneral->Execute();
         return static_cast<TCustomForm*>(GeneralForm.Get());
       },
       [] { return static_cast<TControl*>(GeneralForm->RminEdit); }, [&] { TypeAnew(GeneralForm->RminEdit, typed); },
       [] { return GeneralForm->RminEdit->Text(); }},
  };
  for (const TEntry& e : entries) {
    SCOPED_TRACE(e.Name);
    Reset();
    TCustomForm* window = e.Open();
    ASSERT_TRUE(window->Visible());
    e.Type();
    ASSERT_EQ(e.Shown(), typed);
    const std::string file = TTempDir::Read(Two());
    std::vector<TTypedNumbers::TRead> reads;
    TTypedNumbers::Observer = [&](const TTypedNumbers::TRead& r) {
      if (r.Place.Control == e.Control() && r.Text == typed) reads.push_back(r);
    };
    TDialogResponder dialogs;
    dialogs.OnRequest = [](const TDialogRequest& r) {
      const bool question = r.Text == "Keep Changes?" || r.Text == "Save Input File?";
      return TDialogAnswer{question ? mrYes : r.DefaultResult, "", true};
    };
    Form->actClose->Execute();
    guitest::ProcessEvents();
    TTypedNumbers::Observer = nullptr;
    ASSERT_FALSE(reads.empty()) << ::testing::PrintToString(dialogs.Texts());
    const TTypedNumbers::TRead& read = reads.back();
    EXPECT_FALSE(read.Result.Ok) << "read as " << read.Result.Value;
    EXPECT_EQ(read.Result.Refusal.rfind("could be ", 0), 0u) << read.Result.Refusal;
    EXPECT_TRUE(dialogs.Saw(RefusedNumberMessage(typed, read.Field, read.Result)))
        << ::testing::PrintToString(dialogs.Texts());
    // The command stopped: the model and its file as they were, the text
    // still on the page.
    ASSERT_TRUE(Model && Model->Loaded);
    EXPECT_EQ(InputFileName, Two());
    EXPECT_EQ(TTempDir::Read(Two()), file);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(e.Shown(), typed);
  }
}

// The Cancel of every model window drops what the window holds and closes
// it without a question (the Sample window's closes through its close
// question, answered No here), the model as it was, with or without a run of
// it open; the window opened again shows the model. Closed otherwise (its
// close box), a window with a question of its own asks "Keep Changes?" first,
// and its No ends the same.
TEST_F(ModelWindowChangesTest, CancelDropsTheWindowsChangesWithoutAQuestion) {
  StartProgram();
  struct TWindow {
    const char* Name;
    std::function<TAction*()> Command;
    std::function<TCustomForm*()> Window;
    std::function<void()> Change;
    std::function<TButton*()> Cancel;
    bool Asks;
    bool CancelAsks;
    std::function<bool()> Dirty;
    std::function<bool()> Shows;
  };
  auto phases = [] { return static_cast<TCustomForm*>(PhaseForm.Get()); };
  auto atomName = [](int row) { return TrimText(PhaseForm->GridCell(TAtomColumn::Name, row)); };
  const std::vector<TWindow> windows = {
      {"Phases: a value (x of Ti1)", [this] { return Form->actPhases; }, phases,
       [] { TypeIntoAtomCell(TAtomColumn::X, 2, "0.4625"); }, [] { return PhaseForm->ButtonCancel; }, true, false,
       [] { return PhaseForm->Dirty(); }, [] { return PhaseForm->GridCell(TAtomColumn::X, 2) == "0.4625"; }},
      {"Phases: an atom row removed (Sr1)", [this] { return Form->actPhases; }, phases,
       [] {
         const TRect name = PhaseForm->GridCellRect(TAtomColumn::Name, 1);
         guitest::Click(PhaseForm->AtomGrid, (name.Left + name.Right) / 2, (name.Top + name.Bottom) / 2);
         TTBCustomItem* item = AtomMenuItem(PhaseForm->PopupMenu1, "Delete Atom");
         ASSERT_NE(item, nullptr);
         const TDeletesLetGo letGo;
         item->Click();
       },
       [] { return PhaseForm->ButtonCancel; }, true, false, [] { return PhaseForm->Dirty(); },
       [=] { return PhaseForm->GridRowCount() == 3 && atomName(1) == "Ti1"; }},
      {"Histograms: a value (the zero)", [this] { return Form->actHistograms; },
       [] { return static_cast<TCustomForm*>(HistogramForm.Get()); }, [] { TypeAnew(HistogramForm->ZeroEdit, "0.05"); },
       [] { return HistogramForm->ButtonCancel; }, true, false, [] { return HistogramForm->Dirty(); },
       [] { return HistogramForm->ZeroEdit->Text() == "0.05"; }},
      {"Sample: a value (U)", [this] { return Form->actSample; },
       [] { return static_cast<TCustomForm*>(FormSample.Get()); }, [] { TypeAnew(FormSample->UEdit, "0.0125"); },
       [] { return FormSample->Button2; }, true, true, [] { return FormSample->Dirty(); },
       [] { return FormSample->UEdit->Text() == "0.0125"; }},
      {"Constraints: a constraint added", [this] { return Form->actConstraints; },
       [] { return static_cast<TCustomForm*>(ConstraintForm.Get()); },
       [] {
         DragItemOnto(ConstraintForm->ListBoxPhase, 0, ConstraintForm->StringGrid1);
         DragItemOnto(ConstraintForm->ListBoxPhase, 1, ConstraintForm->StringGrid2);
       },
       [] { return ConstraintForm->ButtonCancel; }, false, false, [] { return ConstraintForm->Dirty(); },
       [] { return ConstraintForm->SecondRows() == Model->ConstraintCount() + 1; }},
      {"Constraints: a constraint removed", [this] { return Form->actConstraints; },
       [] { return static_cast<TCustomForm*>(ConstraintForm.Get()); },
       [] {
         const TRect cell = ConstraintForm->StringGrid1->CellRect(0, 1);
         guitest::Click(ConstraintForm->StringGrid1, cell.Left + 5, cell.Top + 5);
         const TDeletesLetGo letGo;
         ConstraintForm->DeleteConstraint1->Click();
       },
       [] { return ConstraintForm->ButtonCancel; }, false, false, [] { return ConstraintForm->Dirty(); },
       [] { return ConstraintForm->SecondRows() == Model->ConstraintCount() - 1; }},
      {"General: a value (the title)", [this] { return Form->actGeneral; },
       [] { return static_cast<TCustomForm*>(GeneralForm.Get()); },
       [] { TypeAnew(GeneralForm->TitleEdit, "Typed, not confirmed"); }, [] { return GeneralForm->Button2; }, false,
       false, [] { return GeneralForm->Edited(); },
       [] { return GeneralForm->TitleEdit->Text() == "Typed, not confirmed"; }},
  };
  for (const TWhen when : {TWhen::Idle, TWhen::WindowRun})
    for (const TWindow& w : windows)
      for (const bool closeBox : {false, true}) {
        if (closeBox && !w.Asks) continue;
        SCOPED_TRACE(std::string(w.Name) + (closeBox ? ", the close box, No" : ", Cancel") +
                     (when == TWhen::Idle ? "" : ", a run open"));
        Reset();
        Begin(when);
        const std::string model = Model->InputFileText();
        const auto files = Files();
        w.Command()->Execute();
        TCustomForm* window = w.Window();
        ASSERT_TRUE(window->Visible());
        w.Change();
        ASSERT_TRUE(w.Dirty() && w.Shows());
        TDialogResponder dialogs;
        dialogs.Answer(mrNo);
        if (closeBox) window->Close();
        else guitest::Click(w.Cancel(), 5, 5);
        guitest::ProcessEvents();
        EXPECT_EQ(dialogs.Texts(),
                  closeBox || w.CancelAsks ? std::vector<std::string>{"Keep Changes?"} : std::vector<std::string>{});
        EXPECT_FALSE(window->Visible());
        EXPECT_EQ(Model->InputFileText(), model);
        EXPECT_EQ(Files(), files);
        // Opened again: it shows the model, with nothing to ask about.
        dialogs.Clear();
        w.Command()->Execute();
        EXPECT_TRUE(window->Visible());
        EXPECT_FALSE(w.Dirty());
        EXPECT_FALSE(w.Shows());
        EXPECT_TRUE(dialogs.Texts().empty()) << ::testing::PrintToString(dialogs.Texts());
        guitest::Click(w.Cancel(), 5, 5);
      }
}

}  // namespace
