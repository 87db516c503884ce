// Input posted for the event loop, for a modal loop that starts later to handle in order.
#include "queuedinput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/ui/application/queuedcall.h"
#include "platform/ui/qt/qt_ui.h"
#include "qtinput.h"

namespace guitest {

namespace {

// Turns key and mouse calls into Qt events that are posted, not sent, so they wait until an event
// loop runs. The receiving widget, modifiers and global position are fixed when posting, not at
// delivery. The mouse functions share this mask of buttons down after the last posted press or
// release, so after a press without a release later moves still carry that button.
Qt::MouseButtons QueuedinputHeld;

}  // namespace

void PostInSequence(std::vector<std::function<void()>> steps) {
  for (auto& step : steps) QueueCall(std::move(step));
}

void PostKey(TWinControl* c, uint16_t vk, const std::string& text, TShiftState shift) {
  c->HandleNeeded();
  QWidget* w = c->Impl()->Focus ? c->Impl()->Focus : c->Impl()->Widget.data();
  if (!w) return;
  const int key = VKToQtKey(vk);
  // The event queue owns a posted event and deletes it after delivery, hence the bare new.
  QCoreApplication::postEvent(w,
                              new QKeyEvent(QEvent::KeyPress, key, QtModifiers(shift), QString::fromStdString(text)));
  QCoreApplication::postEvent(w,
                              new QKeyEvent(QEvent::KeyRelease, key, QtModifiers(shift), QString::fromStdString(text)));
}

void PostKeyEvent(TWinControl* c, bool down, uint16_t vk, const std::string& text, TShiftState shift, bool keypad) {
  c->HandleNeeded();
  QWidget* w = c->Impl()->Focus ? c->Impl()->Focus : c->Impl()->Widget.data();
  if (!w) return;
  Qt::KeyboardModifiers m = QtModifiers(shift);
  if (keypad) m |= Qt::KeypadModifier;
  QCoreApplication::postEvent(
      w, new QKeyEvent(down ? QEvent::KeyPress : QEvent::KeyRelease, VKToQtKey(vk), m, QString::fromStdString(text)));
}

void PostMouseButton(TControl* c, bool down, TMouseButton button, int x, int y, TShiftState shift) {
  QWidget* w = InputTarget(c, x, y);
  if (!w) return;
  Qt::MouseButton b = QtButton(button);
  // Changed before the event is built, since Qt's buttons() includes the button on its press but
  // not on its release: left down gives Left, right down Left|Right, left up Right.
  if (down) QueuedinputHeld |= b;
  else QueuedinputHeld &= ~Qt::MouseButtons(b);
  QPointF local(x, y);
  QPointF global = w->mapToGlobal(local.toPoint());
  QCoreApplication::postEvent(w, new QMouseEvent(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local,
                                                 global, b, QueuedinputHeld, QtModifiers(shift)));
}

void PostMouseMove(TControl* c, int x, int y, TShiftState shift) {
  QWidget* w = InputTarget(c, x, y);
  if (!w) return;
  QPointF local(x, y);
  QPointF global = w->mapToGlobal(local.toPoint());
  QCoreApplication::postEvent(
      w, new QMouseEvent(QEvent::MouseMove, local, global, Qt::NoButton, QueuedinputHeld, QtModifiers(shift)));
}

void PostClick(TControl* c, int x, int y, TMouseButton button) {
  PostMouseButton(c, true, button, x, y);
  // The target is looked up again here while the press is still only queued, so nothing the press
  // causes can affect it.
  PostMouseButton(c, false, button, x, y);
}

}  // namespace guitest
