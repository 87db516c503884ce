#include "core/textformat.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Doubles are written as doubles: the long double conversion goes through
// the C library's printf and costs several times as much, for the same digits.
// Appended to out in place: a listing writes hundreds of fields a cycle.
template <class F>
void AppendFloat(std::string& out, F v, char conversion, const std::string& flags, int width, int precision) {
  const bool upper = std::isupper(static_cast<unsigned char>(conversion)) != 0;
  const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(conversion)));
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
    for (char* c = begin; c != end; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  const char* sign = "";
  if (std::signbit(v)) sign = "-";
  else if (flags.find('+') != std::string::npos) sign = "+";
  else if (flags.find(' ') != std::string::npos) sign = " ";
  const std::size_t digits = static_cast<std::size_t>(end - begin), length = std::strlen(sign) + digits;
  if (width < 0 || length >= static_cast<std::size_t>(width)) {
    out += sign;
    out.append(begin, digits);
    return;
  }
  const std::size_t fill = static_cast<std::size_t>(width) - length;
  if (flags.find('-') != std::string::npos) {
    out += sign;
    out.append(begin, digits);
    out.append(fill, ' ');
  } else if (flags.find('0') != std::string::npos && std::isfinite(v)) {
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

}  // namespace

std::string VPrintf(const char* format, std::va_list args) {
  std::string out, flags, length, conversionText;
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      const char* next = std::strchr(p, '%');
      if (next == nullptr) next = p + std::strlen(p);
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
    flags.clear();
    while (*p && std::strchr("-+ #0", *p)) flags += *p++;
    int width = -1;
    if (*p == '*') {
      width = va_arg(args, int);
      if (width < 0) {
        flags += '-';
        width = -width;
      }
      ++p;
    } else if (std::isdigit(static_cast<unsigned char>(*p))) {
      width = 0;
      while (std::isdigit(static_cast<unsigned char>(*p))) width = width * 10 + (*p++ - '0');
    }
    int precision = -1;
    if (*p == '.') {
      ++p;
      precision = 0;
      if (*p == '*') {
        precision = va_arg(args, int);
        ++p;
      } else {
        while (std::isdigit(static_cast<unsigned char>(*p))) precision = precision * 10 + (*p++ - '0');
      }
    }
    length.clear();
    while (*p && std::strchr("hlLjzt", *p)) length += *p++;
    const char conversion = *p;
    if (!conversion) break;
    ++p;
    conversionText.assign(1, '%');
    conversionText += flags;
    if (width >= 0) AppendNumber(conversionText, width);
    if (precision >= 0) {
      conversionText += '.';
      AppendNumber(conversionText, precision);
    }
    conversionText += length;
    conversionText += conversion;
    switch (conversion) {
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
        if (length == "L")
          AppendFloat(out, va_arg(args, long double), conversion, flags, width, precision);
        else
          AppendFloat(out, va_arg(args, double), conversion, flags, width, precision);
        break;
      }
      case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
        if (length == "ll") AppendSingle(out, conversionText, va_arg(args, long long));
        else if (length == "l") AppendSingle(out, conversionText, va_arg(args, long));
        else if (length == "z") AppendSingle(out, conversionText, va_arg(args, std::size_t));
        else if (length == "j") AppendSingle(out, conversionText, va_arg(args, std::intmax_t));
        else if (length == "t") AppendSingle(out, conversionText, va_arg(args, std::ptrdiff_t));
        else AppendSingle(out, conversionText, va_arg(args, int));
        break;
      case 'c': AppendSingle(out, conversionText, va_arg(args, int)); break;
      case 's': AppendSingle(out, conversionText, va_arg(args, const char*)); break;
      case 'p': AppendSingle(out, conversionText, va_arg(args, void*)); break;
      default: out += conversionText; break;  // not a conversion this writes: kept as text
    }
  }
  return out;
}

std::string Printf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string s = VPrintf(format, args);
  va_end(args);
  return s;
}

bool FPrintf(std::FILE* f, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string s = VPrintf(format, args);
  va_end(args);
  return std::fwrite(s.data(), 1, s.size(), f) == s.size();
}
