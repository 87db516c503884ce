// The program as its main block starts it, with the windows of its start-up
// list and nothing a test puts in between, driven through its menus and
// buttons from inside its message loop: open a model, refine it in the
// refinement window to its Finish, save it, open a recent file from the
// refinement window's drop-down, import an experiment file and refine it to
// its Finish.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>

#include "app/mainwindow.h"
#include "app/popupmenus.h"
#include "app/refinewindow.h"
#include "chart/extra/extraregister.h"
#include "model/global.h"
#include "model/refine.h"
#include "model/rietclass.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/queuedcall.h"
#include "platform/ui/spinedit.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "toolbar/tbitem.h"
#include "toolbar/tbpopupmenu.h"
#include "toolbar/tbtoolbar.h"

namespace {

std::string Source() {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/";
}

// The item of the main window's menu bar at the path of captions.
TTBCustomItem* MenuItem(std::initializer_list<const char*> path) {
  TTBCustomItem* at = FormZelvora->TBToolbarMenu->Items();
  for (const char* caption : path) {
    TTBCustomItem* found = nullptr;
    for (int i = 0; i < at->Count() && !found; ++i)
      if (at->Items(i)->Caption() == caption) found = at->Items(i);
    if (!found) return nullptr;
    at = found;
  }
  return at;
}

bool ClickMenu(std::initializer_list<const char*> path) {
  TTBCustomItem* item = MenuItem(path);
  if (!item || !item->Enabled()) return false;
  item->Click();
  return true;
}

// The next file dialog picks the file.
void Pick(guitest::TCommonDialogResponder& files, const std::string& file) {
  files.Do([file](TCommonDialog* d) {
    if (auto* open = dynamic_cast<TOpenDialog*>(d)) open->FileName = file;
    return true;
  });
}

void StartStepFinish() {
  guitest::Click(RefineForm->ButtonStart, 5, 5);
  ASSERT_NE(Refinement, nullptr);
  ASSERT_EQ(Refinement->State(), 2);
  RefineForm->SpinEditStep->SetValue(1);
  guitest::Click(RefineForm->ButtonStep, 5, 5);
  EXPECT_EQ(RefineForm->LabelCycle->Caption(), "1");
  ASSERT_TRUE(RefineForm->CheckBoxAutoUpdate->Checked());
  guitest::Click(RefineForm->ButtonFinish, 5, 5);
  EXPECT_EQ(Refinement->State(), 1);
}

struct TFiles {
  std::string Input, Second, Data, Exp, ExpText;
};

void Drive(const TFiles& f) {
  TDialogResponder dialogs;
  guitest::TCommonDialogResponder files;
  ASSERT_NE(FormZelvora, nullptr);
  ASSERT_NE(RefineForm, nullptr);

  // File > Open, Rietveld > Refine, Start, Step, Finish, File > Save.
  Pick(files, f.Input);
  ASSERT_TRUE(ClickMenu({"&File", "&Open"}));
  ASSERT_EQ(InputFileName, f.Input);
  ASSERT_TRUE(ClickMenu({"&Rietveld", "&Refine"}));
  ASSERT_TRUE(RefineForm->Visible());
  EXPECT_EQ(RefineForm->EditInput->Text(), f.Input);
  StartStepFinish();
  EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
  Model->Title = "Saved from the menu";
  ASSERT_TRUE(ClickMenu({"&File", "&Save"}));
  EXPECT_NE(TTempDir::Read(f.Input).find("Saved from the menu"), std::string::npos);

  // Another model opened, then the first picked from the refinement
  // window's Open drop-down.
  Pick(files, f.Second);
  ASSERT_TRUE(ClickMenu({"&File", "&Open"}));
  ASSERT_EQ(RefineForm->EditInput->Text(), f.Second);
  FirePopupEvent(RefineForm->RecentMenu);
  TTBCustomItem* recent = nullptr;
  for (int i = 0; i < PopupItemCount(RefineForm->RecentMenu); ++i)
    if (RefineForm->RecentMenu->Items()->Items(i)->Caption() == f.Input) recent = RefineForm->RecentMenu->Items()->Items(i);
  ASSERT_NE(recent, nullptr);
  recent->Click();
  EXPECT_EQ(InputFileName, f.Input);
  EXPECT_EQ(RefineForm->EditInput->Text(), f.Input);
  RefineForm->Close();

  // File > Import > GSAS exp file, Refine, the data file picked, Start,
  // Step, Finish: the refined model goes to an input file of its own.
  Pick(files, f.Exp);
  ASSERT_TRUE(ClickMenu({"&File", "Import", "GSAS exp file"}));
  ASSERT_EQ(InputFileName, f.Exp);
  ASSERT_TRUE(ClickMenu({"&Rietveld", "&Refine"}));
  Pick(files, f.Data);
  guitest::Click(RefineForm->ButtonData, 5, 5);
  ASSERT_EQ(DataFileName, f.Data);
  StartStepFinish();
  EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
  EXPECT_EQ(TTempDir::Read(f.Exp), f.ExpText);
  EXPECT_EQ(InputFileName, ChangeFileExt(f.Exp, ".inp"));
  EXPECT_TRUE(FileExists(ChangeFileExt(f.Exp, ".inp")));
  RefineForm->Close();
  ModelChanged = false;
}

TEST(ProgramWiring, MenusDriveRefinementsOfAnOpenedAndAnImportedModel) {
  TTempDir dir;
  TFiles f;
  f.Input = dir.File("xray-cw.inp");
  f.Second = dir.File("second.inp");
  f.Data = dir.File("xray-cw.dat");
  f.Exp = dir.File("cubic.exp");
  ASSERT_TRUE(CopyFile(Source() + "examples/xray-cw.inp", f.Input, false));
  ASSERT_TRUE(CopyFile(Source() + "examples/xray-cw.inp", f.Second, false));
  ASSERT_TRUE(CopyFile(Source() + "examples/xray-cw.dat", f.Data, false));
  ASSERT_TRUE(CopyFile(Source() + "tests/app/program/cubic.exp", f.Exp, false));
  f.ExpText = TTempDir::Read(f.Exp);

  bool driven = false;
  QueueCall([&] {
    driven = true;
    Drive(f);
    // The program ends as its user ends it.
    if (FormZelvora) FormZelvora->Close();
  });
  // As the program's main block does it.
  RegisterExtraSeriesTypes();
  RegisterExtraToolTypes();
  char name[] = "zelvora";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(RunZelvora(1, argv), 0);
  UnregisterExtraToolTypes();
  UnregisterExtraSeriesTypes();
  EXPECT_TRUE(driven);
}

}  // namespace
