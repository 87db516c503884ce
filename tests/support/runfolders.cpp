// The settings, data, cache and temporary folders of one run of a test program.
// ctest names these folders per program and build, and two runs of the same
// program at once (a second ctest on the build, a run by hand beside it)
// would share the settings store and the data files: each would read back
// the other's layouts and settings, or find its database locked by the other. Every test program links this unit, so each run works in
// folders of its own below the given ones, made before main and removed at
// the end.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

struct TMade {
  pid_t Owner = 0;
  std::vector<std::string> Folders;
};

TMade& Made() {
  // Never destroyed: the exit handler reads it after static destruction began.
  static TMade* made = new TMade;
  return *made;
}

void RemoveMade() {
  // A forked child that ends through exit() runs the handler too: the
  // folders are its parent's.
  if (::getpid() != Made().Owner) return;
  for (const std::string& f : Made().Folders) {
    std::error_code ec;
    std::filesystem::remove_all(f, ec);
  }
}

// A variable not set, or naming no folder, is left as it is. A process the
// run starts (the test program again, the program under test) shares the
// run's folders: the marker it inherits says they are made. The handler is
// registered before the settings store's exit flush, so it runs after it.
bool UseFoldersOfThisRun() {
  constexpr const char* kMarker = "ZELVORA_TEST_RUN_FOLDERS";
  if (std::getenv(kMarker)) return true;
  Made().Owner = ::getpid();
  for (const char* name :
       {"ZELVORA_CONFIG_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
    const char* given = std::getenv(name);
    if (!given || !*given) continue;
    std::string folder = std::string(given) + "/run-XXXXXX";
    if (!::mkdtemp(folder.data())) continue;
    ::setenv(name, folder.c_str(), 1);
    Made().Folders.push_back(folder);
  }
  ::setenv(kMarker, "1", 1);
  std::atexit(RemoveMade);
  return true;
}

const bool gFoldersOfThisRun = UseFoldersOfThisRun();

}  // namespace
