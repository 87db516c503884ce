// Tests of command-line splitting, event objects and starting programs.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/rtl/process.h"
#include "support/childprocess.h"
#include "support/tempdir.h"

namespace {

using Args = std::vector<std::string>;

// A quote only switches blanks between separating and belonging to the argument, and is itself
// dropped. So x"y z"w v gives x, then "y z" joined to it, then w, one argument "xy zw", and the
// next blank ends it before v. An empty pair still makes an argument, and an unclosed quote runs
// to the end of the line.
TEST(SplitCommandLine, BlanksSeparateAndDoubleQuotesGroup) {
  const std::pair<std::string, Args> cases[] = {
      {"", {}},
      {"   ", {}},
      {"a b\tc", {"a", "b", "c"}},
      {"  a   b  ", {"a", "b"}},
      {"-c \"exit 3\"", {"-c", "exit 3"}},
      {"x\"y z\"w v", {"xy zw", "v"}},
      {"a \"\" b", {"a", "", "b"}},
      {"\"unclosed  quote", {"unclosed  quote"}},
      {"$HOME;ls|*", {"$HOME;ls|*"}},  // nothing a shell would expand
  };
  for (const auto& [line, args] : cases) EXPECT_EQ(SplitCommandLine(line), args) << line;
}

TEST(Event, ManualResetStaysSignalledAndAutoResetClearsOnWait) {
  // The first argument chooses manual reset, the second the state at the start.
  TEvent manual(true, false), automatic(false, true);
  EXPECT_EQ(manual.WaitFor(0), WAIT_TIMEOUT);
  manual.SetEvent();
  // Setting twice does not count up: the single ResetEvent below clears both.
  manual.SetEvent();
  EXPECT_EQ(manual.WaitFor(0), WAIT_OBJECT_0);
  EXPECT_EQ(manual.WaitFor(0), WAIT_OBJECT_0);
  manual.ResetEvent();
  EXPECT_EQ(manual.WaitFor(0), WAIT_TIMEOUT);

  EXPECT_EQ(automatic.WaitFor(0), WAIT_OBJECT_0);
  EXPECT_EQ(automatic.WaitFor(0), WAIT_TIMEOUT);

  TEvent a(true, false), b(true, false);
  b.SetEvent();
  // Only b is signalled, so the result carries its index, 1. With INFINITE a missed signal would
  // hang the test instead of failing it.
  EXPECT_EQ(WaitForMultipleObjects({a.Handle(), b.Handle()}, INFINITE), WAIT_OBJECT_0 + 1);
}

DWORD RunToEnd(const std::string& program, const std::string& commandLine, const std::string& folder = "") {
  // Starts at -1 so that the check for 0 also shows that CreateProcess stored a value on success.
  int error = -1;
  TProcessHandle p = CreateProcess(program, commandLine, NORMAL_PRIORITY_CLASS, folder, {}, error);
  EXPECT_TRUE(p) << commandLine;
  EXPECT_EQ(error, 0);
  // No program ended, so the caller gets a code that differs from the ones it expects and its own
  // comparison fails too.
  if (!p) return STILL_ACTIVE;
  EXPECT_EQ(p->WaitFor(INFINITE), WAIT_OBJECT_0);
  DWORD code = STILL_ACTIVE;
  EXPECT_TRUE(p->GetExitCode(code));
  return code;
}

TEST(CreateProcess, ExitCodesOfEndedPrograms) {
  const std::pair<std::string, DWORD> cases[] = {
      {"-c \"exit 0\"", 0},
      {"-c \"exit 42\"", 42},
      {"-c \"kill -9 $$\"", 128 + 9},  // ended by a signal
      {"-c \"read x\"", 1},            // standard input is empty
  };
  for (const auto& [line, code] : cases) EXPECT_EQ(RunToEnd("/bin/sh", line), code) << line;
  EXPECT_EQ(RunToEnd("true", ""), 0u);  // found on PATH
}

TEST(CreateProcess, ProgramNeverReadsThisProcesssInput) {
  // Our own input holds a line, and descriptors are so short that no device
  // could be opened for the program: it must still read nothing, or not
  // start at all.
  const std::string report = RunInChild([] {
    int line[2];
    // Five bytes fit in the pipe's buffer, so the write needs no reader. Should the program get
    // this input, its read would succeed and it would exit with 0, not 1.
    if (::pipe(line) != 0 || ::write(line[1], "line\n", 5) != 5) return std::string("no pipe");
    ::close(line[1]);
    ::dup2(line[0], 0);
    ::close(line[0]);
    // The two copies take the lowest free numbers. If these are 3 and 4, the limit below becomes 5
    // and just two more descriptors can be opened.
    const int a = ::dup(0), b = ::dup(0);
    ::close(a);
    ::close(b);
    struct rlimit limit;
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(std::max(a, b) + 1);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    int error = 0;
    TProcessHandle p = CreateProcess("/bin/sh", "-c \"read x\"", 0, "", {}, error);
    if (!p) return "refused " + std::to_string(error);
    DWORD code = STILL_ACTIVE;
    p->WaitFor(INFINITE);
    p->GetExitCode(code);
    return "exit " + std::to_string(code);
  });
  EXPECT_TRUE(report == "refused " + std::to_string(EMFILE) || report == "exit 1") << report;
}

TEST(CreateProcess, OpenFilesAreNotInherited) {
  TTempDir dir;
  const int fd = ::open(dir.Write("open.txt", "x").c_str(), O_RDONLY);  // deliberately without O_CLOEXEC
  // Numbers 0 to 2 are the standard streams, which the started program has open as well, so they
  // would prove nothing.
  ASSERT_GE(fd, 3);
  EXPECT_EQ(RunToEnd("/bin/sh", "-c \"test -e /proc/self/fd/" + std::to_string(fd) + "\""), 1u);
  ::close(fd);
}

TEST(CreateProcess, RunningProgramIsStillActiveAndFailuresGiveTheErrorNumber) {
  TTempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  int error = 0;
  TProcessHandle p = CreateProcess("/bin/sh", "-c \"read x < " + dir.File("fifo") + "\"", 0, "", {}, error);
  ASSERT_TRUE(p);
  // The program cannot end before a line arrives.
  DWORD code = 0;
  EXPECT_TRUE(p->GetExitCode(code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(p->WaitFor(0), WAIT_TIMEOUT);
  // Opening a FIFO for reading and writing does not block on Linux. The descriptor stays open
  // until the program has ended, since closing it before the shell opened its end would lose the
  // line.
  const int gate = ::open(dir.File("fifo").c_str(), O_RDWR);
  ASSERT_EQ(::write(gate, "\n", 1), 1);
  EXPECT_EQ(p->WaitFor(INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(p->GetExitCode(code));
  EXPECT_EQ(code, 0u);
  ::close(gate);

  // A program that cannot be started is reported by the call itself, as an empty handle and an
  // error number, not later as an exit code. A missing working folder gives the same ENOENT.
  EXPECT_FALSE(CreateProcess(dir.File("missing"), "", 0, "", {}, error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(CreateProcess("/bin/sh", "", 0, dir.File("no-folder"), {}, error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(SystemErrorText(ENOENT), std::strerror(ENOENT));  // the desktop's language
}

TEST(CreateProcess, PriorityClassesMapToNiceness) {
  const std::pair<DWORD, int> cases[] = {{NORMAL_PRIORITY_CLASS, 0},
                                         {IDLE_PRIORITY_CLASS, 19},
                                         {HIGH_PRIORITY_CLASS, -10},
                                         {REALTIME_PRIORITY_CLASS, -20},
                                         {IDLE_PRIORITY_CLASS | CREATE_NEW_CONSOLE, 19}};
  // The last case adds a creation flag to the class, which must not change the niceness: it stays
  // 19.
  for (const auto& [cls, nice] : cases) EXPECT_EQ(PriorityClassToNice(cls), nice) << cls;
}

}  // namespace
