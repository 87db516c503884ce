// The window manager's view of the program's windows, read over the program's own X connection.
#include "support/gui/windowmanager.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <libintl.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include "platform/ui/qt/qt_ui.h"

namespace windowmanager {

namespace {

xcb_connection_t* Connection() {
  if (QGuiApplication::platformName() != "xcb") return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property (none when it has none).
std::vector<uint32_t> Cardinals(xcb_connection_t* c, xcb_window_t w, const char* name, xcb_atom_t type) {
  const xcb_atom_t atom = Atom(c, name);
  if (atom == XCB_ATOM_NONE) return {};
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom, type, 0, 64), nullptr), &std::free);
  if (!r || r->format != 32) return {};
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
  return std::vector<uint32_t>(v, v + xcb_get_property_value_length(r.get()) / 4);
}

xcb_window_t WindowOf(TCustomForm* form) {
  QWidget* w = form->HandleAllocated() ? form->Impl()->Widget.data() : nullptr;
  return w && w->testAttribute(Qt::WA_WState_Created) ? static_cast<xcb_window_t>(w->winId()) : 0;
}

bool Viewable(xcb_connection_t* c, xcb_window_t w) {
  std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> a(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
  return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

xcb_window_t CheckWindow(xcb_connection_t* c) {
  const std::vector<uint32_t> v = Cardinals(c, Root(c), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
  return v.empty() ? 0 : v.front();
}

// Runs the program's events until Done or a hang: each round waits for an
// event of the program (at most 200 ms: the server's state is what Done
// reads, and a change there need not come with an event for the program).
template <class F>
bool RunUntil(F Done, const THangClock& clock) {
  while (!Done()) {
    if (clock.Hung()) return Done();
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(200);
    QEventLoop().processEvents(QEventLoop::WaitForMoreEvents);
    (void)Application->ProcessMessages(TLoopHold::Nothing());
  }
  return true;
}

::testing::AssertionResult Waited(bool done, const THangClock& clock, const std::string& more = std::string()) {
  if (done) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << clock.Fault() << more;
}

}  // namespace

bool Running() {
  xcb_connection_t* c = Connection();
  return c && CheckWindow(c) != 0;
}

std::string Name() {
  xcb_connection_t* c = Connection();
  const xcb_window_t check = c ? CheckWindow(c) : 0;
  if (!check) return std::string();
  const xcb_atom_t name = Atom(c, "_NET_WM_NAME"), utf8 = Atom(c, "UTF8_STRING");
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, check, name, utf8, 0, 64), nullptr), &std::free);
  if (!r) return std::string();
  return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                     static_cast<size_t>(xcb_get_property_value_length(r.get())));
}

TManagedWindow Managed(TCustomForm* form) {
  QWidget* w = form->HandleAllocated() ? form->Impl()->Widget.data() : nullptr;
  return w ? Managed(w) : TManagedWindow();
}

TManagedWindow Managed(QWidget* window) {
  TManagedWindow m;
  xcb_connection_t* c = Connection();
  const xcb_window_t w =
      c && window && window->testAttribute(Qt::WA_WState_Created) ? static_cast<xcb_window_t>(window->winId()) : 0;
  if (!w) return m;
  m.Viewable = Viewable(c, w);
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &std::free);
  std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> t(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, Root(c), 0, 0), nullptr), &std::free);
  if (g && t) m.Client = Rect(t->dst_x, t->dst_y, t->dst_x + g->width, t->dst_y + g->height);
  // _NET_FRAME_EXTENTS: left, right, top, bottom.
  const std::vector<uint32_t> e = Cardinals(c, w, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
  if (e.size() == 4) {
    m.HasExtents = true;
    m.Extents = Rect(static_cast<int>(e[0]), static_cast<int>(e[2]), static_cast<int>(e[1]), static_cast<int>(e[3]));
  }
  const std::vector<uint32_t> state = Cardinals(c, w, "_NET_WM_STATE", XCB_ATOM_ATOM);
  auto has = [&](const char* name) {
    const xcb_atom_t a = Atom(c, name);
    return std::find(state.begin(), state.end(), a) != state.end();
  };
  m.Maximised = has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
  return m;
}

::testing::AssertionResult WaitUntilSettled(TCustomForm* form) {
  const THangClock clock(std::string(form->ClassName()) + " up, framed and where the window layer put it");
  const bool done = RunUntil(
      [form] {
        if (!form->Visible() || form->Impl()->AwaitsFrame) return false;
        const TManagedWindow m = Managed(form);
        if (!m.Viewable || !m.HasExtents) return false;
        // A maximised window is where the manager keeps it, once it has it
        // so (one the manager cannot maximise stays where it was put).
        if (form->WindowState() == wsMaximized && m.Maximised) return true;
        const TRect f = m.Frame();
        return f.Left == form->Left() && f.Top == form->Top() && m.Client.Width() == form->Width() &&
               m.Client.Height() == form->Height();
      },
      clock);
  return Waited(done, clock, ": " + Describe(form));
}

std::string Describe(TCustomForm* form) {
  const TManagedWindow m = Managed(form);
  auto text = [](const TRect& r) {
    return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + ")-(" + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom) + ")";
  };
  return std::string("form at (") + std::to_string(form->Left()) + "," + std::to_string(form->Top()) + ") " +
         std::to_string(form->Width()) + "x" + std::to_string(form->Height()) +
         (form->Visible() ? ", visible" : ", hidden") + (form->Impl()->AwaitsFrame ? ", awaiting its frame" : "") +
         (form->WindowState() == wsMaximized ? ", maximised" : "") + "; on the server " +
         (m.Viewable ? "viewable" : "not viewable") + ", client " + text(m.Client) +
         (m.HasExtents ? ", frame " + text(m.Frame()) : ", no frame extents") + (m.Maximised ? ", maximised" : "");
}

::testing::AssertionResult WaitUntilUnmapped(TCustomForm* form) {
  const THangClock clock(std::string(form->ClassName()) + " off the screen and let go by the window manager");
  const bool done = RunUntil(
      [form] {
        if (Managed(form).Viewable) return false;
        // Unmapped, the window is still the manager's until it has put it
        // back on the root window: a place or size asked for before that
        // may be undone by the manager letting it go.
        xcb_connection_t* c = Connection();
        const xcb_window_t w = c ? WindowOf(form) : 0;
        if (!w || !CheckWindow(c)) return true;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> t(
            xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr), &std::free);
        return !t || t->parent == Root(c);
      },
      clock);
  return Waited(done, clock, ": " + Describe(form));
}

bool Up(TCustomForm* form) { return WindowOf(form) != 0 && Managed(form).Viewable; }

namespace {

// Whether the server told of a size of one window other than the one it had:
// a program that puts a size back at once leaves the window as it was by the
// time anyone asks the server, so the telling itself is what counts.
class TOtherSizeSeen final : public QAbstractNativeEventFilter {
public:
  TOtherSizeSeen(xcb_window_t Window, const TRect& Before) : FWindow(Window), FBefore(Before) {
    qApp->installNativeEventFilter(this);
  }
  ~TOtherSizeSeen() override { qApp->removeNativeEventFilter(this); }
  TOtherSizeSeen(const TOtherSizeSeen&) = delete;
  TOtherSizeSeen& operator=(const TOtherSizeSeen&) = delete;
  bool Seen() const { return FSeen; }
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & ~0x80) != XCB_CONFIGURE_NOTIFY) return false;
    const auto* n = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
    if (n->window == FWindow && (n->width != FBefore.Width() || n->height != FBefore.Height())) FSeen = true;
    return false;
  }

private:
  xcb_window_t FWindow;
  TRect FBefore;
  bool FSeen = false;
};

}  // namespace

::testing::AssertionResult AskSize(TCustomForm* form, int width, int height) {
  xcb_connection_t* c = Connection();
  const xcb_window_t w = c ? WindowOf(form) : 0;
  if (!w) return ::testing::AssertionFailure() << "no X window to ask a size for: " << Describe(form);
  const TRect before = Managed(form).Client;
  const TOtherSizeSeen told(w, before);
  const uint32_t size[] = {static_cast<uint32_t>(std::max(width, 1)), static_cast<uint32_t>(std::max(height, 1))};
  xcb_configure_window(c, w, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  xcb_flush(c);
  // The manager gives the asked size as far as the window's size hints (its
  // least and largest size, as the server has them) let it: another size
  // than it has, once the manager got to it; when the hints keep the size it
  // has, nothing changes.
  int givenWidth = static_cast<int>(size[0]), givenHeight = static_cast<int>(size[1]);
  const std::vector<uint32_t> hints = Cardinals(c, w, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS);
  if (hints.size() >= 9) {
    constexpr uint32_t kMinSize = 16, kMaxSize = 32;
    if (hints[0] & kMinSize) {
      givenWidth = std::max(givenWidth, static_cast<int>(hints[5]));
      givenHeight = std::max(givenHeight, static_cast<int>(hints[6]));
    }
    if (hints[0] & kMaxSize) {
      givenWidth = std::min(givenWidth, static_cast<int>(hints[7]));
      givenHeight = std::min(givenHeight, static_cast<int>(hints[8]));
    }
  }
  if (givenWidth != before.Width() || givenHeight != before.Height()) {
    const THangClock clock("the window manager to give " + std::string(form->ClassName()) + " the size asked for");
    if (!RunUntil([&] { return told.Seen() || Managed(form).Client != before; }, clock))
      return Waited(false, clock,
                    ", " + std::to_string(givenWidth) + "x" + std::to_string(givenHeight) +
                        " as its size hints bound it: " + Describe(form));
  }
  return WaitUntilSettled(form);
}

bool ForgetLeastSize(TCustomForm* form) {
  xcb_connection_t* c = Connection();
  const xcb_window_t w = c ? WindowOf(form) : 0;
  if (!w) return false;
  std::vector<uint32_t> hints = Cardinals(c, w, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS);
  if (hints.size() < 9) return false;
  constexpr uint32_t kMinSize = 16;
  hints[0] &= ~kMinSize;
  hints[5] = hints[6] = 0;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                      static_cast<uint32_t>(hints.size()), hints.data());
  xcb_flush(c);
  return true;
}

THeldManager::THeldManager() {
  const char* named = std::getenv("ZELVORA_WINDOW_MANAGER_PID");
  const pid_t pid = named ? static_cast<pid_t>(std::atoi(named)) : 0;
  if (pid > 0) FTarget = ::getpgid(pid) == pid ? -pid : pid;
}

THeldManager::~THeldManager() { Go(); }

void THeldManager::Hold() {
  if (FTarget != 0 && !FHeld) FHeld = ::kill(FTarget, SIGSTOP) == 0;
}

void THeldManager::Go() {
  if (FHeld) ::kill(FTarget, SIGCONT);
  FHeld = false;
}

struct TFramingClient::TConnection {
  xcb_connection_t* C = nullptr;
  xcb_window_t Frame = 0;
  ~TConnection() {
    // Its windows go with it.
    if (C) xcb_disconnect(C);
  }
  // Done once the server answers a request sent after the last.
  bool Done() const {
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> r(
        xcb_get_input_focus_reply(C, xcb_get_input_focus(C), nullptr), &std::free);
    return r != nullptr;
  }
};

TFramingClient::TFramingClient() : F(std::make_unique<TConnection>()) {
  // The program's own display.
  if (!Connection()) return;
  xcb_connection_t* c = xcb_connect(std::getenv("DISPLAY"), nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return;
  }
  F->C = c;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  F->Frame = xcb_generate_id(c);
  const uint32_t values[] = {1};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, F->Frame, screen->root, 0, 0, screen->width_in_pixels,
                    screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_OVERRIDE_REDIRECT, values);
  if (!F->Done()) {
    F->C = nullptr;
    xcb_disconnect(c);
  }
}

TFramingClient::~TFramingClient() = default;

bool TFramingClient::Connected() const { return F->C != nullptr; }

bool TFramingClient::Reparent(TCustomForm* form) {
  xcb_connection_t* c = F->C;
  const xcb_window_t w = c ? WindowOf(form) : 0;
  if (!w) return false;
  // The frame lies at the root's corner: the window keeps its place.
  const TManagedWindow m = Managed(form);
  xcb_reparent_window(c, w, F->Frame, static_cast<int16_t>(m.Client.Left), static_cast<int16_t>(m.Client.Top));
  return F->Done();
}

bool TFramingClient::MapWindow(TCustomForm* form) {
  xcb_connection_t* c = F->C;
  const xcb_window_t w = c ? WindowOf(form) : 0;
  if (!w) return false;
  xcb_map_window(c, w);
  return F->Done();
}

bool TFramingClient::Publish(TCustomForm* form, const TRect& extents) {
  xcb_connection_t* c = F->C;
  const xcb_window_t w = c ? WindowOf(form) : 0;
  if (!w) return false;
  const xcb_atom_t atom = Atom(c, "_NET_FRAME_EXTENTS");
  if (atom == XCB_ATOM_NONE) return false;
  const uint32_t v[] = {static_cast<uint32_t>(extents.Left), static_cast<uint32_t>(extents.Right),
                        static_cast<uint32_t>(extents.Top), static_cast<uint32_t>(extents.Bottom)};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom, XCB_ATOM_CARDINAL, 32, 4, v);
  return F->Done();
}

bool TFramingClient::MapFrame() {
  if (!F->C) return false;
  xcb_map_window(F->C, F->Frame);
  return F->Done();
}

::testing::AssertionResult WaitFor(const std::string& What, const std::function<bool()>& Done) {
  THangClock clock(What);
  return WaitFor(clock, Done);
}

::testing::AssertionResult WaitFor(THangClock& Clock, const std::function<bool()>& Done) {
  return Waited(RunUntil(Done, Clock), Clock);
}

::testing::AssertionResult RunSteps(const std::vector<TStep>& Steps, const std::function<bool()>& TakeDown) {
  size_t next = 0;
  bool gaveUp = false, takenDown = false;
  THangClock clock(Steps.empty() ? std::string() : Steps.front().What);
  QTimer tick;
  tick.setInterval(20);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (next == Steps.size() || takenDown) return;
    if (gaveUp || clock.Hung()) {
      gaveUp = true;
      takenDown = TakeDown();
    } else if (Steps[next].Ready()) {
      if (Steps[next].Act) Steps[next].Act();
      if (++next < Steps.size()) clock.Restart(Steps[next].What);
    }
  });
  tick.start();
  // On the steps' clock: the wait hangs only when a step does. Done once
  // the steps are, or once what held the program was taken down.
  RunUntil([&] { return next == Steps.size() || takenDown; }, clock);
  tick.stop();
  if (next == Steps.size()) return ::testing::AssertionSuccess();
  // Back in no loop of the program's: what is left goes now.
  if (!takenDown) TakeDown();
  return ::testing::AssertionFailure() << "stuck before " << Steps[next].What << ": " << clock.Fault();
}

std::vector<TRect> WorkAreas() {
  std::vector<TRect> areas;
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect r = s->availableGeometry();
    areas.push_back(Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()));
  }
  return areas;
}

namespace {

// The key that gives a keysym, and its level on it (1: with Shift); none
// without a display or such a key.
struct TKeyOf {
  xcb_keycode_t Code = 0;
  int Level = 0;
};
std::optional<TKeyOf> KeyOf(xcb_connection_t* c, uint32_t Keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
      xcb_get_keyboard_mapping_reply(
          c, xcb_get_keyboard_mapping(c, static_cast<xcb_keycode_t>(first), static_cast<uint8_t>(count)), nullptr),
      &std::free);
  if (!map) return std::nullopt;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
  const int per = map->keysyms_per_keycode;
  // A key that gives it plain before one that gives it shifted.
  for (int level = 0; level < per; ++level)
    for (int k = 0; k < count; ++k)
      if (syms[k * per + level] == Keysym) return TKeyOf{static_cast<xcb_keycode_t>(first + k), level};
  return std::nullopt;
}

void FakeCode(xcb_connection_t* c, xcb_keycode_t Code, bool Down) {
  xcb_test_fake_input(c, Down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, Code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(c);
}

}  // namespace

bool FakeKey(uint32_t Keysym, bool Down) {
  xcb_connection_t* c = Connection();
  if (!c) return false;
  const std::optional<TKeyOf> key = KeyOf(c, Keysym);
  if (!key) return false;
  FakeCode(c, key->Code, Down);
  return true;
}

namespace {

// The text's strokes, sent through the connection To (the keys read from
// the program's own).
bool FakeTextThrough(xcb_connection_t* To, const std::string& Text) {
  xcb_connection_t* c = Connection();
  if (!c) return false;
  const std::optional<TKeyOf> shift = KeyOf(c, 0xffe1);  // the left Shift
  for (const char ch : Text) {
    // A printable ASCII character is the keysym of its code.
    const std::optional<TKeyOf> key = KeyOf(c, static_cast<unsigned char>(ch));
    if (!key || key->Level > 1 || (key->Level == 1 && !shift)) return false;
    // A hand's stroke never repeats, though the server, starved on a busy
    // machine, may take the release past the launcher's short repeat delay:
    // the key's own repeat is off from before its press to after its release.
    const uint32_t off[] = {key->Code, XCB_AUTO_REPEAT_MODE_OFF}, back[] = {key->Code, XCB_AUTO_REPEAT_MODE_DEFAULT};
    xcb_change_keyboard_control(To, XCB_KB_KEY | XCB_KB_AUTO_REPEAT_MODE, off);
    if (key->Level == 1) FakeCode(To, shift->Code, true);
    FakeCode(To, key->Code, true);
    FakeCode(To, key->Code, false);
    if (key->Level == 1) FakeCode(To, shift->Code, false);
    xcb_change_keyboard_control(To, XCB_KB_KEY | XCB_KB_AUTO_REPEAT_MODE, back);
    xcb_flush(To);
  }
  return true;
}

}  // namespace

bool FakeText(const std::string& Text) { return Connection() && FakeTextThrough(Connection(), Text); }

bool FakeTextAsAnotherClient(const std::string& Text) {
  if (!Connection()) return false;
  for (const char ch : Text) {
    // A client for the stroke, gone once the server took it (as a tool
    // started for each key is).
    xcb_connection_t* own = xcb_connect(nullptr, nullptr);
    const bool sent = !xcb_connection_has_error(own) && FakeTextThrough(own, std::string(1, ch));
    if (sent) std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
    xcb_disconnect(own);
    if (!sent) return false;
  }
  return true;
}

uint32_t InputFocus() {
  xcb_connection_t* c = Connection();
  if (!c) return 0;
  std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> r(
      xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
  return r ? r->focus : 0;
}

bool HasInputFocus(TCustomForm* Form) {
  const xcb_window_t w = WindowOf(Form);
  return w != 0 && InputFocus() == w;
}

uint32_t ActiveWindow() {
  xcb_connection_t* c = Connection();
  const std::vector<uint32_t> v =
      c ? Cardinals(c, Root(c), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW) : std::vector<uint32_t>{};
  return v.empty() ? 0 : v.front();
}

uint32_t ProcessOf(uint32_t Window) {
  xcb_connection_t* c = Connection();
  const std::vector<uint32_t> v =
      c && Window ? Cardinals(c, Window, "_NET_WM_PID", XCB_ATOM_CARDINAL) : std::vector<uint32_t>{};
  return v.empty() ? 0 : v.front();
}

uint32_t TransientFor(uint32_t Window) {
  xcb_connection_t* c = Connection();
  const std::vector<uint32_t> v =
      c && Window ? Cardinals(c, Window, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW) : std::vector<uint32_t>{};
  return v.empty() ? 0 : v.front();
}

std::string TitleOf(uint32_t Window) {
  xcb_connection_t* c = Connection();
  if (!c || !Window) return std::string();
  for (const auto& [name, type] : {std::pair<const char*, xcb_atom_t>{"_NET_WM_NAME", Atom(c, "UTF8_STRING")},
                                   std::pair<const char*, xcb_atom_t>{"WM_NAME", XCB_ATOM_STRING}}) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, Window, Atom(c, name), type, 0, 256), nullptr), &std::free);
    if (r && xcb_get_property_value_length(r.get()) > 0)
      return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                         static_cast<size_t>(xcb_get_property_value_length(r.get())));
  }
  return std::string();
}

TRect ClientOnScreen(uint32_t Window) {
  xcb_connection_t* c = Connection();
  if (!c || !Window) return TRect{};
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, Window), nullptr), &std::free);
  std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> t(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, Window, Root(c), 0, 0), nullptr), &std::free);
  if (!g || !t) return TRect{};
  return Rect(t->dst_x, t->dst_y, t->dst_x + g->width, t->dst_y + g->height);
}

namespace {

// Counts the focus the server gives each window of ours (a native control
// of a window counts for the window), as it sends it.
class TFocuses final : public QAbstractNativeEventFilter {
public:
  std::map<const QWidget*, int> Given;
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & ~0x80) != XCB_FOCUS_IN) return false;
    const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(e);
    // A grab's focus events say nothing of where the keys go after it.
    if (focus->mode != XCB_NOTIFY_MODE_NORMAL && focus->mode != XCB_NOTIFY_MODE_WHILE_GRABBED) return false;
    if (const QWidget* w = QWidget::find(static_cast<WId>(focus->event))) ++Given[w->window()];
    return false;
  }
};

int FocusesOf(const QWidget* window) {
  static TFocuses* focuses = nullptr;
  if (!focuses) {
    focuses = new TFocuses;
    qApp->installNativeEventFilter(focuses);
  }
  return focuses->Given[window];
}

// Where the keys go, for a failure's message: the server's input focus,
// Qt's focus window and active window.
std::string FocusState() {
  auto named = [](const QObject* o) {
    if (!o) return std::string("none");
    std::string name = o->metaObject()->className();
    if (const auto* w = qobject_cast<const QWidget*>(o)) name += " '" + w->window()->windowTitle().toStdString() + "'";
    if (const auto* w = qobject_cast<const QWindow*>(o)) name += " '" + w->title().toStdString() + "'";
    return name;
  };
  const uint32_t focus = InputFocus();
  return "the server's input focus " + (focus ? named(QWidget::find(static_cast<WId>(focus))) : std::string("none")) +
         " (" + std::to_string(focus) + "), Qt's focus window " + named(QGuiApplication::focusWindow()) +
         ", Qt's active window " + named(QApplication::activeWindow()) + ", modal " +
         named(QApplication::activeModalWidget());
}

}  // namespace

std::string FocusWidget() {
  const QWidget* f = QApplication::focusWidget();
  if (!f) return "no widget has Qt's focus; " + FocusState();
  std::string name = f->metaObject()->className();
  for (const QWidget* w = f; w; w = w->parentWidget())
    if (const QVariant v = w->property("zvControl"); v.isValid()) {
      const auto* c = static_cast<const TWinControl*>(v.value<void*>());
      name += std::string(" of ") + c->ClassName() + " " + c->Name();
      break;
    }
  return name + " in '" + f->window()->windowTitle().toStdString() + "'";
}

::testing::AssertionResult Activate(QWidget* window) {
  xcb_connection_t* c = Connection();
  if (!c || !window->windowHandle()) return ::testing::AssertionFailure() << "no X window to activate";
  const auto w = static_cast<xcb_window_t>(window->winId());
  const std::string name =
      std::string(window->metaObject()->className()) + " '" + window->windowTitle().toStdString() + "'";
  THangClock clock(name + " on the screen");
  if (!RunUntil([&] { return Viewable(c, w); }, clock)) return Waited(false, clock);
  // As a pager asks for it (source 2): for a person, which the manager's
  // focus-stealing prevention lets through, as it lets a click through.
  xcb_client_message_event_t ask{};
  ask.response_type = XCB_CLIENT_MESSAGE;
  ask.format = 32;
  ask.window = w;
  ask.type = Atom(c, "_NET_ACTIVE_WINDOW");
  ask.data.data32[0] = 2;
  ask.data.data32[1] = XCB_CURRENT_TIME;
  const int focused = FocusesOf(window);
  xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ask));
  xcb_flush(c);
  // Done once the server gave it the focus (what the program does then is
  // its own, as after a click), or when it has the keys already.
  clock.Restart("the window manager to give " + name + " the keys");
  const bool done = RunUntil(
      [&] { return FocusesOf(window) > focused || (QApplication::activeWindow() == window && TakesKeys(window)); },
      clock);
  return Waited(done, clock, "; " + FocusState());
}

bool TakesKeys(QWidget* window) {
  if (!window || !window->isVisible() || !window->windowHandle()) return false;
  // The window itself or a native control of it (a chart's canvas) has
  // the focus, on both sides.
  auto inside = [window](WId id) {
    const QWidget* w = id ? QWidget::find(id) : nullptr;
    return w && w->window() == window;
  };
  const QWindow* qt = QGuiApplication::focusWindow();
  return inside(static_cast<WId>(InputFocus())) && qt && inside(qt->winId());
}

bool TakesKeys(TCustomForm* form) {
  return form->HandleAllocated() && form->Impl()->Widget && TakesKeys(form->Impl()->Widget->window());
}

bool RepeatHeldKeys() {
  xcb_connection_t* c = Connection();
  if (!c) return false;
  const uint32_t on = XCB_AUTO_REPEAT_MODE_ON;
  xcb_change_keyboard_control(c, XCB_KB_AUTO_REPEAT_MODE, &on);
  xcb_flush(c);
  return true;
}

bool FakeKeyStroke(uint32_t Keysym) { return FakeKey(Keysym, true) && FakeKey(Keysym, false); }

uint32_t FakeKeyStrokeMeetingFocus(uint32_t Keysym) {
  xcb_connection_t* c = Connection();
  if (!c) return 0;
  xcb_grab_server(c);
  // The focus's answer comes after the server took the stroke.
  const uint32_t focus = FakeKeyStroke(Keysym) ? InputFocus() : 0;
  xcb_ungrab_server(c);
  xcb_flush(c);
  return focus;
}

bool FakeChord(const std::vector<uint32_t>& Presses, const std::vector<uint32_t>& Releases) {
  if (Releases.empty()) return false;
  bool released = false;
  TellServerKeys([&](const TServerKeyEvent& k) {
    if (k.Kind == TServerKeyEvent::Release && k.Keysym == Releases.back()) released = true;
  });
  bool sent = true;
  for (uint32_t k : Presses) sent = sent && FakeKey(k, true);
  for (uint32_t k : Releases) sent = sent && FakeKey(k, false);
  // The filter sees the release before Qt makes its event of it.
  const THangClock clock("the chord's last key let go, as the server tells");
  const bool seen = sent && RunUntil([&] { return released; }, clock);
  TellServerKeys({});
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  return seen;
}

::testing::AssertionResult Activate(TCustomForm* Form) {
  QWidget* w = Form->HandleAllocated() ? Form->Impl()->Widget.data() : nullptr;
  if (!w || !Form->Visible()) return ::testing::AssertionFailure() << "no window shown to activate";
  return Activate(w->window());
}

namespace {

// The first keysym of a key code (the one without modifiers).
uint32_t KeysymOf(xcb_connection_t* c, xcb_keycode_t code) {
  static std::map<xcb_keycode_t, uint32_t> known;
  if (const auto it = known.find(code); it != known.end()) return it->second;
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, code, 1), nullptr), &std::free);
  if (!map || map->keysyms_per_keycode == 0) return 0;
  return known[code] = xcb_get_keyboard_mapping_keysyms(map.get())[0];
}

class TServerKeys final : public QAbstractNativeEventFilter {
public:
  std::function<void(const TServerKeyEvent&)> Tell;
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    xcb_connection_t* c = Connection();
    if (!Tell || !c || type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    TServerKeyEvent k;
    xcb_window_t window = 0;
    switch (e->response_type & ~0x80) {
      case XCB_KEY_PRESS:
      case XCB_KEY_RELEASE: {
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(e);
        k.Kind = (e->response_type & ~0x80) == XCB_KEY_PRESS ? TServerKeyEvent::Press : TServerKeyEvent::Release;
        k.Keysym = KeysymOf(c, key->detail);
        k.Time = key->time;
        window = key->event;
        break;
      }
      case XCB_FOCUS_IN:
      case XCB_FOCUS_OUT: {
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(e);
        k.Kind = (e->response_type & ~0x80) == XCB_FOCUS_IN ? TServerKeyEvent::FocusIn : TServerKeyEvent::FocusOut;
        k.Mode = focus->mode;
        window = focus->event;
        break;
      }
      default: return false;
    }
    if (QWidget* w = QWidget::find(static_cast<WId>(window))) {
      k.Window = w;
      k.WindowName = std::string(w->metaObject()->className()) + " '" + w->windowTitle().toStdString() + "'";
    }
    Tell(k);
    return false;
  }
};

}  // namespace

void TellServerKeys(std::function<void(const TServerKeyEvent&)> Tell) {
  static TServerKeys* keys = nullptr;
  if (!keys && Tell && qApp) {
    keys = new TServerKeys;
    qApp->installNativeEventFilter(keys);
  }
  if (keys) keys->Tell = std::move(Tell);
}

namespace {

// The marks behind the server's events: changes of a property of a window of
// the test's own (never mapped), which the server tells of after all it sent
// the program before it took the change.
class TQueueMarks final : public QAbstractNativeEventFilter {
public:
  xcb_window_t Window = 0;
  xcb_atom_t Name = 0;
  uint32_t Made = 0, Read = 0;
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) return false;
    const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    if (p->window != Window || p->atom != Name) return false;
    ++Read;
    return true;
  }
};

TQueueMarks* QueueMarks() {
  static TQueueMarks* marks = nullptr;
  xcb_connection_t* c = Connection();
  if (!marks && c && qApp) {
    marks = new TQueueMarks;
    marks->Window = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, marks->Window, Root(c), -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    static const char name[] = "_ZELVORA_TEST_MARK";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr), &std::free);
    marks->Name = atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    qApp->installNativeEventFilter(marks);
  }
  return marks;
}

}  // namespace

uint32_t MarkServerQueue() {
  TQueueMarks* marks = QueueMarks();
  if (!marks) return 0;
  xcb_connection_t* c = Connection();
  const uint32_t value = ++marks->Made;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, marks->Window, marks->Name, XCB_ATOM_CARDINAL, 32, 1, &value);
  xcb_flush(c);
  return value;
}

bool ServerQueueMarked(uint32_t Mark) {
  const TQueueMarks* marks = QueueMarks();
  return !marks || marks->Read >= Mark;
}

namespace {

uint8_t RawKeysOpcode(xcb_connection_t* c) {
  const char name[] = "XInputExtension";
  std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> input(
      xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr), &std::free);
  return input && input->present ? input->major_opcode : 0;
}

template <class E>
bool PassGate(const E& Event) {
  return PassCloseRequest("xcb_generic_event_t", const_cast<void*>(static_cast<const void*>(&Event)));
}

}  // namespace

uint32_t XWindowOf(TCustomForm* Form) { return WindowOf(Form); }

bool GateHearsRawKeys() {
  xcb_connection_t* c = Connection();
  if (!c || RawKeysOpcode(c) == 0) return false;
  // The gate hears the server's events once it is installed (with the
  // first window).
  PairKeysWithTheirWindows();
  return true;
}

void GateRawKey(uint8_t Key, bool Down, uint32_t Time) {
  xcb_input_raw_key_press_event_t e{};
  e.response_type = XCB_GE_GENERIC;
  e.extension = RawKeysOpcode(Connection());
  e.event_type = Down ? XCB_INPUT_RAW_KEY_PRESS : XCB_INPUT_RAW_KEY_RELEASE;
  e.detail = Key;
  e.time = Time;
  PassGate(e);
}

void GateFocus(uint32_t Window, bool In, bool WhileGrabbed) {
  xcb_focus_in_event_t e{};
  e.response_type = In ? XCB_FOCUS_IN : XCB_FOCUS_OUT;
  e.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
  e.event = Window;
  e.mode = WhileGrabbed ? XCB_NOTIFY_MODE_WHILE_GRABBED : XCB_NOTIFY_MODE_NORMAL;
  PassGate(e);
}

void GateGrab(uint32_t Window) {
  xcb_focus_in_event_t e{};
  e.response_type = XCB_FOCUS_OUT;
  e.detail = XCB_NOTIFY_DETAIL_ANCESTOR;
  e.event = Window;
  e.mode = XCB_NOTIFY_MODE_GRAB;
  PassGate(e);
}

void GateRawClick(uint32_t Time) {
  xcb_input_raw_button_press_event_t e{};
  e.response_type = XCB_GE_GENERIC;
  e.extension = RawKeysOpcode(Connection());
  e.event_type = XCB_INPUT_RAW_BUTTON_PRESS;
  e.detail = 1;
  e.time = Time;
  PassGate(e);
  e.event_type = XCB_INPUT_RAW_BUTTON_RELEASE;
  PassGate(e);
}

bool GateCloseRequest(uint32_t Window, uint32_t Time) {
  xcb_connection_t* c = Connection();
  xcb_client_message_event_t e{};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = Window;
  e.type = XServerAtom(c, "WM_PROTOCOLS");
  e.data.data32[0] = XServerAtom(c, "WM_DELETE_WINDOW");
  e.data.data32[1] = Time;
  return PassGate(e);
}

::testing::AssertionResult GateCaughtUp() {
  // The gate hears the manager's answers once it is installed.
  if (Connection()) PairKeysWithTheirWindows();
  return WaitFor("the window manager to read the keys let go so far (the gate's marks answered)",
                 [] { return CloseRequestsCaughtUp(); });
}

TRect NotClosedNote() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "ZelvoraNotClosedNote" && w->isVisible()) {
      const QRect g = w->frameGeometry();
      return Rect(g.left(), g.top(), g.right() + 1, g.bottom() + 1);
    }
  return TRect{};
}

namespace {

bool FakeButtonClick(TPoint ScreenPos, uint8_t Button) {
  xcb_connection_t* c = Connection();
  if (!c) return false;
  const xcb_window_t root = Root(c);
  xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, static_cast<int16_t>(ScreenPos.X),
                      static_cast<int16_t>(ScreenPos.Y), 0);
  xcb_test_fake_input(c, XCB_BUTTON_PRESS, Button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(c, XCB_BUTTON_RELEASE, Button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(c);
  return true;
}

}  // namespace

bool FakeClick(TPoint ScreenPos) { return FakeButtonClick(ScreenPos, 1); }

bool FakeRightClick(TPoint ScreenPos) { return FakeButtonClick(ScreenPos, 3); }

bool ManagerLists(TWinControl* Window) {
  xcb_connection_t* c = Connection();
  QWidget* w = Window && Window->HandleAllocated() ? Window->Impl()->Widget.data() : nullptr;
  if (!c || !w) return false;
  const auto id = static_cast<uint32_t>(w->winId());
  for (uint32_t w : Cardinals(c, Root(c), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW))
    if (w == id) return true;
  return false;
}

bool FakeClickAsAPerson(TPoint ScreenPos, int Button) {
  if (!Connection()) return false;
  // A client of its own, which the server keeps waiting for the release's
  // tenth of a second (the program's own requests go on).
  static xcb_connection_t* hand = nullptr;
  if (!hand) {
    hand = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(hand)) {
      xcb_disconnect(hand);
      hand = nullptr;
      return false;
    }
  }
  const auto button = static_cast<uint8_t>(Button);
  xcb_test_fake_input(hand, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, Root(hand), static_cast<int16_t>(ScreenPos.X),
                      static_cast<int16_t>(ScreenPos.Y), 0);
  // XTest's time is a delay, in milliseconds, before the server takes it:
  // a few, so that the click is not taken in the wake of the server's event
  // the test's step answered (a hand's time is its own), and the release a
  // tenth of a second later.
  xcb_test_fake_input(hand, XCB_BUTTON_PRESS, button, 5, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(hand, XCB_BUTTON_RELEASE, button, 100, XCB_NONE, 0, 0, 0);
  xcb_flush(hand);
  return true;
}

bool PointerOver(TPoint ScreenPos) {
  QWidget* there = QApplication::widgetAt(QPoint(ScreenPos.X, ScreenPos.Y));
  // Qt hears the pointer come in from the server's crossing events.
  if (there && there->underMouse()) return true;
  FakePointer(ScreenPos);
  return false;
}

TPoint TitleBarOf(TCustomForm* Form) {
  const TManagedWindow m = Managed(Form);
  const TRect frame = m.Frame();
  return TPoint((frame.Left + frame.Right) / 2, m.Client.Top - m.Extents.Top / 2);
}

bool CloseAsAScriptDoes(TCustomForm* Form) { return CloseAsAScriptDoes(WindowOf(Form)); }

bool CloseAsAScriptDoes(uint32_t w) {
  if (!Connection() || !w) return false;
  // A client of its own, as the script is.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return false;
  }
  xcb_client_message_event_t ask{};
  ask.response_type = XCB_CLIENT_MESSAGE;
  ask.format = 32;
  ask.window = w;
  ask.type = Atom(c, "_NET_CLOSE_WINDOW");
  xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ask));
  // Taken by the server before the client goes.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
  return true;
}

namespace {

// The window on the root the pointer is over.
xcb_window_t PointerChild(xcb_connection_t* c) {
  std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> p(
      xcb_query_pointer_reply(c, xcb_query_pointer(c, Root(c)), nullptr), &std::free);
  return p ? p->child : XCB_NONE;
}

// Whether no mouse button is down, as the server has it.
bool ButtonsUp(xcb_connection_t* c) {
  std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> p(
      xcb_query_pointer_reply(c, xcb_query_pointer(c, Root(c)), nullptr), &std::free);
  constexpr uint16_t buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3 |
                               XCB_KEY_BUT_MASK_BUTTON_4 | XCB_KEY_BUT_MASK_BUTTON_5;
  return p && (p->mask & buttons) == 0;
}

// The window on the root a window lies in.
xcb_window_t TopLevelOf(xcb_connection_t* c, xcb_window_t w) {
  for (int depth = 0; w != XCB_NONE && depth < 16; ++depth) {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr), &std::free);
    if (!tree || tree->parent == XCB_NONE) return XCB_NONE;
    if (tree->parent == tree->root) return w;
    w = tree->parent;
  }
  return XCB_NONE;
}

// The viewable windows on the root.
std::set<xcb_window_t> ShownTopWindows(xcb_connection_t* c) {
  std::set<xcb_window_t> shown;
  std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
      xcb_query_tree_reply(c, xcb_query_tree(c, Root(c)), nullptr), &std::free);
  if (!tree) return shown;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
    if (Viewable(c, children[i])) shown.insert(children[i]);
  return shown;
}

// Whether the keys left the program's windows: the last focus event the
// server sent one of them since it began watching took the focus away (to
// another client's window, or a grab of the keyboard).
class TKeysLeaving final : public QAbstractNativeEventFilter {
public:
  TKeysLeaving() { qApp->installNativeEventFilter(this); }
  ~TKeysLeaving() override { qApp->removeNativeEventFilter(this); }
  bool Left = false;
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    const int t = e->response_type & ~0x80;
    if (t != XCB_FOCUS_IN && t != XCB_FOCUS_OUT) return false;
    const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(e);
    if (f->detail == XCB_NOTIFY_DETAIL_INFERIOR || f->detail == XCB_NOTIFY_DETAIL_POINTER ||
        f->detail == XCB_NOTIFY_DETAIL_VIRTUAL || f->detail == XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL)
      return false;
    if (t == XCB_FOCUS_IN && f->mode != XCB_NOTIFY_MODE_UNGRAB) Left = false;
    if (t == XCB_FOCUS_OUT && (f->mode == XCB_NOTIFY_MODE_NORMAL || f->mode == XCB_NOTIFY_MODE_GRAB)) Left = true;
    return false;
  }
};

}  // namespace

TGateTrace::TGateTrace() : F(std::make_shared<std::string>()) {
  TellCloseRequests([text = F](const std::string& step) { *text += "\n  gate: " + step; });
}

TGateTrace::~TGateTrace() { TellCloseRequests(nullptr); }

struct TCloseRequestWatch::TFilter final : public QAbstractNativeEventFilter {
  xcb_window_t Window = XCB_NONE;
  int Count = 0;
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    xcb_connection_t* c = Connection();
    if (type != "xcb_generic_event_t" || !c) return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
    if (m->window == Window && m->format == 32 && m->type == XServerAtom(c, "WM_PROTOCOLS") &&
        m->data.data32[0] == XServerAtom(c, "WM_DELETE_WINDOW"))
      ++Count;
    return false;
  }
};

TCloseRequestWatch::TCloseRequestWatch(TCustomForm* Form) : F(std::make_unique<TFilter>()) {
  F->Window = WindowOf(Form);
  qApp->installNativeEventFilter(F.get());
}

TCloseRequestWatch::~TCloseRequestWatch() { qApp->removeNativeEventFilter(F.get()); }

int TCloseRequestWatch::Count() const { return F->Count; }

::testing::AssertionResult CloseFromWindowMenu(TCustomForm* Form) {
  xcb_connection_t* c = Connection();
  if (!c || !WindowOf(Form)) return ::testing::AssertionFailure() << "no window to close";
  const std::set<xcb_window_t> before = ShownTopWindows(c);
  TKeysLeaving keys;
  FakeClickAsAPerson(TitleBarOf(Form), 3);
  // The menu is a window of the manager's, shown over the others, with the
  // keys (the focus given to it, or the keyboard grabbed for it).
  THangClock clock("the window manager's menu of the window up with the keys");
  bool menu = false;
  const bool up = RunUntil(
      [&] {
        menu = false;
        for (xcb_window_t w : ShownTopWindows(c))
          if (!before.count(w) && !QWidget::find(static_cast<WId>(w))) menu = true;
        // The click let go, as a hand lets go before it reaches for the
        // keys: a key struck with the button still down goes to a menu
        // that is being dragged through (icewm's), which the release then
        // takes down.
        return menu && keys.Left && ButtonsUp(c);
      },
      clock);
  if (!up)
    return Waited(false, clock,
                  std::string(": a new window of the manager's ") + (menu ? "shown" : "never shown") + ", the keys " +
                      (keys.Left ? "left" : "never left") + " the program's windows; the focus in " +
                      std::to_string(InputFocus()) + ", the active window " + std::to_string(ActiveWindow()) +
                      ", the window " + std::to_string(WindowOf(Form)) + " at " + Describe(Form) +
                      "; under the pointer " + std::to_string(PointerChild(c)) + ", the window's frame " +
                      std::to_string(TopLevelOf(c, WindowOf(Form))));
  // Close is the last item of each menu but icewm's, which takes the letter
  // its catalog marks in the desktop's language (c of "_Close" in English, s in German).
  if (Name().rfind("IceWM", 0) == 0) {
    const char* item = dgettext("icewm", "_Close");
    const char* mark = std::strchr(item, '_');
    const auto letter = static_cast<unsigned char>(mark ? mark[1] : 0);
    if (!std::isalpha(letter)) return ::testing::AssertionFailure() << "icewm's Close has no letter: " << item;
    return ::testing::AssertionResult(FakeKeyStroke(static_cast<uint32_t>(std::tolower(letter))));
  }
  return ::testing::AssertionResult(FakeKeyStroke(0xff52) && FakeKeyStroke(0xff0d));
}

bool FakePointer(TPoint ScreenPos) {
  xcb_connection_t* c = Connection();
  if (!c) return false;
  xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, Root(c), static_cast<int16_t>(ScreenPos.X),
                      static_cast<int16_t>(ScreenPos.Y), 0);
  xcb_flush(c);
  return true;
}

namespace {

TPoint CloseBoxOf(const TManagedWindow& m) {
  const TRect frame = m.Frame();
  return TPoint(frame.Right - m.Extents.Right - 9, m.Client.Top - m.Extents.Top / 2);
}

}  // namespace

TPoint CloseBoxOf(TCustomForm* Form) { return CloseBoxOf(Managed(Form)); }

TPoint CloseBoxOf(QWidget* Window) { return CloseBoxOf(Managed(Window)); }

TPoint QuestionCloseBox() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return box && box->isVisible() ? CloseBoxOf(box) : TPoint(-1, -1);
}

bool QuestionUp() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return box && box->isVisible() && box->isActiveWindow() && TakesKeys(box);
}

bool ModalWindowUp() { return QApplication::activeModalWidget() != nullptr; }

std::string QuestionText() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return box && QuestionUp() ? box->text().toStdString() : std::string();
}

TFileDialogSeen FileDialogSeen() {
  TFileDialogSeen seen;
  auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  if (!d || !d->isVisible()) return seen;
  seen.Up = TakesKeys(d);
  auto middle = [](QWidget* w) {
    const QPoint p = w->mapToGlobal(w->rect().center());
    return TPoint(p.x(), p.y());
  };
  if (auto* name = d->findChild<QLineEdit*>("fileNameEdit")) {
    seen.NameBoxHasKeys = seen.Up && name->hasFocus();
    seen.Name = name->text().toStdString();
    seen.NameSelected = name->selectedText() == name->text();
    seen.NameBox = middle(name);
  }
  if (auto* kinds = d->findChild<QComboBox*>("fileTypeCombo")) {
    seen.Kind = kinds->currentIndex();
    seen.KindsDropped = kinds->view() && kinds->view()->isVisible();
    seen.KindBox = middle(kinds);
  }
  return seen;
}

QWidget* ModalWindowSettled() {
  QWidget* w = QApplication::activeModalWidget();
  if (!w || !w->isVisible()) return nullptr;
  const TManagedWindow m = Managed(w);
  return m.Viewable && m.HasExtents && m.Client.Left == w->geometry().left() && m.Client.Top == w->geometry().top()
             ? w
             : nullptr;
}

TPoint QuestionButton(const std::string& Text) {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box)
    for (QAbstractButton* b : box->buttons())
      if (b->text().remove('&') == QString::fromStdString(Text)) {
        const QPoint c = b->mapToGlobal(b->rect().center());
        return TPoint(c.x(), c.y());
      }
  return TPoint(-1, -1);
}

void CloseModalWindows() {
  // Nested ones each return once the code they run inside lets them.
  for (int i = 0; i < 10; ++i)
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      d->reject();
      d->hide();
    }
}

bool SaveScreen(const std::string& fileName) {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen && screen->grabWindow(0).save(QString::fromStdString(fileName), "PNG");
}

}  // namespace windowmanager
