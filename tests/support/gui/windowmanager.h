// What the window manager of an X display shows of the program's windows,
// read from the X server itself rather than from the window layer: where a
// window's frame lies (its client window's place on the root and the frame
// extents the manager published), the monitors' work areas, and a picture of
// the screen. Waits run on events, never on fixed sleeps, each for a thing
// it names and bounded only against a hang (THangClock, support/hangclock.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application/forms.h"
#include "support/hangclock.h"

class QWidget;

namespace windowmanager {

// Whether the program runs on an X display where a window manager says it
// manages the screen (_NET_SUPPORTING_WM_CHECK on the root window).
bool Running();
// The manager's name (_NET_WM_NAME of its check window).
std::string Name();

// A shown window as the X server has it: mapped (viewable), with the frame
// extents the manager published (_NET_FRAME_EXTENTS, 0 before it did).
struct TManagedWindow {
  bool Viewable = false;
  bool HasExtents = false;
  bool Maximised = false;  // both ways (_NET_WM_STATE)
  TRect Client;            // on the root window
  TRect Extents;           // left, top, right, bottom widths of the frame
  TRect Frame() const {
    return Rect(Client.Left - Extents.Left, Client.Top - Extents.Top, Client.Right + Extents.Right,
                Client.Bottom + Extents.Bottom);
  }
};
TManagedWindow Managed(TCustomForm* Form);
// The same of any top-level window of the program (a dialog of the window system).
TManagedWindow Managed(QWidget* Window);

// Runs the program's events until the shown window is up and framed and
// its frame lies where the window layer put it (Left, Top, Width, Height
// and the published extents agree). A failure names the window as both
// sides have it.
::testing::AssertionResult WaitUntilSettled(TCustomForm* Form);
// What the window layer and the X server say of a window, for a failure's
// message: its Left, Top, Width, Height, and the managed frame and client.
std::string Describe(TCustomForm* Form);
// Runs the program's events until the window is gone from the screen and
// the window manager has let it go (put it back on the root window).
::testing::AssertionResult WaitUntilUnmapped(TCustomForm* Form);
// Whether the window is up on the screen (its native window made and mapped).
bool Up(TCustomForm* Form);
// Asks for another size of the shown window's client as a user's drag of
// its frame does: through the window manager, which gives what the window's
// size hints allow. Then runs events until the manager has answered and the
// window has settled there.
::testing::AssertionResult AskSize(TCustomForm* Form, int Width, int Height);
// Takes the least size out of the shown window's size hints on the server,
// as a manager has them that read the hints before the program gave it one:
// the manager then gives the window whatever size it is asked for.
bool ForgetLeastSize(TCustomForm* Form);

// The window manager held still, as a process that gets no core is: stopped
// (SIGSTOP to the process ZELVORA_WINDOW_MANAGER_PID names, with the whole
// process group of a launcher that leads one) from Hold until Go or the end.
class THeldManager {
public:
  THeldManager();
  ~THeldManager();
  THeldManager(const THeldManager&) = delete;
  THeldManager& operator=(const THeldManager&) = delete;
  // Whether the launcher named the manager.
  bool Known() const { return FTarget != 0; }
  void Hold();
  void Go();

private:
  int FTarget = 0;  // its process, or minus its process group
  bool FHeld = false;
};

// Another client of the X server, on a connection of its own, that frames a
// window of the program's as a reparenting manager does, a step at a time
// (while the manager itself is held): the window put in a frame of its own
// (at the root's corner, the screen's size, unmapped) where it was on the
// screen, mapped in it, the frame's extents published (_NET_FRAME_EXTENTS)
// and the frame mapped. Each step answers once the server has done it.
class TFramingClient {
public:
  TFramingClient();
  ~TFramingClient();
  TFramingClient(const TFramingClient&) = delete;
  TFramingClient& operator=(const TFramingClient&) = delete;
  bool Connected() const;
  bool Reparent(TCustomForm* Form);
  bool MapWindow(TCustomForm* Form);
  // Left, top, right and bottom widths.
  bool Publish(TCustomForm* Form, const TRect& Extents);
  bool MapFrame();

private:
  struct TConnection;
  std::unique_ptr<TConnection> F;
};

// Runs the program's events until Done says so; What names what it waits
// for in the failure.
::testing::AssertionResult WaitFor(const std::string& What, const std::function<bool()>& Done);
// The same on a clock its caller restarts as its steps go on.
::testing::AssertionResult WaitFor(THangClock& Clock, const std::function<bool()>& Done);

// One step of a person's: what is done once the screen is ready for it.
struct TStep {
  std::string What;
  std::function<bool()> Ready;
  std::function<void()> Act;
};
// Runs the steps from a timer, so that they go on inside whatever loop runs
// (a menu's, a question's): each is done once it is Ready, which is waited
// for on one clock, restarted as each step is done. A step that never gets
// ready fails the run, naming it; the timer then calls TakeDown from inside
// whatever loop holds the program until it says all is taken down, so that
// the test can go on.
::testing::AssertionResult RunSteps(const std::vector<TStep>& Steps, const std::function<bool()>& TakeDown);

// The work areas of the monitors, as the manager publishes them.
std::vector<TRect> WorkAreas();

// Input as a person gives it, through the X server (its test extension): the
// window manager sees it first, as it sees a person's. A key is named by its
// keysym (0xff1b Escape, 0xffc7 F10, 0xffe9 the left Alt, a letter's code
// for a letter); a click is a press and release of the left button at a
// screen point. False without the extension or the key.
bool FakeKey(uint32_t Keysym, bool Down);
// The X window that has the input focus (where the server sends the keys);
// 0 without a display.
uint32_t InputFocus();
// Whether the server sends the keys to the window.
bool HasInputFocus(TCustomForm* Form);
// The window the manager takes for the active one (_NET_ACTIVE_WINDOW), the
// one its close chord closes; 0 without one.
uint32_t ActiveWindow();
// The process that shows a window, as its _NET_WM_PID says; 0 when unsaid.
uint32_t ProcessOf(uint32_t Window);
// The window a window is shown for (its WM_TRANSIENT_FOR: a question's
// owner); 0 for none.
uint32_t TransientFor(uint32_t Window);
// Where a top-level window's client lies on the screen; empty without it.
TRect ClientOnScreen(uint32_t Window);
// A window's title (_NET_WM_NAME, else WM_NAME); empty without one.
std::string TitleOf(uint32_t Window);
// Makes the top-level window the active one as a person does, through the
// window manager, and runs the program's events until it has the keys.
::testing::AssertionResult Activate(QWidget* Window);
// The widget Qt gives the keys to, with the control it is part of and its
// window's title, for a failure's message.
std::string FocusWidget();
// Whether the keys the server sends now go to the window: it has the
// server's input focus, and Qt has heard so (Qt drops a key for a window
// other than the one it last heard had the focus, when a box holds that).
bool TakesKeys(QWidget* Window);
bool TakesKeys(TCustomForm* Form);
// Turns the server's auto-repeat on, as on every desktop: a key held down
// with FakeKey repeats as a person's does. False without a display.
bool RepeatHeldKeys();
bool FakeKeyStroke(uint32_t Keysym);
// Strikes the key with the server held for this program alone, and answers
// the server's input focus the stroke met: the window manager moving the
// focus between a stroke and a question of where it went cannot make the
// answer name another window than the one the key was sent to.
uint32_t FakeKeyStrokeMeetingFocus(uint32_t Keysym);
// Printable ASCII text typed, a stroke a character, Shift held for the ones
// on a key's second level (capitals, "_"), never repeated by the server. The server takes the strokes at
// once and stamps them with its millisecond: a letter typed twice in one
// call comes as a held key's repeat, which no hand types, so a person's
// typing strikes a character a call. False without the extension or a key
// for a character.
bool FakeText(const std::string& Text);
// The same, each character from a client of its own that connects for it
// and goes once the server took it (a tool started for each key).
bool FakeTextAsAnotherClient(const std::string& Text);
// A chord as a person's fingers give it: the keys pressed in the order of
// Presses, then let go in the order of Releases (Ctrl before the letter, or
// after it); runs the program's events until it has had the last release.
// False without the extension or a key, or when it hung.
bool FakeChord(const std::vector<uint32_t>& Presses, const std::vector<uint32_t>& Releases);
// Gives a shown window the input focus as a click on it would, through the
// window manager, and runs events until the server sends the keys to it and
// the program has it as its active window; a failure says what it waited for.
::testing::AssertionResult Activate(TCustomForm* Form);
// A key or focus event as the X server sent it to the program, told as the
// program reads it, before Qt makes its own events of it: the key's keysym
// and the server's time, or the focus's mode (XCB_NOTIFY_MODE_...), and the
// window it was sent to (its class and title; empty: not a window of ours).
struct TServerKeyEvent {
  enum TKind { Press, Release, FocusIn, FocusOut } Kind = Press;
  uint32_t Keysym = 0;
  uint32_t Time = 0;
  int Mode = 0;
  void* Window = nullptr;  // the QWidget, or null
  std::string WindowName;
};
// Tells Tell of every key and focus event the server sends from now on (a
// failure's message says what the server sent and where); an empty Tell
// stops.
void TellServerKeys(std::function<void(const TServerKeyEvent&)> Tell);
// A mark behind every event the server sent the program so far, whoever has
// the keys (a window manager may take a key struck as a mark): its number,
// and whether the program has read everything up to it (true without a
// display).
uint32_t MarkServerQueue();
bool ServerQueueMarked(uint32_t Mark);
// The window layer's gate of the manager's close requests given events made
// by hand as the X server sends them: a raw press or release of a key, the
// focus moved into or out of a window, the keyboard grabbed away from a
// window that has the focus (a manager's grab of a key it binds), a raw
// click, a close request for a window (whether the gate takes it). False
// where no X server with XInput2 is there.
// A focus moved while the keyboard is grabbed (WhileGrabbed: a manager that
// keeps the keyboard for a key it binds gives the next window the focus so).
// The gate asks the window manager about each key let go (a mark it answers
// once it has read all the input before it); GateCaughtUp runs the
// program's events until every one is answered.
// The X window of a shown form (0 before it has one), for the gate's rows.
uint32_t XWindowOf(TCustomForm* Form);
bool GateHearsRawKeys();
void GateRawKey(uint8_t Key, bool Down, uint32_t Time);
void GateFocus(uint32_t Window, bool In, bool WhileGrabbed = false);
void GateGrab(uint32_t Window);
void GateRawClick(uint32_t Time);
bool GateCloseRequest(uint32_t Window, uint32_t Time);
::testing::AssertionResult GateCaughtUp();
// The note a window shows when the gate refused a close request that came
// after a click (the click may have asked for it): where it shows on the
// screen, empty while none shows.
TRect NotClosedNote();
bool FakeClick(TPoint ScreenPos);
// The same with the right button.
bool FakeRightClick(TPoint ScreenPos);
// A click as a hand gives it: the button down a few milliseconds after the
// call and let go a tenth of a second later, by the server's clock (the
// test goes on meanwhile).
bool FakeClickAsAPerson(TPoint ScreenPos, int Button = 1);
// The middle of the title bar the manager draws over a window.
TPoint TitleBarOf(TCustomForm* Form);
// A close request for the window as a script, a pager or a taskbar of
// another program asks the window manager for it (wmctrl -c: a message to
// the root window from a client of its own, no time given); false without
// a display.
bool CloseAsAScriptDoes(TCustomForm* Form);
bool CloseAsAScriptDoes(uint32_t Window);
// The window manager's own menu of the window, opened by a right click on
// its title bar (the menu its taskbar or window list opens too), and Close
// chosen in it by keys, as each manager's menu takes them (icewm's by its
// letter, the others' the last item); fails when the menu never came.
::testing::AssertionResult CloseFromWindowMenu(TCustomForm* Form);
// The gate's account of its steps (raw keys, marks answered, requests and
// what became of them) while it lives, for a failure's message.
class TGateTrace {
public:
  TGateTrace();
  ~TGateTrace();
  TGateTrace(const TGateTrace&) = delete;
  TGateTrace& operator=(const TGateTrace&) = delete;
  std::string Text() const { return *F; }

private:
  std::shared_ptr<std::string> F;
};
// Counts the close requests (WM_DELETE_WINDOW) the server brings the program
// for a window while it lives, whatever becomes of them.
class TCloseRequestWatch {
public:
  explicit TCloseRequestWatch(TCustomForm* Form);
  ~TCloseRequestWatch();
  TCloseRequestWatch(const TCloseRequestWatch&) = delete;
  TCloseRequestWatch& operator=(const TCloseRequestWatch&) = delete;
  int Count() const;

private:
  struct TFilter;
  std::unique_ptr<TFilter> F;
};
// The mouse moved to a screen point (again, should the window there have
// moved); true once the program has heard from the server that the pointer
// is in the widget it shows there: its window is up on the screen there,
// with nothing over it, and the program reads its events, so a click sent
// now goes to that widget.
bool PointerOver(TPoint ScreenPos);
// Whether the manager lists the shown top-level window among the windows it
// manages (_NET_CLIENT_LIST), as a task bar or a pager shows them.
bool ManagerLists(TWinControl* Window);
// The mouse moved to a screen point, no button pressed.
bool FakePointer(TPoint ScreenPos);
// The middle of the close box the manager draws in a window's title bar:
// the rightmost button of the title bar (openbox's layout).
TPoint CloseBoxOf(TCustomForm* Form);
TPoint CloseBoxOf(QWidget* Window);
// The close box of the message box in front; (-1, -1) while none is.
TPoint QuestionCloseBox();

// The message box in front, active with the keys and waiting for an
// answer; none: false.
bool QuestionUp();
// Whether a modal window of any kind runs.
bool ModalWindowUp();
// The text of the message box in front with the keys; empty while none is.
std::string QuestionText();
// The window system's file dialog as a person sees it: whether one is in
// front with the keys, and where they go in it; the text of its name box and
// whether all of it is selected; the kind chosen in its list of kinds (from
// 0) and whether that list is dropped down; the middles of the two boxes on
// the screen.
struct TFileDialogSeen {
  bool Up = false;
  bool NameBoxHasKeys = false;
  std::string Name;
  bool NameSelected = false;
  int Kind = -1;
  bool KindsDropped = false;
  TPoint NameBox, KindBox;
};
TFileDialogSeen FileDialogSeen();
// The modal window in front (a dialog of the window system), once it is up
// and framed by the manager where the program put it; none: null.
QWidget* ModalWindowSettled();
// The middle of the button of the message box in front that reads Text
// ("Cancel"), on the screen.
TPoint QuestionButton(const std::string& Text);
// Closes whatever modal window runs (a test that went wrong goes on).
void CloseModalWindows();

// Saves the screen as a PNG file; false when it could not.
bool SaveScreen(const std::string& FileName);

}  // namespace windowmanager
