// A form's Left and Top are its frame's top-left, however far its window was
// made and whenever they are set, so a place read back and set again stays.
// Offscreen windows know their frame from the start; the X case, a native
// window not yet framed by the window manager, is only seen on a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application/formplacement.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/syssettings.h"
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

// A window of a default place opens, the first time it shows, where it covers
// least of the program's other visible windows, whole on the work area of
// its opener's monitor: beside the opener where that covers nothing, else
// wherever covers least. Each case is a screen a user met: once the Fourier
// map opened over the radial distribution window while the room below the
// main window was free, View Output opened exactly over View Input, and the
// macro plot opened over the main window. Windows of every library follow
// it: the rule is the form's own, none installs it.
TEST(FormPlace, AWindowOfADefaultPlaceOpensWhereItCoversLeast) {
  EnsureGui();
  const TRect area = Rect(0, 0, 1600, 960);
  SetTestMonitors({{Rect(0, 0, 1600, 1000), area, true}});
  struct TCase {
    const char* What;
    std::vector<TRect> Shown;  // the windows up (frames), the opener first
    TSize Size;                // the new window's frame
    int64_t Covered;           // of the others, at least
    std::function<bool(const TRect& Placed, const std::vector<TRect>& Shown)> Where;
  };
  auto beside = [](const TRect& a, const TRect& b) {
    return a.Left == b.Right + 8 || b.Left == a.Right + 8 || a.Top == b.Bottom + 8 || b.Top == a.Bottom + 8;
  };
  const TCase cases[] = {
      {"the Fourier map, with the radial distribution window right of the main window",
       {Rect(0, 0, 900, 300), Rect(908, 0, 1508, 500)},
       {700, 500},
       0,
       [&](const TRect& p, const std::vector<TRect>& s) { return beside(p, s[0]); }},
      {"View Output, with View Input beside the main window",
       {Rect(0, 0, 600, 400), Rect(608, 0, 1208, 500)},
       {600, 500},
       0,
       [](const TRect& p, const std::vector<TRect>& s) { return p.TopLeft() != s[1].TopLeft(); }},
      {"the macro plot, from the macro window right of a wide main window",
       {Rect(1000, 0, 1600, 400), Rect(0, 0, 992, 600)},
       {500, 400},
       0,
       [&](const TRect& p, const std::vector<TRect>& s) { return beside(p, s[0]); }},
      {"an opener at the right edge: left of it",
       {Rect(1100, 100, 1600, 500)},
       {400, 300},
       0,
       [](const TRect& p, const std::vector<TRect>& s) { return p.Right == s[0].Left - 8 && p.Top == s[0].Top; }},
      {"a screen full of windows: over as little as there is",
       {Rect(0, 0, 800, 480), Rect(800, 0, 1600, 480), Rect(0, 480, 800, 960), Rect(800, 480, 1600, 700)},
       {400, 300},
       400 * 40,
       [](const TRect&, const std::vector<TRect>&) { return true; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<std::unique_ptr<TForm>> up;
    for (const TRect& r : c.Shown) {
      up.push_back(std::make_unique<TForm>(nullptr));
      const TRect m = up.back()->FrameExtents();
      up.back()->SetBounds(r.Left, r.Top, r.Width() - m.Left - m.Right, r.Height() - m.Top - m.Bottom);
    }
    // The opener shown last: the active window, as when the user gives a command there.
    for (auto it = up.rbegin(); it != up.rend(); ++it) (*it)->Show();
    ProcessEvents();
    ASSERT_EQ(Screen->ActiveForm(), up.front().get());
    std::vector<TRect> frames;
    for (const auto& f : up) frames.push_back(f->FrameRect());
    TForm form(nullptr);
    form.SetPosition(poDefaultPosOnly);
    const TRect m = form.FrameExtents();
    form.SetBounds(0, 0, c.Size.cx - m.Left - m.Right, c.Size.cy - m.Top - m.Bottom);
    form.Show();
    ProcessEvents();
    const TRect placed = form.FrameRect();
    EXPECT_TRUE(placed.Left >= area.Left && placed.Top >= area.Top && placed.Right <= area.Right &&
                placed.Bottom <= area.Bottom)
        << placed.Left << "," << placed.Top << " on the work area";
    int64_t covered = 0;
    for (const TRect& o : frames) {
      const int64_t w = std::min(o.Right, placed.Right) - std::max(o.Left, placed.Left);
      const int64_t h = std::min(o.Bottom, placed.Bottom) - std::max(o.Top, placed.Top);
      if (w > 0 && h > 0) covered += w * h;
    }
    EXPECT_EQ(covered, c.Covered) << "at " << placed.Left << "," << placed.Top;
    EXPECT_TRUE(c.Where(placed, frames)) << "at " << placed.Left << "," << placed.Top;
    form.Hide();
    // Shown again, it stays where it was left: the default place is the first showing's.
    form.SetBounds(10, 10, form.Width(), form.Height());
    form.Show();
    ProcessEvents();
    EXPECT_EQ(form.FrameRect().TopLeft(), Point(10, 10));
    form.Hide();
  }
  SetTestMonitors({});
}

// A place put back that another window shows at now opens a window of a
// default place where it covers least instead (windows of one kind share the
// place they store: once View Output opened exactly over View Input); one
// that no window shows at is kept.
TEST(FormPlace, AStoredPlaceAnotherWindowShowsAtOpensWhereItCoversLeast) {
  EnsureGui();
  SetTestMonitors({{Rect(0, 0, 1600, 1000), Rect(0, 0, 1600, 960), true}});
  TForm input(nullptr);
  input.SetBounds(300, 200, 500, 400);
  input.Show();
  ProcessEvents();
  for (const bool taken : {true, false}) {
    SCOPED_TRACE(taken ? "the stored place taken" : "a free stored place");
    TForm output(nullptr);
    output.SetPosition(poDefaultPosOnly);
    const TPoint stored = taken ? input.FrameRect().TopLeft() : Point(900, 200);
    output.SetBounds(stored.X, stored.Y, 500, 400);
    output.Place(psRestored);
    output.Show();
    ProcessEvents();
    const TRect a = output.FrameRect(), b = input.FrameRect();
    const bool over = a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    if (taken) {
      EXPECT_FALSE(over) << a.Left << "," << a.Top;
    } else {
      EXPECT_EQ(a.TopLeft(), stored);
    }
    output.Hide();
  }
  input.Hide();
  SetTestMonitors({});
}

// A question (the window system's message box) opens centred over the window
// that asks it, whole on that window's monitor, however the program's other
// windows lie: once "Save Input File?" opened at the screen's left edge, away
// from a main window in the middle of the screen.
TEST(FormPlace, AQuestionOpensCentredOverItsAskerWholeOnItsMonitor) {
  EnsureGui();
  const TRect left = Rect(0, 0, 1600, 960), right = Rect(1600, 0, 2880, 1000);
  SetTestMonitors({{Rect(0, 0, 1600, 1000), left, true}, {right, right, false}});
  const TSize box{400, 150};
  const struct {
    const char* What;
    TRect Asker;
    TPoint Expected;
  } cases[] = {
      {"an asker in the middle of the screen", Rect(400, 300, 1200, 700), Point(600, 425)},
      {"an asker at the left edge: kept on the monitor", Rect(-200, 100, 300, 400), Point(0, 175)},
      {"an asker low on the screen: above the taskbar", Rect(1000, 850, 1600, 1000), Point(1100, 810)},
      {"an asker on the second monitor", Rect(2000, 200, 2800, 800), Point(2200, 425)},
      {"an asker smaller than the box", Rect(100, 100, 200, 150), Point(0, 50)},
      {"no asker: centred on the primary monitor", TRect(), Point(600, 405)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(QuestionPlace(box, c.Asker), c.Expected);
  }
  SetTestMonitors({});
}
