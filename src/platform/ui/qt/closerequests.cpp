// The window manager's close requests, judged as the X server sends them.
//
// A window manager keeps its close chord (Alt+F4) to itself: from the
// chord's press to its release the keyboard is the manager's (grabbed), and
// it makes a close request of the press and of each of the key's repeats.
// The server tells the window that had the focus when the grab began that
// it lost it to the grab, each window that gets the focus meanwhile that it
// came up under the grab, and the focused window when the grab ends. A
// request made under a grab is taken once, and only for a window that had
// the focus when the grab began: one hold closes one window, and a question
// or a window that came up under it closes only to a chord struck afresh,
// which begins a grab of its own. A request made with the keyboard free (a
// click on the close box) is taken.
#include <QByteArray>
#include <QElapsedTimer>

#include <cstdint>
#include <set>
#include <xcb/xcb.h>

#include "platform/ui/qt/qt_ui.h"

namespace {

// The manager sends the requests of the repeats that came just before the
// chord's release when it gets to them, which may be after the server told
// of the release (later still on a busy machine). A request is the ended
// grab's while it follows the grab's last one within this time, by the
// server's clock (each repeat's request carries the time of the repeat), or
// by ours where the manager gave no time: longer than a key waits before it
// repeats, and sooner than a person clicks a close box after letting a chord
// go.
constexpr int64_t kLateRequestMs = 1000;

struct TKeyboardGrab {
  bool On = false;
  // The windows that had the focus when the grab began, until a request
  // made under it is taken.
  std::set<xcb_window_t> Closable;
  // The server's time of the grab's last request (0: none, or no time
  // given), and our clock since the grab ended (invalid while on).
  xcb_timestamp_t LastRequest = 0;
  QElapsedTimer Ended;
  bool Owns(xcb_timestamp_t time) const {
    if (On) return true;
    if (!Ended.isValid()) return false;
    if (time != 0 && LastRequest != 0) return static_cast<int32_t>(time - LastRequest) <= kLateRequestMs;
    return Ended.elapsed() <= kLateRequestMs;
  }
};

TKeyboardGrab& Grab() {
  static TKeyboardGrab grab;
  return grab;
}

bool IsDeleteWindow(const xcb_client_message_event_t* m) {
  xcb_connection_t* c = XServerConnection();
  return c && m->format == 32 && m->type == XServerAtom(c, "WM_PROTOCOLS") &&
         m->data.data32[0] == XServerAtom(c, "WM_DELETE_WINDOW");
}

}  // namespace

bool PassCloseRequest(const QByteArray& Type, void* Message) {
  if (Type != "xcb_generic_event_t") return true;
  const auto* e = static_cast<const xcb_generic_event_t*>(Message);
  TKeyboardGrab& grab = Grab();
  switch (e->response_type & 0x7f) {
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
      const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(e);
      switch (f->mode) {
        case XCB_NOTIFY_MODE_GRAB:
          if (!grab.On) grab = {true, {}, 0, {}};
          if ((e->response_type & 0x7f) == XCB_FOCUS_OUT) grab.Closable.insert(f->event);
          break;
        case XCB_NOTIFY_MODE_WHILE_GRABBED:
          // A grab that began while another program had the focus is one
          // all the same.
          if (!grab.On) grab = {true, {}, 0, {}};
          break;
        case XCB_NOTIFY_MODE_UNGRAB:
          if (grab.On) {
            grab.On = false;
            grab.Ended.start();
          }
          break;
        default:
          // The focus moves with the keyboard free: a grab still on here
          // ended while another program had the focus.
          if (grab.On) grab = {};
          break;
      }
      return true;
    }
    case XCB_CLIENT_MESSAGE: {
      const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
      const xcb_timestamp_t time = m->data.data32[1];
      if (!grab.Owns(time) || !IsDeleteWindow(m)) return true;
      if (time != 0) grab.LastRequest = time;
      if (grab.Closable.count(m->window) == 0) return false;
      grab.Closable.clear();
      return true;
    }
    default: return true;
  }
}
