// The modal menu loop: a nested event loop whose input filter routes every
// key and mouse event to the chain of open menus (the root view and its
// child popups) until a command is chosen or the menus are cancelled. The
// routing itself works on abstract input events.
#pragma once

#include <memory>

#include "platform/ui/controls/extctrls.h"
#include "platform/ui/menus/menuloop.h"
#include "toolbar/popup_window.h"
#include "toolbar/views.h"

class TCustomForm;

// The menu loop (see the top of this file); the views and the window are
// borrowed.
class TTBModalHandler {
public:
  // AWindow: the window whose menus the loop runs (borrowed).
  explicit TTBModalHandler(TWinControl* AWindow);
  ~TTBModalHandler();
  TTBModalHandler(const TTBModalHandler&) = delete;
  TTBModalHandler& operator=(const TTBModalHandler&) = delete;

  // Runs until an item is chosen or the menus are cancelled; returns then,
  // false when the window or the pop-up window of the menus was freed
  // meanwhile (their views went with them).
  [[nodiscard]] bool Loop(TTBView* RootView, bool StartedByMouseDown, bool ExecuteSelectedAtStart, bool NoGivePriority,
                          bool TrackRightButton);
  // Makes the handler ready to route input for the chain of RootView (Loop
  // does this first; tests feed HandleInput directly).
  void Begin(TTBView* RootView, bool TrackRightButton);
  // One input event of the running loop: handled, passed on, or set aside
  // until the menus are closed.
  TInputRoute HandleInput(const TInputEvent& E);
  // The loop should end (a done action, the menus lost the input, or the
  // windows it runs went meanwhile).
  bool Finished() const;
  // Once per pass of the loop: advances a running menu animation and keeps
  // the animation timer running exactly while one runs (it wakes the loop
  // every 10 ms when no input comes).
  void AnimationPass();
  TTimer* AnimationTimer() const { return FAnimationTimer.get(); }

  // The popup window the loop started from (nil: a toolbar's), and the chain's root view.
  TTBPopupWindow* PopupWindow = nullptr;
  TTBView* RootView() const { return FRootView; }
  // The innermost running loop, nil when none runs.
  static TTBModalHandler* Active();
  // Forgets the mouse position last seen, so that the loop looks at the
  // mouse again (a view's capture ended).
  void ForgetMousePosition() { FLastPosValid = false; }

private:
  TInputRoute Route(const TInputEvent& E);
  // The application's hint: the long hint of the selected item of the
  // deepest menu that has a selection (a status bar shows it).
  void UpdateStatusHint();
  TTBView* DeepestView();
  // Whether a view of the chain holds the mouse (a toolbar button is down).
  bool AnyCapture();
  void UpdateAllSelections(TPoint P, bool AllowNewSelection, TWinControl* Under);
  bool GetTarget(TTBView*& View, TTBItemViewer*& Viewer);
  TPoint ViewerPos(TTBView* View, TTBItemViewer* Viewer, TPoint Screen);
  void MouseMoved(TWinControl* Under);
  void HandleKey(const TInputEvent& E);

  TWinControl* FWindow;
  TTBView* FRootView = nullptr;
  // The running loop's hold of its windows (nil outside the loop): the root
  // view goes with them.
  const TLoopHold* FHeld = nullptr;
  bool FTrackRightButton = false;
  bool FMouseDownOnMenu = false;
  bool FLeave = false;
  TPoint FLastPos;
  bool FLastPosValid = false;
  bool FLeftDown = false, FRightDown = false;
  // The window active when the loop began (watched while the loop runs).
  TCustomForm* FActiveAtStart = nullptr;
  bool FWatchActive = false;
  TTBModalHandler* FPrevious = nullptr;
  std::unique_ptr<TTimer> FAnimationTimer;
};
