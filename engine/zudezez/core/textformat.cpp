// printf-style formatting whose floating numbers always take a point.
#include "core/textformat.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// The flags, width and precision of one conversion.
struct TField {
  bool Left = false, Plus = false, Space = false, Zero = false, Sharp = false;
  int Width = -1, Precision = -1;
};

// Doubles are written as doubles: the long double conversion goes through
// the C library's printf and costs several times as much, for the same digits.
// Appended to out in place: a listing writes hundreds of fields a cycle.
template <class F>
void AppendFloat(std::string& out, F v, char conversion, const TField& field) {
  const bool upper = conversion >= 'A' && conversion <= 'Z';
  const char kind = upper ? static_cast<char>(conversion - 'A' + 'a') : conversion;
  const int width = field.Width;
  int precision = field.Precision;
  const std::chars_format format = kind == 'f'   ? std::chars_format::fixed
                                   : kind == 'e' ? std::chars_format::scientific
                                                 : std::chars_format::general;
  const F magnitude = std::fabs(v);
  if (precision < 0) precision = 6;
  char small[128];
  char* begin = small;
  char* end = small;
  std::string large;
  auto res = std::to_chars(small, small + sizeof small, magnitude, format, precision);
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
  const char* sign = "";
  if (std::signbit(v)) sign = "-";
  else if (field.Plus) sign = "+";
  else if (field.Space) sign = " ";
  const std::size_t digits = static_cast<std::size_t>(end - begin), length = std::strlen(sign) + digits;
  if (width < 0 || length >= static_cast<std::size_t>(width)) {
    out += sign;
    out.append(begin, digits);
    return;
  }
  const std::size_t fill = static_cast<std::size_t>(width) - length;
  if (field.Left) {
    out += sign;
    out.append(begin, digits);
    out.append(fill, ' ');
  } else if (field.Zero && std::isfinite(v)) {
    out += sign;
    out.append(fill, '0');
    out.append(begin, digits);
  } else {
    out.append(fill, ' ');
    out += sign;
    out.append(begin, digits);
  }
}

// One integer, character, string or pointer conversion through snprintf,
// into a buffer on the stack unless it is longer.
template <typename T>
void AppendSingle(std::string& out, const std::string& conversionText, T value) {
  char buffer[256];
  const int n = std::snprintf(buffer, sizeof buffer, conversionText.c_str(), value);
  if (n <= 0) return;
  const std::size_t size = static_cast<std::size_t>(n);
  if (size < sizeof buffer) {
    out.append(buffer, size);
    return;
  }
  const std::size_t at = out.size();
  out.resize(at + size);
  std::snprintf(out.data() + at, size + 1, conversionText.c_str(), value);
}

void AppendNumber(std::string& out, int value) {
  char digits[16];
  const auto res = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, res.ptr);
}

// An integer as printf writes it with flags among "-+ 0", a width and a
// precision, without the C library's cost of parsing the conversion again.
void AppendInteger(std::string& out, unsigned long long magnitude, bool negative, bool isSigned, const TField& field) {
  const bool left = field.Left;
  const int width = field.Width, precision = field.Precision;
  char digits[24];
  char* const end = digits + sizeof digits;
  char* begin = end;
  if (magnitude != 0 || precision != 0) {
    const auto res = std::to_chars(digits, end, magnitude);
    begin = end - (res.ptr - digits);
    std::memmove(begin, digits, static_cast<std::size_t>(res.ptr - digits));
  }
  const std::size_t count = static_cast<std::size_t>(end - begin);
  const std::size_t leading =
      precision > 0 && static_cast<std::size_t>(precision) > count ? static_cast<std::size_t>(precision) - count : 0;
  const char sign = negative ? '-' : !isSigned ? '\0' : field.Plus ? '+' : field.Space ? ' ' : '\0';
  const std::size_t length = (sign ? 1 : 0) + leading + count;
  const std::size_t fill =
      width > 0 && static_cast<std::size_t>(width) > length ? static_cast<std::size_t>(width) - length : 0;
  // A precision turns the 0 flag off, as in printf.
  const bool zeros = field.Zero && !left && precision < 0;
  if (!left && !zeros) out.append(fill, ' ');
  if (sign) out += sign;
  if (zeros) out.append(fill, '0');
  out.append(leading, '0');
  out.append(begin, count);
  if (left) out.append(fill, ' ');
}

// A string as printf writes it: at most precision characters, padded to width.
void AppendText(std::string& out, const char* text, const TField& field) {
  const bool left = field.Left;
  const int width = field.Width, precision = field.Precision;
  if (text == nullptr) text = precision < 0 || precision >= 6 ? "(null)" : "";
  const std::size_t count = precision >= 0 ? strnlen(text, static_cast<std::size_t>(precision)) : std::strlen(text);
  const std::size_t fill =
      width > 0 && static_cast<std::size_t>(width) > count ? static_cast<std::size_t>(width) - count : 0;
  if (!left) out.append(fill, ' ');
  out.append(text, count);
  if (left) out.append(fill, ' ');
}

bool IsLengthModifier(char c) { return c == 'h' || c == 'l' || c == 'L' || c == 'j' || c == 'z' || c == 't'; }

}  // namespace

void VAppendPrintf(std::string& out, const char* format, std::va_list args) {
  std::string conversionText;
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      const char* next = p;
      while (*next && *next != '%') ++next;
      out.append(p, next);
      p = next;
      continue;
    }
    ++p;
    if (*p == '%') {
      out += '%';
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
        default: flag = false; continue;
      }
      ++p;
    }
    if (*p == '*') {
      field.Width = va_arg(args, int);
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
      field.Precision = 0;
      if (*p == '*') {
        field.Precision = va_arg(args, int);
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') field.Precision = field.Precision * 10 + (*p++ - '0');
      }
    }
    char length[4] = {};
    for (int n = 0; IsLengthModifier(*p); ++p)
      if (n < 3) length[n++] = *p;
    const std::string_view size(length);
    const char conversion = *p;
    if (!conversion) break;
    ++p;
    switch (conversion) {
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G': {
        if (size == "L") AppendFloat(out, va_arg(args, long double), conversion, field);
        else AppendFloat(out, va_arg(args, double), conversion, field);
        continue;
      }
      case 'd':
      case 'i':
        if (!field.Sharp && (size.empty() || size == "l" || size == "ll")) {
          const long long v = size.empty()  ? va_arg(args, int)
                              : size == "l" ? va_arg(args, long)
                                            : va_arg(args, long long);
          const unsigned long long magnitude =
              v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
          AppendInteger(out, magnitude, v < 0, true, field);
          continue;
        }
        break;
      case 'u':
        if (!field.Sharp && (size.empty() || size == "l" || size == "ll" || size == "z")) {
          const unsigned long long v = size.empty()   ? va_arg(args, unsigned)
                                       : size == "l"  ? va_arg(args, unsigned long)
                                       : size == "ll" ? va_arg(args, unsigned long long)
                                                      : va_arg(args, std::size_t);
          AppendInteger(out, v, false, false, field);
          continue;
        }
        break;
      case 's':
        if (size.empty() && !field.Zero && !field.Sharp) {
          AppendText(out, va_arg(args, const char*), field);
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
        if (size == "ll") AppendSingle(out, conversionText, va_arg(args, long long));
        else if (size == "l") AppendSingle(out, conversionText, va_arg(args, long));
        else if (size == "z") AppendSingle(out, conversionText, va_arg(args, std::size_t));
        else if (size == "j") AppendSingle(out, conversionText, va_arg(args, std::intmax_t));
        else if (size == "t") AppendSingle(out, conversionText, va_arg(args, std::ptrdiff_t));
        else AppendSingle(out, conversionText, va_arg(args, int));
        break;
      case 'c': AppendSingle(out, conversionText, va_arg(args, int)); break;
      case 's': AppendSingle(out, conversionText, va_arg(args, const char*)); break;
      case 'p': AppendSingle(out, conversionText, va_arg(args, void*)); break;
      default: out += conversionText; break;  // not a conversion this writes: kept as text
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
