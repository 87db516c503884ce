// What the workbook files of the window layer share (workbook.cpp, workbook_xlsx.cpp,
// workbook_xls.cpp, workbook_xmlparts.cpp, workbook_save.cpp): the bounds and the
// budget of one load, cell references, the zip container's reader and the
// relationships of its parts, the parts read by their tags, and the range a
// save writes.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <minizip/unzip.h>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/rtl/codepages.h"
#include "platform/rtl/textfile.h"
#include "platform/ui/exchange/workbook.h"

namespace workbook_parts {

// Bounds for hostile files: Excel's own sheet size.
inline constexpr int kMaxRows = 1048576, kMaxCols = 16384;

// The most one load takes (SetWorkbookBudget).
extern uint64_t BudgetCells, BudgetBytes;

// "1,234,567".
std::string Thousands(uint64_t n);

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
  // Bytes the load may still unpack.
  uint64_t BytesLeft() const { return BudgetBytes - FBytes; }

private:
  uint64_t FCells = 0, FBytes = 0;
};

// The shortest text that reads back as the number.
std::string NumberText(double v);

// "B12" -> (11, 1); false for anything else.
bool ParseCellRef(const std::string& Ref, int& Row, int& Col);

// Widens the sheet's used range to hold the cell.
void Include(TWorkbookSheet& S, int Row, int Col);

// ---- .xlsx (workbook_xlsx.cpp)

// Reads the parts of an .xlsx archive, counting their bytes against the load's budget.
class TZipReader {
public:
  // The zip library opens by name: it gets the name of the very file judged.
  TZipReader(const TReadFile& File, TBookBudget& Budget) : FZip(unzOpen64(File.Reopened().c_str())), FBudget(Budget) {
    if (!FZip) throw EWorkbookError("the zip container is damaged");
  }
  ~TZipReader() { unzClose(FZip); }
  // Whether the archive holds the part (names compared case-insensitively).
  bool Has(const std::string& Name) { return unzLocateFile(FZip, Name.c_str(), 2) == UNZ_OK; }
  // What the archive says the part unpacks to (0 for a part it lacks).
  uint64_t ClaimedSize(const std::string& Name) {
    unz_file_info64 info{};
    if (!Has(Name) || unzGetCurrentFileInfo64(FZip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return 0;
    return info.uncompressed_size;
  }
  // The part unpacked; EWorkbookError when it is missing or damaged, or past the budget.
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

// A relationship target relative to the folder of the part that names it.
std::string ResolveTarget(const std::string& Folder, std::string Target);

// The relationships of a part: id -> (type, target).
std::map<std::string, std::pair<std::string, std::string>> ReadRels(TZipReader& Zip, const std::string& Part);

// The folder of a part, with its "/" ("" at the top).
std::string Folder(const std::string& Part);

// The part that holds the relationships of a part.
std::string RelsOf(const std::string& Part);

// Whether s ends in e.
bool EndsWith(const std::string& s, const std::string& e);

// The sheets of an .xlsx book.
std::vector<TWorkbookSheet> ReadXlsx(const TReadFile& File);

// ---- .xls (workbook_xls.cpp)

// The sheets of an .xls book.
std::vector<TWorkbookSheet> ReadXls(TReadFile& File);

// ---- Parts read by their tags (workbook_xmlparts.cpp)

// Parts read by their tags with the byte offsets kept, so that all but the
// bytes a save changes are copied as they stand.
struct TXmlAttr {
  std::string Name;  // as written, with its prefix
  // The value's bytes between its quotes.
  size_t ValueBegin = 0, ValueEnd = 0;
};

// One element tag with its byte offsets.
struct TXmlTag {
  // Opening, closing or empty-element tag.
  enum TKind { xtOpen, xtClose, xtEmpty } Kind = xtOpen;
  size_t Begin = 0, End = 0;  // from its '<' to past its '>'
  // Where the name ends, the qualified name and its local part, and the attributes.
  size_t NameEnd = 0;
  std::string QName, Local;
  std::vector<TXmlAttr> Attrs;

  // The attribute of that qualified name, or nil.
  const TXmlAttr* Find(const std::string& Name) const {
    for (const TXmlAttr& a : Attrs)
      if (a.Name == Name) return &a;
    return nullptr;
  }
  std::string Prefix() const { return QName.substr(0, QName.size() - Local.size()); }  // with its ':'
};

// XML white space.
inline bool XmlSpace(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }

// Walks a part's element tags with their byte offsets (no tree is built).
class TXmlTags {
public:
  // Reads Xml (borrowed: it must outlive the reader); Part names the part in errors.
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

  // An attribute's value unescaped; empty when the tag lacks it.
  std::string Value(const TXmlTag& T, const std::string& Name) const {
    const TXmlAttr* a = T.Find(Name);
    return a ? Unescape(X.substr(a->ValueBegin, a->ValueEnd - a->ValueBegin)) : std::string();
  }
  // An attribute's value as written, not unescaped.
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

  // Raises EWorkbookError "the part <part> is no valid XML".
  [[noreturn]] void Bad() const { throw EWorkbookError("the part " + FPart + " is no valid XML"); }

  // The part's text (borrowed: it must outlive the reader).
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

// A text as an attribute value or element content holds it.
std::string XmlEscaped(const std::string& S);

// A cell's text as the format holds it (an element's content, or with
// InAttribute an attribute's value): characters XML cannot hold as _xHHHH_,
// as spreadsheets write them, an underscore that would begin such an escape
// as _x005F_, and bytes that are no UTF-8 as U+FFFD.
std::string CellTextXml(const std::string& S, bool InAttribute = false);
// A text the format holds (entities resolved) with its escapes _xHHHH_
// turned back into the characters they name.
std::string CellTextOfXml(const std::string& S);
// The most characters a cell holds, as spreadsheets count them (UTF-16 units).
inline constexpr size_t kMaxCellText = 32767;
// The length of a text as spreadsheets count it.
size_t CellTextLength(const std::string& S);

// (11, 1) -> "B12".
std::string CellRefText(int Row, int Col);

// The box around a set of cells.
struct TCellBox {
  // Corners, 0-based and inclusive; LastRow -1: empty.
  int FirstRow = 0, FirstCol = 0, LastRow = -1, LastCol = -1;
  // True before a cell was added.
  bool Empty() const { return LastRow < FirstRow; }
  // Widens the box to hold the cell.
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
bool ParseBox(const std::string& Ref, TCellBox& Box);

// A shared formula's text moved from one cell to another, as a spreadsheet
// gives it to each cell of the group: relative references move with it, one
// that would leave the sheet becomes #REF!. Strings, quoted sheet names and
// bracketed parts (structured and external references) are passed over.
std::string MovedFormula(const std::string& F, int DRow, int DCol);

// One <f> element of a cell.
struct TSheetFormula {
  // The <f> element's t, si and ref attributes and its text.
  std::string Type, Si, Ref, Text;
  size_t Begin = 0, End = 0;  // the whole element
};

// One <c> element with its offsets in the part.
struct TSheetCell {
  // Column (0-based), and where the <c> starts, its name ends and the element ends.
  int Col = 0;
  size_t Begin = 0, NameEnd = 0, End = 0;
  // Whether it has an r attribute.
  bool HasRef = false;
  size_t StyleBegin = 0, StyleEnd = 0;  // the raw value of its s
  int Formula = -1;                     // in TSheetXml::Formulas
};

// One <row> element with its offsets.
struct TSheetRow {
  // Row number (0-based), its opening tag, and where it closes and ends.
  int Row = 0;
  TXmlTag Open;
  size_t CloseBegin = std::string::npos, End = 0;
  // Whether the tag has an r attribute, and its cells in the part's order.
  bool HasRef = false;
  std::vector<TSheetCell> Cells;
};

// What a sheet's part holds around its cells, read by its tags.
struct TSheetXml {
  // The <dimension> and <sheetData> tags, when present.
  std::optional<TXmlTag> Dimension, SheetData;
  size_t DataEnd = 0;  // where the content of sheetData ends
  // A <col> range's style, for the cells a save adds.
  struct TColStyle {
    // Columns First .. Last (0-based) and their raw style.
    int First, Last;
    std::string Style;
  };
  // Column styles, rows in the part's order, and the shared formulas.
  std::vector<TColStyle> ColStyles;
  std::vector<TSheetRow> Rows;
  std::vector<TSheetFormula> Formulas;
};

// A row or column number as a part writes it: 1 to Max.
bool CountingNumber(const std::string& V, int Max, int& Out);

// The rows, cells and formulas of a sheet's part (Quoted names the sheet in messages).
TSheetXml ReadSheetTags(const TXmlTags& Tags, const std::string& Quoted);

// ---- Saving a sheet into an .xlsx book (workbook_save.cpp)

// The cells a save writes: the range from A1 over Rows rows and Cols
// columns, each taking its text (empty when Texts has none).
struct TWrittenRange {
  // Rows and columns written from A1 (0-based below), and whether a cell lies within.
  int Rows = 0, Cols = 0;
  std::map<std::pair<int, int>, std::string> Texts;  // (row, column) -> a text that is not empty
  bool Holds(int Row, int Col) const { return Row < Rows && Col < Cols; }
};

// A range written into the sheet of that name (a new sheet when the book has none).
struct TSheetWrite {
  // The sheet's name and what is written into it.
  std::string Name;
  TWrittenRange Range;
};

// The book with each range written into its sheet, in order.
void SaveSheetsIntoXlsx(const TReadFile& File, const std::vector<TSheetWrite>& Writes, std::string& Bytes);

}  // namespace workbook_parts
