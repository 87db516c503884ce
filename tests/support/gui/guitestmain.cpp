// Starts the window system (offscreen under ctest) before the tests run; the
// process then has the environment's locale, as the program has.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/gui/guitest.h"
#include "support/testlocale.h"

int main(int argc, char** argv) {
  // Started by hand from any folder, a test still finds its checkout's fixtures.
  ::setenv("ZELVORA_SOURCE_DIR", ZELVORA_TEST_SOURCE_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  guitest::EnsureGui();
  testlocale::AdoptEnvironmentLocale();
  return RUN_ALL_TESTS();
}
