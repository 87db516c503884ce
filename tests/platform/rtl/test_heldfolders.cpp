// The file layer reaches every file through folders it holds: a link another
// user planted on the way is refused by every entry that writes, creates,
// removes, renames or locks, and a folder swapped for a link in the middle of
// a write never carries it out of the folder the walk reached.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <set>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/textfile.h"
#include "support/childprocess.h"
#include "support/tempdir.h"

namespace {

constexpr uid_t kNobody = 65534;

// Everything under a folder: name -> kind, mode, size, modification time and
// bytes; links by where they lead. Two equal pictures: nothing was touched.
std::map<std::string, std::string> Picture(const std::string& folder) {
  std::map<std::string, std::string> seen;
  std::function<void(const std::string&)> walk = [&](const std::string& rel) {
    const std::string path = folder + rel;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return;
    std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                       std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    if (S_ISREG(st.st_mode)) what += " " + TTempDir::Read(path);
    if (S_ISLNK(st.st_mode)) {
      char to[4096];
      const ssize_t n = ::readlink(path.c_str(), to, sizeof to);
      what += " -> " + std::string(to, n > 0 ? static_cast<size_t>(n) : 0);
    }
    seen[rel.empty() ? "." : rel] = what;
    if (!S_ISDIR(st.st_mode)) return;
    std::vector<std::string> names;
    if (DIR* d = ::opendir(path.c_str())) {
      while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
      }
      ::closedir(d);
    }
    for (const std::string& n : names) walk(rel + "/" + n);
  };
  walk("");
  return seen;
}

// Names in a folder and below that look like temporary files of a save or copy.
std::vector<std::string> TempFilesIn(const std::string& folder) {
  std::vector<std::string> temps;
  for (const auto& [name, what] : Picture(folder))
    if (name.find(".tmp") != std::string::npos) temps.push_back(name);
  return temps;
}

template <typename F>
std::string Why(F act) {
  try {
    return act();
  } catch (const Exception& e) {
    return e.Message();
  }
}

// "" when the entry did what it was asked, else why not.
std::string Answer(bool ok) { return ok ? std::string() : "refused: " + FileProblem(); }

// What act answers in the folder f as a walk reaches and holds it, or the
// walk's refusal: the entries that take a folder held.
std::string InHeldFolder(const std::string& f, const std::function<std::string(const THeldFolder&)>& act) {
  try {
    const TReachedName at = ReachName(f, TLastName::Folder);
    return act(at.Folder);
  } catch (const TFileProblem& p) {
    return "refused: " + p.What;
  }
}

// One entry of the file layer, acting on names in folder f; d is the test's
// own folder (for the other side of a rename, copy or move). FollowsLast:
// a link at the last name is followed (the entry writes what it names).
struct TEntry {
  const char* What;
  bool FollowsLast;
  std::function<std::string(const std::string& f, const std::string& d)> Act;
};

std::vector<TEntry> Entries() {
  return {
      {"ForceDirectories", true, [](auto& f, auto&) { return Answer(ForceDirectories(f + "/new/deeper")); }},
      {"CreateDir", false, [](auto& f, auto&) { return Answer(CreateDir(f + "/newdir")); }},
      {"RemoveDir", false, [](auto& f, auto&) { return Answer(RemoveDir(f + "/empty")); }},
      {"RemoveFolderTree", false, [](auto& f, auto&) { return Answer(RemoveFolderTree(f + "/full")); }},
      {"MakePrivateFolder", false, [](auto& f, auto&) { return Answer(MakePrivateFolder(f + "/private")); }},
      {"DeleteFile", false, [](auto& f, auto&) { return Answer(DeleteFile(f + "/x.inp")); }},
      {"RenameFile from", false, [](auto& f, auto& d) { return Answer(RenameFile(f + "/x.inp", d + "out.inp")); }},
      {"RenameFile into", false, [](auto& f, auto& d) { return Answer(RenameFile(d + "own.inp", f + "/moved.inp")); }},
      {"MoveFileOver from", false,
       [](auto& f, auto& d) { return Answer(MoveFileOver(f + "/x.inp", d + "out.inp", TMoveOver::Replace, -1)); }},
      {"MoveFileOver into", false,
       [](auto& f, auto& d) { return Answer(MoveFileOver(d + "own.inp", f + "/x.inp", TMoveOver::Replace, 0644)); }},
      {"CopyFile over", true, [](auto& f, auto& d) { return Answer(CopyFile(d + "own.inp", f + "/x.inp", false)); }},
      {"CopyFile new", true, [](auto& f, auto& d) { return Answer(CopyFile(d + "own.inp", f + "/new.inp", true)); }},
      {"WriteFileAtomic", true,
       [](auto& f, auto&) { return Why([&] { return WriteFileAtomic(f + "/x.inp", "new"), ""; }); }},
      {"WriteFileAtomic of a file made anew by every run", true,
       [](auto& f, auto&) {
         return Why([&] { return WriteFileAtomic(f + "/x.inp", "new", TSaveDurability::Regenerable), ""; });
       }},
      {"WriteFileAtomic of bytes", true,
       [](auto& f, auto&) { return Why([&] { return WriteFileAtomic(f + "/new.inp", "new", 3), ""; }); }},
      {"WriteFileAtomic in pieces", true,
       [](auto& f, auto&) {
         int left = 2;
         return Why([&] {
           WriteFileAtomic(f + "/x.inp", [&](std::string& piece) {
             piece = "piece";
             return left-- > 0;
           });
           return "";
         });
       }},
      {"WriteFileAtomicOver a file that was not there", true,
       [](auto& f, auto&) {
         return Why([&] { return WriteFileAtomicOver(f + "/new.inp", "new", TFileVersion{}), ""; });
       }},
      // Writes nothing; judges the target as the save would.
      {"CheckSaveTarget", true, [](auto& f, auto&) { return Why([&] { return CheckSaveTarget(f + "/x.inp"), ""; }); }},
      {"AppendFile", true, [](auto& f, auto&) { return Why([&] { return AppendFile(f + "/x.inp", "more"), ""; }); }},
      // A run's folder held first, then its files named in it.
      {"TRunFolder save", true,
       [](auto& f, auto&) {
         return Why([&] {
           const TRunFolder run(f);
           return run.WriteFileAtomic(f + "/x.inp", "new", TSaveDurability::Regenerable), "";
         });
       }},
      {"TRunFolder save of a new file", true,
       [](auto& f, auto&) {
         return Why([&] {
           const TRunFolder run(f);
           return run.WriteFileAtomic(f + "/new.inp", "new", TSaveDurability::Regenerable), "";
         });
       }},
      {"TRunFolder append", true,
       [](auto& f, auto&) {
         return Why([&] {
           const TRunFolder run(f);
           return run.AppendFile(f + "/x.inp", "more"), "";
         });
       }},
      {"OpenFileForWriting in place", true,
       [](auto& f, auto&) {
         const int fd = OpenFileForWriting(f + "/x.inp", O_WRONLY | O_TRUNC, 0);
         if (fd >= 0) ::close(fd);
         return Answer(fd >= 0);
       }},
      {"OpenFileForWriting a log, never through a link", false,
       [](auto& f, auto&) {
         const int fd = OpenFileForWriting(f + "/x.inp", O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0644);
         const bool wrote = fd >= 0 && ::write(fd, "line\n", 5) == 5;
         if (fd >= 0) ::close(fd);
         return Answer(wrote);
       }},
      {"OpenFileForWriting a lock file", true,
       [](auto& f, auto&) {
         const int fd = OpenFileForWriting(f + "/new.inp", O_RDWR | O_CREAT, 0600);
         if (fd >= 0) ::close(fd);
         return Answer(fd >= 0);
       }},
      {"SetFileModified", true,
       [](auto& f, auto&) {
         return Answer(SetFileModified(f + "/x.inp", {86400, 0}));
       }},
      {"RemoveStaleTempFiles", false,
       [](auto& f, auto&) {
         // Refused or not, the answer is a count; the pictures tell.
         RemoveStaleTempFiles(f + "/x.inp");
         return std::string("counted");
       }},
      {"CreateUniqueFile", false,
       [](auto& f, auto&) { return Answer(!CreateUniqueFile(f, "u", ".tmp").Name.empty()); }},
      {"CreateUniqueFolder", false, [](auto& f, auto&) { return Answer(!CreateUniqueFolder(f + "/u-").empty()); }},
      {"OpenNamelessFile and NameNamelessFile", false,
       [](auto& f, auto&) {
         TReachedName at;
         const int fd = OpenNamelessFile(f, at);
         if (fd < 0) return Answer(false);
         const bool named = NameNamelessFile(fd, at, "n", ".tmp");
         ::close(fd);
         return Answer(named);
       }},
      {"OpenInHeldFolder", false,
       [](auto& f, auto&) {
         return InHeldFolder(f, [](const THeldFolder& folder) {
           const int fd = OpenInHeldFolder(folder, "x.inp", O_WRONLY | O_CREAT | O_TRUNC, 0644, AnyOwner);
           const bool wrote = fd >= 0 && ::write(fd, "new", 3) == 3;
           if (fd >= 0) ::close(fd);
           return Answer(wrote);
         });
       }},
      {"DeleteInHeldFolder", false,
       [](auto& f, auto&) {
         return InHeldFolder(f, [](const THeldFolder& folder) { return Answer(DeleteInHeldFolder(folder, "x.inp")); });
       }},
      // The database makes its file, journal and all through the folder held.
      {"TDatabase", true,
       [](auto& f, auto&) {
         return Why([&] {
           TDatabase db(f + "/new.inp", true);
           db.Execute("create table t (v)");
           return "";
         });
       }},
      // Resolves the name as the save it guards would, then saves through it.
      {"TFolderLock", true,
       [](auto& f, auto&) {
         return Why([&] {
           const TFolderLock lock(f + "/x.inp");
           lock.WriteFileAtomic("new");
           return "";
         });
       }},
      {"TFolderLock over the file read", true,
       [](auto& f, auto&) {
         return Why([&] {
           const TFolderLock lock(f + "/new.inp");
           lock.WriteFileAtomicOver("new", TFileVersion{});
           return "";
         });
       }},
      // Read, then made again on the file as another program's save left it
      // (EFileChanged) until it is saved.
      {"TFolderLock save made from what it read", true,
       [](auto& f, auto&) {
         return Why([&] {
           const TFolderLock lock(f + "/x.inp");
           lock.SaveMadeFromRead([&] {
             TFolderLock::TMadeFromRead made;
             ReadFileIfThere(lock.Target(), MaxReadFileSize, "", made.Read);
             made.Bytes = "new";
             return made;
           });
           return "";
         });
       }},
  };
}

// A folder laid out for one try of one entry: victim/ holds what another
// folder's owner keeps (a file, an empty folder, a full one, a stale
// temporary file); shared/ is a sticky folder anyone may write to, with
// links into victim/ at every name the entries use; links/ holds the same
// links as the user's own in a plain folder.
class THeldFolderFixture {
public:
  explicit THeldFolderFixture(bool planted) {
    const std::string d = Dir.Path();
    Dir.Write("victim/x.inp", "precious\n");
    Dir.Write("victim/x.inp.tmp999999999-0", "a stale temporary file of the victim's\n");
    Dir.Write("victim/full/y.inp", "kept\n");
    ::mkdir((d + "victim/empty").c_str(), 0755);
    Dir.Write("own.inp", "the user's\n");
    ::mkdir((d + "shared").c_str(), 0700);
    ::chmod((d + "shared").c_str(), 01777);
    ::mkdir((d + "links").c_str(), 0755);
    for (const char* name : {"x.inp", "empty", "full", "new.inp", "private", "newdir", "moved.inp", "new"}) {
      Link("../victim/" + std::string(name), "links/" + std::string(name), false);
      if (planted) Link("../victim/" + std::string(name), "shared/" + std::string(name), true);
    }
    Link("victim", "own", false);
    if (planted) {
      Link("../victim", "shared/d", true);
      Link("shared/d", "mine", false);
    }
  }
  void Link(const std::string& to, const std::string& at, bool others) {
    ASSERT_EQ(::symlink(to.c_str(), Dir.File(at).c_str()), 0) << at;
    if (others) {
      ASSERT_EQ(::lchown(Dir.File(at).c_str(), kNobody, kNobody), 0) << at;
    }
  }
  TTempDir Dir;
};

// Every entry of the file layer against every way a link may lie: through
// another user's link in a sticky folder, through the user's own link to
// one, at the last name as another user's link (live or dangling), and at
// the last name as the user's own link; and the user's own links where a
// path resolved already is walked following none. The other user's folder
// is never changed; a walk through a link it may not follow is refused and
// says so; an entry that acts on the name itself (delete, rename, remove)
// never reaches through a link there.
TEST(HeldFolders, NoEntryWritesThroughALinkItMayNotFollow) {
  const bool root = ::geteuid() == 0;
  struct TArrangement {
    const char* What;
    bool Planted;      // needs another user's link: root only (lchown)
    const char* Path;  // the folder the entries are given
    bool Through;      // the link is on the way: every entry refuses
    bool NoLinks;      // walked following no link (TFollowNoLinks)
  } const arrangements[] = {
      {"another user's link on the way", true, "shared/d", true, false},
      {"the user's link to another user's link", true, "mine", true, false},
      {"the same with .. after it", true, "mine/../d", true, false},
      {"another user's links at the last name", true, "shared", false, false},
      {"the user's own links at the last name", false, "links", false, false},
      {"the user's own link on the way, following none", false, "own", true, true},
      {"the user's own links at the last name, following none", false, "links", false, true},
  };
  int skipped = 0;
  for (const TArrangement& a : arrangements) {
    if (a.Planted && !root) {
      ++skipped;
      continue;
    }
    for (const TEntry& e : Entries()) {
      // The user's own link is followed where the entry writes, unless no link is.
      if (!a.Planted && !a.NoLinks && e.FollowsLast) continue;
      SCOPED_TRACE(std::string(a.What) + ", " + e.What);
      THeldFolderFixture fx(a.Planted);
      const std::string d = fx.Dir.Path();
      const std::string folder = d + a.Path;
      const auto before = Picture(d + "victim");
      std::string answer;
      if (a.NoLinks) {
        const TFollowNoLinks none;
        answer = e.Act(folder, d);
      } else {
        answer = e.Act(folder, d);
      }
      EXPECT_EQ(Picture(d + "victim"), before) << answer;
      if (a.Through && std::string(e.What) != "RemoveStaleTempFiles") {
        const std::string said =
            a.NoLinks ? d + "own is a symbolic link, which a path resolved already does not follow"
                      : "a symbolic link that nobody (uid 65534) put in the shared folder " + d + "shared";
        EXPECT_NE(answer.find(said), std::string::npos) << answer;
      }
      EXPECT_EQ(TempFilesIn(d + "victim"), std::vector<std::string>{"/x.inp.tmp999999999-0"});
    }
  }
  if (skipped > 0)
    GTEST_SKIP() << skipped << " arrangements need another user's link, which only root can make (lchown); "
                 << "the user's own links were checked";
}

// The bytes and modes of the files in a folder: whatever their times say,
// none was written.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> seen;
  for (const auto& [name, what] : Picture(folder)) {
    struct stat st;
    if (::lstat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      seen[name] = std::to_string(st.st_mode) + " " + TTempDir::Read(folder + name);
  }
  return seen;
}

// The writers in place the program builds on the entries (a text file, a
// stream), beside them.
std::vector<TEntry> WritersInPlace() {
  const auto text = [](const std::string& name, bool append) {
    return Why([&] {
      TTextFile t;
      t.AssignFile(name);
      if (append) t.Append();
      else t.Rewrite();
      t.WriteLn("new");
      t.CloseFile();
      return "";
    });
  };
  const auto stream = [](const std::string& name, uint16_t mode) {
    return Why([&] { return TFileStream(name, mode).WriteBuffer("new", 3), ""; });
  };
  return {
      {"TTextFile rewritten", true, [=](auto& f, auto&) { return text(f + "/x.inp", false); }},
      {"TTextFile appended", true, [=](auto& f, auto&) { return text(f + "/x.inp", true); }},
      {"TFileStream made", true, [=](auto& f, auto&) { return stream(f + "/x.inp", fmCreate); }},
      {"TFileStream written", true, [=](auto& f, auto&) { return stream(f + "/x.inp", fmOpenWrite); }},
      {"TFileStream read and written", true, [=](auto& f, auto&) { return stream(f + "/x.inp", fmOpenReadWrite); }},
  };
}

// Every entry of the file layer, and the writers in place built on it, given
// names that are second names (hard links) of files of the user's elsewhere:
// an empty one, which a database would take, and one with bytes. Nothing is
// written into either: what opens the file at the name for writing refuses
// it saying so, and a save, a copy, a move, a rename or a delete acts on the
// name alone. (A journal empty elsewhere became a database's journal; a
// stream opened there rewrote the other file.)
TEST(HeldFolders, NoEntryWritesAFileThroughAnotherNameOfIt) {
  const std::set<std::string> inPlace = {"AppendFile",
                                         "TRunFolder append",
                                         "OpenFileForWriting in place",
                                         "OpenFileForWriting a log, never through a link",
                                         "OpenFileForWriting a lock file",
                                         "OpenInHeldFolder",
                                         "TDatabase",
                                         "TTextFile rewritten",
                                         "TTextFile appended",
                                         "TFileStream made",
                                         "TFileStream written",
                                         "TFileStream read and written"};
  std::vector<TEntry> rows = Entries();
  for (TEntry& e : WritersInPlace()) rows.push_back(std::move(e));
  int refusing = 0;
  for (const TEntry& e : rows) {
    SCOPED_TRACE(e.What);
    TTempDir dir;
    const std::string d = dir.Path(), f = d + "f";
    dir.Write("elsewhere/x.inp", "precious\n");
    dir.Write("elsewhere/new.inp", "");
    dir.Write("f/full/y.inp", "kept\n");
    dir.Write("own.inp", "the user's\n");
    ASSERT_EQ(::mkdir((f + "/empty").c_str(), 0755), 0);
    for (const char* name : {"x.inp", "new.inp"})
      ASSERT_EQ(::link((d + "elsewhere/" + name).c_str(), (f + "/" + name).c_str()), 0);
    const auto before = Contents(d + "elsewhere");
    const std::string answer = e.Act(f, d);
    EXPECT_EQ(Contents(d + "elsewhere"), before) << answer;
    if (inPlace.count(e.What) == 0) continue;
    ++refusing;
    EXPECT_NE(answer.find(f + "/"), std::string::npos) << answer;
    EXPECT_NE(answer.find("t has another name too (a hard link)."), std::string::npos) << answer;
  }
  EXPECT_EQ(refusing, static_cast<int>(inPlace.size())) << "a writer in place is no row";
  // Read, a second name is the file.
  TTempDir dir;
  dir.Write("elsewhere.inp", "precious\n");
  ASSERT_EQ(::link(dir.File("elsewhere.inp").c_str(), dir.File("x.inp").c_str()), 0);
  EXPECT_EQ(ReadFileText(dir.File("x.inp")), "precious\n");
  char bytes[9] = {};
  TFileStream(dir.File("x.inp"), fmOpenRead).ReadBuffer(bytes, 8);
  EXPECT_EQ(std::string(bytes, 8), "precious");
}

// The user's own links are followed as before where an entry writes: a save
// through a link replaces what it names, a dangling one makes its target;
// delete and rename take the link itself; a link to a folder named as a file
// is a folder.
TEST(HeldFolders, TheUsersOwnLinksAreFollowedWhereAWriteGoes) {
  TTempDir dir;
  const std::string d = dir.Path();
  dir.Write("real/x.inp", "old\n");
  ASSERT_EQ(::symlink("real/x.inp", (d + "x.inp").c_str()), 0);
  ASSERT_EQ(::symlink("real/made.inp", (d + "dangling.inp").c_str()), 0);
  ASSERT_EQ(::symlink("real", (d + "folder.inp").c_str()), 0);
  WriteFileAtomic(d + "x.inp", "new\n");
  EXPECT_EQ(TTempDir::Read(d + "real/x.inp"), "new\n");
  AppendFile(d + "x.inp", "more\n");
  EXPECT_EQ(TTempDir::Read(d + "real/x.inp"), "new\nmore\n");
  WriteFileAtomic(d + "dangling.inp", "made\n");
  EXPECT_EQ(TTempDir::Read(d + "real/made.inp"), "made\n");
  EXPECT_NE(Why([&] { return WriteFileAtomic(d + "folder.inp", "x"), ""; }).find("it is a folder"), std::string::npos);
  EXPECT_TRUE(RenameFile(d + "x.inp", d + "y.inp"));
  EXPECT_TRUE(DeleteFile(d + "y.inp"));
  EXPECT_EQ(TTempDir::Read(d + "real/x.inp"), "new\nmore\n");
  EXPECT_TRUE(RemoveFolderTree(d + "folder.inp"));  // the link goes, the folder stays
  EXPECT_EQ(TTempDir::Read(d + "real/x.inp"), "new\nmore\n");
}

// Swaps the folder at a with the link at b, in place, each time it runs.
bool Exchange(const std::string& a, const std::string& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// A folder swapped for a link to another folder while a save writes its
// pieces: the file lands in the folder the walk reached (now under the other
// name), the other folder gets nothing, and no temporary file is left.
TEST(HeldFolders, AFolderSwappedForALinkMidSaveDoesNotRedirectIt) {
  TTempDir dir;
  const std::string d = dir.Path();
  dir.Write("a/x.inp", "old\n");
  dir.Write("victim/x.inp", "precious\n");
  ASSERT_EQ(::symlink("victim", (d + "b").c_str()), 0);
  const auto before = Picture(d + "victim");
  bool swapped = false;
  WriteFileAtomic(d + "a/x.inp", [&](std::string& piece) {
    if (swapped) return false;
    swapped = Exchange(d + "a", d + "b");  // now a -> victim, and the real folder is b
    piece = "new\n";
    return true;
  });
  ASSERT_TRUE(swapped);
  EXPECT_EQ(TTempDir::Read(d + "b/x.inp"), "new\n");
  EXPECT_EQ(Picture(d + "victim"), before);
  EXPECT_EQ(TempFilesIn(d + "b"), std::vector<std::string>{});
}

// The rows of a table of a database file.
std::vector<std::string> RowsOf(const std::string& file, const std::string& table) {
  TDatabase db(file, false);
  std::vector<std::string> columns, values;
  std::vector<std::vector<TDbValue>> rows;
  db.Select("select v from " + table + " order by rowid", {}, columns, rows);
  for (const auto& row : rows) values.push_back(row.at(0).AsString());
  return values;
}

// A database's folder swapped for a link to another folder while it is
// open: every file SQLite makes, writes or removes beside it afterwards (a
// new journal, the journals and super-journal of a transaction over two
// files, the write-ahead log and its shared memory removed at the close)
// stays in the folder the walk reached; the other folder, with databases
// and logs of the same names, is never touched.
TEST(HeldFolders, ADatabasesFolderSwappedForALinkKeepsAllItsFilesInIt) {
  struct TCase {
    const char* What;
    const char* Mode;                 // the database's journal mode
    bool Attach;                      // a second file written in the same transaction
    std::vector<const char*> During;  // files beside it while the transaction is open
  } const cases[] = {
      {"a journal made after the swap", "delete", false, {"x.db-journal"}},
      {"two files in one transaction", "delete", true, {"x.db-journal", "y.db-journal"}},
      {"a write-ahead log removed after the swap", "wal", false, {"x.db-wal", "x.db-shm"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir dir;
    const std::string d = dir.Path();
    for (const char* name : {"a/x.db", "a/y.db", "victim/x.db", "victim/y.db"}) {
      TDatabase db(d + name, true);
      db.Execute("create table t (v)");
      db.Execute("insert into t values ('" + std::string(name) + "')");
      db.Execute(std::string("pragma journal_mode = ") + c.Mode);
    }
    for (const char* name : {"x.db-journal", "x.db-wal", "x.db-shm", "y.db-journal"})
      dir.Write("victim/" + std::string(name), "the other folder's own\n");
    ASSERT_EQ(::symlink("victim", (d + "b").c_str()), 0);
    const auto before = Picture(d + "victim");
    {
      TDatabase db(d + "a/x.db", false);
      if (c.Attach) db.Attach(d + "a/y.db", "other", false);
      ASSERT_TRUE(Exchange(d + "a", d + "b"));  // now a -> victim, and the real folder is b
      db.StartTransaction();
      db.Execute("insert into t values ('new')");
      if (c.Attach) db.Execute("insert into other.t values ('new')");
      for (const char* name : c.During) EXPECT_TRUE(FileExists(d + "b/" + name)) << name;
      db.Commit();
    }
    EXPECT_EQ(Picture(d + "victim"), before);
    EXPECT_EQ(RowsOf(d + "b/x.db", "t"), (std::vector<std::string>{"a/x.db", "new"}));
    if (c.Attach) {
      EXPECT_EQ(RowsOf(d + "b/y.db", "t"), (std::vector<std::string>{"a/y.db", "new"}));
    }
    for (const char* name : c.During) EXPECT_FALSE(FileExists(d + "b/" + name)) << name << " left behind";
  }
}

// A database as a crash left it, written but with its journal still there
// (whoever opens it next rolls the journal back into it), as the bytes of
// the two files.
std::pair<std::string, std::string> DatabaseWithJournal(const std::string& folder) {
  const std::string file = folder + "/made.db";
  std::string journal;
  {
    TDatabase db(file, true);
    db.Execute("create table t (v)");
    db.Execute("insert into t values ('precious')");
    db.Execute("pragma synchronous = off");  // the journal whole at once, not at the commit
    db.StartTransaction();
    db.Execute("update t set v = 'half-written'");
    journal = TTempDir::Read(file + "-journal");
    db.Commit();
  }
  return {TTempDir::Read(file), journal};
}

// Another process swaps a folder in a sticky folder with a link to another
// folder, over and over, while saves, copies, renames, deletes and a
// database run in it (its journal made and removed in each round; the other
// folder holds a database of that name with a journal to roll back). With
// another user's link (root can make one) the other folder is never
// touched; with the user's own link each file still lands whole in one of
// the two, and no temporary file is left anywhere.
TEST(HeldFolders, AFolderSwappedForALinkWhileFilesAreWrittenInItNeverRedirectsThem) {
  const bool root = ::geteuid() == 0;
  TTempDir dir;
  const std::string d = dir.Path();
  ::mkdir((d + "shared").c_str(), 0700);
  ::chmod((d + "shared").c_str(), 01777);
  dir.Write("shared/a/keep.inp", "the walked folder\n");
  dir.Write("victim/x.inp", "precious\n");
  dir.Write("source.inp", "copied\n");
  const auto [database, journal] = DatabaseWithJournal(d + "made");
  ASSERT_FALSE(journal.empty());
  dir.Write("victim/x.db", database);
  dir.Write("victim/x.db-journal", journal);
  ASSERT_EQ(::symlink("../victim", (d + "shared/b").c_str()), 0);
  if (root) {
    ASSERT_EQ(::lchown((d + "shared/b").c_str(), kNobody, kNobody), 0);
  }
  const auto before = Picture(d + "victim");
  const std::string a = d + "shared/a", b = d + "shared/b";
  const pid_t swapper = StartChild([&] {
    // Bounded: the parent ends it long before.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) Exchange(a, b);
  });
  int done = 0;
  for (int round = 0; round < 300; ++round) {
    const std::string text = "round " + std::to_string(round) + "\n";
    try {
      WriteFileAtomic(a + "/x.inp", text);
      ++done;
    } catch (const EInOutError&) {
    }
    try {
      const TRunFolder run(a);
      run.WriteFileAtomic(a + "/run.out", text, TSaveDurability::Regenerable);
      run.AppendFile(a + "/run.out", text);
      done += 2;
    } catch (const EInOutError&) {
    }
    done += CopyFile(d + "source.inp", a + "/c.inp", false);
    done += RenameFile(a + "/c.inp", a + "/r.inp");
    done += DeleteFile(a + "/r.inp");
    done += DeleteFile(a + "/c.inp");
    try {
      TDatabase db(a + "/x.db", true);
      db.Execute("create table if not exists t (v)");
      db.Execute("insert into t values (:v)", {{"v", round}});
      ++done;
    } catch (const EDatabaseError&) {
    }
  }
  ::kill(swapper, SIGKILL);
  WaitChild(swapper);
  // The real folder back at a.
  struct stat st;
  if (::lstat(a.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) Exchange(a, b);
  EXPECT_GT(done, 0);
  if (root) {
    EXPECT_EQ(Picture(d + "victim"), before);
  }
  EXPECT_EQ(TempFilesIn(d + "victim"), std::vector<std::string>{});
  EXPECT_EQ(TempFilesIn(a), std::vector<std::string>{});
  EXPECT_EQ(TTempDir::Read(a + "/keep.inp"), "the walked folder\n");
  // The walked folder's database is whole and left no journal behind.
  if (FileExists(a + "/x.db")) {
    TDatabase db(a + "/x.db", false);
    std::vector<std::string> columns;
    std::vector<std::vector<TDbValue>> rows;
    db.Select("pragma integrity_check", {}, columns, rows);
    EXPECT_EQ(rows.at(0).at(0).AsString(), "ok");
  }
  EXPECT_FALSE(FileExists(a + "/x.db-journal"));
  // Every save landed whole, and each append whole after it: a run's file
  // holds a save and at most one append (a folder that could not be held
  // takes the walks of the entries, and its append may be refused).
  for (const std::string& folder : {a, d + "victim"}) {
    const std::string x = TTempDir::Read(folder + "/x.inp");
    EXPECT_TRUE(x == "precious\n" || (x.rfind("round ", 0) == 0 && x.back() == '\n')) << folder << ": " << x;
    if (!FileExists(folder + "/run.out")) continue;
    const std::string run = TTempDir::Read(folder + "/run.out");
    std::size_t lines = 0, at = 0;
    for (; at < run.size() && run.compare(at, 6, "round ") == 0; ++lines) {
      const std::size_t end = run.find('\n', at);
      if (end == std::string::npos) break;
      at = end + 1;
    }
    EXPECT_TRUE(at == run.size() && lines >= 1 && lines <= 2) << folder << ": " << run;
  }
}

// A run's folder is walked once: its files go to the folder held, whatever
// was put at its name since, and its refusals are the entries' own; a file
// named elsewhere, or a link at a file's name, takes a walk of its own.
TEST(HeldFolders, ARunsFilesGoToTheFolderItHeld) {
  TTempDir dir;
  const std::string d = dir.Path();
  dir.Write("run/x.out", "old\n");
  dir.Write("run/locked.out", "kept\n");
  ::chmod(dir.File("run/locked.out").c_str(), 0444);
  dir.Write("real/linked.out", "old\n");
  ASSERT_EQ(::symlink("../real/linked.out", dir.File("run/linked.out").c_str()), 0);
  const TRunFolder run(d + "run");
  EXPECT_TRUE(run.Holds(d + "run/x.out"));
  EXPECT_FALSE(run.Holds(d + "run/sub/x.out"));
  EXPECT_FALSE(run.Holds(d + "x.out"));
  run.WriteFileAtomic(d + "run/linked.out", "new\n", TSaveDurability::Regenerable);
  EXPECT_EQ(TTempDir::Read(d + "real/linked.out"), "new\n");
  EXPECT_EQ(Why([&] { return run.WriteFileAtomic(d + "run/locked.out", "x", TSaveDurability::Regenerable), ""; }),
            Why([&] { return WriteFileAtomic(d + "run/locked.out", "x", TSaveDurability::Regenerable), ""; }));
  ASSERT_EQ(::rename(dir.File("run").c_str(), dir.File("moved").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.File("run").c_str(), 0755), 0);
  run.WriteFileAtomic(d + "run/x.out", "new\n", TSaveDurability::Regenerable);
  run.AppendFile(d + "run/x.out", "more\n");
  run.AppendFile(d + "run/made.out", "made\n");
  EXPECT_EQ(TTempDir::Read(d + "moved/x.out"), "new\nmore\n");
  EXPECT_EQ(TTempDir::Read(d + "moved/made.out"), "made\n");
  EXPECT_EQ(TempFilesIn(d), std::vector<std::string>{});
  EXPECT_EQ(Picture(d + "run").size(), 1u);  // the folder put there since is untouched
  run.WriteFileAtomic(d + "elsewhere.out", "own walk\n", TSaveDurability::Regenerable);
  EXPECT_EQ(TTempDir::Read(d + "elsewhere.out"), "own walk\n");
}

// The reasons of refusals reach whoever asked: a delete or rename that
// failed says why in FileProblem, a folder on the way that is missing is
// named.
TEST(HeldFolders, ARefusalSaysWhy) {
  TTempDir dir;
  const std::string d = dir.Path();
  dir.Write("x.inp", "x\n");
  dir.Write("y.inp", "y\n");
  struct TCase {
    const char* What;
    std::function<bool()> Act;
    std::string Said;
  } const cases[] = {
      {"delete of a missing file", [&] { return DeleteFile(d + "none.inp"); },
       "Cannot delete " + d + "none.inp: it does not exist"},
      {"delete in a missing folder", [&] { return DeleteFile(d + "no/such/x.inp"); },
       "Cannot delete " + d + "no/such/x.inp: the folder " + d + "no/such does not exist"},
      {"rename onto an existing file", [&] { return RenameFile(d + "x.inp", d + "y.inp"); },
       "Cannot rename " + d + "x.inp to " + d + "y.inp: renaming failed - " + std::strerror(EEXIST)},
      {"rename to a missing folder", [&] { return RenameFile(d + "x.inp", d + "no/y.inp"); },
       "Cannot rename " + d + "x.inp to " + d + "no/y.inp: the folder " + d + "no does not exist"},
      {"a folder removed that holds files", [&] { return RemoveDir(d); }, "Cannot remove the folder " + d},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_FALSE(c.Act());
    EXPECT_EQ(FileProblem().rfind(c.Said, 0), 0u) << FileProblem();
  }
}

}  // namespace
