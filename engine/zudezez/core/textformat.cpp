// printf-style formatting whose floating numbers always take a point.
#include "core/textformat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace {

// The flags, width and precision of one conversion.
struct TField {
  bool Left = false, Plus = false, Space = false, Zero = false, Sharp = false;
  // -1 means not given, which differs from 0: an integer 0 with precision 0 prints no digits,
  // without a precision it prints "0".
  int Width = -1, Precision = -1;
};

// The text in the making: the pieces of a line (a dozen or so) gathered on
// the stack and appended to the string a few hundred bytes at a time.
class TSink {
public:
  // Only a reference is kept, so the string must outlive the sink, and it lacks the buffered text
  // until a flush.
  explicit TSink(std::string& out) : FOut(out) {}
  // A copy would hold the same buffered characters and append them a second time.
  TSink(const TSink&) = delete;
  TSink& operator=(const TSink&) = delete;
  // The functions below rely on this to deliver the last piece; none of them flushes by itself.
  ~TSink() { Flush(); }

  void Put(const char* text, std::size_t n) {
    // What is buffered goes out first, to keep the order. With 500 characters held, 20 more exceed
    // the 12 free, so the 500 are flushed and the 20 start the buffer anew. A piece longer than
    // the whole buffer goes straight to the string.
    if (n > sizeof FBuffer - FCount) {
      Flush();
      if (n > sizeof FBuffer) {
        FOut.append(text, n);
        return;
      }
    }
    std::memcpy(FBuffer + FCount, text, n);
    FCount += n;
  }
  void Put(std::string_view text) { Put(text.data(), text.size()); }
  void Put(char c) {
    if (FCount == sizeof FBuffer) Flush();
    FBuffer[FCount++] = c;
  }
  void Fill(std::size_t n, char c) {
    // Padding may be longer than the buffer: 1000 blanks into an empty one go in as 512 and then
    // 488.
    while (n > 0) {
      if (FCount == sizeof FBuffer) Flush();
      const std::size_t k = std::min(n, sizeof FBuffer - FCount);
      std::memset(FBuffer + FCount, c, k);
      FCount += k;
      n -= k;
    }
  }
  void Flush() {
    FOut.append(FBuffer, FCount);
    FCount = 0;
  }

private:
  std::string& FOut;
  char FBuffer[512];
  std::size_t FCount = 0;
};

// A fixed conversion with at most 9 decimals of a value below 1e9, as
// to_chars writes it (the nearest, ties to even) without its general
// machinery: the value's binary mantissa times 10^decimals, shifted right,
// is the integer of its digits, and the bits shifted out round it. False
// leaves the value to to_chars.
bool SmallFixed(double magnitude, int precision, char* buffer, char*& end) {
  static constexpr std::uint64_t tens[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  // The negated test also turns away NaN, and infinity fails it too. The precision limit keeps the
  // index inside the table.
  if (!(magnitude < 1e9) || precision > 9) return false;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);  // no sign: a magnitude
  std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
  int shift = 1074;  // zero and subnormals: mantissa x 2^-1074
  if (biased > 0) {
    mantissa |= std::uint64_t(1) << 52;
    // The value is mantissa x 2^-shift: for 1.5 the biased exponent is 1023 and the shift 52.
    shift = 1075 - biased;  // more than 22 below 1e9
  }
  __extension__ using TWide = unsigned __int128;
  const TWide product = TWide(mantissa) * tens[precision];  // below 2^83
  std::uint64_t n = 0;
  // From 84 on, the product is less than half of 2^shift and rounds to 0. The test also keeps the
  // shift below the 128 bits of the type, beyond which shifting is undefined.
  if (shift < 84) {
    const TWide whole = product >> shift, rest = product - (whole << shift), half = TWide(1) << (shift - 1);
    n = static_cast<std::uint64_t>(whole);
    // 0.125 with two decimals is 12.5 units: a tie, and 12 is even, so it gives 0.12. 0.375 is
    // 37.5 units and goes up to 38, giving 0.38.
    if (rest > half || (rest == half && (n & 1))) ++n;
  }  // else below half a unit of the last decimal: 0
  char digits[24];
  const std::size_t count = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
  const std::size_t decimals = static_cast<std::size_t>(precision);
  // At least one digit before the point.
  const std::size_t zeros = count <= decimals ? decimals + 1 - count : 0;
  // 0.05 with two decimals has n = 5, one digit: two zeros go in front and one character stands
  // before the point. For n = 1234 there are no zeros and the result is 12.34.
  const std::size_t whole = zeros + count - decimals;
  char* at = buffer;
  for (std::size_t i = 0; i < whole; ++i) *at++ = i < zeros ? '0' : digits[i - zeros];
  if (decimals > 0) {
    *at++ = '.';
    for (std::size_t i = whole; i < whole + decimals; ++i) *at++ = i < zeros ? '0' : digits[i - zeros];
  }
  end = at;
  return true;
}

// Doubles are written as doubles: the long double conversion goes through
// the C library's printf and costs several times as much, for the same digits.
template <class F>
void AppendFloat(TSink& out, F v, char conversion, const TField& field) {
  // to_chars writes small letters only, so a capital conversion is worked out as its small one and
  // the letters are raised afterwards, which covers the exponent as well as INF and NAN.
  const bool upper = conversion >= 'A' && conversion <= 'Z';
  const char kind = upper ? static_cast<char>(conversion - 'A' + 'a') : conversion;
  const int width = field.Width;
  int precision = field.Precision;
  const std::chars_format format = kind == 'f'   ? std::chars_format::fixed
                                   : kind == 'e' ? std::chars_format::scientific
                                                 : std::chars_format::general;
  // The digits are made without a sign, because zero padding has to go between the sign and the
  // digits.
  const F magnitude = std::fabs(v);
  if (precision < 0) precision = 6;
  char small[128];
  char* begin = small;
  char* end = small;
  std::string large;
  // A null ptr marks that SmallFixed has not written the value and to_chars still has to.
  std::to_chars_result res{};
  if constexpr (std::is_same_v<F, double>)
    if (format == std::chars_format::fixed && SmallFixed(magnitude, precision, small, end)) res.ptr = end;
  if (res.ptr == nullptr) res = std::to_chars(small, small + sizeof small, magnitude, format, precision);
  // An error means the text did not fit the stack buffer, as for 1e200 with 'f', which has 201
  // digits before the point; it is then written again into a string with enough room.
  if (res.ec == std::errc()) {
    end = res.ptr;
  } else {
    // Room for the largest fixed value (about 4950 digits) with its decimals.
    large.resize(5000 + static_cast<std::size_t>(precision));
    res = std::to_chars(large.data(), large.data() + large.size(), magnitude, format, precision);
    begin = large.data();
    end = res.ec == std::errc() ? res.ptr : begin;
  }
  if (upper)
    for (char* c = begin; c != end; ++c)
      if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  char sign = '\0';
  // signbit rather than v < 0, so that negative zero keeps its minus, as in printf; -0.001 with
  // two decimals likewise gives "-0.00".
  if (std::signbit(v)) sign = '-';
  else if (field.Plus) sign = '+';
  else if (field.Space) sign = ' ';
  const std::size_t digits = static_cast<std::size_t>(end - begin), length = (sign ? 1 : 0) + digits;
  const std::size_t fill =
      width < 0 || length >= static_cast<std::size_t>(width) ? 0 : static_cast<std::size_t>(width) - length;
  // Left alignment overrides the 0 flag, and infinity and NaN are padded with blanks.
  const bool zeros = field.Zero && !field.Left && std::isfinite(v);
  // The order of these steps makes the layout: -3.5 in width 8 becomes four blanks and "-3.5", or
  // "-00003.5" with the 0 flag.
  if (!field.Left && !zeros) out.Fill(fill, ' ');
  if (sign) out.Put(sign);
  if (zeros) out.Fill(fill, '0');
  out.Put(begin, digits);
  if (field.Left) out.Fill(fill, ' ');
}

// One integer, character, string or pointer conversion through snprintf,
// into a buffer on the stack unless it is longer.
template <typename T>
void AppendSingle(TSink& out, const std::string& conversionText, T value) {
  char buffer[256];
  // snprintf returns the full length even when it had to cut the text, which tells below how much
  // room a second pass needs.
  const int n = std::snprintf(buffer, sizeof buffer, conversionText.c_str(), value);
  if (n <= 0) return;
  const std::size_t size = static_cast<std::size_t>(n);
  // Strictly less, because the closing null takes one place: 255 characters fit, 256 do not.
  if (size < sizeof buffer) {
    out.Put(buffer, size);
    return;
  }
  std::string longer(size, '\0');
  // The extra one is for the closing null, which lands on the string's own terminator.
  std::snprintf(longer.data(), size + 1, conversionText.c_str(), value);
  out.Put(longer.data(), size);
}

void AppendNumber(std::string& out, int value) {
  char digits[16];
  const auto res = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, res.ptr);
}

// An integer as printf writes it with flags among "-+ 0", a width and a
// precision, without the C library's cost of parsing the conversion again.
void AppendInteger(TSink& out, unsigned long long magnitude, bool negative, bool isSigned, const TField& field) {
  const bool left = field.Left;
  const int width = field.Width, precision = field.Precision;
  char digits[24];
  char* const end = digits + sizeof digits;
  char* begin = end;
  // The value 0 with precision 0 has no digits at all, as in printf; begin and end then stay
  // equal.
  if (magnitude != 0 || precision != 0) {
    const auto res = std::to_chars(digits, end, magnitude);
    begin = end - (res.ptr - digits);
    // The digits move to the end of the array; a long number overlaps its own new place, hence
    // memmove.
    std::memmove(begin, digits, static_cast<std::size_t>(res.ptr - digits));
  }
  const std::size_t count = static_cast<std::size_t>(end - begin);
  // For integers the precision is a least number of digits: 7 with precision 3 gets two leading
  // zeros, "007".
  const std::size_t leading =
      precision > 0 && static_cast<std::size_t>(precision) > count ? static_cast<std::size_t>(precision) - count : 0;
  const char sign = negative ? '-' : !isSigned ? '\0' : field.Plus ? '+' : field.Space ? ' ' : '\0';
  const std::size_t length = (sign ? 1 : 0) + leading + count;
  const std::size_t fill =
      width > 0 && static_cast<std::size_t>(width) > length ? static_cast<std::size_t>(width) - length : 0;
  // A precision turns the 0 flag off, as in printf.
  const bool zeros = field.Zero && !left && precision < 0;
  // For 7 under "%+6.3d" the length is 4, so two blanks, the sign, two zeros and the digit follow:
  // "  +007".
  if (!left && !zeros) out.Fill(fill, ' ');
  if (sign) out.Put(sign);
  if (zeros) out.Fill(fill, '0');
  out.Fill(leading, '0');
  out.Put(begin, count);
  if (left) out.Fill(fill, ' ');
}

// A string as printf writes it: at most precision characters, padded to width.
void AppendText(TSink& out, const char* text, const TField& field) {
  const bool left = field.Left;
  const int width = field.Width, precision = field.Precision;
  // A null pointer prints as "(null)" only where the precision leaves room for all six characters,
  // and otherwise as nothing.
  if (text == nullptr) text = precision < 0 || precision >= 6 ? "(null)" : "";
  // With a precision the text is not read beyond that many characters, so it needs no closing null
  // within them.
  const std::size_t count = precision >= 0 ? strnlen(text, static_cast<std::size_t>(precision)) : std::strlen(text);
  const std::size_t fill =
      width > 0 && static_cast<std::size_t>(width) > count ? static_cast<std::size_t>(width) - count : 0;
  if (!left) out.Fill(fill, ' ');
  out.Put(text, count);
  if (left) out.Fill(fill, ' ');
}

bool IsLengthModifier(char c) { return c == 'h' || c == 'l' || c == 'L' || c == 'j' || c == 'z' || c == 't'; }

}  // namespace

// Copies plain text through and reads each conversion into a TField. Floating numbers, common
// integers and plain strings are written here; the rest is rebuilt as a conversion of its own for
// snprintf. Arguments are taken from args strictly in format order, each with the type its
// conversion names, and va_end stays with the caller.
void VAppendPrintf(std::string& out, const char* format, std::va_list args) {
  TSink sink(out);
  std::string conversionText;
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      // Without another '%' strchrnul gives the end of the format, so the remaining text goes out
      // in one piece.
      const char* next = strchrnul(p, '%');
      sink.Put(p, static_cast<std::size_t>(next - p));
      p = next;
      continue;
    }
    ++p;
    if (*p == '%') {
      sink.Put('%');
      ++p;
      continue;
    }
    TField field;
    for (bool flag = true; flag;) {
      switch (*p) {
        case '-': field.Left = true; break;
        case '+': field.Plus = true; break;
        case ' ': field.Space = true; break;
        case '0': field.Zero = true; break;
        case '#': field.Sharp = true; break;
        // This continue goes to the loop's test and skips the ++p, so p stays on the first
        // character that is no flag.
        default: flag = false; continue;
      }
      ++p;
    }
    if (*p == '*') {
      field.Width = va_arg(args, int);
      // A negative '*' width means left alignment in its absolute value, as in printf.
      if (field.Width < 0) {
        field.Left = true;
        field.Width = -field.Width;
      }
      ++p;
    } else if (*p >= '0' && *p <= '9') {
      field.Width = 0;
      while (*p >= '0' && *p <= '9') field.Width = field.Width * 10 + (*p++ - '0');
    }
    if (*p == '.') {
      ++p;
      // A point without digits means precision 0, not the default.
      field.Precision = 0;
      if (*p == '*') {
        // A negative '*' precision is kept as it is and counts as not given, so floats fall back
        // to 6 decimals.
        field.Precision = va_arg(args, int);
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') field.Precision = field.Precision * 10 + (*p++ - '0');
      }
    }
    // At most three characters are kept, which leaves the closing null that the view below needs.
    char length[4] = {};
    for (int n = 0; IsLengthModifier(*p); ++p)
      if (n < 3) length[n++] = *p;
    const std::string_view size(length);
    const char conversion = *p;
    // A format that ends inside a conversion stops here, and nothing is written for that piece.
    if (!conversion) break;
    ++p;
    switch (conversion) {
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G': {
        // va_arg must name the type actually passed; a float arrives promoted to double.
        if (size == "L") AppendFloat(sink, va_arg(args, long double), conversion, field);
        else AppendFloat(sink, va_arg(args, double), conversion, field);
        continue;
      }
      case 'd':
      case 'i':
        // Continue ends a conversion written here, while break leads to the snprintf path below.
        // The argument is taken only after this test, so that path still finds it unread.
        if (!field.Sharp && (size.empty() || size == "l" || size == "ll")) {
          const long long v = size.empty()  ? va_arg(args, int)
                              : size == "l" ? va_arg(args, long)
                                            : va_arg(args, long long);
          // Negating as unsigned also holds for the smallest long long, whose magnitude 2^63 does
          // not fit the signed type.
          const unsigned long long magnitude =
              v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
          AppendInteger(sink, magnitude, v < 0, true, field);
          continue;
        }
        break;
      case 'u':
        if (!field.Sharp && (size.empty() || size == "l" || size == "ll" || size == "z")) {
          const unsigned long long v = size.empty()   ? va_arg(args, unsigned)
                                       : size == "l"  ? va_arg(args, unsigned long)
                                       : size == "ll" ? va_arg(args, unsigned long long)
                                                      : va_arg(args, std::size_t);
          AppendInteger(sink, v, false, false, field);
          continue;
        }
        break;
      case 's':
        if (size.empty() && !field.Zero && !field.Sharp) {
          AppendText(sink, va_arg(args, const char*), field);
          continue;
        }
        break;
      default: break;
    }
    // Everything else as the C library writes it (none of it follows the locale).
    conversionText.assign(1, '%');
    if (field.Left) conversionText += '-';
    if (field.Plus) conversionText += '+';
    if (field.Space) conversionText += ' ';
    if (field.Zero) conversionText += '0';
    if (field.Sharp) conversionText += '#';
    // A '*' has become a number by now, so the rebuilt conversion needs just the value as its
    // argument.
    if (field.Width >= 0) AppendNumber(conversionText, field.Width);
    if (field.Precision >= 0) {
      conversionText += '.';
      AppendNumber(conversionText, field.Precision);
    }
    conversionText += size;
    conversionText += conversion;
    switch (conversion) {
      case 'd':
      case 'i':
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        if (size == "ll") AppendSingle(sink, conversionText, va_arg(args, long long));
        else if (size == "l") AppendSingle(sink, conversionText, va_arg(args, long));
        else if (size == "z") AppendSingle(sink, conversionText, va_arg(args, std::size_t));
        else if (size == "j") AppendSingle(sink, conversionText, va_arg(args, std::intmax_t));
        else if (size == "t") AppendSingle(sink, conversionText, va_arg(args, std::ptrdiff_t));
        else AppendSingle(sink, conversionText, va_arg(args, int));
        break;
      case 'c': AppendSingle(sink, conversionText, va_arg(args, int)); break;
      case 's': AppendSingle(sink, conversionText, va_arg(args, const char*)); break;
      case 'p': AppendSingle(sink, conversionText, va_arg(args, void*)); break;
      // No argument is taken here, since its type is unknown.
      default: sink.Put(conversionText); break;  // not a conversion this writes: kept as text
    }
  }
}

void AppendPrintf(std::string& out, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  VAppendPrintf(out, format, args);
  va_end(args);
}

std::string VPrintf(const char* format, std::va_list args) {
  std::string out;
  VAppendPrintf(out, format, args);
  return out;
}

std::string Printf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string s = VPrintf(format, args);
  va_end(args);
  return s;
}

// Fills in the field directly and shares AppendFloat, so the digits match those of a format
// string. No flags are set: 3.14159 with 'f', width 8 and precision 3 gives three blanks and
// "3.142".
void AppendReal(std::string& out, double v, char conversion, int width, int precision) {
  TSink sink(out);
  TField field;
  field.Width = width;
  field.Precision = precision;
  AppendFloat(sink, v, conversion, field);
}

void AppendInt(std::string& out, long long v, int width) {
  TSink sink(out);
  TField field;
  // The precision stays at -1, so 0 is written as "0" and not as nothing.
  field.Width = width;
  const unsigned long long magnitude =
      v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  AppendInteger(sink, magnitude, v < 0, true, field);
}

// Text longer than the width is kept whole, and a width of 0 or less adds no blanks. The width
// counts bytes, so a multi-byte character takes more than one column of it.
void AppendLeft(std::string& out, std::string_view text, int width) {
  out += text;
  if (width > 0 && text.size() < static_cast<std::size_t>(width))
    out.append(static_cast<std::size_t>(width) - text.size(), ' ');
}
