// What the web update does to the file system, only to targets that were
// judged, and only through the file layer's entries.
#include "webupdate/update_writes.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/filetimes.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/textfile.h"

std::string MakeOwnFolder(const std::string& parent, const std::string& prefix) {
  const std::string folder = CreateUniqueFolder(IncludeTrailingPathDelimiter(parent) + prefix);
  if (!folder.empty()) AddUpdatePrivateFolder(folder);
  return folder;
}

std::string UpdatePrivateFolder() {
  static std::mutex lock;
  static std::string folder;
  std::lock_guard<std::mutex> guard(lock);
  if (!folder.empty() && DirectoryExists(folder)) return folder;
  try {
    folder = MakeOwnFolder(zv_sysinfo::WorkFolder(), "update-");
  } catch (const Exception&) {
    folder.clear();
  }
  return folder;
}

// ---- Names -------------------------------------------------------------------

namespace {

// The mode of a file the update adds: the usual one of a new file, but one
// that runs nothing.
int NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<int>(0666 & ~mask & ~mode_t{0111});
}

}  // namespace

// The one way a file of the update's takes the name it is to have. In the
// program's folder: the name of a file the build installed only while the
// file there is still the one installed, any other name only where nothing
// is; the file takes the mode the build's list gives, or one that runs
// nothing, never that of the file it replaces; a listed file's new size
// and digest go into the list. Elsewhere (the update's private folders) it
// takes Mode, or that of a new file. A file that has another name too (a
// hard link) is refused.
bool GiveName(const std::string& From, const TUpdateTarget& To, int Mode, bool MayReplace) {
  if (To.Kind() != TTargetKind::File) {
    errno = EINVAL;
    return false;
  }
  const TFollowNoLinks judged;
  if (!To.InProgramFolder())
    return MoveFileOver(From, To.Path(), MayReplace ? TMoveOver::Replace : TMoveOver::KeepExisting,
                        Mode >= 0 ? Mode : NewFileMode());
  const std::optional<TInstalledFile>& installed = To.Installed();
  struct stat st;
  const bool there = ::lstat(To.Path().c_str(), &st) == 0;
  if (there && (!MayReplace || !installed || !IsStillInstalled(To.Path(), *installed))) {
    errno = EEXIST;
    return false;
  }
  // The list will name the new file, so a later update may replace it too.
  TInstalledFile now;
  if (installed) {
    now = *installed;
    if (!DigestOfFile(From, now.Size, now.Digest)) return false;
  }
  if (!MoveFileOver(From, To.Path(), there ? TMoveOver::Replace : TMoveOver::KeepExisting,
                    installed ? static_cast<int>(installed->Mode) : NewFileMode()))
    return false;
  if (installed) {
    // Should the list not be written, the file counts as changed since: it
    // is not replaced again, which is the safe way to be wrong.
    const std::string list = To.Folder() + InstalledListName;
    std::vector<TInstalledFile> files = ReadInstalledList(To.Folder());
    for (TInstalledFile& f : files)
      if (f.Name == now.Name) f = now;
    TIncomingFile out(To.Folder());
    const std::string text = InstalledListText(files);
    if (!out.F || std::fwrite(text.data(), 1, text.size(), out.F) != text.size()) return true;
    TScratchFile kept = out.Keep();
    if (!kept.Empty() && MoveFileOver(kept.Name(), list, TMoveOver::Replace, 0644)) kept.Release();
  }
  return true;
}

// ---- Scratch files ----------------------------------------------------------

TScratchFile::~TScratchFile() {
  if (FName.empty()) return;
  const TFollowNoLinks judged;
  DeleteFile(FName);
}

TScratchFile& TScratchFile::operator=(TScratchFile&& other) noexcept {
  if (this != &other) {
    if (!FName.empty()) {
      const TFollowNoLinks judged;
      DeleteFile(FName);
    }
    FName = std::move(other.FName);
    other.FName.clear();
  }
  return *this;
}

std::string TScratchFile::Release() {
  std::string name;
  name.swap(FName);
  return name;
}

TIncomingFile::TIncomingFile(const TUpdateTarget& Folder) : TIncomingFile(Folder.Path()) {}

TIncomingFile::TIncomingFile(const std::string& Folder) : FFolder(Folder) {
  // The folder was judged as it is; a link put on its way since is not followed.
  const TFollowNoLinks judged;
  errno = 0;
  const int fd = OpenNamelessFile(FFolder, FAt);
  if (fd < 0) {
    Error = errno ? errno : EIO;
    Problem = FileProblem();
    return;
  }
  F = ::fdopen(fd, "wb");
  if (F) {
    // A large buffer: downloads arrive in 4 KiB blocks, written far fewer times.
    std::setvbuf(F, nullptr, _IOFBF, 256 * 1024);
  } else {
    Error = errno;
    ::close(fd);
  }
}

TScratchFile TIncomingFile::Keep() {
  if (!F) return TScratchFile();
  bool ok = std::fflush(F) == 0 && ::fsync(::fileno(F)) == 0;
  // The file takes a name in the folder held, whatever is on the path now.
  if (ok) ok = NameNamelessFile(::fileno(F), FAt, "WUPD", ".tmp");
  ok = std::fclose(F) == 0 && ok;
  F = nullptr;
  std::string kept = FAt.Name.empty() ? std::string() : FAt.Folder.PathOf(FAt.Name);
  FAt = TReachedName();
  TScratchFile scratch(kept);
  if (!ok) return TScratchFile();  // the named file goes with scratch
  return scratch;
}

bool TIncomingFile::Discard() {
  if (F) std::fclose(F);
  F = nullptr;
  bool ok = true;
  if (!FAt.Name.empty()) {
    const std::string name = FAt.Folder.PathOf(FAt.Name);
    const TFollowNoLinks judged;
    if (!DeleteFile(name) && errno != ENOENT) {
      ok = false;
      Undeleted = name;
    }
  }
  FAt = TReachedName();
  return ok;
}

bool PutInPlace(TScratchFile Scratch, const TUpdateTarget& File) {
  if (Scratch.Empty() || !GiveName(Scratch.FName, File, -1, true)) return false;
  Scratch.FName.clear();
  return true;
}

bool FillAndPut(const TUpdateTarget& File, const std::function<bool(const TReachedName& Scratch)>& Fill) {
  TReachedName made;
  {
    const TFollowNoLinks judged;
    made = CreateUniqueFile(File.Folder(), "WUPD", ".tmp");
  }
  if (made.Name.empty()) return false;
  TScratchFile scratch(made.Folder.PathOf(made.Name));
  // Fill writes while the folder is held; it may follow links of its own.
  if (!Fill(made)) return false;
  return PutInPlace(std::move(scratch), File);
}

bool MakeFolders(const TUpdateTarget& Folder) {
  const TFollowNoLinks judged;
  return ForceDirectories(Folder.Path());
}

bool RemoveFile(const TUpdateTarget& File) {
  if (File.Kind() == TTargetKind::Folder) {
    errno = EISDIR;
    return false;
  }
  const TFollowNoLinks judged;
  return DeleteFile(File.Path());
}

bool RemoveFolder(const TUpdateTarget& Folder) {
  const TFollowNoLinks judged;
  return RemoveDir(Folder.Path());
}

bool MoveInPlace(const TUpdateTarget& From, const TUpdateTarget& To) {
  // A program delivered in its "_new" form becomes a program again by the
  // build's list, never by the mode of what it replaces.
  if (From.Kind() == TTargetKind::Folder) {
    errno = EINVAL;
    return false;
  }
  return GiveName(From.Path(), To, -1, true);
}

bool CopyInto(const std::string& Source, const TUpdateTarget& File, unsigned Mode) {
  std::string bytes;
  try {
    bytes = ReadFileText(Source);
  } catch (const Exception&) {
    return false;
  }
  TIncomingFile out(File.Folder());
  if (!out.F) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out.F) != bytes.size()) return false;
  TScratchFile copied = out.Keep();
  // Never over an existing file; the scratch file goes with copied then.
  if (copied.Empty() || !GiveName(copied.Name(), File, static_cast<int>(Mode), false)) return false;
  copied.Release();
  return true;
}

bool SetFileDate(const TUpdateTarget& File, TDateTime When) {
  const TFollowNoLinks judged;
  return FileSetDate(File.Path(), When);
}

int OpenLogForAppend(const std::string& LogFile) {
  return OpenFileForWriting(LogFile, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0644);
}

void AppendToLog(const std::string& LogFile, const std::string& Line) {
  const int fd = OpenLogForAppend(LogFile);
  if (fd < 0) return;
  const std::string line = Line + "\n";
  // One write: lines of two processes appending at once do not mix.
  if (::write(fd, line.data(), line.size()) < 0) {
    // A log that cannot take the line loses it; the update goes on.
  }
  ::close(fd);
}
