// SQLite's files reached through held folders: a VFS of ours (dbfiles.h).
#include "platform/db/dbfiles.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <new>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/heldfolder.h"
#include "platform/rtl/positions.h"

struct TDatabaseFiles::TImpl {
  sqlite3_vfs Vfs{};
  sqlite3_vfs* System = nullptr;  // SQLite's own: the clock, sleeping and random bytes
  std::string Name;
  // The folders of the databases open through this file system (held by
  // the walk that reached them), where their journals and logs go too.
  std::vector<std::unique_ptr<THeldFolder>> Folders;
  std::string Problem;
  // The databases opened for reading only, by their names, each with why it
  // may not be written (the file layer's words): said when a write fails.
  std::map<std::string, std::string> ReadOnly;

  // The folder of a name SQLite gives (one of those held, or, for a name in
  // another, walked for it alone into own) and its last name; false (the
  // reason kept) when the walk is refused.
  bool Resolve(const char* zName, const THeldFolder*& folder, std::unique_ptr<THeldFolder>& own, std::string& last);
};

namespace {

// SQLite's lock bytes in a database (on its lock-byte page, never read or
// written), and those of the shared memory of its write-ahead log, where
// SQLite's own file system puts them: programs using it see these locks.
constexpr off_t PendingByte = 0x40000000;
constexpr off_t ReservedByte = PendingByte + 1;
constexpr off_t SharedFirst = PendingByte + 2;
constexpr off_t SharedSize = 510;
constexpr off_t ShmBase = (22 + SQLITE_SHM_NLOCK) * 4;
constexpr off_t ShmDms = ShmBase + SQLITE_SHM_NLOCK;
constexpr int kPathRoom = 2 * 4096;

struct TShm {
  int Fd = -1;
  int RegionSize = 0;
  std::vector<void*> Regions;
};

struct THeldFile : sqlite3_file {
  THeldFile() { pMethods = nullptr; }
  TDatabaseFiles::TImpl* Owner = nullptr;
  int Fd = -1;
  int Lock = SQLITE_LOCK_NONE;
  const THeldFolder* Folder = nullptr;  // none for a nameless file
  std::unique_ptr<THeldFolder> Own;
  std::string Name;
  bool SyncFolder = false;  // a new journal: its folder is flushed with its first flush
  bool PersistWal = false;
  bool PowersafeOverwrite = true;
  std::unique_ptr<TShm> Shm;
};

TDatabaseFiles::TImpl& ImplOf(sqlite3_vfs* vfs) { return *static_cast<TDatabaseFiles::TImpl*>(vfs->pAppData); }
THeldFile& FileOf(sqlite3_file* file) { return *static_cast<THeldFile*>(file); }

// A lock on bytes of the file's open description (not the process's, as
// a plain lock is): F_RDLCK, F_WRLCK or F_UNLCK, never waited for.
bool LockBytes(int fd, short type, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  while (::fcntl(fd, F_OFD_SETLK, &lock) != 0)
    if (errno != EINTR) return false;
  return true;
}

// Whether another description holds a lock the one asked for would meet.
bool OthersLock(int fd, short type, off_t start, off_t length, short& held) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  held = lock.l_type;
  return true;
}

int LockFailed() { return errno == EAGAIN || errno == EACCES ? SQLITE_BUSY : SQLITE_IOERR_LOCK; }

// A call of the system failed: a full disk (or quota) is said as such,
// whichever of the files it met, anything else as the error given.
bool DiskFull(int err) { return err == ENOSPC || err == EDQUOT; }
int Failure(int code) { return DiskFull(errno) ? SQLITE_FULL : code; }

bool SyncFolderOf(const THeldFolder& folder) {
  const int fd = ::openat(folder.Handle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // a folder that cannot be read is not flushed, as SQLite's own does
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return synced;
}

// ---- The file's methods

int Close(sqlite3_file* file) {
  THeldFile& f = FileOf(file);
  if (f.Shm) {
    for (void* region : f.Shm->Regions) ::munmap(region, static_cast<size_t>(f.Shm->RegionSize));
    ::close(f.Shm->Fd);
  }
  if (f.Fd >= 0) ::close(f.Fd);
  f.~THeldFile();
  return SQLITE_OK;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  char* p = static_cast<char*>(buffer);
  size_t left = static_cast<size_t>(amount);
  while (left > 0) {
    const ssize_t n = ::pread(FileOf(file).Fd, p, left, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SQLITE_IOERR_READ;
    if (n == 0) {
      std::memset(p, 0, left);  // SQLite's rule for a read past the end
      return SQLITE_IOERR_SHORT_READ;
    }
    p += n;
    left -= static_cast<size_t>(n);
    offset += n;
  }
  return SQLITE_OK;
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  const char* p = static_cast<const char*>(buffer);
  size_t left = static_cast<size_t>(amount);
  while (left > 0) {
    const ssize_t n = ::pwrite(FileOf(file).Fd, p, left, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 ? SQLITE_FULL : Failure(SQLITE_IOERR_WRITE);
    p += n;
    left -= static_cast<size_t>(n);
    offset += n;
  }
  return SQLITE_OK;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  return ::ftruncate(FileOf(file).Fd, size) == 0 ? SQLITE_OK : Failure(SQLITE_IOERR_TRUNCATE);
}

int Sync(sqlite3_file* file, int flags) {
  THeldFile& f = FileOf(file);
  const int done = (flags & SQLITE_SYNC_DATAONLY) != 0 ? ::fdatasync(f.Fd) : ::fsync(f.Fd);
  if (done != 0 && errno != EINVAL) return Failure(SQLITE_IOERR_FSYNC);
  if (f.SyncFolder && f.Folder) {
    f.SyncFolder = false;
    if (!SyncFolderOf(*f.Folder)) return SQLITE_IOERR_DIR_FSYNC;
  }
  return SQLITE_OK;
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  struct stat st;
  if (::fstat(FileOf(file).Fd, &st) != 0) return SQLITE_IOERR_FSTAT;
  *size = st.st_size;
  return SQLITE_OK;
}

// SQLite's locking of a database: a reader holds a read lock on one of the
// reader bytes, a writer about to write the reserved byte, a writer waiting
// for the readers to go the pending byte (no new reader starts), and a
// writer writing a write lock on all the reader bytes.
int Lock(sqlite3_file* file, int level) {
  THeldFile& f = FileOf(file);
  if (f.Lock >= level) return SQLITE_OK;
  if (level == SQLITE_LOCK_SHARED) {
    if (!LockBytes(f.Fd, F_RDLCK, PendingByte, 1)) return LockFailed();
    const bool read = LockBytes(f.Fd, F_RDLCK, SharedFirst, SharedSize);
    const int err = errno;
    if (!LockBytes(f.Fd, F_UNLCK, PendingByte, 1)) return SQLITE_IOERR_UNLOCK;
    if (!read) {
      errno = err;
      return LockFailed();
    }
  } else if (level == SQLITE_LOCK_RESERVED) {
    if (!LockBytes(f.Fd, F_WRLCK, ReservedByte, 1)) return LockFailed();
  } else {
    if (f.Lock < SQLITE_LOCK_PENDING) {
      if (!LockBytes(f.Fd, F_WRLCK, PendingByte, 1)) return LockFailed();
      f.Lock = SQLITE_LOCK_PENDING;
    }
    if (!LockBytes(f.Fd, F_WRLCK, SharedFirst, SharedSize)) return LockFailed();
  }
  f.Lock = level;
  return SQLITE_OK;
}

int Unlock(sqlite3_file* file, int level) {
  THeldFile& f = FileOf(file);
  if (f.Lock <= level) return SQLITE_OK;
  if (f.Lock > SQLITE_LOCK_SHARED) {
    if (level == SQLITE_LOCK_SHARED && !LockBytes(f.Fd, F_RDLCK, SharedFirst, SharedSize)) return SQLITE_IOERR_RDLOCK;
    if (!LockBytes(f.Fd, F_UNLCK, PendingByte, 2)) return SQLITE_IOERR_UNLOCK;
  }
  if (level == SQLITE_LOCK_NONE && !LockBytes(f.Fd, F_UNLCK, 0, 0)) return SQLITE_IOERR_UNLOCK;
  f.Lock = level;
  return SQLITE_OK;
}

int CheckReservedLock(sqlite3_file* file, int* reserved) {
  THeldFile& f = FileOf(file);
  short held = F_UNLCK;
  if (f.Lock <= SQLITE_LOCK_SHARED && !OthersLock(f.Fd, F_WRLCK, ReservedByte, 1, held))
    return SQLITE_IOERR_CHECKRESERVEDLOCK;
  *reserved = f.Lock > SQLITE_LOCK_SHARED || held != F_UNLCK;
  return SQLITE_OK;
}

// Whether the file is no longer under its name in its folder (deleted, or
// another put there): SQLite then writes nothing more to it, and the
// problem says which.
bool Moved(const THeldFile& f) {
  if (!f.Folder) return false;
  struct stat mine, named;
  const bool gone = ::fstatat(f.Folder->Handle(), f.Name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0;
  if (!gone && ::fstat(f.Fd, &mine) == 0 && mine.st_nlink > 0 && named.st_dev == mine.st_dev &&
      named.st_ino == mine.st_ino)
    return false;
  f.Owner->Problem =
      "Cannot write " + f.Folder->PathOf(f.Name) + ": " +
      (gone ? "it was deleted since it was opened" : "another file was put in its place since it was opened") + ".";
  return true;
}

// A setting SQLite reads with a negative value and sets with another.
void Setting(bool& setting, void* arg) {
  int& value = *static_cast<int*>(arg);
  if (value < 0) value = setting;
  else setting = value != 0;
}

int FileControl(sqlite3_file* file, int op, void* arg) {
  THeldFile& f = FileOf(file);
  switch (op) {
    case SQLITE_FCNTL_LOCKSTATE: *static_cast<int*>(arg) = f.Lock; return SQLITE_OK;
    case SQLITE_FCNTL_LAST_ERRNO: *static_cast<int*>(arg) = 0; return SQLITE_OK;
    case SQLITE_FCNTL_CHUNK_SIZE:
    case SQLITE_FCNTL_SIZE_HINT: return SQLITE_OK;
    case SQLITE_FCNTL_PERSIST_WAL: Setting(f.PersistWal, arg); return SQLITE_OK;
    case SQLITE_FCNTL_POWERSAFE_OVERWRITE: Setting(f.PowersafeOverwrite, arg); return SQLITE_OK;
    case SQLITE_FCNTL_VFSNAME:
      *static_cast<char**>(arg) = sqlite3_mprintf("%s", f.Owner->Name.c_str());
      return SQLITE_OK;
    case SQLITE_FCNTL_HAS_MOVED: *static_cast<int*>(arg) = Moved(f); return SQLITE_OK;
    default: return SQLITE_NOTFOUND;
  }
}

int SectorSize(sqlite3_file*) { return 4096; }

int DeviceCharacteristics(sqlite3_file* file) {
  return FileOf(file).PowersafeOverwrite ? SQLITE_IOCAP_POWERSAFE_OVERWRITE : 0;
}

// ---- The shared memory of a write-ahead log: "<database>-shm" beside it.

int OpenShm(THeldFile& f) {
  struct stat db;
  if (::fstat(f.Fd, &db) != 0) return SQLITE_IOERR_FSTAT;
  auto shm = std::make_unique<TShm>();
  shm->Fd = OpenInHeldFolder(*f.Folder, f.Name + "-shm", O_RDWR | O_CREAT, db.st_mode & 0777, db.st_uid);
  if (shm->Fd < 0) {
    f.Owner->Problem = FileProblem();
    return SQLITE_CANTOPEN;
  }
  if (::geteuid() == 0) {
    [[maybe_unused]] const int owned = ::fchown(shm->Fd, db.st_uid, db.st_gid);
  }
  // The first to open it, with no other holding it, starts it afresh (what
  // a crash left there is not trusted); one being started is waited for.
  short held = F_UNLCK;
  int rc = SQLITE_OK;
  if (!OthersLock(shm->Fd, F_WRLCK, ShmDms, 1, held)) rc = SQLITE_IOERR_LOCK;
  else if (held == F_WRLCK) rc = SQLITE_BUSY;
  else if (held == F_UNLCK && !LockBytes(shm->Fd, F_WRLCK, ShmDms, 1)) rc = LockFailed();
  else if (held == F_UNLCK && ::ftruncate(shm->Fd, 3) != 0) rc = Failure(SQLITE_IOERR_SHMOPEN);
  if (rc == SQLITE_OK && !LockBytes(shm->Fd, F_RDLCK, ShmDms, 1)) rc = LockFailed();
  if (rc != SQLITE_OK) {
    ::close(shm->Fd);
    return rc;
  }
  f.Shm = std::move(shm);
  return SQLITE_OK;
}

int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  THeldFile& f = FileOf(file);
  *out = nullptr;
  if (!f.Folder) return SQLITE_IOERR_SHMOPEN;
  if (!f.Shm) {
    if (const int rc = OpenShm(f); rc != SQLITE_OK) return rc;
  }
  TShm& shm = *f.Shm;
  if (shm.RegionSize != 0 && shm.RegionSize != size) return SQLITE_IOERR_SHMMAP;
  shm.RegionSize = size;
  const size_t want = static_cast<size_t>(region) + 1;
  if (shm.Regions.size() < want) {
    const off_t need = static_cast<off_t>(want) * size;
    struct stat st;
    if (::fstat(shm.Fd, &st) != 0) return SQLITE_IOERR_SHMSIZE;
    if (st.st_size < need) {
      if (!extend) return SQLITE_OK;
      // The last byte of each new page written: a full disk fails here, not
      // at a touch of the memory.
      constexpr off_t page = 4096;
      for (off_t at = st.st_size / page; at < need / page; ++at)
        if (::pwrite(shm.Fd, "", 1, at * page + page - 1) != 1) {
          const int err = errno;
          if (!DiskFull(err)) return SQLITE_IOERR_SHMSIZE;
          f.Owner->Problem = "Cannot write " + f.Folder->PathOf(f.Name + "-shm") + ": " + std::strerror(err) + ".";
          return SQLITE_FULL;
        }
    }
    while (shm.Regions.size() < want) {
      void* p = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, shm.Fd,
                       static_cast<off_t>(shm.Regions.size()) * size);
      if (p == MAP_FAILED) return SQLITE_IOERR_SHMMAP;
      shm.Regions.push_back(p);
    }
  }
  *out = At(shm.Regions, region);
  return SQLITE_OK;
}

// The write lock of a write-ahead log: its holder alone adds to the log.
constexpr int WalWriteLock = 0;

int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
  THeldFile& f = FileOf(file);
  if (!f.Shm) return SQLITE_IOERR_SHMLOCK;
  // A database replaced or deleted since it was opened takes no more writes
  // (SQLite asks in rollback mode only): its log would be played into the
  // file now at its name.
  if ((flags & (SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE)) == (SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE) &&
      offset == WalWriteLock && Moved(f))
    return SQLITE_READONLY_DBMOVED;
  const short type = (flags & SQLITE_SHM_UNLOCK) != 0 ? F_UNLCK : (flags & SQLITE_SHM_SHARED) != 0 ? F_RDLCK : F_WRLCK;
  if (LockBytes(f.Shm->Fd, type, ShmBase + offset, n)) return SQLITE_OK;
  return type == F_UNLCK ? SQLITE_IOERR_SHMLOCK : SQLITE_BUSY;
}

void ShmBarrier(sqlite3_file*) { __atomic_thread_fence(__ATOMIC_SEQ_CST); }

int ShmUnmap(sqlite3_file* file, int deleteIt) {
  THeldFile& f = FileOf(file);
  if (!f.Shm) return SQLITE_OK;
  for (void* region : f.Shm->Regions) ::munmap(region, static_cast<size_t>(f.Shm->RegionSize));
  ::close(f.Shm->Fd);
  f.Shm.reset();
  if (deleteIt) DeleteInHeldFolder(*f.Folder, f.Name + "-shm");
  return SQLITE_OK;
}

const sqlite3_io_methods kMethods = {.iVersion = 2,
                                     .xClose = Close,
                                     .xRead = Read,
                                     .xWrite = Write,
                                     .xTruncate = Truncate,
                                     .xSync = Sync,
                                     .xFileSize = FileSize,
                                     .xLock = Lock,
                                     .xUnlock = Unlock,
                                     .xCheckReservedLock = CheckReservedLock,
                                     .xFileControl = FileControl,
                                     .xSectorSize = SectorSize,
                                     .xDeviceCharacteristics = DeviceCharacteristics,
                                     .xShmMap = ShmMap,
                                     .xShmLock = ShmLock,
                                     .xShmBarrier = ShmBarrier,
                                     .xShmUnmap = ShmUnmap,
                                     .xFetch = nullptr,
                                     .xUnfetch = nullptr};

// ---- The file system's methods

// The owner of the database a file of its set belongs to ("<database>-journal",
// "-wal", a super-journal "-mj..."): its files of another user's are not
// taken where others may make files (OpenInHeldFolder); the user when the
// database is not there (yet).
uid_t OwnerOfSet(const THeldFile& f) {
  const std::string::size_type dash = f.Name.rfind('-');
  struct stat db;
  if (dash == std::string::npos || dash == 0 ||
      ::fstatat(f.Folder->Handle(), f.Name.substr(0, dash).c_str(), &db, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(db.st_mode))
    return ::geteuid();
  return db.st_uid;
}

// The mode a new file takes: a journal or log that of the database it
// belongs to ("<database>-journal", "-wal"), with its owner when root makes
// it; a file deleted at its close the user's alone; any other 0644 (less
// the umask), as SQLite's own file system gives.
mode_t NewFileMode(const THeldFile& f, int flags, uid_t& uid, gid_t& gid) {
  uid = static_cast<uid_t>(-1);
  gid = static_cast<gid_t>(-1);
  if ((flags & SQLITE_OPEN_DELETEONCLOSE) != 0) return 0600;
  if ((flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) == 0) return 0644;
  const std::string::size_type dash = f.Name.rfind('-');
  struct stat db;
  if (dash == std::string::npos || dash == 0 ||
      ::fstatat(f.Folder->Handle(), f.Name.substr(0, dash).c_str(), &db, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(db.st_mode))
    return 0644;
  uid = db.st_uid;
  gid = db.st_gid;
  return db.st_mode & 0777;
}

int Open(sqlite3_vfs* vfs, sqlite3_filename zName, sqlite3_file* file, int flags, int* outFlags) {
  TDatabaseFiles::TImpl& impl = ImplOf(vfs);
  impl.Problem.clear();
  auto* f = new (file) THeldFile;
  f->Owner = &impl;
  const auto refuse = [&](int rc) {
    f->~THeldFile();
    file->pMethods = nullptr;
    return rc;
  };
  if (!zName) {
    // A nameless file (a sort, a temporary table) lives in memory, in no folder.
    f->Fd = ::memfd_create("zelvora-database", MFD_CLOEXEC);
    if (f->Fd < 0) return refuse(SQLITE_CANTOPEN);
  } else {
    if (!impl.Resolve(zName, f->Folder, f->Own, f->Name)) return refuse(SQLITE_CANTOPEN);
    const bool readWrite = (flags & SQLITE_OPEN_READWRITE) != 0, create = (flags & SQLITE_OPEN_CREATE) != 0;
    const int how =
        (readWrite ? O_RDWR : O_RDONLY) | (create ? O_CREAT : 0) | ((flags & SQLITE_OPEN_EXCLUSIVE) != 0 ? O_EXCL : 0);
    uid_t uid;
    gid_t gid;
    const mode_t mode = NewFileMode(*f, flags, uid, gid);
    // The database is the file the user named; every other is one SQLite
    // keeps beside it, never another user's where others may make files.
    const uid_t owners = (flags & SQLITE_OPEN_MAIN_DB) != 0 ? AnyOwner : OwnerOfSet(*f);
    std::string why;
    f->Fd = OpenInHeldFolder(*f->Folder, f->Name, how, mode, owners, &why);
    const int err = errno;
    std::string problem = f->Fd < 0 ? FileProblem() : std::string();
    // Refused for writing only: one the user may only read, one marked
    // immutable, on a read-only file system or with another name too.
    const bool writeRefused = err == EACCES || err == EROFS || err == EPERM || err == EMLINK;
    // Such a database is read, and a write says why it is not made: SQLite
    // writes nothing to a file it was given to read. So is such a
    // write-ahead log (SQLite reads one it may not write), but for another
    // name, which is no log of the database's; never a journal, which
    // SQLite writes whatever it was given.
    const bool main = (flags & SQLITE_OPEN_MAIN_DB) != 0, wal = (flags & SQLITE_OPEN_WAL) != 0;
    bool readOnly = false;
    if (f->Fd < 0 && readWrite && writeRefused && (main || (wal && err != EMLINK))) {
      f->Fd = OpenInHeldFolder(*f->Folder, f->Name, O_RDONLY, 0, owners);
      readOnly = f->Fd >= 0;
      if (readOnly) flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
      else if (errno != ENOENT) problem = FileProblem();  // a file there says why it cannot be read either
    }
    if (f->Fd < 0) {
      impl.Problem = problem;
      if (DiskFull(err)) return refuse(SQLITE_FULL);
      // A journal made for a write: the database cannot be written.
      if ((flags & SQLITE_OPEN_MAIN_JOURNAL) != 0 && create && writeRefused) return refuse(SQLITE_READONLY);
      return refuse(SQLITE_CANTOPEN);
    }
    if (main && readOnly) impl.ReadOnly[f->Folder->PathOf(f->Name)] = why;
    else if (main) impl.ReadOnly.erase(f->Folder->PathOf(f->Name));
    if (create && uid != static_cast<uid_t>(-1) && ::geteuid() == 0) {
      [[maybe_unused]] const int owned = ::fchown(f->Fd, uid, gid);
    }
    if ((flags & SQLITE_OPEN_DELETEONCLOSE) != 0) DeleteInHeldFolder(*f->Folder, f->Name);
    f->SyncFolder = create && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL)) != 0;
  }
  f->pMethods = &kMethods;
  if (outFlags) *outFlags = flags;
  return SQLITE_OK;
}

int Delete(sqlite3_vfs* vfs, const char* zName, int syncDir) {
  TDatabaseFiles::TImpl& impl = ImplOf(vfs);
  impl.Problem.clear();
  const THeldFolder* folder = nullptr;
  std::unique_ptr<THeldFolder> own;
  std::string last;
  if (!impl.Resolve(zName, folder, own, last)) return SQLITE_IOERR_DELETE;
  if (!DeleteInHeldFolder(*folder, last)) {
    if (errno == ENOENT) return SQLITE_IOERR_DELETE_NOENT;
    impl.Problem = FileProblem();
    return SQLITE_IOERR_DELETE;
  }
  return syncDir && !SyncFolderOf(*folder) ? SQLITE_IOERR_DIR_FSYNC : SQLITE_OK;
}

int Access(sqlite3_vfs* vfs, const char* zName, int flags, int* result) {
  *result = 0;
  const THeldFolder* folder = nullptr;
  std::unique_ptr<THeldFolder> own;
  std::string last;
  struct stat st;
  if (!ImplOf(vfs).Resolve(zName, folder, own, last) ||
      ::fstatat(folder->Handle(), last.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return SQLITE_OK;
  // As SQLite's own: an empty file is no journal.
  if (flags == SQLITE_ACCESS_EXISTS) *result = !S_ISREG(st.st_mode) || st.st_size > 0;
  else
    *result = !S_ISLNK(st.st_mode) && ::faccessat(folder->Handle(), last.c_str(),
                                                  flags == SQLITE_ACCESS_READWRITE ? R_OK | W_OK : R_OK, 0) == 0;
  return SQLITE_OK;
}

// The names given are the held ones already: taken as they are.
int FullPathname(sqlite3_vfs*, const char* zName, int room, char* out) {
  const size_t n = std::strlen(zName);
  if (n + 1 > static_cast<size_t>(room)) return SQLITE_CANTOPEN;
  std::memcpy(out, zName, n + 1);
  return SQLITE_OK;
}

// No extension is loaded from a file: libraries come through the program's one loader.
void* DlOpen(sqlite3_vfs*, const char*) { return nullptr; }
void DlError(sqlite3_vfs*, int room, char* out) { sqlite3_snprintf(room, out, "no extension is loaded"); }
void (*DlSym(sqlite3_vfs*, void*, const char*))(void) { return nullptr; }
void DlClose(sqlite3_vfs*, void*) {}

int Randomness(sqlite3_vfs* vfs, int n, char* out) {
  sqlite3_vfs* s = ImplOf(vfs).System;
  return s->xRandomness(s, n, out);
}
int Sleep(sqlite3_vfs* vfs, int microseconds) {
  sqlite3_vfs* s = ImplOf(vfs).System;
  return s->xSleep(s, microseconds);
}
int CurrentTime(sqlite3_vfs* vfs, double* now) {
  sqlite3_vfs* s = ImplOf(vfs).System;
  return s->xCurrentTime(s, now);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
  sqlite3_vfs* s = ImplOf(vfs).System;
  return s->xCurrentTimeInt64(s, now);
}
int GetLastError(sqlite3_vfs*, int, char*) { return 0; }

}  // namespace

bool TDatabaseFiles::TImpl::Resolve(const char* zName, const THeldFolder*& folder, std::unique_ptr<THeldFolder>& own,
                                    std::string& last) {
  const std::string name = zName ? zName : "";
  const std::string::size_type slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  last = slash == std::string::npos ? name : name.substr(slash + 1);
  for (const auto& held : Folders)
    if (held->Path() == dir && !last.empty()) {
      folder = held.get();
      return true;
    }
  // A name beside no database held (a super-journal a journal names): walked
  // as any file is, a link at the name itself.
  try {
    TReachedName at = ReachName(name, TLastName::Itself);
    if (at.Name.empty()) {
      Problem = "Cannot open " + name + ": it is a folder.";
      return false;
    }
    own = std::make_unique<THeldFolder>(std::move(at.Folder));
    folder = own.get();
    last = at.Name;
    return true;
  } catch (const TFileProblem& p) {
    Problem = "Cannot open " + name + ": " + p.What + ".";
    return false;
  }
}

TDatabaseFiles::TDatabaseFiles() : FImpl(std::make_unique<TImpl>()) {
  static std::atomic<unsigned> made{0};
  TImpl& d = *FImpl;
  d.System = sqlite3_vfs_find(nullptr);
  d.Name = "zelvora-held-" + std::to_string(made++);
  sqlite3_vfs& v = d.Vfs;
  v.iVersion = 2;
  v.szOsFile = static_cast<int>(sizeof(THeldFile));
  v.mxPathname = kPathRoom;
  v.zName = d.Name.c_str();
  v.pAppData = &d;
  v.xOpen = Open;
  v.xDelete = Delete;
  v.xAccess = Access;
  v.xFullPathname = FullPathname;
  v.xDlOpen = DlOpen;
  v.xDlError = DlError;
  v.xDlSym = DlSym;
  v.xDlClose = DlClose;
  v.xRandomness = Randomness;
  v.xSleep = Sleep;
  v.xCurrentTime = CurrentTime;
  v.xGetLastError = GetLastError;
  v.xCurrentTimeInt64 = CurrentTimeInt64;
  sqlite3_vfs_register(&v, 0);
}

TDatabaseFiles::~TDatabaseFiles() { sqlite3_vfs_unregister(&FImpl->Vfs); }

std::string TDatabaseFiles::Hold(const std::string& fileName, const std::string& displayName) {
  const auto refuse = [&](const std::string& why) {
    throw EDatabaseError("The database file " + displayName + " cannot be opened: " + why + ".");
  };
  if (const std::string why = PathTooLong(fileName); !why.empty()) refuse(why);
  TReachedName at;
  try {
    at = ReachName(fileName, TLastName::Followed);
  } catch (const TFileProblem& p) {
    refuse(p.What);
  }
  // Nothing but a stored regular file is opened at all (SQLite would write
  // its header onto a device): a pipe, a device or a folder said as such.
  if (at.Name.empty()) refuse("it is a folder");
  if (at.Exists && !S_ISREG(at.Stat.st_mode)) refuse(SpecialFileReason(at.Stat, -1));
  const std::string name = at.Folder.PathOf(at.Name);
  struct stat reached, held;
  if (::fstat(at.Folder.Handle(), &reached) != 0) refuse("its folder " + at.Folder.Path() + " cannot be read");
  for (const auto& folder : FImpl->Folders) {
    if (folder->Path() != at.Folder.Path()) continue;
    if (::fstat(folder->Handle(), &held) == 0 && held.st_dev == reached.st_dev && held.st_ino == reached.st_ino)
      return name;
    // Two folders by one name: the files of the two databases are kept apart.
    refuse("its folder " + at.Folder.Path() + " is another than when the database beside it was opened");
  }
  FImpl->Folders.push_back(std::make_unique<THeldFolder>(std::move(at.Folder)));
  return name;
}

const char* TDatabaseFiles::VfsName() const { return FImpl->Name.c_str(); }

std::string TDatabaseFiles::ReadOnlyReason() const {
  std::string said;
  for (const auto& [name, why] : FImpl->ReadOnly)
    said += (said.empty() ? "" : " ") + name + " was opened for reading only, for " + why + ".";
  return said;
}

std::string TDatabaseFiles::Problem() const { return FImpl->Problem; }
