// The main window's commands: which are enabled when, files opened by their
// kind, the save and open questions, saving after an import, the user menu,
// and Quick Start refining a file in the Manual Edit window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/common/workfolder.h"
#include "app/components/popupmenus.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/newinputwizard.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/samplewindow.h"
#include "app/refine/refinewindow.h"
#include "app/text/macrowindow.h"
#include "app/text/texteditor.h"
#include "chart/series/line_series.h"
#include "grid/plusgrid.h"
#include "mainwindowtest.h"
#include "model/datafiles.h"
#include "model/filekinds.h"
#include "modelchanged.h"
#include "platform/dialogs.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/textfile.h"
#include "platform/rtl/typednumber.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/controls/richedit.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/exchange/clipboard.h"
#include "platform/ui/menus/shortcuts.h"
#include "programtest.h"
#include "support/dialogresponder.h"
#include "support/fakeengine.h"
#include "support/programsettings.h"
#include "support/tempdir.h"
#include "toolbar/items.h"
#include "toolbar/popup_menu.h"
#include "toolbar/recent_files.h"
#include "toolbar/toolbar.h"
#include "toolbar/views.h"

using namespace mainwindowtest;

namespace {

using TNames = std::set<std::string>;

const TNames kModelWindows = {"actGeneral", "actPhases", "actHistograms", "actSample", "actConstraints"};
const TNames kViews = {"actViewOutput", "actViewBVS", "actViewDist"};

TNames Union(std::initializer_list<TNames> sets) {
  TNames r;
  for (const TNames& s : sets) r.insert(s.begin(), s.end());
  return r;
}

TEST(MainCommandsEnabling, ByModelRunModeAndEngineState) {
  const TNames fileCommands = {"actSave", "actSaveAS", "actClose", "actViewInput", "actViewFourier", "actparameters"};
  struct TCase {
    bool Loaded;
    TRunMode RunMode;
    TNames Enabled;  // with no engine binding
  };
  const TCase cases[] = {
      {false, rmManualEdit, {"actNew", "actManualEdit"}},
      {false, rmMacro, {"actNew", "actBasic"}},
      {false, rmRefinementWindow, {"actRefine"}},
      {false, rmIdle, {"actNew", "actBasic", "actManualEdit", "actRefine", "actQuickStart"}},
      // Manual edit and macros: Parameters stays, the model windows go.
      {true, rmManualEdit, Union({fileCommands, kViews, {"actNew", "actManualEdit"}})},
      {true, rmMacro, Union({fileCommands, kViews, {"actNew", "actBasic"}})},
      // The refinement window: no Close, no New.
      {true, rmRefinementWindow,
       Union({kModelWindows,
              kViews,
              {"actSave", "actSaveAS", "actViewInput", "actViewFourier", "actparameters", "actRefine"}})},
      {true, rmIdle,
       Union({kModelWindows,
              fileCommands,
              kViews,
              {"actNew", "actBasic", "actManualEdit", "actRefine", "actQuickStart"}})},
  };
  for (const TCase& c : cases) {
    const std::optional<TRunState> states[] = {std::nullopt, rsNew,       rsIdle,        rsStarted,
                                               rsCycleDone,  rsConverged, rsInEngineCall};
    for (const std::optional<TRunState> state : states) {
      TNames expected = c.Enabled;
      // An open run (new, started, cycle done, busy) keeps its result files shut.
      if (state == rsNew || state == rsStarted || state == rsCycleDone || state == rsInEngineCall)
        for (const std::string& v : kViews) expected.erase(v);
      EXPECT_EQ(EnabledMainCommands(c.Loaded, c.RunMode, state), expected)
          << "loaded " << c.Loaded << " run mode " << c.RunMode << " engine state "
          << (state ? static_cast<int>(*state) : -1);
    }
  }
}

class MainCommandsTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (const char* name : {"xray-cw.inp", "xray-cw.dat"})
      ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
    Input = Dir.File("xray-cw.inp");
  }
  TNames EnabledActions() const {
    TNames r;
    for (TAction* a : Form->SwitchedCommands())
      if (a->Enabled()) r.insert(a->Name());
    return r;
  }
  TTempDir Dir;
  std::string Input;
};

// A save whose caller names no folder opens beside the model (not in the
// folder the program was started in); one whose caller names its file or
// folder opens there; without a model the window system chooses. A Save As
// puts the name saved on File's recent list, as an Open does.
TEST_F(MainCommandsTest, SavesOpenBesideTheModelAndSaveAsJoinsTheRecentList) {
  Create();
  TDialogResponder quiet;
  TTempDir elsewhere;
  Form->ProcessFile(Input);
  ASSERT_TRUE(Model);
  const std::string beside = ExtractFileDir(ExpandFileName(Input));
  ASSERT_NE(beside, GetCurrentDir());
  const struct {
    const char* What;
    std::function<void()> Use;
    std::string Folder;  // where the dialog opens
  } cases[] = {
      {"File > Export > Shelx file", [&] { Form->actExportShelx->Execute(); }, beside},
      {"the phases window's Save to Excel file",
       [&] {
         Form->actPhases->Execute();
         PhaseForm->SavetoExcelfile1Click(nullptr);
         PhaseForm->ButtonCancelClick(nullptr);
       },
       beside},
      {"File > Save As, offering the model's own name", [&] { Form->actSaveAS->Execute(); }, beside},
      {"a save whose caller chose its folder",
       [&] {
         TSaveDialog d(nullptr);
         d.InitialDir = elsewhere.Path();
         d.FileName = "chosen.txt";
         d.Execute();
       },
       elsewhere.Path()},
      {"no model",
       [&] {
         const std::string kept = InputFileName;
         InputFileName.clear();
         TSaveDialog d(nullptr);
         d.FileName = "plot.bmp";
         d.Execute();
         InputFileName = kept;
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<std::string> opened;
    {
      guitest::TCommonDialogResponder files;
      files.Do([&](TCommonDialog* d) {
        auto* save = dynamic_cast<TSaveDialog*>(d);
        if (!save) return false;
        opened.push_back(ExtractFilePath(save->FileName).empty() ? save->InitialDir : ExtractFileDir(save->FileName));
        return false;
      });
      c.Use();
    }
    EXPECT_EQ(opened, std::vector<std::string>{c.Folder});
  }
  // Saved as another name: the recent list offers it first.
  const std::string saved = elsewhere.File("saved as.inp");
  {
    guitest::TCommonDialogResponder files;
    files.Do([&](TCommonDialog* d) {
      dynamic_cast<TSaveDialog*>(d)->FileName = saved;
      return true;
    });
    Form->actSaveAS->Execute();
  }
  ASSERT_EQ(InputFileName, saved);
  ASSERT_GT(Form->TBMRUList1->Items()->Count(), 0);
  EXPECT_EQ(Form->TBMRUList1->Items()->Get(0), saved);
}

// Every file the program opens by kind is judged before it is read: a
// folder, a pipe, a device or a file of the kernel's is named for what it is without waiting, and a
// file far larger than any of its kind is refused naming the limit (the
// 2 GB files here are sparse: they take no disk).
TEST_F(MainCommandsTest, FilesThatAreNoneOrTooLargeAreRefusedBeforeTheyAreRead) {
  ASSERT_EQ(::mkfifo(Dir.File("pipe.inp").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(Dir.File("pipe.dwb").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", Dir.File("zero.inp").c_str()), 0);
  ASSERT_EQ(::symlink("/proc/version", Dir.File("kernel.dat").c_str()), 0);
  auto sparse = [&](const std::string& name) {
    const std::string file = Dir.Write(name, "");
    EXPECT_EQ(::truncate(file.c_str(), off_t{2} << 30), 0);
    return file;
  };
  const struct {
    std::string File;
    std::string Says;
  } cases[] = {
      {Dir.File("pipe.inp"), "it is a named pipe."},
      {Dir.File("pipe.dwb"), "it is a named pipe."},
      {Dir.File("zero.inp"), "it is a device."},
      {Dir.File("kernel.dat"), "it is a file of the kernel (/proc), not a stored file."},
      {ForceDirectories(Dir.File("x.dat")) ? Dir.File("x.dat") : "", "it is a folder."},
      {ForceDirectories(Dir.File("x.xy")) ? Dir.File("x.xy") : "", "it is a folder."},
      {ForceDirectories(Dir.File("x.gs")) ? Dir.File("x.gs") : "", "it is a folder."},
      {ForceDirectories(Dir.File("x.cpi")) ? Dir.File("x.cpi") : "", "it is a folder."},
      {sparse("big.inp"), "it holds 2 GB, more than the 16 MB an input file may have."},
      {sparse("big.exp"), "it holds 2 GB, more than the 64 MB an imported file may have."},
      {sparse("big.dat"), "it holds 2 GB, more than the 256 MB a data file may have."},
  };
  Create();
  TDialogResponder dialogs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const std::size_t before = dialogs.Count();
    Form->ProcessFile(c.File);
    ASSERT_EQ(dialogs.Count(), before + 1);
    EXPECT_NE(dialogs.Last().Text.find(c.Says), std::string::npos) << dialogs.Last().Text;
    EXPECT_FALSE(Model->Loaded);
  }
}

TEST_F(MainCommandsTest, TheMainWindowKeepsItsLeastWidth) {
  Create();
  Form->SetWidth(40);
  EXPECT_EQ(Form->Width(), 125);
  // The designed least height (31) gives way to the toolbars' height, which
  // is the least and the largest alike.
  EXPECT_GT(Form->MinHeight(), 31);
  EXPECT_EQ(Form->MinHeight(), Form->Height());
  EXPECT_EQ(Form->MaxHeight(), Form->Height());
}

TEST_F(MainCommandsTest, UpdateFormAppliesTheEnabledSetAndTheCaption) {
  Create();
  Form->UpdateForm();
  EXPECT_EQ(EnabledActions(), EnabledMainCommands(false, rmIdle, std::nullopt));
  EXPECT_EQ(Form->Text(), "Zelvora");
  TDialogResponder dialogs;
  Form->ProcessFile(Input);
  ASSERT_TRUE(Model->Loaded) << (dialogs.Count() ? dialogs.Last().Text : "");
  EXPECT_EQ(Form->Text(), "Zelvora: " + Input);
  RunMode = rmManualEdit;
  Refinement = new TRefine();
  Form->UpdateForm();
  EXPECT_EQ(EnabledActions(), EnabledMainCommands(true, rmManualEdit, rsNew));
  EXPECT_TRUE(Form->actparameters->Enabled());
  EXPECT_FALSE(Form->actGeneral->Enabled());
  // Commands outside the table stay enabled.
  EXPECT_TRUE(Form->actopen->Enabled());
  EXPECT_TRUE(Form->actExit->Enabled());
  EXPECT_FALSE(Form->HelpContents1->Visible());
}

TEST_F(MainCommandsTest, FilesOpenByTheirKind) {
  Create();
  TDialogResponder dialogs;

  Form->ProcessFile(Input);
  EXPECT_TRUE(Model->Loaded);
  EXPECT_EQ(InputFileName, Input);
  ASSERT_FALSE(Form->RecentFiles().empty());
  EXPECT_EQ(Form->RecentFiles().front(), Input);
  EXPECT_EQ(dialogs.Count(), 0u);

  // A data file: the model and input name stay, the data plot window shows,
  // and a second open reuses window and data.
  const std::string xy = Dir.Write("pattern.xy", "title\n10.0 5.0\n10.5 7.0\n11.0 6.0\n");
  Form->ProcessFile(xy);
  ASSERT_NE(DataPlotWindow, nullptr);
  TPlotForm* window = DataPlotWindow;
  TPlotData* data = LoadedData;
  EXPECT_TRUE(window->Visible());
  EXPECT_EQ(window->Tag(), 1);
  EXPECT_EQ(LoadedData->PointCount(), 3);
  EXPECT_EQ(InputFileName, Input);
  EXPECT_EQ(DataFileName, xy);
  Form->ProcessFile(xy);
  EXPECT_EQ(DataPlotWindow, window);
  EXPECT_EQ(LoadedData, data);
  EXPECT_EQ(dialogs.Count(), 0u);

  // An unknown kind changes nothing.
  Form->ProcessFile(Dir.Write("notes.foo", "x"));
  ASSERT_EQ(dialogs.Count(), 1u);
  EXPECT_EQ(dialogs.Last().Text.rfind("Unknown File type. Please check the file extension. notes.foo", 0), 0u);
  EXPECT_EQ(InputFileName, Input);
  EXPECT_TRUE(Model->Loaded);
}

// A file of a kind the program does not open is refused with the fixed
// text first, as it always read (once it followed the file's name), then the
// file and the kinds the program opens, each of which it does open.
TEST_F(MainCommandsTest, AnUnknownKindIsRefusedNamingTheFileAndTheKindsTaken) {
  Create();
  for (const char* name : {"notes.foo", "no-extension", "model.inp.bak", "picture.png"}) {
    SCOPED_TRACE(name);
    const std::string file = Dir.Write(name, "x");
    TDialogResponder dialogs;
    Form->ProcessFile(file);
    ASSERT_EQ(dialogs.Count(), 1u);
    const std::string text = dialogs.Last().Text;
    EXPECT_EQ(text.rfind("Unknown File type. Please check the file extension. " + ExtractFileName(file) +
                             " was not opened: Zelvora opens ",
                         0),
              0u)
        << text;
    std::vector<std::string> named;
    for (std::size_t at = text.find(" was not opened: "); (at = text.find('.', at + 1)) != std::string::npos;) {
      std::size_t end = at + 1;
      while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
      if (end > at + 1) named.push_back(text.substr(at, end - at));
    }
    // Every extension of every kind the program reads is named.
    for (const TFileKindInfo& row : FileKindRows())
      for (const char* ext : row.Extensions)
        if (ext && (row.ReadModel || row.ReadData)) {
          EXPECT_NE(std::find(named.begin(), named.end(), LowerCase(ext)), named.end()) << ext << " is not named";
        }
    for (const std::string& ext : named) EXPECT_NE(GetFileKind("a" + ext), fkUnknown) << ext << " is named, not opened";
  }
}

TEST_F(MainCommandsTest, DamagedFilesAreReportedAndLoseNothing) {
  Create();
  TDialogResponder dialogs;
  Form->ProcessFile(Input);
  const std::string title = Model->Title;
  const int histograms = Model->HistogramCount();

  struct TCase {
    const char* Name;
    const char* Text;
  };
  const TCase cases[] = {
      {"broken.inp", "A title\n  x  y  z\n"},
      {"broken.pcr", "COMM nothing here\n"},
      {"broken.xy", "title\n1e999 5\n"},
  };
  for (const TCase& c : cases) {
    dialogs.Clear();
    Form->ProcessFile(Dir.Write(c.Name, c.Text));
    EXPECT_GE(dialogs.Count(), 1u) << c.Name;
    EXPECT_TRUE(Model->Loaded) << c.Name;
    EXPECT_EQ(Model->Title, title) << c.Name;
    EXPECT_EQ(Model->HistogramCount(), histograms) << c.Name;
    EXPECT_EQ(InputFileName, Input) << c.Name;
  }
  // The refused pattern opened no plot window.
  EXPECT_EQ(DataPlotWindow, nullptr);
}

TEST_F(MainCommandsTest, SaveAfterAnImportAsksForANameAndLeavesTheImportedFile) {
  Create();
  TDialogResponder dialogs;
  Form->ProcessFile(Input);
  // As an import leaves it: the input name is the other program's file.
  const std::string imported = Dir.Write("phase.pcr", "the other program's file\n");
  InputFileName = imported;
  ModelChangedForTests = true;

  std::string offered;
  {
    guitest::TCommonDialogResponder files;
    files.Do([&](TCommonDialog* d) {
      auto* save = dynamic_cast<TSaveDialog*>(d);
      offered = save->FileName;
      save->FileName = Dir.File("saved.inp");
      return true;
    });
    Form->actSave->Execute();
    EXPECT_EQ(files.Count(), 1);
  }
  EXPECT_EQ(offered, Dir.File("phase.inp"));
  EXPECT_EQ(TTempDir::Read(imported), "the other program's file\n");
  EXPECT_TRUE(FileExists(Dir.File("saved.inp")));
  EXPECT_EQ(InputFileName, Dir.File("saved.inp"));
  EXPECT_FALSE(ModelChanged);

  // The imported file's own name is completed as an input file's, and the
  // import is left; one without an extension gets ".inp".
  InputFileName = imported;
  ModelChangedForTests = true;
  dialogs.Clear();
  {
    guitest::TCommonDialogResponder files;
    files.Do([&](TCommonDialog* d) {
      dynamic_cast<TSaveDialog*>(d)->FileName = imported;
      return true;
    });
    Form->actSave->Execute();
  }
  EXPECT_EQ(TTempDir::Read(imported), "the other program's file\n");
  EXPECT_EQ(dialogs.Count(), 0u);
  EXPECT_FALSE(ModelChanged);
  EXPECT_EQ(InputFileName, imported + ".inp");
  EXPECT_TRUE(FileExists(imported + ".inp"));
  InputFileName = imported;
  ModelChangedForTests = true;
  {
    guitest::TCommonDialogResponder files;
    files.Do([&](TCommonDialog* d) {
      dynamic_cast<TSaveDialog*>(d)->FileName = Dir.File("plain");
      return true;
    });
    Form->actSaveAS->Execute();
  }
  EXPECT_EQ(InputFileName, Dir.File("plain.inp"));
  EXPECT_TRUE(FileExists(Dir.File("plain.inp")));

  // A cancelled save dialog keeps the change and the name.
  InputFileName = imported;
  ModelChangedForTests = true;
  {
    guitest::TCommonDialogResponder files;
    files.Do([](TCommonDialog*) { return false; });
    Form->actSave->Execute();
  }
  EXPECT_TRUE(ModelChanged);
  EXPECT_EQ(InputFileName, imported);

  // An input file is saved in place without a question.
  InputFileName = Input;
  ModelChangedForTests = true;
  {
    guitest::TCommonDialogResponder files;
    Form->actSave->Execute();
    EXPECT_EQ(files.Count(), 0);
  }
  EXPECT_FALSE(ModelChanged);
}

TEST_F(MainCommandsTest, OpenAndCloseAskToSaveAChangedModel) {
  Create();
  TDialogResponder dialogs;
  Form->ProcessFile(Input);
  const std::string other = Dir.File("other.inp");
  ASSERT_TRUE(CopyFile(Input, other, false));

  // Cancel: no open dialog, the model and its change stay.
  ModelChangedForTests = true;
  {
    guitest::TCommonDialogResponder files;
    dialogs.Clear();
    dialogs.Answer(mrCancel);
    Form->actopen->Execute();
    EXPECT_EQ(files.Count(), 0);
  }
  ASSERT_EQ(dialogs.Count(), 1u);
  EXPECT_EQ(dialogs.Last().Text, "Save Input File?");
  EXPECT_EQ(dialogs.Last().Buttons, (TMsgDlgButtons{mbYes, mbNo, mbCancel}));
  EXPECT_TRUE(ModelChanged);
  EXPECT_EQ(InputFileName, Input);

  // Yes: saved first (the file is rewritten), then the other file opens.
  Model->Title = "Changed title";
  {
    guitest::TCommonDialogResponder files;
    files.Do([&](TCommonDialog* d) {
      dynamic_cast<TOpenDialog*>(d)->FileName = other;
      return true;
    });
    dialogs.Clear();
    dialogs.Answer(mrYes);
    Form->actopen->Execute();
    EXPECT_EQ(files.Count(), 1);
  }
  EXPECT_NE(TTempDir::Read(Input).find("Changed title"), std::string::npos);
  EXPECT_EQ(InputFileName, other);
  EXPECT_FALSE(ModelChanged);

  // Close: Cancel keeps the model, No drops it.
  ModelChangedForTests = true;
  dialogs.Clear();
  dialogs.Answer(mrCancel);
  Form->actClose->Execute();
  ASSERT_NE(Model, nullptr);
  EXPECT_EQ(InputFileName, other);
  dialogs.Answer(mrNo);
  Form->actClose->Execute();
  EXPECT_EQ(Model, nullptr);
  EXPECT_TRUE(InputFileName.empty());
  EXPECT_FALSE(Form->actClose->Enabled());

  // Closing the program asks the same way.
  Model = new TRietveld();
  Model->Loaded = true;
  ModelChangedForTests = true;
  dialogs.Clear();
  dialogs.Answer(mrCancel);
  bool canClose = true;
  Form->FormCloseQuery(Form.get(), canClose);
  EXPECT_FALSE(canClose);
  dialogs.Answer(mrNo);
  Form->FormCloseQuery(Form.get(), canClose);
  EXPECT_TRUE(canClose);
}

TEST_F(MainCommandsTest, UserMenuEntries) {
  Create();
  TTBCustomItem* bar = Form->TBToolbarMenu->Items();
  const int menus = bar->Count();
  auto caption = [&](int i) { return bar->Items(i)->Caption(); };

  Form->AddUserMenu(" Tools ", "", "");
  ASSERT_EQ(bar->Count(), menus + 1);
  EXPECT_EQ(caption(menus - 1), "Tools");
  EXPECT_EQ(caption(menus), "&Help");
  EXPECT_EQ(UserMenuItems[1].MenuCaption, "Tools");

  Form->AddUserMenu("Tools", "Run", "run.rib");
  TTBCustomItem* tools = bar->Items(menus - 1);
  ASSERT_EQ(tools->Count(), 1);
  EXPECT_EQ(tools->Items(0)->Caption(), "Run");
  EXPECT_EQ(tools->Items(0)->Tag(), 2);

  // The search compares captions less their first "&" with the text as given.
  Form->AddUserMenu("&Tools", "X", "x.rib");
  ASSERT_EQ(bar->Count(), menus + 2);
  EXPECT_EQ(caption(menus), "X");
  EXPECT_EQ(tools->Count(), 1);
  Form->AddUserMenu("File", "-", "");
  EXPECT_EQ(dynamic_cast<TTBSeparatorItem*>(bar->Items(0)->Items(bar->Items(0)->Count() - 1)) != nullptr, true);
  EXPECT_EQ(UserMenuCount, 4);

  for (int i = UserMenuCount; i < MaxUserMenuItems; ++i) Form->AddUserMenu("Tools", "Item", "");
  EXPECT_EQ(UserMenuCount, 100);
  Form->AddUserMenu("Tools", "One too many", "");
  EXPECT_EQ(UserMenuCount, 100);

  const int fileItems = bar->Items(0)->Count();
  Form->ClearUserMenu();
  EXPECT_EQ(UserMenuCount, 0);
  EXPECT_EQ(bar->Count(), menus);
  EXPECT_EQ(bar->Items(0)->Count(), fileItems - 1);
  Form->AddUserMenu("Tools", "Again", "");
  EXPECT_EQ(UserMenuCount, 1);
  EXPECT_EQ(UserMenuItems[1].ItemCaption, "Again");
}

// The program closed while Quick Start goes on (its Exit command chosen
// between the steps, which let messages through) frees the editor; Quick
// Start leaves its remaining steps out instead of using it. Found by random
// input on the windows.
TEST_F(MainCommandsTest, AProgramClosedDuringQuickStartEndsIt) {
  Create();
  TDialogResponder dialogs;
  Form->Show();
  Form->ProcessFile(Input);
  ASSERT_TRUE(Model->Loaded);
  RunOptions.QSUpdate = true;
  int waits = 0;
  std::function<void()> closeOnceEditing = [&] {
    if (Form->ManualEditWindow) Close();
    else if (++waits < 10000) QueueCall(closeOnceEditing);
  };
  QueueCall(closeOnceEditing);
  Form->actQuickStart->Execute();
  EXPECT_TRUE(Closed);
  EXPECT_EQ(Form->ManualEditWindow, nullptr);
}

TEST_F(MainCommandsTest, QuickStartRefinesTheFileInTheManualEditWindow) {
  const std::string here = GetCurrentDir();
  Create();
  TDialogResponder dialogs;
  Form->Show();
  Form->ProcessFile(Input);
  ASSERT_TRUE(Model->Loaded);
  Form->actQuickStart->Execute();
  ASSERT_NE(Form->ManualEditWindow, nullptr);
  EXPECT_EQ(Form->ManualEditWindow->Text(), "Refined: " + Input) << (dialogs.Count() ? dialogs.Last().Text : "");
  EXPECT_EQ(RunMode, rmManualEdit);
  // The engine's files go beside the input, the work files to the work folder.
  EXPECT_TRUE(FileExists(Dir.File("xray-cw.out")));
  EXPECT_TRUE(FileExists(AppWorkFile("tempedit.inp")));
  EXPECT_EQ(AppWorkFolder(), WorkFolder);
  EXPECT_FALSE(FileExists(IncludeTrailingPathDelimiter(here) + "tempedit.inp"));
  EXPECT_FALSE(FileExists(IncludeTrailingPathDelimiter(here) + "manual.inp"));
  // Manual edit leaves Parameters and the views; the engine's run is over.
  EXPECT_TRUE(Form->actparameters->Enabled());
  EXPECT_TRUE(Form->actViewOutput->Enabled());
  Form->actViewOutput->Execute();
  ASSERT_NE(Form->OutputViewWindow, nullptr);
  EXPECT_EQ(Form->OutputViewWindow->Text(), "View Output: " + Dir.File("xray-cw.out"));
  Form->actViewInput->Execute();
  ASSERT_NE(Form->InputViewWindow, nullptr);
  EXPECT_EQ(Form->InputViewWindow->Text(), "View Inputfile");
  EXPECT_EQ(Form->InputViewWindow->Mode(), TEditForm::emViewing);
  EXPECT_TRUE(FileExists(AppWorkFile("temp.inp")));
  EXPECT_FALSE(FileExists(IncludeTrailingPathDelimiter(here) + "temp.inp"));
}

// The road of a refinement: File Open, Refine, Start, a few Steps with the
// stand-in engine; Rwp falls and the pattern plot holds every data point.
TEST_F(MainCommandsTest, FileOpenThenTheRefinementWindowRefinesWithTheStandInEngine) {
  Create();
  TDialogResponder dialogs;
  RefineForm.StandIn(new TRefineForm(nullptr));
  TempRefine = true;
  StepOnStart = false;
  RunOptions.RDPlot = true;
  // The data file beside the input is taken with it.
  AssignDatafile = true;
  {
    guitest::TCommonDialogResponder files;
    files.Do([&](TCommonDialog* d) {
      dynamic_cast<TOpenDialog*>(d)->FileName = Input;
      return true;
    });
    Form->actopen->Execute();
  }
  ASSERT_TRUE(Model && Model->Loaded);
  EXPECT_EQ(RefineForm->EditInput->Text(), Input);
  EXPECT_EQ(DataFileName, Dir.File("xray-cw.dat"));
  // Moved away from the values the pattern was made with, so there is something to refine.
  Model->Phase(TPhaseNo(1))->A = Model->Phase(TPhaseNo(1))->B = Model->Phase(TPhaseNo(1))->C = 3.803f;
  Model->Phase(TPhaseNo(1))->Scale *= 1.2f;

  Form->actRefine->Execute();
  EXPECT_EQ(RunMode, rmRefinementWindow);
  EXPECT_TRUE(RefineForm->Visible());
  Form->UpdateForm();
  EXPECT_FALSE(Form->actClose->Enabled());
  EXPECT_FALSE(Form->actNew->Enabled());
  EXPECT_TRUE(Form->actGeneral->Enabled());

  RefineForm->ButtonStartClick(nullptr);
  ASSERT_NE(Refinement, nullptr);
  ASSERT_EQ(Refinement->State(), 2) << (dialogs.Count() ? dialogs.Last().Text : "");
  Form->UpdateForm();
  EXPECT_FALSE(Form->actViewOutput->Enabled());
  RefineForm->SpinEditStep->SetValue(1);
  std::vector<double> rwp;
  for (int i = 0; i < 3; ++i) {
    RefineForm->ButtonStepClick(nullptr);
    rwp.push_back(ReadTypedNumber(RefineForm->FactorCell(2, 0), TNumberRule::Double(), TNumberText::Shown).Value);
  }
  EXPECT_LT(rwp.back(), rwp.front());
  TPlotData data;
  data.ReadDataFile(Dir.File("xray-cw.dat"), 1, fkStandardData);
  ASSERT_NE(RefinePlotWindow, nullptr);
  EXPECT_EQ(RefinePlotWindow->PointSeries1->Count(), data.PointCount());
  EXPECT_EQ(RefinePlotWindow->Series1->Count(), data.PointCount());
  EXPECT_EQ(RefinePlotWindow->Series2->Count(), data.PointCount());
  RefineForm->ButtonFinishClick(nullptr);
  Form->UpdateForm();
  EXPECT_TRUE(Form->actViewOutput->Enabled());
  delete RefineForm.Made();
}

// With the data file assigned to the model, the first Start of an example
// runs on its own data file beside it; a data file opened before, for another
// model, is not taken. Without one the start takes "temp.dat", which is not
// there, and says so.
TEST_F(MainCommandsTest, TheRefinementWindowStartsOnTheModelsOwnDataFile) {
  Create();
  AssignDatafile = true;
  TDialogResponder dialogs;
  RefineForm.StandIn(new TRefineForm(nullptr));
  ASSERT_TRUE(CopyFile(Examples() + "tof.gs", Dir.File("tof.gs"), false));
  const std::string data = Dir.File("xray-cw.dat");
  struct TCase {
    const char* What;
    const char* OpenedFirst;  // a data file opened before the model, or none
  };
  for (const TCase& c : {TCase{"the example alone", nullptr}, TCase{"after another model's data", "tof.gs"}}) {
    if (c.OpenedFirst) Form->ProcessFile(Dir.File(c.OpenedFirst));
    Form->ProcessFile(Input);
    ASSERT_TRUE(Model && Model->Loaded) << c.What;
    Form->actRefine->Execute();
    RefineForm->ButtonStartClick(nullptr);
    EXPECT_EQ(dialogs.Count(), 0u) << c.What << ": " << (dialogs.Count() ? dialogs.Last().Text : "");
    EXPECT_EQ(Refinement->State(), 2) << c.What;
    EXPECT_EQ(DataFileName, data) << c.What;
    EXPECT_EQ(RefineForm->EditData->Text(), data) << c.What;
    RefineForm->SpinEditStep->SetValue(1);
    RefineForm->ButtonStepClick(nullptr);
    RefineForm->ButtonFinishClick(nullptr);
    EXPECT_EQ(dialogs.Count(), 0u) << c.What << ": " << (dialogs.Count() ? dialogs.Last().Text : "");
    RefineForm->Close();
  }

  ASSERT_TRUE(DeleteFile(data));
  Form->ProcessFile(Input);
  Form->actRefine->Execute();
  RefineForm->ButtonStartClick(nullptr);
  EXPECT_EQ(DataFileName, "temp.dat");
  ASSERT_EQ(dialogs.Count(), 1u);
  EXPECT_EQ(dialogs.Last().Text.rfind("Error opening data file: ", 0), 0u) << dialogs.Last().Text;
  EXPECT_EQ(RefineForm->Status(), TRunButtons::Ready);
  RefineForm->Close();
  delete RefineForm.Made();
}

// The files an earlier refinement of the model's file left beside it (in an
// earlier run of the program) are shown as the model's: each view shows its
// own.
TEST_F(MainCommandsTest, TheViewsShowTheFilesAnEarlierRefinementLeftBesideTheInput) {
  Create();
  TDialogResponder dialogs;
  ASSERT_EQ(Refinement, nullptr);
  Form->ProcessFile(Input);
  Form->UpdateForm();
  const struct {
    TAction* Command;
    TEditForm** Window;
    const char* Extension;
    const char* Caption;
  } views[] = {{Form->actViewOutput, &Form->OutputViewWindow, ".out", "View Output: "},
               {Form->actViewBVS, &Form->ResultViewWindow, ".dst", "View Bonds: "},
               {Form->actViewDist, &Form->ResultViewWindow, ".ang", "View Bonds: "}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.Extension);
    const std::string file =
        Dir.Write(std::string("xray-cw") + v.Extension, std::string("left by a run ") + v.Extension);
    ASSERT_TRUE(v.Command->Enabled());
    v.Command->Execute();
    ASSERT_NE(*v.Window, nullptr);
    EXPECT_EQ((*v.Window)->Text(), v.Caption + file);
    EXPECT_NE((*v.Window)->RichEdit1->Text().find(std::string("left by a run ") + v.Extension), std::string::npos);
  }
  EXPECT_EQ(dialogs.Count(), 0u);
}

// After one model was refined and another opened, the plot's caption and
// the views of the engine's files name the model they show: the other
// model's files are never shown as this one's, and a view with no file of
// this model says so.
TEST_F(MainCommandsTest, ThePlotAndTheViewsNameTheModelTheyShow) {
  Create();
  TDialogResponder dialogs;
  RefineForm.StandIn(new TRefineForm(nullptr));
  FormMacro.StandIn(new TFormMacro(nullptr));
  Form->LinkMacroWindow();
  for (const char* name : {"two-phase.inp", "two-phase.dat"})
    ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
  const std::string two = Dir.File("two-phase.inp");
  RunOptions.QSPlot = true;
  RunOptions.RDPlot = true;
  TempRefine = true;
  AssignDatafile = true;  // the refinement window runs on the model's own data

  Form->ProcessFile(two);
  Form->actQuickStart->Execute();
  ASSERT_NE(RefinePlotWindow, nullptr);
  EXPECT_EQ(RefinePlotWindow->Text(), two);
  Form->actViewBVS->Execute();
  EXPECT_EQ(Form->ResultViewWindow->Text(), "View Bonds: " + Dir.File("two-phase.dst"));
  Form->ManualEditWindow->Close();

  Form->ProcessFile(Input);
  ASSERT_TRUE(Model && Model->Loaded);
  struct TView {
    TAction* Command;
    TEditForm** Window;
    const char* Empty;
  };
  const TView views[] = {{Form->actViewBVS, &Form->ResultViewWindow, "View Bond Valence"},
                         {Form->actViewDist, &Form->ResultViewWindow, "View Distance/Angles"},
                         {Form->actViewOutput, &Form->OutputViewWindow, "View File"}};
  for (const TView& v : views) {
    v.Command->Execute();
    ASSERT_NE(*v.Window, nullptr) << v.Empty;
    EXPECT_EQ((*v.Window)->Text(), v.Empty);
    const std::string shown = (*v.Window)->RichEdit1->Text();
    EXPECT_EQ(shown.find("two-phase"), std::string::npos) << v.Empty << ": " << shown;
    EXPECT_NE(shown.find("xray-cw.inp"), std::string::npos) << v.Empty << ": " << shown;
  }

  Form->actRefine->Execute();
  RefineForm->ButtonStartClick(nullptr);
  EXPECT_EQ(RefinePlotWindow->Text(), Input);
  RefineForm->SpinEditStep->SetValue(1);
  RefineForm->ButtonStepClick(nullptr);
  RefineForm->ButtonFinishClick(nullptr);
  const std::string base = Refinement->BaseName;
  Form->actViewBVS->Execute();
  EXPECT_EQ(Form->ResultViewWindow->Text(), "View Bonds: " + base + ".dst");
  Form->actViewDist->Execute();
  EXPECT_EQ(Form->ResultViewWindow->Text(), "View Bonds: " + base + ".ang");
  RefineForm->Close();

  // A macro's plot names the file the macro opened.
  FormMacro->MemoSource->SetText("R = OPENRIETVELD(\"" + two + "\")\r\nR = STARTRIETVELD()\r\nR = PLOTRIETVELD(1)");
  FormMacro->actRun->Execute();
  EXPECT_EQ(FormMacro->Panel1->Text(), "");
  EXPECT_EQ(RefinePlotWindow->Text(), two);
  EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
  delete RefineForm.Made();
  delete FormMacro.Made();
}

// With the temporary-folder option on, the refinement window's listing goes
// to the per-user run folder under the cache folder, which the program's end
// leaves in place.
TEST_F(MainCommandsTest, TheRefinementWindowsListingOutlivesTheProgram) {
  Create();
  TDialogResponder dialogs;
  RefineForm.StandIn(new TRefineForm(nullptr));
  TempRefine = true;
  AssignDatafile = true;
  Form->ProcessFile(Input);
  Form->actRefine->Execute();
  RefineForm->ButtonStartClick(nullptr);
  RefineForm->SpinEditStep->SetValue(1);
  RefineForm->ButtonStepClick(nullptr);
  RefineForm->ButtonFinishClick(nullptr);
  ASSERT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
  const std::string base = Refinement->BaseName;
  const char* cache = std::getenv("XDG_CACHE_HOME");
  ASSERT_TRUE(cache && *cache);
  EXPECT_EQ(base.rfind(IncludeTrailingPathDelimiter(cache) + "Zelvora/", 0), 0u) << base;
  RefineForm->Close();
  delete RefineForm.Made();
  Close();
  EXPECT_EQ(Refinement, nullptr);
  EXPECT_TRUE(FileExists(base + ".out")) << base;
}

// The files a refinement left in the run folder are the model's after the
// program was closed and started again, in each view of them, until a run of
// another model replaces them; where once the views said none was written.
TEST_F(MainCommandsTest, TheViewsShowTheRunFolderFilesOfTheModelAfterARestart) {
  for (const char* name : {"two-phase.inp", "two-phase.dat"})
    ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
  const std::string two = Dir.File("two-phase.inp");
  TDialogResponder dialogs;
  const auto start = [this] {
    Create();
    Closed = false;
  };
  // A refinement in the refinement window, then the program's end.
  const auto refineThenClose = [&](const std::string& model) {
    start();
    // The window's settings, read as it is made: the run's files go to the
    // run folder, its data file is the model's own.
    TempRefine = true;
    AssignDatafile = true;
    RefineForm.StandIn(new TRefineForm(nullptr));
    Form->ProcessFile(model);
    Form->actRefine->Execute();
    RefineForm->ButtonStartClick(nullptr);
    RefineForm->SpinEditStep->SetValue(1);
    RefineForm->ButtonStepClick(nullptr);
    RefineForm->ButtonFinishClick(nullptr);
    const std::string base = Refinement->BaseName;
    RefineForm->Close();
    delete RefineForm.Made();
    Close();
    return base;
  };
  const struct {
    const char* Extension;
    TAction* TFormZelvora::*Command;
    TEditForm* TFormZelvora::*Window;
    const char* Caption;
  } views[] = {{".out", &TFormZelvora::actViewOutput, &TFormZelvora::OutputViewWindow, "View Output: "},
               {".dst", &TFormZelvora::actViewBVS, &TFormZelvora::ResultViewWindow, "View Bonds: "},
               {".ang", &TFormZelvora::actViewDist, &TFormZelvora::ResultViewWindow, "View Bonds: "}};
  const std::string base = refineThenClose(Input);
  ASSERT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
  ASSERT_FALSE(FileExists(Dir.File("xray-cw.out"))) << "the run's files went to the run folder";
  start();
  Form->ProcessFile(Input);
  for (const auto& v : views) {
    SCOPED_TRACE(v.Extension);
    (Form.get()->*v.Command)->Execute();
    ASSERT_NE(Form.get()->*v.Window, nullptr);
    EXPECT_EQ((Form.get()->*v.Window)->Text(), v.Caption + base + v.Extension);
  }
  Close();

  // Another model's run takes the run folder: its files are not this model's.
  EXPECT_EQ(refineThenClose(two), base);
  start();
  Form->ProcessFile(Input);
  for (const auto& v : views) {
    SCOPED_TRACE(v.Extension);
    (Form.get()->*v.Command)->Execute();
    const std::string shown = (Form.get()->*v.Window)->RichEdit1->Text();
    EXPECT_EQ(shown.find("two-phase"), std::string::npos) << shown;
    EXPECT_EQ(shown.rfind("There is no ", 0), 0u) << shown;
  }
  EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
}

// A recent file over a changed model asks "Save Current Input File?" with
// Cancel, which Escape answers: Yes saves the model, then opens the file; No
// opens it; Cancel keeps the model with its change, and its file as it was.
TEST_F(MainCommandsTest, ARecentFileAsksToSaveAndCancelKeepsTheModel) {
  Create();
  const std::string other = Dir.File("other.inp");
  ASSERT_TRUE(CopyFile(Input, other, false));
  const std::string original = TTempDir::Read(Input);
  struct TCase {
    const char* What;
    std::function<int(const TDialogRequest&)> Answer;
    bool Saved, Opened;
  };
  const TCase cases[] = {
      {"Yes", [](const TDialogRequest&) { return mrYes; }, true, true},
      {"No", [](const TDialogRequest&) { return mrNo; }, false, true},
      {"Cancel", [](const TDialogRequest&) { return mrCancel; }, false, false},
      {"Escape", [](const TDialogRequest& r) { return EscapeAnswer(r.Buttons); }, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Dir.Write("xray-cw.inp", original);
    TDialogResponder dialogs;
    Form->ProcessFile(Input);
    Model->Title = "Changed title";
    ASSERT_TRUE(ModelChanged);
    dialogs.Clear();
    dialogs.OnRequest = [&](const TDialogRequest& r) { return TDialogAnswer{c.Answer(r), "", true}; };
    Form->TBMRUList1Click(nullptr, other);
    ASSERT_EQ(dialogs.Count(), 1u) << ::testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(dialogs.Last().Text, "Save Current Input File?");
    EXPECT_EQ(dialogs.Last().Buttons, (TMsgDlgButtons{mbYes, mbNo, mbCancel}));
    EXPECT_EQ(TTempDir::Read(Input).find("Changed title") != std::string::npos, c.Saved);
    EXPECT_EQ(InputFileName, c.Opened ? other : Input);
    EXPECT_EQ(Form->RecentFiles().front(), c.Opened ? other : Input);
    EXPECT_EQ(Model->Title == "Changed title", !c.Opened);
    EXPECT_EQ(ModelChanged, !c.Opened);
  }
}

// A recent file that is gone is said to be gone, by its name, and taken off
// the list, also the one stored for the next start; nothing else is asked
// and the model, changed or not, stays.
TEST_F(MainCommandsTest, ARecentFileThatIsGoneIsNamedAndTakenOffTheList) {
  const std::string gone = Dir.File("gone.inp");
  {
    TRegIniFile ini(TProgramSettingsForTests::Pass());
    ini.WriteString("RecentFiles", "F0", gone);
  }
  TRegistry::FlushAll();
  Create();
  TDialogResponder dialogs;
  Form->ProcessFile(Input);
  Model->Title = "Changed title";
  ASSERT_EQ(Form->RecentFiles(), (std::vector<std::string>{Input, gone}));
  dialogs.Clear();
  Form->TBMRUList1->Container()->Items(1)->Click();
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{
                                 gone + " does not exist: it was not opened, and it was taken off the recent files."});
  EXPECT_EQ(Form->RecentFiles(), std::vector<std::string>{Input});
  EXPECT_EQ(InputFileName, Input);
  EXPECT_EQ(Model->Title, "Changed title");
  ModelChangedForTests = false;
  Close();
  Form.reset();
  TRegistry::FlushAll();
  // A new start, closed in turn at the end: its model is freed.
  Closed = false;
  Create();
  EXPECT_EQ(Form->RecentFiles(), std::vector<std::string>{Input});
}

// Manual Edit's Reload reads the file again over the text only after the
// question the editor's Open and its close ask about edits ("Save the
// file?"): Cancel keeps the edits, No lets them go, Yes saves them (where the
// save dialog says) and the text read again is the one saved.
TEST_F(MainCommandsTest, ReloadAsksBeforeItReadsTheFileOverTheEditorsEdits) {
  Create();
  guitest::TCommonDialogResponder files;
  const std::string kept = Dir.File("kept.inp"), typed = "typed, not saved ";
  for (const int answer : {mrCancel, mrNo, mrYes}) {
    SCOPED_TRACE(answer);
    Form->ProcessFile(Input);
    Form->actManualEdit->Execute();
    TEditForm* editor = Form->ManualEditWindow;
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->actReload->Enabled());
    const std::string file = editor->FileName();
    ASSERT_FALSE(file.empty());
    editor->RichEdit1->SetFocus();
    guitest::TypeText(editor->RichEdit1, typed);
    ASSERT_TRUE(editor->RichEdit1->Modified());
    TDialogResponder dialogs;
    dialogs.Answer(answer);
    files.Do([&](TCommonDialog* d) {
      dynamic_cast<TSaveDialog*>(d)->FileName = kept;
      return true;
    });
    editor->actReload->Execute();
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Save the file?"});
    const std::string text = editor->RichEdit1->Text();
    EXPECT_EQ(text.find(typed) != std::string::npos, answer != mrNo) << text.substr(0, 80);
    EXPECT_EQ(editor->RichEdit1->Modified(), answer == mrCancel);
    if (answer == mrYes) {
      EXPECT_NE(TTempDir::Read(kept).find(typed), std::string::npos);
    }
    EXPECT_EQ(TTempDir::Read(file).find(typed), std::string::npos);
    editor->RichEdit1->SetModified(false);
    editor->Close();
  }
}

TEST_F(MainCommandsTest, TheCommandLineFileOpensAtFirstShowingAndIsRefinedAtFirstActivation) {
  TDialogResponder dialogs;
  // Two arguments: nothing is opened or refined.
  SetProgramArguments({Input, "second"});
  Create();
  Form->Show();
  EXPECT_FALSE(Model->Loaded);
  EXPECT_EQ(Form->ManualEditWindow, nullptr);
  Close();
  Form.reset();

  Closed = false;
  SetProgramArguments({Input});
  Create();
  Form->Show();
  EXPECT_TRUE(Form->FirstActivationDone());
  ASSERT_TRUE(Model && Model->Loaded);
  ASSERT_NE(Form->ManualEditWindow, nullptr);
  EXPECT_EQ(Form->ManualEditWindow->Text(), "Refined: " + Input) << (dialogs.Count() ? dialogs.Last().Text : "");
  // Later activations refine nothing again.
  Form->FormActivate(Form.get());
  EXPECT_EQ(Form->ManualEditWindow->Text(), "Refined: " + Input);
}

// The first activation's work runs once even when an activation comes in
// while it processes messages (a busy display activates the window again):
// Quick Start asks for a file once, not twice on top of itself.
TEST_F(MainCommandsTest, TheFirstActivationsWorkRunsOnceWhenActivationReenters) {
  TDialogResponder dialogs;
  // A file that does not load: Quick Start then asks for one.
  SetProgramArguments({Dir.File("missing.inp")});
  Create();
  guitest::TCommonDialogResponder files;
  files.Do([](TCommonDialog*) { return false; }).Do([](TCommonDialog*) { return false; });
  QueueCall([this] { Form->FormActivate(Form.get()); });
  Form->FormActivate(Form.get());
  guitest::ProcessEvents();
  EXPECT_TRUE(Form->FirstActivationDone());
  EXPECT_EQ(files.Count(), 1);
}

TEST_F(MainCommandsTest, TheStartUpScriptRunsOnTheMainWindowsInterpreter) {
  TDialogResponder dialogs;
  const std::string script =
      Dir.Write("start.rib", "ADDMENU(\"Tools\", \"\", \"\")\nADDMENU(\"Tools\", \"Go\", \"go.rib\")\n");
  {
    TRegIniFile ini(TProgramSettingsForTests::Pass());
    ini.WriteString("Configuration\\VoraZadar", "StartUpScript", script);
  }
  Create();
  Form->Show();
  EXPECT_EQ(dialogs.Count(), 0u) << (dialogs.Count() ? dialogs.Last().Text : "");
  ASSERT_EQ(UserMenuCount, 2);
  TTBCustomItem* tools = Form->UserMenuToolbarItem(1);
  ASSERT_NE(tools, nullptr);
  ASSERT_EQ(tools->Count(), 1);
  EXPECT_EQ(tools->Items(0)->Caption(), "Go");
  // The item's script is run when it is clicked; a missing one is reported.
  tools->Items(0)->Click();
  ASSERT_EQ(dialogs.Count(), 1u);
  EXPECT_EQ(dialogs.Last().Text, "VoraZadar script go.rib not found.");
  // The script action finds the entry by its sender's name from the seventh character on.
  TTBItem sender(nullptr);
  sender.SetName("TBItem2");
  Form->actScript->OnExecute()(&sender);
  EXPECT_EQ(dialogs.Count(), 2u);
  sender.SetName("TBItem3");
  Form->actScript->OnExecute()(&sender);
  EXPECT_EQ(dialogs.Count(), 2u);
  Close();
  EXPECT_EQ(UserMenuCount, 0);
}

// Start-up and user-menu scripts have what macro-window scripts have: the
// file dialogs, the file copier and the larger cycle and array limits.
TEST_F(MainCommandsTest, MainWindowScriptsHaveTheDialogsTheCopierAndTheLimits) {
  TDialogResponder dialogs;
  guitest::TCommonDialogResponder answers;
  answers.Do([](TCommonDialog* d) {
    static_cast<TOpenDialog*>(d)->FileName = "/chosen/in.dat";
    return true;
  });
  answers.Do([](TCommonDialog* d) {
    static_cast<TOpenDialog*>(d)->FileName = "/chosen/out.dat";
    return true;
  });
  const std::string source = Dir.Write("source.txt", "copied\n");
  const std::string copy = Dir.File("copy.txt");
  const std::string log = Dir.File("log.txt");
  const std::string script =
      Dir.Write("start.rib", "INTEGER I\nINTEGER V[5000]\nA = OPENFILE(\"" + log +
                                 "\")\n"
                                 "A = WRITEFILE(OPENDIALOG(\"a\", \"Data|*.dat\"))\n"
                                 "A = WRITEFILE(SAVEDIALOG(\"b\", \"Data|*.dat\"))\n"
                                 "A = COPYFILE(\"" +
                                 source + "\", \"" + copy +
                                 "\")\n"
                                 "FOR I = 1 TO 20000\nNEXT I\nV[4999] = 7\nA = WRITEFILE(\"done\")\nA = CLOSEFILE()\n");
  {
    TRegIniFile ini(TProgramSettingsForTests::Pass());
    ini.WriteString("Configuration\\VoraZadar", "StartUpScript", script);
  }
  Create();
  Form->Show();
  EXPECT_EQ(dialogs.Count(), 0u) << (dialogs.Count() ? dialogs.Last().Text : "");
  EXPECT_EQ(answers.Count(), 2);
  EXPECT_EQ(ReadFileText(log), "/chosen/in.dat\n/chosen/out.dat\ndone\n");
  EXPECT_EQ(ReadFileText(copy), "copied\n");
}

// With Show Hints ticked, a toolbar button and a control of the refinement
// window show their hints once the mouse rests on them for the pause; the
// next button of the same toolbar shows its own.
TEST_F(MainCommandsTest, ToolbarButtonsAndControlsShowTheirHints) {
  Create();
  RefineForm.StandIn(new TRefineForm(nullptr));
  Form->Show();
  guitest::ProcessEvents();
  ASSERT_TRUE(Form->actShowHints->Checked());
  TTBToolbar* bar = Form->TBToolbarRietveld;
  auto hover = [](TControl* c, const TRect& r) {
    guitest::MouseMove(c, r.Left + 3, r.Top + 3);
    guitest::MouseMove(c, r.Left + 4, r.Top + 4);
    guitest::FireTimers();
    return Application->CurrentHintText();
  };
  for (int i : {7, 8}) {
    TTBCustomItem* item = bar->Items()->Items(i);
    TTBItemViewer* v = bar->View()->Find(item);
    ASSERT_NE(v, nullptr);
    // A button with a shortcut names it after its hint.
    ASSERT_NE(item->ShortCut(), 0);
    EXPECT_EQ(hover(bar, v->BoundsRect), item->Hint() + " (" + ShortCutToText(item->ShortCut()) + ")")
        << item->Caption();
    EXPECT_FALSE(item->Hint().empty());
  }
  Form->actRefine->Execute();
  guitest::ProcessEvents();
  // Shown the first time, the refinement window comes beside the main window.
  const TRect main = Form->BoundsRect(), refine = RefineForm->BoundsRect();
  EXPECT_FALSE(main.Left < refine.Right && refine.Left < main.Right && main.Top < refine.Bottom &&
               refine.Top < main.Bottom);
  EXPECT_EQ(hover(RefineForm->ButtonStart, RefineForm->ButtonStart->ClientRect()),
            "Push to start refinement (hotkey=F2)");
  // Unticked, nothing shows.
  Form->actShowHints->Execute();
  EXPECT_EQ(hover(RefineForm->ButtonFinish, RefineForm->ButtonFinish->ClientRect()), "");
  Form->actShowHints->Execute();
  RefineForm->Close();
  delete RefineForm.Made();
}

TEST_F(MainCommandsTest, TheWindowKeepsToItsToolbarsWhichTheDockMenuShowsAndHides) {
  Create();
  Form->Show();
  guitest::ProcessEvents();
  const int dock = Form->TBDockZelvora->Height();
  EXPECT_GT(dock, 0);
  // The toolbars fill the window: no empty band below them.
  EXPECT_EQ(Form->ClientHeight(), dock);

  Form->TBPopupMenu1Popup(nullptr);
  EXPECT_TRUE(Form->TBMaintoolbar->Checked());
  EXPECT_TRUE(Form->TBRietveldtoolbar->Checked());
  Form->TBRietveldtoolbar->Click();
  EXPECT_FALSE(Form->TBToolbarRietveld->Visible());
  guitest::ProcessEvents();
  // The dock lost a row and the window follows it.
  EXPECT_LT(Form->TBDockZelvora->Height(), dock);
  EXPECT_EQ(Form->ClientHeight(), Form->TBDockZelvora->Height());
  Form->TBPopupMenu1Popup(nullptr);
  EXPECT_FALSE(Form->TBRietveldtoolbar->Checked());
  EXPECT_TRUE(Form->TBMaintoolbar->Checked());
  // Without the main toolbar the Rietveld toolbar comes up under the menu
  // bar, and the window holds the two rows.
  Form->TBToolbarRietveld->SetVisible(true);
  Form->TBToolbarMain->SetVisible(false);
  guitest::ProcessEvents();
  EXPECT_FALSE(Form->TBToolbarMain->Visible());
  EXPECT_TRUE(Form->TBToolbarRietveld->Visible());
  EXPECT_EQ(Form->TBToolbarRietveld->Top(), Form->TBToolbarMenu->Top() + Form->TBToolbarMenu->Height());
  EXPECT_EQ(Form->ClientHeight(), Form->TBToolbarRietveld->Top() + Form->TBToolbarRietveld->Height());
}

// The window's border cannot be dragged to make it taller or shorter than
// its toolbars (the caption is the window manager's); its width stays free.
TEST_F(MainCommandsTest, TheWindowsBorderKeepsItsHeightToTheToolbars) {
  Create();
  Form->Show();
  guitest::ProcessEvents();
  const int fixed = Form->TBDockZelvora->Height();
  ASSERT_EQ(Form->Height(), fixed);
  for (int height : {fixed + 300, fixed + 1, fixed - 1, 31}) {
    SCOPED_TRACE(height);
    const TPoint window = guitest::WindowSystemResize(Form.get(), Form->Width(), height);
    EXPECT_EQ(window.Y, fixed);
    EXPECT_EQ(Form->Height(), fixed);
  }
  const TPoint window = guitest::WindowSystemResize(Form.get(), 600, fixed + 300);
  EXPECT_EQ(window.X, 600);
  EXPECT_EQ(window.Y, fixed);
  EXPECT_EQ(Form->Width(), 600);
  EXPECT_EQ(Form->Height(), fixed);
}

// Double-clicking a toolbar's grip floats it; the menu bar cannot float and
// stays in the window's dock.
TEST_F(MainCommandsTest, TheMenuBarCannotFloatWhileTheToolbarsCan) {
  Create();
  Form->Show();
  guitest::ProcessEvents();
  const struct {
    TTBToolbar* Bar;
    bool Floats;
  } cases[] = {{Form->TBToolbarMenu, false}, {Form->TBToolbarMain, true}, {Form->TBToolbarRietveld, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bar->Caption());
    ASSERT_FALSE(c.Bar->Floating());
    c.Bar->ToggleDocked();
    guitest::ProcessEvents();
    EXPECT_EQ(c.Bar->Floating(), c.Floats);
    if (c.Bar->Floating()) c.Bar->ToggleDocked();
    guitest::ProcessEvents();
    EXPECT_FALSE(c.Bar->Floating());
    EXPECT_EQ(c.Bar->CurrentDock(), Form->TBDockZelvora);
  }
}

TEST_F(MainCommandsTest, EditCommandsActOnTheLastActiveControlWhileItsWindowShows) {
  Create();
  TForm other(nullptr);
  auto* rich = new TRichEdit(&other);
  rich->SetParent(&other);
  rich->SetText("ab");
  other.Show();
  LastActiveControl = rich;
  Clipboard()->SetAsText("XY");

  rich->SetSelStart(1);
  Form->EditPaste1->Execute();
  EXPECT_EQ(rich->Text(), "aXYb");
  rich->SetSel(0, 1);
  Form->EditCut1->Execute();
  EXPECT_EQ(rich->Text(), "XYb");
  EXPECT_EQ(Clipboard()->AsText(), "a");
  Form->EditUndo1->Execute();
  EXPECT_EQ(rich->Text(), "aXYb");

  // A hidden window's control is left alone.
  other.Hide();
  Form->EditPaste1->Execute();
  EXPECT_EQ(rich->Text(), "aXYb");
  LastActiveControl = nullptr;
  Form->EditPaste1->Execute();
  Form->EditUndo1->Execute();
  Form->actPrint->Execute();
}

// Print Preview of the main window opens no preview of its own: it brings
// the chart used last to the front, focused, where its window's File menu
// previews the page; without one it says so, and promises nothing a click
// on a chart would not do.
TEST_F(MainCommandsTest, PrintPreviewBringsTheChartUsedLastForwardOrSaysWhereItsPreviewIs) {
  Create();
  Form->Show();
  TDialogResponder dialogs;
  Form->actPrintPreview->Execute();
  ASSERT_EQ(dialogs.Count(), 1u);
  EXPECT_NE(dialogs.Last().Text.find("that window's own File menu previews its page"), std::string::npos)
      << dialogs.Last().Text;

  Form->ProcessFile(Dir.File("xray-cw.dat"));
  ASSERT_NE(DataPlotWindow, nullptr);
  LastActiveControl = DataPlotWindow->Chart1;
  DataPlotWindow->Hide();
  DataPlotWindow->Show();
  Form->Perform(CM_ACTIVATE, 0, 0);
  dialogs.Clear();
  Form->actPrintPreview->Execute();
  EXPECT_EQ(dialogs.Count(), 0u);
  EXPECT_TRUE(DataPlotWindow->Visible());
  EXPECT_EQ(DataPlotWindow->ActiveControl(), DataPlotWindow->Chart1);
  LastActiveControl = nullptr;
}

// A window freed while one of its controls was the last active one (a
// model window closed for good, the sample window of a test) leaves no
// pointer to that control behind for the edit commands or other windows.
TEST_F(MainCommandsTest, AFreedLastActiveControlIsForgotten) {
  Create();
  auto other = std::make_unique<TForm>(nullptr);
  auto* edit = new TEdit(other.get());
  edit->SetParent(other.get());
  auto* memo = new TMemo(other.get());
  memo->SetParent(other.get());
  other->Show();
  LastActiveControl = edit;
  LastActiveControl = memo;  // the first one is no longer watched
  delete edit;
  EXPECT_EQ(static_cast<TControl*>(LastActiveControl), memo);
  other.reset();
  EXPECT_EQ(static_cast<TControl*>(LastActiveControl), nullptr);
  Form->EditPaste1->Execute();
}

// Paste takes text only; an emptied clipboard pastes nothing into any kind
// of control, and an edit box takes cut, copy and paste like the others; a
// spin edit takes a paste as typed text and copies its text (once the paste
// was dropped without a word).
TEST_F(MainCommandsTest, PasteOnTheLastActiveControlTakesTextOnly) {
  Create();
  Form->Show();
  TForm other(nullptr);
  auto* memo = new TMemo(&other);
  auto* rich = new TRichEdit(&other);
  auto* edit = new TEdit(&other);
  auto* spin = new TSpinEdit(&other);
  for (TWinControl* c : std::initializer_list<TWinControl*>{memo, rich, edit, spin}) c->SetParent(&other);
  other.Show();
  // The commands are chosen in the main window, which is active then.
  Form->Perform(CM_ACTIVATE, 0, 0);
  struct TTarget {
    const char* What;
    TWinControl* Control;
    std::function<void(int)> Caret;
  };
  const TTarget targets[] = {
      {"memo", memo, [&](int at) { memo->SetSelStart(at); }},
      {"rich edit", rich, [&](int at) { rich->SetSelStart(at); }},
      {"edit box", edit, [&](int at) { edit->SetSelStart(at); }},
  };
  for (const TTarget& t : targets) {
    LastActiveControl = t.Control;
    t.Control->SetText("ab");
    t.Caret(1);
    Clipboard()->Open();
    Clipboard()->Clear();
    Clipboard()->Close();
    Form->EditPaste1->Execute();
    EXPECT_EQ(t.Control->Text(), "ab") << t.What;
    Clipboard()->SetAsText("XY");
    Form->EditPaste1->Execute();
    EXPECT_EQ(t.Control->Text(), "aXYb") << t.What;
  }
  edit->SetSelStart(0);
  edit->SetSelLength(1);
  Form->EditCut1->Execute();
  EXPECT_EQ(edit->Text(), "XYb");
  EXPECT_EQ(Clipboard()->AsText(), "a");
  edit->SetSelStart(0);
  edit->SetSelLength(2);
  Form->EditCopy1->Execute();
  EXPECT_EQ(Clipboard()->AsText(), "XY");
  LastActiveControl = spin;
  spin->SetMaxValue(100);
  spin->SetValue(3);
  Clipboard()->SetAsText("1,5");
  Form->EditPaste1->Execute();
  EXPECT_EQ(spin->Text(), "1,5");
  EXPECT_EQ(spin->Value(), 3);
  spin->SetValue(3);
  Clipboard()->SetAsText("42");
  Form->EditPaste1->Execute();
  EXPECT_EQ(spin->Text(), "42");
  EXPECT_EQ(spin->Value(), 42);
  Clipboard()->SetAsText("");
  Form->EditCopy1->Execute();
  EXPECT_EQ(Clipboard()->AsText(), "42");
  LastActiveControl = nullptr;
}

// Edit > Paste into a grid's cell being edited pastes as the cell's keys
// do, the clipboard's first cell at the caret, whatever line ends its rows
// have; into the grid with no cell being edited nothing (no grid of the
// program takes rows pasted). A box's paste is PasteOnTheLastActiveControl's.
TEST_F(MainCommandsTest, EditPasteIntoACellBeingEditedIsTheClipboardsFirstCell) {
  Create();
  Form->Show();
  TForm other(nullptr);
  auto* grid = new TPlusStringGrid(&other);
  grid->SetParent(&other);
  grid->SetOptions(grid->Options() + TGridOptions{goEditing});
  grid->SetBounds(0, 0, 300, 150);
  other.Show();
  for (const char* clip : {"5", "5\r\n", "5\t6\r\n8\t9\r\n", "5\t6\n8\t9\n", "5\t6\r8\t9\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(clip)));
    grid->SetCells(1, 1, "3");
    grid->SetCol(1);
    grid->SetRow(1);
    grid->SetFocus();
    Clipboard()->SetAsText(clip);
    // The grid itself: nothing.
    Form->Perform(CM_ACTIVATE, 0, 0);
    LastActiveControl = grid;
    Form->EditPaste1->Execute();
    EXPECT_FALSE(grid->EditorShowing());
    EXPECT_EQ(grid->Cells(1, 1), "3");
    EXPECT_EQ(grid->Cells(2, 1), "");
    EXPECT_EQ(grid->Cells(1, 2), "");
    // A cell being edited, the caret after its text.
    grid->SetFocus();
    guitest::Key(grid, VK_F2);
    ASSERT_TRUE(grid->EditorShowing());
    TInplaceEdit* editor = grid->InplaceEditor();
    editor->SetSelStart(1);
    editor->SetSelLength(0);
    Form->Perform(CM_ACTIVATE, 0, 0);
    LastActiveControl = editor;
    Form->EditPaste1->Execute();
    EXPECT_EQ(editor->Text(), "35");
    guitest::Key(editor, VK_ESCAPE, "\x1b");
  }
  LastActiveControl = nullptr;
}

TEST_F(MainCommandsTest, TheMacroWindowBuildsTheMainWindowsUserMenu) {
  Create();
  TDialogResponder dialogs;
  FormMacro.StandIn(new TFormMacro(nullptr));
  Form->LinkMacroWindow();
  Form->actBasic->Execute();
  EXPECT_EQ(RunMode, rmMacro);
  EXPECT_TRUE(FormMacro->Visible());
  FormMacro->MemoSource->SetText("A = ADDMENU(\"Tools\", \"\", \"\")\r\nA = ADDMENU(\"Tools\", \"Go\", \"go.rib\")");
  FormMacro->actRun->Execute();
  EXPECT_EQ(FormMacro->Panel1->Text(), "");
  ASSERT_EQ(UserMenuCount, 2);
  ASSERT_NE(Form->UserMenuToolbarItem(1), nullptr);
  EXPECT_EQ(Form->UserMenuToolbarItem(1)->Caption(), "Tools");
  FormMacro->MemoSource->SetText("A = CLEARMENU()");
  FormMacro->actRun->Execute();
  EXPECT_EQ(UserMenuCount, 0);
  delete FormMacro.Made();
}

// Closing the program or the model while a script or a manual refinement
// processes messages must not free what they hold: the script ends at its
// next call, the refinement after its cycle, and the program closes then.
TEST_F(MainCommandsTest, ClosingDuringAScriptOrARefinementWaitsForItsEnd) {
  const std::string here = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(Dir.Path()));
  Create();
  TDialogResponder dialogs;
  FormMacro.StandIn(new TFormMacro(nullptr));
  Form->LinkMacroWindow();
  Form->Show();
  Form->actBasic->Execute();
  FormMacro->MemoSource->SetText(
      "R = OPENRIETVELD(\"xray-cw\")\r\nR = STARTRIETVELD()\r\nFOR I = 1 TO 5\r\n"
      "R = PLOTRIETVELD(1)\r\nWRITE(I)\r\nNEXT I");
  QueueCall([this] { Form->Close(); });
  FormMacro->actRun->Execute();
  EXPECT_EQ(FormMacro->MemoWrite->Lines(), std::vector<std::string>{FormMacro->Panel1->Text()});
  EXPECT_EQ(FormMacro->Panel1->Text(), "Error: The macro was stopped: the program is closing.");
  ASSERT_NE(Model, nullptr);
  guitest::ProcessEvents();
  EXPECT_EQ(Model, nullptr);
  EXPECT_EQ(Refinement, nullptr);
  Closed = true;
  delete FormMacro.Made();

  // A new program: the model's Close command during a manual refinement is
  // refused, the program's close waits for the running cycle.
  Form.reset();
  Closed = false;
  ResetProgramState();
  Create();
  Form->Show();
  Form->ProcessFile(Input);
  ASSERT_TRUE(Model && Model->Loaded);
  Form->actManualEdit->Execute();
  TEditForm* editor = Form->ManualEditWindow;
  ASSERT_NE(editor, nullptr);
  const size_t before = dialogs.Count();
  QueueCall([this] { Form->actClose->Execute(); });
  editor->actRefine->Execute();
  ASSERT_EQ(dialogs.Count(), before + 1);
  EXPECT_NE(dialogs.Last().Text.find("in use"), std::string::npos) << dialogs.Last().Text;
  ASSERT_NE(Model, nullptr);
  EXPECT_TRUE(Model->Loaded);
  EXPECT_EQ(editor->Text(), "Refined: " + Input);

  QueueCall([this] { Form->Close(); });
  editor->actRefine->Execute();
  ASSERT_NE(Model, nullptr);
  guitest::ProcessEvents();
  EXPECT_EQ(Model, nullptr);
  EXPECT_EQ(Form->ManualEditWindow, nullptr);
  Closed = true;
  SetCurrentDir(here);
}

}  // namespace

namespace {

// The Histograms and Sample commands open their windows, the sample window
// with histogram 1's profile and absorption.
TEST_F(MainCommandsTest, HistogramsAndSampleOpenTheirWindows) {
  Create();
  HistogramForm.StandIn(new THistogramForm(nullptr));
  FormSample.StandIn(new TFormSample(nullptr));
  TDialogResponder dialogs;
  Form->ProcessFile(Input);
  ASSERT_TRUE(Model->Loaded);
  Model->Histogram(THistogramNo(1))->Profile = profPseudoVoigtFCJ;
  Model->Histogram(THistogramNo(1))->AbsorptionModel = 1;
  Form->actHistograms->Execute();
  EXPECT_TRUE(HistogramForm->Visible());
  Form->actSample->Execute();
  EXPECT_TRUE(FormSample->Visible());
  EXPECT_EQ(FormSample->ProfileComboBox->ItemIndex(), 5);
  EXPECT_EQ(FormSample->ComboBoxAbsorption->ItemIndex(), 1);
  EXPECT_EQ(FormSample->LabelR->Caption(), "Absor. P:");
  EXPECT_FALSE(dialogs.Saw("Not available yet."));
  delete HistogramForm.Made();
  delete FormSample.Made();
}

}  // namespace

namespace {

std::string SourceFolder() {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/";
}

// The refinement window's Open drop-down opens the file picked from it, as
// the File menu's list does.
TEST_F(MainCommandsTest, TheRefinementWindowsRecentDropDownOpensTheFile) {
  Create();
  TDialogResponder dialogs;
  RefineForm.StandIn(new TRefineForm(nullptr));
  const std::string other = Dir.File("other.inp");
  ASSERT_TRUE(CopyFile(Input, other, false));
  Form->ProcessFile(Input);
  Form->ProcessFile(other);
  Form->actRefine->Execute();
  EXPECT_EQ(RefineForm->EditInput->Text(), other);
  FirePopupEvent(RefineForm->RecentMenu);
  ASSERT_EQ(PopupItemCount(RefineForm->RecentMenu), 2);
  TTBCustomItem* item = RefineForm->RecentMenu->Items()->Items(1);
  ASSERT_EQ(item->Caption(), Input);
  item->Click();
  EXPECT_EQ(InputFileName, Input);
  EXPECT_EQ(RefineForm->EditInput->Text(), Input);
  EXPECT_EQ(Form->RecentFiles().front(), Input);
  EXPECT_EQ(dialogs.Count(), 0u);
  RefineForm->Close();
  delete RefineForm.Made();
}

// New and Save As start a model of its own: no data file of the model open
// before. The name it is saved as goes to the top of the recent list, as an
// opened one does.
TEST_F(MainCommandsTest, ANewModelSavedAsTakesNoDataFileOfTheOldAndJoinsTheRecentList) {
  Create();
  TDialogResponder dialogs;
  FormNewInput.StandIn(new TFormNewInput(nullptr));
  RefineForm.StandIn(new TRefineForm(nullptr));
  AssignDatafile = true;
  Form->ProcessFile(Input);
  ASSERT_EQ(DataFileName, Dir.File("xray-cw.dat"));
  std::vector<std::string> recent = Form->RecentFiles();
  EXPECT_EQ(NewModelSavedAs(*Form, Dir.File("fresh.inp")), 1);
  ASSERT_EQ(InputFileName, Dir.File("fresh.inp"));
  EXPECT_EQ(DataFileName, "");
  recent.insert(recent.begin(), Dir.File("fresh.inp"));
  EXPECT_EQ(Form->RecentFiles(), recent);
  Form->actRefine->Execute();
  EXPECT_EQ(RefineForm->EditInput->Text(), Dir.File("fresh.inp"));
  EXPECT_EQ(RefineForm->EditData->Text(), "");
  RefineForm->Close();
  delete RefineForm.Made();
  delete FormNewInput.Made();
}

// Every kind of imported file, refined through the refinement window to its
// Finish: the refined model goes to an input file of the imported name, the
// imported file keeps every byte.
TEST_F(MainCommandsTest, EveryImportRefinedToItsFinishLeavesTheImportedFileAlone) {
  Create();
  TDialogResponder dialogs;
  TFakeEngine fake;
  RefineForm.StandIn(new TRefineForm(nullptr));
  TempRefine = true;
  StepOnStart = false;
  const std::string fixtures = SourceFolder() + "tests/model/import/";
  for (const char* name : {"two.exp", "fixed.pcr", "quartz.dwb", "cell.ins"}) {
    SCOPED_TRACE(name);
    const std::string file = Dir.File(name);
    ASSERT_TRUE(CopyFile(fixtures + name, file, false));
    const std::string before = TTempDir::Read(file);
    Form->ProcessFile(file);
    ASSERT_TRUE(Model && Model->Loaded);
    ASSERT_EQ(InputFileName, file);
    // The update is asked for as an input file's flag would.
    Model->ControlFlag5 = 1;
    if (!Refinement) Refinement = new TRefine();
    Refinement->LibraryName = fake.Name();
    Form->actRefine->Execute();
    RefineForm->ButtonStartClick(nullptr);
    ASSERT_EQ(Refinement->State(), 2) << (dialogs.Count() ? dialogs.Last().Text : "");
    RefineForm->SpinEditStep->SetValue(1);
    RefineForm->ButtonStepClick(nullptr);
    ASSERT_TRUE(RefineForm->CheckBoxAutoUpdate->Checked());
    RefineForm->ButtonFinishClick(nullptr);
    EXPECT_EQ(TTempDir::Read(file), before);
    const std::string inp = ChangeFileExt(file, ".inp");
    EXPECT_EQ(InputFileName, inp);
    EXPECT_EQ(TTempDir::Read(inp), Model->InputFileText());
    EXPECT_EQ(Form->RecentFiles().front(), inp);
    // With TempRefine the run's files are the run folder's "testclass".
    EXPECT_EQ(Refinement->BaseName, RunFolder() + "testclass");
    RefineForm->Close();
  }
  // Only the notes of what the imports leave out: the experiment's and the
  // instruction file's.
  EXPECT_EQ(dialogs.Texts(),
            (std::vector<std::string>{
                "two.exp was imported. Not carried over: the scale of histogram 2, a time-of-flight pattern, which "
                "GSAS counts on a scale of its own: refine it first; the refinement flags. Before a run: choose the "
                "data files beside Data in the refinement window; tick what is to be refined (Parameters window), the "
                "scales and background terms first: nothing is refined until then.",
                "Only the title and the cell of cell.ins were imported; not read: its other 8 lines (lattice, "
                "symmetry, scattering types, atoms)."}));
  delete RefineForm.Made();
}

// An unattended run closes the program once the command-line file is
// refined; an activation during the refinement does not cut it short.
TEST_F(MainCommandsTest, TheUnattendedCloseWaitsForTheRefinementsEnd) {
  TDialogResponder dialogs;
  setenv("ZELVORA_QUIT_AFTER_START", "1", 1);
  SetProgramArguments({Input});
  Create();
  int reactivations = 0;
  int waits = 0;
  std::function<void()> activateWhileRefining = [&] {
    if (Form->ManualEditWindow && Refinement && Refinement->CycleCount() >= 1 && Refinement->State() == 3) {
      ++reactivations;
      Form->FormActivate(Form.get());
    } else if (++waits < 100000) {
      QueueCall(activateWhileRefining);
    }
  };
  QueueCall(activateWhileRefining);
  Form->Show();
  unsetenv("ZELVORA_QUIT_AFTER_START");
  ASSERT_TRUE(Form->FirstActivationDone());
  EXPECT_EQ(reactivations, 1);
  ASSERT_NE(Refinement, nullptr);
  ASSERT_TRUE(Model && Model->Loaded);
  // Run to its end: all its cycles, or until it converged.
  EXPECT_TRUE(Refinement->CycleCount() == Model->Cycles || Refinement->Converged() == 1)
      << Refinement->CycleCount() << " cycles";
  EXPECT_GT(Refinement->CycleCount(), 1);
  EXPECT_EQ(Form->ManualEditWindow->Text(), "Refined: " + Input);
  // Then the program closes.
  for (int i = 0; i < 200 && Model; ++i) guitest::ProcessEvents();
  EXPECT_EQ(Model, nullptr);
  Closed = true;
}

// Quick Start's update of an imported model writes an input file of its
// own, never the imported file.
TEST_F(MainCommandsTest, QuickStartsUpdateOfAnImportedModelLeavesTheImportedFileAlone) {
  Create();
  TDialogResponder dialogs;
  Form->Show();
  const std::string exp = Dir.File("cubic.exp");
  ASSERT_TRUE(CopyFile(SourceFolder() + "tests/app/program/cubic.exp", exp, false));
  ASSERT_TRUE(CopyFile(Dir.File("xray-cw.dat"), Dir.File("cubic.dat"), false));
  const std::string before = TTempDir::Read(exp);
  Form->ProcessFile(exp);
  ASSERT_TRUE(Model && Model->Loaded);
  RunOptions.QSUpdate = true;
  Form->actQuickStart->Execute();
  ASSERT_NE(Form->ManualEditWindow, nullptr);
  EXPECT_EQ(TTempDir::Read(exp), before);
  EXPECT_EQ(InputFileName, Dir.File("cubic.inp"));
  EXPECT_NE(TTempDir::Read(Dir.File("cubic.inp")).find("Cubic test phase"), std::string::npos);
  // Only the import's note of what it leaves to the user.
  ASSERT_EQ(dialogs.Count(), 1u) << dialogs.Last().Text;
  EXPECT_EQ(dialogs.Last().Text.rfind("cubic.exp was imported. Not carried over: ", 0), 0u) << dialogs.Last().Text;
}

}  // namespace
