// The settings both the program and its updater read, as the settings store
// keeps them: the store's key and the macros the program runs by itself. The
// main window's settings table reads and writes them by these names; the
// update reads them through the same section reader, to keep off the macros
// they name. The updater is a program of its own, without the main window.
#pragma once

#include <string>

#include "platform/rtl/registry.h"

class TMainSettingsStore;
struct TProgramSettingsForTests;

namespace zv_settings {

// HKEY_CURRENT_USER's key of the program's settings (zv_program_key::Key).
// Only the main window's settings table opens it to write
// (TMainSettingsStore, which writes a value of the table only through its
// row), so no value is written there with a text and a name of its own beside
// the table: the store refuses the key to every cursor without its pass.
class TRoot {
public:
  // A value as stored, `def` when there is none; reading never makes a key.
  // Throws as the store does when it cannot be read.
  static std::string Read(const std::string& section, const std::string& ident, const std::string& def);

private:
  friend class ::TMainSettingsStore;
  // The tests that lay out a stored settings key as a user's would be.
  friend struct ::TProgramSettingsForTests;
  static TProgramKeyPass Pass() { return TProgramKeyPass(); }
};
// The section of the macros and their values.
inline constexpr const char* MacroSection = "Configuration\\VoraZadar";
inline constexpr const char* StartUpScript = "StartUpScript";
inline constexpr const char* LibraryScript = "LibraryScript";

}  // namespace zv_settings
