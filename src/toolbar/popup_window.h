// Popup windows of submenus, chevron menus and popup menus: a frameless
// top-most window with a 3-pixel frame around a client that one popup view
// draws in; and the placement of a popup beside the item it drops from, kept
// on the monitor of the first popup of the chain.
#pragma once

#include <functional>

#include "platform/ui/menus/menuloop.h"
#include "toolbar/popup_animation.h"
#include "toolbar/views.h"

// Placement as a pure function of the rectangles involved.
struct TTBPopupPlacementInput {
  // Whether it drops from a parent view, and whether that view is vertical.
  bool HasParentView = false;
  bool ParentVertical = false;
  bool ParentLeftward = false;  // the parent popup opened leftward
  bool OpenedSideways = false;  // a submenu of a menu
  // A chevron's menu, and of a vertical toolbar.
  bool Chevron = false;
  bool ChevronVertical = false;
  TRect R;  // the parent viewer in screen coordinates (empty at the point)
  TRect M;  // the monitor
  // Where a popup menu without a parent was asked for (screen pixels).
  TPoint PopupPoint;
  int Alignment = 0;  // without a parent: 0 left, 1 right, 2 centre
  // A drop-down aligned to its item's right edge; the popup's size in pixels.
  bool DropAlignmentRight = false;
  int W = 0, H = 0;
  // How many of the parent view's viewers a popup rectangle covers.
  std::function<int(const TRect&)> Covers;
};
// Where PlacePopup puts the popup (screen pixels), whether it opens to the
// left, and the ways it may slide in.
struct TTBPopupPlacement {
  // Top-left corner, whether it opens leftward, and the slide-in directions allowed.
  TPoint Pos;
  bool Leftward = false;
  TTBPopupAnimDirection Directions = 0;
};
// Places the popup on the monitor, beside its parent or at the point.
TTBPopupPlacement PlacePopup(const TTBPopupPlacementInput& In);

class TTBPopupWindow;

// The view of a popup menu; the parent view and item, the window and the popup
// are borrowed.
class TTBPopupView : public TTBView {
  ZV_CLASS(TTBPopupView)
public:
  TTBPopupView(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AParentItem, TWinControl* AWindow,
               TTBPopupWindow* APopup, bool ACustomizing);
  void SizeWindow(int AWidth, int AHeight) override;
  TFont* GetFont() override;
  TTBPopupWindow* PopupWindow() const { return FPopup; }
  // The view timers (open, close, scroll up and down).
  void HandleTimer(unsigned Id);

protected:
  bool HasTimerWindow() const override;
  void SetWindowTimer(int Id, int Interval) override;
  void KillWindowTimer(int Id) override;

private:
  TTBPopupWindow* FPopup;
};

// The client area the popup view draws in.
class TTBPopupClient : public TCustomControl {
  ZV_CLASS(TTBPopupClient)
public:
  TTBPopupClient(TComponent* AOwner, TTBPopupWindow* APopup);
  TTBPopupWindow* Popup() const { return FPopup; }
  void WndProc(TMessage& Message) override;

protected:
  void Paint() override;

private:
  TTBPopupWindow* FPopup;
};

// A popup menu's window; it owns its view and client.
class TTBPopupWindow : public TPopupControl {
  ZV_CLASS(TTBPopupWindow)
public:
  TTBPopupWindow(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AParentItem, bool ACustomizing);
  ~TTBPopupWindow() override;
  TTBPopupView* View() const { return FView; }
  TTBPopupClient* Client() const { return FClient; }
  TTBPopupAnimDirection AnimationDirections() const { return FAnimationDirection; }
  void SetAnimationDirections(TTBPopupAnimDirection d) { FAnimationDirection = d; }
  // Shows the window, animated when the settings ask for it.
  void ShowPopup();
  virtual void PaintScrollArrows(TCanvas* Canvas);
  // Paints frame and content on a canvas of the window's size, as the
  // window shows them (pictures of menus).
  void PaintTo(TCanvas* Canvas);
  // WM_PRINT: WParam is the canvas to paint on.
  void WndProc(TMessage& Message) override;
  // A paint of the window or its client: the paints that first show it
  // leave an animation running (it covers them); a later one must show the
  // window as it is now and ends it.
  void PaintStarted(bool Client);

protected:
  void Paint() override;
  // Draws the 3-pixel frame around the client.
  void PaintFrame(TCanvas* Canvas);

private:
  bool FFramePainted = false, FClientPainted = false;
  // Shown by CreatePopup: its end is told to the accessibility service.
  bool FShownOnce = false;
  friend class TTBCustomItem;
  TTBPopupAnimDirection FAnimationDirection = 0;
  TTBPopupClient* FClient;
  TTBPopupView* FView;
};

// The popup window that shows a control's view, nil for other controls.
TTBPopupWindow* PopupWindowOf(TControl* Control);
