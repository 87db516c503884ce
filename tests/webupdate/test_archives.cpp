// Cabinets and LZ files of the web update, and the updater program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/process.h"
#include "platform/rtl/sysinfo.h"
#include "support/tempdir.h"
#include "webupdate/cabinet_files.h"
#include "webupdate/local_files.h"
#include "webupdate/update_writes.h"
#include "webupdate/updater.h"
#include "webupdate_test.h"

namespace {

using wutest::TInFolder;

// The id of a process that has ended (and been reaped).
unsigned EndedProcessId() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return static_cast<unsigned>(pid);
}

TEST(WebUpdateArchives, CabinetWithSubFoldersExtractsBelowTheTarget) {
  TTempDir dir;
  dir.Write("top.txt", "hello");
  ForceDirectories(dir.File("sub/deep"));
  dir.Write("sub/deep/in.txt", "inner");
  ASSERT_TRUE(wutest::MakeCabinet(dir.Path(), "t.cab", {"top.txt", "sub/deep/in.txt"})) << "gcab";
  const std::string target = dir.File("out\\");
  const TUpdatePlaces places(dir.Path(), {});
  ASSERT_TRUE(ForceFolderPath(target, places));
  EXPECT_EQ(ExtractCabinet(dir.File("t.cab"), target, places), 0);
  EXPECT_EQ(TTempDir::Read(dir.File("out/top.txt")), "hello");
  EXPECT_EQ(TTempDir::Read(dir.File("out/sub/deep/in.txt")), "inner");
  // What failed is said.
  std::string why;
  EXPECT_EQ(ExtractCabinet(dir.File("missing.cab"), target, places, &why), -1);
  EXPECT_EQ(why, dir.File("missing.cab") + " cannot be read");
  EXPECT_EQ(ExtractCabinet(dir.Write("not.cab", "MSCF but no cabinet"), target, places, &why), -1);
  EXPECT_EQ(why, dir.File("not.cab") + " is no cabinet");
}

TEST(WebUpdateArchives, CabinetEntriesOutsideTheTargetAreRefused) {
  TTempDir dir;
  ForceDirectories(dir.File("zz"));
  dir.Write("zz/ev.txt", "evil");
  dir.Write("zabs.txt", "evil");
  dir.Write("good.txt", "good");
  ASSERT_TRUE(wutest::MakeCabinet(dir.Path(), "up.cab", {"good.txt", "zz/ev.txt"}));
  ASSERT_TRUE(wutest::PatchBytes(dir.File("up.cab"), "zz\\ev.txt", "..\\ev.txt"));
  ASSERT_TRUE(wutest::MakeCabinet(dir.Path(), "abs.cab", {"good.txt", "zabs.txt"}));
  ASSERT_TRUE(wutest::PatchBytes(dir.File("abs.cab"), "zabs.txt", "\\abs.txt"));
  // Hidden files and folders are the user's (a shell's start-up file, the desktop's autostart).
  ASSERT_TRUE(wutest::MakeCabinet(dir.Path(), "dot.cab", {"good.txt", "zabs.txt"}));
  ASSERT_TRUE(wutest::PatchBytes(dir.File("dot.cab"), "zabs.txt", ".abs.txt"));
  ASSERT_TRUE(wutest::MakeCabinet(dir.Path(), "dotdir.cab", {"good.txt", "zz/ev.txt"}));
  ASSERT_TRUE(wutest::PatchBytes(dir.File("dotdir.cab"), "zz\\ev.txt", ".z\\ev.txt"));
  ForceDirectories(dir.File("in/target"));
  // The update may write below in/target only.
  const TUpdatePlaces places(dir.File("in/target"), {});
  for (const auto& [cabinet, entry] :
       {std::pair{"up.cab", "../ev.txt"}, {"dot.cab", ".abs.txt"}, {"dotdir.cab", ".z/ev.txt"}}) {
    std::string why;
    EXPECT_EQ(ExtractCabinet(dir.File(cabinet), dir.File("in/target/"), places, &why), CabinetRefused) << cabinet;
    // The reason is said.
    EXPECT_EQ(why.rfind(dir.File(cabinet) + " holds " + entry + ": ", 0), 0u) << why;
    EXPECT_NE(why.find(" lies outside the folders an update may write to"), std::string::npos) << why;
    // Nothing at all is written, neither the good entry nor the bad one.
    EXPECT_TRUE(FindFiles(dir.File("in/target"), "*").empty()) << cabinet;
    EXPECT_FALSE(FileExists(dir.File("in/ev.txt"))) << cabinet;
  }
  // A name from the root of the system the cabinet was made on is a name below the target, as any other.
  EXPECT_EQ(ExtractCabinet(dir.File("abs.cab"), dir.File("in/target/"), places), 0);
  EXPECT_EQ(TTempDir::Read(dir.File("in/target/abs.txt")), "evil");
  EXPECT_FALSE(FileExists("/abs.txt"));
}

TEST(WebUpdateArchives, LzFileExpandsToTheNameItsHeaderGives) {
  TTempDir dir;
  const std::string data = "a file that was compressed with literal blocks only, 57 bytes";
  const std::string packed = dir.Write("upd.ex_", wutest::SzddFile(data, 'e'));
  EXPECT_EQ(LZExpandedName(packed), dir.File("upd.exe"));
  const TUpdatePlaces places(dir.Path(), {});
  EXPECT_TRUE(ExpandLZFile(packed, places));
  EXPECT_EQ(TTempDir::Read(dir.File("upd.exe")), data);
  EXPECT_FALSE(FileExists(packed));
  // A file that is not LZ-compressed is left alone, never expanded onto itself.
  const std::string plain = dir.Write("plain.tx_", "just text");
  EXPECT_EQ(LZExpandedName(plain), "");
  EXPECT_FALSE(ExpandLZFile(plain, places));
  EXPECT_EQ(TTempDir::Read(plain), "just text");
  // Nor is an LZ file whose name would not change, or whose kept character is a separator.
  const std::string same = dir.Write("same.bin", wutest::SzddFile("x", 'n'));
  EXPECT_FALSE(ExpandLZFile(same, places));
  EXPECT_TRUE(FileExists(same));
  EXPECT_EQ(LZExpandedName(dir.Write("sep.a_", wutest::SzddFile("x", '/'))), "");
}

// ---- The updater ------------------------------------------------------------

TEST(WebUpdateUpdater, NewFileReplacesTheOldAndNothingStarts) {
  TTempDir dir;
  TInFolder in(dir.Path());
  dir.Write("main.bin", "old");
  dir.Write("main.bin_new", "new");
  dir.Write("lib.so", "old lib");
  wutest::ListInstalled(dir.Path(), {"main.bin", "lib.so"});
  const std::string pid = std::to_string(EndedProcessId());
  EXPECT_EQ(RunUpdater({pid, "X", "null", "main.bin_new", "LIB.SO_NEW", "gone.bin_NEW"}, {0}), 0);
  EXPECT_EQ(TTempDir::Read(dir.File("main.bin")), "new");
  EXPECT_FALSE(FileExists(dir.File("main.bin_new")));
  // Without the delivered file the old one stays untouched.
  EXPECT_EQ(TTempDir::Read(dir.File("lib.so")), "old lib");
  EXPECT_FALSE(FileExists(dir.File("WUPDATE.LOG")));
}

// A program delivered in its "_new" form (a new file, so not executable) is a program again when it takes its
// name: it takes the mode the build's list gives, never the mode of the file it replaces (0700 here, or a
// hard-linked file's); a name the list does not hold is added as a file that runs nothing.
TEST(WebUpdateUpdater, ADeliveredFileTakesTheModeTheBuildListed) {
  TTempDir dir;
  TInFolder in(dir.Path());
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(dir.Write("prog", "old").c_str(), 0700);
  wutest::ListInstalled(dir.Path(), {"prog"});
  const struct {
    const char* Name;
    mode_t Delivered, Taken;
  } cases[] = {{"prog", 0644, 0755}, {"data.bin", 0755, 0666 & ~mask & ~0111}};
  for (const auto& c : cases) {
    ::chmod(dir.Write(std::string(c.Name) + "_new", "new").c_str(), c.Delivered);
    EXPECT_EQ(RunUpdater({std::to_string(EndedProcessId()), "X", "null", std::string(c.Name) + "_new"}, {0}), 0);
    struct stat st;
    ASSERT_EQ(::stat(dir.File(c.Name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.Taken) << c.Name;
    EXPECT_EQ(TTempDir::Read(dir.File(c.Name)), "new") << c.Name;
  }
  // The list names the program put in place, so the next update replaces it too; the data file added is
  // none of the build's, and stays as it is.
  dir.Write("prog_new", "newer");
  dir.Write("data.bin_new", "newer");
  EXPECT_EQ(RunUpdater({std::to_string(EndedProcessId()), "X", "null", "prog_new", "data.bin_new"}, {0}), 0);
  EXPECT_EQ(TTempDir::Read(dir.File("prog")), "newer");
  EXPECT_EQ(TTempDir::Read(dir.File("data.bin")), "new");
}

// A hidden file (a shell's start-up file) is the user's: a delivered one is not put in its place.
TEST(WebUpdateUpdater, AHiddenFileIsNotReplaced) {
  TTempDir dir;
  TInFolder in(dir.Path());
  dir.Write(".bashrc", "the user's");
  dir.Write(".bashrc_new", "planted");
  EXPECT_EQ(RunUpdater({std::to_string(EndedProcessId()), "X", "null", ".bashrc_new"}, {0}), 0);
  EXPECT_EQ(TTempDir::Read(dir.File(".bashrc")), "the user's");
}

TEST(WebUpdateUpdater, TheProgramWaitsForTheProcessAndLogs) {
  TTempDir dir;
  dir.Write("main.bin", "old");
  dir.Write("main.bin_NEW", "new");
  wutest::ListInstalled(dir.Path(), {"main.bin"});
  const pid_t sleeper = ::fork();
  if (sleeper == 0) {
    // Runs until the test ends it: a process that is not the updater's child.
    ::pause();
    ::_exit(0);
  }
  int error = 0;
  TProcessHandle upd = CreateProcessArgs(
      {zv_sysinfo::ProgramFolder() + "zelvora-upd", std::to_string(sleeper), "L", "/bin/true", "main.bin_NEW"},
      NORMAL_PRIORITY_CLASS, dir.Path(), TStartupInfo{}, error);
  ASSERT_TRUE(upd) << SystemErrorText(error);
  // Still waiting: the process it waits for runs.
  EXPECT_EQ(upd->WaitFor(50), WAIT_TIMEOUT);
  EXPECT_EQ(TTempDir::Read(dir.File("main.bin")), "old");
  ::kill(sleeper, SIGTERM);
  ::waitpid(sleeper, nullptr, 0);
  EXPECT_EQ(upd->WaitFor(INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(TTempDir::Read(dir.File("main.bin")), "new");
  EXPECT_NE(TTempDir::Read(dir.File("WUPDATE.LOG")).find(" : upd restart /bin/true\n"), std::string::npos);
}

// Any 32-bit integer is a process id to wait for; one of 0 or below names no process, so there is nothing to
// wait for and the files are processed at once. Anything else ends the updater at once, touching no file.
TEST(WebUpdateUpdater, AFirstArgumentThatIsNoIntegerTouchesNothing) {
  const std::string ended = std::to_string(EndedProcessId());
  const struct {
    std::string First;
    bool Integer;
  } cases[] = {{"abc", false}, {"", false},  {"12x", false},      {"99999999999", false}, {"-", false},
               {"0", true},    {"-5", true}, {"+" + ended, true}, {"-2147483648", true},  {"2147483648", false}};
  for (const auto& c : cases) {
    TTempDir dir;
    TInFolder in(dir.Path());
    dir.Write("main.bin", "old");
    dir.Write("main.bin_new", "new");
    wutest::ListInstalled(dir.Path(), {"main.bin"});
    EXPECT_EQ(RunUpdater({c.First, "L", "null", "main.bin_new"}, {0}), c.Integer ? 0 : 1) << c.First;
    EXPECT_EQ(TTempDir::Read(dir.File("main.bin")), c.Integer ? "new" : "old") << c.First;
    if (!c.Integer) {
      EXPECT_FALSE(FileExists(dir.File("WUPDATE.LOG"))) << c.First;
    }
  }
}

TEST(WebUpdateUpdater, ListFiles) {
  TTempDir dir;
  TInFolder in(dir.Path());
  const std::string pid = std::to_string(EndedProcessId());
  // COUNT 0: nothing is processed although entries are there.
  dir.Write("a.bin_new", "new a");
  dir.Write("zero.inf", "[FILES]\nCOUNT=0\nFILE1=a.bin_new\nTARGET1=\n");
  EXPECT_EQ(RunUpdater({pid, "L", "null", "zero.inf"}, {0}), 0);
  EXPECT_TRUE(FileExists(dir.File("a.bin_new")));
  // Entries with targets: below the current folder they go; outside it, or
  // climbing out, they are refused.
  ForceDirectories(dir.File("sub"));
  dir.Write("b.txt_new", "new b");
  dir.Write("c.txt_new", "new c");
  dir.Write("d.tx_", wutest::SzddFile("expanded d", 't'));
  dir.Write("e.txt_new", "new e");
  dir.Write("list.inf",
            "[FILES]\nCOUNT=6\nFILE1=a.bin_new\nTARGET1={APP}sub\\\nFILE2=b.txt_new\nTARGET2=..\\\n"
            "FILE3=c.txt_new\nTARGET3=/etc/\nFILE4=d.tx_\nTARGET4=sub\\\nFILE5=list.inf\nTARGET5=\n"
            "FILE6=e.txt_new\nTARGET6={WIN}\n");
  EXPECT_EQ(RunUpdater({pid, "L", "null", "list.inf"}, {0}), 0);
  EXPECT_EQ(TTempDir::Read(dir.File("sub/a.bin")), "new a");
  EXPECT_EQ(TTempDir::Read(dir.File("sub/d.txt")), "expanded d");
  EXPECT_TRUE(FileExists(dir.File("d.tx_")));  // the compressed file stays
  EXPECT_TRUE(FileExists(dir.File("b.txt_new")));
  EXPECT_TRUE(FileExists(dir.File("c.txt_new")));
  EXPECT_FALSE(FileExists("/etc/c.txt"));
  // {WIN} is the system's folder, where no update writes: not a folder of that name here.
  EXPECT_TRUE(FileExists(dir.File("e.txt_new")));
  EXPECT_FALSE(FileExists(dir.File("{WIN}e.txt")));
  EXPECT_FALSE(DirectoryExists(dir.File("{WIN}")));
  EXPECT_FALSE(FileExists("/etc/e.txt"));
  const std::string log = TTempDir::Read(dir.File("WUPDATE.LOG"));
  EXPECT_NE(log.find(" : upd inf file list.inf\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" : upd inf: a.bin_new {APP}sub\\\n"), std::string::npos) << log;
  EXPECT_NE(log.find("upd refused target .. lies outside the folders an update may write to\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("upd lzexpand dest. filename d.txt"), std::string::npos) << log;
  EXPECT_NE(log.find("upd refused target /etc lies outside the folders an update may write to\n"), std::string::npos)
      << log;
  // The list naming itself ended.
  EXPECT_NE(log.find("upd inf file list.inf"), log.rfind("upd inf file list.inf"));
}

TEST(WebUpdateUpdater, TargetFolderNames) {
  EXPECT_EQ(ExpandUpdaterTarget("{APP}sub\\"), GetCurrentDir() + "/sub\\");
  EXPECT_EQ(ExpandUpdaterTarget("{TMP}"), UpdatePrivateFolder());
  EXPECT_EQ(ExpandUpdaterTarget("{WIN}x"), "/etc/x");
  EXPECT_EQ(ExpandUpdaterTarget("{sys}"), "/usr/lib/");
  EXPECT_EQ(ExpandUpdaterTarget("{NOSUCH}x"), "{NOSUCH}x");
  EXPECT_EQ(ExpandUpdaterTarget("plain"), "plain");
}

// A cabinet extracted goes; one that cannot be extracted stays in place, also when it was refused (its
// target outside the update's folders, or an entry that would replace a file of the user's).
TEST(WebUpdateUpdater, CabinetsAreExtractedAndDeletedOrKept) {
  TTempDir dir;
  TInFolder in(dir.Path());
  ForceDirectories(dir.File("src"));
  dir.Write("src/one.txt", "one");
  for (const char* cab : {"../pack.cab", "../outside.cab", "../over.cab"})
    ASSERT_TRUE(wutest::MakeCabinet(dir.File("src"), cab, {"one.txt"}));
  ForceDirectories(dir.File("dest"));
  ForceDirectories(dir.File("mine"));
  dir.Write("mine/one.txt", "the user's");
  dir.Write("list.inf",
            "[FILES]\nCOUNT=3\nFILE1=pack.cab\nTARGET1=dest\\\nFILE2=outside.cab\nTARGET2={SYS}\n"
            "FILE3=over.cab\nTARGET3=mine\\\n");
  EXPECT_EQ(RunUpdater({std::to_string(EndedProcessId()), "L", "null", "list.inf"}, {0}), 0);
  EXPECT_EQ(TTempDir::Read(dir.File("dest/one.txt")), "one");
  EXPECT_FALSE(FileExists(dir.File("pack.cab")));
  EXPECT_TRUE(FileExists(dir.File("over.cab")));
  EXPECT_EQ(TTempDir::Read(dir.File("mine/one.txt")), "the user's");
  EXPECT_TRUE(FileExists(dir.File("outside.cab")));
  const std::string log = TTempDir::Read(dir.File("WUPDATE.LOG"));
  EXPECT_NE(log.find("upd refused target /usr/lib lies outside the folders an update may write to\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("one.txt is a file the build did not install, which an update never replaces\n"),
            std::string::npos)
      << log;
}

TEST(WebUpdateUpdater, PatchesAreAppliedByThePatcherAndThenDeletedAlsoWhenRefused) {
  TTempDir dir;
  TInFolder in(dir.Path());
  dir.Write("patcher.exe",
            "#!/bin/sh\nif [ \"$1\" = -v ]; then shift; echo \"patching $2 with $1\"; fi\n"
            "[ -f \"$2\" ] || exit 3\ncat \"$1\" >> \"$2\"\n");
  ::chmod(dir.File("patcher.exe").c_str(), 0755);
  dir.Write("main.bin", "main ");
  wutest::ListInstalled(dir.Path(), {"main.bin"});
  dir.Write("main.bin.pat", "+fix");
  ForceDirectories(dir.File("sub"));
  dir.Write("sub/lib.dat", "lib ");
  dir.Write("lib.dat.PAT", "+libfix");
  dir.Write("gone.bin.pat", "+never");
  dir.Write("list.inf", "[FILES]\nCOUNT=1\nFILE1=lib.dat.PAT\nTARGET1=sub\\\n");
  EXPECT_EQ(
      RunUpdater({std::to_string(EndedProcessId()), "L", "null", "main.bin.pat", "list.inf", "gone.bin.pat"}, {0}), 0);
  EXPECT_EQ(TTempDir::Read(dir.File("main.bin")), "main +fix");
  // A file the build did not install is not patched: the patch is not run, and goes all the same.
  EXPECT_EQ(TTempDir::Read(dir.File("sub/lib.dat")), "lib ");
  EXPECT_FALSE(FileExists(dir.File("main.bin.pat")));
  EXPECT_FALSE(FileExists(dir.File("lib.dat.PAT")));
  // A patch goes after the patcher's run, also when it did not apply.
  EXPECT_FALSE(FileExists(dir.File("gone.bin.pat")));
  const std::string log = TTempDir::Read(dir.File("WUPDATE.LOG"));
  EXPECT_NE(log.find("patching main.bin with main.bin.pat\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("patching sub/lib.dat"), std::string::npos) << log;
  EXPECT_NE(log.find("upd refused target sub/lib.dat is a file the build did not install"), std::string::npos) << log;
  EXPECT_NE(log.find(" : upd io error 8195 in execute:patcher.exe\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("not supported"), std::string::npos) << log;
}

}  // namespace
