// Every folder of the user's own that the program or the window system writes
// into is, in a test, the run's own: no test writes into the user's home
// (Qt's dialog settings once went to ~/.config), and two test programs
// running at once never share a database (a part of the program's tests
// once found ~/.local/share/Zelvora/phases.db locked by another).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/main/mainwindow.h"
#include "platform/rtl/sysinfo.h"

namespace {

std::string Env(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? v : "";
}

TEST(RunFolders, EveryFolderOfTheUsersOwnIsTheRunsOwn) {
  const struct {
    const char* What;
    std::string Folder;
  } rows[] = {
      {"the databases' folder", DefaultDatabaseFolder()},
      {"the settings store", ConfigFolder()},
      {"the run folder", RunFolder()},
      {"the temporary folder", TempFolder()},
      // Where the window system's own stores go (a file dialog's settings, say).
      {"the desktop's settings", Env("XDG_CONFIG_HOME")},
      {"the desktop's data", Env("XDG_DATA_HOME")},
      {"the desktop's state", Env("XDG_STATE_HOME")},
      {"the desktop's cache", Env("XDG_CACHE_HOME")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    // In the build's test home (which may itself lie in the user's home).
    EXPECT_NE(row.Folder.find("/test-home/"), std::string::npos) << row.Folder;
    EXPECT_NE(row.Folder.find("/run-"), std::string::npos) << row.Folder << ": shared with another run";
  }
}

}  // namespace
