// Where a form is, as the program believes it, is where the X server has its
// frame once the window manager has framed it, in whatever order the manager
// takes the window up: fluxbox maps the window into its frame before it
// publishes the frame and maps it, and a program that reads the map first
// (Qt takes the window as exposed at once) must not take it as up without a
// frame; a manager may publish a frame after the window is up. The steps are
// taken by another client of the server while the manager is held (as a
// starved one is), with a frame unlike any the program guesses. Under every
// manager the held keys' tests run under (test_app_heldkeys,
// test_app_chord_<manager>).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/ui/application/forms.h"
#include "support/gui/windowmanager.h"

namespace {

// Runs the program's events until it has read what the server sent it so far.
::testing::AssertionResult ReadSoFar(const std::string& What) {
  const uint32_t mark = windowmanager::MarkServerQueue();
  return windowmanager::WaitFor("the program to read " + What,
                                [mark] { return windowmanager::ServerQueueMarked(mark); });
}

class LateFrame : public ::testing::TestWithParam<int> {};
constexpr int kLateFrameRows = 3;

TEST_P(LateFrame, TheFormIsWhereTheServerHasItsFrame) {
  if (!windowmanager::Running()) GTEST_SKIP() << "under a window manager only";
  windowmanager::THeldManager manager;
  windowmanager::TFramingClient framing;
  if (!manager.Known() || !framing.Connected()) GTEST_SKIP() << "the window manager's process or the display unknown";
  // The order the window is taken up in, and whether the form stays where
  // the program put it (it does whenever it is framed before it is up).
  enum TOrder { FramedThenUp, MappedInHiddenFrame, PublishedWhenUp };
  const struct {
    const char* What;
    TOrder Order;
    bool WherePut;
  } rows[] = {
      {"frame published, then shown with the window in it", FramedThenUp, true},
      {"window mapped in a frame not shown, the frame published and shown after", MappedInHiddenFrame, true},
      {"frame shown, published once the window is up", PublishedWhenUp, false},
  };
  ASSERT_EQ(std::size(rows), size_t{kLateFrameRows}) << "every row has its test";
  const auto& row = rows[GetParam()];
  SCOPED_TRACE(row.What);
  manager.Hold();
  TForm form(nullptr);
  form.SetBounds(200, 150, 360, 260);
  form.Show();
  ASSERT_TRUE(framing.Reparent(&form));
  // A frame unlike the one the program put the window inside.
  const TRect client = windowmanager::Managed(&form).Client;
  const TRect frame = Rect(client.Left - form.Left() + 3, client.Top - form.Top() + 5, 2, 4);
  switch (row.Order) {
    case FramedThenUp:
      ASSERT_TRUE(framing.Publish(&form, frame));
      ASSERT_TRUE(framing.MapWindow(&form));
      ASSERT_TRUE(framing.MapFrame());
      break;
    case MappedInHiddenFrame:
      ASSERT_TRUE(framing.MapWindow(&form));
      ASSERT_TRUE(ReadSoFar("the map"));
      ASSERT_TRUE(framing.Publish(&form, frame));
      ASSERT_TRUE(framing.MapFrame());
      break;
    case PublishedWhenUp:
      ASSERT_TRUE(framing.MapWindow(&form));
      ASSERT_TRUE(framing.MapFrame());
      ASSERT_TRUE(ReadSoFar("the window up"));
      ASSERT_TRUE(framing.Publish(&form, frame));
      break;
  }
  // Left and Top are where the server has the frame.
  EXPECT_TRUE(windowmanager::WaitUntilSettled(&form));
  if (row.WherePut) {
    EXPECT_EQ(form.Left(), 200);
    EXPECT_EQ(form.Top(), 150);
  }
}

INSTANTIATE_TEST_SUITE_P(ManagerFramesInSteps, LateFrame, ::testing::Range(0, kLateFrameRows));

}  // namespace
