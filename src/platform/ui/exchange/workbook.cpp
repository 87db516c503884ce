// Reading .xls and .xlsx workbooks and writing .xlsx, cell values as text, within bounds for hostile files.
#include "platform/ui/exchange/workbook.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iconv.h>
#include <locale.h>
#include <map>
#include <memory>
#include <minizip/unzip.h>
#include <numeric>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include "platform/rtl/codepages.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/textfile.h"

namespace {

// Bounds for hostile files: Excel's own sheet size.
constexpr int kMaxRows = 1048576, kMaxCols = 16384;

// Built by appending: GCC 12 took an in-place insert for an overlapping copy and warned.
std::string Thousands(uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string s;
  s.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
    s += digits[i];
  }
  return s;
}

uint64_t BudgetCells = MaxWorkbookCells, BudgetBytes = MaxWorkbookBytes;

// What one load of a workbook may take, for the whole book: a small file of
// many sheets, or of parts that unpack hugely, is refused when it passes.
class TBookBudget {
public:
  // Cells looked at: each cell a sheet holds (a used range that claims many
  // more costs nothing: the cells are what is kept).
  void Cells(uint64_t n) {
    if (n > BudgetCells - FCells)
      throw EWorkbookError("it holds more than " + Thousands(BudgetCells) + " cells, the most one load takes");
    FCells += n;
  }
  // Bytes unpacked from the file, and the text of the cells kept.
  void Bytes(uint64_t n) {
    if (n > BudgetBytes - FBytes)
      throw EWorkbookError("it unpacks to more than " + SizeText(BudgetBytes) + ", the most one load takes");
    FBytes += n;
  }
  uint64_t BytesLeft() const { return BudgetBytes - FBytes; }

private:
  uint64_t FCells = 0, FBytes = 0;
};

std::string NumberText(double v) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, p) : std::string();
}

// "B12" -> (11, 1); false for anything else.
bool ParseCellRef(const std::string& Ref, int& Row, int& Col) {
  size_t i = 0;
  if (i < Ref.size() && Ref[i] == '$') ++i;
  long col = 0;
  size_t letters = 0;
  while (i < Ref.size() && std::isalpha(static_cast<unsigned char>(Ref[i]))) {
    col = col * 26 + (std::toupper(static_cast<unsigned char>(Ref[i])) - 'A' + 1);
    if (++letters > 3) return false;
    ++i;
  }
  if (i < Ref.size() && Ref[i] == '$') ++i;
  long row = 0;
  size_t digits = 0;
  while (i < Ref.size() && std::isdigit(static_cast<unsigned char>(Ref[i]))) {
    row = row * 10 + (Ref[i] - '0');
    if (++digits > 7) return false;
    ++i;
  }
  if (i != Ref.size() || letters == 0 || digits == 0 || row < 1 || row > kMaxRows || col > kMaxCols) return false;
  Row = static_cast<int>(row - 1);
  Col = static_cast<int>(col - 1);
  return true;
}

void Include(TWorkbookSheet& S, int Row, int Col) {
  if (S.Empty()) {
    S.FirstRow = S.LastRow = Row;
    S.FirstCol = S.LastCol = Col;
    return;
  }
  S.FirstRow = std::min(S.FirstRow, Row);
  S.LastRow = std::max(S.LastRow, Row);
  S.FirstCol = std::min(S.FirstCol, Col);
  S.LastCol = std::max(S.LastCol, Col);
}

// ---- .xlsx

class TZipReader {
public:
  // The zip library opens by name: it gets the name of the very file judged.
  TZipReader(const TReadFile& File, TBookBudget& Budget) : FZip(unzOpen64(File.Reopened().c_str())), FBudget(Budget) {
    if (!FZip) throw EWorkbookError("the zip container is damaged");
  }
  ~TZipReader() { unzClose(FZip); }
  bool Has(const std::string& Name) { return unzLocateFile(FZip, Name.c_str(), 2) == UNZ_OK; }
  // What the archive says the part unpacks to (0 for a part it lacks).
  uint64_t ClaimedSize(const std::string& Name) {
    unz_file_info64 info{};
    if (!Has(Name) || unzGetCurrentFileInfo64(FZip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return 0;
    return info.uncompressed_size;
  }
  std::string Read(const std::string& Name) {
    if (!Has(Name)) throw EWorkbookError("the part " + Name + " is missing");
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(FZip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
      throw EWorkbookError("the part " + Name + " is damaged");
    // The size the archive claims is checked first; what really comes out is
    // counted as it comes.
    if (info.uncompressed_size > FBudget.BytesLeft()) FBudget.Bytes(info.uncompressed_size);
    if (unzOpenCurrentFile(FZip) != UNZ_OK) throw EWorkbookError("the part " + Name + " is damaged");
    std::string data;
    char buf[65536];
    int n = 0;
    try {
      while ((n = unzReadCurrentFile(FZip, buf, sizeof buf)) > 0) {
        FBudget.Bytes(static_cast<uint64_t>(n));
        data.append(buf, static_cast<size_t>(n));
      }
    } catch (...) {
      unzCloseCurrentFile(FZip);
      throw;
    }
    const int closed = unzCloseCurrentFile(FZip);
    if (n < 0 || closed != UNZ_OK) throw EWorkbookError("the part " + Name + " is damaged");
    return data;
  }

private:
  unzFile FZip;
  TBookBudget& FBudget;
};

void CheckXml(const QXmlStreamReader& X, const std::string& Part) {
  if (X.hasError()) throw EWorkbookError("the part " + Part + " is no valid XML");
}

std::string Attr(const QXmlStreamReader& X, const char* Name) {
  return X.attributes().value(QLatin1String(Name)).toString().toStdString();
}

// A relationship target relative to the folder of the part that names it.
std::string ResolveTarget(const std::string& Folder, std::string Target) {
  if (!Target.empty() && Target[0] == '/') return Target.substr(1);
  std::string base = Folder;
  while (Target.rfind("../", 0) == 0) {
    Target.erase(0, 3);
    if (!base.empty()) base.pop_back();
    size_t p = base.rfind('/');
    base = p == std::string::npos ? std::string() : base.substr(0, p + 1);
  }
  return base + Target;
}

std::map<std::string, std::pair<std::string, std::string>> ReadRels(TZipReader& Zip, const std::string& Part) {
  std::map<std::string, std::pair<std::string, std::string>> rels;  // id -> (type, target)
  if (!Zip.Has(Part)) return rels;
  const std::string data = Zip.Read(Part);
  QXmlStreamReader x(QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size())));
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement() && x.name() == QLatin1String("Relationship"))
      rels[Attr(x, "Id")] = {Attr(x, "Type"), Attr(x, "Target")};
  }
  CheckXml(x, Part);
  return rels;
}

std::string Folder(const std::string& Part) {
  size_t p = Part.rfind('/');
  return p == std::string::npos ? std::string() : Part.substr(0, p + 1);
}

std::string RelsOf(const std::string& Part) {
  return Folder(Part) + "_rels/" + Part.substr(Folder(Part).size()) + ".rels";
}

bool EndsWith(const std::string& s, const std::string& e) {
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

std::vector<std::string> ReadSharedStrings(TZipReader& Zip, const std::string& Part) {
  std::vector<std::string> list;
  const std::string data = Zip.Read(Part);
  QXmlStreamReader x(QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size())));
  std::string current;
  int phonetic = 0;
  bool inItem = false;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement()) {
      if (x.name() == QLatin1String("si")) {
        inItem = true;
        current.clear();
      } else if (x.name() == QLatin1String("rPh")) {
        ++phonetic;
      } else if (x.name() == QLatin1String("t") && inItem && phonetic == 0) {
        current += x.readElementText().toStdString();
      }
    } else if (x.isEndElement()) {
      if (x.name() == QLatin1String("si")) {
        list.push_back(current);
        inItem = false;
      } else if (x.name() == QLatin1String("rPh")) {
        --phonetic;
      }
    }
  }
  CheckXml(x, Part);
  return list;
}

void ReadSheetXml(const std::string& Data, const std::string& Part, const std::vector<std::string>& Shared,
                  TWorkbookSheet& Sheet, TBookBudget& Budget) {
  QXmlStreamReader x(QByteArray::fromRawData(Data.data(), static_cast<qsizetype>(Data.size())));
  int nextRow = 0;
  std::string ref, type, value, inlineText;
  bool inCell = false, hasValue = false, hasInline = false;
  int cellRow = 0, cellCol = 0, nextCol = 0;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement()) {
      const auto n = x.name();
      if (n == QLatin1String("dimension") || n == QLatin1String("mergeCell")) {
        // The sheet's own used range, and each merged area, blank cells and all.
        const std::string d = Attr(x, "ref");
        const size_t colon = d.find(':');
        int r1, c1, r2, c2;
        if (colon == std::string::npos) {
          if (ParseCellRef(d, r1, c1)) Include(Sheet, r1, c1);
        } else if (ParseCellRef(d.substr(0, colon), r1, c1) && ParseCellRef(d.substr(colon + 1), r2, c2)) {
          Include(Sheet, r1, c1);
          Include(Sheet, r2, c2);
        }
      } else if (n == QLatin1String("row")) {
        const std::string r = Attr(x, "r");
        int v = 0;
        auto [p, ec] = std::from_chars(r.data(), r.data() + r.size(), v);
        nextRow = ec == std::errc() && p == r.data() + r.size() && v >= 1 && v <= kMaxRows ? v - 1 : nextRow;
        nextCol = 0;
      } else if (n == QLatin1String("c")) {
        Budget.Cells(1);
        ref = Attr(x, "r");
        type = Attr(x, "t");
        // Rows without numbers count on from the last; not past the last row.
        if (nextRow >= kMaxRows && ref.empty())
          throw EWorkbookError("the part " + Part + " has rows beyond row " + Thousands(kMaxRows));
        cellRow = nextRow;
        cellCol = nextCol;
        if (!ref.empty() && !ParseCellRef(ref, cellRow, cellCol))
          throw EWorkbookError("the part " + Part + " names a cell " + ref + " outside any sheet");
        if (cellCol >= kMaxCols) throw EWorkbookError("the part " + Part + " has a row beyond the last column");
        nextCol = cellCol + 1;
        inCell = true;
        hasValue = hasInline = false;
        value.clear();
        inlineText.clear();
      } else if (inCell && n == QLatin1String("v")) {
        value = x.readElementText().toStdString();
        hasValue = true;
      } else if (inCell && n == QLatin1String("t")) {
        inlineText += x.readElementText().toStdString();
        hasInline = true;
      }
    } else if (x.isEndElement()) {
      if (x.name() == QLatin1String("row")) {
        if (nextRow < kMaxRows) ++nextRow;
      } else if (x.name() == QLatin1String("c") && inCell) {
        inCell = false;
        std::string text;
        bool present = true;
        if (type == "e") {
          present = false;
        } else if (type == "s") {
          int idx = -1;
          auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), idx);
          if (!hasValue || ec != std::errc() || idx < 0 || idx >= static_cast<int>(Shared.size()))
            throw EWorkbookError("the part " + Part + " refers to a shared string that does not exist");
          text = Shared[static_cast<size_t>(idx)];
        } else if (type == "inlineStr") {
          text = inlineText;
        } else if (type == "b") {
          text = value == "1" ? "TRUE" : value == "0" ? "FALSE" : value;
        } else if (type == "str") {
          text = value;
        } else {
          double d = 0;
          auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), d);
          text = ec == std::errc() && p == value.data() + value.size() ? NumberText(d) : value;
        }
        if (present && !text.empty()) {
          Budget.Bytes(text.size());
          Include(Sheet, cellRow, cellCol);
          Sheet.Cells.push_back({cellRow, cellCol, text});
        }
      }
    }
  }
  CheckXml(x, Part);
}

std::vector<TWorkbookSheet> ReadXlsx(const TReadFile& File) {
  TBookBudget budget;
  TZipReader zip(File, budget);
  std::string book = "xl/workbook.xml";
  for (auto& [id, rel] : ReadRels(zip, "_rels/.rels"))
    if (EndsWith(rel.first, "/officeDocument")) book = ResolveTarget("", rel.second);
  const auto rels = ReadRels(zip, RelsOf(book));
  std::vector<std::string> shared;
  for (auto& [id, rel] : rels)
    if (EndsWith(rel.first, "/sharedStrings")) shared = ReadSharedStrings(zip, ResolveTarget(Folder(book), rel.second));

  std::vector<TWorkbookSheet> sheets;
  std::vector<std::string> parts;
  long long activeTab = -1;
  {
    const std::string data = zip.Read(book);
    QXmlStreamReader x(QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size())));
    while (!x.atEnd()) {
      x.readNext();
      if (!x.isStartElement()) continue;
      if (x.name() == QLatin1String("workbookView")) {
        // The first view is the one the book opens in; no activeTab: the first sheet.
        if (activeTab < 0) {
          bool ok = false;
          const auto text = x.attributes().value(QLatin1String("activeTab"));
          const long long tab = text.isEmpty() ? 0 : text.toLongLong(&ok);
          activeTab = text.isEmpty() || (ok && tab >= 0) ? tab : 0;
        }
        continue;
      }
      if (x.name() != QLatin1String("sheet")) continue;
      const std::string id =
          x.attributes()
              .value(QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                     QLatin1String("id"))
              .toString()
              .toStdString();
      std::string rid = id.empty() ? Attr(x, "r:id") : id;
      auto it = rels.find(rid);
      if (it == rels.end()) throw EWorkbookError("the sheet " + Attr(x, "name") + " has no part");
      TWorkbookSheet s;
      s.Name = Attr(x, "name");
      sheets.push_back(s);
      parts.push_back(ResolveTarget(Folder(book), it->second.second));
    }
    CheckXml(x, book);
  }
  // Many sheets may name one large part: what they claim together is
  // weighed before any is unpacked, so such a book is refused at once.
  uint64_t claimed = 0;
  std::map<std::string, uint64_t> sizes;
  for (const std::string& part : parts) {
    auto [it, added] = sizes.try_emplace(part, 0);
    if (added) it->second = zip.ClaimedSize(part);
    claimed += std::min(it->second, budget.BytesLeft() + 1);
    if (claimed > budget.BytesLeft()) budget.Bytes(claimed);
  }
  for (size_t i = 0; i < sheets.size(); ++i) ReadSheetXml(zip.Read(parts[i]), parts[i], shared, sheets[i], budget);
  if (activeTab >= 0 && static_cast<unsigned long long>(activeTab) < sheets.size())
    sheets[static_cast<size_t>(activeTab)].Active = true;
  return sheets;
}

// ---- .xls
//
// Read here by the documented layouts of the compound file and of BIFF (5
// and 8). Every count, length and offset a record holds is checked against
// the bytes that are there before anything is read by it, and what a small
// file may claim (sheets of millions of cells, many sheets, many strings)
// goes to the book's budget.

uint16_t U16(const std::string& B, size_t At) {
  return static_cast<uint16_t>(static_cast<unsigned char>(B[At]) | static_cast<unsigned char>(B[At + 1]) << 8);
}
uint32_t U32(const std::string& B, size_t At) { return U16(B, At) | static_cast<uint32_t>(U16(B, At + 2)) << 16; }

[[noreturn]] void Damaged(const std::string& What) { throw EWorkbookError("the workbook is damaged (" + What + ")"); }

// The streams of a compound file, read through its allocation tables.
class TCompoundFile {
public:
  explicit TCompoundFile(const std::string& Bytes) : B(Bytes) {
    if (B.size() < 512 || WorkbookFormatOfBytes(B) != wfXls) Damaged("no compound file");
    const uint16_t shift = U16(B, 0x1E);
    if (U16(B, 0x1C) != 0xFFFE || (shift != 9 && shift != 12) || U16(B, 0x20) != 6) Damaged("header");
    FSector = size_t{1} << shift;
    FSectors = (B.size() - std::min(B.size(), FSector)) / FSector;
    // The allocation table's sectors: 109 in the header, then the DIFAT chain.
    const uint32_t fatSectors = U32(B, 0x2C);
    if (fatSectors > FSectors) Damaged("allocation table");
    std::vector<uint32_t> fat;
    for (uint32_t i = 0; i < 109 && fat.size() < fatSectors; ++i) fat.push_back(U32(B, 0x4C + 4 * i));
    uint32_t difat = U32(B, 0x44);
    for (uint32_t hops = 0; fat.size() < fatSectors; ++hops) {
      if (difat >= FSectors || hops > FSectors) Damaged("allocation table");
      const size_t at = Offset(difat);
      for (size_t i = 0; i + 1 < FSector / 4 && fat.size() < fatSectors; ++i) fat.push_back(U32(B, at + 4 * i));
      difat = U32(B, at + FSector - 4);
    }
    for (uint32_t s : fat) {
      if (s >= FSectors) Damaged("allocation table");
      const size_t at = Offset(s);
      for (size_t i = 0; i < FSector / 4; ++i) FFat.push_back(U32(B, at + 4 * i));
    }
    // The directory; the root entry holds the small-stream container.
    const std::string dir = Chain(FFat, U32(B, 0x30), SIZE_MAX, FSector, false);
    for (size_t at = 0; at + 128 <= dir.size(); at += 128) {
      const uint16_t nameBytes = U16(dir, at + 64);
      // A name of at most 31 characters and its terminating zero.
      if (nameBytes > 64 && dir[at + 66] != 0) Damaged("directory");
      std::string name;
      for (size_t i = 0; i + 2 <= std::min<size_t>(nameBytes, 64); i += 2)
        if (const uint16_t c = U16(dir, at + i); c) name += c < 128 ? static_cast<char>(c) : '?';
      // Files of 512-byte sectors hold sizes under 2 GB; some writers leave
      // the size's high half undefined there, so it is not read.
      const uint64_t high = shift == 9 ? 0 : U32(dir, at + 124);
      FEntries.push_back(
          {name, static_cast<unsigned char>(dir[at + 66]), U32(dir, at + 116), U32(dir, at + 120) | (high << 32)});
    }
    if (FEntries.empty() || FEntries[0].Type != 5) Damaged("directory");
  }

  // The stream of that name (a stream entry), empty when there is none.
  std::string Stream(const std::string& Name) {
    for (const TEntry& e : FEntries) {
      if (e.Type != 2 || e.Name != Name) continue;
      if (e.Size > B.size()) Damaged("stream size");
      if (e.Size >= U32(B, 0x38)) return Chain(FFat, e.Start, e.Size, FSector, false);
      // A small stream: 64-byte sectors inside the root's container.
      const std::string mini = Chain(FFat, FEntries[0].Start, FEntries[0].Size, FSector, false);
      std::vector<uint32_t> miniFat;
      const std::string table = Chain(FFat, U32(B, 0x3C), SIZE_MAX, FSector, true);
      for (size_t i = 0; i + 4 <= table.size(); i += 4) miniFat.push_back(U32(table, i));
      return Chain(miniFat, e.Start, e.Size, 64, false, &mini);
    }
    return std::string();
  }

private:
  struct TEntry {
    std::string Name;
    unsigned char Type;
    uint32_t Start;
    uint64_t Size;
  };

  size_t Offset(uint32_t Sector) const { return (static_cast<size_t>(Sector) + 1) * FSector; }

  // Follows a sector chain: every sector within the file (or the container),
  // no loop, and at least Size bytes when a size is given. A chain ending
  // at once (an empty table) is empty when allowEmpty.
  std::string Chain(const std::vector<uint32_t>& Table, uint32_t Start, uint64_t Size, size_t Sector, bool AllowEmpty,
                    const std::string* Container = nullptr) const {
    const std::string& from = Container ? *Container : B;
    const size_t count = Container ? from.size() / Sector : FSectors;
    std::string out;
    uint32_t s = Start;
    for (size_t hops = 0; s != 0xFFFFFFFEu; ++hops) {
      if (Size != SIZE_MAX && out.size() >= Size) break;
      if ((AllowEmpty && hops == 0 && s == 0xFFFFFFFFu) || s >= count || s >= Table.size() || hops > count)
        Damaged("sector chain");
      const size_t at = Container ? static_cast<size_t>(s) * Sector : Offset(s);
      if (at + Sector > from.size()) Damaged("sector chain");
      out.append(from, at, Sector);
      s = Table[s];
    }
    if (Size != SIZE_MAX) {
      if (out.size() < Size) Damaged("stream shorter than its entry says");
      out.resize(static_cast<size_t>(Size));
    }
    return out;
  }

  const std::string& B;
  size_t FSector = 512, FSectors = 0;
  std::vector<uint32_t> FFat;
  std::vector<TEntry> FEntries;
};

// Longest data of one BIFF record (BIFF8; earlier versions allow less).
constexpr uint16_t kMaxBiffRecord = 8224;

enum : uint16_t {
  rtFormula = 0x0006,
  rtEof = 0x000A,
  rtDateMode = 0x0022,
  rtFilePass = 0x002F,
  rtContinue = 0x003C,
  rtWindow1 = 0x003D,
  rtCodePage = 0x0042,
  rtBoundSheet = 0x0085,
  rtMulRk = 0x00BD,
  rtRString = 0x00D6,
  rtXf = 0x00E0,
  rtMergedCells = 0x00E5,
  rtSst = 0x00FC,
  rtLabelSst = 0x00FD,
  rtDimensions = 0x0200,
  rtNumber = 0x0203,
  rtLabel = 0x0204,
  rtBoolErr = 0x0205,
  rtString = 0x0207,
  rtArray = 0x0221,
  rtTable = 0x0236,
  rtRk = 0x027E,
  rtFormat = 0x041E,
  rtSharedFormula = 0x04BC,
  rtBof = 0x0809
};

struct TRecord {
  uint16_t Type = 0, Length = 0;
  size_t Data = 0;  // where its data starts in the stream
  size_t End() const { return Data + Length; }
};

// The workbook stream as records. Every record is checked once to be whole
// and no longer than BIFF allows, so whatever is read from a record's start
// stays inside the stream.
class TBiffStream {
public:
  explicit TBiffStream(const std::string& Bytes) : W(Bytes) {
    if (W.size() < 4) Damaged("empty workbook stream");
    size_t at = 0;
    for (; at + 4 <= W.size(); at += 4u + U16(W, at + 2)) {
      if (U16(W, at + 2) > kMaxBiffRecord) Damaged("a record longer than BIFF allows");
      if (at + 4 + U16(W, at + 2) > W.size()) Damaged("a record cut short");
    }
    FEnd = at;
  }
  // The record that starts at Pos, a record's start; false past the last.
  bool At(size_t Pos, TRecord& R) const {
    if (Pos + 4 > FEnd) return false;
    R = {U16(W, Pos), U16(W, Pos + 2), Pos + 4};
    return true;
  }

  const std::string& W;

private:
  size_t FEnd = 0;
};

// The data of a record and of the CONTINUE records after it, read as one:
// the shared strings and long texts run on in CONTINUE records.
class TContinued {
public:
  TContinued(const TBiffStream& Stream, const TRecord& First) : S(Stream), R(First), Pos(First.Data) {}
  // No byte left here, nor in a CONTINUE record after.
  bool AtEnd() {
    while (Pos == R.End() && Next()) {
    }
    return Pos == R.End();
  }
  uint32_t Int(int Bytes) {
    uint32_t v = 0;
    for (int i = 0; i < Bytes; ++i) {
      if (AtEnd()) Damaged("a string cut short");
      v |= static_cast<uint32_t>(static_cast<unsigned char>(S.W[Pos++])) << (8 * i);
    }
    return v;
  }
  void Skip(uint64_t N) {
    while (N > 0) {
      if (AtEnd()) Damaged("a string cut short");
      const size_t n = static_cast<size_t>(std::min<uint64_t>(N, R.End() - Pos));
      Pos += n;
      N -= n;
    }
  }
  // Characters of one or two bytes as Wide says. Where they run on into a
  // CONTINUE record, it starts with a flags byte that says so anew.
  void Chars(size_t Count, bool Wide, std::u16string& Out) {
    while (Count > 0) {
      if (Pos == R.End()) {
        if (!Next()) Damaged("a string cut short");
        if (Pos < R.End()) Wide = static_cast<unsigned char>(S.W[Pos++]) & 0x01;
        continue;
      }
      const size_t width = Wide ? 2 : 1;
      const size_t n = std::min(Count, (R.End() - Pos) / width);
      if (n == 0) Damaged("a character split between records");
      for (size_t i = 0; i < n; ++i, Pos += width)
        Out += static_cast<char16_t>(Wide ? U16(S.W, Pos) : static_cast<unsigned char>(S.W[Pos]));
      Count -= n;
    }
  }

  // Bytes as they stand (BIFF5 text): a CONTINUE record holds more of them
  // with no flags byte.
  void Bytes(size_t Count, std::string& Out) {
    while (Count > 0) {
      if (Pos == R.End()) {
        if (!Next()) Damaged("a string cut short");
        continue;
      }
      const size_t n = std::min(Count, R.End() - Pos);
      Out.append(S.W, Pos, n);
      Pos += n;
      Count -= n;
    }
  }

private:
  bool Next() {
    TRecord next;
    if (!S.At(R.End(), next) || next.Type != rtContinue) return false;
    R = next;
    Pos = R.Data;
    return true;
  }

  const TBiffStream& S;
  TRecord R;
  size_t Pos;
};

enum TNumberKind : unsigned char { nkNumber, nkDate, nkTime, nkDateTime };

// What a number format shows: a number, a date, a time or both, and the
// decimals of the seconds ("ss.00").
struct TNumberFormat {
  TNumberKind Kind = nkNumber;
  int SecondDecimals = 0;
};

// Seconds shown to at most milliseconds, as spreadsheets do.
constexpr int kMaxSecondDecimals = 3;

// What a number format shows: its first section (that of positive numbers)
// is looked at, leaving out quoted text, escaped characters and colours.
TNumberFormat KindOfFormat(const std::string& F) {
  bool date = false, time = false, month = false, elapsed = false;
  int decimals = 0;
  auto at = [&](size_t i, const char* Word) {
    for (size_t k = 0; Word[k]; ++k)
      if (i + k >= F.size() || std::tolower(static_cast<unsigned char>(F[i + k])) != Word[k]) return false;
    return true;
  };
  for (size_t i = 0; i < F.size(); ++i) {
    const char c = F[i];
    if (c == ';') break;
    if (c == '"') {
      i = F.find('"', i + 1);
      if (i == std::string::npos) break;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == '[') {
      // [h], [mm], [ss]: elapsed time; anything else a colour, a condition or a locale.
      const size_t end = F.find(']', i + 1);
      if (end == std::string::npos) break;
      const std::string inside = F.substr(i + 1, end - i - 1);
      if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string::npos) elapsed = true;
      i = end;
    } else if (at(i, "am/pm")) {
      time = true;
      i += 4;
    } else if (at(i, "a/p")) {
      time = true;
      i += 2;
    } else {
      switch (std::tolower(static_cast<unsigned char>(c))) {
        case 'y':
        case 'd': date = true; break;
        case 'h': time = true; break;
        case 's': {
          time = true;
          // Seconds followed by ".0", ".00", ...: their fraction is shown.
          size_t k = i;
          while (k + 1 < F.size() && std::tolower(static_cast<unsigned char>(F[k + 1])) == 's') ++k;
          if (k + 1 < F.size() && F[k + 1] == '.') {
            size_t zeros = 0;
            while (k + 2 + zeros < F.size() && F[k + 2 + zeros] == '0') ++zeros;
            decimals = std::max(decimals, static_cast<int>(std::min<size_t>(zeros, kMaxSecondDecimals)));
            k += 1 + zeros;
          }
          i = k;
          break;
        }
        case 'm': month = true; break;  // minutes next to hours or seconds
        default: break;
      }
    }
  }
  // Elapsed time may pass a day: its value stays a number.
  if (elapsed) return {};
  if (month && !time) date = true;
  return {date && time ? nkDateTime : date ? nkDate : time ? nkTime : nkNumber, decimals};
}

// The formats every workbook has without a FORMAT record: 14-17 dates,
// 18-21 and 45 "mm:ss" times, 22 a date and time, 46 "[h]:mm:ss" elapsed
// hours (a number), 47 "mm:ss.0" a time in tenths of seconds.
TNumberFormat KindOfBuiltinFormat(uint16_t Index) {
  if (Index >= 14 && Index <= 17) return {nkDate};
  if ((Index >= 18 && Index <= 21) || Index == 45) return {nkTime};
  if (Index == 47) return {nkTime, 1};
  return {Index == 22 ? nkDateTime : nkNumber};
}

// A serial date as "YYYY-MM-DD", "HH:MM:SS" (with the decimals of the
// seconds the format shows) or both; a number outside the years 1900 (or
// 1904) to 9999 stays a number.
std::string DateText(double V, TNumberFormat Format, bool Date1904) {
  constexpr double kLast = 2958466;  // 10000-01-01 in the 1900 system
  if (!(V >= 0 && V < (Date1904 ? kLast - 1462 : kLast))) return NumberText(V);
  const TNumberKind Kind = Format.Kind;
  // Rounded to what the format shows: whole seconds or their decimals.
  // At most what a format can ask: the tick count and the text stay in range.
  const int decimals = std::clamp(Format.SecondDecimals, 0, kMaxSecondDecimals);
  long long unit = 1;
  for (int k = 0; k < decimals; ++k) unit *= 10;
  const long long ticks = std::llround(V * 86400 * static_cast<double>(unit));
  const long long days = ticks / (86400 * unit), second = ticks / unit % 86400, fraction = ticks % unit;
  char buf[48];
  std::string text;
  if (Kind != nkTime) {
    int y = 1900;
    unsigned m = 2, d = 29;  // the day the 1900 system counts that never was
    if (Date1904 || days != 60) {
      // Days since 1899-12-30; the 1900 system counts from 1899-12-31 up to
      // that day, the 1904 system from 1904-01-01.
      const long long serial = Date1904 ? days + 1462 : days < 60 ? days + 1 : days;
      const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{serial - 25569}}};
      y = static_cast<int>(ymd.year());
      m = static_cast<unsigned>(ymd.month());
      d = static_cast<unsigned>(ymd.day());
    }
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, m, d);
    text = buf;
  }
  if (Kind != nkDate) {
    std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", text.empty() ? "" : " ", second / 3600, second / 60 % 60,
                  second % 60);
    text += buf;
    if (decimals > 0) {
      // The fraction's digits with their leading zeros: those after the 1 of unit + fraction.
      std::snprintf(buf, sizeof buf, "%lld", unit + fraction);
      buf[0] = '.';
      text += buf;
    }
  }
  return text;
}

double DoubleAt(const std::string& W, size_t At) {
  const uint64_t bits = U32(W, At) | static_cast<uint64_t>(U32(W, At + 4)) << 32;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// A number packed into 30 bits: an integer or the high bits of a double,
// either possibly to be divided by 100.
double RkValue(uint32_t Rk) {
  double v;
  if (Rk & 0x02) {
    v = static_cast<double>(static_cast<int32_t>(Rk) >> 2);
  } else {
    const uint64_t bits = static_cast<uint64_t>(Rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return Rk & 0x01 ? v / 100 : v;
}

// The cells of a workbook stream in BIFF8 (Excel 97 and later) or BIFF5
// (Excel 5 and 95): numbers, texts, shared strings, booleans, the values
// formulas stored, dates by their cells' formats.
class TXlsReader {
public:
  TXlsReader(const std::string& Stream, TBookBudget& Budget) : S(Stream), FBudget(Budget) {}
  ~TXlsReader() {
    if (FIconv != kNoIconv) iconv_close(FIconv);
  }
  TXlsReader(const TXlsReader&) = delete;
  TXlsReader& operator=(const TXlsReader&) = delete;

  std::vector<TWorkbookSheet> Read() {
    std::vector<TSheetEntry> entries;
    size_t at = ReadGlobals(entries);
    std::vector<TWorkbookSheet> sheets(entries.size());
    // In the order they lie in the stream, each read once: a sheet must
    // start at a record after the one before it ends.
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t A, size_t B) { return entries[A].Pos < entries[B].Pos; });
    for (size_t k : order) {
      TRecord r;
      while (at < entries[k].Pos && S.At(at, r)) at = r.End();
      if (at != entries[k].Pos) Damaged("a sheet that is not where the workbook says");
      sheets[k].Name = std::move(entries[k].Name);
      sheets[k].Active = entries[k].Number == FActiveTab + 1;
      at = ReadSheet(at, entries[k].Number, sheets[k]);
    }
    return sheets;
  }

private:
  struct TSheetEntry {
    size_t Pos, Number;
    std::string Name;
  };
  static inline const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

  // The workbook's own records, up to their EOF; returns where they end.
  size_t ReadGlobals(std::vector<TSheetEntry>& Sheets) {
    TRecord r;
    if (!S.At(0, r) || r.Type != rtBof || r.Length < 4) Damaged("no BOF record at its start");
    const uint16_t version = U16(S.W, r.Data);
    if (version != 0x0600 && version != 0x0500)
      throw EWorkbookError("it is an .xls of a BIFF version not read here (only Excel 5 to 2003 workbooks are)");
    FBiff8 = version == 0x0600;
    bool sst = false, window = false;
    for (size_t at = r.End(), number = 0;; at = r.End()) {
      if (!S.At(at, r)) Damaged("no EOF record after the workbook's own records");
      switch (r.Type) {
        case rtEof: return r.End();
        case rtFilePass: throw EWorkbookError("it is encrypted (protected by a password)");
        case rtCodePage:
          if (r.Length >= 2) FCodePage = U16(S.W, r.Data);
          break;
        case rtDateMode:
          if (r.Length >= 2) FDate1904 = U16(S.W, r.Data) == 1;
          break;
        case rtXf:
          // A cell names its format by a 16-bit index.
          if (r.Length >= 4 && FXfFormats.size() <= 0xFFFF) FXfFormats.push_back(U16(S.W, r.Data + 2));
          break;
        case rtFormat: ReadFormat(r); break;
        case rtSst:
          if (FBiff8 && !sst) ReadSst(r);
          sst = true;
          break;
        case rtBoundSheet: ReadBoundSheet(r, ++number, Sheets); break;
        case rtWindow1:
          // The first window's selected tab, counting every sheet record.
          if (!window && r.Length >= 12) FActiveTab = U16(S.W, r.Data + 10);
          window = true;
          break;
        default: break;
      }
    }
  }

  void ReadFormat(const TRecord& R) {
    std::string text;
    if (FBiff8) {
      if (R.Length < 5) Damaged("a number format cut short");
      text = Text16(R, R.Data + 5, U16(S.W, R.Data + 2), S.W[R.Data + 4] & 0x01, "a number format");
    } else {
      if (R.Length < 3) Damaged("a number format cut short");
      text = Text8(R, R.Data + 3, static_cast<unsigned char>(S.W[R.Data + 2]), "a number format");
    }
    FFormats[U16(S.W, R.Data)] = KindOfFormat(text);
  }

  void ReadSst(const TRecord& R) {
    TContinued c(S, R);
    c.Int(4);
    const uint32_t unique = c.Int(4);
    std::u16string chars;
    for (uint32_t i = 0; i < unique && !c.AtEnd(); ++i) {
      const uint16_t count = static_cast<uint16_t>(c.Int(2));
      const uint32_t flags = c.Int(1);
      const uint32_t runs = flags & 0x08 ? c.Int(2) : 0;
      const uint32_t extra = flags & 0x04 ? c.Int(4) : 0;
      chars.clear();
      c.Chars(count, flags & 0x01, chars);
      c.Skip(uint64_t{4} * runs + extra);  // formatting runs, phonetic text
      std::string text = Utf16ToUtf8(chars);
      FBudget.Bytes(sizeof(std::string) + text.size());
      FSst.push_back(std::move(text));
    }
  }

  void ReadBoundSheet(const TRecord& R, size_t Number, std::vector<TSheetEntry>& Sheets) {
    if (R.Length < (FBiff8 ? 8 : 7)) Damaged("a sheet record cut short");
    const size_t count = static_cast<unsigned char>(S.W[R.Data + 6]);
    std::string name = FBiff8 ? Text16(R, R.Data + 8, count, S.W[R.Data + 7] & 0x01, "a sheet name")
                              : Text8(R, R.Data + 7, count, "a sheet name");
    // Chart sheets, macro sheets and modules hold no cells read here.
    if (S.W[R.Data + 5] != 0) return;
    FBudget.Bytes(sizeof(TWorkbookSheet) + name.size());
    Sheets.push_back({U32(S.W, R.Data), Number, std::move(name)});
  }

  // The sheet whose BOF record is at Pos, up to its EOF (the records of an
  // embedded chart's own BOF to EOF left out); returns where it ends.
  size_t ReadSheet(size_t Pos, size_t Number, TWorkbookSheet& Sheet) {
    TRecord r;
    if (!S.At(Pos, r) || r.Type != rtBof) Damaged("a sheet that is not where the workbook says");
    const std::string which = "sheet " + std::to_string(Number);
    const std::string& W = S.W;
    bool dimensions = false, pending = false;
    unsigned pendingRow = 0, pendingCol = 0;
    auto add = [&](unsigned Row, unsigned Col, std::string Text) {
      if (Col >= static_cast<unsigned>(kMaxCols)) Damaged(which + " has a cell beyond the last column");
      FBudget.Cells(1);
      if (Text.empty()) return;
      FBudget.Bytes(Text.size());
      Include(Sheet, static_cast<int>(Row), static_cast<int>(Col));
      Sheet.Cells.push_back({static_cast<int>(Row), static_cast<int>(Col), std::move(Text)});
    };
    auto fixed = [&](size_t Length) {
      if (r.Length < Length) Damaged(which + " has a cell record cut short");
    };
    for (size_t at = Pos, depth = 0;; at = r.End()) {
      if (!S.At(at, r)) Damaged(which + " has no EOF record");
      if (r.Type == rtBof) {
        ++depth;
        continue;
      }
      if (r.Type == rtEof && --depth == 0) return r.End();
      if (depth != 1) continue;
      const size_t d = r.Data;
      // A formula's text result follows it in a STRING record, perhaps after
      // the formula's shared part.
      if (r.Type != rtString && r.Type != rtSharedFormula && r.Type != rtArray && r.Type != rtTable) pending = false;
      switch (r.Type) {
        case rtDimensions:
          // The range it claims may be far larger than the cells it holds:
          // only the cells count.
          if (dimensions) Damaged(which + " has two DIMENSIONS records");
          dimensions = true;
          break;
        case rtMergedCells: {
          // Merged areas belong to the used range, blank cells and all.
          const size_t count = r.Length >= 2 ? U16(W, d) : 0;
          if (r.Length < 2 || r.Length < 2 + 8 * count) Damaged(which + " has a merged-cells record cut short");
          for (size_t k = 0; k < count; ++k) {
            const size_t at = d + 2 + 8 * k;
            const unsigned row1 = U16(W, at), row2 = U16(W, at + 2), col1 = U16(W, at + 4), col2 = U16(W, at + 6);
            if (row2 < row1 || col2 < col1 || col2 >= static_cast<unsigned>(kMaxCols))
              Damaged(which + " has a merged area outside the sheet");
            Include(Sheet, static_cast<int>(row1), static_cast<int>(col1));
            Include(Sheet, static_cast<int>(row2), static_cast<int>(col2));
          }
          break;
        }
        case rtNumber:
          fixed(14);
          add(U16(W, d), U16(W, d + 2), NumberCell(DoubleAt(W, d + 6), U16(W, d + 4)));
          break;
        case rtRk:
          fixed(10);
          add(U16(W, d), U16(W, d + 2), NumberCell(RkValue(U32(W, d + 6)), U16(W, d + 4)));
          break;
        case rtMulRk: {
          if (r.Length < 12 || (r.Length - 6) % 6 != 0) Damaged(which + " has a cell record of the wrong length");
          const unsigned row = U16(W, d), first = U16(W, d + 2);
          for (size_t k = 0; k < (r.Length - 6u) / 6; ++k)
            add(row, first + static_cast<unsigned>(k),
                NumberCell(RkValue(U32(W, d + 6 + 6 * k)), U16(W, d + 4 + 6 * k)));
          break;
        }
        case rtLabelSst: {
          fixed(10);
          const uint32_t index = U32(W, d + 6);
          if (index >= FSst.size()) Damaged(which + " refers to a shared string that does not exist");
          add(U16(W, d), U16(W, d + 2), FSst[index]);
          break;
        }
        case rtLabel:
        case rtRString:
          if (r.Length < (FBiff8 ? 9 : 8)) Damaged("a text cell cut short");
          add(U16(W, d), U16(W, d + 2),
              FBiff8 ? Text16(r, d + 9, U16(W, d + 6), W[d + 8] & 0x01, "a text cell") : ContinuedText8(r, 6));
          break;
        case rtBoolErr:
          fixed(8);
          // An error value is left out.
          if (W[d + 7] == 0) add(U16(W, d), U16(W, d + 2), W[d + 6] ? "TRUE" : "FALSE");
          break;
        case rtFormula:
          fixed(20);
          if (U16(W, d + 12) != 0xFFFF) {
            add(U16(W, d), U16(W, d + 2), NumberCell(DoubleAt(W, d + 6), U16(W, d + 4)));
          } else if (W[d + 6] == 0) {  // text, in the STRING record that follows
            pending = true;
            pendingRow = U16(W, d);
            pendingCol = U16(W, d + 2);
          } else if (W[d + 6] == 1) {
            add(U16(W, d), U16(W, d + 2), W[d + 8] ? "TRUE" : "FALSE");
          }
          break;
        case rtString:
          if (!pending) break;
          pending = false;
          if (FBiff8) {
            TContinued c(S, r);
            const size_t count = c.Int(2);
            const bool wide = c.Int(1) & 0x01;
            std::u16string chars;
            c.Chars(count, wide, chars);
            add(pendingRow, pendingCol, Utf16ToUtf8(chars));
          } else {
            if (r.Length < 2) Damaged("a text cell cut short");
            add(pendingRow, pendingCol, ContinuedText8(r, 0));
          }
          break;
        default: break;
      }
    }
  }

  std::string NumberCell(double V, uint16_t Xf) const {
    TNumberFormat kind;
    if (Xf < FXfFormats.size()) {
      const uint16_t format = FXfFormats[Xf];
      const auto own = FFormats.find(format);
      kind = own != FFormats.end() ? own->second : KindOfBuiltinFormat(format);
    }
    return kind.Kind == nkNumber ? NumberText(V) : DateText(V, kind, FDate1904);
  }

  // BIFF8 characters inside one record: one byte each (the high byte 0) or two.
  std::string Text16(const TRecord& R, size_t At, size_t Count, bool Wide, const char* What) const {
    const size_t width = Wide ? 2 : 1;
    if (At + Count * width > R.End()) Damaged(std::string(What) + " longer than its record");
    std::u16string chars;
    for (size_t i = 0; i < Count; ++i)
      chars += static_cast<char16_t>(Wide ? U16(S.W, At + 2 * i) : static_cast<unsigned char>(S.W[At + i]));
    return Utf16ToUtf8(chars);
  }

  // BIFF5 text: bytes in the workbook's code page.
  std::string Text8(const TRecord& R, size_t At, size_t Count, const char* What) {
    if (At + Count > R.End()) Damaged(std::string(What) + " longer than its record");
    return Decode8(S.W.substr(At, Count));
  }

  // The BIFF5 text of a cell, its 16-bit count Skip bytes into the record: a
  // text longer than one record goes on in CONTINUE records.
  std::string ContinuedText8(const TRecord& R, size_t Skip) {
    TContinued c(S, R);
    c.Skip(Skip);
    const size_t count = c.Int(2);
    std::string bytes;
    c.Bytes(count, bytes);
    return Decode8(bytes);
  }

  std::string Decode8(const std::string& bytes) {
    if (FCodePage == 1252 || FCodePage == 367 || FCodePage == 1200 || FCodePage == 32769) return Cp1252ToUtf8(bytes);
    if (!FIconvOpened) {
      FIconvOpened = true;
      const std::string name =
          FCodePage == 10000 || FCodePage == 32768 ? "MACINTOSH" : "CP" + std::to_string(FCodePage);
      FIconv = iconv_open("UTF-8", name.c_str());
    }
    if (FIconv == kNoIconv) return Cp1252ToUtf8(bytes);
    iconv(FIconv, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    // Code pages with combining marks (1255, 1258) hold a character back
    // until the next one or the end: it is given out here, not dropped.
    auto flush = [&] {
      char buf[64];
      char* to = buf;
      size_t room = sizeof buf;
      iconv(FIconv, nullptr, nullptr, &to, &room);
      out.append(buf, static_cast<size_t>(to - buf));
    };
    char* in = const_cast<char*>(bytes.data());
    size_t left = bytes.size();
    while (left > 0) {
      char buf[256];
      char* to = buf;
      size_t room = sizeof buf;
      const size_t done = iconv(FIconv, &in, &left, &to, &room);
      out.append(buf, static_cast<size_t>(to - buf));
      if (done == static_cast<size_t>(-1) && (errno != E2BIG || to == buf)) {
        // A byte the code page does not map, or a character cut short.
        flush();
        out += "\xEF\xBF\xBD";
        ++in;
        --left;
      }
    }
    flush();
    return out;
  }

  TBiffStream S;
  TBookBudget& FBudget;
  bool FBiff8 = true, FDate1904 = false, FIconvOpened = false;
  uint16_t FCodePage = 1252;
  size_t FActiveTab = 0;
  iconv_t FIconv = kNoIconv;
  std::vector<std::string> FSst;
  std::vector<uint16_t> FXfFormats;            // the format of each cell format, by index
  std::map<uint16_t, TNumberFormat> FFormats;  // the number formats the workbook defines
};

std::vector<TWorkbookSheet> ReadXls(TReadFile& File) {
  TBookBudget budget;
  std::string stream;
  {
    std::string bytes;
    try {
      bytes = File.ReadAll();
    } catch (const Exception& e) {
      throw EWorkbookError(e.Message());
    }
    TCompoundFile file(bytes);
    stream = file.Stream("Workbook");
    if (stream.empty()) stream = file.Stream("Book");
  }
  return TXlsReader(stream, budget).Read();
}

}  // namespace

// ---------------------------------------------------------------------------

TWorkbookFormat WorkbookFormatOfBytes(const std::string& FirstBytes) {
  static const std::string cfb("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  if (FirstBytes.compare(0, cfb.size(), cfb) == 0) return wfXls;
  if (FirstBytes.compare(0, 4, std::string("PK\x03\x04", 4)) == 0) return wfXlsx;
  return wfNone;
}

namespace {

std::string FirstBytes(const TReadFile& File) {
  char buf[8] = {};
  ssize_t n;
  while ((n = ::pread(File.Handle(), buf, sizeof buf, 0)) < 0 && errno == EINTR) {
  }
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace

TWorkbookFormat WorkbookFormatOf(const std::string& FileName) {
  try {
    // A pipe or a device is no workbook (and a pipe must not hold the open).
    return WorkbookFormatOfBytes(FirstBytes(TReadFile(FileName)));
  } catch (const Exception&) {
    return wfNone;
  }
}

std::vector<TWorkbookSheet> ReadWorkbook(const std::string& FileName) {
  std::optional<TReadFile> file;
  try {
    file.emplace(FileName, MaxWorkbookFileSize, "a workbook");
  } catch (const Exception& e) {
    throw EWorkbookError(e.Message());
  }
  switch (WorkbookFormatOfBytes(FirstBytes(*file))) {
    case wfXls: return ReadXls(*file);
    case wfXlsx: return ReadXlsx(*file);
    default:
      throw EWorkbookError(file->Size() == 0 ? "the file is no workbook: it is empty"
                                             : "the file is no workbook: it begins as neither an .xls nor an .xlsx "
                                               "file does");
  }
}

void SetWorkbookBudget(uint64_t Cells, uint64_t Bytes) {
  BudgetCells = Cells ? Cells : MaxWorkbookCells;
  BudgetBytes = Bytes ? Bytes : MaxWorkbookBytes;
}

std::string WorkbookColumnName(int ACol) {
  std::string s;
  for (int n = ACol + 1; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

std::string WorkbookSheetNameProblem(const std::string& Name, const std::vector<std::string>& Taken) {
  if (Name.empty()) return {};
  const std::string quoted = "the sheet name " + MessageQuote(Name);
  // Spreadsheets count UTF-16 units.
  size_t units = 0;
  for (size_t i = 0; i < Name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(Name[i]);
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  if (units > 31) return quoted + " is " + std::to_string(units) + " characters long: a sheet name has at most 31";
  const size_t bad = Name.find_first_of(":\\/?*[]");
  if (bad != std::string::npos)
    return quoted + " holds " + MessageQuote(Name.substr(bad, 1)) + ": a sheet name holds none of : \\ / ? * [ ]";
  if (Name.front() == '\'' || Name.back() == '\'')
    return quoted + " begins or ends with an apostrophe, which a sheet name may not";
  auto folded = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  for (const std::string& other : Taken)
    if (folded(other) == folded(Name))
      return "the workbook already has a sheet " + MessageQuote(other) +
             " (sheet names are the same whatever their case)";
  return {};
}

bool WorkbookNumberText(const std::string& Text, double& Value) {
  // Written out as a person types a number: a sign, digits with no leading
  // zero before another digit, a fraction, an exponent. Anything else (a
  // label, "007", " 1", "1.") stays text, and so does a number of more
  // digits than a workbook keeps.
  size_t i = 0, digits = 0;
  const size_t n = Text.size();
  if (i < n && Text[i] == '-') ++i;
  const size_t intStart = i;
  while (i < n && std::isdigit(static_cast<unsigned char>(Text[i]))) ++i, ++digits;
  if (i == intStart || (i - intStart > 1 && Text[intStart] == '0')) return false;
  if (i < n && Text[i] == '.') {
    const size_t frac = ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(Text[i]))) ++i, ++digits;
    if (i == frac) return false;
  }
  if (i < n && (Text[i] == 'e' || Text[i] == 'E')) {
    ++i;
    if (i < n && (Text[i] == '+' || Text[i] == '-')) ++i;
    const size_t exp = i;
    while (i < n && std::isdigit(static_cast<unsigned char>(Text[i]))) ++i;
    if (i == exp) return false;
  }
  if (i != n || digits > 15) return false;
  auto [p, ec] = std::from_chars(Text.data(), Text.data() + n, Value);
  return ec == std::errc() && p == Text.data() + n && std::isfinite(Value);
}

std::string WorkbookNameProblem(const std::string& FileName) {
  // The extensions of other workbook and sheet formats: a spreadsheet given
  // such a name takes the file for damaged.
  static const char* const others[] = {".xls", ".xlsb", ".xlsm", ".xlt", ".xltm", ".ods", ".csv"};
  std::string ext = ExtractFileExt(FileName);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* other : others)
    if (ext == other)
      return "the name " + MessageQuote(ExtractFileName(FileName)) +
             " is that of another format: a workbook is written as .xlsx";
  return {};
}

void WriteWorkbook(const std::string& FileName, const std::vector<TWorkbookSheet>& Sheets) {
  // A name that says another format, or a sheet name the format refuses,
  // stops the save before anything is written, and says which and why.
  if (const std::string problem = WorkbookNameProblem(FileName); !problem.empty()) throw EWorkbookError(problem);
  std::vector<std::string> taken;
  for (const TWorkbookSheet& s : Sheets) {
    const std::string problem = WorkbookSheetNameProblem(s.Name, taken);
    if (!problem.empty()) throw EWorkbookSheetName(problem);
    if (!s.Name.empty()) taken.push_back(s.Name);
  }
  // The writer wants a file name: it writes a file in the process's private
  // work folder, reached through the folder held, whose bytes then go to the
  // user's file through the atomic save.
  struct TScratch {
    TReachedName Made;
    ~TScratch() {
      if (!Made.Name.empty()) DeleteFile(Made.Folder.PathOf(Made.Name));
    }
  } scratch{CreateUniqueFile(zv_sysinfo::WorkFolder(), "book-", ".xlsx")};
  if (scratch.Made.Name.empty()) throw EWorkbookError("no temporary file: " + FileProblem());
  const std::string tmp = scratch.Made.Folder.Through(scratch.Made.Name);
  // The writer prints numbers with the C library, which follows the process
  // locale: under a decimal comma it would write 0,125 into the book.
  struct TClassicNumbers {
    locale_t Classic = ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    locale_t Previous = Classic ? ::uselocale(Classic) : static_cast<locale_t>(nullptr);
    ~TClassicNumbers() {
      if (Previous) ::uselocale(Previous);
      if (Classic) ::freelocale(Classic);
    }
  } classic;
  lxw_workbook* wb = workbook_new(scratch.Made.Folder.Through(scratch.Made.Name).c_str());
  if (!wb) throw EWorkbookError("the workbook cannot be made");
  bool ok = true;
  for (const TWorkbookSheet& s : Sheets) {
    lxw_worksheet* ws = workbook_add_worksheet(wb, s.Name.empty() ? nullptr : s.Name.c_str());
    if (!ws) {
      ok = false;
      break;
    }
    for (const TWorkbookCell& c : s.Cells) {
      if (c.Row < 0 || c.Col < 0 || c.Row >= kMaxRows || c.Col >= kMaxCols) {
        ok = false;
        break;
      }
      const auto row = static_cast<lxw_row_t>(c.Row);
      const auto col = static_cast<lxw_col_t>(c.Col);
      // Numbers go in as numbers, so that the spreadsheet can reckon with them.
      double number = 0;
      const lxw_error written = WorkbookNumberText(c.Text, number)
                                    ? worksheet_write_number(ws, row, col, number, nullptr)
                                    : worksheet_write_string(ws, row, col, c.Text.c_str(), nullptr);
      if (written != LXW_NO_ERROR) {
        ok = false;
        break;
      }
    }
    if (!ok) break;
  }
  if (Sheets.empty() && !workbook_add_worksheet(wb, nullptr)) ok = false;
  const lxw_error closed = workbook_close(wb);
  if (!ok || closed != LXW_NO_ERROR) throw EWorkbookError("the workbook cannot be written");
  std::string bytes;
  try {
    bytes = ReadFileText(tmp);
  } catch (const Exception&) {
    throw EWorkbookError("the workbook cannot be written");
  }
  try {
    WriteFileAtomic(FileName, bytes);
  } catch (const Exception& e) {
    throw EWorkbookError(e.what());
  }
}
