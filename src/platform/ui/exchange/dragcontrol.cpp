// Dragging controls within the program: the source is captured by a filter
// on the whole application while the drag lasts; every mouse move asks the
// control under the mouse whether it accepts, the release drops there, and
// Escape cancels.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cstdlib>

#include "platform/ui/controls/controls.h"
#include "platform/ui/menus/menuloop.h"
#include "platform/ui/qt/qt_ui.h"

namespace {

constexpr int kDefaultThreshold = 5;

class TDragFilter;

// One record holds the only drag the program can have. A session exists while Source is set;
// Started tells a real drag from a press that may still be a click. Accepted is the latest answer
// of Target, so it is cleared whenever Target changes.
struct TDragSession {
  TControl* Source = nullptr;
  TControl* Target = nullptr;
  bool Accepted = false;
  bool Started = false;  // false until the threshold is passed
  int Threshold = kDefaultThreshold;
  TPoint StartPos{0, 0};
  TPoint LastPos{0, 0};
  TDragFilter* Filter = nullptr;
};

TDragSession& Session() {
  static TDragSession s;
  return s;
}

void MoveTo(TPoint P);
void Finish(bool Drop, TPoint P);

class TDragFilter : public QObject {
public:
  // Returning true swallows the event. Until the threshold is passed, moves and the release go on
  // to their widgets.
  bool eventFilter(QObject*, QEvent* e) override {
    TDragSession& s = Session();
    switch (e->type()) {
      case QEvent::MouseMove: {
        const QPointF g = static_cast<QMouseEvent*>(e)->globalPosition();
        const TPoint p{static_cast<int>(g.x()), static_cast<int>(g.y())};
        if (!s.Started) {
          // Each axis is tested on its own: with a threshold of 5 and a press at (100, 100), a
          // move to (105, 95) is still a click, one to (106, 100) starts the drag.
          if (std::abs(p.X - s.StartPos.X) <= s.Threshold && std::abs(p.Y - s.StartPos.Y) <= s.Threshold) return false;
          s.Started = true;
          if (s.Source) s.Source->DoStartDrag();
        }
        MoveTo(p);
        return true;
      }
      case QEvent::MouseButtonRelease: {
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return s.Started;
        const QPointF g = static_cast<QMouseEvent*>(e)->globalPosition();
        // Taken before Finish, which resets the session that s refers to.
        const bool started = s.Started;
        Finish(started, TPoint{static_cast<int>(g.x()), static_cast<int>(g.y())});
        // Before the threshold it stays an ordinary click.
        return started;
      }
      case QEvent::KeyPress:
        if (s.Started && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
          Finish(false, s.LastPos);
          return true;
        }
        return false;
      default: return false;
    }
  }
};

// A change of target sends a leave to the old control and an enter to the new one; move messages
// go out only while the target stays the same.
void MoveTo(TPoint P) {
  TDragSession& s = Session();
  s.LastPos = P;
  TControl* t = FindInnermostControlAtScreenPoint(P);
  if (t != s.Target) {
    if (s.Target) {
      bool accept = false;
      const TPoint l = s.Target->ScreenToClient(P);
      s.Target->DragOver(s.Source, l.X, l.Y, dsDragLeave, accept);
    }
    s.Target = t;
    s.Accepted = false;
    if (t) {
      const TPoint l = t->ScreenToClient(P);
      t->DragOver(s.Source, l.X, l.Y, dsDragEnter, s.Accepted);
    }
    return;
  }
  if (t) {
    const TPoint l = t->ScreenToClient(P);
    t->DragOver(s.Source, l.X, l.Y, dsDragMove, s.Accepted);
  }
}

void Finish(bool Drop, TPoint P) {
  // The session is copied and reset before any handler runs, so a drop or end handler already
  // finds no drag in progress and can begin another.
  TDragSession s = Session();
  Session() = TDragSession{};
  if (s.Filter) {
    QApplication::instance()->removeEventFilter(s.Filter);
    // Deleted later, because Finish may be running inside this filter's own eventFilter.
    s.Filter->deleteLater();
  }
  // A session that never passed the threshold ends silently: DoStartDrag was not called, so
  // neither is DoEndDrag.
  if (!s.Started || !s.Source) return;
  TControl* target = nullptr;
  int x = 0, y = 0;
  if (s.Target) {
    const TPoint l = s.Target->ScreenToClient(P);
    x = l.X;
    y = l.Y;
    if (Drop && s.Accepted) {
      target = s.Target;
      target->DragDrop(s.Source, x, y);
    } else {
      bool accept = false;
      s.Target->DragOver(s.Source, x, y, dsDragLeave, accept);
    }
  }
  // A null target tells the source that nothing was dropped; x and y are still client coordinates
  // of the control last under the mouse, or 0, 0 without one.
  s.Source->DoEndDrag(target, x, y);
}

}  // namespace

TControl* DraggedControl() { return Session().Started ? Session().Source : nullptr; }
TControl* DragTargetControl() { return Session().Target; }
TControl* DragSourceControl() { return Session().Source; }

// Drops the pointers to C without calling a handler. Losing the target leaves the drag running;
// losing the source ends it, with no DoEndDrag.
void ForgetDraggedControl(TControl* C) {
  TDragSession& s = Session();
  if (s.Target == C) {
    s.Target = nullptr;
    s.Accepted = false;
  }
  if (s.Source == C) {
    if (s.Filter && QApplication::instance()) {
      QApplication::instance()->removeEventFilter(s.Filter);
      s.Filter->deleteLater();
    }
    s = TDragSession{};
  }
}

namespace {

void StartSession(TControl* C, TPoint Start, bool Immediate, int Threshold) {
  TDragSession& s = Session();
  if (s.Source || !C) return;  // one drag at a time
  if (!QApplication::instance()) return;
  s.Source = C;
  // A negative threshold asks for the default; 0 is kept and starts the drag at the first move of
  // a pixel.
  s.Threshold = Threshold < 0 ? kDefaultThreshold : Threshold;
  s.StartPos = Start;
  s.LastPos = Start;
  s.Filter = new TDragFilter;
  QApplication::instance()->installEventFilter(s.Filter);
  // An immediate drag skips the threshold and asks the control under the start point at once,
  // without waiting for a mouse move.
  if (Immediate) {
    s.Started = true;
    C->DoStartDrag();
    MoveTo(Start);
  }
}

}  // namespace

void BeginDragFrom(TControl* C, TPoint ScreenStart, int Threshold) { StartSession(C, ScreenStart, false, Threshold); }

void TControl::BeginDrag(bool Immediate, int Threshold) {
  // Where the mouse was at the press being handled (the pointer position
  // the window system reports may lag behind its events).
  TPoint p{0, 0};
  if (!LastMouseEventPos(p)) GetCursorPos(p);
  StartSession(this, p, Immediate, Threshold);
}

// Only the source can end its drag. The drop happens at the last position seen, as no mouse event
// supplies one here.
void TControl::EndDrag(bool Drop) {
  if (Session().Source != this) return;
  Finish(Drop, Session().LastPos);
}

bool TControl::Dragging() const { return Session().Source == this && Session().Started; }

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // With a handler the answer starts as true and the handler may refuse; without one the control
  // refuses.
  Accept = static_cast<bool>(OnDragOver);
  if (OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoStartDrag() {
  if (OnStartDrag) OnStartDrag(this);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}
