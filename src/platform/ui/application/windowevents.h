// Events of the application's own windows, reported by one application-wide
// event filter shared by every registered procedure: activation changes, the
// application becoming active or inactive, moves, resizes, shows, hides and
// window-state changes (minimising) of top-level windows; any window about
// to be destroyed; and each message taken from the queue before it goes out.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/application/messages.h"

// The kinds of window event the watchers get (see below).
enum TWindowEventKind { wekActivate, wekActivateApp, wekWindowPosChanged, wekDestroyWindow, wekGetMessage };

// A message as the queue hands it out.
struct TMsg {
  // The window it is for, and the message with its parameters.
  HWND Hwnd = 0;
  unsigned Message = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
};
// Whether a GetMessage watcher sees a message taken from the queue or only peeked at.
constexpr WPARAM PM_NOREMOVE = 0, PM_REMOVE = 1;

// What a WindowPosChanged reports in WParam: the window was shown, hidden, or
// its frame changed (minimised, maximised or restored); 0 for a move or a
// resize alone. The values are those of the window system's position flags.
constexpr WPARAM SWP_FRAMECHANGED = 0x0020, SWP_SHOWWINDOW = 0x0040, SWP_HIDEWINDOW = 0x0080;

// Activate: WParam 1 when the window became active, 0 when it lost that.
// ActivateApp: Window 0, WParam 1 when the application became active.
// DestroyWindow: the window (a child window too) whose handle goes now.
// GetMessage: Window 0, WParam PM_REMOVE, LParam the address of the TMsg
// about to be dispatched (a posted message, or input of the window system
// as a key, character or mouse message); a procedure may change it, the
// target window included.
using TWindowEventProc = std::function<void(TWindowEventKind Kind, HWND Window, WPARAM WParam, LPARAM LParam)>;

// The filter is installed with the first procedure and removed with the
// last; ids are never 0.
uintptr_t AddWindowEventProc(TWindowEventProc Proc);
void RemoveWindowEventProc(uintptr_t Id);
int WindowEventProcCount();

// Told by the layer: a window is about to lose its handle; a message is
// taken from the queue (Msg may come back changed).
void ReportWindowDestroying(HWND Window);
void ReportQueuedMessage(TMsg& Msg);
