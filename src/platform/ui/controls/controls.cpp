// TControl, TWinControl and TCustomControl, with handles, capture and posted and sent messages.
#include "platform/ui/controls/controls.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

#include "platform/rtl/mathutils.h"
#include "platform/rtl/positions.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/taborder.h"
#include "platform/ui/application/windowevents.h"
#include "platform/ui/menus/menus.h"
#include "platform/ui/qt/qt_ui.h"

// ---------------------------------------------------------------------------
// Handles, capture, posted messages

namespace {

// Runs the layer's controls on Qt widgets. A sent message goes through Perform to WindowProc,
// WndProc, Dispatch and a handler; a posted one waits in a queue that a Qt event empties. A
// windowed control gets its widget and handle on demand through CreateHandle, parents first, and
// this map leads from the handle to the control until DestroyHandle. PaintNow fills a surface
// image that the widget copies to the screen, and graphic children draw into their parent's
// surface. SetBounds leads through BoundsChanged to Realign, which places anchored and then
// aligned children.
std::map<HWND, TWinControl*>& Handles() {
  static std::map<HWND, TWinControl*> m;
  return m;
}
// Handles are never 0 ("no window") and never look like a small count or
// index, which keeps a mistaken handle easy to spot when debugging.
HWND NextHandle = 0x100;
// The one control that holds the mouse, or nil. It is not owned, so ~TControl clears it when that
// control goes.
TControl* CaptureControl = nullptr;

// Names its target by handle and not by pointer: if the control is gone by the time of delivery,
// the lookup fails and the message is dropped.
struct TPosted {
  HWND Handle;
  TMessage Msg;
};
std::deque<TPosted>& PostedQueue() {
  static std::deque<TPosted> q;
  return q;
}

class TPostedEvent : public QEvent {
public:
  TPostedEvent() : QEvent(static_cast<QEvent::Type>(QEvent::User + 101)) {}
};

class TPostDispatcher : public QObject {
public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User + 101) {
      // One event empties the whole queue; the events of the other messages then find nothing left
      // to do.
      DeliverPostedMessages();
      return true;
    }
    return QObject::event(e);
  }
};

TPostDispatcher* Dispatcher() {
  EnsureQtApplication();
  // Made once and not deleted, so events can be posted to it for the rest of the run.
  static TPostDispatcher* d = new TPostDispatcher();
  return d;
}

}  // namespace

TWinControl* FindControl(HWND Handle) {
  auto it = Handles().find(Handle);
  return it == Handles().end() ? nullptr : it->second;
}

void DeliverPostedMessages() {
  auto& q = PostedQueue();
  while (!q.empty()) {
    // Taken off the queue before it is handled, so a handler that runs an event loop of its own
    // does not get the same message again. Messages posted by a handler join the end and go out in
    // this same loop.
    TPosted p = q.front();
    q.pop_front();
    TMsg m{p.Handle, p.Msg.Msg, p.Msg.WParam, p.Msg.LParam};
    ReportQueuedMessage(m);
    // Looked up only now, because a watcher may have changed the target window in the message.
    if (TWinControl* c = FindControl(m.Hwnd)) {
      GuardEvent(c, [&] { c->Perform(m.Message, m.WParam, m.LParam); });
    }
  }
}

bool PostMessage(HWND Handle, unsigned Msg, WPARAM WParam, LPARAM LParam) {
  // An unknown handle is refused at once. A true result means queued, not handled.
  if (!FindControl(Handle)) return false;
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  PostedQueue().push_back({Handle, m});
  QCoreApplication::postEvent(Dispatcher(), new TPostedEvent());
  return true;
}

LRESULT SendMessage(HWND Handle, unsigned Msg, WPARAM WParam, LPARAM LParam) {
  TWinControl* c = FindControl(Handle);
  return c ? c->Perform(Msg, WParam, LParam) : 0;
}

// Takes over the region on success and deletes it once the mask has its own copy of the shape.
// When the result is 0 nothing was done and the region is still the caller's. A nil region gives
// the window back its full rectangle.
int SetWindowRgn(HWND Handle, HRGN Rgn, bool Redraw) {
  TWinControl* c = FindControl(Handle);
  QWidget* w = c ? c->Impl()->Widget.data() : nullptr;
  if (!w) return 0;
  if (!Rgn) {
    w->clearMask();
  } else {
    const QRegion& shape = GfxRegion(*Rgn);
    // Qt takes an empty mask for no mask at all; a pixel outside the widget
    // keeps an empty shape showing nothing, as the device does.
    w->setMask(shape.isEmpty() ? QRegion(-1, -1, 1, 1) : shape);
    DeleteObject(Rgn);
  }
  if (Redraw) w->update();
  return 1;
}

// The same name gives the same number for the whole run: the first name gets 0xC000, the next
// 0xC001. The numbers are counted by this process alone.
unsigned RegisterWindowMessage(const std::string& name) {
  static std::map<std::string, unsigned> names;
  auto it = names.find(name);
  if (it != names.end()) return it->second;
  // Registered messages live at 0xC000 and above, clear of the fixed message
  // numbers and of WM_USER/WM_APP ranges the controls use.
  const unsigned id = 0xC000 + static_cast<unsigned>(names.size());
  names[name] = id;
  return id;
}

TControl* GetCaptureControl() { return CaptureControl; }

void SetCaptureControl(TControl* Control) {
  if (CaptureControl == Control) return;
  TControl* old = CaptureControl;
  // Changed before the old holder is told, so its WM_CAPTURECHANGED handler already sees that it
  // no longer has the capture.
  CaptureControl = Control;
  if (old) old->Perform(WM_CAPTURECHANGED, 0, 0);
}

TShiftState KeysToShiftState(unsigned Keys) {
  TShiftState s;
  if (Keys & MK_SHIFT) s.Include(ssShift);
  if (Keys & MK_CONTROL) s.Include(ssCtrl);
  if (Keys & MK_LBUTTON) s.Include(ssLeft);
  if (Keys & MK_RBUTTON) s.Include(ssRight);
  if (Keys & MK_MBUTTON) s.Include(ssMiddle);
  return s;
}

// Bits 32 to 39 of the key data are the shift set: key data of 0x500000000 gives the bits 5. The
// parameter has to be 64 bits wide for this.
TShiftState KeyDataToShiftState(LPARAM KeyData) {
  // The layer keeps the shift state in the high bits of the key data.
  return TShiftState::FromBits(static_cast<uint64_t>(KeyData) >> 32 & 0xFF);
}

// Lines are drawn on the rectangle's last row and column (hence the
// decrements); the rectangle comes back shrunk by Width on every side.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
  Canvas->Pen()->SetWidth(1);
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Pen()->SetMode(pmCopy);
  // --Rect.Right;
  --Rect.Bottom;
  --Rect.Right;
  // Each turn draws one ring and moves inward. A rectangle (0, 0, 23, 22) with Width 1 is drawn on
  // columns 0 to 22 and rows 0 to 21, and comes back as (1, 1, 22, 21) after the increments below.
  while (Width > 0) {
    --Width;
    Canvas->Pen()->SetColor(TopColor);
    const TPoint tl[3] = {{Rect.Left, Rect.Bottom}, {Rect.Left, Rect.Top}, {Rect.Right, Rect.Top}};
    Canvas->Polyline(tl, 3);
    Canvas->Pen()->SetColor(BottomColor);
    // Left - 1: a polyline leaves out its last pixel, and the bottom line must
    // reach the left edge.
    const TPoint br[3] = {{Rect.Right, Rect.Top}, {Rect.Right, Rect.Bottom}, {Rect.Left - 1, Rect.Bottom}};
    Canvas->Polyline(br, 3);
    InflateRect(Rect, -1, -1);
  }
  ++Rect.Bottom;
  ++Rect.Right;
}

// ---------------------------------------------------------------------------
// TControl

ZV_CLASS_IMPL(TControl, TComponent)

void TControl::DeclareProperties(TClassInfo& c) {
  c.Integer<TControl>("Left", &TControl::Left, &TControl::SetLeft);
  c.Integer<TControl>("Top", &TControl::Top, &TControl::SetTop);
  c.Integer<TControl>("Width", &TControl::Width, &TControl::SetWidth);
  c.Integer<TControl>("Height", &TControl::Height, &TControl::SetHeight);
  c.Enum<TControl>("Align", AlignEnumInfo(), &TControl::Align, &TControl::SetAlign, alNone);
  c.Set<TControl>(
      "Anchors", AnchorsEnumInfo(), [](TControl* o) { return o->Anchors().Bits(); },
      [](TControl* o, uint64_t v) { o->SetAnchors(TAnchors::FromBits(v)); },
      static_cast<int64_t>(TAnchors{akLeft, akTop}.Bits()));
  c.String<TControl>(
       "Caption", [](TControl* o) { return o->Caption(); }, &TControl::SetText)
      .WithStored([](TObject* o) { return static_cast<TControl*>(o)->ControlStyle().Contains(csSetCaption); });
  // Saved only when the control has a colour of its own: SetColor ends following the parent, so a
  // saved copy of the parent's colour would cut that tie on loading. Font and ShowHint are stored
  // by the same rule.
  c.Integer<TControl>("Color", &TControl::Color, &TControl::SetColor)
      .WithIdents(&ColorIdents())
      .WithStored([](TObject* o) { return !static_cast<TControl*>(o)->ParentColor(); });
  c.Integer<TControl>("Cursor", &TControl::Cursor, &TControl::SetCursor, crDefault).WithIdents(&CursorIdents());
  c.Boolean<TControl>("Enabled", &TControl::Enabled, &TControl::SetEnabled, true);
  c.Object<TControl, TFont>("Font", &TControl::Font, [](TControl* o, TFont* f) {
     o->SetFont(f);
   }).WithStored([](TObject* o) { return !static_cast<TControl*>(o)->ParentFont(); });
  c.String<TControl>(
      "Hint", [](TControl* o) { return o->Hint(); }, &TControl::SetHint);
  c.Boolean<TControl>("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, true);
  c.Boolean<TControl>("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true);
  c.Boolean<TControl>("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true);
  c.Boolean<TControl>("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).WithStored([](TObject* o) {
    return !static_cast<TControl*>(o)->ParentShowHint();
  });
  c.Boolean<TControl>("Visible", &TControl::Visible, &TControl::SetVisible, true);
  c.Method<TControl, TNotifyEvent>(
      "OnClick", [](TControl* o) { return static_cast<bool>(o->OnClick); },
      [](TControl* o, TNotifyEvent e) { o->OnClick = std::move(e); });
  c.Method<TControl, TNotifyEvent>(
      "OnDblClick", [](TControl* o) { return static_cast<bool>(o->OnDblClick); },
      [](TControl* o, TNotifyEvent e) { o->OnDblClick = std::move(e); });
  c.Method<TControl, TMouseEvent>(
      "OnMouseDown", [](TControl* o) { return static_cast<bool>(o->OnMouseDown); },
      [](TControl* o, TMouseEvent e) { o->OnMouseDown = std::move(e); });
  c.Method<TControl, TMouseMoveEvent>(
      "OnMouseMove", [](TControl* o) { return static_cast<bool>(o->OnMouseMove); },
      [](TControl* o, TMouseMoveEvent e) { o->OnMouseMove = std::move(e); });
  c.Method<TControl, TMouseEvent>(
      "OnMouseUp", [](TControl* o) { return static_cast<bool>(o->OnMouseUp); },
      [](TControl* o, TMouseEvent e) { o->OnMouseUp = std::move(e); });
  c.Method<TControl, TNotifyEvent>(
      "OnResize", [](TControl* o) { return static_cast<bool>(o->OnResize); },
      [](TControl* o, TNotifyEvent e) { o->OnResize = std::move(e); });
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  // Messages enter through this replaceable function, so code outside the class can put its own in
  // front and still pass on to WndProc.
  WindowProc = [this](TMessage& m) { WndProc(m); };
  FFont->OnChange = [this](TObject*) {
    // Changing a control's own font ends its following the parent's.
    FParentFont = false;
    FontChanged();
  };
}

TControl::~TControl() {
  Destroying();
  ForgetDraggedControl(this);
  if (CaptureControl == this) CaptureControl = nullptr;
  // Takes the control out of the parent's list, which would otherwise keep a dangling pointer.
  if (FParent) FParent->RemoveControl(this);
  // The handler captures this control, so it is taken off before the members are destroyed.
  FFont->OnChange = nullptr;
}

void TControl::WndProc(TMessage& Message) { Dispatch(Message); }

LRESULT TControl::Perform(unsigned Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  if (WindowProc) WindowProc(m);
  else WndProc(m);
  return m.Result;
}

void TControl::DefaultHandler(TMessage&) {}

// Maps a message number to its virtual handler. CM_CHANGED, CM_SHOWHINTCHANGED and
// CM_CONTROLLISTCHANGE have no case here or in TWinControl, so they end in DefaultHandler unless a
// descendant or a replaced WindowProc takes them.
void TControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(M); return;
    case WM_LBUTTONUP: WMLButtonUp(M); return;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(M); return;
    case WM_RBUTTONDOWN: WMRButtonDown(M); return;
    case WM_RBUTTONUP: WMRButtonUp(M); return;
    case WM_RBUTTONDBLCLK: WMRButtonDblClk(M); return;
    case WM_MBUTTONDOWN: WMMButtonDown(M); return;
    case WM_MBUTTONUP: WMMButtonUp(M); return;
    case WM_MBUTTONDBLCLK: WMMButtonDblClk(M); return;
    case WM_MOUSEMOVE: WMMouseMove(M); return;
    case WM_MOUSEWHEEL: WMMouseWheel(M); return;
    case WM_CANCELMODE: WMCancelMode(M); return;
    case WM_CAPTURECHANGED: WMCaptureChanged(M); return;
    case WM_CONTEXTMENU: WMContextMenu(M); return;
    case CM_MOUSEENTER: CMMouseEnter(M); return;
    case CM_MOUSELEAVE: CMMouseLeave(M); return;
    case CM_ENABLEDCHANGED: CMEnabledChanged(M); return;
    case CM_VISIBLECHANGED: CMVisibleChanged(M); return;
    case CM_COLORCHANGED: CMColorChanged(M); return;
    case CM_FONTCHANGED: CMFontChanged(M); return;
    case CM_TEXTCHANGED: CMTextChanged(M); return;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(M); return;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(M); return;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(M); return;
    case CM_HITTEST: CMHitTest(M); return;
    case CM_CURSORCHANGED: CMCursorChanged(M); return;
    case CM_SYSCOLORCHANGE: CMSysColorChange(M); return;
    default: DefaultHandler(M); return;
  }
}

void TControl::DoMouseDown(TMessage& M, TMouseButton Button, TShiftState Shift) {
  MouseDown(Button, KeysToShiftState(static_cast<unsigned>(M.WParam)) + Shift, M.XPos(), M.YPos());
}

void TControl::DoMouseUp(TMessage& M, TMouseButton Button) {
  MouseUp(Button, KeysToShiftState(static_cast<unsigned>(M.WParam)), M.XPos(), M.YPos());
}

void TControl::WMLButtonDown(TMessage& M) {
  DefaultHandler(M);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  // Remembers that the press began on this control; WMLButtonUp turns it into a Click only with
  // this mark.
  if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
  if (FDragMode == dmAutomatic) BeginDragFrom(this, ClientToScreen(Point(M.XPos(), M.YPos())), -1);
  DoMouseDown(M, mbLeft, {});
}

// The press that ends a double click does not set csClicked, so its release raises no further
// Click.
void TControl::WMLButtonDblClk(TMessage& M) {
  DefaultHandler(M);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (FControlStyle.Contains(csClickEvents)) DblClick();
  DoMouseDown(M, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TMessage& M) {
  DefaultHandler(M);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
  if (FControlState.Contains(csClicked)) {
    // Cleared before Click runs, so a handler that sends messages of its own cannot use the same
    // press twice. The order for the program is Click first, then MouseUp.
    FControlState.Exclude(csClicked);
    // A click needs the release over the control, so a press dragged off it
    // can be taken back.
    if (ClientRect().Contains(Point(M.XPos(), M.YPos()))) Click();
  }
  DoMouseUp(M, mbLeft);
}

void TControl::WMRButtonDown(TMessage& M) {
  DefaultHandler(M);
  DoMouseDown(M, mbRight, {});
}
void TControl::WMRButtonDblClk(TMessage& M) {
  DefaultHandler(M);
  DoMouseDown(M, mbRight, {ssDouble});
}
void TControl::WMRButtonUp(TMessage& M) {
  DefaultHandler(M);
  DoMouseUp(M, mbRight);
  // A handler that sets a result on the release keeps the context menu from being asked for.
  if (M.Result == 0) {
    // The context menu follows the right button's release.
    const TPoint screen = ClientToScreen(Point(M.XPos(), M.YPos()));
    Perform(WM_CONTEXTMENU, 0, MAKELPARAM(screen.X, screen.Y));
  }
}
void TControl::WMMButtonDown(TMessage& M) {
  DefaultHandler(M);
  DoMouseDown(M, mbMiddle, {});
}
void TControl::WMMButtonDblClk(TMessage& M) {
  DefaultHandler(M);
  DoMouseDown(M, mbMiddle, {ssDouble});
}
void TControl::WMMButtonUp(TMessage& M) {
  DefaultHandler(M);
  DoMouseUp(M, mbMiddle);
}

void TControl::WMMouseMove(TMessage& M) {
  DefaultHandler(M);
  MouseMove(KeysToShiftState(static_cast<unsigned>(M.WParam)), M.XPos(), M.YPos());
}

void TControl::WMMouseWheel(TMessage& M) {
  const TShiftState shift = KeysToShiftState(M.WParamLo());
  // The words are signed: 0xFF88 is -120, one notch down, and the coordinates are negative on a
  // screen to the left of the main one.
  const int delta = static_cast<int16_t>(M.WParamHi());
  const TPoint pos = Point(static_cast<int16_t>(M.LParamLo()), static_cast<int16_t>(M.LParamHi()));
  if (DoMouseWheel(shift, delta, pos)) M.Result = 1;
  else DefaultHandler(M);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  if (handled) return true;
  // Fine wheels send parts of a notch, which add up here. With WHEEL_DELTA at its standard 120,
  // three turns of 40 make one step up, and a turn of -250 makes two steps down and leaves -10 for
  // the next. The result is that of the last step taken, or false when no step was full.
  FWheelAccumulator += WheelDelta;
  while (std::abs(FWheelAccumulator) >= WHEEL_DELTA) {
    const bool down = FWheelAccumulator < 0;
    FWheelAccumulator += down ? WHEEL_DELTA : -WHEEL_DELTA;
    handled = down ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
  }
  return handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
  return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
  return handled;
}

void TControl::WMCancelMode(TMessage& M) {
  DefaultHandler(M);
  if (MouseCapture()) {
    SetMouseCapture(false);
    // The made-up release at (-1, -1) lies outside a client area that starts at (0, 0), so
    // WMLButtonUp ends the press without a Click.
    if (FControlState.Contains(csLButtonDown)) Perform(WM_LBUTTONUP, 0, MAKELPARAM(-1, -1));
  }
  FControlState.Exclude(csClicked);
}

void TControl::WMCaptureChanged(TMessage& M) { DefaultHandler(M); }

TPoint TControl::KeyboardMenuPoint() const { return Point(ClientWidth() / 2, ClientHeight() / 2); }

void TControl::WMContextMenu(TMessage& M) {
  bool handled = false;
  const TPoint screen = Point(static_cast<int16_t>(M.LParamLo()), static_cast<int16_t>(M.LParamHi()));
  // A request made by the keyboard carries (-1, -1) in place of a screen point; OnContextPopup
  // gets that pair unchanged, while a mouse point is turned into client coordinates.
  const bool byKeys = screen.X == -1 && screen.Y == -1;
  if (OnContextPopup) OnContextPopup(this, byKeys ? screen : ScreenToClient(screen), handled);
  if (handled) {
    M.Result = 1;
    return;
  }
  // Shared by the controls: while one plays the right click, a nested request at (-1, -1) is not
  // turned into another click, which could go on without end.
  static bool clicking = false;
  if (byKeys && !clicking) {
    // The keys are a right click where the control shows what its menu is
    // for: whatever prepares the menu on the press (the row a grid's menu
    // acts on, the items it enables) prepares it alike, and the release asks
    // for the menu at that point, up the parents as a click's request goes.
    const TPoint p = KeyboardMenuPoint();
    clicking = true;
    // The destructor lowers the flag even when a handler throws; left up, it would stop later
    // keyboard requests from being played as clicks.
    struct TDone {
      ~TDone() { clicking = false; }
    } done;
    Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.X, p.Y));
    // WMRButtonUp turns this release into a WM_CONTEXTMENU with a real screen point, and that
    // second request opens the menu.
    Perform(WM_RBUTTONUP, 0, MAKELPARAM(p.X, p.Y));
    M.Result = 1;
    return;
  }
  if (FPopupMenu && FPopupMenu->AutoPopup()) {
    // Set before the menu opens, so that its handlers can tell which control it was opened for.
    FPopupMenu->SetPopupComponent(this);
    FPopupMenu->Popup(screen.X, screen.Y);
    M.Result = 1;
    return;
  }
  // Without a menu of its own the control passes the request to its parent.
  if (FParent) {
    // The point is in screen coordinates and goes up unchanged.
    FParent->Perform(WM_CONTEXTMENU, M.WParam, M.LParam);
    return;
  }
  DefaultHandler(M);
}

void TControl::CMMouseEnter(TMessage& M) {
  FMouseInside = true;
  // Passed upward with this control's address. LParam 0 therefore means the mouse entered the
  // control itself, and only then is OnMouseEnter raised; a parent told by a child only updates
  // its flag and passes the news on. CMMouseLeave works the same way.
  if (FParent) FParent->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(this));
  if (M.LParam == 0 && OnMouseEnter) OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& M) {
  FMouseInside = false;
  if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(this));
  if (M.LParam == 0 && OnMouseLeave) OnMouseLeave(this);
}

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
void TControl::CMVisibleChanged(TMessage&) { Invalidate(); }
void TControl::CMColorChanged(TMessage&) { Invalidate(); }
void TControl::CMFontChanged(TMessage&) { Invalidate(); }
void TControl::CMTextChanged(TMessage&) { Invalidate(); }
void TControl::CMCursorChanged(TMessage&) {}
void TControl::CMSysColorChange(TMessage&) { Invalidate(); }

void TControl::CMParentColorChanged(TMessage& M) {
  if (FParentColor && FParent) {
    // Written to the field, since SetColor would count as a colour of the control's own and end
    // the following.
    FColor = FParent->Color();
    Perform(CM_COLORCHANGED, 0, 0);
    FParentColor = true;
  }
  (void)M;
}

void TControl::CMParentFontChanged(TMessage&) {
  if (FParentFont && FParent) {
    FFont->Assign(FParent->Font());
    // Assign changes the font, and the font's OnChange handler clears this flag, so it is set
    // again.
    FParentFont = true;
  }
}

void TControl::CMParentShowHintChanged(TMessage&) {
  if (FParentShowHint && FParent && FShowHint != FParent->ShowHint()) {
    FShowHint = FParent->ShowHint();
    Perform(CM_SHOWHINTCHANGED, 0, 0);
  }
}

// ControlAtPos asks this question: any result but 0 claims the point, and a descendant that
// answers 0 lets the mouse through to what lies beneath.
void TControl::CMHitTest(TMessage& M) { M.Result = HTCLIENT; }

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::Changed() { Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this)); }

void TControl::FontChanged() { Perform(CM_FONTCHANGED, 0, 0); }

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* Value) {
  // A component that is not a windowed control cannot be a parent and is ignored, as is nil.
  if (auto* w = dynamic_cast<TWinControl*>(Value)) SetParent(w);
}

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // The old parent lets go first, so the control is in one parent's list at a time.
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

void TControl::ScaleBy(int M, int D) {
  // Equal numbers change nothing, and a zero or negative one is ignored, which also keeps MulDiv
  // from dividing by 0.
  if (M != D && M > 0 && D > 0) ChangeScale(M, D);
}

void TControl::ChangeScale(int M, int D) {
  // The size scaled is the one before the least size grows with it.
  const TRect was = BoundsRect();
  // Going from 96 to 120 dots per inch, ScaleBy(120, 96) turns a least width of 100 into 125. A
  // limit of 0 stays 0 and so still means none.
  FMinWidth = MulDiv(FMinWidth, M, D);
  FMinHeight = MulDiv(FMinHeight, M, D);
  FMaxWidth = MulDiv(FMaxWidth, M, D);
  FMaxHeight = MulDiv(FMaxHeight, M, D);
  if (FMinWidth || FMinHeight || FMaxWidth || FMaxHeight) MinSizeChanged();
  SetBounds(MulDiv(was.Left, M, D), MulDiv(was.Top, M, D), MulDiv(was.Width(), M, D), MulDiv(was.Height(), M, D));
  // Only a font of the control's own is scaled here; one that follows the parent gets its size
  // from there, and scaling it too would count twice.
  if (!ParentFont()) Font()->SetSize(MulDiv(Font()->Size(), M, D));
}

void TWinControl::ChangeScale(int M, int D) {
  // A copy: a child's change of size may realign the others.
  const std::vector<TControl*> children(FControls);
  for (TControl* c : children) c->ChangeScale(M, D);
  TControl::ChangeScale(M, D);
}

// Holds the size to its limits and returns early when nothing changed, which is what lets mutual
// calls between a parent's layout and its children come to rest. After the fields are set, the
// anchor distances are taken anew, the widget follows through BoundsChanged, and an aligned
// control makes its parent lay out again.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (FComponentState.Contains(csLoading)) {
    // A stream may hold any integer; the edges and anchor distances computed
    // from these must not overflow.
    ALeft = std::clamp(ALeft, -kMaxStreamedBound, kMaxStreamedBound);
    ATop = std::clamp(ATop, -kMaxStreamedBound, kMaxStreamedBound);
    AWidth = std::min(AWidth, kMaxStreamedBound);
    AHeight = std::min(AHeight, kMaxStreamedBound);
  }
  if (FMaxWidth > 0) AWidth = std::min(AWidth, FMaxWidth);
  if (FMaxHeight > 0) AHeight = std::min(AHeight, FMaxHeight);
  // The minimum is applied after the maximum and so wins: with a maximum of 50 and a minimum of 80
  // the width is 80. A negative width is raised to the minimum too.
  AWidth = std::max(AWidth, FMinWidth);
  AHeight = std::max(AHeight, FMinHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  const bool sizeChanged = AWidth != FWidth || AHeight != FHeight;
  // A graphic control is painted by its parent: the old place is redrawn.
  if (FParent && IsGraphic()) FParent->Invalidate();
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  UpdateAnchorRules();
  BoundsChanged(sizeChanged);
  // While loading, siblings may not be there yet; Loaded asks for the layout afterwards.
  if (FParent && FAlign != alNone && !FComponentState.Contains(csLoading)) FParent->Realign();
}

void TControl::SetMinWidth(int v) {
  v = std::max(v, 0);
  if (v == FMinWidth) return;
  FMinWidth = v;
  MinSizeChanged();
}

void TControl::SetMinHeight(int v) {
  v = std::max(v, 0);
  if (v == FMinHeight) return;
  FMinHeight = v;
  MinSizeChanged();
}

void TControl::SetMaxWidth(int v) {
  v = std::max(v, 0);
  if (v == FMaxWidth) return;
  // 0 means no limit, so a negative value becomes that.
  FMaxWidth = v;
  MinSizeChanged();
}

void TControl::SetMaxHeight(int v) {
  v = std::max(v, 0);
  if (v == FMaxHeight) return;
  FMaxHeight = v;
  MinSizeChanged();
}

// Setting the same bounds again runs them through the new limits; when they still fit, SetBounds
// returns without doing anything.
void TControl::MinSizeChanged() { SetBounds(FLeft, FTop, FWidth, FHeight); }

void TControl::BoundsChanged(bool sizeChanged) {
  Invalidate();
  // Windowed controls override this method and raise Resize through WM_SIZE instead.
  if (sizeChanged && !FComponentState.Contains(csLoading)) Resize();
}

void TControl::UpdateAnchorRules() {
  if (!FParent) return;
  const TRect pc = FParent->ClientRect();
  // The distances to the parent's right and bottom edges are kept, so right-
  // and bottom-anchored controls keep them when the parent is resized. The
  // edges are the client area's, in the coordinates the control is placed
  // in (a tab control's client area starts below its tabs).
  FAnchorRight = pc.Right - (FLeft + FWidth);
  FAnchorBottom = pc.Bottom - (FTop + FHeight);
}

TPoint TControl::ClientOrigin() const {
  if (!FParent) return Point(FLeft, FTop);
  // Each parent adds its own origin and the offset at which it places children, up to a control
  // without a parent, whose position counts as a screen position. A windowed parent with a widget
  // answers from the widget's real place.
  const TPoint p = FParent->ClientOrigin(), o = FParent->ChildOrigin();
  return Point(p.X + o.X + FLeft, p.Y + o.Y + FTop);
}

TPoint TControl::ClientToScreen(TPoint p) const {
  const TPoint o = ClientOrigin();
  return Point(p.X + o.X, p.Y + o.Y);
}

TPoint TControl::ScreenToClient(TPoint p) const {
  const TPoint o = ClientOrigin();
  return Point(p.X - o.X, p.Y - o.Y);
}

void TControl::SetAlign(TAlign v) {
  if (FAlign == v) return;
  FAlign = v;
  if (FParent && !FComponentState.Contains(csLoading)) FParent->Realign();
}

void TControl::SetAnchors(TAnchors v) {
  if (FAnchors == v) return;
  FAnchors = v;
  UpdateAnchorRules();
}

void TControl::SetVisible(bool v) {
  if (FVisible == v) return;
  VisibleChanging();
  FVisible = v;
  // Sent after the field is changed, so handlers see the new state; VisibleChanging runs while the
  // old one still holds.
  Perform(CM_VISIBLECHANGED, v ? 1 : 0, 0);
  if (FParent) {
    // A hidden control gives up its band in the layout, and a shown one takes it back.
    if (FAlign != alNone) FParent->Realign();
    if (IsGraphic()) FParent->Invalidate();
  }
}

bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

void TControl::SetEnabled(bool v) {
  if (FEnabled == v) return;
  FEnabled = v;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor v) {
  // Setting a colour, even the same one, ends following the parent's colour.
  if (FColor == v) {
    FParentColor = false;
    return;
  }
  FColor = v;
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool v) {
  if (FParentColor == v) return;
  FParentColor = v;
  // Turning the following on takes over the parent's colour now; turning it off keeps the present
  // colour. SetParentFont does the same for the font.
  if (v && FParent) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetParentFont(bool v) {
  if (FParentFont == v) return;
  FParentFont = v;
  if (v && FParent) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetText(const std::string& v) {
  if (FText == v) return;
  FText = v;
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool v) {
  const bool changed = v != FShowHint;
  FShowHint = v;
  // Ends the following even when the value stays the same: an explicit setting counts as the
  // control's own.
  FParentShowHint = false;
  if (changed) Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool v) {
  FParentShowHint = v;
  if (v && FParent && FShowHint != FParent->ShowHint()) {
    FShowHint = FParent->ShowHint();
    Perform(CM_SHOWHINTCHANGED, 0, 0);
  }
}

void TControl::SetCursor(TCursor v) {
  if (FCursor == v) return;
  FCursor = v;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* v) {
  FPopupMenu = v;
  // The menu may be freed before the control: it is then forgotten (see
  // Notification).
  if (v) FreeNotification(v);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && FPopupMenu == AComponent) FPopupMenu = nullptr;
}

void TControl::SetControlStyle(TControlStyle v) {
  if (FControlStyle == v) return;
  const bool parentBackground = FControlStyle.Contains(csParentBackground) != v.Contains(csParentBackground);
  FControlStyle = v;
  if (parentBackground && !IsGraphic()) {
    // The cast holds because a control that is not graphic is a TWinControl. The same assumption
    // is made wherever this code tests IsGraphic.
    static_cast<TWinControl*>(this)->FImpl->SyncParentBackground();
    Invalidate();
  }
}

bool TControl::MouseCapture() const { return CaptureControl == this; }

void TControl::SetMouseCapture(bool v) {
  // A release gives up only the control's own hold, so a capture that another control has taken in
  // the meantime is left alone.
  if (v) SetCaptureControl(this);
  else if (CaptureControl == this) SetCaptureControl(nullptr);
}

void TControl::Invalidate() {
  // A control without a window has no surface of its own, so the whole parent is marked for
  // painting.
  if (FParent && FVisible) FParent->Invalidate();
}

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  if (!FParent) return;
  auto& v = FParent->FControls;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  // The list runs from the bottom to the top: PaintControls draws it forwards and ControlAtPos
  // searches it backwards, so the last one is in front for both. The widget is raised as well,
  // because Qt keeps its own order.
  v.push_back(this);
  if (!IsGraphic()) {
    auto* w = static_cast<TWinControl*>(this);
    if (w->Impl() && w->Impl()->Widget) w->Impl()->Widget->raise();
  }
  FParent->Invalidate();
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto& v = FParent->FControls;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.insert(v.begin(), this);
  if (!IsGraphic()) {
    auto* w = static_cast<TWinControl*>(this);
    if (w->Impl() && w->Impl()->Widget) w->Impl()->Widget->lower();
  }
  FParent->Invalidate();
}

TCustomForm* TControl::GetParentForm() const {
  const TControl* c = this;
  while (c->FParent) c = c->FParent;
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// Catches up on what was held back while loading: the parent's colour and font, the distances for
// the anchors and the parent's layout.
void TControl::Loaded() {
  TComponent::Loaded();
  if (FParent) {
    if (FParentColor) Perform(CM_PARENTCOLORCHANGED, 0, 0);
    if (FParentFont) Perform(CM_PARENTFONTCHANGED, 0, 0);
    UpdateAnchorRules();
    if (FAlign != alNone) FParent->Realign();
  }
}

void TControl::SendToChildren(unsigned Msg) {
  if (IsGraphic()) return;
  auto* w = static_cast<TWinControl*>(this);
  // Goes through a copy of the list, since a handler may add or remove children.
  for (TControl* c : std::vector<TControl*>(w->FControls)) c->Perform(Msg, 0, 0);
}

// ---------------------------------------------------------------------------
// TWinControl

ZV_CLASS_IMPL(TWinControl, TControl)

void TWinControl::DeclareProperties(TClassInfo& c) {
  c.Integer<TWinControl>("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, -1);
  c.Boolean<TWinControl>("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false);
  c.Method<TWinControl, TNotifyEvent>(
      "OnEnter", [](TWinControl* o) { return static_cast<bool>(o->OnEnter); },
      [](TWinControl* o, TNotifyEvent e) { o->OnEnter = std::move(e); });
  c.Method<TWinControl, TNotifyEvent>(
      "OnExit", [](TWinControl* o) { return static_cast<bool>(o->OnExit); },
      [](TWinControl* o, TNotifyEvent e) { o->OnExit = std::move(e); });
  c.Method<TWinControl, TKeyEvent>(
      "OnKeyDown", [](TWinControl* o) { return static_cast<bool>(o->OnKeyDown); },
      [](TWinControl* o, TKeyEvent e) { o->OnKeyDown = std::move(e); });
  c.Method<TWinControl, TKeyPressEvent>(
      "OnKeyPress", [](TWinControl* o) { return static_cast<bool>(o->OnKeyPress); },
      [](TWinControl* o, TKeyPressEvent e) { o->OnKeyPress = std::move(e); });
  c.Method<TWinControl, TKeyEvent>(
      "OnKeyUp", [](TWinControl* o) { return static_cast<bool>(o->OnKeyUp); },
      [](TWinControl* o, TKeyEvent e) { o->OnKeyUp = std::move(e); });
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FImpl(std::make_unique<TWinControlImpl>(this)) {
  FControlStyle.Include(csAcceptsControls);
  FColor = clBtnFace;
}

TWinControl::~TWinControl() {
  Destroying();
  // Child controls go with their parent, whoever owns them.
  while (!FControls.empty()) {
    TControl* c = FControls.back();
    // Removed before it is deleted, so the child's destructor finds no parent and does not change
    // the list being emptied.
    RemoveControl(c);
    delete c;
  }
  // Done here and not left to ~TControl, because RemoveControl reaches this control's widget
  // through FImpl, which is gone by then.
  if (FParent) FParent->RemoveControl(this);
  DestroyHandle();
}

TControl* TWinControl::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return At(FControls, Index);
}

// Puts the control last, in front of the others, and brings what it takes from the parent up to
// date. If either side already has a window, both get one, since a widget cannot be placed in a
// parent that has none; otherwise the windows wait until they are needed.
void TWinControl::InsertControl(TControl* AControl) {
  FControls.push_back(AControl);
  AControl->FParent = this;
  if (AControl->FParentColor) AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
  if (AControl->FParentFont) AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
  if (AControl->FParentShowHint && AControl->FShowHint != FShowHint) {
    AControl->FShowHint = FShowHint;
    AControl->Perform(CM_SHOWHINTCHANGED, 0, 0);
  }
  AControl->UpdateAnchorRules();
  if (!AControl->IsGraphic()) {
    auto* w = static_cast<TWinControl*>(AControl);
    if (HandleAllocated() || w->HandleAllocated()) {
      HandleNeeded();
      w->HandleNeeded();
      if (w->FImpl->Widget) {
        w->FImpl->Widget->setParent(FImpl->Widget);
        PlaceChildWidget(w);
        // Qt hides a widget when its parent changes, so it has to be shown again.
        w->FImpl->Widget->setVisible(w->FVisible);
      }
    }
  }
  if (AControl->FAlign != alNone && !FComponentState.Contains(csLoading)) Realign();
  Invalidate();
  // The second parameter tells the cases apart: 1 for a control put in, 0 for one taken out.
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

void TWinControl::RemoveControl(TControl* AControl) {
  auto it = std::find(FControls.begin(), FControls.end(), AControl);
  if (it == FControls.end()) return;
  // The control under the mouse is remembered by pointer and would be sent a leave message after
  // it is gone.
  if (FMouseControl == AControl) FMouseControl = nullptr;
  FControls.erase(it);
  AControl->FParent = nullptr;
  if (!AControl->IsGraphic()) {
    auto* w = static_cast<TWinControl*>(AControl);
    if (w->FImpl && w->FImpl->Widget) {
      w->FImpl->Widget->hide();
      // The widget is kept, hidden and without a parent, so the control's handle stays valid and
      // InsertControl of another parent can take it over.
      w->FImpl->Widget->setParent(nullptr);
    }
  }
  // A parent being destroyed empties its list this way, and a layout or a message for each child
  // would run on a half-destroyed control.
  if (!FComponentState.Contains(csDestroying)) {
    if (AControl->FAlign != alNone) Realign();
    Invalidate();
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
  }
}

bool TWinControl::ContainsControl(TControl* Control) const {
  for (const TControl* c = Control; c; c = c->FParent)
    if (c == this) return true;
  return false;
}

TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) const {
  const TPoint o = ChildOrigin();
  // Children are placed relative to the child origin, so the client point is moved there before it
  // is compared with their bounds.
  Pos = Point(Pos.X - o.X, Pos.Y - o.Y);
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (!AllowWinControls && !c->IsGraphic()) continue;
    if (!c->FVisible || (!c->FEnabled && !AllowDisabled)) continue;
    if (c->BoundsRect().Contains(Pos)) {
      // The hit test gets the point in the child's own coordinates; on 0 the search goes on to the
      // controls beneath.
      if (c->Perform(CM_HITTEST, 0, MAKELPARAM(Pos.X - c->FLeft, Pos.Y - c->FTop)) != 0) return c;
    }
  }
  return nullptr;
}

TControl* TWinControl::FindChildControl(const std::string& ControlName) const {
  for (TControl* c : FControls)
    if (SameIdent(c->Name(), ControlName)) return c;
  return nullptr;
}

// Reports only the children that Root owns; those made by a child for its own use are left out.
void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TControl* c : FControls)
    if (c->Owner() == Root) Proc(c);
}

void TWinControl::SetChildOrder(TComponent* Child, int Order) {
  auto* c = dynamic_cast<TControl*>(Child);
  auto it = std::find(FControls.begin(), FControls.end(), c);
  if (it == FControls.end()) return;
  FControls.erase(it);
  // The control is already out of the list, so with three children the highest place is 2, and an
  // order of 5 puts it at the end.
  Order = std::clamp(Order, 0, static_cast<int>(FControls.size()));
  FControls.insert(FControls.begin() + Order, c);
}

HWND TWinControl::Handle() {
  // Asking for the handle creates the window. Code that only wants to know whether there is one
  // uses HandleAllocated.
  if (!FImpl->Widget) CreateHandle();
  return FImpl->Handle;
}

bool TWinControl::HandleAllocated() const { return FImpl && FImpl->Widget; }

// Makes the parent's window first, then this one through CreateWnd, then those of the windowed
// children. A second call returns at once. Descendants choose their widget by overriding
// CreateWnd, which has to attach it with AttachWidget; if it does not, the method stops without a
// handle.
void TWinControl::CreateHandle() {
  if (FImpl->Widget) return;
  EnsureQtApplication();
  if (FParent) FParent->HandleNeeded();
  // Making the parent's window makes its children's, this one's included.
  if (FImpl->Widget) return;
  CreateWnd();
  if (!FImpl->Widget) return;
  QWidget* w = FImpl->Widget;
  if (FParent) {
    w->setParent(FParent->FImpl->Widget);
    PlaceChildWidget(this);
  }
  // The setters changed only fields while there was no widget, so their values are handed over
  // here.
  w->setEnabled(FEnabled);
  w->setCursor(CursorToQt(FCursor));
  w->setFont(GfxMakeQFont(*FFont));
  FImpl->SyncParentBackground();
  // A window without a parent is not shown by being created.
  if (FParent) w->setVisible(FVisible);
  for (TControl* c : FControls)
    if (!c->IsGraphic()) static_cast<TWinControl*>(c)->CreateHandle();
}

void TWinControl::CreateWnd() {
  auto* w = new TSurfaceWidget(this, nullptr);
  AttachWidget(this, w);
}

namespace {

// The window system's own loops that run on a window (a dialog it owns, run
// with exec; a drag from it) are let go before the window goes, and end at
// once: their objects live on the stack of the code that runs them, which
// deletes them itself on the way out, and must not be deleted under it with
// the window's children.
void LetGoOfLoopsOn(QWidget* Window) {
  for (QDialog* d : Window->findChildren<QDialog*>()) {
    if (!d->isVisible() || !d->testAttribute(Qt::WA_ShowModal)) continue;
    // The flags are passed along because setParent without them would take the dialog's window
    // type away.
    d->setParent(nullptr, d->windowFlags());
    d->reject();
  }
  const QList<QDrag*> drags = Window->findChildren<QDrag*>();
  for (QDrag* drag : drags) drag->setParent(nullptr);
  if (!drags.isEmpty()) QDrag::cancel();
}

}  // namespace

// Undoes AttachWidget in an order that keeps callbacks off a control that is going. The watchers
// hear of it while the handle can still be looked up, and child windows go first because deleting
// a Qt widget deletes its children too. Calling it without a widget does nothing, and a later
// request for the handle makes a new window with another number.
void TWinControl::DestroyHandle() {
  if (!FImpl || !FImpl->Widget) return;
  ReportWindowDestroying(FImpl->Handle);
  for (TControl* c : FControls)
    if (!c->IsGraphic()) static_cast<TWinControl*>(c)->DestroyHandle();
  if (FImpl->Canvas) GfxUnbindCanvas(FImpl->Canvas.get());
  QWidget* w = FImpl->Widget;
  // A detached surface widget has no control to paint for, which matters when it lives on until
  // deleteLater runs.
  if (auto* s = dynamic_cast<TSurfaceWidget*>(w)) s->Detach();
  if (auto* s = dynamic_cast<TSurfaceWidget*>(FImpl->Focus)) s->Detach();
  if (FImpl->Bridge) {
    w->removeEventFilter(FImpl->Bridge.get());
    if (FImpl->Focus && FImpl->Focus != w) FImpl->Focus->removeEventFilter(FImpl->Bridge.get());
  }
  Handles().erase(FImpl->Handle);
  FImpl->Handle = 0;
  FImpl->Focus = nullptr;
  // The fields are empty before the widget is deleted, so code reached during the deletion finds a
  // control without a window.
  FImpl->Widget = nullptr;
  // A widget that outlives this control (deleted later, below) must not name
  // it: the window system still sends it activation changes.
  w->setProperty("zvControl", QVariant());
  LetGoOfLoopsOn(w);
  // Inside one of the widget's own events Qt still needs it.
  if (FImpl->InEvent > 0) {
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
  } else {
    delete w;
  }
}

bool TWinControl::CanFocus() const {
  // One hidden or disabled ancestor is enough to keep the focus away, this control itself
  // included.
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible || !c->FEnabled) return false;
  return true;
}

bool TWinControl::Focused() const {
  // The part that takes the keyboard can be another widget than the outer one, as with an edit
  // inside a combo box.
  QWidget* f = FImpl->Focus ? FImpl->Focus : FImpl->Widget.data();
  return f && f->hasFocus();
}

void TWinControl::SetFocus() {
  if (TCustomForm* form = GetParentForm()) {
    if (form != this) {
      // Inside a form the form decides, so its active control and the focus stay in step; only the
      // form itself or a control without one takes the focus directly.
      form->SetActiveControl(this);
      return;
    }
  }
  HandleNeeded();
  QWidget* f = FImpl->Focus ? FImpl->Focus : FImpl->Widget.data();
  if (f) f->setFocus(Qt::OtherFocusReason);
}

void TWinControl::SetTabOrder(int v) { FTabOrder = v; }

void TWinControl::Invalidate() {
  if (!FImpl) return;
  // Only marks the surface as out of date. The drawing happens in PaintNow, when Qt paints the
  // widget or Update forces it, so several calls in a row cost one paint.
  FImpl->NeedsPaint = true;
  FImpl->SyncParentBackground();  // the style or the parent may have changed
  FImpl->UpdateWidget();
}

namespace {

// Paints of the layer under way: drawing done inside one is shown by it.
int PaintDepth = 0;

// Counts in its constructor and destructor, so the depth is right again after an exception too.
struct TPaintScope {
  TPaintScope() { ++PaintDepth; }
  ~TPaintScope() { --PaintDepth; }
};

}  // namespace

void TWinControlImpl::SurfaceUsed() {
  // Drawing done outside a paint has to be brought to the screen by an update. Inside one it is
  // shown anyway, and asking again would start the next paint without end.
  if (PaintDepth == 0 && !Painting) UpdateWidget();
}

void TWinControl::PaintNow() {
  // Leaves at once when the picture is up to date or a paint is already running, so a handler that
  // calls Update while painting does not start a second one.
  if (!CustomPainted() || !FImpl->NeedsPaint || FImpl->Painting) return;
  const TPaintScope scope;
  // A surface not made yet is made by the first drawing that reaches it.
  if (!FImpl->Surface.isNull()) FImpl->SizeSurface();
  if (FImpl->SurfaceSize().isEmpty()) return;
  // Cleared before the drawing, so an Invalidate made during it is kept for the next paint.
  FImpl->NeedsPaint = false;
  FImpl->Painting = true;
  try {
    Perform(WM_PAINT, 0, 0);
  } catch (...) {
    // Left set, the flag would keep the control from painting again; the open painters are ended
    // before the exception goes on.
    FImpl->Painting = false;
    FImpl->FlushSurface();
    throw;
  }
  FImpl->Painting = false;
  FImpl->FlushSurface();
}

void TWinControl::Update() {
  // This window is painted before the windowed children, and hidden ones are passed over.
  PaintNow();
  for (TControl* c : FControls)
    if (!c->IsGraphic() && c->FVisible) static_cast<TWinControl*>(c)->Update();
  FImpl->UpdateWidget();
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TWinControl::MinSizeChanged() {
  // Only a window without a parent hands its limits to Qt, so that the user cannot drag it past
  // them; children are held by SetBounds alone.
  if (FImpl->Widget && !FParent) {
    FImpl->Widget->setMinimumSize(FMinWidth, FMinHeight);
    // SetBounds lets the minimum win over a smaller maximum, and the widget is told the same.
    FImpl->Widget->setMaximumWidth(FMaxWidth > 0 ? std::max(FMaxWidth, FMinWidth) : QWIDGETSIZE_MAX);
    FImpl->Widget->setMaximumHeight(FMaxHeight > 0 ? std::max(FMaxHeight, FMinHeight) : QWIDGETSIZE_MAX);
  }
  TControl::MinSizeChanged();
}

void TWinControl::BoundsChanged(bool sizeChanged) {
  // Only the outermost change: a handler's own change made from inside it is placed.
  const bool followed = std::exchange(FImpl->FollowsWindowSystem, false);
  if (FImpl->Widget) {
    if (FParent) PlaceChildWidget(this);
    else if (!followed) {
      // Sized first: a size change before the window is framed would undo
      // the frame-inclusive placing.
      FImpl->Widget->resize(FWidth, FHeight);
      PlaceWindowFrame(FImpl->Widget, FLeft, FTop);
    }
  }
  if (sizeChanged) {
    FImpl->NeedsPaint = true;
    if (!FComponentState.Contains(csLoading)) {
      // Children are laid out before WM_SIZE, so an OnResize handler finds them at their new
      // places.
      Realign();
      Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(ClientWidth(), ClientHeight()));
    }
  }
  Invalidate();
}

void TWinControl::Realign() {
  ChildOriginChanged();
  TRect r = ClientRect();
  const TPoint o = ChildOrigin();
  // The client rectangle is brought into the coordinates children are placed in.
  OffsetRect(r, -o.X, -o.Y);
  AlignControls(nullptr, r);
}

void TWinControl::ChildOriginChanged() {
  const TPoint o = ChildOrigin();
  // Moves the child widgets only when the origin differs from the one they were last placed by;
  // the children's own Left and Top do not change.
  if (o == FImpl->PlacedChildOrigin) return;
  FImpl->PlacedChildOrigin = o;
  for (TControl* c : FControls)
    if (!c->IsGraphic()) PlaceChildWidget(static_cast<TWinControl*>(c));
  Invalidate();  // graphic children paint at their new place
}

void TWinControl::AlignControls(TControl*, TRect R) {
  static thread_local int depth = 0;
  // Aligning can resize a child that aligns its own children and asks the
  // parent again; eight levels is far more than any form nests, and stops a
  // pair of controls that keep resizing each other.
  if (depth > 8) return;
  ++depth;
  const TRect client = ClientRect();
  // Anchored children follow the parent's size.
  for (TControl* c : FControls) {
    if (c->FAlign != alNone || c->FAnchorRight < 0) continue;
    int l = c->FLeft, t = c->FTop, w = c->FWidth, h = c->FHeight;
    // A parent grown from 300 to 400 with a control at 200, 80 wide and so 20 from the right edge:
    // anchored left and right it becomes 180 wide, anchored right alone it moves to 300 and stays
    // 80 wide.
    if (c->FAnchors.Contains(akRight)) {
      if (c->FAnchors.Contains(akLeft)) w = client.Right - c->FAnchorRight - l;
      else l = client.Right - c->FAnchorRight - w;
    }
    if (c->FAnchors.Contains(akBottom)) {
      if (c->FAnchors.Contains(akTop)) h = client.Bottom - c->FAnchorBottom - t;
      else t = client.Bottom - c->FAnchorBottom - h;
    }
    if (l != c->FLeft || t != c->FTop || w != c->FWidth || h != c->FHeight) {
      // SetBounds takes the distances anew, and a size limit may have kept the control from the
      // size asked for. Putting the old distances back lets it return to its place when the parent
      // grows again.
      const int ar = c->FAnchorRight, ab = c->FAnchorBottom;
      c->SetBounds(l, t, w, h);
      c->FAnchorRight = ar;
      c->FAnchorBottom = ab;
    }
  }
  auto place = [&](TAlign a) {
    std::vector<TControl*> list;
    for (TControl* c : FControls)
      if (c->FAlign == a && c->FVisible) list.push_back(c);
    // Controls on the same side stack by their present position, so moving one past another swaps
    // them. The stable sort leaves equal ones in the order of the list.
    std::stable_sort(list.begin(), list.end(), [a](TControl* x, TControl* y) {
      switch (a) {
        case alTop: return x->FTop < y->FTop;
        case alBottom: return x->FTop + x->FHeight > y->FTop + y->FHeight;
        case alLeft: return x->FLeft < y->FLeft;
        case alRight: return x->FLeft + x->FWidth > y->FLeft + y->FWidth;
        default: return false;
      }
    });
    for (TControl* c : list) {
      switch (a) {
        case alTop:
          c->SetBounds(R.Left, R.Top, R.Width(), c->FHeight);
          // Read after SetBounds, because the control's limits may have changed its height.
          R.Top += c->FHeight;
          break;
        case alBottom:
          c->SetBounds(R.Left, R.Bottom - c->FHeight, R.Width(), c->FHeight);
          R.Bottom -= c->FHeight;
          break;
        case alLeft:
          c->SetBounds(R.Left, R.Top, c->FWidth, R.Height());
          R.Left += c->FWidth;
          break;
        case alRight:
          c->SetBounds(R.Right - c->FWidth, R.Top, c->FWidth, R.Height());
          R.Right -= c->FWidth;
          break;
        case alClient: c->SetBounds(R.Left, R.Top, R.Width(), R.Height()); break;
        default: break;
      }
    }
  };
  // The order gives top and bottom the full width, left and right what remains between them, and
  // the client the rest. In an area of 300 by 200 with 30 at the top, 20 at the bottom and 50 at
  // the left, the client gets (50, 30) to (300, 180). The client case does not shrink the area, so
  // several such controls lie over each other.
  place(alTop);
  place(alBottom);
  place(alLeft);
  place(alRight);
  place(alClient);
  --depth;
}

bool TWinControl::Showing() const {
  if (!FVisible) return false;
  // At the top the widget itself is asked, since a window can be marked visible before it is on
  // the screen.
  if (!FParent) return FImpl->Widget && FImpl->Widget->isVisible();
  return FParent->Showing();
}

void TWinControl::SetParent(TWinControl* AParent) { TControl::SetParent(AParent); }

TPoint TWinControl::ClientOrigin() const {
  if (FImpl->Widget) {
    // A surface shown in a viewport is the client area, inside any frame.
    QWidget* client = FImpl->ViewportSurface && FImpl->Focus ? FImpl->Focus : FImpl->Widget.data();
    const QPoint p = client->mapToGlobal(QPoint(0, 0));
    return Point(p.x(), p.y());
  }
  return TControl::ClientOrigin();
}

void TWinControl::DefaultHandler(TMessage& M) {
  // A menu key no handler took asks for the control's context menu; the
  // window system's control never sees it.
  if ((M.Msg == WM_KEYDOWN || M.Msg == WM_SYSKEYDOWN) &&
      IsContextMenuKey(static_cast<uint16_t>(M.WParam), KeyDataToShiftState(M.LParam))) {
    Perform(WM_CONTEXTMENU, HandleAllocated() ? static_cast<WPARAM>(FImpl->Handle) : 0, KeyboardMenuRequest);
    return;
  }
  // Only records that the message came this far; the widget is not called from here.
  if (FImpl) FImpl->DefaultCalled = true;
}

void TWinControl::Dispatch(TMessage& M) {
  // Mouse messages of a window go to the graphic child under the mouse (or
  // the one holding the capture), in its coordinates.
  if (M.Msg >= WM_MOUSEFIRST && M.Msg <= WM_MOUSELAST && M.Msg != WM_MOUSEWHEEL) {
    TControl* target = nullptr;
    // The capture sends the mouse to a graphic child even outside its bounds. If some other
    // control holds it, no child is chosen and the message stays with this window.
    if (CaptureControl && CaptureControl->FParent == this && CaptureControl->IsGraphic()) target = CaptureControl;
    else if (!CaptureControl || CaptureControl == this) target = ControlAtPos(Point(M.XPos(), M.YPos()), false);
    if (M.Msg == WM_MOUSEMOVE && target != FMouseControl) {
      TControl* old = FMouseControl;
      // Updated before the two messages go out, so a handler that causes another move does not
      // repeat them. The old control is left before the new one is entered.
      FMouseControl = target;
      if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
      if (target) target->Perform(CM_MOUSEENTER, 0, 0);
    }
    if (target) {
      const TPoint o = ChildOrigin();
      TMessage m2 = M;
      // With the child at (100, 40) and no child origin, a mouse at (110, 45) arrives as (10, 5).
      // The copy keeps the window's own message in its coordinates.
      m2.LParam = MAKELPARAM(M.XPos() - o.X - target->FLeft, M.YPos() - o.Y - target->FTop);
      target->WindowProc(m2);
      M.Result = m2.Result;
      return;
    }
  }
  switch (M.Msg) {
    case WM_PAINT: WMPaint(M); return;
    case WM_SIZE: WMSize(M); return;
    case WM_SETFOCUS: WMSetFocus(M); return;
    case WM_KILLFOCUS: WMKillFocus(M); return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: WMKeyDown(M); return;
    case WM_KEYUP:
    case WM_SYSKEYUP: WMKeyUp(M); return;
    case WM_CHAR:
    case WM_SYSCHAR: WMChar(M); return;
    case WM_GETDLGCODE: WMGetDlgCode(M); return;
    case WM_ERASEBKGND: WMEraseBkgnd(M); return;
    case WM_NCHITTEST: WMNCHitTest(M); return;
    case WM_SETCURSOR: WMSetCursor(M); return;
    case CM_ENTER: CMEnter(M); return;
    case CM_EXIT: CMExit(M); return;
    case CM_MOUSELEAVE:
      // LParam 0 means the mouse left this window itself, so the graphic child under it has lost
      // it too and is told.
      if (M.LParam == 0 && FMouseControl) {
        TControl* old = FMouseControl;
        FMouseControl = nullptr;
        old->Perform(CM_MOUSELEAVE, 0, 0);
      }
      TControl::Dispatch(M);
      return;
    default: TControl::Dispatch(M); return;
  }
}

void TWinControl::WMPaint(TMessage&) {
  // The window comes first, so its graphic children are drawn over it.
  PaintWindow();
  PaintControls();
}

void TWinControl::PaintWindow() {
  // A plain window shows its colour (or its parent), as a surface not made
  // yet does.
  if (FImpl->Surface.isNull()) return;
  // Painters still open on the surface are ended before its pixels are written directly.
  FImpl->FlushSurface();
  FImpl->Surface.fill(FImpl->ShowsParent() ? QColor(Qt::transparent) : GfxToQColor(FColor));
}

void TWinControl::PaintOverlay(TCanvas*) {}

void TWinControl::PaintControls() {
  for (TControl* c : FControls) {
    if (!c->IsGraphic() || !c->FVisible) continue;
    auto* g = static_cast<TGraphicControl*>(c);
    // What was drawn before this child has to be in the image first, or it could land on top of
    // it.
    FImpl->FlushSurface();
    g->Perform(WM_PAINT, 0, 0);
  }
}

void TWinControl::WMSize(TMessage& M) {
  Resize();
  DefaultHandler(M);
}

void TWinControl::WMSetFocus(TMessage& M) {
  if (TCustomForm* form = GetParentForm()) form->FocusChanged(this);
  DefaultHandler(M);
}

void TWinControl::WMKillFocus(TMessage& M) { DefaultHandler(M); }

void TWinControl::CMEnter(TMessage&) {
  if (OnEnter) OnEnter(this);
}

void TWinControl::CMExit(TMessage&) {
  if (OnExit) OnExit(this);
}

// The window system's own controls (edits, combo boxes, lists) take the
// arrow keys; a window painted by the layer asks for them itself.
void TWinControl::WMGetDlgCode(TMessage& M) { M.Result = CustomPainted() ? 0 : DLGC_WANTARROWS; }

void TWinControl::WMNCHitTest(TMessage& M) { M.Result = HTCLIENT; }

void TWinControl::WMSetCursor(TMessage& M) { DefaultHandler(M); }

namespace {
// The window a WM_SETCURSOR is being asked of, and what SetCursor chose.
QPointer<QWidget> CursorTarget;
// Holds the last choice so that SetCursor can return the previous one; AskWindowCursor starts it
// at 0 for each question.
HCURSOR CursorChosen = 0;
}  // namespace

// Cursor numbers are negative for the built-in shapes; the offset keeps every
// handle positive and non-zero, so 0 can stay "no cursor".
HCURSOR CursorHandle(TCursor Cursor) { return static_cast<HCURSOR>(Cursor) + 0x10000; }

HCURSOR SetCursor(HCURSOR Cursor) {
  const HCURSOR previous = CursorChosen;
  CursorChosen = Cursor;
  QWidget* w = CursorTarget.data();
  // Outside a WM_SETCURSOR there is no target, and the widget under the pointer gets the cursor.
  if (!w && QApplication::instance()) w = WidgetAtScreenPoint(QCursor::pos());
  if (w) {
    if (Cursor == 0) w->setCursor(QCursor(Qt::BlankCursor));
    else w->setCursor(CursorToQt(static_cast<TCursor>(Cursor - 0x10000)));
    // The mark tells AskWindowCursor that a handler chose a cursor.
    w->setProperty("zvCursorSet", true);
  }
  return previous;
}

// Asks the control which part of it lies at the point, then sends WM_SETCURSOR with that answer,
// and lets SetCursor act on the watched widget in between. If no handler chose a cursor this time
// but one had before, the window's own cursor comes back.
void AskWindowCursor(TWinControl* Control, QWidget* Watched, TPoint ScreenPos) {
  TWinControlImpl* impl = Control->Impl();
  // A shared flag that outlives the control: a handler may destroy it, and the flag can still be
  // read afterwards.
  std::shared_ptr<bool> alive = impl->Alive;
  LRESULT hit = HTCLIENT;
  GuardEvent(Control, [&] { hit = Control->Perform(WM_NCHITTEST, 0, MAKELPARAM(ScreenPos.X, ScreenPos.Y)); });
  if (!*alive) return;
  QPointer<QWidget> watched(Watched);
  CursorTarget = Watched;
  CursorChosen = 0;
  bool chosen = false;
  const bool wasSet = Watched->property("zvCursorSet").toBool();
  // Cleared before the question, so that finding it set afterwards means a choice made just now.
  Watched->setProperty("zvCursorSet", false);
  GuardEvent(Control, [&] {
    Control->Perform(WM_SETCURSOR, static_cast<WPARAM>(impl->Handle), MAKELPARAM(static_cast<int>(hit), WM_MOUSEMOVE));
  });
  CursorTarget = nullptr;
  if (!watched) return;
  chosen = watched->property("zvCursorSet").toBool();
  if (!chosen && wasSet && *alive) {
    // A cursor a handler chose for an earlier position gives way to the
    // window's own.
    if (watched == impl->Widget) watched->setCursor(CursorToQt(Control->Cursor()));
    else watched->unsetCursor();
  }
}

void TWinControl::WMEraseBkgnd(TMessage& M) {
  // A surface not made yet is made holding the background.
  if (FImpl->ShowsParent()) {
    if (!FImpl->Surface.isNull()) {
      FImpl->FlushSurface();
      // Transparent pixels let the parent's picture show through.
      FImpl->Surface.fill(Qt::transparent);
    }
    M.Result = 1;
    return;
  }
  // An opaque control paints every pixel itself.
  if (!FControlStyle.Contains(csOpaque) && FImpl->Canvas && !FImpl->Surface.isNull()) {
    TCanvas* canvas = FImpl->Canvas.get();
    canvas->Brush()->SetColor(FColor);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(ClientRect());
  }
  M.Result = 1;
}

// Returns true when the key was used up, which a handler says by setting it to 0. A form with
// KeyPreview is asked first, and the key it leaves in the message, changed or not, is the one the
// control sees. The test against this keeps a form from calling itself. DoKeyUp and DoKeyPress
// work the same way.
bool TWinControl::DoKeyDown(TMessage& M) {
  TCustomForm* form = GetParentForm();
  if (form && form != this && form->KeyPreview() && form->DoKeyDown(M)) return true;
  uint16_t key = static_cast<uint16_t>(M.WParam);
  const TShiftState shift = KeyDataToShiftState(M.LParam);
  KeyDown(key, shift);
  M.WParam = key;
  return key == 0;
}

bool TWinControl::DoKeyUp(TMessage& M) {
  TCustomForm* form = GetParentForm();
  if (form && form != this && form->KeyPreview() && form->DoKeyUp(M)) return true;
  uint16_t key = static_cast<uint16_t>(M.WParam);
  KeyUp(key, KeyDataToShiftState(M.LParam));
  M.WParam = key;
  return key == 0;
}

bool TWinControl::DoKeyPress(TMessage& M) {
  TCustomForm* form = GetParentForm();
  if (form && form != this && form->KeyPreview() && form->DoKeyPress(M)) return true;
  char key = static_cast<char>(M.WParam);
  KeyPress(key);
  // Goes back through unsigned char, so 233 stays 233 and is not widened to a negative number.
  M.WParam = static_cast<unsigned char>(key);
  return key == 0;
}

bool IsContextMenuKey(uint16_t Key, TShiftState Shift) {
  // Only the three modifier keys count; a mouse button held down in the shift set does not spoil
  // the match.
  const TShiftState mods = Shift * TShiftState{ssShift, ssAlt, ssCtrl};
  return (Key == VK_F10 && mods == TShiftState{ssShift}) || (Key == VK_APPS && mods.Empty());
}

TClipboardKey ClipboardKeyOf(uint16_t Key, TShiftState Shift) {
  // Ctrl must be the only modifier: with Ctrl and Shift together, C is no copy key.
  if (Shift * TShiftState{ssShift, ssAlt, ssCtrl} != TShiftState{ssCtrl}) return TClipboardKey::None;
  switch (Key) {
    case 'X': return TClipboardKey::Cut;
    case 'C': return TClipboardKey::Copy;
    case 'V': return TClipboardKey::Paste;
    default: return TClipboardKey::None;
  }
}

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::WMKeyDown(TMessage& M) {
  if (DoKeyDown(M)) return;
  // A Tab sent to a window that does not hold the focus (a child handing the
  // focus on through its parent) moves it on, as the dialog keys do.
  if (M.WParam == VK_TAB && !Focused() && FocusNextControl(!KeyDataToShiftState(M.LParam).Contains(ssShift))) return;
  DefaultHandler(M);
}

bool TWinControl::FocusNextControl(bool Forward) {
  QWidget* start = QApplication::focusWidget();
  QWidget* own = FImpl ? FImpl->Widget.data() : nullptr;
  // Works only while the focus is on this control's widget or inside it; otherwise there is no
  // place to move on from.
  if (!start || !own || (start != own && !own->isAncestorOf(start))) return false;
  TWinControl* from = this;
  // The focused widget may be an inner part without a control of its own, so the search climbs to
  // the nearest widget that names one.
  for (QWidget* w = start; w; w = w->parentWidget())
    if (const QVariant v = w->property("zvControl"); v.isValid()) {
      from = static_cast<TWinControl*>(v.value<void*>());
      break;
    }
  // The window's Tab order, the controls of a container (a tab row's page)
  // included; a control's own parts (a grid's cell editor) are no stops.
  TWinControl* next = NextTabStop(from, Forward);
  if (!next) return false;
  next->HandleNeeded();
  QWidget* f = next->FImpl->Focus ? next->FImpl->Focus : next->FImpl->Widget.data();
  if (!f) return false;
  f->setFocus(Forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void TWinControl::WMKeyUp(TMessage& M) {
  if (!DoKeyUp(M)) DefaultHandler(M);
}

void TWinControl::WMChar(TMessage& M) {
  if (!DoKeyPress(M)) DefaultHandler(M);
}

void TWinControl::CMColorChanged(TMessage& M) {
  TControl::CMColorChanged(M);
  // Children that follow the parent's colour take it over and send the same message on, so a
  // change runs down the whole tree until a control with its own colour stops it. Fonts travel the
  // same way.
  SendToChildren(CM_PARENTCOLORCHANGED);
}

void TWinControl::FontChanged() {
  // The widget has the new font before the message goes out, so handlers that measure by it get
  // the new sizes.
  if (FImpl && FImpl->Widget) FImpl->Widget->setFont(GfxMakeQFont(*FFont));
  TControl::FontChanged();
}

void TWinControl::CMFontChanged(TMessage& M) {
  TControl::CMFontChanged(M);
  SendToChildren(CM_PARENTFONTCHANGED);
}

void TWinControl::CMEnabledChanged(TMessage& M) {
  if (FImpl->Widget) FImpl->Widget->setEnabled(FEnabled);
  TControl::CMEnabledChanged(M);
}

void TWinControl::CMVisibleChanged(TMessage& M) {
  // A window without a parent is not shown or hidden here.
  if (FImpl->Widget && FParent) FImpl->Widget->setVisible(FVisible);
  TControl::CMVisibleChanged(M);
}

void TWinControl::CMTextChanged(TMessage& M) { TControl::CMTextChanged(M); }

void TWinControl::CMCursorChanged(TMessage& M) {
  if (FImpl->Widget) FImpl->Widget->setCursor(CursorToQt(FCursor));
  TControl::CMCursorChanged(M);
}

// ---------------------------------------------------------------------------
// TCustomControl, TGraphicControl

ZV_CLASS_IMPL_NOPROPS(TCustomControl, TWinControl)

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
TCustomControl::~TCustomControl() { Destroying(); }

// Makes the canvas on the first call and ties it to the surface without making the surface itself.
// The hooks do that when a drawing really arrives, so a control that draws nothing needs no image,
// and they ask for an update when the drawing happens outside a paint.
TCanvas* TCustomControl::Canvas() {
  if (!FImpl->Surface.isNull()) FImpl->SizeSurface();
  if (!FImpl->Canvas) {
    FImpl->Canvas = std::make_unique<TCanvas>();
    FImpl->Canvas->SetFont(FFont.get());
    FImpl->Canvas->Brush()->SetColor(FColor);
    GfxBindCanvasToImage(FImpl->Canvas.get(), &FImpl->Surface);
    GfxSetSurfaceUseHook(FImpl->Canvas.get(), [impl = FImpl.get()] {
      impl->EnsureSurface();
      impl->SurfaceUsed();
    });
    GfxSetSurfaceSizeHook(FImpl->Canvas.get(), [impl = FImpl.get()] { return impl->SurfaceSize(); });
  }
  // Graphic children may have painters open on the same surface.
  FImpl->FlushChildren();
  return FImpl->Canvas.get();
}

void TCustomControl::Paint() {}

void TCustomControl::PaintWindow() {
  // Called for its effect: WMEraseBkgnd fills the background only when the canvas exists.
  Canvas();
  Perform(WM_ERASEBKGND, 0, 0);
  Paint();
}

ZV_CLASS_IMPL_NOPROPS(TGraphicControl, TControl)

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() {
  Destroying();
  // The canvas points at an image of the parent, which may live longer than this control.
  if (FCanvas) GfxUnbindCanvas(FCanvas.get());
}

// Lends the control its parent's surface, with the origin moved to the control's corner and the
// drawing cut to its size. Both are set on each call, because the control may have moved since the
// last one.
TCanvas* TGraphicControl::Canvas() {
  if (FParent) {
    TWinControlImpl* p = FParent->Impl();
    // The parent's surface is made by the first drawing that reaches it.
    if (!p->Surface.isNull()) p->SizeSurface();
    // Ends the parent's pending drawing, so that what the child draws comes after it.
    if (p->Canvas) GfxFlushCanvas(p->Canvas.get());
    // The binding is renewed when the control has come to another parent.
    if (GfxBoundImage(FCanvas.get()) != &p->Surface) {
      GfxBindCanvasToImage(FCanvas.get(), &p->Surface);
      FCanvas->SetFont(FFont.get());
      GfxSetSurfaceUseHook(FCanvas.get(), [this] {
        // The hook stays with the canvas after the control leaves its parent, so the parent is
        // looked up and tested at each use.
        if (!FParent || !FParent->Impl()) return;
        FParent->Impl()->EnsureSurface();
        FParent->Impl()->SurfaceUsed();
      });
      GfxSetSurfaceSizeHook(FCanvas.get(),
                            [this] { return FParent && FParent->Impl() ? FParent->Impl()->SurfaceSize() : QSize(); });
    }
    // The control's own origin and clip, renewed on every use.
    FCanvas->SelectClipRgn(nullptr);
    const TPoint o = FParent->ChildOrigin();
    FCanvas->SetViewportOrgEx(o.X + FLeft, o.Y + FTop);
    FCanvas->IntersectClipRect(0, 0, FWidth, FHeight);
  }
  return FCanvas.get();
}

void TGraphicControl::Paint() {}

void TGraphicControl::WMPaint(TMessage&) {
  if (!FParent) return;
  Canvas();
  Paint();
  // The drawing is finished before the next control or the widget uses the image.
  GfxFlushCanvas(FCanvas.get());
}

void TGraphicControl::Dispatch(TMessage& M) {
  if (M.Msg == WM_PAINT) {
    WMPaint(M);
    return;
  }
  TControl::Dispatch(M);
}

// ---------------------------------------------------------------------------
// The window-system side

TWinControlImpl::~TWinControlImpl() {
  *Alive = false;
  if (Canvas) GfxUnbindCanvas(Canvas.get());
}

void TWinControlImpl::UpdateWidget() {
  if (!Widget) return;
  Widget->update();
  // The viewport is a child that covers the area: the area's own update
  // leaves it as it was, and the surface it shows would never come up.
  if (ViewportSurface)
    if (auto* area = qobject_cast<QAbstractScrollArea*>(Widget.data())) area->viewport()->update();
}

QSize TWinControlImpl::SurfaceSize() const {
  // A window paints its frame and margins around the client area itself, in
  // window coordinates: its surface is the whole window, or the window shows
  // pixels nobody painted. A viewport's surface is the client area alone. A
  // window larger than a surface may be keeps the part a surface holds.
  return GfxHeldSurfaceSize(QSize(std::max(ViewportSurface ? Owner->ClientWidth() : Owner->Width(), 0),
                                  std::max(ViewportSurface ? Owner->ClientHeight() : Owner->Height(), 0)));
}

void TWinControlImpl::EnsureSurface() {
  if (!Surface.isNull()) return;
  // Made holding what the widget showed without it: no repaint is owed.
  const bool needsPaint = NeedsPaint;
  SizeSurface();
  // SizeSurface marks the control for painting; the earlier state is put back.
  NeedsPaint = needsPaint;
}

// Makes the image fit the window. The old picture is copied to the top left, so nothing flickers
// before the repaint, and the new area holds the background. An empty size leaves no image at all.
void TWinControlImpl::SizeSurface() {
  const QSize size = SurfaceSize();
  const int w = size.width(), h = size.height();
  if (Surface.width() == w && Surface.height() == h) return;
  // The canvases stay bound to the surface (their images are reached
  // through it): only their painters end before its pixels move.
  FlushSurface();
  QImage next;
  if (w > 0 && h > 0) {
    const bool shows = ShowsParent();
    next = GfxNewImage(w, h, shows ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    next.fill(shows ? QColor(Qt::transparent) : GfxToQColor(Owner->Color()));
    if (!Surface.isNull()) {
      QPainter p(&next);
      p.drawImage(0, 0, Surface);
    }
  }
  Surface = next;
  NeedsPaint = true;
}

void TWinControlImpl::FlushSurface() {
  if (Canvas) GfxFlushCanvas(Canvas.get());
  FlushChildren();
}

void TWinControlImpl::FlushChildren() {
  for (TControl* c : Owner->FControls)
    if (c->IsGraphic()) GfxFlushCanvas(static_cast<TGraphicControl*>(c)->FCanvas.get());
}

bool TWinControlImpl::ShowsParent() const {
  // Without a parent there is nothing to show through, so the style alone is not enough.
  return Owner->FParent && Owner->FControlStyle.Contains(csParentBackground);
}

void TWinControlImpl::SyncParentBackground() {
  const bool shows = ShowsParent();
  // The opaque attribute tells Qt it need not paint what lies behind the widget, so it has to be
  // the opposite of showing the parent.
  if (auto* s = dynamic_cast<TSurfaceWidget*>(Widget.data()))
    if (s->testAttribute(Qt::WA_OpaquePaintEvent) == shows) s->setAttribute(Qt::WA_OpaquePaintEvent, !shows);
  const QImage::Format want = shows ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  if (Surface.isNull() || Surface.format() == want) return;
  // Converted in place: the canvases keep pointing at the same image.
  FlushSurface();
  Surface.convertTo(want);
  NeedsPaint = true;
}

// Lets the control draw over what the widget has painted. The drawing goes to a transparent layer
// first and is copied to the widget at the end; a control that draws nothing makes no layer and
// leaves before the copy.
void TWinControlImpl::PaintOverlay(QWidget* widget) {
  if (widget->width() <= 0 || widget->height() <= 0) return;
  const TPaintScope scope;
  // The layer is made when the overlay first draws: most controls draw
  // none, and a fresh window-sized image on every paint of theirs costs
  // more than the paint itself.
  QImage layer;
  const QSize size = GfxHeldSurfaceSize(widget->size());
  TCanvas canvas;
  canvas.SetFont(Owner->Font());
  GfxBindCanvasToImage(&canvas, &layer);
  GfxSetSurfaceUseHook(&canvas, [&layer, size] {
    if (!layer.isNull()) return;
    layer = GfxNewImage(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
  });
  TWinControl* owner = Owner;
  GuardEvent(owner, [owner, &canvas] { owner->PaintOverlay(&canvas); });
  GfxUnbindCanvas(&canvas);
  // The hook refers to the local layer, so it is taken off before both go out of scope.
  GfxSetSurfaceUseHook(&canvas, {});
  if (layer.isNull()) return;
  QPainter p(widget);
  p.drawImage(0, 0, layer);
}

TSurfaceWidget::TSurfaceWidget(TWinControl* control, QWidget* parent) : QWidget(parent), FControl(control) {
  // Spares Qt from clearing the widget first, since paintEvent covers it; SyncParentBackground
  // takes this back for controls that show their parent.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves arrive only while a button is held, and entering and leaving graphic
  // children would go unnoticed.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void TSurfaceWidget::paintEvent(QPaintEvent*) {
  if (!FControl) return;
  const TPaintScope scope;
  TWinControl* c = FControl;
  GuardEvent(c, [c] { c->PaintNow(); });
  // The control's paint code may have destroyed its window, which detaches this widget.
  if (!FControl) return;
  TWinControlImpl* impl = c->Impl();
  impl->FlushSurface();
  QPainter p(this);
  if (!impl->Surface.isNull()) p.drawImage(0, 0, impl->Surface);
  else if (!impl->ShowsParent()) p.fillRect(rect(), GfxToQColor(c->Color()));
}

void PlaceChildWidget(TWinControl* child) {
  QWidget* w = child->Impl()->Widget;
  // Without a widget or a parent there is nothing to place; CreateHandle and InsertControl place
  // the widget once both are there.
  if (!w || !child->Parent()) return;
  const TPoint o = child->Parent()->ChildOrigin();
  w->setGeometry(o.X + child->Left(), o.Y + child->Top(), child->Width(), child->Height());
}

void PlaceWindowFrame(QWidget* widget, int x, int y) {
  // The client area is placed, inside the frame expected round it: a place
  // given as the frame's is read by Qt and by window managers in ways that
  // differ with how far the native window is made (before it is framed, a
  // frame's place lands on the client area, the frame its own width and title
  // up-left of the point, and a saved place creeps at every start).
  const QMargins m = ExpectedWindowFrame(widget);
  // With an expected frame of 4 pixels at the left and 24 at the top, the point (100, 100) puts
  // the client area at (104, 124).
  const QRect client(QPoint(x + m.left(), y + m.top()), widget->size());
  if (widget->geometry() != client) widget->setGeometry(client);
}

// Ties a new widget to its control: a fresh handle, the entry in the handle map, the property that
// leads back from the widget, and the event filter that watches it. A separate focus part gets the
// same filter, because key events go to it and not to the outer widget. DestroyHandle undoes these
// steps.
void AttachWidget(TWinControl* control, QWidget* widget, QWidget* focusWidget) {
  TWinControlImpl* impl = control->Impl();
  impl->Widget = widget;
  impl->Focus = focusWidget ? focusWidget : widget;
  // Counted up before use and not given out again, so an old handle does not come to mean another
  // window.
  impl->Handle = ++NextHandle;
  Handles()[impl->Handle] = control;
  widget->setProperty("zvControl", QVariant::fromValue(static_cast<void*>(control)));
  WatchWindowOrder();
  PairKeysWithTheirWindows();
  impl->Bridge = std::make_unique<TEventBridge>(control, impl->Alive);
  widget->setMouseTracking(true);
  widget->installEventFilter(impl->Bridge.get());
  if (impl->Focus != widget) {
    impl->Focus->setMouseTracking(true);
    impl->Focus->installEventFilter(impl->Bridge.get());
  }
}

// ---------------------------------------------------------------------------
// System state

int GetSystemMetrics(int Index) {
  switch (Index) {
    // Fixed metrics of the classic desktop theme, in pixels at 96 dpi: the layouts
    // of forms and toolbars were measured against them. Without a screen
    // (tests, offscreen) a 1024x768 desktop is assumed.
    case SM_CXSCREEN: return Screen ? Screen->Width() : 1024;
    // Asked of the screen object each time, so the answer follows the desktop.
    case SM_CYSCREEN: return Screen ? Screen->Height() : 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYCAPTION:
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS: return 1;
    // An unknown index gives 0, which a caller cannot tell from a metric that is really 0.
    default: return 0;
  }
}

// Answers for the modifier keys and the three mouse buttons; any other key reads as up. Qt reports
// a modifier without its side, so the left and right variants give the same answer, and the toggle
// bit is not set.
int16_t GetKeyState(int VirtKey) {
  if (!QGuiApplication::instance()) return 0;
  const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  bool down = false;
  switch (VirtKey) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT: down = mods & Qt::ShiftModifier; break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL: down = mods & Qt::ControlModifier; break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU: down = mods & Qt::AltModifier; break;
    case VK_LBUTTON: down = buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = buttons & Qt::MiddleButton; break;
    default: break;
  }
  // The high bit means "down", as callers test with < 0.
  return down ? static_cast<int16_t>(0x8000) : 0;
}

int16_t GetAsyncKeyState(int VirtKey) { return GetKeyState(VirtKey); }

TShiftState KeyboardStateToShiftState() {
  // Without an application there is no keyboard to ask, and the set is empty.
  if (!QGuiApplication::instance()) return {};
  return QtModifiersToShift(QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons());
}

bool GetCursorPos(TPoint& Point) {
  if (!QGuiApplication::instance()) return false;
  const QPoint p = QCursor::pos();
  // The leading colons are needed because the parameter hides the function of the same name.
  Point = ::Point(p.x(), p.y());
  return true;
}

bool SetCursorPos(int X, int Y) {
  if (!QGuiApplication::instance()) return false;
  QCursor::setPos(X, Y);
  return true;
}

// Milliseconds: the desktop's usual default.
unsigned GetDoubleClickTime() { return 500; }
