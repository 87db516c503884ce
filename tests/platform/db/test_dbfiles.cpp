// The files of a database's set (the database, its journal, its write-ahead
// log and the log's shared memory) as another user, or a mishap, may leave
// them in a shared sticky folder: each is refused saying what it is, or used
// as SQLite uses it; nothing hangs, nothing is written onto what is not the
// user's own regular file, and no row of the user's database changes by what
// another user put there.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <linux/loop.h>
#include <map>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "support/childprocess.h"
#include "support/tempdir.h"

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kRows = 200;

std::vector<std::string> RowsOf(TDatabase& db) {
  std::vector<std::string> columns, values;
  std::vector<std::vector<TDbValue>> rows;
  db.Select("select v from t order by rowid", {}, columns, rows);
  for (const auto& row : rows) values.push_back(row.at(0).AsString());
  return values;
}

// kRows rows "<text> <n>".
std::vector<std::string> Texts(const std::string& text) {
  std::vector<std::string> rows;
  for (int i = 0; i < kRows; ++i) rows.push_back(text + " " + std::to_string(i));
  return rows;
}

// A database of those rows in the journal mode given, each row padded so
// that the table spans many pages. Made once for each and copied.
void MakeDatabase(const std::string& file, const std::string& text, const std::string& mode) {
  static std::map<std::string, std::string> made;
  std::string& bytes = made[text + "\n" + mode];
  if (bytes.empty()) {
    const TTempDir dir;
    {
      TDatabase db(dir.File("x.db"), true);
      db.Execute("create table t (v, pad)");
      db.StartTransaction();
      for (const std::string& row : Texts(text)) db.Execute("insert into t values (:v, zeroblob(400))", {{"v", row}});
      db.Commit();
      db.Execute("pragma journal_mode = " + mode);
    }
    bytes = TTempDir::Read(dir.File("x.db"));
  }
  WriteFileAtomic(file, bytes);
}

// What a writer of a copy of file (its rows made text first) leaves when it
// dies inside its next transaction: the journal, which played back into
// file turns its rows into the copy's; or, in a write-ahead log, the log of
// that change, which a checkpoint writes into file.
std::string JournalOfACopy(const std::string& file, const TTempDir& scratch, const std::string& text) {
  const std::string copy = scratch.Write("copy.db", TTempDir::Read(file));
  TDatabase db(copy, false);
  db.Execute("update t set v = :v || ' ' || (rowid - 1)", {{"v", text}});
  db.Execute("pragma synchronous = off");  // the journal whole at once
  db.StartTransaction();
  db.Execute("update t set v = 'half-written'");
  const std::string journal = TTempDir::Read(copy + "-journal");
  db.Rollback();
  return journal;
}

std::string LogOfACopy(const std::string& file, const TTempDir& scratch, const std::string& text) {
  const std::string copy = scratch.Write("copy.db", TTempDir::Read(file));
  TDatabase db(copy, false);
  db.Execute("pragma wal_autocheckpoint = 0");
  db.Execute("update t set v = :v || ' ' || (rowid - 1)", {{"v", text}});
  return TTempDir::Read(copy + "-wal");
}

// A block device of the test's own: a loop device over a file of its, so
// that whatever is written onto the device shows in the file. Root only.
class TLoopDevice {
public:
  TLoopDevice(const TTempDir& dir, const std::string& backing) {
    const std::string control = dir.File("loop-control");
    if (::mknod(control.c_str(), S_IFCHR | 0600, ::makedev(10, 237)) != 0) {
      Why = "no device can be made here";
      return;
    }
    const int ctl = ::open(control.c_str(), O_RDWR | O_CLOEXEC);
    const int file = ::open(backing.c_str(), O_RDWR | O_CLOEXEC);
    for (int attempt = 0; ctl >= 0 && file >= 0 && attempt < 20 && FDevice < 0; ++attempt) {
      const int n = ::ioctl(ctl, LOOP_CTL_GET_FREE);
      if (n < 0) break;
      const std::string node = dir.File("loop" + std::to_string(n));
      ::unlink(node.c_str());
      if (::mknod(node.c_str(), S_IFBLK | 0600, ::makedev(7, static_cast<unsigned>(n))) != 0) break;
      const int device = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
      ::unlink(node.c_str());
      if (device < 0) break;
      // Another may take the same free device first: then the next one.
      if (::ioctl(device, LOOP_SET_FD, file) == 0) {
        FDevice = device;
        FNumber = static_cast<unsigned>(n);
      } else {
        ::close(device);
      }
    }
    if (ctl >= 0) ::close(ctl);
    if (file >= 0) ::close(file);
    ::unlink(control.c_str());
    if (FDevice < 0) Why = "no loop device could be set up here";
  }
  ~TLoopDevice() {
    if (FDevice < 0) return;
    ::ioctl(FDevice, LOOP_CLR_FD, 0);
    ::close(FDevice);
  }
  TLoopDevice(const TLoopDevice&) = delete;
  TLoopDevice& operator=(const TLoopDevice&) = delete;
  bool MakeNode(const std::string& at) const {
    return FDevice >= 0 && ::mknod(at.c_str(), S_IFBLK | 0600, ::makedev(7, FNumber)) == 0;
  }
  std::string Why;

private:
  int FDevice = -1;
  unsigned FNumber = 0;
};

// One try: what reading or writing the database answered ("rows: ...",
// "written", or "refused: <message>"), in a child that a hang cannot hold
// for more than a few seconds ("" then).
std::string Try(const std::function<std::string()>& act) {
  return RunInChild([&] {
    ::alarm(20);
    try {
      return act();
    } catch (const Exception& e) {
      return "refused: " + e.Message();
    }
  });
}

std::string Read(const std::string& file) {
  TDatabase db(file, false);
  const std::vector<std::string> rows = RowsOf(db);
  return "rows: " + (rows.empty() ? std::string() : rows.front()) + " .. " + std::to_string(rows.size());
}

std::string Write(const std::string& file) {
  TDatabase db(file, true);
  db.Execute("create table if not exists t (v)");
  db.Execute("insert into t (v) values ('new')");
  return "written";
}

enum TRole { rDatabase, rJournal, rLog, rShared };

struct TRoleRow {
  TRole Role;
  const char* Suffix;
  const char* Mode;  // the database's journal mode
};
constexpr TRoleRow kRoles[] = {
    {rDatabase, "", "delete"}, {rJournal, "-journal", "delete"}, {rLog, "-wal", "wal"}, {rShared, "-shm", "wal"}};

// Leaves what a writer of the database leaves when it is killed: in
// rollback mode inside a transaction whose changes went into the database
// already (the journal holds the rows before it), in write-ahead mode after
// its commit (the log holds the rows it committed).
void KillAWriter(const std::string& file, bool wal) {
  const std::string before = TTempDir::Read(file);
  const pid_t writer = StartChild([&] {
    TDatabase db(file, false);
    // A small cache: the changes go into the database before the commit.
    db.Execute("pragma cache_size = 1");
    if (wal) db.Execute("pragma wal_autocheckpoint = 0");
    db.StartTransaction();
    db.Execute("update t set v = 'committed ' || (rowid - 1)");
    if (wal) db.Commit();
    ::raise(SIGKILL);
  });
  ASSERT_EQ(WaitChild(writer), 128 + SIGKILL);
  ASSERT_TRUE(FileExists(file + (wal ? "-wal" : "-journal")));
  if (!wal) {
    ASSERT_TRUE(TTempDir::Read(file) != before) << "the writer wrote nothing into the database";
  }
}

// Every file of the set (database, journal, write-ahead log, shared memory),
// read and written, as another user may leave it in a shared folder: a
// named pipe, a folder, a file of theirs (a database of their own, the
// journal of a copy of the user's database with their text, its write-ahead
// log, shared memory of their making) or a link of theirs to a file of the
// user's elsewhere; a device of each kind (the user's own node: no other
// may make one, and the system opens no other's there for writing); and as
// a writer killed left it,
// of the user's own or of the database's owner. Another user's is refused,
// naming the file and saying what it is, but for a database of another
// user's the user opens by its name, which is used; what a killed writer of
// the user's or the owner's left is played back as SQLite does.
TEST(DatabaseFiles, EveryFileOfTheSetIsUsedAsSQLiteDoesOrRefusedSayingWhatItIs) {
  const bool root = ::geteuid() == 0;
  enum TKindId { kPipe, kCharDevice, kBlockDevice, kFolder, kTheirs, kTheirLink, kKilledOwn, kKilledOwners };
  struct TKind {
    TKindId Id;
    const char* What;
    bool RootOnly;
    bool Theirs;       // another user's (made so where root can)
    const char* Said;  // the refusal's words, or empty: used
  } const kinds[] = {
      {kPipe, "a named pipe", false, true, "it is a named pipe"},
      {kCharDevice, "a character device", true, false, "it is a device"},
      {kBlockDevice, "a block device", true, false, "it is a device"},
      {kFolder, "a folder", false, true, "it is a folder"},
      {kTheirs, "another user's file", true, true, "it belongs to nobody (uid 65534), in the shared folder "},
      {kTheirLink, "another user's link", true, true, "it is a symbolic link, which is not followed there"},
      {kKilledOwn, "what a killed writer of the user's left", false, false, ""},
      {kKilledOwners, "what a killed writer of the database's owner, another user, left", true, false, ""},
  };
  std::vector<std::string> skipped;
  for (const TKind& kind : kinds)
    for (const TRoleRow& role : kRoles)
      for (const bool writes : {false, true}) {
        // A killed writer leaves a journal, or a log with its shared memory.
        const bool killed = kind.Id == kKilledOwn || kind.Id == kKilledOwners;
        if (killed && (role.Role == rDatabase || role.Role == rShared)) continue;
        const std::string what = std::string(kind.What) + " at \"" + (*role.Suffix ? role.Suffix : "the database") +
                                 "\", " + (writes ? "written" : "read");
        SCOPED_TRACE(what);
        if (kind.RootOnly && !root) {
          skipped.push_back(what);
          continue;
        }
        TTempDir dir, scratch;
        const std::string shared = dir.File("shared");
        ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        const std::string file = shared + "/x.db", at = file + role.Suffix;
        // The user's database, and elsewhere another of theirs a link may lead to.
        if (role.Role != rDatabase) MakeDatabase(file, "the user's text", role.Mode);
        MakeDatabase(dir.File("elsewhere.db"), "the user's other text", role.Mode);
        const std::string before = TTempDir::Read(file), elsewhere = TTempDir::Read(dir.File("elsewhere.db"));
        const std::string backing = dir.File("backing");  // the block device's
        std::optional<TLoopDevice> loop;
        std::string planted;  // the bytes of another user's file
        switch (kind.Id) {
          case kPipe: ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); break;
          case kCharDevice: ASSERT_EQ(::mknod(at.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0); break;  // /dev/null's
          case kBlockDevice:
            dir.Write("backing", std::string(1 << 20, '\0'));
            loop.emplace(dir, backing);
            if (!loop->Why.empty()) {
              skipped.push_back(what + " (" + loop->Why + ")");
              continue;
            }
            ASSERT_TRUE(loop->MakeNode(at));
            break;
          case kFolder: ASSERT_EQ(::mkdir(at.c_str(), 0777), 0); break;
          case kTheirLink: ASSERT_EQ(::symlink(dir.File("elsewhere.db").c_str(), at.c_str()), 0); break;
          case kTheirs:
            if (role.Role == rDatabase) {
              MakeDatabase(scratch.File("theirs.db"), "the other user's text", role.Mode);
              planted = TTempDir::Read(scratch.File("theirs.db"));
            } else if (role.Role == rJournal) {
              planted = JournalOfACopy(file, scratch, "the other user's text");
            } else if (role.Role == rLog) {
              planted = LogOfACopy(file, scratch, "the other user's text");
            } else {
              planted = std::string(32768, 'S');
            }
            ASSERT_FALSE(planted.empty());
            dir.Write("shared/x.db" + std::string(role.Suffix), planted);
            ASSERT_EQ(::chmod(at.c_str(), 0666), 0);
            break;
          case kKilledOwn:
          case kKilledOwners: KillAWriter(file, role.Role == rLog); break;
        }
        if (kind.Id == kKilledOwners) {
          for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            if (FileExists(file + suffix)) {
              ASSERT_EQ(::chown((file + suffix).c_str(), kNobody, kNobody), 0);
            }
        } else if (kind.Theirs && root) {
          ASSERT_EQ(::lchown(at.c_str(), kNobody, kNobody), 0);
        }

        const std::string said = Try([&] { return writes ? Write(file) : Read(file); });
        ASSERT_FALSE(said.empty()) << "it hung";
        const bool theirs = kind.Id == kTheirs && role.Role == rDatabase;
        if (killed) {
          // A journal rolled back, a log's commit kept.
          const std::string rows = role.Role == rLog ? "committed" : "the user's text";
          EXPECT_EQ(said, writes ? "written" : "rows: " + rows + " 0 .. 200");
          TDatabase db(file, false);
          std::vector<std::string> expected = Texts(rows);
          if (writes) expected.push_back("new");
          EXPECT_EQ(RowsOf(db), expected);
          EXPECT_FALSE(FileExists(file + "-journal"));
          continue;
        }
        if (theirs) {
          EXPECT_EQ(said, writes ? "written" : "rows: the other user's text 0 .. 200");
        } else {
          EXPECT_EQ(said.rfind("refused: ", 0), 0u) << said;
          if (role.Role == rDatabase) {
            // The walk refuses another user's link at the database's own name in its words.
            const std::string why = kind.Id == kTheirLink
                                        ? "it is a symbolic link that nobody (uid 65534) put in the shared folder"
                                        : kind.Said;
            EXPECT_NE(said.find("The database file " + at + " cannot be opened: " + why), std::string::npos) << said;
          } else {
            EXPECT_NE(said.find(at + ": " + kind.Said), std::string::npos) << said;
          }
        }
        // Nothing written onto what is not the user's own regular file, and
        // the user's database as it was.
        if (loop) {
          EXPECT_TRUE(TTempDir::Read(backing) == std::string(1 << 20, '\0')) << "written onto the device";
        }
        EXPECT_TRUE(TTempDir::Read(dir.File("elsewhere.db")) == elsewhere) << "the file a link leads to was changed";
        if (!planted.empty() && !theirs) {
          EXPECT_TRUE(TTempDir::Read(at) == planted) << "the planted file was changed";
        }
        if (role.Role != rDatabase) {
          EXPECT_TRUE(TTempDir::Read(file) == before) << "the user's database was changed";
          // Without what was planted it reads as the user left it.
          struct stat st;
          if (::lstat(at.c_str(), &st) == 0) {
            ASSERT_TRUE(RemoveFolderTree(at)) << FileProblem();
          }
          TDatabase db(file, false);
          EXPECT_EQ(RowsOf(db), Texts("the user's text"));
        }
      }
  if (!skipped.empty()) {
    std::string list;
    for (const std::string& s : skipped) list += "\n  " + s;
    GTEST_SKIP() << skipped.size() << " cases need root (another user's files, devices) or a loop device:" << list;
  }
}

}  // namespace
