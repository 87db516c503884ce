// The window manager's close requests after a held close chord: the chord
// closed the window it was pressed over, and what comes next is the user's
// own: a click on another window's close box, however soon, or the chord
// struck afresh over it, closes that window. Driven through the X server
// under a window manager (the held-key runs), whose own close box and
// bindings make the requests.
#include <gtest/gtest.h>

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

}  // namespace
