// Accessibility answers of views and item viewers: a small facade returning
// the outcomes accessibility clients expect (S_OK, S_FALSE, E_INVALIDARG,
// E_FAIL) so that a bridge to the desktop's accessibility service can hand
// them on. An object outlives its view or viewer safely: once the client is
// destroyed every call fails cleanly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/geometry.h"

class TTBView;
class TTBItemViewer;
class TWinControl;

// A call's outcome: S_OK, S_FALSE (nothing to say), E_INVALIDARG (a child
// id the object does not have), E_FAIL (its view or viewer is gone),
// DISP_E_MEMBERNOTFOUND (a call it does not answer).
using TAccResult = uint32_t;
constexpr TAccResult kAccOk = 0, kAccFalse = 1, kAccInvalidArg = 0x80070057u, kAccFail = 0x80004005u,
                     kAccMemberNotFound = 0x80020003u;

// The roles and state bits the objects give, in the accessibility service's numbers.
constexpr int kRoleMenuBar = 2, kRoleMenuPopup = 11, kRoleToolbar = 22;
constexpr uint32_t kStateUnavailable = 0x1, kStateFocused = 0x4, kStatePressed = 0x8, kStateChecked = 0x10,
                   kStateHotTracked = 0x80, kStateInvisible = 0x8000, kStateFocusable = 0x100000,
                   kStateHasPopup = 0x40000000;
constexpr int kChildIdSelf = 0;  // the child id of an object itself
// Navigation directions.
constexpr int kNavUp = 1, kNavDown = 2, kNavLeft = 3, kNavRight = 4, kNavNext = 5, kNavPrevious = 6, kNavFirstChild = 7,
              kNavLastChild = 8;
constexpr uint32_t kSelTakeFocus = 1;

// Shared between the view (or viewer) and the clients that hold it; the
// client pointer it keeps is cleared when the client goes.
class TTBBaseAccObject : public std::enable_shared_from_this<TTBBaseAccObject> {
public:
  virtual ~TTBBaseAccObject() = default;
  // The view or viewer is going away.
  virtual void ClientIsDestroying() = 0;
};

// An object a call hands out: one of ours, or a window whose standard
// object stands for it (a control hosted on a toolbar, the view's window).
struct TAccChild {
  std::shared_ptr<TTBBaseAccObject> Object;  // one of ours; none when Window stands
  // The window whose standard object stands (borrowed); nil when Object answers.
  TWinControl* Window = nullptr;
};

// A toolbar's or menu's view. The calls about a Child answer for id 0 (the
// view itself) only, kAccInvalidArg for others, kAccFail once the view is gone;
// locations are screen pixels.
class TTBViewAccObject : public TTBBaseAccObject {
public:
  // AView is borrowed; the view tells the object when it goes.
  explicit TTBViewAccObject(TTBView* AView) : FView(AView) {}
  void ClientIsDestroying() override { FView = nullptr; }
  // Nil once the view is gone.
  TTBView* View() const { return FView; }

  // The view's accessible viewers.
  TAccResult GetChildCount(int& Count);
  // A popup's: the caption of the item that opened it; else the window's.
  TAccResult GetName(int Child, std::string& Name);
  // Menu popup, menu bar or toolbar.
  TAccResult GetRole(int Child, int& Role);
  // Always no state bits.
  TAccResult GetState(int Child, uint32_t& State);
  // A menu bar's: the Alt key; kAccFalse for any other view.
  TAccResult GetKeyboardShortcut(int Child, std::string& Shortcut);
  // A view has none: kAccFalse.
  TAccResult DoDefaultAction(int Child);
  // A popup's: the viewer of the item that opened it; else the view's window.
  TAccResult GetParent(TAccChild& Parent);
  // Id 0: the object itself; n: the n-th accessible viewer.
  TAccResult GetChild(int Id, TAccChild& Child);
  TAccResult GetLocation(int Child, TRect& Screen);
  TAccResult Navigate(int Direction, int Start, TAccChild& Found);
  TAccResult HitTest(TPoint Screen, TAccChild& Found);
  TAccResult GetFocus(int& ChildId);
  TAccResult Select(uint32_t Flags, int Child);

private:
  TAccResult Check(int Child) const;
  TTBView* FView;
};

// One item's viewer, answering as the view's object does.
class TTBItemViewerAccObject : public TTBBaseAccObject {
public:
  // AViewer is borrowed; the viewer tells the object when it goes.
  explicit TTBItemViewerAccObject(TTBItemViewer* AViewer) : FViewer(AViewer) {}
  void ClientIsDestroying() override { FViewer = nullptr; }
  // Nil once the viewer is gone.
  TTBItemViewer* Viewer() const { return FViewer; }

  // 1 while the item's popup is open (its one child), else 0.
  TAccResult GetChildCount(int& Count);
  // The caption without its & marks; in a menu, a tab and the shortcut after it.
  TAccResult GetName(int Child, std::string& Name);
  // As the viewer's kind says (GetAccRole).
  TAccResult GetRole(int Child, int& Role);
  // Selected (focused in the menu loop, hot-tracked), pressed, checked,
  // has a popup, focusable or invisible, unavailable.
  TAccResult GetState(int Child, uint32_t& State);
  // The caption's accelerator: the letter in an open menu, Alt+letter on a
  // bar; kAccFalse without one or with the caption not shown.
  TAccResult GetKeyboardShortcut(int Child, std::string& Shortcut);
  // "Close", "Open", "Execute" or "Press"; kAccFalse while the item cannot
  // be acted on (IsAvailable).
  TAccResult GetDefaultAction(int Child, std::string& Action);
  // What the viewer shows as its value (an edit item's text); kAccFalse when none.
  TAccResult GetValue(int Child, std::string& Value);
  // The action runs later from the event loop, after the client's call
  // has returned.
  TAccResult DoDefaultAction(int Child);
  // The object of the view it lies in.
  TAccResult GetParent(TAccChild& Parent);
  // Id 0: the object itself; 1: the open submenu's view.
  TAccResult GetChild(int Id, TAccChild& Child);
  TAccResult GetLocation(int Child, TRect& Screen);
  TAccResult Navigate(int Direction, int Start, TAccChild& Found);
  TAccResult HitTest(TPoint Screen, TAccChild& Found);
  TAccResult GetFocus(int& ChildId);
  TAccResult Select(uint32_t Flags, int Child);
  // The deferred selection or action of a client's request.
  void HandleAccSelect(bool Execute);

  // The item is enabled and of a selectable style.
  bool IsEnabledSelectable() const;
  // Its window can be acted on: shown and enabled, and the active form's (or
  // any, during the menu loop).
  bool WindowAvailable() const;
  // Accessible, enabled and selectable, in an available window.
  bool IsAvailable() const;

private:
  TAccResult Check(int Child) const;
  TTBItemViewer* FViewer;
};

// The objects of a view and a viewer, made on first request.
std::shared_ptr<TTBViewAccObject> AccObjectOfView(TTBView* View);
std::shared_ptr<TTBItemViewerAccObject> AccObjectOfViewer(TTBItemViewer* Viewer);
// Whether a viewer is offered to accessibility clients.
bool ViewerIsAccessible(const TTBItemViewer* Viewer);
std::string AltKeyName();

// Hands the objects of the toolbars' and menus' windows to the desktop's
// accessibility service (once).
void InitAccessibility();
// Tells the service that the view's selected viewer has the focus, and that
// a menu loop or popup menu starts or ends.
void NotifyFocusEvent(TTBView* View);
void NotifyMenuEvent(TTBView* View, bool Start);
