// The reading of typed numbers: the whole text or nothing, and the message of a refusal.
#include "platform/rtl/typednumber.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <langinfo.h>
#include <locale.h>

#include "platform/rtl/brkapart.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"

namespace {

bool IsTypedDigit(char c) { return c >= '0' && c <= '9'; }

std::string TypedLimit(double v) {
  if (v == std::trunc(v) && std::fabs(v) < 1e15) return FloatToStrF(v, ffFixed, 18, 0);
  return FloatToStrF(v, ffGeneral, 7, 0);
}

// Whether Typed is Current as a window shows it at the typed text's
// decimals (a text left as the window filled it in).
bool ShowsNumber(double Typed, double Current, long Decimals) {
  if (!std::isfinite(Current)) return false;
  // "1.234568E0007" shows tens: both rounded to them.
  if (Decimals < 0) {
    const double unit = std::pow(10.0, static_cast<double>(std::min(-Decimals, 300L)));
    return std::nearbyint(Typed / unit) == std::nearbyint(Current / unit);
  }
  const int places = static_cast<int>(std::clamp(Decimals, 0L, 60L));
  char a[512], b[512];
  const auto ra = std::to_chars(a, a + sizeof a, Typed, std::chars_format::fixed, places);
  const auto rb = std::to_chars(b, b + sizeof b, Current, std::chars_format::fixed, places);
  if (ra.ec != std::errc() || rb.ec != std::errc()) return false;
  std::string_view ta(a, static_cast<std::size_t>(ra.ptr - a)), tb(b, static_cast<std::size_t>(rb.ptr - b));
  // "-0.000" shows 0.
  const auto zero = [](std::string_view t) { return t.find_first_of("123456789") == std::string_view::npos; };
  return ta == tb || (zero(ta) && zero(tb));
}

TTypedNumber RefusedText(std::string why) {
  TTypedNumber r;
  r.Refusal = std::move(why);
  return r;
}

}  // namespace

namespace {

// A text scanned as [sign] digits [separator digits] [E [sign] digits], as a
// whole, the point and (with Comma) the comma taken as the separator.
struct TScan {
  bool Ok = false;
  std::string Number;  // the same number as from_chars reads it
  std::string_view IntDigits, FracDigits;
  long Exponent = 0;
};

TScan Scan(std::string_view s, bool Comma) {
  TScan r;
  std::size_t i = 0;
  const std::size_t n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') r.Number += '-';
    ++i;
  }
  const std::size_t intStart = i;
  while (i < n && IsTypedDigit(s[i])) ++i;
  r.IntDigits = s.substr(intStart, i - intStart);
  if (i < n && (s[i] == '.' || (Comma && s[i] == ','))) {
    const std::size_t fracStart = ++i;
    while (i < n && IsTypedDigit(s[i])) ++i;
    r.FracDigits = s.substr(fracStart, i - fracStart);
  }
  if (r.IntDigits.empty() && r.FracDigits.empty()) return r;
  r.Number.append(r.IntDigits.empty() ? std::string_view("0") : r.IntDigits);
  r.Number += '.';
  r.Number.append(r.FracDigits.empty() ? std::string_view("0") : r.FracDigits);
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::size_t expStart = i;
    while (i < n && IsTypedDigit(s[i])) {
      // Far beyond any range already: more digits change nothing.
      if (r.Exponent < 1000000) r.Exponent = r.Exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (i == expStart) return r;
    if (negative) r.Exponent = -r.Exponent;
    r.Number += 'e';
    r.Number += std::to_string(r.Exponent);
  }
  r.Ok = i == n;
  return r;
}

// Digits grouped by thousands with Group, as a user whose decimal separator
// is Decimal writes them: one to three leading digits (no group starts with
// 0), then groups of three, then the end, the decimal separator or an
// exponent: "1,000" and "-12,345.5" on a point desktop, "1.000" and
// "12.345,5" on a comma desktop.
bool GroupedByThousands(std::string_view s, char Group, char Decimal) {
  std::size_t i = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
  const std::size_t leadStart = i;
  while (i < s.size() && IsTypedDigit(s[i])) ++i;
  const std::size_t lead = i - leadStart;
  if (lead < 1 || lead > 3 || s[leadStart] == '0' || i == s.size() || s[i] != Group) return false;
  while (i < s.size() && s[i] == Group) {
    std::size_t group = 0;
    for (++i; i < s.size() && IsTypedDigit(s[i]); ++i) ++group;
    if (group != 3) return false;
  }
  return i == s.size() || s[i] == Decimal || s[i] == 'e' || s[i] == 'E';
}

// Why a text is refused whose separators its user could read otherwise: the
// separator that is not the desktop's (the comma on a point desktop, the
// point on a comma desktop) taken as a decimal separator, or as grouping
// thousands, would make it a number, or two different numbers.
std::string SeparatorRefusal(std::string_view s, char Decimal) {
  const char group = Decimal == ',' ? '.' : ',';
  const TScan asDecimal = Scan(s, true);
  std::string grouped;  // the text without its grouping
  if (GroupedByThousands(s, group, Decimal))
    for (char c : s)
      if (c != group) grouped += c;
  std::string groupedNumber = grouped;
  for (char& c : groupedNumber)
    if (c == Decimal) c = '.';
  const bool asThousands = !grouped.empty() && Scan(groupedNumber, false).Ok;
  const std::string separator = std::string("\"") + Decimal + "\"";
  if (asDecimal.Ok && asThousands) {
    double decimal = 0;
    std::from_chars(asDecimal.Number.data(), asDecimal.Number.data() + asDecimal.Number.size(), decimal);
    // Each reading as the desktop's user reads a number.
    TFormatSettings desktop = FormatSettings;
    desktop.DecimalSeparator = Decimal;
    return "could be " + grouped + " or " + FloatToStrF(decimal, ffGeneral, 15, 0, desktop) + ": type it with " +
           separator + " as the decimal separator and without thousands separators";
  }
  if (asThousands) return "is not a number: type it without thousands separators";
  if (asDecimal.Ok) return "is not a number: the decimal separator is " + separator;
  return "is not a number";
}

std::atomic<char> GDesktopSeparator{0};

char LocaleDecimalSeparator() {
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  const char separator = radix && radix[0] == ',' ? ',' : '.';
  freelocale(loc);
  return separator;
}

}  // namespace

char DesktopDecimalSeparator() {
  if (const char fixed = GDesktopSeparator.load()) return fixed;
  // The environment does not change while the program runs: asked once.
  static const char fromLocale = LocaleDecimalSeparator();
  return fromLocale;
}

void SetDesktopDecimalSeparator(char Separator) {
  GDesktopSeparator.store(Separator == ',' || Separator == '.' ? Separator : 0);
}

namespace {

// Text with the separator of the one number it is (blanks around it aside)
// written To, where that number is written with From alone; any other text
// as it is.
std::string WithSeparator(std::string_view Text, char From, char To) {
  std::string out(Text);
  const std::string_view t = TrimView(Text);
  const std::size_t at = t.find(From);
  if (From == To || at == std::string_view::npos || t.find(To) != std::string_view::npos || !Scan(t, true).Ok)
    return out;
  out[static_cast<std::size_t>(t.data() - Text.data()) + at] = To;
  return out;
}

}  // namespace

std::string DesktopNumberText(std::string_view Text) { return WithSeparator(Text, '.', DesktopDecimalSeparator()); }

std::string DesktopNumbersIn(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  std::size_t at = 0;
  while (at < Text.size()) {
    const std::size_t word = Text.find_first_not_of(' ', at);
    out.append(Text.substr(at, (word == std::string_view::npos ? Text.size() : word) - at));
    if (word == std::string_view::npos) break;
    const std::size_t end = std::min(Text.find(' ', word), Text.size());
    out += DesktopNumberText(Text.substr(word, end - word));
    at = end;
  }
  return out;
}

std::string ProgramNumberText(std::string_view Text) { return WithSeparator(Text, DesktopDecimalSeparator(), '.'); }

std::string CopiedNumberText(std::string_view Text) {
  std::string out = ProgramNumberText(Text);
  const std::string_view t = TrimView(out);
  const TScan scan = Scan(t, false);
  if (scan.Ok && scan.FracDigits.size() == 3 && GroupedByThousands(t, '.', ','))
    out.insert(static_cast<std::size_t>(scan.FracDigits.data() + scan.FracDigits.size() - out.data()), 1, '0');
  return out;
}

TShownNumber::TShownNumber(float v) : Value(v) {
  char digits[32];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, v);
  if (error == std::errc()) std::from_chars(digits, end, Value);
}

TTypedNumber ReadTypedNumber(std::string_view Text, const TNumberRule& Rule, TNumberText Whose) {
  const std::string_view s = TrimView(Text);
  if (s.empty()) {
    TTypedNumber r = RefusedText("is empty");
    r.Empty = true;
    return r;
  }
  // The point is a decimal separator on every desktop, the comma where it is
  // the desktop's; the other of the two is what the desktop's user groups
  // thousands with, so a text typed as it groups them reads two ways.
  const char decimal = DesktopDecimalSeparator();
  const char group = decimal == ',' ? '.' : ',';
  const TScan scan = Scan(s, decimal == ',');
  if (!scan.Ok || (Whose == TNumberText::Typed && GroupedByThousands(s, group, decimal)))
    return RefusedText(s.find(group) != std::string_view::npos ? SeparatorRefusal(s, decimal) : "is not a number");
  const std::string& number = scan.Number;
  const std::string_view intDigits = scan.IntDigits, fracDigits = scan.FracDigits;
  const long exponent = scan.Exponent;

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
  if (Rule.Kept) {
    const long decimals = static_cast<long>(fracDigits.size()) - exponent;
    if (!ShowsNumber(r.Value, Rule.Kept->Current, decimals)) {
      const std::string kept = TrimText(Rule.Kept->Text(r.Value));
      double back = 0;
      const auto [end, error] = std::from_chars(kept.data(), kept.data() + kept.size(), back);
      if (single) back = static_cast<float>(back);
      if (!kept.empty() && error == std::errc() && back != r.Value)
        return RefusedText("has more digits than " + Rule.Kept->File + " keeps: it would be saved as " + kept);
    }
  }
  r.Ok = true;
  return r;
}

std::string RefusedNumberMessage(const std::string& Text, const std::string& Field, const TTypedNumber& Read) {
  if (Read.Empty) return "Please enter a number for " + Field + ".";
  return MessageQuote(TrimText(Text)) + " in " + Field + " " + Read.Refusal + ".";
}
