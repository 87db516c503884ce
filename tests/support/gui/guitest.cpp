// The GUI test helpers: mouse and key input through the window system, timers, modal answers, pictures.
#include "guitest.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/dialogs.h"
#include "platform/ui/qt/qt_ui.h"
#include "qtinput.h"
#include "windowmanager.h"

namespace guitest {

namespace {

Qt::MouseButtons Held;

// A press can open a nested loop (a menu, a modal dialog) in which the control
// is freed; the rest of a sequence then goes nowhere, as the window system's
// would.
class TAliveWatch final : public TComponent {
public:
  explicit TAliveWatch(TControl* c) : TComponent(nullptr), FWatched(c) {
    if (c) c->FreeNotification(this);
  }
  ~TAliveWatch() override {
    if (FWatched) FWatched->RemoveFreeNotification(this);
  }
  bool Alive() const { return FWatched != nullptr; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove && AComponent == FWatched) FWatched = nullptr;
    TComponent::Notification(AComponent, Operation);
  }

private:
  TControl* FWatched;
};

void SendMouse(TControl* c, QEvent::Type type, Qt::MouseButton button, int x, int y, TShiftState shift) {
  QWidget* w = InputTarget(c, x, y);
  if (!w) return;
  const QPointF local(x, y);
  const QPointF global = w->mapToGlobal(local.toPoint());
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) Held |= button;
  if (type == QEvent::MouseButtonRelease) Held &= ~Qt::MouseButtons(button);
  QMouseEvent e(type, local, global, button, Held, QtModifiers(shift));
  QApplication::sendEvent(w, &e);
}

void SendWindowMouse(TControl* c, QEvent::Type type, Qt::MouseButton button, int x, int y, TShiftState shift) {
  QWidget* w = InputTarget(c, x, y);
  if (!w || !w->window()->windowHandle()) return;
  QWidget* top = w->window();
  const QPointF global = w->mapToGlobal(QPoint(x, y));
  const QPointF local = top->mapFromGlobal(global.toPoint());
  if (type == QEvent::MouseButtonPress) Held |= button;
  if (type == QEvent::MouseButtonRelease) Held &= ~Qt::MouseButtons(button);
  QMouseEvent e(type, local, local, global, button, Held, QtModifiers(shift));
  QApplication::sendEvent(top->windowHandle(), &e);
}

}  // namespace

void WindowMouseDown(TControl* c, TMouseButton button, int x, int y, TShiftState shift) {
  SendWindowMouse(c, QEvent::MouseButtonPress, QtButton(button), x, y, shift);
}

void WindowMouseMove(TControl* c, int x, int y, TShiftState shift) {
  SendWindowMouse(c, QEvent::MouseMove, Qt::NoButton, x, y, shift);
}

void WindowMouseUp(TControl* c, TMouseButton button, int x, int y, TShiftState shift) {
  SendWindowMouse(c, QEvent::MouseButtonRelease, QtButton(button), x, y, shift);
}

void EnsureGui() { EnsureQtApplication(); }

void MouseDown(TControl* c, TMouseButton button, int x, int y, TShiftState shift) {
  SendMouse(c, QEvent::MouseButtonPress, QtButton(button), x, y, shift);
}

void MouseMove(TControl* c, int x, int y, TShiftState shift) {
  SendMouse(c, QEvent::MouseMove, Qt::NoButton, x, y, shift);
}

void MouseUp(TControl* c, TMouseButton button, int x, int y, TShiftState shift) {
  SendMouse(c, QEvent::MouseButtonRelease, QtButton(button), x, y, shift);
}

void Click(TControl* c, int x, int y, TMouseButton button) {
  TAliveWatch alive(c);
  MouseDown(c, button, x, y);
  if (alive.Alive()) MouseUp(c, button, x, y);
  else Held &= ~Qt::MouseButtons(QtButton(button));
}

void WindowClick(TControl* c, int x, int y, TMouseButton button) {
  QWidget* w = InputTarget(c, x, y);
  if (!w) return;
  QPoint p(x, y);
  if (QWidget* child = w->childAt(p)) {
    p = child->mapFrom(w, p);
    w = child;
  }
  const QPointF global = w->mapToGlobal(p);
  const Qt::MouseButton b = QtButton(button);
  const QPointer<QWidget> alive(w);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    if (!alive) {
      Held &= ~Qt::MouseButtons(b);
      return;
    }
    if (type == QEvent::MouseButtonPress) Held |= b;
    else Held &= ~Qt::MouseButtons(b);
    QMouseEvent e(type, QPointF(p), global, b, Held, Qt::NoModifier);
    // Spontaneous, as the window system's own: the application moves the
    // focus for it.
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);
  }
}

struct TKeptWindow::TImpl {
  QPointer<QWidget> Widget;
};

TKeptWindow::TKeptWindow(TWinControl* c) : FImpl(std::make_unique<TImpl>()) {
  c->HandleNeeded();
  FImpl->Widget = c->Impl()->Widget->window();
}

TKeptWindow::~TKeptWindow() = default;

bool TKeptWindow::SendDeactivate() {
  if (!FImpl->Widget) return false;
  QEvent e(QEvent::WindowDeactivate);
  QApplication::sendEvent(FImpl->Widget, &e);
  return true;
}

void DblClick(TControl* c, int x, int y) {
  TAliveWatch alive(c);
  MouseDown(c, mbLeft, x, y);
  if (alive.Alive()) MouseUp(c, mbLeft, x, y);
  if (alive.Alive()) SendMouse(c, QEvent::MouseButtonDblClick, Qt::LeftButton, x, y, {});
  if (alive.Alive()) MouseUp(c, mbLeft, x, y);
  else Held &= ~Qt::MouseButtons(Qt::LeftButton);
}

void Drag(TControl* c, int x0, int y0, int x1, int y1, int steps) {
  TAliveWatch alive(c);
  MouseDown(c, mbLeft, x0, y0);
  for (int i = 1; i <= steps && alive.Alive(); ++i)
    MouseMove(c, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  if (alive.Alive()) MouseUp(c, mbLeft, x1, y1);
  else Held &= ~Qt::MouseButtons(Qt::LeftButton);
}

void Wheel(TControl* c, int notches, int x, int y, TShiftState shift) {
  QWidget* w = InputTarget(c, x, y);
  if (!w) return;
  const QPointF local(x, y);
  QWheelEvent e(local, w->mapToGlobal(local.toPoint()), QPoint(), QPoint(0, notches * 120), Held, QtModifiers(shift),
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

void MouseEnter(TControl* c) {
  int x = 0, y = 0;
  QWidget* w = InputTarget(c, x, y);
  if (!w) return;
  if (c->Parent() && !dynamic_cast<TWinControl*>(c)) {
    MouseMove(c, c->Width() / 2, c->Height() / 2);
    return;
  }
  QEnterEvent e(QPointF(0, 0), QPointF(0, 0), w->mapToGlobal(QPoint(0, 0)));
  QApplication::sendEvent(w, &e);
}

void MouseLeave(TControl* c) {
  int x = 0, y = 0;
  QWidget* w = InputTarget(c, x, y);
  if (!w) return;
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(w, &e);
}

void Key(TWinControl* c, uint16_t vk, const std::string& text, TShiftState shift) {
  c->HandleNeeded();
  QWidget* w = c->Impl()->Focus ? c->Impl()->Focus : c->Impl()->Widget.data();
  if (!w) return;
  const int key = VKToQtKey(vk);
  const QPointer<QWidget> alive(w);
  QKeyEvent down(QEvent::KeyPress, key, QtModifiers(shift), QString::fromStdString(text));
  QApplication::sendEvent(w, &down);
  if (!alive) return;
  QKeyEvent up(QEvent::KeyRelease, key, QtModifiers(shift), QString::fromStdString(text));
  QApplication::sendEvent(w, &up);
}

namespace {

// The window system's clock of the keys sent: each event a millisecond on.
uint64_t NextKeyTime() {
  static uint64_t time = 1000;
  return ++time;
}

void SendKeyEvent(TWinControl* c, bool down, uint16_t vk, const std::string& text, TShiftState shift, bool repeat,
                  uint64_t time) {
  QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
  if (c) {
    c->HandleNeeded();
    w = c->Impl()->Focus ? c->Impl()->Focus : c->Impl()->Widget.data();
  }
  if (!w) return;
  QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, VKToQtKey(vk), QtModifiers(shift),
              QString::fromStdString(text), repeat);
  e.setTimestamp(time);
  QSpontaneKeyEvent::setSpontaneous(&e);
  QApplication::sendEvent(w, &e);
}

}  // namespace

void KeyEvent(TWinControl* c, bool down, uint16_t vk, const std::string& text, TShiftState shift) {
  SendKeyEvent(c, down, vk, text, shift, false, NextKeyTime());
}

void KeyRepeat(TWinControl* c, uint16_t vk, bool Marked, const std::string& text, TShiftState shift) {
  const uint64_t time = NextKeyTime();
  if (!c) {
    // The press goes wherever the focus is once the release was handled.
    SendKeyEvent(nullptr, false, vk, text, shift, Marked, time);
    SendKeyEvent(nullptr, true, vk, text, shift, Marked, time);
    return;
  }
  TAliveWatch alive(c);
  SendKeyEvent(c, false, vk, text, shift, Marked, time);
  if (alive.Alive()) SendKeyEvent(c, true, vk, text, shift, Marked, time);
}

bool PressInBoxAndCloseIt(uint16_t vk, TShiftState shift) {
  QPointer<QWidget> box = QApplication::activeModalWidget();
  if (!box) return false;
  QWidget* focus = box->focusWidget() ? box->focusWidget() : box.data();
  QKeyEvent e(QEvent::KeyPress, VKToQtKey(vk), QtModifiers(shift));
  QSpontaneKeyEvent::setSpontaneous(&e);
  QApplication::sendEvent(focus, &e);
  if (box && box->isVisible() && box->windowHandle()) box->windowHandle()->close();
  return true;
}

bool PopupShowing() { return QApplication::activePopupWidget() != nullptr; }

bool CloseActivePopup() {
  QWidget* popup = QApplication::activePopupWidget();
  if (!popup) return false;
  popup->close();
  return true;
}

void InputMethodCommit(TWinControl* c, const std::string& text) {
  c->HandleNeeded();
  QWidget* w = c->Impl()->Focus ? c->Impl()->Focus : c->Impl()->Widget.data();
  if (!w) return;
  QInputMethodEvent e;
  e.setCommitString(QString::fromStdString(text));
  QApplication::sendEvent(w, &e);
}

void TypeText(TWinControl* c, const std::string& text) {
  TAliveWatch alive(c);
  for (char ch : text) {
    if (!alive.Alive()) return;
    uint16_t vk = 0;
    if (ch >= 'a' && ch <= 'z') vk = static_cast<uint16_t>(ch - 'a' + 'A');
    else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) vk = static_cast<uint16_t>(ch);
    else if (ch == ' ') vk = VK_SPACE;
    else if (ch == '\r' || ch == '\n') vk = VK_RETURN;
    else if (ch == '.') vk = VK_OEM_PERIOD;
    else if (ch == '-') vk = VK_OEM_MINUS;
    const TShiftState shift = (ch >= 'A' && ch <= 'Z') ? TShiftState{ssShift} : TShiftState{};
    Key(c, vk, std::string(1, ch == '\n' ? '\r' : ch), shift);
  }
}

int DragAndDrop(TWinControl* c, const TDragPayload& Data, int x, int y, int AllowedEffects, TShiftState keys) {
  QWidget* w = InputTarget(c, x, y);
  if (!w) return DROPEFFECT_NONE;
  QMimeData mime;
  for (const auto& [type, bytes] : EncodeDragPayload(Data))
    mime.setData(QString::fromStdString(type), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  Qt::DropActions actions;
  if (AllowedEffects & DROPEFFECT_COPY) actions |= Qt::CopyAction;
  if (AllowedEffects & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
  if (AllowedEffects & DROPEFFECT_LINK) actions |= Qt::LinkAction;
  const QPointF at(x, y);
  const Qt::KeyboardModifiers mods = QtModifiers(keys);
  QDragEnterEvent enter(at.toPoint(), actions, &mime, Qt::LeftButton, mods);
  QApplication::sendEvent(w, &enter);
  if (!enter.isAccepted()) return DROPEFFECT_NONE;
  QDragMoveEvent move(at.toPoint(), actions, &mime, Qt::LeftButton, mods);
  QApplication::sendEvent(w, &move);
  if (!move.isAccepted()) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(w, &leave);
    return DROPEFFECT_NONE;
  }
  QDropEvent drop(at, actions, &mime, Qt::LeftButton, mods);
  QApplication::sendEvent(w, &drop);
  if (!drop.isAccepted()) return DROPEFFECT_NONE;
  switch (drop.dropAction()) {
    case Qt::CopyAction: return DROPEFFECT_COPY;
    case Qt::MoveAction: return DROPEFFECT_MOVE;
    case Qt::LinkAction: return DROPEFFECT_LINK;
    default: return DROPEFFECT_NONE;
  }
}

void FireTimers() {
  const std::vector<TTimer*> timers = TTimer::AllTimers();
  for (TTimer* t : timers)
    if (t->Active()) FireTimer(t);
}

void FireTimer(TTimer* t) {
  GuardEvent(t, [t] { t->Timer(); });
}

void ProcessEvents() { (void)Application->ProcessMessages(TLoopHold::Nothing()); }

TPoint WindowSystemResize(TWinControl* c, int width, int height) {
  QPointer<QWidget> w = c->Impl()->Widget->window();
  const QSize wanted = QSize(width, height).expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
  if (QWindow* handle = w->windowHandle()) handle->resize(wanted);
  else w->resize(wanted);
  ProcessEvents();
  return w ? TPoint{w->width(), w->height()} : TPoint{0, 0};
}

void WindowSystemMove(TWinControl* c, int x, int y) {
  QWidget* w = c->Impl()->Widget->window();
  if (QWindow* handle = w->windowHandle()) handle->setPosition(x, y);
  else w->move(x, y);
}

TModalResponder::TModalResponder() {
  FPrevious = SetModalFormHandler([this](TCustomForm* f) {
    ++FCount;
    if (FScript.empty()) return static_cast<int>(mrCancel);
    auto action = std::move(FScript.front());
    FScript.pop_front();
    return action(f);
  });
}

TModalResponder::~TModalResponder() { SetModalFormHandler(std::move(FPrevious)); }

TModalResponder& TModalResponder::Answer(int modalResult) {
  FScript.push_back([modalResult](TCustomForm*) { return modalResult; });
  return *this;
}

TModalResponder& TModalResponder::Do(std::function<int(TCustomForm*)> action) {
  FScript.push_back(std::move(action));
  return *this;
}

TCommonDialogResponder::TCommonDialogResponder() {
  FPrevious = SetCommonDialogHandler([this](TCommonDialog* d) {
    ++FCount;
    if (FScript.empty()) return false;
    auto action = std::move(FScript.front());
    FScript.pop_front();
    return action(d);
  });
}

TCommonDialogResponder::~TCommonDialogResponder() { SetCommonDialogHandler(std::move(FPrevious)); }

TCommonDialogResponder& TCommonDialogResponder::Do(std::function<bool(TCommonDialog*)> action) {
  FScript.push_back(std::move(action));
  return *this;
}

TColor SurfacePixel(TControl* c, int x, int y) {
  while (c && !dynamic_cast<TWinControl*>(c)) {
    const TPoint o = c->Parent() ? c->Parent()->ChildOrigin() : TPoint{0, 0};
    x += o.X + c->Left();
    y += o.Y + c->Top();
    c = c->Parent();
  }
  auto* w = static_cast<TWinControl*>(c);
  if (!w) return CLR_INVALID;
  w->PaintNow();
  // What the window shows, though nothing has drawn on it yet.
  w->Impl()->EnsureSurface();
  w->Impl()->FlushSurface();
  const QImage& img = w->Impl()->Surface;
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return CLR_INVALID;
  return GfxFromQColor(img.pixelColor(x, y));
}

TSize RetainedSurfaceSize(TWinControl* c) {
  const QImage& img = c->Impl()->Surface;
  return img.isNull() ? TSize{0, 0} : TSize{img.width(), img.height()};
}

int PictureDifferences(TBitmap& a, TBitmap& b) {
  const QImage x = GfxBitmapImage(&a).convertToFormat(QImage::Format_RGB32);
  const QImage y = GfxBitmapImage(&b).convertToFormat(QImage::Format_RGB32);
  if (x.size() != y.size()) return std::max(x.width() * x.height(), y.width() * y.height());
  int n = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col) n += x.pixel(col, row) != y.pixel(col, row);
  return n;
}

bool SaveControlPng(TControl* c, const std::string& fileName) {
  int x = 0, y = 0;
  QWidget* w = InputTarget(c, x, y);
  if (!w) return false;
  auto* win = dynamic_cast<TWinControl*>(c);
  if (win) win->Update();
  else c->Parent()->Update();
  QPixmap pm = w->grab();
  if (!win) pm = pm.copy(x, y, c->Width(), c->Height());
  return pm.save(QString::fromStdString(fileName), "PNG");
}

bool ControlPicture(TWinControl* c, TBitmap& out) {
  if (!c || !c->HandleAllocated() || !c->Impl()->Widget) return false;
  c->Update();
  GfxSetBitmapImage(&out, c->Impl()->Widget->grab().toImage().convertToFormat(QImage::Format_RGB32));
  return true;
}

bool DroppedListPicture(TWinControl* c, TBitmap& out) {
  auto* combo = c && c->HandleAllocated() ? qobject_cast<QComboBox*>(c->Impl()->Widget.data()) : nullptr;
  if (!combo || !combo->view() || !combo->view()->isVisible()) return false;
  QWidget* items = combo->view()->viewport();
  GfxSetBitmapImage(&out, items->grab().toImage().convertToFormat(QImage::Format_RGB32));
  return true;
}

namespace {

// The top-level window as the window system composes it. Where no widget
// paints (an opaque widget leaving part of itself, or its parent leaving the
// part under an opaque child), the display keeps what was there before:
// `ground` stands for that, black as on a fresh X window.
QImage ComposedWindow(QWidget* top, const QColor& ground) {
  const qreal dpr = top->devicePixelRatioF();
  QImage img((QSizeF(top->size()) * dpr).toSize(), QImage::Format_RGB32);
  img.setDevicePixelRatio(dpr);
  img.fill(ground);
  top->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return img;
}

}  // namespace

TColor ShownPixel(TControl* c, int x, int y) {
  QWidget* w = InputTarget(c, x, y);
  if (!w) return CLR_INVALID;
  QWidget* top = w->window();
  const QPoint at = w->mapTo(top, QPoint(x, y));
  const QImage img = ComposedWindow(top, Qt::black);
  const QPoint px = (QPointF(at) * img.devicePixelRatio()).toPoint();
  if (!img.rect().contains(px)) return CLR_INVALID;
  return GfxFromQColor(img.pixelColor(px));
}

TColor DisplayedPixel(TControl* c, int x, int y) {
  QWidget* w = InputTarget(c, x, y);
  if (!w || !w->window()->windowHandle()) return CLR_INVALID;
  QWidget* top = w->window();
  const QPoint at = w->mapTo(top, QPoint(x, y));
  // The offscreen platform hands out the window's picture as last flushed;
  // nothing is painted for the asking.
  const QImage img = top->windowHandle()->screen()->grabWindow(top->winId(), at.x(), at.y(), 1, 1).toImage();
  if (img.isNull() || img.width() < 1) return CLR_INVALID;
  return GfxFromQColor(img.pixelColor(0, 0));
}

std::vector<TPoint> UnpaintedPixels(TControl* c) {
  int x = 0, y = 0;
  QWidget* w = InputTarget(c, x, y);
  if (!w) return {};
  QWidget* top = w->window();
  // Composed over two different grounds: a pixel that changes with the
  // ground is one nobody painted.
  const QImage dark = ComposedWindow(top, Qt::black);
  const QImage light = ComposedWindow(top, Qt::magenta);
  const QPoint origin = w->mapTo(top, QPoint(x, y));
  const qreal dpr = dark.devicePixelRatio();
  std::vector<TPoint> unpainted;
  for (int cy = 0; cy < c->Height(); ++cy)
    for (int cx = 0; cx < c->Width(); ++cx) {
      const QPoint px = (QPointF(origin + QPoint(cx, cy)) * dpr).toPoint();
      if (dark.rect().contains(px) && dark.pixel(px) != light.pixel(px)) unpainted.push_back(Point(cx, cy));
    }
  return unpainted;
}

bool WindowShape(TWinControl* c, TRegion& shape) {
  if (!c || !c->HandleAllocated()) return false;
  const QRegion mask = c->Impl()->Widget->mask();
  if (mask.isEmpty()) return false;
  GfxSetRegion(shape, mask);
  return true;
}

TRect WindowFrameRect(TWinControl* c) {
  c->HandleNeeded();
  const QRect r = c->Impl()->Widget->frameGeometry();
  return Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

TWindowFrameAsk WindowFrameAsk(TWinControl* c) {
  c->HandleNeeded();
  const QWidget* w = c->Impl()->Widget;
  const Qt::WindowFlags f = w->windowFlags();
  TWindowFrameAsk a;
  a.Minimize = f.testFlag(Qt::WindowMinimizeButtonHint);
  a.Maximize = f.testFlag(Qt::WindowMaximizeButtonHint);
  a.Close = f.testFlag(Qt::WindowCloseButtonHint);
  a.Help = f.testFlag(Qt::WindowContextHelpButtonHint);
  a.MinSize = {w->minimumWidth(), w->minimumHeight()};
  const bool unlimited = w->maximumWidth() >= QWIDGETSIZE_MAX && w->maximumHeight() >= QWIDGETSIZE_MAX;
  a.MaxSize = unlimited ? TSize{0, 0} : TSize{w->maximumWidth(), w->maximumHeight()};
  return a;
}

TRect WindowClientRect(TWinControl* c) {
  c->HandleNeeded();
  const QRect r = c->Impl()->Widget->geometry();
  return Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

void MakeNativeWindow(TWinControl* c) {
  c->HandleNeeded();
  c->Impl()->Widget->winId();
}

void CloseFromTitleBar(TWinControl* c) {
  c->HandleNeeded();
  QWidget* w = c->Impl()->Widget;
  w->winId();
  w->windowHandle()->close();
}

void MoveWindowClient(TWinControl* c, int x, int y) {
  c->HandleNeeded();
  QWidget* w = c->Impl()->Widget;
  w->winId();
  w->windowHandle()->setPosition(QPoint(x, y));
  ProcessEvents();
}

namespace {

QWidget* ShownWindow(const std::string& title) {
  // A question a dialog asks bears the dialog's title: the front one is found first.
  if (QWidget* m = QApplication::activeModalWidget();
      m && m->isVisible() && m->windowTitle() == QString::fromStdString(title))
    return m;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QString::fromStdString(title)) return w;
  return nullptr;
}

QString Plain(QString text) { return text.remove('&'); }

template <class T>
T* Named(const std::string& title, const std::string& name) {
  QWidget* w = ShownWindow(title);
  if (!w) return nullptr;
  for (T* c : w->findChildren<T*>())
    if (c->isVisible() && Plain(c->text()) == QString::fromStdString(name)) return c;
  return nullptr;
}

}  // namespace

bool WindowShowing(const std::string& title) { return ShownWindow(title) != nullptr; }

TRect ShownWindowFrame(const std::string& title) {
  QWidget* w = ShownWindow(title);
  if (!w) return {};
  const QRect r = w->frameGeometry();
  return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

TRect ShownWindowScreen(const std::string& title) {
  QWidget* w = ShownWindow(title);
  if (!w || !w->screen()) return {};
  const QRect r = w->screen()->availableGeometry();
  return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

std::string ShownWindowMessage(const std::string& title) {
  QWidget* w = ShownWindow(title);
  QString longest;
  if (w)
    for (QLabel* l : w->findChildren<QLabel*>())
      if (l->isVisible() && l->text().size() > longest.size()) longest = l->text();
  return longest.toStdString();
}

bool SetWindowText(const std::string& title, const std::string& label, const std::string& text) {
  auto* l = Named<QLabel>(title, label);
  auto* edit = l ? qobject_cast<QLineEdit*>(l->buddy()) : nullptr;
  if (!edit) return false;
  edit->setText(QString::fromStdString(text));
  return true;
}

std::string WindowText(const std::string& title, const std::string& label) {
  auto* l = Named<QLabel>(title, label);
  auto* edit = l ? qobject_cast<QLineEdit*>(l->buddy()) : nullptr;
  return edit ? edit->text().toStdString() : std::string();
}

bool WindowKey(const std::string& title, const std::string& label, uint16_t vk, const std::string& text,
               TShiftState shift) {
  QPointer<QWidget> edit;
  if (label.empty()) {
    if (QWidget* w = ShownWindow(title)) edit = w->focusWidget() ? w->focusWidget() : w;
  } else {
    auto* l = Named<QLabel>(title, label);
    edit = l ? qobject_cast<QLineEdit*>(l->buddy()) : nullptr;
  }
  if (!edit) return false;
  // As the window system delivers a key: first offered as a shortcut.
  const int key = VKToQtKey(vk);
  QKeyEvent overrideEvent(QEvent::ShortcutOverride, key, QtModifiers(shift), QString::fromStdString(text));
  QApplication::sendEvent(edit, &overrideEvent);
  if (!edit) return true;
  QKeyEvent down(QEvent::KeyPress, key, QtModifiers(shift), QString::fromStdString(text));
  QApplication::sendEvent(edit, &down);
  if (!edit) return true;
  QKeyEvent up(QEvent::KeyRelease, key, QtModifiers(shift), QString::fromStdString(text));
  QApplication::sendEvent(edit, &up);
  return true;
}

bool CloseWindowFromTitleBar(const std::string& title) {
  QWidget* w = ShownWindow(title);
  if (!w || !w->windowHandle()) return false;
  // What the window manager's close request becomes: a spontaneous close
  // event through the window system.
  w->windowHandle()->close();
  return true;
}

bool SetWindowCheck(const std::string& title, const std::string& control, bool checked) {
  auto* b = Named<QAbstractButton>(title, control);
  if (!b || !b->isEnabled()) return false;
  b->setChecked(checked);
  return true;
}

bool SelectWindowListItem(const std::string& title, const std::string& item) {
  QWidget* w = ShownWindow(title);
  if (!w) return false;
  for (QAbstractItemView* view : w->findChildren<QAbstractItemView*>()) {
    if (!view->isVisible() || !view->model() || !view->selectionModel()) continue;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
      const QModelIndex at = view->model()->index(row, 0, root);
      if (at.data().toString() != QString::fromStdString(item)) continue;
      view->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      return true;
    }
  }
  return false;
}

bool PressWindowButton(const std::string& title, const std::string& button) {
  auto* b = Named<QAbstractButton>(title, button);
  if (!b || !b->isEnabled()) return false;
  b->click();
  return true;
}

TCursor ShownCursor(TControl* c, int x, int y) {
  QWidget* w = InputTarget(c, x, y);
  if (!w) return crDefault;
  if (QWidget* child = w->childAt(x, y)) w = child;
  const Qt::CursorShape shape = w->cursor().shape();
  for (TCursor k : {crDefault, crCross, crIBeam, crSizeNESW, crSizeNS, crSizeNWSE, crSizeWE, crUpArrow, crHourGlass,
                    crDrag, crNoDrop, crHSplit, crVSplit, crAppStart, crHelp, crHandPoint, crSizeAll})
    if (CursorToQt(k).shape() == shape) return k;
  return crDefault;
}

const char* AnswerKeyName(TAnswerKey Key) {
  switch (Key) {
    case akEscape: return "Escape";
    case akEnter: return "Enter";
    case akSpace: return "Space";
    case akAltF4: return "Alt+F4";
  }
  return "?";
}

namespace {

// What a person presses for an answer key: Qt's key, the virtual key, the
// text it types and the X keysym; for a chord, the keysym of the key struck
// while that one is down (F4 with Alt, which only the window manager gets).
struct TAnswerStroke {
  int QtKey;
  uint16_t Vk;
  const char* Text;
  uint32_t Keysym;
  uint32_t Chord = 0;
};

TAnswerStroke StrokeOf(TAnswerKey Key) {
  switch (Key) {
    case akEscape: return {Qt::Key_Escape, VK_ESCAPE, "", 0xff1b};
    case akEnter: return {Qt::Key_Return, VK_RETURN, "\r", 0xff0d};
    case akSpace: return {Qt::Key_Space, VK_SPACE, " ", 0x20};
    case akAltF4: break;
  }
  return {Qt::Key_Alt, VK_MENU, "", 0xffe9, 0xffc1};
}

// A stroke's keys down or up through the X server, in the order a person's
// fingers go.
void FakeStroke(const TAnswerStroke& Stroke, bool Down) {
  if (Down) windowmanager::FakeKey(Stroke.Keysym, true);
  if (Stroke.Chord) windowmanager::FakeKey(Stroke.Chord, Down);
  if (!Down) windowmanager::FakeKey(Stroke.Keysym, false);
}

// How long a key is held down through the X server: the server of
// tests/scripts/with_window_manager.py repeats a held key after 100 ms,
// every 10 ms, so some thirty repeats come; the close chord a second, or
// three, as a person's hand rests on it.
constexpr int kHoldMs = 400;
int HoldMsOf(TAnswerKey Key, TAnswerWay Way) {
  if (Way == awHeldLonger) return 3000;
  return Key == akAltF4 ? 1000 : kHoldMs;
}
// The focus events' mode that tells of a grab of the keyboard beginning
// (XCB_NOTIFY_MODE_GRAB).
constexpr int kGrabMode = 1;
// A key no window acts on (it has no virtual key and types nothing), struck
// through the server after a held key's release: once it is delivered, so is
// all the server sent before it. After the close chord a mark behind the
// server's events (windowmanager::MarkServerQueue) tells the same instead: a
// window manager may take a key (fluxbox now and then does, after a chord it
// grabbed at each repeat), and a key pressed after a chord is the user's next
// one to the manager's late close requests.
constexpr uint32_t kMarkKeysym = 0x1008ff12;  // XF86AudioMute

// A widget or window as a failure's message names it: its class, its name
// and, for a button, its text.
std::string NameOf(const QObject* o) {
  if (!o) return "none";
  std::string name = o->metaObject()->className();
  if (!o->objectName().isEmpty()) name += " " + o->objectName().toStdString();
  if (const auto* b = qobject_cast<const QAbstractButton*>(o)) name += " \"" + b->text().toStdString() + "\"";
  if (const auto* w = qobject_cast<const QWidget*>(o); w && w->isWindow())
    name += " '" + w->windowTitle().toStdString() + "'";
  return name;
}

// What a held key did on its way, for a failure's message: the server's
// events, Qt's at the window and at each widget the key reached past the
// key gate, the focus in the box and the box's activation, with the time
// since the key went down. A run of the same lines (a key's repeats) is
// told once, with its count.
class TKeyTrace {
public:
  void Start() {
    FLines.clear();
    FClock.start();
  }
  bool Started() const { return FClock.isValid(); }
  // Detail is told but not compared when runs of lines are found.
  void Add(std::string Text, std::string Detail = std::string()) {
    if (!Started() || FLines.size() >= 2000) return;
    FLines.push_back({FClock.elapsed(), std::move(Text), std::move(Detail)});
  }
  // Adds to the last line (a widget the event of that line reached).
  void Extend(const std::string& Text) {
    if (!FLines.empty()) FLines.back().Text += Text;
  }
  std::string Text() const {
    std::string out;
    for (size_t i = 0; i < FLines.size();) {
      // The shortest block of lines that repeats right after itself.
      size_t block = 0, times = 1;
      for (size_t n = 1; n <= 6 && !block; ++n) {
        size_t t = 1;
        while (i + (t + 1) * n <= FLines.size() && Same(i, i + t * n, n)) ++t;
        if (t > 1) block = n, times = t;
      }
      if (!block) block = 1;
      for (size_t j = i; j < i + block; ++j)
        out += "\n  +" + std::to_string(FLines[j].Ms) + " ms " + FLines[j].Text + FLines[j].Detail;
      if (times > 1)
        out += "\n  ... the same " + std::to_string(times - 1) + " times more, to +" +
               std::to_string(FLines[i + times * block - 1].Ms) + " ms";
      i += times * block;
    }
    return out;
  }

private:
  struct TLine {
    qint64 Ms;
    std::string Text, Detail;
  };
  bool Same(size_t a, size_t b, size_t n) const {
    for (size_t k = 0; k < n; ++k)
      if (FLines[a + k].Text != FLines[b + k].Text) return false;
    return true;
  }
  std::vector<TLine> FLines;
  QElapsedTimer FClock;
};

// Watches for the mark key, and for the press of a held key reaching the
// box it was pressed in; traces the held key's way once it went down.
class TMarkWatch final : public QObject {
public:
  // Mark strokes struck and seen: a mark of an earlier stroke that comes
  // late says nothing of a later one.
  int MarksStruck = 0, MarksSeen = 0;
  void StrikeMark() {
    ++MarksStruck;
    QueueMark = windowmanager::MarkServerQueue();
    // After a chord no key is struck: a key pressed then is the user's next
    // one to the manager's late close requests.
    if (Chord) return;
    // The server sends the keys where its input focus is: a mark that goes
    // to a window not of ours (the window manager's, when none of ours has
    // the focus, as while it hands the focus back from a question) never comes.
    const uint32_t met = windowmanager::FakeKeyStrokeMeetingFocus(kMarkKeysym);
    if (!QWidget::find(static_cast<WId>(met))) Seen();
  }
  bool Delivered() {
    if (MarksSeen >= MarksStruck) return true;
    if (!Chord || !windowmanager::ServerQueueMarked(QueueMark)) return false;
    // All the server sent is read: what Qt made of it is delivered too.
    QCoreApplication::processEvents();
    MarksSeen = MarksStruck;
    return true;
  }
  uint32_t QueueMark = 0;
  int HeldKey = 0;
  bool Chord = false;
  QPointer<QWidget> HeldIn;
  bool HeldPressed = false;
  TKeyTrace Trace;
  bool eventFilter(QObject* o, QEvent* e) override {
    Follow(o, e);
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    // Counted where Qt gives it to the window, once an event.
    if (key == Qt::Key_VolumeMute && e->type() == QEvent::KeyRelease && !o->isWidgetType()) Seen();
    // Pressed in the box only once its own control has the focus: a press
    // that came before the focus reached the box met no button (Space then
    // presses nothing), and is held again as a dropped one is.
    const QWidget* focus = QApplication::focusWidget();
    if (!Chord && key == HeldKey && e->type() == QEvent::KeyPress && o->isWidgetType() && HeldIn &&
        static_cast<QWidget*>(o)->window() == HeldIn && focus && focus->window() == HeldIn)
      HeldPressed = true;
    return false;
  }
  // A window of the trace: the box, or by its name.
  std::string WindowName(const QObject* w) const {
    if (w && HeldIn && (w == HeldIn || w == HeldIn->windowHandle())) return "the box";
    if (const auto* window = qobject_cast<const QWindow*>(w))
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window) return NameOf(top);
    return NameOf(w);
  }
  void FollowServer(const windowmanager::TServerKeyEvent& k) {
    // Qt drops a key sent to a window that a modal box holds (or to none of
    // its windows): the mark is as far as it goes.
    if (k.Kind == windowmanager::TServerKeyEvent::Release && k.Keysym == kMarkKeysym && Dropped(k.Window)) Seen();
    if (!Trace.Started()) return;
    // A chord the window manager keeps is pressed in the box when its grab
    // of the keyboard took the focus from the box.
    if (Chord && k.Kind == windowmanager::TServerKeyEvent::FocusOut && k.Mode == kGrabMode && HeldIn &&
        k.Window == HeldIn.data())
      HeldPressed = true;
    const bool focus =
        k.Kind == windowmanager::TServerKeyEvent::FocusIn || k.Kind == windowmanager::TServerKeyEvent::FocusOut;
    std::string window = k.Window ? WindowName(static_cast<QWidget*>(k.Window)) : "a window not of ours";
    if (focus) {
      static const char* const modes[] = {"", " (grab)", " (ungrab)", " (while grabbed)"};
      Trace.Add(std::string("X focus ") + (k.Kind == windowmanager::TServerKeyEvent::FocusIn ? "in " : "out ") +
                    window + (k.Mode >= 0 && k.Mode < 4 ? modes[k.Mode] : ""),
                IdOf(k.Window));
      return;
    }
    const std::string key = k.Keysym == kMarkKeysym ? "mark" : k.Keysym == HeldKeysym ? "held key" : "other key";
    Trace.Add(std::string("X ") + (k.Kind == windowmanager::TServerKeyEvent::Press ? "press" : "release") + " of " +
                  key + " to " + window,
              " at " + std::to_string(k.Time));
  }
  uint32_t HeldKeysym = 0;
  // The close requests' gate tells its steps into the trace while the key
  // is held (the windows by their X ids, as the trace's lines give them).
  void TellGate() {
    TellCloseRequests([this](const std::string& step) { Trace.Add("gate: " + step); });
  }
  ~TMarkWatch() override { TellCloseRequests({}); }
  static std::string IdOf(void* Window) {
    const auto* w = static_cast<QWidget*>(Window);
    if (!w || !w->testAttribute(Qt::WA_WState_Created)) return std::string();
    char text[24];
    std::snprintf(text, sizeof text, " (0x%x)", static_cast<unsigned>(w->winId()));
    return text;
  }

private:
  void Seen() { MarksSeen = std::min(MarksSeen + 1, MarksStruck); }
  static bool Dropped(void* Window) {
    const auto* w = static_cast<QWidget*>(Window);
    const QWidget* modal = QApplication::activeModalWidget();
    if (!w) return true;
    return modal && w->window() != modal && !modal->isAncestorOf(w);
  }
  void Follow(QObject* o, QEvent* e) {
    if (!Trace.Started()) return;
    const QEvent::Type t = e->type();
    if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
      const auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() != HeldKey) return;
      const std::string what = std::string(t == QEvent::KeyPress ? "press" : "release") +
                               (k->isAutoRepeat() ? " (repeat)" : "") + (e->spontaneous() ? "" : " (sent)");
      if (!o->isWidgetType()) {
        Trace.Add("Qt " + what + " at " + WindowName(o) + ", focus " + NameOf(QApplication::focusWidget()), "");
        Open = true;
        return;
      }
      // Each widget the key reaches past the gate, in the order they get
      // it (an ignored key goes on to the parent).
      if (Open) Trace.Extend(" -> " + NameOf(o));
      else Trace.Add("Qt " + what + " to " + NameOf(o) + ", focus " + NameOf(QApplication::focusWidget()));
      return;
    }
    if ((t == QEvent::FocusIn || t == QEvent::FocusOut) && o->isWidgetType() && HeldIn &&
        static_cast<QWidget*>(o)->window() == HeldIn) {
      Open = false;
      Trace.Add(std::string(t == QEvent::FocusIn ? "focus in " : "focus out ") + NameOf(o) + " (reason " +
                std::to_string(static_cast<QFocusEvent*>(e)->reason()) + ")");
    }
    if ((t == QEvent::WindowActivate || t == QEvent::WindowDeactivate || t == QEvent::Hide) && HeldIn && o == HeldIn) {
      Open = false;
      Trace.Add(t == QEvent::WindowActivate     ? "box active"
                : t == QEvent::WindowDeactivate ? "box inactive"
                                                : "box hidden");
    }
  }
  // A key event at a window whose widgets come next.
  bool Open = false;
};

std::string& AnswerFault() {
  static std::string fault;
  return fault;
}
std::string& AnswerTrace() {
  static std::string trace;
  return trace;
}

// While it lives the questions are the window system's message boxes, and a
// file dialog is cancelled unless the test shows the window system's and
// answers it.
class TPlatformQuestions {
public:
  TPlatformQuestions() : FSaved(SetDialogHandler({})), FCommon(SetCommonDialogHandler(nullptr)) {
    InstallPlatformDialogs();
    SetCommonDialogHandler([](TCommonDialog*) { return false; });
  }
  ~TPlatformQuestions() {
    SetDialogHandler(std::move(FSaved));
    SetCommonDialogHandler(std::move(FCommon));
  }
  TPlatformQuestions(const TPlatformQuestions&) = delete;
  TPlatformQuestions& operator=(const TPlatformQuestions&) = delete;

private:
  TDialogHandler FSaved;
  TCommonDialogHandler FCommon;
};

// Asks the window manager to make the window active now and then (each ask
// is answered later, and one answered after the window had the focus moves
// it again): at most every 300 ms; the caller's hang clock bounds it.
class TActivation {
public:
  bool Still(QWidget* w) {
    if (!FClock.isValid()) {
      FClock.start();
      FAsked = -300;
    }
    if (FClock.elapsed() >= FAsked + 300) {
      FAsked = FClock.elapsed();
      w->activateWindow();
    }
    return true;
  }
  void Reset() { FClock.invalidate(); }

private:
  QElapsedTimer FClock;
  qint64 FAsked = 0;
};

}  // namespace

const std::string& LastAnswerFault() { return AnswerFault(); }
const std::string& LastAnswerTrace() { return AnswerTrace(); }

bool ChordOnly() {
  const char* held = std::getenv("ZELVORA_HELD_KEYS");
  return held && std::string(held) == "chord";
}

::testing::AssertionResult ActivateWindow(TWinControl* c) {
  c->HandleNeeded();
  QWidget* w = c->Impl()->Widget ? c->Impl()->Widget->window() : nullptr;
  if (!w) return ::testing::AssertionFailure() << "no window to activate";
  if (windowmanager::Running()) return windowmanager::Activate(w);
  w->activateWindow();
  // Offscreen the activation comes within a pass or two of the events.
  for (int i = 0; i < 500 && QApplication::activeWindow() != w; ++i) ProcessEvents();
  if (QApplication::activeWindow() == w) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << NameOf(w) << " not active";
}

bool AnswerQuestion(const std::function<void()>& Ask, TAnswerKey Key, TAnswerWay Way) {
  EnsureGui();
  AnswerFault().clear();
  AnswerTrace().clear();
  const bool ByMouse = Way == awMouse;
  const bool held = Way == awHeldKey || Way == awHeldLonger;
  const int holdMs = HoldMsOf(Key, Way);
  // Held through the X server where the program runs under a window
  // manager on one, else sent as X sends a held key's repeats.
  const bool display = windowmanager::Running();
  const bool server = held && display;
  const TAnswerStroke stroke = StrokeOf(Key);
  const TPlatformQuestions questions;
  TMarkWatch mark;
  mark.HeldKeysym = stroke.Keysym;
  mark.Chord = stroke.Chord != 0;
  if (server) {
    windowmanager::RepeatHeldKeys();
    qApp->installEventFilter(&mark);
    windowmanager::TellServerKeys([&mark](const windowmanager::TServerKeyEvent& k) { mark.FollowServer(k); });
    mark.TellGate();
  }
  // What a held key's failure says: how often it was held, where the focus
  // of the box was, and the key's way as the program saw it.
  int pressings = 0;
  // Every wait of a held key is for the thing it names, bounded only
  // against a hang.
  THangClock waiting("the question");
  THangClock pressing("the held key's press to reach the question's focus");
  auto heldFault = [&](const std::string& what) {
    std::string box = "gone";
    if (mark.HeldIn)
      box = std::string(mark.HeldIn->isVisible() ? "shown" : "hidden") +
            (mark.HeldIn->isActiveWindow() ? ", active" : ", inactive") + ", its focus " +
            NameOf(mark.HeldIn->focusWidget());
    AnswerFault() = what + "; held down " + std::to_string(pressings + 1) + " time(s); the box " + box +
                    "; the key's way (X: the server's events, Qt: at a window, -> each widget it reached past the "
                    "key gate):" +
                    mark.Trace.Text();
  };
  int asked = 0;
  bool failed = false;
  // Polls spent waiting for the box to become active: counted in passes of
  // the event loop, which bring the activation, not in time, which a loaded
  // machine stretches.
  int activating = 0;
  QPointer<QWidget> last;
  // Keys pressed in a box whose releases come once it is gone: the window
  // that has the focus then gets them.
  std::vector<std::pair<int, Qt::KeyboardModifiers>> released;
  auto release = [&] {
    for (const auto& [key, mods] : released) {
      QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
      if (!to) break;
      QKeyEvent e(QEvent::KeyRelease, key, mods);
      QSpontaneKeyEvent::setSpontaneous(&e);
      QApplication::sendEvent(to, &e);
    }
    released.clear();
  };
  // A held key: pressed in the first box, down while the boxes it must leave
  // alone come and go, let go, and then delivered whole.
  enum { hkNone, hkDown, hkReleased, hkOver } hold = held ? hkNone : hkOver;
  QPointer<QWidget> heldIn;
  std::vector<QPointer<QWidget>> shownWhileDown;
  int repeats = 0, beyond = 0;
  QElapsedTimer since;
  auto letGo = [&] {
    if (server) {
      FakeStroke(stroke, false);
      mark.StrikeMark();
      waiting.Restart("the keys the server sent up to the held key's release delivered (a mark key struck after)");
    } else {
      KeyEvent(nullptr, false, stroke.Vk, stroke.Text);
    }
    hold = hkReleased;
    since.restart();
  };
  auto whileDown = [&](QWidget* box) {
    if (box && box != heldIn && std::find(shownWhileDown.begin(), shownWhileDown.end(), box) == shownWhileDown.end())
      shownWhileDown.emplace_back(box);
    if (server) {
      if (since.elapsed() >= holdMs) letGo();
      return;
    }
    KeyRepeat(nullptr, stroke.Vk, false, stroke.Text);
    ++repeats;
    if (!box || box != heldIn) ++beyond;
    if (beyond >= 10 || repeats >= 200) letGo();
  };
  auto delivered = [&] {
    if (server && !mark.Delivered()) {
      if (!waiting.Hung()) return;
      failed = true;
      heldFault(waiting.Fault());
      hold = hkOver;
      return;
    }
    // A press that met no button in the box (Qt heard late that the focus
    // came to the box, or the window manager moved the focus as the key
    // went down; the key gate then rightly leaves its repeats and release to
    // nobody): a person presses again, so the key is held again.
    if (server && !mark.HeldPressed && heldIn && heldIn->isVisible() && shownWhileDown.empty() && !pressing.Hung()) {
      ++pressings;
      mark.Trace.Add("(the press did not reach the box's focus: held again)");
      hold = hkNone;
      last = nullptr;
      return;
    }
    hold = hkOver;
    if (heldIn && heldIn->isVisible()) {
      failed = true;
      if (server) heldFault("the held key did not answer the question it was pressed in");
      else AnswerFault() = "the held key did not answer the question it was pressed in";
    }
    for (const QPointer<QWidget>& b : shownWhileDown)
      if (!b || !b->isVisible()) {
        failed = true;
        if (server) heldFault("a question that came while the key was held down was answered by it");
        else AnswerFault() = "a question that came while the key was held down was answered by it";
      }
  };
  QElapsedTimer focusing;
  bool answering = false;
  qint64 activationAsked = 0;
  // On a display the box asks the window manager for the focus at most
  // every 300 ms (each ask is answered later, and one answered after the
  // box had the focus moves it again) until it has it; one that never gets
  // it is a failure, and goes.
  auto stillActivating = [&](QWidget* box) {
    if (!focusing.isValid()) {
      focusing.start();
      activationAsked = -300;
      waiting.Restart("the window manager to give the question the keys");
    }
    if (waiting.Hung()) {
      failed = true;
      if (AnswerFault().empty()) AnswerFault() = waiting.Fault();
      focusing.invalidate();
      static_cast<QDialog*>(box)->reject();
      return true;
    }
    if (focusing.elapsed() >= activationAsked + 300) {
      activationAsked = focusing.elapsed();
      box->activateWindow();
    }
    return true;
  };
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QPointer<QWidget> box = QApplication::activeModalWidget();
    // A file dialog is none: the Ask that shows it answers it, and its
    // questions come up over it.
    if (box && (!box->isVisible() || qobject_cast<QFileDialog*>(box.data()))) box = nullptr;
    if (hold == hkDown) return whileDown(box);
    if (hold == hkReleased) return delivered();
    if (!box) return;
    if (box == last) {
      // The server's events take a while to come.
      if (server && answering && !waiting.Hung()) return;
      // The key did not answer it: the box goes, so that the test goes on.
      failed = true;
      if (AnswerFault().empty())
        AnswerFault() = server && answering ? waiting.Fault() : std::string("a key did not answer the question");
      activating = 0;
      focusing.invalidate();
      static_cast<QDialog*>(box.data())->reject();
      return;
    }
    // A person answers the box once it is up, active with its focus; a key
    // still held from the box before comes up first.
    if (!box->isActiveWindow() && (display ? stillActivating(box) : ++activating < 5000)) {
      if (!display) box->activateWindow();
      return;
    }
    // The server sends the keys to the window that has its focus, and Qt to
    // the window it last heard had it (dropping them there when the box
    // holds that one); until both are the box, which asks the window manager
    // for the focus now and then, the box may not have settled which button
    // has the focus either.
    if (display && !windowmanager::TakesKeys(box) && stillActivating(box)) return;
    focusing.invalidate();
    activating = 0;
    release();
    last = box;
    ++asked;
    QPointer<QWidget> focus = box->focusWidget() ? box->focusWidget() : box.data();
    if (hold == hkNone) {
      heldIn = box;
      mark.HeldKey = stroke.QtKey;
      mark.HeldIn = box;
      mark.HeldPressed = false;
      if (server && !mark.Trace.Started()) {
        mark.Trace.Start();
        pressing.Restart("the held key's press to reach the question's focus");
      }
      if (server) {
        mark.Trace.Add("key down in the box", TMarkWatch::IdOf(box));
        FakeStroke(stroke, true);
      } else {
        KeyEvent(nullptr, true, stroke.Vk, stroke.Text);
      }
      hold = hkDown;
      since.start();
      return;
    }
    if (server) {
      // A later box: the key struck afresh once let go.
      FakeStroke(stroke, true);
      FakeStroke(stroke, false);
      answering = true;
      waiting.Restart("the question to go at a stroke of the key");
      return;
    }
    if (ByMouse) {
      // The button the key picks: the default one for Enter, the focused one
      // for Space, the one that answers Escape and the close box otherwise.
      QAbstractButton* pick = nullptr;
      if (Key == akEnter)
        for (QPushButton* b : box->findChildren<QPushButton*>())
          if (b->isDefault()) pick = b;
      if (Key == akSpace) pick = qobject_cast<QAbstractButton*>(focus.data());
      auto* m = qobject_cast<QMessageBox*>(box.data());
      if ((Key == akEscape || Key == akAltF4) && m) {
        pick = m->escapeButton();
        // A box with one button answers Escape with it.
        if (!pick && m->buttons().size() == 1) pick = m->buttons().front();
      }
      if (!pick)
        if (auto* buttons = box->findChild<QDialogButtonBox*>()) {
          const bool accept = Key == akEnter || Key == akSpace;
          for (QAbstractButton* b : buttons->buttons())
            if (buttons->buttonRole(b) == (accept ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole))
              pick = b;
        }
      if (pick) pick->click();
      return;
    }
    auto send = [&](QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text = QString()) {
      if (!focus) return;
      QKeyEvent e(type, key, mods, text);
      QSpontaneKeyEvent::setSpontaneous(&e);
      QApplication::sendEvent(focus, &e);
    };
    switch (Key) {
      case akEscape:
      case akEnter:
        send(QEvent::KeyPress, stroke.QtKey, Qt::NoModifier, QString::fromUtf8(stroke.Text));
        released.emplace_back(stroke.QtKey, Qt::NoModifier);
        break;
      case akSpace:
        // A button clicks when the space comes up, in the box.
        send(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        send(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
        break;
      case akAltF4:
        send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        if (box && box->windowHandle()) box->windowHandle()->close();
        released.emplace_back(Qt::Key_Alt, Qt::NoModifier);
        break;
    }
  });
  const QPointer<QWidget> before = QApplication::activeWindow();
  poll.start();
  Ask();
  // A key held down goes on over the window beneath until it is let go and
  // all it made is delivered.
  if (hold == hkDown) waiting.Restart("the held key let go");
  windowmanager::WaitFor(waiting, [&] { return hold != hkDown && hold != hkReleased; });
  poll.stop();
  if (hold == hkDown || hold == hkReleased) {
    failed = true;
    if (server) heldFault("the held key was never let go");
    else AnswerFault() = "the held key was never let go";
  }
  // The key comes up once the window system gave the focus back to the
  // window the box came from.
  ProcessEvents();
  if (!QApplication::activeWindow() && before && before->isVisible()) before->activateWindow();
  for (int i = 0; i < 500 && !released.empty() && !QApplication::focusWidget(); ++i) ProcessEvents();
  release();
  ProcessEvents();
  if (server) {
    // Whatever the last stroke left is delivered before the next try.
    mark.StrikeMark();
    if (!windowmanager::WaitFor("the keys struck in the question delivered (a mark key struck after)",
                                [&] { return mark.Delivered(); })) {
      failed = true;
      if (AnswerFault().empty()) heldFault("the keys struck in the question were never delivered");
    }
    windowmanager::TellServerKeys(nullptr);
    qApp->removeEventFilter(&mark);
    if (mark.Trace.Started()) AnswerTrace() = mark.Trace.Text();
  }
  return asked > 0 && !failed;
}

THeldChord HoldCloseChord(const std::function<void()>& Show, const std::function<TCustomForm*()>& Front, int HoldMs,
                          const std::function<void()>& Meanwhile) {
  EnsureGui();
  THeldChord result;
  if (!windowmanager::Running()) {
    result.Fault = "no window manager runs";
    return result;
  }
  const TPlatformQuestions questions;
  const TAnswerStroke chord = StrokeOf(akAltF4);
  TMarkWatch mark;
  mark.HeldKeysym = chord.Keysym;
  mark.Chord = true;
  windowmanager::RepeatHeldKeys();
  qApp->installEventFilter(&mark);
  windowmanager::TellServerKeys([&mark](const windowmanager::TServerKeyEvent& k) { mark.FollowServer(k); });
  mark.TellGate();
  auto fault = [&](const std::string& what) {
    if (!result.Fault.empty()) return;
    std::string window = "gone";
    if (mark.HeldIn)
      window = std::string(mark.HeldIn->isVisible() ? "shown" : "hidden") +
               (mark.HeldIn->isActiveWindow() ? ", active" : ", inactive");
    result.Fault = what + "; the window " + window +
                   "; the chord's way (X: the server's events, Qt: at a window, -> each widget it reached past the "
                   "key gate):" +
                   mark.Trace.Text();
  };
  enum { chUp, chDown, chReleased, chAnswering, chOver } state = chUp;
  // The questions up while the chord was down.
  std::vector<QPointer<QWidget>> cameUnder;
  TActivation activation;
  QElapsedTimer since;
  THangClock waiting("the window to come up with the keys"),
      pressing("the chord's grab to take the focus from the window");
  bool shown = false, meanwhileDone = false;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QPointer<QWidget> question = QApplication::activeModalWidget();
    if (question && (!question->isVisible() || question == mark.HeldIn)) question = nullptr;
    if (state != chOver && state != chDown && state != chAnswering && waiting.Hung()) {
      fault("the chord was never held and let go over the window: " + waiting.Fault());
      state = chOver;
    }
    switch (state) {
      case chUp: {
        // A person holds the chord once the window is up and the manager
        // shows it as the active one.
        TCustomForm* form = Front();
        QWidget* w = form && form->Visible() && form->HandleAllocated() ? form->Impl()->Widget.data() : nullptr;
        if (!w) return;
        const auto id = static_cast<uint32_t>(w->winId());
        if ((!w->isActiveWindow() || windowmanager::InputFocus() != id || windowmanager::ActiveWindow() != id ||
             QGuiApplication::focusWindow() != w->windowHandle()) &&
            activation.Still(w))
          return;
        activation.Reset();
        mark.HeldIn = w;
        mark.HeldPressed = false;
        if (!mark.Trace.Started()) {
          mark.Trace.Start();
          pressing.Restart("the chord's grab to take the focus from the window");
        }
        mark.Trace.Add("chord down over " + NameOf(w), TMarkWatch::IdOf(w));
        FakeStroke(chord, true);
        state = chDown;
        since.start();
        return;
      }
      case chDown:
        if (question && std::find(cameUnder.begin(), cameUnder.end(), question) == cameUnder.end())
          cameUnder.emplace_back(question);
        if (Meanwhile && !meanwhileDone && since.elapsed() >= HoldMs / 2) {
          meanwhileDone = true;
          mark.Trace.Add("meanwhile, while the chord is down");
          Meanwhile();
        }
        if (since.elapsed() < HoldMs) return;
        FakeStroke(chord, false);
        mark.StrikeMark();
        state = chReleased;
        waiting.Restart("the keys the server sent up to the chord's release delivered (a mark key struck after)");
        return;
      case chReleased:
        if (!mark.Delivered() && !waiting.Hung()) return;
        mark.MarksSeen = mark.MarksStruck;
        // The chord's grab began in another window (the manager moved the
        // focus as it went down): a person holds it again.
        if (!mark.HeldPressed && mark.HeldIn && mark.HeldIn->isVisible() && cameUnder.empty() && !pressing.Hung()) {
          mark.Trace.Add("(the chord's grab did not take the focus from the window: held again)");
          meanwhileDone = false;
          waiting.Restart("the window to have the keys again");
          state = chUp;
          return;
        }
        result.Held = mark.HeldPressed;
        if (!result.Held) fault("the chord's grab never took the focus from the window");
        for (const QPointer<QWidget>& q : cameUnder)
          if (!q || !q->isVisible()) fault("a question that came while the chord was down was answered by it");
        state = chAnswering;
        return;
      case chAnswering: {
        if (!question) {
          state = chOver;
          return;
        }
        auto* box = qobject_cast<QMessageBox*>(question.data());
        result.Questions.push_back(box ? box->text().toStdString() : NameOf(question));
        if (QAbstractButton* escape = box ? box->escapeButton() : nullptr) escape->click();
        else static_cast<QDialog*>(question.data())->reject();
        return;
      }
      case chOver:
        // A window run modally that the chord left up goes, so that Show
        // returns.
        if (shown) return;
        fault("the window run modally stayed up");
        windowmanager::CloseModalWindows();
        if (TCustomForm* form = Front()) form->SetModalResult(mrCancel);
        return;
    }
  });
  poll.start();
  Show();
  shown = true;
  while (state != chOver) ProcessEvents();
  poll.stop();
  mark.StrikeMark();
  windowmanager::WaitFor("the keys the server sent after the chord delivered (a mark key struck after)",
                         [&] { return mark.Delivered(); });
  windowmanager::TellServerKeys(nullptr);
  qApp->removeEventFilter(&mark);
  result.Trace = mark.Trace.Text();
  return result;
}

}  // namespace guitest
