// The settings both the program and its updater read, as the settings store
// keeps them: the store's key and the macros the program runs by itself. The
// main window's settings table reads and writes them by these names; the
// update reads them through the same section reader, to keep off the macros
// they name. The updater is a program of its own, without the main window.
#pragma once

namespace zv_settings {

// HKEY_CURRENT_USER's key of the program's settings.
inline constexpr const char* Root = "Software\\Zelvora";
// The section of the macros and their values.
inline constexpr const char* MacroSection = "Configuration\\VoraZadar";
inline constexpr const char* StartUpScript = "StartUpScript";
inline constexpr const char* LibraryScript = "LibraryScript";

}  // namespace zv_settings
