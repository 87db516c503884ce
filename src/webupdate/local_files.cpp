// The web update's local file checks: byte sums, sizes, version numbers, lists, and folders made where it may write.
#include "webupdate/local_files.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/textfile.h"
#include "webupdate/update_places.h"
#include "webupdate/update_writes.h"

void TByteSum::Add(const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint32_t s = FSum;
  for (size_t i = 0; i < size; ++i) s += p[i];
  FSum = s;
}

int32_t ByteSumChecksum(const std::string& fileName) {
  try {
    TReadFile f(fileName);
    TByteSum sum;
    unsigned char block[65536];
    for (size_t n; (n = f.Read(block, sizeof block)) > 0;) sum.Add(block, n);
    return sum.Value();
  } catch (const Exception&) {
    return -1;
  }
}

int32_t GetFileSizeOf(const std::string& fileName) {
  try {
    const uint64_t size = TReadFile(fileName).Size();
    return static_cast<int32_t>(static_cast<uint32_t>(size & 0xFFFFFFFFull));
  } catch (const Exception&) {
    return -1;
  }
}

// ---- Version resources of program files ------------------------------------

namespace {

uint32_t U16(const std::string& s, size_t at) {
  return static_cast<unsigned char>(s[at]) | unsigned{static_cast<unsigned char>(s[at + 1])} << 8;
}
uint32_t U32(const std::string& s, size_t at) { return U16(s, at) | U16(s, at + 2) << 16; }

struct TSection {
  uint32_t VirtualAddress, VirtualSize, RawSize, RawOffset;
};

// The file offset of an RVA, with the bytes available from there; false
// when no section holds it.
bool MapRva(const std::vector<TSection>& sections, const std::string& image, uint32_t rva, size_t& offset,
            size_t& available) {
  for (const TSection& s : sections) {
    const uint32_t extent = std::max(s.VirtualSize, s.RawSize);
    if (rva >= s.VirtualAddress && rva - s.VirtualAddress < extent) {
      const uint64_t delta = rva - s.VirtualAddress;
      if (delta >= s.RawSize) return false;
      const uint64_t at = static_cast<uint64_t>(s.RawOffset) + delta;
      if (at >= image.size()) return false;
      offset = static_cast<size_t>(at);
      available = static_cast<size_t>(std::min<uint64_t>(image.size() - at, s.RawSize - delta));
      return true;
    }
  }
  return false;
}

}  // namespace

TVersionNumber FileVersionOfImage(const std::string& image) {
  // The version of a portable executable, read from the file's bytes (update
  // sites compare the programs they ship by it): the "MZ" stub holds the
  // offset of the "PE" header at 0x3C; its optional header says where the
  // data directories are (magic 0x10B for 32-bit images, 0x20B for 64-bit),
  // directory 2 is the resource tree, and the section table maps its
  // addresses to file offsets. Every offset is checked against the bytes
  // read: the file comes from outside.
  if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z') return NoVersion;
  const uint32_t pe = U32(image, 0x3C);
  if (pe > image.size() || image.size() - pe < 24 || image.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
    return NoVersion;
  const uint32_t sectionCount = U16(image, pe + 6);
  const uint32_t optionalSize = U16(image, pe + 20);
  const size_t optional = pe + 24;
  if (image.size() - optional < optionalSize || optionalSize < 2) return NoVersion;
  const uint32_t magic = U16(image, optional);
  size_t countAt, dirsAt;
  if (magic == 0x10B) {
    countAt = optional + 92, dirsAt = optional + 96;
  } else if (magic == 0x20B) {
    countAt = optional + 108, dirsAt = optional + 112;
  } else {
    return NoVersion;
  }
  if (countAt + 4 > optional + optionalSize) return NoVersion;
  const uint32_t dirCount = U32(image, countAt);
  if (dirCount < 3 || dirsAt + 3 * 8 > optional + optionalSize) return NoVersion;
  const uint32_t resourceRva = U32(image, dirsAt + 16);
  std::vector<TSection> sections;
  const size_t table = optional + optionalSize;
  for (uint32_t i = 0; i < sectionCount; ++i) {
    const size_t at = table + 40 * static_cast<size_t>(i);
    if (at + 40 > image.size()) return NoVersion;
    sections.push_back({U32(image, at + 12), U32(image, at + 8), U32(image, at + 16), U32(image, at + 20)});
  }
  size_t root, rootSize;
  if (resourceRva == 0 || !MapRva(sections, image, resourceRva, root, rootSize)) return NoVersion;
  // Offsets inside the resource tree are from its root.
  auto entryOf = [&](uint32_t dirOffset, bool wantId, uint32_t id, uint32_t& target) {
    if (dirOffset > rootSize || rootSize - dirOffset < 16) return false;
    const size_t dir = root + dirOffset;
    const uint32_t named = U16(image, dir + 12), ids = U16(image, dir + 14);
    const uint64_t total = static_cast<uint64_t>(named) + ids;
    for (uint64_t k = 0; k < total; ++k) {
      const uint64_t e = dirOffset + 16 + 8 * k;
      if (e + 8 > rootSize) return false;
      // The high bit marks a named entry (or, in a target, a subdirectory).
      const uint32_t name = U32(image, root + e);
      if (wantId && (name & 0x80000000u || name != id)) continue;
      target = U32(image, root + e + 4);
      return true;
    }
    return false;
  };
  uint32_t level;
  // Three levels: type (16, the version resource), then the first name and
  // the first language, whichever they are.
  if (!entryOf(0, true, 16, level) || !(level & 0x80000000u)) return NoVersion;  // RT_VERSION
  uint32_t language;
  if (!entryOf(level & 0x7FFFFFFFu, false, 0, language) || !(language & 0x80000000u)) return NoVersion;
  uint32_t dataEntry;
  if (!entryOf(language & 0x7FFFFFFFu, false, 0, dataEntry) || (dataEntry & 0x80000000u)) return NoVersion;
  if (dataEntry > rootSize || rootSize - dataEntry < 16) return NoVersion;
  const uint32_t dataRva = U32(image, root + dataEntry), dataSize = U32(image, root + dataEntry + 4);
  size_t data, available;
  if (!MapRva(sections, image, dataRva, data, available)) return NoVersion;
  const size_t size = std::min<size_t>(available, dataSize);
  // VS_VERSIONINFO: three words, the key "VS_VERSION_INFO" in UTF-16 with its
  // 0, padding to 32 bits, then the fixed part.
  const size_t fixed = (6 + 32 + 3) & ~size_t(3);
  if (size < fixed + 16) return NoVersion;
  // The fixed part's signature; the file version's high and low words follow
  // at 8 and 12.
  if (U32(image, data + fixed) != 0xFEEF04BDu) return NoVersion;
  return {static_cast<int32_t>(U32(image, data + fixed + 8)), static_cast<int32_t>(U32(image, data + fixed + 12))};
}

TVersionNumber GetFileVersion(const std::string& fileName) {
  // Version resources sit in the image's first megabytes; a larger file is
  // read only that far.
  std::string image;
  try {
    TReadFile f(fileName);
    char block[65536];
    for (size_t n; image.size() < (64u << 20) && (n = f.Read(block, sizeof block)) > 0;) image.append(block, n);
  } catch (const Exception&) {
    return NoVersion;
  }
  return FileVersionOfImage(image);
}

// ---- Version texts ----------------------------------------------------------

namespace {

// The platform's integer conversion: an optional sign and decimal digits.
bool ToInt(const std::string& s, int64_t& v) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= s.size() || s.size() - i > 10) return false;
  int64_t r = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    r = r * 10 + (s[i] - '0');
  }
  if (r > 2147483647ll + (negative ? 1 : 0)) return false;
  v = negative ? -r : r;
  return true;
}

}  // namespace

TVersionNumber TextToVersion(const std::string& text) {
  char separator = 0;
  if (text.find(',') != std::string::npos) separator = ',';
  else if (text.find('.') != std::string::npos) separator = '.';
  std::vector<std::string> parts;
  if (separator) {
    size_t start = 0;
    for (;;) {
      const size_t at = text.find(separator, start);
      parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
      if (at == std::string::npos || parts.size() == 4) break;
      start = at + 1;
    }
  } else {
    parts.push_back(text);
  }
  int64_t p[4] = {0, 0, 0, 0};
  const size_t checked = std::min<size_t>(parts.size(), 3);
  for (size_t i = 0; i < checked; ++i)
    if (!ToInt(parts[i], p[i])) return NoVersion;
  const auto word = [](int64_t hi, int64_t lo) {
    return static_cast<int32_t>(static_cast<uint32_t>(hi) * 65536u + (static_cast<uint32_t>(lo) & 0xFFFFu));
  };
  TVersionNumber v{word(p[0], parts.size() >= 2 ? p[1] : 0), 0};
  if (parts.size() >= 3) v.Low = word(p[2], 0);
  if (parts.size() == 4) v.Low = ToInt(parts[3], p[3]) ? word(p[2], p[3]) : -1;
  return v;
}

std::string VersionToText(const TVersionNumber& version) {
  const uint32_t hi = static_cast<uint32_t>(version.High), lo = static_cast<uint32_t>(version.Low);
  return std::to_string(hi >> 16) + "." + std::to_string(hi & 65535) + "." + std::to_string(lo >> 16) + "." +
         std::to_string(lo & 65535);
}

// ---- Folders and names ------------------------------------------------------

std::string LocalPath(const std::string& path) {
  std::string s = path;
  for (char& ch : s)
    if (ch == '\\') ch = '/';
  return s;
}

bool ForceFolderPath(const std::string& folder, const TUpdatePlaces& places) {
  std::string f = LocalPath(folder);
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  if (f.empty()) return true;
  const TTargetJudgement judged = places.Judge(f, TTargetKind::Folder);
  return judged && MakeFolders(*judged.Target);
}

std::vector<std::string> ListEntries(const std::string& list) {
  std::vector<std::string> entries;
  std::string entry;
  bool quoted = false, any = false;
  for (const char ch : list) {
    if (ch == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (ch == ' ' || ch == '\t' || ch == ',' || ch == ';' || ch == '\r' || ch == '\n')) {
      if (any && !entry.empty()) entries.push_back(entry);
      entry.clear();
      any = false;
    } else {
      entry += ch;
      any = true;
    }
  }
  if (any && !entry.empty()) entries.push_back(entry);
  return entries;
}

bool TextInList(const std::string& name, const std::string& list) {
  const std::string wanted = UpperCase(name);
  if (wanted.empty()) return false;
  for (const std::string& entry : ListEntries(list)) {
    const size_t slash = entry.find_last_of("/\\");
    const std::string file = UpperCase(slash == std::string::npos ? entry : entry.substr(slash + 1));
    if (file == wanted || file == wanted + "_NEW") return true;
  }
  return false;
}

std::string ShownPath(const std::string& path) {
  std::string shown = LocalPath(path);
  while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  return shown;
}

std::string ExpandPrefixes(const std::string& text, const std::function<std::string(const std::string&)>& resolve) {
  std::string s = text;
  size_t i = 0;
  size_t open = std::string::npos;
  while (i < s.size()) {
    if (s[i] == '{' && open == std::string::npos) {
      open = i;
    } else if (s[i] == '}' && open != std::string::npos) {
      const std::string name = UpperCase(s.substr(open + 1, i - open - 1));
      const std::string folder = resolve(name);
      if (!folder.empty()) {
        s.replace(open, i - open + 1, folder);
        // On after the inserted text: a folder that holds braces is not read again.
        i = open + folder.size();
        open = std::string::npos;
        continue;
      }
      open = std::string::npos;
    }
    ++i;
  }
  return s;
}
