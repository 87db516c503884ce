// Helpers for GUI tests: mouse and key input sent to a control through the
// same path as real input (window-system events to its widget), timers fired
// without waiting, answers for modal forms and common dialogs, and pictures
// of a control saved as PNG.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/controls.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "platform/ui/exchange/dragdrop.h"

namespace guitest {

// Starts the window system (offscreen in tests) once.
void EnsureGui();

// Mouse input at client coordinates of the control (a control without a
// window receives it through its parent, as real input does).
void MouseDown(TControl* c, TMouseButton button, int x, int y, TShiftState shift = {});
void MouseMove(TControl* c, int x, int y, TShiftState shift = {});
void MouseUp(TControl* c, TMouseButton button, int x, int y, TShiftState shift = {});
// Down and up at one point.
void Click(TControl* c, int x, int y, TMouseButton button = mbLeft);
// A click as the window system delivers it: to the window under the point
// (a part such as a scroll bar included) and moving the focus as a click
// does before the press arrives.
void WindowClick(TControl* c, int x, int y, TMouseButton button = mbLeft);
// Down, up, double click, up: the sequence a double click makes.
void DblClick(TControl* c, int x, int y);
// Mouse input handed to the top-level window that holds the control, which
// picks the widget itself: the pressed widget keeps the moves and the
// release, as under the window system's implicit grab, and a press-held
// move that no widget claims is lost as it would be there.
void WindowMouseDown(TControl* c, TMouseButton button, int x, int y, TShiftState shift = {});
void WindowMouseMove(TControl* c, int x, int y, TShiftState shift = {});
void WindowMouseUp(TControl* c, TMouseButton button, int x, int y, TShiftState shift = {});
// A drag with the left button through the given points.
void Drag(TControl* c, int x0, int y0, int x1, int y1, int steps = 4);
// Wheel notches (positive: away from the user) with the mouse at (x, y).
void Wheel(TControl* c, int notches, int x, int y, TShiftState shift = {});
void MouseEnter(TControl* c);
void MouseLeave(TControl* c);
// A key press and release (virtual-key code); text is what the key types.
void Key(TWinControl* c, uint16_t vk, const std::string& text = "", TShiftState shift = {});
// Only the press (down) or only the release of a key, as the window system
// sends it to the control's window (none: to whatever has the focus), at a
// time of its own.
void KeyEvent(TWinControl* c, bool down, uint16_t vk, const std::string& text = "", TShiftState shift = {});
// One repeat of a held key as X sends it: a release and a press at one
// time, which Qt marks as a repeat (Marked) only when it found the press
// already queued behind the release.
void KeyRepeat(TWinControl* c, uint16_t vk, bool Marked = false, const std::string& text = "", TShiftState shift = {});
// The press of a key taken by the active modal box (a question), as the
// window system gives it to the box's focus, and then the box closed by the
// window manager, as its Alt+F4 does; false when no box is up.
bool PressInBoxAndCloseIt(uint16_t vk, TShiftState shift = {});
// Whether a pop-up menu of the window system shows; CloseActivePopup closes
// it as a click elsewhere does, false when none shows.
bool PopupShowing();
bool CloseActivePopup();
// Types the characters one key at a time.
void TypeText(TWinControl* c, const std::string& text);
// An input method's result string (composed text) delivered to the control.
void InputMethodCommit(TWinControl* c, const std::string& text);

// A drag of Data brought over the control and dropped at its client point,
// as the window system delivers it (enter, move, drop events to its
// window): the effect the window accepted, DROPEFFECT_NONE when refused.
// A drag loop handler can answer with it.
int DragAndDrop(TWinControl* c, const TDragPayload& Data, int x, int y, int AllowedEffects, TShiftState keys = {});

// Fires every running timer once (or just this one).
void FireTimers();
void FireTimer(TTimer* t);
// Lets queued events and posted messages run.
void ProcessEvents();
// A shown window resized as the window system resizes it when its border is
// dragged: within the least and largest size the window gave the window
// system. Queued events run after it. The result is the size the window
// system's window has then (width in X, height in Y).
TPoint WindowSystemResize(TWinControl* c, int width, int height);
// A window manager's move of a top-level window's client area to a screen
// point while it takes the window up (a manager wrapping a window in its
// frame may report it at the frame's corner first); no event runs.
void WindowSystemMove(TWinControl* c, int x, int y);

// A control's window widget, kept past the control: a window freed inside one
// of its own events lives on until the event loop deletes it, and the window
// system can still send it events meanwhile.
class TKeptWindow {
public:
  explicit TKeptWindow(TWinControl* c);
  ~TKeptWindow();
  // Sends the widget, while it still exists, what the window system sends a
  // window that stops being the active one; false when it is gone.
  bool SendDeactivate();

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// Answers modal forms while it lives: each ShowModal runs the next scripted
// action (which may click buttons of the form) and returns its result; with
// the script empty the form gets mrCancel.
class TModalResponder {
public:
  TModalResponder();
  ~TModalResponder();
  TModalResponder& Answer(int modalResult);
  TModalResponder& Do(std::function<int(TCustomForm*)> action);
  int Count() const { return FCount; }

private:
  std::deque<std::function<int(TCustomForm*)>> FScript;
  TModalFormHandler FPrevious;
  int FCount = 0;
};

// Sets the common dialogs' handler while it lives and puts the previous one
// back when it ends, however the test ends (a failed ASSERT returns early).
class TCommonDialogScope {
public:
  explicit TCommonDialogScope(TCommonDialogHandler handler) : FPrevious(SetCommonDialogHandler(std::move(handler))) {}
  ~TCommonDialogScope() { SetCommonDialogHandler(std::move(FPrevious)); }
  TCommonDialogScope(const TCommonDialogScope&) = delete;
  TCommonDialogScope& operator=(const TCommonDialogScope&) = delete;

private:
  TCommonDialogHandler FPrevious;
};

// Answers common dialogs while it lives; the action fills in the dialog.
class TCommonDialogResponder {
public:
  TCommonDialogResponder();
  ~TCommonDialogResponder();
  TCommonDialogResponder& Do(std::function<bool(TCommonDialog*)> action);
  int Count() const { return FCount; }

private:
  std::deque<std::function<bool(TCommonDialog*)>> FScript;
  TCommonDialogHandler FPrevious;
  int FCount = 0;
};

// The pixel of a window's retained surface after painting what is pending
// (RGB, $00BBGGRR); for a control without a window, its parent's.
TColor SurfacePixel(TControl* c, int x, int y);
// The size of a window's retained surface: 0 x 0 while it holds none (no
// drawing has reached it yet).
TSize RetainedSurfaceSize(TWinControl* c);
// The number of pixels in which two pictures differ (all of them when their
// sizes differ).
int PictureDifferences(TBitmap& a, TBitmap& b);
// Renders the control (with its children) and writes a PNG; false on failure.
bool SaveControlPng(TControl* c, const std::string& fileName);
// The window as it paints itself (a native control's widget included), as a
// picture of its size; false without a window.
bool ControlPicture(TWinControl* c, TBitmap& out);
// The items of a combo box's dropped-down list as they paint themselves (the
// list's client area); false while the list is not shown.
bool DroppedListPicture(TWinControl* c, TBitmap& out);
// The pixel at the control's client point as the window system shows it:
// its whole top-level window rendered (native controls, what the layer
// paints over them, parents showing through); CLR_INVALID outside.
TColor ShownPixel(TControl* c, int x, int y);
// The pixel at the control's client point as the display holds it now: the
// window's picture as the window system was last given it, with nothing
// painted for the asking (what a person sees; CLR_INVALID without a window).
TColor DisplayedPixel(TControl* c, int x, int y);
// The points of the control's rectangle (its client coordinates, from the
// top-left corner) that no window paints when its top-level window is
// composed: a real display shows leftovers there, black on a fresh window.
std::vector<TPoint> UnpaintedPixels(TControl* c);
// The mouse cursor the window under the control's client point shows there
// (the standard cursor numbers; crDefault for the arrow).
TCursor ShownCursor(TControl* c, int x, int y);
// The shape a window was given with SetWindowRgn: true and its pixels (window
// coordinates) in shape; false while the window is rectangular.
bool WindowShape(TWinControl* c, TRegion& shape);

// A top-level window's place on the screen as the window system has it: the
// frame (the window manager's decoration included) and the client area.
TRect WindowFrameRect(TWinControl* c);
TRect WindowClientRect(TWinControl* c);
// What the window system is asked to give a top-level window: the caption's
// buttons and the sizes the user may drag it between (0 for no largest).
struct TWindowFrameAsk {
  bool Minimize = false, Maximize = false, Close = false, Help = false;
  TSize MinSize{}, MaxSize{};
};
TWindowFrameAsk WindowFrameAsk(TWinControl* c);
// Makes the native window of a control's window now, as asking for its
// window-system id does.
void MakeNativeWindow(TWinControl* c);
// The window system moves a top-level window's client area (a user's drag).
void MoveWindowClient(TWinControl* c, int x, int y);
// The window system's close request for a top-level window, as the title
// bar's close box makes it.
void CloseFromTitleBar(TWinControl* c);

// The window system makes the window holding the control the active one (a
// click on its caption); the events that follow run. Under a window manager
// that is once the manager has given it the keys.
::testing::AssertionResult ActivateWindow(TWinControl* c);

// How a person answers a question of the window system's own (a message box,
// an input box): Escape, Enter, Space (on the button that has the focus), or
// Alt+F4 (the window manager closes the box on F4, which it keeps; Alt goes
// to the box).
enum TAnswerKey { akEscape, akEnter, akSpace, akAltF4 };
// How the answer is given: a stroke of the key; a click on the button that
// key picks; or the key held down in the first question, then let go, every
// later question waiting for a stroke of its own: Escape, Enter or Space for
// the time of a few dozen repeats, Alt+F4 for a second (the window manager
// makes a close request of each of F4's repeats), or longer, for three. A
// held key goes through the X server where the program runs under a window
// manager (the server repeats it; tests/scripts/with_window_manager.py sets
// its delay and rate), else its repeats are sent as X sends them; Alt+F4 is
// held through the server only.
enum TAnswerWay { awKey, awMouse, awHeldKey, awHeldLonger };
// Runs Ask, which is to put questions through the dialog service, with the
// window system's own dialogs showing them (a file dialog is cancelled
// unless Ask answers it; one of the window system's that Ask shows is Ask's
// to drive, the questions over it are answered); answers each with Key the
// Way given, and delivers
// what the window system delivers once a box is gone: the release of a key
// pressed in it (and a held key's repeats) go to the window that has the
// focus then. False when no question came or the key did not answer one, or
// a held key answered a question that came while it was down or did not
// answer the one it was pressed in (LastAnswerFault says which).
bool AnswerQuestion(const std::function<void()>& Ask, TAnswerKey Key, TAnswerWay Way = awKey);
const std::string& LastAnswerFault();
// The held key's way through the server, the gate and the widgets, for a
// fault a test finds in what the answer left.
const std::string& LastAnswerTrace();
// Whether the run holds the close chord alone (ZELVORA_HELD_KEYS=chord: the
// held-key tests under the window managers besides openbox, each of which
// turns a held chord into close requests its own way); the tests that hold
// no chord are skipped there, but for the save dialogs' tables, which meet
// each manager's placing of the window system's dialogs.
bool ChordOnly();
const char* AnswerKeyName(TAnswerKey Key);

// The window manager's close chord (Alt+F4) held down through the X server
// over one of the program's windows, as a person's hand rests on it: Show
// brings the windows up (it may run one modally: the chord is then held
// inside its loop), and once the window Front names is up, active with the
// focus and the manager's active window, the chord goes down, stays HoldMs
// and comes up. A question that comes up meanwhile is left alone while the
// chord is down; once all the server sent is delivered, each question still
// up is told in Questions (its text) and cancelled. Held: the chord's grab
// of the keyboard took the focus from the window, so the manager's close
// requests were of it; Fault says what went wrong, with the chord's way.
// Meanwhile, when given, is done once while the chord is down, half its
// time after it went down (a click, a key struck). Only on a display under
// a window manager.
struct THeldChord {
  bool Held = false;
  std::vector<std::string> Questions;
  std::string Fault;
  // The chord's way, for a fault a test finds in what it left.
  std::string Trace;
};
THeldChord HoldCloseChord(const std::function<void()>& Show, const std::function<TCustomForm*()>& Front, int HoldMs,
                          const std::function<void()>& Meanwhile = {});

// Windows of the window system's own (the find and replace dialogs), found
// by their title among the visible top-level windows. A control is named by
// its text without the '&' ("Find Next", "Match case") or, for the text
// fields, by the label before it ("Find what:"). False when not found.
bool WindowShowing(const std::string& title);
bool SetWindowText(const std::string& title, const std::string& label, const std::string& text);
// The text of such a text field; empty when not found.
std::string WindowText(const std::string& title, const std::string& label);
// A key typed into such a text field, as the window system delivers it
// (offered as a shortcut first); false when the field is not found. An
// empty label types it into whatever has the focus in the window.
bool WindowKey(const std::string& title, const std::string& label, uint16_t vk, const std::string& text = "",
               TShiftState shift = {});
// The window system's close request, as the title bar's close box makes it,
// for such a window; false when none shows.
bool CloseWindowFromTitleBar(const std::string& title);
bool SetWindowCheck(const std::string& title, const std::string& control, bool checked);
bool PressWindowButton(const std::string& title, const std::string& button);
// Selects the item of that text in such a window's list (a file dialog's
// list of files) as the window's own list selects one, the focus left where
// it is; false while no list shows it.
bool SelectWindowListItem(const std::string& title, const std::string& item);
// Such a window's place on the screen, its frame included (empty when none
// shows), and the free area of the screen it shows on.
TRect ShownWindowFrame(const std::string& title);
TRect ShownWindowScreen(const std::string& title);
// The longest text of the labels such a window shows (a message box's message).
std::string ShownWindowMessage(const std::string& title);

}  // namespace guitest
