// The web update's checks of local files (byte sums, sizes, version
// numbers), the version texts of update control files, folders, the names of
// a component list.
//
// Control files and list files write folders the Windows way ("{APP}\sub");
// both '\' and '/' separate folders here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TUpdatePlaces;

// A version: high = major * 65536 + minor, low = release * 65536 + build.
// -1 in both words means no version.
struct TVersionNumber {
  // major * 65536 + minor; -1 in both words: no version.
  int32_t High = -1;
  // release * 65536 + build.
  int32_t Low = -1;
  // Both words equal.
  bool operator==(const TVersionNumber&) const = default;
};
// No version: what a file without one gives.
constexpr TVersionNumber NoVersion{-1, -1};

// The byte sum: -1 plus every byte, modulo 2^32; -1 also for a file that
// cannot be opened.
int32_t ByteSumChecksum(const std::string& fileName);
// Running form of the byte sum.
class TByteSum {
public:
  // Adds the bytes, in the order they come.
  void Add(const void* data, size_t size);
  // The sum so far: ByteSumChecksum's of a file holding the bytes added.
  int32_t Value() const { return static_cast<int32_t>(FSum); }

private:
  uint32_t FSum = 0xFFFFFFFFu;
};
// The low 32 bits of the file's size; -1 when it cannot be opened.
int32_t GetFileSizeOf(const std::string& fileName);
// The file version of a program file's version resource (the PE format);
// NoVersion for any other file and for one without that resource.
TVersionNumber GetFileVersion(const std::string& fileName);
// The same from the file's bytes.
TVersionNumber FileVersionOfImage(const std::string& image);

// "1.7.3.0" (or "1,7,3,0"); fewer parts give zeros, a fourth part that does
// not convert leaves the low word -1, and a text whose first, second or third
// part does not convert is NoVersion.
TVersionNumber TextToVersion(const std::string& text);
// "major.minor.release.build", each unsigned.
std::string VersionToText(const TVersionNumber& version);

// The time stamp of log lines, "dd/mm/yyyy hh:nn:ss" whatever separators
// the user's date and time settings have.
constexpr const char* LogStampFormat = "dd\"/\"mm\"/\"yyyy hh\":\"nn\":\"ss";

// Makes the folder with its missing parents, when places allow it (an
// empty text, the current folder, counts as done); false when refused or
// when that failed.
bool ForceFolderPath(const std::string& folder, const TUpdatePlaces& places);
// The entries of a component list: separated by blanks, tabs, commas or
// semicolons; double quotes keep blanks inside one entry.
std::vector<std::string> ListEntries(const std::string& list);
// True when an entry of the list names the file: its file name (after the
// last '/' or '\') is the name, or the name followed by "_new" (the form in
// which a file in use is delivered), ignoring case. A name is never found
// inside another one ("a.dll" in "data.dll").
bool TextInList(const std::string& name, const std::string& list);

// The text with '\' turned into '/', as the file system takes it.
std::string LocalPath(const std::string& path);
// A path as a message shows it: '/' between folders, no trailing separator.
std::string ShownPath(const std::string& path);

// Replaces each "{NAME}" by resolve(upper-cased NAME) when that gives a
// non-empty text, scanning on after the inserted text; names it leaves empty
// keep their braces.
std::string ExpandPrefixes(const std::string& text, const std::function<std::string(const std::string&)>& resolve);
