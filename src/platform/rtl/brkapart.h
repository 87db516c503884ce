// Text fields and number helpers shared by every file reader and writer of the
// model, the macro language and the windows' edit boxes: a field splitter for
// free-format lines, numbers taken from fixed column ranges, conversions that
// never raise, and fixed or switching real-to-text formatting. Positions are 1-based character positions, as in
// the file formats. Numbers are always written with "." and read with "." or
// ",".
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Splits a line into fields at a separator string. Consecutive, leading and
// trailing separators give empty fields, which are dropped unless KeepEmpty is
// set.
class TBrkApart {
public:
  TBrkApart() = default;

  // The separator fields are split at (" " by default).
  const std::string& Separator() const { return FSeparator; }
  // Replaces the separator (any length; matched as a whole string).
  void SetSeparator(const std::string& separator) { FSeparator = separator; }
  bool KeepEmpty() const { return FKeepEmpty; }
  void SetKeepEmpty(bool keep) { FKeepEmpty = keep; }

  // Splits the text into the field list, replacing the previous fields.
  void BreakApart(const std::string& text);
  // Field n (1-based) of the last split; empty when n < 1 or n > Count().
  std::string GetField(int n) const;
  int Count() const { return static_cast<int>(FFields.size()); }
  const std::vector<std::string>& Fields() const { return FFields; }
  // The text of the last BreakApart.
  const std::string& Source() const { return FSource; }

private:
  std::string FSource;
  std::string FSeparator = " ";
  bool FKeepEmpty = false;
  std::vector<std::string> FFields;
};

// The smaller and the larger of two values (MaxReal gives a when they are equal).
double MinReal(double a, double b);
double MaxReal(double a, double b);
// -1, 0 or 1 by the sign of x.
double RealSign(double x);

// The text without leading and trailing characters at or below the blank.
std::string TrimText(const std::string& text);
// At most `width` characters from column `first` (1-based; shorter or empty
// when the line ends earlier), as in the fixed-column file formats.
std::string CopyColumns(const std::string& line, int first, int width);

// The trimmed columns first .. first+width-1 as a decimal integer with an
// optional sign; 0 when empty, malformed or outside the 32-bit range.
int ColumnsToInt(std::string_view line, int first, int width);
// The trimmed columns as a real; the first comma counts as the decimal point.
// 0 when empty or malformed. A magnitude beyond double range gives an infinity
// of its sign, so that storing it into a single can be refused (SingleOf).
double ColumnsToReal(std::string_view line, int first, int width);
// The strict conversion behind ColumnsToReal: the whole trimmed text must be a
// number ([sign] digits [. digits] [E [sign] digits]). False for empty or
// malformed text. With acceptComma the first comma counts as the point.
// Out of double range gives false with value set to an infinity of its sign.
bool TryTextToDouble(const std::string& text, double& value, bool acceptComma = true);
// Like ColumnsToReal, but tells whether the columns held a well-formed number
// (blank columns are not a number).
bool TryColumnsToReal(const std::string& line, int first, int width, double& value);

// The same conversions on views into a larger text (a whole file held in one
// buffer), without copying: TrimView is TrimText, ViewToInt is TextToInt,
// TryViewToDouble is TryTextToDouble. ColumnsToInt and
// ColumnsToReal above take views as well.
// TrimView and the short plain decimals of TryViewToDouble are inline: the
// data files hand them thousands of fields each.
inline std::string_view TrimView(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return text.substr(b, e - b);
}
// TextToInt on a view.
int ViewToInt(std::string_view text);

namespace zv_numbers {

// A short plain decimal ([sign] digits [. digits], at most 15 digits) of a
// trimmed, non-empty text: its digits are an integer a double holds exactly
// and the power of ten too, so one division rounds it correctly, as
// from_chars would (Clinger 1990). False leaves value as it was.
inline bool ShortDecimal(std::string_view s, double& value) {
  static constexpr double tens[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = s.data();
  const char* end = p + s.size();
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  std::uint64_t digits = 0;
  int count = 0, decimals = 0;
  bool point = false;
  for (; p < end; ++p) {
    if (*p >= '0' && *p <= '9') {
      if (++count > 15) return false;
      digits = digits * 10 + static_cast<unsigned>(*p - '0');
      decimals += point;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (count == 0) return false;
  const double d = static_cast<double>(digits) / tens[decimals];
  value = negative ? -d : d;
  return true;
}

// Every other form of a trimmed, non-empty text.
bool GeneralToDouble(std::string_view s, double& value, bool acceptComma);

}  // namespace zv_numbers

// TryTextToDouble on a view.
inline bool TryViewToDouble(std::string_view text, double& value, bool acceptComma = true) {
  value = 0;
  const std::string_view s = TrimView(text);
  if (s.empty()) return false;
  return zv_numbers::ShortDecimal(s, value) || zv_numbers::GeneralToDouble(s, value, acceptComma);
}

// ColumnsToInt over the whole text; empty gives 0.
int TextToInt(const std::string& text);
// ColumnsToReal over the whole text as a single; empty and malformed text give
// 0. A number beyond single range raises EOverflow, as storing it would.
float TextToReal(const std::string& text);
// The same conversion reporting its outcome: false (value 0) for empty,
// malformed or out-of-single-range text.
bool TryTextToReal(const std::string& text, float& value);

// True when d is finite and within the single-precision range.
inline bool FitsSingle(double d) { return std::isfinite(d) && std::fabs(d) <= FLT_MAX; }
// d as a single; raises EOverflow when d is beyond the single-precision range
// (or not a number), where a plain conversion would be undefined.
float SingleOf(double d);

// Fixed notation with exactly `decimals` decimals, right-aligned to at least
// `width` characters, never cut.
std::string RealToStrFixed(double x, int width, int decimals);
// Switching format: scientific with n significant digits ('1.2346E+4') when
// |x| > 10000 or |x| < 0.001, else fixed with n decimals ('30.000').
std::string FormatReal(double x, int n);

// Field n (0..255) of the text split at the separator's first occurrence each
// time; empty for n = 0 or beyond the last field.
std::string ExtractField(const std::string& text, const std::string& separator, int n);
// Count of field starts: positions 2 .. length at which the character differs
// from c while the one before equals c (position 1 counts as c).
int CountFields(const std::string& line, char c);
// Trimmed, cut to 4 and blank-padded to exactly 4 columns, upper case. A
// character is never cut in half (a multi-byte character that would not fit
// is dropped, and the padding fills the columns).
std::string ToSymbol4(const std::string& text);
// The same form with the letters as given: an atom's label ("Ti1 " stays
// "Ti1 ", where the element symbol is "TI  ").
std::string ToLabel4(const std::string& text);

// The first `count` bytes of a UTF-8 text, shortened so that no character is
// cut in half.
std::string Utf8Left(const std::string& text, std::size_t count);
