// A window the window manager sized below its smallest usable size gets its
// size back from the placement rule, whatever the manager did: one that took
// the window up before it heeded the window's least size (icewm, at a
// window's first map) and then made it tiny as asked. Under every manager the
// held keys' tests run under (test_app_heldkeys, test_app_chord_<manager>).
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/application/forms.h"
#include "support/gui/windowmanager.h"

namespace {

class FirstMapSize : public ::testing::TestWithParam<int> {};
constexpr int kFirstMapRows = 3;

TEST_P(FirstMapSize, AWindowMadeSmallerThanUsableGetsItsSizeBack) {
  if (!windowmanager::Running()) GTEST_SKIP() << "under a window manager only";
  // The window's least size: the one it was first shown at, or its
  // MinWidth and MinHeight; and whether it is shown for the first time.
  const struct {
    const char* What;
    int MinWidth, MinHeight;
    bool ShownBefore;
  } rows[] = {
      {"least size its first shown one", 0, 0, false},
      {"least size its MinWidth and MinHeight", 240, 160, false},
      {"least size its first shown one, shown again", 0, 0, true},
  };
  ASSERT_EQ(std::size(rows), size_t{kFirstMapRows}) << "every row has its test";
  const auto& row = rows[GetParam()];
  SCOPED_TRACE(row.What);
  TForm form(nullptr);
  form.SetBounds(200, 150, 360, 260);
  form.SetMinWidth(row.MinWidth);
  form.SetMinHeight(row.MinHeight);
  if (row.ShownBefore) {
    form.Show();
    ASSERT_TRUE(windowmanager::WaitUntilSettled(&form));
    form.Hide();
    ASSERT_TRUE(windowmanager::WaitUntilUnmapped(&form));
  }
  form.Show();
  ASSERT_TRUE(windowmanager::WaitUntilSettled(&form));
  const TSize least = form.SmallestUsableSize();
  ASSERT_GT(least.cx, 10);
  ASSERT_GT(least.cy, 10);
  ASSERT_TRUE(windowmanager::ForgetLeastSize(&form));
  EXPECT_TRUE(windowmanager::AskSize(&form, 10, 10));
  EXPECT_GE(form.Width(), least.cx);
  EXPECT_GE(form.Height(), least.cy);
  const windowmanager::TManagedWindow m = windowmanager::Managed(&form);
  EXPECT_GE(m.Client.Width(), least.cx) << windowmanager::Describe(&form);
  EXPECT_GE(m.Client.Height(), least.cy) << windowmanager::Describe(&form);
  form.Hide();
}

INSTANTIATE_TEST_SUITE_P(ManagerSizedIt, FirstMapSize, ::testing::Range(0, kFirstMapRows));

}  // namespace
