// Text files with the class library's semantics, used by the readers and
// writers of model, data and work files.
//
// A line ends at LF, CR LF or a lone CR; the CR is never part of the line, so
// files written on any platform read alike. Lines are written with LF.
//
// Failures are raised as EInOutError carrying the class library's error number
// and a message "I/O error <code> (<what>): <file name>", with the system's
// reason after " - " where it adds something:
//   2   file not found            3   path not found
//   5   access denied             100 read past end of file
//   103 file not open             105 file not open for output
//   104 file not open for input   101 disk write error
//
// Readers tell three kinds of failure apart and report each in its own words:
//   - EInOutError   the file could not be opened, read or written;
//   - EConvertError a field held text that is not a number of the right kind;
//   - any other Exception (or std::exception) for everything else.
// Catch them in that order: EInOutError and EConvertError both derive from
// Exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/rtl/exceptions.h"

struct TFileVersion;  // fileutils.h

// A text file read or written line by line; errors raise EInOutError with
// the error number listed at the top of this file.
class TTextFile {
public:
  TTextFile() = default;
  // Names the file; nothing is opened yet.
  explicit TTextFile(const std::string& fileName) : FFileName(fileName) {}
  ~TTextFile();
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  // Names the file; a file that is open is closed first.
  void AssignFile(const std::string& fileName);
  const std::string& FileName() const { return FFileName; }

  // Opens for reading from the start (again, when already open).
  void Reset();
  // Creates or empties the file and opens it for writing.
  void Rewrite();
  // Opens an existing file for writing at its end.
  void Append();
  // Closes the file; closing a closed file raises 103.
  void CloseFile();
  bool IsOpen() const { return FFile != nullptr; }

  // Reads the next line without its line end. At the end of the file it
  // raises EInOutError 100.
  void ReadLn(std::string& line);
  std::string ReadLn();
  // Skips the rest of the current line (ReadLn without a variable).
  void SkipLn();
  // True when nothing is left to read.
  bool Eof();
  // True at a line end or at the end of the file.
  bool Eoln();

  // Writes text (and a line end); the file must be open for writing.
  void Write(const std::string& text);
  void WriteLn(const std::string& text = std::string());
  // Writes buffered text to the system.
  void Flush();

private:
  enum TMode { fmClosed, fmInput, fmOutput };
  void Open(const char* mode, TMode target);
  void CheckInput();
  void CheckOutput();
  [[noreturn]] void Fail(int code, int sysErr = 0) const;

  std::string FFileName;
  std::FILE* FFile = nullptr;
  TMode FMode = fmClosed;
};

// The class library's number for an errno value from opening a file.
int InOutErrorCode(int sysErr);

// A file that is not one to read whole, or to write: no stored regular
// file, or too large. Reason: why, as the message says it after the file's
// name ("it is a named pipe", SpecialFileReason).
class EFileKind : public EInOutError {
public:
  // As EInOutError, with the reason.
  EFileKind(std::string message, int errorCode, int sysError, std::string reason)
      : EInOutError(std::move(message), errorCode, sysError), Reason(std::move(reason)) {}
  // Why, as above.
  std::string Reason;
};

// Largest file ReadFileText reads.
constexpr std::uint64_t MaxReadFileSize = std::uint64_t{1} << 31;
// Largest files of each kind the readers take, far above any real one; a
// larger file is refused before it is read, with a message naming the limit.
constexpr std::uint64_t MaxInputFileSize = std::uint64_t{16} << 20;     // engine input files
constexpr std::uint64_t MaxImportFileSize = std::uint64_t{64} << 20;    // other programs' input and structure files
constexpr std::uint64_t MaxDataFileSize = std::uint64_t{256} << 20;     // observed data files
constexpr std::uint64_t MaxMacroFileSize = std::uint64_t{16} << 20;     // macro sources
constexpr std::uint64_t MaxTextFileSize = std::uint64_t{64} << 20;      // texts shown in an editor
constexpr std::uint64_t MaxSettingsFileSize = std::uint64_t{16} << 20;  // settings stores and INI files
constexpr std::uint64_t MaxCsvFileSize = std::uint64_t{128} << 20;      // delimited text for the grid
constexpr std::uint64_t MaxWorkbookFileSize = std::uint64_t{64} << 20;  // spreadsheet workbooks
constexpr std::uint64_t MaxPictureFileSize = std::uint64_t{64} << 20;   // picture files

// A size as the messages give it: "16 MB", "2.1 GB", "900 bytes".
std::string SizeText(std::uint64_t bytes);

// Raises EFileKind unless fileName names a regular, stored file (also
// through a link): "Cannot read <name>: it is a folder." or "...: it is a
// named pipe." (a device, a socket, a file of the kernel's: SpecialFileReason);
// a missing file raises EInOutError 2 or 3. Looks without opening, so it
// never blocks.
void CheckRegularFile(const std::string& fileName);
// Raises EFileKind when the regular file fileName is larger than maxSize:
// "Cannot read <name>: it holds 2.1 GB, more than the 16 MB <kind> may have."
void CheckFileSize(const std::string& fileName, std::uint64_t maxSize, const std::string& kind);

// ---- Reading
// Every file a user or a file names is opened for reading here and nowhere
// else (scripts/file-reads.py fails on another open): without waiting, so
// that a named pipe with no writer cannot hold the open, and the program,
// for good; then the handle opened is judged, never a name looked at before
// (which another may have swapped for a pipe meanwhile). A regular, stored
// file (also through a link) of at most maxSize bytes is taken; anything else
// is refused with EFileKind, which names the file and says what it is:
// "Cannot read <name>: it is a folder." (SysError EISDIR), "...: it is a
// named pipe." (a device, a socket, a file of the kernel's /proc:
// SpecialFileReason), "...: it holds 2.1 GB, more than the 16 MB <kind> may
// have." (kind, "an input file", names what the limit is for). A file that
// cannot be opened raises EInOutError (2, 3, 5 ...) naming it, with the
// system's error number in SysError.
class TReadFile {
public:
  // Opens fileName to read; maxSize bytes at most (EFileKind past it), kind naming
  // the file in that message.
  explicit TReadFile(const std::string& fileName, std::uint64_t maxSize = UINT64_MAX, const std::string& kind = "");
  // A file of the kernel's that the program reads for facts of the system
  // (/proc/meminfo): taken where other readers refuse it, and read to its
  // end (Size is none: such a file has none until it is read).
  struct TKernelFile {};
  TReadFile(TKernelFile, const std::string& fileName);
  ~TReadFile();
  TReadFile(const TReadFile&) = delete;
  TReadFile& operator=(const TReadFile&) = delete;

  // The name it was opened by, and its descriptor (owned: closed with the object).
  const std::string& FileName() const { return FFileName; }
  int Handle() const { return FHandle; }
  // The size the file had at the open.
  std::uint64_t Size() const { return FSize; }
  // Up to count bytes from where reading stands; 0 at the end. EInOutError
  // (5) when the read fails.
  std::size_t Read(void* buffer, std::size_t count);
  // The rest of the bytes the file had at the open (a file that grows
  // meanwhile is read only that far).
  std::string ReadAll();
  // A name by which a library that opens files only by name opens this very
  // file, the one judged: its handle's entry under /proc/self/fd.
  std::string Reopened() const;
  // Hands the handle over to the caller, who closes it; this object then
  // holds none.
  int Release();

private:
  TReadFile(const std::string& fileName, std::uint64_t maxSize, const std::string& kind, bool kernelFile);

  std::string FFileName;
  int FHandle = -1;
  std::uint64_t FSize = 0;
};

// Whole-file helpers: read (binary, as stored) and write (replacing through
// the atomic save, WriteFileAtomic). They raise EInOutError. Reading goes
// through TReadFile: only a regular file of at most maxSize bytes is read.
std::string ReadRegularFile(const std::string& fileName, std::uint64_t maxSize, const std::string& kind = "");
// The same of a file that may be missing (none, its version none, where
// the open finds no file or FileExists none: one removed since it was looked
// for is as good as none), with the version of the file read (fileutils.h): what a save of
// a file made from these bytes replaces only while it is unchanged.
std::optional<std::string> ReadFileIfThere(const std::string& fileName, std::uint64_t maxSize, const std::string& kind,
                                           TFileVersion& version);
std::string ReadFileText(const std::string& fileName);
// ---- End of reading
void WriteFileText(const std::string& fileName, const std::string& text);
