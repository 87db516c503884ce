// The program's windows under test as the main block makes them: the main
// window and every window of the start-up list, freed afterwards as the
// application frees them; and File > New driven as a user drives it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/analysis/rdfwindow.h"
#include "app/editors/constraintswindow.h"
#include "app/editors/generalwindow.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/newinputwizard.h"
#include "app/editors/parameterswindow.h"
#include "app/editors/peakwidthwindow.h"
#include "app/editors/periodictable.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/samplewindow.h"
#include "app/editors/xyztransform.h"
#include "app/main/aboutbox.h"
#include "app/main/preferences.h"
#include "app/refine/refinewindow.h"
#include "app/refine/scalesdialog.h"
#include "app/refine/watchwindow.h"
#include "app/text/macroplot.h"
#include "app/text/macrowindow.h"
#include "mainwindowtest.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/gui/queuedinput.h"
#include "toolbar/toolbar.h"
#include "toolbar/views.h"

namespace mainwindowtest {

// Runs the action from the event loop as soon as the condition holds there
// (tried each time queued calls run, a bounded number of times).
inline void WhenThen(std::function<bool()> condition, std::function<void()> action, int tries = 100000) {
  QueueCall([=] {
    if (condition()) action();
    else if (tries > 0) WhenThen(condition, action, tries - 1);
  });
}

class StartedProgramTest : public MainWindowTest {
protected:
  void TearDown() override {
    if (Started) {
      if (Form && !Closed) Close();
      // The start-up windows the program made, freed as the application frees them.
      // None is made any more for the tests after this one.
      TStartUpWindows::Close();
      TStartUpWindows::FreeAll();
    }
    MainWindowTest::TearDown();
  }
  // The main window and the windows of the start-up list, as the program
  // makes them.
  void Start() {
    Create();
    // The main window is the application's main form, as in the program:
    // otherwise the first start-up window would be, and closing it would end
    // the application for every test after this one.
    Application->SetMainForm(Form.get());
    CreateStartUpWindows();
    Started = true;
    // Its first showing sets up the macro interpreter.
    TDialogResponder quiet;
    Form->Show();
  }
  bool Started = false;
};

// The toolbar's button of a command, clicked as the mouse clicks it.
inline void ClickToolbarButton(TTBToolbar* bar, TBasicAction* action) {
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

// The item of a menu bar at the path of captions; nil when there is none.
inline TTBCustomItem* MenuItem(TTBToolbar* bar, const std::vector<std::string>& path) {
  TTBCustomItem* at = bar->Items();
  for (const std::string& caption : path) {
    TTBCustomItem* found = nullptr;
    for (int i = 0; i < at->Count() && !found; ++i)
      if (at->Items(i)->Caption() == caption) found = at->Items(i);
    if (!found) return nullptr;
    at = found;
  }
  return at;
}

// File > New: the wizard's OK, then Save As names the file. The number of
// save dialogs shown.
inline int NewModelSavedAs(TFormZelvora& form, const std::string& file) {
  guitest::TModalResponder modal;
  modal.Do([](TCustomForm* f) {
    guitest::Click(static_cast<TFormNewInput*>(f)->ButtonOK, 5, 5);
    return f->ModalResult();
  });
  guitest::TCommonDialogResponder files;
  files.Do([&](TCommonDialog* d) {
    dynamic_cast<TSaveDialog*>(d)->FileName = file;
    return true;
  });
  form.actNew->Execute();
  return files.Count();
}

}  // namespace mainwindowtest
