// A non-visual component dropped on a window: the window comes back where it
// was when it is shown, and its place is stored when it closes, in the
// registry stand-in or in an INI file. With no place stored, the window
// shows at its designed place. Either way the placement rule every window
// follows (platform/ui/application/formplacement.h) has the last word.
#pragma once

#include <string>

#include "platform/rtl/registry.h"
#include "platform/ui/application/forms.h"

// The settings store's root the place is kept under (_PERFORMANCE_DATA and
// _DYN_DATA name no root of the store's own).
enum TPosSaverHKEY : int {
  _CLASSES_ROOT,
  _CURRENT_USER,
  _LOCAL_MACHINE,
  _USERS,
  _PERFORMANCE_DATA,
  _CURRENT_CONFIG,
  _DYN_DATA
};

// The position saver described at the top of this file; the window owns it.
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
