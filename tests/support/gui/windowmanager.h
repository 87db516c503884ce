// What the window manager of an X display shows of the program's windows,
// read from the X server itself rather than from the window layer: where a
// window's frame lies (its client window's place on the root and the frame
// extents the manager published), the monitors' work areas, and a picture of
// the screen. Waits are bounded and run on events, never on fixed sleeps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/application/forms.h"

namespace windowmanager {

// Whether the program runs on an X display where a window manager says it
// manages the screen (_NET_SUPPORTING_WM_CHECK on the root window).
bool Running();
// The manager's name (_NET_WM_NAME of its check window).
std::string Name();

// A shown window as the X server has it: mapped (viewable), with the frame
// extents the manager published (_NET_FRAME_EXTENTS, 0 before it did).
struct TManagedWindow {
  bool Viewable = false;
  bool HasExtents = false;
  bool Maximised = false;  // both ways (_NET_WM_STATE)
  TRect Client;            // on the root window
  TRect Extents;           // left, top, right, bottom widths of the frame
  TRect Frame() const {
    return Rect(Client.Left - Extents.Left, Client.Top - Extents.Top, Client.Right + Extents.Right,
                Client.Bottom + Extents.Bottom);
  }
};
TManagedWindow Managed(TCustomForm* Form);

// Runs the program's events until the shown window is up and framed and
// its frame lies where the window layer put it (Left, Top, Width, Height
// and the published extents agree), at most Bound milliseconds. False when
// the bound ran out.
bool WaitUntilSettled(TCustomForm* Form, int Bound = 5000);
// Runs the program's events until the window is gone from the screen.
bool WaitUntilUnmapped(TCustomForm* Form, int Bound = 5000);
// Whether the window is up on the screen (its native window made and mapped).
bool Up(TCustomForm* Form);

// Runs the program's events until Done says so, at most Bound milliseconds.
bool WaitFor(const std::function<bool()>& Done, int Bound = 5000);

// The work areas of the monitors, as the manager publishes them.
std::vector<TRect> WorkAreas();

// Saves the screen as a PNG file; false when it could not.
bool SaveScreen(const std::string& FileName);

}  // namespace windowmanager
