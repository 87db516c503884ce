// Forms, the application object and the screen.
//
// Application (TApplication) runs the message loop, delivers posted
// messages, and catches every exception that reaches an event of the window
// system (HandleException: OnException, or a message box through the dialog
// service). Screen (TScreen) knows the forms, the active form, the screen
// cursor (tied to ScreenCursor() of the dialog service) and custom cursors.
//
// Modal forms: ShowModal runs a nested loop until ModalResult is set; a test
// installs a modal handler (SetModalFormHandler) that answers instead, after
// the form has been shown, so nothing waits for a person.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/stringlist.h"
#include "platform/ui/application/loophold.h"
#include "platform/ui/controls/controls.h"

// Normal or staying above the other windows (the MDI styles are accepted, shown as normal).
enum TFormStyle : int { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
// Where a form is placed when first shown: as designed, where the window system puts it,
// centred on the screen, the desktop, the main form or the owner form.
enum TPosition : int {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
// Normal, minimized or maximized window.
enum TWindowState : int { wsNormal, wsMinimized, wsMaximized };
// What closing a form does: nothing, hide it, free it, minimize it.
enum TCloseAction { caNone, caHide, caFree, caMinimize };
// A form's state (TCustomForm::FormState): being created, visible, showing, modal ...
enum TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TEnumSet<TFormStateItem>;
// Buttons of the title bar.
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TEnumSet<TBorderIcon>;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// When a window's placement rule (formplacement.h) is asked: as it is shown
// (its own OnShow has run, the window system has not put it up yet), once the
// window system has framed it (the frame's real size is known), and when a
// stored place was put back on it (by whoever restores places).
enum TPlaceStage { psShown, psFramed, psRestored };
class TCustomForm;
using TPlaceEvent = std::function<void(TCustomForm* Sender, TPlaceStage Stage)>;

// A top-level window (or one embedded in a parent): its frame, modal run,
// active control, close query and scaling to the screen.
class TCustomForm : public TWinControl {
  ZV_CLASS(TCustomForm)
public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  // Fires OnCreate once (Application->CreateForm and the first Show call it).
  void DoCreate();
  void Show();
  // Shows the window beside the one the user works in, which keeps the keys
  // under every window manager: for the windows a run fills as it goes (a
  // plot, a list of values), which its steps show, not the user. A window
  // shown already is left where it lies; one put up takes the keys only
  // from the user (a click) once it is up.
  void ShowWithoutFocus();
  void Hide() { SetVisible(false); }
  // Raises EInvalidOperation "Cannot make a visible window modal" for a
  // visible or disabled form.
  int ShowModal();
  void Close();
  // The window on the screen with the frame the window system put round it
  // (title bar and borders); BoundsRect while it has none.
  TRect FrameRect() const;
  // The width of each side of the window's frame (Top: the title bar and
  // the border above it): as the window system reports them once it has
  // framed the window; until then those of another of our windows with the
  // same kind of border, else a usual frame. Nothing for a window without a
  // border or inside a parent.
  TRect FrameExtents() const;
  // Whether the window system has framed the shown window: FrameExtents are
  // its own.
  bool Framed() const;
  bool CloseQuery();
  // Frees the form once the current event is over.
  void Release();

  int ModalResult() const { return FModalResult; }
  void SetModalResult(int v) { FModalResult = v; }
  TFormState FormState() const { return FFormState; }
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle v);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons v);
  // The icons the caption shows: the help icon only while help is
  // installed (HelpInstalled).
  TBorderIcons ShownBorderIcons() const;
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition v) { FPosition = v; }
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle v);
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState v);
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool v) { FKeyPreview = v; }
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Control);
  bool Active() const { return FActive; }
  int PixelsPerInch() const { return 96; }
  // Scales the form by the screen's pixels per inch over 96 when they differ
  // (a window laid out for 96 pixels per inch on another screen).
  void ScaleToScreen();
  // A form keeps its place and scales its client area.
  void ChangeScale(int M, int D) override;
  // The form's own drawing surface (OnPaint draws here).
  TCanvas* Canvas();

  void SetText(const std::string& v) override;
  // With a parent the form is embedded in it as a child window (no frame of
  // its own, never the active form); without one it is a window again.
  void SetParent(TWinControl* AParent) override;
  // Keeps ActiveControl and sends CM_EXIT / CM_ENTER when focus moves.
  void FocusChanged(TWinControl* Control);

  // Listeners told after OnResize whenever the form's size changes, so that
  // controls can follow the form without taking over its OnResize. The key
  // removes the entry; a listener leaves before it is destroyed.
  void AddResizeListener(const void* Key, std::function<void()> Fn);
  void RemoveResizeListener(const void* Key);

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  // Told after the placement rule each time it is asked (tests watch its
  // stages); what it sets with SetBounds is where the window goes. The
  // program sets none: every window follows the one rule.
  TPlaceEvent OnPlace;
  // Asks the placement rule (formplacement.h) at the stage; a window inside a
  // parent has none.
  void Place(TPlaceStage Stage);
  // The size below which the placement rule never shows the window: its
  // MinWidth and MinHeight, or where it has none, the size it was first
  // shown at as a window of its own (its designed size; a place put back
  // before that tells nothing of it). A tool window or one without a border
  // takes only its MinWidth and MinHeight: it sizes itself to what it holds.
  TSize SmallestUsableSize() const;

  // The form's description lists the components it owns that have no parent
  // (menus, timers, a floating toolbar) first, then its controls.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
  friend class TWinControl;
  friend class TApplication;
  void Dispatch(TMessage& Message) override;
  void CreateWnd() override;
  void PaintWindow() override;
  // Hooks that call the events: OnPaint, OnShow, OnHide, OnClose (Action may be changed),
  // OnActivate and OnDeactivate (with Active set first).
  virtual void Paint();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  virtual void Activate();
  virtual void Deactivate();
  void VisibleChanging() override;
  void CMVisibleChanged(TMessage& M) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Resize() override;
  void BoundsChanged(bool sizeChanged) override;
  void MinSizeChanged() override;
  // Puts the border style, border icons and stay-on-top on the top-level window.
  void ApplyWindowFlags();
  // A window of a fixed border keeps the size the program gives it; the
  // user cannot drag it to another.
  bool SizeFixed() const;
  void ApplySizeLimits();
  // The placement rule (formplacement.cpp).
  void FollowPlacementRule(TPlaceStage Stage);

  // State for descendants; change it through the setters, which apply it to the window.
  TFormState FFormState;
  int FModalResult = mrNone;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons = {biSystemMenu, biMinimize, biMaximize};
  TPosition FPosition = poDesigned;
  TFormStyle FFormStyle = fsNormal;
  TWindowState FWindowState = wsNormal;
  bool FKeyPreview = false;
  TWinControl* FActiveControl = nullptr;
  bool FActive = false;
  bool FCreated = false;
  bool FPlacing = false;
  // Set while ShowWithoutFocus shows the window.
  bool FShowingWithoutFocus = false;
  // What the placement rule knows of the window between its showings.
  bool FPlacedBefore = false;
  bool FPlaceRestored = false;  // a stored place was put back before the first showing
  TSize FDesignedSize{0, 0};
  std::unique_ptr<TCanvas> FFormCanvas;
  std::vector<std::pair<const void*, std::function<void()>>> FResizeListeners;
};

// The form as the program's windows derive from it.
class TForm : public TCustomForm {
  ZV_CLASS(TForm)
public:
  explicit TForm(TComponent* AOwner);
};

using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TShowHintEvent = std::function<void(std::string& HintStr, bool& CanShow, TControl* HintControl)>;
using TMessageHook = std::function<bool(TMessage& Message)>;

class TPaintPacer;
class TTimer;

// The running program: its main form, message loop, hints, exceptions
// shown to the user, and the executable's name.
class TApplication : public TComponent {
  ZV_CLASS(TApplication)
public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Makes the window system ready and installs the real dialogs behind the
  // dialog service (unless a handler, e.g. a test responder, is installed).
  void Initialize();
  // Creates a form; the first one becomes the main form. OnCreate fires.
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = new T(this);
    AfterCreateForm(Reference);
  }
  void Run();
  // Handles the events waiting, and answers whether everything Held is
  // still there (loophold.h): a handler may have freed it.
  [[nodiscard]] bool ProcessMessages(const TLoopHold& Held);
  // Handles one round of events and then idles (OnIdle). After a round that
  // ended idle (Done left true), the next call first waits for an event.
  // Answers as ProcessMessages does.
  [[nodiscard]] bool HandleMessage(const TLoopHold& Held);
  // Runs just before HandleMessage sleeps waiting for an event (a test hook:
  // the hook may post something to wake it).
  void SetSleepHook(std::function<void()> Hook) { FSleepHook = std::move(Hook); }
  void Terminate();
  bool Terminated() const { return FTerminated; }
  TCustomForm* MainForm() const { return FMainForm; }
  void SetMainForm(TCustomForm* f) { FMainForm = f; }
  // Reports the exception being handled (call from a catch block): EAbort is
  // silent; otherwise OnException, or ShowException.
  void HandleException(TObject* Sender);
  void ShowException(const std::exception& E);
  int MessageBox(const std::string& Text, const std::string& Caption, unsigned Flags);

  const std::string& Title() const { return FTitle; }
  // Also the caption of messages that have none of their own.
  void SetTitle(const std::string& v);
  std::string ExeName() const;
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& v);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool v) { FShowHint = v; }
  int HintPause() const { return FHintPause; }
  void SetHintPause(int v) { FHintPause = v; }
  int HintHidePause() const { return FHintHidePause; }
  void SetHintHidePause(int v) { FHintHidePause = v; }
  TColor HintColor() const { return FHintColor; }
  void SetHintColor(TColor v) { FHintColor = v; }
  // Whether hints of commands with a shortcut name the shortcut too.
  bool HintShortCuts() const { return FHintShortCuts; }
  void SetHintShortCuts(bool v) { FHintShortCuts = v; }
  // Shows the hint of the control under a screen point; CancelHint hides it.
  void ActivateHint(TPoint CursorPos);
  void CancelHint();
  // The mouse moved to a screen point (the window system's input): over a
  // new control that shows hints, its hint comes after HintPause unless the
  // mouse goes on to another control first.
  void HintMouseMessage(TPoint CursorPos);
  // A button or key was pressed, or the mouse left the windows: no hint.
  void HintInputMessage();
  // The timer of the pause (nil before the first move); tests fire it.
  TTimer* HintTimer() const { return FHintTimer.get(); }
  const std::string& CurrentHintText() const { return FHintText; }
  void HookMainWindow(const TMessageHook& Hook);
  void UnhookMainWindow();
  // Passes a message through the main-window hooks: true when one handled it.
  bool CallMainWindowHooks(TMessage& Message);
  // While above 0: a top-level window is repainted at most once in this many
  // milliseconds (counted from the end of its last paint); a repaint asked
  // for sooner waits for the rest of the time and is done by a timer. 0
  // (the default) repaints at once and does every repaint still waiting.
  void SetPaintInterval(int Milliseconds);
  int PaintInterval() const;

  TExceptionEvent OnException;
  TIdleEvent OnIdle;
  TNotifyEvent OnHint;
  TShowHintEvent OnShowHint;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

private:
  void AfterCreateForm(TCustomForm* Form);
  bool FTerminated = false;
  bool FIdle = false;
  std::function<void()> FSleepHook;
  TCustomForm* FMainForm = nullptr;
  std::string FTitle;
  std::string FHint;
  std::string FHintText;
  // The control the mouse rests on, where it was last seen.
  TControl* FHintControl = nullptr;
  TPoint FHintMouse{0, 0};
  std::unique_ptr<TTimer> FHintTimer;
  bool FShowHint = true;
  bool FHintShortCuts = true;
  int FHintPause = 500;
  int FHintHidePause = 2500;
  TColor FHintColor = clInfoBk;
  std::vector<TMessageHook> FHooks;
  bool FInHandleException = false;
  std::unique_ptr<TPaintPacer> FPaintPacer;
};

// Fixes the screen's pixels per inch (tests); 0 returns to the window
// system's.
void SetScreenPixelsPerInch(int Value);

// The screen: size, pixels per inch, the forms open and the active one,
// and the cursor shown.
class TScreen : public TComponent {
  ZV_CLASS(TScreen)
public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  TCursor Cursor() const { return ScreenCursor().Cursor(); }
  void SetCursor(TCursor v) { ScreenCursor().SetCursor(v); }
  // Custom cursors by number (positive numbers); a bitmap with its hot spot.
  // Unknown numbers give the default cursor's shape.
  void SetCursors(int Index, const TBitmap* Image, int HotX, int HotY);
  void RemoveCursor(int Index);
  bool HasCursor(int Index) const;
  // The window system's cursor of a cursor number, for SetCursor.
  HCURSOR Cursors(int Index) const { return CursorHandle(static_cast<TCursor>(Index)); }
  // The image and hot spot of a custom cursor; false when none is registered.
  bool CustomCursor(int Index, const TBitmap*& Image, TPoint& HotSpot) const;

  int FormCount() const { return static_cast<int>(FForms.size()); }
  TCustomForm* Forms(int Index) const;
  TCustomForm* ActiveForm() const { return FActiveForm; }
  TWinControl* ActiveControl() const;
  int Width() const;
  int Height() const;
  TRect WorkAreaRect() const;
  int WorkAreaWidth() const { return WorkAreaRect().Width(); }
  int WorkAreaHeight() const { return WorkAreaRect().Height(); }
  int DesktopWidth() const { return Width(); }
  int DesktopHeight() const { return Height(); }
  // The screen's logical pixels per inch, as the window system reports them
  // (96 on the offscreen platform); a test may fix another value.
  int PixelsPerInch() const;
  int MonitorCount() const { return 1; }
  // Font families installed (sorted).
  TStrings* Fonts();
  TFont* HintFont() { return FHintFont.get(); }

  TNotifyEvent OnActiveFormChange;
  TNotifyEvent OnActiveControlChange;

private:
  friend class TCustomForm;
  void AddForm(TCustomForm* f);
  void RemoveForm(TCustomForm* f);
  void SetActiveForm(TCustomForm* f);
  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
  std::unique_ptr<TStringList> FFonts;
  std::unique_ptr<TFont> FHintFont;
  std::map<int, std::pair<std::unique_ptr<TBitmap>, TPoint>> FCursors;
};

// The program's application and screen, made with the program's statics; never freed.
extern TApplication* Application;
extern TScreen* Screen;

// Answers ShowModal in place of the nested loop (tests). The handler runs
// with the form shown; its result becomes ModalResult unless the form set
// one; 0 counts as mrCancel. Returns the previous handler.
using TModalFormHandler = std::function<int(TCustomForm* Form)>;
TModalFormHandler SetModalFormHandler(TModalFormHandler Handler);

// The form that contains a control (nil when it is on none).
TCustomForm* GetParentForm(TControl* Control);
