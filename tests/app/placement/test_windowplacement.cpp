// Every window of the program as a real window manager shows it (run by
// tests/scripts/with_window_manager.py on a display of its own): the
// program starts as its main block starts it, and each of its windows, those
// of the start-up list and those its commands make, and each window the
// libraries show by themselves (the chart editor, its galleries and dialogs,
// the print preview, the login dialog, a floating toolbar), made by its
// class's name, is shown with its place stored or left beyond each edge of
// the screen, at a tiny and a huge size and maximised. Each time its whole
// frame, as the X server has it, lies on a monitor's work area, it is no
// smaller than its smallest usable size and no control of it is cut off.
// The windows are the ones the house check (scripts/window-placement.py)
// finds among every form class of every library, so a new window cannot be
// left out.
// ZELVORA_WINDOW_SHOTS=<folder> saves a picture of the screen for each case.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/components/positionsaver.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/phasedatabase.h"
#include "app/editors/phaseswindow.h"
#include "app/main/mainwindow.h"
#include "app/modelchanged.h"
#include "app/programtest.h"
#include "app/state/programstate.h"
#include "app/text/texteditor.h"
#include "chart/core/chart.h"
#include "chart/core/utilities.h"
#include "chart/editor/chart_editor.h"
#include "chart/extra/registration.h"
#include "grid/support/base_grid.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/registry.h"
#include "platform/ui/application/classes.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/controls/radio.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/gui/windowmanager.h"
#include "support/tempdir.h"
#include "toolbar/dock.h"
#include "webupdate/login_dialog.h"

namespace {

std::string Source() {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/";
}

std::string Text(const TRect& r) {
  std::ostringstream s;
  s << "(" << r.Left << "," << r.Top << ")-(" << r.Right << "," << r.Bottom << ")";
  return s.str();
}

bool Inside(const TRect& inner, const TRect& outer) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}

bool OnAMonitor(const TRect& frame) {
  for (const TRect& area : windowmanager::WorkAreas())
    if (Inside(frame, area)) return true;
  return false;
}

TRect Monitor() { return windowmanager::WorkAreas().front(); }

bool Sizeable(const TCustomForm* f) { return f->BorderStyle() == bsSizeable || f->BorderStyle() == bsSizeToolWin; }

// Every control that is shown but lies partly outside the client area of
// the control that holds it: what the user cannot reach. Toolbars and what
// sits on them wrap or scroll on their own; a radio group lays its buttons
// out itself, over its frame's inner line.
void CutControls(TWinControl* parent, std::vector<std::string>& cut) {
  const TRect room = parent->ClientRect();
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (!c->Visible() || c->Width() <= 0 || c->Height() <= 0) continue;
    if (!Inside(c->BoundsRect(), room))
      cut.push_back((c->Name().empty() ? c->ClassName() : c->Name()) + " " + Text(c->BoundsRect()) + " in " +
                    (parent->Name().empty() ? parent->ClassName() : parent->Name()) + " " + Text(room));
    auto* w = dynamic_cast<TWinControl*>(c);
    if (w && !dynamic_cast<TBaseGrid*>(w) && !dynamic_cast<TTBDock*>(w) && !dynamic_cast<TRadioGroup*>(w))
      CutControls(w, cut);
  }
}

// The classes of the windows (not the pages shown inside them) as the house
// check finds them among the form classes of every library, with the header
// that declares each.
std::map<std::string, std::string> WindowClasses() {
  std::map<std::string, std::string> classes;
  // The house checks' interpreter, which has the class reader's parser.
  const char* python = std::getenv("ZELVORA_CHECK_PYTHON");
  const std::string command = std::string(python && *python ? python : "python3") + " '" + Source() +
                              "scripts/window-placement.py' --list '" + Source() + "'";
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return classes;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::istringstream s(line);
    std::string cls, header, kind;
    if (s >> cls >> header >> kind && kind == "window") classes[cls] = header;
  }
  ::pclose(p);
  return classes;
}

class TPlacementRun {
public:
  std::set<std::string> Checked;
  int Cases = 0;

  // The window shown as the case left it: it settles with its whole frame on
  // a monitor and nothing cut off (at its smallest usable size too).
  void Check(TCustomForm* f, const std::string& what) {
    ++Cases;
    Checked.insert(f->ClassName());
    const std::string where = std::string(f->ClassName()) + ", " + what;
    SCOPED_TRACE(where);
    EXPECT_TRUE(windowmanager::WaitUntilSettled(f));
    const windowmanager::TManagedWindow m = windowmanager::Managed(f);
    ASSERT_TRUE(m.Viewable);
    EXPECT_TRUE(m.HasExtents) << "not framed by the window manager";
    EXPECT_TRUE(OnAMonitor(m.Frame())) << "frame " << Text(m.Frame()) << " on the work area " << Text(Monitor());
    std::vector<std::string> cut;
    CutControls(f, cut);
    for (const std::string& c : cut) ADD_FAILURE() << "cut off: " << c;
    if (const char* shots = std::getenv("ZELVORA_WINDOW_SHOTS")) {
      std::string name = where;
      for (char& ch : name)
        if (ch == ' ' || ch == ',' || ch == '/') ch = '_';
      windowmanager::SaveScreen(std::string(shots) + "/" + name + ".png");
    }
  }

  void Hide(TCustomForm* f) {
    f->SetWindowState(wsNormal);
    f->Hide();
    EXPECT_TRUE(windowmanager::WaitUntilUnmapped(f));
  }
};

// The stored place of a window with a position saver, or the place a window
// without one was left at, before it shows again.
void LeaveAt(TCustomForm* f, int left, int top, int width, int height) {
  for (int i = 0; i < f->ComponentCount(); ++i)
    if (auto* saver = dynamic_cast<TFormPosSaver*>(f->Components(i))) {
      TRegistry reg;
      reg.SetRootKey(saver->RootKeyHandle());
      ASSERT_TRUE(reg.OpenKey(saver->RegKey(), true));
      reg.WriteInteger("Top", top);
      reg.WriteInteger("Left", left);
      reg.WriteInteger("Width", width);
      reg.WriteInteger("Height", height);
      reg.CloseKey();
      return;
    }
  f->SetBounds(left, top, width, height);
}

struct TPlaceCase {
  const char* What;
  bool SizeableOnly;
  std::function<void(TCustomForm*)> Leave;
};

// The places and sizes a window is shown with again and again.
std::vector<TPlaceCase> PlaceCases() {
  const TRect a = Monitor();
  return {
      {"stored above the screen", false,
       [a](TCustomForm* f) { LeaveAt(f, a.Left + 1800, -500, f->Width(), f->Height()); }},
      {"stored below the screen", false,
       [a](TCustomForm* f) { LeaveAt(f, a.Left + 40, a.Bottom - 9, f->Width(), f->Height()); }},
      {"stored left of the screen", false,
       [a](TCustomForm* f) { LeaveAt(f, a.Left - f->Width() - 300, a.Top + 50, f->Width(), f->Height()); }},
      {"stored right of the screen", false,
       [a](TCustomForm* f) { LeaveAt(f, a.Right + 200, a.Bottom - 100, f->Width(), f->Height()); }},
      {"stored tiny", true, [a](TCustomForm* f) { LeaveAt(f, a.Left + 100, a.Top + 100, 10, 10); }},
      {"stored larger than the screen", true,
       [a](TCustomForm* f) { LeaveAt(f, a.Left - 20, a.Top - 20, 2 * a.Width(), 2 * a.Height()); }},
      {"maximised", true, [](TCustomForm* f) { f->SetWindowState(wsMaximized); }},
  };
}

// The main window active, as it is when the user gives a command there.
void ActivateMainWindow() {
  FormZelvora->Show();
  FormZelvora->SetFocus();
  EXPECT_TRUE(windowmanager::WaitFor("the main window active", [] { return Screen->ActiveForm() == FormZelvora; }))
      << "active: " << (Screen->ActiveForm() ? Screen->ActiveForm()->ClassName() : "none")
      << (FormZelvora->Active() ? ", the main window thinks itself active" : "")
      << "; main window: " << windowmanager::Describe(FormZelvora);
}

// A sizeable window made as small as the window manager lets a user drag it:
// no smaller than its smallest usable size, nothing cut off.
void CheckAskedTiny(TPlacementRun& run, TCustomForm* f, const std::string& what) {
  if (!Sizeable(f) || f->WindowState() != wsNormal) return;
  EXPECT_TRUE(windowmanager::AskSize(f, 10, 10));
  run.Check(f, what + ", made tiny by the window manager");
  const TSize least = f->SmallestUsableSize();
  EXPECT_GE(f->Width(), least.cx) << f->ClassName();
  EXPECT_GE(f->Height(), least.cy) << f->ClassName();
}

// A window shown the first time, from the main window: beside it, not over
// it, when it is of a default place.
void CheckFirstShown(TPlacementRun& run, TCustomForm* f) {
  run.Check(f, "first shown");
  CheckAskedTiny(run, f, "first shown");
  if (f == FormZelvora || f->Position() != poDefaultPosOnly) return;
  const TRect mine = windowmanager::Managed(f).Frame(), main = windowmanager::Managed(FormZelvora).Frame();
  EXPECT_FALSE(mine.Left < main.Right && main.Left < mine.Right && mine.Top < main.Bottom && main.Top < mine.Bottom)
      << f->ClassName() << " opens over the main window: " << Text(mine) << " over " << Text(main);
}

// Every window of the start-up list and those the commands make and keep,
// shown the first time from the main window, then again with each place
// case.
void ShowEveryWindow(TPlacementRun& run, const std::string& input, const std::string& data) {
  TDialogResponder dialogs;
  FormZelvora->ProcessFile(input);
  ASSERT_TRUE(Model && Model->Loaded);
  run.Check(FormZelvora, "started");

  std::vector<TCustomForm*> windows = TStartUpWindows::MakeAll();
  // The windows the commands make: the input's text view and the data plot.
  ActivateMainWindow();
  FormZelvora->actViewInput->Execute();
  TCustomForm* view = FormZelvora->InputViewWindow;
  ASSERT_NE(view, nullptr);
  CheckFirstShown(run, view);
  run.Hide(view);
  windows.push_back(view);
  ActivateMainWindow();
  FormZelvora->ProcessFile(data);
  ASSERT_NE(DataPlotWindow, nullptr);
  CheckFirstShown(run, DataPlotWindow);
  run.Hide(DataPlotWindow);
  windows.push_back(DataPlotWindow);

  for (TCustomForm* f : windows) {
    if (f == view || f == DataPlotWindow) continue;
    if (f != FormZelvora) {
      ActivateMainWindow();
      f->Show();
    }
    CheckFirstShown(run, f);
    if (f != FormZelvora) run.Hide(f);
  }
  for (TCustomForm* f : windows)
    for (const TPlaceCase& c : PlaceCases()) {
      if (c.SizeableOnly && !Sizeable(f)) continue;
      if (f == FormZelvora) run.Hide(f);
      c.Leave(f);
      f->Show();
      run.Check(f, c.What);
      run.Hide(f);
      if (f == FormZelvora) {
        LeaveAt(f, 312, 108, 798, 103);
        f->Show();
        EXPECT_TRUE(windowmanager::WaitUntilSettled(f));
      }
    }
}

// The windows made for one showing (shown modally): each checked as it
// shows, with the window that opens it where the case puts it.
void ShowEveryModalWindow(TPlacementRun& run, const TTempDir& dir) {
  TDialogResponder dialogs;
  // The phase database of this run, empty.
  PhaseDatabase = dir.File("phases.db");
  AtomDatabase = dir.File("atoms.db");
  for (bool phases : {true, false}) {
    TDatabase db(phases ? PhaseDatabase : AtomDatabase, true);
    EnsurePhaseTable(db, phases);
  }
  const TRect a = Monitor();
  struct TOpener {
    const char* Where;
    std::function<void(TCustomForm*)> Put;
  };
  const TOpener openers[] = {
      {"opened from the top left", [a](TCustomForm* f) { f->SetBounds(a.Left, a.Top, f->Width(), f->Height()); }},
      {"opened from the bottom right",
       [a](TCustomForm* f) {
         const TRect m = f->FrameExtents();
         f->SetBounds(a.Right - f->Width() - m.Left - m.Right, a.Bottom - f->Height() - m.Top - m.Bottom, f->Width(),
                      f->Height());
       }},
  };
  struct TCommand {
    TCustomForm* Opener;
    std::function<void()> Open;
  };
  const TCommand commands[] = {
      {FormZelvora, [] { FormZelvora->actViewFourier->Execute(); }},
      {FormZelvora, [] { FormZelvora->actUpdate->Execute(); }},
      {HistogramForm.Get(), [] { HistogramForm->ButtonSpecClick(HistogramForm.Get()); }},
      {HistogramForm.Get(), [] { HistogramForm->ButtonFormClick(HistogramForm.Get()); }},
      {PhaseForm.Get(), [] { PhaseForm->SelectfromDatabase1->Click(); }},
  };
  for (const TCommand& command : commands)
    for (const TOpener& opener : openers) {
      run.Hide(command.Opener);
      opener.Put(command.Opener);
      command.Opener->Show();
      EXPECT_TRUE(windowmanager::WaitUntilSettled(command.Opener));
      bool shown = false;
      TModalFormHandler previous = SetModalFormHandler([&](TCustomForm* f) {
        shown = true;
        run.Check(f, opener.Where);
        CheckAskedTiny(run, f, opener.Where);
        if (Sizeable(f)) {
          // Made as small as it lets itself be: nothing cut off.
          f->SetBounds(f->Left(), f->Top(), 10, 10);
          run.Check(f, std::string(opener.Where) + ", made tiny");
        }
        return mrCancel;
      });
      command.Open();
      SetModalFormHandler(previous);
      EXPECT_TRUE(shown) << opener.Where << (dialogs.Count() ? ": " + dialogs.Last().Text : std::string());
      if (command.Opener != FormZelvora) run.Hide(command.Opener);
    }
}

// The chart editor's own remembered place (its options in the settings
// store), as it reads it when it is given a chart.
void LeaveChartEditorAt(TChartEditForm* editor, TCustomChart* chart, int left, int top, int width, int height) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(EditorOptionsKey, true));
  reg.WriteInteger("Left", left);
  reg.WriteInteger("Top", top);
  reg.WriteInteger("Width", width);
  reg.WriteInteger("Height", height);
  reg.CloseKey();
  editor->SetEditedChart(chart);
}

// Every window a library shows by itself, made by its class's name as the
// libraries make theirs, shown from the main window and then with each place
// case; the chart editor also with the place it remembers.
void ShowEveryLibraryWindow(TPlacementRun& run, const std::map<std::string, std::string>& classes) {
  TDialogResponder dialogs;
  TForm host(nullptr);
  auto* chart = new TChart(&host);
  chart->SetParent(&host);
  for (const auto& [name, header] : classes) {
    if (header.rfind("src/app/", 0) == 0) continue;
    SCOPED_TRACE(name);
    // Made by its class's name as the libraries make theirs, or by the maker
    // of a library that makes it by its type.
    const TClass cls = GetClass(name);
    std::unique_ptr<TComponent> made(cls                    ? CreateComponentOfClass(cls, nullptr)
                                     : name == "TLoginForm" ? new TLoginForm(nullptr)
                                                            : nullptr);
    ASSERT_NE(made, nullptr) << name << " cannot be made by its name";
    auto* f = dynamic_cast<TCustomForm*>(made.get());
    ASSERT_NE(f, nullptr);
    auto* editor = dynamic_cast<TChartEditForm*>(f);
    if (editor) editor->SetEditedChart(chart);
    ActivateMainWindow();
    f->Show();
    CheckFirstShown(run, f);
    run.Hide(f);
    for (const TPlaceCase& c : PlaceCases()) {
      if (c.SizeableOnly && !Sizeable(f)) continue;
      c.Leave(f);
      f->Show();
      run.Check(f, c.What);
      run.Hide(f);
    }
    if (!editor) continue;
    const TRect a = Monitor();
    const struct {
      const char* What;
      TRect Place;  // left, top, width, height
    } remembered[] = {
        {"remembering 10000 by 10000", Rect(a.Left, a.Top, 10000, 10000)},
        {"remembering 1 by 1", Rect(a.Left + 50, a.Top + 50, 1, 1)},
        {"remembering a place beyond the screen", Rect(a.Right + 500, a.Bottom + 500, 500, 400)},
    };
    for (const auto& r : remembered) {
      LeaveChartEditorAt(editor, chart, r.Place.Left, r.Place.Top, r.Place.Right, r.Place.Bottom);
      f->Show();
      run.Check(f, r.What);
      EXPECT_GE(f->Width(), f->MinWidth());
      EXPECT_GE(f->Height(), f->MinHeight());
      run.Hide(f);
    }
  }
}

// Runs the program as its main block runs it and, once its main window is
// up, Show with the run's example files; then checks that every window of
// the program (or of its libraries) had its turn.
void ShowWithTheProgram(
    const std::function<bool(const std::string& Class, const std::string& Header)>& Covered,
    const std::function<void(TPlacementRun&, const TTempDir&, const std::string&, const std::string&)>& Show) {
  mainwindowtest::ClearSettings();
  mainwindowtest::ResetProgramState();
  TTempDir dir;
  const std::string input = dir.File("xray-cw.inp"), data = dir.File("xray-cw.dat");
  ASSERT_TRUE(CopyFile(Source() + "examples/xray-cw.inp", input, false));
  ASSERT_TRUE(CopyFile(Source() + "examples/xray-cw.dat", data, false));

  TPlacementRun run;
  bool driven = false;
  std::function<void()> drive = [&] {
    // The first queued call runs while the main window shows itself (its
    // show handler lets events run): the windows are shown once it is up.
    if (!windowmanager::Up(FormZelvora)) {
      QueueCall(drive);
      return;
    }
    driven = true;
    std::printf("Window manager: %s, work area %s\n", windowmanager::Name().c_str(), Text(Monitor()).c_str());
    Show(run, dir, input, data);
    ModelChangedForTests = false;
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (Screen->Forms(i) != FormZelvora) Screen->Forms(i)->Hide();
    FormZelvora->Close();
  };
  QueueCall(drive);
  RegisterExtraSeriesTypes();
  RegisterExtraToolTypes();
  char name[] = "zelvora";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(RunZelvora(1, argv), 0);
  UnregisterExtraToolTypes();
  UnregisterExtraSeriesTypes();
  EXPECT_TRUE(driven);

  // Every window of the program or of its libraries had its turn.
  const std::map<std::string, std::string> classes = WindowClasses();
  EXPECT_GE(classes.size(), 40u);
  int windows = 0;
  for (const auto& [cls, header] : classes)
    if (Covered(cls, header)) {
      ++windows;
      EXPECT_TRUE(run.Checked.count(cls)) << cls << " was never shown";
    }
  EXPECT_GE(windows, 1);
  std::printf("%d cases over %zu windows\n", run.Cases, run.Checked.size());
}

bool ProgramWindow(const std::string&, const std::string& header) { return header.rfind("src/app/", 0) == 0; }

// The program's windows are one part, the libraries' six more, each every
// sixth of them by name: one test a part (the program runs once in a
// process), so that the parts of the test program show them side by side.
constexpr int kLibraryParts = 6;

std::map<std::string, std::string> LibraryPart(int part) {
  std::map<std::string, std::string> classes;
  int i = 0;
  for (const auto& [cls, header] : WindowClasses())
    if (!ProgramWindow(cls, header) && i++ % kLibraryParts == part) classes[cls] = header;
  return classes;
}

class WindowPlacement : public ::testing::TestWithParam<int> {};

TEST_P(WindowPlacement, EveryWindowShowsWholeOnAMonitorAndUsable) {
  if (!windowmanager::Running())
    GTEST_SKIP() << "no window manager on this display: run through tests/scripts/with_window_manager.py";
  if (GetParam() == 0) {
    ShowWithTheProgram(ProgramWindow,
                       [](TPlacementRun& run, const TTempDir& dir, const std::string& input, const std::string& data) {
                         ShowEveryWindow(run, input, data);
                         ShowEveryModalWindow(run, dir);
                       });
    return;
  }
  const std::map<std::string, std::string> part = LibraryPart(GetParam() - 1);
  ShowWithTheProgram([&](const std::string& cls, const std::string&) { return part.count(cls) > 0; },
                     [&](TPlacementRun& run, const TTempDir&, const std::string&, const std::string&) {
                       ShowEveryLibraryWindow(run, part);
                     });
}

INSTANTIATE_TEST_SUITE_P(EveryPart, WindowPlacement, ::testing::Range(0, 1 + kLibraryParts));

}  // namespace
