// Every save dialog of the program and its libraries, each run by the
// command that runs it. The name typed is the file saved, completed only by
// the extension of the kind chosen in the dialog: an XML export typed "data"
// is data.xml, never data.txt; with "All files" chosen, the filter's own (the
// macro window's .mac), else its first kind's. The dialog's DefaultExt says
// the same before it is answered. Through the window system's own dialog on
// a display under a window manager, typed by keys through the X server: a
// save onto a file that is there asks first, naming it; Yes replaces it, No
// and Escape leave it as it was, byte for byte; and a name typed fast or
// slowly, into a folder still being read, or the start of another file's
// name, is saved as typed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/analysis/fourierwindow.h"
#include "app/main/mainwindow.h"
#include "app/main/preferences.h"
#include "app/refine/patternplot.h"
#include "app/refine/refinewindow.h"
#include "app/text/macrowindow.h"
#include "app/text/texteditor.h"
#include "chart/editor/export_print/chart_image.h"
#include "chart/editor/export_print/export_dialog.h"
#include "chart/editor/registration.h"
#include "chart/extra/tool_editors/image_tool_editor.h"
#include "chart/series/tools.h"
#include "platform/dialogs.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "programtest.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/gui/windowmanager.h"
#include "support/tempdir.h"

using namespace mainwindowtest;

namespace {

class SaveDialogsTest : public StartedProgramTest {
protected:
  // A save command of a window of the program or of its libraries: how it
  // runs (after Prepare, on a program at rest), the dialog it runs (none
  // where it makes one for the save), the entry of the dialog's filter to
  // choose (1-based; 0 keeps the one offered), the name typed (a path,
  // unless the dialog opens in the folder) and the file it saves.
  struct TSaveCommand {
    const char* What;
    std::function<void(SaveDialogsTest&)> Prepare;
    std::function<void(SaveDialogsTest&)> Save;
    std::function<TOpenDialog*(SaveDialogsTest&)> Dialog;
    int Entry;
    std::string Typed;
    const char* Written;
  };
  std::vector<TSaveCommand> Commands();
  TSaveCommand CommandNamed(const std::string& What) {
    for (const TSaveCommand& c : Commands())
      if (c.What == What) return c;
    ADD_FAILURE() << "no command " << What;
    return Commands().front();
  }

  void TearDown() override {
    ImageEditor.reset();
    Fourier.reset();
    Exporter.reset();
    StartedProgramTest::TearDown();
  }
  // The program on a copy of the example model in a folder of its own, its
  // data plotted, with the chart library's export dialog on the plot's chart
  // and a Fourier map's window.
  void Open() {
    // The chart library's export formats, as the program registers them.
    RegisterChartEditorUnits();
    Start();
    for (const char* name : {"xray-cw.inp", "xray-cw.dat"})
      ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
    Form->ProcessFile(Dir.File("xray-cw.inp"));
    ASSERT_TRUE(Model && Model->Loaded);
    Form->ProcessFile(Dir.File("xray-cw.dat"));
    ASSERT_NE(DataPlotWindow, nullptr);
    Exporter = std::make_unique<TGrafExportForm>(nullptr);
    Exporter->SetTag(reinterpret_cast<intptr_t>(DataPlotWindow->Chart1));
    Exporter->Show();
    Fourier = std::make_unique<TFormPlotFourier>(nullptr);
  }
  // Save on a page of the export dialog, with the text format and delimiter.
  std::function<void(SaveDialogsTest&)> ExportFrom(TTabSheet* TGrafExportForm::*page, int text = 0, int delimiter = 1) {
    return [page, text, delimiter](SaveDialogsTest& t) {
      t.Exporter->RGText->SetItemIndex(text);
      t.Exporter->CBDelim->SetItemIndex(delimiter);
      t.Exporter->PageControl1->SetActivePage(t.Exporter.get()->*page);
      t.Exporter->BSave->Click();
    };
  }

  TTempDir Dir;
  std::unique_ptr<TGrafExportForm> Exporter;
  std::unique_ptr<TFormPlotFourier> Fourier;
  std::unique_ptr<TChartImageToolEditor> ImageEditor;
};

std::vector<SaveDialogsTest::TSaveCommand> SaveDialogsTest::Commands() {
  using T = SaveDialogsTest;
  const auto none = [](T&) {};
  const auto noDialog = [](T&) -> TOpenDialog* { return nullptr; };
  const auto mainDialog = [](T& t) -> TOpenDialog* { return t.Form->SaveDialog1; };
  const auto plotDialog = [](T&) -> TOpenDialog* { return DataPlotWindow->SaveDialog1; };
  const auto exportDialog = [](TSaveDialog* TGrafExportForm::*d) {
    return [d](T& t) -> TOpenDialog* { return t.Exporter.get()->*d; };
  };
  return {
      {"File > Save As", none, [](T& t) { t.Form->actSaveAS->Execute(); }, mainDialog, 0, "other", "other.inp"},
      {"File > Save As, typed with its extension", none, [](T& t) { t.Form->actSaveAS->Execute(); }, mainDialog, 0,
       "other.inp", "other.inp"},
      {"File > Export > Shelx file", none, [](T& t) { t.Form->actExportShelx->Execute(); }, mainDialog, 0,
       Dir.File("shelx"), "shelx.ins"},
      {"File > Export > SIRPOW97 file", none, [](T& t) { t.Form->actExportSir->Execute(); }, mainDialog, 0,
       Dir.File("sir"), "sir.exp"},
      // The main window's dialog with the script's own filter, all files chosen.
      {"A macro's SAVEDIALOG", none,
       [](T& t) {
         t.Form->SBasicMacro()->RunScript(
             t.Dir.Write("save.rib",
                         "STRING F\nF = SAVEDIALOG(\"\", \"Text (*.txt)|*.txt|All (*.*)|*.*\")\nOPENFILE(F)\n"
                         "WRITEFILE(\"saved by a macro\")\nCLOSEFILE()\n"));
       },
       mainDialog, 2, Dir.File("script"), "script.txt"},
      {"Phases: Save to Excel file", [](T&) { PhaseForm->Show(); },
       [](T&) { PhaseForm->SavetoExcelfile1Click(nullptr); }, [](T&) -> TOpenDialog* { return PhaseForm->SaveDialog1; },
       0, Dir.File("atoms"), "atoms.xlsx"},
      {"Phases: Save to Excel file, all files chosen", [](T&) { PhaseForm->Show(); },
       [](T&) { PhaseForm->SavetoExcelfile1Click(nullptr); }, [](T&) -> TOpenDialog* { return PhaseForm->SaveDialog1; },
       2, Dir.File("all"), "all.xlsx"},
      {"Macro window: Save As", [](T&) { FormMacro->MemoSource->SetText("WRITE(1)"); },
       [](T&) { FormMacro->actSaveAS->Execute(); }, [](T&) -> TOpenDialog* { return FormMacro->SaveDialog1; }, 0,
       Dir.File("macro"), "macro.rib"},
      // The window's dialog with the script's own filter, all files chosen:
      // the window's own extension.
      {"Macro window: a macro's SAVEDIALOG",
       [](T&) {
         FormMacro->MemoSource->SetText(
             "STRING F\nF = SAVEDIALOG(\"\", \"Text (*.txt)|*.txt|All (*.*)|*.*\")\nOPENFILE(F)\n"
             "WRITEFILE(\"saved by a macro\")\nCLOSEFILE()\n");
       },
       [](T&) { FormMacro->actRun->Execute(); }, [](T&) -> TOpenDialog* { return FormMacro->SaveDialog1; }, 2,
       Dir.File("anyscript"), "anyscript.mac"},
      {"Macro window: Save As, any file", [](T&) { FormMacro->MemoSource->SetText("WRITE(1)"); },
       [](T&) { FormMacro->actSaveAS->Execute(); }, [](T&) -> TOpenDialog* { return FormMacro->SaveDialog1; }, 2,
       Dir.File("anymacro"), "anymacro.mac"},
      {"Preferences: the start-up macro's Save",
       [](T&) {
         OptionsDlg->edMacroFile->SetText("");
         OptionsDlg->MemoScript->SetText("WRITE(2)");
       },
       [](T&) { OptionsDlg->btSaveClick(nullptr); }, [](T&) -> TOpenDialog* { return OptionsDlg->SaveDialog1; }, 0,
       Dir.File("startup"), "startup.rib"},
      {"Plot: Save as BMP", none, [](T&) { DataPlotWindow->ChartActionSaveBMP->Execute(); }, plotDialog, 0,
       Dir.File("plot"), "plot.bmp"},
      {"Plot: Save as EMF", none, [](T&) { DataPlotWindow->ChartActionSaveMETA->Execute(); }, plotDialog, 0,
       Dir.File("plot"), "plot.emf"},
      {"Plot: Export to Excel/Sigma plot file", none, [](T&) { DataPlotWindow->actExport->Execute(); }, plotDialog, 0,
       Dir.File("points"), "points.txt"},
      {"Manual Edit: Save As", [](T& t) { t.Form->actManualEdit->Execute(); },
       [](T& t) { t.Form->ManualEditWindow->actSaveAS->Execute(); },
       [](T& t) -> TOpenDialog* { return t.Form->ManualEditWindow->SaveDialog1; }, 0, Dir.File("edited"), "edited.inp"},
      // The refined model of a model imported from another program's file,
      // whose own input file's name is taken, is saved under a name asked for.
      {"Refinement: the refined model of an imported one",
       [](T& t) {
         InputFileName = t.Dir.Write("phase.exp", "     VERSION  the other program's file\n");
         t.Dir.Write("phase.inp", "taken\n");
         t.Form->actRefine->Execute();
         RefineForm->CheckForm();
         RefineForm->CheckBoxAutoUpdate->SetChecked(true);
         RefineForm->ButtonStartClick(nullptr);
         RefineForm->SpinEditStep->SetValue(1);
         RefineForm->ButtonStepClick(nullptr);
       },
       [](T&) { RefineForm->ButtonFinishClick(nullptr); }, [](T&) -> TOpenDialog* { return RefineForm->SaveDialog1; },
       0, Dir.File("refined"), "refined.inp"},
      {"Chart export: space delimited text", none, ExportFrom(&TGrafExportForm::TabData, 0, 0),
       exportDialog(&TGrafExportForm::SaveDialogData), 0, Dir.File("text"), "text.txt"},
      {"Chart export: comma delimited text", none, ExportFrom(&TGrafExportForm::TabData, 0, 2),
       exportDialog(&TGrafExportForm::SaveDialogData), 0, Dir.File("comma"), "comma.csv"},
      {"Chart export: XML", none, ExportFrom(&TGrafExportForm::TabData, 1),
       exportDialog(&TGrafExportForm::SaveDialogData), 0, Dir.File("data"), "data.xml"},
      {"Chart export: HTML, chosen in the dialog", none, ExportFrom(&TGrafExportForm::TabData),
       exportDialog(&TGrafExportForm::SaveDialogData), 7, Dir.File("data"), "data.htm"},
      {"Chart export: Excel", none, ExportFrom(&TGrafExportForm::TabData, 3),
       exportDialog(&TGrafExportForm::SaveDialogData), 0, Dir.File("data"), "data.xls"},
      {"Chart export: the chart file", none, ExportFrom(&TGrafExportForm::TabNative),
       exportDialog(&TGrafExportForm::SaveDialogNative), 0, Dir.File("chart"), "chart.grf"},
      {"Chart export: the chart file, its extension typed in capitals", none, ExportFrom(&TGrafExportForm::TabNative),
       exportDialog(&TGrafExportForm::SaveDialogNative), 0, Dir.File("chart.GRF"), "chart.GRF"},
      {"Chart export: a picture", none, ExportFrom(&TGrafExportForm::TabPicture),
       exportDialog(&TGrafExportForm::SaveDialogPicture), 0, Dir.File("picture"), "picture.emf"},
      {"Chart editor: Save", none,
       [](T&) {
         std::string saved;
         SaveChartDialog(DataPlotWindow->Chart1, saved);
       },
       noDialog, 0, Dir.File("saved"), "saved.grf"},
      {"Chart image tool: Save the picture",
       [](T& t) {
         auto* tool = new TChartImageTool(DataPlotWindow->Chart1);
         DataPlotWindow->Chart1->Tools()->AddTool(tool);
         tool->Picture()->Bitmap()->SetSize(6, 4);
         t.ImageEditor = std::make_unique<TChartImageToolEditor>(nullptr);
         t.ImageEditor->SetTag(reinterpret_cast<intptr_t>(tool));
         t.ImageEditor->Show();
       },
       [](T& t) { t.ImageEditor->BSave->Click(); }, noDialog, 0, Dir.File("image"), "image.bmp"},
      {"Fourier map: Save as BMP", none, [](T& t) { t.Fourier->SaveasBMP1->Click(); },
       [](T& t) -> TOpenDialog* { return t.Fourier->SaveDialog1; }, 0, Dir.File("map"), "map.bmp"},
      {"Fourier map: Save as WMF", none, [](T& t) { t.Fourier->SaveasWMF1->Click(); },
       [](T& t) -> TOpenDialog* { return t.Fourier->SaveDialog1; }, 0, Dir.File("map"), "map.wmf"},
  };
}

// The path of a name typed relative to the folder the dialog opens in.
std::string TypedPath(const TTempDir& Dir, const std::string& Typed) {
  return Typed.front() == '/' ? Typed : Dir.File(Typed);
}

// Each command saves what is typed, completed by the extension of the kind
// chosen in the dialog, the dialog answered by the test; and every save
// dialog a window of the program owns is one of them.
TEST_F(SaveDialogsTest, ANameTypedWithoutExtensionGetsTheChosenFormatsOne) {
  Open();
  std::set<const TOpenDialog*> tried;
  for (const TSaveCommand& c : Commands()) {
    SCOPED_TRACE(c.What);
    TDialogResponder messages;
    if (c.Prepare) c.Prepare(*this);
    guitest::TCommonDialogResponder files;
    const std::string typed = TypedPath(Dir, c.Typed);
    files.Do([&](TCommonDialog* d) {
      auto* save = dynamic_cast<TSaveDialog*>(d);
      if (!save) return false;
      EXPECT_TRUE(!c.Dialog(*this) || c.Dialog(*this) == save) << "another dialog than the command's";
      tried.insert(save);
      save->FileName = typed;
      if (c.Entry) save->FilterIndex = TFilterEntry::OfNumber(c.Entry);
      EXPECT_EQ("." + save->DefaultExt(), LowerCase(ExtractFileExt(c.Written)));
      return true;
    });
    c.Save(*this);
    EXPECT_EQ(files.Count(), 1) << (messages.Count() ? "said: " + messages.Last().Text : "");
    EXPECT_TRUE(FileExists(Dir.File(c.Written))) << "not written: " << c.Written;
    if (typed != Dir.File(c.Written)) {
      EXPECT_FALSE(FileExists(typed)) << "written without the kind's extension";
    }
    DeleteFile(Dir.File(c.Written));
    if (Form->ManualEditWindow && Form->ManualEditWindow->Visible()) Form->ManualEditWindow->Hide();
  }
  // Every save dialog a window of the program owns, and the libraries'
  // windows shown here own, is one of the commands'.
  for (int f = 0; f < Screen->FormCount(); ++f) {
    const TCustomForm* form = Screen->Forms(f);
    for (int i = 0; i < form->ComponentCount(); ++i) {
      const auto* save = dynamic_cast<const TOpenDialog*>(form->Components(i));
      EXPECT_TRUE(!save || save->Kind() != cdSave || tried.count(save))
          << "not tried: a save dialog of " << form->ClassName();
    }
  }
}

// The rule itself: the name typed, completed by the chosen entry's first
// extension where it does not end with one of that entry's; a name that ends
// with another entry's extension chooses that entry; with any file chosen, a
// name with an extension is taken as typed and one without gets the filter's
// own any-file extension, else its first kind's; a folder is taken as typed.
TEST(SaveDialogChoices, TheNameTypedCompletedByTheChosenKindsExtensionAlone) {
  const std::string filter = "Any (*.*)|*.*|Text (*.txt)|*.txt|Data (*.dat;*.gs)|*.dat;*.gs|None|*";
  const std::string data = "Space (*.txt)|*.txt|Comma (*.csv)|*.csv|XML (*.xml)|*.xml";
  struct TCase {
    const char* Typed;
    std::string Filter;
    int Index;
    const char* AnyFile;
    const char* File;
    int Chosen;
  } cases[] = {
      {"/d/a", filter, 2, "", "/d/a.txt", 2},
      {"/d/a", filter, 3, "", "/d/a.dat", 3},
      {"/d/a", filter, 1, "", "/d/a.txt", 1},
      {"/d/a", filter, 4, "", "/d/a.txt", 4},
      {"/d/a", filter, 9, "", "/d/a.txt", 9},
      {"a", filter, 0, "", "a.txt", 0},
      {"/d/a", "Data (*.dat;*.gs)|*.dat;*.gs|Text (*.txt)|*.txt", 7, "", "/d/a.dat", 7},
      {"/d/a", "Any (*.*)|*.*|None|*", 1, "", "/d/a", 1},
      {"/d/a", "", 1, "", "/d/a", 1},
      // Any file chosen: the filter's own extension for a bare name.
      {"/d/a", filter, 1, "mac", "/d/a.mac", 1},
      {"/d/a", filter, 2, "mac", "/d/a.txt", 2},
      {"/d/a.xy", filter, 1, "mac", "/d/a.xy", 1},
      // An extension of the chosen kind, in any case, or of another entry's.
      {"/d/a.TXT", filter, 2, "", "/d/a.TXT", 2},
      {"/d/a.gs", filter, 3, "", "/d/a.gs", 3},
      {"/d/a.gs", filter, 2, "", "/d/a.gs", 3},
      {"/d/a.Dat", filter, 1, "", "/d/a.Dat", 3},
      {"/d/other.xml", data, 2, "", "/d/other.xml", 3},
      {"/d/notes.txt", data, 2, "", "/d/notes.txt", 1},
      // An extension no entry names is part of the name.
      {"/d/a.xy", filter, 2, "", "/d/a.xy.txt", 2},
      {"/d/data.v2", data, 2, "", "/d/data.v2.csv", 2},
      {"/d/t_commasq", data, 2, "", "/d/t_commasq.csv", 2},
      {"/d/t_comma.csv.bak", data, 2, "", "/d/t_comma.csv.bak.csv", 2},
      {"/d/a.", filter, 2, "", "/d/a.txt", 2},
      {"/d.x/a", filter, 2, "", "/d.x/a.txt", 2},
      {"/d/.hidden", filter, 2, "", "/d/.hidden.txt", 2},
      {"/d/", filter, 2, "", "/d/", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Typed) + " " + c.Filter + " " + std::to_string(c.Index) + " " + c.AnyFile);
    const TSaveDialogChoice choice = SaveDialogChoice(c.Typed, c.Filter, TFilterEntry::OfNumber(c.Index), c.AnyFile);
    EXPECT_EQ(choice.FileName, c.File);
    EXPECT_EQ(choice.FilterIndex.Number(), c.Chosen);
  }
}

// ---- Through the window system's dialog, by keys through the X server ----

constexpr uint32_t kReturn = 0xff0d, kEscape = 0xff1b, kHome = 0xff50, kDown = 0xff54, kControl = 0xffe3, kAlt = 0xffe9,
                   kF4 = 0xffc1;

// While it lives the file dialogs and the questions are the window system's.
class TDesktopDialogs {
public:
  TDesktopDialogs() : FMessages(SetDialogHandler({})), FFiles(SetCommonDialogHandler(nullptr)) {
    InstallPlatformDialogs();
  }
  ~TDesktopDialogs() {
    SetDialogHandler(std::move(FMessages));
    SetCommonDialogHandler(std::move(FFiles));
  }
  TDesktopDialogs(const TDesktopDialogs&) = delete;
  TDesktopDialogs& operator=(const TDesktopDialogs&) = delete;

private:
  TDialogHandler FMessages;
  TCommonDialogHandler FFiles;
};

// How a person answers the question whether to replace a file: its
// buttons, Escape, or the window manager's close (its close box, or its
// close chord struck).
enum TReplaceAnswer { raNo, raEscape, raYes, raCloseBox, raCloseChord };
const char* AnswerName(TReplaceAnswer a) {
  static const char* const names[] = {"No", "Escape", "Yes", "the close box", "the close chord"};
  return names[a];
}

// What a save through the dialog did: whether the steps all ran, and the
// questions asked.
struct TDesktopSave {
  ::testing::AssertionResult Ran = ::testing::AssertionSuccess();
  std::vector<std::string> Questions;
};

// How the name is typed: fast, a key every step's tick (faster than a
// hand), whatever the box shows meanwhile; slowly, each key once the one
// before shows in the box, the first once the name offered is all selected;
// or fast, each key from a client of its own (a tool started for each key).
enum TTyping { tyFast, tySlowly, tyClientEach };
const char* TypingName(TTyping t) {
  static const char* const names[] = {"typed fast", "typed a key at a time", "typed a key a client"};
  return names[t];
}

// Runs a save command as a person does: the command shows the window
// system's dialog; the entry of its filter is chosen, if any, in its list of
// kinds; the name is typed into its name box as Typing says, and Enter
// pressed. A question whether to replace a file is answered Yes (a click on
// its button), No (Enter: its default), Escape or the window manager's
// close; a dialog left up after it is cancelled with Escape.
TDesktopSave SaveByKeys(const std::function<void()>& Command, int Entry, const std::string& Typed, TTyping Typing,
                        TReplaceAnswer Answer) {
  const bool Slowly = Typing == tySlowly;
  using windowmanager::FileDialogSeen;
  TDesktopSave result;
  bool done = false, answered = false;
  std::vector<windowmanager::TStep> steps = {
      {"the command run", [] { return true; },
       [&] {
         // From the loop, not from the step: the dialog runs a loop of its own.
         QueueCall([&] {
           Command();
           done = true;
         });
       }},
      {"the save dialog up with the keys in its name box", [] { return FileDialogSeen().NameBoxHasKeys; }, {}},
  };
  // A click lands in the box once the server has told the program that the
  // pointer is in it (the dialog up there, where the program has it).
  auto clickOn = [](const std::string& what, std::function<TPoint()> where) {
    return windowmanager::TStep{"the pointer in " + what, [where] { return windowmanager::PointerOver(where()); },
                                [where] { windowmanager::FakeClick(where()); }};
  };
  if (Entry) {
    steps.push_back(clickOn("the box of kinds", [] { return FileDialogSeen().KindBox; }));
    steps.push_back({"the list of kinds dropped down", [] { return FileDialogSeen().KindsDropped; },
                     [Entry] {
                       windowmanager::FakeKeyStroke(kHome);
                       for (int i = 1; i < Entry; ++i) windowmanager::FakeKeyStroke(kDown);
                       windowmanager::FakeKeyStroke(kReturn);
                     }});
    steps.push_back({"the kind chosen",
                     [Entry] {
                       const auto seen = FileDialogSeen();
                       return seen.Up && !seen.KindsDropped && seen.Kind == Entry - 1;
                     },
                     {}});
    steps.push_back(clickOn("the name box", [] { return FileDialogSeen().NameBox; }));
    steps.push_back({"the name box has the keys", [] { return FileDialogSeen().NameBoxHasKeys; }, {}});
  }
  // The name offered is replaced by what is typed, the mouse away from the
  // list of names the box offers as it is typed (where it would pick one).
  steps.push_back({"the name box's text selected", [] { return true; },
                   [] {
                     windowmanager::FakePointer(TPoint(0, 0));
                     windowmanager::FakeKey(kControl, true);
                     windowmanager::FakeKeyStroke('a');
                     windowmanager::FakeKey(kControl, false);
                   }});
  auto typedUpTo = [&Typed](size_t n) -> std::function<bool()> {
    return [&Typed, n] { return FileDialogSeen().Name == Typed.substr(0, n); };
  };
  if (Slowly) steps.push_back({"the name offered selected", [] { return FileDialogSeen().NameSelected; }, {}});
  for (size_t i = 0; i < Typed.size(); ++i)
    steps.push_back({"the name typed up to " + std::to_string(i),
                     Slowly && i ? typedUpTo(i) : std::function<bool()>([] { return true; }), [&Typed, i, Typing] {
                       if (Typing == tyClientEach) windowmanager::FakeTextAsAnotherClient(Typed.substr(i, 1));
                       else windowmanager::FakeText(Typed.substr(i, 1));
                     }});
  steps.push_back({"the name in the name box", typedUpTo(Typed.size()), [] { windowmanager::FakeKeyStroke(kReturn); }});
  // A question, or the save done without one.
  steps.push_back({"the question, or the save done",
                   [&] {
                     const std::string q = windowmanager::QuestionText();
                     if (!q.empty() && result.Questions.empty()) result.Questions.push_back(q);
                     if (done && !windowmanager::ModalWindowUp()) return true;
                     // Yes is clicked once the pointer is on it.
                     return !q.empty() &&
                            (Answer != raYes || windowmanager::PointerOver(windowmanager::QuestionButton("Yes")));
                   },
                   [&] {
                     if (done) return;
                     answered = true;
                     switch (Answer) {
                       case raYes: windowmanager::FakeClick(windowmanager::QuestionButton("Yes")); break;
                       case raNo: windowmanager::FakeKeyStroke(kReturn); break;
                       case raEscape: windowmanager::FakeKeyStroke(kEscape); break;
                       case raCloseBox: windowmanager::FakeClickAsAPerson(windowmanager::QuestionCloseBox()); break;
                       case raCloseChord: windowmanager::FakeChord({kAlt, kF4}, {kF4, kAlt}); break;
                     }
                   }});
  steps.push_back({"the question answered",
                   [&] {
                     if (done) return !windowmanager::ModalWindowUp();
                     // After No the dialog waits with the keys for another name.
                     return Answer != raYes && windowmanager::QuestionText().empty() && FileDialogSeen().Up;
                   },
                   [&] {
                     if (!done) windowmanager::FakeKeyStroke(kEscape);
                   }});
  steps.push_back({"the command done", [&] { return done && !windowmanager::ModalWindowUp(); }, {}});
  std::string heldName;
  result.Ran = windowmanager::RunSteps(steps, [&] {
    heldName = FileDialogSeen().Name;
    // A picture of the screen as the step hung, where pictures are kept.
    if (const char* shots = std::getenv("ZELVORA_WINDOW_SHOTS"))
      windowmanager::SaveScreen(std::string(shots) + "/save typed " + Typed.substr(Typed.rfind('/') + 1) + ", " +
                                AnswerName(Answer) + ", stuck.png");
    windowmanager::CloseModalWindows();
    return !windowmanager::ModalWindowUp();
  });
  if (!result.Ran) result.Ran << "; the name box held \"" << heldName << "\", typed \"" << Typed << "\"";
  if (!answered && !result.Questions.empty()) result.Questions.push_back("(not answered)");
  return result;
}

// Both tables run under every window manager the close chord's rows run
// under too: each frames and places the window system's dialog and its
// question its own way, and a click goes where the program says its button is.
class SaveOverAFile : public SaveDialogsTest, public ::testing::WithParamInterface<int> {};

// One test a command, so that the parts of the test program share them.
constexpr int kCommands = 28;

// A save onto a file that is there asks, naming the file; No and Escape
// leave it byte for byte (the dialog waits for another name, cancelled
// here), Yes replaces it with what the command saves.
TEST_P(SaveOverAFile, AsksNamingTheFileAndKeepsItUnlessYes) {
  if (!windowmanager::Running()) GTEST_SKIP() << "typed through the X server under a window manager only";
  Open();
  const std::vector<TSaveCommand> commands = Commands();
  ASSERT_EQ(commands.size(), size_t{kCommands}) << "every command has its test";
  const TSaveCommand& c = commands[GetParam()];
  SCOPED_TRACE(c.What);
  const TDesktopDialogs desktop;
  const std::string target = Dir.File(c.Written), typed = TypedPath(Dir, c.Typed);
  for (const TReplaceAnswer answer : {raNo, raEscape, raYes, raCloseBox, raCloseChord}) {
    SCOPED_TRACE(AnswerName(answer));
    const std::string kept = std::string("kept, answered ") + AnswerName(answer) + "\n";
    Dir.Write(c.Written, kept);
    if (c.Prepare) c.Prepare(*this);
    const TDesktopSave s = SaveByKeys([&] { c.Save(*this); }, c.Entry, c.Typed, tyFast, answer);
    EXPECT_TRUE(s.Ran);
    EXPECT_EQ(s.Questions, std::vector<std::string>{"OK to overwrite " + target});
    if (answer == raYes) {
      EXPECT_NE(TTempDir::Read(target), kept) << "not replaced";
    } else {
      EXPECT_EQ(TTempDir::Read(target), kept) << "replaced";
    }
    if (typed != target) {
      EXPECT_FALSE(FileExists(typed)) << "saved without the kind's extension";
    }
    if (const char* shots = std::getenv("ZELVORA_WINDOW_SHOTS"); shots && !s.Ran)
      windowmanager::SaveScreen(std::string(shots) + "/save " + c.What + ", " + AnswerName(answer) + ".png");
  }
}

INSTANTIATE_TEST_SUITE_P(EverySaveDialog, SaveOverAFile, ::testing::Range(0, kCommands));

// A name typed into the dialog is the file saved, whatever the dialog's list
// does meanwhile: typed fast, a key at a time or each key from a client of
// its own, into a folder of many files still being read, the start of
// another file's name or that start and more.
class SavedAsTyped : public SaveDialogsTest, public ::testing::WithParamInterface<int> {};
constexpr int kTypedEveryWay = 18;

TEST_P(SavedAsTyped, TheFileSavedIsTheNameTypedWithTheKindsExtension) {
  if (!windowmanager::Running()) GTEST_SKIP() << "typed through the X server under a window manager only";
  // The main window's dialog opens in the model's folder; the name for the
  // export's is typed with its folder.
  struct TCase {
    const char* What;
    const char* Command;
    const char* There;  // a file in the folder
    const char* Typed;
    bool InFolder;  // typed with the folder
    const char* Written;
    const char* Kind;  // the text the file saved holds: "csv", "xml", or "" (not looked at)
  };
  const TCase cases[] = {
      {"Save As, the start of a file's name", "File > Save As", "other.inp", "othe", false, "othe.inp", ""},
      {"Save As, a file's name without its extension and more", "File > Save As", "other.inp", "otherx", false,
       "otherx.inp", ""},
      {"comma export, the start of a file's name", "Chart export: comma delimited text", "tcomma.csv", "tcomm", true,
       "tcomm.csv", ""},
      {"comma export, a file's name without its extension and more", "Chart export: comma delimited text", "tcomma.csv",
       "tcommasq", true, "tcommasq.csv", ""},
      // An extension no kind has is part of the name; another kind's
      // extension saves that kind.
      {"comma export, a name with a dot", "Chart export: comma delimited text", "data.csv", "data.v2", true,
       "data.v2.csv", "csv"},
      {"comma export, the XML kind's extension", "Chart export: comma delimited text", "other.csv", "other.xml", true,
       "other.xml", "xml"},
  };
  ASSERT_EQ(std::size(cases) * 3, size_t{kTypedEveryWay}) << "every case has its tests";
  const TCase& c = cases[GetParam() / 3];
  const auto typing = static_cast<TTyping>(GetParam() % 3);
  SCOPED_TRACE(std::string(c.What) + ", " + TypingName(typing));
  Open();
  const TSaveCommand command = CommandNamed(c.Command);
  // A folder the dialog reads for a while: many files.
  for (int i = 0; i < 20000; ++i) Dir.Write("f" + std::to_string(i) + ".txt", "");
  const TDesktopDialogs desktop;
  const std::string there = Dir.Write(c.There, "there\n");
  const std::string typed = c.InFolder ? Dir.File(c.Typed) : c.Typed;
  const TDesktopSave s = SaveByKeys([&] { command.Save(*this); }, 0, typed, typing, raNo);
  EXPECT_TRUE(s.Ran);
  EXPECT_EQ(s.Questions, std::vector<std::string>{});
  EXPECT_EQ(TTempDir::Read(there), "there\n");
  EXPECT_TRUE(FileExists(Dir.File(c.Written))) << "not saved as typed: " << c.Written;
  const std::string text = TTempDir::Read(Dir.File(c.Written)), kind = c.Kind;
  if (kind == "xml") {
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
  }
  if (kind == "csv") {
    EXPECT_TRUE(text.find(',') != std::string::npos && text.find('<') == std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(TypedEveryWay, SavedAsTyped, ::testing::Range(0, kTypedEveryWay));

}  // namespace
