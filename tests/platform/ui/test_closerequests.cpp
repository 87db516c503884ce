// The window manager's close requests after a held close chord: the chord
// closed the window it was pressed over, and what comes next is the user's
// own: a click on another window's close box, however soon, or the chord
// struck afresh over it, closes that window. Driven through the X server
// under a window manager (the held-key runs), whose own close box and
// bindings make the requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/application/forms.h"
#include "support/gui/guitest.h"
#include "support/gui/windowmanager.h"

using namespace guitest;

namespace {

TEST(CloseRequests, WhatComesRightAfterAHeldChordClosesTheWindowItIsGivenOver) {
  if (!windowmanager::Running()) GTEST_SKIP() << "held through the X server under a window manager only";
  EnsureGui();
  const struct {
    const char* What;
    std::function<void(TCustomForm* Next)> Give;
  } rows[] = {
      {"a click on its close box as soon as the chord is let go",
       [](TCustomForm* next) { windowmanager::FakeClick(windowmanager::CloseBoxOf(next)); }},
      {"the chord struck afresh over it",
       [](TCustomForm* next) {
         const THeldChord again = HoldCloseChord([] {}, [next] { return next; }, 0);
         EXPECT_TRUE(again.Held) << again.Fault;
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    TForm next(nullptr), held(nullptr);
    next.SetBounds(60, 60, 320, 200);
    held.SetBounds(460, 60, 320, 200);
    next.Show();
    held.Show();
    ASSERT_TRUE(windowmanager::WaitUntilSettled(&next));
    ASSERT_TRUE(windowmanager::WaitUntilSettled(&held));
    const THeldChord h = HoldCloseChord([] {}, [&held] { return &held; }, 1000);
    ASSERT_TRUE(h.Held) << h.Fault;
    EXPECT_FALSE(held.Visible()) << "the chord did not close the window it was held over";
    ASSERT_TRUE(next.Visible()) << "the chord closed a second window";
    row.Give(&next);
    EXPECT_TRUE(windowmanager::WaitFor("the window to close", [&] { return !next.Visible(); }));
  }
}

// The gate's judgement of a hold at the edges of its time, given the events
// the server sends in the order it sends them: a busy machine keeps the
// server waiting, and it then makes the repeat its timer owes and takes the
// release in one wake, at one time, and the manager makes a close request
// of that repeat after the release.
TEST(CloseRequests, AHoldOwnsTheRequestsOfEveryMillisecondFromItsPressToItsRelease) {
  EnsureGui();
  if (!windowmanager::GateHearsRawKeys()) GTEST_SKIP() << "the X server's events only";
  // Windows and keys of no one's, at times long gone on the server's clock,
  // so that the real ones of the other tests are judged as before.
  const uint32_t pressedOver = 0x0ffff001, beneath = 0x0ffff002;
  const uint8_t alt = 251, f4 = 252;
  windowmanager::GateFocus(pressedOver, true);
  windowmanager::GateRawKey(alt, true, 1000);
  windowmanager::GateRawKey(f4, true, 1001);
  EXPECT_TRUE(windowmanager::GateCloseRequest(pressedOver, 1001)) << "the press closes the window it went down over";
  // That window gone, the one beneath has the keys.
  windowmanager::GateFocus(pressedOver, false);
  windowmanager::GateFocus(beneath, true);
  windowmanager::GateRawKey(f4, false, 2000);
  windowmanager::GateRawKey(alt, false, 2000);
  const struct {
    const char* What;
    uint32_t Time;
    bool Taken;
  } rows[] = {
      {"a repeat while the chord was down", 1500, false},
      {"a repeat in the millisecond of the press", 1001, false},
      {"a repeat in the millisecond of the release", 2000, false},
      {"a request after the release (the user's own)", 2001, true},
  };
  for (const auto& row : rows) EXPECT_EQ(windowmanager::GateCloseRequest(beneath, row.Time), row.Taken) << row.What;
  windowmanager::GateFocus(beneath, false);
}

// A manager that gives its requests no time (fluxbox) grabs the keyboard at
// the chord's press and at each repeat and sends a request of each, late on
// a busy machine: after the release, and after a key struck next. The
// grabs it began while the window closed by the chord was gone and the next
// not yet given the focus no window of ours saw.
TEST(CloseRequests, AManagersLateRequestsWithoutATimeAreTheHoldsTillAClick) {
  EnsureGui();
  if (!windowmanager::GateHearsRawKeys()) GTEST_SKIP() << "the X server's events only";
  const uint32_t pressedOver = 0x0ffff011, beneath = 0x0ffff012;
  const uint8_t alt = 251, f4 = 252, next = 253;
  windowmanager::GateFocus(pressedOver, true);
  windowmanager::GateRawKey(alt, true, 3000);
  windowmanager::GateRawKey(f4, true, 3001);
  windowmanager::GateGrab(pressedOver);
  EXPECT_TRUE(windowmanager::GateCloseRequest(pressedOver, 0)) << "the press closes the window it went down over";
  windowmanager::GateFocus(pressedOver, false);
  // A repeat's grab while no window of ours has the focus, then the focus
  // given to the window beneath and a repeat grabbed away from it.
  windowmanager::GateFocus(beneath, true);
  windowmanager::GateGrab(beneath);
  EXPECT_FALSE(windowmanager::GateCloseRequest(beneath, 0)) << "a repeat while the chord is down";
  windowmanager::GateRawKey(f4, false, 3900);
  windowmanager::GateRawKey(alt, false, 3901);
  const struct {
    const char* What;
    std::function<void()> Before;
    bool Taken;
  } rows[] = {
      {"the repeat whose grab no window of ours saw, sent after the release", [] {}, false},
      {"another, after a key struck after the chord",
       [&] {
         windowmanager::GateRawKey(next, true, 3950);
         windowmanager::GateRawKey(next, false, 3960);
       },
       false},
      {"a request of the chord struck afresh, before its grab is told",
       [&] {
         windowmanager::GateRawKey(alt, true, 3970);
         windowmanager::GateRawKey(f4, true, 3970);
         windowmanager::GateRawKey(f4, false, 3971);
         windowmanager::GateRawKey(alt, false, 3971);
       },
       true},
      {"a request after a click (a close box's)", [] { windowmanager::GateRawClick(4000); }, true},
  };
  for (const auto& row : rows) {
    row.Before();
    EXPECT_EQ(windowmanager::GateCloseRequest(beneath, 0), row.Taken) << row.What;
  }
  windowmanager::GateFocus(beneath, false);
}

// The chord held over another program, which it ends; this program's window
// gets the focus while the chord is still down, and the manager's late
// requests of the repeats it grabbed on the way are not this window's.
TEST(CloseRequests, AChordHeldOverAnotherProgramClosesNothingHereWhenItsWindowTakesTheFocus) {
  EnsureGui();
  if (!windowmanager::GateHearsRawKeys()) GTEST_SKIP() << "the X server's events only";
  const uint32_t ours = 0x0ffff021;
  // Keys the gate has not seen the manager take.
  const uint8_t alt = 249, f4 = 250;
  windowmanager::GateRawKey(alt, true, 5000);
  windowmanager::GateRawKey(f4, true, 5001);
  windowmanager::GateFocus(ours, true);
  EXPECT_FALSE(windowmanager::GateCloseRequest(ours, 0)) << "a repeat grabbed before the focus came";
  windowmanager::GateGrab(ours);
  EXPECT_FALSE(windowmanager::GateCloseRequest(ours, 0)) << "a repeat while the chord is down";
  windowmanager::GateRawKey(f4, false, 5900);
  windowmanager::GateRawKey(alt, false, 5901);
  EXPECT_FALSE(windowmanager::GateCloseRequest(ours, 0)) << "a repeat grabbed on the way, sent after the release";
  windowmanager::GateRawClick(6000);
  EXPECT_TRUE(windowmanager::GateCloseRequest(ours, 0)) << "a request after a click";
  windowmanager::GateFocus(ours, false);
}

}  // namespace
