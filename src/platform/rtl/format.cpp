// Number formatting and Format: general, fixed and exponent forms and format patterns with sections.
#include "platform/rtl/format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"

namespace {

// Enough significant digits to hold any double exactly (at most 767 are
// non-zero).
constexpr int kExactDigits = 800;
// Passed as the decimals limit when precision alone should decide. The quarter leaves plenty of
// headroom when an exponent is added to it.
constexpr int kNoLimit = INT_MAX / 4;
// Widths and precisions of Format above this are refused: "%999999999d"
// would otherwise ask for a gigabyte of blanks.
constexpr int64_t kMaxFormatWidth = 1000000;

// A rounded decimal: value = 0.Digits x 10^Exponent. Digits has no trailing
// zeros; empty Digits is zero.
struct TDecimal {
  // Stays set even when the value rounds to zero, so callers test Digits.empty() before they write
  // a minus.
  bool Negative = false;
  std::string Digits;
  int Exponent = 0;
};

// n significant digits of x (> 0, finite), correctly rounded (half to even on
// the exact value), and the decimal exponent in TDecimal's sense.
void SignificantDigits(double x, int n, std::string& digits, int& exponent) {
  // The 16 spare bytes cover the point, the 'e', its sign and up to three exponent digits.
  std::string buf(static_cast<size_t>(n) + 16, '\0');
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::scientific, n - 1);
  digits.clear();
  const char* p = buf.data();
  for (; p < res.ptr && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  int e = 0;
  // from_chars accepts a leading '-' but not a '+', so a plus is stepped over together with the
  // 'e'.
  if (p < res.ptr) std::from_chars(p + (p[1] == '+' ? 2 : 1), res.ptr, e);
  // Scientific form has one digit before the point and TDecimal has none, hence the plus one:
  // 1234.5 is printed as 1.2345e+03 and becomes 0.12345 x 10^4.
  exponent = e + 1;
}

// |x| rounded half away from zero to at most `precision` significant digits
// and at most `decimals` digits after the point.
TDecimal ToDecimal(double x, int precision, int decimals) {
  TDecimal d;
  d.Negative = std::signbit(x);
  x = std::fabs(x);
  if (x == 0) return d;

  // A few digits beyond those kept decide the rounding (longer expansions
  // cost more): the digit after the last kept one, unless it is a 5 with
  // only zeros after it, which may be a rounded tail and is looked at in
  // every digit below.
  int n = std::min(40, std::max(precision, 1) + 3);
  std::string digits;
  int exponent = 0;
  SignificantDigits(x, n, digits, exponent);
  // Counts the digits that survive both limits. With 1234.5 and one decimal, exponent 4 + 1 gives
  // 5. The sum is taken in long long, and a negative result means the value lies wholly below the
  // last decimal kept.
  auto keepCount = [&] {
    const long long byDecimals = static_cast<long long>(exponent) + decimals;
    return static_cast<int>(std::min<long long>(precision, byDecimals));
  };
  int keep = keepCount();
  // Happens only when the cap of 40 took effect, that is for precisions above 37. FloatToStrF
  // clamps to 18, but a scientific pattern with many placeholders can ask for more.
  if (keep + 3 > n && n < kExactDigits) {
    n = std::min(kExactDigits, keep + 3);
    SignificantDigits(x, n, digits, exponent);
    // More digits can change the exponent: a run of nines that had rounded up to 1000... shows its
    // true, smaller exponent again, so the count is taken anew.
    keep = keepCount();
  }
  // The value is under a tenth of the last unit kept, so it cannot round up: 0.04 with no decimals
  // has exponent -1 and gives zero.
  if (keep < 0) return d;

  bool roundUp = false;
  // Runs at most twice, as the second pass has kExactDigits digits and must decide. When keep
  // reaches n, nothing is cut off and no rounding is needed.
  while (keep < n) {
    const char first = At(digits, keep);
    if (first != '5') {
      roundUp = first > '5';
      break;
    }
    const bool moreAfter = digits.find_first_not_of('0', static_cast<size_t>(keep) + 1) != std::string::npos;
    if (moreAfter || n >= kExactDigits) {
      roundUp = true;  // above half, or an exact half: away from zero
      break;
    }
    // "5000..." may be a rounded tail: look at the exact digits.
    n = kExactDigits;
    SignificantDigits(x, n, digits, exponent);
    keep = keepCount();
    if (keep < 0) return d;
  }

  // keep may be 0, which leaves an empty string that can still round up: 0.5 with no decimals has
  // exponent 0, and the carry below turns it into 1.
  std::string kept = digits.substr(0, static_cast<size_t>(std::min(keep, n)));
  if (roundUp) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && At(kept, i) == '9') At(kept, i--) = '0';
    if (i >= 0) {
      ++At(kept, i);
    } else {
      // All kept digits were nines, or there were none. 9.996 with two decimals keeps "999", which
      // turns to "000" and then "1000" with exponent 2, that is 10.
      kept.insert(kept.begin(), '1');
      ++exponent;
    }
  }
  const size_t last = kept.find_last_not_of('0');
  // Restores the rule that Digits has no trailing zeros. FormatGeneral and FormatSection rely on
  // it for the shortest text.
  kept.erase(last == std::string::npos ? 0 : last + 1);
  d.Digits = std::move(kept);
  d.Exponent = d.Digits.empty() ? 0 : exponent;
  return d;
}

// Written the same under any settings and never run through a pattern. Callers must come here
// before ToDecimal, which handles finite values only.
std::string SpecialValue(double x) {
  if (std::isnan(x)) return "NAN";
  return x < 0 ? "-INF" : "INF";
}

// Exponent digits with at least minDigits digits (and at least one).
std::string ExponentDigits(int e, int minDigits) {
  // Drops the sign, which callers write themselves. Widening before the negation keeps it defined
  // for the smallest int.
  std::string s = std::to_string(e < 0 ? -static_cast<long long>(e) : e);
  if (static_cast<int>(s.size()) < minDigits) s.insert(0, static_cast<size_t>(minDigits) - s.size(), '0');
  return s;
}

// Reads '0' outside the stored digits on both sides. This gives back stripped trailing zeros, and
// the zeros after the point of a small value: 0.05 is "5" with exponent -1, so its decimals are
// read from index -1 as '0', '5'.
char DigitAt(const TDecimal& d, long long index) {
  return (index >= 0 && index < static_cast<long long>(d.Digits.size())) ? At(d.Digits, index) : '0';
}

// Integer digits of d (empty for a value below 1).
std::string IntegerDigits(const TDecimal& d) {
  std::string s;
  // The exponent may exceed the number of stored digits: 1200 is "12" with exponent 4 and comes
  // out as "1200".
  for (long long i = 0; i < d.Exponent; ++i) s += DigitAt(d, i);
  return s;
}

// Expects bare digits without a sign. A '\0' separator means no grouping.
std::string GroupThousands(const std::string& digits, char separator) {
  if (separator == '\0') return digits;
  std::string r;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    r += digits[i];
    // A separator follows a digit when the number of digits still to come is a multiple of three:
    // "1234567" has 6 left after the 1 and 3 left after the 4, giving 1,234,567.
    const size_t fromRight = n - 1 - i;
    if (fromRight > 0 && fromRight % 3 == 0) r += separator;
  }
  return r;
}

std::string FormatExponent(double x, int precision, int digits, const TFormatSettings& fs) {
  const TDecimal d = ToDecimal(x, precision, kNoLimit);
  std::string r = d.Digits.empty() ? "" : (d.Negative ? "-" : "");
  r += DigitAt(d, 0);
  if (precision > 1) {
    r += fs.DecimalSeparator;
    for (int i = 1; i < precision; ++i) r += DigitAt(d, i);
  }
  // TDecimal's exponent is one above the scientific one. Zero has no digits and is written with
  // exponent 0, not -1.
  const int e = d.Digits.empty() ? 0 : d.Exponent - 1;
  r += 'E';
  r += e < 0 ? '-' : '+';
  r += ExponentDigits(e, digits);
  return r;
}

// Writes the shortest text for the given precision, with no trailing zeros and no '+' in the
// exponent.
std::string FormatGeneral(double x, int precision, int digits, const TFormatSettings& fs) {
  const TDecimal d = ToDecimal(x, precision, kNoLimit);
  if (d.Digits.empty()) return "0";
  std::string r = d.Negative ? "-" : "";
  const long long n = static_cast<long long>(d.Digits.size());
  // Exponent form starts where the integer part has more than `precision` digits or the value is
  // below 0.0001. At precision 15, 0.0001 has exponent -3 and stays plain, while 0.00001 has -4
  // and becomes 1E-5.
  if (d.Exponent > precision || d.Exponent < -3) {
    r += d.Digits[0];
    if (n > 1) {
      r += fs.DecimalSeparator;
      r.append(d.Digits, 1, std::string::npos);
    }
    const int e = d.Exponent - 1;
    r += 'E';
    if (e < 0) r += '-';
    r += ExponentDigits(e, digits);
    return r;
  }
  if (d.Exponent <= 0) {
    r += '0';
    r += fs.DecimalSeparator;
    // A negative exponent counts the zeros between the point and the first digit: 0.0012 is "12"
    // with exponent -2, so two zeros go in.
    r.append(static_cast<size_t>(-d.Exponent), '0');
    r += d.Digits;
    return r;
  }
  r += IntegerDigits(d);
  if (n > d.Exponent) {
    r += fs.DecimalSeparator;
    r.append(d.Digits, static_cast<size_t>(d.Exponent), std::string::npos);
  }
  return r;
}

std::string FormatFixed(double x, int precision, int decimals, bool thousands, const TFormatSettings& fs) {
  const TDecimal d = ToDecimal(x, precision, decimals);
  // The integer part has more digits than precision allows, and writing it out would pass filler
  // zeros off as real digits. At precision 18 this starts at 1e18.
  if (d.Exponent > precision) return FormatExponent(x, precision, 3, fs);
  std::string integer = IntegerDigits(d);
  if (integer.empty()) integer.push_back('0');
  if (thousands) integer = GroupThousands(integer, fs.ThousandSeparator);
  std::string r;
  // A negative value that rounded to zero gets no minus: -0.001 with two decimals is 0.00.
  if (d.Negative && !d.Digits.empty()) r += '-';
  r.append(integer);
  if (decimals > 0) {
    r += fs.DecimalSeparator;
    // Decimals past the stored digits read as '0', so exactly `decimals` of them are written even
    // when precision ran out earlier.
    for (int i = 0; i < decimals; ++i) r += DigitAt(d, static_cast<long long>(d.Exponent) + i);
  }
  return r;
}

// ---- FormatFloat -------------------------------------------------------------

std::vector<std::string> SplitSections(const std::string& pattern) {
  // Starts with one section, so sections[0] exists whatever the pattern holds.
  std::vector<std::string> sections(1);
  char quote = 0;
  for (char c : pattern) {
    if (quote) {
      // Only the same kind of quote closes a quoted run, and a ';' inside it does not split. The
      // quotes stay in the section because AnalysePattern and ApplySection need them to recognise
      // literal text.
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      if (sections.size() == 3) break;  // a fourth section is ignored
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  return sections;
}

// An E counts as an exponent only with a sign right after it; otherwise it is literal text. The
// index i must be inside s.
bool IsExponentAt(const std::string& s, size_t i) {
  return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

// Placeholder counts of one section. For "#,##0.0#": IntPlaceholders 4, MinInt 1, FracMax 2,
// FracMin 1 and Thousands set.
struct TPatternInfo {
  int IntPlaceholders = 0;
  int MinInt = 0;
  int FracMax = 0;
  int FracMin = 0;
  int ExpMin = 0;
  bool Thousands = false;
  bool Scientific = false;
  bool AnyDigit = false;
};

// Must read quotes, exponents and placeholders just as ApplySection does. If the two walks differ,
// digits land on the wrong placeholders.
TPatternInfo AnalysePattern(const std::string& s) {
  TPatternInfo info;
  bool inFraction = false;
  int firstZero = -1;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      const size_t close = s.find(c, i + 1);
      // Without a closing quote the rest of the section is literal, and the scan ends here.
      i = close == std::string::npos ? s.size() : close;
    } else if (!info.Scientific && IsExponentAt(s, i)) {
      info.Scientific = true;
      i += 2;
      int zeros = 0;
      while (i < s.size() && (s[i] == '0' || s[i] == '#')) zeros += s[i++] == '0';
      // Only zeros ask for exponent digits, at most four of them; a '#' in the exponent is
      // skipped.
      info.ExpMin = std::min(zeros, 4);
      // The inner loop stopped on the first character after the exponent; stepping back lets the
      // for loop's ++i arrive on it.
      --i;
    } else if (c == '0' || c == '#') {
      info.AnyDigit = true;
      if (!inFraction) {
        // The first '0' makes itself and every integer placeholder after it mandatory, so "0##"
        // asks for three digits.
        if (c == '0' && firstZero < 0) firstZero = info.IntPlaceholders;
        ++info.IntPlaceholders;
      } else {
        ++info.FracMax;
        // The last '0' decides: in "0.#0" both decimals are mandatory, since a digit cannot be
        // written without those before it.
        if (c == '0') info.FracMin = info.FracMax;
      }
    } else if (c == '.') {
      inFraction = true;
    } else if (c == ',' && !inFraction) {
      info.Thousands = true;
    }
  }
  info.MinInt = firstZero < 0 ? 0 : info.IntPlaceholders - firstZero;
  return info;
}

// Writes one section with the digits worked out; the sign is the caller's.
std::string ApplySection(const std::string& s, const TPatternInfo& info, std::string integer,
                         const std::string& fraction, int exponent, const TFormatSettings& fs) {
  std::string out;
  if (static_cast<int>(integer.size()) < info.MinInt)
    integer.insert(0, static_cast<size_t>(info.MinInt) - integer.size(), '0');
  const int len = static_cast<int>(integer.size());
  bool integerDone = false;
  // Writes the integer digit with fromRight digits after it, followed by a separator where a group
  // ends. Counting from the right keeps the groups correct however the digits are spread over the
  // placeholders.
  auto emitDigit = [&](int fromRight) {
    out += At(integer, len - 1 - fromRight);
    if (info.Thousands && fromRight > 0 && fromRight % 3 == 0 && fs.ThousandSeparator != '\0')
      out += fs.ThousandSeparator;
  };
  // Writes the integer digits when no placeholder did: ".00" has none before the point, yet 12.5
  // must give 12.50. The flag keeps them from being written twice.
  auto flushInteger = [&] {
    if (integerDone) return;
    integerDone = true;
    for (int q = len - 1; q >= 0; --q) emitDigit(q);
  };
  int intSeen = 0, fracSeen = 0;
  bool inFraction = false, exponentDone = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      const size_t close = s.find(c, i + 1);
      const size_t end = close == std::string::npos ? s.size() : close;
      // Copies the text between the quotes and leaves the quotes out.
      out.append(s, i + 1, end - i - 1);
      i = end;
    } else if (info.Scientific && !exponentDone && IsExponentAt(s, i)) {
      exponentDone = true;
      flushInteger();
      out += c;
      // A '+' in the pattern shows either sign, a '-' only a negative one. With "0.00E+00", 1234.5
      // gives 1.23E+03.
      if (s[i + 1] == '+') out += exponent < 0 ? '-' : '+';
      else if (exponent < 0) out += '-';
      out += ExponentDigits(exponent, info.ExpMin);
      i += 2;
      while (i < s.size() && (s[i] == '0' || s[i] == '#')) ++i;
      --i;
    } else if (c == '0' || c == '#') {
      if (!inFraction) {
        // How many integer placeholders follow this one, which is also the position of the digit
        // it stands for, counted from the right.
        const int fromRight = info.IntPlaceholders - 1 - intSeen;
        if (intSeen == 0) {
          // The first placeholder also takes the digits that have no placeholder of their own.
          // "00-00" with 12345 writes "12" here, then "3", and after the dash "45".
          for (int q = len - 1; q >= fromRight && q >= 0; --q) emitDigit(q);
        } else if (fromRight < len) {
          emitDigit(fromRight);
        }
        if (++intSeen == info.IntPlaceholders) integerDone = true;
      } else {
        // The caller has trimmed and padded the fraction, so a placeholder beyond its end is an
        // optional one with nothing to show.
        if (fracSeen < static_cast<int>(fraction.size())) out += At(fraction, fracSeen);
        ++fracSeen;
      }
    } else if (c == '.') {
      if (!inFraction) {
        flushInteger();
        inFraction = true;
        // No fraction, no separator: "0.##" writes 2 as "2", not "2.". Later points in the section
        // are dropped.
        if (!fraction.empty()) out += fs.DecimalSeparator;
      }
    } else if (c == ',') {
      // a flag, not a character of the result
    } else {
      out += c;
    }
  }
  flushInteger();
  return out;
}

// One section applied to a magnitude. isZero tells that it rounded to zero;
// tooLarge that a fixed pattern cannot hold its integer digits.
std::string FormatSection(const std::string& section, double magnitude, bool& isZero, bool& tooLarge,
                          const TFormatSettings& fs) {
  const TPatternInfo info = AnalysePattern(section);
  isZero = false;
  tooLarge = false;
  // A section of literal text only, such as a word for zero. No digits are rounded, so isZero
  // reports the magnitude itself.
  if (!info.AnyDigit && !info.Scientific) {
    isZero = magnitude == 0;
    return ApplySection(section, info, "", "", 0, fs);
  }
  std::string integer, fraction;
  int exponent = 0;
  if (info.Scientific) {
    // Every placeholder of the mantissa is a significant digit. At least one is asked for, as a
    // section may hold nothing but an exponent.
    const int total = std::max(1, info.IntPlaceholders + info.FracMax);
    const TDecimal d = ToDecimal(magnitude, total, kNoLimit);
    isZero = d.Digits.empty();
    if (!isZero) {
      // The mantissa has IntPlaceholders digits before the point, and the exponent makes up for
      // them: "00.0E+0" with 12345 keeps "123" with exponent 5, so 5 - 2 gives 12.3E+3.
      exponent = d.Exponent - info.IntPlaceholders;
      for (int i = 0; i < info.IntPlaceholders; ++i) integer += DigitAt(d, i);
      for (int i = info.IntPlaceholders; i < static_cast<int>(d.Digits.size()); ++i) fraction += DigitAt(d, i);
    }
  } else {
    const TDecimal d = ToDecimal(magnitude, 18, info.FracMax);
    // More than 18 integer digits; FormatFloatAfresh then drops the pattern and uses the general
    // form.
    if (d.Exponent > 18) {
      tooLarge = true;
      return {};
    }
    isZero = d.Digits.empty();
    // Empty for a value below 1, so "#.##" writes 0.5 as .5, while the '0' in "0.##" brings the
    // leading zero back through MinInt.
    integer = IntegerDigits(d);
    for (int i = 0; i < info.FracMax; ++i) fraction += DigitAt(d, static_cast<long long>(d.Exponent) + i);
    const size_t last = fraction.find_last_not_of('0');
    // Trims optional decimals; those the pattern demands are added back below. With "0.0#", 2 goes
    // from "00" to "" to "0" and is written as 2.0.
    fraction.erase(last == std::string::npos ? 0 : last + 1);
  }
  if (static_cast<int>(fraction.size()) < info.FracMin)
    fraction.append(static_cast<size_t>(info.FracMin) - fraction.size(), '0');
  return ApplySection(section, info, integer, fraction, exponent, fs);
}

// ---- Format --------------------------------------------------------------------

[[noreturn]] void RaiseInvalid(const std::string& fmt) {
  throw EConvertError("Format " + MessageQuote(fmt, '\'') + " invalid or incompatible with argument");
}

[[noreturn]] void RaiseMissing(const std::string& fmt) {
  throw EConvertError("No argument for format " + MessageQuote(fmt, '\''));
}

// The width is passed in because for strings it is Utf8Length and not the byte count, which would
// make the fill too short for multi-byte characters. Text wider than the field is kept whole.
void Pad(std::string& out, const std::string& text, int textWidth, int width, bool left) {
  const int fill = width > textWidth ? width - textWidth : 0;
  if (!left) out.append(static_cast<size_t>(fill), ' ');
  out += text;
  if (left) out.append(static_cast<size_t>(fill), ' ');
}

bool IsInteger(const TVarRec& a) {
  return a.VType == vtInteger || a.VType == vtInt64 || a.VType == vtUInt64 || a.VType == vtBoolean;
}

// Bits of an integer argument as unsigned in the argument's own width.
uint64_t UnsignedBits(const TVarRec& a) {
  if (a.VType == vtUInt64) return a.VUInt;
  // Narrowed to 32 bits first, so that -1 in a vtInteger prints as 4294967295 with %u and not as
  // the 64-bit value.
  if (a.VType == vtInteger) return static_cast<uint32_t>(a.VInt);
  return static_cast<uint64_t>(a.VInt);
}

std::string FormatImpl(const std::string& fmt, const TVarRec* args, size_t count, const TFormatSettings& fs) {
  std::string out;
  // Index of the next argument. Values and '*' both advance it, and an explicit index moves it for
  // what follows: after "%2:s" a plain "%s" takes argument 3.
  size_t next = 0;
  auto takeArg = [&](size_t index) -> const TVarRec& {
    if (index >= count) RaiseMissing(fmt);
    return args[index];
  };
  size_t i = 0;
  while (i < fmt.size()) {
    const char c = fmt[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i >= fmt.size()) RaiseInvalid(fmt);
    if (fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // "%" [index ":"] ["-"] [width] ["." precision] type
    auto readNumber = [&](int& value) -> bool {
      if (i < fmt.size() && fmt[i] == '*') {
        ++i;
        // A '*' takes its argument before the value does, so "%*.*f" reads width, precision and
        // value in that order.
        const TVarRec& a = takeArg(next++);
        if (a.VType != vtInteger && a.VType != vtInt64) RaiseInvalid(fmt);
        // Negative numbers are let through here: a negative width means left alignment and a
        // negative precision means the default.
        if (a.VInt < -kMaxFormatWidth || a.VInt > kMaxFormatWidth) RaiseInvalid(fmt);
        value = static_cast<int>(a.VInt);
        return true;
      }
      if (i >= fmt.size() || fmt[i] < '0' || fmt[i] > '9') return false;
      int64_t v = 0;
      while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
        v = v * 10 + (fmt[i++] - '0');
        // Tested after each digit, so v never gets far past the limit and cannot overflow, however
        // long the number is.
        if (v > kMaxFormatWidth) RaiseInvalid(fmt);
      }
      value = static_cast<int>(v);
      return true;
    };
    bool left = false;
    if (i < fmt.size() && fmt[i] == '-') {
      left = true;
      ++i;
    }
    int width = 0, precision = -1, number = 0;
    // What this number means is known only after it is read: an index if ':' follows, otherwise
    // the width.
    const bool hasNumber = readNumber(number);
    if (hasNumber && i < fmt.size() && fmt[i] == ':') {
      // The '-' belongs after the index, as in "%0:-5d". A negative index can only come from a
      // '*'.
      if (left || number < 0) RaiseInvalid(fmt);
      next = static_cast<size_t>(number);
      ++i;
      if (i < fmt.size() && fmt[i] == '-') {
        left = true;
        ++i;
      }
      readNumber(width);
    } else if (hasNumber) {
      width = number;
    }
    if (width < 0) {
      left = true;
      width = -width;
    }
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      // A point without digits means precision 0, so "%.f" writes no decimals, while -1 stands for
      // no precision given.
      precision = 0;
      readNumber(precision);
      if (precision < 0) precision = -1;
    }
    if (i >= fmt.size()) RaiseInvalid(fmt);
    const char type = UpCase(fmt[i++]);
    // Taken only now, after any '*' of the width and precision has used up its argument.
    const TVarRec& a = takeArg(next++);
    std::string text;
    int textWidth = -1;
    switch (type) {
      case 'D':
      case 'U':
      case 'X': {
        if (!IsInteger(a)) RaiseInvalid(fmt);
        bool negative = false;
        uint64_t magnitude;
        if (type == 'D' && a.VType != vtUInt64 && a.VInt < 0) {
          negative = true;
          // Negated in unsigned arithmetic because the smallest int64 has no positive counterpart.
          magnitude = static_cast<uint64_t>(0) - static_cast<uint64_t>(a.VInt);
        } else {
          magnitude = type == 'D' ? (a.VType == vtUInt64 ? a.VUInt : static_cast<uint64_t>(a.VInt)) : UnsignedBits(a);
        }
        std::string digits = type == 'X' ? IntToHexBits(magnitude, 0) : UIntToStr(magnitude);
        // For integers, precision is the least number of digits, and the sign is added afterwards
        // without counting: "%.5d" with -42 gives -00042.
        if (precision > static_cast<int>(digits.size()))
          digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
        text = negative ? "-" + digits : digits;
        break;
      }
      case 'F':
      case 'N':
      case 'E':
      case 'G': {
        if (a.VType != vtExtended) RaiseInvalid(fmt);
        // Precision means decimals for F and N, but significant digits for E and G. FloatToStrF
        // clamps what it gets, so "%.30f" writes 18 decimals.
        if (type == 'F') text = FloatToStrF(a.VFloat, ffFixed, 18, precision < 0 ? 2 : precision, fs);
        if (type == 'N') text = FloatToStrF(a.VFloat, ffNumber, 18, precision < 0 ? 2 : precision, fs);
        if (type == 'E') text = FloatToStrF(a.VFloat, ffExponent, precision < 0 ? 15 : precision, 3, fs);
        if (type == 'G') text = FloatToStrF(a.VFloat, ffGeneral, precision < 0 ? 15 : precision, 0, fs);
        break;
      }
      case 'S': {
        if (a.VType != vtString && a.VType != vtChar) RaiseInvalid(fmt);
        text = precision >= 0 ? Utf8Truncate(a.VString, precision) : a.VString;
        // Measured after the cut, so the padding fits the text that is written.
        textWidth = Utf8Length(text);
        break;
      }
      case 'P': {
        if (a.VType != vtPointer) RaiseInvalid(fmt);
        text = IntToHexBits(reinterpret_cast<uintptr_t>(a.VPointer), 16);
        break;
      }
      default: RaiseInvalid(fmt);
    }
    Pad(out, text, textWidth < 0 ? static_cast<int>(text.size()) : textWidth, width, left);
  }
  return out;
}

}  // namespace

// ---- Public routines ------------------------------------------------------------

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings) {
  if (!std::isfinite(value)) return SpecialValue(value);
  // Keeps the digit count at 1 or more, which ToDecimal's callers need to have a first digit. A
  // request for 0 digits is treated as 1.
  precision = std::clamp(precision, 1, 18);
  switch (format) {
    case ffGeneral: return FormatGeneral(value, precision, std::clamp(digits, 0, 4), settings);
    case ffExponent: return FormatExponent(value, precision, std::clamp(digits, 0, 4), settings);
    case ffFixed: return FormatFixed(value, precision, std::clamp(digits, 0, 18), false, settings);
    case ffNumber:
    // Currency is written just like ffNumber, without a currency sign.
    case ffCurrency: return FormatFixed(value, precision, std::clamp(digits, 0, 18), true, settings);
  }
  return FormatGeneral(value, precision, 0, settings);
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, FormatSettings);
}

std::string FloatToStr(double value, const TFormatSettings& settings) {
  // Fifteen digits hide the binary tail, so 0.1 + 0.2 reads 0.3. The text therefore need not read
  // back as the same double.
  return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

std::string FloatToStr(double value) { return FloatToStr(value, FormatSettings); }

namespace {

std::string FormatFloatAfresh(const std::string& pattern, double value, const TFormatSettings& settings) {
  if (!std::isfinite(value)) return SpecialValue(value);
  if (pattern.empty()) return FloatToStr(value, settings);
  const std::vector<std::string> sections = SplitSections(pattern);
  auto has = [&](size_t i) { return sections.size() > i && !sections[i].empty(); };
  size_t chosen = 0;
  // An empty section counts as absent, so "0.00;;-" writes negative values with the first section
  // and a minus.
  if (value < 0 && has(1)) chosen = 1;
  else if (value == 0 && has(2)) chosen = 2;
  bool isZero = false, tooLarge = false;
  std::string text = FormatSection(sections[chosen], std::fabs(value), isZero, tooLarge, settings);
  // Formats the signed value, as the general form writes its own minus.
  if (tooLarge) return FloatToStr(value, settings);
  // The section was chosen before rounding. With "0.00;(0.00);none", -0.001 picks the second,
  // rounds to zero and ends up as "none". An exact zero already has the right section.
  if (isZero && chosen != 2 && value != 0) {
    // Rounded to zero: written as zero, without a sign.
    return FormatSection(sections[has(2) ? 2 : 0], 0.0, isZero, tooLarge, settings);
  }
  // Only the first section gets an automatic minus, ahead of its literal text too; a negative
  // section writes its own marks, so "0.00;(0.00)" turns -1.5 into (1.50).
  if (chosen == 0 && value < 0) text.insert(0, 1, '-');
  return text;
}

// Texts FormatFloat made lately, by pattern, value and the two separators
// (all a text depends on): a chart writes the same axis labels and legend
// values on every paint, and measures candidate labels before. Short
// texts only, two a set (the one used less lately goes), per thread, in
// storage without a destructor: a number formatted by an exit handler
// finds it whole (threadtext.h).
constexpr size_t kFormattedSets = 256, kFormattedBytes = 48;
// One remembered text with its key. Pattern and Text are not terminated; their sizes fit a byte
// because nothing longer than kFormattedBytes is stored.
struct TFormattedFloat {
  bool Used = false;
  char Decimal = 0, Thousand = 0;
  uint8_t PatternSize = 0, TextSize = 0;
  uint64_t Bits = 0;
  char Pattern[kFormattedBytes] = {}, Text[kFormattedBytes] = {};
};
struct TFormattedSet {
  TFormattedFloat Way[2];
  // Index of the way used last; the other one is replaced next.
  int Recent = 0;
};
thread_local std::array<TFormattedSet, kFormattedSets> Formatted;
// Stops the build if a member that needs a destructor, such as a std::string, is added to the
// entries.
static_assert(std::is_trivially_destructible_v<decltype(Formatted)>);

// Round numbers differ in their high bits only: all of them are mixed in.
size_t MixedBits(uint64_t x) {
  // A multiplication carries bits only upwards, so each shift brings high bits down to the low
  // ones that the modulo in FormatFloat looks at.
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return static_cast<size_t>(x);
}

}  // namespace

std::string FormatFloat(const std::string& pattern, double value, const TFormatSettings& settings) {
  if (pattern.size() > kFormattedBytes) return FormatFloatAfresh(pattern, value, settings);
  // Compared as bits, a NaN matches itself, and 0.0 and -0.0 are kept apart.
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  TFormattedSet& set = Formatted[(MixedBits(bits) ^ std::hash<std::string>()(pattern)) % kFormattedSets];
  for (int w = 0; w < 2; ++w) {
    const TFormattedFloat& kept = set.Way[w];
    // The key must name every setting the text depends on. If formatting starts to read another
    // one, it has to be added here and to TFormattedFloat, or old texts come back after a change.
    if (kept.Used && kept.Bits == bits && kept.Decimal == settings.DecimalSeparator &&
        kept.Thousand == settings.ThousandSeparator && std::string_view(kept.Pattern, kept.PatternSize) == pattern) {
      set.Recent = w;
      return std::string(kept.Text, kept.TextSize);
    }
  }
  std::string text = FormatFloatAfresh(pattern, value, settings);
  // A longer text is returned but not remembered, and it pushes nothing out of the set.
  if (text.size() <= kFormattedBytes) {
    set.Recent = 1 - set.Recent;
    TFormattedFloat& kept = set.Way[set.Recent];
    kept.Used = true;
    kept.Bits = bits;
    kept.Decimal = settings.DecimalSeparator;
    kept.Thousand = settings.ThousandSeparator;
    kept.PatternSize = static_cast<uint8_t>(pattern.size());
    std::memcpy(kept.Pattern, pattern.data(), pattern.size());
    kept.TextSize = static_cast<uint8_t>(text.size());
    std::memcpy(kept.Text, text.data(), text.size());
  }
  return text;
}

std::string FormatFloat(const std::string& pattern, double value) {
  return FormatFloat(pattern, value, FormatSettings);
}

// The list's array lives until the call is over, which is enough because FormatImpl returns a
// string of its own.
std::string Format(const std::string& fmt, std::initializer_list<TVarRec> args, const TFormatSettings& settings) {
  return FormatImpl(fmt, args.begin(), args.size(), settings);
}

std::string Format(const std::string& fmt, std::initializer_list<TVarRec> args) {
  return Format(fmt, args, FormatSettings);
}

std::string Format(const std::string& fmt, const std::vector<TVarRec>& args, const TFormatSettings& settings) {
  return FormatImpl(fmt, args.data(), args.size(), settings);
}

std::string Format(const std::string& fmt, const std::vector<TVarRec>& args) {
  return Format(fmt, args, FormatSettings);
}
