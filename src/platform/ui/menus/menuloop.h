// What menus need from the window system: finding the window under a screen
// point, window timers (WM_TIMER), top-level popup windows that never take
// the focus, and a nested event loop during which one application-wide
// filter sees every input event first.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/application/loophold.h"
#include "platform/ui/application/messages.h"
#include "platform/ui/controls/controls.h"

// The window (with its children) that shows at a screen point: the deepest
// window control there, disabled ones included, on the topmost window at the
// point (without a window manager: the one shown, raised or activated last,
// those kept on top first); nil over no window of ours or a window's frame.
TWinControl* FindControlAtScreenPoint(TPoint P);
// The same down to the innermost control, graphic ones included.
TControl* FindInnermostControlAtScreenPoint(TPoint P);

// Window timers: the window gets WM_TIMER with the identifier in WParam
// every Interval milliseconds until KillTimer. Setting a running timer
// again restarts it.
bool SetTimer(HWND Wnd, unsigned Id, unsigned Interval);
bool KillTimer(HWND Wnd, unsigned Id);
// A running window timer.
struct TWindowTimer {
  // The window the timer belongs to, its identifier, and its period in milliseconds.
  HWND Wnd;
  unsigned Id;
  unsigned Interval;
};
// The timers running now (tests).
std::vector<TWindowTimer> RunningWindowTimers();
// Delivers one WM_TIMER of every running window timer now (tests).
void FireWindowTimers();

// A top-level window without frame that stays on top and is shown without
// taking the focus or activating anything: menus and their submenus, hints.
// It is no window of the window manager's: placed where the program puts
// it, never framed, listed or moved by the manager (no task bar or pager
// shows it), and it tells the desktop what it is, a menu or a hint.
class TPopupControl : public TCustomControl {
  ZV_CLASS(TPopupControl)
public:
  explicit TPopupControl(TComponent* AOwner);
  bool Showing() const override { return Visible(); }
  void WndProc(TMessage& Message) override;

protected:
  void CreateWnd() override;
  // A hint's window rather than a menu's (set before the window is made).
  void SetShowsHint(bool v) { FShowsHint = v; }

private:
  bool FShowsHint = false;
};

// Input as the menu loop sees it.
enum TInputKind { ikKeyDown, ikKeyUp, ikMouseDown, ikMouseUp, ikMouseDblClick, ikMouseMove, ikMouseWheel };
// ScreenPos is screen pixels; WheelDelta in the window system's steps (120 a
// notch).
struct TInputEvent {
  // What happened.
  TInputKind Kind = ikMouseMove;
  TWinControl* Target = nullptr;  // the window the event is for (nil: none of ours)
  uint16_t Key = 0;               // virtual key
  std::string Text;               // what a key types
  bool Keypad = false;            // the key is on the numeric keypad
  // Modifiers held, the mouse button, the pointer in screen pixels, and the wheel steps.
  TShiftState Shift;
  TMouseButton Button = mbLeft;
  TPoint ScreenPos;
  int WheelDelta = 0;
};
// What the filter does with an input event.
enum TInputRoute {
  irPass,         // the event goes on to its window
  irSwallow,      // the filter has handled it
  irRepostAfter,  // handled for now; delivered again after the loop returns
};
using TInputFilter = std::function<TInputRoute(const TInputEvent&)>;

// Ends every nested loop that runs (see TNestedEventLoop): their filters see
// no more input, and each returns as soon as the code it runs inside lets it.
// A modal window starting ends them, so that no modal window runs inside a
// menu; so does the window system asking a window to close, whose close then
// runs after the loops.
void EndNestedLoops();
bool NestedLoopRunning();

// Runs the event loop until Quit; while it runs Filter sees each input event
// first. Events set aside with irRepostAfter are delivered after it returns,
// and keys that type text and are still queued when it returns are dropped.
class TNestedEventLoop {
public:
  // Makes the loop; Run runs it until Quit, which ends it once the event at hand is done;
  // Running says whether Run is under way.
  TNestedEventLoop();
  ~TNestedEventLoop();
  // Ends at once, before its next event, when something Held is freed
  // (loophold.h), and answers whether all of it is still there: the caller
  // then touches nothing of what went.
  [[nodiscard]] bool Run(TInputFilter Filter, const TLoopHold& Held);
  void Quit();
  bool Running() const { return FRunning; }
  // While the loop runs the window system gives all pointer input to this
  // control's window, wherever the pointer is: a loop run with a button held
  // keeps getting the moves even when the pressed window goes to another
  // window (a toolbar dragged off its dock). Set before Run.
  void HoldPointer(TWinControl* Control) { FHolder = Control; }
  // Ends the loop when it should stop (polled after each event and every few ms).
  std::function<bool()> ShouldQuit;
  // Told when the loop is ended from outside (EndNestedLoops): its owner
  // takes down what it shows at once.
  std::function<void()> OnEndedFromOutside;

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
  bool FRunning = false;
  TWinControl* FHolder = nullptr;
};
