// A non-visual component dropped on a window: the window comes back where it
// was when it is shown, and its place is stored when it closes, in the
// registry stand-in or in an INI file. With no place stored, the window
// shows at its designed place.
#pragma once

#include <string>

#include "platform/rtl/registry.h"
#include "platform/ui/application/forms.h"

enum TPosSaverHKEY {
  _CLASSES_ROOT,
  _CURRENT_USER,
  _LOCAL_MACHINE,
  _USERS,
  _PERFORMANCE_DATA,
  _CURRENT_CONFIG,
  _DYN_DATA
};

// The title bar of a window not yet framed, and how much of a title bar's
// width must be on the screen to take hold of it.
constexpr int kTitleBarHeight = 24;
constexpr int kTitleBarGrip = 100;

// Puts a window beside the one that opened it (the active window when
// none is given): right of it, else left, below or above, whole on the
// screen and over no other window where it can; never over the opener
// while there is any room; a title bar down and right of a window already
// at that place (windows opened one after another cascade). A window too
// large for any side goes below the opener with its title bar on the screen.
void PlaceBesideOpener(TCustomForm* Form, TCustomForm* Opener = nullptr);

// Whether a window at Frame (frame included) has its title bar on the work
// area of a monitor: its whole height and at least kTitleBarGrip of its width.
bool TitleBarOnScreen(const TRect& Frame, int TitleHeight);

// The window's frame (title bar and borders) on the screen as it is, or, for
// a window not framed yet, as it will be: its place with the frame another of
// our windows has, else a usual title bar and border.
TRect ExpectedFrame(const TCustomForm* Form);

// Moves a window whose title bar no monitor shows into the work area of the
// nearest monitor, keeping its size: its whole frame where it fits, else its
// title bar at the top. A window in sight stays where it is.
void PullOntoScreen(TCustomForm* Form);

// For a window that keeps no place of its own: beside its opener the first
// time it shows (Placed false; it is set), where the user left it after.
inline void PlaceOnFirstShow(TCustomForm* Form, bool& Placed) {
  if (!Placed) PlaceBesideOpener(Form);
  Placed = true;
}

class TFormPosSaver : public TComponent {
  ZV_CLASS(TFormPosSaver)
public:
  explicit TFormPosSaver(TComponent* AOwner);

  bool UseRegistry() const { return FUseRegistry; }
  void SetUseRegistry(bool v) { FUseRegistry = v; }
  const std::string& RegKey() const { return FRegKey; }
  void SetRegKey(const std::string& v) { FRegKey = v; }
  TPosSaverHKEY RegRootKey() const { return FRegRootKey; }
  void SetRegRootKey(TPosSaverHKEY v);
  // The registry handle that goes with RegRootKey.
  HKEY RootKeyHandle() const { return FRootKey; }
  const std::string& IniName() const { return FIniName; }
  void SetIniName(const std::string& v) { FIniName = v; }
  const std::string& IniSection() const { return FIniSection; }
  void SetIniSection(const std::string& v) { FIniSection = v; }

  void RestorePosition();
  void SavePosition();

  // The INI file and section used in INI mode (the defaults filled in).
  std::string EffectiveIniName() const;
  std::string EffectiveIniSection() const;

private:
  TCustomForm* Form() const;
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);

  bool FUseRegistry = false;
  std::string FRegKey;
  TPosSaverHKEY FRegRootKey = _CLASSES_ROOT;
  HKEY FRootKey = HKEY_CLASSES_ROOT;
  std::string FIniName;
  std::string FIniSection;
  TNotifyEvent FOldShow;
  TCloseEvent FOldClose;
};
