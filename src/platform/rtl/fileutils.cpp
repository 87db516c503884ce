// File and folder routines: what a file is, path names, finding files (the writes are in filewrites.cpp).
#include "platform/rtl/fileutils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <vector>

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Position of the last '/' or '\', npos when none.
std::string::size_type LastSeparator(const std::string& s) {
  // The index runs one ahead of the character it tests, so the unsigned counter stops at 0 instead
  // of wrapping, and an empty string skips the loop.
  for (std::string::size_type i = s.size(); i > 0; --i)
    if (IsSeparator(s[i - 1])) return i - 1;
  return std::string::npos;
}

// Position of the extension's dot, npos when the name part has none.
std::string::size_type ExtensionDot(const std::string& s) {
  const std::string::size_type dot = s.rfind('.');
  if (dot == std::string::npos) return dot;
  const std::string::size_type sep = LastSeparator(s);
  // A dot before the last separator belongs to a folder: in "a.b/c" the dot is at 1 and the
  // separator at 3, so the name has no extension. A leading dot does count, so ".profile" is all
  // extension.
  if (sep != std::string::npos && sep > dot) return std::string::npos;
  return dot;
}

// Only A to Z change, whatever the locale, so the bytes of a multi-byte UTF-8 character pass
// through untouched.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool SameAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// '*' and '?' matching, iterative with one back-track point.
bool WildMatch(const std::string& pattern, const std::string& text, bool ignoreCase) {
  // starP and starT remember the last '*' and where its share of the text ends. The star first
  // takes nothing and is widened by one character at each mismatch. With "a*bc" on "abbc", 'c'
  // fails against the second 'b', the star then takes the first 'b', and the rest matches. Earlier
  // stars need no retry, since the last one can absorb whatever they could.
  size_t p = 0, t = 0, starP = std::string::npos, starT = 0;
  auto same = [ignoreCase](char a, char b) { return ignoreCase ? AsciiLower(a) == AsciiLower(b) : a == b; };
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], text[t]))) {
      ++p;
      ++t;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up here, so the pattern matches only if nothing but stars was left of it.
  return p == pattern.size();
}

std::string StripDot(const std::string& ext) { return !ext.empty() && ext[0] == '.' ? ext.substr(1) : ext; }

}  // namespace

namespace {

// What the name is (followed to the end), looked for as the system looks
// or, for a path too long for it, name by name; false when it is not there.
bool StatOf(const std::string& fileName, struct stat& st) {
  if (fileName.empty()) return false;
  if (::stat(fileName.c_str(), &st) == 0) return true;
  // Only a path too long for the system call is worth the slower walk; any other error already
  // means the name cannot be reached. A problem raised during that walk is turned into "not
  // there", so callers of this helper see a plain false.
  if (errno != ENAMETOOLONG) return false;
  try {
    const TReachedName at = ReachName(fileName, TLastName::Followed);
    if (!at.Exists) return false;
    st = at.Stat;
    return true;
  } catch (const TFileProblem&) {
    return false;
  }
}

}  // namespace

bool FileExists(const std::string& fileName) {
  struct stat st;
  // Anything that is not a folder counts, so devices and pipes exist here too. Links are followed,
  // so a link whose target is gone does not exist.
  return StatOf(fileName, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& dir) {
  struct stat st;
  return StatOf(dir, st) && S_ISDIR(st.st_mode);
}

std::string PathTooLong(const std::string& fileName) {
  // An empty answer means the length is acceptable; the count is in bytes, not characters.
  if (fileName.size() <= MaxPathLength) return {};
  return "its path is too long: " + std::to_string(fileName.size()) + " bytes, more than the " +
         std::to_string(MaxPathLength) + " a path may have on this system";
}

std::string SpecialFileReason(const struct stat& st, int handle) {
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (S_ISFIFO(st.st_mode)) return "it is a named pipe";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device";
  if (S_ISSOCK(st.st_mode)) return "it is a socket";
  if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  // Files under places such as /proc report themselves as regular, so the mode alone cannot tell
  // them apart and the file system's type is asked through the handle. With a negative handle, or
  // if that query fails, this test is skipped and the answer is empty, as for an ordinary file.
  struct statfs fs;
  if (handle < 0 || ::fstatfs(handle, &fs) != 0) return {};
  // The kernel's own file systems, named by where they are mounted as a rule.
  constexpr decltype(fs.f_type) CONFIGFS_MAGIC = 0x62656570;  // not in the system's headers
  static constexpr struct {
    decltype(fs.f_type) Type;
    const char* Where;
  } kKernel[] = {{PROC_SUPER_MAGIC, "/proc"},
                 {SYSFS_MAGIC, "/sys"},
                 {DEBUGFS_MAGIC, "/sys/kernel/debug"},
                 {TRACEFS_MAGIC, "/sys/kernel/tracing"},
                 {SECURITYFS_MAGIC, "/sys/kernel/security"},
                 {CGROUP_SUPER_MAGIC, "/sys/fs/cgroup"},
                 {CGROUP2_SUPER_MAGIC, "/sys/fs/cgroup"},
                 {CONFIGFS_MAGIC, "/sys/kernel/config"}};
  for (const auto& k : kKernel)
    if (fs.f_type == k.Type) return std::string("it is a file of the kernel (") + k.Where + "), not a stored file";
  return {};
}

std::string SpecialFileAt(const std::string& fileName) {
  // A handle on the name only, never the file's: it neither waits nor reads.
  const int handle = ::open(fileName.c_str(), O_PATH | O_CLOEXEC);
  // A name that cannot be opened gives the same empty answer as an ordinary file, so callers
  // cannot take it as proof that the file exists.
  if (handle < 0) return {};
  struct stat st;
  // Mode and file system are both read from the one handle, so they describe the same file even if
  // the name is replaced meanwhile. The open follows links, so a link is judged by its target.
  std::string why = ::fstat(handle, &st) == 0 ? SpecialFileReason(st, handle) : std::string();
  ::close(handle);
  return why;
}

std::string OtherNameReason(const struct stat& st) {
  // The link count is looked at for regular files only, because a folder commonly has a count
  // above 1 from its own "." and its subfolders.
  return S_ISREG(st.st_mode) && st.st_nlink > 1 ? "it has another name too (a hard link)" : std::string();
}

std::string OtherNameAt(const std::string& fileName) {
  struct stat st;
  return StatOf(fileName, st) ? OtherNameReason(st) : std::string();
}

long long FileSize(const std::string& fileName) {
  struct stat st;
  // -1 keeps a missing name or a folder apart from an empty file, whose size is 0.
  if (!StatOf(fileName, st) || S_ISDIR(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

double FileAge(const std::string& fileName) {
  struct stat st;
  if (!StatOf(fileName, st) || S_ISDIR(st.st_mode)) return -1;
  struct tm local;
  const time_t seconds = st.st_mtim.tv_sec;
  if (!localtime_r(&seconds, &local)) return -1;
  // Local wall-clock seconds since 1970, then days since 30 Dec 1899.
  const double localSeconds = static_cast<double>(seconds) + static_cast<double>(local.tm_gmtoff);
  // 25569 is the number of days from 30 December 1899 to 1 January 1970. A file stamped at second
  // 0 in a zone one hour ahead gives 3600 / 86400 + 25569, about 25569.0417. The nanoseconds are
  // added as a fraction of a day.
  return localSeconds / 86400.0 + 25569.0 + static_cast<double>(st.st_mtim.tv_nsec) / 1e9 / 86400.0;
}

std::string ExtractFilePath(const std::string& fileName) {
  const std::string::size_type sep = LastSeparator(fileName);
  // The separator stays on, so path and file name joined give the original back: "a/b.c" gives
  // "a/" here and "b.c" from ExtractFileName.
  return sep == std::string::npos ? std::string() : fileName.substr(0, sep + 1);
}

std::string ExtractFileDir(const std::string& fileName) {
  const std::string::size_type sep = LastSeparator(fileName);
  if (sep == std::string::npos) return std::string();
  if (sep == 0) return fileName.substr(0, 1);  // the root keeps its separator
  return fileName.substr(0, sep);
}

std::string ExtractFileName(const std::string& fileName) {
  const std::string::size_type sep = LastSeparator(fileName);
  return sep == std::string::npos ? fileName : fileName.substr(sep + 1);
}

std::string ExtractFileExt(const std::string& fileName) {
  const std::string::size_type dot = ExtensionDot(fileName);
  return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& ext) {
  const std::string::size_type dot = ExtensionDot(fileName);
  // ext is appended as given, so it must bring its own dot; an empty one removes the extension.
  // "a.b/c" with ".x" becomes "a.b/c.x", the folder's dot being left alone.
  return (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + ext;
}

std::string ExtractFileDrive(const std::string&) { return std::string(); }

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  // An empty path stays empty, since adding a delimiter would turn "no folder" into the root.
  if (path.empty() || path.back() == PathDelim) return path;
  return path + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  // The size test in the loop keeps one character, so "//" shrinks to "/" and not to nothing.
  std::string result = path;
  while (result.size() > 1 && result.back() == PathDelim) result.pop_back();
  return result;
}

std::string ExpandFileName(const std::string& fileName) {
  std::filesystem::path p(fileName.empty() ? GetCurrentDir() : fileName);
  if (p.is_relative()) p = std::filesystem::path(GetCurrentDir()) / p;
  // The path is tidied as text only: the file need not exist, and links are not resolved. From
  // "/a", "../b" becomes "/b".
  std::string result = p.lexically_normal().string();
  // "a/b/.." normalises to "a/"; keep the trailing separator only for the root.
  if (result.size() > 1 && result.back() == PathDelim) result.pop_back();
  return result;
}

bool SameFileExt(const std::string& a, const std::string& b) { return SameAscii(StripDot(a), StripDot(b)); }

bool HasFileExt(const std::string& fileName, const std::string& ext) {
  const std::string own = ExtractFileExt(fileName);
  // A name without an extension matches only an empty ext or a lone dot.
  if (own.empty()) return StripDot(ext).empty();
  return SameFileExt(own, ext);
}

// Unlike extensions, whole names are compared byte for byte, so case matters and two spellings of
// one path differ.
bool SameFileName(const std::string& a, const std::string& b) { return a == b; }

std::string GetCurrentDir() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
    if (errno != ERANGE) return std::string();
    // ERANGE means the buffer was too small, so it doubles and the call is repeated; any other
    // failure returns an empty string.
    buffer.resize(buffer.size() * 2);
  }
}

bool SetCurrentDir(const std::string& dir) { return !dir.empty() && ::chdir(dir.c_str()) == 0; }

bool MatchesMask(const std::string& name, const std::string& wildcard) {
  if (wildcard == "*" || wildcard == "*.*") return true;
  const std::string::size_type patDot = wildcard.rfind('.');
  // A mask without a dot is held against the whole name, extension included, with case counting.
  if (patDot == std::string::npos) return WildMatch(wildcard, name, false);
  const std::string patStem = wildcard.substr(0, patDot), patExt = wildcard.substr(patDot + 1);
  const std::string::size_type nameDot = name.rfind('.');
  const std::string stem = nameDot == std::string::npos ? name : name.substr(0, nameDot);
  const std::string ext = nameDot == std::string::npos ? std::string() : name.substr(nameDot + 1);
  if (!patExt.empty() && patExt.find_first_not_of('*') == std::string::npos) {
    // "name*.*": any extension, or none at all.
    return WildMatch(wildcard, name, false) || (nameDot == std::string::npos && WildMatch(patStem, name, false));
  }
  // An extension in the mask needs one in the name, while a mask ending in a dot, such as "name.",
  // also accepts plain "name".
  if (nameDot == std::string::npos && !patExt.empty()) return false;
  // The stem respects case and the extension does not: "a*.TXT" takes "ab.txt" but not "Ab.txt".
  return WildMatch(patStem, stem, false) && WildMatch(patExt, ext, true);
}

std::vector<std::string> FindFiles(const std::string& folder, const std::string& wildcard) {
  std::vector<std::string> names;
  const std::string dirName = folder.empty() ? std::string(".") : folder;
  DIR* dir = ::opendir(dirName.c_str());
  // A folder that cannot be opened gives an empty list, the same as one without matches.
  if (!dir) return names;
  // Names starting with a dot are listed only when the mask itself starts with one, so "*" leaves
  // them out.
  const bool withHidden = !wildcard.empty() && wildcard[0] == '.';
  const std::string base = IncludeTrailingPathDelimiter(dirName);
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (name[0] == '.' && !withHidden) continue;
    if (!MatchesMask(name, wildcard)) continue;
    struct stat st;
    // The type is asked of the link's target, so links to regular files are listed, while folders
    // and broken links are dropped.
    if (::stat((base + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.push_back(name);
  }
  ::closedir(dir);
  // The system returns entries in no set order; sorting by bytes makes the result repeatable, with
  // capitals ahead of small letters.
  std::sort(names.begin(), names.end());
  return names;
}
