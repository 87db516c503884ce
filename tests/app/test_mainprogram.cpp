// The program itself, started headless on a file: it reads its settings,
// opens the file at first showing, refines it through Quick Start at first
// activation, closes itself (asked to by the environment) and writes its
// settings back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/main/mainplatform.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/registry.h"
#include "support/tempdir.h"

extern char** environ;

namespace {

std::string Examples() {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/examples/";
}

// Runs a command with the extra environment (standard error to errorFile
// when one is named); its exit status.
int RunCommand(const std::vector<std::string>& command, const std::vector<std::string>& extraEnv,
               const std::string& errorFile = std::string()) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& x : extraEnv)
      if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!errorFile.empty()) posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ProgramPath() { return zv_mainplatform::ProgramFolderPath() + "zelvora"; }

// Runs the program with the arguments and extra environment; its exit status.
int RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> command{ProgramPath()};
  command.insert(command.end(), args.begin(), args.end());
  return RunCommand(command, extraEnv);
}

// A value of the program's store in the folder.
std::string StoreText(const std::string& configFolder) {
  return TTempDir::Read(configFolder + "/HKEY_CURRENT_USER.reg");
}

TEST(Program, StartedOnAnInputFileRefinesItAndWritesItsSettings) {
  TTempDir dir;
  for (const char* name : {"xray-cw.inp", "xray-cw.dat"})
    ASSERT_TRUE(CopyFile(Examples() + name, dir.File(name), false)) << name;
  const std::string config = dir.Path() + "config";
  const int status = RunProgram({dir.File("xray-cw.inp")}, {"ZELVORA_CONFIG_HOME=" + config,
                                                            "QT_QPA_PLATFORM=offscreen", "ZELVORA_QUIT_AFTER_START=1"});
  ASSERT_EQ(status, 0);
  // Quick Start ran the engine on the file: its results lie beside it.
  EXPECT_TRUE(FileExists(dir.File("xray-cw.out")));
  EXPECT_TRUE(FileExists(dir.File("xray-cw.upd")));
  const std::string store = StoreText(config);
  EXPECT_NE(store.find("\"Version\"="), std::string::npos);
  EXPECT_NE(store.find("Cu Ka X-ray machine"), std::string::npos);
  // The file opened at first showing tops the recent files.
  EXPECT_NE(store.find("\"F0\"=str:\"" + dir.File("xray-cw.inp") + "\""), std::string::npos) << store;
  EXPECT_NE(store.find("[Software\\Zelvora\\Toolbars"), std::string::npos);
}

TEST(Program, AnUnknownFileKindIsReportedAndTheProgramCarriesOn) {
  TTempDir dir;
  const std::string file = dir.Write("notes.foo", "x\n");
  const std::string config = dir.Path() + "config";
  ASSERT_EQ(
      RunProgram({file}, {"ZELVORA_CONFIG_HOME=" + config, "QT_QPA_PLATFORM=offscreen", "ZELVORA_QUIT_AFTER_START=1"}),
      0);
  // It ran to its close: the settings were written.
  EXPECT_NE(StoreText(config).find("\"RefineonEntry\""), std::string::npos);
}

// The program starts whatever TMPDIR says: its work folder is a fresh one of its own where the usual one cannot
// be had or is not to be trusted (another user made it first in a shared folder). It never aborts.
TEST(Program, StartsWhereItsUsualWorkFolderCannotBeHad) {
  TTempDir dir;
  const std::string config = dir.Path() + "config";
  const std::string uid = std::to_string(::getuid());
  dir.Write("a-file", "x");
  ForceDirectories(dir.File("shared"));
  ::chmod(dir.File("shared").c_str(), 01777);
  // Someone else's base in the shared folder: only root can make one for the test.
  const bool asRoot = ::geteuid() == 0;
  if (asRoot) {
    ForceDirectories(dir.File("shared/zelvora-" + uid));
    ASSERT_EQ(::chown(dir.File("shared/zelvora-" + uid).c_str(), 65534, 65534), 0);
  } else {
    ASSERT_EQ(::symlink(dir.Path().c_str(), dir.File("shared/zelvora-" + uid).c_str()), 0);
  }
  const struct {
    const char* What;
    std::string TmpDir;
  } cases[] = {
      {"missing", dir.File("missing")},
      {"a file", dir.File("a-file")},
      {"relative", "tmp"},
      {"too long", "/" + std::string(5000, 'a')},
      {asRoot ? "the base made by another user" : "the base a link", dir.File("shared")},
  };
  // The toolkit's own folder goes where a desktop puts it, not into TMPDIR.
  ForceDirectories(dir.File("runtime"));
  ::chmod(dir.File("runtime").c_str(), 0700);
  for (const auto& c : cases) {
    EXPECT_EQ(RunProgram({}, {"ZELVORA_CONFIG_HOME=" + config, "QT_QPA_PLATFORM=offscreen", "TMPDIR=" + c.TmpDir,
                              "XDG_RUNTIME_DIR=" + dir.File("runtime"), "ZELVORA_QUIT_AFTER_START=1"}),
              0)
        << c.What;
  }
  // Nothing was made in the other user's folder, nor through the link, and the fresh folders went with their
  // programs.
  auto entries = [](const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  if (asRoot) {
    EXPECT_EQ(entries(dir.File("shared/zelvora-" + uid)), std::vector<std::string>{});
  }
  EXPECT_EQ(entries(dir.Path()), (std::vector<std::string>{"a-file", "config", "runtime", "shared"}));
  EXPECT_EQ(entries(dir.File("shared")), std::vector<std::string>{"zelvora-" + uid});
}

// Where no folder at all can be made for its work files (the temporary folders read-only), the program says why
// and ends with status 1, not with an abort. The read-only /tmp is a mount of a namespace of the test's own.
TEST(Program, WithoutAnyWorkFolderSaysWhyAndEnds) {
  if (RunCommand({"unshare", "-Urm", "sh", "-c", "mount -t tmpfs -o ro tmpfs /tmp"}, {}, "/dev/null") != 0)
    GTEST_SKIP() << "no mount namespace of the test's own can be made here";
  // The read-only /tmp would hide a program built in a checkout under /tmp.
  if (ProgramPath().rfind("/tmp/", 0) == 0) GTEST_SKIP() << "the program lies under /tmp: " << ProgramPath();
  TTempDir dir;
  const std::string errors = dir.File("errors.txt");
  const int status =
      RunCommand({"unshare", "-Urm", "sh", "-c", "mount -t tmpfs -o ro tmpfs /tmp && exec \"$0\"", ProgramPath()},
                 {"ZELVORA_CONFIG_HOME=" + dir.Path() + "config", "QT_QPA_PLATFORM=offscreen", "TMPDIR=/tmp",
                  "XDG_RUNTIME_DIR=", "ZELVORA_QUIT_AFTER_START=1"},
                 errors);
  EXPECT_EQ(status, 1);
  const std::string said = TTempDir::Read(errors);
  EXPECT_NE(said.find("Zelvora cannot start: I/O error 5 (Access denied): cannot make a private work folder: /tmp/"),
            std::string::npos)
      << said;
}

// The listing's cycles: "Cycle n" lines.
int ListedCycles(const std::string& listing) {
  int n = 0;
  for (std::string::size_type at = 0; (at = listing.find("\nCycle ", at)) != std::string::npos; ++at) ++n;
  return n;
}

// An X server of the test's own on a free display, as the program's run
// script starts one where there is no display: its activations come as a
// desktop's do. Ended with the test.
class TXServer {
public:
  TXServer() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    // -noreset: the server would otherwise reset whenever the program, its
    // only client, quits, and a run connecting during the reset is refused.
    std::vector<std::string> args{"Xvfb",        "-displayfd", fd,    "-screen", "0",
                                  "1024x768x24", "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const bool started = posix_spawnp(&FPid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (!started) {
      FPid = 0;
      ::close(fds[0]);
      return;
    }
    // The server writes its display number once it accepts connections; on
    // a busy machine that takes a while, so the bound is a hang's alone.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 60000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) FDisplay = ":" + number;
  }
  ~TXServer() {
    if (FPid <= 0) return;
    ::kill(FPid, SIGTERM);
    int status = 0;
    ::waitpid(FPid, &status, 0);
  }
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;
  // Empty when no server could be started.
  const std::string& Display() const { return FDisplay; }

private:
  pid_t FPid = 0;
  std::string FDisplay;
};

// Unattended, the program closes only after Quick Start's refinement has
// run to its end, however the window's activations fall: every run lists
// as many cycles. On an X server (where a second activation during the
// refinement is common) when one can be started, else offscreen.
TEST(Program, AnUnattendedQuickStartRunsToItsEndEveryTime) {
  TTempDir dir;
  for (const char* name : {"xray-cw.inp", "xray-cw.dat"})
    ASSERT_TRUE(CopyFile(Examples() + name, dir.File(name), false)) << name;
  const std::string config = dir.Path() + "config";
  TXServer server;
  std::vector<std::string> env{"ZELVORA_CONFIG_HOME=" + config, "ZELVORA_QUIT_AFTER_START=1"};
  if (server.Display().empty()) {
    env.push_back("QT_QPA_PLATFORM=offscreen");
  } else {
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("DISPLAY=" + server.Display());
  }
  std::vector<int> cycles;
  for (int run = 0; run < 50; ++run) {
    DeleteFile(dir.File("xray-cw.out"));
    ASSERT_EQ(RunProgram({dir.File("xray-cw.inp")}, env), 0) << "run " << run;
    cycles.push_back(ListedCycles(TTempDir::Read(dir.File("xray-cw.out"))));
  }
  ASSERT_GT(cycles.front(), 1);
  for (size_t run = 0; run < cycles.size(); ++run) EXPECT_EQ(cycles[run], cycles.front()) << "run " << run;
}

}  // namespace
