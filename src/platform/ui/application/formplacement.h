// The placement rule every window follows, whatever library it comes from:
// a form asks it itself (TCustomForm::Place) as it shows (after its own show
// handler, where a stored place is put back), once the window system has
// framed it, and when a stored place was put back:
// - shown the first time with no stored place, a window of a default place
//   (poDefault, poDefaultPosOnly) opens where it covers no tool window (a
//   floating toolbar, the watch window) and least of the program's other
//   visible windows, on the work area of the monitor of the window that
//   opened it: beside that window where it covers nothing; so does one whose
//   stored place another window shows at now (windows of one kind share what
//   they store);
// - it is never smaller than its smallest usable size (MinWidth, MinHeight:
//   where all its controls are in reach; where it has none, the size it was
//   first shown at: TCustomForm::SmallestUsableSize), and the window system,
//   once it has framed the window, holds the user's own sizing there too;
// - its whole frame (title bar and borders, as the window system reports
//   them) lies on the work area of one monitor; a sizeable window larger than
//   that is made smaller, down to its smallest usable size; one still larger
//   shows its top-left corner, the title bar.
// The window system's message boxes (a question) open where no place is asked
// of them centred over the window that asks, whole on its monitor.
#pragma once

#include <vector>

#include "platform/ui/application/forms.h"

// The bounds (Left, Top, Width, Height as a rectangle) the rule gives the
// window where it is now: the smallest usable size and the whole frame on a
// monitor.
TRect PlaceOnScreen(const TCustomForm* Form);

// The frames of the program's visible windows (top-level forms): its tool
// windows (the floating toolbars, the watch window: what a user keeps in
// reach beside the windows he works in) apart from the others.
struct TWindowFrames {
  // The other windows' frames, and the tool windows', in screen pixels.
  std::vector<TRect> Windows;
  std::vector<TRect> ToolWindows;
};

// The top-left corner of a frame of that size whole on the work area of the
// monitor of Near (the window that opens it): where it covers no tool window
// of Others, else the least of them; then where it covers least of the other
// windows; then as near Near as it can be: right of it, else left, below or
// above, where that covers nothing. With Near empty, on the primary monitor.
TPoint LeastCoveringPlace(TSize Frame, const TRect& Near, const TWindowFrames& Others);

// The top-left corner of a question's frame of that size: centred over the
// frame of the window that asks it, whole on the work area of that window's
// monitor (where it is larger, its top-left corner on it). With Asker empty,
// centred on the primary monitor.
TPoint QuestionPlace(TSize Frame, const TRect& Asker);

// The frames of the program's visible windows, but Except.
TWindowFrames ProgramWindowFrames(const TCustomForm* Except);

// Puts a window where it covers least of the program's other windows, near
// the window that opened it (the active window when none is given).
void PlaceWhereItCoversLeast(TCustomForm* Form, TCustomForm* Opener = nullptr);
