// The hint window and the balloon tip: placed inside the monitor, sized to
// their content, a title line taking room of its own.
#include <gtest/gtest.h>

#include "platform/ui/application/forms.h"
#include "platform/ui/application/hintwindows.h"
#include "platform/ui/controls/extctrls.h"
#include "support/gui/guitest.h"

namespace {

// Checks hint windows and balloons on their own, then hints that Application shows for controls on
// a form. ActivateHint takes a screen point and shows the hint at once; mouse moves instead start
// a pause timer, which the tests fire by hand so that no real time passes. Either way the outcome
// is read from CurrentHintText, where an empty string means that no hint is up.
TEST(HintWindows, HintKeepsInsideTheMonitor) {
  guitest::EnsureGui();
  THintWindow w(nullptr);
  const TRect need = w.CalcHintRect(300, "one line");
  EXPECT_GT(need.Width(), 0);
  EXPECT_GT(need.Height(), 0);
  const TRect narrow = w.CalcHintRect(40, "several words that wrap at forty pixels");
  EXPECT_GT(narrow.Height(), need.Height()) << "a narrow maximum wraps the text";
  const TRect mon = THintWindow::MonitorRectAt(TPoint{0, 0});
  // The rectangle starts 5 pixels from the monitor's corner and would run 95 pixels past the right
  // edge and 15 past the bottom. The window has to move back until it ends 2 pixels inside both.
  w.ActivateHint(TRect(mon.Right - 5, mon.Bottom - 5, mon.Right + 95, mon.Bottom + 15), "x");
  EXPECT_TRUE(w.Visible());
  EXPECT_EQ(w.Left() + w.Width(), mon.Right - 2);
  EXPECT_EQ(w.Top() + w.Height(), mon.Bottom - 2);
  w.ReleaseHandle();
  EXPECT_FALSE(w.Visible());
}

TEST(HintWindows, BalloonSizesToTitleAndText) {
  guitest::EnsureGui();
  // Counted against the value at the start, so balloons alive elsewhere do not matter. The inner
  // block ends the balloon's life before the last check.
  const int before = TBalloonHint::InstanceCount();
  {
    TBalloonHint b(nullptr);
    EXPECT_EQ(TBalloonHint::InstanceCount(), before + 1);
    b.SetContent("", "text", biNone);
    b.ShowAt(TPoint{10, 10});
    const int plain = b.Height();
    b.SetContent("Title", "text", biInfo);
    b.ShowAt(TPoint{10, 10});
    EXPECT_GT(b.Height(), plain) << "the title line takes room";
    EXPECT_TRUE(b.Visible());
    // 300 does not fit a byte: it is held at 255, where wrapping round would give 44.
    b.SetAlpha(300);
    EXPECT_EQ(b.Alpha(), 255);
    b.Pop();
    EXPECT_FALSE(b.Visible());
  }
  EXPECT_EQ(TBalloonHint::InstanceCount(), before);
}

// A panel that says its hint by where the mouse is, as a grid does per cell.
struct THintingPanel : TPanel {
  using TPanel::TPanel;
  // A point outside the client area, so a panel that was never asked can't pass for one asked at a
  // real position.
  TPoint Asked{-1, -1};
  // Only the result changes with this; the text is filled in either way, so an empty hint must
  // come from the result.
  bool Refuse = false;
  void WndProc(TMessage& M) override {
    if (M.Msg == CM_HINTSHOW) {
      // LParam carries the address of the caller's record, so text written here is what the caller
      // goes on to show.
      auto* info = reinterpret_cast<THintInfo*>(M.LParam);
      Asked = info->CursorPos;
      info->HintStr = "cell at " + std::to_string(info->CursorPos.X);
      M.Result = Refuse ? 1 : 0;
      // Returns without the inherited handler, which could otherwise change the answer.
      return;
    }
    TPanel::WndProc(M);
  }
};

TEST(HintWindows, ControlFillsItsHintWhenAsked) {
  guitest::EnsureGui();
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* p = new THintingPanel(&form);
  p->SetParent(&form);
  p->SetBounds(10, 10, 200, 100);
  p->SetHint("static");
  p->SetShowHint(true);
  form.Show();
  guitest::ProcessEvents();
  // Converted to screen coordinates here and back to the panel's by the time the message arrives,
  // so Asked must again be 25, 30.
  const TPoint at = p->ClientToScreen(TPoint{25, 30});
  Application->ActivateHint(at);
  EXPECT_EQ(p->Asked, (TPoint{25, 30})) << "the cursor in the control's client coordinates";
  EXPECT_EQ(Application->CurrentHintText(), "cell at 25");
  p->Refuse = true;
  Application->ActivateHint(at);
  EXPECT_EQ(Application->CurrentHintText(), "") << "an answer other than 0 keeps the hint back";
  p->Refuse = false;
  p->SetHint("");
  Application->ActivateHint(at);
  EXPECT_EQ(Application->CurrentHintText(), "cell at 25") << "asked without a hint of its own";
  // With ShowHint off the panel's text is no longer used, although its handler would still supply
  // one.
  p->SetShowHint(false);
  Application->ActivateHint(at);
  EXPECT_EQ(Application->CurrentHintText(), "");
  form.Hide();
}

TEST(HintWindows, AHintShowsWhenTheMouseRestsOnAControlForThePause) {
  guitest::EnsureGui();
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* first = new TPanel(&form);
  first->SetParent(&form);
  first->SetBounds(10, 10, 100, 60);
  first->SetHint("Refine|Runs the refinement");
  first->SetShowHint(true);
  auto* second = new TPanel(&form);
  second->SetParent(&form);
  second->SetBounds(150, 10, 100, 60);
  second->SetHint("Zoom");
  second->SetShowHint(true);
  auto* quiet = new TPanel(&form);
  quiet->SetParent(&form);
  quiet->SetBounds(10, 100, 100, 60);
  form.Show();
  guitest::ProcessEvents();
  // The timer pointer is tested first, as there may be no timer yet.
  auto timerRuns = [] { return Application->HintTimer() && Application->HintTimer()->Active(); };

  guitest::MouseMove(first, 20, 20);
  EXPECT_EQ(Application->CurrentHintText(), "") << "not before the pause";
  ASSERT_TRUE(timerRuns());
  EXPECT_EQ(Application->HintTimer()->Interval(), static_cast<unsigned>(Application->HintPause()));
  // A further move inside the same control still leads to its hint. Of "Refine|Runs the
  // refinement" just the part before the bar is shown.
  guitest::MouseMove(first, 30, 25);
  guitest::FireTimers();
  EXPECT_EQ(Application->CurrentHintText(), "Refine");
  EXPECT_FALSE(timerRuns()) << "one hint per rest";

  // On to the next control: that hint is over, the next one comes after the pause.
  guitest::MouseMove(second, 20, 20);
  EXPECT_EQ(Application->CurrentHintText(), "");
  guitest::FireTimers();
  EXPECT_EQ(Application->CurrentHintText(), "Zoom");

  // A press ends the hint; a control without hints starts no pause.
  guitest::MouseDown(second, mbLeft, 20, 20);
  guitest::MouseUp(second, mbLeft, 20, 20);
  EXPECT_EQ(Application->CurrentHintText(), "");
  guitest::MouseMove(quiet, 20, 20);
  EXPECT_FALSE(timerRuns());
  guitest::FireTimers();
  EXPECT_EQ(Application->CurrentHintText(), "");

  // The mouse passes over a control and leaves it before the pause ends.
  guitest::MouseMove(first, 20, 20);
  // Moving to a control without hints drops the pause begun over the first one, so firing the
  // timers shows nothing.
  guitest::MouseMove(quiet, 20, 20);
  guitest::FireTimers();
  EXPECT_EQ(Application->CurrentHintText(), "");
  form.Hide();
}

}  // namespace
