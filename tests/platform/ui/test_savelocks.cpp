// Every save that takes the lock of its file's folder (a unit that names the
// file layer's TFolderLock: scripts/file-writes.py holds each to a row here)
// against the holders it may meet: another instance of the user's stopped
// mid-save, another user who may only read the folder, a program that locks
// the folder itself, and a save through a link into a folder where another
// instance saves or LibreOffice holds the book. A holder is a child process
// that keeps its lock until it is killed.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/sysinfo.h"
#include "platform/ui/exchange/workbook.h"
#include "support/childprocess.h"
#include "support/hangclock.h"
#include "support/tempdir.h"

namespace {

constexpr uid_t kNobody = 65534;

// One save that takes the lock: Make lays the file down as found, Save saves
// into it (the refusal, or "" when it said it saved), Holds tells whether the
// file holds what Save saved.
struct TLockedSave {
  const char* What;
  const char* Unit;  // the unit that takes the lock
  std::string Name;  // the file's name in its folder
  std::function<void(const std::string& file)> Make;
  std::function<std::string(const std::string& file)> Save;
  std::function<bool(const std::string& file)> Holds;
};

template <typename F>
std::string Refusal(F save) {
  try {
    save();
    return "";
  } catch (const Exception& e) {
    return e.Message();
  }
}

// The text of the sheet's one cell; "none" without the sheet.
std::string SheetText(const std::string& file, const std::string& sheet) {
  try {
    for (const TWorkbookSheet& s : ReadWorkbook(file))
      if (s.Name == sheet) return s.Cells.size() == 1 ? s.Cells[0].Text : "cells: " + std::to_string(s.Cells.size());
  } catch (const Exception& e) {
    return e.Message();
  }
  return "none";
}

// The registry's store lies in the settings folder; its saves say why they
// failed on the standard error.
struct TSettingsFolder {
  explicit TSettingsFolder(const std::string& folder) {
    const char* was = std::getenv("ZELVORA_CONFIG_HOME");
    Before = was ? was : "";
    Had = was != nullptr;
    ::setenv("ZELVORA_CONFIG_HOME", folder.c_str(), 1);
  }
  ~TSettingsFolder() {
    if (Had) ::setenv("ZELVORA_CONFIG_HOME", Before.c_str(), 1);
    else ::unsetenv("ZELVORA_CONFIG_HOME");
  }
  std::string Before;
  bool Had;
};

std::string RegistrySaved(const std::string& file) {
  const TSettingsFolder settings(ExtractFilePath(file));
  std::fflush(stderr);
  const std::string said = file + ".said";
  const int err = ::dup(2);
  const int to = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(to, 2);
  ::close(to);
  TRegistry reg;
  const bool opened = reg.OpenKey("Software\\ZelvoraLockTest", true);
  if (opened) reg.WriteString("Value", "new");
  reg.CloseKey();
  std::fflush(stderr);
  ::dup2(err, 2);
  ::close(err);
  std::string text = TTempDir::Read(said);
  ::unlink(said.c_str());
  if (!opened) return "the key could not be opened";
  if (text.rfind("[registry] ", 0) == 0) text = text.substr(11);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// A book of one sheet of one cell.
std::vector<TWorkbookSheet> Sheet(const std::string& name, const std::string& text) {
  TWorkbookSheet sheet;
  sheet.Name = name;
  sheet.Cells = {{0, 0, text}};
  return {sheet};
}

std::vector<TLockedSave> LockedSaves() {
  const auto book = [](const std::string& file) { WriteWorkbook(file, Sheet("Old", "old")); };
  return {
      {"a sheet saved into a book", "src/platform/ui/exchange/workbook.cpp", "book.xlsx", book,
       [](const std::string& file) {
         return Refusal([&] { SaveSheetIntoWorkbook(file, "New", 1, 1, {{0, 0, "new"}}); });
       },
       [](const std::string& file) { return SheetText(file, "New") == "new" && SheetText(file, "Old") == "old"; }},
      {"a whole book", "src/platform/ui/exchange/workbook.cpp", "whole.xlsx", book,
       [](const std::string& file) { return Refusal([&] { WriteWorkbook(file, Sheet("New", "new")); }); },
       [](const std::string& file) { return SheetText(file, "New") == "new"; }},
      {"a settings value", "src/platform/rtl/inifiles.cpp", "settings.ini",
       [](const std::string& file) { WriteFileAtomic(file, "[Old]\nValue=old\n"); },
       [](const std::string& file) {
         return Refusal([&] {
           TIniFile ini(file);
           ini.WriteString("New", "Value", "new");
         });
       },
       [](const std::string& file) {
         TMemIniFile ini(file);
         return ini.ReadString("New", "Value", "") == "new" && ini.ReadString("Old", "Value", "") == "old";
       }},
      {"the registry's store", "src/platform/rtl/registry.cpp",
       ExtractFileName(TRegistry::StoreFileName(HKEY_CURRENT_USER)),
       [](const std::string& file) { WriteFileAtomic(file, ""); }, RegistrySaved,
       [](const std::string& file) { return TTempDir::Read(file).find("new") != std::string::npos; }},
  };
}

// A child that holds what a row's other program holds until it is killed;
// Held says what it took ("" until it says).
class THolder {
public:
  // Starts the child: take writes what it took to its pipe.
  explicit THolder(const std::function<std::string()>& take) {
    int ready[2], stay[2];
    if (::pipe(ready) != 0 || ::pipe(stay) != 0) return;
    FPid = StartChild([&] {
      ::close(ready[0]);
      ::close(stay[1]);
      const std::string took = take() + "\n";
      if (::write(ready[1], took.data(), took.size()) < 0) return;
      char c;
      while (::read(stay[0], &c, 1) < 0 && errno == EINTR) {
      }  // held until killed
    });
    ::close(ready[1]);
    ::close(stay[0]);
    FStay = stay[1];
    // The child's word, or that it hung before it could say it.
    const THangClock clock("the other program to take its lock");
    for (char c = 0; c != '\n';) {
      pollfd said{ready[0], POLLIN, 0};
      if (::poll(&said, 1, 1000) == 0) {
        if (!clock.Hung()) continue;
        FHeld = clock.Fault();
        break;
      }
      if (::read(ready[0], &c, 1) != 1) break;
      if (c != '\n') FHeld += c;
    }
    ::close(ready[0]);
  }
  ~THolder() { End(); }
  const std::string& Held() const { return FHeld; }
  // Kills the child (what it held is let go); whether it was still running.
  bool End() {
    if (FPid <= 0) return false;
    const bool running = ::kill(FPid, 0) == 0;
    ::kill(FPid, SIGKILL);
    WaitChild(FPid);
    ::close(FStay);
    FPid = -1;
    return running;
  }
  pid_t Pid() const { return FPid; }

private:
  pid_t FPid = -1;
  int FStay = -1;
  std::string FHeld;
};

// Kills the holder should the save hang on it (a save that waits without
// bound would end only then): the clock bounds a hang alone.
class TWatch {
public:
  explicit TWatch(THolder& holder)
      : FThread([this, &holder] {
          const THangClock clock("the save");
          std::unique_lock<std::mutex> lock(FLock);
          while (!FDone && !clock.Hung()) FDoneSaid.wait_for(lock, std::chrono::seconds(1));
          if (!FDone) {
            FKilled = true;
            ::kill(holder.Pid(), SIGKILL);
          }
        }) {}
  ~TWatch() { Done(); }
  // The save ended; whether the holder had to be killed for it.
  bool Done() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FDone = true;
    }
    FDoneSaid.notify_all();
    if (FThread.joinable()) FThread.join();
    return FKilled;
  }

private:
  std::mutex FLock;
  std::condition_variable FDoneSaid;
  bool FDone = false, FKilled = false;
  std::thread FThread;
};

std::string Errno(const char* what) { return std::string(what) + " failed: " + std::strerror(errno); }

// The folder's own lock, which anyone who may read the folder can take (a
// save lock taken on the folder itself, as one was, holds it already).
std::string LockFolderItself(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Errno("opening the folder");
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno != EWOULDBLOCK) return Errno("locking the folder");
  return "the folder";  // the descriptor stays open: the hold lasts the child
}

struct TArrangement {
  const char* What;
  bool OtherUser;  // root only
  bool ThroughLink;
  bool Refused;
  // What the holder takes, given the folder the file lies in and the file.
  std::function<std::string(const std::string& folder, const std::string& file)> Take;
};

std::vector<TArrangement> Arrangements() {
  // Another instance of the program, stopped mid-save.
  const auto instance = [](const std::string&, const std::string& file) {
    new TFolderLock(file);  // held until the child is killed
    return std::string("the save lock");
  };
  return {
      {"another instance of the user's stopped mid-save", false, false, true, instance},
      {"another user who may only read the folder, holding it and a save lock of its own", true, false, false,
       [](const std::string& folder, const std::string& file) {
         if (!DropPrivileges() || ::geteuid() != kNobody) return std::string("not nobody");
         const std::string own = ExtractFilePath(ExcludeTrailingPathDelimiter(folder)) + "nobody-cache";
         ::setenv("XDG_CACHE_HOME", own.c_str(), 1);
         new TFolderLock(file);
         return LockFolderItself(folder) + " and its own save lock";
       }},
      {"a program that locks the folder itself", false, false, false,
       [](const std::string& folder, const std::string&) { return LockFolderItself(folder); }},
      {"another instance saving into the folder a link leads to", false, true, true, instance},
  };
}

// Every save that takes the lock, against every holder: a held lock of the
// user's own ends the wait within seconds in a refusal that names the file
// and says another program is saving into its folder (the file as it was);
// another user's or a folder's own lock holds nothing up; through a link the
// lock judged is that of the folder the link leads to. Once the holder is
// gone, the save goes through and loses nothing.
TEST(SaveLocks, NoLockAnotherProcessHoldsMakesASaveWaitWithoutBound) {
  const bool root = ::geteuid() == 0;
  int skipped = 0;
  for (const TArrangement& a : Arrangements()) {
    if (a.OtherUser && !root) {
      ++skipped;
      continue;
    }
    for (const TLockedSave& s : LockedSaves()) {
      SCOPED_TRACE(std::string(a.What) + ", " + s.What);
      TTempDir dir(a.OtherUser ? TTempDir::rEveryone : TTempDir::rOwner);
      const std::string real = dir.Path() + (a.ThroughLink ? "other/" : "f/");
      ASSERT_EQ(::mkdir(real.c_str(), 0755), 0);
      ASSERT_EQ(::chmod(real.c_str(), 0755), 0);
      if (a.OtherUser) {
        ASSERT_EQ(::mkdir(dir.File("nobody-cache").c_str(), 0700), 0);
        ASSERT_EQ(::chown(dir.File("nobody-cache").c_str(), kNobody, kNobody), 0);
      }
      const std::string target = real + s.Name;
      std::string file = target;
      if (a.ThroughLink) {
        ASSERT_EQ(::mkdir(dir.File("f").c_str(), 0755), 0);
        file = dir.File("f/") + s.Name;
        ASSERT_EQ(::symlink(("../other/" + s.Name).c_str(), file.c_str()), 0);
      }
      s.Make(target);
      const std::string before = TTempDir::Read(target);
      THolder holder([&] { return a.Take(real, target); });
      ASSERT_EQ(holder.Held().rfind(a.OtherUser ? "the folder and its own save lock" : "the ", 0), 0u) << holder.Held();
      std::string said;
      {
        TWatch watch(holder);
        said = s.Save(file);
        EXPECT_FALSE(watch.Done()) << "the save ended only when the other program was killed: " << said;
      }
      if (a.Refused) {
        EXPECT_NE(said.find(file), std::string::npos) << said;
        EXPECT_NE(said.find("another program (process " + std::to_string(holder.Pid()) +
                            ") is saving into its folder " + real.substr(0, real.size() - 1)),
                  std::string::npos)
            << said;
        EXPECT_TRUE(TTempDir::Read(target) == before) << "the file was changed";
      } else {
        EXPECT_EQ(said, "");
        EXPECT_TRUE(s.Holds(target));
      }
      EXPECT_TRUE(holder.End()) << "the other program ended before the save";
      EXPECT_EQ(s.Save(file), "");
      EXPECT_TRUE(s.Holds(target));
      struct stat st;
      EXPECT_EQ(::lstat(file.c_str(), &st), 0);
      EXPECT_EQ(S_ISLNK(st.st_mode), a.ThroughLink);
    }
  }
  if (skipped > 0)
    GTEST_SKIP() << "the rows of another user need root (to run a child as nobody); the user's own were checked";
}

// A save that makes its file from what it read of it, with changes of its
// own on top (a unit that takes TFolderLock): Change makes change k of
// writer w and gives what it said ("" when it said it saved), Holds tells
// whether the file holds that change.
struct TMergingSave {
  const char* What;
  const char* Unit;
  std::string Name;  // the file's name in its folder
  int Changes;       // by each writer
  std::function<std::string(const std::string& file, int w, int k)> Change;
  std::function<bool(const std::string& file, int w, int k)> Holds;
};

std::string Mark(int w, int k) { return "W" + std::to_string(w) + "K" + std::to_string(k); }

std::vector<TMergingSave> MergingSaves() {
  const std::string store = ExtractFileName(TRegistry::StoreFileName(HKEY_CURRENT_USER));
  return {
      {"a settings value", "src/platform/rtl/inifiles.cpp", "settings.ini", 40,
       [](const std::string& file, int w, int k) {
         static std::unique_ptr<TIniFile> ini;  // one object a program keeps
         if (!ini) ini = std::make_unique<TIniFile>(file);
         return Refusal([&] { ini->WriteString("Writer" + std::to_string(w), Mark(w, k), "kept"); });
       },
       [](const std::string& file, int w, int k) {
         return TMemIniFile(file).ReadString("Writer" + std::to_string(w), Mark(w, k), "") == "kept";
       }},
      {"the registry's store", "src/platform/rtl/registry.cpp", store, 40,
       [](const std::string& file, int w, int k) {
         ::setenv("ZELVORA_CONFIG_HOME", ExtractFilePath(file).c_str(), 1);
         TRegistry reg;
         if (!reg.OpenKey("Software\\ZelvoraLockTest\\" + Mark(w, 0), true)) return std::string("not opened");
         reg.WriteString(Mark(w, k), "kept");
         reg.CloseKey();  // saved here: a refusal goes to the standard error
         return std::string();
       },
       [](const std::string& file, int w, int k) {
         const std::string text = TTempDir::Read(file);
         const std::string key = "[Software\\ZelvoraLockTest\\" + Mark(w, 0) + "]";
         const size_t at = text.find(key);
         const size_t end = at == std::string::npos ? at : text.find("\n[", at + key.size());
         return at != std::string::npos &&
                text.substr(at, end - at).find("\"" + Mark(w, k) + "\"") != std::string::npos;
       }},
      {"a sheet saved into a book", "src/platform/ui/exchange/workbook.cpp", "book.xlsx", 6,
       [](const std::string& file, int w, int k) {
         return Refusal([&] { SaveSheetIntoWorkbook(file, Mark(w, k), 1, 1, {{0, 0, "kept"}}); });
       },
       [](const std::string& file, int w, int k) { return SheetText(file, Mark(w, k)) == "kept"; }},
  };
}

// Two writers of one file that share no lock, or have none: how each is set
// up in its own process (folder: where the file lies; dir: the test's own).
struct TUnshared {
  const char* What;
  bool Root;      // needs root (another user, another user's folder, a mount)
  bool Notice;    // no lock can be had: the user is told so
  bool Everyone;  // the file's folder is one another user may write in
  // Lays down what both writers meet (before they start).
  std::function<void(const TTempDir& dir, const std::string& folder)> Lay;
  // Sets up writer w in its process; "" when it could.
  std::function<std::string(const TTempDir& dir, int w)> Writer;
};

// The name of the lock of the user's saves into folder, in a cache.
std::string LockName(const std::string& cache, const std::string& folder) {
  struct stat st {};
  ::stat(folder.c_str(), &st);
  char name[64];
  std::snprintf(name, sizeof name, "%llx-%llx.lock", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  return cache + "Zelvora/locks/" + name;
}

// A shared cache whose lock of the folder is an entry planted there.
TUnshared Planted(const char* what, const std::function<void(const std::string& at)>& plant) {
  return {what,
          false,
          true,
          false,
          [plant](const TTempDir& dir, const std::string& folder) {
            const std::string cache = dir.File("cache/");
            ::mkdir(cache.c_str(), 0700);
            ::mkdir((cache + "Zelvora").c_str(), 0700);
            ::mkdir((cache + "Zelvora/locks").c_str(), 0700);
            plant(LockName(cache, folder));
          },
          [](const TTempDir& dir, int) {
            ::setenv("XDG_CACHE_HOME", dir.File("cache").c_str(), 1);
            return std::string();
          }};
}

std::vector<TUnshared> Unshared() {
  const auto ownCache = [](const TTempDir& dir, int w) {
    const std::string cache = dir.File("cache-" + std::to_string(w));
    ::mkdir(cache.c_str(), 0700);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    return std::string();
  };
  return {
      {"two instances of the user's, each with a cache folder of its own", false, false, false,
       [](const TTempDir&, const std::string&) {}, ownCache},
      {"another user, with a cache folder of its own", true, false, true, [](const TTempDir&, const std::string&) {},
       [ownCache](const TTempDir& dir, int w) {
         if (w == 0) return ownCache(dir, w);
         const std::string cache = dir.File("nobody-cache");
         ::mkdir(cache.c_str(), 0700);
         if (::chown(cache.c_str(), kNobody, kNobody) != 0) return Errno("chown");
         if (!DropPrivileges() || ::geteuid() != kNobody) return std::string("not nobody");
         ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
         return std::string();
       }},
      {"two instances whose cache folder is a file", false, true, false,
       [](const TTempDir& dir, const std::string&) { dir.Write("cache", "a file"); },
       [](const TTempDir& dir, int) {
         ::setenv("XDG_CACHE_HOME", dir.File("cache").c_str(), 1);
         return std::string();
       }},
      {"two instances without a cache folder, their home another user's", true, true, false,
       [](const TTempDir& dir, const std::string&) {
         ::mkdir(dir.File("home").c_str(), 0755);
         ASSERT_EQ(::chown(dir.File("home").c_str(), kNobody, kNobody), 0);
       },
       [](const TTempDir& dir, int) {
         ::unsetenv("XDG_CACHE_HOME");
         ::setenv("HOME", dir.File("home").c_str(), 1);
         return std::string();
       }},
      {"two instances whose cache lies on a disk that is full", true, true, false,
       [](const TTempDir& dir, const std::string&) { ::mkdir(dir.File("cache").c_str(), 0700); },
       [](const TTempDir& dir, int) {
         // A disk of its own for each, as full as can be: every inode taken
         // once the program's folders are made.
         const std::string cache = dir.File("cache");
         if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             ::mount("zvfull", cache.c_str(), "tmpfs", 0, "size=65536,nr_inodes=3,mode=0700") != 0)
           return Errno("mounting a full disk");
         ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
         return SaveLockFolder().empty() ? std::string("no folder for locks") : std::string();
       }},
      Planted("a symbolic link planted at the lock's name",
              [](const std::string& at) { ASSERT_EQ(::symlink("elsewhere", at.c_str()), 0); }),
      Planted("a named pipe planted at the lock's name",
              [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }),
      Planted("a folder planted at the lock's name",
              [](const std::string& at) { ASSERT_EQ(::mkdir(at.c_str(), 0700), 0); }),
  };
}

// What a process said on its standard error while act ran.
std::string StandardErrorOf(const std::string& file, const std::function<void()>& act) {
  std::fflush(stderr);
  const int err = ::dup(2);
  const int to = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  ::dup2(to, 2);
  ::close(to);
  act();
  std::fflush(stderr);
  ::dup2(err, 2);
  ::close(err);
  return TTempDir::Read(file);
}

// Two writers of one file that share no lock, or cannot have one, change it
// at once, each many times, through every save that makes its file from what
// it read: each change is kept (a save another one's came between is made
// again on the file as that one left it), or its refusal said; where no lock
// can be had the user is told why, and an entry planted at the lock's name is
// left as it was. (Without the identity check two instances with caches of
// their own kept about 60 of every 100 settings each, saying all were saved.)
TEST(SaveLocks, NoChangeIsLostBetweenWritersThatShareNoLock) {
  const bool root = ::geteuid() == 0;
  int skipped = 0;
  for (const TUnshared& u : Unshared()) {
    if (u.Root && !root) {
      ++skipped;
      continue;
    }
    for (const TMergingSave& s : MergingSaves()) {
      SCOPED_TRACE(std::string(u.What) + ", " + s.What);
      TTempDir dir(TTempDir::rEveryone);
      const std::string folder = dir.File("f");
      ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
      ASSERT_EQ(::chmod(folder.c_str(), u.Everyone ? 0777 : 0755), 0);
      const std::string file = folder + "/" + s.Name;
      u.Lay(dir, folder);
      const auto picture = [&] {
        const std::string planted = LockName(dir.File("cache/"), folder);
        struct stat st {};
        return ::lstat(planted.c_str(), &st) == 0 ? std::to_string(st.st_mode) : std::string("none");
      };
      const std::string plantedBefore = picture();
      int gate[2];
      ASSERT_EQ(::pipe(gate), 0);
      std::vector<pid_t> writers;
      for (int w = 0; w < 2; ++w)
        writers.push_back(StartChild([&, w] {
          ::close(gate[1]);
          std::string report;
          const std::string said = StandardErrorOf(dir.File("stderr-" + std::to_string(w)), [&] {
            report = u.Writer(dir, w);
            ::umask(0);  // the other user reads and replaces what this one saved
            char c;
            while (::read(gate[0], &c, 1) < 0) {
            }  // both start when the parent closes the gate
            if (!report.empty()) {
              report = "not set up: " + report;
              return;
            }
            for (int k = 0; k < s.Changes; ++k)
              if (const std::string refused = s.Change(file, w, k); !refused.empty())
                report += std::to_string(k) + ": " + refused + "\n";
          });
          dir.Write("report-" + std::to_string(w), report);
        }));
      ::close(gate[0]);
      ::close(gate[1]);
      for (pid_t writer : writers) EXPECT_EQ(WaitChild(writer), 0);
      int kept = 0;
      for (int w = 0; w < 2; ++w) {
        const std::string report = TTempDir::Read(dir.File("report-" + std::to_string(w)));
        const std::string said = TTempDir::Read(dir.File("stderr-" + std::to_string(w)));
        for (int k = 0; k < s.Changes; ++k) {
          const bool held = s.Holds(file, w, k);
          kept += held;
          // A change lost is one whose refusal was said.
          if (!held) {
            EXPECT_TRUE(report.find(std::to_string(k) + ": ") != std::string::npos ||
                        said.find("The settings were not saved") != std::string::npos)
                << "writer " << w << " lost change " << k << " without a word";
          }
        }
        EXPECT_EQ(report, "") << "writer " << w;
        const size_t notice = said.find("[notice] Saves are made without the lock");
        EXPECT_EQ(notice != std::string::npos, u.Notice) << said;
        if (notice != std::string::npos) {
          EXPECT_EQ(said.find("[notice] Saves are made", notice + 1), std::string::npos) << "said more than once";
        }
      }
      EXPECT_EQ(kept, 2 * s.Changes);
      EXPECT_EQ(picture(), plantedBefore) << "the entry planted at the lock's name was changed";
    }
  }
  if (skipped > 0) GTEST_SKIP() << "the rows of another user, another user's home and a full disk need root";
}

// LibreOffice's lock file beside the book a link leads to keeps every save
// of the book out, as one beside the name given does.
TEST(SaveLocks, ABookLibreOfficeHoldsIsJudgedWhereALinkLeads) {
  int row = 0;
  for (const TLockedSave& s : LockedSaves()) {
    if (std::string(s.Unit) != "src/platform/ui/exchange/workbook.cpp") continue;
    ++row;
    SCOPED_TRACE(s.What);
    TTempDir dir;
    const std::string target = dir.File("other/real.xlsx"), link = dir.File("link.xlsx");
    ASSERT_EQ(::mkdir(dir.File("other").c_str(), 0755), 0);
    s.Make(target);
    ASSERT_EQ(::symlink("other/real.xlsx", link.c_str()), 0);
    dir.Write("other/.~lock.real.xlsx#", ",ada,lab-pc,01.02.2027 08:15,file:///home/ada/.config/libreoffice/4;");
    const std::string before = TTempDir::Read(target);
    const std::string said = s.Save(link);
    EXPECT_NE(said.find("the book is open in LibreOffice by ada on lab-pc since 01.02.2027 08:15"), std::string::npos)
        << said;
    EXPECT_TRUE(TTempDir::Read(target) == before) << "the book was changed";
  }
  EXPECT_EQ(row, 2);
}

}  // namespace
