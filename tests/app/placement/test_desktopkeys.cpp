// Keys as a person gives them through the X server, under a real window
// manager (tests/scripts/with_window_manager.py): the windows a run shows as
// it goes (the pattern plot, the watch list) leave the keys with the window
// the run is driven from; Ctrl+V pastes into a model window's box also when
// Ctrl goes up before the V.
#include <gtest/gtest.h>

#include <string>

#include "app/programtest.h"
#include "app/refine/patternplot.h"
#include "app/text/texteditor.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/controls/statusbar.h"
#include "platform/ui/exchange/clipboard.h"
#include "refinement/refine.h"
#include "support/gui/windowmanager.h"
#include "support/tempdir.h"

namespace {

constexpr uint32_t kAltKey = 0xffe9;

std::string DesktopExamples() {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/examples/";
}

// Alt and a letter, as a person presses them.
void AltKey(char letter) {
  windowmanager::FakeKey(kAltKey, true);
  windowmanager::FakeKeyStroke(static_cast<uint32_t>(letter));
  windowmanager::FakeKey(kAltKey, false);
}

class DesktopKeys : public mainwindowtest::StartedProgramTest {
protected:
  // The program started, and up with the keys: a manager may hand out the
  // keys its first window asked for after the next window took them
  // (fluxbox), as no person works that fast.
  void StartUp() {
    Start();
    ASSERT_TRUE(windowmanager::WaitFor("the main window to take the keys",
                                       [this] { return windowmanager::TakesKeys(Form.get()); }));
  }
};

// The Alt keys of the refinement window go on working after Start and after
// each Step, where the plot and then the watch list once took them; and the
// manual edit's run leaves the keys with its window likewise.
TEST_F(DesktopKeys, TheWindowARunIsDrivenFromKeepsTheKeys) {
  if (!windowmanager::Running())
    GTEST_SKIP() << "no window manager on this display: run through tests/scripts/with_window_manager.py";
  TTempDir dir;
  ASSERT_TRUE(CopyFile(DesktopExamples() + "xray-cw.inp", dir.File("xray-cw.inp"), false));
  ASSERT_TRUE(CopyFile(DesktopExamples() + "xray-cw.dat", dir.File("xray-cw.dat"), false));
  windowmanager::RepeatHeldKeys();
  StartUp();
  AssignDatafile = true;
  TDialogResponder dialogs;
  Form->ProcessFile(dir.File("xray-cw.inp"));
  Form->actRefine->Execute();
  ASSERT_TRUE(windowmanager::WaitUntilSettled(RefineForm.Get()));
  // The keys go to it once Qt has heard it has them too (Qt drops a key for
  // a window it has not heard of yet).
  ASSERT_TRUE(windowmanager::WaitFor("the refinement window to have the keys",
                                     [] { return windowmanager::TakesKeys(RefineForm.Get()); }));
  // Dynamic Plotting and Watch Values by their Alt keys.
  AltKey('p');
  ASSERT_TRUE(windowmanager::WaitFor("the plot box checked", [] { return RefineForm->CheckBoxPlot->Checked(); }));
  AltKey('w');
  ASSERT_TRUE(windowmanager::WaitFor("the watch box checked", [] { return RefineForm->CheckBoxWatch->Checked(); }));

  const auto shot = [](const std::string& what) {
    if (const char* shots = std::getenv("ZELVORA_WINDOW_SHOTS"))
      windowmanager::SaveScreen(std::string(shots) + "/run focus " + what + ".png");
  };
  struct TStep {
    const char* What;
    char Key;
    const char* Cycle;    // the cycle the window shows after it
    TCustomForm** Shown;  // the window the step brings up
  };
  TCustomForm* plot = nullptr;
  TCustomForm* watch = nullptr;
  const TStep steps[] = {{"Start", 's', "0", &plot}, {"Step", 't', "1", &watch}, {"Step again", 't', "2", &watch}};
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.What);
    AltKey(step.Key);
    const bool ran = windowmanager::WaitFor("the cycle run and its window up", [&] {
      plot = RefinePlotWindow;
      watch = FormWatch.Get();
      return Refinement && Refinement->State() != rsNew && RefineForm->LabelCycle->Caption() == step.Cycle &&
             *step.Shown && windowmanager::Up(*step.Shown);
    });
    shot(step.What);
    ASSERT_TRUE(ran) << "cycle " << RefineForm->LabelCycle->Caption() << "; "
                     << (dialogs.Count() ? dialogs.Last().Text : std::string());
    ASSERT_TRUE(windowmanager::WaitUntilSettled(*step.Shown));
    EXPECT_TRUE(windowmanager::HasInputFocus(RefineForm.Get()))
        << "the keys went to " << windowmanager::InputFocus() << ": " << windowmanager::FocusWidget();
    EXPECT_TRUE(RefineForm->Active());
  }
  // Taken up without the keys, the plot still takes them from a click, as
  // any window does, and the refinement window back through the manager.
  auto* plotWindow = static_cast<TPlotForm*>(plot);
  TStatusBar* bar = plotWindow->StatusBar1;
  ASSERT_TRUE(windowmanager::FakeClick(bar->ClientToScreen(TPoint(bar->Width() / 2, bar->Height() / 2))));
  EXPECT_TRUE(
      windowmanager::WaitFor("the plot to take the keys from a click", [&] { return windowmanager::TakesKeys(plot); }))
      << "the keys went to " << windowmanager::InputFocus() << ": " << windowmanager::FocusWidget();
  ASSERT_TRUE(windowmanager::Activate(RefineForm.Get()));
  EXPECT_TRUE(windowmanager::WaitFor("the refinement window to take the keys back",
                                     [] { return windowmanager::TakesKeys(RefineForm.Get()); }));
  RefineForm->ButtonFinishClick(nullptr);
  RefineForm->Close();

  // The manual edit's refinement shows the same plot and watch list.
  Form->actManualEdit->Execute();
  TEditForm* editor = Form->ManualEditWindow;
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(windowmanager::WaitUntilSettled(editor));
  ASSERT_TRUE(
      windowmanager::WaitFor("the editor to have the keys", [&] { return windowmanager::HasInputFocus(editor); }));
  RefinePlotWindow->Hide();
  FormWatch->Hide();
  ASSERT_TRUE(windowmanager::WaitUntilUnmapped(RefinePlotWindow));
  editor->actPlot->SetChecked(true);
  editor->actWatch->SetChecked(true);
  editor->actRefine->Execute();
  ASSERT_TRUE(windowmanager::WaitUntilSettled(RefinePlotWindow));
  ASSERT_TRUE(windowmanager::WaitUntilSettled(FormWatch.Get()));
  shot("manual edit");
  EXPECT_TRUE(windowmanager::HasInputFocus(editor))
      << "the keys went to " << windowmanager::InputFocus() << ": " << windowmanager::FocusWidget();
  EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
}

// Ctrl+V in the Phases window's title, with Ctrl let go before the V (as
// fingers often leave them) or after it: the text is pasted either way,
// where once only the second pasted.
TEST_F(DesktopKeys, CtrlVPastesWhicheverKeyGoesUpFirst) {
  if (!windowmanager::Running())
    GTEST_SKIP() << "no window manager on this display: run through tests/scripts/with_window_manager.py";
  constexpr uint32_t kCtrl = 0xffe3, kEnd = 0xff57;
  TTempDir dir;
  ASSERT_TRUE(CopyFile(DesktopExamples() + "xray-cw.inp", dir.File("xray-cw.inp"), false));
  StartUp();
  TDialogResponder dialogs;
  Form->ProcessFile(dir.File("xray-cw.inp"));
  Form->actPhases->Execute();
  ASSERT_TRUE(windowmanager::WaitUntilSettled(PhaseForm.Get()));
  TEdit* title = PhaseForm->PhaseTitleEdit;
  const std::string before = title->Text();
  const struct {
    const char* Order;
    bool CtrlFirst;
  } orders[] = {{"Ctrl up first", true}, {"V up first", false}};
  std::string expected = before;
  windowmanager::FakeClick(title->ClientToScreen(TPoint(title->Width() / 2, title->Height() / 2)));
  ASSERT_TRUE(windowmanager::WaitFor("the phases title box to have the keys", [&] {
    return windowmanager::HasInputFocus(PhaseForm.Get()) && title->Focused();
  }));
  for (const auto& order : orders) {
    SCOPED_TRACE(order.Order);
    Clipboard()->SetAsText("|pasted");
    windowmanager::FakeKeyStroke(kEnd);
    windowmanager::FakeKey(kCtrl, true);
    windowmanager::FakeKey('v', true);
    windowmanager::FakeKey(order.CtrlFirst ? kCtrl : 'v', false);
    windowmanager::FakeKey(order.CtrlFirst ? 'v' : kCtrl, false);
    expected += "|pasted";
    EXPECT_TRUE(windowmanager::WaitFor("the paste in the title box", [&] { return title->Text() == expected; }))
        << title->Text();
    expected = title->Text();
  }
  EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
  PhaseForm->ButtonCancelClick(nullptr);
}

}  // namespace
