// The main of the test programs without a window system: the process takes its
// locale from the environment first, as the program does.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/testlocale.h"

int main(int argc, char** argv) {
  // Started by hand from any folder, a test still finds its checkout's fixtures.
  ::setenv("ZELVORA_SOURCE_DIR", ZELVORA_TEST_SOURCE_DIR, 0);
  testlocale::AdoptEnvironmentLocale();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
