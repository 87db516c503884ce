// The dock and the docking core of dockable windows: rows, dragging, floating and docking again.
#include "toolbar/dock.h"

#include <algorithm>

#include "platform/gfx/colors.h"
#include "platform/gfx/framectl.h"
#include "platform/gfx/graphics.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application/appkeys.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/application/toolwindows.h"
#include "platform/ui/controls/uitypes.h"
#include "platform/ui/exchange/streaming.h"
#include "platform/ui/menus/menuloop.h"
#include "platform/ui/menus/menus.h"
#include "toolbar/common.h"
#include "toolbar/floating_window.h"
#include "toolbar/window_events.h"

// Keeps toolbars in rows on a dock and moves them between a dock, the host form and a floating
// frame of their own. Such a move goes through the window's SetParent, which updates the docked
// and floating flags, both docks' lists and the floating frame, and then asks for a new
// arrangement. A dock has two lists: its members, which may include windows that float but
// remember it, and the visible members the row layout places. Layout requests meet in
// ArrangeWindows, and nested BeginUpdate and EndUpdate pairs on docks and windows merge several
// changes into one pass. Mouse handling sits on top: a hit test on the docked frame leads to
// dragging, closing, toggling or the context menu.
const char* const kTBDockBadParent = "A TTBDock control cannot be placed inside a tool window or another TTBDock";
const char* const kTBDockBadPosition = "Cannot change Position of a TTBDock if it already contains controls";
const char* const kTBNoParentWindow = "Control '%s' has no parent window";

ZV_CLASS_IMPL_NOPROPS(TTBBasicBackground, TComponent)

const TEnumInfo& TBDockPositionEnumInfo() { return EnumNamesOf<TTBDockPosition>(); }
const TEnumInfo& TBDockBoundLineEnumInfo() { return EnumNamesOf<TTBDockBoundLine>(); }
const TEnumInfo& TBDockModeEnumInfo() { return EnumNamesOf<TTBDockMode>(); }
const TEnumInfo& TBDragHandleStyleEnumInfo() { return EnumNamesOf<TTBDragHandleStyle>(); }
const TEnumInfo& TBFloatingModeEnumInfo() { return EnumNamesOf<TTBFloatingMode>(); }

void TTBDock::DeclareProperties(TClassInfo& c) {
  using D = TTBDock;
  c.Boolean<D>("AllowDrag", &D::AllowDrag, &D::SetAllowDrag, true);
  c.Object<D, TTBBasicBackground>("Background", &D::Background, &D::SetBackground);
  c.Boolean<D>("BackgroundOnToolbars", &D::BackgroundOnToolbars, &D::SetBackgroundOnToolbars, true);
  // The set travels as a bit mask, so the getter and setter convert between the typed set and an
  // integer. The default 0 is the empty set: no bound lines.
  c.Set<D>(
      "BoundLines", TBDockBoundLineEnumInfo(), [](D* o) { return o->BoundLines().Bits(); },
      [](D* o, uint64_t v) { o->SetBoundLines(TTBDockBoundLines::FromBits(v)); }, 0);
  // The colour is written out only when the dock does not take its parent's colour; otherwise a
  // stored value would cut that link on loading.
  c.Integer<D>("Color", &D::Color, &D::SetColor, static_cast<int64_t>(clBtnFace))
      .WithIdents(&ColorIdents())
      .WithStored([](TObject* o) { return !static_cast<D*>(o)->ParentColor(); });
  c.Boolean<D>("FixAlign", &D::FixAlign, &D::SetFixAlign, false);
  c.Boolean<D>("LimitToOneRow", &D::LimitToOneRow, &D::SetLimitToOneRow, false);
  c.Object<D, TPopupMenu>("PopupMenu", &D::PopupMenu, &D::SetPopupMenu);
  c.Enum<D>("Position", TBDockPositionEnumInfo(), &D::Position, &D::SetPosition, dpTop);
  // The alignment follows Position.
  c.Enum<D>("Align", AlignEnumInfo(), &D::Align, &D::SetAlign, alNone).WithStored([](TObject*) { return false; });
  c.Method<D, TContextPopupEvent>(
      "OnContextPopup", [](D* o) { return static_cast<bool>(o->OnContextPopup); },
      [](D* o, TContextPopupEvent e) { o->OnContextPopup = std::move(e); });
  c.Method<D, TTBInsertRemoveEvent>(
      "OnInsertRemoveBar", [](D* o) { return static_cast<bool>(o->OnInsertRemoveBar); },
      [](D* o, TTBInsertRemoveEvent e) { o->OnInsertRemoveBar = std::move(e); });
  c.Method<D, TTBRequestDockEvent>(
      "OnRequestDock", [](D* o) { return static_cast<bool>(o->OnRequestDock); },
      [](D* o, TTBRequestDockEvent e) { o->OnRequestDock = std::move(e); });
}
ZV_CLASS_IMPL(TTBDock, TCustomControl)

void TTBCustomDockableWindow::DeclareProperties(TClassInfo& c) {
  using W = TTBCustomDockableWindow;
  // Docked, the dock's layout determines the size, and floating, the window's own arrangement
  // works with the frame. Width and Height are therefore worth storing only for a window lying
  // directly on a form.
  auto neitherDockedNorFloating = [](TObject* o) {
    auto* w = static_cast<W*>(o);
    return !w->Docked() && !w->Floating();
  };
  c.Boolean<W>("ActivateParent", &W::ActivateParent, &W::SetActivateParent, true);
  c.Boolean<W>("AutoResize", &W::AutoResize, &W::SetAutoResize, true);
  // Any value other than bsNone is taken as bsSingle, since the docked frame is drawn in just
  // these two ways.
  c.Enum<W>(
      "BorderStyle", BorderStyleEnumInfo(), &W::BorderStyle,
      [](W* o, int64_t v) { o->SetBorderStyle(v == bsNone ? bsNone : bsSingle); }, bsSingle);
  c.Boolean<W>("CloseButton", &W::CloseButton, &W::SetCloseButton, true);
  c.Boolean<W>("CloseButtonWhenDocked", &W::CloseButtonWhenDocked, &W::SetCloseButtonWhenDocked, false);
  // Setting this property means a change of parent, so the setter does nothing while the form is
  // loading and the value is not stored: the parent already tells which dock the window is in.
  c.Object<W, TTBDock>("CurrentDock", &W::CurrentDock, [](W* o, TTBDock* d) {
     if (!o->ComponentState().Contains(csLoading)) o->SetCurrentDock(d);
   }).WithStored([](TObject*) { return false; });
  c.Object<W, TTBDock>("DefaultDock", &W::DefaultDock, &W::SetDefaultDock);
  c.Set<W>(
      "DockableTo", TBDockPositionEnumInfo(), [](W* o) { return o->DockableTo().Bits(); },
      [](W* o, uint64_t v) { o->SetDockableTo(TTBDockableTo::FromBits(v)); },
      static_cast<int64_t>(TTBDockableTo{dpTop, dpBottom, dpLeft, dpRight}.Bits()));
  c.Enum<W>("DockMode", TBDockModeEnumInfo(), &W::DockMode, &W::SetDockMode, dmCanFloat);
  c.Integer<W>("DockPos", &W::DockPosValue, &W::SetDockPos, -1);
  c.Integer<W>("DockRow", &W::DockRowValue, &W::SetDockRow, 0);
  c.Enum<W>("DragHandleStyle", TBDragHandleStyleEnumInfo(), &W::DragHandleStyle, &W::SetDragHandleStyle, dhSingle);
  c.Enum<W>("FloatingMode", TBFloatingModeEnumInfo(), &W::FloatingMode, &W::SetFloatingMode, fmOnTopOfParentForm);
  c.Boolean<W>("FullSize", &W::FullSizeValue, &W::SetFullSize, false);
  c.Boolean<W>("HideWhenInactive", &W::HideWhenInactive, &W::SetHideWhenInactive, true);
  // While the window is docked, SetLastDock replaces its argument with the current dock if
  // UseLastDock is on, so the value is worth storing only for an undocked window.
  c.Object<W, TTBDock>("LastDock", &W::LastDock, &W::SetLastDock).WithStored([](TObject* o) {
    return !static_cast<W*>(o)->Docked();
  });
  c.Boolean<W>("Resizable", &W::Resizable, &W::SetResizable, true);
  c.Boolean<W>("ShowCaption", &W::ShowCaption, &W::SetShowCaption, true);
  c.Boolean<W>("SmoothDrag", &W::SmoothDrag, &W::SetSmoothDrag, true);
  c.Boolean<W>("Stretch", &W::StretchValue, &W::SetStretch, false);
  c.Boolean<W>("UseLastDock", &W::UseLastDock, &W::SetUseLastDock, true);
  c.Integer<W>("Width", &W::Width, &W::SetWidth).WithStored(neitherDockedNorFloating);
  c.Integer<W>("Height", &W::Height, &W::SetHeight).WithStored(neitherDockedNorFloating);
  c.Integer<W>("Color", &W::Color, &W::SetColor, static_cast<int64_t>(clBtnFace))
      .WithIdents(&ColorIdents())
      .WithStored([](TObject* o) { return !static_cast<W*>(o)->ParentColor(); });
  // The member pointer is captured by value because the inner lambdas outlive this helper. The
  // class info is captured by reference, which is enough as it is used only during the call.
  auto notify = [&c](const char* name, TNotifyEvent W::*field) {
    c.Method<W, TNotifyEvent>(
        name, [field](W* o) { return static_cast<bool>(o->*field); },
        [field](W* o, TNotifyEvent e) { o->*field = std::move(e); });
  };
  c.Object<W, TPopupMenu>("PopupMenu", &W::PopupMenu, &W::SetPopupMenu);
  c.Method<W, TContextPopupEvent>(
      "OnContextPopup", [](W* o) { return static_cast<bool>(o->OnContextPopup); },
      [](W* o, TContextPopupEvent e) { o->OnContextPopup = std::move(e); });
  notify("OnClose", &W::OnClose);
  notify("OnDockChanged", &W::OnDockChanged);
  notify("OnMove", &W::OnMove);
  notify("OnRecreated", &W::OnRecreated);
  notify("OnRecreating", &W::OnRecreating);
  notify("OnVisibleChanged", &W::OnVisibleChanged);
  c.Method<W, TTBCloseQueryEvent>(
      "OnCloseQuery", [](W* o) { return static_cast<bool>(o->OnCloseQuery); },
      [](W* o, TTBCloseQueryEvent e) { o->OnCloseQuery = std::move(e); });
  auto changing = [&c](const char* name, TTBDockChangingEvent W::*field) {
    c.Method<W, TTBDockChangingEvent>(
        name, [field](W* o) { return static_cast<bool>(o->*field); },
        [field](W* o, TTBDockChangingEvent e) { o->*field = std::move(e); });
  };
  changing("OnDockChanging", &W::OnDockChanging);
  changing("OnDockChangingHidden", &W::OnDockChangingHidden);
  // The class library's drag-and-drop events, published here.
  c.Method<W, TDragDropEvent>(
      "OnDragDrop", [](W* o) { return static_cast<bool>(o->OnDragDrop); },
      [](W* o, TDragDropEvent e) { o->OnDragDrop = std::move(e); });
  c.Method<W, TDragOverEvent>(
      "OnDragOver", [](W* o) { return static_cast<bool>(o->OnDragOver); },
      [](W* o, TDragOverEvent e) { o->OnDragOver = std::move(e); });
  c.Method<W, TEndDragEvent>(
      "OnEndDrag", [](W* o) { return static_cast<bool>(o->OnEndDrag); },
      [](W* o, TEndDragEvent e) { o->OnEndDrag = std::move(e); });
  notify("OnStartDrag", &W::OnStartDrag);
}
ZV_CLASS_IMPL(TTBCustomDockableWindow, TCustomControl)

namespace {

// A vector of derived pointers does not convert to a vector of base pointers, so the elements are
// copied. The order stays the same, and changes to the copy reach the dock only when they are
// copied back.
std::vector<TTBRowLayoutWindow*> AsLayout(const std::vector<TTBCustomDockableWindow*>& L) {
  return {L.begin(), L.end()};
}

std::vector<TTBCustomDockableWindow*> AsWindows(const std::vector<TTBRowLayoutWindow*>& L) {
  std::vector<TTBCustomDockableWindow*> R;
  R.reserve(L.size());
  // The downcast holds because the list began as a copy made by AsLayout from dockable windows.
  for (auto* W : L) R.push_back(static_cast<TTBCustomDockableWindow*>(W));
  return R;
}

TAlign AlignFor(TTBDockPosition P) {
  switch (P) {
    case dpBottom: return alBottom;
    case dpLeft: return alLeft;
    case dpRight: return alRight;
    default: return alTop;
  }
}

}  // namespace

// Floating is tested first, so a window that floats counts as dkFloating even when a dock is
// passed too. With neither, the result is dkNone.
TTBDockKind DockKindOf(const TTBDock* Dock, bool Floating) {
  if (Floating) return dkFloating;
  if (!Dock) return dkNone;
  return IsVerticalDockPosition(Dock->Position()) ? dkVertical : dkHorizontal;
}

// ---- TTBDock

TTBDock::TTBDock(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csAcceptsControls, csMenuEvents};
  SetColor(clBtnFace);
  SetAlign(alTop);
}

TTBDock::~TTBDock() {
  // The listener registered in SetBackground captures this dock, so it must be gone before the
  // dock is.
  if (FBackground) FBackground->RemoveChangeListener(this);
  // Windows still listed must not point back at a freed dock.
  for (auto* W : std::vector<TTBCustomDockableWindow*>(FDockList)) {
    // The loop runs over a copy, so it stays valid even if a window changes FDockList while it
    // forgets the dock.
    W->RemoveFreeNotification(this);
    W->ForgetDock(this);
  }
  FDockList.clear();
  FVisibleList.clear();
}

void TTBDock::SetBackground(TTBBasicBackground* V) {
  if (FBackground == V) return;
  // The old background is detached completely before the new one is stored. A leftover listener
  // would go on redrawing this dock for a picture it no longer shows.
  if (FBackground) {
    FBackground->RemoveChangeListener(this);
    FBackground->RemoveFreeNotification(this);
  }
  FBackground = V;
  if (V) {
    V->FreeNotification(this);
    // The second argument is the key under which the listener is registered; RemoveChangeListener
    // is later given the same pointer to find it.
    V->AddChangeListener([this](TObject*) { InvalidateBackgrounds(); }, this);
  }
  InvalidateBackgrounds();
}

void TTBDock::SetBackgroundOnToolbars(bool V) {
  if (FBackgroundOnToolbars == V) return;
  FBackgroundOnToolbars = V;
  InvalidateBackgrounds();
}

// A background that is assigned but not active counts as none, and the dock is then filled with
// its plain colour.
bool TTBDock::HasBackground() { return FBackground && FBackground->IsActive(); }

void TTBDock::PaintBackground(TCanvas* Canvas, const TRect& R) {
  if (FBackground) FBackground->PaintTo(Canvas, R);
}

// Moves the client rectangle to where the parent's origin lies as seen from the dock. A dock at
// Left 0 and Top 30 gets a rectangle starting at (0, -30), so docks with the same parent line up
// on one picture.
TRect TTBDock::BackgroundRect() const {
  TRect R = ClientRect();
  OffsetRect(R, -Left(), -Top());
  return R;
}

void TTBDock::InvalidateBackgrounds() {
  Invalidate();
  for (auto* W : FVisibleList) W->Invalidate();
}

void TTBDock::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Compared before the base call, because Left() and Top() already return the new place after it.
  const bool Moving = ALeft != Left() || ATop != Top();
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // The picture is drawn in the parent's coordinates: moved, the dock and
  // the windows in it show another part of it.
  if (Moving && HasBackground()) InvalidateBackgrounds();
}

void TTBDock::CMSysColorChange(TMessage& M) {
  TCustomControl::CMSysColorChange(M);
  if (FBackground) FBackground->SystemColorsChanged();
}

void TTBDock::SetAllowDrag(bool V) {
  if (FAllowDrag == V) return;
  FAllowDrag = V;
  ArrangeWindows();  // the drag handles change the windows' lengths
}

void TTBDock::SetBoundLines(TTBDockBoundLines V) {
  if (FBoundLines == V) return;
  FBoundLines = V;
  // Each line takes one pixel, so left and right lines together make the width 2. ClientRect
  // subtracts these sums, and Realign then gives the layout the changed space.
  FBorderWidth = (V.Contains(blLeft) ? 1 : 0) + (V.Contains(blRight) ? 1 : 0);
  FBorderHeight = (V.Contains(blTop) ? 1 : 0) + (V.Contains(blBottom) ? 1 : 0);
  Realign();
  Invalidate();
}

void TTBDock::SetFixAlign(bool V) {
  if (FFixAlign == V) return;
  FFixAlign = V;
  ArrangeWindows();
}

// The exception comes before anything is changed, so a refused call leaves both position and
// alignment as they were. An empty dock takes the new position and the matching alignment
// together.
void TTBDock::SetPosition(TTBDockPosition V) {
  if (FPosition == V) return;
  if (ControlCount() > 0) throw EInvalidOperation(kTBDockBadPosition);
  FPosition = V;
  SetAlign(AlignFor(V));
}

// A null parent passes both casts and goes on to the base class, so removing the dock from its
// parent is allowed.
void TTBDock::SetParent(TWinControl* AParent) {
  if (dynamic_cast<TTBCustomDockableWindow*>(AParent) || dynamic_cast<TTBDock*>(AParent))
    throw EInvalidOperation(kTBDockBadParent);
  TCustomControl::SetParent(AParent);
}

// The rectangle starts at (0, 0) whichever lines are present; ClientOffset tells where it really
// lies in the dock. A 100-pixel dock with left and right lines has a client width of 98, and a
// dock smaller than its lines gives 0 rather than a negative size.
TRect TTBDock::ClientRect() const {
  return Rect(0, 0, std::max(0, Width() - FBorderWidth), std::max(0, Height() - FBorderHeight));
}

TPoint TTBDock::ClientOffset() const {
  return {FBoundLines.Contains(blLeft) ? 1 : 0, FBoundLines.Contains(blTop) ? 1 : 0};
}

void TTBDock::BeginUpdate() { ++FUpdateCount; }

// A call without a matching BeginUpdate is ignored, so the count cannot go below zero. Layout runs
// at the outermost call, and only if it was asked for in between.
void TTBDock::EndUpdate() {
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0 && FLayoutPending) ArrangeWindows();
}

// Hands the dock's settings and both window lists to the row layout, then takes over the resulting
// order and bounds. While updates are locked or the form is loading, it only notes that a layout
// is due.
void TTBDock::ArrangeWindows() {
  if (FUpdateCount > 0 || ComponentState().Contains(csLoading)) {
    FLayoutPending = true;
    return;
  }
  // Placing windows and resizing the dock can lead back here through AlignControls. With the count
  // raised, such inner calls only set the pending flag, which the guard below clears, so one pass
  // does not start another.
  ++FUpdateCount;
  // The clean-up sits in a destructor so that an exception from the layout cannot leave the dock
  // locked. FCommit is cleared as well, which makes it hold for one layout pass.
  struct TDone {
    TTBDock* D;
    ~TDone() {
      --D->FUpdateCount;
      D->FLayoutPending = false;
      D->FCommit = false;
    }
  } Done{this};
  TTBRowLayoutDock L;
  L.Position = FPosition;
  L.Align = Align();
  L.Bounds = BoundsRect();
  L.BorderWidth = FBorderWidth;
  L.BorderHeight = FBorderHeight;
  L.FixAlign = FFixAlign;
  L.LimitToOneRow = FLimitToOneRow;
  L.DesignTime = ComponentState().Contains(csDesigning);
  L.Commit = FCommit;
  auto Docks = AsLayout(FDockList);
  auto Visible = AsLayout(FVisibleList);
  const TTBRowLayoutResult R = ArrangeDockRows(L, Docks, Visible);
  // The layout worked on copies and may have changed their order, so the lists are read back
  // before the dock's own size changes.
  FDockList = AsWindows(Docks);
  FVisibleList = AsWindows(Visible);
  // Setting equal bounds again would only cause needless alignment work in the parent.
  if (R.NewBounds != BoundsRect()) SetBoundsRect(R.NewBounds);
}

// Adding a listed window or removing an unlisted one changes nothing in the member list. The last
// step brings the visible list into line: a window just removed is no longer listed and so drops
// out there too.
void TTBDock::ChangeDockList(bool Insert, TTBCustomDockableWindow* Bar) {
  auto It = std::find(FDockList.begin(), FDockList.end(), Bar);
  if (Insert) {
    if (It == FDockList.end()) {
      FDockList.push_back(Bar);
      Bar->FreeNotification(this);
    }
  } else if (It != FDockList.end()) {
    FDockList.erase(It);
  }
  ChangeVisibleList(Bar, false);
}

// Works out whether the window should be in the visible list and acts only on a difference, so
// repeated calls lay out once and fire one event. ForceRemove takes a window out that would still
// qualify, which SetParent needs while the old parent is still in place.
void TTBDock::ChangeVisibleList(TTBCustomDockableWindow* Bar, bool ForceRemove) {
  const bool Listed = std::find(FDockList.begin(), FDockList.end(), Bar) != FDockList.end();
  const bool Belongs =
      !ForceRemove && Listed && Bar->Parent() == this && (Bar->Visible() || ComponentState().Contains(csDesigning));
  auto It = std::find(FVisibleList.begin(), FVisibleList.end(), Bar);
  const bool Was = It != FVisibleList.end();
  if (Belongs == Was) return;
  if (Belongs) FVisibleList.push_back(Bar);
  else FVisibleList.erase(It);
  // Layout is asked for before the event, but under BeginUpdate it is only marked as pending, so a
  // handler cannot count on the windows being in their final places.
  ArrangeWindows();
  if (OnInsertRemoveBar) OnInsertRemoveBar(this, Belongs, Bar);
}

// Turns the places found by the layout into the requested ones for the next layout. Hidden and
// floating members are not in the visible list and keep the row and position they asked for.
void TTBDock::CommitPositions() {
  for (auto* W : FVisibleList) {
    W->DockRow = W->ComputedRow;
    W->DockPos = W->ComputedPos;
  }
}

int TTBDock::HighestRow(bool Computed) const { return DockHighestRow(AsLayout(FDockList), Computed); }

// Gives the largest thickness among the windows shown in the row: width in a vertical dock, height
// in a horizontal one. An empty or negative row gives 0. FullSize comes from the last shown window
// of the row in list order.
int TTBDock::RowThickness(int Row, bool& FullSize) const {
  FullSize = false;
  if (Row < 0) return 0;
  const bool Vertical = IsVerticalDockPosition(FPosition);
  int Result = 0;
  for (auto* W : FDockList) {
    if (W->ComputedRow != Row || !W->IsVisibleChild()) continue;
    Result = std::max(Result, Vertical ? W->Width() : W->Height());
    FullSize = W->FullSize;
  }
  return Result;
}

int TTBDock::RowCrossSizeOfOthers(int Row, TTBCustomDockableWindow* Bar) const {
  int Result = 0;
  // Uses CrossSize rather than the present bounds, and leaves out the given window so that its own
  // size does not count in the comparison.
  for (auto* W : FDockList)
    if (W != Bar && W->ComputedRow == Row && W->IsVisibleChild()) Result = std::max(Result, W->CrossSize);
  return Result;
}

// Finds the row under a distance from the dock's first edge. With rows of 26, 0 and 26 pixels,
// offset 30 passes row 0, skips the empty row 1 and gives row 2, since 52 is more than 30. Offset
// 60 is beyond all of them and gives 3, a new row after the last.
int TTBDock::RowAtOffset(int Offset) const {
  const int Highest = HighestRow(true);
  int Total = 0;
  bool Full = false;
  for (int J = 0; J <= Highest; ++J) {
    const int T = RowThickness(J, Full);
    if (T == 0) continue;
    Total += T;
    if (Total > Offset) return J;
  }
  return Highest + 1;
}

bool TTBDock::HasVisibleWindows() const {
  // Members that float away from this dock stay in the list but fail IsVisibleChild, so a dock
  // with only such members counts as empty.
  return std::any_of(FDockList.begin(), FDockList.end(),
                     [](TTBCustomDockableWindow* W) { return W->IsVisibleChild(); });
}

void TTBDock::Loaded() {
  // The base call comes first because it ends the loading state; until then ArrangeWindows would
  // merely note the request.
  TCustomControl::Loaded();
  ArrangeWindows();
}

void TTBDock::AlignControls(TControl* AControl, TRect R) {
  TCustomControl::AlignControls(AControl, R);
  ArrangeWindows();
}

void TTBDock::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FBackground) {
    FBackground = nullptr;
    InvalidateBackgrounds();
  }
  auto* W = dynamic_cast<TTBCustomDockableWindow*>(AComponent);
  if (!W) return;
  // The window is dropped from both lists without a layout or an insert/remove event, since it is
  // on its way out and must not be asked for its size.
  FDockList.erase(std::remove(FDockList.begin(), FDockList.end(), W), FDockList.end());
  FVisibleList.erase(std::remove(FVisibleList.begin(), FVisibleList.end(), W), FVisibleList.end());
}

// A dock without a handler accepts the window; a handler refuses it by setting Accept to false.
bool TTBDock::AcceptsDrop(TTBCustomDockableWindow* Bar) {
  bool Accept = true;
  if (OnRequestDock) OnRequestDock(this, Bar, Accept);
  return Accept;
}

// Offers the message to the members that are floating, visible and enabled, in list order, and
// stops at the first nonzero answer. A result of 0 means nobody took it, and WndProc goes on with
// its normal handling.
LRESULT TTBDock::RelayToFloatingWindows(TMessage& M) {
  // A copy: a window may leave the list while it handles the key.
  for (auto* W : std::vector<TTBCustomDockableWindow*>(FDockList)) {
    // An earlier window's handler may have removed this one, so its pointer is looked up in the
    // live list before it is used.
    if (std::find(FDockList.begin(), FDockList.end(), W) == FDockList.end()) continue;
    if (!W->Floating() || !W->Visible() || !W->Enabled()) continue;
    // System menu commands go only to windows that declare menu events. The constructor of the
    // dockable base class does not set that style, so a derived class has to add it.
    if (M.Msg == WM_SYSCOMMAND && !W->ControlStyle().Contains(csMenuEvents)) continue;
    if (const LRESULT R = W->Perform(M.Msg, M.WParam, M.LParam)) return R;
  }
  return 0;
}

void TTBDock::WndProc(TMessage& Message) {
  // The low four bits of a system command are the system's own; only the rest
  // names the command.
  const bool KeyMenu = Message.Msg == WM_SYSCOMMAND && (Message.WParam & 0xFFF0) == SC_KEYMENU;
  if (KeyMenu || Message.Msg == CM_DIALOGKEY || Message.Msg == CM_DIALOGCHAR) {
    Message.Result = RelayToFloatingWindows(Message);
    // Floating toolbars of the form answer its shortcuts and the Alt key.
    if (Message.Result != 0) return;
  }
  TCustomControl::WndProc(Message);
}

void TTBDock::Paint() {
  TCanvas* C = Canvas();
  if (HasBackground()) {
    // Drawn in the parent's client coordinates, so that several docks and
    // their windows show one continuous picture.
    PaintBackground(C, BackgroundRect());
  } else {
    C->Brush()->SetColor(Color());
    C->FillRect(Rect(0, 0, Width(), Height()));
  }
  // An empty dock shows no lines at run time; in the designer they are drawn regardless.
  if (FBoundLines == TTBDockBoundLines() || !(HasVisibleWindows() || ComponentState().Contains(csDesigning))) return;
  // Shadow on the top and left lines, highlight on the bottom and right.
  TRect R = Rect(0, 0, Width(), Height());
  C->Brush()->SetColor(clBtnShadow);
  // The rectangle shrinks after each line so that no two lines cover the same pixels. For a 100x30
  // dock with all four, top is (0,0,100,1), left (0,1,1,30), bottom (1,29,100,30) and right
  // (99,1,100,29).
  if (FBoundLines.Contains(blTop)) {
    C->FillRect(Rect(R.Left, R.Top, R.Right, R.Top + 1));
    ++R.Top;
  }
  if (FBoundLines.Contains(blLeft)) {
    C->FillRect(Rect(R.Left, R.Top, R.Left + 1, R.Bottom));
    ++R.Left;
  }
  C->Brush()->SetColor(clBtnHighlight);
  if (FBoundLines.Contains(blBottom)) {
    C->FillRect(Rect(R.Left, R.Bottom - 1, R.Right, R.Bottom));
    --R.Bottom;
  }
  if (FBoundLines.Contains(blRight)) C->FillRect(Rect(R.Right - 1, R.Top, R.Right, R.Bottom));
}

void TTBDock::PaintWindow() {
  TCustomControl::PaintWindow();
  if (!ComponentState().Contains(csDesigning)) return;
  // The designer sees where an empty dock is.
  TCanvas* C = Canvas();
  C->Pen()->SetColor(clBtnShadow);
  C->Pen()->SetStyle(psDot);
  // A clear brush leaves the painted dock visible inside the dotted outline. Pen and brush go back
  // to solid afterwards, because later drawing uses the same canvas.
  C->Brush()->SetStyle(bsClear);
  C->Rectangle(ClientRect());
  C->Pen()->SetStyle(psSolid);
  C->Brush()->SetStyle(bsSolid);
}

// ---- TTBCustomDockableWindow

int DragHandleSizeFor(bool CloseButtonWhenDocked, TTBDragHandleStyle Style) {
  // The handle's width in pixels across the bar: room for the 8x8 close glyph
  // and its frame, or one or two 3-pixel grip bars with their gaps.
  if (CloseButtonWhenDocked) return 14;
  // The style counts only when there is no docked close button; with the button the handle is 14
  // pixels wide even for dhNone.
  switch (Style) {
    case dhDouble: return 9;
    case dhNone: return 0;
    default: return 6;
  }
}

namespace {

// Where the first grip bar starts inside the handle, so that the bars sit
// centred in it (next to the close button when there is one).
int GripOffsetFor(bool CloseButtonWhenDocked, TTBDragHandleStyle Style) {
  // The offsets are counted from the inside of the 2-pixel frame. A single grip without a button
  // starts at 1, so DrawDockedNCArea draws it from pixel 3 of the window.
  switch (Style) {
    case dhDouble: return CloseButtonWhenDocked ? 3 : 2;
    case dhNone: return 0;
    default: return CloseButtonWhenDocked ? 5 : 1;
  }
}

// Rows of the docked close glyph, most significant bit leftmost.
constexpr uint8_t kDockedCloseGlyph[8] = {0x00, 0xCC, 0x78, 0x30, 0x78, 0xCC, 0x00, 0x00};

}  // namespace

TCustomForm* HostFormOf(const TControl* Control) {
  TCustomForm* Form = nullptr;
  // The walk does not stop at the first form, so a control on a form embedded in another one gets
  // the outer form. A null control gives a null result.
  for (const TControl* C = Control; C; C = C->Parent())
    if (auto* F = dynamic_cast<TCustomForm*>(const_cast<TControl*>(C))) Form = F;
  // The outermost form counts; a floating bar's own window stands for the
  // form it floats over.
  if (auto* FP = dynamic_cast<TTBFloatingWindowParent*>(Form)) return FP->ParentForm();
  return Form;
}

TCustomForm* HostFormOfOrError(const TControl* Control) {
  TCustomForm* F = HostFormOf(Control);
  if (!F) throw EInvalidOperation(Format(kTBNoParentWindow, {Control->Name()}));
  return F;
}

TTBCustomDockableWindow::TTBCustomDockableWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csAcceptsControls, csClickEvents, csDoubleClicks, csSetCaption};
  SetColor(clBtnFace);
  // The designer does not need the activation and position hooks, so they are registered at run
  // time only; the destructor unregisters without asking.
  if (!ComponentState().Contains(csDesigning))
    RegisterHookHandler(this, DockableHookHandler, {hcActivate, hcActivateApp, hcWindowPosChanged, hcDestroyWindow});
}

TTBCustomDockableWindow::~TTBCustomDockableWindow() {
  // Marks the window as being destroyed before it leaves its docks, so that code reached from here
  // can tell by csDestroying and skip its events.
  Destroying();
  UnregisterHookHandler(this, DockableHookHandler);
  if (FCurrentDock) FCurrentDock->ChangeDockList(false, this);
  // A window that floats or lies on a form may still be listed in its last dock, which must not
  // keep a pointer to it.
  if (FLastDock && FLastDock != FCurrentDock) FLastDock->ChangeDockList(false, this);
  // With the flag cleared first, UpdateFloatingList takes the window off the floating list instead
  // of adding it again.
  FFloating = false;
  UpdateFloatingList();
  if (TTBFloatingWindowParent* FP = FFloatParent) {
    // The field is cleared before the frame is deleted, so nothing that runs during the deletion
    // finds the frame through this window.
    FFloatParent = nullptr;
    // Out of the floating window first: it must not free us as its child.
    if (Parent() == FP) TCustomControl::SetParent(nullptr);
    FP->SetDockableWindow(nullptr);
    delete FP;
  }
}

// A null dock means lying directly on the host form, and throws when no such form exists. During
// loading the call is ignored, because streaming sets the parent itself.
void TTBCustomDockableWindow::SetCurrentDock(TTBDock* Dock) {
  if (ComponentState().Contains(csLoading)) return;
  SetParent(Dock ? static_cast<TWinControl*>(Dock) : HostFormOfOrError(this));
}

void TTBCustomDockableWindow::DockInto(TComponent* Dock) {
  // Null or a component that is not a dock is ignored without an error.
  if (auto* D = dynamic_cast<TTBDock*>(Dock)) SetParent(D);
}

TComponent* TTBCustomDockableWindow::CurrentDockComponent() const { return FCurrentDock; }
TComponent* TTBCustomDockableWindow::LastDockComponent() const { return FLastDock; }
void TTBCustomDockableWindow::SetLastDockComponent(TComponent* Dock) { SetLastDock(dynamic_cast<TTBDock*>(Dock)); }

// The one place where a window changes between dock, form and floating frame. It asks the
// handlers, locks both docks, leaves the old dock's lists, changes the parent, joins the new dock
// and reports the change. The guards then release the locks in reverse order, and that is when
// layout really happens.
void TTBCustomDockableWindow::SetParent(TWinControl* AParent) {
  auto* NewDock = dynamic_cast<TTBDock*>(AParent);
  const bool FloatTo = dynamic_cast<TTBFloatingWindowParent*>(AParent) != nullptr;
  // With the parent unchanged there is nothing to move; flags and floating list are only brought
  // into line with it, and no events fire.
  if (AParent == Parent()) {
    FCurrentDock = NewDock;
    FDocked = NewDock != nullptr;
    FFloating = FloatTo;
    UpdateFloatingList();
    ChildOriginChanged();
    return;
  }
  auto* OldDock = dynamic_cast<TTBDock*>(Parent());
  auto* OldFloat = dynamic_cast<TTBFloatingWindowParent*>(Parent());
  const bool Destroying = ComponentState().Contains(csDestroying);
  // These events run before any state changes, so a handler still sees the old parent. They are
  // skipped when the window is being destroyed or taken out of all parents.
  if (!Destroying && AParent) {
    if (OnDockChanging) OnDockChanging(this, FloatTo, NewDock);
    if (OnRecreating) OnRecreating(this);
  }
  // While this count is above zero, ShouldBeVisible reports the window as changing parent. The
  // next count keeps SetBounds from firing OnMove for the steps in between.
  ++FHidingCount;
  ++FDisableMoveNotify;
  // Both docks lay out once, after the move.
  if (OldDock) OldDock->BeginUpdate();
  if (NewDock) NewDock->BeginUpdate();
  ++FBoundsLock;
  // Declared before the update guard below and so destroyed after it: the window arranges itself
  // while both docks are still locked, and each dock then lays out once. Visibility is settled
  // last, when the counts are back down.
  struct TEnd {
    TTBCustomDockableWindow* W;
    TTBDock *N, *O;
    ~TEnd() {
      --W->FBoundsLock;
      if (N) N->EndUpdate();
      if (O) O->EndUpdate();
      --W->FHidingCount;
      --W->FDisableMoveNotify;
      W->UpdateVisibility();
    }
  } End{this, NewDock, OldDock};
  if (AParent) NotifyDockChangingHidden(FloatTo, NewDock);
  BeginUpdate();
  struct TEndUpdate {
    TTBCustomDockableWindow* W;
    ~TEndUpdate() { W->EndUpdate(); }
  } EndUp{this};
  // The shrunk length belonged to the row the window is leaving and must not limit its size in the
  // new place.
  ShrunkLength = 0;
  if (OldDock) {
    // A bar that remembers its last dock stays in that dock's list while it
    // floats, so it returns to its row and place.
    if (!(FUseLastDock && FLastDock == OldDock)) OldDock->ChangeDockList(false, this);
    // Forced, because the parent is still the old dock and the ordinary test would find that the
    // window belongs there. If ChangeDockList has already taken it out, this does nothing.
    OldDock->ChangeVisibleList(this, true);
  }
  // The window stays the same object and keeps its window; only its parent
  // changes.
  try {
    // The flags change before the base call, so that ClientRect and other code reading them during
    // the move already see the new state.
    FCurrentDock = NewDock;
    FDocked = NewDock != nullptr;
    FFloating = FloatTo;
    TCustomControl::SetParent(AParent);
    ChildOriginChanged();  // docked or not, the frame around the children differs
  } catch (...) {
    // After a failure the flags are worked out again from the parent the window really has, and
    // the exception goes on to the caller.
    FCurrentDock = dynamic_cast<TTBDock*>(Parent());
    FDocked = FCurrentDock != nullptr;
    FFloating = dynamic_cast<TTBFloatingWindowParent*>(Parent()) != nullptr;
    throw;
  }
  // No row until the new layout gives one. Row measurements match rows from 0 upward, so the
  // window is not counted with a row number from its old dock.
  ComputedRow = -1;
  // The floating window dies with the move out of it, except while a smooth
  // drag may bring the bar straight back.
  if (OldFloat && !FSmoothDragging && OldFloat == FFloatParent) {
    // Cleared and unlinked before the deletion, since the closing UpdateVisibility looks at
    // FFloatParent and must not find a deleted frame.
    FFloatParent = nullptr;
    OldFloat->SetDockableWindow(nullptr);
    delete OldFloat;
  }
  if (NewDock) {
    NewDock->FreeNotification(this);
    // With UseLastDock on, SetLastDock below does the listing, and it returns early when the dock
    // is already the last one because the window is still listed there. The direct call covers
    // windows that do not remember a dock, and smooth drags.
    if (!FUseLastDock || FSmoothDragging) NewDock->ChangeDockList(true, this);
    if (FUseLastDock) {
      SetLastDock(NewDock);
      NewDock->ChangeVisibleList(this, false);
    }
  }
  UpdateFloatingList();
  RecalcFrame();
  // The update lock is still held, so this only marks the arrangement as pending; the update guard
  // carries it out on leaving. The handlers called below therefore run before the new layout.
  Arrange();
  // This call holds one level of the move lock itself. A higher count means an outer operation
  // also wants silence, and the event is left out.
  if (AParent && !ComponentState().Contains(csLoading) && FDisableMoveNotify <= 1 && OnMove) OnMove(this);
  if (!Destroying && AParent) {
    if (OnRecreated) OnRecreated(this);
    if (OnDockChanged) OnDockChanged(this);
  }
}

void TTBCustomDockableWindow::UpdateFloatingList() {
  extern void TBFloatingListChange(TTBCustomDockableWindow * W, bool Add);
  // The window is on the floating list only while it really sits in its own frame; in every other
  // state the call removes it.
  TBFloatingListChange(this, FFloating && FFloatParent && Parent() == FFloatParent);
  if (FFloating && FFloatParent) {
    const TRect R = FFloatParent->BoundsRect();
    // The frame takes the remembered position and keeps its size.
    FFloatParent->SetBounds(FFloatingPosition.X, FFloatingPosition.Y, R.Width(), R.Height());
  }
}

void TTBCustomDockableWindow::NotifyDockChangingHidden(bool Floating, TTBDock* DockingTo) {
  if (!ComponentState().Contains(csDestroying) && OnDockChangingHidden) OnDockChangingHidden(this, Floating, DockingTo);
}

void TTBCustomDockableWindow::SetLastDock(TTBDock* Dock) {
  // While the window is docked and remembers docks, the current one wins over the argument, so
  // passing null does not clear the last dock then.
  if (FUseLastDock && FCurrentDock) Dock = FCurrentDock;
  if (FLastDock == Dock) return;
  TTBDock* Old = FLastDock;
  FLastDock = Dock;
  if (Old) {
    // The old dock may also be the default dock, whose pointer still relies on the notice of its
    // destruction, so that link is kept.
    if (Old != FDefaultDock) Old->RemoveFreeNotification(this);
    // A window still sitting in the old dock stays a member of it, whatever dock it remembers.
    if (Old != Parent()) Old->ChangeDockList(false, this);
  }
  if (Dock) {
    // Naming a last dock also turns UseLastDock on, as the value would otherwise have no effect.
    FUseLastDock = true;
    Dock->FreeNotification(this);
    Dock->ChangeDockList(true, this);
  }
}

void TTBCustomDockableWindow::SetDefaultDock(TTBDock* Dock) {
  if (FDefaultDock == Dock) return;
  FDefaultDock = Dock;
  // The notice lets Notification clear the pointer when the dock is destroyed.
  if (Dock) Dock->FreeNotification(this);
}

// Switching off forgets the last dock and leaves its list, unless the window is docked there.
// Switching on while docked takes the current dock as the last one.
void TTBCustomDockableWindow::SetUseLastDock(bool V) {
  if (FUseLastDock == V) return;
  FUseLastDock = V;
  if (!V) {
    TTBDock* Old = FLastDock;
    FLastDock = nullptr;
    if (Old && Old != FCurrentDock) Old->ChangeDockList(false, this);
  } else if (FCurrentDock) {
    SetLastDock(FCurrentDock);
  }
}

void TTBCustomDockableWindow::RunDockLayout() {
  // Without a current dock there is nothing to lay out. The setters below have by then stored
  // their value, and it applies the next time the window is docked.
  if (FCurrentDock) FCurrentDock->ArrangeWindows();
}

void TTBCustomDockableWindow::SetDockRow(int V) {
  if (DockRow == V) return;
  DockRow = V;
  RunDockLayout();
}

void TTBCustomDockableWindow::SetDockPos(int V) {
  if (DockPos == V) return;
  DockPos = V;
  RunDockLayout();
}

void TTBCustomDockableWindow::SetFullSize(bool V) {
  if (FullSize == V) return;
  FullSize = V;
  RunDockLayout();
}

void TTBCustomDockableWindow::SetStretch(bool V) {
  if (Stretch == V) return;
  Stretch = V;
  RunDockLayout();
}

void TTBCustomDockableWindow::SetAutoResize(bool V) {
  if (FAutoResize == V) return;
  FAutoResize = V;
  if (V) Arrange();
}

void TTBCustomDockableWindow::RecalcFrame() {
  // The frame and handle are part of the docked size, so a change to them can move the
  // neighbouring windows too.
  if (FDocked) RunDockLayout();
  Invalidate();
}

void TTBCustomDockableWindow::SetBorderStyle(TBorderStyle V) {
  if (FBorderStyle == V) return;
  FBorderStyle = V;
  if (FDocked) RecalcFrame();
}

void TTBCustomDockableWindow::SetCloseButton(bool V) {
  if (FCloseButton == V) return;
  FCloseButton = V;
  // This button sits on the floating caption; the one on the docked handle follows
  // CloseButtonWhenDocked.
  if (FFloating && FFloatParent) FFloatParent->RedrawNCArea(kTBFloatCaption | kTBFloatCloseButton);
}

void TTBCustomDockableWindow::SetCloseButtonWhenDocked(bool V) {
  if (FCloseButtonWhenDocked == V) return;
  FCloseButtonWhenDocked = V;
  if (FDocked) RecalcFrame();
}

void TTBCustomDockableWindow::SetDragHandleStyle(TTBDragHandleStyle V) {
  if (FDragHandleStyle == V) return;
  FDragHandleStyle = V;
  if (FDocked) RecalcFrame();
}

void TTBCustomDockableWindow::SetFloatingMode(TTBFloatingMode V) {
  if (FFloatingMode == V) return;
  FFloatingMode = V;
  // The frame is tied to the host form in fmOnTopOfParentForm mode alone; otherwise it gets no
  // owner window. Visibility is checked again since the mode is part of that rule.
  if (FFloatParent)
    MakeFloatingToolWindow(FFloatParent, V == fmOnTopOfParentForm ? FFloatParent->ParentForm() : nullptr);
  UpdateVisibility();
}

void TTBCustomDockableWindow::SetResizable(bool V) {
  if (FResizable == V) return;
  FResizable = V;
  // The frame width changes with it.
  if (FFloating) Arrange();
}

void TTBCustomDockableWindow::SetShowCaption(bool V) {
  if (FShowCaption == V) return;
  FShowCaption = V;
  // The caption height is part of the frame offsets, so the arrangement has to fit the frame again
  // around the same content.
  if (FFloating) Arrange();
}

void TTBCustomDockableWindow::BeginUpdate() { ++FUpdateCount; }

void TTBCustomDockableWindow::EndUpdate() {
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0 && FArrangePending) Arrange();
}

// The base class ignores the requested state and keeps its present size; a window that wraps its
// content overrides this.
TPoint TTBCustomDockableWindow::SizeForState(bool, TTBDockKind, bool, TTBDock*) { return BaseSize(); }

TPoint TTBCustomDockableWindow::BaseSize() { return {Width(), Height()}; }

void TTBCustomDockableWindow::Arrange() {
  // Without a parent the size cannot be settled, so the request waits like one made under an
  // update lock or during loading.
  if (FUpdateCount > 0 || ComponentState().Contains(csLoading) || !Parent()) {
    FArrangePending = true;
    return;
  }
  FArrangePending = false;
  // Docked, the dock's layout asks the window for its size itself.
  if (FDocked) {
    RunDockLayout();
    return;
  }
  // The size is asked for even when CanAutoSize refuses to apply it, so whatever an override does
  // while computing it happens in both cases.
  const TPoint Size = SizeForState(true, DockKindOf(FCurrentDock, FFloating), FFloating, FCurrentDock);
  if (CanAutoSize()) ApplySize(Size);
}

void TTBCustomDockableWindow::ApplySize(TPoint Size) {
  if (FDocked) {
    RunDockLayout();
    return;
  }
  TPoint S = Size;
  const TPoint NC = DockedNCSize();
  S.X += NC.X;
  S.Y += NC.Y;
  // A window lying on a form keeps the extent its anchors control: anchored both left and right it
  // keeps its width, anchored both top and bottom its height.
  if (!FFloating) {
    if (Anchors().Contains(akLeft) && Anchors().Contains(akRight)) S.X = Width();
    if (Anchors().Contains(akTop) && Anchors().Contains(akBottom)) S.Y = Height();
  }
  // The lock tells SetBounds that this size comes from the window's own arrangement, so
  // SizeChanged is not called back for it.
  ++FBoundsLock;
  SetBounds(Left(), Top(), S.X, S.Y);
  --FBoundsLock;
}

// While floating, the requested size is that of the content: the frame is resized around it and
// the window itself stays at the frame's inner corner. If borders are 4 and the caption 16, a size
// of 200x50 makes a frame of 208x74 with the window at (4, 20). The caller's left and top are
// ignored then.
void TTBCustomDockableWindow::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (FFloating && FFloatParent && Parent() == FFloatParent && !ComponentState().Contains(csDesigning)) {
    // The floating window's client area is exactly the window.
    TPoint TL, BR;
    FloatingNCOffsets(TL, BR);
    const TRect R = FFloatParent->BoundsRect();
    FFloatParent->SetBounds(R.Left, R.Top, AWidth + TL.X + BR.X, AHeight + TL.Y + BR.Y);
    ALeft = TL.X;
    ATop = TL.Y;
  }
  const bool SizeChanging = AWidth != Width() || AHeight != Height();
  const bool Moving = ALeft != Left() || ATop != Top();
  // Called before the base class stores the new size, so Width() and Height() still give the old
  // one. Changes made under the bounds lock skip it.
  if (FBoundsLock == 0 && SizeChanging) SizeChanged(AWidth, AHeight);
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (Moving) NotifyMoved();
}

void TTBCustomDockableWindow::NotifyMoved() {
  // Wherever its window went (the placement rule, the window manager), the
  // floating place is where it is now: what the next save writes.
  if (FFloating && FFloatParent && Parent() == FFloatParent) FFloatingPosition = FFloatParent->BoundsRect().TopLeft();
  if (FDisableMoveNotify > 0 || ComponentState().Contains(csLoading)) return;
  // The picture lines up anew, shown at once: a window moved by a drag moves
  // while the drag holds the message loop.
  if (FDocked && FCurrentDock && FCurrentDock->HasBackground()) {
    if (Visible()) Repaint();
    else Invalidate();
  }
  if (OnMove) OnMove(this);
}

TRect TTBCustomDockableWindow::ClientRect() const {
  if (!FDocked || !FCurrentDock) return Rect(0, 0, Width(), Height());
  // A docked bar has a 2-pixel raised frame on every side.
  TRect R = Rect(2, 2, std::max(2, Width() - 2), std::max(2, Height() - 2));
  if (FCurrentDock->AllowDrag()) {
    if (IsVerticalDockPosition(FCurrentDock->Position())) R.Top = std::min(R.Bottom, R.Top + DragHandleSize());
    else R.Left = std::min(R.Right, R.Left + DragHandleSize());
  }
  return R;
}

TPoint TTBCustomDockableWindow::FloatingBorderSize() const {
  const int B = FResizable ? kTBFloatingSizingBorder : kTBFloatingFixedBorder;
  return {B, B};
}

// The caption counts on the top side only; the other three sides are plain border.
void TTBCustomDockableWindow::FloatingNCOffsets(TPoint& TopLeft, TPoint& BottomRight) const {
  const TPoint B = FloatingBorderSize();
  TopLeft = {B.X, B.Y + (FShowCaption ? kTBFloatingCaptionHeight : 0)};
  BottomRight = B;
}

// Makes a floating frame when there is none for the present host form, then moves the window into
// it. Without a host form it throws before changing anything. Passing false puts the window back
// on the host form, and in the designer it is put there as well instead of floating.
void TTBCustomDockableWindow::MakeFloating(bool Float) {
  if (Float == FFloating) return;
  TCustomForm* Host = HostFormOfOrError(this);
  if (!Float || ComponentState().Contains(csDesigning)) {
    SetParent(Host);
    return;
  }
  // A frame kept from earlier is used again if it belongs to the same host form; SetParent keeps
  // one alive during a smooth drag.
  if (!FFloatParent || FFloatParent->ParentForm() != Host) {
    TComponent* Made =
        FloatingParentClass()->CreateComponent ? FloatingParentClass()->CreateComponent(nullptr) : nullptr;
    auto* FP = dynamic_cast<TTBFloatingWindowParent*>(Made);
    // If the class makes nothing, or something that is not a floating frame, the standard frame
    // takes its place.
    if (!FP) {
      delete Made;
      FP = new TTBFloatingWindowParent(nullptr);
    }
    try {
      FP->SetParentForm(Host);
      FP->SetDockableWindow(this);
      FP->SetCaption(Caption());
      TPoint TL, BR;
      FloatingNCOffsets(TL, BR);
      // Read while the window is still in its old place, so the docked frame and handle are left
      // out and the new frame fits the content alone.
      const TRect C = ClientRect();
      FP->SetBounds(FFloatingPosition.X, FFloatingPosition.Y, C.Width() + TL.X + BR.X, C.Height() + TL.Y + BR.Y);
      MakeFloatingToolWindow(FP, FFloatingMode == fmOnTopOfParentForm ? Host : nullptr);
      FP->SetShowHint(true);
      FP->SetVisible(true);
    } catch (...) {
      // FFloatParent is not assigned yet, so a failure frees the new frame and leaves the window
      // where it was.
      delete FP;
      throw;
    }
    // The earlier frame is freed only if the window is not inside it; otherwise SetParent below
    // still needs it as the old parent and deletes it there.
    if (FFloatParent && Parent() != FFloatParent) delete FFloatParent;
    FFloatParent = FP;
  }
  Host->FreeNotification(this);
  SetParent(FFloatParent);
  // The arrange of the change of parent gave the window its floating size.
  TPoint TL, BR;
  FloatingNCOffsets(TL, BR);
  // Goes through SetBounds once more to fit the frame around the size that the arrangement has
  // just given.
  SetBounds(TL.X, TL.Y, Width(), Height());
}

// The position is stored even when the window is not floating, and the next MakeFloating uses it.
void TTBCustomDockableWindow::SetFloatingPosition(TPoint P) {
  FFloatingPosition = P;
  if (FFloating && FFloatParent) {
    const TRect R = FFloatParent->BoundsRect();
    FFloatParent->SetBounds(P.X, P.Y, R.Width(), R.Height());
  }
}

void TTBCustomDockableWindow::MoveOnScreen(bool OnlyIfFullyOffscreen) {
  if (!FFloating || !FFloatParent) return;
  TRect R = FFloatParent->BoundsRect();
  const TRect Work = MonitorRectForRect(R, true);
  TRect Dummy;
  // In this mode a window that is partly in view stays where it is.
  if (OnlyIfFullyOffscreen && IntersectRect(Dummy, R, Work)) return;
  // The top-left corner wins when the window is larger than the area.
  if (R.Right > Work.Right) OffsetRect(R, Work.Right - R.Right, 0);
  if (R.Bottom > Work.Bottom) OffsetRect(R, 0, Work.Bottom - R.Bottom);
  if (R.Left < Work.Left) OffsetRect(R, Work.Left - R.Left, 0);
  if (R.Top < Work.Top) OffsetRect(R, 0, Work.Top - R.Top);
  FFloatingPosition = R.TopLeft();
  FFloatParent->SetBounds(R.Left, R.Top, R.Width(), R.Height());
}

void TTBCustomDockableWindow::PlaceRestored() {
  if (!FFloating || !FFloatParent) return;
  // The rule every window follows: its whole frame on one monitor.
  FFloatParent->Place(psRestored);
  // The frame may have been moved by the placement, so the remembered position is taken from where
  // it ended up.
  FFloatingPosition = FFloatParent->BoundsRect().TopLeft();
}

void TTBCustomDockableWindow::ToggleDocked() {
  if (!FDocked) {
    // The last dock wins over the default one, as the window has a row and place there. With
    // neither, the call does nothing.
    if (FLastDock) {
      SetParent(FLastDock);
    } else if (FDefaultDock) {
      // The fields are set directly instead of through the setters, so no layout runs before the
      // change of parent.
      DockRow = 0;
      // A negative position sorts ahead of every placed bar: the bar goes to the
      // front of the first row.
      DockPos = -8;
      SetParent(FDefaultDock);
    }
  } else if (FDockMode == dmCanFloat) {
    MakeFloating(true);
    // Brought into view only if the remembered position now lies wholly outside the work area, for
    // example after a change of monitors.
    MoveOnScreen(true);
  }
}

void TTBCustomDockableWindow::Close() {
  // Closing goes ahead unless the handler sets CanClose to false. The window is only hidden, not
  // freed, and OnClose runs when it is already out of sight.
  bool CanClose = true;
  if (OnCloseQuery) OnCloseQuery(this, CanClose);
  if (!CanClose) return;
  Hide();
  if (OnClose) OnClose(this);
}

bool TTBCustomDockableWindow::CanDrag() const {
  return (FDocked && FCurrentDock && FCurrentDock->AllowDrag()) || FFloating;
}

// Gathers the facts about the window and its host, and leaves the decision to
// DockableShouldBeVisible. The host details are filled in only while floating.
bool TTBCustomDockableWindow::ShouldBeVisible() const {
  TTBVisibilityState S;
  S.Showing = Visible();
  S.Reparenting = FHidingCount > 0;
  S.DesignTime = ComponentState().Contains(csDesigning);
  S.Floating = FFloating;
  S.Mode = FFloatingMode;
  S.HideWhenInactive = FHideWhenInactive;
  if (FFloating) {
    TCustomForm* Host = FFloatParent ? FFloatParent->ParentForm() : nullptr;
    S.HostExists = Host != nullptr;
    S.HostHasHandle = Host && Host->HandleAllocated();
    // Shown with every window it sits in, none of them minimised.
    S.HostVisibleNotMinimized = Host && Host->Showing();
    // A host form can be embedded in other forms, so the walk goes on upwards: one minimised form
    // on the way hides the floating window with it.
    for (TWinControl* C = Host; C && S.HostVisibleNotMinimized; C = C->Parent())
      if (auto* F = dynamic_cast<TCustomForm*>(C); F && FormIsMinimized(F)) S.HostVisibleNotMinimized = false;
    S.ApplicationActive = ::ApplicationIsActive();
  }
  return DockableShouldBeVisible(S);
}

void TTBCustomDockableWindow::UpdateVisibility() {
  if (!FFloating || !FFloatParent || Parent() != FFloatParent) return;
  const bool Show = ShouldBeVisible();
  // The frame is touched only when the answer changes, which avoids flicker on repeated activation
  // messages.
  if (Show != FFloatParent->ShouldShow()) FFloatParent->SetShouldShow(Show);
  if (Show) UpdateCaptionState();
}

void TTBCustomDockableWindow::UpdateCaptionState() {
  if (!FFloating || !FFloatParent) return;
  TTBCaptionState S;
  S.PresentInactive = FInactiveCaption;
  TWinControl* Active = ActiveTopLevelControl();
  // Tested before Active is replaced by a host form below, because the question is about the
  // window that is really active.
  S.ActivePopupIsMenu = dynamic_cast<TPopupControl*>(Active) != nullptr;
  S.ApplicationActive = ::ApplicationIsActive();
  S.Mode = FFloatingMode;
  TCustomForm* Owner = FFloatParent->ParentForm();
  S.OwnerIsApplication = Owner == nullptr;
  // If the active window is itself a floating frame, its host form stands in for it. The captions
  // of one form's floating windows thus stay active together when any of them is used.
  if (auto* FP = dynamic_cast<TTBFloatingWindowParent*>(Active)) Active = FP->ParentForm();
  S.ActiveWindowIsOwner = Owner && Active && (Active == Owner || HostFormOf(Active) == Owner);
  const bool Inactive = FloatingCaptionInactive(S);
  // The state is compared first so that the frame is redrawn only when the caption really changes.
  if (Inactive == FInactiveCaption) return;
  FInactiveCaption = Inactive;
  FFloatParent->RedrawNCArea(kTBFloatFrame | kTBFloatCaption | kTBFloatCloseButton);
}

// ---- row layout view

bool TTBCustomDockableWindow::IsVisibleChild() const {
  // Belonging to the dock is not enough: a member that floats has another parent and takes no room
  // in the rows. In the designer hidden windows count as well, so they can be worked on.
  return FCurrentDock && Parent() == FCurrentDock &&
         (Visible() || FCurrentDock->ComponentState().Contains(csDesigning));
}

bool TTBCustomDockableWindow::IsBeingDestroyed() const { return ComponentState().Contains(csDestroying); }

// Gives the room taken by frame and handle in the given dock, which need not be the present one.
// With a 6-pixel handle it is {10, 4} in a horizontal dock and {4, 10} in a vertical one.
TPoint TTBCustomDockableWindow::DockedNCSizeFor(TTBDock* Dock) {
  if (!Dock) return {0, 0};
  // The two 2-pixel frame edges across each direction.
  TPoint P{4, 4};
  if (Dock->AllowDrag()) {
    if (IsVerticalDockPosition(Dock->Position())) P.Y += DragHandleSize();
    else P.X += DragHandleSize();
  }
  return P;
}

TPoint TTBCustomDockableWindow::DockedNCSize() { return FDocked ? DockedNCSizeFor(FCurrentDock) : TPoint{0, 0}; }

int TTBCustomDockableWindow::MinimumLength() {
  int L = 0;
  MinimumRowLength(L);
  return L;
}

// The base class cannot shrink, so both arguments are ignored and the normal docked size is
// returned.
TPoint TTBCustomDockableWindow::SizeForShrunkLength(int, bool) {
  return SizeForState(false, DockKindOf(FCurrentDock, false), false, FCurrentDock);
}

TPoint TTBCustomDockableWindow::PresentClientSize() {
  const TPoint NC = DockedNCSize();
  return {Width() - NC.X, Height() - NC.Y};
}

void TTBCustomDockableWindow::PlaceInDock(const TRect& Bounds, bool Resized) {
  const int Shrunk = ShrunkLength;
  // While the flag is set the window counts as due for arrangement; it is cleared at the end, when
  // the placement has settled the size.
  if (Resized) FArrangePending = true;
  // Under the lock SetBounds does not report the size change, so the explicit SizeChanged call
  // below is the one report for this placement.
  ++FBoundsLock;
  TRect R = Bounds;
  // The bound lines are painted inside the dock's own area.
  if (FCurrentDock) OffsetRect(R, FCurrentDock->ClientOffset().X, FCurrentDock->ClientOffset().Y);
  SetBoundsRect(R);
  --FBoundsLock;
  // Put back in case moving the window changed it; the row layout's value has to outlast its own
  // placement.
  ShrunkLength = Shrunk;
  if (Resized) SizeChanged(Bounds.Width(), Bounds.Height());
  FArrangePending = false;
  ChildOriginChanged();  // the dock's drag handle may have come or gone
}

// Found is only set to true, so the caller has to start with false. Hidden children and those
// IsIgnoredChild names do not count, and a press on them can start a drag.
void TTBCustomDockableWindow::PointOverChild(TPoint P, bool& Found) {
  const TPoint O = ChildOrigin();
  P = Point(P.X - O.X, P.Y - O.Y);
  for (int I = 0; I < ControlCount(); ++I) {
    TControl* C = Controls(I);
    if (C->Visible() && C->BoundsRect().Contains(P) && !IsIgnoredChild(C)) {
      Found = true;
      return;
    }
  }
}

// ---- docked frame

TRect TTBCustomDockableWindow::DockedCloseButtonRect(bool Vertical) {
  // The close button fills the handle less its 3-pixel margin.
  const int S = DragHandleSize() - 3;
  const TRect C = ClientRect();
  // With a 14-pixel handle the button is 11 pixels square. In a vertical dock with a client width
  // of 26 it starts at 26 - 11 + 2 = 17 and ends at 28, the inside of the right frame edge; in a
  // horizontal dock it lies at (3, 2).
  if (Vertical) return Bounds(C.Width() - S + 2, 3, S, S);
  return Bounds(3, 2, S, S);
}

// The client area is tested first, and an undocked window is all client. What remains is frame or
// handle, and it counts as drag area even in a dock that forbids dragging; the mouse handlers ask
// CanDrag themselves.
int TTBCustomDockableWindow::NCHitTest(TPoint P) {
  if (ClientRect().Contains(P) || !FDocked || !FCurrentDock) return HTCLIENT;
  if (FCloseButtonWhenDocked && FCurrentDock->AllowDrag() &&
      DockedCloseButtonRect(IsVerticalDockPosition(FCurrentDock->Position())).Contains(P))
    return kTBHitCloseButton;
  return kTBHitDragArea;
}

// Paints the margin outside ClientRect from the outside in: edge, inner ring or dock picture,
// handle, grips and close button. Coordinates are those of the whole window.
void TTBCustomDockableWindow::DrawDockedNCArea(TCanvas* C) {
  if (!FDocked || !FCurrentDock || !HandleAllocated()) return;
  const bool Vertical = IsVerticalDockPosition(FCurrentDock->Position());
  const bool BgShows = FCurrentDock->HasBackground() && FCurrentDock->BackgroundOnToolbars();
  TRect R = Rect(0, 0, Width(), Height());
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color());
  if (FBorderStyle == bsSingle) {
    TRect E = R;
    DrawEdge(C, E, BDR_RAISEDINNER, BF_RECT);
  } else {
    // Without a border the outer ring is still painted, in the window's own colour, so that no old
    // pixels remain there.
    C->FrameRect(R);
  }
  TRect Inner = R;
  InflateRect(Inner, -1, -1);
  if (!BgShows) C->FrameRect(Inner);
  if (BgShows) {
    // The picture shows in the frame around the client area too.
    const int Saved = C->SaveDC();
    const TRect Client = ClientRect();
    C->ExcludeClipRect(Client.Left, Client.Top, Client.Right, Client.Bottom);
    PaintDockBackground(C, Inner);
    C->RestoreDC(Saved);
  }
  if (!FCurrentDock->AllowDrag()) return;
  const int Handle = DragHandleSize();
  const int Cl = Vertical ? ClientRect().Width() : ClientRect().Height();
  int Start = 2, End = Cl + 2;
  if (!BgShows) {
    C->Brush()->SetColor(Color());
    C->FillRect(Vertical ? Rect(2, 2, End, Handle + 2) : Rect(2, 2, Handle + 2, End));
  }
  if (FDragHandleStyle != dhNone) {
    // The extra 2 steps over the frame edge, since the offset is counted from inside it.
    int E = GripOffsetFor(FCloseButtonWhenDocked, FDragHandleStyle) + 2;
    if (FCloseButtonWhenDocked) {
      // The grip gives way to the close button. With a client extent of 26 and a handle of 14, a
      // vertical dock ends the grip at 16, just before the button at 17; a horizontal dock starts
      // it at 14, past the button's end at 13.
      if (Vertical) End = Cl - Handle + 4;
      else Start = Handle;
    }
    // A single grip is one pixel shorter at both ends; a double grip uses the full length.
    const int G = FDragHandleStyle == dhSingle ? 1 : 0;
    for (int Bar = 0; Bar < (FDragHandleStyle == dhDouble ? 2 : 1); ++Bar) {
      TRect B = Vertical ? Rect(Start + G, E, End - G, E + 3) : Rect(E, Start + G, E + 3, End - G);
      DrawEdge(C, B, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
      if (Vertical) C->SetPixels(End - G - 1, E, clBtnHighlight);
      else C->SetPixels(E, End - G - 1, clBtnHighlight);
      // Each grip bar is 3 pixels thick; a double grip puts the second beside it.
      E += 3;
    }
  }
  if (FCloseButtonWhenDocked) {
    TRect B = DockedCloseButtonRect(Vertical);
    if (FClosePressed) DrawEdge(C, B, BDR_SUNKENOUTER, BF_RECT);
    else if (FCloseHot) DrawEdge(C, B, BDR_RAISEDINNER, BF_RECT);
    // An 11-pixel button leaves 7 pixels inside this margin, so the loops below stop at the
    // smaller of that and the glyph's 8 rows and columns. The mask 0x80 >> X picks the bit for
    // column X from the left.
    InflateRect(B, -2, -2);
    if (FClosePressed) OffsetRect(B, 1, 1);
    for (int Y = 0; Y < 8 && Y < B.Height(); ++Y)
      for (int X = 0; X < 8 && X < B.Width(); ++X)
        if (kDockedCloseGlyph[Y] & (0x80 >> X)) C->SetPixels(B.Left + X, B.Top + Y, clBtnText);
  }
}

// Paints the dock's picture into Area, given in window coordinates; Origin is the point of the
// window where the canvas has its own (0, 0). A false result means that no picture applies and the
// caller paints its own background.
bool TTBCustomDockableWindow::PaintDockBackground(TCanvas* C, const TRect& Area, TPoint Origin) {
  if (!FDocked || !FCurrentDock || !FCurrentDock->HasBackground() || !FCurrentDock->BackgroundOnToolbars())
    return false;
  const int Saved = C->SaveDC();
  C->IntersectClipRect(Area.Left - Origin.X, Area.Top - Origin.Y, Area.Right - Origin.X, Area.Bottom - Origin.Y);
  TRect R = FCurrentDock->BackgroundRect();
  // Moves the picture's rectangle from dock to window coordinates. For a dock at Top 30 and a
  // window at (50, 2) in it, the start goes from (0, -30) to (-50, -32), so the picture runs on
  // unbroken from the dock.
  OffsetRect(R, -Left() - Origin.X, -Top() - Origin.Y);
  FCurrentDock->PaintBackground(C, R);
  C->RestoreDC(Saved);
  return true;
}

void TTBCustomDockableWindow::WndProc(TMessage& Message) {
  // Docked on a dock with a picture: the picture is the window's background.
  if (Message.Msg == WM_ERASEBKGND && PaintDockBackground(Canvas(), ClientRect())) {
    // A nonzero result says the background is already erased; passing the message on would paint
    // the plain colour over the picture.
    Message.Result = 1;
    return;
  }
  TCustomControl::WndProc(Message);
}

void TTBCustomDockableWindow::PaintWindow() {
  TCustomControl::PaintWindow();
  // The frame and handle are margins the window paints itself.
  DrawDockedNCArea(Canvas());
}

bool TrackNCButton(const TRect& ButtonScreenRect, const std::function<void(bool Pressed)>& State,
                   const TLoopHold& Held) {
  bool Inside = true, Released = false, Ended = false;
  // The caller starts this on a press over the button, so the button is shown pressed at once,
  // before any further event arrives.
  State(true);
  TNestedEventLoop Loop;
  const TInputFilter track = [&](const TInputEvent& E) {
    // Events already queued when the loop ended are not the button's.
    if (Ended) return irPass;
    switch (E.Kind) {
      case ikMouseMove:
        // The pressed look follows the mouse: leaving the button lifts it and coming back presses
        // it again, while the loop runs until the release.
        Inside = ButtonScreenRect.Contains(E.ScreenPos);
        State(Inside);
        break;
      case ikMouseUp:
        if (E.Button == mbLeft) {
          // The release position decides, not the last move, as the two can differ.
          Inside = ButtonScreenRect.Contains(E.ScreenPos);
          Released = Ended = true;
          Loop.Quit();
        }
        break;
      case ikMouseDown:
      case ikMouseDblClick:
        // A new press with no release in between means the release was lost. The loop ends with
        // Released still false, so this is not a click.
        if (E.Button == mbLeft) {
          Ended = true;
          Loop.Quit();
        }
        break;
      default: break;
    }
    // Other input is held back too, so nothing else reacts while the button is down.
    return irSwallow;
  };
  // A false result means the held object is gone. State would reach into that object, so it must
  // not be called again.
  if (!Loop.Run(track, Held)) return false;
  State(false);
  return Released && Inside;
}

void TTBCustomDockableWindow::TrackDockedCloseButton() {
  if (!FCurrentDock) return;
  TRect B = DockedCloseButtonRect(IsVerticalDockPosition(FCurrentDock->Position()));
  const TPoint O = ClientToScreen({0, 0});
  // The tracker compares against screen positions, so the button's rectangle is moved there first.
  OffsetRect(B, O.X, O.Y);
  // Freed while the button was held: the release closes nothing.
  const TLoopHold held{this};
  const bool Clicked = TrackNCButton(
      B,
      [this](bool Pressed) {
        // The tracker reports on each mouse move; redrawing only on a change avoids flicker.
        if (Pressed == FClosePressed) return;
        FClosePressed = Pressed;
        Invalidate();
      },
      held);
  // If the window was freed during tracking, the result is false and no member is touched here.
  if (Clicked) Close();
}

void TTBCustomDockableWindow::WMLButtonDown(TMessage& M) {
  const TPoint P = Point(M.XPos(), M.YPos());
  const int Hit = NCHitTest(P);
  if (Hit == kTBHitCloseButton) {
    TrackDockedCloseButton();
    return;
  }
  // Whether the press is on an item is decided before the press is handled:
  // the handler may run a menu and its command, and asking at the press
  // point afterwards would select (highlight) the item the mouse has left.
  const bool MayDrag = Hit == kTBHitDragArea || (Hit == HTCLIENT && CanDrag());
  bool OverChild = false;
  if (MayDrag && Hit == HTCLIENT) PointOverChild(P, OverChild);
  TCustomControl::WMLButtonDown(M);
  if (MayDrag) {
    // CanDrag is asked again because the handler that has just run may have docked the window or
    // changed its dock.
    if (!OverChild && CanDrag()) {
      // The capture taken by the press is let go before the drag starts its own tracking.
      if (MouseCapture()) SetMouseCapture(false);
      const TRect C = ClientRect();
      const TLoopHold held{this};
      // The grab point is measured from the client area, so a press on the handle is negative:
      // pressing at 4 with the client starting at 8 gives -4.
      BeginMoving(P.X - C.Left, P.Y - C.Top);
      // The window may be freed while it is being dragged, so the hold is asked before the window
      // is used. The extra MouseUp then completes the press begun above, at a point outside the
      // window.
      if (held.Kept()) MouseUp(mbLeft, {}, -1, -1);
    }
  }
}

void TTBCustomDockableWindow::WMLButtonDblClk(TMessage& M) {
  const TPoint P = Point(M.XPos(), M.YPos());
  const int Hit = NCHitTest(P);
  // The position and hit code are read before this call, since a double-click handler may move or
  // re-dock the window.
  TCustomControl::WMLButtonDblClk(M);
  bool OverChild = false;
  if (Hit == HTCLIENT) PointOverChild(P, OverChild);
  // A docked window needs a dock that allows dragging; one lying on a form may dock by
  // double-click although it cannot be dragged. Clicks on items or on the close button do not
  // toggle.
  if (Hit != kTBHitCloseButton && !OverChild && (CanDrag() || !FDocked)) ToggleDocked();
}

void TTBCustomDockableWindow::WMRButtonUp(TMessage& M) {
  const TPoint P = Point(M.XPos(), M.YPos());
  // Negative coordinates, as on a monitor left of the main one, survive the packing below: an X of
  // -5 becomes 0xFFFB, which reads as -5 again in a signed 16-bit half.
  if (NCHitTest(P) != HTCLIENT) {
    // A release on the frame asks for the window's context menu.
    const TPoint S = ClientToScreen(P);
    // Screen coordinates packed as two 16-bit halves, as the message carries them.
    Perform(WM_CONTEXTMENU, 0, static_cast<LPARAM>((S.X & 0xFFFF) | ((S.Y & 0xFFFF) << 16)));
    return;
  }
  TCustomControl::WMRButtonUp(M);
}

void TTBCustomDockableWindow::WMMouseMove(TMessage& M) {
  TCustomControl::WMMouseMove(M);
  const TPoint P = Point(M.XPos(), M.YPos());
  const int Hit = NCHitTest(P);
  const bool Hot = Hit == kTBHitCloseButton;
  if (Hot != FCloseHot) {
    FCloseHot = Hot;
    Invalidate();
  }
  // The size-all arrow over the drag handle.
  bool Handle = false;
  if (FDocked && FCurrentDock && FCurrentDock->AllowDrag() && Hit == kTBHitDragArea && FDragHandleStyle != dhNone) {
    // Measured along the row, from the edge where the handle lies. The far frame edges are drag
    // area too, but lie beyond the limit and keep the normal cursor.
    const int D = IsVerticalDockPosition(FCurrentDock->Position()) ? P.Y : P.X;
    // Past the 2-pixel frame edge plus the handle the cursor is over the items.
    Handle = D < DragHandleSize() + 2;
  }
  // The cursor is set only on entering or leaving the handle, so a cursor assigned by someone else
  // is not overwritten on each move.
  if (Handle != FHandleCursorSet) {
    FHandleCursorSet = Handle;
    SetCursor(Handle ? crSizeAll : crDefault);
  }
}

void TTBCustomDockableWindow::CMMouseLeave(TMessage& M) {
  TCustomControl::CMMouseLeave(M);
  // No more mouse moves arrive once the mouse is outside, so the highlight has to be taken back
  // here.
  if (FCloseHot) {
    FCloseHot = false;
    Invalidate();
  }
}

void TTBCustomDockableWindow::CMVisibleChanged(TMessage& M) {
  TCustomControl::CMVisibleChanged(M);
  if (ComponentState().Contains(csDesigning)) return;
  // The dock's list is updated before OnVisibleChanged, so a handler finds the window already
  // added to or removed from its row.
  if (FDocked && FCurrentDock) FCurrentDock->ChangeVisibleList(this, false);
  UpdateVisibility();
  if (OnVisibleChanged) OnVisibleChanged(this);
}

void TTBCustomDockableWindow::CMTextChanged(TMessage& M) {
  TCustomControl::CMTextChanged(M);
  if (FFloatParent) FFloatParent->SetCaption(Caption());
}

// The floating frame is a helper made at run time, so it is not reported as a parent;
// GetParentComponent returns null for it to match.
bool TTBCustomDockableWindow::HasParent() const { return !dynamic_cast<TTBFloatingWindowParent*>(Parent()); }

TComponent* TTBCustomDockableWindow::GetParentComponent() const {
  return dynamic_cast<TTBFloatingWindowParent*>(Parent()) ? nullptr : TCustomControl::GetParentComponent();
}

TClass TTBCustomDockableWindow::FloatingParentClass() const { return &TTBFloatingWindowParent::StaticClass(); }

void TTBCustomDockableWindow::DefineProperties(TFiler* Filer) {
  TCustomControl::DefineProperties(Filer);
  // The mark is written outside the designer only. Loaded reads it to tell a stored floating
  // position from design-time bounds relative to the form.
  Filer->DefineProperty(
      "SavedAtRunTime", [this](TReader* R) { FSavedAtRunTime = R->ReadBoolean(); },
      [](TWriter* W) { W->WriteBoolean(true); }, !ComponentState().Contains(csDesigning));
}

void TTBCustomDockableWindow::Loaded() {
  TCustomControl::Loaded();
  if (!FSavedAtRunTime && !ComponentState().Contains(csDesigning) && FFloatParent && Parent() == FFloatParent) {
    // Bounds stored at design time are client coordinates of the host form.
    if (TCustomForm* Host = HostFormOf(this)) {
      const TPoint P = Host->ClientToScreen(TPoint(Left(), Top()));
      SetFloatingPosition(P);
      MoveOnScreen(true);
    }
  }
  // The base call has ended the loading state, so the arrangement requests held back until now can
  // be carried out. AfterLoad goes first so that its changes are included.
  AfterLoad();
  Arrange();
}

void TTBCustomDockableWindow::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // One dock may be last, default and current at the same time, so the three pointers are checked
  // separately.
  if (AComponent == FLastDock) FLastDock = nullptr;
  if (AComponent == FDefaultDock) FDefaultDock = nullptr;
  if (AComponent == FCurrentDock) {
    FCurrentDock = nullptr;
    FDocked = false;
    ChildOriginChanged();
  }
  // The host form goes while the floating window hangs on it.
  if (FFloatParent && AComponent == FFloatParent->ParentForm()) {
    // An unused frame is deleted at once. For a window inside its frame the mode decides: on top
    // of its form, it is taken out of the frame, while in the other modes the frame lives on
    // without a host.
    if (Parent() != FFloatParent) {
      delete FFloatParent;
      FFloatParent = nullptr;
    } else if (FFloatingMode == fmOnTopOfParentForm) {
      SetParent(nullptr);
    } else {
      FFloatParent->SetParentForm(nullptr);
    }
  }
}
