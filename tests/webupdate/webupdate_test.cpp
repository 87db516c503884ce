// The web update test fixtures: LZ files, program files with a version resource, cabinets and patches.
#include "webupdate_test.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/sha256.h"
#include "support/programsettings.h"
#include "support/tempdir.h"

namespace wutest {

namespace {

// Stores the low byte first, as the SZDD and PE formats expect. It overwrites bytes in place and
// never grows the string, so the caller must have sized it to at least at + 2.
void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 255);
  s[at + 1] = static_cast<char>((v >> 8) & 255);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

}  // namespace

// The folder is saved in the initializer list, before the body changes it. The current folder
// belongs to the whole process, so nested objects must end in reverse order.
TInFolder::TInFolder(const std::string& dir) : FSaved(GetCurrentDir()) { SetCurrentDir(dir); }
TInFolder::~TInFolder() { SetCurrentDir(FSaved); }

std::string SzddFile(const std::string& data, char missing) {
  std::string out("SZDD\x88\xF0\x27\x33", 8);
  out += 'A';
  out += missing;
  std::string length(4, '\0');
  Put32(length, 0, static_cast<uint32_t>(data.size()));
  out += length;
  // Each block is a flag byte and up to eight literals: 10 bytes of data become FF, 8 bytes, FF, 2
  // bytes. The last flag may promise more literals than follow, so the length in the header marks
  // the end. Empty data gives the 14-byte header alone.
  for (size_t i = 0; i < data.size(); i += 8) {
    const size_t n = std::min<size_t>(8, data.size() - i);
    out += static_cast<char>(0xFF);  // eight literals follow
    out += data.substr(i, n);
  }
  return out;
}

std::string PeWithVersion(uint16_t major, uint16_t minor, uint16_t release, uint16_t build) {
  // The optional header starts at 0x40 + 24 = 0x58 and the section table at 0x58 + 224 = 0x138, so
  // the headers fit below rawAt.
  const uint32_t peAt = 0x40, optionalSize = 224, sectionRva = 0x1000, rawAt = 0x200;
  std::string image(rawAt, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  Put32(image, 0x3C, peAt);
  image.replace(peAt, 4, std::string("PE\0\0", 4));
  Put16(image, peAt + 4, 0x14C);  // i386
  Put16(image, peAt + 6, 1);      // one section
  Put16(image, peAt + 20, optionalSize);
  const uint32_t opt = peAt + 24;
  Put16(image, opt, 0x10B);
  // 96 bytes of fields and 16 directories of 8 bytes make the 224 of optionalSize.
  Put32(image, opt + 92, 16);  // data directories
  // The resource section: root -> type 16 -> name 1 -> language 0x409 -> data.
  std::string rsrc(0x200, '\0');
  // A table is a 16-byte header and one 8-byte entry, 0x18 in all, hence the tables at 0, 0x18 and
  // 0x30 and the data entry at 0x48.
  auto dir = [&](uint32_t at, uint32_t id, uint32_t target) {
    Put16(rsrc, at + 14, 1);  // one entry by id
    Put32(rsrc, at + 16, id);
    Put32(rsrc, at + 20, target);
  };
  // The high bit marks a target that is another table; the offset counts from the start of the
  // section.
  dir(0x00, 16, 0x80000000u | 0x18);
  dir(0x18, 1, 0x80000000u | 0x30);
  dir(0x30, 0x409, 0x48);  // a data entry
  const uint32_t version = 0x60;
  // Unlike the table offsets, a data entry holds an RVA: 0x1000 + 0x60 = 0x1060.
  Put32(rsrc, 0x48, sectionRva + version);
  Put32(rsrc, 0x4C, 92);
  Put16(rsrc, version, 92);
  Put16(rsrc, version + 2, 52);
  const std::string key = "VS_VERSION_INFO";
  // The key is UTF-16 after three 16-bit fields; with its terminator it ends at 38, padded to 40,
  // where the 52 fixed bytes begin.
  for (size_t i = 0; i < key.size(); ++i) Put16(rsrc, version + 6 + 2 * i, static_cast<unsigned char>(key[i]));
  const uint32_t fixed = version + 40;
  Put32(rsrc, fixed, 0xFEEF04BDu);
  Put32(rsrc, fixed + 4, 0x10000);
  Put32(rsrc, fixed + 8, static_cast<uint32_t>(major) << 16 | minor);
  Put32(rsrc, fixed + 12, static_cast<uint32_t>(release) << 16 | build);
  Put32(image, opt + 96 + 2 * 8, sectionRva);
  Put32(image, opt + 96 + 2 * 8 + 4, 0x200);
  const uint32_t section = opt + optionalSize;
  image.replace(section, 5, ".rsrc");
  Put32(image, section + 8, 0x200);
  Put32(image, section + 12, sectionRva);
  Put32(image, section + 16, 0x200);
  Put32(image, section + 20, rawAt);
  return image + rsrc;
}

bool MakeCabinet(const std::string& folder, const std::string& cabinet, const std::vector<std::string>& files) {
  std::string command = "cd '" + folder + "' && gcab -c '" + cabinet + "'";
  for (const std::string& f : files) command += " '" + f + "'";
  command += " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

bool PatchBytes(const std::string& fileName, const std::string& from, const std::string& to) {
  std::string data = TTempDir::Read(fileName);
  const size_t at = data.find(from);
  // Both checks come before the file is opened for writing, which empties it, so a failed match
  // leaves it unchanged.
  if (at == std::string::npos || from.size() != to.size()) return false;
  data.replace(at, from.size(), to);
  FILE* f = std::fopen(fileName.c_str(), "wb");
  if (!f) return false;
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
  return true;
}

std::string TNamedMacros::Read(const char* value) {
  return TRegIniFile(TProgramSettingsForTests::Pass()).ReadString("Configuration\\VoraZadar", value, "");
}

// The destructor also restores through here, so a TNamedMacros must exist before the first call to
// capture the old values.
void TNamedMacros::Name(const std::string& start, const std::string& library) {
  TRegIniFile settings(TProgramSettingsForTests::Pass());
  settings.WriteString("Configuration\\VoraZadar", "StartUpScript", start);
  settings.WriteString("Configuration\\VoraZadar", "LibraryScript", library);
}

std::vector<TInstalledFile> ListInstalled(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<TInstalledFile> files;
  std::string text = "# listed by a test\n";
  for (const std::string& name : names) {
    const std::string bytes = TTempDir::Read(IncludeTrailingPathDelimiter(folder) + name);
    // Size and digest come from the same read, so they agree; the mode is assumed, not read from
    // disk.
    files.push_back({name, static_cast<long long>(bytes.size()), Sha256Hex(bytes), 0755});
    text += files.back().Digest + " " + std::to_string(bytes.size()) + " 0755 " + name + "\n";
  }
  WriteFileAtomic(IncludeTrailingPathDelimiter(folder) + InstalledListName, text);
  return files;
}

}  // namespace wutest
