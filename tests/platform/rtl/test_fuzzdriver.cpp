// The mutation drivers' own rules: an input that crashes the driver is
// written where the run can be replayed from, also when the crash is a
// stack overflow.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/fuzzdriver.h"
#include "support/childprocess.h"
#include "support/tempdir.h"

namespace {

// Deep enough to run off any stack; the frame's buffer keeps it from being
// turned into a loop.
int Descend(int depth, const std::string& input) {
  volatile char frame[512];
  frame[depth % sizeof frame] = static_cast<char>(depth);
  if (depth < 0) return 0;
  return Descend(depth + 1, input) + frame[(depth + 1) % sizeof frame];
}

TEST(FuzzDriver, AStackOverflowLeavesTheInputThatCausedIt) {
  TTempDir dir;
  const pid_t child = StartChild([&] {
    if (::chdir(dir.Path().c_str()) != 0) _exit(3);
    std::vector<fuzzdriver::TTarget> targets(1);
    targets[0].Name = "deep";
    targets[0].Seeds = {"overflow"};
    targets[0].Run = [](const std::string& input) { (void)Descend(0, input); };
    char name[] = "fuzz_selfcheck";
    char* argv[] = {name, nullptr};
    _exit(fuzzdriver::Main(1, argv, "fuzz-selfcheck", targets));
  });
  const int status = WaitChild(child);
  EXPECT_NE(status, 0);  // the run ended by the crash, not by finishing
  EXPECT_EQ(TTempDir::Read(dir.File("fuzz-selfcheck-crash.bin")), "deep\noverflow");
}

}  // namespace
