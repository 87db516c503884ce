// Saving a sheet into an .xlsx book.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <optional>
#include <set>
#include <unistd.h>

#include "platform/rtl/strutils.h"
#include "platform/ui/exchange/workbook_parts.h"

namespace workbook_parts {

// A save into a book changes it as a spreadsheet does when a range's values
// are set: the sheet's part takes the range's cells, each keeping its style,
// their texts go to the book's shared strings, a table whose header row the
// range writes takes the new names of its columns; a new sheet brings its
// part and its entries in the book, the book's relationships and the content
// types. Every other part goes into the new file as it was stored (its
// compressed bytes copied), so nothing the save does not write is read and
// written anew.

namespace {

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

// The book's shared strings, which every text a save writes joins: a text
// the table holds already (as plain text) is taken from there, a new one is
// added at its end. Readers of the format at their defaults read texts there
// as spreadsheets do (an escape and all), where some read an inline text as
// it is stored.
class TSharedStrings {
public:
  // Xml empty: the book has none yet.
  TSharedStrings(const std::string& Part, std::string Xml) : FPart(Part), FXml(std::move(Xml)) {
    if (FXml.empty()) return;
    FUtf16 = FXml.compare(0, 2, "\xFF\xFE") == 0 || FXml.compare(0, 2, "\xFE\xFF") == 0;
    if (FUtf16) return;
    const TXmlTags tags(FXml, FPart);
    size_t pos = 0;
    TXmlTag t;
    int depth = 0, kids = 0;
    bool plain = false;
    size_t textBegin = 0, textEnd = 0;
    while (tags.Next(pos, t)) {
      if (!FRoot) {
        if (t.Local != "sst" || t.Kind == TXmlTag::xtClose) tags.Bad();
        FRoot = t;
        if (t.Kind == TXmlTag::xtEmpty) break;
        depth = 1;
        continue;
      }
      if (t.Kind == TXmlTag::xtClose) {
        --depth;
        if (depth == 0) {
          FRootClose = t.Begin;
          break;
        }
        if (depth == 2 && t.Local == "t") textEnd = t.Begin;
        if (depth == 1 && t.Local == "si") Item(plain && kids == 1, textBegin, textEnd);
        continue;
      }
      if (depth == 1 && t.Local == "si") {
        kids = 0;
        plain = false;
        if (t.Kind == TXmlTag::xtEmpty) Item(true, t.End, t.End);
      } else if (depth == 2) {
        plain = ++kids == 1 && t.Local == "t";
        textBegin = textEnd = t.End;
      }
      if (t.Kind == TXmlTag::xtOpen) ++depth;
    }
    if (!FRoot) tags.Bad();
  }

  // The index of the text in the table.
  int Add(const std::string& Text) {
    if (FUtf16)
      throw EWorkbookError("the shared strings " + FPart + " are stored as UTF-16, which is read here but not written");
    ++FRefs;
    const auto [it, added] = FIndex.emplace(Text, FCount + static_cast<int>(FNew.size()));
    if (added) FNew.push_back(Text);
    return it->second;
  }
  bool Used() const { return FRefs > 0; }
  bool Stored() const { return !FXml.empty(); }

  // The part with the texts added (Ns: the namespace of a new one).
  std::string Written(const std::string& Ns) const {
    const std::string p = FRoot ? FRoot->Prefix() : std::string();
    std::string items;
    for (const std::string& text : FNew)
      items += "<" + p + "si><" + p + "t xml:space=\"preserve\">" + CellTextXml(text) + "</" + p + "t></" + p + "si>";
    const int unique = FCount + static_cast<int>(FNew.size());
    if (FXml.empty())
      return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<sst xmlns=\"" + XmlEscaped(Ns) +
             "\" count=\"" + std::to_string(FRefs) + "\" uniqueCount=\"" + std::to_string(unique) + "\">" + items +
             "</sst>";
    const TXmlTags tags(FXml, FPart);
    std::vector<TPartEdit> edits;
    // How often the book names a text, and how many it holds.
    if (const TXmlAttr* count = FRoot->Find("count")) {
      uint64_t old = 0;
      const std::string v = tags.Raw(*count);
      std::from_chars(v.data(), v.data() + v.size(), old);
      edits.push_back({count->ValueBegin, count->ValueEnd - count->ValueBegin, std::to_string(old + FRefs)});
    }
    if (const TXmlAttr* u = FRoot->Find("uniqueCount"))
      edits.push_back({u->ValueBegin, u->ValueEnd - u->ValueBegin, std::to_string(unique)});
    if (!items.empty()) {
      if (FRoot->Kind == TXmlTag::xtEmpty)
        edits.push_back({FRoot->End - 2, 2, ">" + items + "</" + FRoot->QName + ">"});
      else edits.push_back({FRootClose, 0, items});
    }
    return Edited(FXml, 0, FXml.size(), edits);
  }

private:
  void Item(bool Plain, size_t Begin, size_t End) {
    if (Plain) FIndex.emplace(CellTextOfXml(TXmlTags::Unescape(FXml.substr(Begin, End - Begin))), FCount);
    ++FCount;
  }

  std::string FPart, FXml;
  bool FUtf16 = false;
  std::optional<TXmlTag> FRoot;
  size_t FRootClose = 0;
  int FCount = 0;  // the items stored
  uint64_t FRefs = 0;
  std::map<std::string, int> FIndex;
  std::vector<std::string> FNew;
};

}  // namespace

namespace {

// The sheet's part with the range written. Cells of the range keep their
// styles (a new one takes its row's or column's, as a spreadsheet gives
// it); the rest of the part is copied as it stands, but for the rows the
// range reaches, the used range the sheet names, and a shared formula whose
// first cell the range overwrites: the group's first cell outside the range
// takes the formula.
std::string WriteRangeIntoSheet(const std::string& X, const std::string& Part, const std::string& Quoted,
                                const TWrittenRange& W, const std::set<std::pair<int, int>>& AsText,
                                TSharedStrings& Strings, bool& FormulaOverwritten) {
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
    if (!AsText.count({Row, Col}) && WorkbookNumberText(it->second, number))
      return out + "><" + p + "v>" + NumberText(number) + "</" + p + "v></" + p + "c>";
    // More than a cell holds would be cut by the spreadsheet that reads it.
    if (const size_t length = CellTextLength(it->second); length > kMaxCellText)
      throw EWorkbookError("the cell " + CellRefText(Row, Col) + " of the sheet " + Quoted + " holds " +
                           Thousands(length) + " characters, more than the " + Thousands(kMaxCellText) +
                           " a cell of a workbook holds");
    return out + " t=\"s\"><" + p + "v>" + std::to_string(Strings.Add(it->second)) + "</" + p + "v></" + p + "c>";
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

// A table whose header row the range writes: each column there takes the
// text written over its header as its name, as a spreadsheet renames it (a
// table whose names and headers differ is a damaged one to it), and those
// cells hold the text even when it is a number. A header left empty, or a
// name twice in a table, is refused: a spreadsheet would make up a name.
void RenameTableColumns(TZipReader& Zip, const std::string& SheetPart, const std::string& Quoted,
                        const TWrittenRange& W, std::set<std::pair<int, int>>& AsText,
                        std::map<std::string, std::string>& Changed) {
  const std::string relsPart = RelsOf(SheetPart);
  if (!Zip.Has(relsPart)) return;
  const std::string relsXml = Zip.Read(relsPart);
  const TXmlTags relsTags(relsXml, relsPart);
  for (const TXmlTag& r : TagsNamed(relsTags, "Relationship")) {
    if (!EndsWith(relsTags.Value(r, "Type"), "/table") || relsTags.Value(r, "TargetMode") == "External") continue;
    const std::string part = ResolveTarget(Folder(SheetPart), relsTags.Value(r, "Target"));
    const std::string xml = Zip.Read(part);
    const TXmlTags tags(xml, part);
    size_t pos = 0;
    TXmlTag root;
    if (!tags.Next(pos, root) || root.Local != "table") tags.Bad();
    TCellBox box;
    if (!ParseBox(tags.Value(root, "ref"), box) || tags.Value(root, "headerRowCount") == "0") continue;
    const int row = box.FirstRow;
    if (!W.Holds(row, box.FirstCol)) continue;
    std::string table = tags.Value(root, "displayName");
    if (table.empty()) table = tags.Value(root, "name");
    const std::string named = "the table " + MessageQuote(table) + " in " + box.Text() + " of the sheet " + Quoted;
    std::vector<std::string> names;
    std::vector<bool> written;
    std::vector<TPartEdit> edits;
    for (const TXmlTag& column : TagsNamed(tags, "tableColumn")) {
      const int col = box.FirstCol + static_cast<int>(names.size());
      std::string name = CellTextOfXml(tags.Value(column, "name"));
      written.push_back(W.Holds(row, col));
      if (written.back()) {
        AsText.insert({row, col});
        const auto it = W.Texts.find({row, col});
        if (it == W.Texts.end())
          throw EWorkbookError("the range " + TCellBox{0, 0, W.Rows - 1, W.Cols - 1}.Text() + " leaves the header " +
                               CellRefText(row, col) + " of " + named + " empty: a column of a table needs a name");
        if (it->second != name) {
          name = it->second;
          std::string value = CellTextXml(name, true);
          if (const TXmlAttr* a = column.Find("name")) {
            if (xml[a->ValueBegin - 1] == '\'')
              for (size_t at = 0; (at = value.find('\'', at)) != std::string::npos; at += 6)
                value.replace(at, 1, "&apos;");
            edits.push_back({a->ValueBegin, a->ValueEnd - a->ValueBegin, value});
          } else {
            edits.push_back({column.NameEnd, 0, " name=\"" + value + "\""});
          }
        }
      }
      names.push_back(name);
    }
    // Names are the same whatever their case.
    for (size_t i = 0; i < names.size(); ++i)
      for (size_t j = i + 1; j < names.size(); ++j)
        if ((written[i] || written[j]) && LowerAscii(names[i]) == LowerAscii(names[j]))
          throw EWorkbookError(
              "the range " + TCellBox{0, 0, W.Rows - 1, W.Cols - 1}.Text() + " gives two columns of " + named +
              " one name: " + MessageQuote(names[i]) + " in " + CellRefText(row, box.FirstCol + static_cast<int>(i)) +
              " and " + MessageQuote(names[j]) + " in " + CellRefText(row, box.FirstCol + static_cast<int>(j)) +
              " (names are the same whatever their case): the columns of a table need names of their own");
    if (!edits.empty()) Changed[LowerAscii(part)] = Edited(xml, 0, xml.size(), edits);
  }
}

}  // namespace

void SaveSheetsIntoXlsx(const TReadFile& File, const std::vector<TSheetWrite>& Writes, std::string& Bytes) {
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
  // New parts are named in the book's namespace, related and typed as its sheets are.
  std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  {
    size_t pos = 0;
    TXmlTag root;
    if (bookTags.Next(pos, root)) {
      const std::string declared =
          root.Prefix().empty() ? "xmlns" : "xmlns:" + root.QName.substr(0, root.QName.size() - root.Local.size() - 1);
      if (root.Find(declared)) ns = bookTags.Value(root, declared);
    }
  }
  std::string relType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
  for (const TXmlTag& r : rels)
    if (EndsWith(relsTags.Value(r, "Type"), "/worksheet")) relType = relsTags.Value(r, "Type");
  const std::string relBase = relType.substr(0, relType.rfind('/') + 1);
  std::string type = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
  for (const TXmlTag& t : types)
    if (EndsWith(typesTags.Value(t, "ContentType"), ".worksheet+xml")) type = typesTags.Value(t, "ContentType");
  const std::string relPrefix = rels.empty() ? std::string() : rels.front().Prefix();
  const std::string typePrefix = types.empty() ? std::string() : types.front().Prefix();
  int nextRid = static_cast<int>(rels.size()) + 1;
  auto freshRid = [&]() {
    while (relNamed("rId" + std::to_string(nextRid))) ++nextRid;
    return "rId" + std::to_string(nextRid++);
  };
  // A new part under the first name of the pattern no part has.
  auto freshPart = [&](const std::string& Stem, int Number, const std::string& Ext) {
    std::string name = Stem + (Number > 0 ? std::to_string(Number) : "") + Ext;
    while (partNames.count(LowerAscii(Folder(book) + name))) name = Stem + std::to_string(++Number) + Ext;
    partNames.insert(LowerAscii(Folder(book) + name));
    return name;
  };
  std::string relsAdded, typesAdded, sheetsAdded;
  auto related = [&](const std::string& Id, const std::string& Type, const std::string& Name) {
    relsAdded += "<" + relPrefix + "Relationship Id=\"" + Id + "\" Type=\"" + XmlEscaped(Type) + "\" Target=\"" +
                 XmlEscaped(Name) + "\"/>";
  };
  auto typed = [&](const std::string& Part, const std::string& Type) {
    typesAdded +=
        "<" + typePrefix + "Override PartName=\"/" + XmlEscaped(Part) + "\" ContentType=\"" + XmlEscaped(Type) + "\"/>";
  };

  std::string stringsPart;
  for (const TXmlTag& r : rels)
    if (stringsPart.empty() && EndsWith(relsTags.Value(r, "Type"), "/sharedStrings"))
      stringsPart = ResolveTarget(Folder(book), relsTags.Value(r, "Target"));
  TSharedStrings strings(stringsPart, stringsPart.empty() ? std::string() : zip.Read(stringsPart));

  std::map<std::string, std::string> changed;  // lower-case part name -> its new bytes
  std::vector<std::pair<std::string, std::string>> added;
  std::set<std::string> removed;
  std::vector<TPartEdit> bookEdits, relsEdits, typesEdits;
  bool formulaOverwritten = false;
  long long sheetId = 0;
  for (const TXmlTag& s : sheets) sheetId = std::max(sheetId, std::atoll(bookTags.Value(s, "sheetId").c_str()));
  int sheetCount = static_cast<int>(sheets.size());
  for (const TSheetWrite& w : Writes) {
    const std::string quoted = MessageQuote(w.Name);
    std::set<std::pair<int, int>> asText;
    bool overwritten = false;
    const TXmlTag* target = nullptr;
    for (const TXmlTag& s : sheets)
      if (!target && bookTags.Value(s, "name") == w.Name) target = &s;
    if (target) {
      const TXmlAttr* id = idOf(*target);
      const TXmlTag* rel = id ? relNamed(TXmlTags::Unescape(bookTags.Raw(*id))) : nullptr;
      if (!rel) throw EWorkbookError("the sheet " + quoted + " has no part");
      if (!EndsWith(relsTags.Value(*rel, "Type"), "/worksheet"))
        throw EWorkbookError("the sheet " + quoted + " is no worksheet (a chart or dialog sheet holds no cells)");
      const std::string part = ResolveTarget(Folder(book), relsTags.Value(*rel, "Target"));
      RenameTableColumns(zip, part, quoted, w.Range, asText, changed);
      changed[LowerAscii(part)] =
          WriteRangeIntoSheet(zip.Read(part), part, quoted, w.Range, asText, strings, overwritten);
    } else {
      // A new sheet at the end, its part named as a spreadsheet names it.
      const std::string name = freshPart("worksheets/sheet", ++sheetCount, ".xml"), part = Folder(book) + name;
      const std::string id = freshRid();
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
      sheetsAdded += "<" + prefix + "sheet name=\"" + XmlEscaped(w.Name) + "\" sheetId=\"" + std::to_string(++sheetId) +
                     "\" " + idAttr + "=\"" + id + "\"/>";
      related(id, relType, name);
      typed(part, type);
      const std::string empty = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<worksheet xmlns=\"" +
                                XmlEscaped(ns) + "\"><dimension ref=\"A1\"/><sheetData/></worksheet>";
      added.push_back({part, WriteRangeIntoSheet(empty, part, quoted, w.Range, asText, strings, overwritten)});
    }
    formulaOverwritten = formulaOverwritten || overwritten;
  }
  if (strings.Used()) {
    if (strings.Stored()) {
      changed[LowerAscii(stringsPart)] = strings.Written(ns);
    } else {
      const std::string name = freshPart("sharedStrings", 0, ".xml"), part = Folder(book) + name;
      related(freshRid(), relBase + "sharedStrings", name);
      typed(part, "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
      added.push_back({part, strings.Written(ns)});
    }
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
  if (!sheetsAdded.empty()) bookEdits.push_back(AddedAtEnd(bookTags, "sheets", sheetsAdded));
  if (!relsAdded.empty()) relsEdits.push_back(AddedAtEnd(relsTags, "Relationships", relsAdded));
  if (!typesAdded.empty()) typesEdits.push_back(AddedAtEnd(typesTags, "Types", typesAdded));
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

}  // namespace workbook_parts
