// Where an update may write: targets resolved to what they are and held against the program's own places.
#include "webupdate/update_places.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/sha256.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/textfile.h"
#include "webupdate/local_files.h"
#include "webupdate/program_settings.h"

std::string TUpdateTarget::Folder() const {
  const size_t slash = FPath.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : FPath.substr(0, slash + 1);
}

// ---- Resolving --------------------------------------------------------------

namespace {

// As the kernel allows before it gives up on a chain of links.
constexpr int MaxLinks = 40;

std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

std::deque<std::string> PartsOf(const std::string& path) {
  std::deque<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

bool ResolveTarget(const std::string& target, bool strict, std::string& real, std::string& why) {
  std::string path = LocalPath(target);
  if (path.empty() || path[0] != '/') path = GetCurrentDir() + "/" + path;
  std::deque<std::string> rest = PartsOf(path);
  // What is resolved so far ("" for the root), and whether it exists: below
  // a part that does not exist nothing does, and ".." there goes back over
  // a folder still to be made, as making it would.
  std::string done;
  bool exists = true;
  int links = 0;
  while (!rest.empty()) {
    const std::string part = rest.front();
    rest.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      done = ParentOf(done);
      struct stat st;
      exists = done.empty() || ::lstat(done.c_str(), &st) == 0;
      continue;
    }
    const std::string next = done + "/" + part;
    if (!exists) {
      done = next;
      continue;
    }
    struct stat st;
    if (::lstat(next.c_str(), &st) != 0) {
      if (errno == ENOENT) {
        exists = false;
        done = next;
        continue;
      }
      if (errno == ENOTDIR) {
        why = "has the file " + done + " where a folder should be";
        return false;
      }
      why = "cannot be looked at (" + std::string(std::strerror(errno)) + ")";
      return false;
    }
    if (S_ISLNK(st.st_mode)) {
      if (++links > MaxLinks) {
        why = "leads through links that go round in a circle";
        return false;
      }
      struct stat end;
      if (strict && ::stat(next.c_str(), &end) != 0) {
        why = errno == ELOOP ? "leads through links that go round in a circle"
                             : "leads through the link " + next + ", which leads nowhere";
        return false;
      }
      std::vector<char> buffer(PATH_MAX + 1);
      const ssize_t n = ::readlink(next.c_str(), buffer.data(), buffer.size() - 1);
      if (n <= 0) {
        why = "cannot be looked at (" + std::string(std::strerror(n < 0 ? errno : EINVAL)) + ")";
        return false;
      }
      const std::string to(buffer.data(), static_cast<size_t>(n));
      if (to[0] == '/') done.clear();
      std::deque<std::string> more = PartsOf(to);
      rest.insert(rest.begin(), more.begin(), more.end());
      continue;
    }
    if (!S_ISDIR(st.st_mode) && !rest.empty()) {
      // A file is no folder, also not for "." or "..".
      why = "has the file " + next + " where a folder should be";
      return false;
    }
    done = next;
  }
  real = done.empty() ? std::string("/") : done;
  return true;
}

std::string zv_settings::TRoot::Read(const std::string& section, const std::string& ident, const std::string& def) {
  // Read only: judging a target never makes a key.
  TRegIniFile settings(Pass(), KEY_READ);
  return settings.ReadString(section, ident, def);
}

namespace {

// The resolved form of a folder, without a trailing '/'; empty for the root
// (the whole file system is no folder of ours) and when it cannot be resolved.
std::string RealFolder(const std::string& folder) {
  std::string real, why;
  if (folder.empty() || !ResolveTarget(folder, false, real, why) || real == "/") return std::string();
  return real;
}

bool Within(const std::string& path, const std::string& root) {
  if (root.empty()) return false;
  return path == root ||
         (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// Whether the part of path below root names no hidden file or folder
// (".bashrc", ".config/autostart"): those are the user's, not the program's.
bool NothingHiddenBelow(const std::string& path, const std::string& root) {
  for (const std::string& part : PartsOf(path.substr(root.size())))
    if (part[0] == '.') return false;
  return true;
}

bool IsDeliveredNew(const std::string& name) {
  return name.size() > 4 && UpperCase(name.substr(name.size() - 4)) == "_NEW";
}

// The name a delivered "<name>_new" takes.
std::string TakenName(const std::string& name) { return IsDeliveredNew(name) ? name.substr(0, name.size() - 4) : name; }

// The kind of a file by its name alone ("" for none).
std::string KindByName(const std::string& name) {
  const std::string ext = UpperCase(ExtractFileExt(TakenName(name)));
  if (ext == ".RIB" || ext == ".MAC") return "a macro";
  if (ext == ".REG") return "a settings store";
  if (ext == ".INI") return "a settings file";
  return std::string();
}

// The macros the program runs by itself, as its settings name them: where
// the main window keeps the start-up script and the macro library.
struct TNamedMacro {
  const char* Value;
  const char* Kind;
};
constexpr TNamedMacro NamedMacros[] = {{zv_settings::StartUpScript, "the start-up script"},
                                       {zv_settings::LibraryScript, "the macro library"}};

std::string NamedMacroKind(const std::string& real) {
  const std::string folder = ParentOf(real);
  const std::string taken = (folder.empty() ? std::string() : folder) + "/" + TakenName(ExtractFileName(real));
  try {
    for (const TNamedMacro& m : NamedMacros) {
      const std::string named = LocalPath(Trim(zv_settings::TRoot::Read(zv_settings::MacroSection, m.Value, "")));
      if (named.empty()) continue;
      if (named[0] != '/') {
        // Found from whatever folder the program starts in: its name counts everywhere.
        if (UpperCase(ExtractFileName(named)) == UpperCase(ExtractFileName(taken))) return m.Kind;
        continue;
      }
      // Ignoring case, as a folder shared with another system would.
      std::string where, why;
      if (ResolveTarget(named, false, where, why) &&
          (UpperCase(where) == UpperCase(real) || UpperCase(where) == UpperCase(taken)))
        return m.Kind;
    }
  } catch (const Exception&) {
    // A store that cannot be read names no macro.
  }
  return std::string();
}

// The kind that keeps an update from a resolved target wherever it is.
std::string KindOf(const std::string& spelt, const std::string& real, TTargetKind kind) {
  std::string found;
  if (kind != TTargetKind::Folder) {
    found = KindByName(ExtractFileName(spelt));
    if (found.empty()) found = KindByName(ExtractFileName(real));
    if (!found.empty()) return found;
  }
  // The configuration folder holds the settings store and nothing of the
  // program's files.
  const std::string config = RealFolder(ConfigFolder());
  if (Within(real, config)) return real == config ? "the configuration folder" : "a file of the configuration folder";
  return kind != TTargetKind::Folder ? NamedMacroKind(real) : std::string();
}

std::mutex& PrivateLock() {
  static std::mutex lock;
  return lock;
}
std::vector<std::string>& PrivateFolders() {
  static std::vector<std::string> folders;
  return folders;
}

}  // namespace

// ---- The build's list -------------------------------------------------------

namespace {

// One line of the list: "<digest> <size> <mode> <name>"; false when it is
// none.
bool ReadListLine(const std::string& line, TInstalledFile& file) {
  size_t at = 0;
  const auto field = [&](std::string& out) {
    const size_t end = line.find(' ', at);
    if (end == std::string::npos || end == at) return false;
    out = line.substr(at, end - at);
    at = end + 1;
    return true;
  };
  std::string size, mode;
  if (!field(file.Digest) || !field(size) || !field(mode)) return false;
  file.Name = line.substr(at);
  if (file.Digest.size() != 64 || file.Digest.find_first_not_of("0123456789abcdef") != std::string::npos ||
      size.size() > 15 || size.find_first_not_of("0123456789") != std::string::npos || mode.size() > 5 ||
      mode.find_first_not_of("01234567") != std::string::npos || file.Name.empty() ||
      file.Name.find('/') != std::string::npos || file.Name[0] == '.')
    return false;
  file.Size = std::stoll(size);
  file.Mode = static_cast<unsigned>(std::stoul(mode, nullptr, 8)) & 0777;
  return true;
}

}  // namespace

std::vector<TInstalledFile> ReadInstalledList(const std::string& folder) {
  std::vector<TInstalledFile> files;
  // The build's few lines; a list past this is none the build wrote.
  constexpr std::uint64_t MaxBytes = 1 << 20;
  std::string text;
  try {
    TReadFile list(IncludeTrailingPathDelimiter(folder) + InstalledListName, MaxBytes);
    text = list.ReadAll();
  } catch (const Exception&) {
    return files;  // no list (or none readable): nothing counts as installed
  }
  std::string::size_type at = 0;
  for (std::string::size_type end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    TInstalledFile file;
    if (!line.empty() && line[0] != '#' && ReadListLine(line, file)) files.push_back(file);
  }
  return files;
}

bool DigestOfFile(const std::string& path, long long& size, std::string& digest) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  TSha256 sum;
  size = 0;
  try {
    TReadFile file(path);
    char block[65536];
    for (std::size_t n; (n = file.Read(block, sizeof block)) > 0;) {
      sum.Add(block, n);
      size += static_cast<long long>(n);
    }
  } catch (const Exception&) {
    return false;
  }
  digest = sum.HexDigest();
  return true;
}

bool IsStillInstalled(const std::string& path, const TInstalledFile& file) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || st.st_size != file.Size) return false;
  long long size = 0;
  std::string digest;
  return DigestOfFile(path, size, digest) && size == file.Size && digest == file.Digest;
}

std::string InstalledListText(const std::vector<TInstalledFile>& files) {
  std::string text = "# The files the build installed in this folder: SHA-256, size, mode, name.\n";
  for (const TInstalledFile& f : files) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", f.Mode & 0777);
    text += f.Digest + " " + std::to_string(f.Size) + " " + mode + " " + f.Name + "\n";
  }
  return text;
}

std::vector<std::string> UpdatePrivateFolders() {
  std::lock_guard<std::mutex> guard(PrivateLock());
  return PrivateFolders();
}

void AddUpdatePrivateFolder(const std::string& folder) {
  const std::string real = RealFolder(folder);
  if (real.empty()) return;
  std::lock_guard<std::mutex> guard(PrivateLock());
  for (const std::string& f : PrivateFolders())
    if (f == real) return;
  PrivateFolders().push_back(real);
}

std::string SettingsOrCodeKind(const std::string& target) {
  std::string real, why;
  if (!ResolveTarget(target, false, real, why)) return KindByName(ExtractFileName(LocalPath(target)));
  return KindOf(LocalPath(target), real, TTargetKind::File);
}

std::string SettingsOrCodeRefusal(const std::string& path) {
  const std::string kind = SettingsOrCodeKind(path);
  return kind.empty() ? std::string() : ShownPath(path) + " is " + kind + ", which an update never writes";
}

std::string ProgramFolderKind(const std::string& name, bool inSubfolder) {
  const std::string u = UpperCase(TakenName(name));
  // "libx.so", "libx.so.1", "libx.so.1.2": what the loader and the window
  // system's plugin search take for a library.
  size_t end = u.size();
  while (end > 0) {
    size_t dot = u.find_last_of('.', end - 1);
    if (dot == std::string::npos) break;
    const std::string piece = u.substr(dot + 1, end - dot - 1);
    if (piece == "SO" && dot > 0) return inSubfolder ? "a plugin" : "a library";
    if (piece.empty() || piece.find_first_not_of("0123456789") != std::string::npos) break;
    end = dot;
  }
  const std::string ext = UpperCase(ExtractFileExt(u));
  if (ext == ".DLL") return inSubfolder ? "a plugin" : "a library";
  if (ext == ".CONF" || ext == ".CFG") return "a settings file";
  if (ext == ".PTH") return "a Python path file";
  if (u == UpperCase(InstalledListName)) return "the list of the files the build installed";
  if (ext == ".DESKTOP") return "a desktop entry";
  return std::string();
}

std::string InstallationPrefix() { return InstallationPrefixOf(zv_sysinfo::ProgramFolder()); }

std::string InstallationPrefixOf(const std::string& programFolder) {
  std::string folder = ExcludeTrailingPathDelimiter(programFolder);
  const std::string parent = ExtractFileDir(folder);
  // "<prefix>/bin", or "<prefix>/lib/zelvora" where an install puts it.
  if (ExtractFileName(folder) == "bin") folder = parent;
  else if (ExtractFileName(parent) == "lib") folder = ExtractFileDir(parent);
  return folder.empty() ? std::string("/") : folder;
}

std::string SystemSettingsFolder() { return "/etc"; }
std::string SystemLibraryFolder() { return "/usr/lib"; }

// ---- The places -------------------------------------------------------------

TUpdatePlaces::TUpdatePlaces(const std::string& programFolder, std::vector<TInstalledFile> installed)
    : FInstalled(std::move(installed)) {
  FProgramFolder = RealFolder(programFolder);
  // A program placed in the home folder (or above it) does not make the
  // home its own: its start-up files, its ~/bin.
  const std::string home = RealFolder(HomeFolder());
  if (!home.empty() && Within(home, FProgramFolder)) FProgramFolder.clear();
}

TUpdatePlaces TUpdatePlaces::OfThisProgram() {
  const std::string folder = zv_sysinfo::ProgramFolder();
  return TUpdatePlaces(folder, ReadInstalledList(folder));
}

TUpdatePlaces TUpdatePlaces::OfUpdater() {
  const std::string folder = GetCurrentDir();
  return TUpdatePlaces(folder, ReadInstalledList(folder));
}

TTargetJudgement TUpdatePlaces::Judge(const std::string& path, TTargetKind kind) const {
  TTargetJudgement verdict;
  const std::string local = LocalPath(path);
  const std::string shown = local.empty() ? GetCurrentDir() : ShownPath(local);
  const std::string outside = shown + " lies outside the folders an update may write to";
  // A drive of the system the control file was written for names nothing here.
  if (local.size() >= 2 && local[1] == ':' && std::isalpha(static_cast<unsigned char>(local[0]))) {
    verdict.Refusal = outside;
    return verdict;
  }
  std::string real, why;
  if (!ResolveTarget(local, true, real, why)) {
    verdict.Refusal = shown + " " + why;
    return verdict;
  }
  const std::string kindOf = KindOf(local, real, kind);
  if (!kindOf.empty()) {
    verdict.Refusal = shown + " is " + kindOf + ", which an update never writes";
    return verdict;
  }
  std::string root;
  if (Within(real, FProgramFolder)) root = FProgramFolder;
  for (const std::string& own : UpdatePrivateFolders())
    if (root.empty() && Within(real, own)) root = own;
  const bool file = kind != TTargetKind::Folder;
  if (root.empty() || !NothingHiddenBelow(real, root) || (file && real == root)) {
    verdict.Refusal = outside;
    return verdict;
  }
  TUpdateTarget target(real, kind);
  target.FInProgramFolder = root == FProgramFolder;
  struct stat st;
  if (kind == TTargetKind::Delivered && ::lstat(real.c_str(), &st) == 0 && !OtherNameReason(st).empty()) {
    // Its mode and bytes are another name's too, wherever that lies.
    verdict.Refusal = shown + " has another name too (a hard link), which an update never moves";
    return verdict;
  }
  if (file && root == FProgramFolder) {
    // In the program's folder: the files the build installed there, while
    // they are what it installed, and new names.
    const std::string name = ExtractFileName(real);
    const bool top = ParentOf(real) == root;
    bool shipped = false;
    for (const TInstalledFile& f : FInstalled) {
      if (!top) continue;
      if (f.Name == name) target.FInstalled = f;
      if (f.Name == name || (IsDeliveredNew(name) && TakenName(name) == f.Name)) shipped = true;
    }
    const std::string what = shipped ? std::string() : ProgramFolderKind(name, !top);
    if (!what.empty()) {
      // The build's own list is no file the program ships at all.
      const bool list = UpperCase(TakenName(name)) == UpperCase(InstalledListName);
      verdict.Refusal =
          shown + " is " + what + (list ? "" : " the program did not ship") + ", which an update never writes";
      return verdict;
    }
    if (kind == TTargetKind::File && ::lstat(real.c_str(), &st) == 0) {
      if (!target.FInstalled) {
        verdict.Refusal = shown + " is a file the build did not install, which an update never replaces";
        return verdict;
      }
      if (!IsStillInstalled(real, *target.FInstalled)) {
        verdict.Refusal = shown + " has changed since the build installed it, which an update never replaces";
        return verdict;
      }
    }
  }
  verdict.Target = std::move(target);
  return verdict;
}
