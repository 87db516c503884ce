// Qt behind the window layer, for the .cpp files of ui only (never include
// this from a public header).
#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/qt_private.h"
#include "platform/ui/controls/controls.h"

class QKeyEvent;
struct xcb_connection_t;

// Routes the window system's events of one widget into the control's messages.
class TEventBridge : public QObject {
public:
  // alive is the control's flag: false once the control is gone, and no event is routed then.
  TEventBridge(TWinControl* control, std::shared_ptr<bool> alive) : FControl(control), FAlive(std::move(alive)) {}
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The control the events go to.
  TWinControl* Control() const { return FControl; }

private:
  bool Translate(QObject* watched, QEvent* event);
  TWinControl* FControl;
  std::shared_ptr<bool> FAlive;
};

// The widget of a custom-painted window: shows the retained surface.
class TSurfaceWidget : public QWidget {
public:
  // control is borrowed; parent owns the widget as Qt does.
  TSurfaceWidget(TWinControl* control, QWidget* parent);
  // Cuts the widget from its control (the control is going): paints show nothing more.
  void Detach() { FControl = nullptr; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TWinControl* FControl;
};

// What a TWinControl keeps of its window-system side.
struct TWinControlImpl {
  // owner: the control, which owns this.
  explicit TWinControlImpl(TWinControl* owner) : Owner(owner) {}
  ~TWinControlImpl();

  // The control this belongs to.
  TWinControl* Owner;
  QPointer<QWidget> Widget;  // created by CreateWnd; owned here
  QWidget* Focus = nullptr;  // the widget that takes focus and keys (the widget itself by default)
  // Routes the widget's events to Owner.
  std::unique_ptr<TEventBridge> Bridge;
  // The handle the messages name the window by (0 before the widget is made).
  HWND Handle = 0;
  QImage Surface;                  // the retained surface of custom-painted windows
  bool ViewportSurface = false;    // the surface backs a viewport of the client area (the grid's)
  TPoint PlacedChildOrigin{0, 0};  // the ChildOrigin the children's widgets were placed with
  // The canvas over Surface (made on first use).
  std::unique_ptr<TCanvas> Canvas;
  // Whether the surface must be painted again, and whether a paint is under way.
  bool NeedsPaint = true;
  bool DefaultCalled = false;  // the message reached DefaultHandler: the widget's own handling runs
  bool Painting = false;
  bool FollowsWindowSystem = false;  // the bounds being set are where the window system put the window
  bool AwaitsFrame = false;          // a shown top-level window the window system has not framed yet
  bool UndersizeAnswered = false;    // since shown, made smaller than usable by the window system and put back
  bool MappedWithoutKeys = false;    // shown beside the window with the keys: takes none until it is up
  QMargins LastFrame;                // the frame the window manager last put round the window
  int InEvent = 0;                   // depth of the widget's events being handled
  std::shared_ptr<bool> Alive = std::make_shared<bool>(true);

  // Asks the window system for a paint of the widget, and of the viewport
  // that shows the surface when there is one.
  void UpdateWidget();
  // A canvas reached the surface outside the layer's paints (a band drawn
  // from a mouse handler): asks for a paint that shows it.
  void SurfaceUsed();
  // Makes the surface as large as the client area (keeping the pixels).
  void SizeSurface();
  // Makes the surface when something first draws on it or reads it. Until
  // then the widget shows the control's colour, which is all a paint that
  // only fills the background would have put there: a window wholly covered
  // by its children, or one never shown, holds no pixels of its own.
  void EnsureSurface();
  // The size the surface takes: the window's, or a viewport's client area.
  QSize SurfaceSize() const;
  // Ends open painters on the surface (own canvas and graphic children's).
  void FlushSurface();
  void FlushChildren();
  // csParentBackground on a window with a parent: the surface keeps alpha
  // and the widget lets the parent show through.
  bool ShowsParent() const;
  // Brings the widget's opaque-paint attribute and the surface's pixel
  // format in line with ShowsParent.
  void SyncParentBackground();
  // Paints the control's overlay over its native widget (inside the
  // widget's paint event, after the widget painted itself).
  void PaintOverlay(QWidget* widget);
};

// Gives a child's widget its place in the parent's widget (the parent's
// ChildOrigin added).
void PlaceChildWidget(TWinControl* child);
// Puts the frame of a top-level widget (the window manager's decoration
// included) at (x, y), whether or not its native window exists yet: a form's
// Left and Top are its frame's. The client area goes inside the frame the
// window has or is expected to get (ExpectedWindowFrame); a form whose frame
// turns out otherwise is put right once the manager has framed it.
void PlaceWindowFrame(QWidget* widget, int x, int y);
// The frame round a shown top-level window as the window manager reports it
// (on X its _NET_FRAME_EXTENTS); none while it has not framed the window.
QMargins ReportedWindowFrame(const QWidget* w);
// A window manager's word of where a top-level window of the program lies
// (on X a ConfigureNotify it sends) gives the place the X server has it at:
// a manager may tell another place than the one it put the window at (icewm
// tells a dialog placed before it was shown a title bar lower), and every
// popup, drop-down list and question placed from it would land that far off.
// A frame the manager puts round a shown window, or changes, comes as a move
// of the window (its frame's place is read anew). Other events are left as
// they are.
void TakeServersPlace(void* Message);
// Whether the window system shows a top-level window: on X the server has it
// and every window round it mapped (a manager's frame included).
bool UpOnTheScreen(const QWidget* Window);
// The program's connection to the X server; none on another window system.
xcb_connection_t* XServerConnection();
// An atom of the X server by its name (asked once a connection).
uint32_t XServerAtom(xcb_connection_t* Connection, const char* Name);
// Whether a key press is an Alt chord (Alt held without Ctrl, which some
// window systems report for AltGr): a command key, for a menu's or a
// button's letter, that types nothing into a box, a list or a grid, as on
// the platform, where it comes as a system character no control takes.
bool IsAltChord(const QKeyEvent* Key);
// The gate of the window system's events (closerequests.cpp): false for a
// close request of the window manager that is not taken (on X a
// WM_DELETE_WINDOW message, judged as the server sends it), true for every
// other event.
bool PassCloseRequest(const QByteArray& Type, void* Message);
// Has that gate ask the server for its raw key and button events now (it
// is installed with the first window, which may come long before the
// program next reads the server's events).
void HearRawInput();
// While set, each step of that gate (a raw key, a move of the focus, a mark
// the manager answered, a close request and whether it was taken) is told,
// for a held key's fault trace.
void TellCloseRequests(std::function<void(const std::string&)> Tell);
// Whether the window manager has read all the input the gate asked it about
// (every key let go so far): no request it sends from now on is a hold's
// that ended. False until the manager answered the gate's first mark (and
// where no manager answers any).
bool CloseRequestsCaughtUp();
// What a window says over its title when the gate refused a close request
// that came after a click (the click may have asked for it).
const char* CloseRefusedText();
// The frame a top-level widget has, or is expected to get when shown (a
// form's FrameExtents).
QMargins ExpectedWindowFrame(QWidget* w);
// A shown top-level window awaiting its frame had an event of the window
// system (Exposed: it is up on the screen): once framed, a form asks its
// placement rule (psFramed); one up without a frame gets no rule (no window
// manager, or a frameless window) but goes back where its Left and Top say.
void CheckWindowFramed(TWinControl* Control, bool Exposed);
// A top-level window about to be shown by its own rule (a tool window):
// until the window system has taken it up, its moves are none of the user's,
// and once up it goes where its Left and Top say, as a form's show does.
void AwaitWindowTakenUp(TCustomForm* Form, QWidget* Widget);
// Installs the bridge on a widget made by CreateWnd and registers the handle.
void AttachWidget(TWinControl* control, QWidget* widget, QWidget* focusWidget = nullptr);
// Asks a control for the cursor over the widget the mouse moved on
// (WM_NCHITTEST, then WM_SETCURSOR) and shows what it chose.
void AskWindowCursor(TWinControl* Control, QWidget* Watched, TPoint ScreenPos);
// The screen point of the last mouse event the layer translated; false
// before any.
bool LastMouseEventPos(TPoint& Pos);
// Runs f; an exception goes to Application->HandleException.
void GuardEvent(TObject* sender, const std::function<void()>& f);
// Application->HandleException (forms.cpp).
void HandleUIException(TObject* sender);
QCursor CursorToQt(TCursor cursor);
uint16_t QtKeyToVK(int qtKey);
int VKToQtKey(uint16_t vk);
TShiftState QtModifiersToShift(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
std::string FromQString(const QString& s);
QString ToQString(const std::string& s);
// Keys belong to the window that took their press: a key's release (and its
// repeats) reach a window only when its press went to that window, outside
// any loop that took the keys in between, so the release of a key that a
// closed message box or a menu took never acts on the window below. Every
// key event of the window system passes this rule before anything else sees
// it (installed with the first window or loop).
void PairKeysWithTheirWindows();
// A loop that takes the keys while it runs (a modal window, a menu, a drag):
// a key held down when it starts or ends was pressed for another owner, and
// its release is dropped.
class TKeyTakingLoop {
public:
  // Makes the loop the keys' new owner (installing the pairing rule); its end
  // hands them on again. Hold one on the stack for the loop's run.
  TKeyTakingLoop();
  ~TKeyTakingLoop();
  TKeyTakingLoop(const TKeyTakingLoop&) = delete;
  TKeyTakingLoop& operator=(const TKeyTakingLoop&) = delete;
};
// Delivers queued posted messages (ProcessMessages).
void DeliverPostedMessages();

// The stacking of the program's top-level windows as the layer records it
// (windoworder.cpp): a window shown, raised or activated goes on top of the
// others; windows kept on top stay above the rest, and an owned window (a
// dialog, a floating tool window) above its owner. Hidden, minimised and
// destroyed windows are left out.
void WatchWindowOrder();
// Puts a top-level window on top of the order (the filter does so on Show,
// raise() and activation).
void NoteWindowRaised(QWidget* window);
// The shown top-level windows, topmost first.
std::vector<QWidget*> WindowsTopFirst();
// The deepest widget at a screen point on the topmost window there: as the
// window system stacks them where it can tell, else in the recorded order;
// null over no window of ours or on a window's frame.
QWidget* WidgetAtScreenPoint(QPoint global);

class TTimer;

// Paces the repaints of top-level windows (TApplication::SetPaintInterval):
// a window's repaint asked for less than the interval after its last paint
// ended is held back until the interval is up, then done by a timer of the
// layer (so tests fire it by hand). Switching pacing off paints what is held.
class TPaintPacer : public QObject {
public:
  // Pacing starts off.
  TPaintPacer();
  ~TPaintPacer() override;
  // Milliseconds between a window's paints (negative: 0); 0 switches pacing off.
  void SetInterval(int milliseconds);
  int Interval() const { return FInterval; }
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // A paced top-level window.
  struct TWindow {
    // The window, when its last paint ended, whether it has painted, and its held repaint.
    QPointer<QWidget> Widget;
    int64_t PaintEnd = 0;  // FClock milliseconds; meaningful once Painted
    bool Painted = false;
    std::unique_ptr<TTimer> Held;  // running while a repaint is held back
  };
  TWindow& Window(QWidget* widget);
  void Paint(QWidget* widget, QEvent* request);
  void PaintHeld();

  int FInterval = 0;
  bool FInside = false;
  QElapsedTimer FClock;
  std::vector<std::unique_ptr<TWindow>> FWindows;
};
