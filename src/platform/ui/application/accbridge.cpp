// The accessibility bridge: hands the answers of self-painted objects to the desktop's accessibility service.
#include "platform/ui/application/accbridge.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <map>
#include <utility>
#include <vector>

#include "platform/ui/qt/qt_ui.h"

namespace {

// Made on first use, so the list exists however early AddAccessibleProvider is called.
std::vector<TAccessibleProvider>& Providers() {
  static std::vector<TAccessibleProvider> P;
  return P;
}

TAccessibleEventHook& EventHook() {
  static TAccessibleEventHook H;
  return H;
}

// The widget carries its control's pointer in the "zvControl" property. The control must name this
// very widget as its own in return; a widget it no longer uses gives null. The pointer is followed
// for that check, so the property must not outlast the control.
TWinControl* ControlOf(QObject* O) {
  if (!O || !O->isWidgetType()) return nullptr;
  auto* W = static_cast<QWidget*>(O);
  QVariant V = W->property("zvControl");
  if (!V.isValid()) return nullptr;
  auto* C = static_cast<TWinControl*>(V.value<void*>());
  return C && C->HandleAllocated() && C->Impl()->Widget == W ? C : nullptr;
}

QWidget* AccbridgeWidgetOf(TWinControl* C) { return C && C->HandleAllocated() ? C->Impl()->Widget.data() : nullptr; }

// Providers are asked in the order they were added and the first object given wins, so an earlier
// provider hides a later one for the same window.
std::shared_ptr<TAccessibleObject> ObjectOfWindow(TWinControl* C) {
  for (auto& P : Providers())
    if (auto O = P(C)) return O;
  return nullptr;
}

// Each tested bit sets one flag and the other bits are dropped: 0x100004 gives focused and
// focusable.
QAccessible::State StateOf(uint32_t S) {
  QAccessible::State R;
  R.disabled = (S & 0x1) != 0;
  R.focused = (S & 0x4) != 0;
  R.pressed = (S & 0x8) != 0;
  R.checked = (S & 0x10) != 0;
  // No bit tested here says checkable, so it follows checked.
  R.checkable = R.checked;
  R.hotTracked = (S & 0x80) != 0;
  R.invisible = (S & 0x8000) != 0;
  R.focusable = (S & 0x100000) != 0;
  R.hasPopup = (S & 0x40000000) != 0;
  return R;
}

class TRootIface;

// One object of a component, inside the window whose object is Root.
class TObjectIface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
  // Root is a plain pointer: the root deletes its children's interfaces in its destructor, so it
  // outlives them. For the root itself it is the object's own address.
  TObjectIface(std::shared_ptr<TAccessibleObject> O, TRootIface* R) : Obj(std::move(O)), Root(R) {}

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* focusChild() const override { return Resolve(Obj->Focus()); }
  QAccessibleInterface* childAt(int X, int Y) const override {
    if (!isValid()) return nullptr;
    TAccessibleRef R = Obj->HitTest(TPoint(X, Y));
    // A hit on the object itself is no child; AccessibleChildAt then finds by the rectangle that
    // the point is on the window.
    if (R.Empty() || (R.Object && R.Object->Identity() == Obj->Identity())) return nullptr;
    QAccessibleInterface* I = Resolve(R);
    return I == this ? nullptr : I;  // the object itself, standing for its window
  }
  QAccessibleInterface* parent() const override { return isValid() ? Resolve(Obj->Parent()) : nullptr; }
  // Qt counts children from 0, the object from 1: index 0 asks for Child(1).
  QAccessibleInterface* child(int Index) const override {
    return isValid() && Index >= 0 ? Resolve(Obj->Child(Index + 1)) : nullptr;
  }
  int childCount() const override { return isValid() ? Obj->ChildCount() : 0; }
  // Comparing pointers works because ChildIface gives the same interface for the same Identity
  // each time.
  int indexOfChild(const QAccessibleInterface* C) const override {
    const int N = childCount();
    for (int I = 0; I < N; ++I)
      if (child(I) == C) return I;
    return -1;
  }
  QString text(QAccessible::Text T) const override {
    if (!isValid()) return {};
    if (T == QAccessible::Name) return ToQString(Obj->Name());
    if (T == QAccessible::Accelerator) return ToQString(Obj->KeyboardShortcut());
    if (T == QAccessible::Value) return ToQString(Obj->Value());
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const TRect R = Obj->Location();
    return QRect(R.Left, R.Top, R.Width(), R.Height());
  }
  // The number is passed on unchanged, so an object must give its role in the numbering of
  // QAccessible::Role.
  QAccessible::Role role() const override {
    return isValid() ? static_cast<QAccessible::Role>(Obj->Role()) : QAccessible::NoRole;
  }
  QAccessible::State state() const override {
    if (!isValid()) {
      QAccessible::State S;
      S.invalid = true;
      return S;
    }
    return StateOf(Obj->State());
  }
  // Qt turns the void pointer back into the action interface, so it must point at that second
  // base; a plain "this" would have the wrong address.
  void* interface_cast(QAccessible::InterfaceType T) override {
    return T == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override {
    if (!isValid()) return {};
    const std::string A = Obj->DefaultAction();
    return A.empty() ? QStringList() : QStringList{ToQString(A)};
  }
  // The name is compared with the default action of this moment, so a name read before the action
  // changed does nothing.
  void doAction(const QString& Name) override {
    if (isValid() && actionNames().contains(Name)) Obj->DoDefaultAction();
  }
  QStringList keyBindingsForAction(const QString&) const override {
    if (!isValid()) return {};
    const std::string K = Obj->KeyboardShortcut();
    return K.empty() ? QStringList() : QStringList{ToQString(K)};
  }

  QAccessibleInterface* Resolve(const TAccessibleRef& R) const;

  std::shared_ptr<TAccessibleObject> Obj;
  TRootIface* Root;
};

// The object of a window: the cache of the accessibility service owns it
// (it goes with the widget); it owns the interfaces of its children.
class TRootIface : public TObjectIface {
public:
  // The base only stores the pointer to this object, which is not fully built yet.
  TRootIface(std::shared_ptr<TAccessibleObject> O, QWidget* W) : TObjectIface(std::move(O), this), Widget(W) {}
  // Qt's cache holds the children under their ids, so they are deleted through it; a plain delete
  // would leave their entries behind.
  ~TRootIface() override {
    for (auto& [Id, Iface] : Children) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(Iface));
  }
  bool isValid() const override { return Widget && Obj->Valid(); }
  QObject* object() const override { return Widget.data(); }
  QAccessibleInterface* parent() const override {
    if (!isValid()) return nullptr;
    const TAccessibleRef R = Obj->Parent();
    // Standing for its own window: the parent is the window's parent.
    if (R.Window && AccbridgeWidgetOf(R.Window) == Widget.data()) {
      // Resolve would give this same interface as its own parent, and a walk upwards would never
      // end. A widget without a parent has the application above it.
      QWidget* P = Widget->parentWidget();
      return QAccessible::queryAccessibleInterface(P ? static_cast<QObject*>(P) : qApp);
    }
    return Resolve(R);
  }

  // One interface per Identity, kept until the root goes. When one exists, O is not stored: the
  // interface keeps the object it was made with. A new one is registered because it has no QObject
  // by which Qt could find it.
  QAccessibleInterface* ChildIface(const std::shared_ptr<TAccessibleObject>& O) {
    auto It = Children.find(O->Identity());
    if (It != Children.end()) return It->second;
    auto* I = new TObjectIface(O, this);
    QAccessible::registerAccessibleInterface(I);
    Children.emplace(O->Identity(), I);
    return I;
  }

  // Becomes null when the widget is destroyed, which makes the root and its children's interfaces
  // invalid.
  QPointer<QWidget> Widget;
  std::map<const void*, TObjectIface*> Children;
};

bool TObjectIface::isValid() const { return Root->Widget && Obj->Valid(); }

QWindow* TObjectIface::window() const {
  QWidget* W = Root->Widget.data();
  return W && W->window() ? W->window()->windowHandle() : nullptr;
}

// A window reference comes first and leads to that window's own interface. The root's object gives
// Root itself, so that it never gets a second interface among the children.
QAccessibleInterface* TObjectIface::Resolve(const TAccessibleRef& R) const {
  if (R.Window) {
    QWidget* W = AccbridgeWidgetOf(R.Window);
    return W ? QAccessible::queryAccessibleInterface(W) : nullptr;
  }
  if (!R.Object) return nullptr;
  if (R.Object->Identity() == Root->Obj->Identity()) return Root;
  return Root->ChildIface(R.Object);
}

// Null leaves the widget to Qt's other factories. A returned interface belongs to Qt's cache, so
// later queries for the widget do not come here again.
QAccessibleInterface* Factory(const QString&, QObject* O) {
  TWinControl* C = ControlOf(O);
  if (!C) return nullptr;
  auto Obj = ObjectOfWindow(C);
  return Obj ? new TRootIface(std::move(Obj), static_cast<QWidget*>(O)) : nullptr;
}

// Child 0 is the window itself, children count from 1: Child 3 asks child(2), which asks the
// object for Child(3).
QAccessibleInterface* IfaceOf(TWinControl* Window, int Child) {
  QWidget* W = AccbridgeWidgetOf(Window);
  if (!W) return nullptr;
  QAccessibleInterface* I = QAccessible::queryAccessibleInterface(W);
  if (I && Child > 0) I = I->child(Child - 1);
  return I;
}

}  // namespace

void AddAccessibleProvider(TAccessibleProvider Provider) {
  // Tested before the list grows, so the factory is installed with the first provider only.
  if (Providers().empty()) QAccessible::installFactory(Factory);
  Providers().push_back(std::move(Provider));
}

// Gives back the hook it replaces, so a caller can restore it.
TAccessibleEventHook SetAccessibleEventHook(TAccessibleEventHook Hook) {
  return std::exchange(EventHook(), std::move(Hook));
}

void NotifyAccessibleEvent(TAccessibleEvent Event, TWinControl* Window, int Child) {
  // Called before the widget is looked up, so the hook also hears of windows that have none.
  if (EventHook()) EventHook()(Event, Window, Child);
  QWidget* W = AccbridgeWidgetOf(Window);
  if (!W) return;
  QAccessible::Event T = QAccessible::Focus;
  switch (Event) {
    case aeFocus: T = QAccessible::Focus; break;
    case aeMenuStart: T = QAccessible::MenuStart; break;
    case aeMenuEnd: T = QAccessible::MenuEnd; break;
    case aePopupStart: T = QAccessible::PopupMenuStart; break;
    case aePopupEnd: T = QAccessible::PopupMenuEnd; break;
  }
  QAccessibleEvent E(W, T);
  // Without this the event is about the widget itself; Child 2 becomes Qt's index 1.
  if (Child > 0) E.setChild(Child - 1);
  QAccessible::updateAccessibility(&E);
}

// False means there is no interface at all. An interface that is no longer valid gives true with
// Info.Valid false and the other fields at their defaults.
bool QueryAccessibleInfo(TWinControl* Window, int Child, TAccessibleInfo& Info) {
  Info = TAccessibleInfo();
  QAccessibleInterface* I = IfaceOf(Window, Child);
  if (!I) return false;
  Info.Valid = I->isValid();
  if (!Info.Valid) return true;
  Info.Role = static_cast<int>(I->role());
  Info.Name = FromQString(I->text(QAccessible::Name));
  Info.Shortcut = FromQString(I->text(QAccessible::Accelerator));
  Info.Value = FromQString(I->text(QAccessible::Value));
  if (QAccessibleActionInterface* A = I->actionInterface()) {
    const QStringList N = A->actionNames();
    if (!N.isEmpty()) Info.Action = FromQString(N.front());
  }
  Info.ChildCount = I->childCount();
  const QAccessible::State S = I->state();
  Info.Unavailable = S.disabled;
  Info.Focused = S.focused;
  Info.HasPopup = S.hasPopup;
  Info.Checked = S.checked;
  Info.Invisible = S.invisible;
  const QRect R = I->rect();
  // Right and bottom lie just past the rectangle: x 10 and width 50 give 60, where QRect::right()
  // would say 59.
  Info.Location = TRect(R.x(), R.y(), R.x() + R.width(), R.y() + R.height());
  return true;
}

// True means that an action was asked for, not that it had an effect.
bool DoAccessibleAction(TWinControl* Window, int Child) {
  QAccessibleInterface* I = IfaceOf(Window, Child);
  QAccessibleActionInterface* A = I && I->isValid() ? I->actionInterface() : nullptr;
  if (!A || A->actionNames().isEmpty()) return false;
  A->doAction(A->actionNames().front());
  return true;
}

// Gives the child's number from 1, 0 for the window outside its children, and -1 for a point
// outside it or an interface not among its direct children.
int AccessibleChildAt(TWinControl* Window, TPoint Screen) {
  QAccessibleInterface* I = IfaceOf(Window, 0);
  if (!I || !I->isValid()) return -1;
  if (QAccessibleInterface* C = I->childAt(Screen.X, Screen.Y)) {
    const int K = I->indexOfChild(C);
    return K >= 0 ? K + 1 : -1;
  }
  return I->rect().contains(Screen.X, Screen.Y) ? 0 : -1;
}
