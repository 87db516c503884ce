// The model's lifecycle as the windows see it: a model closed or read anew
// while windows show it, by the main window's commands or by a macro.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/analysis/rdfwindow.h"
#include "app/common/mainlink.h"
#include "app/components/popupmenus.h"
#include "app/editors/constraintswindow.h"
#include "app/editors/generalwindow.h"
#include "app/editors/gridcells.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/newinputwizard.h"
#include "app/editors/parameterswindow.h"
#include "app/editors/peakwidthwindow.h"
#include "app/editors/periodictable.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/samplewindow.h"
#include "app/editors/sourcespectrum.h"
#include "app/editors/xyztransform.h"
#include "app/main/aboutbox.h"
#include "app/main/preferences.h"
#include "app/refine/patternplot.h"
#include "app/refine/refinewindow.h"
#include "app/refine/scalesdialog.h"
#include "app/refine/watchwindow.h"
#include "app/text/macroplot.h"
#include "app/text/macrowindow.h"
#include "app/text/texteditor.h"
#include "atomgridinput.h"
#include "deletesletgo.h"
#include "grid/plusgrid.h"
#include "mainwindowtest.h"
#include "model/crystal.h"
#include "model/filekinds.h"
#include "model/plotdata.h"
#include "modelchanged.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "platform/ui/exchange/clipboard.h"
#include "programtest.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/gui/queuedinput.h"
#include "support/tempdir.h"
#include "support/typedtext.h"
#include "support/xlsbook.h"
#include "toolbar/items.h"
#include "toolbar/menu_loop.h"
#include "toolbar/popup_menu.h"
#include "toolbar/toolbar.h"
#include "toolbar/views.h"

using namespace mainwindowtest;

namespace {

class ModelLifecycleTest : public StartedProgramTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (const char* name :
         {"xray-cw.inp", "xray-cw.dat", "two-phase.inp", "two-phase.dat", "corundum.inp", "corundum.dat"})
      ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
  }

  // Runs a macro as the main window's user menu runs one.
  void RunMacro(const std::string& text) { Form->SBasicMacro()->RunScript(Dir.Write("macro.rib", text)); }
  std::string Base(const std::string& name) const { return Dir.File(name); }
  // The program started on the example, its model windows open.
  void OpenModelWindows() {
    Start();
    Form->ProcessFile(Dir.File("xray-cw.inp"));
    for (TAction* a : {Form->actGeneral, Form->actPhases, Form->actHistograms, Form->actSample}) a->Execute();
  }

  TTempDir Dir;
};

// A tab chosen as a click chooses it: asked, changed, told.
void SelectTab(TCustomTabControl* tabs, const std::function<void()>& select) {
  bool allow = true;
  if (tabs->OnChanging) tabs->OnChanging(tabs, allow);
  if (!allow) return;
  select();
  if (tabs->OnChange) tabs->OnChange(tabs);
}

// Works every control of a window as a user could: each tab and each item
// of every box, every tick both ways, every spin button, a number typed in
// every box, every button, every menu item and action.
void DriveControls(TCustomForm* form) {
  std::vector<TComponent*> parts;
  for (int i = 0; i < form->ComponentCount(); ++i) parts.push_back(form->Components(i));
  for (TComponent* c : parts) {
    if (auto* tabs = dynamic_cast<TTabControl*>(c)) {
      for (int i = 0; i < tabs->Tabs()->Count(); ++i) SelectTab(tabs, [&] { tabs->SetTabIndex(i); });
    } else if (auto* pages = dynamic_cast<TPageControl*>(c)) {
      for (int i = 0; i < pages->PageCount(); ++i) SelectTab(pages, [&] { pages->SetActivePageIndex(i); });
    } else if (auto* combo = dynamic_cast<TComboBox*>(c)) {
      for (int i = 0; i < combo->Items()->Count(); ++i) combo->UserSelected(i);
    } else if (auto* group = dynamic_cast<TRadioGroup*>(c)) {
      for (int i = 0; i < group->Items()->Count(); ++i) group->SetItemIndex(i);
    } else if (auto* check = dynamic_cast<TCheckBox*>(c)) {
      check->SetChecked(!check->Checked());
      check->SetChecked(!check->Checked());
    } else if (auto* spin = dynamic_cast<TSpinEdit*>(c)) {
      spin->StepUp();
      spin->StepDown();
    } else if (auto* edit = dynamic_cast<TEdit*>(c)) {
      if (!edit->ReadOnly()) edit->SetText("1");
    }
  }
  for (TComponent* c : parts) {
    if (auto* button = dynamic_cast<TButton*>(c)) {
      button->Click();
    } else if (auto* item = dynamic_cast<TTBCustomItem*>(c)) {
      item->Click();
    } else if (auto* action = dynamic_cast<TBasicAction*>(c)) {
      action->Execute();
    } else if (auto* popup = dynamic_cast<TPopupMenu*>(c)) {
      if (popup->OnPopup) popup->OnPopup(popup);
    }
  }
}

// Every window that shows the model, opened as the user opens it, while the
// model is closed or read anew (with fewer phases) by each way there is:
// the windows close, and working their controls afterwards touches no model
// that is gone and marks no model changed that is not there.
TEST_F(ModelLifecycleTest, WindowsLetGoOfAModelThatIsClosedOrReadAnew) {
  Start();
  TDialogResponder dialogs;
  guitest::TModalResponder modals;
  guitest::TCommonDialogResponder commonDialogs;
  const std::string two = Dir.File("two-phase.inp"), one = Dir.File("xray-cw.inp");
  RunOptions.QSPlot = true;
  RunOptions.QSWatch = true;
  TempRefine = true;

  struct TWay {
    const char* Name;
    std::function<void()> Do;
    bool Closes;
  };
  const TWay ways[] = {
      {"File > Close", [&] { Form->actClose->Execute(); }, true},
      {"File > Open of another model", [&] { Form->ProcessFile(one); }, false},
      {"the same model read again", [&] { Form->ProcessFile(two); }, false},
      {"a macro that reads another model",
       [&] {
         Form->SBasicMacro()->RunScript(
             Dir.Write("open.rib", "R = OPENRIETVELD(\"" + one.substr(0, one.size() - 4) + "\")\n"));
       },
       false},
      {"the refinement window's Input button",
       [&] {
         commonDialogs.Do([&](TCommonDialog* d) {
           dynamic_cast<TOpenDialog*>(d)->FileName = one;
           return true;
         });
         RefineForm->ButtonInputClick(nullptr);
       },
       false},
  };
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    Form->ProcessFile(two);
    ASSERT_TRUE(Model && Model->Loaded);
    ASSERT_EQ(Model->PhaseCount(), 2);
    // A refinement shows the plot and the watch window.
    Form->actQuickStart->Execute();
    ASSERT_NE(RefinePlotWindow, nullptr);
    Form->ManualEditWindow->Close();
    ASSERT_EQ(RunMode, rmIdle);
    // Back in the main window, which updates its commands as it is activated.
    Form->UpdateForm();
    for (TAction* a : {Form->actGeneral, Form->actPhases, Form->actHistograms, Form->actSample, Form->actConstraints,
                       Form->actparameters, Form->actViewRDF})
      a->Execute();
    FormSample->Button4Click(nullptr);
    FormWatch->Show();
    ModelChangedForTests = false;
    std::vector<TCustomForm*> shown = {HistogramForm.Get(),  FormSample.Get(),     PhaseForm.Get(), GeneralForm.Get(),
                                       ConstraintForm.Get(), FormParameters.Get(), FormPeak.Get(),  FormRDF.Get(),
                                       RefinePlotWindow,     FormWatch.Get()};
    for (TCustomForm* w : shown) EXPECT_TRUE(w->Visible()) << w->Name();

    way.Do();
    ASSERT_EQ(Model == nullptr, way.Closes);
    for (TCustomForm* w : shown) EXPECT_FALSE(w->Visible()) << w->Name();
    for (TCustomForm* w : shown) DriveControls(w);
    guitest::ProcessEvents();
    if (way.Closes) {
      EXPECT_FALSE(ModelChanged) << dialogs.Texts().size();
    }
    for (TCustomForm* w : shown) w->Hide();
  }
}

// A macro that reads another model makes it the one the main window names,
// saves and asks about: Save no longer writes it over the file the window
// held before. The run of the model before is not plotted as the one read
// since.
TEST_F(ModelLifecycleTest, TheMainWindowFollowsTheModelAMacroReads) {
  Start();
  TDialogResponder dialogs;
  const std::string xray = Dir.File("xray-cw.inp"), corundum = Dir.File("corundum.inp");
  const std::string xrayBytes = TTempDir::Read(xray);
  Form->ProcessFile(xray);
  ModelChangedForTests = true;

  // The changes are dropped when the user says so.
  dialogs.Answer(mrNo);
  RunMacro("R = OPENRIETVELD(\"" + Base("corundum") + "\")\n");
  EXPECT_TRUE(dialogs.Saw("Save Input File?"));
  ASSERT_EQ(Model->Title, "Synthetic corundum-type X-ray model (R -3 c, Cu Ka)");
  EXPECT_EQ(InputFileName, corundum);
  EXPECT_EQ(Form->Text(), "Zelvora: " + corundum);
  EXPECT_FALSE(ModelChanged);
  Form->actSave->Execute();
  EXPECT_EQ(TTempDir::Read(xray), xrayBytes);

  // UPDATE writes the refined model to the macro's file, which the main
  // window then names.
  RunMacro("R = OPENRIETVELD(\"" + Base("two-phase") +
           "\")\nR = STARTRIETVELD()\nR = STEPRIETVELD(1)\n"
           "R = ENDRIETVELD()\nR = UPDATE()\nR = OPENRIETVELD(\"" +
           Base("xray-cw") + "\")\nR = PLOTRIETVELD(1)\n");
  EXPECT_EQ(InputFileName, xray);
  EXPECT_FALSE(ModelChanged);
  EXPECT_EQ(RefinePlotData, nullptr);
}

// While a refinement or a macro holds the model, no way of opening a file
// replaces it: the model and the name it is saved under stay.
TEST_F(ModelLifecycleTest, NoFileIsOpenedWhileTheModelIsInUse) {
  Start();
  TDialogResponder dialogs;
  guitest::TCommonDialogResponder commonDialogs;
  const std::string xray = Dir.File("xray-cw.inp"), two = Dir.File("two-phase.inp");
  Form->ProcessFile(xray);
  Form->AddRecentFile(two);
  const std::string title = Model->Title;
  {
    TProgramBusy running;
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"File > Open",
         [&] {
           commonDialogs.Do([&](TCommonDialog*) {
             Form->OpenDialog1->FileName = two;
             return true;
           });
           Form->actopen->Execute();
         }},
        {"a recent file", [&] { Form->TBMRUList1Click(nullptr, two); }},
        {"a file by its kind", [&] { Form->ProcessFile(two); }},
        {"the refinement window's Input button",
         [&] {
           commonDialogs.Do([&](TCommonDialog* d) {
             dynamic_cast<TOpenDialog*>(d)->FileName = two;
             return true;
           });
           RefineForm->ButtonInputClick(nullptr);
         }},
    };
    for (const auto& [name, open] : ways) {
      SCOPED_TRACE(name);
      dialogs.Clear();
      open();
      EXPECT_EQ(Model->Title, title);
      EXPECT_EQ(InputFileName, xray);
      EXPECT_TRUE(dialogs.Saw("in use by a running refinement or macro")) << ::testing::PrintToString(dialogs.Texts());
    }
  }
  Form->ProcessFile(two);
  EXPECT_EQ(InputFileName, two);
}

// After File > Close, OK in a Histograms window left open (with an edit)
// marks nothing changed: the next Open asks no question and opens.
TEST_F(ModelLifecycleTest, AWindowLeftOpenAfterCloseDoesNotHoldUpTheNextOpen) {
  Start();
  TDialogResponder dialogs;
  guitest::TCommonDialogResponder commonDialogs;
  const std::string xray = Dir.File("xray-cw.inp"), two = Dir.File("two-phase.inp");
  Form->ProcessFile(xray);
  Form->actHistograms->Execute();
  Form->actClose->Execute();
  HistogramForm->Show();
  HistogramForm->ZeroEdit->SetText("0.01");
  HistogramForm->ButtonOKClick(nullptr);
  EXPECT_FALSE(ModelChanged);

  // A window's stray mark of a change with no model is no reason to ask.
  ModelChangedForTests = true;
  dialogs.Clear();
  commonDialogs.Do([&](TCommonDialog*) {
    Form->OpenDialog1->FileName = two;
    return true;
  });
  Form->actopen->Execute();
  EXPECT_FALSE(dialogs.Saw("Save Input File?"));
  ASSERT_TRUE(Model && Model->Loaded);
  EXPECT_EQ(InputFileName, two);
}

// A picture, an archive or any file with binary content given the name of a
// file the program opens is refused with a message naming it; the model
// open before stays, with its name, and so does the pattern shown.
TEST_F(ModelLifecycleTest, BinaryFilesAreRefusedAndTheOpenModelStays) {
  Start();
  TDialogResponder dialogs;
  const std::string xray = Dir.File("xray-cw.inp");
  Form->ProcessFile(xray);
  Form->ProcessFile(Dir.File("xray-cw.dat"));
  ASSERT_NE(LoadedData, nullptr);
  const int points = LoadedData->PointCount();
  const std::string title = Model->Title;
  const std::string png(
      "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1f\xf3\xff"
      "a",
      33);
  // Binary without a NUL byte: control characters throughout.
  std::string controls;
  for (int i = 0; i < 64; ++i) controls += std::string("AB\x01\x02\x03\x1b\x7f") + static_cast<char>(0x80 + i);
  for (const std::string& content : {png, controls}) {
    for (const char* ext : {".inp", ".pcr", ".dwb", ".exp", ".ins", ".dat", ".xy", ".cpi", ".gs"}) {
      const std::string file = Dir.Write(std::string("picture") + ext, content);
      SCOPED_TRACE(file);
      dialogs.Clear();
      Form->ProcessFile(file);
      EXPECT_EQ(Model->Title, title);
      EXPECT_TRUE(Model->Loaded);
      EXPECT_EQ(InputFileName, xray);
      EXPECT_EQ(LoadedData->PointCount(), points);
      ASSERT_EQ(dialogs.Count(), 1u) << ::testing::PrintToString(dialogs.Texts());
      EXPECT_NE(dialogs.Last().Text.find(ExtractFileName(file)), std::string::npos) << dialogs.Last().Text;
      EXPECT_NE(dialogs.Last().Text.find("binary data"), std::string::npos) << dialogs.Last().Text;
    }
  }
  // The refinement window's Input button reads through the same check.
  guitest::TCommonDialogResponder commonDialogs;
  commonDialogs.Do([&](TCommonDialog* d) {
    dynamic_cast<TOpenDialog*>(d)->FileName = Dir.File("picture.inp");
    return true;
  });
  dialogs.Clear();
  RefineForm->ButtonInputClick(nullptr);
  EXPECT_EQ(Model->Title, title);
  EXPECT_EQ(InputFileName, xray);
  EXPECT_TRUE(dialogs.Saw("binary data")) << ::testing::PrintToString(dialogs.Texts());
}

// Keys for the menu a menu key opened, each once the one before was handled,
// as the keyboard gives them to the deepest open menu; to the window when no
// menu is open.
void KeysForOpenMenu(TWinControl* window, std::vector<uint16_t> keys) {
  if (keys.empty()) return;
  QueueCall([window, keys] {
    TWinControl* to = window;
    if (TTBModalHandler* loop = TTBModalHandler::Active()) {
      TTBView* v = loop->RootView();
      while (v->OpenViewerView()) v = v->OpenViewerView();
      to = v->Window();
    }
    guitest::PostKey(to, keys.front());
    KeysForOpenMenu(window, std::vector<uint16_t>(keys.begin() + 1, keys.end()));
  });
}

// While a modal window runs over the main window (the file dialog of
// File > Save As or of an export, the save question, the New wizard), the
// main window's menu keys, shortcuts and toolbar buttons do nothing: File >
// Close does not free the model under the dialog, a recent file is not read
// into it, F10 opens no refinement window. The dialog then does its work on
// the model it was opened for.
TEST_F(ModelLifecycleTest, TheMainWindowsKeysAndButtonsDoNothingBehindAModalWindow) {
  Start();
  const std::string xray = Dir.File("xray-cw.inp"), two = Dir.File("two-phase.inp");
  Form->AddRecentFile(two);
  Form->ProcessFile(xray);
  ASSERT_EQ(Form->RecentFiles(), (std::vector<std::string>{xray, two}));
  const std::string title = Model->Title;

  int tries = 0;
  // What a user does to the main window while the modal window is up.
  auto behind = [&] {
    if (tries++ > 0) return;  // a question the keys raised would ask again
    const TModelWatch watch;
    TForm* main = Form.get();
    // Alt+F opens the File menu; C is its Close, 2 its second recent file
    // (Esc ends a menu that took neither).
    for (char key : {'C', '2'}) {
      KeysForOpenMenu(main, {static_cast<uint16_t>(key), VK_ESCAPE, VK_ESCAPE});
      guitest::Key(main, 'F', "", {ssAlt});
      guitest::ProcessEvents();
    }
    ClickToolbarButton(Form->TBToolbarMain, Form->actClose);
    guitest::Key(main, VK_F10);
    guitest::ProcessEvents();
    EXPECT_TRUE(watch.Same());
    EXPECT_EQ(InputFileName, xray);
    EXPECT_FALSE(RefineForm->Visible());
    EXPECT_EQ(RunMode, rmIdle);
    EXPECT_EQ(TTBModalHandler::Active(), nullptr) << "a menu is open";
  };

  struct TWay {
    const char* Name;
    std::function<void()> Run;
    const char* Written;  // the file the dialog writes, or none
  };
  const TWay ways[] = {
      {"File > Save As",
       [&] {
         guitest::TCommonDialogResponder files;
         files.Do([&](TCommonDialog* d) {
           behind();
           dynamic_cast<TOpenDialog*>(d)->FileName = Dir.File("saved.inp");
           return true;
         });
         Form->actSaveAS->Execute();
       },
       "saved.inp"},
      {"File > Export > Shelx file",
       [&] {
         guitest::TCommonDialogResponder files;
         files.Do([&](TCommonDialog* d) {
           behind();
           dynamic_cast<TOpenDialog*>(d)->FileName = Dir.File("exported.ins");
           return true;
         });
         Form->actExportShelx->Execute();
       },
       "exported.ins"},
      {"the question of File > Close",
       [&] {
         ModelChangedForTests = true;
         TDialogResponder question;
         question.OnRequest = [&](const TDialogRequest&) {
           behind();
           return TDialogAnswer{mrCancel, "", true};
         };
         Form->actClose->Execute();
         EXPECT_TRUE(question.Saw("Save Input File?"));
         ModelChangedForTests = false;
       },
       nullptr},
      {"File > New's wizard",
       [&] {
         guitest::TModalResponder modal;
         modal.Do([&](TCustomForm*) {
           behind();
           return mrCancel;
         });
         Form->actNew->Execute();
         EXPECT_EQ(modal.Count(), 1);
       },
       nullptr},
  };
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    tries = 0;
    TDialogResponder dialogs;
    Form->ProcessFile(xray);
    way.Run();
    EXPECT_EQ(tries, 1);
    ASSERT_TRUE(Model && Model->Loaded);
    EXPECT_EQ(Model->Title, title);
    if (way.Written) {
      EXPECT_NE(TTempDir::Read(Dir.File(way.Written)).find(title), std::string::npos) << way.Written;
    }
  }
  // Out of the modal window, the keys work again.
  guitest::Key(Form.get(), VK_F10);
  EXPECT_TRUE(RefineForm->Visible());
  RefineForm->Close();
}

// A command that shows a dialog checks its model again when the dialog
// returns: work that ran meanwhile (here run directly, as a queued close or
// a script would) may have closed it or read another into it. Nothing is
// written then for a model the dialog was not opened for, and the user is
// told.
TEST_F(ModelLifecycleTest, ACommandWhoseModelWentDuringItsDialogWritesNothing) {
  Start();
  const std::string xray = Dir.File("xray-cw.inp"), two = Dir.File("two-phase.inp");
  struct TMeanwhile {
    const char* Name;
    std::function<void()> Do;
  };
  const TMeanwhile meanwhile[] = {
      {"the model closed", [&] { Form->actClose->Execute(); }},
      {"another model read", [&] { Form->ProcessFile(two); }},
  };
  struct TCommand {
    const char* Name;
    TAction* Action;
    const char* Target;
  };
  const TCommand commands[] = {{"File > Save As", Form->actSaveAS, "saved.inp"},
                               {"File > Export > Shelx file", Form->actExportShelx, "exported.ins"},
                               {"File > Export > SIRPOW97 file", Form->actExportSir, "exported.exp"}};
  for (const TMeanwhile& m : meanwhile) {
    for (const TCommand& c : commands) {
      SCOPED_TRACE(std::string(m.Name) + " during " + c.Name);
      Form->ProcessFile(xray);
      ASSERT_TRUE(Model && Model->Loaded);
      const std::string target = Dir.File(c.Target);
      DeleteFile(target);
      TDialogResponder dialogs;
      guitest::TCommonDialogResponder files;
      files.Do([&](TCommonDialog* d) {
        m.Do();
        dynamic_cast<TOpenDialog*>(d)->FileName = target;
        return true;
      });
      c.Action->Execute();
      EXPECT_EQ(files.Count(), 1);
      EXPECT_FALSE(FileExists(target));
      EXPECT_TRUE(
          dialogs.Saw("The model was closed or replaced while the dialog was open: " + target + " was not written."))
          << ::testing::PrintToString(dialogs.Texts());
    }
  }
}

// A title typed in the general window and not yet confirmed is an edit File
// > Open, Close and Exit ask about; Cancel keeps the model and the title.
TEST_F(ModelLifecycleTest, OpenCloseAndExitAskAboutATitleTypedInTheGeneralWindow) {
  Start();
  TDialogResponder dialogs;
  guitest::TCommonDialogResponder files;
  const std::string xray = Dir.File("xray-cw.inp");
  Form->ProcessFile(xray);
  const std::string title = Model->Title;
  Form->actGeneral->Execute();
  GeneralForm->TitleEdit->SetText("");
  ModelChangedForTests = false;
  guitest::TypeText(GeneralForm->TitleEdit, "PbSO4 at 295 K");
  const std::pair<const char*, TAction*> commands[] = {
      {"File > Open", Form->actopen}, {"File > Close", Form->actClose}, {"File > Exit", Form->actExit}};
  for (const auto& [name, command] : commands) {
    SCOPED_TRACE(name);
    dialogs.Clear();
    dialogs.Answer(mrCancel);
    command->Execute();
    EXPECT_EQ(files.Count(), 0) << "the question comes first";
    EXPECT_TRUE(dialogs.Saw("Save Input File?")) << ::testing::PrintToString(dialogs.Texts());
    ASSERT_TRUE(Model && Model->Loaded);
    EXPECT_EQ(Model->Title, title);
    EXPECT_EQ(InputFileName, xray);
    EXPECT_TRUE(GeneralForm->Visible());
    EXPECT_EQ(GeneralForm->TitleEdit->Text(), "PbSO4 at 295 K");
    EXPECT_TRUE(Form->Visible());
  }
}

// Ctrl+V, Ctrl+C and Ctrl+X typed in a box of a model window act on that
// box, once, and never on the box of the window left before, which the main
// window's Paste, Copy and Cut (the same keys) would otherwise reach.
TEST_F(ModelLifecycleTest, ClipboardKeysActOnlyOnTheBoxTheyAreTypedIn) {
  TDialogResponder dialogs;
  OpenModelWindows();
  struct TBox {
    const char* Name;
    TCustomForm* Window;
    TEdit* Box;
  };
  const TBox boxes[] = {{"general", GeneralForm.Get(), GeneralForm->TitleEdit},
                        {"phases", PhaseForm.Get(), PhaseForm->ZEdit},
                        {"histograms", HistogramForm.Get(), HistogramForm->ZeroEdit},
                        {"sample", FormSample.Get(), FormSample->UEdit}};
  auto enter = [](const TBox& b, const std::string& text) {
    b.Window->Perform(CM_ACTIVATE, 0, 0);
    b.Box->SetFocus();
    b.Box->SetText(text);
    b.Box->SetSelStart(0);
    b.Box->SetSelLength(static_cast<int>(text.size()));
  };
  struct TKey {
    char Key;
    const char* Char;
    const char* Clipboard;  // before the key
    const char* Box;        // the typed-in box after it
    const char* Copied;     // the clipboard after it
  };
  const TKey keys[] = {{'V', "\x16", "12", "12", "12"}, {'C', "\x03", "", "34", "34"}, {'X', "\x18", "", "", "34"}};
  for (const TBox& typed : boxes)
    for (const TBox& left : boxes) {
      if (&typed == &left) continue;
      for (const TKey& k : keys) {
        SCOPED_TRACE(std::string("Ctrl+") + k.Key + " in " + typed.Name + " after " + left.Name);
        enter(left, "1");
        enter(typed, "34");
        ASSERT_EQ(static_cast<TControl*>(LastActiveControl), left.Box);
        Clipboard()->SetAsText(k.Clipboard);
        guitest::Key(typed.Box, static_cast<uint16_t>(k.Key), k.Char, {ssCtrl});
        EXPECT_EQ(typed.Box->Text(), k.Box);
        EXPECT_EQ(Clipboard()->AsText(), k.Copied);
        EXPECT_EQ(left.Box->Text(), "1");
      }
    }
  // Back in the box last left: the key still acts on it once.
  for (const TBox& typed : boxes)
    for (const TKey& k : keys) {
      SCOPED_TRACE(std::string("Ctrl+") + k.Key + " in " + typed.Name + " again");
      enter(typed, "34");
      Form->Perform(CM_ACTIVATE, 0, 0);
      ASSERT_EQ(static_cast<TControl*>(LastActiveControl), typed.Box);
      typed.Window->Perform(CM_ACTIVATE, 0, 0);
      typed.Box->SetFocus();
      typed.Box->SetSelStart(0);
      typed.Box->SetSelLength(2);
      Clipboard()->SetAsText(k.Clipboard);
      guitest::Key(typed.Box, static_cast<uint16_t>(k.Key), k.Char, {ssCtrl});
      EXPECT_EQ(typed.Box->Text(), k.Box);
      EXPECT_EQ(Clipboard()->AsText(), k.Copied);
    }
  // In a window shown modally (the main window takes no key then) the box
  // serves the keys itself, once.
  guitest::TModalResponder modal;
  modal.Do([&](TCustomForm* f) {
    TEdit* box = dynamic_cast<TFormSpectrum*>(f)->Edits[0];
    for (const TKey& k : keys) {
      SCOPED_TRACE(::testing::Message() << "Ctrl+" << k.Key << " in the incident spectrum");
      box->SetFocus();
      box->SetText("34");
      box->SetSelStart(0);
      box->SetSelLength(2);
      Clipboard()->SetAsText(k.Clipboard);
      guitest::Key(box, static_cast<uint16_t>(k.Key), k.Char, {ssCtrl});
      EXPECT_EQ(box->Text(), k.Box);
      EXPECT_EQ(Clipboard()->AsText(), k.Copied);
    }
    return mrCancel;
  });
  HistogramForm->ButtonSpecClick(nullptr);
  EXPECT_EQ(modal.Count(), 1);
  LastActiveControl = nullptr;
}

// A clipboard key acts when Ctrl goes up before the letter, as a person's
// fingers often leave them, in the box of every model window; where once
// only a letter let go while Ctrl was still down did.
TEST_F(ModelLifecycleTest, ClipboardKeysActWhenCtrlGoesUpFirst) {
  TDialogResponder dialogs;
  OpenModelWindows();
  const struct {
    const char* Name;
    TCustomForm* Window;
    TEdit* Box;
  } boxes[] = {{"general", GeneralForm.Get(), GeneralForm->TitleEdit},
               {"phases' title", PhaseForm.Get(), PhaseForm->PhaseTitleEdit},
               {"histograms", HistogramForm.Get(), HistogramForm->ZeroEdit},
               {"sample", FormSample.Get(), FormSample->UEdit}};
  const struct {
    char Key;
    const char* Char;
    const char* Box;     // the box after it
    const char* Copied;  // the clipboard after it
  } keys[] = {{'V', "\x16", "a12", "12"}, {'C', "\x03", "a34", "34"}, {'X', "\x18", "a", "34"}};
  for (const auto& b : boxes)
    for (const auto& k : keys) {
      SCOPED_TRACE(std::string("Ctrl+") + k.Key + " in " + b.Name);
      b.Window->Perform(CM_ACTIVATE, 0, 0);
      b.Box->SetFocus();
      b.Box->SetText("a34");
      b.Box->SetSelStart(1);
      b.Box->SetSelLength(2);
      Clipboard()->SetAsText("12");
      guitest::KeyEvent(b.Box, true, VK_CONTROL, "", {ssCtrl});
      guitest::KeyEvent(b.Box, true, static_cast<uint16_t>(k.Key), k.Char, {ssCtrl});
      guitest::KeyEvent(b.Box, false, VK_CONTROL, "", {ssCtrl});
      guitest::KeyEvent(b.Box, false, static_cast<uint16_t>(k.Key), k.Char, {});
      EXPECT_EQ(b.Box->Text(), k.Box);
      EXPECT_EQ(Clipboard()->AsText(), k.Copied);
    }
  LastActiveControl = nullptr;
}

// A paste into a model window's spin edit (Number of Cycles) is taken as
// typed text, once, though the main window's Paste (the same key) reaches the
// key first; the OK reads it whole. Once the paste was dropped without a word.
TEST_F(ModelLifecycleTest, APasteIntoASpinEditIsTakenAsTypedText) {
  Start();
  TDialogResponder dialogs;
  Form->ProcessFile(Dir.File("xray-cw.inp"));
  Form->actGeneral->Execute();
  TSpinEdit* cycles = GeneralForm->NCyclesSpinEdit;
  const struct {
    const char* Pasted;
    const char* Said;  // nullptr: stored
  } cases[] = {{"12", nullptr}, {"1,5x", "\"1,5x\" in Number of Cycles is not a number."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pasted);
    Form->actGeneral->Execute();
    GeneralForm->Perform(CM_ACTIVATE, 0, 0);
    cycles->SetFocus();
    cycles->SetValue(3);
    Clipboard()->SetAsText(c.Pasted);
    guitest::Key(cycles, 'V', "\x16", {ssCtrl});
    EXPECT_EQ(cycles->Text(), c.Pasted);
    dialogs.Clear();
    guitest::Click(GeneralForm->Button1, 5, 5);
    if (c.Said) {
      EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{c.Said});
      EXPECT_TRUE(GeneralForm->Visible());
    } else {
      EXPECT_EQ(dialogs.Count(), 0u);
      EXPECT_EQ(Model->Cycles, 12);
    }
  }
  GeneralForm->Hide();
  LastActiveControl = nullptr;
}

// A model with changes nobody saved is replaced by a macro's OPENRIETVELD or
// REFINEFILE, the refinement window's Input button, the editor's Open or
// File > Import only after the question File > Open asks: Cancel keeps it (a
// macro is told 499), No drops the changes, Yes saves them first.
TEST_F(ModelLifecycleTest, AChangedModelIsReplacedOnlyAfterTheQuestion) {
  Start();
  // Made anew for each answer: a file picked for a dialog that a Cancel
  // never showed is not left for the next.
  std::optional<guitest::TCommonDialogResponder> files;
  const std::string xray = Dir.File("xray-cw.inp"), two = Dir.File("two-phase.inp");
  const std::string xrayBytes = TTempDir::Read(xray);
  const std::string edited = "PbSO4 edited in the general window";
  for (const char* name : {"two.exp", "quartz.dwb", "fixed.pcr", "cell.ins"})
    ASSERT_TRUE(CopyFile(Examples() + "../tests/model/import/" + name, Dir.File(name), false)) << name;
  auto pick = [&](const std::string& file) {
    files->Do([file](TCommonDialog* d) {
      dynamic_cast<TOpenDialog*>(d)->FileName = file;
      return true;
    });
  };
  auto import = [&](TAction* command, const char* name) {
    return [&pick, command, file = Dir.File(name)] {
      pick(file);
      command->Execute();
    };
  };
  struct TWay {
    const char* Name;
    std::function<void()> Replace;
    bool Macro;
    std::string File;  // the model it opens
  };
  const TWay ways[] = {
      {"OPENRIETVELD", [&] { RunMacro("R = OPENRIETVELD(\"" + Base("two-phase") + "\")\n"); }, true, two},
      {"REFINEFILE", [&] { RunMacro("R = REFINEFILE(\"" + two + "\")\n"); }, true, two},
      {"the refinement window's Input button",
       [&] {
         pick(two);
         RefineForm->ButtonInputClick(nullptr);
       },
       false, two},
      {"the editor's Open",
       [&] {
         Form->actManualEdit->Execute();
         pick(two);
         Form->ManualEditWindow->actOpen->Execute();
         Form->ManualEditWindow->Close();
       },
       false, two},
      {"File > Import > GSAS exp file", import(Form->actImportGSAS, "two.exp"), false, Dir.File("two.exp")},
      {"File > Import > DWBS input file", import(Form->actImportDWBS, "quartz.dwb"), false, Dir.File("quartz.dwb")},
      {"File > Import > Fullprof input file", import(Form->actImportFULL, "fixed.pcr"), false, Dir.File("fixed.pcr")},
      {"the Shelxs import", import(Form->actImportShelx, "cell.ins"), false, Dir.File("cell.ins")},
  };
  for (const TWay& way : ways) {
    for (const int answer : {mrCancel, mrNo, mrYes}) {
      SCOPED_TRACE(std::string(way.Name) + (answer == mrCancel ? " Cancel" : answer == mrNo ? " No" : " Yes"));
      files.emplace();
      ASSERT_TRUE(CopyFile(Examples() + "xray-cw.inp", xray, false));
      TDialogResponder dialogs;
      Form->ProcessFile(xray);
      Form->actGeneral->Execute();
      GeneralForm->TitleEdit->SetText(edited);
      GeneralForm->Button1Click(nullptr);
      ASSERT_TRUE(ModelChanged);
      ScriptErrorCode = 0;
      dialogs.OnRequest = [&](const TDialogRequest& r) {
        return TDialogAnswer{r.Text == "Save Input File?" ? answer : r.DefaultResult, "", true};
      };
      way.Replace();
      EXPECT_TRUE(dialogs.Saw("Save Input File?")) << ::testing::PrintToString(dialogs.Texts());
      if (answer == mrCancel) {
        EXPECT_EQ(Model->Title, edited);
        EXPECT_EQ(InputFileName, xray);
        EXPECT_TRUE(ModelChanged);
        if (way.Macro) {
          EXPECT_EQ(ScriptErrorCode, 499);
          // What GETERROR then tells the script.
          EXPECT_EQ(ScriptErrorCode.Why(),
                    "The model has changes that were not saved: " + std::string(way.Name) + " did not replace it.");
        }
      } else {
        // REFINEFILE names the model without its extension.
        EXPECT_EQ(ChangeFileExt(InputFileName, ""), ChangeFileExt(way.File, ""));
        EXPECT_NE(Model->Title, edited);
        // An imported model is work no input file holds yet.
        EXPECT_EQ(static_cast<bool>(ModelChanged), GetFileKind(way.File) != fkInput);
      }
      EXPECT_EQ(TTempDir::Read(xray).find(edited) != std::string::npos, answer == mrYes);
      if (answer != mrYes) {
        EXPECT_EQ(TTempDir::Read(xray), xrayBytes);
      }
      ModelChangedForTests = false;
    }
  }

  // Nobody to ask (an unattended run: dialogs go to standard error): a
  // script never drops the changes. The model stays and the script is told.
  TDialogResponder quiet;
  ASSERT_TRUE(CopyFile(Examples() + "xray-cw.inp", xray, false));
  Form->ProcessFile(xray);
  Model->Title = edited;
  ModelChangedForTests = true;
  const TDialogHandler answered = SetDialogHandler({});
  for (const char* call : {"OPENRIETVELD(\"", "REFINEFILE(\""}) {
    SCOPED_TRACE(call);
    ScriptErrorCode = 0;
    RunMacro("R = " + std::string(call) + two + "\")\n");
    EXPECT_EQ(ScriptErrorCode, 499);
    EXPECT_EQ(Model->Title, edited);
    EXPECT_EQ(InputFileName, xray);
    EXPECT_TRUE(ModelChanged);
  }
  SetDialogHandler(answered);
  EXPECT_EQ(TTempDir::Read(xray), xrayBytes);
  ModelChangedForTests = false;
}

// An imported model refined to its Finish is the input file the Finish wrote
// from then on: the views show the run's listing and result files, the
// plot's caption names the input file, and nothing is left to save.
TEST_F(ModelLifecycleTest, AnImportedModelRefinedToItsFinishIsItsInputFile) {
  Start();
  TDialogResponder dialogs;
  guitest::TCommonDialogResponder files;
  const std::string exp = Dir.File("cubic.exp"), inp = Dir.File("cubic.inp");
  ASSERT_TRUE(CopyFile(Examples() + "../tests/app/program/cubic.exp", exp, false));
  ASSERT_TRUE(CopyFile(Dir.File("xray-cw.dat"), Dir.File("cubic.dat"), false));
  TempRefine = true;
  files.Do([&](TCommonDialog* d) {
    dynamic_cast<TOpenDialog*>(d)->FileName = exp;
    return true;
  });
  Form->actImportGSAS->Execute();
  ASSERT_TRUE(Model && Model->Loaded);
  ASSERT_EQ(InputFileName, exp);
  // The model's windows show it while it is refined.
  for (TAction* a : {Form->actGeneral, Form->actPhases, Form->actHistograms, Form->actSample, Form->actConstraints,
                     Form->actparameters})
    a->Execute();
  // No input file holds the imported model yet.
  ASSERT_TRUE(ModelChanged);
  Form->actRefine->Execute();
  // An import names no data file: the user picks it.
  files.Do([&](TCommonDialog* d) {
    dynamic_cast<TOpenDialog*>(d)->FileName = Dir.File("cubic.dat");
    return true;
  });
  guitest::Click(RefineForm->ButtonData, 5, 5);
  ASSERT_EQ(DataFileName, Dir.File("cubic.dat"));
  RefineForm->CheckBoxPlot->SetChecked(true);
  RefineForm->CheckBoxWatch->SetChecked(true);
  guitest::Click(RefineForm->ButtonStart, 5, 5);
  ASSERT_EQ(Refinement->State(), 2) << ::testing::PrintToString(dialogs.Texts());
  RefineForm->SpinEditStep->SetValue(2);
  guitest::Click(RefineForm->ButtonStep, 5, 5);
  ASSERT_TRUE(RefineForm->CheckBoxAutoUpdate->Checked());
  guitest::Click(RefineForm->ButtonFinish, 5, 5);
  ASSERT_EQ(InputFileName, inp);
  EXPECT_FALSE(ModelChanged) << "the Finish wrote the refined model to " << inp;
  ASSERT_NE(RefinePlotWindow, nullptr);
  EXPECT_EQ(RefinePlotWindow->Text(), inp);

  const std::string base = Refinement->BaseName;
  struct TView {
    TAction* Command;
    TEditForm** Window;
    std::string Caption;
  };
  const TView views[] = {{Form->actViewOutput, &Form->OutputViewWindow, "View Output: " + base + ".out"},
                         {Form->actViewBVS, &Form->ResultViewWindow, "View Bonds: " + base + ".dst"},
                         {Form->actViewDist, &Form->ResultViewWindow, "View Bonds: " + base + ".ang"}};
  for (const TView& v : views) {
    SCOPED_TRACE(v.Caption);
    v.Command->Execute();
    ASSERT_NE(*v.Window, nullptr);
    EXPECT_EQ((*v.Window)->Text(), v.Caption);
    EXPECT_EQ((*v.Window)->RichEdit1->Text().find("There is no"), std::string::npos);
  }
  RefineForm->Close();
  dialogs.Clear();
  Form->actClose->Execute();
  EXPECT_FALSE(dialogs.Saw("Save Input File?")) << ::testing::PrintToString(dialogs.Texts());
  EXPECT_EQ(Model, nullptr);
}

// The watch window shows the engine's values only for a run of the model it
// names: after a run of one model another is opened (the first run finished
// or left open), and its rows show no values until its own first cycle.
TEST_F(ModelLifecycleTest, TheWatchShowsNoValuesOfAnotherModelsRun) {
  Start();
  TDialogResponder dialogs;
  const std::string xray = Dir.File("xray-cw.inp"), two = Dir.File("two-phase.inp");
  TempRefine = true;
  // Each model's data file lies beside it and is taken with it.
  AssignDatafile = true;
  struct TRestore {
    ~TRestore() { AssignDatafile = false; }
  } restore;
  auto cells = [] {
    std::vector<std::string> shown;
    for (int r = 1; r < FormWatch->RowCount(); ++r)
      for (int c : {1, 2}) shown.push_back(FormWatch->CellText(c, r));
    return shown;
  };
  auto noValues = [&] {
    for (const std::string& cell : cells())
      if (!cell.empty()) return false;
    return true;
  };
  for (const bool finished : {true, false}) {
    SCOPED_TRACE(finished ? "the first run finished" : "the first run left open");
    Form->ProcessFile(xray);
    Form->actRefine->Execute();
    RefineForm->CheckBoxWatch->SetChecked(false);
    guitest::Click(RefineForm->ButtonStart, 5, 5);
    RefineForm->SpinEditStep->SetValue(2);
    guitest::Click(RefineForm->ButtonStep, 5, 5);
    RefineForm->CheckBoxWatch->SetChecked(true);
    ASSERT_TRUE(FormWatch->Visible());
    EXPECT_FALSE(noValues()) << "the run's own values";
    if (finished) guitest::Click(RefineForm->ButtonFinish, 5, 5);
    RefineForm->CheckBoxWatch->SetChecked(false);

    Form->ProcessFile(two);
    ASSERT_EQ(InputFileName, two);
    RefineForm->CheckBoxWatch->SetChecked(true);
    ASSERT_EQ(FormWatch->RowCount(), Model->RefinedCount() + 1);
    EXPECT_EQ(FormWatch->CellText(0, 1), Model->RefinedParameterName(1));
    EXPECT_TRUE(noValues()) << ::testing::PrintToString(cells());
    // Its own run: none before the first cycle, its values after it.
    guitest::Click(RefineForm->ButtonStart, 5, 5);
    EXPECT_TRUE(noValues()) << ::testing::PrintToString(cells());
    RefineForm->SpinEditStep->SetValue(1);
    guitest::Click(RefineForm->ButtonStep, 5, 5);
    EXPECT_FALSE(noValues());
    guitest::Click(RefineForm->ButtonFinish, 5, 5);
    RefineForm->CheckBoxWatch->SetChecked(false);
    RefineForm->Close();
  }
}

// A script reads and works only the run of the model open now: after
// OPENRIETVELD of another model, File > New or File > Close, each function
// that reads or works a run answers as it does without one, and the run of
// the model before stays as it was. With nothing between, each does its work
// (the table's own check).
TEST_F(ModelLifecycleTest, ScriptsReadOnlyTheRunOfTheOpenModel) {
  Start();
  TDialogResponder dialogs;
  const std::string xray = Dir.File("xray-cw.inp"), two = Dir.File("two-phase.inp");
  auto withoutExtension = [](const std::string& file) { return file.substr(0, file.size() - 4); };
  // The macro window's run of a program: its WRITE lines.
  auto run = [](const std::string& program) {
    FormMacro->MemoSource->SetText(program);
    FormMacro->actRun->Execute();
    return FormMacro->MemoWrite->Lines();
  };
  // Cell length a of the phase, as GETPARAMETER and SETPARAMETER name it.
  const TParamAddress a = *ParamAddressOfNumbers(0, 1, 0, 6);
  // What the run of the model before holds, and what a script made of it.
  auto runState = [&] {
    return std::to_string(Refinement->State()) + " cycles " + std::to_string(Refinement->CycleCount()) + " updated " +
           std::to_string(Refinement->UpdateWritten()) + " a " + std::to_string(Refinement->GetParameterValue(a)) +
           " plotted " + std::to_string(RefinePlotWindow && RefinePlotWindow->Visible()) + " file " +
           std::to_string(std::hash<std::string>()(TTempDir::Read(xray)));
  };
  struct TCall {
    const char* Call;
    bool Finished;        // called after ENDRIETVELD
    const char* Without;  // the answer without a run
  };
  const TCall calls[] = {
      {"GETFIT(1)", false, "0"},
      {"GETPARAMETER(0, 1, 0, 6)", false, "0"},
      {"SETPARAMETER(0, 1, 0, 6, 3.9)", false, "0"},
      {"STEPRIETVELD(1)", false, "499"},
      {"ENDRIETVELD()", false, "0"},
      {"PLOTRIETVELD(1)", false, "0"},
      {"UPDATE()", true, "0"},
  };
  struct TWay {
    const char* Name;
    std::function<void()> Do;
  };
  const TWay ways[] = {
      {"nothing", [] {}},
      {"OPENRIETVELD of another model", [&] { run("R = OPENRIETVELD(\"" + withoutExtension(two) + "\")"); }},
      {"File > New", [&] { NewModelSavedAs(*Form, Dir.File("new.inp")); }},
      {"File > Close", [&] { Form->actClose->Execute(); }},
  };
  for (const TCall& call : calls) {
    for (const TWay& way : ways) {
      SCOPED_TRACE(std::string(call.Call) + " after " + way.Name);
      if (RefinePlotWindow) RefinePlotWindow->Hide();
      ASSERT_EQ(run("WRITE(OPENRIETVELD(\"" + withoutExtension(xray) + "\"))\nWRITE(STARTRIETVELD())\n" +
                    "WRITE(STEPRIETVELD(1))\n" + (call.Finished ? "WRITE(ENDRIETVELD())\n" : "")),
                std::vector<std::string>(call.Finished ? 4 : 3, "0"));
      way.Do();
      const std::string before = runState();
      const std::vector<std::string> answer = run(std::string("WRITE(") + call.Call + ")");
      ASSERT_EQ(answer.size(), 1u);
      if (std::string(way.Name) == "nothing") {
        EXPECT_TRUE(answer[0] != call.Without || runState() != before) << answer[0] << ", " << before;
      } else {
        EXPECT_EQ(answer[0], call.Without);
        EXPECT_EQ(runState(), before);
      }
    }
  }
  EXPECT_EQ(dialogs.Count(), 0u) << ::testing::PrintToString(dialogs.Texts());
}

// A data file of a kind the refinement does not read (a GSAS raw file) is
// not taken: the message names the file picked and why, and the data file
// chosen before stays, so the run never looks for a file the user did not
// name.
TEST_F(ModelLifecycleTest, ADataFileOfAnotherKindIsRefusedNamingIt) {
  Start();
  TDialogResponder dialogs;
  guitest::TCommonDialogResponder files;
  const std::string raw = Dir.Write("PBSO4.CWN", TTempDir::Read(Dir.File("xray-cw.dat")));
  AssignDatafile = true;  // the data file beside the model is taken with it
  struct TRestore {
    ~TRestore() { AssignDatafile = false; }
  } restore;
  Form->ProcessFile(Dir.File("xray-cw.inp"));
  ASSERT_EQ(DataFileName, Dir.File("xray-cw.dat"));
  Form->actRefine->Execute();
  const std::string before = DataFileName;
  files.Do([&](TCommonDialog* d) {
    dynamic_cast<TOpenDialog*>(d)->FileName = raw;
    return true;
  });
  guitest::Click(RefineForm->ButtonData, 5, 5);
  ASSERT_EQ(files.Count(), 1);
  const std::string said = raw +
                           " is not read as a data file: the refinement reads .dat, .gs, .xy and .cpi files, "
                           "and .CWN is none of them.";
  EXPECT_TRUE(dialogs.Saw(said)) << ::testing::PrintToString(dialogs.Texts());
  EXPECT_EQ(DataFileName, before);
  EXPECT_NE(RefineForm->EditData->Text(), raw);
  guitest::Click(RefineForm->ButtonStart, 5, 5);
  EXPECT_EQ(Refinement->State(), 2) << ::testing::PrintToString(dialogs.Texts());

  // Named some other way before the run: the run does not start on a file
  // the user did not name.
  guitest::Click(RefineForm->ButtonFinish, 5, 5);
  DataFileName = raw;
  dialogs.Clear();
  guitest::Click(RefineForm->ButtonStart, 5, 5);
  EXPECT_NE(Refinement->State(), 2);
  EXPECT_TRUE(dialogs.Saw(said)) << ::testing::PrintToString(dialogs.Texts());
  EXPECT_FALSE(dialogs.Saw("Error opening data file")) << ::testing::PrintToString(dialogs.Texts());
  DataFileName.clear();
  RefineForm->Close();
}

// A sheet as another spreadsheet program writes it to an .xls: Excel 97's
// BIFF8 (texts in the book's shared strings) or Excel 5's BIFF5 (texts in
// their cells, code page 1252). An empty cell is not written.
using TXlsCell = std::variant<std::monostate, std::string, double>;
using TXlsRows = std::vector<std::vector<TXlsCell>>;

std::string XlsBookOf(const TXlsRows& rows, bool Biff8) {
  std::vector<std::u16string> strings;
  std::string cells;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const unsigned row = static_cast<unsigned>(r), col = static_cast<unsigned>(c);
      if (const double* v = std::get_if<double>(&rows[r][c])) {
        cells += XlsNumber(row, col, *v);
      } else if (const std::string* t = std::get_if<std::string>(&rows[r][c])) {
        if (Biff8) {
          cells += XlsLabelSst(row, col, static_cast<uint32_t>(strings.size()));
          strings.emplace_back(t->begin(), t->end());
        } else {
          std::string label = XlsCellHead(row, col);
          XlsPut16(label, static_cast<unsigned>(t->size()));
          cells += XlsRecord(0x0204, label + *t);
        }
      }
    }
  std::string globals;
  if (Biff8) {
    globals = XlsGlobals({}, XlsSst(strings));
  } else {
    std::string cp;
    XlsPut16(cp, 1252);
    globals = XlsRecord(0x0042, cp);
    for (int i = 0; i < 16; ++i) globals += XlsRecord(0x00E0, std::string(16, '\0'));
  }
  return XlsCompoundFile(XlsStream(globals, {{"Sheet1", cells}}, Biff8), Biff8 ? "Workbook" : "Book");
}

TTBCustomItem* PopupItem(TTBPopupMenu* menu, const std::string& caption) {
  FirePopupEvent(menu);
  for (int i = 0; i < menu->Items()->Count(); ++i)
    if (menu->Items()->Items(i)->Caption() == caption) return menu->Items()->Items(i);
  ADD_FAILURE() << "no menu item " << caption;
  return nullptr;
}

// Phases (F6), the tab menu's New, then the atom grid's Read from Excel
// file: a workbook of another spreadsheet program in the grid's own layout
// (Excel 97 or Excel 5), or one whose header row names the grid's columns
// among others (those up to n at least: the columns it has are read by
// their names, an unnamed one after them told as not read), adds its atoms to the new phase under the grid's own
// 26 columns; a sheet laid out otherwise (label, element, x, y, z,
// occupancy, Uiso) is refused naming the columns the read takes, and that
// and a damaged workbook leave the window and the model as they were.
// The window opens again afterwards, showing the phase.
TEST_F(ModelLifecycleTest, ReadFromExcelFileAddsAtomsUnderTheGridsOwnColumns) {
  Start();
  TDialogResponder dialogs;
  guitest::TCommonDialogResponder files;
  const TXlsRows gridLayout = {{"#", "Mult", "Name", "Type", "x", {}, "y", {}, "z", {}, "B", {}, "n"},
                               {1.0, 4.0, "Pb1", "Pb", 0.1876, {}, 0.25, {}, 0.1671, {}, 1.42, {}, 0.5},
                               {2.0, 4.0, "S1", "S", 0.0654, {}, 0.25, {}, 0.6845, {}, 0.72, {}, 0.5}};
  // The grid's columns, every one named, with one of another program's among
  // them: read by the headers.
  const TXlsRows moreColumns = {{"#", "Mult", "Name", "Site", "Type", "x",   {}, "y",   {}, "z",   {}, "B",   {}, "n",
                                 {},  "B11",  {},     "B22",  {},     "B33", {}, "B12", {}, "B13", {}, "B23", {}},
                                {1.0, 4.0, "Pb1", "4c", "Pb", 0.1876, {}, 0.25, {}, 0.1671, {}, 1.42, {}, 0.5},
                                {2.0, 4.0, "S1", "4c", "S", 0.0654, {}, 0.25, {}, 0.6845, {}, 0.72, {}, 0.5}};
  // From before the anisotropic columns: named up to n, with another
  // program's column among them and an unnamed one after them.
  const TXlsRows older = {{"#", "Mult", "Name", "Site", "Type", "x", {}, "y", {}, "z", {}, "B", {}, "n"},
                          {1.0, 4.0, "Pb1", "4c", "Pb", 0.1876, {}, 0.25, {}, 0.1671, {}, 1.42, {}, 0.5, {}, 7.0},
                          {2.0, 4.0, "S1", "4c", "S", 0.0654, {}, 0.25, {}, 0.6845, {}, 0.72, {}, 0.5}};
  const TXlsRows ownLayout = {{"label", "element", "x", "y", "z", "occupancy", "Uiso"},
                              {"Pb1", "Pb", 0.1876, 0.25, 0.1671, 1.0, 0.018}};
  const std::string columns =
      "The sheet is read in the atom grid's layout: a header row, then one atom a row in the columns #, Mult, Name, "
      "Type, x, -, y, -, z, -, B, -, n, -, B11, -, B22, -, B33, -, B12, -, B13, -, B23 (Name, Type, x, y, z, B, n, "
      "B11, B22, B33, B12, B13 and B23 are taken from the 3rd, 4th, 5th, 7th, 9th, 11th, 13th, 15th, 17th, 19th, "
      "21st, 23rd and 25th columns; B11 to B23 may be empty).";
  struct TCase {
    const char* Name;
    std::string File;
    bool Read;
    std::string Says;
  };
  const TCase cases[] = {
      {"Excel 97, the grid's layout", Dir.Write("atoms97.xls", XlsBookOf(gridLayout, true)), true, ""},
      {"Excel 5, the grid's layout", Dir.Write("atoms5.xls", XlsBookOf(gridLayout, false)), true, ""},
      {"the grid's columns named, and one more", Dir.Write("more.xls", XlsBookOf(moreColumns, true)), true, ""},
      {"named up to n, and one more", Dir.Write("older.xls", XlsBookOf(older, true)), true,
       "2 atoms were read from older.xls; not read: column 16."},
      {"a layout of its own", Dir.Write("own.xls", XlsBookOf(ownLayout, true)), false,
       "\"\" is not a valid floating point value (z of row 1); no atoms were read.\n" + columns},
      {"a workbook cut short", Dir.Write("cut.xls", XlsBookOf(gridLayout, true).substr(0, 700)), false,
       "Cannot read workbook " + Dir.File("cut.xls")},
  };
  auto page = [] {
    std::vector<std::string> cells;
    for (int r = 0; r < PhaseForm->GridRowCount(); ++r)
      for (const TAtomColumnInfo& c : AtomColumns) cells.push_back(PhaseForm->GridCell(c.Column, r));
    return cells;
  };
  auto written = [&] {
    EXPECT_TRUE(Model->WriteInputFile(Dir.File("now.inp")));
    return TTempDir::Read(Dir.File("now.inp"));
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->ProcessFile(Dir.File("xray-cw.inp"));
    Form->actPhases->Execute();
    ASSERT_TRUE(PhaseForm->Visible());
    PopupItem(PhaseForm->PopupMenu2, "New")->Click();
    const int phase = Model->PhaseCount();
    ASSERT_EQ(PhaseForm->CurrentPhase(), phase);
    const std::vector<std::string> before = page();
    const std::string model = written();
    dialogs.Clear();
    files.Do([&](TCommonDialog* d) {
      dynamic_cast<TOpenDialog*>(d)->FileName = c.File;
      return true;
    });
    ASSERT_NO_THROW(PopupItem(PhaseForm->PopupMenu1, "Read from Excel file")->Click());
    for (const TAtomColumnInfo& column : AtomColumns) ASSERT_EQ(PhaseForm->GridCell(column.Column, 0), column.Header);
    if (c.Read) {
      if (c.Says.empty()) EXPECT_EQ(dialogs.Count(), 0u) << ::testing::PrintToString(dialogs.Texts());
      else EXPECT_TRUE(dialogs.Saw(c.Says)) << ::testing::PrintToString(dialogs.Texts());
      const TPhase* p = Model->Phase(TPhaseNo::Of(phase));
      ASSERT_EQ(p->AtomCount(), 2);
      EXPECT_EQ(p->Atom(TAtomNo(1))->Label, "Pb1 ");
      EXPECT_EQ(p->Atom(TAtomNo(1))->AtomType, "Pb  ");
      EXPECT_FLOAT_EQ(p->Atom(TAtomNo(2))->Position[2], 0.6845f);
      EXPECT_FLOAT_EQ(p->Atom(TAtomNo(2))->B, 0.72f);
      EXPECT_FLOAT_EQ(p->Atom(TAtomNo(2))->N, 0.5f);
      ASSERT_EQ(PhaseForm->GridRowCount(), 3);
      EXPECT_EQ(PhaseForm->GridCell(TAtomColumn::Name, 2), "S1");
      EXPECT_EQ(PhaseForm->GridCell(TAtomColumn::Z, 2), typedtext::Shown("0.68450"));
      EXPECT_EQ(PhaseForm->GridCell(TAtomColumn::B23, 2), typedtext::Shown("0.00000"));
    } else {
      ASSERT_EQ(dialogs.Count(), 1u) << ::testing::PrintToString(dialogs.Texts());
      EXPECT_NE(dialogs.Last().Text.find(c.Says), std::string::npos) << dialogs.Last().Text;
      EXPECT_EQ(page(), before);
      EXPECT_EQ(written(), model);
      EXPECT_FALSE(PhaseForm->Dirty());
    }
    // Closed and opened again, the window shows the phase as the model has it
    // (closed by its close box: Cancel would take the new phase back).
    PhaseForm->Close();
    dialogs.Clear();
    Form->actPhases->Execute();
    EXPECT_EQ(dialogs.Count(), 0u) << ::testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(PhaseForm->CurrentPhase(), phase);
    EXPECT_EQ(PhaseForm->GridRowCount(), c.Read ? 3 : 2);
    for (const TAtomColumnInfo& column : AtomColumns) EXPECT_EQ(PhaseForm->GridCell(column.Column, 0), column.Header);
    PhaseForm->ButtonCancel->Click();
    ModelChangedForTests = false;
  }
}

// Values typed into the model windows and not confirmed with their OK (an
// atom's x in the phases grid, a histogram's zero, the sample's U, the
// general window's title) are what the user sees: File > Close, Open, Import and
// Save let each window with a question of its own ask its "Keep Changes?"
// first, and Yes there and to "Save Input File?" writes them all. Cancel at
// a window's question stops the command, with the model, the file and the
// typed values as they were; so for File > Exit (whose Yes ends the program:
// the program's own test answers it).
TEST_F(ModelLifecycleTest, SavingTakesTheValuesTypedIntoTheModelWindows) {
  Start();
  guitest::TCommonDialogResponder files;
  const std::string xray = Dir.File("xray-cw.inp"), original = TTempDir::Read(xray);
  auto retype = [](TEdit* edit, const std::string& text) {
    edit->SetText("");
    guitest::TypeText(edit, text);
  };
  const std::pair<const char*, TAction * TFormZelvora::*> commands[] = {
      {"File > Close", &TFormZelvora::actClose},
      {"File > Open", &TFormZelvora::actopen},
      {"File > Save", &TFormZelvora::actSave},
      {"File > Exit", &TFormZelvora::actExit},
      {"File > Import > Fullprof", &TFormZelvora::actImportFULL},
      {"File > Import > GSAS", &TFormZelvora::actImportGSAS},
      {"File > Import > DWBS", &TFormZelvora::actImportDWBS}};
  for (const auto& [name, action] : commands)
    for (const int answer : {mrCancel, mrYes}) {
      if (answer == mrYes && action == &TFormZelvora::actExit) continue;
      SCOPED_TRACE(std::string(name) + (answer == mrYes ? " Yes" : " Cancel"));
      ASSERT_TRUE(CopyFile(Examples() + "xray-cw.inp", xray, false));
      Form->ProcessFile(xray);
      ModelChangedForTests = false;
      Form->actGeneral->Execute();
      retype(GeneralForm->TitleEdit, "Typed, not confirmed");
      Form->actPhases->Execute();
      atomgridinput::TypeIntoCell(PhaseForm.Get(), TAtomColumn::X, 1, "0.123");
      Form->actHistograms->Execute();
      retype(HistogramForm->ZeroEdit, "0.05");
      Form->actSample->Execute();
      retype(FormSample->UEdit, "0.7");
      // The windows hold what was typed; the model is still its file.
      ASSERT_TRUE(GeneralForm->Edited() && PhaseForm->Dirty() && HistogramForm->Dirty() && FormSample->Dirty());
      ASSERT_FALSE(ModelChanged);
      const float x = Model->Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Position[0];

      TDialogResponder dialogs;
      dialogs.OnRequest = [answer = answer](const TDialogRequest& r) {
        const bool question = r.Text == "Keep Changes?" || r.Text == "Save Input File?";
        return TDialogAnswer{question ? answer : r.DefaultResult, "", true};
      };
      files.Do([](TCommonDialog*) { return false; });  // Open picks no other file
      (Form.get()->*action)->Execute();

      const std::vector<std::string> asked = dialogs.Texts();
      if (answer == mrCancel) {
        EXPECT_EQ(asked, std::vector<std::string>{"Keep Changes?"});
        EXPECT_EQ(TTempDir::Read(xray), original);
        ASSERT_TRUE(Model && Model->Loaded);
        EXPECT_EQ(InputFileName, xray);
        EXPECT_FLOAT_EQ(Model->Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Position[0], x);
        EXPECT_FALSE(ModelChanged) << "what was typed is still the windows'";
        for (TCustomForm* w :
             std::vector<TCustomForm*>{GeneralForm.Get(), PhaseForm.Get(), HistogramForm.Get(), FormSample.Get()})
          EXPECT_TRUE(w->Visible()) << w->Name();
        EXPECT_EQ(GeneralForm->TitleEdit->Text(), "Typed, not confirmed");
        EXPECT_EQ(PhaseForm->GridCell(TAtomColumn::X, 1), "0.123");
        EXPECT_EQ(HistogramForm->ZeroEdit->Text(), "0.05");
        EXPECT_EQ(FormSample->UEdit->Text(), "0.7");
      } else {
        std::vector<std::string> expected(3, "Keep Changes?");
        if (action != &TFormZelvora::actSave) expected.push_back("Save Input File?");
        EXPECT_EQ(asked, expected);
        TRietveld saved;
        ASSERT_TRUE(saved.ReadInputFile(xray));
        EXPECT_EQ(saved.Title, "Typed, not confirmed");
        EXPECT_NEAR(saved.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Position[0], 0.123, 1e-5);
        EXPECT_NEAR(saved.Histogram(THistogramNo(1))->Zero, 0.05, 1e-5);
        EXPECT_NEAR(saved.FindSample(THistogramNo(1), TPhaseNo(1))->U, 0.7, 1e-5);
        EXPECT_FALSE(ModelChanged);
      }
      for (TCustomForm* w :
           std::vector<TCustomForm*>{GeneralForm.Get(), PhaseForm.Get(), HistogramForm.Get(), FormSample.Get()})
        w->Hide();
      ModelChangedForTests = false;
    }
}

// An import replaces the model: with its changes dropped at "Save Input
// File?" (No) the file it came from is left as it was, and the imported model
// is named by the file it was read from, as work of its own that Close asks
// about again.
TEST_F(ModelLifecycleTest, AnImportAfterNoIsWorkOfItsOwn) {
  Start();
  guitest::TCommonDialogResponder files;
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  const std::string pcr = Dir.File("fixed.pcr"), xray = Dir.File("xray-cw.inp");
  ASSERT_TRUE(CopyFile(std::string(source ? source : "../..") + "/tests/model/import/fixed.pcr", pcr, false));
  const std::string original = TTempDir::Read(xray);
  Form->ProcessFile(xray);
  Model->Title = "Dropped";
  ModelChangedForTests = true;
  TDialogResponder dialogs;
  dialogs.Answer(mrNo);
  files.Do([&](TCommonDialog* d) {
    dynamic_cast<TOpenDialog*>(d)->FileName = pcr;
    return true;
  });
  Form->actImportFULL->Execute();
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Save Input File?"});
  ASSERT_EQ(InputFileName, pcr);
  EXPECT_EQ(TTempDir::Read(xray), original);
  EXPECT_TRUE(ModelChanged);
  dialogs.Clear();
  dialogs.Answer(mrNo);
  Form->actClose->Execute();
  EXPECT_TRUE(dialogs.Saw("Save Input File?")) << ::testing::PrintToString(dialogs.Texts());
  EXPECT_EQ(Model, nullptr);  // answered No
  EXPECT_EQ(TTempDir::Read(pcr),
            TTempDir::Read(std::string(source ? source : "../..") + "/tests/model/import/fixed.pcr"));
}

// A save refused for a value a window shows (a relaxation factor of the
// general window that is no number) is no save: File > Close, Open and the
// recent-file list keep the model, its changes and the file after Yes.
TEST_F(ModelLifecycleTest, ASaveRefusedForAWindowsValueKeepsTheModel) {
  Start();
  guitest::TCommonDialogResponder files;
  const std::string xray = Dir.File("xray-cw.inp"), two = Dir.File("two-phase.inp");
  const std::string original = TTempDir::Read(xray);
  Form->ProcessFile(two);
  Form->ProcessFile(xray);
  Form->actGeneral->Execute();
  GeneralForm->Rel1Edit->SetText("");
  guitest::TypeText(GeneralForm->Rel1Edit, "0.9x");
  ASSERT_TRUE(GeneralForm->Edited());
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"File > Close", [&] { Form->actClose->Execute(); }},
      {"File > Open", [&] { Form->actopen->Execute(); }},
      {"the recent-file list", [&] { Form->TBMRUList1Click(nullptr, two); }}};
  for (const auto& [name, command] : commands) {
    SCOPED_TRACE(name);
    TDialogResponder dialogs;
    dialogs.Answer(mrYes);
    files.Do([&](TCommonDialog* d) {
      dynamic_cast<TOpenDialog*>(d)->FileName = two;
      return true;
    });
    command();
    ASSERT_EQ(dialogs.Count(), 2u) << ::testing::PrintToString(dialogs.Texts());
    EXPECT_NE(dialogs.Last().Text.find("0.9x"), std::string::npos) << dialogs.Last().Text;
    EXPECT_EQ(files.Count(), 0) << "nothing else is opened";
    ASSERT_TRUE(Model && Model->Loaded);
    EXPECT_EQ(InputFileName, xray);
    EXPECT_TRUE(GeneralForm->Edited()) << "the window keeps what was typed";
    EXPECT_EQ(TTempDir::Read(xray), original);
    EXPECT_TRUE(GeneralForm->Visible());
  }
  GeneralForm->Hide();
  ModelChangedForTests = false;
}

// A value typed on a sample page goes to the pair the page was filled from
// when another histogram or phase is deleted meanwhile (the pair's numbers
// move down); when the page's own histogram or phase is deleted, the
// answer Yes to "Keep Changes?" says that the values were not saved.
TEST_F(ModelLifecycleTest, ASamplePageIsSavedIntoItsOwnPairOrSaidLostWithIt) {
  Start();
  const struct {
    const char* What;
    bool Histogram;  // a histogram deleted, else a phase
    int Deleted;
    int H, P;  // where the page's pair is afterwards; 0 when it went
  } cases[] = {
      {"an earlier histogram deleted", true, 1, 1, 2},
      {"an earlier phase deleted", false, 1, 2, 1},
      {"the page's histogram deleted", true, 2, 0, 0},
      {"the page's phase deleted", false, 2, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ModelChangedForTests = false;
    Form->ProcessFile(Dir.File("two-phase.inp"));
    ASSERT_EQ(Model->PhaseCount(), 2);
    Form->actHistograms->Execute();
    HistogramForm->NewHistogram1->Click();
    HistogramForm->NewHistogram1->Click();
    ASSERT_EQ(Model->HistogramCount(), 3);
    Form->actSample->Execute();
    SelectTab(FormSample->TabControlSampleHist, [] { FormSample->TabControlSampleHist->SetTabIndex(1); });
    SelectTab(FormSample->TabControlSamplePhase, [] { FormSample->TabControlSamplePhase->SetTabIndex(1); });
    FormSample->UEdit->SetText("");
    guitest::TypeText(FormSample->UEdit, "0.7");
    ASSERT_TRUE(FormSample->Dirty());
    {
      // Yes to "Are you sure you want to delete ...?" lets it go.
      TDialogResponder letGo;
      letGo.Answer(mrYes);
      if (c.Histogram) {
        SelectTab(HistogramForm->TabControl1, [&] { HistogramForm->TabControl1->SetTabIndex(c.Deleted - 1); });
        HistogramForm->DeleteHistogram1->Click();
      } else {
        Form->actPhases->Execute();
        SelectTab(PhaseForm->TabControl1, [&] { PhaseForm->TabControl1->SetTabIndex(c.Deleted - 1); });
        PhaseForm->Delete1->Click();
      }
    }
    TDialogResponder dialogs;
    dialogs.OnRequest = [](const TDialogRequest& r) {
      return TDialogAnswer{r.Text == "Keep Changes?" ? mrYes : r.DefaultResult, "", true};
    };
    FormSample->Close();
    EXPECT_FALSE(FormSample->Visible());
    std::vector<std::pair<int, int>> typed;
    for (const THistogramNo h : Model->HistogramNumbers())
      for (const TPhaseNo p : Model->PhaseNumbers())
        if (std::abs(Model->FindSample(h, p)->U - 0.7f) < 1e-6f) typed.emplace_back(h.Value(), p.Value());
    if (c.H > 0) {
      EXPECT_EQ(typed, (std::vector<std::pair<int, int>>{{c.H, c.P}}));
      EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Keep Changes?"});
    } else {
      EXPECT_TRUE(typed.empty());
      ASSERT_EQ(dialogs.Count(), 2u) << ::testing::PrintToString(dialogs.Texts());
      const std::string said = dialogs.Last().Text;
      EXPECT_EQ(said.rfind("The values typed on the page of Histogram2, phase \"Rock-salt test phase (a = 5.64)\" "
                           "were not saved: ",
                           0),
                0u)
          << said;
      EXPECT_NE(
          said.find(std::string(c.Histogram ? "the histogram" : "the phase") + " was deleted while the page was open"),
          std::string::npos)
          << said;
    }
    for (TCustomForm* w : std::vector<TCustomForm*>{HistogramForm.Get(), PhaseForm.Get()}) w->Hide();
  }
  ModelChangedForTests = false;
}

// Without the space-group library the program says so once, naming it; the
// phases window still knows the table's groups (their classes tie the cell
// boxes) and takes a page with any symbol, which the engine judges.
TEST_F(ModelLifecycleTest, WithoutTheSpaceGroupLibraryTheProgramSaysSoOnceAndPhasesStillSave) {
  struct TRestore {
    ~TRestore() { UseSpaceGroupLibrary("spacegroup.dll"); }
  } restore;
  UseSpaceGroupLibrary("zvabsent_spacegroup.dll");
  TDialogResponder dialogs;
  Start();
  auto told = [&] {
    int n = 0;
    for (const std::string& text : dialogs.Texts()) n += text.find("libzvabsent_spacegroup.so") != std::string::npos;
    return n;
  };
  EXPECT_EQ(told(), 1) << ::testing::PrintToString(dialogs.Texts());
  Form->ProcessFile(Dir.File("two-phase.inp"));
  for (const char* symbol : {"", "P 21/N"}) {
    SCOPED_TRACE(symbol);
    Form->actPhases->Execute();
    ASSERT_TRUE(PhaseForm->Visible());
    if (*symbol == 0) {
      EXPECT_EQ(PhaseForm->SGLabel->Caption(), "Cubic");
      EXPECT_FALSE(PhaseForm->bEdit->Enabled());
      EXPECT_FALSE(PhaseForm->alphaEdit->Enabled());
    } else {
      PhaseForm->SpaceGroupEdit->SetText(symbol);
    }
    PhaseForm->PhaseTitleEdit->SetText("");
    guitest::TypeText(PhaseForm->PhaseTitleEdit, std::string("Saved ") + symbol);
    guitest::Click(PhaseForm->ButtonOK, 5, 5);
    EXPECT_FALSE(PhaseForm->Visible());
    EXPECT_EQ(Model->Phase(TPhaseNo(1))->Title, std::string("Saved ") + symbol);
    EXPECT_FALSE(dialogs.Saw("Please enter a valid space group"));
  }
  EXPECT_EQ(Model->Phase(TPhaseNo(1))->SpaceGroup, "P 21/N");
  EXPECT_EQ(told(), 1);
  ModelChangedForTests = false;
}

// While a refinement of the model is open (started and stepped, not
// finished), no window changes the model: Finish would bring back the model
// the run started from over the change. Each edit is refused with a message
// that says so and taken back in its window, which stays open showing the
// model again; Finish with Update writes the refined model whole, both
// phases in it; after Finish the same edits go through.
TEST_F(ModelLifecycleTest, AModelEditWhileARunIsOpenIsRefusedAndFinishBringsNothingBack) {
  Start();
  TempRefine = true;
  AssignDatafile = true;
  struct TRestore {
    ~TRestore() { AssignDatafile = false; }
  } restore;
  const std::string two = Dir.File("two-phase.inp");
  Form->ProcessFile(two);
  ASSERT_EQ(Model->PhaseCount(), 2);
  const int atoms = Model->Phase(TPhaseNo(1))->AtomCount();
  const std::string title = Model->Title;
  const float u = Model->FindSample(THistogramNo(1), TPhaseNo(1))->U;
  Form->actRefine->Execute();
  guitest::Click(RefineForm->ButtonStart, 5, 5);
  RefineForm->SpinEditStep->SetValue(1);
  guitest::Click(RefineForm->ButtonStep, 5, 5);
  ASSERT_EQ(Refinement->CycleCount(), 1);
  ASSERT_TRUE(RefineForm->CheckBoxAutoUpdate->Checked());

  auto atomMenu = [](const std::string& caption) {
    for (int i = 0; i < PhaseForm->PopupMenu1->Items()->Count(); ++i)
      if (PhaseForm->PopupMenu1->Items()->Items(i)->Caption() == caption)
        return PhaseForm->PopupMenu1->Items()->Items(i);
    return static_cast<TTBCustomItem*>(nullptr);
  };
  auto retype = [](TEdit* edit, const std::string& text) {
    edit->SetText("");
    guitest::TypeText(edit, text);
  };
  const struct {
    const char* What;
    std::function<void()> Edit;
    std::function<bool()> Changed;
    TCustomForm* Kept;  // the window left open, showing the model again, if any
  } edits[] = {
      {"Phases: phase 2 deleted",
       [&] {
         Form->actPhases->Execute();
         SelectTab(PhaseForm->TabControl1, [] { PhaseForm->TabControl1->SetTabIndex(1); });
         PhaseForm->Delete1->Click();
       },
       [&] { return Model->PhaseCount() != 2; }, nullptr},
      {"Phases: an atom deleted, then OK",
       [&] {
         SelectTab(PhaseForm->TabControl1, [] { PhaseForm->TabControl1->SetTabIndex(0); });
         const TDeletesLetGo letGo;
         atomMenu("Delete Atom")->Click();
         guitest::Click(PhaseForm->ButtonOK, 5, 5);
       },
       [&] { return Model->Phase(TPhaseNo(1))->AtomCount() != atoms; }, PhaseForm.Get()},
      {"Histograms: New",
       [&] {
         Form->actHistograms->Execute();
         HistogramForm->NewHistogram1->Click();
       },
       [&] { return Model->HistogramCount() != 1; }, nullptr},
      {"Sample: U typed, then OK",
       [&] {
         Form->actSample->Execute();
         retype(FormSample->UEdit, "0.7");
         guitest::Click(FormSample->Button1, 5, 5);
       },
       [&] { return Model->FindSample(THistogramNo(1), TPhaseNo(1))->U != u; }, FormSample.Get()},
      {"General: a title typed, then OK",
       [&] {
         Form->actGeneral->Execute();
         retype(GeneralForm->TitleEdit, "Typed during the run");
         guitest::Click(GeneralForm->Button1, 5, 5);
       },
       [&] { return Model->Title != title; }, GeneralForm.Get()},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.What);
    TDialogResponder dialogs;
    e.Edit();
    EXPECT_FALSE(e.Changed());
    EXPECT_TRUE(dialogs.Saw("The model was not changed: a refinement of it is open"))
        << ::testing::PrintToString(dialogs.Texts());
    if (e.Kept) {
      EXPECT_TRUE(e.Kept->Visible());
    }
  }
  // The windows keep what was typed (once the page was reloaded from the
  // model and the typing lost), for the user to make the change once the
  // run is over, as the message says.
  EXPECT_EQ(FormSample->UEdit->Text(), "0.7");
  EXPECT_TRUE(FormSample->Dirty());
  EXPECT_EQ(PhaseForm->GridRowCount(), atoms) << "the atom deleted stays deleted in the window";
  EXPECT_TRUE(PhaseForm->Dirty());
  EXPECT_EQ(GeneralForm->TitleEdit->Text(), "Typed during the run");
  for (TCustomForm* w :
       std::vector<TCustomForm*>{PhaseForm.Get(), HistogramForm.Get(), FormSample.Get(), GeneralForm.Get()})
    w->Hide();

  TDialogResponder dialogs;
  guitest::Click(RefineForm->ButtonFinish, 5, 5);
  EXPECT_EQ(Model->PhaseCount(), 2);
  TRietveld written;
  ASSERT_TRUE(written.ReadInputFile(two));
  EXPECT_EQ(written.PhaseCount(), 2);
  EXPECT_EQ(written.Phase(TPhaseNo(1))->AtomCount(), atoms);
  // The run is over: the model is the user's to change again.
  Form->actPhases->Execute();
  SelectTab(PhaseForm->TabControl1, [] { PhaseForm->TabControl1->SetTabIndex(1); });
  dialogs.Answer(mrYes);  // to "Are you sure you want to delete phase 2 ...?"
  PhaseForm->Delete1->Click();
  EXPECT_EQ(Model->PhaseCount(), 1);
  EXPECT_FALSE(dialogs.Saw("a refinement of it is open"));
  PhaseForm->Hide();
  RefineForm->Close();
  ModelChangedForTests = false;
}

}  // namespace
