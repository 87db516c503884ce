// Saving never destroys a file: a full disk, a kill in the middle of a save, a
// file the user protected, several programs writing one settings file at once,
// and a settings file that cannot be read or is damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <malloc.h>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/dialogs.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/textfile.h"
#include "support/childprocess.h"
#include "support/flushes.h"
#include "support/tempdir.h"

namespace {

// The files of a folder whose names start with prefix (temporary files of a save).
std::vector<std::string> Leftovers(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& name : FindFiles(folder, "*"))
    if (name.rfind(prefix, 0) == 0) found.push_back(name);
  return found;
}

// A pid that surely ran and ended: a child that has been reaped.
pid_t EndedProcess() {
  const pid_t pid = StartChild([] {});
  WaitChild(pid);
  return pid;
}

// Runs writer(0..7) in eight children that start together; true when all
// of them ended well.
bool EightWritersAtOnce(const std::function<void(int)>& writer) {
  int gate[2];
  if (::pipe(gate) != 0) return false;
  std::vector<pid_t> children;
  for (int w = 0; w < 8; ++w)
    children.push_back(StartChild([&, w] {
      ::close(gate[1]);
      char c;
      while (::read(gate[0], &c, 1) < 0) {
      }  // all start when the parent closes the gate
      writer(w);
    }));
  ::close(gate[0]);
  ::close(gate[1]);
  bool ok = true;
  for (pid_t child : children) ok = WaitChild(child) == 0 && ok;
  return ok;
}

struct TWriter {
  const char* Name;
  std::function<void(const std::string& file, const std::string& data)> Save;
};

const std::vector<TWriter>& Writers() {
  static const std::vector<TWriter> writers = {
      {"WriteFileAtomic", [](const std::string& f, const std::string& d) { WriteFileAtomic(f, d); }},
      {"WriteFileAtomic of a file made anew by every run",
       [](const std::string& f, const std::string& d) { WriteFileAtomic(f, d, TSaveDurability::Regenerable); }},
      {"WriteFileText", [](const std::string& f, const std::string& d) { WriteFileText(f, d); }},
      {"TStrings::SaveToFile",
       [](const std::string& f, const std::string& d) {
         TStringList list;
         list.SetText(d);
         list.SaveToFile(f);
       }},
      {"TMemoryStream::SaveToFile",
       [](const std::string& f, const std::string& d) {
         TMemoryStream m;
         m.WriteBuffer(d.data(), static_cast<int64_t>(d.size()));
         m.SaveToFile(f);
       }},
  };
  return writers;
}

}  // namespace

TEST(Saving, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
  for (const TWriter& w : Writers()) {
    TTempDir dir;
    const std::string report = RunInChild([&] {
      const std::string how = LimitDiskSpace(dir.Path(), 64 * 1024);
      const std::string file = dir.File("model.inp");
      const std::string old = "old line\n";
      WriteFileAtomic(file, old);
      std::string message = "no error";
      try {
        w.Save(file, std::string(256 * 1024, 'x') + "\n");
      } catch (const Exception& e) {
        message = e.Message();
      }
      std::string out = how + "|" + (TTempDir::Read(file) == old ? "old kept" : "old lost") + "|" +
                        std::to_string(Leftovers(dir.Path(), "model.inp.tmp").size()) + "|" + message;
      return out;
    });
    SCOPED_TRACE(std::string(w.Name) + ": " + report);
    EXPECT_NE(report.find("|old kept|0|"), std::string::npos);
    // The message says what failed; a stream writer names the file in its own words.
    EXPECT_TRUE(report.find("writing failed") != std::string::npos ||
                report.find("Cannot create file") != std::string::npos);
    EXPECT_TRUE(report.find(std::strerror(ENOSPC)) != std::string::npos ||
                report.find(std::strerror(EFBIG)) != std::string::npos);
  }
}

TEST(Saving, RefusedTargetsKeepTheirContentsAndSayWhy) {
  TTempDir dir(TTempDir::rEveryone);  // the unprivileged child may make files here
  const std::string locked = dir.Write("locked.ini", "protected\n");
  ::chmod(locked.c_str(), 0444);
  const std::string ownerOnly = dir.Write("owner.ini", "protected too\n");
  ::chmod(ownerOnly.c_str(), 0400);
  ForceDirectories(dir.File("folder.ini"));
  // A folder without write bits, a new file and an old one in it.
  const std::string lockedFolder = dir.File("locked");
  ForceDirectories(lockedFolder);
  const std::string inLockedFolder = dir.Write("locked/old.ini", "kept\n");
  ::chmod(inLockedFolder.c_str(), 0666);  // only its folder protects it
  ::chmod(lockedFolder.c_str(), 0555);
  struct TUnlock {
    std::string Folder;
    ~TUnlock() { ::chmod(Folder.c_str(), 0755); }
  } unlock{lockedFolder};
  struct Case {
    std::string File, Expected;
  } const cases[] = {
      {locked, "the file is read-only"},
      {ownerOnly, "the file is read-only"},
      {dir.File("folder.ini"), "it is a folder"},
      {dir.File("missing/x.ini"), "cannot create a temporary file in " + dir.File("missing")},
      {dir.File("locked/new.ini"), "the folder " + lockedFolder + " is read-only"},
      {inLockedFolder, "the folder " + lockedFolder + " is read-only"},
  };
  // A write-protected file stays so for the test's own user too, root
  // included, who may write any file.
  for (const bool drop : {false, true}) {
    for (const Case& c : cases) {
      const std::string report = RunInChild([&] {
        if (drop && !DropPrivileges()) return std::string("no privileges dropped");
        ::setenv("TMPDIR", dir.Path().c_str(), 1);
        try {
          WriteFileAtomic(c.File, "new\n");
        } catch (const EInOutError& e) {
          return e.Message();
        }
        return std::string("written");
      });
      SCOPED_TRACE(drop ? "unprivileged" : "as the test's user");
      EXPECT_NE(report.find("Cannot save " + c.File + ": " + c.Expected), std::string::npos) << report;
      EXPECT_NE(report.find("the file was not changed"), std::string::npos) << report;
    }
  }
  EXPECT_EQ(TTempDir::Read(locked), "protected\n");
  EXPECT_EQ(TTempDir::Read(ownerOnly), "protected too\n");
  EXPECT_EQ(TTempDir::Read(inLockedFolder), "kept\n");
  EXPECT_EQ(FindFiles(lockedFolder, "*"), std::vector<std::string>{"old.ini"});
  EXPECT_TRUE(Leftovers(dir.Path(), "locked.ini.tmp").empty());
  EXPECT_TRUE(Leftovers(dir.Path(), "owner.ini.tmp").empty());
}

// A save through a symbolic link replaces the file the link leads to, where
// the kernel's protected-links rule would follow the link: in a sticky
// folder anyone may write to (as /tmp), only a link of the folder's owner or
// of the user saving. Another user's link there is refused, and neither the
// file it leads to nor the link changes. The link may be the file itself or
// a folder on the way to it ("shared/d/model.inp" with "shared/d -> ../real").
struct TLinkCase {
  const char* What;
  mode_t FolderMode;
  bool OtherOwnsFolder, OtherOwnsLink;  // "other": nobody (65534), made so by root
  bool Followed;
};
enum TLinkPlace { lpFile, lpFolder };

void SaveThroughLinks(const std::vector<TLinkCase>& Cases) {
  const uid_t nobody = 65534;
  for (const TLinkPlace place : {lpFile, lpFolder})
    for (const TLinkCase& c : Cases) {
      SCOPED_TRACE(std::string(c.What) + (place == lpFile ? " (the file)" : " (a folder on the way)"));
      TTempDir dir;
      const std::string target = dir.Write("real/model.inp", "precious\n");
      const std::string shared = dir.File("shared");
      ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
      ASSERT_EQ(::chmod(shared.c_str(), c.FolderMode), 0);
      if (c.OtherOwnsFolder) {
        ASSERT_EQ(::chown(shared.c_str(), nobody, nobody), 0);
      }
      // Relative, as a link to a neighbour is often made.
      const std::string link = shared + (place == lpFile ? "/model.inp" : "/d");
      ASSERT_EQ(::symlink(place == lpFile ? "../real/model.inp" : "../real", link.c_str()), 0);
      if (c.OtherOwnsLink) {
        ASSERT_EQ(::lchown(link.c_str(), nobody, nobody), 0);
      }
      const std::string saved = place == lpFile ? link : link + "/model.inp";
      std::string report = "written";
      try {
        WriteFileAtomic(saved, "new\n");
      } catch (const EInOutError& e) {
        report = e.Message();
      }
      struct stat st;
      ASSERT_EQ(::lstat(link.c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode));
      EXPECT_EQ(Leftovers(dir.File("real"), "model.inp.tmp"), std::vector<std::string>{});
      if (c.Followed) {
        EXPECT_EQ(report, "written");
        EXPECT_EQ(TTempDir::Read(target), "new\n");
      } else {
        EXPECT_EQ(report, "Cannot save " + saved + ": " + (place == lpFile ? std::string("it") : link) +
                              " is a symbolic link that nobody (uid 65534) put in the shared folder " + shared +
                              "; such a link is not followed; the file was not changed.");
        EXPECT_EQ(TTempDir::Read(target), "precious\n");
      }
    }
}

TEST(Saving, LinksOfTheSavingUserAreFollowedInAnyFolder) {
  SaveThroughLinks({
      {"in a sticky folder anyone may write to", 01777, false, false, true},
      {"in a folder anyone may write to", 0777, false, false, true},
      {"in a private folder", 0700, false, false, true},
  });
}

TEST(Saving, ALinkAnotherUserPutInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link or folder of another user can only be made by root (lchown)";
  SaveThroughLinks({
      {"another user's link in a sticky folder anyone may write to", 01777, false, true, false},
      {"the link of the folder's owner", 01777, true, true, true},
      {"another user's link in a folder without the sticky bit", 0777, false, true, true},
      {"another user's link in a sticky folder only its owner may write to", 01755, false, true, true},
  });
}

TEST(Saving, AKillInTheMiddleOfASaveLeavesOldOrNewWholeAndTheTemporaryFileGoesLater) {
  TTempDir dir;
  const std::string file = dir.Write("chart.zgf", "old contents\n");
  const std::string big(32 << 20, 'n');
  // A few rounds: the kill lands somewhere in a save each time.
  for (int round = 0; round < 4; ++round) {
    const TSaveDurability durability = round % 2 == 0 ? TSaveDurability::Flushed : TSaveDurability::Regenerable;
    const std::string before = TTempDir::Read(file);
    const pid_t child = StartChild([&] { WriteFileAtomic(file, big, durability); });
    const std::string prefix = "chart.zgf.tmp" + std::to_string(child) + "-";
    // Wait (busily, bounded) until the child's temporary file exists, then kill.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Leftovers(dir.Path(), prefix).empty() && std::chrono::steady_clock::now() < deadline) {
    }
    ::kill(child, SIGKILL);
    WaitChild(child);
    const std::string after = TTempDir::Read(file);
    if (!Leftovers(dir.Path(), prefix).empty()) {
      EXPECT_EQ(after, before) << "killed mid-save: the old file must stay whole";
      EXPECT_EQ(RemoveStaleTempFiles(file), 1);
    } else {
      EXPECT_EQ(after, big) << "the save finished before the kill";
    }
    EXPECT_TRUE(Leftovers(dir.Path(), "chart.zgf.tmp").empty());
    WriteFileAtomic(file, "old contents\n");
  }
}

// A save reaches the disk, the file and its folder's entry, before it
// returns; one of a file made anew by every run does not. Either replaces the
// file whole: a reader that opened the old file reads it to its end.
TEST(Saving, ASaveIsFlushedToDiskUnlessTheFileIsMadeAnewByEveryRun) {
  for (const TSaveDurability durability : {TSaveDurability::Flushed, TSaveDurability::Regenerable})
    for (const bool existing : {false, true}) {
      SCOPED_TRACE(std::string(durability == TSaveDurability::Flushed ? "flushed" : "regenerable") +
                   (existing ? ", over a file" : ", a new file"));
      TTempDir dir;
      const std::string file = dir.File("run.out");
      int old = -1;
      if (existing) {
        dir.Write("run.out", "the last run's listing\n");
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        old = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      }
      flushes::Take();
      WriteFileAtomic(file, std::string("this run's listing\n"), durability);
      const std::vector<std::string> flushed = flushes::Take();
      if (durability == TSaveDurability::Flushed) {
        ASSERT_EQ(flushed.size(), 2u);
        EXPECT_EQ(flushed[0].rfind(file + ".tmp", 0), 0u) << flushed[0];
        EXPECT_EQ(flushed[1], ExcludeTrailingPathDelimiter(dir.Path()));
      } else {
        EXPECT_EQ(flushed, std::vector<std::string>{});
      }
      EXPECT_EQ(TTempDir::Read(file), "this run's listing\n");
      EXPECT_EQ(Leftovers(dir.Path(), "run.out.tmp"), std::vector<std::string>{});
      if (existing) {
        char text[64] = {};
        EXPECT_EQ(::pread(old, text, sizeof text - 1, 0), 23);
        EXPECT_STREQ(text, "the last run's listing\n");
        ::close(old);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
      }
    }
}

namespace {

// A file another program makes.
void MadeByAnother(const std::string& Name, const std::string& Bytes) {
  const int fd = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << Name;
  EXPECT_EQ(::write(fd, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
  ::close(fd);
}

// What another program does at the last moment of a save, just before the
// file layer's rename into the name armed (every other rename of the test
// program goes on as asked).
std::string gLastMomentName;
std::function<void()> gLastMoment;

void AtLastMoment(const char* newName) {
  if (!gLastMoment || gLastMomentName != newName) return;
  const std::function<void()> act = std::move(gLastMoment);
  gLastMoment = nullptr;
  act();
}

// A file system that knows neither the exchange of two names nor the rename
// that keeps an existing name (a FUSE or network mount): both answer EINVAL.
bool gPlainRenamesOnly = false;
// A file system that takes no lock (a network mount without a lock service).
bool gNoLocks = false;

// Another program's change of a file in place at the same size, its times
// put back as they were to the nanosecond (as a restore or a synchronising
// program does): only its bytes tell it.
void RewrittenInPlaceTimesKept(const std::string& f) {
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  const std::string bytes = TTempDir::Read(f);
  const std::string other(bytes.size(), 'X');
  const int fd = ::open(f.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::pwrite(fd, other.data(), other.size(), 0), static_cast<ssize_t>(other.size()));
  ::close(fd);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_EQ(TTempDir::Read(f), other);
}

}  // namespace

extern "C" int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName) noexcept {
  AtLastMoment(newName);
  return static_cast<int>(::syscall(SYS_renameat2, oldFolder, oldName, newFolder, newName, 0));
}

extern "C" int flock(int fd, int operation) noexcept {
  if (gNoLocks) {
    errno = ENOLCK;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_flock, fd, operation));
}

extern "C" int renameat2(int oldFolder, const char* oldName, int newFolder, const char* newName,
                         unsigned flags) noexcept {
  AtLastMoment(newName);
  if (gPlainRenamesOnly && flags != 0) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_renameat2, oldFolder, oldName, newFolder, newName, flags));
}

// A save made from a file as it was read replaces it only while it is that
// file: what another program wrote, put in its place or removed meanwhile
// stays, and so does a file made where there was none; the refusal names
// the file and says why. So too when the other program acts at the last
// moment, after the save's last look and just before its rename, also when
// it changes bytes in place and puts the file's times back (the bytes the
// save read tell it), and on a file system without exchanges, where the
// save looks at the file, bytes and all, a last time just before its rename.
TEST(Saving, ASaveFromAFileReadReplacesItOnlyWhileItIsUnchanged) {
  TTempDir dir;
  const struct {
    const char* Name;
    bool Existed;
    std::function<void(const std::string&)> Meanwhile;
    const char* Why;  // nullptr: saved
  } cases[] = {
      {"nothing", true, [](const std::string&) {}, nullptr},
      {"nothing where there was none", false, [](const std::string&) {}, nullptr},
      {"rewritten in place, as long as it was", true,
       [](const std::string& f) {
         const int fd = ::open(f.c_str(), O_WRONLY);
         ASSERT_EQ(::pwrite(fd, "OTHER", 5, 0), 5);
         ::close(fd);
       },
       "another program changed it since it was read"},
      {"replaced by a rename", true,
       [](const std::string& f) {
         MadeByAnother(f + ".other", "other bytes");
         ASSERT_EQ(::rename((f + ".other").c_str(), f.c_str()), 0);
       },
       "another program changed it since it was read"},
      {"rewritten in place at the same size, its times put back", true, RewrittenInPlaceTimesKept,
       "another program changed it since it was read"},
      {"removed", true, [](const std::string& f) { ASSERT_EQ(::unlink(f.c_str()), 0); },
       "another program changed it since it was read"},
      {"made where there was none", false, [](const std::string& f) { MadeByAnother(f, "theirs"); },
       "another program made a file of that name since it was found missing"},
  };
  struct TPlainRenames {
    ~TPlainRenames() { gPlainRenamesOnly = false; }
  } plainRenames;
  for (const bool plain : {false, true})
    for (const bool lastMoment : {false, true})
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + (lastMoment ? ", at the last moment" : "") +
                     (plain ? ", on a file system without exchanges" : ""));
        gPlainRenamesOnly = plain;
        const std::string file = dir.File("book.dat");
        ::unlink(file.c_str());
        TFileVersion read;
        if (c.Existed) {
          dir.Write("book.dat", "first");
          // A time the rewrite cannot share, however coarse the clock.
          const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
          ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), past, 0), 0);
          const TReadFile in(file);
          read = VersionOfOpenFile(in.Handle());
        }
        std::string there;
        bool existed = false;
        const auto meanwhile = [&] {
          c.Meanwhile(file);
          there = TTempDir::Read(file);
          existed = FileExists(file);
        };
        if (lastMoment) {
          gLastMomentName = "book.dat";
          gLastMoment = meanwhile;
        } else {
          meanwhile();
        }
        try {
          WriteFileAtomicOver(file, "saved", read);
          EXPECT_EQ(c.Why, nullptr) << "saved";
          EXPECT_EQ(TTempDir::Read(file), "saved");
        } catch (const EInOutError& e) {
          ASSERT_NE(c.Why, nullptr) << e.Message();
          EXPECT_EQ(e.Message(), "Cannot save " + file + ": " + c.Why + "; the file was not changed.");
          EXPECT_EQ(TTempDir::Read(file), there);
          EXPECT_EQ(FileExists(file), existed);
        }
        EXPECT_FALSE(gLastMoment) << "the save made no rename into the name";
        gLastMoment = nullptr;
        EXPECT_EQ(FindFiles(dir.Path(), "*.tmp*"), std::vector<std::string>{});
      }
}

// Every save of the layer, also one of a writer that read nothing (a model,
// a chart or an export written whole, a run's listing), replaces only the
// file it found as it began: what another program writes in place (its
// times put back too), puts there, removes or makes where there was none at
// the last moment, just before the save's rename, stays, and the save says
// so; with nothing meanwhile it saves. On a file system without exchanges
// and no-replace renames too.
TEST(Saving, EverySaveReplacesOnlyTheFileItFoundAsItBegan) {
  struct TEntry {
    const char* Name;
    std::function<std::string(const std::string& file)> Save;  // "" when it said it saved, else what it said
  };
  const auto raised = [](const std::function<void()>& save) {
    try {
      save();
      return std::string();
    } catch (const Exception& e) {
      return e.Message();
    }
  };
  std::vector<TEntry> entries;
  for (const TWriter& w : Writers())
    entries.push_back({w.Name, [&raised, &w](const std::string& f) { return raised([&] { w.Save(f, "saved"); }); }});
  entries.push_back({"WriteFileAtomic of bytes",
                     [&raised](const std::string& f) { return raised([&] { WriteFileAtomic(f, "saved", 5); }); }});
  entries.push_back({"WriteFileAtomic in pieces", [&raised](const std::string& f) {
                       return raised([&] {
                         bool given = false;
                         WriteFileAtomic(f, [&](std::string& piece) {
                           piece = "saved";
                           return !std::exchange(given, true);
                         });
                       });
                     }});
  entries.push_back({"CopyFile", [](const std::string& f) {
                       const std::string source = f + ".source";
                       WriteFileAtomic(source, "saved");
                       const bool copied = CopyFile(source, f, false);
                       DeleteFile(source);
                       return copied ? std::string() : FileProblem();
                     }});
  entries.push_back({"TRunFolder save", [&raised](const std::string& f) {
                       return raised([&] {
                         const TRunFolder run(ExtractFileDir(f));
                         run.WriteFileAtomic(f, "saved", TSaveDurability::Regenerable);
                       });
                     }});
  entries.push_back({"TFolderLock save", [&raised](const std::string& f) {
                       return raised([&] { TFolderLock(f).WriteFileAtomic("saved"); });
                     }});
  const struct {
    const char* Name;
    bool Existed;
    std::function<void(const std::string&)> Meanwhile;
    const char* Why;  // nullptr: saved
  } cases[] = {
      {"nothing", true, [](const std::string&) {}, nullptr},
      {"nothing where there was none", false, [](const std::string&) {}, nullptr},
      {"rewritten in place at the same size, its times put back", true, RewrittenInPlaceTimesKept,
       "another program changed it while it was being saved"},
      {"replaced by a rename", true,
       [](const std::string& f) {
         MadeByAnother(f + ".other", "other bytes");
         ASSERT_EQ(::rename((f + ".other").c_str(), f.c_str()), 0);
       },
       "another program changed it while it was being saved"},
      {"removed", true, [](const std::string& f) { ASSERT_EQ(::unlink(f.c_str()), 0); },
       "another program changed it while it was being saved"},
      {"made where there was none", false, [](const std::string& f) { MadeByAnother(f, "theirs"); },
       "another program made a file of that name while it was being saved"},
  };
  struct TPlainRenames {
    ~TPlainRenames() { gPlainRenamesOnly = false; }
  } plainRenames;
  for (const bool plain : {false, true})
    for (const TEntry& e : entries)
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(e.Name) + ", " + c.Name + (plain ? ", on a file system without exchanges" : ""));
        gPlainRenamesOnly = plain;
        TTempDir dir;
        const std::string file = dir.File("model.inp");
        if (c.Existed) dir.Write("model.inp", "the file found");
        std::string there;
        bool existed = false;
        gLastMomentName = "model.inp";
        gLastMoment = [&] {
          c.Meanwhile(file);
          there = TTempDir::Read(file);
          existed = FileExists(file);
        };
        const std::string said = e.Save(file);
        EXPECT_FALSE(gLastMoment) << "the save made no rename into the name";
        gLastMoment = nullptr;
        if (!c.Why) {
          EXPECT_EQ(said, "");
          EXPECT_EQ(TTempDir::Read(file).substr(0, 5), "saved");  // a list's lines end
        } else {
          EXPECT_NE(said.find("Cannot save " + file + ": " + c.Why + "; the file was not changed."), std::string::npos)
              << said;
          EXPECT_EQ(TTempDir::Read(file), there);
          EXPECT_EQ(FileExists(file), existed);
        }
        EXPECT_EQ(Leftovers(dir.Path(), "model.inp.tmp"), std::vector<std::string>{});
      }
}

// On a file system without exchanges the save's last look and its rename
// are made under the lock of the file it replaces, which every save of it
// there takes: one held by another past the wait refuses the save, saying
// so; where the file system takes no lock the save goes on and says once
// what may be lost there.
TEST(Saving, WithoutExchangesASaveReplacesItsFileUnderTheFilesLock) {
  const struct {
    const char* Name;
    bool HeldByAnother, NoLocks;
    const char* Said;  // the refusal, else the notice; nullptr: neither
  } cases[] = {
      {"nothing holds the file's lock", false, false, nullptr},
      {"another program holds the file's lock", true, false,
       "another program holds a lock on it and has not let go within 5 seconds; try again once it has"},
      {"the file system takes no lock", false, true, "can neither exchange two files nor lock one"},
  };
  struct TRestore {
    ~TRestore() { gPlainRenamesOnly = gNoLocks = false; }
  } restore;
  HoldNotices(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string file = dir.Write("model.inp", "the file found");
    const int other = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);  // an open of its own: a lock of its own
    ASSERT_GE(other, 0);
    if (c.HeldByAnother) {
      ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    }
    gPlainRenamesOnly = true;
    gNoLocks = c.NoLocks;
    std::string refused;
    try {
      WriteFileAtomic(file, "saved");
    } catch (const EInOutError& e) {
      refused = e.Message();
    }
    gPlainRenamesOnly = gNoLocks = false;
    ::close(other);
    std::string noticed;
    for (const std::string& text : TakeNotices()) noticed += text;
    if (c.HeldByAnother) {
      EXPECT_EQ(refused, "Cannot save " + file + ": " + c.Said + "; the file was not changed.");
      EXPECT_EQ(TTempDir::Read(file), "the file found");
    } else {
      EXPECT_EQ(refused, "");
      EXPECT_EQ(TTempDir::Read(file), "saved");
    }
    if (c.NoLocks) {
      EXPECT_NE(noticed.find(c.Said), std::string::npos) << noticed;
      EXPECT_NE(noticed.find(ExcludeTrailingPathDelimiter(dir.Path())), std::string::npos) << noticed;
    } else {
      EXPECT_EQ(noticed, "");
    }
    EXPECT_EQ(Leftovers(dir.Path(), "model.inp.tmp"), std::vector<std::string>{});
  }
  HoldNotices(false);
}

TEST(Saving, StaleTemporaryFilesOfEndedProcessesOnly) {
  TTempDir dir;
  const std::string file = dir.Write("HKEY_USERS.reg", "; Zelvora settings store, version 1\n");
  const std::string dead = std::to_string(EndedProcess());
  const std::string live = std::to_string(::getpid());
  for (const std::string& name :
       {"HKEY_USERS.reg.tmp" + dead + "-0", "HKEY_USERS.reg.tmp" + dead + "-17", "HKEY_USERS.reg.tmp" + live + "-3",
        "HKEY_USERS.reg.tmp" + dead, std::string("HKEY_USERS.reg.tmpx-1"), "other.reg.tmp" + dead + "-0"})
    dir.Write(name, "copy");
  ASSERT_EQ(::symlink(file.c_str(), dir.File("HKEY_USERS.reg.tmp" + dead + "-9").c_str()), 0);
  EXPECT_EQ(RemoveStaleTempFiles(file), 2);
  std::vector<std::string> kept{"HKEY_USERS.reg.tmp" + dead, "HKEY_USERS.reg.tmp" + dead + "-9",
                                "HKEY_USERS.reg.tmp" + live + "-3", "HKEY_USERS.reg.tmpx-1"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Leftovers(dir.Path(), "HKEY_USERS.reg.tmp"), kept);
  EXPECT_TRUE(FileExists(dir.File("other.reg.tmp" + dead + "-0")));

  // The settings store cleans up when a program opens it.
  const std::string report = RunInChild([&] {
    ::setenv("ZELVORA_CONFIG_HOME", dir.Path().c_str(), 1);
    TRegistry reg;
    reg.SetRootKey(HKEY_USERS);
    reg.KeyExists("Software");
    return std::to_string(Leftovers(dir.Path(), "HKEY_USERS.reg.tmp" + dead + "-").size());
  });
  EXPECT_EQ(report, "1");  // only the link is left
}

TEST(Saving, EightProgramsWritingOneIniFileKeepEveryKey) {
  TTempDir dir;
  const std::string file = dir.File("shared.ini");
  EXPECT_TRUE(EightWritersAtOnce([&](int w) {
    TIniFile ini(file);
    for (int k = 0; k < 40; ++k) ini.WriteInteger("Writer" + std::to_string(w), "Key" + std::to_string(k), k);
  }));
  TMemIniFile result(file);
  int kept = 0;
  for (int w = 0; w < 8; ++w)
    for (int k = 0; k < 40; ++k)
      kept += result.ReadInteger("Writer" + std::to_string(w), "Key" + std::to_string(k), -1) == k;
  EXPECT_EQ(kept, 320);
}

TEST(Saving, EightProgramsWritingOneSettingsStoreKeepEveryKey) {
  TTempDir dir;
  EXPECT_TRUE(EightWritersAtOnce([&](int w) {
    ::setenv("ZELVORA_CONFIG_HOME", dir.Path().c_str(), 1);
    for (int k = 0; k < 40; ++k) {
      TRegistry reg;
      reg.SetRootKey(HKEY_USERS);
      if (!reg.OpenKey("Writer" + std::to_string(w), true)) ::_exit(3);
      reg.WriteInteger("Key" + std::to_string(k), k);
      reg.CloseKey();
    }
  }));
  const std::string report = RunInChild([&] {
    ::setenv("ZELVORA_CONFIG_HOME", dir.Path().c_str(), 1);
    int kept = 0;
    TRegistry reg;
    reg.SetRootKey(HKEY_USERS);
    for (int w = 0; w < 8; ++w)
      if (reg.OpenKeyReadOnly("\\Writer" + std::to_string(w)))
        for (int k = 0; k < 40; ++k) kept += reg.ValueExists("Key" + std::to_string(k));
    return std::to_string(kept);
  });
  EXPECT_EQ(report, "320");
}

TEST(Saving, ASettingsStoreOnAFullDiskKeepsOneQueuedValuePerName) {
  TTempDir dir;
  const std::string report = RunInChild([&] {
    ::setenv("ZELVORA_CONFIG_HOME", dir.Path().c_str(), 1);
    // No more room than a small store needs.
    const std::string how = LimitDiskSpace(dir.Path(), 256 * 1024);
    {
      TRegistry reg;
      reg.SetRootKey(HKEY_USERS);
      if (!reg.OpenKey("Big", true)) return std::string("no key");
      reg.WriteString("Kept", "before");
      reg.CloseKey();
    }
    const size_t before = mallinfo2().uordblks;
    std::string value(1 << 20, 'a');
    TRegistry reg;
    reg.SetRootKey(HKEY_USERS);
    for (int i = 0; i < 60; ++i) {
      if (!reg.OpenKey("\\Big", false)) return std::string("key lost");
      value[0] = static_cast<char>('a' + i % 26);
      reg.WriteBinaryData("Blob", value.data(), static_cast<int>(value.size()));
      reg.WriteInteger("Count", i);
      reg.CloseKey();  // cannot be written: the disk is full
    }
    const size_t grown = mallinfo2().uordblks - before;
    const std::string onDisk = TTempDir::Read(TRegistry::StoreFileName(HKEY_USERS));
    return how + "|" + (grown < (8u << 20) ? "bounded" : "grew " + std::to_string(grown)) + "|" +
           (onDisk.find("\"Kept\"=str:\"before\"") != std::string::npos ? "file kept" : "file lost") + "|" +
           (onDisk.find("Blob") == std::string::npos ? "no blob" : "blob");
  });
  EXPECT_NE(report.find("|bounded|file kept|no blob"), std::string::npos) << report;
}

TEST(Saving, QueuedSettingsReachTheFileWhenThereIsRoomAgain) {
  TTempDir dir;
  const std::string report = RunInChild([&] {
    ::setenv("ZELVORA_CONFIG_HOME", dir.Path().c_str(), 1);
    // Soft limit only: the child raises it again when "space" returns.
    struct rlimit old;
    ::getrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    TRegistry reg;
    reg.SetRootKey(HKEY_USERS);
    if (!reg.OpenKey("Queue", true)) return std::string("no key");
    const std::string big(8192, 'b');
    for (int i = 0; i < 5; ++i) {
      reg.WriteString("Value", big + std::to_string(i));
      reg.WriteInteger("Gone", i);
      reg.DeleteValue("Gone");
      reg.CloseKey();
      reg.OpenKey("\\Queue", false);
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    reg.WriteInteger("Last", 1);
    reg.CloseKey();
    const std::string text = TTempDir::Read(TRegistry::StoreFileName(HKEY_USERS));
    const bool valueOk = text.find(big + "4\"") != std::string::npos && text.find(big + "3\"") == std::string::npos;
    return std::string(valueOk ? "latest" : "wrong value") + "|" +
           (text.find("Gone") == std::string::npos ? "deleted" : "gone kept") + "|" +
           (text.find("\"Last\"=int:1") != std::string::npos ? "last" : "no last");
  });
  EXPECT_EQ(report, "latest|deleted|last");
}

TEST(Saving, SettingsFilesThatCannotBeReadAreNeverReplaced) {
  TTempDir dir(TTempDir::rEveryone);  // a rename by the child would succeed
  const std::string store =
      dir.Write("HKEY_CURRENT_USER.reg", "; Zelvora settings store, version 1\n[A]\n\"Old\"=int:1\n");
  const std::string ini = dir.Write("options.ini", "[Main]\nOld=1\n");
  // No one but root may read them (the child runs as nobody when we are root).
  ::chmod(store.c_str(), 0);
  ::chmod(ini.c_str(), 0);
  const std::string report = RunInChild([&] {
    if (!DropPrivileges()) return std::string("no privileges dropped");
    ::setenv("ZELVORA_CONFIG_HOME", dir.Path().c_str(), 1);
    ::setenv("TMPDIR", dir.Path().c_str(), 1);
    testing::internal::CaptureStderr();
    std::string out;
    {
      TRegistry reg;
      out += reg.OpenKey("New", true) ? "opened|" : "refused|";
      out += reg.OpenKey("", false) ? "root|" : "no root|";
      try {
        reg.WriteInteger("Value", 2);
        out += "written|";
      } catch (const ERegistryException& e) {
        out += std::string(e.Message()) + "|";
      }
      reg.CloseKey();
      try {
        TRegIniFile options("Software\\ZelvoraTest");
        options.WriteString("Configuration", "Option", "1");
        out += "option written|";
      } catch (const ERegistryException& e) {
        out += std::string(e.Message()) + "|";
      }
    }
    {
      TIniFile file(ini);
      out += std::to_string(file.ReadInteger("Main", "Old", -1)) + "|";
      try {
        file.WriteInteger("Main", "New", 2);
        out += "written|";
      } catch (const EIniFileException& e) {
        out += std::string(e.Message()) + "|";
      }
      TMemIniFile mem(ini);
      mem.WriteInteger("Main", "New", 3);
      try {
        mem.UpdateFile();
        out += "updated|";
      } catch (const EIniFileException& e) {
        out += "update refused|";
      }
    }
    const std::string err = testing::internal::GetCapturedStderr();
    auto count = [&err](const std::string& what) {
      int n = 0;
      for (size_t at = err.find(what); at != std::string::npos; at = err.find(what, at + 1)) ++n;
      return std::to_string(n);
    };
    return out + "stderr:" + count(store + " cannot be read") + "," + count(ini + " cannot be read");
  });
  SCOPED_TRACE(report);
  EXPECT_EQ(
      report.rfind("refused|root|Failed to set data for 'Value': the settings file " + store + " cannot be read", 0),
      0u);
  EXPECT_NE(report.find("|Failed to set data for 'Option': the settings file " + store + " cannot be read"),
            std::string::npos);
  EXPECT_NE(report.find("|-1|Unable to write to " + ini + ": the file exists but could not be read"),
            std::string::npos);
  EXPECT_NE(report.find("|update refused|stderr:1,1"), std::string::npos);  // each problem reported once
  ::chmod(store.c_str(), 0600);
  ::chmod(ini.c_str(), 0600);
  EXPECT_EQ(TTempDir::Read(store), "; Zelvora settings store, version 1\n[A]\n\"Old\"=int:1\n");
  EXPECT_EQ(TTempDir::Read(ini), "[Main]\nOld=1\n");
}

TEST(Saving, DamagedSettingsFilesAreKeptAsBakBeforeTheFirstWrite) {
  TTempDir dir;
  const std::string damagedStore = "; Zelvora settings store, version 1\n[A]\n\"Old\"=int:1\n\"Broken\"=int:\x01\n";
  const std::string damagedIni = std::string("[Main]\nOld=1\n\0\0\0\0junk\n[Next]\nKey=2\n", 35);
  const std::string store = dir.Write("HKEY_USERS.reg", damagedStore);
  const std::string ini = dir.Write("options.ini", damagedIni);
  const std::string report = RunInChild([&] {
    ::setenv("ZELVORA_CONFIG_HOME", dir.Path().c_str(), 1);
    testing::internal::CaptureStderr();
    {
      TRegistry reg;
      reg.SetRootKey(HKEY_USERS);
      reg.OpenKey("A", false);
      reg.WriteInteger("New", 2);
      reg.CloseKey();
      TIniFile file(ini);
      file.WriteInteger("Main", "New", 2);
      file.WriteInteger("Main", "Newer", 3);
    }
    return testing::internal::GetCapturedStderr();
  });
  EXPECT_NE(report.find(store + " was damaged: a copy of it was kept as " + store + ".bak"), std::string::npos)
      << report;
  EXPECT_NE(report.find(ini + " was damaged: a copy of it was kept as " + ini + ".bak"), std::string::npos) << report;
  EXPECT_EQ(TTempDir::Read(store + ".bak"), damagedStore);
  EXPECT_EQ(TTempDir::Read(ini + ".bak"), damagedIni);
  EXPECT_NE(TTempDir::Read(store).find("\"New\"=int:2"), std::string::npos);
  EXPECT_NE(TTempDir::Read(ini).find("Newer=3"), std::string::npos);
}

TEST(Saving, WorkFoldersOfEndedProgramsGoAtStart) {
  const std::string work = zv_sysinfo::WorkFolder();
  const std::string base = ExtractFileDir(ExcludeTrailingPathDelimiter(work)) + "/";
  const std::string dead = std::to_string(EndedProcess());
  TTempDir elsewhere;
  const std::string outside = elsewhere.Write("model.inp", "the user's model");
  ASSERT_TRUE(CreateDir(base + dead + "-abcdef"));
  WriteFileAtomic(base + dead + "-abcdef/model.inp", "left by a crash");
  ASSERT_TRUE(CreateDir(base + "1-abcdef"));     // a running process
  ASSERT_TRUE(CreateDir(base + dead + "-abc"));  // not a name we give
  WriteFileAtomic(base + dead + "-fileab", "a file, not a folder");
  ASSERT_EQ(::symlink(elsewhere.Path().c_str(), (base + dead + "-linkab").c_str()), 0);

  EXPECT_EQ(RemoveStaleWorkFolders(), 1);
  EXPECT_FALSE(DirectoryExists(base + dead + "-abcdef"));
  EXPECT_TRUE(DirectoryExists(base + "1-abcdef"));
  EXPECT_TRUE(DirectoryExists(base + dead + "-abc"));
  EXPECT_TRUE(FileExists(base + dead + "-fileab"));
  EXPECT_EQ(TTempDir::Read(outside), "the user's model");  // a link is never followed
  EXPECT_TRUE(DirectoryExists(work));                      // ours stays
  RemoveDir(base + "1-abcdef");
  RemoveDir(base + dead + "-abc");
  DeleteFile(base + dead + "-fileab");
  DeleteFile(base + dead + "-linkab");
}

namespace {

ino_t Inode(const std::string& fileName) {
  struct stat st {};
  return ::stat(fileName.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

TEST(Saving, ScratchAndFilesMadeByEveryRunAreReplacedOnlyWhenTheirContentChanges) {
  // The work folder's files end with the program, and a file every run
  // makes anew is made again: one that already holds the data is left
  // alone. A user's file is saved in full every time.
  const std::string work = zv_sysinfo::WorkFolder();
  TTempDir user;
  constexpr TSaveDurability regenerable = TSaveDurability::Regenerable, flushed = TSaveDurability::Flushed;
  struct TCase {
    std::string File;
    std::string Second;  // written over "first"
    TSaveDurability Durability;
    bool Replaced;  // a new file (a new inode) after the second write
  } cases[] = {
      {work + "scratch-same.inp", "first", flushed, false},
      {work + "scratch-changed.inp", "second", flushed, true},
      {work + "scratch-longer.inp", "first and more", flushed, true},
      {work + "scratch-shorter.inp", "firs", flushed, true},
      {work + "scratch-empty.inp", "", flushed, true},
      {user.File("model-same.inp"), "first", flushed, true},
      {user.File("model-changed.inp"), "second", flushed, true},
      {user.File("run-same.dst"), "first", regenerable, false},
      {user.File("run-changed.dst"), "frist", regenerable, true},
      {user.File("run-longer.dst"), "first and more", regenerable, true},
      {user.File("run-empty.dst"), "", regenerable, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    WriteFileAtomic(c.File, std::string("first"), c.Durability);
    const ino_t before = Inode(c.File);
    ASSERT_NE(before, 0u);
    WriteFileAtomic(c.File, c.Second, c.Durability);
    EXPECT_EQ(TTempDir::Read(c.File), c.Second);
    EXPECT_EQ(Inode(c.File) != before, c.Replaced);
    EXPECT_TRUE(Leftovers(ExtractFilePath(c.File), ExtractFileName(c.File) + ".tmp").empty());
    DeleteFile(c.File);
  }
}

TEST(Saving, OnlyFilesInsideTheWorkFolderAreScratch) {
  const std::string work = zv_sysinfo::WorkFolder();
  const std::string parent = ExtractFilePath(ExcludeTrailingPathDelimiter(work));
  TTempDir user;
  EXPECT_TRUE(InWorkFolder(work + "manual.inp"));
  EXPECT_TRUE(InWorkFolder(work + "sub/tempedit.inp"));
  EXPECT_FALSE(InWorkFolder(work));  // the folder itself
  EXPECT_FALSE(InWorkFolder(work + "../model.inp"));
  EXPECT_FALSE(InWorkFolder(work + "sub/../../model.inp"));
  EXPECT_FALSE(InWorkFolder(ExcludeTrailingPathDelimiter(work) + "x/model.inp"));  // a sibling named alike
  EXPECT_FALSE(InWorkFolder(parent + "model.inp"));
  EXPECT_FALSE(InWorkFolder(user.File("model.inp")));
  EXPECT_FALSE(InWorkFolder(""));
}

namespace {

// "" when act did what it was asked, else what it said.
std::string SaidBy(const std::function<void()>& act) {
  try {
    act();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

std::string SaidBy(bool done) { return done ? std::string() : FileProblem(); }

}  // namespace

// A path longer than any open takes is refused by every entry that would
// make or write a file there, naming the limit (the file layer could walk
// it name by name, but nothing could read it back); where one exists, made
// by another program, every reader says it is too long, not missing.
TEST(Saving, APathPastTheSystemsLimitIsRefusedAtTheSaveAndReadersSayItIsTooLong) {
  TTempDir dir;
  const std::string there = dir.WriteBeyondPathLimit(".inp", "made by another program\n");
  ASSERT_GT(there.size(), MaxPathLength);
  const std::string source = dir.Write("source.inp", "the user's\n");
  // A name of 250 bytes takes the folder past the limit from wherever the
  // temporary folder lies (one of 200 fell on it from some lengths).
  const std::string folder = ExtractFilePath(there) + std::string(250, 'e');
  const std::string limit = "path is too long: ";
  const std::string named =
      " bytes, more than the " + std::to_string(MaxPathLength) + " a path may have on this system";
  struct TCase {
    const char* What;
    std::function<std::string()> Act;
  } const saves[] = {
      {"WriteFileAtomic over it", [&] { return SaidBy([&] { WriteFileAtomic(there, "new\n"); }); }},
      {"WriteFileAtomic of a new file", [&] { return SaidBy([&] { WriteFileAtomic(there + ".new", "new\n"); }); }},
      {"CheckSaveTarget", [&] { return SaidBy([&] { CheckSaveTarget(there); }); }},
      {"CopyFile", [&] { return SaidBy(CopyFile(source, there, false)); }},
      {"AppendFile", [&] { return SaidBy([&] { AppendFile(there, "more\n"); }); }},
      {"OpenFileForWriting",
       [&] {
         const int fd = OpenFileForWriting(there, O_WRONLY | O_TRUNC, 0);
         if (fd >= 0) ::close(fd);
         return SaidBy(fd >= 0);
       }},
      {"RenameFile", [&] { return SaidBy(RenameFile(source, there + ".new")); }},
      {"MoveFileOver", [&] { return SaidBy(MoveFileOver(source, there, TMoveOver::Replace, -1)); }},
      {"CreateDir", [&] { return SaidBy(CreateDir(folder)); }},
      {"ForceDirectories", [&] { return SaidBy(ForceDirectories(folder)); }},
      {"TFileStream", [&] { return SaidBy([&] { TFileStream(there, fmCreate); }); }},
      {"TTextFile",
       [&] {
         return SaidBy([&] {
           TTextFile f;
           f.AssignFile(there);
           f.Rewrite();
         });
       }},
      {"TDatabase", [&] { return SaidBy([&] { TDatabase(there + ".db", true); }); }},
  };
  for (const TCase& c : saves) {
    SCOPED_TRACE(c.What);
    const std::string said = c.Act();
    EXPECT_NE(said.find(limit), std::string::npos) << said.substr(said.size() > 300 ? said.size() - 300 : 0);
    EXPECT_NE(said.find(named), std::string::npos) << said.substr(said.size() > 300 ? said.size() - 300 : 0);
  }
  EXPECT_EQ(FileSize(there), 24);
  EXPECT_EQ(TTempDir::Read(source), "the user's\n");
  EXPECT_FALSE(DirectoryExists(folder));

  const TCase reads[] = {
      {"FileExists", [&] { return std::string(FileExists(there) ? "" : "missing"); }},
      {"ReadFileText", [&] { return SaidBy([&] { ReadFileText(there); }); }},
      {"TTextFile",
       [&] {
         return SaidBy([&] {
           TTextFile f;
           f.AssignFile(there);
           f.Reset();
         });
       }},
      {"TFileStream", [&] { return SaidBy([&] { TFileStream(there, fmOpenRead); }); }},
  };
  for (const TCase& c : reads) {
    SCOPED_TRACE(c.What);
    const std::string said = c.Act();
    if (c.What == std::string("FileExists")) {
      EXPECT_EQ(said, "");
      continue;
    }
    EXPECT_NE(said.find("too long"), std::string::npos) << said.substr(said.size() > 300 ? said.size() - 300 : 0);
    EXPECT_EQ(said.find("not found"), std::string::npos);
    EXPECT_EQ(said.find("does not exist"), std::string::npos);
  }
  EXPECT_TRUE(DeleteFile(there));
}

namespace {

// An access control list as the system keeps it in system.posix_acl_*:
// (tag, permissions, id) entries in order of tag and id.
std::string AclBytes(const std::vector<std::array<uint32_t, 3>>& entries) {
  std::string bytes;
  const auto put = [&](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);  // the format's version
  for (const auto& [tag, permissions, id] : entries) {
    put(tag, 2);
    put(permissions, 2);
    put(id, 4);
  }
  return bytes;
}

// A file's extended attribute; "(none)" when it has none of that name.
std::string Attribute(const std::string& file, const char* name) {
  std::string value(4096, '\0');
  const ssize_t n = ::getxattr(file.c_str(), name, value.data(), value.size());
  return n < 0 ? std::string("(none)") : value.substr(0, static_cast<size_t>(n));
}

}  // namespace

// A save keeps the file's extended attributes and its access control list
// (a colleague's right to write a shared model), and gives a file that had
// none no entries of the folder's default list: the file replaced grants
// what the old one granted.
TEST(Saving, ASaveKeepsTheFilesAccessControlListAndExtendedAttributes) {
  constexpr uint32_t owner = 0x01, user = 0x02, group = 0x04, mask = 0x10, other = 0x20, none = 0xFFFFFFFF;
  TTempDir dir;
  const std::string shared = dir.Write("shared.inp", "old\n");
  const std::string plain = dir.Write("plain.inp", "old\n");
  ::chmod(plain.c_str(), 0640);
  const std::string acl =
      AclBytes({{owner, 6, none}, {user, 6, 65534}, {group, 4, none}, {mask, 6, none}, {other, 4, none}});
  if (::setxattr(shared.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "the file system of " << dir.Path() << " keeps no access control lists: " << std::strerror(errno);
  ASSERT_EQ(::setxattr(shared.c_str(), "user.origin", "a colleague", 11, 0), 0) << std::strerror(errno);
  // New files in the folder give another user the right to write.
  const std::string defaults =
      AclBytes({{owner, 7, none}, {user, 7, 65533}, {group, 5, none}, {mask, 7, none}, {other, 5, none}});
  ASSERT_EQ(::setxattr(dir.Path().c_str(), "system.posix_acl_default", defaults.data(), defaults.size(), 0), 0);
  for (const std::string& file : {shared, plain}) {
    SCOPED_TRACE(file);
    struct stat before, after;
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const std::string list = Attribute(file, "system.posix_acl_access"), origin = Attribute(file, "user.origin");
    WriteFileAtomic(file, "new\n");
    EXPECT_EQ(TTempDir::Read(file), "new\n");
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not written in place
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(Attribute(file, "system.posix_acl_access"), list);
    EXPECT_EQ(Attribute(file, "user.origin"), origin);
  }
  EXPECT_EQ(Attribute(plain, "system.posix_acl_access"), "(none)");
}

namespace {

// In a child: from now on the system answers "not permitted" to every
// removal of an extended attribute, as some file systems do (even of one
// that is not there). False when the filter could not be set.
bool RefuseAttributeRemovals() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<uint32_t>(offsetof(seccomp_data, nr))),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fremovexattr, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_removexattr, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

// A file system that refuses to remove an access control list refuses a
// save only where there is one to remove: where the folder's default list
// gave the new file entries the old one had not. A file without a list in
// a folder without defaults is saved there as anywhere.
TEST(Saving, ASaveIsRefusedOnlyWhereAnAccessControlListCannotBeKept) {
  constexpr uint32_t owner = 0x01, user = 0x02, group = 0x04, mask = 0x10, other = 0x20, none = 0xFFFFFFFF;
  const struct {
    const char* What;
    bool Defaults;  // the folder gives new files a list
    bool Refuses;   // the system refuses to remove a list
    bool Saved;
  } cases[] = {
      {"no default list", false, false, true},
      {"no default list, removals refused", false, true, true},
      {"a default list", true, false, true},
      {"a default list, removals refused", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir dir;
    const std::string file = dir.Write("x.inp", "old\n");
    if (c.Defaults) {
      const std::string defaults =
          AclBytes({{owner, 7, none}, {user, 7, 65533}, {group, 5, none}, {mask, 7, none}, {other, 5, none}});
      if (::setxattr(dir.Path().c_str(), "system.posix_acl_default", defaults.data(), defaults.size(), 0) != 0)
        GTEST_SKIP() << "the file system of " << dir.Path() << " keeps no access control lists";
    }
    const std::string said = RunInChild([&] {
      if (c.Refuses && !RefuseAttributeRemovals()) return std::string("no filter");
      try {
        WriteFileAtomic(file, "new\n");
        return std::string("saved");
      } catch (const EInOutError& e) {
        return e.Message();
      }
    });
    if (c.Saved) {
      EXPECT_EQ(said, "saved");
      EXPECT_EQ(TTempDir::Read(file), "new\n");
      EXPECT_EQ(Attribute(file, "system.posix_acl_access"), "(none)");
    } else {
      EXPECT_EQ(said, "Cannot save " + file + ": its access control list cannot be kept on the new file - " +
                          std::strerror(EPERM) + "; the file was not changed.");
      EXPECT_EQ(TTempDir::Read(file), "old\n");
    }
  }
}
