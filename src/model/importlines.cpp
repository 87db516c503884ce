// The importers' file reader: a whole file in memory handed out as lines, columns, fields or numbers.
#include "model/importlines.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/filereports.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/textfile.h"

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
// The cast keeps bytes above 0x7F, such as those of accented letters, out of the blanks: where
// char is signed they are negative and would split a field. Control characters, line ends and NUL
// all count as blanks.
bool IsSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string ColumnsWhere(int line, int first, int width) {
  return "line " + std::to_string(line) + ", columns " + std::to_string(first) + "-" +
         std::to_string(first + width - 1);
}

std::string EndMessage(int nextLine) {
  if (nextLine <= 1) return "the file is empty";
  return "the file ends after line " + std::to_string(nextLine - 1);
}

}  // namespace

// ---------------------------------------------------------------------------

TImportLines::TImportLines(const std::string& text) : FText(text) {
  // Every scan starts at FStart, not 0, so the mark never reaches the first line's columns. A text
  // of the mark alone is at its end at once.
  if (FText.compare(0, 3, "\xEF\xBB\xBF") == 0) FStart = 3;
  FPos = FStart;
  // Lines end at LF, CR LF or a lone CR; a last line may have no end.
  FLineCount = static_cast<int>(std::count(FText.begin() + static_cast<std::ptrdiff_t>(FStart), FText.end(), '\n'));
  // Adds the lone CRs, since the count above saw only LFs. "a\r\nb\rc" has one LF, one lone CR and
  // an unended last line: three lines.
  if (FText.find('\r', FStart) != std::string::npos)
    for (std::size_t i = FStart; i < FText.size(); ++i)
      if (FText[i] == '\r' && (i + 1 >= FText.size() || FText[i + 1] != '\n')) ++FLineCount;
  if (FText.size() > FStart && !IsLineEnd(FText.back())) ++FLineCount;
}

std::size_t TImportLines::FindLineEnd(std::size_t from) const {
  const char* p = FText.data() + from;
  const char* e = FText.data() + FText.size();
  while (p < e && *p != '\n' && *p != '\r') ++p;
  return static_cast<std::size_t>(p - FText.data());
}

bool TImportLines::Blank() const {
  for (std::size_t i = FStart; i < FText.size(); ++i)
    if (!IsSpace(FText[i])) return false;
  return true;
}

// Passes exactly one line end, with CR LF as one. Taking more would swallow an empty line and put
// every later line number out.
void TImportLines::SkipLineEnd() {
  if (FPos >= FText.size()) return;
  if (FText[FPos] == '\r') {
    ++FPos;
    if (FPos < FText.size() && FText[FPos] == '\n') ++FPos;
  } else if (FText[FPos] == '\n') {
    ++FPos;
  }
}

// Hands out the text from FPos to the line end. After NextItem that is only the rest of a line
// already counted, so the number then stays as it is.
bool TImportLines::TryNext() {
  if (AtEnd()) return false;
  // Items may have been taken from the start of the current line already.
  const int number = FAtLineStart ? FLineNumber + 1 : FLineNumber;
  const std::size_t k = FindLineEnd(FPos);
  FLine.assign(FText, FPos, k - FPos);
  FPos = k;
  // Must be tested while FPos still stands on the line end. After SkipLineEnd a properly ended
  // last line would also be at the end of the text and pass for a cut one.
  FUnterminated = FPos >= FText.size();
  SkipLineEnd();
  FAtLineStart = true;
  SetLineNumber(number);
  return true;
}

const std::string& TImportLines::Next() {
  if (!TryNext()) {
    // The number moves to the line that is not there, so a tracked counter names it, while the
    // message names the last line that was.
    FAtLineStart = true;
    SetLineNumber(FLineNumber + 1);
    throw EInOutError(EndMessage(FLineNumber), 100);
  }
  return FLine;
}

std::string TImportLines::NextItem() {
  for (;;) {
    if (FPos >= FText.size()) {
      FAtLineStart = true;
      SetLineNumber(FLineNumber + 1);
      throw EInOutError(EndMessage(FLineNumber), 100);
    }
    const char c = FText[FPos];
    if (IsLineEnd(c)) {
      // A line that gave a character before its end was already counted at that character;
      // counting it here too would number it twice.
      if (FAtLineStart) SetLineNumber(FLineNumber + 1);  // an empty line
      SkipLineEnd();
      FAtLineStart = true;
      continue;
    }
    if (FAtLineStart) {
      FAtLineStart = false;
      SetLineNumber(FLineNumber + 1);
    }
    if (IsSpace(c)) {
      ++FPos;
      continue;
    }
    break;
  }
  const std::size_t b = FPos;
  while (FPos < FText.size() && !IsSpace(FText[FPos])) ++FPos;
  FUnterminated = false;
  return FText.substr(b, FPos - b);
}

int TImportLines::ItemInt() {
  // An item is never empty, so the rule that blank text reads as 0 cannot apply here. The end of
  // the file is raised outside the try and keeps its code 100, while a bad number becomes 106.
  std::string item = NextItem();
  try {
    return ImportInt(item, "line " + std::to_string(FLineNumber));
  } catch (const EConvertError& e) {
    throw EInOutError(e.Message(), 106);
  }
}

float TImportLines::ItemReal() {
  std::string item = NextItem();
  try {
    return ImportReal(item, "line " + std::to_string(FLineNumber));
  } catch (const EConvertError& e) {
    throw EInOutError(e.Message(), 106);
  }
}

void TImportLines::SkipRestOfLine() {
  // Nothing of the current line has been taken, as after TryNext, so skipping now would lose a
  // whole unread line.
  if (FAtLineStart) return;
  FPos = FindLineEnd(FPos);
  SkipLineEnd();
  FAtLineStart = true;
}

// Cut inside a field means that the line has reached the field's first column but not its last.
// For columns 9-16, an unended line of 12 characters is refused if 9-12 hold anything; one of 8
// reads blank unless whole records are required.
std::string TImportLines::Columns(int first, int width) const {
  std::string s = CopyColumns(FLine, first, width);
  // A number that the end of a cut file splits: the line stops inside the
  // field with something already written in it.
  if (FUnterminated && static_cast<int>(FLine.size()) >= first && static_cast<int>(FLine.size()) < first + width - 1 &&
      !TrimText(s).empty())
    throw EInOutError(ColumnsWhere(FLineNumber, first, width) + ": the file ends inside this field", 100);
  if (FUnterminated && FWholeRecords && static_cast<int>(FLine.size()) < first + width - 1)
    throw EInOutError(ColumnsWhere(FLineNumber, first, width) + ": the file ends before the end of this field", 100);
  return s;
}

int TImportLines::Int(int first, int width) const {
  return ImportInt(Columns(first, width), ColumnsWhere(FLineNumber, first, width));
}

float TImportLines::Real(int first, int width) const {
  return ImportReal(Columns(first, width), ColumnsWhere(FLineNumber, first, width));
}

// Unlike a number, a text shortened by the end of the file is accepted unless whole records are
// required, as nothing tells it from a short text.
std::string TImportLines::Text(int first, int width) const {
  if (FUnterminated && FWholeRecords && static_cast<int>(FLine.size()) < first + width - 1)
    throw EInOutError(ColumnsWhere(FLineNumber, first, width) + ": the file ends before the end of this field", 100);
  return CopyColumns(FLine, first, width);
}

// ---------------------------------------------------------------------------

void TImportFields::Split(const std::string& line, int lineNumber) {
  FFields.clear();
  FLineNumber = lineNumber;
  std::size_t i = 0;
  while (i < line.size() && Count() < MaxFields) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    // Blanks at the end of the line must not yield an empty last field, which would raise Count
    // and let Need pass.
    if (i >= line.size()) break;
    std::size_t b = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    FFields.emplace_back(line, b, i - b);
  }
}

const std::string& TImportFields::operator[](int k) const {
  // Static because a reference is returned: a local string would be gone before the caller reads
  // it.
  static const std::string None;
  if (k < 1 || k > Count()) return None;
  return At(FFields, k - 1);
}

void TImportFields::Need(int n) const {
  if (Count() < n)
    throw EInOutError("line " + std::to_string(FLineNumber) + " holds " + std::to_string(Count()) +
                          (Count() == 1 ? " value" : " values") + " where " + std::to_string(n) + " are needed",
                      106);
}

int TImportFields::Int(int k) const {
  // Without this check a missing field would come back as empty text and convert to a silent 0.
  Need(k);
  return ImportInt((*this)[k], "line " + std::to_string(FLineNumber) + ", value " + std::to_string(k));
}

float TImportFields::Real(int k) const {
  Need(k);
  return ImportReal((*this)[k], "line " + std::to_string(FLineNumber) + ", value " + std::to_string(k));
}

// ---------------------------------------------------------------------------

int ImportInt(const std::string& text, const std::string& where) {
  const std::string s = TrimText(text);
  if (s.empty()) return 0;
  const char* b = s.data();
  const char* e = b + s.size();
  // from_chars takes a minus sign but no plus, so the plus is stepped over here.
  if (*b == '+') ++b;
  long long value = 0;
  auto [ptr, ec] = std::from_chars(b, e, value);
  // The whole text must be used up, which refuses "12a", and a minus may only stand first, which
  // refuses "+-5".
  const bool digits = ptr == e && b != e && (*b != '-' || b == s.data());
  if (!digits || (ec != std::errc() && ec != std::errc::result_out_of_range))
    throw EConvertError(where + ": " + MessageQuote(s) + " is not a whole number");
  // For a number too long even for long long, from_chars still moves past all its digits, so it
  // gets here and is not called text. 3000000000 fits long long but not int.
  if (ec == std::errc::result_out_of_range || value < INT_MIN || value > INT_MAX)
    throw EConvertError(where + ": " + MessageQuote(s) + " is out of range");
  return static_cast<int>(value);
}

float ImportReal(const std::string& text, const std::string& where) {
  const std::string s = TrimText(text);
  if (s.empty()) return 0;
  double d = 0;
  if (!TryTextToDouble(s, d, true)) {
    if (std::isinf(d)) throw EOverflow(where + ": " + MessageQuote(s) + " is too large");
    throw EConvertError(where + ": " + MessageQuote(s) + " is not a number");
  }
  // A value may fit a double and still be too large for a float, such as 1E39; casting it
  // unchecked would be undefined or infinite.
  if (!FitsSingle(d)) throw EOverflow(where + ": " + MessageQuote(s) + " is too large");
  return static_cast<float>(d);
}

bool LoadImportFile(const std::string& fileName, std::string& text, std::string& error) {
  try {
    // A folder, a pipe or a device is refused without blocking; so is a
    // file far larger than any the importers read.
    text = ReadRegularFile(fileName, MaxImportFileSize, "an imported file");
  } catch (const EFileKind& e) {
    error = e.Message();
    return false;
  } catch (const Exception& e) {
    error = "Cannot read " + fileName + ": " + e.Message();
    return false;
  }
  return true;
}

bool LooksBinary(const std::string_view text) {
  if (std::memchr(text.data(), '\0', text.size())) return true;
  // Binary content shows from the start: the head is enough for a large file.
  const std::string_view head = text.substr(0, 65536);
  // 0x1A is the end-of-file mark that old editors left at the end of a text file.
  const auto control = [](unsigned char c) {
    return (c < 0x20 && !(c >= '\t' && c <= '\r') && c != 0x1A) || c == 0x7F;
  };
  // Both limits below must be met. In 1000 bytes 16 control characters are enough; in 1600 it
  // takes 17, as 16 x 100 is not over 1600; a full head of 65536 needs 656.
  std::size_t controls = 0, i = 0;
  const std::size_t n = head.size();
#if defined(__SSE2__)
  // Sixteen bytes at a time; the byte counters are summed before they can wrap.
  const __m128i below = _mm_set1_epi8(0x1F), tab = _mm_set1_epi8('\t'), four = _mm_set1_epi8(4);
  const __m128i eof = _mm_set1_epi8(0x1A), del = _mm_set1_epi8(0x7F);
  while (i + 16 <= n) {
    __m128i counts = _mm_setzero_si128();
    // A byte counter grows by at most 1 per block, so 255 blocks are the most it can hold before
    // it wraps to 0.
    for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(head.data() + i));
      // SSE2 has no unsigned byte comparison: a byte equal to its minimum with 0x1F is at most
      // 0x1F.
      const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(w, below), w);  // below the blank
      // The subtraction wraps, so one comparison tests both bounds: 9 to 13 become 0 to 4, while 8
      // becomes 255 and fails.
      const __m128i fromTab = _mm_sub_epi8(w, tab);
      const __m128i spacing = _mm_cmpeq_epi8(_mm_min_epu8(fromTab, four), fromTab);  // tab .. carriage return
      const __m128i allowed = _mm_or_si128(spacing, _mm_cmpeq_epi8(w, eof));
      // A match is a byte of all ones, which is -1, so subtracting it adds 1 to that position's
      // counter.
      counts = _mm_sub_epi8(counts, _mm_or_si128(_mm_andnot_si128(allowed, low), _mm_cmpeq_epi8(w, del)));
    }
    // Sums the counters of each eight-byte half into its own 64-bit lane; the two lanes are added
    // next.
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    controls += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  // Takes the last bytes that fill no block of sixteen, or the whole head where SSE2 is absent.
  // Its test must agree with the vector one.
  for (; i < n; ++i) controls += control(static_cast<unsigned char>(head[i]));
  // A few stray ones are a damaged text (the readers trim them), not binary.
  return controls >= 16 && controls * 100 > n;
}

std::string ImportCounterText(float counter) {
  // The counter steps by 0.01 in single precision: two decimals are all it
  // holds (2.01, never 2.00999999046326).
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(counter), std::chars_format::fixed, 2);
  if (ec != std::errc()) return "?";
  std::string s(buf, ptr);
  while (s.back() == '0') s.pop_back();
  // The point stops the loop above, so "10.00" becomes "10." and then "10", never "1"; "2.10"
  // becomes "2.1".
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string ImportErrorMessage(const std::exception& e, float counter) {
  const std::string where = ImportCounterText(counter);
  std::string text;
  if (dynamic_cast<const EInOutError*>(&e)) text = "Error reading Inputfile at line " + where;
  else if (dynamic_cast<const EConvertError*>(&e) || dynamic_cast<const EMathError*>(&e))
    text = "Error reading a numeric value at line " + where;
  else text = "An unindentified error in reading line " + where;
  return WithReason(text, e);
}

// ---------------------------------------------------------------------------

TImportCodes::TImportCodes(TParameterList& list) : FList(list) {}

void TImportCodes::Add(TParamAddress address, double code) {
  // The zero test comes first so that a zero code does not mark the address as seen; a later
  // non-zero code for it is still added. Of several non-zero codes the first one stays.
  if (code == 0 || !FSeen.insert(address).second) return;
  FList.Refined.push_back(std::make_unique<TParameter>(address, code));
}

bool RunLayoutImport(TRietveld& model, const std::string& fileName, const std::string& text, const TLayoutRead& read,
                     const std::function<std::string(const std::string& detail)>& refusal, bool wholeOrNothing) {
  model.Loaded = false;
  {
    // The scratch model lives only in this block, so it is released before the second read fills
    // the real one.
    TRietveld scratch;
    TImportLines lines(text);
    bool headerRead = false;
    try {
      read(scratch, lines, headerRead);
    } catch (const std::exception& e) {
      if (!headerRead) {
        const auto* io = dynamic_cast<const EInOutError*>(&e);
        // Code 100 marks a file that ended early, which is reported as such; any other failure in
        // the opening lines means a different layout and gets the caller's refusal.
        if (io && io->ErrorCode == 100) ReportFile(fileName, ImportErrorMessage(e, scratch.LineCounter) + ".");
        else ReportFile(fileName, refusal(e.what()));
        return false;
      }
      // Otherwise the failure goes unreported here: the second read meets it again, keeps what
      // came before it and reports it then.
      if (wholeOrNothing) {
        ReportFile(fileName, ImportErrorMessage(e, scratch.LineCounter) + ". The model is unchanged.");
        return false;
      }
    }
  }
  TImportLines lines(text);
  bool headerRead = false;
  try {
    // The same function runs a second time on the same text, so it must carry nothing over from
    // the scratch run. Apart from Loaded, old contents of the model are left for it to replace.
    read(model, lines, headerRead);
    model.Loaded = true;
  } catch (const std::exception& e) {
    ReportFile(fileName, ImportErrorMessage(e, model.LineCounter) + ".");
  }
  model.Parameters.ResolveCodes(model.MaxCode);
  return model.Loaded;
}

bool WriteExportFile(const std::string& fileName, const std::string& text) {
  try {
    WriteFileText(fileName, text);
  } catch (const Exception& e) {
    ReportFile(fileName, "The file " + fileName + " could not be written: " + e.Message());
    return false;
  }
  return true;
}

// Each line-end character becomes one blank, so the length is kept and columns after it do not
// shift; CR LF gives two blanks.
std::string ExportLineText(const std::string& text) {
  std::string r = text;
  for (char& c : r)
    if (c == '\r' || c == '\n') c = ' ';
  return r;
}
