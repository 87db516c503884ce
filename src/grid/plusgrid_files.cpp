// Delimited text files, spreadsheet workbooks, the grid's line-oriented text
// stream, and the sum, average, minimum and maximum of a column range.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "grid/plusgrid.h"
#include "platform/dialogs.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/textfile.h"
#include "platform/ui/exchange/workbook.h"

namespace {

// Bounds on what a text stream may ask the grid to become.
constexpr int kMaxStreamRows = 1048576 * 4, kMaxStreamCols = 16384;

bool ValidUtf8(const std::string& s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    // Plain ASCII, most of any table, eight bytes at a time.
    for (uint64_t w = 0; i + 8 <= n; i += 8) {
      std::memcpy(&w, s.data() + i, 8);
      if (w & 0x8080808080808080u) break;
    }
    if (i >= n) break;
    const auto c = static_cast<unsigned char>(s[i]);
    int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (more < 0 || (more == 1 && c < 0xC2) || (more == 3 && c > 0xF4)) return false;
    if (more > 0 && i + static_cast<size_t>(more) >= n) return false;
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return false;
    if (more == 2) {
      const auto c1 = static_cast<unsigned char>(s[i + 1]);
      if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return false;
    } else if (more == 3) {
      const auto c1 = static_cast<unsigned char>(s[i + 1]);
      if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90)) return false;
    }
    i += static_cast<size_t>(more) + 1;
  }
  return true;
}

// The bytes of a file; false when it cannot be opened or read. A folder, a
// pipe or a device, and a file far larger than any table, raise EFileKind
// at once.
bool ReadFileBytes(const std::string& FileName, std::string& Bytes) {
  try {
    Bytes = ReadRegularFile(FileName, MaxCsvFileSize, "a delimited text file");
  } catch (const EFileKind&) {
    throw;
  } catch (const Exception&) {
    return false;
  }
  return true;
}

// Lines ended by CR LF, LF or CR, taken one at a time; a last line
// without an end counts. The lines point into the text.
class TLineReader {
public:
  explicit TLineReader(std::string_view Text)
      : FPos(Text.data()),
        FEnd(Text.data() + Text.size()),
        FCr(std::memchr(Text.data(), '\r', Text.size()) != nullptr) {}
  bool Next(std::string_view& Line) {
    if (FPos >= FEnd) return false;
    // Most files end their lines with LF alone: memchr finds it.
    if (!FCr) {
      const auto* eol = static_cast<const char*>(std::memchr(FPos, '\n', static_cast<size_t>(FEnd - FPos)));
      if (!eol) eol = FEnd;
      Line = std::string_view(FPos, static_cast<size_t>(eol - FPos));
      FPos = eol + 1;
      return true;
    }
    const char* p = FPos;
    while (p < FEnd && *p != '\r' && *p != '\n') ++p;
    Line = std::string_view(FPos, static_cast<size_t>(p - FPos));
    if (p < FEnd && *p == '\r' && p + 1 < FEnd && p[1] == '\n') ++p;
    FPos = p + 1;
    return true;
  }

private:
  const char* FPos;
  const char* FEnd;
  bool FCr;
};

// Runs of the character that are not doubled: an odd run counts once, an
// even run not at all, a run at the line's end always.
int CountSingles(std::string_view Line, char C) {
  int count = 0;
  size_t i = 0;
  while (i < Line.size()) {
    if (Line[i] != C) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < Line.size() && Line[j] == C) ++j;
    if ((j - i) % 2 == 1 || j == Line.size()) ++count;
    i = j;
  }
  return count;
}

char DetectDelimiter(std::string_view L1, std::string_view L2) {
  static const char candidates[] = {',', ';', '#', '\t', '|', '@', '*', '-', '+', '&'};
  auto pick = [&](auto count) {
    char best = 0;
    int bestCount = 0;
    for (char c : candidates) {
      const int a = count(L1, c), b = count(L2, c);
      if (a == b && a > bestCount) {
        best = c;
        bestCount = a;
      }
    }
    return best;
  };
  auto plain = [](std::string_view s, char c) { return static_cast<int>(std::count(s.begin(), s.end(), c)); };
  if (char c = pick(CountSingles)) return c;
  if (char c = pick(plain)) return c;
  char best = 0;
  int bestCount = 0;
  for (char c : candidates) {
    const int n = std::max(plain(L1, c), plain(L2, c));
    if (n > bestCount) {
      best = c;
      bestCount = n;
    }
  }
  return best;
}

// Doubled quotes become one, lone quotes go.
std::string Unquote(std::string_view s) {
  if (s.find('"') == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '"') {
      out += s[i];
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == '"') {
      out += '"';
      ++i;
    }
  }
  return out;
}

// The fields of one line as the delimited loader splits it, as pieces of
// the line; true when the pieces still hold quotes to resolve (Unquote).
bool SplitFields(std::string_view Line, char Delim, std::vector<std::string_view>& Fields) {
  constexpr size_t npos = std::string_view::npos;
  Fields.clear();
  if (Delim && !Line.empty() && std::memchr(Line.data(), '"', Line.size()) == nullptr) {
    // No quotes: the fields are the pieces between delimiters, none after a
    // delimiter that ends the line.
    const char* p = Line.data();
    const char* end = p + Line.size();
    while (p < end) {
      const auto* d = static_cast<const char*>(std::memchr(p, Delim, static_cast<size_t>(end - p)));
      if (!d) d = end;
      Fields.emplace_back(p, static_cast<size_t>(d - p));
      p = d + 1;
    }
    return false;
  }
  size_t pos = 0;
  const size_t n = Line.size();
  size_t d = Delim && pos < n ? Line.find(Delim, pos) : npos;
  while (d != npos) {
    if (Line[pos] == '"') {
      // The closing quote ends the first odd run of quotes followed by
      // another character, or the run at the line's end.
      size_t i = pos + 1, close = npos;
      while (i < n) {
        if (Line[i] != '"') {
          ++i;
          continue;
        }
        size_t j = i;
        while (j < n && Line[j] == '"') ++j;
        if ((j - i) % 2 == 1 || j == n) {
          close = j - 1;
          break;
        }
        i = j;
      }
      if (close == npos) {
        Fields.emplace_back();  // unbalanced: the field is empty
        return true;
      }
      Fields.push_back(Line.substr(pos + 1, close - pos - 1));
      const size_t next = Line.find(Delim, close + 1);
      pos = next == npos ? n : next + 1;
    } else {
      Fields.push_back(Line.substr(pos, d - pos));
      pos = d + 1;
    }
    d = pos < n ? Line.find(Delim, pos) : npos;
  }
  if (pos < n) {
    std::string_view last = Line.substr(pos);
    if (!last.empty() && last.front() == '"') last.remove_prefix(1);
    if (!last.empty() && last.back() == '"') last.remove_suffix(1);
    Fields.push_back(last);
  }
  return true;
}

// How many fields SplitFields finds in the line.
size_t CountFields(std::string_view Line, char Delim, std::vector<std::string_view>& Scratch) {
  if (Delim && !Line.empty() && std::memchr(Line.data(), '"', Line.size()) == nullptr)
    return static_cast<size_t>(std::count(Line.begin(), Line.end(), Delim)) + (Line.back() != Delim ? 1 : 0);
  SplitFields(Line, Delim, Scratch);
  return Scratch.size();
}

void ConvertLineBreaks(std::string& s, bool Tilde) {
  if (Tilde) {
    if (s == "^") {
      s.clear();
      return;
    }
    if (s.find('~') == std::string::npos) return;
    std::string out;
    for (char c : s) {
      if (c == '~') out += "\r\n";
      else out += c;
    }
    s = std::move(out);
  } else if (s.find('\x0B') != std::string::npos) {
    std::string out;
    for (char c : s) {
      if (c == '\x0B') out += "\r\n";
      else out += c;
    }
    s = std::move(out);
  }
}

bool ParseInt(const std::string& s, int& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// ---------------------------------------------------------------------------
// Delimited text

void TGridFiles::LoadFromCSV(const std::string& FileName, int MaxRows) {
  TPlusStringGrid& g = Grid();
  std::string bytes;
  if (!ReadFileBytes(FileName, bytes)) throw EPlusGridError("Cannot open file " + FileName);
  if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr)
    throw EPlusGridError("Cannot read file " + FileName + ": it holds NUL bytes, so it is no text file");
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  if (g.OemConvert()) bytes = Cp850ToUtf8(bytes);
  else if (!ValidUtf8(bytes)) bytes = Cp1252ToUtf8(bytes);
  const std::string& text = bytes;
  TLineReader reader(text);
  std::string_view line1, line2;
  const bool hasLine1 = reader.Next(line1);
  const bool hasLine2 = hasLine1 && reader.Next(line2);

  const int colOffset = g.GetFirstCol(), rowOffset = g.GetFirstRow();
  char delim = FFileDelimiter;
  if (delim == '\0') delim = DetectDelimiter(line1, line2);
  size_t limit = MaxRows >= 0 ? static_cast<size_t>(MaxRows) : static_cast<size_t>(-1);
  // Line breaks inside cells are written as ~ (and an empty cell as ^) or
  // as a vertical tab: fields are looked at for them only when the file
  // has such a byte at all.
  const bool convert = FTildeLineBreaks
                           ? std::memchr(text.data(), '~', text.size()) || std::memchr(text.data(), '^', text.size())
                           : std::memchr(text.data(), '\x0B', text.size()) != nullptr;

  // The lines are counted and their fields too before the grid changes;
  // then each line is split again and its fields go straight into the
  // cells, so no list of all fields is held meanwhile.
  std::vector<std::string_view> fields;
  size_t count = 0;
  int maxFields = 0;
  {
    std::string_view line = FFirstLineIsData ? line1 : line2;
    bool have = FFirstLineIsData ? hasLine1 : hasLine2;
    bool second = FFirstLineIsData;  // the next line to take is the reader's
    while (have && count < limit) {
      ++count;
      maxFields = std::max(maxFields, static_cast<int>(CountFields(line, delim, fields)));
      if (second) {
        line = line2;
        have = hasLine2;
        second = false;
      } else {
        have = reader.Next(line);
      }
    }
  }

  g.BeginUpdate();
  struct TEnd {
    TPlusStringGrid* G;
    ~TEnd() { G->EndUpdate(); }
  } end{&g};
  const int needRows = rowOffset + static_cast<int>(count) + g.FixedFooters();
  if (needRows > g.RowCount()) g.SetRowCount(needRows);
  if (colOffset + maxFields > g.ColCount()) g.SetColCount(colOffset + maxFields);
  TLineReader again(text);
  std::string_view line;
  if (!FFirstLineIsData) again.Next(line);
  int lastPercent = -1;
  for (size_t i = 0; i < count && again.Next(line); ++i) {
    const int r = rowOffset + static_cast<int>(i);
    const bool quoted = SplitFields(line, delim, fields);
    if (!fields.empty()) g.ReserveRowCells(TKey(), r, colOffset + static_cast<int>(fields.size()));
    for (size_t f = 0; f < fields.size(); ++f) {
      std::string value;
      if (quoted) value = Unquote(fields[f]);
      else value.assign(fields[f].data(), fields[f].size());
      if (convert) ConvertLineBreaks(value, FTildeLineBreaks);
      g.LoadCellText(CellOfGrid(colOffset + static_cast<int>(f), r), std::move(value));
    }
    if (g.OnFileProgress) {
      const int percent =
          static_cast<int>(std::lround(static_cast<double>(i + 1) * 100.0 / static_cast<double>(count)));
      if (percent != lastPercent) {
        lastPercent = percent;
        g.OnFileProgress(&g, static_cast<int16_t>(percent));
      }
    }
  }
  g.SetRowCount(rowOffset + static_cast<int>(count) + g.FixedFooters());
  g.NoteRowCountSet(TKey());
  if (g.FloatingFooterRow() && g.RowCount() > 0)
    for (int c = 0; c < g.ColCount(); ++c) g.SetCellRaw(c, g.RowCount() - 1, "");
  g.CellsChanged(TRect{0, 0, g.ColCount(), g.RowCount()});
}

// ---------------------------------------------------------------------------
// Workbooks

void TGridFiles::LoadExcelSheet(const std::string& FileName, const std::string& SheetName) {
  TPlusStringGrid& g = Grid();
  const THourGlass hourGlass;
  // A folder at the name is told as one below.
  if (!FileExists(FileName) && !DirectoryExists(FileName)) throw EPlusGridError("Cannot open file " + FileName);
  std::vector<TWorkbookSheet> sheets;
  try {
    sheets = ReadWorkbook(FileName);
  } catch (const EWorkbookError& e) {
    // A file the file layer refuses (a folder, a pipe, too large) is named by its refusal already.
    const std::string why = e.what();
    if (why.rfind("Cannot read " + FileName + ": ", 0) == 0) throw EPlusGridError(why);
    throw EPlusGridError("Cannot read workbook " + FileName + ": " + why);
  }
  const TWorkbookSheet* sheet = nullptr;
  if (SheetName.empty()) {
    if (sheets.empty()) throw EPlusGridError("Cannot read workbook " + FileName + ": it holds no sheet");
    // The sheet the book opens on; the first when that is no worksheet.
    sheet = &sheets.front();
    for (const TWorkbookSheet& s : sheets)
      if (s.Active) sheet = &s;
  } else {
    for (const TWorkbookSheet& s : sheets)
      if (s.Name == SheetName) sheet = &s;
    if (!sheet) throw EPlusGridError("Excel worksheet " + SheetName + " not found");
  }
  // An empty sheet's used range is its first cell.
  const int firstRow = sheet->Empty() ? 0 : sheet->FirstRow, firstCol = sheet->Empty() ? 0 : sheet->FirstCol;
  const int rows = sheet->Empty() ? 1 : sheet->LastRow - sheet->FirstRow + 1;
  const int cols = sheet->Empty() ? 1 : sheet->LastCol - sheet->FirstCol + 1;

  g.BeginUpdate();
  struct TEnd {
    TPlusStringGrid* G;
    ~TEnd() {
      G->EndUpdate();
      G->CellsChanged(TRect{0, 0, G->ColCount(), G->RowCount()});
    }
  } end{&g};
  const int fixedRows = g.TCustomGrid::FixedRows(), fixedCols = g.TCustomGrid::FixedCols();
  const int colOffset = g.IncludeFixedCells() ? 0 : fixedCols, rowOffset = g.IncludeFixedCells() ? 0 : fixedRows;
  g.SetColCount(cols + colOffset);
  g.SetRowCount(rows + rowOffset);
  if (fixedCols < g.ColCount() && g.TCustomGrid::FixedCols() != fixedCols) g.SetFixedCols(fixedCols);
  if (fixedRows < g.RowCount() && g.TCustomGrid::FixedRows() != fixedRows) g.SetFixedRows(fixedRows);
  for (const TWorkbookCell& c : sheet->Cells)
    g.LoadCellText(CellOfGrid(c.Col - firstCol + colOffset, c.Row - firstRow + rowOffset), c.Text);
}

void TGridFiles::SaveExcelSheet(const std::string& FileName, const std::string& SheetName, bool NewWorkbook) {
  TPlusStringGrid& g = Grid();
  (void)NewWorkbook;  // no workbook is open elsewhere: a save without a sheet name starts a new one
  const THourGlass hourGlass;
  // The save range goes from A1 over R rows and C columns.
  const int r0 = g.GetFirstRow(), c0 = g.GetFirstCol(), r1 = g.GetLastRow(), c1 = g.GetLastCol();
  const int rows = r1 - r0 + 1, cols = c1 - c0 + 1;
  std::vector<TWorkbookCell> range;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      std::string s = g.SaveCellText(CellOfGrid(g.RealColIndex(c), r));
      s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
      if (!s.empty()) range.push_back({r - r0, c - c0, std::move(s)});
    }
  try {
    if (!SheetName.empty()) {
      // Into the book as it is (a new one when there is none): what the range
      // does not reach stays as stored.
      SaveSheetIntoWorkbook(FileName, SheetName, rows, cols, range);
    } else {
      TWorkbookSheet sheet;
      sheet.Name = SheetName;
      sheet.Cells = std::move(range);
      WriteWorkbook(FileName, {sheet});
    }
  } catch (const EWorkbookUnreadable& e) {
    // A book of the new sheet alone would lose the others: the save stops.
    throw EPlusGridError("Cannot save sheet " + SheetName + " into " + FileName + ": " + e.Message() +
                         "; the file was not changed");
  } catch (const Exception& e) {
    // The reason the save was refused reaches the user; the file layer's own
    // refusal already names the file and says it was not changed.
    const std::string why = e.Message();
    if (why.rfind("Cannot save ", 0) == 0) throw EPlusGridError(why);
    throw EPlusGridError("Cannot save file " + FileName + ": " + why + "; the file was not changed");
  }
}

// ---------------------------------------------------------------------------
// The text stream

void TGridFiles::SaveCellsAsText(TStream* AStream) {
  TPlusStringGrid& g = Grid();
  const int r0 = g.GetFirstRow(), c0 = g.GetFirstCol(), r1 = g.GetLastRow(), c1 = g.GetLastCol();
  std::string out = std::to_string(c1 - c0 + 1) + "," + std::to_string(r1 - r0 + 1) + "\r\n";
  for (int c = 0; c < g.ColCount(); ++c)
    out += "cw " + std::to_string(c) + "," + std::to_string(g.ColWidths(c)) + "\r\n";
  g.NotifyProgress(0, -1);
  for (int r = r0; r <= r1; ++r) {
    g.NotifyProgress(1, r);
    for (int c = c0; c <= c1; ++c) {
      std::string s = g.SaveCellText(CellOfGrid(c, r));
      if (s.empty()) continue;
      if (s.find('\r') != std::string::npos)
        for (char& ch : s) {
          if (ch == '\r') ch = '\t';
          else if (ch == '\n') ch = '\b';
        }
      out += std::to_string(c - c0) + "," + std::to_string(r - r0) + "," + s + "\r\n";
    }
  }
  g.NotifyProgress(2, -1);
  AStream->WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void TGridFiles::LoadCellsFromText(TStream* AStream) {
  TPlusStringGrid& g = Grid();
  const int64_t start = AStream->Position();
  std::string data;
  {
    char buf[65536];
    int64_t n;
    while ((n = AStream->Read(buf, sizeof buf)) > 0) data.append(buf, static_cast<size_t>(n));
  }
  auto fail = [&](const std::string& Why) {
    AStream->SetPosition(start);
    throw EPlusGridError("Cannot read the grid's cells: " + Why);
  };
  if (data.find('\0') != std::string::npos) fail("the text holds NUL bytes");

  // Parsed completely before the grid changes.
  struct TCellLine {
    int Col, Row;
    std::string Text;
  };
  std::vector<std::pair<int, int>> widths;
  std::vector<TCellLine> cells;
  int cols = -1, rows = -1;
  size_t pos = 0, consumed = 0;
  auto nextLine = [&](std::string& Line) {
    if (pos >= data.size()) return false;
    size_t e = data.find('\n', pos);
    size_t end = e == std::string::npos ? data.size() : e;
    Line = data.substr(pos, end - pos);
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    pos = e == std::string::npos ? data.size() : e + 1;
    return true;
  };
  std::string line;
  const int colOffset = g.GetFirstCol(), rowOffset = g.GetFirstRow();
  if (nextLine(line) && !line.empty()) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos || !ParseInt(line.substr(0, comma), cols) ||
        !ParseInt(line.substr(comma + 1), rows) || cols < 0 || rows < 0 || cols > kMaxStreamCols ||
        rows > kMaxStreamRows)
      fail("the size line " + MessageQuote(line) + " is not two counts in range");
    consumed = pos;
    while (true) {
      const size_t lineStart = pos;
      if (!nextLine(line)) break;
      if (line.rfind("cw", 0) == 0) {
        const std::string rest = line.substr(2);
        const size_t k = rest.find(',');
        int c = 0, w = 0;
        std::string cs = k == std::string::npos ? rest : rest.substr(0, k);
        cs.erase(0, cs.find_first_not_of(' '));
        // Every column of the writer has its width line, fixed right columns
        // outside the save range too: those past the columns read are skipped.
        if (k == std::string::npos || !ParseInt(cs, c) || !ParseInt(rest.substr(k + 1), w) || c < 0 ||
            c >= kMaxStreamCols || w < 0 || w > 10000)
          fail("the column width line " + MessageQuote(line) + " is out of range");
        widths.emplace_back(c, w);
        consumed = pos;
        continue;
      }
      const size_t a = line.find(',');
      const size_t b = a == std::string::npos ? std::string::npos : line.find(',', a + 1);
      int c = 0, r = 0;
      if (b == std::string::npos || !ParseInt(line.substr(0, a), c) || !ParseInt(line.substr(a + 1, b - a - 1), r)) {
        // Not a cell line: the rest belongs to the caller.
        pos = lineStart;
        break;
      }
      if (c < 0 || r < 0 || c >= cols || r >= rows) fail("a cell lies outside the stated size");
      std::string text = line.substr(b + 1);
      if (text.find('\b') != std::string::npos)
        for (char& ch : text) {
          if (ch == '\t') ch = '\r';
          else if (ch == '\b') ch = '\n';
        }
      if (!g.Multilinecells()) {
        size_t br = text.find_first_of("\r\n");
        if (br != std::string::npos) text.erase(br);
      }
      cells.push_back({c, r, std::move(text)});
      consumed = pos;
    }
  } else {
    consumed = pos;
  }
  AStream->SetPosition(start + static_cast<int64_t>(consumed));
  if (cols < 0) return;

  g.BeginUpdate();
  g.SetColCount(cols + colOffset);
  g.SetRowCount(rows + rowOffset);
  for (auto& [c, w] : widths)
    if (c < g.ColCount()) g.SetColWidths(c, w);
  for (TCellLine& l : cells) g.LoadCellText(CellOfGrid(l.Col + colOffset, l.Row + rowOffset), std::move(l.Text));
  g.EndUpdate();
  g.CellsChanged(TRect{0, 0, g.ColCount(), g.RowCount()});
}

// ---------------------------------------------------------------------------
// Column figures

double TPlusStringGrid::ColumnFigure(int ACol, int FromRow, int ToRow, int Kind) {
  // Past the last data row (the footer row is none) the range runs over real
  // rows, hidden ones included; without hidden rows both are the same.
  const int lastData = FloatingFooterRow() ? RowCount() - 2 : RowCount() - 1;
  const bool real = NumHiddenRows() > 0 && ToRow > lastData;
  double result = 0;
  bool any = false;
  NotifyProgress(0, -1);
  for (int r = FromRow; r <= ToRow; ++r) {
    double v = 0;
    try {
      if (real) {
        if (!IsHiddenRow(r)) {
          const int d = DisplRowNumber(r);
          if (d >= RowCount()) continue;
          if (HasCellProperties(ACol, d) && !IsBaseCell(ACol, d)) continue;
        }
        v = GetCellFloatAll({TGridCol::OfGrid(ACol), TRealRow::OfGrid(r)});
      } else {
        if (r < 0 || r >= RowCount()) continue;
        if (GroupColumn() >= 0 && (IsNode(r) || IsSummary(r))) continue;
        if (HasCellProperties(ACol, r) && !IsBaseCell(ACol, r)) continue;
        v = GetCellFloat(CellOfGrid(ACol, r));
      }
    } catch (const EPlusGridError&) {
      continue;  // not a number: not counted
    }
    NotifyProgress(1, r);
    if (!any) result = v;
    else if (Kind == 0) result += v;
    else if (Kind == 1) result = std::min(result, v);
    else result = std::max(result, v);
    any = true;
  }
  NotifyProgress(2, -1);
  return any ? result : 0;
}

double TPlusStringGrid::ColumnSum(int ACol, int FromRow, int ToRow) { return ColumnFigure(ACol, FromRow, ToRow, 0); }

double TPlusStringGrid::ColumnAvg(int ACol, int FromRow, int ToRow) {
  if (ToRow < FromRow) return 0;
  return ColumnSum(ACol, FromRow, ToRow) / (ToRow - FromRow + 1);
}

double TPlusStringGrid::ColumnMin(int ACol, int FromRow, int ToRow) { return ColumnFigure(ACol, FromRow, ToRow, 1); }
double TPlusStringGrid::ColumnMax(int ACol, int FromRow, int ToRow) { return ColumnFigure(ACol, FromRow, ToRow, 2); }
