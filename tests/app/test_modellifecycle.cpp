// The model's lifecycle as the windows see it: a model closed or read anew
// while windows show it, by the main window's commands or by a macro.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/main/aboutbox.h"
#include "app/editors/constraintswindow.h"
#include "app/text/macroplot.h"
#include "app/editors/newinputwizard.h"
#include "app/editors/periodictable.h"
#include "app/main/preferences.h"
#include "app/refine/scalesdialog.h"
#include "app/editors/xyztransform.h"
#include "app/editors/generalwindow.h"
#include "app/editors/gridcells.h"
#include "app/editors/histogramwindow.h"
#include "app/text/macrowindow.h"
#include "app/main/mainlink.h"
#include "app/editors/parameterswindow.h"
#include "app/refine/patternplot.h"
#include "app/editors/peakwidthwindow.h"
#include "app/editors/phaseswindow.h"
#include "app/analysis/rdfwindow.h"
#include "app/refine/refinewindow.h"
#include "app/editors/samplewindow.h"
#include "app/text/texteditor.h"
#include "app/refine/watchwindow.h"
#include "atomgridinput.h"
#include "grid/plusgrid.h"
#include "mainwindowtest.h"
#include "programtest.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "model/plotdata.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "support/gui/queuedinput.h"
#include "toolbar/items.h"
#include "toolbar/menu_loop.h"
#include "toolbar/toolbar.h"
#include "toolbar/views.h"

using namespace mainwindowtest;

namespace {

class ModelLifecycleTest : public StartedProgramTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (const char* name : {"xray-cw.inp", "xray-cw.dat", "two-phase.inp", "two-phase.dat", "corundum.inp",
                             "corundum.dat"})
      ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
  }

  // Runs a macro as the main window's user menu runs one.
  void RunMacro(const std::string& text) { Form->SBasicMacro()->RunScript(Dir.Write("macro.rib", text)); }
  std::string Base(const std::string& name) const { return Dir.File(name); }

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
    for (TAction* a : {Form->actGeneral, Form->actPhases, Form->actHistograms, Form->actSample,
                       Form->actConstraints, Form->actparameters, Form->actViewRDF})
      a->Execute();
    FormSample->Button4Click(nullptr);
    FormWatch->Show();
    ModelChanged = false;
    std::vector<TCustomForm*> shown = {HistogramForm,  FormSample, PhaseForm, GeneralForm,      ConstraintForm,
                                       FormParameters, FormPeak,   FormRDF,   RefinePlotWindow, FormWatch};
    for (TCustomForm* w : shown) EXPECT_TRUE(w->Visible()) << w->Name();

    way.Do();
    ASSERT_EQ(Model == nullptr, way.Closes);
    for (TCustomForm* w : shown) EXPECT_FALSE(w->Visible()) << w->Name();
    for (TCustomForm* w : shown) DriveControls(w);
    guitest::ProcessEvents();
    if (way.Closes) EXPECT_FALSE(ModelChanged) << dialogs.Texts().size();
    for (TCustomForm* w : shown) w->Hide();
  }
}

// A macro that reads another model makes it the one the main window names,
// saves and asks about: Save no longer writes it over the file the window
// held before. The macro's plot of a run goes on naming the model the run
// started on when the model is read anew meanwhile.
TEST_F(ModelLifecycleTest, TheMainWindowFollowsTheModelAMacroReads) {
  Start();
  TDialogResponder dialogs;
  const std::string xray = Dir.File("xray-cw.inp"), corundum = Dir.File("corundum.inp");
  const std::string xrayBytes = TTempDir::Read(xray);
  Form->ProcessFile(xray);
  ModelChanged = true;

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
  RunMacro("R = OPENRIETVELD(\"" + Base("two-phase") + "\")\nR = STARTRIETVELD()\nR = STEPRIETVELD(1)\n"
           "R = ENDRIETVELD()\nR = UPDATE()\nR = OPENRIETVELD(\"" + Base("xray-cw") + "\")\nR = PLOTRIETVELD(1)\n");
  EXPECT_EQ(InputFileName, xray);
  EXPECT_FALSE(ModelChanged);
  ASSERT_NE(RefinePlotData, nullptr);
  EXPECT_EQ(RefinePlotData->Title(), "Synthetic two-phase X-ray model with constraints");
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
        {"File > Open", [&] {
           commonDialogs.Do([&](TCommonDialog*) {
             Form->OpenDialog1->FileName = two;
             return true;
           });
           Form->actopen->Execute();
         }},
        {"a recent file", [&] { Form->TBMRUList1Click(nullptr, two); }},
        {"a file by its kind", [&] { Form->ProcessFile(two); }},
        {"the refinement window's Input button", [&] {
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
  ModelChanged = true;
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
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1f\xf3\xffa", 33);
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

// The toolbar's button of a command, clicked as the mouse clicks it.
void ClickToolbarButton(TTBToolbar* bar, TBasicAction* action) {
  for (int i = 0; i < bar->Items()->Count(); ++i) {
    TTBCustomItem* item = bar->Items()->Items(i);
    if (item->Action() != action) continue;
    TTBItemViewer* v = bar->View()->Find(item);
    ASSERT_NE(v, nullptr);
    // Queued: a pressed button runs its own loop until the release.
    guitest::PostClick(bar, v->BoundsRect.Left + 4, v->BoundsRect.Top + 4);
    guitest::ProcessEvents();
    return;
  }
  FAIL() << "no button for " << action->Name();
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
         ModelChanged = true;
         TDialogResponder question;
         question.OnRequest = [&](const TDialogRequest&) {
           behind();
           return TDialogAnswer{mrCancel, "", true};
         };
         Form->actClose->Execute();
         EXPECT_TRUE(question.Saw("Save Input File?"));
         ModelChanged = false;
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
    if (way.Written) EXPECT_NE(TTempDir::Read(Dir.File(way.Written)).find(title), std::string::npos) << way.Written;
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
      EXPECT_TRUE(dialogs.Saw("The model was closed or replaced while the dialog was open: " + target +
                              " was not written."))
          << ::testing::PrintToString(dialogs.Texts());
    }
  }
}

// Every edit a user makes in a model window marks the model changed, so that
// File > Open, Close and Exit ask "Save Input File?" before the window's
// edits go with the model: each box, tick, list, spin button and grid cell
// of the general, phases, histograms and sample windows (the parameters
// window only shows, and the constraints window stores each change at once),
// and the atom commands of the phases window's grid.
TEST_F(ModelLifecycleTest, EveryEditInAModelWindowMarksTheModelChanged) {
  Start();
  TDialogResponder dialogs;
  guitest::TModalResponder modals;
  Form->ProcessFile(Dir.File("two-phase.inp"));
  for (TAction* a : {Form->actGeneral, Form->actPhases, Form->actHistograms, Form->actSample}) a->Execute();
  int tried = 0;
  for (TCustomForm* window : std::vector<TCustomForm*>{GeneralForm, PhaseForm, HistogramForm, FormSample}) {
    ASSERT_TRUE(window->Visible()) << window->Name();
    std::vector<TControl*> controls;
    for (int i = 0; i < window->ComponentCount(); ++i)
      if (auto* c = dynamic_cast<TControl*>(window->Components(i))) controls.push_back(c);
    for (TControl* c : controls) {
      // What a user cannot reach is no edit of theirs.
      if (!c->Visible() || !c->Enabled() || c->Name() == "AtomGrid") continue;
      ModelChanged = false;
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
      EXPECT_TRUE(ModelChanged) << window->Name() << " " << c->ClassName() << " " << c->Name();
    }
  }
  EXPECT_GT(tried, 100);

  // The phases window's atom grid: a value typed into a cell, a vary box,
  // and the commands of its menu.
  ModelChanged = false;
  atomgridinput::TypeIntoCell(PhaseForm, 4, 1, "0.25");
  EXPECT_TRUE(ModelChanged) << "a typed coordinate";
  ModelChanged = false;
  atomgridinput::ClickBox(PhaseForm, 5, 1);
  EXPECT_TRUE(ModelChanged) << "a vary box";
  for (const char* command : {"Paste", "Add Atom", "Delete Atom", "Set atom occupancy to full",
                              "Set all atoms to full occupancies"}) {
    TTBCustomItem* item = nullptr;
    for (int i = 0; i < PhaseForm->PopupMenu1->Items()->Count(); ++i)
      if (PhaseForm->PopupMenu1->Items()->Items(i)->Caption() == command) item = PhaseForm->PopupMenu1->Items()->Items(i);
    ASSERT_NE(item, nullptr) << command;
    ModelChanged = false;
    item->Click();
    EXPECT_TRUE(ModelChanged) << command;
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
  ModelChanged = false;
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

// A model with changes nobody saved is replaced by a macro's OPENRIETVELD or
// REFINEFILE, the refinement window's Input button or the editor's Open only
// after the question File > Open asks: Cancel keeps it (a macro is told
// 499), No drops the changes, Yes saves them first.
TEST_F(ModelLifecycleTest, AChangedModelIsReplacedOnlyAfterTheQuestion) {
  Start();
  guitest::TCommonDialogResponder files;
  const std::string xray = Dir.File("xray-cw.inp"), two = Dir.File("two-phase.inp");
  const std::string xrayBytes = TTempDir::Read(xray);
  const std::string edited = "PbSO4 edited in the general window";
  auto pickTwo = [&] {
    files.Do([&](TCommonDialog* d) {
      dynamic_cast<TOpenDialog*>(d)->FileName = two;
      return true;
    });
  };
  struct TWay {
    const char* Name;
    std::function<void()> Replace;
    bool Macro;
  };
  const TWay ways[] = {
      {"OPENRIETVELD", [&] { RunMacro("R = OPENRIETVELD(\"" + Base("two-phase") + "\")\n"); }, true},
      {"REFINEFILE", [&] { RunMacro("R = REFINEFILE(\"" + two + "\")\n"); }, true},
      {"the refinement window's Input button",
       [&] {
         pickTwo();
         RefineForm->ButtonInputClick(nullptr);
       },
       false},
      {"the editor's Open",
       [&] {
         Form->actManualEdit->Execute();
         pickTwo();
         Form->ManualEditWindow->actOpen->Execute();
         Form->ManualEditWindow->Close();
       },
       false},
  };
  for (const TWay& way : ways) {
    for (const int answer : {mrCancel, mrNo, mrYes}) {
      SCOPED_TRACE(std::string(way.Name) + (answer == mrCancel ? " Cancel" : answer == mrNo ? " No" : " Yes"));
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
        if (way.Macro) EXPECT_EQ(ScriptErrorCode, 499);
      } else {
        // REFINEFILE names the model without its extension.
        EXPECT_EQ(ChangeFileExt(InputFileName, ""), ChangeFileExt(two, ""));
        EXPECT_NE(Model->Title, edited);
        EXPECT_FALSE(ModelChanged);
      }
      EXPECT_EQ(TTempDir::Read(xray).find(edited) != std::string::npos, answer == mrYes);
      if (answer != mrYes) EXPECT_EQ(TTempDir::Read(xray), xrayBytes);
      ModelChanged = false;
    }
  }

  // Nobody to ask (an unattended run: dialogs go to standard error): a
  // script never drops the changes. The model stays and the script is told.
  TDialogResponder quiet;
  ASSERT_TRUE(CopyFile(Examples() + "xray-cw.inp", xray, false));
  Form->ProcessFile(xray);
  Model->Title = edited;
  ModelChanged = true;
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
  ModelChanged = false;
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
  ASSERT_FALSE(ModelChanged);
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
  const std::string said = raw + " is not read as a data file: the refinement reads .dat, .gs, .xy and .cpi files, "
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

}  // namespace
