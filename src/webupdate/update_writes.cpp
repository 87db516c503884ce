// What the web update does to the file system, only to targets that were judged.
#include "webupdate/update_writes.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/filetimes.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/tempfiles.h"

std::string MakeOwnFolder(const std::string& parent, const std::string& prefix) {
  std::string pattern = IncludeTrailingPathDelimiter(parent) + prefix + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return std::string();
  AddUpdatePrivateFolder(buffer.data());
  return std::string(buffer.data()) + "/";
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

// ---- Scratch files ----------------------------------------------------------

TScratchFile::~TScratchFile() {
  if (!FName.empty()) ::unlink(FName.c_str());
}

TScratchFile& TScratchFile::operator=(TScratchFile&& other) noexcept {
  if (this != &other) {
    if (!FName.empty()) ::unlink(FName.c_str());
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

TIncomingFile::TIncomingFile(const TUpdateTarget& Folder) : FFolder(Folder.Path()) {
  // The folder was judged as it is; a link put in its place since is not followed.
  int fd = ::open(FFolder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
  // File systems (or kernels) without O_TMPFILE answer one of these: the
  // file is then made under a temporary name at once.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    FName = GetTempFileName(FFolder, "WUPD");
    if (!FName.empty()) fd = ::open(FName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  }
  if (fd < 0) {
    Error = errno ? errno : EIO;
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
  if (ok && FName.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(::fileno(F));
    std::random_device random;
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    ok = false;
    for (int attempt = 0; attempt < 100 && !ok; ++attempt) {
      std::string name = IncludeTrailingPathDelimiter(FFolder) + "WUPD";
      for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
      name += ".tmp";
      // The nameless file gets its name through its /proc link; a name taken
      // already (EEXIST) means another try with new letters, anything else gives up.
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        FName = name;
        ok = true;
      } else if (errno != EEXIST) {
        break;
      }
    }
  }
  ok = std::fclose(F) == 0 && ok;
  F = nullptr;
  std::string kept;
  kept.swap(FName);
  if (!ok) {
    if (!kept.empty()) ::unlink(kept.c_str());
    return TScratchFile();
  }
  return TScratchFile(kept);
}

bool TIncomingFile::Discard() {
  if (F) std::fclose(F);
  F = nullptr;
  bool ok = true;
  if (!FName.empty() && ::unlink(FName.c_str()) != 0 && errno != ENOENT) {
    ok = false;
    Undeleted = FName;
  }
  FName.clear();
  return ok;
}

namespace {

// The mode a file put at target takes: that of the file it replaces, else
// the usual mode of a new file.
mode_t ModeAt(const std::string& target, mode_t usual) {
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return usual & ~mask;
}

}  // namespace

bool PutInPlace(TScratchFile Scratch, const TUpdateTarget& File) {
  if (Scratch.Empty()) return false;
  ::chmod(Scratch.FName.c_str(), ModeAt(File.Path(), 0666));
  if (std::rename(Scratch.FName.c_str(), File.Path().c_str()) != 0) return false;
  Scratch.FName.clear();
  return true;
}

bool FillAndPut(const TUpdateTarget& File, const std::function<bool(const std::string& Scratch)>& Fill) {
  TScratchFile scratch(GetTempFileName(File.Folder(), "WUPD"));
  if (scratch.Empty() || !Fill(scratch.FName)) return false;
  return PutInPlace(std::move(scratch), File);
}

bool MakeFolders(const TUpdateTarget& Folder) {
  return DirectoryExists(Folder.Path()) || ForceDirectories(Folder.Path());
}

bool RemoveFile(const TUpdateTarget& File) { return DeleteFile(File.Path()); }

bool RemoveFolder(const TUpdateTarget& Folder) { return RemoveDir(Folder.Path()); }

bool MoveInPlace(const TUpdateTarget& From, const TUpdateTarget& To) {
  struct stat st;
  // A program delivered in its "_new" form stays a program under its name.
  if (::stat(To.Path().c_str(), &st) == 0) ::chmod(From.Path().c_str(), st.st_mode & 07777);
  return std::rename(From.Path().c_str(), To.Path().c_str()) == 0;
}

bool CopyInto(const std::string& Source, const TUpdateTarget& File, unsigned Mode) {
  if (!CopyFile(Source, File.Path(), true)) return false;
  return ::chmod(File.Path().c_str(), static_cast<mode_t>(Mode)) == 0;
}

bool SetFileDate(const TUpdateTarget& File, TDateTime When) { return FileSetDate(File.Path(), When); }

int OpenLogForAppend(const std::string& LogFile) {
  return ::open(LogFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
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
