// The window manager's close requests, judged by what the X server says of
// the keys and buttons.
//
// A window manager turns its close chord (Alt+F4) into a close request at
// the key's press and, held down, at each of its repeats; some keep the
// keyboard grabbed from press to release, some grab and let go at every
// repeat, some give a request the time of the key event that made it and
// some no time at all. What every manager leaves alike is the server's own
// account of the keys: XInput2's raw events, which the server sends every
// client that asks, on its root window, for each press and release of a key
// or button whoever has the focus or a grab, in order with the manager's
// requests, and never for a key's repeats. So one hold of a key is its press
// to its release, as the server saw them.
//
// A request is judged by what made it. One the manager made of a held key
// (its press, a repeat, or one it sends late, after the release) is the
// hold's: a hold closes at most one window, and only one that had the focus
// when the key went down; a question or a window that came up under it
// closes only to a key struck afresh, a hold of its own. Any other request
// (a click on the close box, a pager's or a script's) is taken. A request
// with a time was made by the input of that time: a click if a button went
// down or up then, the hold of a key down then. One without a time, after
// a click (a button's press or release) it is the click's; else it is the
// hold of the last key pressed that the manager took (it grabbed the
// keyboard while the key was down; a key typed after the chord is not its),
// while that is down, or let go a short while ago with requests owed: its
// requests short of the grabs the manager began while it was down, or the
// focus moved while it was down, so that grabs begun on the way no window
// of ours saw (such a manager grabs at the press and at each repeat, and
// sends the requests of the repeats before the release late, after it,
// seconds late on a busy machine); else it is taken.
//
// Nothing else is remembered that the server does not go on telling: a
// release this program never saw (a key sent to its window alone, which has
// no raw events, or a chord the manager kept) leaves no key down here, and
// every press or click afterwards starts afresh.
#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include "platform/ui/qt/qt_ui.h"

namespace {

std::function<void(const std::string&)>& Told() {
  static std::function<void(const std::string&)> tell;
  return tell;
}
void Tell(const std::string& What) {
  if (Told()) Told()(What);
}
std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", v);
  return text;
}
std::string WindowsText(const std::set<xcb_window_t>& windows) {
  std::string text = "{";
  for (xcb_window_t w : windows) text += (text.size() > 1 ? " " : "") + Hex(w);
  return text + "}";
}

// One hold of a key, from the server's raw press to its raw release.
struct THold {
  uint8_t Key = 0;
  xcb_timestamp_t Pressed = 0, Released = 0;
  bool Down = true;
  // The program's windows that had the focus when the key went down (a
  // window and the native windows of its own that hold the focus).
  std::set<xcb_window_t> Closable;
  // Whether the manager made a request of it, and whether one was taken.
  bool Requested = false, Taken = false;
  // The order of its press among the raw events; the grabs of the keyboard
  // that began in a window of ours while it was down (a manager that grabs
  // at each repeat begins one for each request it makes); the requests
  // without a time it made.
  uint64_t Order = 0;
  int Grabs = 0, Untimed = 0;
  // Whether the focus came to or left a window of ours while it was down
  // (the one it closed gone, the next, of this program or another, not yet
  // given it): the grabs the manager began on the way no window of ours
  // saw, so its late requests cannot be counted against them. When it was
  // let go, on this program's clock.
  bool Blind = false;
  std::chrono::steady_clock::time_point ReleasedHere;
};

// Whether time a is later than b on the server's clock (which wraps).
bool After(xcb_timestamp_t a, xcb_timestamp_t b) { return static_cast<int32_t>(a - b) > 0; }

class TRawInput {
public:
  // Asks the server for the raw events (once there is a connection); false
  // where it has no XInput2: every request is taken then.
  bool Selected(xcb_connection_t* c) {
    if (FConnection == c) return FOpcode != 0;
    FConnection = c;
    FOpcode = 0;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!ext || !ext->present || !screen) return false;
    constexpr uint32_t ours = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                              XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    // What the rest of the program (Qt) asked of the root window for the
    // master devices stays asked, and its events go on to it.
    uint32_t theirs = 0;
    std::unique_ptr<xcb_input_xi_get_selected_events_reply_t, decltype(&std::free)> sel(
        xcb_input_xi_get_selected_events_reply(c, xcb_input_xi_get_selected_events(c, screen->root), nullptr),
        &std::free);
    if (sel)
      for (auto it = xcb_input_xi_get_selected_events_masks_iterator(sel.get()); it.rem; xcb_input_event_mask_next(&it))
        if (it.data->deviceid == XCB_INPUT_DEVICE_ALL_MASTER && it.data->mask_len > 0)
          theirs = xcb_input_event_mask_mask(it.data)[0];
    struct {
      xcb_input_event_mask_t Head;
      uint32_t Mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, theirs | ours};
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(c, xcb_input_xi_select_events_checked(c, screen->root, 1, &mask.Head)), &std::free);
    if (error) return false;
    FTheirs = theirs;
    FOpcode = ext->major_opcode;
    // The focus now, and the windows it lies within, for a key that goes
    // down before the focus next moves.
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    for (xcb_window_t w = focus ? focus->focus : XCB_NONE; w != XCB_NONE && w != screen->root;) {
      FFocused.insert(w);
      std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
          xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr), &std::free);
      w = tree ? tree->parent : XCB_NONE;
    }
    return true;
  }

  // Follows a raw event of ours; false for any other event.
  bool Follow(const xcb_generic_event_t* e, bool& Theirs) {
    if ((e->response_type & 0x7f) != XCB_GE_GENERIC) return false;
    const auto* g = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
    if (g->extension != FOpcode) return false;
    const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(e);
    uint32_t bit = 0;
    switch (raw->event_type) {
      case XCB_INPUT_RAW_KEY_PRESS: Press(static_cast<uint8_t>(raw->detail), raw->time); break;
      case XCB_INPUT_RAW_KEY_RELEASE: Release(static_cast<uint8_t>(raw->detail), raw->time); break;
      case XCB_INPUT_RAW_BUTTON_PRESS:
      case XCB_INPUT_RAW_BUTTON_RELEASE: Click(raw->time); break;
      default: return false;
    }
    bit = 1u << raw->event_type;
    Theirs = (FTheirs & bit) != 0;
    return true;
  }

  void Focus(const xcb_focus_in_event_t* f, bool In) {
    const bool virtualDetail = f->detail == XCB_NOTIFY_DETAIL_VIRTUAL ||
                               f->detail == XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL ||
                               f->detail == XCB_NOTIFY_DETAIL_POINTER || f->detail == XCB_NOTIFY_DETAIL_POINTER_ROOT ||
                               f->detail == XCB_NOTIFY_DETAIL_NONE;
    // A grab that takes the keys from the window that has them, while a key
    // is down: the manager's, of that key.
    if (!In && f->mode == XCB_NOTIFY_MODE_GRAB && !virtualDetail && !FHolds.empty() && FHolds.back().Down) {
      ++FHolds.back().Grabs;
      FBound.insert(FHolds.back().Key);
    }
    // The focus itself moves with the keyboard free or while it is grabbed;
    // a grab's beginning and end move only where the keys go for a while.
    if (f->mode != XCB_NOTIFY_MODE_NORMAL && f->mode != XCB_NOTIFY_MODE_WHILE_GRABBED) return;
    if (f->detail == XCB_NOTIFY_DETAIL_POINTER || f->detail == XCB_NOTIFY_DETAIL_POINTER_ROOT ||
        f->detail == XCB_NOTIFY_DETAIL_NONE)
      return;
    if (In) FFocused.insert(f->event);
    // Out to a window within it: it still holds the focus.
    else if (f->detail != XCB_NOTIFY_DETAIL_INFERIOR) FFocused.erase(f->event);
    // On its way from one window to the next the focus is where no window
    // of ours sees the grabs the manager begins.
    if (f->detail != XCB_NOTIFY_DETAIL_INFERIOR)
      for (THold& h : FHolds)
        if (h.Down) h.Blind = true;
    if (Told())
      Tell(std::string("focus ") + (In ? "in " : "out ") + Hex(f->event) + " mode " + std::to_string(f->mode) +
           " detail " + std::to_string(f->detail) + ": focused " + WindowsText(FFocused));
  }

  // Whether a close request for the window, with the manager's time of the
  // input that made it (0: none given), is to be taken.
  bool Take(xcb_window_t Window, xcb_timestamp_t Time) {
    THold* hold = Time != 0 ? HoldAt(Time) : HoldOfLastPress();
    const std::string request = "close request for " + Hex(Window) + " at " + std::to_string(Time) + ": ";
    if (!hold) {
      Tell(request + "of no hold: taken");
      return true;
    }
    hold->Requested = true;
    if (Time == 0) ++hold->Untimed;
    const std::string of = "of key " + std::to_string(hold->Key) + " pressed at " + std::to_string(hold->Pressed) +
                           " over " + WindowsText(hold->Closable);
    if (hold->Taken || hold->Closable.count(Window) == 0) {
      Tell(request + of + ": refused" + (hold->Taken ? " (its one close taken)" : ""));
      return false;
    }
    hold->Taken = true;
    Tell(request + of + ": taken");
    return true;
  }

private:
  void Press(uint8_t key, xcb_timestamp_t time) {
    // A press of a key already down (its release lost) begins it afresh.
    Release(key, time);
    FHolds.push_back(THold{key, time, 0, true, FFocused, false, false, ++FOrder, 0, 0, false, {}});
    Tell("raw press of key " + std::to_string(key) + " at " + std::to_string(time) + " over " + WindowsText(FFocused));
    while (FHolds.size() > kKept) FHolds.pop_front();
  }
  void Release(uint8_t key, xcb_timestamp_t time) {
    for (THold& h : FHolds)
      if (h.Key == key && h.Down) {
        h.Down = false, h.Released = time;
        h.ReleasedHere = std::chrono::steady_clock::now();
        Tell("raw release of key " + std::to_string(key) + " at " + std::to_string(time));
      }
  }
  void Click(xcb_timestamp_t time) {
    FClicks.push_back(time);
    while (FClicks.size() > kKept) FClicks.pop_front();
    FLastClick = ++FOrder;
  }
  // The hold whose key made an input of that time: none where a button went
  // down or up then (a click), else the last key down then. The millisecond
  // of a release is still its hold's: a server kept waiting (a busy machine)
  // makes the repeat its timer owes and takes the release in one wake, at
  // one time, and the manager makes a close request of that repeat.
  THold* HoldAt(xcb_timestamp_t time) {
    for (xcb_timestamp_t c : FClicks)
      if (c == time) return nullptr;
    for (auto it = FHolds.rbegin(); it != FHolds.rend(); ++it)
      if (!After(it->Pressed, time) && (it->Down || !After(time, it->Released))) return &*it;
    return nullptr;
  }
  // A request without a time: none after a click; else of the last key
  // pressed since that the manager takes (it grabbed the keyboard while
  // that key was down, this time or before: a manager that holds the keys
  // back while it decides lets the grab of a chord struck afresh come after
  // its release; a key it does not take, such as one typed right after the
  // chord, makes no request of it) while it is down, or let go a short
  // while ago with requests owed: fewer requests without a time than the
  // grabs the manager began while it was down, or grabs no window of ours
  // saw as the focus moved (one it sends late, after the release, is made
  // of a repeat before it; a manager kept waiting sends them seconds late);
  // else of the last key down (a chord pressed over another program, whose
  // grabs no window of ours saw yet).
  THold* HoldOfLastPress() {
    THold* down = nullptr;
    for (auto it = FHolds.rbegin(); it != FHolds.rend() && it->Order > FLastClick; ++it) {
      if (it->Grabs == 0 && FBound.count(it->Key) == 0) {
        if (it->Down && !down) down = &*it;
        continue;
      }
      if (it->Down) return &*it;
      const bool owed = it->Untimed < it->Grabs || it->Blind;
      if (owed && std::chrono::steady_clock::now() - it->ReleasedHere < kOwedFor) return &*it;
      break;
    }
    return down;
  }

  static constexpr size_t kKept = 64;
  static constexpr std::chrono::seconds kOwedFor{10};
  xcb_connection_t* FConnection = nullptr;
  uint8_t FOpcode = 0;
  uint32_t FTheirs = 0;
  std::set<xcb_window_t> FFocused;
  // The keys the manager has taken (grabbed the keyboard while one was down).
  std::set<uint8_t> FBound;
  std::deque<THold> FHolds;
  std::deque<xcb_timestamp_t> FClicks;
  // The order of the raw events, and that of the last click.
  uint64_t FOrder = 0, FLastClick = 0;
};

TRawInput& Input() {
  static TRawInput input;
  return input;
}

bool IsDeleteWindow(xcb_connection_t* c, const xcb_client_message_event_t* m) {
  return m->format == 32 && m->type == XServerAtom(c, "WM_PROTOCOLS") &&
         m->data.data32[0] == XServerAtom(c, "WM_DELETE_WINDOW");
}

}  // namespace

void TellCloseRequests(std::function<void(const std::string&)> Tell) { Told() = std::move(Tell); }

bool PassCloseRequest(const QByteArray& Type, void* Message) {
  if (Type != "xcb_generic_event_t") return true;
  xcb_connection_t* c = XServerConnection();
  TRawInput& input = Input();
  if (!c || !input.Selected(c)) return true;
  const auto* e = static_cast<const xcb_generic_event_t*>(Message);
  bool theirs = false;
  if (input.Follow(e, theirs)) return theirs;
  switch (e->response_type & 0x7f) {
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
      input.Focus(reinterpret_cast<const xcb_focus_in_event_t*>(e), (e->response_type & 0x7f) == XCB_FOCUS_IN);
      return true;
    case XCB_CLIENT_MESSAGE: {
      const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
      if (!IsDeleteWindow(c, m)) return true;
      return input.Take(m->window, m->data.data32[1]);
    }
    default: return true;
  }
}
