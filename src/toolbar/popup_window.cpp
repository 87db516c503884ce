// Popup windows of submenus and menus, and the placement of a popup beside the item it drops from.
#include "toolbar/popup_window.h"

#include <algorithm>

#include "platform/gfx/bitmap.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/syssettings.h"
#include "platform/ui/controls/edges.h"
#include "toolbar/accessibility.h"
#include "toolbar/common.h"

void DestroyPopupWindow(TTBPopupWindow* W) { delete W; }

namespace {
bool Overlaps(const TRect& a, const TRect& b) {
  // The comparisons are strict, so rectangles that merely touch do not overlap: a popup whose top
  // equals its item's bottom counts as clear of it.
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}
}  // namespace

// Works in three stages: a preferred corner chosen by the kind of popup, then corrections that
// keep it on the monitor and off its item, and last the slide directions, read from where it ended
// up. The vertical position is settled first because the horizontal choices test rectangles at
// that y.
TTBPopupPlacement PlacePopup(const TTBPopupPlacementInput& In) {
  TTBPopupPlacement out;
  const TRect& R = In.R;
  const TRect& M = In.M;
  const int W = In.W, H = In.H;
  // Without a callback the count is 0 for every rectangle, so the "covers fewer" tests below fail
  // and just an overlap with the item can move the popup.
  auto covers = [&](int x, int y) { return In.Covers ? In.Covers(TRect(x, y, x + W, y + H)) : 0; };
  auto overlapsR = [&](int x, int y) { return Overlaps(TRect(x, y, x + W, y + H), R); };
  int x, y;
  if (!In.HasParentView) {
    x = In.PopupPoint.X;
    y = In.PopupPoint.Y;
    if (In.Alignment == 1) x -= W;
    else if (In.Alignment == 2) x -= W / 2;
  } else if (In.OpenedSideways) {
    // A submenu overlaps its parent item by 3 pixels, the popup's frame, so its
    // first item lines up with the item that opened it.
    x = R.Right - 3;
    y = R.Top - 3;
  } else if (In.Chevron) {
    if (In.ChevronVertical) {
      x = R.Left - W;
      y = R.Top;
    } else {
      x = R.Right - W;
      y = R.Bottom;
    }
  } else if (In.ParentVertical) {
    // A vertical parent's popup starts on the left of its item; the later checks may move it to
    // the right side.
    x = R.Left - W;
    y = R.Top;
  } else {
    x = In.DropAlignmentRight ? R.Right - W : R.Left;
    y = R.Bottom;
  }
  // Vertically within the monitor, above the item when below does not fit.
  if (y + H > M.Bottom && !(In.HasParentView && In.ParentVertical)) {
    // A submenu flipped upward passes its item's bottom by the 3-pixel frame, so its last item
    // lines up with the opener. With R from 900 to 920, H 300 and M.Bottom 1000, y starts at 897
    // and does not fit; a is 923 - 300 = 623.
    int a = (In.OpenedSideways ? R.Bottom + 3 : R.Top) - H;
    if (a >= M.Top) y = a;
  }
  // Reached with y still too low when there was no room above, or for a vertical parent, which
  // skips the flip. The top is clamped last, so a popup taller than the monitor keeps its upper
  // edge visible.
  if (y + H > M.Bottom) y = M.Bottom - H;
  if (y < M.Top) y = M.Top;

  if (In.OpenedSideways) {
    bool left = In.ParentLeftward;
    // Runs at most twice. A chain that already opens leftward tries the left first and falls back
    // to the right if that leaves the monitor. When the right does not fit either, the left is
    // taken anyway and clamped below. With R from 700 to 900, W 200 and M.Right 1000, x 897 does
    // not fit and becomes 703 - 200 = 503.
    for (;;) {
      if (!left && x + W <= M.Right) break;
      int l = (In.HasParentView ? R.Left + 3 : x) - W;
      if (!left || l >= M.Left) {
        x = l;
        out.Leftward = true;
        break;
      }
      left = false;
    }
    if (x < M.Left) x = M.Left;
  } else {
    // A right-aligned menu that would cross the left edge goes back to starting at the point.
    if (!In.HasParentView && In.Alignment == 1 && x < M.Left) x += W;
    // A left-aligned menu at a point flips to end at that point; the other kinds are pushed in
    // just far enough to fit.
    if (x + W > M.Right) {
      if (In.HasParentView || In.Alignment != 0) x = M.Right - W;
      else x -= W;
    }
    if (x < M.Left) x = M.Left;
    if (In.HasParentView && In.ParentVertical) {
      // The right side is taken if it fits on the monitor and either hides fewer of the parent's
      // viewers or the present position lies over the item.
      if (R.Right + W <= M.Right && (covers(R.Right, y) < covers(x, y) || overlapsR(x, y))) x = R.Right;
      if (overlapsR(x, y)) {
        // Neither side was clear of the item, so the popup goes below it, or above when below does
        // not fit.
        y = R.Bottom + H > M.Bottom ? R.Top - H : R.Bottom;
        if (y < M.Top) y = M.Top;
      }
    } else if (In.HasParentView) {
      int a2 = R.Top - H;
      // Having been pushed up from the monitor's bottom, the popup may lie over its item or its
      // neighbours; directly above the item is then better. If it still overlaps, it goes beside
      // the item.
      if (a2 >= M.Top && (covers(x, a2) < covers(x, y) || overlapsR(x, y))) y = a2;
      if (overlapsR(x, y)) {
        x = R.Right + W > M.Right ? R.Left - W : R.Right;
        if (x < M.Left) x = M.Left;
      }
    }
  }

  if (In.OpenedSideways) {
    // A submenu overlaps its item by the frame, so the edge tests of the other branch would miss
    // its side; the centres are compared instead. For x 503 and W 200 the centre 603 lies left of
    // an item centred at 800.
    out.Directions = (x + W / 2 < (R.Left + R.Right) / 2) ? tbadLeft : tbadRight;
  } else {
    // Two bits can be set together: a menu at a point with its corner there gets down and right, a
    // diagonal slide. If the popup still overlaps the item none may be set, and ShowPopup then
    // animates only a fade.
    if (y >= R.Bottom) out.Directions |= tbadDown;
    if (R.Top >= y + H) out.Directions |= tbadUp;
    if (x >= R.Right) out.Directions |= tbadRight;
    if (R.Left >= x + W) out.Directions |= tbadLeft;
  }
  out.Pos = TPoint(x, y);
  return out;
}

// ---------------------------------------------------------------------------
// The popup view

ZV_CLASS_IMPL_NOPROPS(TTBPopupView, TTBView)

TTBPopupView::TTBPopupView(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AParentItem, TWinControl* AWindow,
                           TTBPopupWindow* APopup, bool ACustomizing)
    : TTBView(AOwner, AParentView, AParentItem, AWindow, false, ACustomizing, false), FPopup(APopup) {}

void TTBPopupView::SizeWindow(int AWidth, int AHeight) {
  // A 3-pixel frame round the client on every side.
  FPopup->SetBounds(FPopup->Left(), FPopup->Top(), AWidth + 6, AHeight + 6);
  // The window's own size is the client's plus the frame, 106 by 66 for a client of 100 by 60.
  // CreatePopup reads that outer size for the placement.
  FPopup->Client()->SetBounds(3, 3, AWidth, AHeight);
}

TFont* TTBPopupView::GetFont() { return FPopup->Font(); }

bool TTBPopupView::HasTimerWindow() const { return FPopup->Client()->HandleAllocated(); }
void TTBPopupView::SetWindowTimer(int Id, int Interval) {
  ::SetTimer(FPopup->Client()->Handle(), static_cast<unsigned>(Id), static_cast<unsigned>(Interval));
}
void TTBPopupView::KillWindowTimer(int Id) {
  if (FPopup->Client()->HandleAllocated()) ::KillTimer(FPopup->Client()->Handle(), static_cast<unsigned>(Id));
}

void TTBPopupView::HandleTimer(unsigned Id) {
  // View timers are window timers 9000 + the timer's id (see TTBView::StartTimer).
  switch (Id - 9000) {
    // An open child popup is closed before the next one opens.
    case tiOpen:
      CloseChildPopups();
      OpenChildPopup(false);
      break;
    case tiClose: CloseChildPopups(); break;
    // Window timers repeat until killed, so a scroll goes on by itself and the timer is stopped
    // here once there is nothing more to scroll to. Downward works alike.
    case tiScrollUp:
      if (ShowUpArrow()) Scroll(false);
      else StopTimer(tiScrollUp);
      break;
    case tiScrollDown:
      if (ShowDownArrow()) Scroll(true);
      else StopTimer(tiScrollDown);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// The popup window

ZV_CLASS_IMPL_NOPROPS(TTBPopupClient, TCustomControl)

TTBPopupClient::TTBPopupClient(TComponent* AOwner, TTBPopupWindow* APopup) : TCustomControl(AOwner), FPopup(APopup) {}

void TTBPopupClient::WndProc(TMessage& Message) {
  // The view has no window of its own and sets its timers on this client, so their messages arrive
  // here. Other timer ids go on to the base class.
  if (Message.Msg == WM_TIMER && Message.WParam >= 9000 && Message.WParam <= 9003) {
    FPopup->View()->HandleTimer(static_cast<unsigned>(Message.WParam));
    return;
  }
  if (Message.Msg == CM_HINTSHOW) {
    FPopup->View()->HandleHintShowMessage(Message);
    return;
  }
  TCustomControl::WndProc(Message);
}

void TTBPopupClient::Paint() {
  // Comes before any drawing, so that a repaint during an animation first gives the window back
  // its own painting.
  FPopup->PaintStarted(true);
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->Brush()->SetColor(FPopup->Color());
  Canvas()->FillRect(ClientRect());
  FPopup->View()->DrawSubitems(Canvas());
  FPopup->PaintScrollArrows(Canvas());
}

ZV_CLASS_IMPL_NOPROPS(TTBPopupWindow, TPopupControl)

TTBPopupWindow::TTBPopupWindow(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AParentItem, bool ACustomizing)
    : TPopupControl(AOwner) {
  SetVisible(false);
  // A placeholder size until the view measures its items.
  SetBounds(0, 0, 320, 240);
  SetShowHint(true);
  SetColor(clMenu);
  // The client is made before the view, which takes it as its window.
  FClient = new TTBPopupClient(this, this);
  FClient->SetParent(this);
  FClient->SetColor(clMenu);
  FView = new TTBPopupView(this, AParentView, AParentItem, FClient, this, ACustomizing);
  FView->SetState(FView->State() | vsModal);
  // The window's font is settled first because the client copies it in the next line.
  Font()->Assign(AParentView ? AParentView->GetFont() : ToolbarMenuFont());
  FClient->Font()->Assign(Font());
  // A submenu takes over whether its parent shows accelerator underlines; a menu without a parent
  // starts with them hidden.
  if (AParentView) {
    FView->SetStyle(FView->Style() | (AParentView->Style() & vsUseHiddenAccels));
    FView->SetState(FView->State() | (AParentView->State() & vsShowAccels));
  } else {
    FView->SetStyle(FView->Style() | vsUseHiddenAccels);
    FView->SetAccelsVisibility(false);
  }
}

TTBPopupWindow::~TTBPopupWindow() {
  // The order matters: child popups and the closing event need the live view, the animation must
  // let go of this window while its handle exists, and the timers are killed through the client's
  // handle. The client is not deleted here, since it was created with this window as owner.
  FView->CloseChildPopups();
  if (FShownOnce) NotifyMenuEvent(FView, false);
  if (HandleAllocated()) EndMenuAnimationFor(Handle());
  FView->StopAllTimers();
  delete FView;
  FView = nullptr;
}

void TTBPopupWindow::Paint() {
  PaintStarted(false);
  PaintFrame(Canvas());
}

void TTBPopupWindow::PaintStarted(bool Client) {
  // Frame and client are tracked apart, because showing the window paints each of them once. The
  // first paint of either leaves the animation alone; the second of the same part ends it.
  bool& painted = Client ? FClientPainted : FFramePainted;
  if (painted && HandleAllocated()) EndMenuAnimationFor(Handle());
  painted = true;
}

void TTBPopupWindow::WndProc(TMessage& Message) {
  if (Message.Msg == WM_PRINT) {
    // A message without a canvas paints nothing and is not passed on to the base class either.
    if (auto* c = reinterpret_cast<TCanvas*>(Message.WParam)) PaintTo(c);
    return;
  }
  TPopupControl::WndProc(Message);
}

void TTBPopupWindow::PaintFrame(TCanvas* C) {
  TRect r(0, 0, Width(), Height());
  C->Brush()->SetStyle(bsSolid);
  if (FlatMenusOn()) {
    C->Brush()->SetColor(clBtnShadow);
    C->FrameRect(r);
    C->Brush()->SetColor(Color());
    // One shadow line and two lines in the window's colour make up the 3-pixel frame.
    for (int i = 0; i < 2; ++i) {
      r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
      C->FrameRect(r);
    }
  } else {
    // BF_ADJUST shrinks r by the 2-pixel raised edge, so the line drawn after it is the third
    // pixel of the frame.
    DrawEdge(C, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    C->Brush()->SetColor(clBtnFace);
    C->FrameRect(r);
  }
}

void TTBPopupWindow::PaintTo(TCanvas* C) {
  PaintFrame(C);
  int w = FClient->Width(), h = FClient->Height();
  if (w <= 0 || h <= 0) return;
  // The content is drawn into a bitmap of its own because the view draws from the client's origin;
  // the picture is then placed inside the frame at 3, 3.
  TBitmap client(w, h, pf32bit);
  TCanvas* cc = client.Canvas();
  cc->Brush()->SetStyle(bsSolid);
  cc->Brush()->SetColor(Color());
  cc->FillRect(TRect(0, 0, w, h));
  FView->DrawSubitems(cc);
  PaintScrollArrows(cc);
  C->Draw(3, 3, &client);
}

void TTBPopupWindow::PaintScrollArrows(TCanvas* Canvas) {
  auto arrow = [&](const TRect& r, bool up) {
    // For a strip 100 wide and 19 high c is (50, 8), and the up arrow has its base from 47 to 53
    // at y 11 and its tip at c. The down arrow has its base at c's height and its tip 3 pixels
    // below.
    TPoint c((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 - 1);
    std::vector<TPoint> p = up ? std::vector<TPoint>{TPoint(c.X - 3, c.Y + 3), TPoint(c.X + 3, c.Y + 3), c}
                               : std::vector<TPoint>{TPoint(c.X - 3, c.Y), TPoint(c.X + 3, c.Y), TPoint(c.X, c.Y + 3)};
    Canvas->Pen()->SetColor(clMenuText);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(clMenuText);
    Canvas->Polygon(p);
  };
  int w = FClient->ClientWidth(), h = FClient->ClientHeight();
  // A 19-pixel strip for each scroll arrow, a menu row's height.
  if (FView->ShowUpArrow()) arrow(TRect(0, 0, w, 19), true);
  if (FView->ShowDownArrow()) arrow(TRect(0, h - 19, w, h), false);
}

void TTBPopupWindow::ShowPopup() {
  TTBView* parent = FView->ParentView();
  const TSystemSettings& s = SystemSettings();
  // A popup that opens with an item already selected appears at once, as does one whose parent
  // forbids animation. Without fading at least one slide direction is needed.
  if (!FView->Selected() && !(parent && (parent->State() & vsNoAnimation)) && s.MenuAnimation &&
      (s.MenuFade || FAnimationDirection != 0)) {
    // The animation works on a window handle, so it must exist first. StartMenuAnimation shows the
    // window itself, hence the return without Show.
    HandleNeeded();
    StartMenuAnimation(Handle(), s.MenuFade, FAnimationDirection);
    return;
  }
  Show();
}

TTBPopupWindow* PopupWindowOf(TControl* Control) {
  // Starts at the control itself and climbs through its parents, so a control nested anywhere in a
  // popup finds its window.
  for (TControl* c = Control; c; c = c->Parent()) {
    if (auto* client = dynamic_cast<TTBPopupClient*>(c)) return client->Popup();
    if (auto* w = dynamic_cast<TTBPopupWindow*>(c)) return w;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Opening an item's popup

namespace {
bool PopupSoundPlayed = false;
}

TTBPopupWindow* TTBCustomItem::CreatePopup(TTBView* ParentView, TTBItemViewer* ParentViewer, bool PositionAsSubmenu,
                                           bool SelectFirstItem, bool Customizing, TPoint PopupPoint, int Alignment) {
  // The popup handlers run before the window is made and measured, so items they change are
  // counted in its size.
  if (LinkSubitems()) LinkSubitems()->DoPopup(this, true);
  DoPopup(this, false);
  TTBView* chevron = GetChevronParentView();
  // A chevron's menu shows the items of the toolbar's parent item, not those of the chevron item.
  TTBCustomItem* shown = chevron ? chevron->ParentItem() : this;
  // Created without an owner: the caller must delete the returned window, and the handler at the
  // end deletes it on failure.
  auto* window = new TTBPopupWindow(nullptr, ParentView, shown, Customizing);
  try {
    TTBPopupView* view = window->View();
    if (chevron) {
      view->SetChevronParentView(chevron);
      view->SetIsToolbar(true);
      view->SetStyle(view->Style() | (chevron->Style() & vsAlwaysShowHints));
      window->SetColor(clBtnFace);
      window->Client()->SetColor(clBtnFace);
    }
    TRect R, M;
    if (ParentView) {
      // The viewer's bounds are read next and have to be up to date. ParentViewer must not be null
      // when there is a parent view.
      ParentView->ValidatePositions();
      TRect b = ParentViewer->BoundsRect;
      TPoint tl =
          ParentView->Window() ? ParentView->Window()->ClientToScreen(TPoint(b.Left, b.Top)) : TPoint(b.Left, b.Top);
      R = TRect(tl.X, tl.Y, tl.X + b.Width(), tl.Y + b.Height());
      M = ParentView->MonitorRect();
      if (M.Width() <= 0 || M.Height() <= 0) M = MonitorRectForRect(R, false);
    } else {
      R = TRect(PopupPoint.X, PopupPoint.Y, PopupPoint.X, PopupPoint.Y);
      M = MonitorRectForPoint(PopupPoint, false);
    }
    view->SetMonitorRect(M);
    // The limits leave room for the 3-pixel frame on either side.
    if (chevron) view->SetWrapOffset(M.Width() - 6);
    else view->SetMaxHeight(M.Height() - 6);
    if (SelectFirstItem) view->SetSelected(view->FirstSelectable());
    // Gives the window its real size, which the placement input takes as W and H; before this it
    // has the constructor's placeholder size.
    view->UpdatePositions();
    TTBPopupPlacementInput in;
    in.HasParentView = ParentView != nullptr;
    in.ParentVertical = ParentView && ParentView->Orientation() == tbvoVertical;
    in.ParentLeftward = ParentView && (ParentView->State() & vsOppositePopup);
    in.OpenedSideways = PositionAsSubmenu && ParentView;
    in.Chevron = chevron != nullptr;
    in.ChevronVertical = chevron && chevron->Orientation() == tbvoVertical;
    in.R = R;
    in.M = M;
    in.PopupPoint = PopupPoint;
    in.Alignment = Alignment;
    in.DropAlignmentRight = SystemSettings().MenuDropAlignmentRight;
    in.W = window->Width();
    in.H = window->Height();
    in.Covers = [ParentView](const TRect& pr) {
      int n = 0;
      if (!ParentView || !ParentView->Window()) return 0;
      for (int i = 0; i < ParentView->ViewerCount(); ++i) {
        TTBItemViewer* v = ParentView->Viewers(i);
        if (!v->Show) continue;
        TPoint tl = ParentView->Window()->ClientToScreen(TPoint(v->BoundsRect.Left, v->BoundsRect.Top));
        TRect s(tl.X, tl.Y, tl.X + v->BoundsRect.Width(), tl.Y + v->BoundsRect.Height());
        // Only viewers that lie wholly inside the popup count; one that is partly hidden does not.
        if (s.Left >= pr.Left && s.Right <= pr.Right && s.Top >= pr.Top && s.Bottom <= pr.Bottom) ++n;
      }
      return n;
    };
    TTBPopupPlacement place = PlacePopup(in);
    // Remembered in the view's state, from which the next submenu's ParentLeftward is read, so a
    // chain that has turned left keeps going left.
    if (place.Leftward) view->SetState(view->State() | vsOppositePopup);
    window->SetAnimationDirections(place.Directions);
    window->SetBounds(place.Pos.X, place.Pos.Y, in.W, in.H);
    if (ParentView) {
      // The parent learns of its open popup before it is shown; the exception handler takes this
      // back if a later step fails.
      ParentView->SetOpenViewer(ParentViewer, view, window);
      if (ParentView->IsToolbar()) {
        ParentView->SetState(ParentView->State() | vsDropDownMenus);
        ParentView->Invalidate(ParentViewer);
        // Painted now: the button shows pressed while the popup opens, not
        // when the menu loop first lets the toolbar paint.
        if (ParentView->Window()) ParentView->Window()->Update();
      }
    }
    view->SetState(view->State() | vsDrawInOrder);
    if (SystemSoundAssigned("MenuPopup")) {
      // The first popup with a sound is shown and painted before the sound plays; for later ones
      // the sound comes first. The flag is shared by all popups and is not reset here.
      if (!PopupSoundPlayed) {
        window->ShowPopup();
        window->Update();
        PlaySystemSound("MenuPopup");
        PopupSoundPlayed = true;
      } else {
        PlaySystemSound("MenuPopup");
        window->ShowPopup();
      }
    } else {
      window->ShowPopup();
    }
    // Set once showing has succeeded, so the destructor reports a menu's end only for a window
    // that got this far.
    window->FShownOnce = true;
    NotifyMenuEvent(view, true);
    if (view->Selected()) NotifyFocusEvent(view);
  } catch (...) {
    // The parent's record is cleared before the window is deleted, and only if it names this
    // window, so that no dangling pointer stays behind and another popup's entry is left alone.
    if (ParentView && ParentView->OpenViewerWindow() == window) ParentView->SetOpenViewer(nullptr, nullptr, nullptr);
    delete window;
    throw;
  }
  return window;
}
