// The application-wide filter that reports activation, moves, resizes and shows of top-level windows.
#include "platform/ui/application/windowevents.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <map>

#include "platform/gfx/qt_private.h"
#include "platform/ui/controls/controls.h"
#include "platform/ui/qt/qt_ui.h"

namespace {

// Watches the Qt events of the application's windows and hands them to registered procedures as
// window events. One filter object, made by the first AddWindowEventProc and dropped by the last
// RemoveWindowEventProc, holds the procedures by id. Qt events enter through eventFilter, which
// turns a widget into its handle with HandleOfWindow and calls Report; ReportWindowDestroying and
// ReportQueuedMessage call Report directly. HandleOfWindow tests HandleAllocated before Handle,
// because Handle would otherwise create a window just for being asked.
HWND HandleOfWindow(QWidget* w) {
  QVariant v = w->property("zvControl");
  if (!v.isValid()) return 0;
  auto* c = static_cast<TWinControl*>(v.value<void*>());
  if (!c || !c->HandleAllocated() || c->Impl()->Widget != w) return 0;
  return c->Handle();
}

class TWindowEventFilter : public QObject {
public:
  std::map<uintptr_t, TWindowEventProc> Procs;
  uintptr_t NextId = 1;

  void Report(TWindowEventKind Kind, HWND Window, WPARAM WParam, LPARAM LParam = 0) {
    // A procedure may remove itself or others while it runs.
    std::map<uintptr_t, TWindowEventProc> Copy = Procs;
    // Procedures run in the order of their ids. One added during the loop is not in the copy and
    // first hears the next event; one removed meanwhile fails the count test and is skipped.
    for (auto& [id, proc] : Copy)
      if (Procs.count(id)) proc(Kind, Window, WParam, LParam);
  }

  // Each path returns false, so the filter only observes and Qt goes on delivering the event.
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::ApplicationStateChange && obj == qApp) {
      Report(wekActivateApp, 0, QGuiApplication::applicationState() == Qt::ApplicationActive ? 1 : 0);
      return false;
    }
    if (!obj->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(obj);
    if (!w->isWindow()) return false;
    switch (e->type()) {
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
        if (HWND h = HandleOfWindow(w)) Report(wekActivate, h, e->type() == QEvent::WindowActivate ? 1 : 0);
        break;
      case QEvent::Move:
      case QEvent::Resize:
        if (HWND h = HandleOfWindow(w)) Report(wekWindowPosChanged, h, 0);
        break;
      case QEvent::Show:
        if (HWND h = HandleOfWindow(w)) Report(wekWindowPosChanged, h, SWP_SHOWWINDOW);
        break;
      case QEvent::Hide:
        if (HWND h = HandleOfWindow(w)) Report(wekWindowPosChanged, h, SWP_HIDEWINDOW);
        break;
      case QEvent::WindowStateChange:  // minimised and restored
        if (HWND h = HandleOfWindow(w)) Report(wekWindowPosChanged, h, SWP_FRAMECHANGED);
        break;
      default: break;
    }
    return false;
  }
};

TWindowEventFilter*& Filter() {
  static TWindowEventFilter* f = nullptr;
  return f;
}

}  // namespace

uintptr_t AddWindowEventProc(TWindowEventProc Proc) {
  // qApp must exist before the filter can be installed on it.
  EnsureQtApplication();
  if (!Filter()) {
    Filter() = new TWindowEventFilter;
    qApp->installEventFilter(Filter());
  }
  const uintptr_t Id = Filter()->NextId++;
  Filter()->Procs.emplace(Id, std::move(Proc));
  return Id;
}

void RemoveWindowEventProc(uintptr_t Id) {
  TWindowEventFilter* f = Filter();
  if (!f) return;
  f->Procs.erase(Id);
  if (f->Procs.empty()) {
    if (qApp) {
      qApp->removeEventFilter(f);
      f->deleteLater();
    } else {
      delete f;
    }  // the last procedure may be removing itself from inside the filter
    // Cleared at once although the object may still live until deleteLater runs, so the next
    // AddWindowEventProc makes a new filter.
    Filter() = nullptr;
  }
}

int WindowEventProcCount() { return Filter() ? static_cast<int>(Filter()->Procs.size()) : 0; }

void ReportWindowDestroying(HWND Window) {
  if (TWindowEventFilter* f = Filter(); f && Window != 0) f->Report(wekDestroyWindow, Window, 0);
}

// The procedures get the address of the caller's message, so a change made by one is seen by those
// after it and by the caller.
void ReportQueuedMessage(TMsg& Msg) {
  if (TWindowEventFilter* f = Filter()) f->Report(wekGetMessage, 0, PM_REMOVE, reinterpret_cast<LPARAM>(&Msg));
}
