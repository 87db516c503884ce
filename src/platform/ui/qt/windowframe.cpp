// The frame a window manager puts round a top-level window, as the manager
// itself reports it: on X its _NET_FRAME_EXTENTS, read from the server each
// time (Qt keeps an older answer for a window the manager has let go and
// framed again); elsewhere the margins Qt knows.
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

#include "platform/ui/qt/qt_ui.h"

namespace {

xcb_connection_t* XConnection() {
  if (QGuiApplication::platformName() != "xcb") return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t FrameExtentsAtom(xcb_connection_t* c) {
  static xcb_connection_t* known = nullptr;
  static xcb_atom_t atom = XCB_ATOM_NONE;
  if (known != c) {
    const char* name = "_NET_FRAME_EXTENTS";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    known = c;
  }
  return atom;
}

}  // namespace

QMargins ReportedWindowFrame(const QWidget* w) {
  if (!w || !w->isWindow() || !w->testAttribute(Qt::WA_WState_Created) || !w->isVisible()) return QMargins();
  if (xcb_connection_t* c = XConnection()) {
    const xcb_atom_t atom = FrameExtentsAtom(c);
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
