// OK in a model window without a change changes nothing: the file the model
// is saved to afterwards is byte for byte the one saved before, and closing
// the model asks nothing. Every window of the Model menu, opened through the
// main window as the user opens it, on every example model, on a model
// File > New made, and on a model whose flags, lists and cycles hold values
// the windows cannot show as they are (a listing flag of 4, a file kind
// beyond the list, cycles beyond the spin's range).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/editors/newinputwizard.h"
#include "model/rietclass.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "programtest.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "toolbar/items.h"

using namespace mainwindowtest;

namespace {

class OkWithoutChangeTest : public StartedProgramTest {
protected:
  // The model File > New makes from the wizard's first choices, saved.
  void MadeByFileNew() {
    TDialogResponder quiet;
    guitest::TModalResponder modal;
    modal.Do([](TCustomForm* f) {
      guitest::Click(static_cast<TFormNewInput*>(f)->ButtonOK, 5, 5);
      return f->ModalResult();
    });
    guitest::TCommonDialogScope files([this](TCommonDialog* d) {
      dynamic_cast<TSaveDialog*>(d)->FileName = Dir.File("new.inp");
      return true;
    });
    DeleteFile(Dir.File("new.inp"));
    Form->actNew->Execute();
    ASSERT_TRUE(Model && Model->Loaded);
    ASSERT_EQ(InputFileName, Dir.File("new.inp"));
  }
  // The example with values beyond what the windows show: every flag of the
  // general window's boxes 2 or more, the file kinds and the strategy beyond
  // their lists, the cycles beyond the spin's range.
  void BeyondTheWindows() {
    TDialogResponder quiet;
    ASSERT_TRUE(CopyFile(Examples() + "xray-cw.dat", Dir.File("beyond.dat"), false));
    TRietveld m;
    ASSERT_TRUE(m.ReadInputFile(Examples() + "xray-cw.inp"));
    int value = 2;
    for (int* flag : {&m.IOT, &m.IPL, &m.MAT, &m.LST1, &m.LST2, &m.LST3, &m.IPL1, &m.Sync, &m.SeparateData,
                      &m.RecycleLeBail, &m.IPREF, &m.PrintU})
      *flag = value++ % 8 + 2;
    m.PlotFile = 7;
    m.FourierFile = 8;
    m.Strategy = 5;
    m.Cycles = 250;
    ASSERT_TRUE(m.WriteInputFile(Dir.File("beyond.inp")));
    Form->ProcessFile(Dir.File("beyond.inp"));
    ASSERT_TRUE(Model && Model->Loaded);
    ASSERT_EQ(Model->LST2, 8) << "the file keeps what the window cannot show";
  }
  void OpenFresh(const std::string& name) {
    if (name == "File > New") return MadeByFileNew();
    if (name == "beyond.inp") return BeyondTheWindows();
    // The model with its data file, whichever it has.
    for (const std::string& file : {name, ChangeFileExt(name, ".dat"), ChangeFileExt(name, ".gs")}) {
      if (FileExists(Examples() + file)) {
        ASSERT_TRUE(CopyFile(Examples() + file, Dir.File(file), false)) << file;
      }
    }
    TDialogResponder quiet;
    Form->ProcessFile(Dir.File(name));
    ASSERT_TRUE(Model && Model->Loaded);
    ASSERT_FALSE(ModelChanged);
  }
  // The model written to its file; what the file then holds.
  std::string Saved() {
    TDialogResponder quiet;
    Form->actSave->Execute();
    return TTempDir::Read(InputFileName);
  }
  // Opens the window of the menu item; the window that came.
  // The window the command showed: one of the application's that was not
  // shown before, made by the command or there already.
  static TCustomForm* OpenWindow(TTBCustomItem* Item) {
    std::set<TCustomForm*> shown;
    for (int c = 0; c < Application->ComponentCount(); ++c)
      if (auto* f = dynamic_cast<TCustomForm*>(Application->Components(c)); f && f->Visible()) shown.insert(f);
    Item->Click();
    for (int c = 0; c < Application->ComponentCount(); ++c)
      if (auto* f = dynamic_cast<TCustomForm*>(Application->Components(c)); f && f->Visible() && !shown.count(f))
        return f;
    return nullptr;
  }
  // The window's OK as the user sees it; its Cancel where it has none (a window that only shows).
  static TButton* OkOf(TCustomForm* Window) {
    TButton* cancel = nullptr;
    for (int c = 0; c < Window->ComponentCount(); ++c) {
      auto* b = dynamic_cast<TButton*>(Window->Components(c));
      if (!b || !b->Visible() || !b->Enabled()) continue;
      if (b->Caption() == "OK") return b;
      if (b->Caption() == "Cancel") cancel = b;
    }
    return cancel;
  }
  void Settle() {
    TDialogResponder quiet;
    for (int c = 0; c < Application->ComponentCount(); ++c)
      if (auto* f = dynamic_cast<TCustomForm*>(Application->Components(c)); f && f != Form.get() && f->Visible())
        f->Hide();
  }

  TTempDir Dir;
};

TEST_F(OkWithoutChangeTest, OkWithoutAChangeLeavesTheFileAsItWasAndClosingAsksNothing) {
  Start();
  AssignDatafile = true;
  TTBCustomItem* menu = MenuItem(Form->TBToolbarMenu, {"&Model"});
  ASSERT_NE(menu, nullptr);
  int windows = 0;
  for (const char* model : {"xray-cw.inp", "two-phase.inp", "tof.inp", "corundum.inp", "File > New", "beyond.inp"}) {
    for (int i = 0; i < menu->Count(); ++i) {
      TTBCustomItem* item = menu->Items(i);
      if (!item->Action()) continue;
      SCOPED_TRACE(std::string(model) + ", Model > " + item->Caption());
      // Once for the file, once for the question closing the model would ask.
      for (const bool close : {false, true}) {
        OpenFresh(model);
        const std::string before = Saved();
        TCustomForm* window = OpenWindow(item);
        ASSERT_NE(window, nullptr) << "the command showed no window";
        TButton* ok = OkOf(window);
        ASSERT_NE(ok, nullptr);
        {
          TDialogResponder dialogs;
          guitest::Click(ok, 5, 5);
          EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
        }
        EXPECT_FALSE(ModelChanged);
        if (close) {
          Settle();
          TDialogResponder dialogs;
          Form->actClose->Execute();
          EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
          EXPECT_EQ(Model, nullptr);
        } else {
          EXPECT_EQ(Saved(), before);
          ++windows;
        }
        Settle();
      }
    }
  }
  // General, Phases, Histograms, Sample, Parameters and Constraints on each model.
  EXPECT_EQ(windows, 6 * 6);
}

}  // namespace
