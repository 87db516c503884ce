// Shared, counted window-event hooks of the GUI thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/application/forms.h"
#include "platform/ui/application/windowevents.h"
#include "platform/ui/controls/controls.h"
#include "support/gui/guitest.h"
#include "toolbar/window_events.h"

namespace {

// Handlers are plain functions without a user argument, so what they see has to go into globals,
// which SetUp clears for each test of the fixture.
std::vector<std::string> gCalls;
int gInstalls = 0, gRemoves = 0;

// The made-up handle tells its hook type and is never zero for the types used here: type 0 gives
// 100, while InstalledHook reports 0 for a type that is not installed.
uintptr_t CountingInstall(int Type) {
  ++gInstalls;
  return 100 + Type;
}
void CountingRemove(int, uintptr_t) { ++gRemoves; }

// An entry holds the code's number and the window, so code 2 for window 7 becomes "A2:7". HandlerB
// leaves the window out.
void HandlerA(THookCode Code, HWND Wnd, WPARAM, LPARAM) {
  gCalls.push_back("A" + std::to_string(Code) + ":" + std::to_string(Wnd));
}
void HandlerB(THookCode Code, HWND, WPARAM, LPARAM) { gCalls.push_back("B" + std::to_string(Code)); }
void Throwing(THookCode, HWND, WPARAM, LPARAM) { throw std::runtime_error("handler failed"); }

struct THooks : ::testing::Test {
  THookInstaller Old;
  void SetUp() override {
    // The counting pair replaces the installer in use, which is kept in Old so that TearDown can
    // put it back.
    Old = SetHookInstaller({CountingInstall, CountingRemove});
    gCalls.clear();
    gInstalls = gRemoves = 0;
  }
  void TearDown() override {
    // The registry goes away with its last handler, so each test of this fixture must unregister
    // all it registered before it ends.
    EXPECT_FALSE(HookRegistryExists());
    SetHookInstaller(Old);
  }
};

TEST_F(THooks, TwoUsersOfOneHandlerShareCountedHooks) {
  TObject U1, U2;
  RegisterHookHandler(&U1, HandlerA, {hcActivate, hcWindowPosChanged, hcDestroyWindow});
  RegisterHookHandler(&U2, HandlerA, {hcActivate, hcWindowPosChanged, hcDestroyWindow});
  RegisterHookHandler(&U2, HandlerA, {hcActivate, hcWindowPosChanged, hcDestroyWindow});  // counted once
  // Three codes need only two hooks: hcActivate and hcWindowPosChanged share type 0, and
  // hcDestroyWindow has type 1. The reference count goes by user, not by code, so it is 2 for type
  // 0 rather than 4.
  EXPECT_EQ(gInstalls, 2);
  EXPECT_EQ(HookRefCount(0), 2);
  EXPECT_EQ(HookRefCount(1), 2);
  EXPECT_EQ(InstalledHook(0), 100u);
  EXPECT_EQ(InstalledHook(2), 0u);

  // The handler has two users but is called once per event, so this message adds the single entry
  // "A2:7".
  CallWndProcHook(0x0047, 7, 0, 0);
  CBTDestroyWindowHook(9);
  GetMessageHook(0, 0);              // nobody asked
  CallWndProcHook(0x0010, 7, 0, 0);  // not one of the three messages
  const std::vector<std::string> Expected = {"A2:7", "A3:9"};
  EXPECT_EQ(gCalls, Expected);

  UnregisterHookHandler(&U1, HandlerA);
  // U2 still counts both types, so the hooks stay in place until it leaves too.
  EXPECT_EQ(gRemoves, 0);
  EXPECT_EQ(InstalledHook(0), 100u);
  UnregisterHookHandler(&U1, HandlerA);  // gone already: nothing happens
  UnregisterHookHandler(&U2, HandlerB);  // never registered
  EXPECT_EQ(HookRefCount(0), 1);
  UnregisterHookHandler(&U2, HandlerA);
  EXPECT_EQ(gRemoves, 2);
}

TEST_F(THooks, AFailingHandlerDoesNotStopTheOthers) {
  TObject U;
  // The exception must not leave CallWndProcHook either, since it would then end the test body and
  // fail the test.
  RegisterHookHandler(&U, Throwing, {hcActivateApp});
  RegisterHookHandler(&U, HandlerB, {hcActivateApp, hcGetMessage});
  EXPECT_EQ(gInstalls, 2);  // types 0 and 2
  CallWndProcHook(0x001C, 0, 1, 0);
  GetMessageHook(0, 0);
  const std::vector<std::string> Expected = {"B1", "B4"};
  EXPECT_EQ(gCalls, Expected);
  // One user can hold several handlers, and each is unregistered by its own call.
  UnregisterHookHandler(&U, Throwing);
  EXPECT_EQ(gRemoves, 0);  // B still counts type 0
  UnregisterHookHandler(&U, HandlerB);
  EXPECT_EQ(gRemoves, 2);
}

std::vector<HWND> gPosChanged;
void PosHandler(THookCode Code, HWND Wnd, WPARAM, LPARAM) {
  if (Code == hcWindowPosChanged) gPosChanged.push_back(Wnd);
}

TEST(TWindowEvents, ShowingAFormReachesTheHookThroughTheLayerFilter) {
  gPosChanged.clear();
  TObject U;
  // The count is compared with its value at the start, so event procedures that are already
  // present do not matter.
  const int Before = WindowEventProcCount();
  RegisterHookHandler(&U, PosHandler, {hcWindowPosChanged});
  EXPECT_EQ(WindowEventProcCount(), Before + 1);
  {
    TForm F(nullptr);
    F.SetBounds(10, 10, 200, 100);
    F.Show();
    F.SetBounds(30, 10, 200, 100);
    EXPECT_FALSE(gPosChanged.empty());
    // EXPECT_FALSE lets the test go on after a failure, and back() on an empty vector is
    // undefined.
    if (!gPosChanged.empty()) {
      EXPECT_EQ(gPosChanged.back(), F.Handle());
    }
    F.Hide();
  }
  UnregisterHookHandler(&U, PosHandler);
  EXPECT_EQ(WindowEventProcCount(), Before);
  EXPECT_FALSE(HookRegistryExists());
}

// A window that notes the messages of the program's own range it gets.
class TNotingControl : public TWinControl {
public:
  using TWinControl::TWinControl;
  std::vector<unsigned> Got;
  void WndProc(TMessage& M) override {
    // Only messages from WM_USER up to WM_USER + 0xFF are noted, which keeps the window's ordinary
    // traffic out of Got. Every message still goes on to the base class.
    if (M.Msg >= WM_USER && M.Msg < WM_USER + 0x100) Got.push_back(M.Msg);
    TWinControl::WndProc(M);
  }
};

// A form whose window can be destroyed without freeing the form.
class TRecreatedForm : public TForm {
public:
  using TForm::TForm;
  using TWinControl::DestroyHandle;
};

std::vector<HWND> gDestroyed;
std::vector<unsigned> gTaken;
HWND gRedirectTo = 0;
void QueueHandler(THookCode Code, HWND Wnd, WPARAM WParam, LPARAM LParam) {
  if (Code == hcDestroyWindow) gDestroyed.push_back(Wnd);
  if (Code != hcGetMessage) return;
  EXPECT_EQ(Wnd, 0u);
  EXPECT_EQ(WParam, PM_REMOVE);
  // LParam carries the address of the message itself, so a change made here takes effect before
  // the message is dispatched.
  auto* M = reinterpret_cast<TMsg*>(LParam);
  gTaken.push_back(M->Message);
  if (M->Message == WM_USER + 2) M->Hwnd = gRedirectTo;
}

TEST(TWindowEvents, DestroyAndGetMessageHooksSeeTheLayersWindowsAndQueue) {
  guitest::EnsureGui();
  gDestroyed.clear();
  gTaken.clear();
  TObject U;
  RegisterHookHandler(&U, QueueHandler, {hcDestroyWindow, hcGetMessage});
  EXPECT_NE(InstalledHook(1), 0u);
  EXPECT_NE(InstalledHook(2), 0u);
  {
    TRecreatedForm F(nullptr);
    F.SetBounds(10, 10, 200, 100);
    auto* Child = new TNotingControl(&F);
    Child->SetParent(&F);
    F.Show();
    // The handles are saved now because they are compared after DestroyHandle, when the windows
    // are gone.
    const HWND FormWnd = F.Handle(), ChildWnd = Child->Handle();
    gRedirectTo = ChildWnd;
    struct Case {
      unsigned Msg;
      std::vector<unsigned> ChildGets;
    };
    // Posted to the form: the hook sees each; the one it redirects reaches the child.
    for (const Case& C : {Case{WM_USER + 1, {}}, Case{WM_USER + 2, {WM_USER + 2}}}) {
      Child->Got.clear();
      gTaken.clear();
      // The message is only queued here; ProcessEvents takes it out, which is when the hook runs.
      // WM_USER + 1 stays with the form, so the child gets nothing, while WM_USER + 2 ends up at
      // the child.
      PostMessage(FormWnd, C.Msg, 7, 9);
      guitest::ProcessEvents();
      EXPECT_EQ(gTaken, std::vector<unsigned>{C.Msg});
      EXPECT_EQ(Child->Got, C.ChildGets) << C.Msg;
    }
    // Keys typed come out of the queue as well.
    gTaken.clear();
    Child->SetFocus();
    guitest::Key(Child, 'A', "a");
    // Typing may bring other messages through the queue as well, so the test looks for these two
    // instead of comparing the whole list.
    EXPECT_NE(std::find(gTaken.begin(), gTaken.end(), unsigned(WM_KEYDOWN)), gTaken.end());
    EXPECT_NE(std::find(gTaken.begin(), gTaken.end(), unsigned(WM_CHAR)), gTaken.end());
    // Cleared just before the form's window is destroyed, so that the exact comparison below sees
    // only the windows destroyed by this step.
    gDestroyed.clear();
    F.Hide();
    F.DestroyHandle();
    // The window first, then its children.
    EXPECT_EQ(gDestroyed, (std::vector<HWND>{FormWnd, ChildWnd}));
  }
  UnregisterHookHandler(&U, QueueHandler);
  EXPECT_FALSE(HookRegistryExists());
}

}  // namespace
