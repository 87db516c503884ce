// The floating window that hosts a dockable window, and the rules of when it shows and looks active.
#include "toolbar/floating_window.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/gfx/colors.h"
#include "platform/gfx/framectl.h"
#include "platform/ui/application/toolwindows.h"
#include "platform/ui/application/windowevents.h"
#include "platform/ui/menus/menuloop.h"
#include "toolbar/common.h"

// Gives a floating dockable window a small form of its own, draws its frame, caption and close
// button, and turns presses there into sizing, moving, closing or docking. A per-thread list holds
// the floating windows, and DockableHookHandler walks it on activation, position and destroy
// events so that visibility and ownership follow the host form. The frame is part of the form's
// own surface: ClientRect leaves it out, and HitTest, DrawNCArea and the mouse handlers share
// CaptionRect and CloseButtonRect, so drawn and pressed areas agree. The form shows when both
// Visible and FShouldShow are set.
ZV_CLASS_IMPL_NOPROPS(TTBFloatingWindowParent, TCustomForm)

namespace {

// A plain pointer, the list made with its first window and freed with its
// last: nothing of it is destroyed when the thread ends, where the exit's
// handlers may still reach it.
thread_local std::vector<TTBCustomDockableWindow*>* tFloatingList = nullptr;
// Lets FloatingWindows return a reference even when the thread has no list.
const std::vector<TTBCustomDockableWindow*> kNoWindows;

}  // namespace

void TBFloatingListChange(TTBCustomDockableWindow* W, bool Add) {
  if (Add) {
    if (!tFloatingList) tFloatingList = new std::vector<TTBCustomDockableWindow*>;
    // Adding a window twice keeps one entry, so a single removal is enough.
    if (std::find(tFloatingList->begin(), tFloatingList->end(), W) == tFloatingList->end()) tFloatingList->push_back(W);
    return;
  }
  if (!tFloatingList) return;
  tFloatingList->erase(std::remove(tFloatingList->begin(), tFloatingList->end(), W), tFloatingList->end());
  // The exchange clears the pointer, so the next window to float makes a new list.
  if (tFloatingList->empty()) delete std::exchange(tFloatingList, nullptr);
}

// The reference dies with the list when the last window leaves it; take a copy before calling
// anything that may end floating.
const std::vector<TTBCustomDockableWindow*>& FloatingWindows() { return tFloatingList ? *tFloatingList : kNoWindows; }

bool DockableShouldBeVisible(const TTBVisibilityState& S) {
  if (!S.Showing || S.Reparenting) return false;
  // Docked windows and forms in the designer skip the host and activation rules below.
  if (S.DesignTime || !S.Floating) return true;
  // The host must exist, have a handle and be on screen. In the other floating modes its state
  // does not matter.
  if (S.Mode == fmOnTopOfParentForm && (!S.HostExists || !S.HostHasHandle || !S.HostVisibleNotMinimized)) return false;
  if (S.HideWhenInactive && !S.ApplicationActive) return false;
  return true;
}

bool FloatingCaptionInactive(const TTBCaptionState& S) {
  // Opening a menu moves the activation, so the caption keeps its present look rather than
  // flickering.
  if (S.ActivePopupIsMenu) return S.PresentInactive;
  if (!S.ApplicationActive) return true;
  if (S.Mode == fmOnTopOfParentForm && !S.OwnerIsApplication) return !S.ActiveWindowIsOwner;
  return false;
}

bool FloatingFollowsWindowChange(const TWinControl* Changed, WPARAM Flags, const TCustomForm* Host) {
  // Shown, hidden or minimised: the host form, or any window it sits in. A
  // move or a resize alone changes nothing of what shows.
  if (!Changed || !Host || !(Flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED))) return false;
  // Climbs from the host through its parents, so hiding a window that the host form is embedded in
  // counts as hiding the host.
  for (const TWinControl* C = Host; C; C = C->Parent())
    if (C == Changed) return true;
  return false;
}

void DockableHookHandler(THookCode Code, HWND Wnd, WPARAM WParam, LPARAM) {
  // A copy: a window may stop floating while it updates.
  const std::vector<TTBCustomDockableWindow*> List = FloatingWindows();
  // Compares pointers without following them, so an entry of the copy that has left the list
  // during the walk is skipped unread.
  auto StillFloating = [](TTBCustomDockableWindow* W) {
    const auto& L = FloatingWindows();
    return std::find(L.begin(), L.end(), W) != L.end();
  };
  switch (Code) {
    case hcActivate:
    case hcActivateApp:
      for (auto* W : List)
        if (StillFloating(W)) W->UpdateVisibility();
      break;
    case hcWindowPosChanged: {
      TWinControl* Changed = FindControl(Wnd);
      for (auto* W : List) {
        if (!StillFloating(W) || W->FloatingMode() != fmOnTopOfParentForm || !W->FloatingParent()) continue;
        TCustomForm* Host = W->FloatingParent()->ParentForm();
        if (Host && Host->HandleAllocated() && FloatingFollowsWindowChange(Changed, WParam, Host))
          W->UpdateVisibility();
      }
      break;
    }
    case hcDestroyWindow: {
      // The host may be half gone already: it is compared, never asked.
      TWinControl* Gone = FindControl(Wnd);
      for (auto* W : List) {
        if (!StillFloating(W) || !W->FloatingParent()) continue;
        TCustomForm* Host = W->FloatingParent()->ParentForm();
        // Taking the host away as owner detaches the tool window before the host's window is gone.
        if (Gone && Host && static_cast<TWinControl*>(Host) == Gone)
          MakeFloatingToolWindow(W->FloatingParent(), nullptr);
      }
      break;
    }
    default: break;
  }
}

// ---- TTBFloatingWindowParent

TTBFloatingWindowParent::TTBFloatingWindowParent(TComponent* AOwner) : TCustomForm(AOwner) {
  FBorderStyle = bsToolWindow;
  SetColor(clBtnFace);
}

TTBFloatingWindowParent::~TTBFloatingWindowParent() {
  Destroying();
  if (FParentForm) FParentForm->RemoveFreeNotification(this);
  // A hosted window still inside leaves first; it frees itself elsewhere.
  if (FDockableWindow && FDockableWindow->Parent() == this) FDockableWindow->TCustomControl::SetParent(nullptr);
}

void TTBFloatingWindowParent::SetParentForm(TCustomForm* Form) {
  if (FParentForm == Form) return;
  // The old form's notification is dropped before the new one is asked for, so FParentForm is the
  // form being watched; Notification clears it when that form is freed.
  if (FParentForm) FParentForm->RemoveFreeNotification(this);
  FParentForm = Form;
  if (Form) Form->FreeNotification(this);
}

void TTBFloatingWindowParent::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FParentForm) FParentForm = nullptr;
}

void TTBFloatingWindowParent::CreateWnd() {
  TCustomForm::CreateWnd();
  // Needs the handle the base call has just made, and runs again whenever the handle is recreated.
  // In fmOnTopOfAllForms the window gets no owner.
  MakeFloatingToolWindow(
      this, FDockableWindow && FDockableWindow->FloatingMode() == fmOnTopOfAllForms ? nullptr : FParentForm);
}

void TTBFloatingWindowParent::SetShouldShow(bool V) {
  FShouldShow = V;
  // FShouldShow is stored even while the form is not Visible; CMVisibleChanged combines the two
  // again later.
  ShowToolWindow(this, Visible() && FShouldShow);
}

bool TTBFloatingWindowParent::ShownOnScreen() const { return ToolWindowShown(this); }

void TTBFloatingWindowParent::CMVisibleChanged(TMessage& M) {
  // Not the form's own showing: that activates the window.
  TControl::CMVisibleChanged(M);
  ShowToolWindow(this, Visible() && FShouldShow);
}

TRect TTBFloatingWindowParent::ClientRect() const {
  if (!FDockableWindow) return TCustomForm::ClientRect();
  TPoint TL, BR;
  FDockableWindow->FloatingNCOffsets(TL, BR);
  // The maximum keeps a tiny window from an inverted rectangle: width 5 with offsets of 4 on both
  // sides gives left 4 and right 4, which is empty.
  return Rect(TL.X, TL.Y, std::max(TL.X, Width() - BR.X), std::max(TL.Y, Height() - BR.Y));
}

void TTBFloatingWindowParent::BoundsChanged(bool SizeChanged) {
  const TPoint Was = FLastPos;
  // Stored before the base call, so a nested bounds change compares against the current position.
  FLastPos = {Left(), Top()};
  TCustomForm::BoundsChanged(SizeChanged);
  // A plain resize at the right or bottom is not a move, but sizing from the left or top shifts
  // the corner and is reported.
  if (FDockableWindow && Was != FLastPos) FDockableWindow->NotifyMoved();
}

void TTBFloatingWindowParent::AlignControls(TControl*, TRect) {
  // The hosted window places itself.
}

TRect TTBFloatingWindowParent::CaptionRect(bool WindowCoords, bool WithoutButton) const {
  const int H = kTBFloatingCaptionHeight;
  TRect R = Rect(0, 0, ClientRect().Width(), H - 1);
  // Takes off a square as wide as the caption is high. CloseButtonRect starts at that same column,
  // so the two meet without gap or overlap.
  if (WithoutButton) R.Right -= R.Height();
  if (WindowCoords && FDockableWindow) {
    const TPoint B = FDockableWindow->FloatingBorderSize();
    OffsetRect(R, B.X, B.Y);
  }
  return R;
}

TRect TTBFloatingWindowParent::CloseButtonRect(bool WindowCoords) const {
  TRect R = CaptionRect(WindowCoords, false);
  R.Left = R.Right - kTBFloatingCaptionHeight + 1;
  return R;
}

int TTBFloatingWindowParent::HitTest(TPoint P) const {
  // The order matters: the client area wins, then the caption with its button, and the sizing
  // borders come last.
  if (ClientRect().Contains(P)) return HTCLIENT;
  if (!FDockableWindow) return HTNOWHERE;
  const TTBCustomDockableWindow* D = FDockableWindow;
  if (D->ShowCaption() && CaptionRect(true, false).Contains(P))
    return D->CloseButton() && CloseButtonRect(true).Contains(P) ? kTBHitCloseButton : kTBHitFloatingCaption;
  if (!D->Resizable()) return HTNOWHERE;
  const TPoint B = D->FloatingBorderSize();
  const int W = Width(), H = Height();
  const bool L = P.X >= 0 && P.X < B.X, R = P.X >= W - B.X - 1 && P.X < W;
  const bool T = P.Y >= 0 && P.Y < B.Y, Bo = P.Y >= H - B.Y - 1 && P.Y < H;
  // Without corner zones the top and bottom edges win where two borders meet, so a corner sizes
  // the height.
  if (!D->CornerZones) {
    if (T) return HTTOP;
    if (Bo) return HTBOTTOM;
    if (L) return HTLEFT;
    if (R) return HTRIGHT;
    return HTNOWHERE;
  }
  // Corner zones reach this far along each border. On the left border a press above C gives
  // top-left, one within C of the bottom gives bottom-left, and the rest is the plain edge.
  const int C = kTBFloatingCaptionHeight + B.X - 1;
  if (L) return P.Y < C ? HTTOPLEFT : P.Y >= H - C ? HTBOTTOMLEFT : HTLEFT;
  if (R) return P.Y < C ? HTTOPRIGHT : P.Y >= H - C ? HTBOTTOMRIGHT : HTRIGHT;
  if (T) return P.X < C ? HTTOPLEFT : P.X >= W - C ? HTTOPRIGHT : HTTOP;
  if (Bo) return P.X < C ? HTBOTTOMLEFT : P.X >= W - C ? HTBOTTOMRIGHT : HTBOTTOM;
  return HTNOWHERE;
}

void TTBFloatingWindowParent::DrawNCArea(TCanvas* C, int Parts) {
  if (!HandleAllocated() || !FDockableWindow) return;
  const TTBCustomDockableWindow* D = FDockableWindow;
  const bool Inactive = D->CaptionInactive();
  const TPoint B = D->FloatingBorderSize();
  TRect R = Rect(0, 0, Width(), Height());
  C->Brush()->SetStyle(bsSolid);
  if (Parts & kTBFloatFrame) {
    DrawEdge(C, R, EDGE_RAISED, BF_RECT | BF_ADJUST);
    TRect Client = ClientRect();
    InflateRect(Client, 1, 1);
    // Between the edge and the client frame: the border colour.
    C->Brush()->SetColor(Inactive ? clInactiveBorder : clActiveBorder);
    for (TRect F = R; F.Left < Client.Left - 1 && F.Width() > 0 && F.Height() > 0; InflateRect(F, -1, -1))
      C->FrameRect(F);
    if (D->ShowCaption()) {
      TRect Band = Rect(R.Left, R.Top, R.Right, B.Y + kTBFloatingCaptionHeight);
      C->FillRect(Band);
    }
    C->Brush()->SetColor(clBtnFace);
    C->FrameRect(Client);
  }
  if (!D->ShowCaption()) return;
  // With a close button its square is left out here and filled separately below.
  const TRect Cap = CaptionRect(true, D->CloseButton());
  if (Parts & kTBFloatCaption) {
    C->Brush()->SetColor(Inactive ? clInactiveCaption : clActiveCaption);
    C->FillRect(Cap);
    C->Font()->Assign(Font());
    C->Font()->SetColor(Inactive ? clInactiveCaptionText : clCaptionText);
    C->Brush()->SetStyle(bsClear);
    C->TextRect(Cap, Cap.Left + 2, Cap.Top + 1, Caption());
    C->Brush()->SetStyle(bsSolid);
    TRect Full = CaptionRect(true, false);
    C->Brush()->SetColor(clBtnFace);
    // CaptionRect is one row shorter than the caption height; this line in the face colour fills
    // that last row.
    C->FillRect(Rect(Full.Left, Full.Bottom, Full.Right, Full.Bottom + 1));
  }
  if (D->CloseButton()) {
    const TRect Btn = CloseButtonRect(true);
    TRect In = Rect(Btn.Left, Btn.Top + 2, Btn.Right - 2, Btn.Bottom - 2);
    if (Parts & kTBFloatCaption) {
      C->Brush()->SetColor(Inactive ? clInactiveCaption : clActiveCaption);
      C->FillRect(Btn);
    }
    if (Parts & kTBFloatCloseButton) {
      // DrawEdge shrinks the rectangle it is given (BF_ADJUST), so it gets a copy and the cross is
      // still placed from In.
      TRect F = In;
      DrawEdge(C, F, FClosePressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
      // The cross of a close button.
      C->Pen()->SetColor(clBtnText);
      const int O = FClosePressed ? 1 : 0;
      for (int I = 0; I + 4 < In.Width() && I + 4 < In.Height(); ++I) {
        C->SetPixels(In.Left + 2 + I + O, In.Top + 2 + I + O, clBtnText);
        C->SetPixels(In.Right - 3 - I + O, In.Top + 2 + I + O, clBtnText);
      }
    }
  }
}

void TTBFloatingWindowParent::PaintWindow() {
  TCustomForm::PaintWindow();
  DrawNCArea(Canvas(), kTBFloatFrame | kTBFloatCaption | kTBFloatCloseButton);
}

void TTBFloatingWindowParent::RedrawNCArea(int Parts) {
  (void)Parts;
  // The whole form is repainted whichever part was asked for, and PaintWindow then draws all three
  // parts.
  Invalidate();
}

void TTBFloatingWindowParent::SetClosePressed(bool V) {
  // Tracking may report the same state repeatedly; this spares a repaint for each report.
  if (FClosePressed == V) return;
  FClosePressed = V;
  RedrawNCArea(kTBFloatCloseButton);
}

void TTBFloatingWindowParent::WMLButtonDown(TMessage& M) {
  const TPoint P = Point(M.XPos(), M.YPos());
  const int Hit = HitTest(P);
  TTBCustomDockableWindow* D = FDockableWindow;
  if (!D || Hit == HTCLIENT || Hit == HTNOWHERE) {
    TCustomForm::WMLButtonDown(M);
    return;
  }
  if (Hit >= HTLEFT && Hit <= HTBOTTOMRIGHT) {
    if (D->Resizable()) {
      D->FPressScreenPos = ClientToScreen(P);
      // BeginSizing takes the edge as an offset from HTLEFT, so HTLEFT itself is 0. The press
      // position is stored first, in screen coordinates.
      D->BeginSizing(Hit - HTLEFT);
    }
  } else if (Hit == kTBHitCloseButton) {
    TRect B = CloseButtonRect(true);
    // Tracking works in screen coordinates, so the button is shifted by the form's origin.
    const TPoint O = ClientToScreen({0, 0});
    OffsetRect(B, O.X, O.Y);
    // Docked while the button was held (a double click on the window):
    // this floating window is gone and the click closes nothing.
    const TLoopHold held{this, D};
    const bool clicked = TrackNCButton(
        B, [this](bool Pressed) { SetClosePressed(Pressed); }, held);
    // Closes the window if it is still the one hosted here; the member is read after clicked is
    // known to be true.
    if (clicked && FDockableWindow == D) D->Close();
  } else if (Hit == kTBHitFloatingCaption) {
    const TPoint S = ClientToScreen(P);
    // The press lies outside the hosted window, so these client coordinates can be negative.
    const TPoint G = D->ScreenToClient(S);
    D->BeginMoving(G.X, G.Y);
  }
}

void TTBFloatingWindowParent::WMLButtonDblClk(TMessage& M) {
  const TPoint P = Point(M.XPos(), M.YPos());
  if (FDockableWindow && HitTest(P) == kTBHitFloatingCaption) {
    FDockableWindow->ToggleDocked();
    return;
  }
  TCustomForm::WMLButtonDblClk(M);
}

void TTBFloatingWindowParent::WMRButtonUp(TMessage& M) {
  const TPoint P = Point(M.XPos(), M.YPos());
  if (FDockableWindow && HitTest(P) != HTCLIENT) {
    const TPoint S = ClientToScreen(P);
    // Screen x goes into the low 16 bits and y into the high 16: (300, 200) gives 200 * 65536 +
    // 300 = 13107500.
    FDockableWindow->Perform(WM_CONTEXTMENU, 0, static_cast<LPARAM>((S.X & 0xFFFF) | ((S.Y & 0xFFFF) << 16)));
    return;
  }
  TCustomForm::WMRButtonUp(M);
}

void TTBFloatingWindowParent::WMMouseMove(TMessage& M) {
  TCustomForm::WMMouseMove(M);
  const TPoint P = Point(M.XPos(), M.YPos());
  // Stays the default over the client area, the caption and its button, and over the borders of a
  // window that is not resizable, for which HitTest gives no edge.
  TCursor Want = crDefault;
  switch (HitTest(P)) {
    case HTLEFT:
    case HTRIGHT: Want = crSizeWE; break;
    case HTTOP:
    case HTBOTTOM: Want = crSizeNS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: Want = crSizeNWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: Want = crSizeNESW; break;
    default: break;
  }
  if (Cursor() != Want) SetCursor(Want);
}

void TTBFloatingWindowParent::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_DIALOGKEY:
      // Escape gives the keyboard back to the host form.
      if (Message.WParam == VK_ESCAPE && KeyboardStateToShiftState().Contains(ssShift) == false && FParentForm) {
        if (FParentForm->CanFocus()) FParentForm->SetFocus();
        // Marks the key as handled even when the host cannot take the focus. With Shift held, or
        // without a host, Escape goes on to the base class.
        Message.Result = 1;
        return;
      }
      break;
    case WM_CLOSE:
      // Alt+F4 on a floating window closes its host form.
      if (FParentForm && FParentForm->HandleAllocated()) FParentForm->Close();
      Message.Result = 0;
      // Returns without the base handler, so this form does not close itself; without a host the
      // message has no effect.
      return;
    default: break;
  }
  TCustomForm::Dispatch(Message);
}
