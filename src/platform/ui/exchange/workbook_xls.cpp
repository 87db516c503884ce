// Reading .xls workbooks: the compound file, its BIFF records and the cells they hold.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <map>
#include <numeric>
#include <unistd.h>

#include "platform/ui/exchange/workbook_parts.h"

namespace workbook_parts {

// Read here by the documented layouts of the compound file and of BIFF (5
// and 8). Every count, length and offset a record holds is checked against
// the bytes that are there before anything is read by it, and what a small
// file may claim (sheets of millions of cells, many sheets, many strings)
// goes to the book's budget.

namespace {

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

}  // namespace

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

}  // namespace workbook_parts
