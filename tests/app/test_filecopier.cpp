// Tests of the file copy component: same-file refusal, progress, the overwrite question, failures, short writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/components/filecopier.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/sound.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

namespace {

// An owner window that records the copier's progress messages.
class TProgressForm : public TForm {
public:
  TProgressForm() : TForm(nullptr) {}
  // Each pair is the percent read, then the percent written, in the order the copier reported
  // them.
  std::vector<std::pair<int, int>> Steps;

protected:
  // The progress message is recorded and goes no further; every other message must still reach
  // TForm, or the window would stop working as one.
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_FILECOPY_PROGRESS) Steps.emplace_back(static_cast<int>(m.WParam), static_cast<int>(m.LParam));
    else TForm::Dispatch(m);
  }
};

// The form is declared before the copier because the copier's initializer takes its address.
// Nothing here deletes the copier: it is left to the form, its owner.
class FileCopyTest : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    form.Handle();
    // The hook captures this fixture, so TearDown has to put the previous one back before the
    // fixture is destroyed; a later beep would otherwise count into a dead object.
    previousBeep = SetMessageBeepHook([this](unsigned) { ++beeps; });
  }
  void TearDown() override { SetMessageBeepHook(previousBeep); }

  TTempDir dir;
  TDialogResponder dialogs;
  TProgressForm form;
  TFileCopy* copier = new TFileCopy(&form);
  int beeps = 0;
  TMessageBeepHook previousBeep;
};

TEST_F(FileCopyTest, CopyOntoTheSameFileIsRefusedBeforeAnythingIsWritten) {
  const std::string a = dir.Write("a.dat", "the source");
  ASSERT_EQ(::symlink(a.c_str(), dir.File("link.dat").c_str()), 0);
  ASSERT_EQ(::link(a.c_str(), dir.File("hard.dat").c_str()), 0);
  // Four names for one file: the same path, the path with a "./" in it, a symbolic link and a hard
  // link. Comparing the names as text would catch only the first.
  const std::string targets[] = {a, dir.Path() + "./a.dat", dir.File("link.dat"), dir.File("hard.dat")};
  for (const std::string& target : targets) {
    dialogs.Clear();
    beeps = 0;
    EXPECT_FALSE(copier->CopyFile(a, target)) << target;
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Error !!!\rCan't copy the file on itself"}) << target;
    EXPECT_EQ(beeps, 1);
    // Opening any of these targets for writing would empty the source itself, so the source is
    // what is read back.
    EXPECT_EQ(TTempDir::Read(a), "the source");
  }
}

TEST_F(FileCopyTest, CopiesEmptySmallAndMultiBlockFilesWithTheirProgress) {
  struct Case {
    size_t size;
    std::vector<std::pair<int, int>> steps;
  };
  // 40000 bytes: 100 / (40000 / 16384) = 40.96 % a block, each block's read
  // and then its write reported as it happens; (100, 100) at the end.
  const Case cases[] = {
      {0, {{100, 0}, {100, 100}}},
      {100, {{100, 0}, {100, 100}, {100, 100}}},
      {40000, {{41, 0}, {41, 41}, {82, 41}, {82, 82}, {100, 82}, {100, 100}, {100, 100}}},
  };
  // For 40000 bytes the blocks are 16384, 16384 and 7232. The percentages run 40.96, 81.92 and
  // then 100 instead of 122.88, rounded to 41, 82 and 100: three pairs of steps and the closing
  // one make seven.
  for (const Case& c : cases) {
    std::string content(c.size, '\0');
    // The values wrap round at 256, so the largest file holds every byte value; i = 219 gives
    // 1536, a zero byte, which a copy made as text could lose.
    for (size_t i = 0; i < c.size; ++i) content[i] = static_cast<char>(i * 7 + 3);
    // The size in both names keeps each target new, so no overwrite question comes up and the
    // dialog count stays zero.
    const std::string source = dir.Write("src" + std::to_string(c.size), content);
    const std::string target = dir.File("dst" + std::to_string(c.size));
    form.Steps.clear();
    copier->SetSourceFile(source);
    copier->SetTargetFile(target);
    EXPECT_TRUE(copier->Execute()) << c.size;
    EXPECT_EQ(TTempDir::Read(target), content) << c.size;
    EXPECT_EQ(form.Steps, c.steps) << c.size;
  }
  EXPECT_EQ(dialogs.Count(), 0u);
}

TEST_F(FileCopyTest, OverwriteQuestionDecidesWhetherTheTargetIsReplaced) {
  const std::string source = dir.Write("new.inp", "new contents");
  const std::string target = dir.Write("old.inp", "old contents");
  copier->SetSourceFile(source);
  copier->SetTargetFile(target);

  dialogs.Answer(mrNo);
  EXPECT_FALSE(copier->Execute());
  EXPECT_EQ(TTempDir::Read(target), "old contents");
  // The refusal gives two dialogs: the question, then the report that the execution failed. A
  // successful overwrite shows the question alone.
  ASSERT_EQ(dialogs.Count(), 2u);
  const TDialogRequest question = dialogs.Requests()[0];
  EXPECT_EQ(question.Text, "The file " + target + "\r already exists. Overwrite ?");
  EXPECT_EQ(question.DlgType, mtInformation);
  EXPECT_EQ(question.Buttons, (TMsgDlgButtons{mbYes, mbNo}));
  EXPECT_EQ(dialogs.Last().Text, "Execution failed");

  dialogs.Clear();
  dialogs.Answer(mrYes);
  // Source and target are still set from the refused run.
  EXPECT_TRUE(copier->Execute());
  EXPECT_EQ(TTempDir::Read(target), "new contents");
  EXPECT_EQ(dialogs.Count(), 1u);
}

TEST_F(FileCopyTest, FailuresShowTheirMessages) {
  const std::string source = dir.Write("s.dat", "x");
  const std::string readOnly = dir.Write("ro.dat", "kept");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  struct Case {
    std::string source, target, message;
  };
  const Case cases[] = {
      {"", "t", "I can't copy\rSource File name missing"},
      {source, "", "I can't copy\rTarget File name missing"},
      {dir.File("missing.dat"), dir.File("t.dat"), dir.File("missing.dat") + " missing or damaged"},
      // A target that cannot be made says why under the copier's own line.
      {source, dir.File("no/such/folder.dat"),
       "Error on creating " + dir.File("no/such/folder.dat") + "\rCannot save " + dir.File("no/such/folder.dat") +
           ": cannot create a temporary file in " + dir.File("no/such") + " - " + std::strerror(ENOENT) +
           "; the file was not changed."},
      {source, dir.File("s.dat/t.dat"),
       "Error on creating " + dir.File("s.dat/t.dat") + "\rCannot save " + dir.File("s.dat/t.dat") + ": " +
           dir.File("s.dat") + " is not a folder - " + std::strerror(ENOTDIR) + "; the file was not changed."},
      // Refused before the overwrite question, which would promise a copy that cannot be made.
      {source, readOnly,
       "Error on creating " + readOnly + "\rCannot save " + readOnly + ": the file is read-only - " +
           std::strerror(EACCES) + "; the file was not changed."},
  };
  for (const Case& c : cases) {
    dialogs.Clear();
    copier->SetSourceFile(c.source);
    copier->SetTargetFile(c.target);
    EXPECT_FALSE(copier->Execute());
    ASSERT_GE(dialogs.Count(), 1u) << c.message;
    // Only the first dialog is compared, since Execute may add its general failure message after
    // the specific one.
    EXPECT_EQ(dialogs.Texts()[0], c.message);
  }
  EXPECT_FALSE(FileExists(dir.File("t.dat")));
  EXPECT_EQ(TTempDir::Read(readOnly), "kept");
}

TEST_F(FileCopyTest, ShortWriteIsAnErrorAndKeepsTheOldTarget) {
  const std::string source = dir.Write("big.dat", std::string(100000, 'b'));
  const std::string target = dir.Write("target.dat", "keep me");
  dialogs.Answer(mrYes);
  // Files of this process may grow to 4096 bytes only while the copy runs.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Only the soft limit is lowered; the hard one stays as saved, so the process may raise the soft
  // limit again without privileges.
  rlimit small = saved;
  small.rlim_cur = 4096;
  // By default SIGXFSZ ends the process. Ignored, it lets a write beyond the limit fail with an
  // error the copier can report.
  const sighandler_t oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked later, so the limit and the handler are restored before any
  // expectation can write output under them.
  const bool copied = copier->CopyFile(source, target);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(copied);
  EXPECT_EQ(dialogs.Last().Text, "Error writing \r" + target + "\rCopy failed.");
  // The user agreed to the overwrite, yet the old contents must outlive a copy that fails midway.
  EXPECT_EQ(TTempDir::Read(target), "keep me");
  EXPECT_EQ(FindFiles(dir.Path(), "*.tmp*").size(), 0u);
}

}  // namespace
