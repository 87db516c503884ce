// The stacking order of the program's top-level windows, kept by the layer
// itself for window systems that cannot tell which window is on top (the
// offscreen one), so that every lookup of a window by screen point gives
// the topmost one there.
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/ui/qt/qt_ui.h"

namespace {

struct TStacking {
  uint64_t Next = 1;
  // When each window was last shown, raised or activated.
  std::map<const QWidget*, std::pair<QPointer<QWidget>, uint64_t>> Raised;

  uint64_t RankOf(const QWidget* w) const {
    auto it = Raised.find(w);
    return it != Raised.end() && it->second.first == w ? it->second.second : 0;
  }
};

TStacking& Stacking() {
  static TStacking s;
  return s;
}

class TWindowOrderFilter : public QObject {
public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Show:
      case QEvent::ZOrderChange:  // raise(); lower() is only used on child windows
      case QEvent::WindowActivate:
        if (obj->isWidgetType() && static_cast<QWidget*>(obj)->isWindow()) NoteWindowRaised(static_cast<QWidget*>(obj));
        break;
      case QEvent::Hide:
        if (obj->isWidgetType() && static_cast<QWidget*>(obj)->isWindow())
          Stacking().Raised.erase(static_cast<QWidget*>(obj));
        break;
      default: break;
    }
    return false;
  }
};

// The window a window stays above: its transient parent (the owner of a
// dialog or floating tool window), as window managers keep them.
QWidget* OwnerOf(const QWidget* w) {
  const QWindow* win = w->windowHandle();
  const QWindow* owner = win ? win->transientParent() : nullptr;
  if (!owner) return w->parentWidget() ? w->parentWidget()->window() : nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->windowHandle() == owner) return top;
  return nullptr;
}

// Where a window stands: kept on top or not, then the latest raise among it
// and its owners (an owned window goes up with its owner), then how deep it
// is owned (above its owner).
struct TPlace {
  bool OnTop = false;
  uint64_t Rank = 0;
  int Depth = 0;
  bool operator<(const TPlace& o) const {
    if (OnTop != o.OnTop) return !OnTop;
    if (Rank != o.Rank) return Rank < o.Rank;
    return Depth < o.Depth;
  }
};

TPlace PlaceOf(const QWidget* w) {
  TPlace p;
  for (int guard = 0; w && guard < 64; w = OwnerOf(w), ++guard) {
    const Qt::WindowFlags f = w->windowFlags();
    if ((f & Qt::WindowStaysOnTopHint) || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
      p.OnTop = true;
    p.Rank = std::max(p.Rank, Stacking().RankOf(w));
    if (guard > 0) ++p.Depth;
  }
  return p;
}

}  // namespace

void WatchWindowOrder() {
  static TWindowOrderFilter* filter = nullptr;
  if (filter || !qApp) return;
  filter = new TWindowOrderFilter;
  qApp->installEventFilter(filter);
  // Windows already shown count as shown in the order Qt lists them.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) NoteWindowRaised(w);
}

void NoteWindowRaised(QWidget* window) {
  TStacking& s = Stacking();
  s.Raised[window] = {QPointer<QWidget>(window), s.Next++};
  // Forget windows gone since.
  for (auto it = s.Raised.begin(); it != s.Raised.end();) it = it->second.first ? std::next(it) : s.Raised.erase(it);
}

std::vector<QWidget*> WindowsTopFirst() {
  WatchWindowOrder();
  std::vector<std::pair<TPlace, QWidget*>> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !w->isMinimized()) shown.emplace_back(PlaceOf(w), w);
  std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
  std::vector<QWidget*> r;
  r.reserve(shown.size());
  for (auto& e : shown) r.push_back(e.second);
  return r;
}

QWidget* WidgetAtScreenPoint(QPoint global) {
  // A window system that stacks the windows itself (the window manager has
  // the last word there) tells; the offscreen one cannot.
  const QString platform = QGuiApplication::platformName();
  if (platform != "offscreen" && platform != "minimal") return QApplication::widgetAt(global);
  for (QWidget* top : WindowsTopFirst()) {
    if (!top->frameGeometry().contains(global)) continue;
    // On a frame drawn around the window: none of ours.
    if (!top->geometry().contains(global)) return nullptr;
    QWidget* child = top->childAt(top->mapFromGlobal(global));
    return child ? child : top;
  }
  return nullptr;
}
