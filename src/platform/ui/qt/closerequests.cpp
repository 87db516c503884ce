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

#include <set>
#include <xcb/xcb.h>

#include "platform/ui/qt/qt_ui.h"

namespace {

// The manager sends the request of a repeat that came just before the
// chord's release when it gets to it, which may be after the server told of
// the release: for so long a request is the ended grab's. No person clicks
// a close box that soon after letting a chord go.
constexpr qint64 kLateRequestMs = 500;

struct TKeyboardGrab {
  bool On = false;
  // The windows that had the focus when the grab began, until a request
  // made under it is taken.
  std::set<xcb_window_t> Closable;
  // Since the grab ended; invalid while none ended.
  QElapsedTimer Ended;
  bool Judges() const { return On || (Ended.isValid() && Ended.elapsed() < kLateRequestMs); }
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
          if (!grab.On) grab = {true, {}, {}};
          if ((e->response_type & 0x7f) == XCB_FOCUS_OUT) grab.Closable.insert(f->event);
          break;
        case XCB_NOTIFY_MODE_WHILE_GRABBED:
          // A grab that began while another program had the focus is one
          // all the same.
          if (!grab.On) grab = {true, {}, {}};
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
      if (!grab.Judges() || !IsDeleteWindow(m)) return true;
      if (grab.Closable.count(m->window) == 0) return false;
      grab.Closable.clear();
      return true;
    }
    default: return true;
  }
}
