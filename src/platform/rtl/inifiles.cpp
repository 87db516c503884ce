// INI files: the typed reads and writes of every INI file, the plain text file and the in-memory one.
#include "platform/rtl/inifiles.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unordered_set>
#include <utility>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/textfile.h"

namespace {

// Folds ASCII letters alone, without the locale: the bytes of a UTF-8 letter such as "Ä" pass
// unchanged, so "Ä" and "ä" stay different names.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// CR and LF are left out because Parse has already split the text at them.
bool InifilesIsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

std::string TrimBlanks(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && InifilesIsBlank(s[b])) ++b;
  while (e > b && InifilesIsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// The whole trimmed text must be one number, and value is set only on success. "12" gives 12,
// "010" gives 10 (a leading zero is not octal), "0x1F" gives 31; "12a" and a lone "-" or "$" are
// refused.
bool ParseInt(const std::string& text, int& value) {
  const std::string s = TrimBlanks(text);
  if (s.empty()) return false;
  size_t pos = 0;
  bool negative = false;
  // Takes one sign at most: from_chars accepts no sign for an unsigned type, so "--5" fails there.
  if (s[pos] == '+' || s[pos] == '-') negative = s[pos++] == '-';
  int base = 10;
  if (pos < s.size() && s[pos] == '$') {
    base = 16;
    ++pos;
  } else if (pos + 1 < s.size() && s[pos] == '0' && (s[pos + 1] == 'x' || s[pos + 1] == 'X')) {
    base = 16;
    pos += 2;
  }
  if (pos >= s.size()) return false;
  uint64_t magnitude = 0;
  auto [ptr, ec] = std::from_chars(s.data() + pos, s.data() + s.size(), magnitude, base);
  if (ec != std::errc() || ptr != s.data() + s.size()) return false;
  // Hexadecimal without a minus is a 32-bit pattern, so "$80000000" gives -2147483648. "-$10" and
  // patterns wider than 32 bits go on to the range check below, which makes the first -16 and
  // refuses "$1FFFFFFFF".
  if (base == 16 && !negative && magnitude <= 0xFFFFFFFFull) {
    value = static_cast<int>(static_cast<uint32_t>(magnitude));  // "$FFFFFFFF" is -1
    return true;
  }
  if (negative ? magnitude > 2147483648ull : magnitude > 2147483647ull) return false;
  // Negated in 64 bits, since the magnitude 2147483648 of the lowest int does not fit an int
  // itself.
  value = negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
  return true;
}

// A comma counts as a decimal point, so "1,5" gives 1.5. It is no thousands separator: "1,234.5"
// becomes "1.234.5", from_chars stops at the second point, and the text is refused.
bool ParseFloat(const std::string& text, double& value) {
  std::string s = TrimBlanks(text);
  for (char& c : s)
    if (c == ',') c = '.';
  // from_chars takes a leading minus but no plus.
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.empty()) return false;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && ptr == s.data() + s.size();
}

}  // namespace

// ---------------------------------------------------------------------------
// The parsed file: every line kept with its text, so that what we do not
// understand is written back as it was.

struct TIniLine {
  bool IsKey = false;
  // Text() writes this back, while lookups use Name and Value; whoever changes a key's value must
  // rebuild Raw too, or the change never reaches the file.
  std::string Raw;
  // Name and Value count only while IsKey is true: a line such as "=x" fills Value and is still no
  // key.
  std::string Name;
  std::string Value;
};

// Sections of one name may occur several times in a file; each is kept as its own entry, in file
// order.
struct TIniSection {
  std::string Name;
  std::string Header;  // the section line as written
  std::vector<TIniLine> Lines;
};

class TIniData {
public:
  std::vector<TIniLine> Preamble;  // lines before the first section
  std::vector<TIniSection> Sections;
  // The first line break Parse meets, used by Text() for every line: a file that mixes breaks
  // comes back with the first kind throughout.
  std::string LineBreak = "\n";
  bool Bom = false;

  void Parse(const std::string& input) {
    Preamble.clear();
    Sections.clear();
    LineBreak.assign(1, '\n');
    const std::string& text = input;
    // The mark is skipped and remembered: left in the text, it would keep a "[" on the first line
    // from being seen as the start of a section.
    Bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    bool breakSeen = false;
    size_t pos = Bom ? 3 : 0;
    while (pos < text.size()) {
      size_t end = text.find_first_of("\r\n", pos);
      std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      if (end == std::string::npos) {
        pos = text.size();
      } else {
        // CR LF must count as one break, or each such line would be followed by an empty one.
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        if (!breakSeen) {
          LineBreak = crlf ? "\r\n" : text.substr(end, 1);
          breakSeen = true;
        }
        pos = end + (crlf ? 2 : 1);
      }
      AddLine(line);
    }
  }

  // Sorts one line into a section header, a key or plain text, by its trimmed form, but stores it
  // untrimmed for writing back. A "[" line without "]" is judged like any other line.
  void AddLine(const std::string& line) {
    const std::string t = TrimBlanks(line);
    if (!t.empty() && t[0] == '[') {
      const size_t close = t.find(']');
      if (close != std::string::npos) {
        TIniSection section;
        // The name ends at the first "]"; what follows it lives on in Header alone. "[ Main ] ; x"
        // gives the name "Main".
        section.Name = TrimBlanks(t.substr(1, close - 1));
        section.Header = line;
        Sections.push_back(std::move(section));
        return;
      }
    }
    TIniLine entry;
    entry.Raw = line;
    const size_t eq = t.find('=');
    // Before the first section nothing is a key, even with "=" in it. The first "=" divides name
    // from value, so "a=b=c" is the key "a" with the value "b=c"; a ";" after the value is part of
    // the value.
    if (!Sections.empty() && !t.empty() && t[0] != ';' && t[0] != '#' && eq != std::string::npos) {
      entry.Name = TrimBlanks(t.substr(0, eq));
      entry.Value = TrimBlanks(t.substr(eq + 1));
      entry.IsKey = !entry.Name.empty();
    }
    (Sections.empty() ? Preamble : Sections.back().Lines).push_back(std::move(entry));
  }

  // Each line gets a break, so a file whose last line had none gains one when saved.
  std::string Text() const {
    std::string out = Bom ? "\xEF\xBB\xBF" : "";
    for (const TIniLine& l : Preamble) out += l.Raw + LineBreak;
    for (const TIniSection& s : Sections) {
      out += s.Header + LineBreak;
      for (const TIniLine& l : s.Lines) out += l.Raw + LineBreak;
    }
    return out;
  }

  // Returns the first section of that name. The pointer leads into Sections and is void once a
  // section is added or erased or the text is parsed again.
  TIniSection* FindSection(const std::string& name) {
    for (TIniSection& s : Sections)
      if (SameName(s.Name, name)) return &s;
    return nullptr;
  }

  // With a key written twice in a section, the first one counts.
  static TIniLine* FindKey(TIniSection& section, const std::string& ident) {
    for (TIniLine& l : section.Lines)
      if (l.IsKey && SameName(l.Name, ident)) return &l;
    return nullptr;
  }

  // Expects what TMemIniFile::WriteString has checked and trimmed; a line break in here would
  // split into further lines at the next read.
  void Set(const std::string& sectionName, const std::string& ident, const std::string& value) {
    TIniSection* section = FindSection(sectionName);
    if (!section) {
      // A blank line between sections, as such files are usually laid out.
      const std::vector<TIniLine>& last = Sections.empty() ? Preamble : Sections.back().Lines;
      const bool fileEmpty = Sections.empty() && Preamble.empty();
      // A blank line is added when the last section is a bare header or its last line is not
      // blank. Adding "B" after "[A]", "x=1" gives "[A]", "x=1", an empty line, "[B]"; an empty
      // file gets none.
      if (!fileEmpty && (last.empty() ? !Sections.empty() : !TrimBlanks(last.back().Raw).empty())) {
        (Sections.empty() ? Preamble : Sections.back().Lines).push_back(TIniLine());
      }
      TIniSection added;
      added.Name = TrimBlanks(sectionName);
      added.Header = "[" + added.Name + "]";
      Sections.push_back(std::move(added));
      // Taken only after the push_back, which may move all sections in memory.
      section = &Sections.back();
    }
    if (TIniLine* line = FindKey(*section, ident)) {
      line->Value = value;
      // Keeps the spelling of the name already in the file, but not the blanks around "=": "Key =
      // 1" set through "KEY" to 2 becomes "Key=2".
      line->Raw = line->Name + "=" + value;
      return;
    }
    TIniLine line;
    line.IsKey = true;
    line.Name = TrimBlanks(ident);
    line.Value = value;
    line.Raw = line.Name + "=" + value;
    // After the last key; in a section without keys before trailing blank lines.
    size_t at = section->Lines.size();
    size_t lastKey = SIZE_MAX;
    for (size_t i = 0; i < section->Lines.size(); ++i)
      if (section->Lines[i].IsKey) lastKey = i;
    // With the lines "a=1", ";note", "b=2" and a blank one, lastKey is 2 and the new key goes in
    // at 3, ahead of the blank line.
    if (lastKey != SIZE_MAX) {
      at = lastKey + 1;
    } else {
      while (at > 0 && TrimBlanks(section->Lines[at - 1].Raw).empty()) --at;
    }
    section->Lines.insert(section->Lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  }
};

// ---------------------------------------------------------------------------
// TCustomIniFile

int TCustomIniFile::ReadInteger(const std::string& section, const std::string& ident, int defaultValue) {
  const std::string text = ReadString(section, ident, std::string());
  int value = 0;
  // A missing key comes back as text ParseInt refuses, so missing, empty and malformed values all
  // end at the default.
  return ParseInt(text, value) ? value : defaultValue;
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
  WriteString(section, ident, std::to_string(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) {
  // The default travels as 1 or 0 through ReadInteger, so words such as "true" are not numbers and
  // give the default.
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& ident, double defaultValue) {
  const std::string text = ReadString(section, ident, std::string());
  double value = 0;
  return ParseFloat(text, value) ? value : defaultValue;
}

void TCustomIniFile::WriteFloat(const std::string& section, const std::string& ident, double value) {
  char buffer[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // whatever the locale: 0.1 is "0.1", and a sum just off 0.3 may take 17 digits.
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  WriteString(section, ident, ec == std::errc() ? std::string(buffer, ptr) : std::string("0"));
}

// Built on ReadSection so that it serves any descendant; a section with a header but no keys does
// not count as existing.
bool TCustomIniFile::SectionExists(const std::string& section) {
  TStringList keys;
  ReadSection(section, keys);
  return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const std::string& section, const std::string& ident) {
  TStringList keys;
  ReadSection(section, keys);
  return keys.IndexOf(ident) >= 0;
}

std::vector<std::string> TCustomIniFile::SectionNames() {
  TStringList list;
  ReadSections(list);
  return list.ToVector();
}

std::vector<std::string> TCustomIniFile::KeyNames(const std::string& section) {
  TStringList list;
  ReadSection(section, list);
  return list.ToVector();
}

// ---------------------------------------------------------------------------
// TMemIniFile

TMemIniFile::TMemIniFile(const std::string& fileName) : TCustomIniFile(fileName), FData(new TIniData) { Load(); }

// Defined here, where TIniData is complete, as the unique_ptr to it needs; the header only
// declares that class.
TMemIniFile::~TMemIniFile() = default;

// Starts afresh from the file: lines, error state and versions are all replaced. A read error is
// not raised but kept in FUnreadable, which makes CheckWritable refuse later saves.
void TMemIniFile::Load() {
  std::string text;
  FUnreadable.clear();
  FDamagedText.clear();
  FRead = TFileVersion{};
  FSeen = TFileVersion{};
  try {
    text = ReadFileIfThere(FileName(), MaxSettingsFileSize, "a settings file", FRead).value_or(std::string());
    FSeen = FRead;
  } catch (const EInOutError& e) {
    // Read as empty, but never written over: that would lose every setting.
    text.clear();
    FUnreadable = e.Message();
    // Remembers how the unreadable file looks, so that TIniFile::BeforeAccess reads it again only
    // once it has changed, not at each access.
    FSeen = LookAtFile(FileName());
    ReportOnce(FileName() + " cannot be read (" + FUnreadable + "); it is left as it is");
  }
  if (text.find('\0') != std::string::npos) {
    // The lines that hold such bytes are dropped; the .bak copy keeps them.
    // Lines end where the parser ends them (CR, LF or CR LF): a good line
    // before a lone CR stays.
    FDamagedText = text;
    ReportOnce(FileName() + " is damaged (it holds bytes that are not text)");
    std::string clean;
    for (size_t pos = 0; pos < text.size();) {
      size_t end = text.find_first_of("\r\n", pos);
      if (end == std::string::npos) end = text.size();
      else end += text.compare(end, 2, "\r\n") == 0 ? 2u : 1u;
      // end lies past the line's break, so a line kept brings its break along: of three lines with
      // a zero byte in the second, the first and third remain intact.
      if (std::memchr(text.data() + pos, 0, end - pos) == nullptr) clean.append(text, pos, end - pos);
      pos = end;
    }
    text.swap(clean);
  }
  FData->Parse(text);
  FModified = false;
}

void TMemIniFile::ReportOnce(const std::string& message) {
  static std::mutex lock;
  // Shared by all objects in the process, as TIniFile may load the same bad file many times. It is
  // never deleted, so a report made while statics are being destroyed still finds it.
  static std::set<std::string>* reported = new std::set<std::string>;
  std::lock_guard<std::mutex> guard(lock);
  if (reported->insert(message).second) std::fprintf(stderr, "[inifile] %s\n", message.c_str());
}

// A missing file passes, since Load reads it as empty without setting FUnreadable.
void TMemIniFile::CheckWritable() const {
  if (!FUnreadable.empty())
    throw EIniFileException("Unable to write to " + FileName() + ": the file exists but could not be read (" +
                            FUnreadable + "); it was left as it is");
}

void TMemIniFile::KeepDamaged() {
  if (FDamagedText.empty()) return;
  // What was damaged is kept beside the file before the file is replaced.
  WriteFileAtomic(FileName() + ".bak", FDamagedText);
  // Cleared only after the copy is written: if that throws, the text is still here and the next
  // save tries again before replacing the file.
  FDamagedText.clear();
  ReportOnce(FileName() + " was damaged: a copy of it was kept as " + FileName() + ".bak");
}

void TMemIniFile::WriteWholeFile() {
  CheckWritable();
  try {
    KeepDamaged();
    // The version returned becomes the base for the next save, which would otherwise be compared
    // with the file as it was before this one.
    FRead = WriteFileAtomicOver(FileName(), FData->Text(), FRead);
    FSeen = FRead;
  } catch (const EInOutError& e) {
    throw EIniFileException("Unable to write to " + FileName() + " (" + e.Message() + ")");
  }
  FModified = false;
}

std::string TMemIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& defaultValue) {
  // Must come before any lookup: in TIniFile it may parse the file again, and pointers into the
  // old lines would dangle. A key with an empty value returns that empty text, not the default.
  BeforeAccess();
  TIniSection* s = FData->FindSection(section);
  TIniLine* line = s ? TIniData::FindKey(*s, ident) : nullptr;
  return line ? line->Value : defaultValue;
}

void TMemIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  if (HasLineBreak(section) || section.find(']') != std::string::npos)
    throw EIniFileException("Invalid INI section name '" + section + "' in " + FileName());
  // Trimmed before the checks, so a name such as " ;x" is caught by its real first character.
  const std::string name = TrimBlanks(ident);
  if (name.empty() || HasLineBreak(name) || name.find('=') != std::string::npos || name[0] == ';' || name[0] == '#' ||
      name[0] == '[')
    throw EIniFileException("Invalid INI key name '" + ident + "' in " + FileName());
  if (HasLineBreak(value))
    throw EIniFileException("Line breaks cannot be stored in INI value '" + ident + "' of " + FileName());
  BeforeAccess();
  const std::string trimmed = TrimBlanks(value);
  TIniSection* s = FData->FindSection(section);
  TIniLine* line = s ? TIniData::FindKey(*s, ident) : nullptr;
  // An equal value ends here without AfterChange, so TIniFile neither queues nor saves anything
  // for it.
  if (line && line->Value == trimmed) return;
  FData->Set(section, name, trimmed);
  AfterChange();
}

// The list is cleared even when the section is missing. A key written twice is listed twice.
void TMemIniFile::ReadSection(const std::string& section, TStrings& strings) {
  BeforeAccess();
  strings.BeginUpdate();
  strings.Clear();
  if (TIniSection* s = FData->FindSection(section))
    for (const TIniLine& l : s->Lines)
      if (l.IsKey) strings.Add(l.Name);
  strings.EndUpdate();
}

void TMemIniFile::ReadSections(TStrings& strings) {
  BeforeAccess();
  strings.BeginUpdate();
  strings.Clear();
  // By folded name: a file of very many sections must not take quadratic time.
  std::unordered_set<std::string> seen;
  for (const TIniSection& s : FData->Sections) {
    std::string folded = s.Name;
    for (char& c : folded) c = Fold(c);
    // Sections of one name are listed once, at the place and in the spelling of the first.
    if (seen.insert(std::move(folded)).second) strings.Add(s.Name);
  }
  strings.EndUpdate();
}

void TMemIniFile::ReadSectionValues(const std::string& section, TStrings& strings) {
  BeforeAccess();
  strings.BeginUpdate();
  strings.Clear();
  // Built from Name and Value, not Raw, so "a = 1" is listed as "a=1".
  if (TIniSection* s = FData->FindSection(section))
    for (const TIniLine& l : s->Lines)
      if (l.IsKey) strings.Add(l.Name + "=" + l.Value);
  strings.EndUpdate();
}

void TMemIniFile::EraseSection(const std::string& section) {
  BeforeAccess();
  auto& sections = FData->Sections;
  const size_t before = sections.size();
  // Removes each section of that name, with its comments; if one were left, FindSection would
  // bring its old keys to light.
  sections.erase(
      std::remove_if(sections.begin(), sections.end(), [&](const TIniSection& s) { return SameName(s.Name, section); }),
      sections.end());
  if (sections.size() != before) AfterChange();
}

// Goes through duplicates as well, in all sections of that name: removing just the first "a=1"
// would let a later "a=2" take its place.
void TMemIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  BeforeAccess();
  bool changed = false;
  for (TIniSection& s : FData->Sections) {
    if (!SameName(s.Name, section)) continue;
    const size_t before = s.Lines.size();
    s.Lines.erase(std::remove_if(s.Lines.begin(), s.Lines.end(),
                                 [&](const TIniLine& l) { return l.IsKey && SameName(l.Name, ident); }),
                  s.Lines.end());
    changed = changed || s.Lines.size() != before;
  }
  if (changed) AfterChange();
}

// Saves whether or not FModified is set.
void TMemIniFile::UpdateFile() { WriteWholeFile(); }

bool TMemIniFile::SectionExists(const std::string& section) {
  BeforeAccess();
  if (TIniSection* s = FData->FindSection(section))
    for (const TIniLine& l : s->Lines)
      if (l.IsKey) return true;
  return false;
}

bool TMemIniFile::ValueExists(const std::string& section, const std::string& ident) {
  BeforeAccess();
  TIniSection* s = FData->FindSection(section);
  return s && TIniData::FindKey(*s, ident);
}

std::string TMemIniFile::Text() {
  BeforeAccess();
  return FData->Text();
}

// Needs no BeforeAccess, as the old lines are dropped anyway. A damaged text still waiting in
// FDamagedText stays, so its .bak copy is made at the next save all the same.
void TMemIniFile::SetText(const std::string& text) {
  FData->Parse(text);
  AfterChange();
}

void TMemIniFile::Clear() {
  FData->Parse(std::string());
  AfterChange();
}

// ---------------------------------------------------------------------------
// TIniFile
//
// Every change is made under the folder's lock on the file as it is now:
// the file is read again, this object's unwritten changes and the new one are
// applied on top, and the result replaces the file. Programs writing one file
// at once so keep each other's keys.

TIniFile::TIniFile(const std::string& fileName) : TMemIniFile(fileName) {}

// Changes still queued in FPending are dropped, not written; UpdateFile must have succeeded
// before.
TIniFile::~TIniFile() = default;

void TIniFile::BeforeAccess() {
  // FApplying breaks a circle: Reload and Take apply changes through TMemIniFile methods, which
  // call BeforeAccess again and would start another Reload.
  if (FApplying || FileIsVersion(FileName(), FSeen)) return;
  Reload();  // an unwritten change stays on top until it can be written
}

// Rebuilds the text held as the file's present content with the queued changes replayed in their
// order.
void TIniFile::Reload() {
  FApplying = true;
  try {
    Load();
    for (const TChange& c : FPending) Apply(c);
  } catch (...) {
    // Left set, the flag would stop BeforeAccess from noticing changes of the file from then on.
    FApplying = false;
    throw;
  }
  FApplying = false;
  // Load has reset the flag, though queued changes are still unwritten.
  FModified = !FPending.empty();
}

// The base methods are named outright because this class's overrides would call Commit again.
// Their AfterChange is still the one below, which only sets FChanged while FApplying is true.
void TIniFile::Apply(const TChange& c) {
  switch (c.Kind) {
    case TChange::Set: TMemIniFile::WriteString(c.Section, c.Ident, c.Value); break;
    case TChange::Delete: TMemIniFile::DeleteKey(c.Section, c.Ident); break;
    case TChange::Erase: TMemIniFile::EraseSection(c.Section); break;
    case TChange::Replace: TMemIniFile::SetText(c.Value); break;
  }
}

// Queues the change only if applying it made a difference, which AfterChange reports through
// FChanged. One that throws, such as an invalid key name, never gets into the queue.
void TIniFile::Take(const TChange& change) {
  FChanged = false;
  FApplying = true;
  try {
    Apply(change);
  } catch (...) {
    FApplying = false;
    throw;
  }
  FApplying = false;
  if (FChanged) Queue(change);
}

std::unique_ptr<TFolderLock> TIniFile::Lock() {
  try {
    return std::make_unique<TFolderLock>(FileName());
  } catch (const EInOutError& e) {
    throw EIniFileException("Unable to write to " + FileName() + " (" + e.Message() + ")");
  }
}

// The order matters: lock, read the file again, then apply, so that the change is judged by what
// is in the file now. A value another program altered meanwhile is thus set again, even if this
// object last saw it with the wanted text.
void TIniFile::Commit(const TChange& change) {
  std::unique_ptr<TFolderLock> lock;
  try {
    lock = Lock();
  } catch (const EIniFileException&) {
    // Another program of the user's is saving there: the change stays on
    // top, queued for the next change or UpdateFile that gets the lock.
    Take(change);
    FModified = true;
    throw;
  }
  Reload();
  CheckWritable();
  Take(change);
  // Earlier queued changes are saved too, even when this one altered nothing.
  if (!FPending.empty()) Save(*lock);
}

void TIniFile::Queue(const TChange& change) {
  // A replaced text leaves nothing of the changes before it.
  if (change.Kind == TChange::Replace) FPending.clear();
  // A value set again replaces its queued change while nothing else came
  // between that could see the difference.
  if (change.Kind == TChange::Set)
    for (auto it = FPending.rbegin(); it != FPending.rend() && it->Kind == TChange::Set; ++it)
      if (SameName(it->Section, change.Section) && SameName(it->Ident, change.Ident)) {
        // The search goes back only over the unbroken run of Set changes at the end. a=1, b=2, a=3
        // is queued as a=3, b=2; with a delete of "a" after a=1, the new a=3 is appended behind it
        // instead.
        it->Value = change.Value;
        return;
      }
  FPending.push_back(change);
}

void TIniFile::Save(const TFolderLock& lock) {
  // Set first, so that a save that throws leaves the object marked as modified.
  FModified = true;
  bool first = true;
  try {
    // The function passed may run more than once. The first run uses the text the caller has just
    // loaded under the lock; later runs reload, which replays FPending, and so repeat the checks
    // and the .bak copy for the new content.
    FRead = lock.SaveMadeFromRead([&] {
      // Made on the file as read under the lock; after another program's
      // save came first, on the file as that one left it.
      if (!std::exchange(first, false)) Reload();
      CheckWritable();
      KeepDamaged();
      // The version and the text belong together: the text was made from just that version of the
      // file.
      return TFolderLock::TMadeFromRead{FRead, FData->Text()};
    });
    // Marks our own save as seen, or the next BeforeAccess would take it for another program's
    // change and reload.
    FSeen = FRead;
  } catch (const EInOutError& e) {
    // Raised, the queue kept for the next change or UpdateFile.
    throw EIniFileException("Unable to write to " + FileName() + " (" + e.Message() + ")");
  }
  // Reached only after a successful save; emptied earlier, a failure would lose the changes.
  FPending.clear();
  FModified = false;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  // Names and value are checked in TMemIniFile::WriteString, when Take applies the change.
  Commit({TChange::Set, section, ident, value});
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  Commit({TChange::Delete, section, ident, std::string()});
}

void TIniFile::EraseSection(const std::string& section) {
  Commit({TChange::Erase, section, std::string(), std::string()});
}

void TIniFile::AfterChange() {
  FModified = true;
  // Called from within Apply: the change is already being handled by Take or Reload, and a Commit
  // here would start over.
  if (FApplying) {
    FChanged = true;
    return;
  }
  // SetText and Clear: the whole file is replaced.
  const TChange replace{TChange::Replace, std::string(), std::string(), FData->Text()};
  // The text was copied into the change beforehand because Commit reloads the file over FData;
  // Take then puts the copy back in.
  Commit(replace);
}

void TIniFile::UpdateFile() {
  if (FPending.empty()) {
    Load();
    return;
  }
  const auto lock = Lock();
  // Brings the queue onto the file as it is under the lock; Save's first run relies on this and
  // does not reload.
  Reload();
  CheckWritable();
  Save(*lock);
}
