// The model knows when it changed, and nothing lets a changed model go
// unasked. Every way the program changes the model, found by trying each
// (every host function of the macro language called with numbers, a value
// typed into every window the Model menu opens and kept there, File > New,
// a refined model its file could not take), meets every command of the File
// menu, each recent file, and the other ways another model is read (a
// macro's OPENRIETVELD and REFINEFILE, the refinement window's and the text
// editor's Open), with every question answered Cancel, and answered as
// Escape answers it: the change is never lost. An edit a model window holds
// unconfirmed is a change those questions see too.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/common/mainlink.h"
#include "app/editors/constraintswindow.h"
#include "app/editors/generalwindow.h"
#include "app/editors/gridcells.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/newinputwizard.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/samplewindow.h"
#include "app/refine/refinewindow.h"
#include "app/text/macrofunctions.h"
#include "app/text/texteditor.h"
#include "atomgridinput.h"
#include "deletesletgo.h"
#include "grid/plusgrid.h"
#include "mainwindowtest.h"
#include "model/datafiles.h"
#include "model/filekinds.h"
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
#include "toolbar/items.h"
#include "toolbar/recent_files.h"
#include "toolbar/toolbar.h"

using namespace mainwindowtest;

namespace {

// Sets the handler of modal windows while it lives.
class TModalScope {
public:
  explicit TModalScope(TModalFormHandler handler) : FPrevious(SetModalFormHandler(std::move(handler))) {}
  ~TModalScope() { SetModalFormHandler(std::move(FPrevious)); }
  TModalScope(const TModalScope&) = delete;
  TModalScope& operator=(const TModalScope&) = delete;

private:
  TModalFormHandler FPrevious;
};

// A way the model is changed, and the way another command replaces or
// closes it (or just runs: the File menu's commands are all tried).
struct TWay {
  std::string Name;
  std::function<void()> Do;
};

class ChangedModelTest : public StartedProgramTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (const char* name : {"xray-cw.dat", "two-phase.inp", "two-phase.dat"})
      ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
    for (const char* name : {"two.exp", "quartz.dwb", "fixed.pcr", "cell.ins"})
      ASSERT_TRUE(CopyFile(ImportFiles() + name, Dir.File(name), false)) << name;
    Xray = Dir.File("xray-cw.inp");
    Two = Dir.File("two-phase.inp");
  }
  // The program started; its runs take the data file beside the model.
  void Begin() {
    Start();
    AssignDatafile = true;
  }
  static std::string ImportFiles() { return Examples() + "../tests/model/import/"; }

  // The example model, as it came, opened, with two-phase.inp among the
  // recent files.
  void OpenFresh() {
    std::error_code ec;
    if (std::filesystem::is_directory(Xray, ec)) std::filesystem::remove(Xray, ec);
    ASSERT_TRUE(CopyFile(Examples() + "xray-cw.inp", Xray, false));
    TDialogResponder quiet;
    Form->AddRecentFile(Two);
    Form->ProcessFile(Xray);
    ASSERT_TRUE(Model && Model->Loaded);
    ASSERT_EQ(InputFileName, Xray);
    ASSERT_FALSE(ModelChanged);
  }
  void RunMacro(const std::string& text) { Form->SBasicMacro()->RunScript(Dir.Write("macro.rib", text)); }
  // Every window shown, every run and editor closed: as after a command.
  void Settle() {
    TDialogResponder quiet;
    if (Refinement) Refinement->QuickClose();
    for (TCustomForm* w :
         std::initializer_list<TCustomForm*>{FormSample.Get(), HistogramForm.Get(), PhaseForm.Get(), GeneralForm.Get(),
                                             ConstraintForm.Get(), FormParameters.Get(), FormMacro.Get()})
      if (w && w->Visible()) w->Hide();
    if (RefineForm->Visible()) RefineForm->Close();
    if (Form->ManualEditWindow && Form->ManualEditWindow->Visible()) {
      Form->ManualEditWindow->RichEdit1->SetModified(false);
      Form->ManualEditWindow->Close();
    }
  }

  // A file a file dialog picks, by the first extension of its filter: the
  // other model, an import of that kind, or a new name to save to.
  std::string Pick(TCommonDialog* d) {
    auto* open = dynamic_cast<TOpenDialog*>(d);
    if (!open) return {};
    const std::string filter = open->Filter.Text();
    const std::size_t star = filter.find("*.");
    const std::string ext = star == std::string::npos ? open->DefaultExt() : filter.substr(star + 2, 3);
    if (dynamic_cast<TSaveDialog*>(d)) return Dir.File("saved-" + std::to_string(++FSaves) + "." + ext);
    for (const char* name : {"two-phase.inp", "two.exp", "quartz.dwb", "fixed.pcr", "cell.ins"})
      if (ExtractFileExt(name) == "." + ext) return Dir.File(name);
    return {};
  }

  // Every way the program changes the model, found by trying each on the
  // example model: those after which the model says it changed.
  std::vector<TWay> Changes() {
    std::vector<TWay> found;
    auto keepIf = [&](TWay way) {
      OpenFresh();
      {
        TDialogResponder dialogs;
        dialogs.OnRequest = [](const TDialogRequest& r) { return TDialogAnswer{r.DefaultResult, "", false}; };
        way.Do();
      }
      if (ModelChanged) found.push_back(way);
      Settle();
    };
    // Each host function, with numbers for its arguments: where it takes an
    // address they name U of histogram 1 and phase 1.
    const char* numbers[] = {"1", "1", "0", "3", "0.5"};
    for (const auto& [name, args] : MacroFunctionArgs(mhMainWindow)) {
      std::string call = name + "(";
      for (int i = 0; i < args; ++i) call += std::string(i ? ", " : "") + numbers[i % 5];
      const std::string script = "WRITE(" + call + "))\n";
      keepIf({"the macro function " + name, [this, script] { RunMacro(script); }});
    }
    // Each window of the Model menu, a value typed into its first box and
    // kept ("Keep Changes?" answered Yes on the one path every command takes).
    TTBCustomItem* menu = MenuItem(Form->TBToolbarMenu, {"&Model"});
    EXPECT_NE(menu, nullptr);
    for (int i = 0; menu && i < menu->Count(); ++i) {
      TTBCustomItem* item = menu->Items(i);
      if (!item->Action()) continue;
      keepIf({"a value typed into the window of Model > " + item->Caption() + " and kept", [this, item] {
                std::vector<TCustomForm*> hidden;
                for (int c = 0; c < Application->ComponentCount(); ++c)
                  if (auto* f = dynamic_cast<TCustomForm*>(Application->Components(c)); f && !f->Visible())
                    hidden.push_back(f);
                item->Click();
                for (TCustomForm* f : hidden) {
                  if (!f->Visible()) continue;
                  for (int c = 0; c < f->ComponentCount(); ++c) {
                    auto* edit = dynamic_cast<TEdit*>(f->Components(c));
                    if (!edit || !edit->Visible() || !edit->Enabled() || edit->ReadOnly()) continue;
                    const std::string typed = edit->Text() == "2" ? "3" : "2";
                    edit->SetText("");
                    guitest::TypeText(edit, typed);
                    break;
                  }
                }
                TDialogResponder yes;
                yes.OnRequest = [](const TDialogRequest&) { return TDialogAnswer{mrYes, "", true}; };
                Form->SettleModelWindows();
              }});
    }
    // A new model, its Save As cancelled.
    keepIf({"File > New", [this] {
              TModalScope wizard([](TCustomForm* f) {
                guitest::Click(static_cast<TFormNewInput*>(f)->ButtonOK, 5, 5);
                return f->ModalResult();
              });
              guitest::TCommonDialogResponder noName;
              Form->actNew->Execute();
            }});
    // A run's refined model read back, whose file could not take it (a
    // folder stands in its place).
    keepIf({"a refined model its file could not take", [this] {
              Form->actRefine->Execute();
              guitest::Click(RefineForm->ButtonStart, 5, 5);
              RefineForm->SpinEditStep->SetValue(1);
              guitest::Click(RefineForm->ButtonStep, 5, 5);
              ASSERT_TRUE(DeleteFile(Xray));
              ASSERT_TRUE(ForceDirectories(Xray));
              guitest::Click(RefineForm->ButtonFinish, 5, 5);
              RefineForm->Close();
            }});
    return found;
  }

  // Every command of the File menu (and its submenus), each recent file,
  // and the other ways another model is read.
  std::vector<TWay> Commands() {
    std::vector<TWay> all;
    std::function<void(TTBCustomItem*, const std::string&)> walk = [&](TTBCustomItem* at, const std::string& path) {
      for (int i = 0; i < at->Count(); ++i) {
        TTBCustomItem* item = at->Items(i);
        const std::string name = path + " > " + item->Caption();
        if (dynamic_cast<TTBMRUListItem*>(item)) {
          all.push_back({"a recent file", [this] {
                           const std::vector<std::string> files = Form->RecentFiles();
                           const auto it = std::find(files.begin(), files.end(), Two);
                           ASSERT_NE(it, files.end());
                           Form->TBMRUList1->Container()->Items(static_cast<int>(it - files.begin()))->Click();
                         }});
        } else if (item->Count() > 0) {
          walk(item, name);
        } else if (item->Action()) {
          all.push_back({name, [item] { item->Click(); }});
        }
      }
    };
    TTBCustomItem* file = MenuItem(Form->TBToolbarMenu, {"&File"});
    EXPECT_NE(file, nullptr);
    if (file) walk(file, "File");
    const std::string two = Two.substr(0, Two.size() - 4);
    all.push_back({"a macro's OPENRIETVELD", [this, two] { RunMacro("R = OPENRIETVELD(\"" + two + "\")\n"); }});
    all.push_back({"a macro's REFINEFILE", [this] { RunMacro("R = REFINEFILE(\"" + Two + "\")\n"); }});
    all.push_back({"the refinement window's Open", [this] {
                     Form->actRefine->Execute();
                     RefineForm->ButtonInputClick(nullptr);
                   }});
    all.push_back({"the text editor's Open", [this] {
                     Form->actManualEdit->Execute();
                     ASSERT_NE(Form->ManualEditWindow, nullptr);
                     Form->ManualEditWindow->actOpen->Execute();
                   }});
    return all;
  }

  TTempDir Dir;
  std::string Xray, Two;
  int FSaves = 0;
};

TEST_F(ChangedModelTest, NoCommandLetsAChangedModelGoWithoutAQuestionThatCancelKeeps) {
  Begin();
  const std::vector<TWay> changes = Changes();
  // The trial found the ways it must: a host function, the model windows,
  // the commands.
  std::vector<std::string> names;
  for (const TWay& c : changes) names.push_back(c.Name);
  for (const char* expected :
       {"the macro function SETVALUE", "a value typed into the window of Model > &General and kept",
        "a value typed into the window of Model > &Phases and kept",
        "a value typed into the window of Model > &Histograms and kept",
        "a value typed into the window of Model > &Sample and kept", "File > New",
        "a refined model its file could not take"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end())
        << expected << " not found among " << ::testing::PrintToString(names);

  const std::vector<TWay> commands = Commands();
  ASSERT_GT(commands.size(), 15u);
  guitest::TCommonDialogScope files([this](TCommonDialog* d) {
    const std::string file = Pick(d);
    if (file.empty()) return false;
    dynamic_cast<TOpenDialog*>(d)->FileName = file;
    return true;
  });
  TModalScope wizards([](TCustomForm* f) {
    // The wizard would make a new model over the one there is.
    if (auto* wizard = dynamic_cast<TFormNewInput*>(f)) {
      guitest::Click(wizard->ButtonOK, 5, 5);
      return wizard->ModalResult();
    }
    return static_cast<int>(mrCancel);
  });
  const std::pair<const char*, std::function<int(const TDialogRequest&)>> answers[] = {
      {"Cancel", [](const TDialogRequest& r) { return r.Kind == TDialogRequest::dkShowMessage ? mrOk : mrCancel; }},
      {"as Escape answers", [](const TDialogRequest& r) {
         return r.Kind == TDialogRequest::dkMessageDlg ? EscapeAnswer(r.Buttons) : r.DefaultResult;
       }}};
  for (const TWay& change : changes) {
    for (const TWay& command : commands) {
      for (const auto& [answerName, answer] : answers) {
        SCOPED_TRACE(change.Name + ", then " + command.Name + ", every question answered " + answerName);
        OpenFresh();
        {
          TDialogResponder quiet;
          change.Do();
        }
        ASSERT_TRUE(Model);
        ASSERT_TRUE(ModelChanged);
        const std::optional<std::string> changed = Model->FileImage();
        ASSERT_TRUE(changed);
        const TModelWatch watch;

        TDialogResponder dialogs;
        dialogs.OnRequest = [&answer](const TDialogRequest& r) { return TDialogAnswer{answer(r), "", false}; };
        command.Do();
        guitest::ProcessEvents();

        ASSERT_TRUE(Form->Visible()) << "the program closed";
        EXPECT_TRUE(watch.Same()) << ::testing::PrintToString(dialogs.Texts());
        ASSERT_TRUE(Model);
        EXPECT_EQ(Model->FileImage(), changed) << ::testing::PrintToString(dialogs.Texts());
        Settle();
      }
    }
  }
}

// Answered No, each command that reads another model or closes it lets the
// changed model go, after its question.
TEST_F(ChangedModelTest, NoToTheQuestionLetsTheChangedModelGo) {
  Begin();
  guitest::TCommonDialogScope files([this](TCommonDialog* d) {
    const std::string file = Pick(d);
    if (file.empty() || dynamic_cast<TSaveDialog*>(d)) return false;
    dynamic_cast<TOpenDialog*>(d)->FileName = file;
    return true;
  });
  const std::string two = Two.substr(0, Two.size() - 4);
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"File > Open", [this] { Form->actopen->Execute(); }},
      {"File > Close", [this] { Form->actClose->Execute(); }},
      {"a recent file", [this] { Form->TBMRUList1Click(nullptr, Two); }},
      {"File > Import > GSAS exp file", [this] { Form->actImportGSAS->Execute(); }},
      {"a macro's OPENRIETVELD", [this, two] { RunMacro("R = OPENRIETVELD(\"" + two + "\")\n"); }},
      {"the refinement window's Open",
       [this] {
         Form->actRefine->Execute();
         RefineForm->ButtonInputClick(nullptr);
       }},
  };
  for (const auto& [name, command] : commands) {
    SCOPED_TRACE(name);
    OpenFresh();
    RunMacro("R = SETVALUE(1, 1, 0, 3, 0.5)\n");
    ASSERT_TRUE(ModelChanged);
    const TModelWatch watch;
    TDialogResponder dialogs;
    dialogs.Answer(mrNo);
    command();
    ASSERT_FALSE(dialogs.Requests().empty());
    EXPECT_EQ(dialogs.Requests()[0].Text,
              std::string(name) == std::string("a recent file") ? "Save Current Input File?" : "Save Input File?");
    EXPECT_TRUE(dialogs.Requests()[0].Buttons.Contains(mbCancel));
    EXPECT_FALSE(watch.Same());
    // An imported model is work of its own to save.
    EXPECT_EQ(static_cast<bool>(ModelChanged), Model && GetFileKind(InputFileName) != fkInput);
    EXPECT_EQ(TTempDir::Read(Xray), TTempDir::Read(Examples() + "xray-cw.inp")) << "nothing was saved";
    Settle();
  }
}

// A model read from another program's file (by File > Open, or by the
// import command of its kind: every kind the file-kinds table reads a model
// from) is work no file of the model's own holds yet: it counts as changed,
// and File > Close and Exit ask "Save Input File?" before it goes, Cancel
// keeping it; saved, it is that input file, and nothing is asked. An input
// file read the same ways is its own file: nothing is asked. An import was
// once let go at Exit without a word.
TEST_F(ChangedModelTest, AModelImportedFromAnotherProgramsFileIsWorkToSave) {
  Begin();
  guitest::TCommonDialogScope files([this](TCommonDialog* d) {
    const std::string file = Pick(d);
    if (file.empty()) return false;
    dynamic_cast<TOpenDialog*>(d)->FileName = file;
    return true;
  });
  int kinds = 0;
  for (const TFileKindInfo& row : FileKindRows()) {
    if (!row.ReadModel) continue;
    ++kinds;
    const bool imported = row.Kind != fkInput;
    std::string file;
    for (const char* name : {"two-phase.inp", "two.exp", "quartz.dwb", "fixed.pcr", "cell.ins"})
      if (GetFileKind(name) == row.Kind) file = Dir.File(name);
    ASSERT_FALSE(file.empty()) << "a file of kind " << static_cast<int>(row.Kind);
    const std::pair<const char*, std::function<void()>> doors[] = {
        {"File > Open", [this, &file] { Form->ProcessFile(file); }},
        {"the kind's own command", [this, &row] { Form->OpenAFile(KindFilter(row.Kind)); }},
    };
    for (const auto& [door, read] : doors) {
      SCOPED_TRACE(ExtractFileName(file) + " by " + door);
      OpenFresh();
      {
        TDialogResponder quiet;
        read();
      }
      ASSERT_EQ(InputFileName, file);
      EXPECT_EQ(static_cast<bool>(ModelChanged), imported);
      // An input file read is nothing to ask about (and Exit would end the program).
      for (TAction* command : {Form->actClose, Form->actExit}) {
        if (!imported) break;
        TDialogResponder dialogs;
        dialogs.Answer(mrCancel);
        command->Execute();
        EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Save Input File?"}) << command->Name();
        if (!Model) {
          ADD_FAILURE() << command->Name() << " let the imported model go";
          break;
        }
        EXPECT_EQ(InputFileName, file);
        EXPECT_TRUE(Form->Visible());
      }
      if (imported && Model) {
        // Save asks for an input file's name; the model is then that file.
        TDialogResponder dialogs;
        Form->actSave->Execute();
        EXPECT_EQ(GetFileKind(InputFileName), fkInput) << InputFileName;
        EXPECT_FALSE(ModelChanged) << ::testing::PrintToString(dialogs.Texts());
      }
      if (Model) {
        TDialogResponder dialogs;
        Form->actClose->Execute();
        EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
        EXPECT_EQ(Model, nullptr);
      }
      Settle();
    }
  }
  EXPECT_EQ(kinds, 5);
}

// Each command that makes the model its file (a save, a Finish that wrote
// the refined model back, the text editor's Update, a macro's UPDATE) leaves
// the model what its file holds, and nothing to ask about: a Close right
// after it asks no question.
TEST_F(ChangedModelTest, AfterTheModelWasWrittenToItsFileNothingIsAsked) {
  Begin();
  guitest::TCommonDialogResponder none;
  const std::pair<const char*, std::function<void()>> writes[] = {
      {"File > Save", [this] { Form->actSave->Execute(); }},
      {"File > Save As",
       [this] {
         guitest::TCommonDialogResponder files;
         files.Do([this](TCommonDialog* d) {
           dynamic_cast<TOpenDialog*>(d)->FileName = Dir.File("other.inp");
           return true;
         });
         Form->actSaveAS->Execute();
       }},
      {"the refinement window's Finish",
       [this] {
         Form->actRefine->Execute();
         guitest::Click(RefineForm->ButtonStart, 5, 5);
         RefineForm->SpinEditStep->SetValue(1);
         guitest::Click(RefineForm->ButtonStep, 5, 5);
         guitest::Click(RefineForm->ButtonFinish, 5, 5);
         RefineForm->Close();
       }},
      {"the text editor's refine and Update",
       [this] {
         Form->actManualEdit->Execute();
         ASSERT_NE(Form->ManualEditWindow, nullptr);
         Form->ManualEditWindow->actRefine->Execute();
         Form->ManualEditWindow->actUpdate->Execute();
         Form->ManualEditWindow->Close();
       }},
      {"a macro's SAVERIETVELD to the model's file", [this] { RunMacro("R = SAVERIETVELD(\"" + Xray + "\")\n"); }},
      {"a macro's UPDATE",
       [this] {
         RunMacro("R = OPENRIETVELD(\"" + Dir.File("xray-cw") +
                  "\")\nR = SETVALUE(1, 1, 0, 3, 0.5)\nR = STARTRIETVELD()\nR = STEPRIETVELD(1)\nR = ENDRIETVELD()\n"
                  "R = UPDATE()\n");
       }},
  };
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    OpenFresh();
    RunMacro("R = SETVALUE(1, 1, 0, 3, 0.5)\n");
    ASSERT_TRUE(ModelChanged);
    TDialogResponder dialogs;
    write();
    EXPECT_FALSE(ModelChanged) << ::testing::PrintToString(dialogs.Texts());
    ASSERT_TRUE(Model);
    TRietveld onDisk;
    {
      TDialogResponder quiet;
      ASSERT_TRUE(onDisk.ReadInputFile(InputFileName));
    }
    EXPECT_EQ(onDisk.FileImage(), Model->FileImage()) << "the model is what its file holds";
    dialogs.Clear();
    Form->actClose->Execute();
    EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
    EXPECT_EQ(Model, nullptr);
    Settle();
  }
}

// A write marks the model it wrote as the file it wrote, and no other: once
// another model is read in its place, what the write gave marks nothing.
TEST_F(ChangedModelTest, AWriteMarksTheModelItWroteAlone) {
  Begin();
  OpenFresh();
  TModelFileDone written = WriteModelFile(Dir.File("written.inp"));
  ASSERT_TRUE(written);
  EXPECT_EQ(written.FileName(), Dir.File("written.inp"));
  {
    TDialogResponder quiet;
    Form->ProcessFile(Two);
  }
  ASSERT_EQ(InputFileName, Two);
  RunMacro("R = SETVALUE(1, 1, 0, 3, 0.5)\n");
  ASSERT_TRUE(ModelChanged);
  ModelIsFile(std::move(written));
  EXPECT_TRUE(ModelChanged);
  EXPECT_EQ(InputFileName, Two);
  // What a write of the model there is gave marks it, as that file.
  ModelIsFile(WriteModelFile(Dir.File("again.inp")));
  EXPECT_FALSE(ModelChanged);
  EXPECT_EQ(InputFileName, Dir.File("again.inp"));
  Settle();
}

// What a read or a write gave, kept past an edit of the model, marks the
// model as that file with the edit still to save: the file holds the model
// as it was read or written. What was given once marks nothing again.
TEST_F(ChangedModelTest, AReadOrWriteKeptPastAnEditLeavesTheEditUnsaved) {
  Begin();
  const struct {
    const char* Name;
    std::function<TModelFileDone()> Done;
    std::string File;
  } dones[] = {
      {"a write", [this] { return WriteModelFile(Dir.File("kept.inp")); }, Dir.File("kept.inp")},
      {"a read", [this] { return ReadModelSafely(Xray); }, Xray},
  };
  for (const auto& done : dones) {
    SCOPED_TRACE(done.Name);
    OpenFresh();
    TModelFileDone kept = done.Done();
    ASSERT_TRUE(kept);
    RunMacro("R = SETVALUE(1, 1, 0, 3, 0.5)\n");
    ASSERT_TRUE(ModelChanged);
    ModelIsFile(std::move(kept));
    EXPECT_TRUE(ModelChanged) << "the edit made after it is not in the file";
    EXPECT_EQ(InputFileName, done.File);
    EXPECT_FALSE(kept) << "given once, it is spent";
    Settle();
  }
}

// An edit of a phase kept by the phases window's OK, or by Yes to "Keep
// Changes?" at the refinement window's Finish, leaves the atoms' labels as
// they were typed ("Ti1", not "TI1"), in the model and in the file; the
// element symbols stay upper case.
TEST_F(ChangedModelTest, KeptPhaseEditsLeaveTheLabelsAsTyped) {
  Begin();
  const struct {
    const char* Name;
    std::function<void()> Before, Keep;
  } keeps[] = {
      {"the window's OK", [] {}, [] { guitest::Click(PhaseForm->ButtonOK, 5, 5); }},
      {"Yes at the refinement window's Finish",
       [this] {
         Form->actRefine->Execute();
         guitest::Click(RefineForm->ButtonStart, 5, 5);
         RefineForm->SpinEditStep->SetValue(1);
         guitest::Click(RefineForm->ButtonStep, 5, 5);
         ASSERT_EQ(Refinement->State(), rsCycleDone);
       },
       [] {
         TDialogResponder yes;
         yes.Answer(mrYes);
         guitest::Click(RefineForm->ButtonFinish, 5, 5);
         EXPECT_EQ(yes.Texts(), std::vector<std::string>{"Keep Changes?"});
       }},
  };
  for (const auto& k : keeps) {
    SCOPED_TRACE(k.Name);
    ASSERT_TRUE(CopyFile(Examples() + "two-phase.inp", Two, false));
    TDialogResponder quiet;
    Form->ProcessFile(Two);
    ASSERT_EQ(Model->Phase(TPhaseNo(1))->Atom(TAtomNo(2))->Label, "Ti1 ");
    k.Before();
    Form->actPhases->Execute();
    ASSERT_TRUE(PhaseForm->Visible());
    PhaseForm->PhaseTitleEdit->SetText("");
    guitest::TypeText(PhaseForm->PhaseTitleEdit, "Edited phase");
    ASSERT_TRUE(PhaseForm->Dirty());
    k.Keep();
    ASSERT_TRUE(Model);
    EXPECT_EQ(Model->Phase(TPhaseNo(1))->Title, "Edited phase");
    EXPECT_EQ(Model->Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Label, "Sr1 ");
    EXPECT_EQ(Model->Phase(TPhaseNo(1))->Atom(TAtomNo(2))->Label, "Ti1 ");
    EXPECT_EQ(Model->Phase(TPhaseNo(1))->Atom(TAtomNo(2))->AtomType, "TI  ");
    Form->actSave->Execute();
    const std::string saved = TTempDir::Read(Two);
    EXPECT_NE(saved.find("Ti1 TI"), std::string::npos);
    EXPECT_EQ(saved.find("TI1"), std::string::npos);
    Settle();
  }
}

// A value kept while a run of the model is open is refused, and the command
// that asked says what it therefore did not do: no save dialog shows, and
// no file is written.
TEST_F(ChangedModelTest, ASaveRefusedDuringARunSaysItWasNotDone) {
  Begin();
  const struct {
    const char* Name;
    TAction* Action;
    const char* Undone;
  } commands[] = {{"File > Save", Form->actSave, "The input file was not saved."},
                  {"File > Save As", Form->actSaveAS, "Save As wrote no file."},
                  {"File > Export > Shelx file", Form->actExportShelx, "Nothing was exported."}};
  for (const auto& c : commands) {
    SCOPED_TRACE(c.Name);
    OpenFresh();
    Form->actRefine->Execute();
    guitest::Click(RefineForm->ButtonStart, 5, 5);
    ASSERT_EQ(Refinement->State(), rsStarted);
    Form->actSample->Execute();
    FormSample->UEdit->SetText("");
    guitest::TypeText(FormSample->UEdit, "0.7");
    const std::string before = TTempDir::Read(Xray);
    TDialogResponder dialogs;
    dialogs.Answer(mrYes);
    guitest::TCommonDialogResponder files;
    c.Action->Execute();
    EXPECT_EQ(files.Count(), 0);
    ASSERT_EQ(dialogs.Count(), 2u) << ::testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(dialogs.Requests()[0].Text, "Keep Changes?");
    const std::string refusal = dialogs.Requests()[1].Text;
    EXPECT_EQ(refusal.rfind("The model was not changed: a refinement of it is open", 0), 0u) << refusal;
    EXPECT_EQ(refusal.substr(refusal.size() - std::string(c.Undone).size()), c.Undone) << refusal;
    EXPECT_EQ(TTempDir::Read(Xray), before);
    EXPECT_EQ(FormSample->UEdit->Text(), "0.7") << "the window keeps what was typed";
    FormSample->Hide();
    Settle();
  }
}

// Every edit a user makes in a model window is a change the questions of
// File > Open, Close and Exit see: held by the window until it is confirmed
// ("Keep Changes?" is asked about it), or in the model, which then differs
// from its file ("Save Input File?"): each box, tick, list, spin button and
// grid cell of the general, phases, histograms and sample windows (the
// parameters window only shows, and the constraints window stores each
// change at once), and the atom commands of the phases window's grid.
TEST_F(ChangedModelTest, EveryEditInAModelWindowIsAChangeTheQuestionsSee) {
  Begin();
  TDialogResponder dialogs;
  guitest::TModalResponder modals;
  Form->ProcessFile(Two);
  Form->actPhases->Execute();
  struct TWindow {
    TCustomForm* Form;
    std::function<bool()> Holds;
    std::function<void()> ShowModel;
  };
  const TWindow windows[] = {
      {GeneralForm.Get(), [] { return GeneralForm->Edited(); }, [] { GeneralForm->ShowModel(); }},
      {PhaseForm.Get(), [] { return PhaseForm->Dirty(); }, [] { PhaseForm->ShowModel(); }},
      {HistogramForm.Get(), [] { return HistogramForm->Dirty(); }, [] { HistogramForm->ShowModel(); }},
      {FormSample.Get(), [] { return FormSample->Dirty(); }, [] { FormSample->ShowModel(); }},
  };
  // The window shows the model, its changes dropped, and the model is its file.
  auto fresh = [](const TWindow& w) {
    w.ShowModel();
    ModelChangedForTests = false;
    ASSERT_FALSE(w.Holds());
  };
  // The phases window's atom grid: a value typed into a cell, a vary box,
  // and the commands of its menu.
  const TWindow& phases = windows[1];
  ASSERT_FALSE(phases.Holds());
  ASSERT_FALSE(ModelChanged);
  atomgridinput::TypeIntoCell(PhaseForm.Get(), TAtomColumn::X, 1, "0.25");
  EXPECT_TRUE(phases.Holds() || ModelChanged) << "a typed coordinate";
  fresh(phases);
  atomgridinput::ClickBox(PhaseForm.Get(), TAtomColumn::XVary, 1);
  EXPECT_TRUE(phases.Holds() || ModelChanged) << "a vary box";
  for (const char* command :
       {"Paste", "Add Atom", "Delete Atom", "Set atom occupancy to full", "Set all atoms to full occupancies"}) {
    TTBCustomItem* item = nullptr;
    for (int i = 0; i < PhaseForm->PopupMenu1->Items()->Count(); ++i)
      if (PhaseForm->PopupMenu1->Items()->Items(i)->Caption() == command)
        item = PhaseForm->PopupMenu1->Items()->Items(i);
    ASSERT_NE(item, nullptr) << command;
    fresh(phases);
    const TDeletesLetGo letGo;  // Delete Atom asks first
    item->Click();
    EXPECT_TRUE(phases.Holds() || ModelChanged) << command;
  }

  // Every box, tick, list, spin button and grid cell of the four windows.
  for (TAction* a : {Form->actGeneral, Form->actHistograms, Form->actSample}) a->Execute();
  int tried = 0;
  for (const TWindow& window : windows) {
    ASSERT_TRUE(window.Form->Visible()) << window.Form->Name();
    std::vector<TControl*> controls;
    for (int i = 0; i < window.Form->ComponentCount(); ++i)
      if (auto* c = dynamic_cast<TControl*>(window.Form->Components(i))) controls.push_back(c);
    for (TControl* c : controls) {
      // What a user cannot reach is no edit of theirs.
      if (!c->Visible() || !c->Enabled() || c->Name() == "AtomGrid") continue;
      fresh(window);
      if (auto* edit = dynamic_cast<TEdit*>(c)) {
        if (edit->ReadOnly()) continue;
        guitest::TypeText(edit, "1");
      } else if (auto* spin = dynamic_cast<TSpinEdit*>(c)) {
        spin->StepUp();
      } else if (auto* check = dynamic_cast<TCheckBox*>(c)) {
        guitest::Click(check, 5, 5);
      } else if (auto* combo = dynamic_cast<TComboBox*>(c)) {
        if (combo->Items()->Count() < 2) continue;
        combo->UserSelected(combo->ItemIndex() == 1 ? 0 : 1);
      } else if (auto* grid = dynamic_cast<TPlusStringGrid*>(c)) {
        if (!grid->Options().Contains(goEditing)) continue;
        TypeIntoGridCell(grid, grid->FixedCols(), grid->FixedRows(), "1");
      } else {
        continue;
      }
      ++tried;
      EXPECT_TRUE(window.Holds() || ModelChanged) << window.Form->Name() << " " << c->ClassName() << " " << c->Name();
    }
  }
  EXPECT_GT(tried, 100);
}

}  // namespace
