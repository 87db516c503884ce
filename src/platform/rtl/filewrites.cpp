// Every write of a file: the one atomic save with its folder lock, copies,
// deletes, renames, appends, folders, locks and temporary names. Each walks
// its path to a held folder (heldfolder.h) and names the file relative to it.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "platform/dialogs.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/heldfolder.h"
#include "platform/rtl/sha256.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/textfile.h"
#include "platform/rtl/threadtext.h"

namespace {

// Room for two paths at the system's limit and the reason; set and read by
// exit handlers too (threadtext.h).
thread_local TThreadText<3 * 4096> gFileProblem;

std::string ProblemText(const TFileProblem& p) {
  return p.What + (p.Err != 0 ? std::string(" - ") + std::strerror(p.Err) : std::string());
}

// The answer of an entry that says only yes or no: no, with the reason kept
// for FileProblem and errno set.
bool Refused(const std::string& what, const TFileProblem& p) {
  gFileProblem.Set(what + ": " + ProblemText(p) + ".");
  errno = p.Err != 0 ? p.Err : EACCES;
  return false;
}

// A reason that says all itself: the system's words are not added.
bool Refused(const std::string& what, const std::string& why, int err) {
  Refused(what, {why, 0, 5});
  errno = err != 0 ? err : EACCES;
  return false;
}

// A call of the system failed: its words are added.
bool Failed(const std::string& what, const std::string& why, int err) { return Refused(what, {why, err, 5}); }

// Why a file at a name may not be taken (an open of it, or a look at the
// name before): what it is when it is no stored regular file, or that
// another user owns it where others may make files and it is to be one the
// program made (beside a file of besideOwner's), or, to be written in place,
// that it has another name too; empty when it may.
std::string Untaken(const THeldFolder& folder, const struct stat& st, int handle, uid_t besideOwner, bool inPlace,
                    int& err) {
  if (std::string why = SpecialFileReason(st, handle); !why.empty()) {
    err = S_ISDIR(st.st_mode) ? EISDIR : S_ISLNK(st.st_mode) ? ELOOP : ENXIO;
    return S_ISLNK(st.st_mode) ? why + ", which is not followed there" : why;
  }
  if (besideOwner != AnyOwner && st.st_uid != ::geteuid() && st.st_uid != besideOwner) {
    struct stat fst;
    const bool known = ::fstat(folder.Handle(), &fst) == 0;
    if (!known || (st.st_uid != fst.st_uid && (fst.st_mode & (S_IWGRP | S_IWOTH)) != 0)) {
      err = EPERM;
      return "it belongs to " + OwnerName(st.st_uid) + ", in the shared folder " + folder.Path() +
             "; another user's file there is never taken for one the program made";
    }
  }
  if (std::string why = inPlace ? OtherNameReason(st) : std::string(); !why.empty()) {
    err = EMLINK;
    return why;
  }
  return {};
}

// What stands in the way of an open for writing that the system refused,
// where its own words do not say it: a file the user may only read, one
// marked immutable or append-only, a read-only file system, a folder no new
// file may be made in (absent: no file was at the name); empty for any
// other failure.
std::string WriteRefusal(const THeldFolder& folder, const std::string& name, bool absent, int err) {
  if (err == EROFS)
    return absent ? "the folder " + folder.Path() + " lies on a read-only file system"
                  : "the file system it lies on is read-only";
  if (err == EACCES && absent) return "the folder " + folder.Path() + " is read-only";
  if (err == EACCES && ::faccessat(folder.Handle(), name.c_str(), W_OK, 0) != 0) return "the file is read-only";
  struct statx sx;
  if (err == EPERM && !absent && ::statx(folder.Handle(), name.c_str(), AT_SYMLINK_NOFOLLOW, 0, &sx) == 0) {
    const auto marked = sx.stx_attributes_mask & sx.stx_attributes;
    if ((marked & STATX_ATTR_IMMUTABLE) != 0) return "it is marked immutable";
    if ((marked & STATX_ATTR_APPEND) != 0) return "it is marked append-only";
  }
  return {};
}

// The one open of a file in a folder held, by one name there, never
// through a link: the name looked at first, so that nothing but a plain
// file is even opened (opening a device may act on it), then the handle
// judged, not the name, for another may have swapped it meanwhile. Without
// waiting, so that a named pipe cannot hold the open; O_TRUNC only once the
// file is judged. A file to be written in place has one name only. -1 with
// errno set and why filled when refused or failed.
int OpenJudged(const THeldFolder& folder, const std::string& name, int flags, unsigned mode, uid_t besideOwner,
               TFileProblem& why) {
  int err = 0;
  struct stat st;
  const auto refuse = [&](std::string reason, bool system) {
    why = TFileProblem(std::move(reason), system ? err : 0, InOutErrorCode(err));
    errno = err;
    return -1;
  };
  const bool made = (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
  const bool inPlace = (flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC) != 0;
  bool absent = made;
  // Before the open the file is taken to lie on its folder's file system: a
  // file of the kernel's is named so even where the user may not open it.
  if (!made && ::fstatat(folder.Handle(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (std::string reason = Untaken(folder, st, folder.Handle(), besideOwner, inPlace, err); !reason.empty())
      return refuse(std::move(reason), false);
  } else if (!made) {
    absent = errno == ENOENT;
  }
  const int fd = ::openat(folder.Handle(), name.c_str(),
                          (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    err = errno;
    if (err == ELOOP) return refuse("it is a symbolic link, which is not followed there", false);
    if (std::string reason = inPlace ? WriteRefusal(folder, name, absent, err) : std::string(); !reason.empty())
      return refuse(std::move(reason), false);
    return refuse("opening it failed", true);
  }
  std::string reason;
  bool system = true;  // the system's words are added to the reason
  if (::fstat(fd, &st) != 0) {
    err = errno;
    reason = "it cannot be looked at";
  } else if (reason = Untaken(folder, st, fd, besideOwner, inPlace, err); !reason.empty()) {
    system = false;
  } else if ((flags & O_TRUNC) != 0 && ::ftruncate(fd, 0) != 0) {
    err = errno;
    reason = "emptying it failed";
  }
  if (!reason.empty()) {
    ::close(fd);
    return refuse(std::move(reason), system);
  }
  if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

[[noreturn]] void SaveFailed(const std::string& fileName, const std::string& what, int err, int code) {
  std::string message = "Cannot save " + fileName + ": " + what;
  if (err != 0) message += std::string(" - ") + std::strerror(err);
  throw EInOutError(message + "; the file was not changed.", code, err);
}

[[noreturn]] void SaveFailed(const std::string& fileName, const TFileProblem& p) {
  SaveFailed(fileName, p.What, p.Err, p.Code);
}

bool ProcessAlive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH); }

// The longest name a folder takes (255 on the usual file systems).
size_t NameMax(const THeldFolder& folder) {
  struct statfs fs;
  if (::fstatfs(folder.Handle(), &fs) == 0 && fs.f_namelen > 0) return static_cast<size_t>(fs.f_namelen);
  return 255;
}

// Room a temporary name keeps after its stem: ".tmp", a pid, "-" and a count.
constexpr size_t TempSuffixRoom = 4 + 10 + 1 + 10;

// The stem of a save's temporary names: the file's name, or for a name too
// long to take the suffix within the folder's limit its first bytes, cut
// between two characters, so that any name the folder takes can be saved.
std::string TempStem(const std::string& name, size_t nameMax) {
  if (nameMax <= TempSuffixRoom || name.size() + TempSuffixRoom <= nameMax) return name;
  size_t cut = nameMax - TempSuffixRoom;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

// "<name>.tmp<pid>-<n>": the pid, or 0 when the entry is no such name.
pid_t TempOwner(const std::string& entry, const std::string& name) {
  const std::string prefix = name + ".tmp";
  if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string rest = entry.substr(prefix.size());
  const std::string::size_type dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size() || dash > 9) return 0;
  if (rest.find_first_not_of("0123456789-") != std::string::npos || rest.find('-', dash + 1) != std::string::npos)
    return 0;
  return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
}

// An open handle on the held folder that can be listed and flushed; -1 when
// the folder cannot be read.
int OpenListable(const THeldFolder& folder) {
  return ::openat(folder.Handle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int RemoveStaleIn(const THeldFolder& folder, const std::string& name) {
  const int fd = OpenListable(folder);
  if (fd < 0) return 0;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return 0;
  }
  int removed = 0;
  const std::string stem = TempStem(name, NameMax(folder));
  while (dirent* entry = ::readdir(dir)) {
    const pid_t owner = TempOwner(entry->d_name, stem);
    if (owner == 0 || ProcessAlive(owner)) continue;
    struct stat st;
    // Only plain files of this user: never a link or another user's file.
    if (::fstatat(folder.Handle(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    if (::unlinkat(folder.Handle(), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

// Whether this is the process's first save of name in the folder among
// those of files made anew by every run: the temporary files a killed run
// left are removed then, not at each of the many saves of a run after.
bool FirstSaveOfRun(const THeldFolder& folder, const std::string& name) {
  struct stat st;
  if (::fstat(folder.Handle(), &st) != 0) return true;
  static std::mutex lock;
  static std::set<std::tuple<dev_t, ino_t, std::string, std::string>> seen;
  const std::lock_guard<std::mutex> guard(lock);
  // The folder's path too: a folder removed and made again may get its inode.
  return seen.emplace(st.st_dev, st.st_ino, folder.Path(), name).second;
}

// Whether the file holds exactly these bytes.
bool SameContent(const THeldFolder& folder, const std::string& name, const void* data, size_t size) {
  const int fd = ::openat(folder.Handle(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<char> buffer(std::min<size_t>(size, size_t(1) << 16) + 1);
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  bool same = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      same = n == 0 && done == size;
      break;
    }
    const size_t got = static_cast<size_t>(n);
    if (got > size - done || std::memcmp(buffer.data(), p + done, got) != 0) {
      same = false;
      break;
    }
    done += got;
  }
  ::close(fd);
  return same;
}

// The SHA-256 of what a handle open for reading holds, read from its
// start; empty when it cannot be read.
std::string DigestOfHandle(int fd) {
  TSha256 sum;
  std::vector<char> buffer(size_t(1) << 16);
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    if (n == 0) break;
    sum.Add(buffer.data(), static_cast<size_t>(n));
    at += n;
  }
  return sum.HexDigest();
}

std::string DigestOf(const void* data, size_t size) {
  TSha256 sum;
  sum.Add(data, size);
  return sum.HexDigest();
}

// The digest of the plain file at name in the folder, a link there never
// followed, when it is the file of that device and inode; empty when it is
// not, or cannot be read.
std::string DigestAt(const THeldFolder& folder, const std::string& name, dev_t device, ino_t inode) {
  const int fd = ::openat(folder.Handle(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st;
  std::string digest;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == device && st.st_ino == inode)
    digest = DigestOfHandle(fd);
  ::close(fd);
  return digest;
}

// Six letters and digits, for names no other file has.
std::string RandomLetters() {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    static std::atomic<unsigned> fallback{0};
    const unsigned n = fallback++ ^ static_cast<unsigned>(::getpid()) * 2654435761u;
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(n >> (i * 5));
  }
  std::string s;
  for (unsigned char b : bytes) s += letters[b % (sizeof letters - 1)];
  return s;
}

// What of a file's extended attributes could not be kept (a part of a
// message) and the system's error; What empty when all were.
struct TLostAttribute {
  std::string What;
  int Err = 0;
};

// Copies the extended attributes of the file name in folder (its access
// control list among them: a colleague's right to change a shared model)
// onto the file open as to. Those of the system's own (security.*,
// trusted.*: a label its policy gives, capabilities a write drops anyway)
// are kept where the user may set them.
TLostAttribute CopyAttributes(const THeldFolder& folder, const std::string& name, int to) {
  int from = ::openat(folder.Handle(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  std::string via;  // a file the user may write but not read: reached through its handle's link
  if (from < 0) {
    from = ::openat(folder.Handle(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0) return {"its extended attributes cannot be read", errno};
    via = "/proc/self/fd/" + std::to_string(from);
  }
  const auto list = [&](char* buffer, size_t size) {
    return via.empty() ? ::flistxattr(from, buffer, size) : ::listxattr(via.c_str(), buffer, size);
  };
  const auto get = [&](const char* key, void* buffer, size_t size) {
    return via.empty() ? ::fgetxattr(from, key, buffer, size) : ::getxattr(via.c_str(), key, buffer, size);
  };
  // Each asked for its size first; one that grew meanwhile is asked again.
  const auto whole = [](std::vector<char>& bytes, const auto& read) {
    for (;;) {
      const ssize_t size = read(nullptr, 0);
      if (size <= 0) return size;
      bytes.resize(static_cast<size_t>(size));
      const ssize_t got = read(bytes.data(), bytes.size());
      if (got >= 0 || errno != ERANGE) return got;
    }
  };
  TLostAttribute lost;
  bool acl = false;
  std::vector<char> names, value;
  const ssize_t listed = whole(names, list);
  if (listed < 0 && errno != ENOTSUP) lost = {"its extended attributes cannot be read", errno};
  for (size_t at = 0; listed > 0 && at < static_cast<size_t>(listed) && lost.What.empty();) {
    const std::string key = names.data() + at;
    at += key.size() + 1;
    acl = acl || key == "system.posix_acl_access";
    const ssize_t size = whole(value, [&](void* b, size_t n) { return get(key.c_str(), b, n); });
    if (size < 0 && errno == ENODATA) continue;  // removed meanwhile
    if (size >= 0 && ::fsetxattr(to, key.c_str(), value.data(), static_cast<size_t>(size), 0) == 0) continue;
    if (key.rfind("security.", 0) == 0 || key.rfind("trusted.", 0) == 0) continue;
    lost = {key == "system.posix_acl_access" ? std::string("its access control list cannot be kept on the new file")
                                             : "its extended attribute " + key + " cannot be kept on the new file",
            errno};
  }
  ::close(from);
  // Nor does it get entries the folder's default list gave the new file: a
  // list there must go, where one is (some file systems refuse to remove
  // even one that is not there).
  if (lost.What.empty() && !acl && ::fgetxattr(to, "system.posix_acl_access", nullptr, 0) >= 0 &&
      ::fremovexattr(to, "system.posix_acl_access") != 0 && errno != ENODATA)
    lost = {"its access control list cannot be kept on the new file", errno};
  return lost;
}

// A name reached in a folder held, by a walk or in a folder held already.
struct TReachedNameIn {
  const THeldFolder& Folder;
  const std::string& Name;
  bool Exists;
  const struct stat& Stat;
};
TReachedNameIn In(const TReachedName& at) { return {at.Folder, at.Name, at.Exists, at.Stat}; }
void JudgeSaveTarget(const std::string& fileName, const TReachedNameIn& at, bool noReplace);

// Where a save of fileName would write, or EInOutError saying why it may
// not: the one judgement of a target, before anything is made.
TReachedName ReachSaveTarget(const std::string& fileName, bool noReplace) {
  if (fileName.empty()) throw EInOutError("I/O error 2 (File not found): empty file name", 2);
  if (const std::string why = PathTooLong(fileName); !why.empty())
    SaveFailed(fileName, why, 0, InOutErrorCode(ENAMETOOLONG));
  // Replace the file a symbolic link points to, not the link.
  TReachedName at;
  try {
    at = ReachName(fileName, TLastName::Followed);
  } catch (const TFileProblem& p) {
    if (!p.MissingFolder.empty())
      SaveFailed(fileName, "cannot create a temporary file in " + p.MissingFolder, ENOENT, 3);
    SaveFailed(fileName, p);
  }
  JudgeSaveTarget(fileName, In(at), noReplace);
  return at;
}

// Whether the save of fileName may replace or make the name reached;
// EInOutError saying why it may not.
void JudgeSaveTarget(const std::string& fileName, const TReachedNameIn& at, bool noReplace) {
  const THeldFolder& folder = at.Folder;
  if (at.Name.empty()) SaveFailed(fileName, "it is a folder", 0, 5);
  if (at.Exists) {
    const struct stat& st = at.Stat;
    if (noReplace) SaveFailed(fileName, "it exists already", 0, 5);
    // A file lies on its folder's file system: one of the kernel's is none to save.
    if (const std::string why = SpecialFileReason(st, folder.Handle()); !why.empty()) SaveFailed(fileName, why, 0, 5);
    // Renaming would replace a write-protected file; the user protected it.
    // Root passes every access check, so a file without any write bit is
    // protected whoever saves.
    if ((st.st_mode & 0222) == 0) SaveFailed(fileName, "the file is read-only", EACCES, 5);
    if (::faccessat(folder.Handle(), at.Name.c_str(), W_OK, 0) != 0) {
      const int err = errno;
      SaveFailed(fileName, "the file is read-only", err, 5);
    }
  }
  // A folder without any write bit is protected as such a file is: root,
  // who passes every access check, is refused too.
  struct stat fst;
  if (::fstat(folder.Handle(), &fst) == 0 && (fst.st_mode & 0222) == 0)
    SaveFailed(fileName, "the folder " + folder.Path() + " is read-only", EACCES, 5);
}

// The atomic save of whole data (Next empty) or of the pieces Next hands
// out; with noReplace an existing file is kept and the save refused.
// Only while the file is the version read (over), else the one found as the
// save begins. With written, the version saved is put there.
void SaveIn(const std::string& fileName, const TReachedNameIn& at, const void* data, size_t size,
            const std::function<bool(std::string& piece)>& Next, const std::function<void(size_t written)>& Written,
            bool noReplace, TSaveDurability durability, const TFileVersion* over = nullptr,
            TFileVersion* written = nullptr);

void SaveAtomically(const std::string& fileName, const void* data, size_t size,
                    const std::function<bool(std::string& piece)>& Next,
                    const std::function<void(size_t written)>& Written, bool noReplace = false,
                    TSaveDurability durability = TSaveDurability::Flushed, const TFileVersion* over = nullptr,
                    TFileVersion* written = nullptr) {
  const TReachedName at = ReachSaveTarget(fileName, noReplace);
  SaveIn(fileName, In(at), data, size, Next, Written, noReplace, durability, over, written);
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the name in the folder is still the file read (or still none).
bool StillAsRead(const THeldFolder& folder, const std::string& name, const TFileVersion& read) {
  struct stat st;
  if (::fstatat(folder.Handle(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return !read.Exists && errno == ENOENT;
  return read.Exists && st.st_dev == read.Device && st.st_ino == read.Inode && st.st_size == read.Size &&
         SameTime(st.st_mtim, read.Modified) && SameTime(st.st_ctim, read.Changed);
}

// Whether the file now at name (moved there from the file read by an
// exchange, which changed its status time) is the file read: its device,
// inode, size, modification time and, where the version has them, bytes.
bool SameFileAsRead(const THeldFolder& folder, const std::string& name, const TFileVersion& read) {
  struct stat st;
  if (::fstatat(folder.Handle(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != read.Device ||
      st.st_ino != read.Inode || st.st_size != read.Size || !SameTime(st.st_mtim, read.Modified))
    return false;
  return read.Digest.empty() || DigestAt(folder, name, read.Device, read.Inode) == read.Digest;
}

// The version of the file at name that a save found as it began: what it
// replaces, unless another program changes it first. A file the user may
// not read is judged by all but its bytes.
TFileVersion FoundVersion(const THeldFolder& folder, const std::string& name, const TReachedNameIn& at) {
  TFileVersion found;
  if (!at.Exists) return found;
  found.Exists = true;
  found.Device = at.Stat.st_dev;
  found.Inode = at.Stat.st_ino;
  found.Size = at.Stat.st_size;
  found.Modified = at.Stat.st_mtim;
  found.Changed = at.Stat.st_ctim;
  found.Digest = DigestAt(folder, name, found.Device, found.Inode);
  return found;
}

// ExchangeIfAsRead's answer when the lock on the file read stayed with
// another holder past the wait (this save's file removed).
constexpr int kLockedByAnother = 2;

// On a file system without exchanges (a FUSE mount answering EINVAL) the
// rename leaves nothing to look at or put back, and a last look before it
// leaves a moment in which another writer's save is lost without a word:
// writers that share no lock (another cache folder, another user) met there.
// So the last look and the rename are made under the kernel's lock of the
// file read (flock, which it keeps even where the file system keeps none of
// its own), which every save replacing that file takes there: a save of
// another instance waits for it, finds the file replaced and is refused (a
// writer that makes its file from what it read reads it again). Waited for
// SaveLockWaitSeconds at most; where the file system takes no lock at all
// the save goes on after its last look, and the user is told once.
int ReplaceWithoutExchange(const THeldFolder& folder, const std::string& temp, const std::string& name,
                           const TFileVersion& read) {
  const auto changed = [&](int fd) {
    if (fd >= 0) ::close(fd);
    ::unlinkat(folder.Handle(), temp.c_str(), 0);
    return 1;
  };
  const int fd = ::openat(folder.Handle(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ELOOP ? changed(-1) : -1;
  struct stat held;
  if (::fstat(fd, &held) != 0 || held.st_dev != read.Device || held.st_ino != read.Inode) return changed(fd);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(SaveLockWaitSeconds);
  auto pause = std::chrono::milliseconds(1);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (const int err = errno; err != EWOULDBLOCK) {
      SayNotice("The file system of " + folder.Path() + " can neither exchange two files nor lock one (" +
                std::strerror(err) +
                "): a save there replaces its file after a last look at it, and a change another program makes "
                "in that moment is lost.");
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      ::unlinkat(folder.Handle(), temp.c_str(), 0);
      return kLockedByAnother;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  if (!StillAsRead(folder, name, read) || !SameFileAsRead(folder, name, read)) return changed(fd);
  const int put = ::renameat(folder.Handle(), temp.c_str(), folder.Handle(), name.c_str());
  const int err = errno;
  ::close(fd);  // lets go of the lock, once the file is replaced
  errno = err;
  return put;
}

// Puts the temporary file (ours) in the place of the file read, only while
// it is still that file: the two names are exchanged in one step, and what
// came out is looked at, so that a file another program put at the name, or
// wrote, after the last look goes back, not lost. 0, 1 when it had changed
// (this save's file removed), kLockedByAnother, or -1 with errno set.
int ExchangeIfAsRead(const THeldFolder& folder, const std::string& temp, const std::string& name,
                     const TFileVersion& read, const struct stat& ours) {
  if (::renameat2(folder.Handle(), temp.c_str(), folder.Handle(), name.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno == ENOENT) {  // removed meanwhile
      ::unlinkat(folder.Handle(), temp.c_str(), 0);
      return 1;
    }
    if (errno != EINVAL && errno != ENOSYS) return -1;
    return ReplaceWithoutExchange(folder, temp, name, read);
  }
  if (SameFileAsRead(folder, temp, read)) {
    ::unlinkat(folder.Handle(), temp.c_str(), 0);  // one left (a failing disk) goes with the stale ones
    return 0;
  }
  ::renameat2(folder.Handle(), temp.c_str(), folder.Handle(), name.c_str(), RENAME_EXCHANGE);
  struct stat st;
  if (::fstatat(folder.Handle(), temp.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == ours.st_dev &&
      st.st_ino == ours.st_ino)
    ::unlinkat(folder.Handle(), temp.c_str(), 0);
  return 1;
}

// Puts the temporary file at a name where there was none, never over a file
// another program made there meanwhile: 0, 1 when one is there (this save's
// file removed), or -1 with errno set.
int MakeWhereNone(const THeldFolder& folder, const std::string& temp, const std::string& name) {
  const auto there = [&] {
    ::unlinkat(folder.Handle(), temp.c_str(), 0);
    return 1;
  };
  if (::renameat2(folder.Handle(), temp.c_str(), folder.Handle(), name.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno == EEXIST) return there();
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without no-replace renames: a second name fails where a
  // name is; without second names either, a last look before the rename.
  if (::linkat(folder.Handle(), temp.c_str(), folder.Handle(), name.c_str(), 0) == 0) {
    ::unlinkat(folder.Handle(), temp.c_str(), 0);
    return 0;
  }
  if (errno == EEXIST) return there();
  struct stat st;
  if (::fstatat(folder.Handle(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return there();
  if (errno != ENOENT) return -1;
  return ::renameat(folder.Handle(), temp.c_str(), folder.Handle(), name.c_str());
}

// A save refused because the file is no longer the version it started from:
// read (since it was read) or found (while the save was made).
[[noreturn]] void ChangedMeanwhile(const std::string& fileName, const TFileVersion& from, bool found) {
  const std::string what = from.Exists
                               ? (found ? "another program changed it while it was being saved"
                                        : "another program changed it since it was read")
                               : (found ? "another program made a file of that name while it was being saved"
                                        : "another program made a file of that name since it was found missing");
  throw EFileChanged("Cannot save " + fileName + ": " + what + "; the file was not changed.", 5, 0);
}

// The version of the file at name that this save put there (ours, holding
// the bytes of that digest).
TFileVersion SavedVersion(const THeldFolder& folder, const std::string& name, const struct stat& ours,
                          std::string digest) {
  struct stat st;
  const bool there = ::fstatat(folder.Handle(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                     st.st_dev == ours.st_dev && st.st_ino == ours.st_ino;
  const struct stat& of = there ? st : ours;  // one replaced since is no longer ours: none matches
  TFileVersion v;
  v.Exists = true;
  v.Device = of.st_dev;
  v.Inode = of.st_ino;
  v.Size = of.st_size;
  v.Modified = of.st_mtim;
  v.Changed = of.st_ctim;
  v.Digest = std::move(digest);
  return v;
}

// The save of fileName once its target is judged: at a name in a folder held.
void SaveIn(const std::string& fileName, const TReachedNameIn& at, const void* data, size_t size,
            const std::function<bool(std::string& piece)>& Next, const std::function<void(size_t written)>& Written,
            bool noReplace, TSaveDurability durability, const TFileVersion* over, TFileVersion* written) {
  const THeldFolder& folder = at.Folder;
  const std::string& name = at.Name;
  const std::string target = folder.PathOf(name);
  const bool existing = at.Exists;
  const struct stat& st = at.Stat;
  const mode_t mode = existing ? st.st_mode & 07777 : 0666;
  // The process's own work folder holds scratch files only (a model handed
  // to the engine), removed when the program ends: they are replaced as
  // atomically as any file but not flushed to disk, no other process leaves
  // temporary files there, and one that already holds the data stays as it
  // is. So does a file made anew by every run that holds this run's data: a
  // read costs less than the replacing.
  const size_t nameMax = NameMax(folder);
  // Said in words of its own: the system's "File name too long" would not say by how much.
  if (name.size() > nameMax)
    SaveFailed(fileName,
               "its name has " + std::to_string(name.size()) + " bytes, more than the " + std::to_string(nameMax) +
                   " the folder " + folder.Path() + " takes",
               0, InOutErrorCode(ENAMETOOLONG));
  if (over && !StillAsRead(folder, name, *over)) ChangedMeanwhile(fileName, *over, false);
  const bool scratch = InWorkFolder(target) || InWorkFolder(fileName);
  const bool kept = scratch || durability == TSaveDurability::Regenerable;
  if (!Next && kept && existing && static_cast<size_t>(st.st_size) == size && SameContent(folder, name, data, size)) {
    if (written) *written = SavedVersion(folder, name, st, DigestOf(data, size));
    return;
  }
  // What this save replaces: the version read, else the file as found now.
  const TFileVersion found = over ? TFileVersion{} : FoundVersion(folder, name, at);
  const TFileVersion& from = over ? *over : found;
  if (!scratch && (durability != TSaveDurability::Regenerable || FirstSaveOfRun(folder, name)))
    RemoveStaleIn(folder, name);
  const bool flush = !scratch && durability == TSaveDurability::Flushed;

  static std::atomic<unsigned> counter{0};
  const std::string temp =
      TempStem(name, nameMax) + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  const int fd = ::openat(folder.Handle(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          existing ? 0600 : mode);
  if (fd < 0) {
    const int err = errno;
    SaveFailed(fileName, "cannot create a temporary file in " + folder.Path(), err,
               err == ENOENT ? 3 : InOutErrorCode(err));
  }
  bool removed = false;
  auto fail = [&](const char* what, int err) {
    ::close(fd);
    ::unlinkat(folder.Handle(), temp.c_str(), 0);
    removed = true;
    SaveFailed(fileName, what, err, 101);
  };
  TSha256 sum;  // of what is written, for the version saved
  auto writeAll = [&](const char* p, size_t left) {
    if (written) sum.Add(p, left);
    while (left > 0) {
      const ssize_t n = ::write(fd, p, std::min<size_t>(left, size_t(1) << 30));
      if (n < 0) {
        if (errno == EINTR) continue;
        fail("writing failed", errno);
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
  };
  if (!Next) {
    writeAll(static_cast<const char*>(data), size);
  } else {
    // What the caller raises (a failed read) leaves no temporary file either.
    try {
      std::string piece;
      size_t total = 0;
      while (Next(piece)) {
        writeAll(piece.data(), piece.size());
        total += piece.size();
        if (Written) Written(total);
      }
    } catch (...) {
      if (!removed) {
        ::close(fd);
        ::unlinkat(folder.Handle(), temp.c_str(), 0);
      }
      throw;
    }
  }
  if (existing) {
    // Keep the owner (when we may) and the mode of the file replaced.
    [[maybe_unused]] const int owned = ::fchown(fd, st.st_uid, st.st_gid);
    if (::fchmod(fd, mode) != 0) fail("setting the file mode failed", errno);
    // Its extended attributes and access control list too, or no save; a
    // file gone from the name meanwhile is another program's change.
    if (const TLostAttribute lost = CopyAttributes(folder, name, fd); !lost.What.empty()) {
      if (lost.Err == ENOENT && from.Exists) {
        ::close(fd);
        ::unlinkat(folder.Handle(), temp.c_str(), 0);
        ChangedMeanwhile(fileName, from, !over);
      }
      fail(lost.What.c_str(), lost.Err);
    }
  }
  if (flush && ::fsync(fd) != 0 && errno != EINVAL) fail("flushing to disk failed", errno);
  struct stat ours {};
  if (::fstat(fd, &ours) != 0) fail("it cannot be looked at", errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlinkat(folder.Handle(), temp.c_str(), 0);
    SaveFailed(fileName, "writing failed", err, 101);
  }
  // What another program wrote while this save was made is not replaced.
  if (!StillAsRead(folder, name, from)) {
    ::unlinkat(folder.Handle(), temp.c_str(), 0);
    ChangedMeanwhile(fileName, from, !over);
  }
  // Within the folder held: whatever was swapped in on the path meanwhile,
  // the file lands where the walk went.
  const int put = from.Exists ? ExchangeIfAsRead(folder, temp, name, from, ours) : MakeWhereNone(folder, temp, name);
  if (put == kLockedByAnother)
    SaveFailed(fileName,
               "another program holds a lock on it and has not let go within " + std::to_string(SaveLockWaitSeconds) +
                   " seconds; try again once it has",
               0, 5);
  if (put > 0) {
    if (noReplace) SaveFailed(fileName, "the file exists", EEXIST, InOutErrorCode(EEXIST));
    ChangedMeanwhile(fileName, from, !over);
  }
  if (put != 0) {
    const int err = errno;
    ::unlinkat(folder.Handle(), temp.c_str(), 0);
    SaveFailed(fileName, "replacing the file failed", err, InOutErrorCode(err));
  }
  if (written) *written = SavedVersion(folder, name, ours, sum.HexDigest());
  if (!flush) return;
  // The rename itself reaches the disk with the folder.
  const int dirFd = OpenListable(folder);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

// Whether a name may be made or written: refused (reason kept) when its path
// is longer than any reader opens, so that nothing is made that cannot be read.
bool Readable(const std::string& what, const std::string& fileName) {
  const std::string why = PathTooLong(fileName);
  return why.empty() || Refused(what, why, ENAMETOOLONG);
}

// A walk for an entry that answers yes or no; false (reason kept) when refused.
bool Reach(const std::string& what, const std::string& fileName, TLastName last, TReachedName& at, bool make = false,
           unsigned mode = 0777) {
  try {
    at = ReachName(fileName, last, make, mode);
    return true;
  } catch (const TFileProblem& p) {
    return Refused(what, p);
  }
}

int RemoveTreeIn(int parent, const std::string& name, int depth) {
  if (depth > 64) {
    errno = ELOOP;
    return -1;
  }
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return ::unlinkat(parent, name.c_str(), 0);  // a file or a link: itself
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return -1;
  }
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    const std::string n = entry->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  for (const std::string& n : names) {
    struct stat st;
    if (::fstatat(::dirfd(dir), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) RemoveTreeIn(::dirfd(dir), n, depth + 1);
    else ::unlinkat(::dirfd(dir), n.c_str(), 0);
  }
  ::closedir(dir);
  return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

std::string FileProblem() { return gFileProblem.Text(); }

bool ForceDirectories(const std::string& dir, unsigned mode) {
  TReachedName at;
  const std::string what = "Cannot make the folder " + dir;
  return !dir.empty() && Readable(what, dir) && Reach(what, dir, TLastName::Folder, at, true, mode);
}

bool CreateDir(const std::string& dir) {
  TReachedName at;
  const std::string what = "Cannot make the folder " + dir;
  if (dir.empty() || !Readable(what, dir) || !Reach(what, dir, TLastName::Itself, at)) return false;
  if (at.Name.empty() || at.Exists) return Refused(what, "it exists", EEXIST);
  return ::mkdirat(at.Folder.Handle(), at.Name.c_str(), 0777) == 0 || Failed(what, "making it failed", errno);
}

bool RemoveDir(const std::string& dir) {
  TReachedName at;
  const std::string what = "Cannot remove the folder " + dir;
  if (dir.empty() || !Reach(what, ExcludeTrailingPathDelimiter(dir), TLastName::Itself, at)) return false;
  if (at.Name.empty() || !at.Exists || !S_ISDIR(at.Stat.st_mode)) return Refused(what, "it is no folder", ENOTDIR);
  return ::unlinkat(at.Folder.Handle(), at.Name.c_str(), AT_REMOVEDIR) == 0 ||
         Failed(what, "removing it failed", errno);
}

bool RemoveFolderTree(const std::string& dir) {
  TReachedName at;
  const std::string what = "Cannot remove the folder " + dir;
  if (dir.empty() || !Reach(what, ExcludeTrailingPathDelimiter(dir), TLastName::Itself, at)) return false;
  if (at.Name.empty() || !at.Exists) return Refused(what, "it does not exist", ENOENT);
  return RemoveTreeIn(at.Folder.Handle(), at.Name, 0) == 0 || Failed(what, "removing it failed", errno);
}

bool MakePrivateFolder(const std::string& dir) {
  TReachedName at;
  const std::string folder = ExcludeTrailingPathDelimiter(dir);
  if (dir.empty() || !Reach("Cannot make the private folder " + folder, folder, TLastName::Itself, at)) return false;
  gFileProblem.Clear();
  if (at.Name.empty()) return Refused(folder, "it is no folder of its own", EEXIST);
  if (::mkdirat(at.Folder.Handle(), at.Name.c_str(), 0700) != 0 && errno != EEXIST)
    return Failed(folder, "making it failed", errno);
  const int fd = ::openat(at.Folder.Handle(), at.Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Refused(folder, "it is not a folder", errno == ELOOP || errno == ENOTDIR ? 0 : errno);
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && st.st_uid != ::getuid()) ok = Refused(folder, "it belongs to another user", 0);
  else if (ok && (st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
    ok = Failed(folder, "making it private failed", errno);
  ::close(fd);
  return ok;
}

bool DeleteFile(const std::string& fileName) {
  TReachedName at;
  const std::string what = "Cannot delete " + fileName;
  if (fileName.empty() || !Reach(what, fileName, TLastName::Itself, at)) return false;
  if (!at.Exists) return Refused(what, "it does not exist", ENOENT);
  if (at.Name.empty() || S_ISDIR(at.Stat.st_mode)) return Refused(what, "it is a folder", EISDIR);
  return ::unlinkat(at.Folder.Handle(), at.Name.c_str(), 0) == 0 || Failed(what, "deleting it failed", errno);
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
  const std::string what = "Cannot rename " + oldName + " to " + newName;
  if (oldName.empty() || newName.empty()) return Refused(what, "empty file name", ENOENT);
  TReachedName from, to;
  if (!Readable(what, newName) || !Reach(what, oldName, TLastName::Itself, from) ||
      !Reach(what, newName, TLastName::Itself, to))
    return false;
  if (!from.Exists || from.Name.empty()) return Refused(what, "it does not exist", ENOENT);
  if (oldName == newName) return true;
  if (to.Name.empty()) return Refused(what, "the new name is a folder", EEXIST);
  // The class library's rename never replaces an existing file.
  if (::renameat2(from.Folder.Handle(), from.Name.c_str(), to.Folder.Handle(), to.Name.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return Failed(what, "renaming failed", errno);
  struct stat st;  // a file system without no-replace renames
  if (::fstatat(to.Folder.Handle(), to.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return Refused(what, "the new name exists", EEXIST);
  return ::renameat(from.Folder.Handle(), from.Name.c_str(), to.Folder.Handle(), to.Name.c_str()) == 0 ||
         Failed(what, "renaming failed", errno);
}

bool MoveFileOver(const std::string& oldName, const std::string& newName, TMoveOver how, int mode) {
  if (oldName.empty() || newName.empty()) return false;
  const std::string what = "Cannot move " + oldName + " to " + newName;
  TReachedName from, to;
  // As a rename: a link at either name is the file meant, not what it leads to.
  if (!Readable(what, newName) || !Reach(what, oldName, TLastName::Itself, from) ||
      !Reach(what, newName, TLastName::Itself, to))
    return false;
  if (!from.Exists || from.Name.empty() || !S_ISREG(from.Stat.st_mode))
    return Refused(what, "it is no plain file", ENOENT);
  if (to.Name.empty() || (to.Exists && S_ISDIR(to.Stat.st_mode)))
    return Refused(what, "the target is a folder", EISDIR);
  if (how == TMoveOver::KeepExisting && to.Exists) return Refused(what, "the target exists", EEXIST);
  if (mode >= 0) {
    const int fd = ::openat(from.Folder.Handle(), from.Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Failed(what, "it cannot be opened", errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      const int err = errno;
      ::close(fd);
      return Failed(what, "it cannot be looked at", err);
    }
    if (!S_ISREG(st.st_mode)) {
      ::close(fd);
      return Refused(what, "it is no plain file", ENOENT);
    }
    // The mode is the file's, not its name's: another name of it would change too.
    if (const std::string why = OtherNameReason(st); !why.empty()) {
      ::close(fd);
      return Refused(what, why, EMLINK);
    }
    const bool moded = ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0;
    ::close(fd);
    if (!moded) return Failed(what, "setting its mode failed", errno);
  }
  if (how == TMoveOver::Replace)
    return ::renameat(from.Folder.Handle(), from.Name.c_str(), to.Folder.Handle(), to.Name.c_str()) == 0 ||
           Failed(what, "moving failed", errno);
  if (::renameat2(from.Folder.Handle(), from.Name.c_str(), to.Folder.Handle(), to.Name.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return Failed(what, "moving failed", errno);
  // A file system without no-replace renames: a new link fails where a name is.
  if (::linkat(from.Folder.Handle(), from.Name.c_str(), to.Folder.Handle(), to.Name.c_str(), 0) != 0)
    return Failed(what, "moving failed", errno);
  ::unlinkat(from.Folder.Handle(), from.Name.c_str(), 0);
  return true;
}

bool CopyFile(const std::string& source, const std::string& target, bool failIfExists) {
  if (source.empty() || target.empty()) return false;
  struct stat src, dst;
  if (::stat(source.c_str(), &src) != 0) return Failed("Cannot copy " + source, "it cannot be read", errno);
  if (S_ISDIR(src.st_mode)) return Refused("Cannot copy " + source, "it is a folder", EISDIR);
  if (::stat(target.c_str(), &dst) == 0 && src.st_dev == dst.st_dev && src.st_ino == dst.st_ino)
    return Refused("Cannot copy " + source + " to " + target, "they are the same file", EEXIST);
  try {
    const std::string bytes = ReadFileText(source);
    SaveAtomically(target, bytes.data(), bytes.size(), {}, {}, failIfExists);
  } catch (const EInOutError& e) {
    gFileProblem.Set(e.Message());
    errno = e.SysError != 0 ? e.SysError : EACCES;
    return false;
  }
  return true;
}

void WriteFileAtomic(const std::string& fileName, const std::string& data, TSaveDurability durability) {
  SaveAtomically(fileName, data.data(), data.size(), {}, {}, false, durability);
}

void WriteFileAtomic(const std::string& fileName, const void* data, size_t size, TSaveDurability durability) {
  SaveAtomically(fileName, data, size, {}, {}, false, durability);
}

void WriteFileAtomic(const std::string& fileName, const std::function<bool(std::string& piece)>& Next,
                     const std::function<void(size_t written)>& Written) {
  SaveAtomically(fileName, nullptr, 0, Next, Written);
}

TFileVersion VersionOfOpenFile(int handle, const std::string* bytesRead) {
  TFileVersion v;
  v.Exists = true;  // a file that cannot be looked at or read matches none: no save over it
  struct stat st;
  if (::fstat(handle, &st) != 0) return v;
  std::string digest = bytesRead ? DigestOf(bytesRead->data(), bytesRead->size()) : DigestOfHandle(handle);
  if (digest.empty()) return v;
  v.Device = st.st_dev;
  v.Inode = st.st_ino;
  v.Size = st.st_size;
  v.Modified = st.st_mtim;
  v.Changed = st.st_ctim;
  v.Digest = std::move(digest);
  return v;
}

TFileVersion LookAtFile(const std::string& fileName) {
  TFileVersion v;
  struct stat st;
  if (::stat(fileName.c_str(), &st) != 0) return v;
  v.Exists = true;
  v.Device = st.st_dev;
  v.Inode = st.st_ino;
  v.Size = st.st_size;
  v.Modified = st.st_mtim;
  v.Changed = st.st_ctim;
  return v;
}

bool FileIsVersion(const std::string& fileName, const TFileVersion& version) {
  struct stat st;
  if (::stat(fileName.c_str(), &st) != 0) return !version.Exists && errno == ENOENT;
  return version.Exists && st.st_dev == version.Device && st.st_ino == version.Inode && st.st_size == version.Size &&
         SameTime(st.st_mtim, version.Modified) && SameTime(st.st_ctim, version.Changed);
}

TFileVersion WriteFileAtomicOver(const std::string& fileName, const std::string& data, const TFileVersion& read) {
  TFileVersion saved;
  SaveAtomically(fileName, data.data(), data.size(), {}, {}, false, TSaveDurability::Flushed, &read, &saved);
  return saved;
}

namespace {
void AppendIn(const std::string& fileName, const THeldFolder& folder, const std::string& name, const std::string& text);
}  // namespace

void AppendFile(const std::string& fileName, const std::string& text) {
  const auto failed = [&](const TFileProblem& p) {
    throw EInOutError("Cannot write " + fileName + ": " + ProblemText(p) + ".", p.Code, p.Err);
  };
  TReachedName at;
  if (const std::string why = PathTooLong(fileName); !why.empty()) failed({why, 0, InOutErrorCode(ENAMETOOLONG)});
  try {
    at = ReachName(fileName, TLastName::Followed);
  } catch (const TFileProblem& p) {
    failed(p);
  }
  if (at.Name.empty()) failed({"it is a folder", 0, 5});
  if (at.Exists && !S_ISREG(at.Stat.st_mode)) failed({SpecialFileReason(at.Stat, -1), 0, 5});
  AppendIn(fileName, at.Folder, at.Name, text);
}

namespace {

// The append of fileName once reached: at name in the folder held.
void AppendIn(const std::string& fileName, const THeldFolder& folder, const std::string& name,
              const std::string& text) {
  const auto failed = [&](const TFileProblem& p) {
    throw EInOutError("Cannot write " + fileName + ": " + ProblemText(p) + ".", p.Code, p.Err);
  };
  TFileProblem why("");
  const int fd = OpenJudged(folder, name, O_WRONLY | O_APPEND | O_CREAT, 0666, AnyOwner, why);
  if (fd < 0) failed(why);
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      failed({"writing failed", err, 101});
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::close(fd) != 0) failed({"writing failed", errno, 101});
}

}  // namespace

TRunFolder::TRunFolder(const std::string& folder) : FFolder(ExcludeTrailingPathDelimiter(folder)) {
  try {
    FHeld = std::move(ReachName(FFolder.empty() ? "." : FFolder, TLastName::Folder).Folder);
  } catch (const TFileProblem&) {
    // Each save walks and says why.
  }
}

bool TRunFolder::Holds(const std::string& fileName) const {
  // Exactly the folder as named and one name in it ('\\' is no separator to a walk).
  const std::string name = ExtractFileName(fileName);
  if (!FHeld.Held() || fileName.find('\\') != std::string::npos || name.empty() || name == "." || name == "..")
    return false;
  return fileName == (FFolder.empty() ? name : IncludeTrailingPathDelimiter(FFolder) + name);
}

namespace {

// The name of fileName in the folder held as it is now; false when a walk
// of its own must judge it (a link there, or a name that cannot be looked at).
bool LookIn(const THeldFolder& folder, const std::string& name, bool& exists, struct stat& st) {
  if (::fstatat(folder.Handle(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    exists = true;
    return !S_ISLNK(st.st_mode);
  }
  exists = false;
  st = {};
  return errno == ENOENT;
}

}  // namespace

void TRunFolder::WriteFileAtomic(const std::string& fileName, const std::string& data,
                                 TSaveDurability durability) const {
  bool exists = false;
  struct stat st;
  const std::string name = ExtractFileName(fileName);
  if (!Holds(fileName) || !PathTooLong(fileName).empty() || !LookIn(FHeld, name, exists, st))
    return ::WriteFileAtomic(fileName, data, durability);
  const TReachedNameIn at{FHeld, name, exists, st};
  JudgeSaveTarget(fileName, at, false);
  SaveIn(fileName, at, data.data(), data.size(), {}, {}, false, durability);
}

void TRunFolder::AppendFile(const std::string& fileName, const std::string& text) const {
  bool exists = false;
  struct stat st;
  const std::string name = ExtractFileName(fileName);
  if (!Holds(fileName) || !PathTooLong(fileName).empty() || !LookIn(FHeld, name, exists, st) ||
      (exists && !S_ISREG(st.st_mode)))
    return ::AppendFile(fileName, text);
  AppendIn(fileName, FHeld, name, text);
}

int OpenFileForWriting(const std::string& fileName, int flags, unsigned mode) {
  TReachedName at;
  const std::string what = "Cannot open " + fileName + " for writing";
  // As open takes it: with O_NOFOLLOW a link at the name is refused, not followed.
  const TLastName last = (flags & O_NOFOLLOW) != 0 ? TLastName::Itself : TLastName::Followed;
  if (fileName.empty() || !Readable(what, fileName) || !Reach(what, fileName, last, at)) return -1;
  if (at.Name.empty()) {
    Refused(what, "it is a folder", EISDIR);
    return -1;
  }
  TFileProblem why("");
  const int fd = OpenJudged(at.Folder, at.Name, flags, mode, AnyOwner, why);
  if (fd < 0) {
    const int err = errno;
    Refused(what, why);
    errno = err;
  }
  return fd;
}

bool SetFileModified(const std::string& fileName, const struct timespec& when) {
  TReachedName at;
  const std::string what = "Cannot set the time of " + fileName;
  if (fileName.empty() || !Reach(what, fileName, TLastName::Followed, at)) return false;
  if (!at.Exists) return Refused(what, "it does not exist", ENOENT);
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = when;
  return ::utimensat(at.Folder.Handle(), at.Name.empty() ? "." : at.Name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ||
         Failed(what, "setting it failed", errno);
}

int RemoveStaleTempFiles(const std::string& fileName) {
  TReachedName at;
  if (fileName.empty() || !Reach("Cannot tidy beside " + fileName, fileName, TLastName::Itself, at) || at.Name.empty())
    return 0;
  return RemoveStaleIn(at.Folder, at.Name);
}

namespace {

// Whether name is one name in the held folder; refused (reason kept) when not.
bool OneNameIn(const std::string& what, const THeldFolder& folder, const std::string& name) {
  if (!folder.Held()) return Refused(what, "its folder is not held", EBADF);
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return Refused(what, "it is not one name in the folder", EINVAL);
  return true;
}

}  // namespace

int OpenInHeldFolder(const THeldFolder& folder, const std::string& name, int flags, unsigned mode, uid_t besideOwner,
                     std::string* reason) {
  const std::string what = "Cannot open " + folder.PathOf(name);
  if (!OneNameIn(what, folder, name)) return -1;
  TFileProblem why("");
  const int fd = OpenJudged(folder, name, flags, mode, besideOwner, why);
  if (fd < 0) {
    const int err = errno;
    Refused(what, why);
    if (reason) *reason = ProblemText(why);
    errno = err;
  }
  return fd;
}

bool DeleteInHeldFolder(const THeldFolder& folder, const std::string& name) {
  const std::string what = "Cannot delete " + folder.PathOf(name);
  return OneNameIn(what, folder, name) &&
         (::unlinkat(folder.Handle(), name.c_str(), 0) == 0 || Failed(what, "deleting it failed", errno));
}

TReachedName CreateUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix) {
  TReachedName at;
  const std::string where = folder.empty() ? std::string(".") : folder;
  if (!Reach("Cannot make a file in " + where, where, TLastName::Folder, at)) return at;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = prefix + RandomLetters() + suffix;
    const int fd =
        ::openat(at.Folder.Handle(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      at.Name = name;
      return at;
    }
    if (errno != EEXIST) break;
  }
  Failed("Cannot make a file in " + where, "no new name could be made", errno);
  at.Name.clear();
  return at;
}

int OpenNamelessFile(const std::string& folder, TReachedName& at) {
  const std::string where = folder.empty() ? std::string(".") : folder;
  if (!Reach("Cannot make a file in " + where, where, TLastName::Folder, at)) return -1;
  int fd = ::openat(at.Folder.Handle(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  // File systems (or kernels) without nameless files answer one of these.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    TReachedName made = CreateUniqueFile(where, "WUPD", ".tmp");
    if (made.Name.empty()) return -1;
    fd = ::openat(made.Folder.Handle(), made.Name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    at = std::move(made);
  }
  if (fd < 0) Failed("Cannot make a file in " + where, "making it failed", errno);
  return fd;
}

bool NameNamelessFile(int handle, TReachedName& at, const std::string& prefix, const std::string& suffix) {
  if (!at.Name.empty()) return true;
  if (!at.Folder.Held()) return false;
  const std::string self = "/proc/self/fd/" + std::to_string(handle);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = prefix + RandomLetters() + suffix;
    // The nameless file gets its name through its /proc link; a name taken
    // already means another try with new letters.
    if (::linkat(AT_FDCWD, self.c_str(), at.Folder.Handle(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      at.Name = name;
      return true;
    }
    if (errno != EEXIST) break;
  }
  return Failed("Cannot name a file in " + at.Folder.Path(), "no new name could be made", errno);
}

std::string CreateUniqueFolder(const std::string& prefix) {
  const std::string parent = ExtractFileDir(prefix), stem = ExtractFileName(prefix);
  TReachedName at;
  if (!Reach("Cannot make a folder " + prefix, parent.empty() ? "." : parent, TLastName::Folder, at)) return {};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string letters = RandomLetters();
    if (::mkdirat(at.Folder.Handle(), (stem + letters).c_str(), 0700) == 0) return prefix + letters + "/";
    if (errno != EEXIST) break;
  }
  Failed("Cannot make a folder " + prefix, "no new name could be made", errno);
  return {};
}

namespace {

// The pid a holder of a save lock wrote into its lock file; 0 when none.
pid_t LockHolder(int handle) {
  char text[16] = {};
  const ssize_t n = ::pread(handle, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  long pid = 0;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9' && pid < 100000000; ++i)
    pid = pid * 10 + (text[i] - '0');
  return static_cast<pid_t>(pid);
}

}  // namespace

TFolderLock::TFolderLock(const std::string& fileName) : FFileName(fileName), FTarget(fileName) {
  if (fileName.empty() || !PathTooLong(fileName).empty()) return;
  TReachedName at;
  try {
    at = ReachName(fileName, TLastName::Followed);
  } catch (const TFileProblem&) {
    return;  // the save walks again and says why
  }
  struct stat folder;
  if (at.Name.empty() || ::fstat(at.Folder.Handle(), &folder) != 0) return;
  FTarget = at.Folder.PathOf(at.Name);
  FName = at.Name;
  FFolder = std::move(at.Folder);
  TReachedName locks;
  try {
    locks = ReachName(SaveLockFolder(), TLastName::Folder);
  } catch (const TFileProblem& p) {
    NotLocked("the folder for locks cannot be reached: " + ProblemText(p));
    return;
  } catch (const EInOutError& e) {
    NotLocked("there is no folder for locks: " + e.Message());
    return;
  }
  char name[64];
  std::snprintf(name, sizeof name, "%llx-%llx.lock", static_cast<unsigned long long>(folder.st_dev),
                static_cast<unsigned long long>(folder.st_ino));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(SaveLockWaitSeconds);
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    // A stored file of one name alone: a link, a pipe or a folder put at the
    // name is no lock, and is left as it is.
    TFileProblem why("");
    const int fd = OpenJudged(locks.Folder, name, O_RDWR | O_CREAT, 0600, AnyOwner, why);
    if (fd < 0) {
      NotLocked("the lock file " + locks.Folder.PathOf(name) + ": " + ProblemText(why));
      return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Its last holder removes the file as it lets go: a lock taken on a
      // file no longer at the name is no lock, and is tried again.
      struct stat held, named;
      if (::fstat(fd, &held) == 0 && ::fstatat(locks.Folder.Handle(), name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        // For the words of another's refusal only: not written, it is not said.
        [[maybe_unused]] const bool said =
            ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
        FHandle = fd;
        FLocks = std::move(locks.Folder);
        FLockName = name;
        return;
      }
      ::close(fd);
      continue;
    }
    const int err = errno;
    const pid_t holder = err == EWOULDBLOCK ? LockHolder(fd) : 0;
    ::close(fd);
    if (err == EINTR) continue;
    if (err != EWOULDBLOCK) {
      NotLocked("the file system of " + locks.Folder.Path() + " takes no locks - " + std::strerror(err));
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline)
      SaveFailed(fileName,
                 "another program" + (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
                     " is saving into its folder " + FFolder.Path() + " and has not finished within " +
                     std::to_string(SaveLockWaitSeconds) + " seconds; try again once it has",
                 0, 5);
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

void TFolderLock::NotLocked(const std::string& why) {
  FUnlocked = why;
  while (!FUnlocked.empty() && FUnlocked.back() == '.') FUnlocked.pop_back();
  SayNotice("Saves are made without the lock that keeps this user's saves into one folder apart (" + FUnlocked +
            "). Each save still replaces its file only while no other program has changed it, and says so where "
            "one has.");
}

TFolderLock::~TFolderLock() {
  if (FHandle < 0) return;
  // Still held: no one takes it before it is gone. Only while the name is
  // this file: whatever the user put there since stays.
  struct stat held, named;
  if (::fstat(FHandle, &held) == 0 && ::fstatat(FLocks.Handle(), FLockName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    ::unlinkat(FLocks.Handle(), FLockName.c_str(), 0);
  ::close(FHandle);  // also releases the lock
}

void TFolderLock::WriteFileAtomic(const std::string& data) const { Save(data, nullptr); }

TFileVersion TFolderLock::WriteFileAtomicOver(const std::string& data, const TFileVersion& read) const {
  return Save(data, &read);
}

TFileVersion TFolderLock::SaveMadeFromRead(const std::function<TMadeFromRead()>& Make) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(SaveLockWaitSeconds);
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    const TMadeFromRead made = Make();
    try {
      return Save(made.Bytes, &made.Read);
    } catch (const EFileChanged&) {
      // Each refusal is another program's save that went through: the file
      // is read again with it, however many writers share no lock.
      if (std::chrono::steady_clock::now() >= deadline) throw;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

TFileVersion TFolderLock::Save(const std::string& data, const TFileVersion* read) const {
  TFileVersion saved;
  bool exists = false;
  struct stat st;
  if (!FFolder.Held()) {
    SaveAtomically(FFileName, data.data(), data.size(), {}, {}, false, TSaveDurability::Flushed, read, &saved);
    return saved;
  }
  if (!LookIn(FFolder, FName, exists, st)) {
    // A link put at the name since it was resolved: judged as a path resolved already.
    const TFollowNoLinks none;
    SaveAtomically(FTarget, data.data(), data.size(), {}, {}, false, TSaveDurability::Flushed, read, &saved);
    return saved;
  }
  const TReachedNameIn at{FFolder, FName, exists, st};
  JudgeSaveTarget(FFileName, at, false);
  SaveIn(FFileName, at, data.data(), data.size(), {}, {}, false, TSaveDurability::Flushed, read, &saved);
  return saved;
}

void CheckSaveTarget(const std::string& fileName) { ReachSaveTarget(fileName, false); }
