// Modal levels: while a modal window runs, the windows shown before it take no input.
#include "platform/ui/application/modality.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/dialogs.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/loophold.h"
#include "platform/ui/menus/menuloop.h"
#include "platform/ui/qt/qt_ui.h"

namespace {

struct TModalLevel {
  TCustomForm* Form = nullptr;          // the modal form; nil for a window of the window system's own
  std::shared_ptr<TLoopHold> Hold;      // whether the form is still there: a handler may free it during its run
  std::vector<QPointer<QWidget>> Held;  // the windows showing when it began
  std::shared_ptr<TKeyTakingLoop> Keys = std::make_shared<TKeyTakingLoop>();
};

std::vector<TModalLevel>& Levels() {
  static std::vector<TModalLevel> levels;
  return levels;
}

bool OnGuiThread() { return qApp && QThread::currentThread() == qApp->thread(); }

bool Held(const QWidget* window) {
  if (!window) return false;
  for (const TModalLevel& level : Levels())
    for (const QPointer<QWidget>& w : level.Held)
      if (w == window) return true;
  return false;
}

// The modal form a click on a held window brings forward: the newest one of
// ours that shows.
QWidget* FrontModalForm() {
  for (auto it = Levels().rbegin(); it != Levels().rend(); ++it) {
    TCustomForm* f = it->Form;
    if (f && it->Hold->Kept() && f->HandleAllocated() && f->Impl()->Widget && f->Impl()->Widget->isVisible())
      return f->Impl()->Widget;
  }
  return nullptr;
}

bool IsInput(QEvent::Type t) {
  switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close: return true;
    default: return false;
  }
}

// Keeps input from the held windows, as the window system keeps it from
// windows a modal window disabled.
class THeldWindowsFilter : public QObject {
public:
  bool eventFilter(QObject* Obj, QEvent* E) override {
    if (Levels().empty() || !IsInput(E->type()) || !Obj->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(Obj);
    if (!Held(w->window())) return false;
    switch (E->type()) {
      case QEvent::Close:
        // Only the window system's close (its close button); the program
        // closes its own windows as it likes.
        if (!E->spontaneous()) return false;
        E->ignore();
        return true;
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        static_cast<QDropEvent*>(E)->setDropAction(Qt::IgnoreAction);
        E->ignore();
        return true;
      case QEvent::MouseButtonPress:
        if (QWidget* front = FrontModalForm()) front->activateWindow();
        return true;
      default: return true;
    }
  }
};

void InstallFilter() {
  static THeldWindowsFilter* filter = nullptr;
  if (filter || !qApp) return;
  filter = new THeldWindowsFilter;
  qApp->installEventFilter(filter);
}

void BeginLevel(TCustomForm* Form) {
  TModalLevel level;
  if (OnGuiThread()) {
    // No modal window runs inside a menu (or another loop that takes the
    // input): those end first, and their menus close.
    EndNestedLoops();
    InstallFilter();
    QWidget* modal = Form && Form->HandleAllocated() ? Form->Impl()->Widget.data() : nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != modal) level.Held.emplace_back(w);
  }
  level.Form = Form;
  level.Hold = std::make_shared<TLoopHold>(std::initializer_list<TComponent*>{Form});
  Levels().push_back(std::move(level));
}

void EndLevel() {
  if (!Levels().empty()) Levels().pop_back();
}

// Message boxes and input boxes run as modal windows of their own, whoever
// answers them (the layer's message boxes, a test's responder).
const bool DialogsHooked = [] {
  SetModalDialogHooks(
      [] {
        if (OnGuiThread()) BeginLevel(nullptr);
      },
      [] {
        if (OnGuiThread()) EndLevel();
      });
  return true;
}();

}  // namespace

TModalWindowRun::TModalWindowRun(TCustomForm* Form) {
  (void)DialogsHooked;
  EnsureQtApplication();
  BeginLevel(Form);
}

TModalWindowRun::~TModalWindowRun() { EndLevel(); }

int ModalWindowsRunning() { return static_cast<int>(Levels().size()); }

bool WindowTakesInput(const TWinControl* Control) {
  if (Levels().empty() || !Control || !Control->HandleAllocated()) return true;
  QWidget* w = Control->Impl()->Widget.data();
  return !w || !Held(w->window());
}
