// The files of a database's set (the database, its journal, its write-ahead
// log and the log's shared memory) as another user, or a mishap, may leave
// them in a shared sticky folder: each is refused saying what it is, or used
// as SQLite uses it; nothing hangs, nothing is written onto what is not the
// user's own regular file, and no row of the user's database changes by what
// another user put there.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <linux/loop.h>
#include <map>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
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
std::string Caught(const std::function<std::string()>& act) {
  try {
    return act();
  } catch (const Exception& e) {
    return "refused: " + e.Message();
  }
}

std::string Try(const std::function<std::string()>& act) {
  return RunInChild([&] {
    ::alarm(20);
    return Caught(act);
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

// A second name (a hard link) of a file of the user's elsewhere at each
// name of the database's set, read and written: an empty file, one whose
// first byte is zero (no journal to play back, but one SQLite would write
// over) and another database of the user's. Nothing is ever written into
// that file: the database itself is read as the file named, and a write
// says why it is not made; a journal, a log or shared memory there is no
// file of the set and is refused saying so. The user's database is left as
// it was.
TEST(DatabaseFiles, NoFileOfTheSetIsWrittenThroughAnotherNameOfIt) {
  const std::string other = "it has another name too (a hard link)";
  const std::string readOnly = " was opened for reading only, for " + other;
  enum TTarget { tEmpty, tZero, tDatabase };
  struct TRow {
    TRole Role;
    const char* Mode;
    TTarget Target;
    bool Readable;  // reading goes on: the file named, or no journal to play back
  } const rows[] = {
      {rDatabase, "delete", tDatabase, true}, {rDatabase, "wal", tDatabase, true},
      {rJournal, "delete", tEmpty, true},     {rJournal, "delete", tZero, true},
      {rJournal, "delete", tDatabase, false}, {rLog, "wal", tEmpty, false},
      {rLog, "wal", tDatabase, false},        {rShared, "wal", tEmpty, false},
      {rShared, "wal", tDatabase, false},
  };
  for (const TRow& row : rows)
    for (const bool writes : {false, true}) {
      const TRoleRow& role = kRoles[row.Role];
      SCOPED_TRACE(std::string("at \"") + (*role.Suffix ? role.Suffix : "the database") + "\", " + row.Mode + ", " +
                   (row.Target == tEmpty  ? "an empty file"
                    : row.Target == tZero ? "a zero first"
                                          : "a database") +
                   (writes ? ", written" : ", read"));
      TTempDir dir;
      const std::string file = dir.File("x.db"), at = file + role.Suffix, target = dir.File("elsewhere");
      if (row.Role != rDatabase) MakeDatabase(file, "the user's text", row.Mode);
      if (row.Target == tDatabase) MakeDatabase(target, "the user's other text", row.Mode);
      else
        dir.Write("elsewhere", row.Target == tEmpty ? std::string() : std::string(1, '\0') + "the user's other bytes");
      ASSERT_EQ(::link(target.c_str(), at.c_str()), 0);
      const std::string before = TTempDir::Read(file), elsewhere = TTempDir::Read(target);
      const std::string said = Try([&] { return writes ? Write(file) : Read(file); });
      ASSERT_FALSE(said.empty()) << "it hung";
      if (row.Role == rDatabase) {
        EXPECT_EQ(said, writes ? "refused: The database file " + file +
                                     " cannot be written (running \"insert into t (v) values ('new')\"): " + file +
                                     readOnly + "."
                               : "rows: the user's other text 0 .. 200");
      } else if (row.Readable && !writes) {
        EXPECT_EQ(said, "rows: the user's text 0 .. 200");
      } else {
        EXPECT_EQ(said.rfind("refused: The database file " + file + " cannot be ", 0), 0u) << said;
        EXPECT_NE(said.find(": Cannot open " + at + ": " + other + "."), std::string::npos) << said;
      }
      EXPECT_TRUE(TTempDir::Read(target) == elsewhere) << "the file of the other name was written";
      if (row.Role == rDatabase) continue;
      EXPECT_TRUE(TTempDir::Read(file) == before) << "the user's database was changed";
      // Without the other name there, it is read and written as the user left it.
      EXPECT_TRUE(!FileExists(at) || DeleteFile(at)) << FileProblem();
      EXPECT_EQ(Try([&] { return Write(file); }), "written");
      TDatabase db(file, false);
      std::vector<std::string> expected = Texts("the user's text");
      expected.push_back("new");
      EXPECT_EQ(RowsOf(db), expected);
    }
}

// Sets or clears the immutable mark of a file; false when the file system
// or the user may not (root alone may, where the file system has the mark).
bool MarkImmutable(const std::string& file, bool on) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  int flags = 0;
  bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  if (fd >= 0) ::close(fd);
  return done;
}

// In a child: the folder read-only to every writer, as a read-only mount
// of it in a namespace of the child's own; false where the child may not.
bool MountReadOnly(const std::string& folder) {
  return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// In a child: the folder on a small file system of its own, holding the
// database as x.db, with all but `left` bytes of it taken; false where the
// child may not mount one.
bool FillDisk(const std::string& folder, const std::string& database, off_t left) {
  if (LimitDiskSpace(folder, 1 << 20) != "tmpfs") return false;
  WriteFileAtomic(folder + "/x.db", database);
  const std::string filler = folder + "/filler";
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const std::string block(4096, 'f');
  off_t size = 0;
  while (fd >= 0 && ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) size += 4096;
  const bool done = fd >= 0 && ::ftruncate(fd, std::max<off_t>(size - left, 0)) == 0;
  if (fd >= 0) ::close(fd);
  return done;
}

// What reading and then writing the database answer, one after the other.
std::string ReadThenWrite(const std::string& file) {
  const std::string read = Caught([&] { return Read(file); });
  return read + "; " + Caught([&] { return Write(file); });
}

// What a writer of rows that fill a disk says: one transaction, rolled back whole.
std::string FillRows(const std::string& file) {
  TDatabase db(file, false);
  db.StartTransaction();
  for (int i = 0; i < 400; ++i) db.Execute("insert into t (v, pad) values ('more', zeroblob(4000))");
  db.Commit();
  return "written";
}

// Each way a database cannot be read or written says what is true, and
// loses nothing: replaced by another program's save while it is open, or
// deleted, in either journal mode (a write to a log beside a replaced one
// went on unrefused, and a later reader played it into the new file); a
// disk full whichever file of the set meets it (a log's shared memory made
// on a nearly full disk said "disk I/O error"); a file marked immutable
// (it could not even be read), one the user may only read, on a read-only
// file system, and a folder that takes no new file (its journal or log
// cannot be made). Each runs in a child, as a user where a mode must hold.
TEST(DatabaseFiles, EachRefusalSaysWhatIsTrueAndLosesNothing) {
  const std::string full = "cannot grow: the disk is full (running \"";
  const std::string written = " cannot be written (running \"insert into t (v) values ('new')\"): ";
  const std::string lost = " cannot be written (running \"update t set v = 'lost'\"): Cannot write {f}/x.db: ";
  const std::string readOnly = written + "{f}/x.db was opened for reading only, for ";
  const std::string rows = "rows: the user's text 0 .. 200";
  const std::string unarranged = "cannot be arranged here";
  struct TCase {
    const char* What;
    std::vector<const char*> Modes;  // the database's journal modes it is tried in
    bool Root;                       // a mount or a mark of its own
    // In a child: arranges what the case is about around file (the user's
    // database, in dir's folder "f"), acts and says what came of it.
    std::function<std::string(const std::string& file, const TTempDir& dir)> Act;
    std::vector<std::string> Said;  // in order; "{f}" stands for the folder
    const char* After;              // the rows then read at the name; "" when none is there
  };
  const auto replaced = [](const std::string& file, const TTempDir& dir, bool deleted) {
    TDatabase db(file, false);
    RowsOf(db);
    if (deleted) ::unlink(file.c_str());
    else ::rename(dir.File("another.db").c_str(), file.c_str());
    return Caught([&] { return db.Execute("update t set v = 'lost'"), std::string("written"); });
  };
  const auto filled = [&](const TTempDir& dir, off_t left, const std::function<std::string()>& act) {
    return FillDisk(dir.File("f"), TTempDir::Read(dir.File("x.db")), left) ? Caught(act) : unarranged;
  };
  // As a user (root drops to nobody), whom modes hold.
  const auto asUser = [](const std::function<std::string()>& act) {
    return DropPrivileges() ? Caught(act) : std::string("no other user");
  };
  const auto inReadOnlyFolder = [&](const TTempDir& dir, const std::function<std::string()>& act) {
    ::chmod(dir.File("f").c_str(), 0555);
    return asUser(act);
  };
  const TCase cases[] = {
      {"replaced while open",
       {"delete", "wal"},
       false,
       [&](auto& f, auto& d) { return replaced(f, d, false); },
       {lost + "another file was put in its place since it was opened."},
       "the other program's text"},
      {"deleted while open",
       {"delete", "wal"},
       false,
       [&](auto& f, auto& d) { return replaced(f, d, true); },
       {lost + "it was deleted since it was opened."},
       ""},
      {"a disk full before the log's shared memory is made",
       {"wal"},
       true,
       [&](auto& f, auto& d) { return filled(d, 8192, [&] { return Read(f); }); },
       {full + "select count(*) from sqlite_master\"): Cannot write {f}/x.db-shm: " + std::strerror(ENOSPC) + "."},
       "the user's text"},
      {"a disk full as the journal or the log grows",
       {"delete", "wal"},
       true,
       [&](auto& f, auto& d) { return filled(d, 65536, [&] { return FillRows(f); }); },
       {full},
       "the user's text"},
      {"marked immutable, read",
       {"delete", "wal"},
       true,
       [](auto& f, auto&) { return Caught([&] { return Read(f); }); },
       {rows},
       "the user's text"},
      {"marked immutable, written",
       {"delete"},
       true,
       [](auto& f, auto&) { return Caught([&] { return Write(f); }); },
       {readOnly + "it is marked immutable."},
       "the user's text"},
      {"on a read-only file system",
       {"delete"},
       true,
       [&](auto& f, auto& d) { return MountReadOnly(d.File("f")) ? ReadThenWrite(f) : unarranged; },
       {rows + "; ", readOnly + "the file system it lies on is read-only."},
       "the user's text"},
      {"the user may only read it",
       {"delete"},
       false,
       [&](auto& f, auto&) {
         ::chmod(f.c_str(), 0444);
         return asUser([&] { return ReadThenWrite(f); });
       },
       {rows + "; ", readOnly + "the file is read-only."},
       "the user's text"},
      {"in a read-only folder, written",
       {"delete"},
       false,
       [&](auto& f, auto& d) { return inReadOnlyFolder(d, [&] { return ReadThenWrite(f); }); },
       {rows + "; ", written + "Cannot open {f}/x.db-journal: the folder {f} is read-only."},
       "the user's text"},
      {"in a read-only folder, read",
       {"wal"},
       false,
       [&](auto& f, auto& d) { return inReadOnlyFolder(d, [&] { return Read(f); }); },
       {" cannot be opened (running \"select count(*) from sqlite_master\"): Cannot open {f}/x.db-wal: the folder "
        "{f} is read-only."},
       "the user's text"},
      {"made in a read-only folder",
       {"delete"},
       false,
       [&](auto&, auto& d) { return inReadOnlyFolder(d, [&] { return Write(d.File("f/new.db")); }); },
       {"The database file {f}/new.db cannot be opened (opening it): Cannot open {f}/new.db: the folder {f} is "
        "read-only."},
       "the user's text"},
  };
  const bool root = ::geteuid() == 0;
  std::vector<std::string> skipped;
  for (const TCase& c : cases)
    for (const char* mode : c.Modes) {
      const std::string what = std::string(c.What) + ", " + mode;
      SCOPED_TRACE(what);
      if (c.Root && !root) {
        skipped.push_back(what + " (needs root: a mount or a mark of its own)");
        continue;
      }
      TTempDir dir(TTempDir::rEveryone);
      const std::string folder = dir.File("f"), file = folder + "/x.db";
      ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
      ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
      MakeDatabase(file, "the user's text", mode);
      MakeDatabase(dir.File("another.db"), "the other program's text", mode);
      ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
      // Kept in the test's folder: the disk-full cases mount another file system over the folder.
      dir.Write("x.db", TTempDir::Read(file));
      const bool immutable = std::string(c.What).rfind("marked immutable", 0) == 0;
      if (immutable && !MarkImmutable(file, true)) {
        skipped.push_back(what + " (the temporary folder's file system takes no immutable mark)");
        continue;
      }
      const std::string said = Try([&] { return c.Act(file, dir); });
      if (immutable) {
        EXPECT_TRUE(MarkImmutable(file, false));
      }
      ::chmod(folder.c_str(), 0777);
      if (said == unarranged) {
        skipped.push_back(what + " (no file system of its own could be mounted)");
        continue;
      }
      ASSERT_FALSE(said.empty()) << "it hung";
      std::size_t from = 0;
      for (std::string part : c.Said) {
        for (std::size_t at; (at = part.find("{f}")) != std::string::npos;) part.replace(at, 3, folder);
        const std::size_t found = said.find(part, from);
        EXPECT_NE(found, std::string::npos) << "\"" << part << "\" not in \"" << said << "\"";
        if (found != std::string::npos) from = found + part.size();
      }
      if (*c.After) {
        EXPECT_EQ(Try([&] { return Read(file); }), std::string("rows: ") + c.After + " 0 .. 200");
      } else {
        EXPECT_FALSE(FileExists(file));
      }
    }
  if (!skipped.empty()) {
    std::string list;
    for (const std::string& s : skipped) list += "\n  " + s;
    GTEST_SKIP() << skipped.size() << " cases could not be arranged here:" << list;
  }
}

}  // namespace
