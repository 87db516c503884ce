// The fade and slide animation of popup menus, stepped by an injectable clock.
#include "toolbar/popup_animation.h"

#include <chrono>
#include <type_traits>
#include <utility>

#include "platform/rtl/mathutils.h"
#include "platform/ui/application/windowfx.h"
#include "platform/ui/controls/controls.h"
#include "platform/ui/menus/menuloop.h"

namespace {

// Without a destructor (its picture freed at the animation's end): nothing
// of it is destroyed when the thread ends, where the exit's handlers may
// still reach it.
thread_local TMenuAnimationState State;
static_assert(std::is_trivially_destructible_v<decltype(State)>);
std::function<uint32_t()> ClockFn;
std::function<TPoint()> CursorFn;

// The millisecond count is cut to 32 bits and so wraps after about 49.7 days. Differences are
// taken in unsigned arithmetic, which keeps them right across a wrap.
uint32_t Now() {
  if (ClockFn) return ClockFn();
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TPoint Cursor() {
  if (CursorFn) return CursorFn();
  TPoint p;
  GetCursorPos(p);
  return p;
}

// The slide moves the picture in from the side it opens towards; only the
// part inside the window shows.
void ApplySlide(int step) {
  int x = 0, y = 0;
  int h = State.Height, wd = State.Width;
  // For a downward slide y runs from -h up to 0. With h 200 and step 51, MulDiv gives 40 and y is
  // -160, so the picture's bottom 40 rows show at the window's top. Down wins when both vertical
  // bits are set.
  if (State.Directions & tbadDown) y = MulDiv(h, step, 255) - h;
  else if (State.Directions & tbadUp) y = h - MulDiv(h, step, 255);
  // Worked out apart from the vertical part, so one bit of each kind gives a diagonal slide.
  if (State.Directions & tbadRight) x = MulDiv(wd, step, 255) - wd;
  else if (State.Directions & tbadLeft) x = wd - MulDiv(wd, step, 255);
  State.SlideOffset = TPoint(x, y);
  if (!FindControl(State.Window)) return;
  SetWindowRgn(State.Window, CreateRectRgn(x, y, x + wd, y + h), true);
  SetWindowCoverImage(State.Window, State.Image, TPoint(x, y));
}

}  // namespace

void SetMenuAnimationClock(std::function<uint32_t()> Clock) { ClockFn = std::move(Clock); }
void SetMenuAnimationCursor(std::function<TPoint()> Cursor) { CursorFn = std::move(Cursor); }
const TMenuAnimationState& MenuAnimationState() { return State; }
bool IsMenuAnimating() { return State.Animating; }

void StartMenuAnimation(HWND Window, bool Fade, TTBPopupAnimDirection Directions) {
  // The previous animation must end before State is overwritten: its window still has to be
  // restored and told, and its picture is freed through State.Image.
  EndMenuAnimation();
  TWinControl* w = FindControl(Window);
  State = TMenuAnimationState();
  State.Window = Window;
  State.Fade = Fade && GetUserProcAddress("UpdateLayeredWindow") != nullptr;
  State.Directions = Directions;
  State.CursorPos = Cursor();
  try {
    if (w) {
      TPoint tl = w->ClientToScreen(TPoint(0, 0));
      State.ClientRect = TRect(tl.X, tl.Y, tl.X + w->ClientWidth(), tl.Y + w->ClientHeight());
      State.Width = w->Width();
      State.Height = w->Height();
      // The window paints itself into the picture before it shows.
      if (!State.Fade && State.Width > 0 && State.Height > 0) {
        State.Image = new TBitmap(State.Width, State.Height, pf32bit);
        // TTBPopupWindow answers WM_PRINT by painting frame and content on the canvas passed as
        // WParam.
        w->Perform(WM_PRINT, reinterpret_cast<WPARAM>(State.Image->Canvas()), 30);
      }
    }
    if (State.Fade) {
      State.Duration = 175;
      // StepMenuAnimation adds this start to the elapsed share, so a fade gets to 255 early: at
      // 148 ms, 148 * 255 / 175 is 215, plus 40.
      State.LastStep = 40;
      SetLayeredWindowAttributes(Window, clNone, 40, LWA_ALPHA);
    } else {
      State.Duration = 150;
      State.LastStep = 0;
      if (w) {
        // An empty region keeps the window invisible when Show is called below, until the first
        // slide step widens it.
        SetWindowRgn(Window, CreateRectRgn(0, 0, 0, 0), false);
        SetWindowCoverImage(Window, State.Image, TPoint(0, 0));
      }
    }
    State.StartStep = State.LastStep;
    State.StartTick = State.LastTick = Now();
    // Set before Show, so that a paint or a close during showing finds the animation running and
    // can end it.
    State.Animating = true;
    if (w) w->Show();
  } catch (...) {
    EndMenuAnimation();
    throw;
  }
}

void StepMenuAnimation() {
  if (!State.Animating) return;
  uint32_t now = Now();
  if (now - State.LastTick < 10) return;
  State.LastTick = now;
  int32_t elapsed = static_cast<int32_t>(now - State.StartTick);
  // A clock that went backwards gives a negative elapsed time and ends the animation instead of
  // stalling it.
  if (elapsed < 0 || elapsed >= State.Duration) {
    EndMenuAnimation();
    return;
  }
  int step = static_cast<int>(int64_t(elapsed) * 255 / State.Duration) + State.StartStep;
  if (step < 0 || step >= 255) {
    EndMenuAnimation();
    return;
  }
  TPoint c = Cursor();
  // A pointer that rests where the popup opens does not disturb the animation; one that moves
  // within the client area ends it at once. Moves outside are just remembered.
  if (c != State.CursorPos) {
    if (State.ClientRect.Contains(c)) {
      EndMenuAnimation();
      return;
    }
    State.CursorPos = c;
  }
  if (step <= State.LastStep) return;
  State.LastStep = step;
  if (State.Fade) SetLayeredWindowAttributes(State.Window, clNone, static_cast<uint8_t>(step), LWA_ALPHA);
  else ApplySlide(step);
}

void EndMenuAnimation() {
  bool was = State.Animating;
  // Cleared before any message goes out, so a nested call from a handler does not restore the
  // window or send WM_TB_ANIMATIONDONE a second time.
  State.Animating = false;
  HWND window = State.Window;
  State.Window = 0;
  if (was && window && FindControl(window)) {
    // The window shows its own painting again, whole.
    if (State.Fade) {
      SetLayeredWindowAttributes(window, clNone, 255, LWA_ALPHA);
    } else {
      SetWindowRgn(window, nullptr, true);
      SetWindowCoverImage(window, nullptr, TPoint(0, 0));
    }
    SendMessage(window, WM_TB_ANIMATIONDONE, 0, 0);
  }
  // Freed after the window has dropped it as cover image. This also runs when nothing was
  // animating, which frees the picture of a start that failed halfway.
  delete std::exchange(State.Image, nullptr);
}

void EndMenuAnimationFor(HWND Window) {
  if (State.Animating && (Window == 0 || Window == State.Window)) EndMenuAnimation();
}
