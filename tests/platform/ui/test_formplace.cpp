// A form's Left and Top are its frame's top-left, however far its window was
// made and whenever they are set, so a place read back and set again stays.
// Offscreen windows know their frame from the start; the X case, a native
// window not yet framed by the window manager, is only seen on a display.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application/forms.h"
#include "platform/ui/application/toolwindows.h"
#include "platform/ui/controls/extctrls.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

enum class TMade { OnShow, HandleOnly, NativeWindow, AsToolWindowHost };

struct TPlaceCase {
  const char* Name;
  TMade Made;           // how far the form's window is made before its place is set
  bool PlaceAfterShow;  // Left/Top set on the shown form
  bool SizeAfterPlace;  // the size changes after the place was set
};

struct FramePlaceTest : ::testing::TestWithParam<TPlaceCase> {};

TEST_P(FramePlaceTest, TheFrameLandsOnLeftAndTopAndReadsBackTheSame) {
  const TPlaceCase& c = GetParam();
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(10, 10, 300, 200);
  auto tool = std::make_unique<TForm>(nullptr);
  switch (c.Made) {
    case TMade::OnShow: break;
    case TMade::HandleOnly: form->HandleNeeded(); break;
    case TMade::NativeWindow: MakeNativeWindow(form.get()); break;
    // Hosting a floating tool window makes the host's native window.
    case TMade::AsToolWindowHost: MakeFloatingToolWindow(tool.get(), form.get()); break;
  }
  if (c.PlaceAfterShow) {
    form->Show();
    ProcessEvents();
  }
  form->SetLeft(212);
  form->SetTop(148);
  if (c.SizeAfterPlace) form->SetWidth(340);
  if (!c.PlaceAfterShow) form->Show();
  ProcessEvents();

  const TRect frame = WindowFrameRect(form.get()), client = WindowClientRect(form.get());
  // Offscreen windows have a frame too, so the two places differ.
  ASSERT_NE(frame.TopLeft(), client.TopLeft());
  EXPECT_EQ(frame.TopLeft(), Point(212, 148));
  EXPECT_EQ(Point(form->Left(), form->Top()), Point(212, 148));
  EXPECT_EQ(client.Width(), c.SizeAfterPlace ? 340 : 300);
}

INSTANTIATE_TEST_SUITE_P(
    Layer, FramePlaceTest,
    ::testing::Values(TPlaceCase{"BeforeTheWindowIsMade", TMade::OnShow, false, false},
                      TPlaceCase{"AfterTheHandleBeforeShow", TMade::HandleOnly, false, false},
                      TPlaceCase{"AfterTheNativeWindowBeforeShow", TMade::NativeWindow, false, false},
                      TPlaceCase{"AfterTheNativeWindowSizedAfter", TMade::NativeWindow, false, true},
                      TPlaceCase{"OnAToolWindowsHostBeforeShow", TMade::AsToolWindowHost, false, true},
                      TPlaceCase{"OnTheShownForm", TMade::OnShow, true, true}),
    [](const ::testing::TestParamInfo<TPlaceCase>& i) { return std::string(i.param.Name); });

// A place saved at close and set at the next start puts the window where it
// was: a move by the window system reads back as the frame's place.
TEST(FormPlace, APlaceReadBackAndSetAgainIsAFixedPoint) {
  auto first = std::make_unique<TForm>(nullptr);
  first->SetBounds(40, 30, 300, 200);
  first->Show();
  ProcessEvents();
  MoveWindowClient(first.get(), 321, 207);  // the user drags the window
  const TPoint frame = WindowFrameRect(first.get()).TopLeft();
  ASSERT_NE(frame, Point(321, 207));
  EXPECT_EQ(Point(first->Left(), first->Top()), frame);

  // The next start: the form's native window is made early, as a tool
  // window's host, before the saved place is set.
  auto second = std::make_unique<TForm>(nullptr);
  auto tool = std::make_unique<TForm>(nullptr);
  MakeFloatingToolWindow(tool.get(), second.get());
  second->SetBounds(first->Left(), first->Top(), 300, 200);
  second->Show();
  ProcessEvents();
  EXPECT_EQ(WindowClientRect(second.get()).TopLeft(), Point(321, 207));
  EXPECT_EQ(Point(second->Left(), second->Top()), frame);
}

}  // namespace

// A least size holds: the form grows to it, cannot be set smaller (by code
// or by the window system, whose sizes come through SetBounds too) and it
// scales with the form. A child control keeps its own least size.
// A largest width holds the same way, and the window system is told; a
// least width above it wins. Equal limits fix the width.
TEST(FormPlace, ALargestWidthHolds) {
  EnsureGui();
  TForm form(nullptr);
  form.SetBounds(10, 10, 500, 300);
  form.SetMaxWidth(455);
  EXPECT_EQ(form.Width(), 455);
  form.Show();
  ProcessEvents();
  const struct {
    int Asked, Min, Width, WindowMax;
  } cases[] = {
      {600, 0, 455, 455}, {200, 0, 200, 455}, {600, 455, 455, 455}, {200, 455, 455, 455}, {600, 500, 500, 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Asked) + " with least width " + std::to_string(c.Min));
    form.SetMinWidth(c.Min);
    form.SetBounds(10, 10, c.Asked, 300);
    EXPECT_EQ(form.Width(), c.Width);
    EXPECT_EQ(WindowFrameAsk(&form).MaxSize.cx, c.WindowMax);
    EXPECT_EQ(WindowClientRect(&form).Width(), c.Width);
  }
  form.SetMinWidth(0);
  form.ScaleBy(3, 2);
  EXPECT_EQ(form.MaxWidth(), 683);
  form.SetMaxWidth(0);
  form.SetBounds(10, 10, 900, 300);
  EXPECT_EQ(form.Width(), 900);
  EXPECT_EQ(WindowFrameAsk(&form).MaxSize, (TSize{0, 0}));
}

TEST(FormPlace, ALeastSizeHoldsForFormsAndControls) {
  EnsureGui();
  TForm form(nullptr);
  form.SetBounds(10, 10, 100, 20);
  form.SetMinWidth(125);
  form.SetMinHeight(31);
  EXPECT_EQ(form.Width(), 125);
  EXPECT_EQ(form.Height(), 31);
  form.Show();
  ProcessEvents();
  form.SetBounds(10, 10, 60, 10);
  EXPECT_EQ(form.Width(), 125);
  EXPECT_EQ(form.Height(), 31);
  form.ScaleBy(3, 2);
  EXPECT_EQ(form.MinWidth(), 188);
  form.SetBounds(10, 10, 60, 10);
  EXPECT_EQ(form.Width(), 188);

  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetMinHeight(150);
  panel->SetAlign(alTop);
  panel->SetHeight(40);
  EXPECT_EQ(panel->Height(), 150);
}

// A form asks its placement rule after its own show handler and before the
// window is up (what the rule sets is where the window first shows), then
// once more when the window system has framed it (offscreen at once): the
// rule sees the frame's real extents then. A hidden and shown form asks
// again; a form without a rule is placed as it was set.
TEST(FormPlace, ThePlacementRuleIsAskedAfterTheShowHandlerAndOnceFramed) {
  EnsureGui();
  TForm form(nullptr);
  form.SetBounds(30, 40, 200, 100);
  std::vector<std::string> seen;
  form.OnShow = [&](TObject*) {
    seen.push_back("show");
    form.SetLeft(50);
  };
  form.OnPlace = [&](TCustomForm* f, TPlaceStage stage) {
    seen.push_back(stage == psShown ? "shown" : stage == psFramed ? "framed" : "restored");
    if (stage == psShown) {
      EXPECT_FALSE(f->Framed());
      f->SetLeft(f->Left() + 10);
    } else if (stage == psFramed) {
      EXPECT_TRUE(f->Framed());
      const TRect m = f->FrameExtents();
      EXPECT_EQ(f->FrameRect(),
                Rect(f->Left(), f->Top(), f->Left() + 200 + m.Left + m.Right, f->Top() + 100 + m.Top + m.Bottom));
    }
  };
  form.Show();
  ProcessEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"show", "shown", "framed"}));
  EXPECT_EQ(WindowFrameRect(&form).TopLeft(), Point(60, 40));
  form.Hide();
  seen.clear();
  form.Show();
  ProcessEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"show", "shown", "framed"}));
  form.Hide();
}
