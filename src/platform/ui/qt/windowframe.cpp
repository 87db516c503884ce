// The frame a window manager puts round a top-level window, as the manager
// itself reports it: on X its _NET_FRAME_EXTENTS, read from the server each
// time (Qt keeps an older answer for a window the manager has let go and
// framed again); elsewhere the margins Qt knows. Where a window is, as the
// server has it rather than as the manager tells, and whether it is up. With
// it the program's connection to the X server and the atoms its other
// readers share.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <xcb/xcb.h>

#include "platform/ui/qt/qt_ui.h"

xcb_connection_t* XServerConnection() {
  if (!qGuiApp || QGuiApplication::platformName() != "xcb") return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

uint32_t XServerAtom(xcb_connection_t* c, const char* name) {
  static xcb_connection_t* known = nullptr;
  static std::map<std::string, xcb_atom_t> atoms;
  if (known != c) {
    atoms.clear();
    known = c;
  }
  if (const auto it = atoms.find(name); it != atoms.end()) return it->second;
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  return atoms[name] = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

QMargins ReportedWindowFrame(const QWidget* w) {
  if (!w || !w->isWindow() || !w->testAttribute(Qt::WA_WState_Created) || !w->isVisible()) return QMargins();
  if (xcb_connection_t* c = XServerConnection()) {
    const xcb_atom_t atom = XServerAtom(c, "_NET_FRAME_EXTENTS");
    if (atom == XCB_ATOM_NONE) return QMargins();
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, static_cast<xcb_window_t>(w->winId()), atom, XCB_ATOM_CARDINAL, 0, 4), nullptr),
        &std::free);
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 16) return QMargins();
    // Left, right, top, bottom.
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
  }
  const QWindow* window = w->windowHandle();
  return window ? window->frameMargins() : QMargins();
}

bool UpOnTheScreen(const QWidget* w) {
  const QWindow* window = w && w->testAttribute(Qt::WA_WState_Created) ? w->windowHandle() : nullptr;
  if (!window || !window->isExposed()) return false;
  xcb_connection_t* c = XServerConnection();
  if (!c) return true;
  // Qt takes the window as exposed once it is mapped, and a manager maps it
  // into its frame before it maps the frame: up once the server shows it.
  std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> a(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(w->winId())), nullptr),
      &std::free);
  return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

void TakeServersPlace(void* Message) {
  auto* e = static_cast<xcb_generic_event_t*>(Message);
  if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
    // The manager put a frame round the window, or another one: the frame
    // lies elsewhere round a client that did not move, which Qt tells as no
    // move. The window hears it as one, and reads its frame anew.
    const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    xcb_connection_t* c = XServerConnection();
    QWidget* w = c ? QWidget::find(static_cast<WId>(changed->window)) : nullptr;
    if (w && w->isWindow() && changed->atom == XServerAtom(c, "_NET_FRAME_EXTENTS"))
      QCoreApplication::postEvent(w, new QMoveEvent(w->pos(), w->pos()));
    return;
  }
  // A ConfigureNotify the manager sent (ICCCM's word of where it put the
  // window in its frame), not one of the server's own.
  if (!(e->response_type & 0x80) || (e->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return;
  auto* moved = reinterpret_cast<xcb_configure_notify_event_t*>(e);
  const QWidget* w = QWidget::find(static_cast<WId>(moved->window));
  xcb_connection_t* c = XServerConnection();
  if (!c || !w || !w->isWindow()) return;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, moved->window, root, 0, 0), nullptr), &std::free);
  if (!at) return;
  // The event places the window's outer corner, its border included.
  moved->x = static_cast<int16_t>(at->dst_x - moved->border_width);
  moved->y = static_cast<int16_t>(at->dst_y - moved->border_width);
}
