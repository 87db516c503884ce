// Facts about the machine and the process, and the folders the program uses.
#pragma once

#include <cstdint>
#include <string>

// The machine's memory as GlobalMemoryStatus reads it.
struct TMemoryStatus {
  uint64_t TotalPhys = 0;      // bytes of physical memory
  uint64_t AvailPhys = 0;      // bytes available without swapping
  uint64_t TotalPageFile = 0;  // physical memory plus swap
  uint64_t AvailPageFile = 0;  // available of that
  unsigned MemoryLoad = 0;     // percent of physical memory in use, 0..100
};
// Read from /proc/meminfo; zeros where it cannot be read.
TMemoryStatus GlobalMemoryStatus();
uint64_t PhysicalMemorySize();
uint64_t AvailablePhysicalMemory();
unsigned MemoryLoad();

// "Linux 6.1.0-18-amd64 x86_64"-style: system name, release and machine.
std::string PlatformVersion();
struct TPlatformVersion {
  std::string Name;     // "Linux"
  std::string Release;  // "6.1.0-18-amd64"
  std::string Machine;  // "x86_64"
  int Major = 0;        // 6
  int Minor = 0;        // 1
};
// The same in parts, with the release's first two numbers.
TPlatformVersion GetPlatformVersion();
// The operating-system version query in the class library's terms. Windows
// families have ids 0 (Win32s), 1 (Windows 95/98) and 2 (NT); this system is
// none of them and answers VER_PLATFORM_POSIX, with uname's release numbers.
constexpr unsigned VER_PLATFORM_WIN32s = 0, VER_PLATFORM_WIN32_WINDOWS = 1, VER_PLATFORM_WIN32_NT = 2,
                   VER_PLATFORM_POSIX = 0x100;
struct TOSVersionInfo {
  // VER_PLATFORM_POSIX here; the release's major and minor numbers and its build
  // (the third number of the release, 0 when none).
  unsigned PlatformId = 0;
  unsigned MajorVersion = 0;
  unsigned MinorVersion = 0;
  unsigned BuildNumber = 0;
  std::string CSDVersion;  // the system name and the machine ("Linux x86_64")
};
// False (and the record left at zeros) when the system cannot be asked.
bool GetVersionEx(TOSVersionInfo& Info);
// The computer's name; the login name of the user.
std::string ComputerName();
std::string UserName();

// The folder of the running program, with a trailing '/'. This and
// WorkFolder live in a namespace of their own: the model's program-wide
// variables of the same names are global.
namespace zv_sysinfo {
// The running program's folder, trailing '/'.
std::string ProgramFolder();
}  // namespace zv_sysinfo
// The full name of the running program.
std::string ProgramFileName();
// TMPDIR when it is set to a full path, else /tmp; with a trailing '/'.
std::string TempFolder();
// The temporary folder that is this user's alone, with a trailing '/':
// TMPDIR when it is set to a folder of the user's that no one else may write
// to, else the per-user base folder of WorkFolder (made 0700 when missing).
// Empty when no such folder can be had.
std::string UserTempFolder();
// This process's private work folder (mode 0700), with a trailing '/'.
// Created on first use as a unique subfolder of a per-user base folder:
// TempFolder()/zelvora-<uid> when TMPDIR is set, else
// $XDG_RUNTIME_DIR/zelvora when that is set, else /tmp/zelvora-<uid>. The base
// is made 0700 and must be a real folder (not a symbolic link) owned by the
// user. When that base is refused (another user made it first, it is a
// link) or cannot be made (TMPDIR missing, a file, too long), the work folder
// is a fresh folder of its own instead: TempFolder()/zelvora-<uid>-XXXXXX,
// else /tmp/zelvora-<uid>-XXXXXX. The work folder is removed with its
// contents when the program ends normally. Two running programs (also a
// forked child) never share it. Raises EInOutError when no folder at all
// can be made.
namespace zv_sysinfo {
// The work folder above; EInOutError when none can be made.
std::string WorkFolder();
}  // namespace zv_sysinfo
// Removes the work folder now (it is made again on the next WorkFolder()).
void RemoveWorkFolder();
// Whether fileName lies in this process's work folder (false while it has
// not been made). Nothing there outlives the program.
bool InWorkFolder(const std::string& fileName);
// Removes the work folders that programs no longer running left in the
// per-user base (a crash leaves the user's model there): only folders named
// as WorkFolder names them, owned by this user, directly in the base, whose
// process has ended. WorkFolder calls it when it makes the process's first
// folder. Returns the number removed.
int RemoveStaleWorkFolders();
// The per-user folder for a refinement's run files (its listing and the
// files beside it), with a trailing '/'. Unlike the work folder it outlives
// the program, as a desktop's temporary folder does: run files are there to
// read after the program ends and are replaced by the next run of the same
// name. It is $XDG_CACHE_HOME/Zelvora/run (else ~/.cache/Zelvora/run),
// mode 0700; while a running program holds that one (each holds its folder
// for its whole run), the next free of run-2, run-3, ... up to run-99, so
// the folder of another running program is never touched. The cache
// folder is the user's own, or the system's (root's): one of another
// user's, however XDG_CACHE_HOME or the home folder leads there (a link, a
// folder a missing one would be made in), is refused, naming it and its
// owner, and nothing is made there. Raises EInOutError when no safe folder
// can be had.
std::string RunFolder();
// The per-user folder of the locks the file layer's saves take
// (TFolderLock): $XDG_CACHE_HOME/Zelvora/locks (else ~/.cache/Zelvora/locks),
// mode 0700 and the user's own, so that no other user's process can take a
// lock there, in a cache folder judged as RunFolder judges it; with a
// trailing '/'. Raises EInOutError when no safe folder can be had.
std::string SaveLockFolder();
// Where settings live: ZELVORA_CONFIG_HOME when set, else
// $XDG_CONFIG_HOME/Zelvora, else ~/.config/Zelvora; with a trailing '/'.
// Not created here.
std::string ConfigFolder();
// The user's home folder, with a trailing '/'.
std::string HomeFolder();

// The value of an environment variable; empty when unset.
std::string GetEnvironmentVariable(const std::string& name);
// Milliseconds since an arbitrary fixed point (monotonic).
uint64_t GetTickCount();
// The id of the running process.
unsigned GetCurrentProcessId();
