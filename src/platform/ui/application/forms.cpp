// Forms, the application object with its message loop and exception handler, and the screen.
#include "platform/ui/application/forms.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <new>
#include <unistd.h>

#include "platform/dialogs.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/positions.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/application/hintwindows.h"
#include "platform/ui/application/modality.h"
#include "platform/ui/application/syssettings.h"
#include "platform/ui/application/taborder.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "platform/ui/menus/menuloop.h"
#include "platform/ui/qt/qt_ui.h"

TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

namespace {
TModalFormHandler& ModalHandler() {
  static TModalFormHandler h;
  return h;
}

// The control a widget belongs to: the nearest one up the widget tree.
TWinControl* FormsControlOfWidget(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (const QVariant v = w->property("zvControl"); v.isValid()) return static_cast<TWinControl*>(v.value<void*>());
  return nullptr;
}

// An arrow key in a dialog: the focus goes to the next (previous) sibling of
// Control that can take it, in the order Tab goes, tab stop or not.
void SelectNextSibling(TWinControl* Control, bool Forward) {
  QWidget* start = Control->Impl()->Focus ? Control->Impl()->Focus : Control->Impl()->Widget.data();
  if (!start) return;
  TWinControl* parent = Control->Parent();
  for (QWidget* w = Forward ? start->nextInFocusChain() : start->previousInFocusChain(); w && w != start;
       w = Forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if (w->window() != start->window() || w->focusPolicy() == Qt::NoFocus || !w->isEnabled() || !w->isVisible())
      continue;
    TWinControl* c = FormsControlOfWidget(w);
    if (!c || c == Control || c->Parent() != parent || !c->CanFocus()) continue;
    c->SetFocus();
    return;
  }
}

bool IsWithin(TWinControl* Inner, TWinControl* Outer) {
  for (TWinControl* c = Inner; c; c = c->Parent())
    if (c == Outer) return true;
  return false;
}

// The focus leaving Old for New: the controls it leaves get CM_EXIT from the
// inside out, those it enters CM_ENTER from the outside in, up to the parent
// both share. A control whose own child takes the focus, or gives it back,
// gets neither: it stays the one the user is in.
void SendFocusChange(TCustomForm* Form, TWinControl* Old, TWinControl* New) {
  std::vector<TWinControl*> exits, enters;
  for (TWinControl* c = Old; c && c != Form && !IsWithin(New, c); c = c->Parent()) exits.push_back(c);
  for (TWinControl* c = New; c && c != Form && !IsWithin(Old, c); c = c->Parent()) enters.push_back(c);
  for (TWinControl* c : exits) c->Perform(CM_EXIT, 0, 0);
  for (auto it = enters.rbegin(); it != enters.rend(); ++it) (*it)->Perform(CM_ENTER, 0, 0);
}
}  // namespace

TModalFormHandler SetModalFormHandler(TModalFormHandler Handler) {
  TModalFormHandler old = std::move(ModalHandler());
  ModalHandler() = std::move(Handler);
  return old;
}

TCustomForm* GetParentForm(TControl* Control) { return Control ? Control->GetParentForm() : nullptr; }

void HandleUIException(TObject* sender) { Application->HandleException(sender); }

// ---------------------------------------------------------------------------
// TCustomForm

namespace {

// Tells a form when its native window is put up (exposed): the window
// manager has framed it by then, or frames nothing. A window its controls
// cover gets no paint of its own to tell it.
class TExposeWatch : public QObject {
public:
  TExposeWatch(TCustomForm* Form, QObject* Parent) : QObject(Parent), FForm(Form), FAlive(Form->Impl()->Alive) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && *FAlive && static_cast<QWindow*>(watched)->isExposed())
      GuardEvent(FForm, [this] { CheckWindowFramed(FForm, true); });
    return false;
  }

private:
  TCustomForm* FForm;
  std::shared_ptr<bool> FAlive;
};

// A window mapped as one that takes no keys (ShowWithoutFocus) takes them
// again: it is up, or hidden, or shown as any other.
void TakeKeysAgain(TWinControlImpl* impl) {
  if (!impl->MappedWithoutKeys) return;
  impl->MappedWithoutKeys = false;
  if (QWindow* window = impl->Widget ? impl->Widget->windowHandle() : nullptr)
    window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
}

// The watch on the form's native window (made again with the window).
void WatchExposure(TCustomForm* form, QWidget* w) {
  QWindow* window = w ? w->windowHandle() : nullptr;
  if (!window || window->findChild<TExposeWatch*>(QString(), Qt::FindDirectChildrenOnly)) return;
  window->installEventFilter(new TExposeWatch(form, window));
}

}  // namespace

ZV_CLASS_IMPL(TCustomForm, TWinControl)

void TCustomForm::DeclareProperties(TClassInfo& c) {
  c.Enum<TCustomForm>("BorderStyle", BorderStyleEnumInfo(), &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle,
                      bsSizeable);
  c.Boolean<TCustomForm>("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview, false);
  const TEnumInfo& positions = EnumNamesOf<TPosition>();
  c.Enum<TCustomForm>("Position", positions, &TCustomForm::Position, &TCustomForm::SetPosition, poDesigned);
  const TEnumInfo& styles = EnumNamesOf<TFormStyle>();
  c.Enum<TCustomForm>("FormStyle", styles, &TCustomForm::FormStyle, &TCustomForm::SetFormStyle, fsNormal);
  const TEnumInfo& states = EnumNamesOf<TWindowState>();
  c.Enum<TCustomForm>("WindowState", states, &TCustomForm::WindowState, &TCustomForm::SetWindowState, wsNormal);
  c.Object<TCustomForm, TWinControl>("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
}

TBorderIcons TCustomForm::ShownBorderIcons() const {
  TBorderIcons icons = FBorderIcons;
  if (!HelpInstalled()) icons.Exclude(biHelp);
  return icons;
}

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  FVisible = false;
  FParentColor = false;
  FParentFont = false;
  FWidth = 320;
  FHeight = 240;
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  Screen->AddForm(this);
}

void TCustomForm::AddResizeListener(const void* Key, std::function<void()> Fn) {
  RemoveResizeListener(Key);
  FResizeListeners.emplace_back(Key, std::move(Fn));
}

void TCustomForm::RemoveResizeListener(const void* Key) {
  std::erase_if(FResizeListeners, [Key](const auto& e) { return e.first == Key; });
}

void TCustomForm::Resize() {
  TWinControl::Resize();
  // A listener may leave while being told.
  auto listeners = FResizeListeners;
  for (auto& [key, fn] : listeners) {
    bool still = std::any_of(FResizeListeners.begin(), FResizeListeners.end(),
                             [k = key](const auto& e) { return e.first == k; });
    if (still && fn) fn();
  }
}

void TCustomForm::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  if (Root == this)
    for (int i = 0; i < ComponentCount(); ++i)
      if (TComponent* c = Components(i); !c->HasParent()) Proc(c);
  TWinControl::GetChildren(Proc, Root);
}

TCustomForm::~TCustomForm() {
  Destroying();
  if (OnDestroy && FCreated) {
    try {
      OnDestroy(this);
    } catch (...) {
      HandleUIException(this);
    }
  }
  if (Application->MainForm() == this) Application->SetMainForm(nullptr);
  Screen->RemoveForm(this);
}

void TCustomForm::DoCreate() {
  if (FCreated) return;
  FCreated = true;
  if (OnCreate) OnCreate(this);
}

void TCustomForm::CreateWnd() {
  auto* w = new TSurfaceWidget(this, nullptr);
  w->setWindowFlag(Qt::Window, true);
  w->setWindowTitle(ToQString(FText));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->resize(std::max(FWidth, 1), std::max(FHeight, 1));
  w->setMinimumSize(FMinWidth, FMinHeight);
  PlaceWindowFrame(w, FLeft, FTop);
  AttachWidget(this, w);
  ApplyWindowFlags();
}

void TCustomForm::ApplyWindowFlags() {
  QWidget* w = FImpl->Widget;
  if (!w || FParent) return;  // an embedded form is a child window
  const bool visible = w->isVisible();
  TBorderIcons icons = ShownBorderIcons();
  Qt::WindowFlags f = Qt::Window;
  switch (FBorderStyle) {
    case bsNone: f |= Qt::FramelessWindowHint; break;
    case bsDialog:
      f = Qt::Dialog;
      icons.Exclude(biMinimize);
      icons.Exclude(biMaximize);
      break;
    case bsToolWindow:
    case bsSizeToolWin:
      f = Qt::Tool;
      icons.Exclude(biMinimize);
      icons.Exclude(biMaximize);
      icons.Exclude(biHelp);
      break;
    default: break;
  }
  if (FBorderStyle != bsNone) {
    // Only the buttons asked for; without the system menu there are none.
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons.Contains(biSystemMenu)) {
      f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      if (icons.Contains(biMinimize)) f |= Qt::WindowMinimizeButtonHint;
      if (icons.Contains(biMaximize)) f |= Qt::WindowMaximizeButtonHint;
      // The help button shares the place of the other two.
      if (icons.Contains(biHelp) && !icons.Contains(biMinimize) && !icons.Contains(biMaximize))
        f |= Qt::WindowContextHelpButtonHint;
    }
  }
  if (FFormStyle == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
  if (w->windowFlags() != f) w->setWindowFlags(f);
  ApplySizeLimits();
  if (visible && !w->isVisible()) w->show();
}

bool TCustomForm::SizeFixed() const { return FBorderStyle != bsSizeable && FBorderStyle != bsSizeToolWin; }

void TCustomForm::ApplySizeLimits() {
  QWidget* w = FImpl->Widget;
  if (!w || FParent) return;
  if (SizeFixed()) {
    const QSize size(std::max(FWidth, 1), std::max(FHeight, 1));
    w->setMinimumSize(size);
    w->setMaximumSize(size);
  } else {
    w->setMinimumSize(FMinWidth, FMinHeight);
    w->setMaximumSize(FMaxWidth > 0 ? std::max(FMaxWidth, FMinWidth) : QWIDGETSIZE_MAX,
                      FMaxHeight > 0 ? std::max(FMaxHeight, FMinHeight) : QWIDGETSIZE_MAX);
    // The window system holds the user's own sizing at the placement rule's
    // smallest usable size (for a window without MinWidth and MinHeight the
    // size it was first shown at); the program's own sizing is the rule's.
    // A window being shown has its native window made for it first.
    if (!w->windowHandle() && FFormState.Contains(fsVisible)) w->winId();
    if (QWindow* window = w->windowHandle()) {
      const TSize least = SmallestUsableSize();
      window->setMinimumSize(QSize(std::max(FMinWidth, least.cx), std::max(FMinHeight, least.cy)));
    }
  }
}

void TCustomForm::BoundsChanged(bool sizeChanged) {
  // The fixed size moves first, or the window could not take the new one.
  if (sizeChanged && SizeFixed()) ApplySizeLimits();
  TWinControl::BoundsChanged(sizeChanged);
}

void TCustomForm::MinSizeChanged() {
  TWinControl::MinSizeChanged();
  ApplySizeLimits();
}

void TCustomForm::SetBorderIcons(TBorderIcons v) {
  if (FBorderIcons == v) return;
  FBorderIcons = v;
  ApplyWindowFlags();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
  if (FBorderStyle == v) return;
  FBorderStyle = v;
  ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle v) {
  if (FFormStyle == v) return;
  FFormStyle = v;
  ApplyWindowFlags();
}

void TCustomForm::SetWindowState(TWindowState v) {
  FWindowState = v;
  if (QWidget* w = FImpl->Widget) {
    if (!w->isVisible()) return;
    if (v == wsMinimized) w->showMinimized();
    else if (v == wsMaximized) w->showMaximized();
    else w->showNormal();
  }
}

void TCustomForm::SetParent(TWinControl* AParent) {
  const bool wasEmbedded = FParent != nullptr;
  if (AParent && !wasEmbedded && FImpl->Widget) {
    // Embedded, it takes the size its parent gives it: a fixed window's
    // limits go before it is placed.
    FImpl->Widget->setMinimumSize(FMinWidth, FMinHeight);
    FImpl->Widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  TWinControl::SetParent(AParent);
  if (wasEmbedded && !FParent && FImpl->Widget) {
    FImpl->Widget->hide();
    ApplyWindowFlags();
  }
}

void TCustomForm::SetText(const std::string& v) {
  TWinControl::SetText(v);
  if (FImpl->Widget) FImpl->Widget->setWindowTitle(ToQString(v));
}

TCanvas* TCustomForm::Canvas() {
  // The surface is made by the first drawing that reaches it.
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
  return FImpl->Canvas.get();
}

void TCustomForm::PaintWindow() {
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetColor(FColor);
  canvas->Brush()->SetStyle(bsSolid);
  // A surface not made yet is made in the form's colour: a form its
  // controls cover, with nothing drawn of its own, needs none.
  if (!FImpl->Surface.isNull() || FImpl->ShowsParent()) canvas->FillRect(ClientRect());
  Paint();
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::VisibleChanging() {
  if (!FVisible && FFormState.Contains(fsModal)) return;
}

void TCustomForm::CMVisibleChanged(TMessage& M) {
  if (FParent) {
    // A form with a parent is embedded as a child window: shown and hidden
    // like a control, never activated as a window of its own.
    if (FVisible) {
      HandleNeeded();
      DoCreate();
      FFormState.Include(fsVisible);
      DoShow();
      if (FImpl->Widget) FImpl->Widget->setVisible(true);
    } else {
      FFormState.Exclude(fsVisible);
      if (FImpl->Widget) FImpl->Widget->setVisible(false);
      DoHide();
    }
    TControl::CMVisibleChanged(M);
    return;
  }
  if (FVisible) {
    HandleNeeded();
    DoCreate();
    QWidget* w = FImpl->Widget;
    if (FPosition == poScreenCenter || FPosition == poDesktopCenter || FPosition == poMainFormCenter ||
        FPosition == poOwnerFormCenter) {
      TRect area = Screen->WorkAreaRect();
      if (FPosition == poMainFormCenter && Application->MainForm() && Application->MainForm() != this)
        area = Application->MainForm()->BoundsRect();
      FLeft = area.Left + (area.Width() - FWidth) / 2;
      FTop = area.Top + (area.Height() - FHeight) / 2;
    }
    // A native window made before the show (a tool window's owner, say) may
    // have been sized since it was placed.
    PlaceWindowFrame(w, FLeft, FTop);
    FFormState.Include(fsVisible);
    DoShow();
    // Where the window goes after its own show handler (a stored place put
    // back there): the placement rule has the last word.
    Place(psShown);
    FImpl->AwaitsFrame = true;
    FImpl->UndersizeAnswered = false;
    if (!FShowingWithoutFocus) TakeKeysAgain(FImpl.get());
    if (FWindowState == wsMaximized) w->showMaximized();
    else if (FWindowState == wsMinimized) w->showMinimized();
    else w->show();
    WatchExposure(this, w);
    // A window system that frames at once (offscreen) has done so now.
    CheckWindowFramed(this, false);
    // A raise asks some managers for the keys (xfwm4 gives them to a window
    // raised over the one that has them): a window shown without them goes
    // where the manager maps it.
    if (QGuiApplication::platformName() != "offscreen" && !FShowingWithoutFocus) {
      w->raise();
      w->activateWindow();
    }
    if (FShowingWithoutFocus) {
      TControl::CMVisibleChanged(M);
      return;
    }
    if (Screen->ActiveForm() != this) {
      if (TCustomForm* old = Screen->ActiveForm()) old->Deactivate();
      Screen->SetActiveForm(this);
      Activate();
    }
    // The keys go to the control the window last had, else to its first:
    // never to no control of it.
    TWinControl* to = FActiveControl && FActiveControl->CanFocus() ? FActiveControl : NextTabStop(this, true);
    if (to) to->SetFocus();
  } else {
    FFormState.Exclude(fsVisible);
    FImpl->AwaitsFrame = false;
    TakeKeysAgain(FImpl.get());
    if (FImpl->Widget) FImpl->Widget->hide();
    DoHide();
    if (Screen->ActiveForm() == this) {
      Deactivate();
      Screen->SetActiveForm(nullptr);
      // The topmost other visible form becomes active.
      TCustomForm* next = nullptr;
      for (QWidget* top : WindowsTopFirst()) {
        if (top->windowFlags() & Qt::WindowDoesNotAcceptFocus) continue;
        for (int i = 0; !next && i < Screen->FormCount(); ++i) {
          TCustomForm* f = Screen->Forms(i);
          if (f != this && f->Visible() && f->FImpl->Widget == top) next = f;
        }
        if (next) break;
      }
      // None shown on the screen (minimised): the latest made.
      for (int i = Screen->FormCount() - 1; !next && i >= 0; --i)
        if (Screen->Forms(i) != this && Screen->Forms(i)->Visible()) next = Screen->Forms(i);
      if (next) {
        Screen->SetActiveForm(next);
        next->Activate();
      }
    }
  }
  TControl::CMVisibleChanged(M);
}

namespace {

// The frame a window manager usually puts round a window: a title bar and
// thin borders. Used until the window system shows the real one.
const QMargins kUsualFrame(4, 24, 4, 4);

// The last frame the window manager put round any of our windows.
QMargins& LastFrameSeen() {
  static QMargins m;
  return m;
}

// The frame round a shown top-level window as the window manager reports
// it, kept as the window's last known frame; none while it has not framed it.
QMargins ReportedFrame(TWinControlImpl* impl) {
  const QWidget* w = impl ? impl->Widget.data() : nullptr;
  const QMargins m = w ? ReportedWindowFrame(w) : QMargins();
  // A maximised window's frame (no sizing border) is no guide to the frame
  // it gets when it shows at a normal size again.
  if (!m.isNull() && !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
    impl->LastFrame = LastFrameSeen() = m;
  return m;
}

bool SizeableBorder(TFormBorderStyle s) { return s == bsSizeable || s == bsSizeToolWin; }
bool ToolBorder(TFormBorderStyle s) { return s == bsToolWindow || s == bsSizeToolWin; }

}  // namespace

TRect TCustomForm::FrameExtents() const {
  if (FBorderStyle == bsNone || FParent) return TRect();
  auto margins = [](const QMargins& m) { return Rect(m.left(), m.top(), m.right(), m.bottom()); };
  if (const QMargins own = ReportedFrame(FImpl.get()); !own.isNull()) return margins(own);
  // Not framed now: the frame it had when last shown, else that of another of
  // our framed windows with the same kind of border (a title bar of its size,
  // a sizing handle or none), else the last frame any of them had, else a
  // usual one.
  if (FImpl && !FImpl->LastFrame.isNull()) return margins(FImpl->LastFrame);
  QMargins m = LastFrameSeen().isNull() ? kUsualFrame : LastFrameSeen();
  int best = 0;
  for (int i = 0; Screen && i < Screen->FormCount(); ++i) {
    const TCustomForm* o = Screen->Forms(i);
    if (!o || o == this || o->FParent || o->FBorderStyle == bsNone || !o->FImpl) continue;
    const QMargins of = ReportedFrame(o->FImpl.get());
    if (of.isNull()) continue;
    const int likeness = 1 + (SizeableBorder(o->FBorderStyle) == SizeableBorder(FBorderStyle) ? 1 : 0) +
                         (ToolBorder(o->FBorderStyle) == ToolBorder(FBorderStyle) ? 2 : 0);
    if (likeness > best) {
      best = likeness;
      m = of;
    }
  }
  return margins(m);
}

bool TCustomForm::Framed() const {
  const QWidget* w = FImpl ? FImpl->Widget.data() : nullptr;
  // Up on the screen, framed by the manager now.
  const QWindow* window = w && w->isVisible() ? w->windowHandle() : nullptr;
  return !FParent && window && window->isExposed() && !ReportedFrame(FImpl.get()).isNull();
}

QMargins ExpectedWindowFrame(QWidget* w) {
  const QVariant v = w ? w->property("zvControl") : QVariant();
  if (auto* form = v.isValid() ? dynamic_cast<TCustomForm*>(static_cast<TWinControl*>(v.value<void*>())) : nullptr) {
    const TRect m = form->FrameExtents();
    return QMargins(m.Left, m.Top, m.Right, m.Bottom);
  }
  return ReportedWindowFrame(w);
}

TRect TCustomForm::FrameRect() const {
  const QWidget* w = FImpl ? FImpl->Widget.data() : nullptr;
  if (!w || !w->testAttribute(Qt::WA_WState_Created) || !w->isVisible()) return BoundsRect();
  const TRect m = FrameExtents();
  if (Framed()) {
    const QRect g = w->geometry();
    return Rect(g.left() - m.Left, g.top() - m.Top, g.left() + g.width() + m.Right, g.top() + g.height() + m.Bottom);
  }
  // Shown but not framed yet (the window manager answers later): the frame
  // goes where Left and Top put it, as large as FrameExtents says. Without
  // this a window placed beside one just shown slides under its title bar.
  return Rect(FLeft, FTop, FLeft + FWidth + m.Left + m.Right, FTop + FHeight + m.Top + m.Bottom);
}

void TCustomForm::Place(TPlaceStage Stage) {
  if (FParent || FPlacing) return;
  // What the rule sets is placed at once, not asked about again.
  FPlacing = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{FPlacing};
  FollowPlacementRule(Stage);
  if (OnPlace) OnPlace(this, Stage);
}

void CheckWindowFramed(TWinControl* Control, bool Exposed) {
  TWinControlImpl* impl = Control->Impl();
  if (impl->Widget && UpOnTheScreen(impl->Widget)) TakeKeysAgain(impl);
  if (!impl->AwaitsFrame) return;
  auto* form = dynamic_cast<TCustomForm*>(Control);
  if (form && form->Framed()) {
    impl->AwaitsFrame = false;
    // The frame turned out otherwise than expected (the first of our windows,
    // a window of another kind): the window goes where its Left and Top say.
    QWidget* w = impl->Widget;
    if (form->WindowState() == wsNormal && !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
      PlaceWindowFrame(w, form->Left(), form->Top());
    form->Place(psFramed);
  } else if (!form || (Exposed && UpOnTheScreen(impl->Widget))) {
    // On the screen without a frame (no window manager frames it, or the
    // window is frameless): a move the manager made while it took the window
    // up is undone, and the window system learns the place anew. A window a
    // manager mapped into a frame it has not shown yet is not up: its frame
    // may still come.
    impl->AwaitsFrame = false;
    QWidget* w = impl->Widget;
    if (form && w && form->WindowState() == wsNormal &&
        !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
      PlaceWindowFrame(w, form->Left(), form->Top());
  }
}

void AwaitWindowTakenUp(TCustomForm* Form, QWidget* Widget) {
  if (Widget->isVisible()) return;
  Form->Impl()->AwaitsFrame = true;
  WatchExposure(Form, Widget);
}

void TCustomForm::Show() {
  SetVisible(true);
  // Shown again, a shown window comes to the top, on every window system
  // (the offscreen one cannot raise and says so).
  if (!FImpl->Widget) return;
  if (QGuiApplication::platformName() != "offscreen") FImpl->Widget->raise();
  else NoteWindowRaised(FImpl->Widget);
}

void TCustomForm::ShowWithoutFocus() {
  // Up already: left where it lies (a raise would ask for the keys).
  if (FImpl->Widget && FImpl->Widget->isVisible()) return;
  HandleNeeded();
  QWidget* w = FImpl->Widget;
  // The window system is told too: a window manager gives a new window the
  // focus unless the window asks it not to.
  const bool asked = w && w->testAttribute(Qt::WA_ShowWithoutActivating);
  if (w) w->setAttribute(Qt::WA_ShowWithoutActivating);
  // A manager may give the keys to a window it maps whatever its user time
  // says (fluxbox; icewm reads it only on the window itself, not on the
  // window Qt keeps it on): the window is mapped as one that takes no keys
  // (its hints say so) and takes them again once it is up, so that a click
  // gives them to it.
  if (w && !w->isVisible() && QGuiApplication::platformName() != "offscreen") {
    w->winId();
    if (QWindow* window = w->windowHandle()) {
      window->setFlag(Qt::WindowDoesNotAcceptFocus, true);
      FImpl->MappedWithoutKeys = true;
    }
  }
  FShowingWithoutFocus = true;
  struct TDone {
    TCustomForm* Form;
    QWidget* Widget;
    bool Asked;
    ~TDone() {
      Form->FShowingWithoutFocus = false;
      if (Widget && !Asked) Widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
  } done{this, w, asked};
  Show();
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::Activate() {
  FActive = true;
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  FActive = false;
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  if (FFormState.Contains(fsModal)) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  if (Application->MainForm() == this) {
    Hide();
    Application->Terminate();
  } else if (action == caHide) {
    Hide();
  } else if (action == caMinimize) {
    SetWindowState(wsMinimized);
  } else {
    Release();
  }
}

void TCustomForm::Release() {
  Hide();
  PostMessage(Handle(), CM_RELEASE, 0, 0);
}

int TCustomForm::ShowModal() {
  if (FVisible || !FEnabled || FFormState.Contains(fsModal))
    throw EInvalidOperation("Cannot make a visible window modal");
  SetCaptureControl(nullptr);
  FFormState.Include(fsModal);
  FModalResult = mrNone;
  struct TModalGuard {
    TCustomForm* F;
    ~TModalGuard() {
      if (F) F->FFormState.Exclude(fsModal);
    }
  } guard{this};
  // The other windows take no input until the form closes.
  TModalWindowRun run(this);
  Show();
  if (ModalHandler()) {
    // The handler answers at once; the form closes as if the user chose it.
    // A form that keeps refusing to close is asked a bounded number of times.
    for (int attempt = 0;; ++attempt) {
      const int answer = ModalHandler()(this);
      if (FModalResult == mrNone) FModalResult = answer != mrNone ? answer : mrCancel;
      // Fifteen tries: enough for any dialog that asks once or twice, and no
      // endless loop when a test's handler keeps giving the refused answer.
      if (attempt >= 15 || CloseQuery()) break;
      FModalResult = mrNone;
    }
  } else {
    // A handler run by the loop may free the form (its owner freed, say):
    // the run then ends as cancelled, touching nothing of it.
    const TLoopHold held{this};
    for (;;) {
      if (FModalResult == mrNone && !Application->HandleMessage(held)) {
        guard.F = nullptr;
        return mrCancel;
      }
      if (Application->Terminated()) FModalResult = mrCancel;
      if (FModalResult != mrNone) {
        if (CloseQuery()) break;
        FModalResult = mrNone;
      }
    }
  }
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) action = caHide;  // a modal form closes whatever the handler says
  FFormState.Exclude(fsModal);
  Hide();
  const int result = FModalResult;
  if (action == caFree) Release();
  return result;
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (FActiveControl == Control) {
    if (Control && FVisible && Control->CanFocus()) {
      QWidget* f = Control->Impl()->Focus ? Control->Impl()->Focus : Control->Impl()->Widget.data();
      if (f) f->setFocus(Qt::OtherFocusReason);
    }
    return;
  }
  if (Control && !ContainsControl(Control)) throw EInvalidOperation("Invalid control for the active control");
  TWinControl* old = FActiveControl;
  FActiveControl = Control;
  if (Control) FreeNotification(Control);
  SendFocusChange(this, old, Control);
  if (Control) {
    if (FVisible && Control->CanFocus()) {
      Control->HandleNeeded();
      QWidget* f = Control->Impl()->Focus ? Control->Impl()->Focus : Control->Impl()->Widget.data();
      if (f) f->setFocus(Qt::OtherFocusReason);
    }
  }
  if (Screen->OnActiveControlChange) Screen->OnActiveControlChange(Screen);
}

void TCustomForm::FocusChanged(TWinControl* Control) {
  if (Control == this || Control == FActiveControl) return;
  TWinControl* old = FActiveControl;
  FActiveControl = Control;
  if (Control) FreeNotification(Control);
  SendFocusChange(this, old, Control);
  if (Screen->OnActiveControlChange) Screen->OnActiveControlChange(Screen);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FActiveControl) FActiveControl = nullptr;
}

namespace {
// The tab row whose pages hold Control (or that is it), else the first of
// the window's Tab order that is shown.
TCustomTabControl* TabRowOf(TWinControl* Control) {
  for (TWinControl* c = Control; c; c = c->Parent())
    if (auto* row = dynamic_cast<TCustomTabControl*>(c); row && row->CanFocus()) return row;
  for (TWinControl* c : WindowTabOrderList(Control))
    if (auto* row = dynamic_cast<TCustomTabControl*>(c); row && row->CanFocus()) return row;
  return nullptr;
}

// The form's default (Return) or cancel (Esc) button, at any depth.
TButton* FindDialogButton(const TWinControl* Parent, bool Default) {
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    TControl* c = Parent->Controls(i);
    if (auto* b = dynamic_cast<TButton*>(c); b && (Default ? b->Default() : b->Cancel()) && b->CanFocus()) return b;
    if (auto* w = dynamic_cast<TWinControl*>(c); w && !dynamic_cast<TCustomForm*>(w))
      if (TButton* b = FindDialogButton(w, Default)) return b;
  }
  return nullptr;
}
}  // namespace

void TCustomForm::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_RELEASE: delete this; return;
    case WM_CLOSE: Close(); return;
    case CM_ACTIVATE:
      // A window the program has hidden since the window system activated
      // it (the activation was still on its way) does not become the active
      // form: the one its hiding made active stays.
      if (!FActive && Visible()) {
        if (TCustomForm* old = Screen->ActiveForm(); old && old != this) old->Deactivate();
        Screen->SetActiveForm(this);
        Activate();
      }
      return;
    case CM_DEACTIVATE:
      if (FActive) Deactivate();
      return;
    case CM_DIALOGKEY:
      // The arrows move the focus among the active control's siblings when
      // it does not take them itself (it asked the dialog code first).
      if ((M.WParam == VK_LEFT || M.WParam == VK_RIGHT || M.WParam == VK_UP || M.WParam == VK_DOWN) && FActiveControl &&
          FActiveControl->Parent()) {
        SelectNextSibling(FActiveControl, M.WParam == VK_RIGHT || M.WParam == VK_DOWN);
        M.Result = 1;
        return;
      }
      // Tab and Shift+Tab go to the next and previous control of the
      // window's Tab order; Ctrl+Tab and Ctrl+Shift+Tab turn the page of the
      // tab row the focus is in, else of the window's first.
      if (M.WParam == VK_TAB) {
        const TShiftState shift = KeyDataToShiftState(M.LParam);
        if (shift.Contains(ssAlt)) {
          TWinControl::Dispatch(M);
          return;
        }
        if (!shift.Contains(ssCtrl)) {
          // A window without a control Tab stops at keeps the focus where it is.
          FocusNextControl(!shift.Contains(ssShift));
          M.Result = 1;
          return;
        }
        if (TCustomTabControl* row = TabRowOf(FActiveControl ? FActiveControl : this)) {
          row->SelectNextTab(!shift.Contains(ssShift));
          // The page the focus was on is gone: the tab row takes it.
          if (FActiveControl && !FActiveControl->CanFocus() && row->CanFocus()) row->SetFocus();
          M.Result = 1;
          return;
        }
      }
      // Return clicks the focused button, else the default one; Esc the
      // cancel button.
      if (M.WParam == VK_RETURN || M.WParam == VK_ESCAPE) {
        const bool ret = M.WParam == VK_RETURN;
        TButton* target = ret ? dynamic_cast<TButton*>(FActiveControl) : nullptr;
        if (!target) target = FindDialogButton(this, ret);
        if (target && target->CanFocus()) {
          target->Click();
          M.Result = 1;
          return;
        }
      }
      TWinControl::Dispatch(M);
      return;
    default: TWinControl::Dispatch(M); return;
  }
}

ZV_CLASS_IMPL_NOPROPS(TForm, TCustomForm)

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}

// ---------------------------------------------------------------------------
// TApplication

ZV_CLASS_IMPL_NOPROPS(TApplication, TComponent)

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}
TApplication::~TApplication() = default;

void TApplication::Initialize() {
  EnsureQtApplication();
  InstallPlatformDialogs();
}

void TApplication::AfterCreateForm(TCustomForm* Form) {
  if (!FMainForm) FMainForm = Form;
  Form->DoCreate();
}

std::string TApplication::ExeName() const {
  // Linux's longest path (PATH_MAX).
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

void TApplication::Run() {
  EnsureQtApplication();
  if (FMainForm) FMainForm->Show();
  // What the file layer tells the user in passing waits for a round that
  // ends here, outside any handler, and is shown then.
  HoldNotices(true);
  while (!FTerminated) {
    // The main loop holds no object of its own: it asks for the main form anew each round.
    (void)HandleMessage(TLoopHold::Nothing());
    for (const std::string& notice : TakeNotices()) ::ShowMessage(notice);
    if (FMainForm && !FMainForm->Visible() && !FTerminated) FTerminated = true;
    if (!FMainForm) break;
  }
  HoldNotices(false);
}

bool TApplication::ProcessMessages(const TLoopHold& Held) {
  EnsureQtApplication();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  DeliverPostedMessages();
  return Held.Kept();
}

bool TApplication::HandleMessage(const TLoopHold& Held) {
  EnsureQtApplication();
  DeliverPostedMessages();
  if (QCoreApplication::instance()) {
    if (FIdle && !FTerminated) {
      // The last round ended idle: sleep until the window system, a timer or
      // a posted message has something, and handle that. The caller's test
      // (a modal result, Terminated) ran in between, so nothing it waits
      // for can be missed, and an idle program takes no processor time.
      if (FSleepHook) FSleepHook();
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } else {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    DeliverPostedMessages();
  }
  bool done = true;
  if (OnIdle) {
    try {
      OnIdle(this, done);
    } catch (...) {
      HandleException(this);
    }
  }
  FIdle = done;
  return Held.Kept();
}

void TApplication::Terminate() {
  FTerminated = true;
  // A loop asleep in HandleMessage wakes to see it.
  if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

void TApplication::HandleException(TObject* Sender) {
  std::exception_ptr ep = std::current_exception();
  if (!ep) return;
  if (FInHandleException) return;  // an error while reporting one is not reported again
  FInHandleException = true;
  struct TReset {
    bool& F;
    ~TReset() { F = false; }
  } reset{FInHandleException};
  try {
    std::rethrow_exception(ep);
  } catch (const EAbort&) {
    return;
  } catch (const std::bad_alloc&) {
    // Not the library's name for it: what happened, in the user's terms.
    const EOutOfMemory e("There is not enough memory to finish this");
    if (OnException) OnException(Sender, e);
    else ShowException(e);
  } catch (const std::exception& e) {
    if (OnException) {
      try {
        OnException(Sender, e);
      } catch (...) {
        // The handler itself failed: show the original error.
        ShowException(e);
      }
    } else {
      ShowException(e);
    }
  } catch (...) {
    const Exception e("Unknown exception");
    if (OnException) OnException(Sender, e);
    else ShowException(e);
  }
}

void TApplication::ShowException(const std::exception& E) {
  std::string msg = E.what();
  if (!msg.empty() && static_cast<unsigned char>(msg.back()) > '.') msg += '.';
  std::string title = FTitle;
  if (title.empty()) {
    title = ExeName();
    const size_t slash = title.find_last_of('/');
    if (slash != std::string::npos) title = title.substr(slash + 1);
  }
  ::MessageBox(msg, title, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, unsigned Flags) {
  return ::MessageBox(Text, Caption.empty() ? FTitle : Caption, Flags);
}

void TApplication::SetHint(const std::string& v) {
  if (FHint == v) return;
  FHint = v;
  if (OnHint) OnHint(this);
}

void TApplication::SetTitle(const std::string& v) {
  FTitle = v;
  SetDialogTitle(v);
}

void TApplication::ActivateHint(TPoint CursorPos) {
  FHintText.clear();
  if (!FShowHint) return;
  TControl* control = FindInnermostControlAtScreenPoint(CursorPos);
  // A control without a hint of its own is still asked: it may say one for
  // the place under the mouse (a grid's cells).
  if (!control || !control->ShowHint()) return;
  std::string text = control->Hint();
  const size_t bar = text.find('|');
  if (bar != std::string::npos) text = text.substr(0, bar);
  bool canShow = true;
  if (OnShowHint) OnShowHint(text, canShow, control);
  // The control may change the text and where it shows; an answer other
  // than 0 keeps the hint back.
  THintInfo info;
  info.HintControl = control;
  info.CursorPos = control->ScreenToClient(CursorPos);
  info.CursorRect = control->ClientRect();
  // 16 pixels below the cursor's hot spot, clear of the arrow's shape.
  info.HintPos = Point(CursorPos.X, CursorPos.Y + 16);
  info.HintStr = text;
  if (control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0) canShow = false;
  text = info.HintStr;
  if (!canShow || text.empty()) return;
  FHintText = text;
  if (QGuiApplication::instance() && QGuiApplication::platformName() != "offscreen")
    QToolTip::showText(QPoint(info.HintPos.X, info.HintPos.Y), ToQString(text), nullptr, QRect(), FHintHidePause);
}

void TApplication::CancelHint() {
  FHintText.clear();
  // The next move starts the pause again, on the same control too (a grid
  // cancels its hint when the mouse goes on to another cell).
  FHintControl = nullptr;
  if (FHintTimer) FHintTimer->SetEnabled(false);
  if (QGuiApplication::instance()) QToolTip::hideText();
}

void TApplication::HintMouseMessage(TPoint CursorPos) {
  FHintMouse = CursorPos;
  TControl* control = FindInnermostControlAtScreenPoint(CursorPos);
  if (control == FHintControl) return;
  if (FHintControl || !FHintText.empty()) CancelHint();
  FHintControl = control;
  if (!FShowHint || !control || !control->ShowHint()) return;
  if (!FHintTimer) {
    FHintTimer = std::make_unique<TTimer>(nullptr);
    FHintTimer->SetEnabled(false);
    FHintTimer->SetOnTimer([this](TObject*) {
      FHintTimer->SetEnabled(false);
      // The control under the mouse may have gone meanwhile.
      if (FHintControl && FHintControl == FindInnermostControlAtScreenPoint(FHintMouse)) ActivateHint(FHintMouse);
    });
  }
  FHintTimer->SetInterval(static_cast<unsigned>(std::max(1, FHintPause)));
  FHintTimer->SetEnabled(true);
}

void TApplication::HintInputMessage() {
  if (FHintControl || !FHintText.empty()) CancelHint();
}

void TApplication::HookMainWindow(const TMessageHook& Hook) { FHooks.push_back(Hook); }

void TApplication::UnhookMainWindow() {
  if (!FHooks.empty()) FHooks.pop_back();
}

bool TApplication::CallMainWindowHooks(TMessage& Message) {
  for (auto it = FHooks.rbegin(); it != FHooks.rend(); ++it)
    if ((*it)(Message)) return true;
  return false;
}

// ---------------------------------------------------------------------------
// TScreen

ZV_CLASS_IMPL_NOPROPS(TScreen, TComponent)

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner), FHintFont(std::make_unique<TFont>()) {
  ScreenCursor().OnChange = [](TCursor c) {
    if (!QGuiApplication::instance()) return;
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    if (c != crDefault) QGuiApplication::setOverrideCursor(CursorToQt(c));
  };
}

TScreen::~TScreen() = default;

void TScreen::AddForm(TCustomForm* f) { FForms.push_back(f); }

void TScreen::RemoveForm(TCustomForm* f) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), f), FForms.end());
  if (FActiveForm == f) {
    FActiveForm = nullptr;
    if (OnActiveFormChange) OnActiveFormChange(this);
  }
}

void TScreen::SetActiveForm(TCustomForm* f) {
  if (FActiveForm == f) return;
  FActiveForm = f;
  if (OnActiveFormChange) OnActiveFormChange(this);
}

TCustomForm* TScreen::Forms(int Index) const {
  if (Index < 0 || Index >= FormCount()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return At(FForms, Index);
}

TWinControl* TScreen::ActiveControl() const { return FActiveForm ? FActiveForm->ActiveControl() : nullptr; }

namespace {
int FixedScreenPpi = 0;
}

void SetScreenPixelsPerInch(int Value) { FixedScreenPpi = Value; }

int TScreen::PixelsPerInch() const {
  if (FixedScreenPpi > 0) return FixedScreenPpi;
  if (QGuiApplication::instance() && QGuiApplication::primaryScreen())
    return std::max(1, static_cast<int>(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch())));
  return 96;
}

void TCustomForm::ScaleToScreen() {
  const int ppi = Screen ? Screen->PixelsPerInch() : 96;
  // Forms are laid out at 96 dpi and scaled to the screen's density.
  if (ppi != 96) ScaleBy(ppi, 96);
}

void TCustomForm::ChangeScale(int M, int D) {
  const int cw = MulDiv(ClientWidth(), M, D), ch = MulDiv(ClientHeight(), M, D);
  // (Client sizes taken before the least size grows.)
  if (MinWidth() || MinHeight() || MaxWidth() || MaxHeight()) {
    FMinWidth = MulDiv(MinWidth(), M, D);
    FMinHeight = MulDiv(MinHeight(), M, D);
    FMaxWidth = MulDiv(MaxWidth(), M, D);
    FMaxHeight = MulDiv(MaxHeight(), M, D);
    MinSizeChanged();
  }
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->ChangeScale(M, D);
  if (!ParentFont()) Font()->SetSize(MulDiv(Font()->Size(), M, D));
  SetClientWidth(cw);
  SetClientHeight(ch);
}

// Without a screen (tests, no display) a 1024 x 768 desktop is assumed.
int TScreen::Width() const {
  if (QGuiApplication::instance() && QGuiApplication::primaryScreen())
    return QGuiApplication::primaryScreen()->geometry().width();
  return 1024;
}

int TScreen::Height() const {
  if (QGuiApplication::instance() && QGuiApplication::primaryScreen())
    return QGuiApplication::primaryScreen()->geometry().height();
  return 768;
}

TRect TScreen::WorkAreaRect() const {
  if (QGuiApplication::instance() && QGuiApplication::primaryScreen()) {
    const QRect r = QGuiApplication::primaryScreen()->availableGeometry();
    return Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
  }
  return Rect(0, 0, Width(), Height());
}

TStrings* TScreen::Fonts() {
  if (!FFonts) {
    FFonts = std::make_unique<TStringList>();
    EnsureQtApplication();
    for (const QString& f : QFontDatabase::families()) FFonts->Add(FromQString(f));
    FFonts->SetSorted(true);
  }
  return FFonts.get();
}

void TScreen::SetCursors(int Index, const TBitmap* Image, int HotX, int HotY) {
  if (Index <= 0) return;  // the predefined cursors keep their shapes
  auto copy = std::make_unique<TBitmap>();
  if (Image) copy->Assign(Image);
  FCursors[Index] = {std::move(copy), Point(HotX, HotY)};
}

void TScreen::RemoveCursor(int Index) { FCursors.erase(Index); }

bool TScreen::HasCursor(int Index) const { return FCursors.count(Index) != 0; }

bool TScreen::CustomCursor(int Index, const TBitmap*& Image, TPoint& HotSpot) const {
  auto it = FCursors.find(Index);
  if (it == FCursors.end() || !it->second.first) return false;
  Image = it->second.first.get();
  HotSpot = it->second.second;
  return true;
}

QCursor CursorToQt(TCursor cursor) {
  switch (cursor) {
    case crNone: return QCursor(Qt::BlankCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS: return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE: return QCursor(Qt::SizeHorCursor);
    case crUpArrow: return QCursor(Qt::UpArrowCursor);
    case crHourGlass:
    case crSQLWait: return QCursor(Qt::WaitCursor);
    case crDrag:
    case crMultiDrag: return QCursor(Qt::DragCopyCursor);
    case crNoDrop:
    case crNo: return QCursor(Qt::ForbiddenCursor);
    case crHSplit: return QCursor(Qt::SplitHCursor);
    case crVSplit: return QCursor(Qt::SplitVCursor);
    case crAppStart: return QCursor(Qt::BusyCursor);
    case crHelp: return QCursor(Qt::WhatsThisCursor);
    case crHandPoint: return QCursor(Qt::PointingHandCursor);
    case crSizeAll: return QCursor(Qt::SizeAllCursor);
    default: break;
  }
  const TBitmap* image = nullptr;
  TPoint hot;
  if (cursor > 0 && Screen && Screen->CustomCursor(cursor, image, hot) && !image->Empty()) {
    QImage img = GfxBitmapImage(const_cast<TBitmap*>(image));
    return QCursor(QPixmap::fromImage(img), hot.X, hot.Y);
  }
  return QCursor(Qt::ArrowCursor);
}
