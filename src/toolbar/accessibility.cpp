// The accessibility objects of toolbar views and item viewers: names, roles, states and bounds.
#include "toolbar/accessibility.h"

#include "platform/ui/application/accbridge.h"
#include "platform/ui/application/forms.h"
#include "toolbar/common.h"
#include "toolbar/items.h"
#include "toolbar/popup_window.h"
#include "toolbar/toolbar.h"
#include "toolbar/views.h"

namespace {

// A control with its own flag on still takes no input while a parent is disabled, so the whole
// parent chain is walked. The first disabled link ends it with false; a null control gives true.
bool WindowChainEnabled(TControl* C) {
  for (; C; C = C->Parent())
    if (!C->Enabled()) return false;
  return true;
}

// Looks at this view's own vsModal bit only. The answer decides between focused and merely
// hot-tracked, and whether a selection still has to start a keyboard loop.
bool InMenuLoop(TTBView* V) { return (V->State() & vsModal) != 0; }

// Converts only the top left corner and carries the size over unchanged. With the control's client
// origin at screen (100, 200), a client rectangle (10, 5, 40, 25) becomes (110, 205, 140, 225).
TRect ScreenRectOf(TControl* C, const TRect& Client) {
  const TPoint P = C->ClientToScreen(TPoint(Client.Left, Client.Top));
  return TRect(P.X, P.Y, P.X + Client.Width(), P.Y + Client.Height());
}

// The whole window, its borders and drag handle included: a reader shows and
// hit-tests the toolbar as the user sees it.
TRect WindowScreenRect(TControl* C) { return ScreenRectOf(C, TRect(0, 0, C->Width(), C->Height())); }

// The n-th (1-based) accessible viewer of a view, nil when none. Hidden
// items are left out: child ids count only what a screen reader can reach.
TTBItemViewer* AccessibleViewer(TTBView* V, int N) {
  // The && keeps hidden viewers from counting N down. With viewers shown, hidden, shown and N = 2,
  // the first takes N to 1, the second is skipped and the third takes it to 0 and is returned.
  for (int I = 0; I < V->ViewerCount(); ++I)
    if (ViewerIsAccessible(V->Viewers(I)) && --N == 0) return V->Viewers(I);
  return nullptr;
}

// The inverse of AccessibleViewer: a 1-based child id, or 0 when the viewer is hidden or not in
// this view. Both must apply the same filter, or a focus event would name a different item than
// GetChild returns for that id.
int AccessibleIndex(TTBView* V, TTBItemViewer* Viewer) {
  int N = 0;
  for (int I = 0; I < V->ViewerCount(); ++I) {
    if (!ViewerIsAccessible(V->Viewers(I))) continue;
    ++N;
    if (V->Viewers(I) == Viewer) return N;
  }
  return 0;
}

// A viewer's object, or the window of a hosted control that has one.
TAccChild ChildOfViewer(TTBItemViewer* V) {
  TAccChild C;
  // A hosted control stands for itself only once it has a window handle. Until then, or when the
  // hosted control is no TWinControl, the child is the viewer's own object.
  if (auto* CI = dynamic_cast<TTBControlItem*>(V->Item))
    if (auto* W = dynamic_cast<TWinControl*>(CI->Control()); W && W->HandleAllocated()) {
      C.Window = W;
      return C;
    }
  C.Object = AccObjectOfViewer(V);
  return C;
}

}  // namespace

std::string AltKeyName() { return "Alt"; }

// An item behind the chevron (off edge) or scrolled out of a popup (clipped)
// still counts: the reader reaches it through the chevron's menu or by
// scrolling. A separator shown counts too, with its separator role.
bool ViewerIsAccessible(const TTBItemViewer* V) { return V->Show || V->OffEdge || V->Clipped; }

// Made on the first request and kept in the view, so each later request gets the same object; the
// nodes below use its address as their identity. The cast is unchecked, so AccObject of a view
// must hold no other type.
std::shared_ptr<TTBViewAccObject> AccObjectOfView(TTBView* View) {
  if (!View->AccObject) View->AccObject = std::make_shared<TTBViewAccObject>(View);
  return std::static_pointer_cast<TTBViewAccObject>(View->AccObject);
}

// Cached like the view's object, and under the same rule: AccObject of a viewer must hold nothing
// but a TTBItemViewerAccObject.
std::shared_ptr<TTBItemViewerAccObject> AccObjectOfViewer(TTBItemViewer* Viewer) {
  if (!Viewer->AccObject) Viewer->AccObject = std::make_shared<TTBItemViewerAccObject>(Viewer);
  return std::static_pointer_cast<TTBItemViewerAccObject>(Viewer->AccObject);
}

// ---- view

TAccResult TTBViewAccObject::Check(int Child) const {
  // The callers write "if (TAccResult R = Check(Child)) return R;", which depends on kAccOk being
  // zero. The view is tested before the id, so a detached object reports failure whatever child is
  // asked for.
  if (!FView) return kAccFail;
  // Only the object itself is accepted here. Children have objects or windows of their own,
  // reached through GetChild, and are not described by id through their parent.
  return Child == kChildIdSelf ? kAccOk : kAccInvalidArg;
}

// Counts with the filter AccessibleViewer uses, so that the ids 1 to Count each resolve in
// GetChild.
TAccResult TTBViewAccObject::GetChildCount(int& Count) {
  Count = 0;
  if (!FView) return kAccFail;
  for (int I = 0; I < FView->ViewerCount(); ++I)
    if (ViewerIsAccessible(FView->Viewers(I))) ++Count;
  return kAccOk;
}

TAccResult TTBViewAccObject::GetName(int Child, std::string& Name) {
  Name.clear();
  if (TAccResult R = Check(Child)) return R;
  // A popup is named after the item that opened it, as the user reads it.
  if (TTBView* P = FView->ParentView(); P && P->OpenViewer())
    Name = RemoveAmpersands(P->OpenViewer()->GetCaptionText());
  // The window's caption serves when no parent item has this view open, or when that item's
  // caption is empty.
  if (Name.empty() && FView->Window()) Name = FView->Window()->Caption();
  return kAccOk;
}

TAccResult TTBViewAccObject::GetRole(int Child, int& Role) {
  Role = 0;
  if (TAccResult R = Check(Child)) return R;
  // The popup test comes first, so a popup view keeps the popup role even if its style has
  // vsMenuBar.
  Role = FView->IsPopup() ? kRoleMenuPopup : (FView->Style() & vsMenuBar) ? kRoleMenuBar : kRoleToolbar;
  return kAccOk;
}

// A view reports no state flags of its own; the result only tells whether the question was valid.
TAccResult TTBViewAccObject::GetState(int Child, uint32_t& State) {
  State = 0;
  return Check(Child);
}

TAccResult TTBViewAccObject::GetKeyboardShortcut(int Child, std::string& Shortcut) {
  Shortcut.clear();
  if (TAccResult R = Check(Child)) return R;
  // Only a menu bar has a key of its own. Other views answer kAccFalse with the text left empty,
  // which is not an error.
  if (!(FView->Style() & vsMenuBar)) return kAccFalse;
  Shortcut = AltKeyName();
  return kAccOk;
}

TAccResult TTBViewAccObject::DoDefaultAction(int) { return kAccFalse; }

// ---- item viewer

TAccResult TTBItemViewerAccObject::Check(int Child) const {
  if (!FViewer) return kAccFail;
  return Child == kChildIdSelf ? kAccOk : kAccInvalidArg;
}

// Covers the item alone, not its window, and tests FViewer itself because it does not go through
// Check.
bool TTBItemViewerAccObject::IsEnabledSelectable() const {
  return FViewer && FViewer->Item->Enabled() && (FViewer->Item->ItemStyle() & tbisSelectable);
}

bool TTBItemViewerAccObject::WindowAvailable() const {
  if (!FViewer) return false;
  TWinControl* W = FViewer->View->Window();
  // A window being designed, hidden, or disabled anywhere up its parent chain can't be acted on,
  // not even inside the menu loop tested next.
  if (!W || W->ComponentState().Contains(csDesigning) || !W->Visible() || !WindowChainEnabled(W)) return false;
  // During the menu loop the bar owns the keyboard, whichever form is active;
  // otherwise only the active form's bars can be acted on.
  if (InMenuLoop(FViewer->View)) return true;
  TCustomForm* Active = Screen ? Screen->ActiveForm() : nullptr;
  // The window may be the active form itself or lie within it. Without a Screen or an active form
  // the answer is false.
  return Active && (static_cast<TControl*>(Active) == W || Active == W->GetParentForm());
}

// The condition for having and running a default action. Items behind the chevron pass it, whereas
// Select refuses them.
bool TTBItemViewerAccObject::IsAvailable() const {
  return FViewer && ViewerIsAccessible(FViewer) && IsEnabledSelectable() && WindowAvailable();
}

TAccResult TTBItemViewerAccObject::GetChildCount(int& Count) {
  Count = 0;
  if (!FViewer) return kAccFail;
  // An item's only child is the popup it has open.
  Count = FViewer->View->OpenViewer() == FViewer ? 1 : 0;
  return kAccOk;
}

TAccResult TTBItemViewerAccObject::GetName(int Child, std::string& Name) {
  Name.clear();
  if (TAccResult R = Check(Child)) return R;
  // A caption "&Open" with the shortcut text "Ctrl+O" reads "Open", a tab and "Ctrl+O" in a menu,
  // and just "Open" in toolbar style.
  Name = RemoveAmpersands(FViewer->GetCaptionText());
  // Menu items carry their shortcut after a tab, the way menus show it.
  if (!FViewer->IsToolbarStyle()) {
    const std::string S = FViewer->Item->GetShortCutText();
    if (!S.empty()) Name += "\t" + S;
  }
  return kAccOk;
}

TAccResult TTBItemViewerAccObject::GetRole(int Child, int& Role) {
  Role = 0;
  if (TAccResult R = Check(Child)) return R;
  Role = FViewer->GetAccRole();
  return kAccOk;
}

TAccResult TTBItemViewerAccObject::GetState(int Child, uint32_t& State) {
  State = 0;
  if (TAccResult R = Check(Child)) return R;
  TTBView* V = FViewer->View;
  if (V->Selected() == FViewer) {
    // The | binds tighter than the ?:, so inside the menu loop both flags are set, and outside it
    // the selected item is hot-tracked without claiming focus.
    State |= InMenuLoop(V) ? kStateFocused | kStateHotTracked : kStateHotTracked;
    // Pressed needs both the mouse over the selected item and the capture held by this view's
    // window.
    if (V->MouseOverSelected() && V->Window() && V->Window()->MouseCapture()) State |= kStatePressed;
  }
  if (FViewer->Item->ItemStyle() & tbisSubmenu) State |= kStateHasPopup;
  // An item that is only off edge still counts as a child but is marked invisible. One scrolled
  // out of a popup is not, since it can be scrolled into view.
  if (FViewer->Show || FViewer->Clipped) State |= WindowAvailable() ? kStateFocusable : 0;
  else State |= kStateInvisible;
  // Depends on the item only. An enabled item on an inactive form therefore loses kStateFocusable
  // but is not marked unavailable.
  if (!IsEnabledSelectable()) State |= kStateUnavailable;
  if (FViewer->Item->Checked()) State |= kStateChecked;
  return kAccOk;
}

TAccResult TTBItemViewerAccObject::GetKeyboardShortcut(int Child, std::string& Shortcut) {
  Shortcut.clear();
  if (TAccResult R = Check(Child)) return R;
  // An accelerator the user cannot see is not announced: without a shown caption there is no
  // shortcut.
  if (!FViewer->CaptionShown()) return kAccFalse;
  const char32_t C = AcceleratorOf(FViewer->GetCaptionText());
  if (C == 0) return kAccFalse;
  // The letter is given in lower case: "&File" yields "Alt+f" on a bar and "f" in a popup.
  const std::string Key = CharacterText(LowerCaseLetter(C));
  // In an open menu the letter alone; on a bar it needs Alt.
  Shortcut = FViewer->View->IsPopup() ? Key : AltKeyName() + "+" + Key;
  return kAccOk;
}

TAccResult TTBItemViewerAccObject::GetValue(int Child, std::string& Value) {
  Value.clear();
  if (TAccResult R = Check(Child)) return R;
  return FViewer->GetAccValue(Value) ? kAccOk : kAccFalse;
}

TAccResult TTBItemViewerAccObject::GetDefaultAction(int Child, std::string& Action) {
  Action.clear();
  if (TAccResult R = Check(Child)) return R;
  if (!IsAvailable()) return kAccFalse;
  TTBView* V = FViewer->View;
  // The open test must precede the submenu test, as an item with its popup open usually has
  // tbisSubmenu too and would be announced as "Open". DoDefaultAction closes under the same
  // condition.
  if (V->OpenViewer() == FViewer) Action = "Close";
  else if (FViewer->Item->ItemStyle() & tbisSubmenu) Action = "Open";
  else if (V->IsPopup() || (V->Style() & vsMenuBar)) Action = "Execute";
  else Action = "Press";
  return kAccOk;
}

TAccResult TTBItemViewerAccObject::DoDefaultAction(int Child) {
  if (TAccResult R = Check(Child)) return R;
  // An unavailable item is a failure here, while GetDefaultAction answers kAccFalse for it: having
  // no action is a valid answer, but one that can't be run is not a success.
  if (!IsAvailable()) return kAccFail;
  TTBView* V = FViewer->View;
  if (V->OpenViewer() == FViewer) {
    V->CancelChildPopups();
    // The loop is ended only from a view that is not a popup. Closing a submenu from within a
    // popup leaves the menu around it running.
    if (InMenuLoop(V) && !V->IsPopup()) V->EndModal();
    return kAccOk;
  }
  V->SetSelected(FViewer);
  V->ScrollSelectedIntoView();
  // Run after the reader's call returns: the item may open a modal menu
  // loop, which must not nest inside the accessibility call.
  FViewer->PostAccSelect(true);
  // Success means the request was posted, not that the item has run. HandleAccSelect tests
  // availability again before it executes.
  return kAccOk;
}

// ---- view: relations, location and hit test

TAccResult TTBViewAccObject::GetParent(TAccChild& Parent) {
  Parent = TAccChild();
  if (!FView) return kAccFail;
  // An open popup hangs below the item that opened it, so the tree alternates view, item, popup
  // view, item. A view not opened by an item has its own window as parent.
  if (TTBView* P = FView->ParentView(); P && P->OpenViewer()) {
    Parent.Object = AccObjectOfViewer(P->OpenViewer());
    return kAccOk;
  }
  Parent.Window = FView->Window();
  return kAccOk;
}

TAccResult TTBViewAccObject::GetChild(int Id, TAccChild& Child) {
  Child = TAccChild();
  if (!FView) return kAccFail;
  if (Id == kChildIdSelf) {
    Child.Object = shared_from_this();
    return kAccOk;
  }
  // Negative ids are turned away here, and ids beyond the last accessible viewer come back null;
  // both end as kAccInvalidArg.
  TTBItemViewer* V = Id > 0 ? AccessibleViewer(FView, Id) : nullptr;
  if (!V) return kAccInvalidArg;
  Child = ChildOfViewer(V);
  return kAccOk;
}

TAccResult TTBViewAccObject::GetLocation(int Child, TRect& Screen) {
  Screen = TRect();
  if (TAccResult R = Check(Child)) return R;
  if (!FView->Window()) return kAccFail;
  Screen = WindowScreenRect(FView->Window());
  return kAccOk;
}

TAccResult TTBViewAccObject::Navigate(int Direction, int Start, TAccChild& Found) {
  Found = TAccChild();
  if (TAccResult R = Check(Start)) return R;
  // A view answers only for its children; sideways moves give kAccFalse.
  if (Direction != kNavFirstChild && Direction != kNavLastChild) return kAccFalse;
  TTBItemViewer* Pick = nullptr;
  for (int I = 0; I < FView->ViewerCount(); ++I)
    if (ViewerIsAccessible(FView->Viewers(I))) {
      // For the last child the loop runs on and each accessible viewer replaces the one before;
      // for the first child it stops at once.
      Pick = FView->Viewers(I);
      if (Direction == kNavFirstChild) break;
    }
  if (!Pick) return kAccFalse;
  Found = ChildOfViewer(Pick);
  return kAccOk;
}

TAccResult TTBViewAccObject::HitTest(TPoint Screen, TAccChild& Found) {
  Found = TAccChild();
  if (!FView) return kAccFail;
  TWinControl* W = FView->Window();
  if (!W) return kAccFail;
  // Tested against the whole window in screen coordinates, before the point is converted to the
  // client coordinates that controls and viewers use.
  if (!WindowScreenRect(W).Contains(Screen)) return kAccFalse;
  const TPoint P = W->ScreenToClient(Screen);
  // Embedded controls first (the topmost last in the list), as they cover
  // the items beneath them.
  for (int I = W->ControlCount() - 1; I >= 0; --I) {
    auto* C = dynamic_cast<TWinControl*>(W->Controls(I));
    if (C && C->Visible() && C->BoundsRect().Contains(P)) {
      Found.Window = C;
      return kAccOk;
    }
  }
  if (TTBItemViewer* V = FView->ViewerFromPoint(P); V && ViewerIsAccessible(V)) {
    Found.Object = AccObjectOfViewer(V);
    return kAccOk;
  }
  // Inside the window but on no accessible item, such as on a border or the drag handle, the view
  // itself is hit.
  Found.Object = shared_from_this();
  return kAccOk;
}

// A view never names a focused child here. TViewNode::Focus finds the selected viewer itself
// instead of asking this method.
TAccResult TTBViewAccObject::GetFocus(int& ChildId) {
  ChildId = -1;
  return FView ? kAccFalse : kAccFail;
}

TAccResult TTBViewAccObject::Select(uint32_t, int) { return kAccMemberNotFound; }

// ---- item viewer: relations, location, hit test, selection

TAccResult TTBItemViewerAccObject::GetParent(TAccChild& Parent) {
  Parent = TAccChild();
  if (!FViewer) return kAccFail;
  Parent.Object = AccObjectOfView(FViewer->View);
  return kAccOk;
}

TAccResult TTBItemViewerAccObject::GetChild(int Id, TAccChild& Child) {
  Child = TAccChild();
  if (!FViewer) return kAccFail;
  if (Id == kChildIdSelf) {
    Child.Object = shared_from_this();
    return kAccOk;
  }
  TTBView* V = FViewer->View;
  // The popup is the only child, so 1 is the only id besides the item itself, and only while this
  // item is the open one and its view exists.
  if (Id == 1 && V->OpenViewer() == FViewer && V->OpenViewerView()) {
    Child.Object = AccObjectOfView(V->OpenViewerView());
    return kAccOk;
  }
  return kAccInvalidArg;
}

TAccResult TTBItemViewerAccObject::GetLocation(int Child, TRect& Screen) {
  Screen = TRect();
  if (TAccResult R = Check(Child)) return R;
  TWinControl* W = FViewer->View->Window();
  if (!W) return kAccFail;
  // BoundsRect is in the client coordinates of the view's window, hence the conversion through
  // that window.
  Screen = ScreenRectOf(W, FViewer->BoundsRect);
  return kAccOk;
}

TAccResult TTBItemViewerAccObject::Navigate(int Direction, int Start, TAccChild& Found) {
  Found = TAccChild();
  if (TAccResult R = Check(Start)) return R;
  TTBView* V = FViewer->View;
  switch (Direction) {
    case kNavFirstChild:
    case kNavLastChild:
      // With at most one child, first and last are the same popup view.
      if (V->OpenViewer() != FViewer || !V->OpenViewerView()) return kAccFalse;
      Found.Object = AccObjectOfView(V->OpenViewerView());
      return kAccOk;
    case kNavUp:
    case kNavLeft:
    case kNavPrevious:
      // Up, left and previous all mean the preceding accessible viewer, however the bar is laid
      // out. Hidden viewers are skipped, and there is no wrapping: before the first one the answer
      // is kAccFalse.
      for (int I = V->IndexOf(FViewer) - 1; I >= 0; --I)
        if (ViewerIsAccessible(V->Viewers(I))) {
          Found = ChildOfViewer(V->Viewers(I));
          return kAccOk;
        }
      return kAccFalse;
    case kNavDown:
    case kNavRight:
    case kNavNext:
      for (int I = V->IndexOf(FViewer) + 1; I < V->ViewerCount(); ++I)
        if (ViewerIsAccessible(V->Viewers(I))) {
          Found = ChildOfViewer(V->Viewers(I));
          return kAccOk;
        }
      return kAccFalse;
    default: return kAccFalse;
  }
}

TAccResult TTBItemViewerAccObject::HitTest(TPoint Screen, TAccChild& Found) {
  Found = TAccChild();
  TRect R;
  // GetLocation also covers a missing viewer or window, so its failure is passed on. An open popup
  // is not searched.
  if (TAccResult Res = GetLocation(kChildIdSelf, R)) return Res;
  if (!R.Contains(Screen)) return kAccFalse;
  Found.Object = shared_from_this();
  return kAccOk;
}

TAccResult TTBItemViewerAccObject::GetFocus(int& ChildId) {
  ChildId = -1;
  if (!FViewer) return kAccFail;
  // Selection alone is only hot tracking; it counts as focus when the view is in the menu loop.
  if (InMenuLoop(FViewer->View) && FViewer->View->Selected() == FViewer) {
    ChildId = kChildIdSelf;
    return kAccOk;
  }
  return kAccFalse;
}

TAccResult TTBItemViewerAccObject::Select(uint32_t Flags, int Child) {
  if (TAccResult R = Check(Child)) return R;
  // Compared for equality, so kSelTakeFocus combined with another flag is refused too.
  if (Flags != kSelTakeFocus) return kAccInvalidArg;
  // An off-edge item is not on the bar, so it cannot take the focus even though it counts as a
  // child.
  if (!WindowAvailable() || !(FViewer->Show || FViewer->Clipped)) return kAccFail;
  TTBView* V = FViewer->View;
  V->SetSelected(FViewer);
  V->ScrollSelectedIntoView();
  // Focus on a bar's item enters the bar's keyboard loop, as Alt would.
  if (!InMenuLoop(V) && !V->ParentView()) FViewer->PostAccSelect(false);
  return kAccOk;
}

void TTBItemViewerAccObject::HandleAccSelect(bool Execute) {
  // Conditions are tested afresh, since the item or its window may have changed since the request.
  // Executing needs a fully available item; focusing needs only a usable window, so a disabled
  // item can be focused.
  if (!FViewer || (Execute && !IsAvailable()) || (!Execute && !WindowAvailable())) return;
  TTBView* V = FViewer->View;
  V->SetSelected(FViewer);
  V->ScrollSelectedIntoView();
  // In a running loop the selection just made already is the focus, so only Execute leaves
  // something to do.
  if (InMenuLoop(V)) {
    if (Execute) V->ExecuteSelected(true);
  } else if (!V->ParentView() && !GetCaptureControl()) {
    // Passes 6 to execute the item and 4 to select it only. This point is reached just for a view
    // without a parent view, and while no control holds the mouse capture.
    V->EnterToolbarLoop(4 | (Execute ? 2u : 0u));  // without giving priority
  }
}

// ---- the desktop's accessibility service

namespace {

// Declared ahead because both node classes return references through it, while its body creates a
// TViewerNode and so must follow that class.
TAccessibleRef RefOf(const TAccChild& C);

// A view or viewer object as the bridge asks it.
class TViewNode : public TAccessibleObject {
public:
  // Shares ownership, so the accessibility object lives as long as the node, even after its view
  // is gone; Valid then turns false.
  explicit TViewNode(std::shared_ptr<TTBViewAccObject> A) : Acc(std::move(A)) {}
  // Nodes are created anew for each request, so two of them may stand for one view. The address of
  // the cached object tells that they are the same.
  const void* Identity() const override { return Acc.get(); }
  bool Valid() override { return Acc->View() != nullptr; }
  int ChildCount() override {
    int N = 0;
    // The result code can be dropped here and in the methods below: the accessibility object
    // resets its output first, so a failure reads as 0, empty text or an empty reference.
    Acc->GetChildCount(N);
    return N;
  }
  TAccessibleRef Child(int Index) override {
    TAccChild C;
    // The index goes on unchanged as a child id: 1 is the first accessible item and 0 the view
    // itself.
    Acc->GetChild(Index, C);
    return RefOf(C);
  }
  TAccessibleRef Parent() override {
    TAccChild C;
    Acc->GetParent(C);
    return RefOf(C);
  }
  std::string Name() override {
    std::string S;
    Acc->GetName(kChildIdSelf, S);
    return S;
  }
  int Role() override {
    int R = 0;
    Acc->GetRole(kChildIdSelf, R);
    return R;
  }
  uint32_t State() override {
    uint32_t S = 0;
    Acc->GetState(kChildIdSelf, S);
    return S;
  }
  std::string KeyboardShortcut() override {
    std::string S;
    Acc->GetKeyboardShortcut(kChildIdSelf, S);
    return S;
  }
  std::string Value() override { return {}; }
  std::string DefaultAction() override { return {}; }
  bool DoDefaultAction() override { return false; }
  TRect Location() override {
    TRect R;
    Acc->GetLocation(kChildIdSelf, R);
    return R;
  }
  TAccessibleRef HitTest(TPoint Screen) override {
    TAccChild C;
    Acc->HitTest(Screen, C);
    return RefOf(C);
  }
  TAccessibleRef Focus() override {
    // Asks the view directly, because the view's GetFocus never reports a child. Outside the menu
    // loop or without a selection the reference is empty.
    if (TTBView* V = Acc->View(); V && (V->State() & vsModal) && V->Selected())
      return RefOf(TAccChild{AccObjectOfViewer(V->Selected()), nullptr});
    return {};
  }

  std::shared_ptr<TTBViewAccObject> Acc;
};

// Works like TViewNode, with the same identity and lifetime rules, but also passes on the value
// and default action, which a view lacks.
class TViewerNode : public TAccessibleObject {
public:
  explicit TViewerNode(std::shared_ptr<TTBItemViewerAccObject> A) : Acc(std::move(A)) {}
  const void* Identity() const override { return Acc.get(); }
  bool Valid() override { return Acc->Viewer() != nullptr; }
  int ChildCount() override {
    int N = 0;
    Acc->GetChildCount(N);
    return N;
  }
  TAccessibleRef Child(int Index) override {
    TAccChild C;
    Acc->GetChild(Index, C);
    return RefOf(C);
  }
  TAccessibleRef Parent() override {
    TAccChild C;
    Acc->GetParent(C);
    return RefOf(C);
  }
  std::string Name() override {
    std::string S;
    Acc->GetName(kChildIdSelf, S);
    return S;
  }
  int Role() override {
    int R = 0;
    Acc->GetRole(kChildIdSelf, R);
    return R;
  }
  uint32_t State() override {
    uint32_t S = 0;
    Acc->GetState(kChildIdSelf, S);
    return S;
  }
  std::string KeyboardShortcut() override {
    std::string S;
    Acc->GetKeyboardShortcut(kChildIdSelf, S);
    return S;
  }
  std::string Value() override {
    std::string S;
    Acc->GetValue(kChildIdSelf, S);
    return S;
  }
  std::string DefaultAction() override {
    std::string S;
    Acc->GetDefaultAction(kChildIdSelf, S);
    return S;
  }
  // Only kAccOk counts as done; for an item that opens or executes, that means the request was
  // posted.
  bool DoDefaultAction() override { return Acc->DoDefaultAction(kChildIdSelf) == kAccOk; }
  TRect Location() override {
    TRect R;
    Acc->GetLocation(kChildIdSelf, R);
    return R;
  }
  TAccessibleRef HitTest(TPoint Screen) override {
    TAccChild C;
    Acc->HitTest(Screen, C);
    return RefOf(C);
  }
  TAccessibleRef Focus() override {
    int Id = -1;
    // The item can report only itself, so its own object is returned and the id is not needed.
    if (Acc->GetFocus(Id) == kAccOk) return RefOf(TAccChild{Acc, nullptr});
    return {};
  }

  std::shared_ptr<TTBItemViewerAccObject> Acc;
};

// Views stand in the service as their windows; viewers as objects inside.
TAccessibleRef RefOf(const TAccChild& C) {
  TAccessibleRef R;
  R.Window = C.Window;
  if (auto V = std::dynamic_pointer_cast<TTBViewAccObject>(C.Object)) {
    // Only the window is filled in; the provider registered in InitAccessibility leads from it
    // back to the view's object. A view object whose view is gone gives an empty reference.
    if (V->View()) R.Window = V->View()->Window();
  } else if (auto I = std::dynamic_pointer_cast<TTBItemViewerAccObject>(C.Object)) {
    R.Object = std::make_shared<TViewerNode>(I);
  }
  return R;
}

TTBView* ViewOfWindow(TWinControl* W) {
  if (auto* T = dynamic_cast<TTBCustomToolbar*>(W)) return T->View();
  // A popup's client window may have no popup attached, and then stands for no view.
  if (auto* C = dynamic_cast<TTBPopupClient*>(W)) return C->Popup() ? C->Popup()->View() : nullptr;
  return nullptr;
}

}  // namespace

void InitAccessibility() {
  // A second call must not add the provider again, so the flag is set before registering.
  static bool Done = false;
  if (Done) return;
  Done = true;
  AddAccessibleProvider([](TWinControl* W) -> std::shared_ptr<TAccessibleObject> {
    TTBView* V = ViewOfWindow(W);
    // Null tells that this window is neither a toolbar nor a popup's client with a view.
    if (!V) return nullptr;
    return std::make_shared<TViewNode>(AccObjectOfView(V));
  });
}

void NotifyFocusEvent(TTBView* View) {
  // Only inside a running menu loop that has not ended, for a window on screen.
  TTBView* Root = View->GetRootView();
  // Both the view and its root must be in the loop, and the root must have no closing action
  // pending, so a menu on its way out announces no focus.
  if (!(View->State() & vsModal) || !(Root->State() & vsModal) || Root->DoneActionData().DoneAction != tbdaNone) return;
  if (!View->Window() || !View->Window()->Showing()) return;
  // Also 0 when the selected viewer is hidden. A popup then hands over to its parent view, which
  // repeats all the checks; a view without a parent reports child 0, the window itself.
  const int Child = View->Selected() ? AccessibleIndex(View, View->Selected()) : 0;
  // Without a selection the focus is where the menu came from.
  if (Child == 0 && View->ParentView()) return NotifyFocusEvent(View->ParentView());
  NotifyAccessibleEvent(aeFocus, View->Window(), Child);
}

void NotifyMenuEvent(TTBView* View, bool Start) {
  if (!View->Window()) return;
  // Child 0 makes the event concern the window as a whole. Start and end must be reported for the
  // same kind of view, so that each popup or menu start is matched by its own end.
  if (View->IsPopup()) NotifyAccessibleEvent(Start ? aePopupStart : aePopupEnd, View->Window(), 0);
  else NotifyAccessibleEvent(Start ? aeMenuStart : aeMenuEnd, View->Window(), 0);
}
