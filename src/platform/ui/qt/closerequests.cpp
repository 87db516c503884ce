// The window manager's close requests, judged by what the X server says of
// the keys and buttons.
//
// A window manager turns its close chord (Alt+F4) into a close request at
// the key's press and, held down, at each of its repeats; some keep the
// keyboard grabbed from press to release, some grab and let go at every
// repeat, some give a request the time of the key event that made it, some
// no time at all, and some the time of whatever input they saw last. What
// every manager leaves alike is the server's own account of the keys:
// XInput2's raw events, which the server sends every client that asks, on
// its root window, for each press and release of a key or button whoever
// has the focus or a grab, and never for a key's repeats. So one hold of a
// key is its press to its release, as the server saw them.
//
// A request is judged by what made it. One the manager made of a held key
// (its press, a repeat, or one it sends late, after the release) is the
// hold's: a hold closes at most one window, and only one that had the focus
// when the key went down; a question or a window that came up under it
// closes only to a key struck afresh, a hold of its own. Any other request
// (a click on the close box, a taskbar's, a pager's or a script's) is taken.
// A hold can make requests only where the manager took its key: it grabbed
// the keyboard, or moved the focus while keeping it, while the key was down.
//
// When the hold's requests end is the manager's word, never a clock: a
// manager reads its input in the order the server gave it and sends a
// request as it reads the key that made it, a busy one seconds late. So at
// a hold's release the gate asks the manager a thing it answers in that
// order (a move of a window of the gate's own that is never shown, which
// the manager passes on), and every request that comes before the answer
// may be the hold's; none that comes after it is. Until then a request
// with a time is the hold's if a key of it was down then and no button
// went down or up then on the window's frame (a click's); one without a
// time is the last such hold's. A refused request that came after a click
// on the window's frame may be the click's: the window says that it was not
// closed, and why.
//
// Nothing else is remembered that the server does not go on telling: a
// release this program never saw (a key sent to its window alone, which has
// no raw events, or a chord the manager kept) leaves no key down here, and
// every press afterwards starts afresh.
#include <QByteArray>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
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

// Marks behind the input the window manager has read: each is a move of a
// window of our own that is never shown, which the server hands the manager
// to decide (it redirects its root window's children), after everything it
// gave the manager before; the manager passes it on, and the server tells
// us the window moved. A manager that never answers one (or no manager at
// all: the server then moves it at once) leaves the first one unanswered,
// and no mark is waited for.
class TManagerMarks {
public:
  void Make(xcb_connection_t* c, xcb_window_t Root) {
    FConnection = c;
    FWindow = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, FWindow, Root, kPlace, kPlace, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    FSent = FAnswered = 0;
    FHeard = false;
    Send();
  }
  // Sends a mark; its number.
  uint64_t Send() {
    if (!FConnection) return 0;
    ++FSent;
    // Each mark moves the window to a place of its own (a mark's number
    // told from the few that may be outstanding), never the place before.
    const uint32_t x = static_cast<uint32_t>(kPlace - static_cast<int>(FSent % kPlaces));
    xcb_configure_window(FConnection, FWindow, XCB_CONFIG_WINDOW_X, &x);
    xcb_flush(FConnection);
    return FSent;
  }
  // Follows the server's word of the window's move; false for any other
  // window.
  bool Follow(const xcb_configure_notify_event_t* e) {
    if (!FConnection || e->window != FWindow) return false;
    // The first mark still out with that place; a place of none (a manager
    // that put the window elsewhere) answers the next.
    uint64_t answered = FAnswered + 1;
    for (uint64_t n = FAnswered + 1; n <= FSent; ++n)
      if (static_cast<int>(kPlace - static_cast<int>(n % kPlaces)) == e->x) {
        answered = n;
        break;
      }
    FAnswered = std::min(answered, FSent);
    FHeard = true;
    Tell("the manager answered mark " + std::to_string(FAnswered) + " of " + std::to_string(FSent));
    return true;
  }
  // Whether the manager has read everything the server gave it before the
  // mark was sent.
  bool Answered(uint64_t Mark) const { return !FHeard || Mark <= FAnswered; }
  // Whether the manager answers marks, and has answered every one sent.
  bool AllAnswered() const { return FHeard && FAnswered == FSent; }

private:
  static constexpr int kPlace = -20000, kPlaces = 256;
  xcb_connection_t* FConnection = nullptr;
  xcb_window_t FWindow = 0;
  uint64_t FSent = 0, FAnswered = 0;
  bool FHeard = false;
};

// One hold of a key, from the server's raw press to its raw release.
struct THold {
  uint8_t Key = 0;
  xcb_timestamp_t Pressed = 0, Released = 0;
  bool Down = true;
  // The program's windows that had the focus when the key went down (a
  // window and the native windows of its own that hold the focus).
  std::set<xcb_window_t> Closable;
  // The order of its press among the raw events.
  uint64_t Order = 0;
  // Whether the manager took the key (grabbed the keyboard, or moved the
  // focus while keeping it, while it was down), whether a request of it was
  // taken, and the mark sent as it was let go.
  bool Bound = false, Taken = false;
  uint64_t ReleaseMark = 0;
};

// A button's press or release, the window on the root it was over (a
// manager's frame, or a window it does not frame; none where no key was
// held then, when it is not asked) and where on the screen.
struct TClick {
  xcb_timestamp_t Time = 0;
  uint64_t Order = 0;
  xcb_window_t Over = XCB_NONE;
  int16_t X = 0, Y = 0;
};

// Whether time a is later than b on the server's clock (which wraps).
bool After(xcb_timestamp_t a, xcb_timestamp_t b) { return static_cast<int32_t>(a - b) > 0; }

// What a window that did not close says: a note over its title, for a while.
void SayNotClosed(xcb_window_t Window) {
  QWidget* found = QWidget::find(static_cast<WId>(Window));
  QPointer<QWidget> window = found ? found->window() : nullptr;
  // After the event: no window is made inside the server's event.
  QTimer::singleShot(0, [window] {
    if (!window || !window->isVisible()) return;
    static QPointer<QLabel> note;
    static unsigned shown = 0;
    if (!note) {
      note = new QLabel;
      note->setObjectName("ZelvoraNotClosedNote");
      note->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
      note->setAttribute(Qt::WA_ShowWithoutActivating);
      note->setMargin(6);
      note->setFrameStyle(QFrame::Box | QFrame::Plain);
      note->setAutoFillBackground(true);
      note->setText(QString::fromUtf8(CloseRefusedText()));
      note->setWordWrap(true);
      note->setMaximumWidth(360);
      QObject::connect(qApp, &QCoreApplication::aboutToQuit, note, &QObject::deleteLater);
    }
    note->adjustSize();
    const QRect frame = window->frameGeometry();
    note->move(frame.left() + 8, frame.top() + 4);
    note->show();
    note->raise();
    // Gone after a while, unless shown again meanwhile.
    const unsigned mine = ++shown;
    QTimer::singleShot(8000, note, [mine] {
      if (mine == shown && note) note->hide();
    });
  });
}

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
    FRoot = screen->root;
    FMarks.Make(c, screen->root);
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
    // The keys down now were pressed before the gate heard the server (a
    // chord held as the program starts): each a hold from long before,
    // over the window that has the focus now.
    std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keys(
        xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr), &std::free);
    for (int code = 8; keys && code < 256; ++code)
      if (keys->keys[code / 8] & (1u << (code % 8))) Press(static_cast<uint8_t>(code), 0);
    return true;
  }

  // Follows a raw event of ours; false for any other event.
  bool Follow(const xcb_generic_event_t* e, bool& Theirs) {
    if ((e->response_type & 0x7f) != XCB_GE_GENERIC) return false;
    const auto* g = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
    if (g->extension != FOpcode) return false;
    const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(e);
    switch (raw->event_type) {
      case XCB_INPUT_RAW_KEY_PRESS: Press(static_cast<uint8_t>(raw->detail), raw->time); break;
      case XCB_INPUT_RAW_KEY_RELEASE: Release(static_cast<uint8_t>(raw->detail), raw->time); break;
      case XCB_INPUT_RAW_BUTTON_PRESS:
      case XCB_INPUT_RAW_BUTTON_RELEASE: Click(raw->time); break;
      default: return false;
    }
    Theirs = (FTheirs & (1u << raw->event_type)) != 0;
    return true;
  }

  // Follows the server's word of a window's move; false for any window but
  // the marks'.
  bool FollowMove(const xcb_configure_notify_event_t* e) { return FMarks.Follow(e); }

  void Focus(const xcb_focus_in_event_t* f, bool In) {
    // The keyboard grabbed away from a window of ours, or the focus moved
    // while it is grabbed, while a key is down: the manager took the key
    // last pressed (a grab of ours would do the same; no key goes down for
    // one of those), unless it holds a key it took before, still down (a
    // manager that grabs at each repeat of its chord grabs for the chord
    // again while a letter struck meanwhile is down).
    const auto took = [](const THold& h) { return h.Down && h.Bound; };
    if (((f->mode == XCB_NOTIFY_MODE_GRAB && !In) || f->mode == XCB_NOTIFY_MODE_WHILE_GRABBED) &&
        std::none_of(FHolds.begin(), FHolds.end(), took))
      for (auto it = FHolds.rbegin(); it != FHolds.rend(); ++it)
        if (it->Down) {
          Tell("the manager took key " + std::to_string(it->Key));
          it->Bound = true;
          break;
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
    if (Told())
      Tell(std::string("focus ") + (In ? "in " : "out ") + Hex(f->event) + " mode " + std::to_string(f->mode) +
           " detail " + std::to_string(f->detail) + ": focused " + WindowsText(FFocused));
  }

  // Whether a close request for the window, with the manager's time of the
  // input that made it (0: none given), is to be taken.
  bool Take(xcb_window_t Window, xcb_timestamp_t Time) {
    THold* hold = Time != 0 ? HoldAt(Time, Window) : LastHoldOfTheManager();
    const std::string request = "close request for " + Hex(Window) + " at " + std::to_string(Time) + ": ";
    if (!hold) {
      Tell(request + "of no hold: taken");
      return true;
    }
    const std::string of = "of key " + std::to_string(hold->Key) + " pressed at " + std::to_string(hold->Pressed) +
                           " over " + WindowsText(hold->Closable);
    if (hold->Taken || hold->Closable.count(Window) == 0) {
      // A click on the window since the key went down: the request may be
      // the click's (a manager that takes a click with the key down for
      // something else leaves it to the key's next repeat), and a person who
      // asked for it is told.
      const bool clicked = ClickedSince(*hold, Window);
      Tell(request + of + ": refused" + (hold->Taken ? " (its one close taken)" : "") +
           (clicked ? " after a click on it" : ""));
      if (clicked) SayNotClosed(Window);
      return false;
    }
    hold->Taken = true;
    Tell(request + of + ": taken");
    return true;
  }

  bool AllAnswered() const { return FMarks.AllAnswered(); }

private:
  void Press(uint8_t key, xcb_timestamp_t time) {
    // A press of a key already down (its release lost) begins it afresh.
    Release(key, time);
    THold hold;
    hold.Key = key;
    hold.Pressed = time;
    hold.Closable = FFocused;
    hold.Order = ++FOrder;
    FHolds.push_back(hold);
    Tell("raw press of key " + std::to_string(key) + " at " + std::to_string(time) + " over " + WindowsText(FFocused));
    while (FHolds.size() > kKept) FHolds.pop_front();
  }
  void Release(uint8_t key, xcb_timestamp_t time) {
    for (THold& h : FHolds)
      if (h.Key == key && h.Down) {
        h.Down = false, h.Released = time;
        h.ReleaseMark = FMarks.Send();
        Tell("raw release of key " + std::to_string(key) + " at " + std::to_string(time) + ", mark " +
             std::to_string(h.ReleaseMark) + " sent");
      }
  }
  void Click(xcb_timestamp_t time) {
    TClick click;
    click.Time = time;
    click.Order = ++FOrder;
    // Where it was, while a hold may still make requests: a request made
    // of a click and one of a repeat can come with one time.
    bool live = false;
    for (const THold& h : FHolds) live = live || (h.Bound && Live(h));
    if (live) {
      std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> p(
          xcb_query_pointer_reply(FConnection, xcb_query_pointer(FConnection, FRoot), nullptr), &std::free);
      if (p) click.Over = p->child, click.X = p->root_x, click.Y = p->root_y;
    }
    FClicks.push_back(click);
    while (FClicks.size() > kKept) FClicks.pop_front();
  }
  // Whether a click may have asked the manager to close the window: it fell
  // on the frame the manager put round it (its close box, a button, the
  // title bar), not in the window itself, which has the click for its own.
  bool OnFrameOf(const TClick& c, xcb_window_t window) const {
    if (c.Over == XCB_NONE || c.Over != TopOf(window)) return false;
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
        xcb_get_geometry_reply(FConnection, xcb_get_geometry(FConnection, window), nullptr), &std::free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
        xcb_translate_coordinates_reply(FConnection, xcb_translate_coordinates(FConnection, window, FRoot, 0, 0),
                                        nullptr),
        &std::free);
    if (!g || !at) return true;
    const bool inside =
        c.X >= at->dst_x && c.X < at->dst_x + g->width && c.Y >= at->dst_y && c.Y < at->dst_y + g->height;
    return !inside;
  }
  // The window on the root a window lies in.
  xcb_window_t TopOf(xcb_window_t w) const {
    for (int depth = 0; w != XCB_NONE && depth < 16; ++depth) {
      std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
          xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, w), nullptr), &std::free);
      if (!tree || tree->parent == XCB_NONE) return XCB_NONE;
      if (tree->parent == tree->root) return w;
      w = tree->parent;
    }
    return XCB_NONE;
  }
  // Whether a button went down or up on the window's frame since the key
  // went down.
  bool ClickedSince(const THold& h, xcb_window_t window) const {
    for (const TClick& c : FClicks)
      if (c.Order > h.Order && OnFrameOf(c, window)) return true;
    return false;
  }
  // Whether the manager may still send requests of the hold: its key is
  // down, or it has not answered the mark sent at its release.
  bool Live(const THold& h) const { return h.Down || !FMarks.Answered(h.ReleaseMark); }
  // The hold whose key made an input of that time: the last key down then
  // that the manager took, if it may still send its requests (a manager
  // that stamps a later request with the time of the last input it read, a
  // script's, makes one of no hold once it has read the release; one that
  // stamps the chord's repeats so gives them the time of a letter struck
  // meanwhile, which it never took), unless a
  // button went down or up then on the window's frame (a click on its close
  // box: the server may take a click and a repeat in one wake, at one time;
  // a click in the window closes nothing, and a repeat of its time is the
  // hold's). The
  // millisecond of a release is still its hold's: a server kept waiting (a
  // busy machine) makes the repeat its timer owes and takes the release in
  // one wake, at one time.
  THold* HoldAt(xcb_timestamp_t time, xcb_window_t window) {
    THold* hold = nullptr;
    for (auto it = FHolds.rbegin(); it != FHolds.rend() && !hold; ++it)
      if (it->Bound && !After(it->Pressed, time) && (it->Down || !After(time, it->Released))) hold = &*it;
    if (!hold || !Live(*hold)) return nullptr;
    for (const TClick& c : FClicks)
      if (c.Time == time && OnFrameOf(c, window)) return nullptr;
    return hold;
  }
  // A request without a time: of the last key pressed that the manager took
  // and may still send requests of (its late ones come before its answer to
  // the mark of the release; a chord struck afresh is a hold of its own).
  THold* LastHoldOfTheManager() {
    for (auto it = FHolds.rbegin(); it != FHolds.rend(); ++it)
      if (it->Bound && Live(*it)) return &*it;
    return nullptr;
  }

  static constexpr size_t kKept = 64;
  xcb_connection_t* FConnection = nullptr;
  uint8_t FOpcode = 0;
  uint32_t FTheirs = 0;
  std::set<xcb_window_t> FFocused;
  xcb_window_t FRoot = XCB_NONE;
  std::deque<THold> FHolds;
  std::deque<TClick> FClicks;
  // The order of the raw events.
  uint64_t FOrder = 0;
  TManagerMarks FMarks;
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

const char* CloseRefusedText() {
  return "Not closed: a key was held down from before. Let go of the keys and close the window again.";
}

void TellCloseRequests(std::function<void(const std::string&)> Tell) { Told() = std::move(Tell); }

void HearRawInput() {
  if (xcb_connection_t* c = XServerConnection()) Input().Selected(c);
}

bool CloseRequestsCaughtUp() {
  xcb_connection_t* c = XServerConnection();
  return c && Input().Selected(c) && Input().AllAnswered();
}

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
    case XCB_CONFIGURE_NOTIFY: return !input.FollowMove(reinterpret_cast<const xcb_configure_notify_event_t*>(e));
    case XCB_CLIENT_MESSAGE: {
      const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
      if (!IsDeleteWindow(c, m)) return true;
      return input.Take(m->window, m->data.data32[1]);
    }
    default: return true;
  }
}
