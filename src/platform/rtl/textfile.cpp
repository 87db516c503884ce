// Text files read and written line by line, with I/O error codes and texts.
#include "platform/rtl/textfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/rtl/fileutils.h"

namespace {

const char* InOutErrorText(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "Access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk write error";
    case 103: return "File not open";
    case 104: return "File not open for input";
    case 105: return "File not open for output";
    case 106: return "Invalid numeric format";
    default: return "Input/output error";
  }
}

// The folder part of a name, for telling "file not found" from "path not found".
bool ParentFolderExists(const std::string& fileName) {
  const std::string::size_type slash = fileName.rfind('/');
  if (slash == std::string::npos) return true;
  const std::string dir = slash == 0 ? "/" : fileName.substr(0, slash);
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

[[noreturn]] void RaiseInOut(int code, const std::string& fileName, int sysErr) {
  // No open takes a path that long: said so, with the limit, not as missing.
  if (const std::string why = PathTooLong(fileName); sysErr == ENAMETOOLONG && !why.empty())
    throw EInOutError("Cannot open " + fileName + ": " + why + ".", code, sysErr);
  std::string message = "I/O error " + std::to_string(code) + " (" + InOutErrorText(code) + ")";
  if (!fileName.empty()) message += ": " + fileName;
  if (sysErr != 0 && code != 2 && code != 3) message += std::string(" - ") + std::strerror(sysErr);
  throw EInOutError(message, code, sysErr);
}

int OpenErrorCode(int sysErr, const std::string& fileName) {
  if (sysErr == ENOENT) return ParentFolderExists(fileName) ? 2 : 3;
  return InOutErrorCode(sysErr);
}

}  // namespace

int InOutErrorCode(int sysErr) {
  switch (sysErr) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    default: return 5;
  }
}

TTextFile::~TTextFile() {
  if (FFile) std::fclose(FFile);
}

void TTextFile::AssignFile(const std::string& fileName) {
  if (FFile) {
    std::fclose(FFile);
    FFile = nullptr;
    FMode = fmClosed;
  }
  FFileName = fileName;
}

void TTextFile::Fail(int code, int sysErr) const { RaiseInOut(code, FFileName, sysErr); }

void TTextFile::Open(const char* mode, TMode target) {
  if (FFile) {
    std::fclose(FFile);
    FFile = nullptr;
    FMode = fmClosed;
  }
  if (FFileName.empty()) Fail(2);
  std::FILE* f = nullptr;
  if (target == fmInput) {
    // Through the one open for reading: a pipe or a folder is refused at once.
    const int fd = TReadFile(FFileName).Release();
    f = ::fdopen(fd, "rb");
    if (!f) {
      const int err = errno;
      ::close(fd);
      errno = err;
    }
  } else {
    // Written in place, through the file layer: "wb" empties or makes the file, "r+b" adds to it.
    const bool empties = mode[0] == 'w';
    const int fd = OpenFileForWriting(FFileName, empties ? O_WRONLY | O_CREAT | O_TRUNC : O_RDWR, 0666);
    if (fd >= 0) {
      f = ::fdopen(fd, mode);
      if (!f) {
        const int err = errno;
        ::close(fd);
        errno = err;
      }
    }
  }
  if (!f) {
    const int err = errno;
    // Refused as no stored file (the open judged it): said as what it is.
    if (const std::string why = target == fmInput ? std::string() : SpecialFileAt(FFileName); !why.empty())
      throw EFileKind("Cannot write " + FFileName + ": " + why + ".", 5, err, why);
    if (const std::string why = err == EMLINK ? OtherNameAt(FFileName) : std::string(); !why.empty())
      throw EInOutError("Cannot write " + FFileName + ": " + why + ".", 5, err);
    Fail(OpenErrorCode(err, FFileName), err);
  }
  FFile = f;
  FMode = target;
}

void TTextFile::Reset() { Open("rb", fmInput); }

void TTextFile::Rewrite() { Open("wb", fmOutput); }

void TTextFile::Append() {
  Open("r+b", fmOutput);
  if (std::fseek(FFile, 0, SEEK_END) != 0) {
    const int err = errno;
    CloseFile();
    Fail(101, err);
  }
}

void TTextFile::CloseFile() {
  if (!FFile) Fail(103);
  const bool wasOutput = FMode == fmOutput;
  const bool failed = wasOutput && std::ferror(FFile);
  const int closeResult = std::fclose(FFile);
  const int err = errno;
  FFile = nullptr;
  FMode = fmClosed;
  if (wasOutput && (failed || closeResult != 0)) Fail(101, err);
}

void TTextFile::CheckInput() {
  if (!FFile) Fail(103);
  if (FMode != fmInput) Fail(104);
}

void TTextFile::CheckOutput() {
  if (!FFile) Fail(103);
  if (FMode != fmOutput) Fail(105);
}

bool TTextFile::Eof() {
  CheckInput();
  const int c = std::getc(FFile);
  if (c == EOF) return true;
  std::ungetc(c, FFile);
  return false;
}

bool TTextFile::Eoln() {
  CheckInput();
  const int c = std::getc(FFile);
  if (c == EOF) return true;
  std::ungetc(c, FFile);
  return c == '\n' || c == '\r';
}

void TTextFile::ReadLn(std::string& line) {
  CheckInput();
  line.clear();
  int c = std::getc(FFile);
  if (c == EOF) {
    if (std::ferror(FFile)) Fail(100, errno);
    Fail(100);
  }
  while (c != EOF && c != '\n' && c != '\r') {
    line.push_back(static_cast<char>(c));
    c = getc_unlocked(FFile);  // one object is used by one thread at a time
  }
  if (c == '\r') {
    const int next = std::getc(FFile);
    if (next != '\n' && next != EOF) std::ungetc(next, FFile);
  }
}

std::string TTextFile::ReadLn() {
  std::string line;
  ReadLn(line);
  return line;
}

void TTextFile::SkipLn() {
  std::string ignored;
  ReadLn(ignored);
}

void TTextFile::Write(const std::string& text) {
  CheckOutput();
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), FFile) != text.size()) Fail(101, errno);
}

void TTextFile::WriteLn(const std::string& text) {
  CheckOutput();
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), FFile) != text.size()) Fail(101, errno);
  if (std::fputc('\n', FFile) == EOF) Fail(101, errno);
}

void TTextFile::Flush() {
  CheckOutput();
  if (std::fflush(FFile) != 0) Fail(101, errno);
}

std::string SizeText(std::uint64_t bytes) {
  if (bytes < 1024 * 1024) return std::to_string(bytes) + " bytes";
  const bool giga = bytes >= (std::uint64_t{1} << 30);
  const std::uint64_t unit = giga ? std::uint64_t{1} << 30 : std::uint64_t{1} << 20;
  if (bytes % unit == 0) return std::to_string(bytes / unit) + (giga ? " GB" : " MB");
  // One decimal, rounded down, so a file just over a limit never reads as equal to it.
  const std::uint64_t tenths = bytes * 10 / unit;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + (giga ? " GB" : " MB");
}

namespace {

// A pipe, a device such as /dev/zero or a socket has no end to read to, and
// a file of the kernel's no size before it is read: each refused, saying
// what it is (SpecialFileReason).
[[noreturn]] void RaiseKind(const std::string& fileName, const struct stat& st, const std::string& why) {
  throw EFileKind("Cannot read " + fileName + ": " + why + ".", 5, S_ISDIR(st.st_mode) ? EISDIR : 0, why);
}

[[noreturn]] void RaiseSize(const std::string& fileName, std::uint64_t size, std::uint64_t maxSize,
                            const std::string& kind) {
  const std::string why =
      kind.empty() ? "the file holds " + std::to_string(size) + " bytes, more than the " + std::to_string(maxSize) +
                         " it may have"
                   : "it holds " + SizeText(size) + ", more than the " + SizeText(maxSize) + " " + kind + " may have";
  throw EFileKind("Cannot read " + fileName + ": " + why + ".", 5, 0, why);
}

}  // namespace

void CheckRegularFile(const std::string& fileName) {
  struct stat st;
  if (::stat(fileName.c_str(), &st) != 0) {
    const int err = errno;
    RaiseInOut(OpenErrorCode(err, fileName), fileName, err);
  }
  if (const std::string why = SpecialFileAt(fileName); !why.empty()) RaiseKind(fileName, st, why);
}

void CheckFileSize(const std::string& fileName, std::uint64_t maxSize, const std::string& kind) {
  struct stat st;
  if (::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > maxSize)
    RaiseSize(fileName, static_cast<std::uint64_t>(st.st_size), maxSize, kind);
}

TReadFile::TReadFile(const std::string& fileName, std::uint64_t maxSize, const std::string& kind)
    : TReadFile(fileName, maxSize, kind, false) {}

TReadFile::TReadFile(TKernelFile, const std::string& fileName) : TReadFile(fileName, UINT64_MAX, "", true) {}

TReadFile::TReadFile(const std::string& fileName, std::uint64_t maxSize, const std::string& kind, bool kernelFile)
    : FFileName(fileName) {
  // Non-blocking, so that a named pipe without a writer cannot hold the open;
  // a terminal at the name never becomes the program's.
  FHandle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (FHandle < 0) {
    const int err = errno;
    // A socket, or a device without its driver, cannot be opened at all:
    // said as what it is, not in the system's words for the open.
    struct stat st;
    if ((err == ENXIO || err == ENODEV) && ::stat(fileName.c_str(), &st) == 0)
      if (const std::string why = SpecialFileAt(fileName); !why.empty()) RaiseKind(fileName, st, why);
    RaiseInOut(OpenErrorCode(err, fileName), fileName, err);
  }
  struct stat st;
  if (::fstat(FHandle, &st) != 0) {
    const int err = errno;
    ::close(FHandle);
    RaiseInOut(5, fileName, err);
  }
  if (const std::string why = SpecialFileReason(st, FHandle); !why.empty() && !(kernelFile && S_ISREG(st.st_mode))) {
    ::close(FHandle);
    RaiseKind(fileName, st, why);
  }
  FSize = kernelFile ? 0 : static_cast<std::uint64_t>(st.st_size);
  if (FSize > maxSize) {
    ::close(FHandle);
    RaiseSize(fileName, FSize, maxSize, kind);
  }
  // A regular file's reads never wait; those who take the handle over expect
  // a plain one.
  ::fcntl(FHandle, F_SETFL, ::fcntl(FHandle, F_GETFL) & ~O_NONBLOCK);
}

TReadFile::~TReadFile() {
  if (FHandle >= 0) ::close(FHandle);
}

std::size_t TReadFile::Read(void* buffer, std::size_t count) {
  if (FHandle < 0) RaiseInOut(103, FFileName, 0);
  for (;;) {
    const ssize_t n = ::read(FHandle, buffer, count);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) {
      const int err = errno;
      RaiseInOut(5, FFileName, err);
    }
  }
}

std::string TReadFile::ReadAll() {
  const off_t at = FHandle >= 0 ? ::lseek(FHandle, 0, SEEK_CUR) : 0;
  const std::uint64_t from = at > 0 ? static_cast<std::uint64_t>(at) : 0;
  const auto size = static_cast<std::size_t>(FSize > from ? FSize - from : 0);
  // Read through a buffer that stays in the cache and appended: a string of
  // the whole size made first is filled with zeros that the read overwrites
  // at once, a large file's memory written twice.
  constexpr std::size_t Chunk = std::size_t{1} << 17;
  std::string text;
  text.reserve(size);
  const std::unique_ptr<char[]> buffer(new char[std::min(size, Chunk) + 1]);
  while (text.size() < size) {
    const std::size_t n = Read(buffer.get(), std::min(Chunk, size - text.size()));
    if (n == 0) break;
    text.append(buffer.get(), n);
  }
  return text;
}

std::string TReadFile::Reopened() const { return "/proc/self/fd/" + std::to_string(FHandle); }

int TReadFile::Release() {
  const int handle = FHandle;
  FHandle = -1;
  return handle;
}

std::string ReadRegularFile(const std::string& fileName, std::uint64_t maxSize, const std::string& kind) {
  return TReadFile(fileName, maxSize, kind).ReadAll();
}

std::optional<std::string> ReadFileIfThere(const std::string& fileName, std::uint64_t maxSize, const std::string& kind,
                                           TFileVersion& version) {
  version = TFileVersion{};
  std::optional<TReadFile> file;
  try {
    file.emplace(fileName, maxSize, kind);
  } catch (const EInOutError& e) {
    // None at the open, or none that could be: a name longer than its folder
    // takes, a folder on the way that is missing or a file.
    if (e.SysError == ENOENT || !FileExists(fileName)) return std::nullopt;
    throw;
  }
  std::string bytes = file->ReadAll();
  version = VersionOfOpenFile(file->Handle(), &bytes);
  return bytes;
}

std::string ReadFileText(const std::string& fileName) { return ReadRegularFile(fileName, MaxReadFileSize); }

void WriteFileText(const std::string& fileName, const std::string& text) { WriteFileAtomic(fileName, text); }
