// Tests of the machine facts and of the program's folders, the private work folder above all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysinfo.h"
#include "support/childprocess.h"

TEST(SysInfo, MemoryAndPlatform) {
  const TMemoryStatus m = GlobalMemoryStatus();
  EXPECT_GT(m.TotalPhys, 16ull << 20);
  EXPECT_LE(m.AvailPhys, m.TotalPhys);
  EXPECT_LE(m.MemoryLoad, 100u);
  EXPECT_GE(m.TotalPageFile, m.TotalPhys);

  const TPlatformVersion v = GetPlatformVersion();
  EXPECT_EQ(v.Name, "Linux");
  EXPECT_GT(v.Major, 2);
  EXPECT_EQ(PlatformVersion(), v.Name + " " + v.Release + " " + v.Machine);

  // No Windows family: the about box must not mistake this system for one.
  TOSVersionInfo os;
  ASSERT_TRUE(GetVersionEx(os));
  EXPECT_EQ(os.PlatformId, VER_PLATFORM_POSIX);
  EXPECT_EQ(static_cast<int>(os.MajorVersion), v.Major);
  EXPECT_EQ(static_cast<int>(os.MinorVersion), v.Minor);
  EXPECT_EQ(os.CSDVersion, v.Name + " " + v.Machine);
}

TEST(SysInfo, Folders) {
  const std::string program = zv_sysinfo::ProgramFolder();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program.back(), '/');
  EXPECT_EQ(program + ExtractFileName(ProgramFileName()), ProgramFileName());
  EXPECT_TRUE(FileExists(ProgramFileName()));

  const char* tmp = std::getenv("TMPDIR");
  EXPECT_EQ(TempFolder(), tmp && *tmp ? IncludeTrailingPathDelimiter(tmp) : std::string("/tmp/"));

  // Each variable is put back as it was.
  struct TSavedEnv {
    const char* Name;
    bool Set;
    std::string Value;
    explicit TSavedEnv(const char* name) : Name(name), Set(std::getenv(name) != nullptr) {
      if (Set) Value = std::getenv(name);
    }
    ~TSavedEnv() { Set ? ::setenv(Name, Value.c_str(), 1) : ::unsetenv(Name); }
  } own("ZELVORA_CONFIG_HOME"), xdg("XDG_CONFIG_HOME");
  ::setenv("ZELVORA_CONFIG_HOME", "/some/where", 1);
  EXPECT_EQ(ConfigFolder(), "/some/where/");
  ::unsetenv("ZELVORA_CONFIG_HOME");
  ::setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
  EXPECT_EQ(ConfigFolder(), "/xdg/config/Zelvora/");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(ConfigFolder(), HomeFolder() + ".config/Zelvora/");
}

TEST(SysInfo, WorkFolderIsPrivateAndPerProcess) {
  const std::string work = zv_sysinfo::WorkFolder();
  ASSERT_FALSE(work.empty());
  EXPECT_EQ(work.back(), '/');
  EXPECT_EQ(zv_sysinfo::WorkFolder(), work);  // the same for the whole run
  struct stat st;
  ASSERT_EQ(::lstat(work.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
  const std::string base = ExtractFileDir(ExcludeTrailingPathDelimiter(work));
  ASSERT_EQ(::lstat(base.c_str(), &st), 0);
  EXPECT_FALSE(S_ISLNK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A forked child gets a folder of its own, and removes it when it ends;
  // one already gone then (removed by hand, or by a tidy-up) ends the child
  // as cleanly: the refusal its exit hook meets writes nothing the exit has
  // destroyed already (the sanitizer build fails the child otherwise).
  for (const bool goneBefore : {false, true}) {
    SCOPED_TRACE(goneBefore ? "the folder gone before the exit" : "the folder there at the exit");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      std::string own;
      try {
        own = zv_sysinfo::WorkFolder();
        if (goneBefore && !RemoveFolderTree(own)) own.clear();
        // A refusal earlier in the run left its reason, as one in a real run may.
        if (DeleteFile(own + "never made.inp")) own.clear();
      } catch (...) {
      }
      if (::write(pipeFds[1], own.data(), own.size()) < 0) _exit(2);
      ::close(pipeFds[1]);
      std::exit(0);  // runs the exit hooks
    }
    ::close(pipeFds[1]);
    std::string childFolder;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) childFolder.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(childFolder.empty());
    EXPECT_NE(childFolder, work);
    EXPECT_FALSE(DirectoryExists(childFolder));  // removed at the child's exit
    EXPECT_TRUE(DirectoryExists(work));          // ours is untouched
  }

  // Removing it now takes its contents; the next call makes a fresh one.
  std::ofstream(work + "scratch.inp") << "x";
  RemoveWorkFolder();
  EXPECT_FALSE(DirectoryExists(work));
  const std::string again = zv_sysinfo::WorkFolder();
  EXPECT_TRUE(DirectoryExists(again));
}

// A base that is not to be trusted (a link planted there, a folder another user made first in a shared folder)
// or cannot be had (TMPDIR missing, a file, relative, too long) holds no work folder: a fresh private folder of
// the process's own serves instead, and the start goes on.
TEST(SysInfo, WorkFolderFallsBackToAFreshOneOfItsOwn) {
  RemoveWorkFolder();
  const char* tmpEnv = std::getenv("TMPDIR");
  ASSERT_TRUE(tmpEnv && *tmpEnv) << "the test runs with its own TMPDIR";
  const std::string savedTmp = tmpEnv;
  const std::string scratch = IncludeTrailingPathDelimiter(savedTmp) + "unsafe-base-test/";
  const std::string uid = std::to_string(::getuid());
  ForceDirectories(scratch + "target");
  ForceDirectories(scratch + "linked");
  ForceDirectories(scratch + "other");
  ::chmod((scratch + "other").c_str(), 01777);
  ::chmod((scratch + "linked").c_str(), 01777);
  ASSERT_EQ(::symlink((scratch + "target").c_str(), (scratch + "linked/zelvora-" + uid).c_str()), 0);
  const bool asRoot = ::geteuid() == 0;
  ForceDirectories(scratch + "other/zelvora-" + uid);
  if (asRoot) {
    ASSERT_EQ(::chown((scratch + "other/zelvora-" + uid).c_str(), 65534, 65534), 0);
  }
  std::ofstream(scratch + "a-file") << "x";
  const struct {
    const char* What;
    std::string TmpDir;
    std::string Refused;  // the base that must not hold it
  } cases[] = {
      {"the base a link", scratch + "linked", scratch + "target/"},
      {"the base another user's", scratch + "other", asRoot ? scratch + "other/zelvora-" + uid + "/" : ""},
      {"TMPDIR missing", scratch + "missing", ""},
      {"TMPDIR a file", scratch + "a-file", ""},
      {"TMPDIR relative", "relative/tmp", ""},
      {"TMPDIR too long", "/" + std::string(5000, 'a'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ::setenv("TMPDIR", c.TmpDir.c_str(), 1);
    std::string work;
    EXPECT_NO_THROW(work = zv_sysinfo::WorkFolder());
    ::setenv("TMPDIR", savedTmp.c_str(), 1);
    ASSERT_FALSE(work.empty());
    EXPECT_EQ(work[0], '/');
    struct stat st;
    ASSERT_EQ(::lstat(work.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    if (!c.Refused.empty()) {
      EXPECT_NE(work.rfind(c.Refused, 0), 0u) << work;
    }
    RemoveWorkFolder();
    EXPECT_FALSE(DirectoryExists(work));
  }
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  EXPECT_TRUE(DirectoryExists(zv_sysinfo::WorkFolder()));
}

namespace {

// The run folder a forked child gets, written back through a pipe; a file
// left in it by the child.
std::string ChildRunFolder() {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "";
  const pid_t child = ::fork();
  if (child < 0) return "";
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string own;
    try {
      own = RunFolder();
      std::ofstream(own + "child.out") << "listing";
    } catch (...) {
    }
    if (::write(pipeFds[1], own.data(), own.size()) < 0) _exit(2);
    ::close(pipeFds[1]);
    std::exit(0);  // runs the exit hooks
  }
  ::close(pipeFds[1]);
  std::string folder;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) folder.append(buffer, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return folder;
}

}  // namespace

// A refinement's run files go to a per-user folder under the cache folder
// that outlives the program; a running program holds its own, which no
// other touches, and a later program takes a freed one again.
TEST(SysInfo, RunFolderOutlivesTheProgramAndIsHeldByOne) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  ASSERT_TRUE(cache && *cache) << "the test runs with its own XDG_CACHE_HOME";
  const std::string run = RunFolder();
  EXPECT_EQ(run.rfind(IncludeTrailingPathDelimiter(cache) + "Zelvora/", 0), 0u) << run;
  EXPECT_EQ(run.back(), '/');
  EXPECT_EQ(RunFolder(), run);
  struct stat st;
  ASSERT_EQ(::lstat(run.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::ofstream(run + "mine.out") << "ours";

  const std::string first = ChildRunFolder();
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, run);                         // ours is held while we run
  EXPECT_TRUE(FileExists(first + "child.out"));  // the child's listing outlives it
  EXPECT_TRUE(FileExists(run + "mine.out"));
  // The next program takes the folder the ended one freed, with what it left.
  EXPECT_EQ(ChildRunFolder(), first);
  EXPECT_TRUE(FileExists(first + "child.out"));
}

// The cache folder the program keeps its run folders and the locks of its
// saves in is the user's own: wherever XDG_CACHE_HOME or the home folder
// leads, a folder of another user's (it, a link to it, or the folder a
// missing one would be made in) is refused, naming it and its owner, and
// nothing is made or written there; the user's own is taken, made where
// missing.
TEST(SysInfo, TheCacheFolderIsNeverAnotherUsersFolder) {
  const bool root = ::geteuid() == 0;
  const char* tmpEnv = std::getenv("TMPDIR");
  ASSERT_TRUE(tmpEnv && *tmpEnv) << "the test runs with its own TMPDIR";
  const std::string scratch = IncludeTrailingPathDelimiter(tmpEnv) + "cache-owners-test/";
  ASSERT_TRUE(ForceDirectories(scratch + "mine"));
  ASSERT_TRUE(ForceDirectories(scratch + "theirs"));
  ASSERT_TRUE(ForceDirectories(scratch + "their-home"));
  ::chmod((scratch + "theirs").c_str(), 0777);
  ::chmod((scratch + "their-home").c_str(), 0777);
  if (root) {
    ASSERT_EQ(::chown((scratch + "theirs").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((scratch + "their-home").c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::symlink((scratch + "theirs").c_str(), (scratch + "link").c_str()), 0);
  const struct {
    const char* What;
    bool Theirs;          // needs another user's folder: root only
    const char* Cache;    // XDG_CACHE_HOME below scratch; nullptr: unset
    const char* Home;     // HOME below scratch
    const char* Refused;  // the folder named in the refusal; nullptr: taken
  } cases[] = {
      {"XDG_CACHE_HOME the user's own folder", false, "mine", "mine", nullptr},
      {"XDG_CACHE_HOME missing in the user's own folder", false, "mine/new/cache", "mine", nullptr},
      {"no XDG_CACHE_HOME, the home the user's own", false, nullptr, "mine", nullptr},
      {"XDG_CACHE_HOME another user's folder", true, "theirs", "mine", "theirs"},
      {"XDG_CACHE_HOME missing in another user's folder", true, "theirs/cache", "mine", "theirs/cache"},
      {"XDG_CACHE_HOME a link to another user's folder", true, "link", "mine", "link"},
      {"no XDG_CACHE_HOME, the home another user's", true, nullptr, "their-home", "their-home/.cache"},
  };
  const std::vector<std::pair<const char*, std::string (*)()>> users = {{"the run folder", &RunFolder},
                                                                        {"the folder of save locks", &SaveLockFolder}};
  int skipped = 0;
  for (const auto& c : cases) {
    if (c.Theirs && !root) {
      ++skipped;
      continue;
    }
    for (const auto& [user, folderOf] : users) {
      SCOPED_TRACE(std::string(c.What) + ", " + user);
      const auto listing = [&] {
        std::string names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(scratch + "theirs"))
          names += e.path().string() + "\n";
        for (const auto& e : std::filesystem::recursive_directory_iterator(scratch + "their-home"))
          names += e.path().string() + "\n";
        return names;
      };
      const std::string before = listing();
      const auto folderOfUser = folderOf;
      const std::string got = RunInChild([&] {
        if (c.Cache) ::setenv("XDG_CACHE_HOME", (scratch + c.Cache).c_str(), 1);
        else ::unsetenv("XDG_CACHE_HOME");
        ::setenv("HOME", (scratch + c.Home).c_str(), 1);
        try {
          return "taken " + folderOfUser();
        } catch (const EInOutError& e) {
          return "refused: " + e.Message();
        }
      });
      if (!c.Refused) {
        const std::string cache = c.Cache ? scratch + c.Cache : scratch + c.Home + "/.cache";
        EXPECT_EQ(got.rfind("taken " + cache + "/Zelvora/", 0), 0u) << got;
      } else {
        EXPECT_EQ(got.rfind("refused: ", 0), 0u) << got;
        EXPECT_NE(got.find("the cache folder " + scratch + c.Refused), std::string::npos) << got;
        EXPECT_NE(got.find("belongs to nobody"), std::string::npos) << got;
        EXPECT_EQ(listing(), before) << "something was made in another user's folder";
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  if (skipped > 0) GTEST_SKIP() << "the rows of another user's folders need root (chown)";
}
