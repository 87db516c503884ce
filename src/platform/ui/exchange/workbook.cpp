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
#include <minizip/zip.h>
#include <numeric>
#include <optional>
#include <set>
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
    return ReadOpened(Name);
  }

  // The rest of the part opened now, counted against the budget; closed after.
  std::string ReadOpened(const std::string& Name) {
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

  // Each part in the container's order, with what the container says of it.
  template <class TEach>
  void ForEach(TEach Each) {
    int at = unzGoToFirstFile(FZip);
    for (; at == UNZ_OK; at = unzGoToNextFile(FZip)) {
      unz_file_info64 info{};
      if (unzGetCurrentFileInfo64(FZip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        throw EWorkbookError("the zip container is damaged");
      std::string name(info.size_filename, '\0');
      if (unzGetCurrentFileInfo64(FZip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
          UNZ_OK)
        throw EWorkbookError("the zip container is damaged");
      if (info.flag & 1) throw EWorkbookError("the part " + name + " is encrypted");
      Each(name, info);
    }
    if (at != UNZ_END_OF_LIST_OF_FILE) throw EWorkbookError("the zip container is damaged");
  }
  // The bytes of the part ForEach stands at as they are stored (compressed).
  std::string ReadStored(const std::string& Name, int& Method, int& Level) {
    if (unzOpenCurrentFile2(FZip, &Method, &Level, 1) != UNZ_OK)
      throw EWorkbookError("the part " + Name + " is damaged");
    return ReadOpened(Name);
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

// ---- Saving a sheet into an .xlsx book
//
// A save into a book changes it as a spreadsheet does when a range's values
// are set: the sheet's part takes the range's cells, each keeping its style;
// a new sheet brings its part and its entries in the book, the book's
// relationships and the content types. Every other part goes into the new
// file as it was stored (its compressed bytes copied), so nothing the save
// does not write is read and written anew.

// Parts read by their tags with the byte offsets kept, so that all but the
// bytes a save changes are copied as they stand.
struct TXmlAttr {
  std::string Name;  // as written, with its prefix
  size_t ValueBegin = 0, ValueEnd = 0;
};

struct TXmlTag {
  enum TKind { xtOpen, xtClose, xtEmpty } Kind = xtOpen;
  size_t Begin = 0, End = 0;  // from its '<' to past its '>'
  size_t NameEnd = 0;
  std::string QName, Local;
  std::vector<TXmlAttr> Attrs;

  const TXmlAttr* Find(const std::string& Name) const {
    for (const TXmlAttr& a : Attrs)
      if (a.Name == Name) return &a;
    return nullptr;
  }
  std::string Prefix() const { return QName.substr(0, QName.size() - Local.size()); }  // with its ':'
};

bool XmlSpace(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }

class TXmlTags {
public:
  TXmlTags(const std::string& Xml, const std::string& Part) : X(Xml), FPart(Part) {}

  // The next element tag from Pos on (text, comments, processing
  // instructions and CDATA passed over); false past the last.
  bool Next(size_t& Pos, TXmlTag& T) const {
    for (;;) {
      const size_t lt = X.find('<', Pos);
      if (lt == std::string::npos) return false;
      if (X.compare(lt, 4, "<!--") == 0) {
        Pos = Past(lt, "-->");
      } else if (X.compare(lt, 9, "<![CDATA[") == 0) {
        Pos = Past(lt, "]]>");
      } else if (X.compare(lt, 2, "<?") == 0) {
        Pos = Past(lt, "?>");
      } else if (X.compare(lt, 2, "<!") == 0) {
        Pos = Past(lt, ">");
      } else {
        Tag(lt, T);
        Pos = T.End;
        return true;
      }
    }
  }

  std::string Value(const TXmlTag& T, const std::string& Name) const {
    const TXmlAttr* a = T.Find(Name);
    return a ? Unescape(X.substr(a->ValueBegin, a->ValueEnd - a->ValueBegin)) : std::string();
  }
  std::string Raw(const TXmlAttr& A) const { return X.substr(A.ValueBegin, A.ValueEnd - A.ValueBegin); }

  // Character data as a parser gives it: entities and CDATA sections resolved.
  static std::string Unescape(const std::string& S) {
    std::string out;
    for (size_t i = 0; i < S.size();) {
      if (S.compare(i, 9, "<![CDATA[") == 0) {
        const size_t end = S.find("]]>", i + 9);
        if (end == std::string::npos) break;
        out.append(S, i + 9, end - i - 9);
        i = end + 3;
        continue;
      }
      // An entity's name is short ("#x10FFFF" the longest): no search runs past it.
      size_t semi = std::string::npos;
      for (size_t k = i + 1; S[i] == '&' && k < S.size() && k < i + 12; ++k)
        if (S[k] == ';') {
          semi = k;
          break;
        }
      if (semi == std::string::npos) {
        out += S[i++];
        continue;
      }
      const std::string name = S.substr(i + 1, semi - i - 1);
      if (name == "amp") out += '&';
      else if (name == "lt") out += '<';
      else if (name == "gt") out += '>';
      else if (name == "quot") out += '"';
      else if (name == "apos") out += '\'';
      else if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x';
        uint32_t cp = 0;
        auto [p, ec] = std::from_chars(name.data() + (hex ? 2 : 1), name.data() + name.size(), cp, hex ? 16 : 10);
        AppendUtf8(out, ec == std::errc() && p == name.data() + name.size() && cp <= 0x10FFFF ? cp : 0xFFFD);
      } else {
        out += S.substr(i, semi - i + 1);
      }
      i = semi + 1;
    }
    return out;
  }

  [[noreturn]] void Bad() const { throw EWorkbookError("the part " + FPart + " is no valid XML"); }

  const std::string& X;

private:
  size_t Past(size_t From, const char* End) const {
    const size_t at = X.find(End, From + 2);
    if (at == std::string::npos) Bad();
    return at + std::strlen(End);
  }

  void Tag(size_t Lt, TXmlTag& T) const {
    T = TXmlTag{};
    T.Begin = Lt;
    size_t i = Lt + 1;
    if (i < X.size() && X[i] == '/') {
      T.Kind = TXmlTag::xtClose;
      ++i;
    }
    const size_t name = i;
    while (i < X.size() && !XmlSpace(X[i]) && X[i] != '>' && X[i] != '/') ++i;
    T.NameEnd = i;
    T.QName = X.substr(name, i - name);
    const size_t colon = T.QName.find(':');
    T.Local = colon == std::string::npos ? T.QName : T.QName.substr(colon + 1);
    if (T.Local.empty()) Bad();
    for (;;) {
      while (i < X.size() && XmlSpace(X[i])) ++i;
      if (i >= X.size()) Bad();
      if (X[i] == '>') {
        T.End = i + 1;
        return;
      }
      if (X[i] == '/') {
        if (i + 1 >= X.size() || X[i + 1] != '>' || T.Kind == TXmlTag::xtClose) Bad();
        T.Kind = TXmlTag::xtEmpty;
        T.End = i + 2;
        return;
      }
      TXmlAttr a;
      const size_t an = i;
      while (i < X.size() && !XmlSpace(X[i]) && X[i] != '=' && X[i] != '>' && X[i] != '/') ++i;
      a.Name = X.substr(an, i - an);
      while (i < X.size() && XmlSpace(X[i])) ++i;
      if (a.Name.empty() || i >= X.size() || X[i] != '=') Bad();
      ++i;
      while (i < X.size() && XmlSpace(X[i])) ++i;
      if (i >= X.size() || (X[i] != '"' && X[i] != '\'')) Bad();
      const size_t close = X.find(X[i], i + 1);
      if (close == std::string::npos) Bad();
      a.ValueBegin = i + 1;
      a.ValueEnd = close;
      i = close + 1;
      T.Attrs.push_back(a);
    }
  }

  std::string FPart;
};

std::string XmlEscaped(const std::string& S) {
  std::string out;
  for (char c : S) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A cell's text as the format holds it: characters XML cannot hold as
// _xHHHH_, as spreadsheets write them, and bytes that are no UTF-8 as U+FFFD.
std::string CellTextXml(const std::string& S) {
  std::string plain;
  for (uint32_t cp : Utf8CodePoints(S)) {
    if ((cp < 0x20 && cp != '\t' && cp != '\n') || cp == 0xFFFE || cp == 0xFFFF) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "_x%04X_", static_cast<unsigned>(cp));
      plain += buf;
    } else {
      AppendUtf8(plain, cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : cp);
    }
  }
  return XmlEscaped(plain);
}

std::string CellRefText(int Row, int Col) { return WorkbookColumnName(Col) + std::to_string(Row + 1); }

struct TCellBox {
  int FirstRow = 0, FirstCol = 0, LastRow = -1, LastCol = -1;
  bool Empty() const { return LastRow < FirstRow; }
  void Add(int Row, int Col) {
    if (Empty()) {
      *this = {Row, Col, Row, Col};
      return;
    }
    FirstRow = std::min(FirstRow, Row);
    FirstCol = std::min(FirstCol, Col);
    LastRow = std::max(LastRow, Row);
    LastCol = std::max(LastCol, Col);
  }
  std::string Text() const {
    const std::string first = CellRefText(FirstRow, FirstCol), last = CellRefText(LastRow, LastCol);
    return first == last ? first : first + ":" + last;
  }
};

// "B2:D5" or "C3"; false for anything else.
bool ParseBox(const std::string& Ref, TCellBox& Box) {
  const size_t colon = Ref.find(':');
  int r1, c1, r2, c2;
  if (colon == std::string::npos) {
    if (!ParseCellRef(Ref, r1, c1)) return false;
    Box = {r1, c1, r1, c1};
    return true;
  }
  if (!ParseCellRef(Ref.substr(0, colon), r1, c1) || !ParseCellRef(Ref.substr(colon + 1), r2, c2)) return false;
  Box = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
  return true;
}

// A shared formula's text moved from one cell to another, as a spreadsheet
// gives it to each cell of the group: relative references move with it, one
// that would leave the sheet becomes #REF!. Strings, quoted sheet names and
// bracketed parts (structured and external references) are passed over.
std::string MovedFormula(const std::string& F, int DRow, int DCol) {
  auto wordChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '_' || c == '.' || c == '\\' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  // A word as a cell (both parts), a column or a row: its parts and whether each is fixed.
  struct TPart {
    bool HasCol = false, HasRow = false, FixedCol = false, FixedRow = false;
    long Col = 0, Row = 0;
  };
  auto parse = [](const std::string& W, TPart& P) {
    size_t i = 0;
    P = TPart{};
    if (i < W.size() && W[i] == '$' && i + 1 < W.size() && std::isalpha(static_cast<unsigned char>(W[i + 1]))) {
      P.FixedCol = true;
      ++i;
    }
    size_t letters = 0;
    while (i < W.size() && std::isalpha(static_cast<unsigned char>(W[i])) && letters < 4) {
      P.Col = P.Col * 26 + (std::toupper(static_cast<unsigned char>(W[i])) - 'A' + 1);
      ++i, ++letters;
    }
    if (letters > 3 || (P.FixedCol && letters == 0)) return false;
    P.HasCol = letters > 0;
    if (i < W.size() && W[i] == '$') {
      P.FixedRow = true;
      ++i;
    }
    size_t digits = 0;
    while (i < W.size() && std::isdigit(static_cast<unsigned char>(W[i])) && digits < 8) {
      P.Row = P.Row * 10 + (W[i] - '0');
      ++i, ++digits;
    }
    P.HasRow = digits > 0;
    if (P.FixedRow && !P.HasRow) return false;
    return i == W.size() && (P.HasCol || P.HasRow) && P.Col <= kMaxCols && P.Row <= kMaxRows &&
           (!P.HasRow || P.Row >= 1);
  };
  auto moved = [&](TPart& P) {
    if (P.HasCol && !P.FixedCol) P.Col += DCol;
    if (P.HasRow && !P.FixedRow) P.Row += DRow;
    return (!P.HasCol || (P.Col >= 1 && P.Col <= kMaxCols)) && (!P.HasRow || (P.Row >= 1 && P.Row <= kMaxRows));
  };
  auto text = [](const TPart& P) {
    std::string s;
    if (P.HasCol) s += (P.FixedCol ? "$" : "") + WorkbookColumnName(static_cast<int>(P.Col - 1));
    if (P.HasRow) s += (P.FixedRow ? "$" : "") + std::to_string(P.Row);
    return s;
  };
  std::string out;
  const size_t n = F.size();
  size_t i = 0;
  auto word = [&](size_t At) {
    size_t j = At;
    while (j < n && wordChar(F[j])) ++j;
    return j;
  };
  while (i < n) {
    const char c = F[i];
    if (c == '"' || c == '\'') {
      // A string or a quoted sheet name, its quote doubled inside.
      size_t j = i + 1;
      while (j < n && !(F[j] == c && (j + 1 >= n || F[j + 1] != c))) j += F[j] == c ? 2u : 1u;
      out.append(F, i, std::min(n, j + 1) - i);
      i = j + 1;
      continue;
    }
    if (c == '[') {
      size_t j = i, depth = 0;
      for (; j < n; ++j) {
        if (F[j] == '[') ++depth;
        else if (F[j] == ']' && --depth == 0) break;
      }
      out.append(F, i, std::min(n, j + 1) - i);
      i = j + 1;
      continue;
    }
    if (!wordChar(c) || (i > 0 && wordChar(F[i - 1]))) {
      out += c;
      ++i;
      continue;
    }
    const size_t end = word(i);
    const std::string w = F.substr(i, end - i);
    TPart a;
    // A function's name or a sheet's is no reference.
    if ((end < n && (F[end] == '(' || F[end] == '!')) || !parse(w, a)) {
      out += w;
      i = end;
      continue;
    }
    // A range's two ends go together: a column or a row stands only in one.
    TPart b;
    size_t end2 = end;
    bool range = false;
    if (end < n && F[end] == ':' && end + 1 < n && wordChar(F[end + 1])) {
      end2 = word(end + 1);
      range = parse(F.substr(end + 1, end2 - end - 1), b) && b.HasCol == a.HasCol && b.HasRow == a.HasRow;
    }
    if (!range && !(a.HasCol && a.HasRow)) {
      out += w;
      i = end;
      continue;
    }
    if (range) {
      const bool inside = moved(a) & moved(b);
      out += inside ? text(a) + ":" + text(b) : "#REF!";
      i = end2;
    } else {
      out += moved(a) ? text(a) : "#REF!";
      i = end;
    }
  }
  return out;
}

struct TSheetFormula {
  std::string Type, Si, Ref, Text;
  size_t Begin = 0, End = 0;  // the whole element
};

struct TSheetCell {
  int Col = 0;
  size_t Begin = 0, NameEnd = 0, End = 0;
  bool HasRef = false;
  size_t StyleBegin = 0, StyleEnd = 0;  // the raw value of its s
  int Formula = -1;                     // in TSheetXml::Formulas
};

struct TSheetRow {
  int Row = 0;
  TXmlTag Open;
  size_t CloseBegin = std::string::npos, End = 0;
  bool HasRef = false;
  std::vector<TSheetCell> Cells;
};

// What a sheet's part holds around its cells, read by its tags.
struct TSheetXml {
  std::optional<TXmlTag> Dimension, SheetData;
  size_t DataEnd = 0;  // where the content of sheetData ends
  struct TColStyle {
    int First, Last;
    std::string Style;
  };
  std::vector<TColStyle> ColStyles;
  std::vector<TSheetRow> Rows;
  std::vector<TSheetFormula> Formulas;
};

// A row or column number as a part writes it: 1 to Max.
bool CountingNumber(const std::string& V, int Max, int& Out) {
  int v = 0;
  auto [p, ec] = std::from_chars(V.data(), V.data() + V.size(), v);
  if (ec != std::errc() || p != V.data() + V.size() || v < 1 || v > Max) return false;
  Out = v;
  return true;
}

TSheetXml ReadSheetTags(const TXmlTags& Tags, const std::string& Quoted) {
  TSheetXml s;
  std::vector<std::string> open;
  TSheetRow* row = nullptr;
  TSheetCell* cell = nullptr;
  size_t pos = 0, formulaEnd = 0;
  int nextRow = 0, nextCol = 0;
  TXmlTag t;
  while (Tags.Next(pos, t)) {
    if (t.Kind == TXmlTag::xtClose) {
      if (open.empty() || open.back() != t.QName) Tags.Bad();
      open.pop_back();
      const std::string parent = open.empty() ? std::string() : open.back();
      if (t.Local == "sheetData" && !s.DataEnd && row == nullptr) s.DataEnd = t.Begin;
      if (t.Local == "row" && row && cell == nullptr) {
        row->CloseBegin = t.Begin;
        row->End = t.End;
        row = nullptr;
      } else if (t.Local == "c" && cell) {
        cell->End = t.End;
        cell = nullptr;
      } else if (t.Local == "f" && cell && cell->Formula >= 0 && !s.Formulas.back().End) {
        s.Formulas.back().Text = TXmlTags::Unescape(Tags.X.substr(formulaEnd, t.Begin - formulaEnd));
        s.Formulas.back().End = t.End;
      }
      continue;
    }
    const std::string parent = open.empty() ? std::string() : open.back();
    const size_t colon = parent.find(':');
    const std::string parentLocal = colon == std::string::npos ? parent : parent.substr(colon + 1);
    if (parent.empty() && t.Local != "worksheet") Tags.Bad();
    if (parentLocal == "worksheet" && t.Local == "dimension") {
      s.Dimension = t;
    } else if (parentLocal == "cols" && t.Local == "col") {
      int first = 0, last = 0;
      const std::string style = Tags.Value(t, "style");
      if (CountingNumber(Tags.Value(t, "min"), kMaxCols, first) &&
          CountingNumber(Tags.Value(t, "max"), kMaxCols, last) && !style.empty() && style != "0")
        s.ColStyles.push_back({first - 1, last - 1, Tags.Raw(*t.Find("style"))});
    } else if (parentLocal == "worksheet" && t.Local == "sheetData") {
      s.SheetData = t;
      if (t.Kind == TXmlTag::xtEmpty) s.DataEnd = t.End;
    } else if (parentLocal == "sheetData" && t.Local == "row") {
      TSheetRow r;
      r.Open = t;
      r.HasRef = t.Find("r") != nullptr;
      r.Row = nextRow;
      if (r.HasRef && !CountingNumber(Tags.Value(t, "r"), kMaxRows, r.Row))
        throw EWorkbookError("the sheet " + Quoted + " has a row numbered " + MessageQuote(Tags.Value(t, "r")));
      if (r.HasRef) --r.Row;
      if (!s.Rows.empty() && r.Row <= s.Rows.back().Row)
        throw EWorkbookError("the sheet " + Quoted + " holds its rows out of order");
      if (r.Row >= kMaxRows) throw EWorkbookError("the sheet " + Quoted + " has rows beyond the last");
      nextRow = r.Row + 1;
      nextCol = 0;
      r.End = t.End;
      s.Rows.push_back(r);
      if (t.Kind == TXmlTag::xtOpen) row = &s.Rows.back();
    } else if (parentLocal == "row" && t.Local == "c" && row) {
      TSheetCell c;
      c.Begin = t.Begin;
      c.NameEnd = t.NameEnd;
      c.End = t.End;
      c.HasRef = t.Find("r") != nullptr;
      c.Col = nextCol;
      int r = 0;
      if (c.HasRef && !ParseCellRef(Tags.Value(t, "r"), r, c.Col))
        throw EWorkbookError("the sheet " + Quoted + " names a cell " + MessageQuote(Tags.Value(t, "r")));
      if (c.Col >= kMaxCols) throw EWorkbookError("the sheet " + Quoted + " has a row beyond the last column");
      if (!row->Cells.empty() && c.Col <= row->Cells.back().Col)
        throw EWorkbookError("the sheet " + Quoted + " holds the cells of row " + std::to_string(row->Row + 1) +
                             " out of order");
      nextCol = c.Col + 1;
      if (const TXmlAttr* style = t.Find("s")) {
        c.StyleBegin = style->ValueBegin;
        c.StyleEnd = style->ValueEnd;
      }
      row->Cells.push_back(c);
      if (t.Kind == TXmlTag::xtOpen) cell = &row->Cells.back();
    } else if (parentLocal == "c" && t.Local == "f" && cell) {
      TSheetFormula f;
      f.Type = Tags.Value(t, "t");
      f.Si = Tags.Value(t, "si");
      f.Ref = Tags.Value(t, "ref");
      f.Begin = t.Begin;
      if (t.Kind == TXmlTag::xtEmpty) f.End = t.End;
      formulaEnd = t.End;
      cell->Formula = static_cast<int>(s.Formulas.size());
      s.Formulas.push_back(f);
    }
    if (t.Kind == TXmlTag::xtOpen) open.push_back(t.QName);
  }
  if (!open.empty()) Tags.Bad();
  if (!s.SheetData) throw EWorkbookError("the sheet " + Quoted + " has no cell table");
  return s;
}

// Edits of a part: each replaces the bytes [At, At + Length).
struct TPartEdit {
  size_t At, Length;
  std::string Text;
};

std::string Edited(const std::string& X, size_t Begin, size_t End, std::vector<TPartEdit> Edits) {
  std::sort(Edits.begin(), Edits.end(), [](const TPartEdit& a, const TPartEdit& b) { return a.At < b.At; });
  std::string out;
  size_t at = Begin;
  for (const TPartEdit& e : Edits) {
    out.append(X, at, e.At - at);
    out += e.Text;
    at = e.At + e.Length;
  }
  out.append(X, at, End - at);
  return out;
}

// The cells a save writes: the range from A1 over Rows rows and Cols
// columns, each taking its text (empty when Texts has none).
struct TWrittenRange {
  int Rows = 0, Cols = 0;
  std::map<std::pair<int, int>, std::string> Texts;  // (row, column) -> a text that is not empty
  bool Holds(int Row, int Col) const { return Row < Rows && Col < Cols; }
};

// The sheet's part with the range written. Cells of the range keep their
// styles (a new one takes its row's or column's, as a spreadsheet gives
// it); the rest of the part is copied as it stands, but for the rows the
// range reaches, the used range the sheet names, and a shared formula whose
// first cell the range overwrites: the group's first cell outside the range
// takes the formula.
std::string WriteRangeIntoSheet(const std::string& X, const std::string& Part, const std::string& Quoted,
                                const TWrittenRange& W, bool& FormulaOverwritten) {
  if (X.compare(0, 2, "\xFF\xFE") == 0 || X.compare(0, 2, "\xFE\xFF") == 0)
    throw EWorkbookError("the sheet " + Quoted + " is stored as UTF-16, which is read here but not written");
  const TXmlTags tags(X, Part);
  TSheetXml s = ReadSheetTags(tags, Quoted);
  const TCellBox range{0, 0, W.Rows - 1, W.Cols - 1};

  // A spreadsheet changes an array formula or a data table only whole.
  FormulaOverwritten = false;
  struct TGroup {
    const TSheetCell* Master = nullptr;
    int MasterRow = 0;
    std::vector<std::pair<int, TSheetCell*>> Kept;  // the cells outside the range
  };
  std::map<std::string, TGroup> shared;
  for (TSheetRow& r : s.Rows)
    for (TSheetCell& c : r.Cells) {
      if (c.Formula < 0) continue;
      const TSheetFormula& f = s.Formulas[static_cast<size_t>(c.Formula)];
      if (W.Holds(r.Row, c.Col)) FormulaOverwritten = true;
      TCellBox box;
      if ((f.Type == "array" || f.Type == "dataTable") && ParseBox(f.Ref, box)) {
        const bool meets = !range.Empty() && box.FirstRow <= range.LastRow && box.FirstCol <= range.LastCol;
        const bool inside = box.LastRow <= range.LastRow && box.LastCol <= range.LastCol;
        if (meets && !inside)
          throw EWorkbookError("the range " + range.Text() + " covers a part of the " +
                               (f.Type == "array" ? "array formula" : "data table") + " in " + box.Text() +
                               " of the sheet " + Quoted + ", which a spreadsheet changes only whole");
      }
      if (f.Type == "shared" && !f.Si.empty()) {
        TGroup& g = shared[f.Si];
        if (!f.Ref.empty() && !g.Master) {
          g.Master = &c;
          g.MasterRow = r.Row;
        }
        if (!W.Holds(r.Row, c.Col)) g.Kept.push_back({r.Row, &c});
      }
    }
  std::map<const TSheetCell*, std::string> newMasters;  // the cell -> its new formula element
  std::set<int> rowsChanged;
  for (auto& [si, g] : shared) {
    if (!g.Master || !W.Holds(g.MasterRow, g.Master->Col) || g.Kept.empty()) continue;
    TCellBox box;
    for (auto& [row, cell] : g.Kept) box.Add(row, cell->Col);
    const auto [row, cell] = g.Kept.front();
    const std::string prefix = s.SheetData->Prefix();
    newMasters[cell] = "<" + prefix + "f t=\"shared\" ref=\"" + box.Text() + "\" si=\"" + XmlEscaped(si) + "\">" +
                       XmlEscaped(MovedFormula(s.Formulas[static_cast<size_t>(g.Master->Formula)].Text,
                                               row - g.MasterRow, cell->Col - g.Master->Col)) +
                       "</" + prefix + "f>";
    rowsChanged.insert(row);
  }

  const std::string p = s.SheetData->Prefix();
  auto cellWithRef = [&](const TSheetCell& c, int Row) {
    std::vector<TPartEdit> edits;
    if (!c.HasRef) edits.push_back({c.NameEnd, 0, " r=\"" + CellRefText(Row, c.Col) + "\""});
    if (auto m = newMasters.find(&c); m != newMasters.end()) {
      const TSheetFormula& f = s.Formulas[static_cast<size_t>(c.Formula)];
      edits.push_back({f.Begin, f.End - f.Begin, m->second});
    }
    return Edited(X, c.Begin, c.End, edits);
  };
  auto newCell = [&](int Row, int Col, const std::string& Style) {
    const auto it = W.Texts.find({Row, Col});
    std::string out = "<" + p + "c r=\"" + CellRefText(Row, Col) + "\"";
    if (!Style.empty()) out += " s=\"" + Style + "\"";
    if (it == W.Texts.end()) return Style.empty() ? std::string() : out + "/>";
    double number = 0;
    if (WorkbookNumberText(it->second, number))
      return out + "><" + p + "v>" + NumberText(number) + "</" + p + "v></" + p + "c>";
    return out + " t=\"inlineStr\"><" + p + "is><" + p + "t xml:space=\"preserve\">" + CellTextXml(it->second) + "</" +
           p + "t></" + p + "is></" + p + "c>";
  };
  auto colStyle = [&](int Col) {
    for (const TSheetXml::TColStyle& c : s.ColStyles)
      if (Col >= c.First && Col <= c.Last) return c.Style;
    return std::string();
  };
  // The written cells of a row, merged with those it holds.
  auto rowCells = [&](const TSheetRow* R, int Row, int& FirstNew, int& LastNew) {
    std::string rowStyle;
    if (R) {
      const std::string custom = tags.Value(R->Open, "customFormat");
      if ((custom == "1" || custom == "true") && R->Open.Find("s")) rowStyle = tags.Raw(*R->Open.Find("s"));
    }
    std::string out;
    size_t k = 0;
    const size_t count = R ? R->Cells.size() : 0;
    auto fresh = [&](int Col) {
      const std::string cell = newCell(Row, Col, rowStyle.empty() ? colStyle(Col) : rowStyle);
      if (cell.empty()) return;
      out += cell;
      FirstNew = std::min(FirstNew, Col);
      LastNew = std::max(LastNew, Col);
    };
    // The columns of the range with a text in this row, in order.
    auto textCols = [&]() {
      std::vector<int> cols;
      for (auto it = W.Texts.lower_bound({Row, 0}); it != W.Texts.end() && it->first.first == Row; ++it)
        cols.push_back(it->first.second);
      return cols;
    }();
    size_t t = 0;
    while (k < count || t < textCols.size()) {
      const TSheetCell* c = k < count ? &R->Cells[k] : nullptr;
      if (t < textCols.size() && (!c || textCols[t] < c->Col)) {
        fresh(textCols[t++]);
        continue;
      }
      if (t < textCols.size() && textCols[t] == c->Col) ++t;
      ++k;
      if (W.Holds(Row, c->Col)) out += newCell(Row, c->Col, X.substr(c->StyleBegin, c->StyleEnd - c->StyleBegin));
      else out += cellWithRef(*c, Row);
    }
    return out;
  };

  std::set<int> newRows;
  for (const auto& [at, text] : W.Texts) newRows.insert(at.first);
  std::string data;
  size_t k = 0;
  auto nextNew = newRows.begin();
  while (k < s.Rows.size() || nextNew != newRows.end()) {
    const TSheetRow* r = k < s.Rows.size() ? &s.Rows[k] : nullptr;
    if (nextNew != newRows.end() && (!r || *nextNew < r->Row)) {
      int first = kMaxCols, last = -1;
      const int row = *nextNew++;
      data += "<" + p + "row r=\"" + std::to_string(row + 1) + "\">" + rowCells(nullptr, row, first, last) + "</" + p +
              "row>";
      continue;
    }
    if (nextNew != newRows.end() && *nextNew == r->Row) ++nextNew;
    ++k;
    const std::string ref = " r=\"" + std::to_string(r->Row + 1) + "\"";
    if (r->Row >= W.Rows && !rowsChanged.count(r->Row)) {
      std::vector<TPartEdit> edits;
      if (!r->HasRef) edits.push_back({r->Open.NameEnd, 0, ref});
      data += Edited(X, r->Open.Begin, r->End, edits);
      continue;
    }
    int first = kMaxCols, last = -1;
    const std::string cells = rowCells(r, r->Row, first, last);
    std::vector<TPartEdit> edits;
    if (!r->HasRef) edits.push_back({r->Open.NameEnd, 0, ref});
    // The columns the row's spans name grow to the cells it gains.
    if (const TXmlAttr* spans = r->Open.Find("spans"); spans && last >= 0) {
      const std::string v = tags.Raw(*spans);
      int lo = kMaxCols + 1, hi = 0;
      bool ok = !v.empty();
      for (size_t at = 0; ok && at < v.size();) {
        size_t end = v.find(' ', at);
        if (end == std::string::npos) end = v.size();
        const std::string one = v.substr(at, end - at);
        const size_t colon = one.find(':');
        int a = 0, b = 0;
        ok = colon != std::string::npos && CountingNumber(one.substr(0, colon), kMaxCols, a) &&
             CountingNumber(one.substr(colon + 1), kMaxCols, b);
        lo = std::min(lo, a);
        hi = std::max(hi, b);
        at = end + 1;
      }
      if (ok && (first + 1 < lo || last + 1 > hi))
        edits.push_back({spans->ValueBegin, spans->ValueEnd - spans->ValueBegin,
                         std::to_string(std::min(lo, first + 1)) + ":" + std::to_string(std::max(hi, last + 1))});
    }
    if (r->Open.Kind == TXmlTag::xtEmpty) {
      edits.push_back({r->Open.End - 2, 2, ">"});
      data += Edited(X, r->Open.Begin, r->Open.End, edits) + cells + "</" + r->Open.QName + ">";
    } else {
      data += Edited(X, r->Open.Begin, r->Open.End, edits) + cells + X.substr(r->CloseBegin, r->End - r->CloseBegin);
    }
  }

  std::vector<TPartEdit> edits;
  const TXmlTag& sd = *s.SheetData;
  if (sd.Kind == TXmlTag::xtEmpty) {
    if (!data.empty()) edits.push_back({sd.End - 2, 2, ">" + data + "</" + sd.QName + ">"});
  } else {
    edits.push_back({sd.End, s.DataEnd - sd.End, data});
  }
  // The used range the sheet names grows to the cells written.
  if (s.Dimension && s.Dimension->Find("ref")) {
    const TXmlAttr& ref = *s.Dimension->Find("ref");
    TCellBox box;
    if (ParseBox(tags.Value(*s.Dimension, "ref"), box)) {
      const TCellBox old = box;
      for (const auto& [at, text] : W.Texts) box.Add(at.first, at.second);
      if (box.Text() != old.Text()) edits.push_back({ref.ValueBegin, ref.ValueEnd - ref.ValueBegin, box.Text()});
    }
  }
  return Edited(X, 0, X.size(), edits);
}

// A zip container made in memory: parts copied as they were stored, or new.
class TZipWriter {
public:
  TZipWriter() {
    zlib_filefunc64_def io{};
    io.zopen64_file = [](voidpf Opaque, const void*, int) -> voidpf { return Opaque; };
    io.zread_file = [](voidpf, voidpf, void*, uLong) -> uLong { return 0; };
    io.zwrite_file = [](voidpf Opaque, voidpf, const void* Buf, uLong Size) -> uLong {
      auto* m = static_cast<TMemory*>(Opaque);
      if (m->Pos + Size > m->Data.size()) m->Data.resize(m->Pos + Size);
      std::memcpy(m->Data.data() + m->Pos, Buf, Size);
      m->Pos += Size;
      return Size;
    };
    io.ztell64_file = [](voidpf Opaque, voidpf) -> ZPOS64_T { return static_cast<TMemory*>(Opaque)->Pos; };
    io.zseek64_file = [](voidpf Opaque, voidpf, ZPOS64_T Offset, int Origin) -> long {
      auto* m = static_cast<TMemory*>(Opaque);
      const uint64_t base = Origin == ZLIB_FILEFUNC_SEEK_CUR   ? m->Pos
                            : Origin == ZLIB_FILEFUNC_SEEK_END ? m->Data.size()
                                                               : 0;
      if (base + Offset > m->Data.size()) return -1;
      m->Pos = base + Offset;
      return 0;
    };
    io.zclose_file = [](voidpf, voidpf) -> int { return 0; };
    io.zerror_file = [](voidpf, voidpf) -> int { return 0; };
    io.opaque = &FMemory;
    FZip = zipOpen2_64("book", APPEND_STATUS_CREATE, nullptr, &io);
    if (!FZip) Failed();
  }
  ~TZipWriter() {
    if (FZip) zipClose(FZip, nullptr);
  }
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  // A part as it was stored: its compressed bytes, method, checksum and sizes.
  void AddStored(const std::string& Name, const unz_file_info64& Info, int Method, int Level,
                 const std::string& Stored) {
    zip_fileinfo fi = FileInfo(Info);
    const bool large = Info.uncompressed_size >= 0xFFFFFFFFu || Info.compressed_size >= 0xFFFFFFFFu;
    if (zipOpenNewFileInZip4_64(FZip, Name.c_str(), &fi, nullptr, 0, nullptr, 0, nullptr, Method, Level, 1, -MAX_WBITS,
                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, large) != ZIP_OK)
      Failed();
    Write(Stored);
    if (zipCloseFileInZipRaw64(FZip, Info.uncompressed_size, Info.crc) != ZIP_OK) Failed();
  }
  // A part written anew, compressed.
  void Add(const std::string& Name, const unz_file_info64& Like, const std::string& Data) {
    zip_fileinfo fi = FileInfo(Like);
    if (zipOpenNewFileInZip4_64(FZip, Name.c_str(), &fi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                0, Data.size() >= 0xFFFFFFFFu) != ZIP_OK)
      Failed();
    Write(Data);
    if (zipCloseFileInZip(FZip) != ZIP_OK) Failed();
  }
  std::string Finish() {
    const int closed = zipClose(FZip, nullptr);
    FZip = nullptr;
    if (closed != ZIP_OK) Failed();
    return std::move(FMemory.Data);
  }

private:
  struct TMemory {
    std::string Data;
    uint64_t Pos = 0;
  };

  [[noreturn]] static void Failed() { throw EWorkbookError("the workbook cannot be written"); }
  static zip_fileinfo FileInfo(const unz_file_info64& Info) {
    zip_fileinfo fi{};
    fi.dosDate = Info.dosDate;
    fi.internal_fa = Info.internal_fa;
    fi.external_fa = Info.external_fa;
    return fi;
  }
  void Write(const std::string& Data) {
    for (size_t at = 0; at < Data.size();) {
      const unsigned n = static_cast<unsigned>(std::min<size_t>(Data.size() - at, 1u << 30));
      if (zipWriteInFileInZip(FZip, Data.data() + at, n) != ZIP_OK) Failed();
      at += n;
    }
  }

  TMemory FMemory;
  zipFile FZip = nullptr;
};

std::string LowerAscii(std::string S) {
  for (char& c : S) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return S;
}

// The tags of a part whose element Local (any prefix) are looked for.
std::vector<TXmlTag> TagsNamed(const TXmlTags& Tags, const std::string& Local) {
  std::vector<TXmlTag> found;
  size_t pos = 0;
  TXmlTag t;
  while (Tags.Next(pos, t))
    if (t.Local == Local && t.Kind != TXmlTag::xtClose) found.push_back(t);
  return found;
}

// Where an element's content ends, to add a child at its end: before its
// end tag, or its empty tag opened up.
TPartEdit AddedAtEnd(const TXmlTags& Tags, const std::string& Local, const std::string& Child) {
  size_t pos = 0;
  TXmlTag t;
  std::optional<TPartEdit> edit;
  while (Tags.Next(pos, t)) {
    if (t.Local != Local) continue;
    if (t.Kind == TXmlTag::xtClose) edit = TPartEdit{t.Begin, 0, Child};
    else if (t.Kind == TXmlTag::xtEmpty) edit = TPartEdit{t.End - 2, 2, ">" + Child + "</" + t.QName + ">"};
  }
  if (!edit) Tags.Bad();
  return *edit;
}

void SaveSheetIntoXlsx(const TReadFile& File, const std::string& SheetName, const TWrittenRange& W,
                       std::string& Bytes) {
  TBookBudget budget;
  TZipReader zip(File, budget);
  std::string book = "xl/workbook.xml";
  for (auto& [id, rel] : ReadRels(zip, "_rels/.rels"))
    if (EndsWith(rel.first, "/officeDocument")) book = ResolveTarget("", rel.second);
  const std::string relsPart = RelsOf(book), typesPart = "[Content_Types].xml";
  // A book without content types is read; it is written without them too.
  const std::string bookXml = zip.Read(book), relsXml = zip.Read(relsPart);
  const std::string typesXml = zip.Has(typesPart) ? zip.Read(typesPart) : "<Types/>";
  const TXmlTags bookTags(bookXml, book), relsTags(relsXml, relsPart), typesTags(typesXml, typesPart);
  const std::vector<TXmlTag> sheets = TagsNamed(bookTags, "sheet"), rels = TagsNamed(relsTags, "Relationship"),
                             types = TagsNamed(typesTags, "Override");
  auto idOf = [&](const TXmlTag& Sheet) -> const TXmlAttr* {
    for (const TXmlAttr& a : Sheet.Attrs)
      if (EndsWith(a.Name, ":id")) return &a;
    return nullptr;
  };
  std::map<std::string, const TXmlTag*> relIds;
  for (const TXmlTag& r : rels) relIds.emplace(relsTags.Value(r, "Id"), &r);
  auto relNamed = [&](const std::string& Id) -> const TXmlTag* {
    const auto it = relIds.find(Id);
    return it == relIds.end() ? nullptr : it->second;
  };
  std::set<std::string> partNames;  // lower case, as parts are named
  zip.ForEach([&](const std::string& Name, const unz_file_info64&) { partNames.insert(LowerAscii(Name)); });

  std::map<std::string, std::string> changed;  // lower-case part name -> its new bytes
  std::vector<std::pair<std::string, std::string>> added;
  std::set<std::string> removed;
  std::vector<TPartEdit> bookEdits, relsEdits, typesEdits;
  const std::string quoted = MessageQuote(SheetName);
  bool formulaOverwritten = false;
  const TXmlTag* target = nullptr;
  for (const TXmlTag& s : sheets)
    if (!target && bookTags.Value(s, "name") == SheetName) target = &s;
  if (target) {
    const TXmlAttr* id = idOf(*target);
    const TXmlTag* rel = id ? relNamed(TXmlTags::Unescape(bookTags.Raw(*id))) : nullptr;
    if (!rel) throw EWorkbookError("the sheet " + quoted + " has no part");
    if (!EndsWith(relsTags.Value(*rel, "Type"), "/worksheet"))
      throw EWorkbookError("the sheet " + quoted + " is no worksheet (a chart or dialog sheet holds no cells)");
    const std::string part = ResolveTarget(Folder(book), relsTags.Value(*rel, "Target"));
    changed[LowerAscii(part)] = WriteRangeIntoSheet(zip.Read(part), part, quoted, W, formulaOverwritten);
  } else {
    // A new sheet at the end, its part named as a spreadsheet names it.
    int number = static_cast<int>(sheets.size()) + 1;
    while (partNames.count(LowerAscii(Folder(book) + "worksheets/sheet" + std::to_string(number) + ".xml"))) ++number;
    const std::string name = "worksheets/sheet" + std::to_string(number) + ".xml", part = Folder(book) + name;
    long long sheetId = 0;
    for (const TXmlTag& s : sheets) sheetId = std::max(sheetId, std::atoll(bookTags.Value(s, "sheetId").c_str()));
    int rid = static_cast<int>(rels.size()) + 1;
    while (relNamed("rId" + std::to_string(rid))) ++rid;
    const std::string id = "rId" + std::to_string(rid);
    // The relationship and the content type as the book's other sheets have them.
    std::string relType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
    for (const TXmlTag& r : rels)
      if (EndsWith(relsTags.Value(r, "Type"), "/worksheet")) relType = relsTags.Value(r, "Type");
    std::string type = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
    for (const TXmlTag& t : types)
      if (EndsWith(typesTags.Value(t, "ContentType"), ".worksheet+xml")) type = typesTags.Value(t, "ContentType");
    std::string idAttr = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id";
    std::string prefix;
    if (!sheets.empty()) {
      prefix = sheets.front().Prefix();
      if (const TXmlAttr* a = idOf(sheets.front())) {
        idAttr = a->Name;
        const std::string declared = "xmlns:" + a->Name.substr(0, a->Name.size() - 3);
        if (const TXmlAttr* d = sheets.front().Find(declared))
          idAttr = declared + "=\"" + bookTags.Raw(*d) + "\" " + idAttr;
      }
    }
    bookEdits.push_back(AddedAtEnd(bookTags, "sheets",
                                   "<" + prefix + "sheet name=\"" + XmlEscaped(SheetName) + "\" sheetId=\"" +
                                       std::to_string(sheetId + 1) + "\" " + idAttr + "=\"" + id + "\"/>"));
    const std::string relPrefix = rels.empty() ? std::string() : rels.front().Prefix();
    relsEdits.push_back(AddedAtEnd(relsTags, "Relationships",
                                   "<" + relPrefix + "Relationship Id=\"" + id + "\" Type=\"" + XmlEscaped(relType) +
                                       "\" Target=\"" + XmlEscaped(name) + "\"/>"));
    const std::string typePrefix = types.empty() ? std::string() : types.front().Prefix();
    typesEdits.push_back(AddedAtEnd(typesTags, "Types",
                                    "<" + typePrefix + "Override PartName=\"/" + XmlEscaped(part) +
                                        "\" ContentType=\"" + XmlEscaped(type) + "\"/>"));
    // The sheet's namespace is the book's.
    size_t pos = 0;
    TXmlTag root;
    std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    if (bookTags.Next(pos, root)) {
      const std::string declared =
          root.Prefix().empty() ? "xmlns" : "xmlns:" + root.QName.substr(0, root.QName.size() - root.Local.size() - 1);
      if (root.Find(declared)) ns = bookTags.Value(root, declared);
    }
    const std::string empty = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<worksheet xmlns=\"" +
                              XmlEscaped(ns) + "\"><dimension ref=\"A1\"/><sheetData/></worksheet>";
    added.push_back({part, WriteRangeIntoSheet(empty, part, quoted, W, formulaOverwritten)});
  }
  // The order the spreadsheet reckons the book's formulas in names the
  // cells that hold one: a formula overwritten, the spreadsheet makes it anew.
  if (formulaOverwritten)
    for (const TXmlTag& r : rels) {
      if (!EndsWith(relsTags.Value(r, "Type"), "/calcChain")) continue;
      const std::string part = ResolveTarget(Folder(book), relsTags.Value(r, "Target"));
      removed.insert(LowerAscii(part));
      relsEdits.push_back({r.Begin, r.End - r.Begin, ""});
      for (const TXmlTag& t : types)
        if (LowerAscii(typesTags.Value(t, "PartName")) == "/" + LowerAscii(part))
          typesEdits.push_back({t.Begin, t.End - t.Begin, ""});
    }
  if (!bookEdits.empty()) changed[LowerAscii(book)] = Edited(bookXml, 0, bookXml.size(), bookEdits);
  if (!relsEdits.empty()) changed[LowerAscii(relsPart)] = Edited(relsXml, 0, relsXml.size(), relsEdits);
  if (!typesEdits.empty() && zip.Has(typesPart))
    changed[LowerAscii(typesPart)] = Edited(typesXml, 0, typesXml.size(), typesEdits);

  TZipWriter out;
  unz_file_info64 like{};
  zip.ForEach([&](const std::string& Name, const unz_file_info64& Info) {
    const std::string lower = LowerAscii(Name);
    if (lower == LowerAscii(book)) like = Info;
    if (removed.count(lower)) return;
    if (auto it = changed.find(lower); it != changed.end()) {
      out.Add(Name, Info, it->second);
      // A name twice in the container: the part read is the first, the only one written.
      removed.insert(lower);
      changed.erase(it);
      return;
    }
    int method = 0, level = 0;
    const std::string stored = zip.ReadStored(Name, method, level);
    out.AddStored(Name, Info, method, level, stored);
  });
  for (const auto& [name, data] : added) out.Add(name, like, data);
  Bytes = out.Finish();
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

std::vector<TWorkbookSheet> ReadOpenedWorkbook(TReadFile& File) {
  switch (WorkbookFormatOfBytes(FirstBytes(File))) {
    case wfXls: return ReadXls(File);
    case wfXlsx: return ReadXlsx(File);
    default:
      throw EWorkbookError(File.Size() == 0 ? "the file is no workbook: it is empty"
                                            : "the file is no workbook: it begins as neither an .xls nor an .xlsx "
                                              "file does");
  }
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
  return ReadOpenedWorkbook(*file);
}

void SaveSheetIntoWorkbook(const std::string& FileName, const std::string& SheetName, int Rows, int Cols,
                           const std::vector<TWorkbookCell>& Cells) {
  if (SheetName.empty()) throw EWorkbookSheetName("a sheet saved into a workbook needs a name");
  if (Rows < 0 || Cols < 0 || Rows > kMaxRows || Cols > kMaxCols)
    throw EWorkbookError("the range of " + std::to_string(Rows) + " rows and " + std::to_string(Cols) +
                         " columns is larger than a sheet");
  TWrittenRange range;
  range.Rows = Rows;
  range.Cols = Cols;
  for (const TWorkbookCell& c : Cells) {
    if (c.Row < 0 || c.Col < 0 || !range.Holds(c.Row, c.Col))
      throw EWorkbookError("a cell lies outside the range written");
    if (!c.Text.empty()) range.Texts[{c.Row, c.Col}] = c.Text;
  }
  // The book is read whole first: one that cannot be read is not written.
  std::optional<TReadFile> file;
  try {
    file.emplace(FileName, MaxWorkbookFileSize, "a workbook");
  } catch (const Exception& e) {
    throw EWorkbookUnreadable(e.Message());
  }
  const TWorkbookFormat format = WorkbookFormatOfBytes(FirstBytes(*file));
  std::vector<TWorkbookSheet> sheets;
  try {
    sheets = ReadOpenedWorkbook(*file);
  } catch (const EWorkbookError& e) {
    throw EWorkbookUnreadable(e.Message());
  }
  if (format != wfXlsx) throw EWorkbookError("it is an .xls workbook, which is read here but not written");
  if (const std::string problem = WorkbookNameProblem(FileName); !problem.empty()) throw EWorkbookError(problem);
  std::vector<std::string> taken;
  bool has = false;
  for (const TWorkbookSheet& s : sheets) {
    taken.push_back(s.Name);
    has = has || s.Name == SheetName;
  }
  if (!has)
    if (const std::string problem = WorkbookSheetNameProblem(SheetName, taken); !problem.empty())
      throw EWorkbookSheetName(problem);
  std::string bytes;
  SaveSheetIntoXlsx(*file, SheetName, range, bytes);
  try {
    WriteFileAtomic(FileName, bytes);
  } catch (const Exception& e) {
    throw EWorkbookError(e.what());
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
