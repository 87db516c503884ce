// The program as cmake --install puts it under a prefix: its folder
// (lib/zelvora) with what it loads or starts and the list of those files as
// installed, a link in bin/, the examples and a desktop entry. The installed
// program is updated from a loopback mirror against that list and then run
// from its link on an example.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/installedfiles.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/loopbackservers.h"
#include "support/tempdir.h"
#include "webupdate/net_update.h"
#include "webupdate/update_places.h"

extern char** environ;

namespace {

std::string SourceDir() {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return source ? source : ZELVORA_TEST_SOURCE_DIR;
}

struct TRun {
  int Status = -1;
  std::string Output;  // standard output and error
};

// Runs a command in folder with the environment changed ("NAME=value" sets,
// "NAME" alone removes); its exit status and what it printed.
TRun RunCommand(const std::vector<std::string>& command, const std::string& folder,
                const std::vector<std::string>& change, const std::string& outputFile) {
  std::vector<std::string> env;
  const auto named = [](const std::string& entry, const std::string& c) {
    const std::string name = c.substr(0, c.find('='));
    return entry.compare(0, name.size() + 1, name + "=") == 0;
  };
  for (char** e = environ; *e; ++e)
    if (std::none_of(change.begin(), change.end(), [&](const std::string& c) { return named(*e, c); }))
      env.push_back(*e);
  for (const std::string& c : change)
    if (c.find('=') != std::string::npos) env.push_back(c);
  std::vector<char*> argv, envp;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  TRun run;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned == 0 && waitpid(pid, &status, 0) == pid)
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.Output = TTempDir::Read(outputFile);
  return run;
}

// The program of a desktop entry's Exec line ending in " %f", read back as a
// desktop reads it: the string value's escapes, then the quoted argument's.
std::string ProgramOfExec(const std::string& entry) {
  const std::string key = "\nExec=";
  const size_t at = entry.find(key);
  if (at == std::string::npos) return "(no Exec line)";
  const std::string line = entry.substr(at + key.size(), entry.find('\n', at + 1) - at - key.size());
  std::string value;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      value += line[i];
      continue;
    }
    const char c = line[++i];
    value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  const std::string field = " %f";
  if (value.size() < 2 + field.size() || value[0] != '"' || value.substr(value.size() - field.size()) != field)
    return "(not a quoted program and %f: " + value + ")";
  std::string program;
  size_t i = 1;
  for (; i < value.size() && value[i] != '"'; ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    else if (value[i] == '%') ++i;  // "%%" is a '%'
    program += value[i];
  }
  if (i + 1 + field.size() != value.size()) return "(more than one argument: " + value + ")";
  return program;
}

// The files of a folder and below it, by their paths from it.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file())
      files[std::filesystem::relative(e.path(), folder).string()] = TTempDir::Read(e.path().string());
  return files;
}

unsigned ModeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The update component with the installed program's places: its folder and
// the list there.
class TInstalledUpdate : public TNetUpdate {
public:
  explicit TInstalledUpdate(const std::string& folder) : TNetUpdate(nullptr), FFolder(folder) {}

protected:
  TUpdatePlaces Places() const override { return TUpdatePlaces(FFolder, ReadInstalledList(FFolder)); }

private:
  std::string FFolder;
};

struct TInstall {
  const char* What;
  std::string Prefix;  // below the test's folder
  bool Staged;         // with DESTDIR below the test's folder, the prefix as given
  bool Strip;          // cmake --install --strip
};

TEST(Install, TheProgramsFolderHoldsWhatItRunsWithTheirListAndEveryOtherFileLiesAroundIt) {
  guitest::EnsureGui();
  TDialogResponder dialogs;
  TTempDir dir;
  const std::vector<TInstall> installs = {
      // A prefix whose name a desktop entry must quote and escape.
      {"a prefix of odd characters, stripped", dir.Path() + "the \"prefix\" $HOME `x` 100% 'q'", false, true},
      // A prefix no one has, which the install must leave alone.
      {"a staged install", "/opt/zelvora-staged", true, false},
  };
  for (const TInstall& install : installs) {
    SCOPED_TRACE(install.What);
    const std::string stage = dir.Path() + "stage";
    const std::string root = (install.Staged ? stage : std::string()) + install.Prefix;
    std::vector<std::string> command = {ZELVORA_CMAKE, "--install", ZELVORA_BUILD_DIR, "--prefix", install.Prefix};
    if (install.Strip) command.push_back("--strip");
    const TRun installed =
        RunCommand(command, dir.Path(), {install.Staged ? "DESTDIR=" + stage : "DESTDIR"}, dir.File("install.txt"));
    ASSERT_EQ(installed.Status, 0) << installed.Output;

    // The program's folder: the program, what it loads or starts from there and their list, each listed with
    // its own digest as installed and the mode it has.
    const std::string folder = root + "/lib/zelvora/";
    std::vector<std::string> expected = InstalledProgramFiles();
    expected.push_back(InstalledListName);
    std::vector<std::string> found = FindFiles(folder, "*");
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    std::vector<std::string> listed;
    for (const TInstalledFile& f : ReadInstalledList(folder)) {
      listed.push_back(f.Name);
      EXPECT_TRUE(IsStillInstalled(folder + f.Name, f)) << f.Name;
      EXPECT_EQ(f.Mode, ModeOf(folder + f.Name)) << f.Name;
    }
    expected.pop_back();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(ModeOf(folder + InstalledListName), 0644u);

    // bin/zelvora leads there; the examples and the desktop entry lie beside.
    std::error_code ec;
    EXPECT_EQ(std::filesystem::read_symlink(root + "/bin/zelvora", ec), "../lib/zelvora/zelvora");
    EXPECT_EQ(std::filesystem::canonical(root + "/bin/zelvora", ec),
              std::filesystem::canonical(folder + "zelvora", ec));
    EXPECT_EQ(FilesBelow(root + "/share/zelvora/examples"), FilesBelow(SourceDir() + "/examples"));
    const std::string entry = root + "/share/applications/zelvora.desktop";
    EXPECT_EQ(ProgramOfExec(TTempDir::Read(entry)), install.Prefix + "/bin/zelvora");
    const TRun valid = RunCommand({"/usr/bin/desktop-file-validate", entry}, dir.Path(), {}, dir.File("validate.txt"));
    EXPECT_EQ(valid.Status, 0) << valid.Output;
    EXPECT_EQ(valid.Output, "");
    if (install.Staged) {
      EXPECT_FALSE(DirectoryExists(install.Prefix));
    }
  }

  // An update from a mirror replaces the engine the install put there, as the list holds it, and adds no library
  // the program did not ship.
  const std::string prefix = installs[0].Prefix;
  const std::string folder = prefix + "/lib/zelvora/";
  const std::string engine = "libzudezez.so";
  const std::string newEngine = TTempDir::Read(folder + engine) + std::string("\0an update\n", 11);
  TLoopbackHttpServer http;
  http.Put("/" + engine + "_new", newEngine);
  http.Put("/libextra.so_new", "a library");
  http.Put("/update.inf", "[update]\nunconditional=1\n[files]\ncount=2\n[file1]\nurl=" +
                              http.Url("/" + engine + "_new") + "\ntargetdir=" + folder +
                              "\n[file2]\nurl=" + http.Url("/libextra.so_new") + "\ntargetdir=" + folder + "\n");
  TInstalledUpdate update(folder);
  update.UpdateType = httpUpdate;
  update.UpdateUpdate = wuuSilent;
  update.URL = http.Url("/update.inf");
  std::vector<std::string> statuses;
  update.OnStatus = [&](TObject*, const std::string& s, TUpdateStatus, int) { statuses.push_back(s); };
  update.RunUpdate();
  EXPECT_NE(std::find(statuses.begin(), statuses.end(),
                      "Refused: " + folder +
                          "libextra.so_new is a library the program did not ship, which an update "
                          "never writes"),
            statuses.end());
  EXPECT_FALSE(FileExists(folder + "libextra.so_new"));
  ASSERT_TRUE(FileExists(folder + engine + "_new"));
  // The program starts its updater in its folder as it ends; the updater puts the file in place.
  const TRun updater =
      RunCommand({folder + "zelvora-upd", "0", "L", "null", engine + "_new"}, folder, {}, dir.File("updater.txt"));
  ASSERT_EQ(updater.Status, 0) << updater.Output;
  EXPECT_EQ(TTempDir::Read(folder + engine), newEngine) << TTempDir::Read(folder + "WUPDATE.LOG");
  EXPECT_FALSE(FileExists(folder + engine + "_new"));
  for (const TInstalledFile& f : ReadInstalledList(folder)) EXPECT_TRUE(IsStillInstalled(folder + f.Name, f)) << f.Name;

  // Started from its link on an example copied out of share/, the updated program refines it.
  const std::string work = dir.Path() + "work/";
  ASSERT_TRUE(ForceDirectories(work));
  for (const char* name : {"xray-cw.inp", "xray-cw.dat"})
    ASSERT_TRUE(CopyFile(prefix + "/share/zelvora/examples/" + name, work + name, false)) << name;
  const TRun program = RunCommand({prefix + "/bin/zelvora", work + "xray-cw.inp"}, work,
                                  {"ZELVORA_CONFIG_HOME=" + dir.Path() + "config", "QT_QPA_PLATFORM=offscreen",
                                   "ZELVORA_QUIT_AFTER_START=1", "DISPLAY", "WAYLAND_DISPLAY"},
                                  dir.File("program.txt"));
  EXPECT_EQ(program.Status, 0) << program.Output;
  const TRun fit = RunCommand({"/bin/bash", SourceDir() + "/scripts/fit-of-listing", work + "xray-cw.out"}, work, {},
                              dir.File("fit.txt"));
  EXPECT_EQ(fit.Output.rfind("The fit after the last cycle (from xray-cw.out):\n  histogram 1: Rwp ", 0), 0u)
      << fit.Output << program.Output;
}

}  // namespace
