/*
 * Reads .xls and .xlsx files into sheets of text cells and writes such sheets back as .xlsx.
 * ReadWorkbook checks the file, picks the format by its first bytes and calls ReadXls or ReadXlsx.
 * The .xlsx path follows relationships from the package to the book and on to its sheets, and
 * parses the parts with a streaming XML reader. The .xls path walks the compound file and its BIFF
 * records first, and only then lets freexl open the same file by name. A load makes one
 * TBookBudget and charges cells, unpacked bytes and kept text to it, against limits held in two
 * file-level variables.
 */
#include "platform/ui/workbook.h"

#include <freexl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/textfile.h"

namespace {

// Bounds for hostile files: Excel's own sheet size.
constexpr int kMaxRows = 1048576, kMaxCols = 16384;

// Works from the right, so an inserted comma does not shift the places still to come: 1048576
// becomes 1048,576 and then 1,048,576.
std::string Thousands(uint64_t n) {
  std::string s = std::to_string(n);
  for (int at = static_cast<int>(s.size()) - 3; at > 0; at -= 3) s.insert(static_cast<size_t>(at), ",");
  return s;
}

// The budget reads these limits at each charge and keeps no copy. They must not be lowered while a
// load runs, because its subtractions rely on the limit being at least what is already spent.
uint64_t BudgetCells = MaxWorkbookCells, BudgetBytes = MaxWorkbookBytes;

// What one load of a workbook may take, for the whole book: a small file of
// many sheets, or of parts that unpack hugely, is refused when it passes.
class TBookBudget {
public:
  // Cells looked at: each cell of an .xlsx sheet, the used range of an .xls sheet.
  void Cells(uint64_t n) {
    // Comparing with what is left, not with FCells + n, cannot overflow for a large n. With a
    // limit of 100 and 90 spent, 10 more pass and 11 throw.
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
  // Lets the zip code weigh a claimed size before it unpacks anything.
  uint64_t BytesLeft() const { return BudgetBytes - FBytes; }

private:
  uint64_t FCells = 0, FBytes = 0;
};

// Without a precision, to_chars gives the shortest digits that read back as the same double,
// whatever the locale. A failure gives an empty text, which both readers treat as an empty cell.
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
    // Base 26 with A as 1, not 0: "AB" is 1 * 26 + 2 = 28, so Col becomes 27.
    col = col * 26 + (std::toupper(static_cast<unsigned char>(Ref[i])) - 'A' + 1);
    // Three letters reach at most 18278 (ZZZ), so col stays small until it is compared with
    // kMaxCols. The limit of seven digits does the same for row.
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
  // Text left over after the digits fails here, so "B12x" is refused. Row and Col are set only on
  // success.
  if (i != Ref.size() || letters == 0 || digits == 0 || row < 1 || row > kMaxRows || col > kMaxCols) return false;
  Row = static_cast<int>(row - 1);
  Col = static_cast<int>(col - 1);
  return true;
}

void Include(TWorkbookSheet& S, int Row, int Col) {
  // The first cell sets all four bounds. Taking the minimum with the default 0 instead would
  // stretch the range of a sheet that starts at C5 back to A1.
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
  // The reader owns the handle, so it must not be copied, and the budget it refers to must outlive
  // it. When opening fails there is nothing to close, and the destructor does not run.
  TZipReader(const std::string& FileName, TBookBudget& Budget) : FZip(unzOpen64(FileName.c_str())), FBudget(Budget) {
    if (!FZip) throw EWorkbookError("the zip container is damaged");
  }
  ~TZipReader() { unzClose(FZip); }
  // Besides testing, this makes the part the archive's current file, which ClaimedSize and Read
  // then work on. The 2 asks for a comparison that ignores case.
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
    // From here the part is open inside the archive, so each way out has to close it.
    if (unzOpenCurrentFile(FZip) != UNZ_OK) throw EWorkbookError("the part " + Name + " is damaged");
    std::string data;
    char buf[65536];
    int n = 0;
    try {
      while ((n = unzReadCurrentFile(FZip, buf, sizeof buf)) > 0) {
        // Charged before the append, so data cannot outgrow the budget even when the archive
        // understates the size.
        FBudget.Bytes(static_cast<uint64_t>(n));
        data.append(buf, static_cast<size_t>(n));
      }
    } catch (...) {
      unzCloseCurrentFile(FZip);
      throw;
    }
    // minizip reports a checksum mismatch when a fully read part is closed, so this result counts
    // as much as that of the reads.
    const int closed = unzCloseCurrentFile(FZip);
    if (n < 0 || closed != UNZ_OK) throw EWorkbookError("the part " + Name + " is damaged");
    return data;
  }

private:
  unzFile FZip;
  TBookBudget& FBudget;
};

// Has to follow each parse loop: atEnd() is also true after an error, so without this check a
// broken part would pass for a shorter one.
void CheckXml(const QXmlStreamReader& X, const std::string& Part) {
  if (X.hasError()) throw EWorkbookError("the part " + Part + " is no valid XML");
}

std::string Attr(const QXmlStreamReader& X, const char* Name) {
  return X.attributes().value(QLatin1String(Name)).toString().toStdString();
}

// A relationship target relative to the folder of the part that names it.
std::string ResolveTarget(const std::string& Folder, std::string Target) {
  // A leading slash means the root of the archive, whose part names are written without it.
  if (!Target.empty() && Target[0] == '/') return Target.substr(1);
  std::string base = Folder;
  while (Target.rfind("../", 0) == 0) {
    Target.erase(0, 3);
    // Drops the closing slash, so that the search finds the one before it. From "xl/worksheets/",
    // the target "../media/a.xml" gives "xl/" and then "xl/media/a.xml". Surplus "../" steps stay
    // at the root.
    if (!base.empty()) base.pop_back();
    size_t p = base.rfind('/');
    base = p == std::string::npos ? std::string() : base.substr(0, p + 1);
  }
  return base + Target;
}

std::map<std::string, std::pair<std::string, std::string>> ReadRels(TZipReader& Zip, const std::string& Part) {
  std::map<std::string, std::pair<std::string, std::string>> rels;  // id -> (type, target)
  // A part need not have relationships, so a missing file gives an empty map and no error.
  if (!Zip.Has(Part)) return rels;
  const std::string data = Zip.Read(Part);
  // fromRawData does not copy, so data must outlive the reader and stay unchanged. The other
  // parsers here depend on the same rule.
  QXmlStreamReader x(QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size())));
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement() && x.name() == QLatin1String("Relationship"))
      rels[Attr(x, "Id")] = {Attr(x, "Type"), Attr(x, "Target")};
  }
  CheckXml(x, Part);
  return rels;
}

// Keeps the closing slash, so a name can be appended directly; a part at the root gives an empty
// folder.
std::string Folder(const std::string& Part) {
  size_t p = Part.rfind('/');
  return p == std::string::npos ? std::string() : Part.substr(0, p + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
std::string RelsOf(const std::string& Part) {
  return Folder(Part) + "_rels/" + Part.substr(Folder(Part).size()) + ".rels";
}

// Relationship types are matched by their ending, because the address before it differs between
// the strict and transitional forms of Office Open XML.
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
        // Phonetic hints hold their own t elements, which must not run into the visible text.
        ++phonetic;
      } else if (x.name() == QLatin1String("t") && inItem && phonetic == 0) {
        // Formatted text is split into runs with one t each, so the pieces are appended.
        // readElementText also consumes the end tag, so this loop does not see it.
        current += x.readElementText().toStdString();
      }
    } else if (x.isEndElement()) {
      if (x.name() == QLatin1String("si")) {
        // An empty item is added too, because cells refer to the strings by position.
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

// Works as a small state machine: the start of a c element fixes the position and clears the last
// cell's state, v and t fill in the content, and the end of c turns it into text by its type and
// stores it.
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
      if (n == QLatin1String("dimension")) {
        // The declared range widens the used range even where no cell is kept, so a blank sheet
        // that declares A1 is not Empty() although Cells is. A reference that does not parse is
        // ignored.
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
        // The number counts only when the whole attribute parses and lies in the sheet: r="5"
        // gives row 4. Otherwise the running count stands.
        nextRow = ec == std::errc() && p == r.data() + r.size() && v >= 1 && v <= kMaxRows ? v - 1 : nextRow;
        nextCol = 0;
      } else if (n == QLatin1String("c")) {
        // Charged for blank and error cells too, since they cost parsing time even though they are
        // not kept.
        Budget.Cells(1);
        ref = Attr(x, "r");
        type = Attr(x, "t");
        // Rows without numbers count on from the last; not past the last row.
        if (nextRow >= kMaxRows && ref.empty())
          throw EWorkbookError("the part " + Part + " has rows beyond row " + Thousands(kMaxRows));
        // The running position is the default, and a reference overrides both parts of it. A cell
        // without one that follows C3 thus lands in column D.
        cellRow = nextRow;
        cellCol = nextCol;
        if (!ref.empty() && !ParseCellRef(ref, cellRow, cellCol))
          throw EWorkbookError("the part " + Part + " names a cell " + ref + " outside any sheet");
        // Only counting on can get here, after a cell in the last column, because ParseCellRef has
        // already bounded a written reference.
        if (cellCol >= kMaxCols) throw EWorkbookError("the part " + Part + " has a row beyond the last column");
        nextCol = cellCol + 1;
        inCell = true;
        // Without this reset, a cell that has no value would take over the one before it.
        hasValue = hasInline = false;
        value.clear();
        inlineText.clear();
      } else if (inCell && n == QLatin1String("v")) {
        value = x.readElementText().toStdString();
        hasValue = true;
      } else if (inCell && n == QLatin1String("t")) {
        // Inline text may come in several runs as well, so it is appended, while v is a single
        // value.
        inlineText += x.readElementText().toStdString();
        hasInline = true;
      }
    } else if (x.isEndElement()) {
      if (x.name() == QLatin1String("row")) {
        // Stops at kMaxRows, the value that the check at the start of a cell looks for.
        if (nextRow < kMaxRows) ++nextRow;
      } else if (x.name() == QLatin1String("c") && inCell) {
        inCell = false;
        std::string text;
        bool present = true;
        // Error cells are dropped, but they have already been charged and have moved the column
        // count on.
        if (type == "e") {
          present = false;
        } else if (type == "s") {
          // The value is a 0-based index into the shared strings. A missing or out-of-range index
          // refuses the whole workbook, so that no text is lost silently.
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
          // Numbers are printed anew in their shortest form: 0.10000000000000001 becomes 0.1. A
          // text that is a number only in part, such as 2024-01-31, is kept as it stands. Cell
          // formats are not read, so a date stored as a number comes out as that number.
          double d = 0;
          auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), d);
          text = ec == std::errc() && p == value.data() + value.size() ? NumberText(d) : value;
        }
        if (present && !text.empty()) {
          // Kept text is charged on top of the unpacked part, because many cells can repeat one
          // long shared string and each gets its own copy.
          Budget.Bytes(text.size());
          Include(Sheet, cellRow, cellCol);
          Sheet.Cells.push_back({cellRow, cellCol, text});
        }
      }
    }
  }
  CheckXml(x, Part);
}

std::vector<TWorkbookSheet> ReadXlsx(const std::string& FileName) {
  // Declared before the zip reader, which holds a reference to it.
  TBookBudget budget;
  TZipReader zip(FileName, budget);
  // The usual place, used when the package relationships are missing or name no main document.
  std::string book = "xl/workbook.xml";
  for (auto& [id, rel] : ReadRels(zip, "_rels/.rels"))
    if (EndsWith(rel.first, "/officeDocument")) book = ResolveTarget("", rel.second);
  const auto rels = ReadRels(zip, RelsOf(book));
  // Filled before any sheet is parsed, since cells of type s are resolved on the spot. It stays
  // empty for a book without shared strings.
  std::vector<std::string> shared;
  for (auto& [id, rel] : rels)
    if (EndsWith(rel.first, "/sharedStrings")) shared = ReadSharedStrings(zip, ResolveTarget(Folder(book), rel.second));

  std::vector<TWorkbookSheet> sheets;
  // Runs parallel to sheets: parts[i] holds the content of sheets[i].
  std::vector<std::string> parts;
  {
    const std::string data = zip.Read(book);
    QXmlStreamReader x(QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size())));
    while (!x.atEnd()) {
      x.readNext();
      if (!x.isStartElement() || x.name() != QLatin1String("sheet")) continue;
      const std::string id = x.attributes().value(QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                                                  QLatin1String("id")).toString().toStdString();
      // The lookup by namespace works with any prefix. The fallback takes the attribute as
      // literally written, for a book that binds r to another namespace.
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
  // Each part is looked up once but counted for each sheet that names it, because the final loop
  // unpacks it again each time.
  std::map<std::string, uint64_t> sizes;
  for (const std::string& part : parts) {
    auto [it, added] = sizes.try_emplace(part, 0);
    if (added) it->second = zip.ClaimedSize(part);
    // Capped just past what is left, which is enough to trip the next test and keeps a huge claim
    // from wrapping the sum. With 100 bytes left, two sheets naming one part of 60 make 120 and
    // are refused.
    claimed += std::min(it->second, budget.BytesLeft() + 1);
    // Throws, since claimed is more than what is left. A sum that fits is not charged here: Read
    // charges the real bytes later.
    if (claimed > budget.BytesLeft()) budget.Bytes(claimed);
  }
  // The unpacked XML is a temporary, so only one sheet's part is in memory at a time.
  for (size_t i = 0; i < sheets.size(); ++i) ReadSheetXml(zip.Read(parts[i]), parts[i], shared, sheets[i], budget);
  return sheets;
}

// ---- .xls
//
// The library that reads .xls trusts what it finds: a damaged record can make
// it read past its own buffers, and a small file can claim sheets of 16
// million cells each. So the file is walked first, by the documented layouts
// of the compound file and of BIFF, and handed over only when every sector
// chain, every record length and the cells the sheets claim are sound.

uint16_t U16(const std::string& B, size_t At) {
  // Little-endian: the bytes 34 12 give 0x1234. The casts keep bytes from 0x80 up from being
  // sign-extended. The index is not checked, so callers must ensure that At + 1 lies within B.
  return static_cast<uint16_t>(static_cast<unsigned char>(B[At]) | static_cast<unsigned char>(B[At + 1]) << 8);
}
uint32_t U32(const std::string& B, size_t At) { return U16(B, At) | static_cast<uint32_t>(U16(B, At + 2)) << 16; }

[[noreturn]] void Damaged(const std::string& What) { throw EWorkbookError("the workbook is damaged (" + What + ")"); }

// The streams of a compound file, read through its allocation tables.
class TCompoundFile {
public:
  // Keeps a reference to Bytes, which must outlive this object.
  explicit TCompoundFile(const std::string& Bytes) : B(Bytes) {
    // The minimum of 512 bytes covers the fixed header offsets read below: the 109 table entries
    // at 0x4C end exactly at byte 512.
    if (B.size() < 512 || WorkbookFormatOfBytes(B) != wfXls) Damaged("no compound file");
    const uint16_t shift = U16(B, 0x1E);
    // Byte order mark, sectors of 512 or 4096 bytes, and small sectors of 2^6 = 64 bytes, the size
    // that Stream relies on.
    if (U16(B, 0x1C) != 0xFFFE || (shift != 9 && shift != 12) || U16(B, 0x20) != 6) Damaged("header");
    FSector = size_t{1} << shift;
    // The header takes up the first sector, and only whole sectors after it count. The min keeps a
    // file shorter than one sector from wrapping the subtraction.
    FSectors = (B.size() - std::min(B.size(), FSector)) / FSector;
    // The allocation table's sectors: 109 in the header, then the DIFAT chain.
    const uint32_t fatSectors = U32(B, 0x2C);
    if (fatSectors > FSectors) Damaged("allocation table");
    std::vector<uint32_t> fat;
    for (uint32_t i = 0; i < 109 && fat.size() < fatSectors; ++i) fat.push_back(U32(B, 0x4C + 4 * i));
    uint32_t difat = U32(B, 0x44);
    for (uint32_t hops = 0; fat.size() < fatSectors; ++hops) {
      // The hop count ends a chain that loops back on itself.
      if (difat >= FSectors || hops > FSectors) Damaged("allocation table");
      const size_t at = Offset(difat);
      // The last word of the sector is the link to the next one, so a 512-byte sector lists 127
      // table sectors, not 128.
      for (size_t i = 0; i + 1 < FSector / 4 && fat.size() < fatSectors; ++i) fat.push_back(U32(B, at + 4 * i));
      difat = U32(B, at + FSector - 4);
    }
    for (uint32_t s : fat) {
      if (s >= FSectors) Damaged("allocation table");
      const size_t at = Offset(s);
      // The table sectors are joined in order, so that FFat[s] is the sector that follows sector
      // s.
      for (size_t i = 0; i < FSector / 4; ++i) FFat.push_back(U32(B, at + 4 * i));
    }
    // The directory; the root entry holds the small-stream container.
    const std::string dir = Chain(FFat, U32(B, 0x30), SIZE_MAX, FSector, false);
    for (size_t at = 0; at + 128 <= dir.size(); at += 128) {
      const uint16_t nameBytes = U16(dir, at + 64);
      std::string name;
      // The stored length includes the closing zero, which is skipped. Characters outside ASCII
      // become '?', which is enough because the names looked up are plain ASCII.
      for (size_t i = 0; i + 2 <= std::min<size_t>(nameBytes, 64); i += 2)
        if (const uint16_t c = U16(dir, at + i); c) name += c < 128 ? static_cast<char>(c) : '?';
      FEntries.push_back({name, static_cast<unsigned char>(dir[at + 66]), U32(dir, at + 116),
                          U32(dir, at + 120) | (static_cast<uint64_t>(U32(dir, at + 124)) << 32)});
    }
    // Stream takes entry 0 as the root without looking again, so this must hold once the object is
    // built.
    if (FEntries.empty() || FEntries[0].Type != 5) Damaged("directory");
  }

  // The stream of that name (a stream entry), empty when there is none.
  std::string Stream(const std::string& Name) {
    for (const TEntry& e : FEntries) {
      if (e.Type != 2 || e.Name != Name) continue;
      // No stream can be larger than its file; the check also bounds what Chain collects.
      if (e.Size > B.size()) Damaged("stream size");
      // The header holds the size from which streams lie in ordinary sectors; smaller ones are
      // packed into the root's container.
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

  // The + 1 skips the header: with 512-byte sectors, sector 0 starts at byte 512.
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
      // With a known size the walk ends once enough is collected, even if the chain goes on.
      if (Size != SIZE_MAX && out.size() >= Size) break;
      // A chain without a loop cannot have more hops than there are sectors. Both bounds on s
      // matter: one guards the bytes, the other the table lookup.
      if ((AllowEmpty && hops == 0 && s == 0xFFFFFFFFu) || s >= count || s >= Table.size() || hops > count)
        Damaged("sector chain");
      const size_t at = Container ? static_cast<size_t>(s) * Sector : Offset(s);
      if (at + Sector > from.size()) Damaged("sector chain");
      out.append(from, at, Sector);
      s = Table[s];
    }
    if (Size != SIZE_MAX) {
      if (out.size() < Size) Damaged("stream shorter than its entry says");
      // Cuts the unused tail of the last sector: 5000 bytes take ten sectors of 512, and 120 bytes
      // are dropped.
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

// Every record of the workbook stream whole and no longer than BIFF allows;
// the cells the sheets' dimensions claim go to the budget.
//
// The library reads a sheet from its BOF record up to the first EOF record,
// and a second DIMENSIONS record within that span makes it free its cell
// table and use it again. Such a span comes from a damaged file, a sheet
// whose EOF is missing, or an embedded chart (whose own substream holds a
// DIMENSIONS record) after the sheet's cells; each is refused here.
void CheckBiff(const std::string& W, TBookBudget& Budget) {
  if (W.size() < 4) Damaged("empty workbook stream");
  // Stream offsets of the sheets' BOF records, in workbook order, collected by the first walk for
  // the second.
  std::vector<uint32_t> sheets;
  bool biff8 = false;
  for (size_t at = 0; at + 4 <= W.size();) {
    const uint16_t type = U16(W, at), length = U16(W, at + 2);
    if (length > kMaxBiffRecord) Damaged("a record longer than BIFF allows");
    if (at + 4 + length > W.size()) Damaged("a record cut short");
    const size_t data = at + 4;
    // The version comes from the BOF at the start of the stream; the record layouts below depend
    // on it.
    if (type == 0x0809 && length >= 2 && at == 0) biff8 = U16(W, data) == 0x0600;
    if (type == 0x0085 && length >= 4) sheets.push_back(U32(W, data));
    if (type == 0x0204) {
      // A text cell (LABEL): the library copies the characters its count
      // claims, from wherever the record ends.
      const size_t head = biff8 ? 9 : 8;
      if (length < head) Damaged("a text cell cut short");
      const size_t width = biff8 && (static_cast<unsigned char>(W[data + 8]) & 0x01) ? 2 : 1;
      // In BIFF8, 10 characters of two bytes need 9 + 20 = 29 bytes, so a record of 28 is refused.
      if (head + U16(W, data + 6) * width > length) Damaged("a text cell longer than its record");
    }
    if (type == 0x0200) {
      uint64_t rows = 0, cols = 0;
      if (biff8 && length >= 14) {
        // The upper bound is one past the last row, so the difference is the count: rows 0 to 100
        // and columns 0 to 5 claim 500 cells. Reversed bounds claim none.
        rows = U32(W, data + 4) > U32(W, data) ? U32(W, data + 4) - U32(W, data) : 0;
        cols = U16(W, data + 10) > U16(W, data + 8) ? U16(W, data + 10) - U16(W, data + 8) : 0;
      } else if (!biff8 && length >= 10) {
        rows = U16(W, data + 2) > U16(W, data) ? U16(W, data + 2) - U16(W, data) : 0;
        cols = U16(W, data + 6) > U16(W, data + 4) ? U16(W, data + 6) - U16(W, data + 4) : 0;
      }
      // The whole range is charged, because ReadXls asks freexl for each position in it, filled or
      // not. 32-bit rows times 16-bit columns fit in 64 bits.
      Budget.Cells(rows * cols);
    }
    at = data + length;
  }
  // Each sheet's span, from its BOF to the next EOF. A sheet starts at a
  // record of this walk, so the library sees the same records from there.
  struct TStart {
    uint32_t At;
    // Counted from 1 in workbook order and kept for the messages, since sorting loses that order.
    size_t Sheet;
    uint64_t Dimensions = 0, Charts = 0;  // counts when the span starts
  };
  std::vector<TStart> starts;
  for (size_t k = 0; k < sheets.size(); ++k) starts.push_back({sheets[k], k + 1});
  // The second walk only moves forward, while the workbook may list its sheets in another order
  // than they are stored.
  std::sort(starts.begin(), starts.end(), [](const TStart& A, const TStart& B) { return A.At < B.At; });
  // The entries from open up to next are the sheets whose span has begun but not yet ended.
  size_t next = 0, open = 0;
  uint64_t dimensions = 0, charts = 0;
  // Ends the open spans. The records within a span are the running count less the count noted at
  // its start, and a single DIMENSIONS record is fine.
  auto close = [&] {
    for (; open < next; ++open) {
      const TStart& s = starts[open];
      if (dimensions - s.Dimensions < 2) continue;
      if (charts > s.Charts)
        throw EWorkbookError("sheet " + std::to_string(s.Sheet) +
                             " holds an embedded chart, which cannot be read from an .xls file (saved as .xlsx "
                             "the workbook can be read)");
      Damaged("sheet " + std::to_string(s.Sheet) + " has two DIMENSIONS records");
    }
  };
  // The first walk has proved the record lengths, so this one steps on without checking them. It
  // stops early once each span is closed.
  for (size_t at = 0; at + 4 <= W.size() && (next < starts.size() || open < next); at += 4 + U16(W, at + 2)) {
    const uint16_t type = U16(W, at);
    // An offset already passed was not the start of a record.
    if (next < starts.size() && starts[next].At < at) Damaged("a sheet that is not where the workbook says");
    bool sheetStart = false;
    // A loop, since several sheets may name the same offset. The counts are noted before this
    // record adds to them.
    for (; next < starts.size() && starts[next].At == at; ++next) {
      if (type != 0x0809) Damaged("a sheet that is not where the workbook says");
      starts[next].Dimensions = dimensions;
      starts[next].Charts = charts;
      sheetStart = true;
    }
    // A BOF that starts no listed sheet and has substream type 0x0020 is a chart. It is counted
    // only to choose the clearer message in close.
    if (type == 0x0809 && !sheetStart && U16(W, at + 2) >= 4 && U16(W, at + 6) == 0x0020) ++charts;
    if (type == 0x0200) ++dimensions;
    if (type == 0x000A) close();
  }
  if (next < starts.size()) Damaged("a sheet that is not where the workbook says");
  // Sheets with no EOF are judged by all that followed them to the end of the stream.
  close();
}

std::vector<TWorkbookSheet> ReadXls(const std::string& FileName) {
  TBookBudget budget;
  {
    std::string bytes;
    try {
      bytes = ReadRegularFile(FileName, MaxWorkbookFileSize, "a workbook");
    } catch (const Exception& e) {
      throw EWorkbookError(e.Message());
    }
    // The inner block frees the bytes and the stream before freexl loads the file again.
    TCompoundFile file(bytes);
    std::string stream = file.Stream("Workbook");
    // BIFF8 names its stream Workbook, earlier versions Book. With neither, CheckBiff refuses the
    // empty stream.
    if (stream.empty()) stream = file.Stream("Book");
    CheckBiff(stream, budget);
  }
  const void* h = nullptr;
  if (freexl_open(FileName.c_str(), &h) != FREEXL_OK) {
    if (h) freexl_close(h);
    throw EWorkbookError("the workbook is damaged");
  }
  // Closes the handle on each way out from here, throws included.
  std::unique_ptr<const void, int (*)(const void*)> guard(h, freexl_close);
  unsigned int count = 0;
  if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
    throw EWorkbookError("the workbook is damaged");
  std::vector<TWorkbookSheet> sheets;
  // The cap keeps the casts of i to unsigned short exact.
  for (unsigned int i = 0; i < count && i < 65535; ++i) {
    TWorkbookSheet s;
    const char* name = nullptr;
    if (freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &name) == FREEXL_OK && name) s.Name = name;
    unsigned int rows = 0;
    unsigned short cols = 0;
    // The sheet must be selected first: the dimensions and cell calls act on the active sheet.
    if (freexl_select_active_worksheet(h, static_cast<unsigned short>(i)) != FREEXL_OK ||
        freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
      throw EWorkbookError("the sheet " + s.Name + " is damaged");
    rows = std::min<unsigned int>(rows, kMaxRows);
    for (unsigned int r = 0; r < rows; ++r)
      for (unsigned short c = 0; c < cols && c < kMaxCols; ++c) {
        FreeXL_CellValue v{};
        if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) continue;
        std::string text;
        switch (v.type) {
          case FREEXL_CELL_INT: text = std::to_string(v.value.int_value); break;
          case FREEXL_CELL_DOUBLE: text = NumberText(v.value.double_value); break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          case FREEXL_CELL_TIME:
            // freexl hands out dates and times as finished text, so they need no number formatting
            // here.
            if (v.value.text_value) text = v.value.text_value;
            break;
          default: break;
        }
        // Types without a case above, such as error cells, end here with no text and are left out.
        if (text.empty()) continue;
        budget.Bytes(text.size());
        Include(s, static_cast<int>(r), c);
        s.Cells.push_back({static_cast<int>(r), c, text});
      }
    sheets.push_back(std::move(s));
  }
  return sheets;
}

}  // namespace

// ---------------------------------------------------------------------------

TWorkbookFormat WorkbookFormatOfBytes(const std::string& FirstBytes) {
  // The explicit length counts bytes, not characters up to a zero. A file shorter than the
  // signature compares unequal and is no match.
  static const std::string cfb("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  if (FirstBytes.compare(0, cfb.size(), cfb) == 0) return wfXls;
  if (FirstBytes.compare(0, 4, std::string("PK\x03\x04", 4)) == 0) return wfXlsx;
  return wfNone;
}

TWorkbookFormat WorkbookFormatOf(const std::string& FileName) {
  // A pipe or a device is no workbook (and a pipe would hold the open).
  struct stat st;
  if (::stat(FileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return wfNone;
  std::ifstream f(FileName, std::ios::binary);
  if (!f) return wfNone;
  char buf[8] = {};
  f.read(buf, sizeof buf);
  // gcount keeps a file of fewer than 8 bytes at its real length, without the zero padding of buf.
  return WorkbookFormatOfBytes(std::string(buf, static_cast<size_t>(f.gcount())));
}

std::vector<TWorkbookSheet> ReadWorkbook(const std::string& FileName) {
  try {
    // Checked before the format is asked for, because WorkbookFormatOf turns each such problem
    // into wfNone and its reason would be lost.
    CheckRegularFile(FileName);
    CheckFileSize(FileName, MaxWorkbookFileSize, "a workbook");
  } catch (const Exception& e) {
    throw EWorkbookError(e.Message());
  }
  switch (WorkbookFormatOf(FileName)) {
    case wfXls: return ReadXls(FileName);
    case wfXlsx: return ReadXlsx(FileName);
    default: throw EWorkbookError("the file is no workbook");
  }
}

// Applies to the whole process until the next call; a zero brings back the default of that limit.
void SetWorkbookBudget(uint64_t Cells, uint64_t Bytes) {
  BudgetCells = Cells ? Cells : MaxWorkbookCells;
  BudgetBytes = Bytes ? Bytes : MaxWorkbookBytes;
}

std::string WorkbookColumnName(int ACol) {
  std::string s;
  // There is no digit for zero, hence the n - 1 in each step. Column 27 starts with n = 28, which
  // gives B, then n = 1, which gives A: "AB". A negative column gives an empty text.
  for (int n = ACol + 1; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

void WriteWorkbook(const std::string& FileName, const std::vector<TWorkbookSheet>& Sheets) {
  // The writer wants a file name: it writes a private temporary file, whose
  // bytes then go to the user's file through the atomic save.
  std::string tmp = (std::filesystem::temp_directory_path() / "zvbookXXXXXX").string();
  // mkstemp puts the real name into tmp and creates the file, so the name is taken. The descriptor
  // is closed because the library opens the file by name.
  const int fd = mkstemp(tmp.data());
  if (fd < 0) throw EWorkbookError("no temporary file");
  close(fd);
  struct TRemove {
    std::string Name;
    ~TRemove() { std::remove(Name.c_str()); }
  } remover{tmp};
  lxw_workbook* wb = workbook_new(tmp.c_str());
  if (!wb) throw EWorkbookError("the workbook cannot be made");
  bool ok = true;
  for (const TWorkbookSheet& s : Sheets) {
    // Without a name the library assigns its own default. It returns null for a name it does not
    // accept.
    lxw_worksheet* ws = workbook_add_worksheet(wb, s.Name.empty() ? nullptr : s.Name.c_str());
    if (!ws) {
      ok = false;
      break;
    }
    for (const TWorkbookCell& c : s.Cells) {
      // Checked before the casts, which would turn a negative index into a large unsigned one.
      if (c.Row < 0 || c.Col < 0 || c.Row >= kMaxRows || c.Col >= kMaxCols ||
          worksheet_write_string(ws, static_cast<lxw_row_t>(c.Row), static_cast<lxw_col_t>(c.Col), c.Text.c_str(),
                                 nullptr) != LXW_NO_ERROR) {
        ok = false;
        break;
      }
    }
    if (!ok) break;
  }
  // A workbook needs at least one sheet, so an empty list still gives a file that opens.
  if (Sheets.empty() && !workbook_add_worksheet(wb, nullptr)) ok = false;
  // Closing writes the file and also frees wb, so it must happen after a failure too. That is why
  // the loops above set ok and break instead of throwing.
  const lxw_error closed = workbook_close(wb);
  if (!ok || closed != LXW_NO_ERROR) throw EWorkbookError("the workbook cannot be written");
  std::ifstream f(tmp, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (!f.good() && !f.eof()) throw EWorkbookError("the workbook cannot be written");
  try {
    // The user's file is first touched here, once the complete content is in memory.
    WriteFileAtomic(FileName, bytes);
  } catch (const Exception& e) {
    throw EWorkbookError(e.what());
  }
}
