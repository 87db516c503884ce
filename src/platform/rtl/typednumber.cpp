// The reading of typed numbers: the whole text or nothing, and the message of a refusal.
#include "platform/rtl/typednumber.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>

#include "platform/rtl/brkapart.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"

namespace {

bool IsTypedDigit(char c) { return c >= '0' && c <= '9'; }

std::string TypedLimit(double v) {
  if (v == std::trunc(v) && std::fabs(v) < 1e15) return FloatToStrF(v, ffFixed, 18, 0);
  return FloatToStrF(v, ffGeneral, 7, 0);
}

TTypedNumber RefusedText(std::string why) {
  TTypedNumber r;
  r.Refusal = std::move(why);
  return r;
}

}  // namespace

TTypedNumber ReadTypedNumber(std::string_view Text, const TNumberRule& Rule) {
  const std::string_view s = TrimView(Text);
  if (s.empty()) {
    TTypedNumber r = RefusedText("is empty");
    r.Empty = true;
    return r;
  }
  // [sign] digits [separator digits] [E [sign] digits], as a whole.
  std::size_t i = 0;
  const std::size_t n = s.size();
  std::string number;  // the same number as from_chars reads it
  if (s[i] == '+' || s[i] == '-') {
    if (s[i] == '-') number += '-';
    ++i;
  }
  const std::size_t intStart = i;
  while (i < n && IsTypedDigit(s[i])) ++i;
  const std::string_view intDigits = s.substr(intStart, i - intStart);
  std::string_view fracDigits;
  if (i < n && (s[i] == '.' || s[i] == ',')) {
    const std::size_t fracStart = ++i;
    while (i < n && IsTypedDigit(s[i])) ++i;
    fracDigits = s.substr(fracStart, i - fracStart);
  }
  if (intDigits.empty() && fracDigits.empty()) return RefusedText("is not a number");
  number.append(intDigits.empty() ? std::string_view("0") : intDigits);
  number += '.';
  number.append(fracDigits.empty() ? std::string_view("0") : fracDigits);
  long exponent = 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::size_t expStart = i;
    while (i < n && IsTypedDigit(s[i])) {
      // Far beyond any range already: more digits change nothing.
      if (exponent < 1000000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (i == expStart) return RefusedText("is not a number");
    if (negative) exponent = -exponent;
    number += 'e';
    number += std::to_string(exponent);
  }
  if (i != n) return RefusedText("is not a number");

  // The order of magnitude of the first digit that is not 0; none for 0.
  const auto order = [&]() -> long {
    if (const std::size_t k = intDigits.find_first_not_of('0'); k != std::string_view::npos)
      return static_cast<long>(intDigits.size() - 1 - k) + exponent;
    if (const std::size_t k = fracDigits.find_first_not_of('0'); k != std::string_view::npos)
      return -static_cast<long>(k + 1) + exponent;
    return LONG_MIN;
  }();
  const bool integer = Rule.Kind == TNumberRule::nkInteger;
  const bool single = Rule.Kind == TNumberRule::nkSingle;
  const std::string tooLarge = integer ? "is too large"
                               : single
                                   ? "is too large: the field keeps numbers up to " + TypedLimit(FLT_MAX) + " in size"
                                   : "is too large: the field keeps numbers up to " + TypedLimit(DBL_MAX) + " in size";
  const std::string tooSmall =
      single ? "is too close to 0: the field keeps numbers down to " + TypedLimit(FLT_TRUE_MIN) + " in size"
             : "is too close to 0: the field keeps numbers down to " + TypedLimit(DBL_TRUE_MIN) + " in size";
  double d = 0;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), d);
  if (ec == std::errc::result_out_of_range || (ec == std::errc() && order != LONG_MIN && d == 0))
    return RefusedText(order > 0 ? tooLarge : integer ? "is not a whole number" : tooSmall);
  if (ec != std::errc() || ptr != number.data() + number.size()) return RefusedText("is not a number");

  TTypedNumber r;
  if (single) {
    if (std::fabs(d) > FLT_MAX) return RefusedText(tooLarge);
    const float f = static_cast<float>(d);
    if (f == 0 && d != 0) return RefusedText(tooSmall);
    d = f;
  } else if (integer && d != std::trunc(d)) {
    return RefusedText("is not a whole number");
  }
  const bool limited = std::isfinite(Rule.Min) || std::isfinite(Rule.Max);
  if (integer && !limited && (d < INT_MIN || d > INT_MAX)) return RefusedText(tooLarge);
  if (Rule.MinExcluded ? !(d > Rule.Min) : !(d >= Rule.Min))
    return RefusedText((Rule.MinExcluded ? "must be above " : "must be at least ") + TypedLimit(Rule.Min));
  if (!(d <= Rule.Max)) return RefusedText("must be at most " + TypedLimit(Rule.Max));
  // -0 is typed as 0 and kept as 0.
  r.Value = d == 0 ? 0.0 : d;
  r.Ok = true;
  return r;
}

std::string RefusedNumberMessage(const std::string& Text, const std::string& Field, const TTypedNumber& Read) {
  if (Read.Empty) return "Please enter a number for " + Field + ".";
  return MessageQuote(TrimText(Text)) + " in " + Field + " " + Read.Refusal + ".";
}
