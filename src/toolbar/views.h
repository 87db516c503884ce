// Viewers and views. A viewer is one on-screen occurrence of an item: it
// measures and paints the item in toolbar or menu style and reacts to the
// mouse. A view shows the children of one container item in one window: it
// keeps a viewer per child in step with the item tree, lays them out, tracks
// the selection and the open child popup, and holds the outcome of the menu
// loop when it is the root of a chain of open menus.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/graphics.h"
#include "platform/ui/controls/controls.h"
#include "toolbar/items.h"

class TTBView;
class TTBPopupWindow;

// How a view lays its items out: in a row, in a column (a toolbar docked at a
// side, its captions rotated), or as a floating toolbar's rows.
enum TTBViewOrientation { tbvoHorizontal, tbvoVertical, tbvoFloating };

// Viewer state bits.
constexpr uint8_t tbisNeedsFullRepaint = 0x01, tbisLineSep = 0x02;

class TTBBaseAccObject;

// One viewer (see the top of this file), owned by its view; the item is
// borrowed. BoundsRect is in the view's window, pixels.
// A viewer is an object of the class library: event handlers get it as their
// sender (an edit box's OnAcceptText) and may ask its class.
class TTBItemViewer : public TObject {
public:
  // The viewer of AItem in AView; AGroupLevel counts the groups the item is
  // nested in.
  TTBItemViewer(TTBView* AView, TTBCustomItem* AItem, int AGroupLevel);
  ~TTBItemViewer() override;
  std::string ClassName() const override { return "TTBItemViewer"; }
  TTBItemViewer(const TTBItemViewer&) = delete;
  TTBItemViewer& operator=(const TTBItemViewer&) = delete;

  // Its place in the view's client (pixels).
  TRect BoundsRect;
  bool Clipped = false;  // shown cut at the view's edge
  // How deep in embedded groups the item sits, and the item shown (borrowed).
  int GroupLevel;
  TTBCustomItem* Item;
  bool OffEdge = false;  // laid out past the view's edge (behind the chevron)
  bool Show = false;     // shown in the view as laid out
  // The view that owns the viewer.
  TTBView* View;
  uint8_t State = 0;  // tbis... bits
  // Made on an accessibility client's first request; told when we go.
  std::shared_ptr<TTBBaseAccObject> AccObject;

  // The size the viewer needs in its view, pixels.
  virtual void CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight);
  // What a click does: ends the view's modal loop with this viewer clicked;
  // true when the click was taken.
  virtual bool DoExecute();
  // Draws the caption in the rectangle, read downward when rotated.
  virtual void DrawItemCaption(TCanvas* Canvas, TRect ARect, unsigned ADrawTextFlags, bool ACanvasHasShadow,
                               const std::string& AText);
  // The viewer became selected (Leaving: it no longer is): the item's OnSelect.
  virtual void Entering();
  // The accessibility role: client (a control item), separator, menu item,
  // button menu or push button.
  virtual int GetAccRole();
  // The value an accessibility client reads (an edit box's text); false when none.
  virtual bool GetAccValue(std::string& Value) {
    Value.clear();
    return false;
  }
  // The item's caption up to a tab (a menu shows the shortcut after it).
  virtual std::string GetCaptionText() const;
  // The cursor over a point of the viewer (viewer coordinates); Cursor is
  // left alone when the viewer has none of its own.
  virtual void GetCursor(const TPoint& /*Pt*/, TCursor& /*Cursor*/) {}
  virtual bool IsPtInButtonPart(int X, int Y);
  virtual void KeyDown(uint16_t& /*Key*/, TShiftState /*Shift*/) {}
  virtual void Leaving();
  virtual void LosingCapture();
  virtual void MouseDown(TShiftState Shift, int X, int Y, bool& MouseDownOnMenu);
  virtual void MouseMove(int /*X*/, int /*Y*/) {}
  virtual void MouseUp(int X, int Y, bool MouseWasDownOnMenu);
  virtual void MouseWheel(int /*WheelDelta*/, int /*X*/, int /*Y*/) {}
  virtual void Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                     bool UseDisabledShadow);
  virtual bool UsesSameWidth();
  virtual bool CaptionShown();

  // Whether the item's image is drawn, as its display mode says.
  bool ImageShown();
  // The item's images, else the submenu images of the nearest view up.
  TCustomImageList* GetImageList();
  // A caption drawn downward: a vertical view, unless the item says otherwise.
  bool IsRotated();
  // Drawn and sized as a toolbar button (on a toolbar, or by the item's options).
  bool IsToolbarStyle();
  bool IsToolbarSize();
  // The short hint (before '|'), else the caption without & marks; the
  // item's action may change it.
  std::string GetHintText();
  // DoExecute; with AGivePriority a taken click moves the item to the front
  // of its bar's priority list, so that it stays on the bar, not behind the chevron.
  void Execute(bool AGivePriority);
  // One line of caption text, drawn horizontally.
  void DrawCaptionLine(TCanvas* Canvas, TRect ARect, unsigned ADrawTextFlags, bool ACanvasHasShadow,
                       const std::string& AText);
  TRect BoundsWidthHeight() const { return TRect(0, 0, BoundsRect.Width(), BoundsRect.Height()); }
  // An accessibility client's selection (Execute: its default action), run
  // as a deferred click once the client's call has returned.
  void PostAccSelect(bool Execute);
  void HandleAccSelect(bool Execute);

private:
  // What Paint's steps draw with: the canvas, the item's state and look, a
  // menu item's image column and the font's height and leading.
  struct TPaintState {
    TCanvas* Canvas = nullptr;
    bool Selected = false, Pushed = false, Shadow = false;
    bool ToolbarStyle = false, EnabledLook = false, Combo = false, Submenu = false;
    TCustomImageList* Images = nullptr;
    int Column = 0, TextHeight = 0, ExternalLeading = 0;
  };
  TRect PaintButtonFrame(const TPaintState& P, TRect R);
  void PaintDropdownArrow(const TPaintState& P, TRect D, bool Vertical);
  void PaintCaption(const TPaintState& P, const TRect& R, bool ImageShown);
  void PaintShortCut(const TPaintState& P, const TRect& R);
  void PaintSubmenuGlyph(const TPaintState& P, const TRect& R);
  void PaintImageOrCheck(const TPaintState& P, const TRect& R, bool ImageShown);
  void PaintCheckMark(TCanvas* Canvas, const TRect& Area);
};

// The viewer of a separator: a line, narrow along the toolbar.
class TTBSeparatorItemViewer : public TTBItemViewer {
public:
  std::string ClassName() const override { return "TTBSeparatorItemViewer"; }
  using TTBItemViewer::TTBItemViewer;
  void CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) override;
  void Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
             bool UseDisabledShadow) override;
  bool UsesSameWidth() override { return false; }
};

// View state bits.
constexpr uint8_t vsModal = 0x01, vsMouseInWindow = 0x02, vsDrawInOrder = 0x04, vsOppositePopup = 0x08,
                  vsIgnoreFirstMouseUp = 0x10, vsShowAccels = 0x20, vsDropDownMenus = 0x40, vsNoAnimation = 0x80;
// View style bits.
constexpr uint8_t vsMenuBar = 0x01, vsUseHiddenAccels = 0x02, vsAlwaysShowHints = 0x04;

// The view's timers: open or close a submenu after a pause, scroll a long menu.
enum TTBViewTimerID { tiOpen, tiClose, tiScrollUp, tiScrollDown };

// The font of menus and toolbars, made from the desktop settings.
TFont* ToolbarMenuFont();
// Makes it again after the settings changed.
void UpdateToolbarMenuFont();

// What a view's layout gives: whether a viewer moved, showed or hid (only
// where it may move them), the number of lines, the whole size and the
// base size (the viewers' length along the view and the largest across it).
struct TTBViewLayout {
  bool Changed = false;
  int LineCount = 1;
  TPoint TotalSize{0, 0};
  TPoint BaseSize{0, 0};
};

// A view (see the top of this file). It owns its viewers; the parent view and
// item and the window are borrowed. Sizes and positions are pixels.
class TTBView : public TComponent {
  ZV_CLASS(TTBView)
public:
  TTBView(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AParentItem, TWinControl* AWindow, bool AIsToolbar,
          bool ACustomizing, bool AUsePriorityList);
  ~TTBView() override;

  // Viewers.
  int ViewerCount() const { return static_cast<int>(FViewers.size()); }
  // An index outside the viewers raises ETBItemError; IndexOf answers -1 and
  // Find nil for a viewer or item the view lacks.
  TTBItemViewer* Viewers(int Index) const;
  int IndexOf(const TTBItemViewer* AViewer) const;
  TTBItemViewer* Find(TTBCustomItem* Item) const;
  // The shown viewer at a point of the window; nil over none.
  TTBItemViewer* ViewerFromPoint(TPoint P);
  // The windowed controls of the control items the layout put off the edge
  // (behind the chevron).
  void GetOffEdgeControlList(std::vector<TWinControl*>& List) const;
  void RecreateAllViewers();
  int InsertItemViewers(int NewIndex, TTBCustomItem* AItem, int AGroupLevel, bool AddToPriorityList,
                        bool TopOfPriorityList);
  void RecreateItemViewer(int Index);
  const std::vector<TTBItemViewer*>* PriorityList() const { return FPriorityList.get(); }
  void GivePriority(TTBItemViewer* AViewer);
  TTBItemViewer* HighestPriorityViewer();
  bool UsePriorityList() const { return FUsePriorityList; }
  // Whether viewers made for items added later go first in the priority
  // list (else last).
  void SetNewViewersGetHighestPriority(bool v) { FNewViewersGetHighestPriority = v; }
  void SetUsePriorityList(bool v);
  int InternalViewersAtFront() const { return FInternalViewersAtFront; }
  int InternalViewersAtEnd() const { return FInternalViewersAtEnd; }

  // Layout.
  // Lays the viewers out in AOrientation, moving them (and their controls)
  // only when CanMoveControls; the chevron takes AChevronSize where the
  // length passes AChevronOffset (0: none), and lines wrap at AWrapOffset
  // (0: none).
  TTBViewLayout CalculatePositions(bool CanMoveControls, TTBViewOrientation AOrientation, int AChevronSize,
                                   int AChevronOffset, int AWrapOffset);
  virtual void DoUpdatePositions(TPoint& ASize);
  TPoint UpdatePositions();
  virtual void InvalidatePositions();
  void ValidatePositions();
  void TryValidatePositions();
  bool Validated() const { return FValidated; }
  void BeginUpdate() { ++FUpdating; }
  void EndUpdate();
  virtual void SizeWindow(int /*AWidth*/, int /*AHeight*/) {}
  virtual TTBCustomItem* QueryChevronItem() { return nullptr; }
  virtual void QueryMargins(TTBViewOrientation AOrientation, TRect& Margins);
  // Where the view's content starts in its window: a docked toolbar's
  // client area starts after the frame and drag handle it paints itself.
  virtual TPoint ContentOrigin() { return {0, 0}; }
  // The origin the viewers were last placed from; a window whose client area
  // moved (docked, undocked, drag handle changed) lays them out again.
  TPoint LaidOutOrigin() const { return FLaidOutOrigin; }
  virtual TFont* GetFont();
  void SetFont(TFont* F) { FFont = F; }
  TPoint BaseSize() const { return FBaseSize; }
  int ChevronOffset() const { return FChevronOffset; }
  void SetChevronOffset(int v) { FChevronOffset = v; }
  int ChevronSize() const { return FChevronSize; }
  void SetChevronSize(int v) { FChevronSize = v; }
  TTBView* ChevronParentView() const { return FChevronParentView; }
  void SetChevronParentView(TTBView* v) { FChevronParentView = v; }
  int WrapOffset() const { return FWrapOffset; }
  void SetWrapOffset(int v) { FWrapOffset = v; }
  int MaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(int v) { FMaxHeight = v; }
  int ScrollOffset() const { return FScrollOffset; }
  void SetScrollOffset(int v) { FScrollOffset = v; }
  bool ShowUpArrow() const { return FShowUpArrow; }
  bool ShowDownArrow() const { return FShowDownArrow; }
  TTBViewOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTBViewOrientation v);
  void ImagesChanged();

  // Chain of views and the selection.
  TTBView* ParentView() const { return FParentView; }
  TTBCustomItem* ParentItem() const { return FParentItem; }
  TTBCustomItem* RootItem() const { return FCurParentItem; }
  TTBView* GetRootView();
  TTBView* GetToolbarView();
  TWinControl* Window() const { return FWindow; }
  bool IsPopup() const { return FIsPopup; }
  bool IsToolbar() const { return FIsToolbar; }
  void SetIsToolbar(bool v) { FIsToolbar = v; }
  bool Customizing() const { return FCustomizing; }
  TTBItemViewer* Selected() const { return FSelected; }
  std::shared_ptr<TTBBaseAccObject> AccObject;
  bool SelectedViaMouse() const { return FSelectedViaMouse; }
  void SetSelected(TTBItemViewer* v) { Select(v, false); }
  void Select(TTBItemViewer* Value, bool ViaMouse);
  // Whether the mouse pointer is over the viewer now (over its button part
  // while the view has the capture), however it became selected.
  bool MouseIsOver(TTBItemViewer* Viewer);
  bool MouseOverSelected() const { return FMouseOverSelected; }
  TTBItemViewer* OpenViewer() const { return FOpenViewer; }
  TTBView* OpenViewerView() const { return FOpenViewerView; }
  TTBPopupWindow* OpenViewerWindow() const { return FOpenViewerWindow; }
  void SetOpenViewer(TTBItemViewer* V, TTBView* VV, TTBPopupWindow* W);
  bool OpenChildPopup(bool SelectFirstItem);
  void CloseChildPopups();
  void CancelChildPopups();
  uint8_t State() const { return FState; }
  void SetState(uint8_t s) { FState = s; }
  uint8_t Style() const { return FStyle; }
  void SetStyle(uint8_t s) { FStyle = s; }
  TColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor c) { FBackgroundColor = c; }
  TRect MonitorRect() const { return FMonitorRect; }
  void SetMonitorRect(const TRect& r) { FMonitorRect = r; }

  // Capture and timers.
  bool Capture() const { return FCapture; }
  void BeginCapture() { FCapture = true; }
  void CancelCapture();
  // Interval in milliseconds; nothing for a view without a timer window.
  void StartTimer(TTBViewTimerID Timer, int Interval);
  void StopTimer(TTBViewTimerID Timer);
  void StopAllTimers();
  bool TimerActive(TTBViewTimerID Timer) const { return (FActiveTimers >> Timer) & 1; }
  HWND CaptureWnd() const { return FCaptureWnd; }
  void SetCaptureWnd(HWND h) { FCaptureWnd = h; }
  HWND GetCaptureWnd() { return GetRootView()->FCaptureWnd; }

  // The outcome of the menu loop, on the root view.
  TTBDoneActionData& DoneActionData() { return FDoneActionData; }
  void EndModal();
  void EndModalWithClick(TTBItemViewer* AViewer);
  void EndModalWithHelp(int AContextID);
  void EndModalWithSystemMenu(HWND AWnd, uint32_t AKey);
  bool ModalEnded() { return GetRootView()->FDoneActionData.DoneAction != tbdaNone; }

  // Painting.
  void DrawSubitems(TCanvas* Canvas);
  void DrawItem(TTBItemViewer* Viewer, TCanvas* Canvas, bool Offscreen);
  void SetAccelsVisibility(bool Show);
  // The hint of the viewer under the client point: its text and rectangle.
  bool HintAt(TPoint ClientPos, std::string& Hint, TRect& CursorRect);
  // CM_HINTSHOW of the view's window: the hint and cursor rectangle of the
  // viewer under the hint's position, an empty hint over no viewer.
  void HandleHintShowMessage(TMessage& Message);

  // Keyboard and mouse while a menu loop runs.
  TTBItemViewer* NextSelectable(TTBItemViewer* From, bool Forward);
  TTBItemViewer* FirstSelectable();
  void SelectNextItem(bool Forward);
  TTBItemViewer* FindAccelerator(TTBItemViewer* From, char32_t Key, bool& Unique, bool AcceleratorsOnly);
  void ExecuteSelected(bool AGivePriority);
  virtual void KeyDown(uint16_t& Key, TShiftState Shift);
  // Selection follows the mouse at a screen position; x = INT_MIN is no position.
  void UpdateSelection(TPoint Position, bool AllowNewSelection, TWinControl* Under = nullptr);
  void Scroll(bool Down);
  void ScrollSelectedIntoView();
  void CancelMode();
  // Runs a menu loop on a toolbar's view (menu-bar use); Options bit 0:
  // started by a mouse press, bit 1: execute the selection at once, bit 2:
  // without giving it priority.
  void EnterToolbarLoop(unsigned Options);

  // Repaints one viewer (or all).
  void Invalidate(TTBItemViewer* AViewer);
  void InvalidateAll();
  // Fires before each repaint a test may want to see.
  TNotifyEvent OnInvalidate;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // A viewer about to go: forgets it as selected and closes its open submenu.
  void DeletingViewer(TTBItemViewer* Viewer);
  // Frees every viewer.
  void FreeViewers();
  // Follows the parent item's link to the item shown now, re-registering for its changes.
  void UpdateCurParentItem();
  // Changes of the items shown, and of the parent item itself.
  void ItemNotification(TTBCustomItem* Sender, bool Relayed, TTBItemChangedAction Action, int Index,
                        TTBCustomItem* Item);
  void ParentItemNotification(TTBCustomItem* Sender, bool Relayed, TTBItemChangedAction Action, int Index,
                              TTBCustomItem* Item);
  // Asks every viewer's item to update from its action.
  void UpdateActions();
  // The window system's timers of a popup window; a view drawn elsewhere has none.
  virtual bool HasTimerWindow() const { return false; }
  virtual void SetWindowTimer(int /*Id*/, int /*Interval*/) {}
  virtual void KillWindowTimer(int /*Id*/) {}
  TPoint FBaseSize;

private:
  // The steps of CalculatePositions, over one slot per viewer.
  struct TWork;
  using TWorks = std::vector<TWork>;
  bool IsChevronViewer(int I, const TTBCustomItem* ChevronItem) const;
  void MarkShownViewers(TWorks& W, const TTBCustomItem* ChevronItem);
  void HideTrailingSeparators(TWorks& W, const TTBCustomItem* ChevronItem) const;
  int MeasureViewers(TWorks& W, bool CanMoveControls);
  bool HideBehindChevron(TWorks& W, const TTBCustomItem* ChevronItem, int Available, int Remaining, bool Vertical);
  void ScrollPopupViewers(TWorks& W, TPoint& TotalSize);
  void MoveItemControls(const TWorks& W);
  bool CommitViewers(const TWorks& W);
  static int BaseLength(TWorks& W, int SameWidth, bool Vertical);
  static int CrossSize(const TWorks& W, bool Vertical);
  // What hiding viewers behind the chevron left: whether it ran, whether an
  // item went behind it, and the length the rest had.
  struct TChevronCut {
    bool Ran = false, HasItems = false;
    int Available = 0;
  };
  struct TLinePlacer;
  bool PlaceAfterLines(TWorks& W, bool CanMoveControls, TTBCustomItem* ChevronItem, const TChevronCut& Chevron,
                       int AChevronSize, TPoint& TotalSize);

  std::vector<TTBItemViewer*> FViewers;
  std::unique_ptr<std::vector<TTBItemViewer*>> FPriorityList;
  uint32_t FActiveTimers = 0;
  TColor FBackgroundColor = clDefault;
  bool FCapture = false;
  HWND FCaptureWnd = 0;
  int FChevronOffset = 0;
  TTBView* FChevronParentView = nullptr;
  int FChevronSize = 0;
  TTBCustomItem* FCurParentItem = nullptr;
  bool FCustomizing;
  TTBDoneActionData FDoneActionData;
  int FInternalViewersAtEnd = 0, FInternalViewersAtFront = 0;
  bool FIsPopup, FIsToolbar;
  int FMaxHeight = 0;
  TRect FMonitorRect;
  bool FMouseOverSelected = false;
  bool FNewViewersGetHighestPriority = true;
  TTBItemViewer* FOpenViewer = nullptr;
  TTBView* FOpenViewerView = nullptr;
  TTBPopupWindow* FOpenViewerWindow = nullptr;
  TTBView* FParentView;
  TTBCustomItem* FParentItem;
  TTBViewOrientation FOrientation = tbvoHorizontal;
  int FScrollOffset = 0;
  TPoint FLaidOutOrigin{0, 0};
  TTBItemViewer* FSelected = nullptr;
  bool FSelectedViaMouse = false;
  bool FShowDownArrow = false, FShowUpArrow = false;
  uint8_t FState = 0;
  uint8_t FStyle = 0;
  int FUpdating = 0;
  bool FUsePriorityList;
  bool FValidated = false;
  TWinControl* FWindow;
  int FWrapOffset = 0;
  TFont* FFont = nullptr;
};

// Whether A is B or one of B's parent views.
bool IsAncestorView(TTBView* A, TTBView* B);
