// A non-visual component dropped on a window: the window comes back where it
// was when it is shown, and its place is stored when it closes, in the
// registry stand-in or in an INI file. With no place stored, the window
// shows at its designed place. Either way the placement rule (KeepOnScreen)
// has the last word.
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

// How far a window opened one after another from the same place is moved on
// (down and right), so that the title bars of earlier ones stay in sight.
constexpr int kTitleBarHeight = 24;

// The placement rule every window of the program follows. It is asked as the
// window shows (after its own show handler, where a position saver puts a
// stored place back), once the window system has framed it, and when a
// stored place was put back:
// - shown the first time with no stored place, a window of a default place
//   (poDefault, poDefaultPosOnly) goes beside the window that opened it;
// - it is never smaller than its smallest usable size (MinWidth, MinHeight:
//   where all its controls are in reach);
// - its whole frame (title bar and borders, as the window system reports
//   them) lies on the work area of one monitor; a sizeable window larger than
//   that is made smaller, down to its smallest usable size; one still larger
//   shows its top-left corner, the title bar.
// Installs the rule on a window (its OnPlace); a window that has it keeps it.
void KeepOnScreen(TCustomForm* Form);

// The bounds (Left, Top, Width, Height as a rectangle) the rule's last two
// points give the window where it is now: the smallest usable size and the
// whole frame on a monitor.
TRect PlaceOnScreen(const TCustomForm* Form);

// Puts a window beside the one that opened it (the active window when
// none is given): right of it, else left, below or above, whole on the
// screen and over no other window where it can; never over the opener
// while there is any room; a title bar down and right of a window already
// at that place (windows opened one after another cascade). A window too
// large for any side goes where it covers least of the opener, whole on the
// screen.
void PlaceBesideOpener(TCustomForm* Form, TCustomForm* Opener = nullptr);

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
