// The program's settings key in the tests that lay it out as a user's
// program left it, read it back whole or clear it between tests.
#pragma once

#include "webupdate/program_settings.h"

struct TProgramSettingsForTests {
  // A pass to the key, for a test's cursor (TRegistry::Admit, TRegIniFile).
  static TProgramKeyPass Pass() { return zv_settings::TRoot::Pass(); }
};
