// Every command of the main window's menus and toolbars answers when it is
// chosen with no model: it does its work (a window, a dialog), it is off, or
// it says why it cannot act. None does nothing without a word.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/main/mainwindow.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/application/forms.h"
#include "programtest.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "toolbar/items.h"
#include "toolbar/toolbar.h"

using namespace mainwindowtest;

namespace {

class CommandAnswersTest : public StartedProgramTest {};

// The commands an item of the bar, or of its menus, runs.
void CollectActions(TTBCustomItem* item, std::set<TBasicAction*>& into) {
  for (int i = 0; i < item->Count(); ++i) {
    TTBCustomItem* child = item->Items(i);
    if (child->Action()) into.insert(child->Action());
    CollectActions(child, into);
  }
}

std::set<TCustomForm*> ShownForms() {
  std::set<TCustomForm*> shown;
  for (int i = 0; Screen && i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->Visible()) shown.insert(Screen->Forms(i));
  return shown;
}

// After File > Close: what each command does. "said" is a message, "asked" a
// modal window or a file, print or printer dialog, "shown" a window that
// comes up, "ticked" a toggle, "off" a command that cannot be chosen,
// "hidden" one that is on no menu the user sees. The
// edit commands act on the control last used in another window: their
// shortcuts reach them from every window, so with nothing to act on they
// stay quiet (and are not in this table); Exit ends the program.
TEST_F(CommandAnswersTest, WithoutAModelEveryCommandActsIsOffOrSaysWhy) {
  Start();
  TTempDir dir;
  const std::string input = dir.File("xray-cw.inp");
  for (const char* name : {"xray-cw.inp", "xray-cw.dat"})
    ASSERT_TRUE(CopyFile(Examples() + name, dir.File(name), false)) << name;
  {
    TDialogResponder quiet;
    Form->ProcessFile(input);
    ASSERT_TRUE(Model && Model->Loaded);
    Form->actClose->Execute();
    ASSERT_EQ(Model, nullptr);
  }
  const std::map<std::string, std::string> expected = {
      {"actNew", "asked"},         {"actopen", "asked"},       {"actSave", "off"},          {"actSaveAS", "off"},
      {"actClose", "off"},         {"actImportGSAS", "asked"}, {"actImportDWBS", "asked"},  {"actImportFULL", "asked"},
      {"actExportShelx", "said"},  {"actExportSir", "said"},   {"actPreferences", "asked"}, {"actPrint", "said"},
      {"actPrintPreview", "said"}, {"actPageSetup", "asked"},  {"actGeneral", "off"},       {"actPhases", "off"},
      {"actHistograms", "off"},    {"actSample", "off"},       {"actConstraints", "off"},   {"actparameters", "off"},
      {"actRefine", "shown"},      {"actManualEdit", "shown"}, {"actBasic", "shown"},       {"actQuickStart", "asked"},
      {"actViewInput", "off"},     {"actViewOutput", "off"},   {"actViewBVS", "off"},       {"actViewDist", "off"},
      {"actViewFourier", "off"},   {"actViewRDF", "said"},     {"HelpContents1", "hidden"}, {"actShowHints", "ticked"},
      {"actUpdate", "asked"},      {"actAbout", "asked"},
  };
  const std::set<std::string> quiet = {"actExit", "EditUndo1", "EditRedo1", "EditCut1", "EditCopy1", "EditPaste1"};
  std::set<TBasicAction*> actions;
  for (TTBToolbar* bar : {Form->TBToolbarMenu, Form->TBToolbarMain, Form->TBToolbarRietveld})
    CollectActions(bar->Items(), actions);
  std::set<std::string> seen;
  for (TBasicAction* a : actions) {
    const std::string name = a->Name();
    seen.insert(name);
    if (quiet.count(name)) continue;
    SCOPED_TRACE(name);
    auto* action = dynamic_cast<TAction*>(a);
    ASSERT_NE(action, nullptr);
    const auto want = expected.find(name);
    ASSERT_NE(want, expected.end()) << "a command this table does not know";
    Form->UpdateForm();
    std::string got;
    if (!action->Visible()) {
      got = "hidden";
    } else if (!action->Enabled()) {
      got = "off";
    } else {
      const std::set<TCustomForm*> before = ShownForms();
      const bool ticked = action->Checked();
      TDialogResponder messages;
      guitest::TModalResponder modal;
      guitest::TCommonDialogResponder files;
      action->Execute();
      guitest::ProcessEvents();
      std::set<TCustomForm*> after = ShownForms();
      for (TCustomForm* f : before) after.erase(f);
      if (messages.Count() > 0) got = "said";
      else if (modal.Count() > 0 || files.Count() > 0) got = "asked";
      else if (!after.empty()) got = "shown";
      else if (action->Checked() != ticked) got = "ticked";
      else got = "nothing";
      // Back to where the next command starts from.
      for (TCustomForm* f : after) f->Close();
      if (action->Checked() != ticked) action->Execute();
      RunMode = rmIdle;
      guitest::ProcessEvents();
    }
    EXPECT_EQ(got, want->second);
    // (The refinement window makes an empty model to show; none is read.)
    EXPECT_TRUE(!Model || !Model->Loaded);
  }
  for (const auto& [name, outcome] : expected) EXPECT_TRUE(seen.count(name)) << name << " is on no menu or toolbar";
}

}  // namespace
