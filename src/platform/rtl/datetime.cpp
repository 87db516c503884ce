// Date and time routines on TDateTime: encoding, decoding, parsing and formatting.
#include "platform/rtl/datetime.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"

// Converts between a day-count double and calendar fields, and between that double and text.
// Encoding and decoding meet in a day number counted from 0001-01-01 and shifted by DateDelta,
// with the time held as whole milliseconds. For output, TFormatSplitter turns a pattern into a
// list of parts, expanding nested patterns from the settings, and TDateFormatter walks that list
// to build the text. For input, ScanDate and ScanTime advance one shared TScanner position and
// leave it to TryEncodeDate and TryEncodeTime to decide whether the result exists. Overloads
// without settings use the global FormatSettings.
const std::array<std::array<int, 12>, 2> MonthDays{
    {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}, {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}}};

namespace {

// A two-digit year falls in the hundred years that start 50 years before
// the current one ("30" read in 2026 is 2030, "80" is 1980).
constexpr int TwoDigitYearCenturyWindow = 50;
// Day number (0001-01-01 = 1) of 9999-12-31.
constexpr int64_t MaxDayNumber = 3652059;

// Splits a date-time into a day number (0001-01-01 = 1) and milliseconds of
// the day. The integral part is the day and the absolute fraction the time,
// so -1.25 is the day before the origin at 06:00.
bool ToTimeStamp(TDateTime dt, int64_t& day, int64_t& msec) {
  // Beyond 4 million days (about 11,000 years) no date is valid: such a
  // value is refused before it is converted to milliseconds.
  if (!std::isfinite(dt) || std::fabs(dt) > 4.0e6) return false;
  // Rounding comes before the split, so day and time stay consistent: 0.9999999999 becomes
  // 86400000 ms, which is the next day at 00:00 and not a time of 24:00.
  const double ms = std::nearbyint(dt * static_cast<double>(MSecsPerDay));
  const auto total = static_cast<int64_t>(ms);
  day = DateDelta + total / MSecsPerDay;  // truncates towards zero
  // The sign is dropped before the remainder, so the time is not negative: -1.25 gives a total of
  // -108000000, day part -1 and 21600000 ms, which is 06:00.
  msec = (total < 0 ? -total : total) % MSecsPerDay;
  return true;
}

// Seconds and milliseconds come from a single clock reading, so they belong to the same instant.
// The result follows the std::tm conventions: years count from 1900 and months from 0.
std::tm LocalNow(int& msec) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  msec = static_cast<int>(ts.tv_nsec / 1000000);
  return tm;
}

int CurrentYear() {
  int ms;
  return LocalNow(ms).tm_year + 1900;
}

// Date-time from a date and a time of day, following the sign rule above.
TDateTime Compose(TDateTime date, TDateTime time) { return date >= 0 ? date + time : date - time; }

// --- formatting

std::string PadNumber(int n, int digits) {
  // A number with more digits than asked for is returned whole, not cut.
  std::string s = std::to_string(n);
  if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
  return s;
}

// ASCII only: format letters must not depend on the process locale.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Case-insensitive test whether fmt holds word at position p.
bool HasWordAt(const std::string& fmt, size_t p, const char* word) {
  // Only fmt is folded to upper case, so word must be given in capitals. A pattern that ends
  // inside the word does not match.
  for (size_t i = 0; word[i]; ++i)
    if (p + i >= fmt.size() || Upper(fmt[p + i]) != word[i]) return false;
  return true;
}

// Reads a pattern into its parts; see SplitDateTimeFormat.
class TFormatSplitter {
public:
  // Keeps a reference to the settings, which must outlive the splitter.
  TFormatSplitter(const TFormatSettings& fs, bool timeInC) : FSettings(fs), FTimeInC(timeInC) {}

  void Append(const std::string& fmt) {
    // Nested formats (ddddd, c, t ...) may refer to each other; two levels suffice.
    if (FLevel >= 2) return;
    // The outer pattern runs at level 1 and a nested one at level 2; a third level adds nothing,
    // which stops settings that name each other from recursing forever. Parts is shared by the
    // levels, while lastToken and use12Hour start afresh in each.
    ++FLevel;
    char lastToken = ' ';
    bool use12Hour = false;
    size_t p = 0;
    const size_t n = fmt.size();
    while (p < n) {
      const char starter = fmt[p++];
      char token = Upper(starter);
      if (token >= 'A' && token <= 'Z') {
        // "m" right after an hour means minutes ("hh:mm"), not the month.
        if (token == 'M' && lastToken == 'H') token = 'N';
        // Only letters change lastToken, so separators and quoted text between hour and minute do
        // not matter. In "hh:mm mm" the first mm is read as minutes and recorded as N, so the
        // second is the month.
        lastToken = token;
      }
      // Takes the rest of a run of the same character and returns its length. The case must match
      // too: "dD" is two runs of one letter.
      auto count = [&]() {
        int c = 1;
        while (p < n && fmt[p] == starter) {
          ++c;
          ++p;
        }
        return c;
      };
      switch (token) {
        case 'Y': Field(dfYear, count()); break;
        case 'M': Field(dfMonth, count()); break;
        case 'D': {
          int c = count();
          // One or two letters give the day number, three or four its name, five the short date
          // and six or more the long date.
          if (c <= 2) Field(dfDay, c);
          else if (c == 3 || c == 4) Field(dfDayName, c);
          else Append(c == 5 ? FSettings.ShortDateFormat : FSettings.LongDateFormat);
          break;
        }
        case 'H': {
          int c = std::min(count(), 2);
          // A 12-hour marker later in the pattern (before the next hour) applies here.
          bool quoted = false;
          // The hour part is stored before its marker is reached, hence the look ahead. It stops
          // at the first unquoted "a", marker or not, and at the next hour letter; quoted text is
          // passed over so that its letters do not count.
          for (size_t q = p; q < n; ++q) {
            char ch = fmt[q];
            if (ch == '\'' || ch == '"') {
              quoted = !quoted;
            } else if (!quoted && (ch == 'A' || ch == 'a')) {
              if (HasWordAt(fmt, q, "AM/PM") || HasWordAt(fmt, q, "A/P") || HasWordAt(fmt, q, "AMPM")) use12Hour = true;
              break;
            } else if (ch == 'H' || ch == 'h') {
              break;
            }
          }
          // Field returns a reference into Parts, which is good only until the next part is added.
          Field(dfHour, c).Hour12 = use12Hour;
          break;
        }
        case 'N': Field(dfMinute, std::min(count(), 2)); break;
        case 'S': Field(dfSecond, std::min(count(), 2)); break;
        case 'Z': Field(dfMSec, std::min(count(), 3)); break;
        case 'T': Append(count() == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat); break;
        case 'A': {
          // p has already moved past the "a", so the word starts one character back.
          const size_t a = p - 1;
          size_t len = 0;
          // The three markers differ in length, and TDateFormatter tells them apart by that length
          // alone. A new marker needs a length of its own or a change there.
          if (HasWordAt(fmt, a, "AM/PM")) len = 5;
          else if (HasWordAt(fmt, a, "A/P")) len = 3;
          else if (HasWordAt(fmt, a, "AMPM")) len = 4;
          if (len > 0) {
            // The marker keeps the case in which the pattern writes it.
            Field(dfAmPm, 0).Text = fmt.substr(a, len);
            p = a + len;
            // Covers hours written after the marker, as in "am/pm hh"; the look ahead in the hour
            // case covers those before it.
            use12Hour = true;
          } else if (HasWordAt(fmt, a, "AAAA") || HasWordAt(fmt, a, "AAA")) {
            // The longer word is tested first because "AAAA" also matches "AAA".
            const int c = HasWordAt(fmt, a, "AAAA") ? 4 : 3;
            Field(dfDayName, c);
            p = a + static_cast<size_t>(c);
          } else {
            Text(std::string(1, starter));
          }
          break;
        }
        case 'C':
          // The run is consumed and its length ignored, so "cc" expands once, like "c".
          count();
          Append(FSettings.ShortDateFormat);
          if (FTimeInC) {
            Text(" ");
            Append(FSettings.LongTimeFormat);
          }
          break;
        // "/" and ":" in a pattern stand for the format settings' date and
        // time separators (none when the settings have none).
        case '/':
          if (FSettings.DateSeparator) Text(std::string(1, FSettings.DateSeparator));
          break;
        case ':':
          if (FSettings.TimeSeparator) Text(std::string(1, FSettings.TimeSeparator));
          break;
        case '\'':
        case '"': {
          // The text ends at the same kind of quote that opened it, so the other kind can appear
          // inside. Without a closing quote the rest of the pattern is literal.
          size_t end = fmt.find(starter, p);
          if (end == std::string::npos) end = n;
          Text(fmt.substr(p, end - p));
          p = end < n ? end + 1 : n;
          break;
        }
        default: Text(std::string(1, starter)); break;
      }
    }
    --FLevel;
  }

  std::vector<TDateTimeFormatPart> Parts;

private:
  TDateTimeFormatPart& Field(TDateTimeFormatItem item, int count) {
    Parts.push_back({item, count, false, {}});
    return Parts.back();
  }
  // Literal text joins the text before it.
  void Text(const std::string& t) {
    // Parts therefore holds no two neighbouring dfText entries, even where a nested pattern begins
    // or ends with literal text.
    if (Parts.empty() || Parts.back().Item != dfText) Parts.push_back({dfText, 0, false, {}});
    Parts.back().Text += t;
  }

  const TFormatSettings& FSettings;
  bool FTimeInC;
  int FLevel = 0;
};

// Decodes the date-time once in the constructor; Append then adds formatted text to FOut. It holds
// a reference to the settings, which must outlive it.
class TDateFormatter {
public:
  TDateFormatter(TDateTime dt, const TFormatSettings& fs) : FSettings(fs) {
    int64_t day = 0, msec = 0;
    if (ToTimeStamp(dt, day, msec)) {
      FMSecOfDay = static_cast<int>(msec);
      FDayNumber = day;
    }
    // A date outside years 1..9999 leaves year, month and day at 0, while the time fields still
    // come from FMSecOfDay. A value that ToTimeStamp refuses gives zeros throughout.
    DecodeDate(dt, FYear, FMonth, FDay);
    FHour = FMSecOfDay / 3600000;
    FMin = FMSecOfDay / 60000 % 60;
    FSec = FMSecOfDay / 1000 % 60;
    FMSec = FMSecOfDay % 1000;
  }

  void Append(const std::string& fmt) {
    // Milliseconds do not count in this test: with the pattern "c", 00:00:00.500 is written as a
    // date without a time.
    for (const TDateTimeFormatPart& part : SplitDateTimeFormat(fmt, FSettings, FHour != 0 || FMin != 0 || FSec != 0)) {
      const int c = part.Count;
      switch (part.Item) {
        case dfText: FOut += part.Text; break;
        // One or two letters write the last two digits, so 2005 becomes "05"; three or more write
        // at least four digits.
        case dfYear: FOut += c <= 2 ? PadNumber(FYear % 100, 2) : PadNumber(FYear, 4); break;
        case dfMonth:
          // Month 0, from a date that could not be decoded, prints as a number here but gives no
          // text where a name is asked for.
          if (c <= 2) FOut += PadNumber(FMonth, c);
          else if (FMonth >= 1)
            FOut += c == 3 ? At(FSettings.ShortMonthNames, FMonth - 1) : At(FSettings.LongMonthNames, FMonth - 1);
          break;
        case dfDay: FOut += PadNumber(FDay, c); break;
        case dfDayName: FOut += DayName(c == 3); break;
        case dfHour: {
          int h = FHour;
          // Hour 0 becomes 12, hours 1 to 12 stay, and 13 to 23 become 1 to 11.
          if (part.Hour12) h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
          FOut += PadNumber(h, c);
          break;
        }
        case dfMinute: FOut += PadNumber(FMin, c); break;
        case dfSecond: FOut += PadNumber(FSec, c); break;
        case dfMSec: FOut += PadNumber(FMSec, c); break;
        case dfAmPm: {
          const std::string& m = part.Text;
          const bool pm = FHour >= 12;
          // The halves are cut from the marker as written, so "AM/PM" gives "PM" and "a/p" gives
          // "p". The four-letter form takes its text from the settings instead.
          if (m.size() == 5) FOut += pm ? m.substr(3, 2) : m.substr(0, 2);       // am/pm
          else if (m.size() == 3) FOut += pm ? m.substr(2, 1) : m.substr(0, 1);  // a/p
          else FOut += pm ? FSettings.TimePMString : FSettings.TimeAMString;     // ampm
          break;
        }
      }
    }
  }

  const std::string& Result() const { return FOut; }

private:
  std::string DayName(bool shortName) const {
    // An undecodable date has no weekday. The test also keeps a negative day number from becoming
    // a negative index below.
    if (FYear == 0) return std::string();
    // Day 1 gives remainder 1, a Monday. The origin 1899-12-30 is day 693594, remainder 6, a
    // Saturday.
    int dow = static_cast<int>(FDayNumber % 7);  // 0 = Sunday
    return shortName ? At(FSettings.ShortDayNames, dow) : At(FSettings.LongDayNames, dow);
  }

  const TFormatSettings& FSettings;
  std::string FOut;
  int64_t FDayNumber = 0;
  int FMSecOfDay = 0;
  int FYear = 0, FMonth = 0, FDay = 0, FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
};

// --- parsing

enum TDateOrder { doMDY, doDMY, doYMD };

// The first of the letters d, m, y or e decides the order and the rest is not looked at:
// "dd/mm/yyyy" is day first. A format with none of them counts as month first.
TDateOrder GetDateOrder(const std::string& fmt) {
  for (char c : fmt) {
    switch (Upper(c)) {
      case 'E':
      case 'Y': return doYMD;
      case 'M': return doMDY;
      case 'D': return doDMY;
      default: break;
    }
  }
  return doMDY;
}

// A cursor over the input text. The reading methods skip blanks first and do not put them back on
// failure, though a failed match consumes nothing else. S is a reference, so the text must outlive
// the scanner.
class TScanner {
public:
  explicit TScanner(const std::string& s) : S(s) {}

  void Blanks() {
    while (Pos < S.size() && S[Pos] == ' ') ++Pos;
  }
  bool AtEnd() const { return Pos >= S.size(); }

  // Up to four digits (stops once the value reaches 1000).
  bool Number(int& n, int& digits) {
    Blanks();
    size_t start = Pos;
    n = 0;
    while (Pos < S.size() && S[Pos] >= '0' && S[Pos] <= '9' && n < 1000) n = n * 10 + (S[Pos++] - '0');
    // The digit count includes leading zeros, so "08" gives 8 with two digits. ScanDate relies on
    // this to tell the year "24" from "0024". The limit on the value also rules out overflow: n is
    // at most 9999.
    digits = static_cast<int>(Pos - start);
    return digits > 0;
  }

  bool Char(char c) {
    Blanks();
    if (Pos < S.size() && S[Pos] == c) {
      ++Pos;
      return true;
    }
    return false;
  }

  bool Word(const std::string& w) {
    // An empty word would match anywhere, so an empty AM or PM string in the settings would
    // otherwise be found in every time.
    if (w.empty()) return false;
    Blanks();
    if (Pos + w.size() > S.size()) return false;
    for (size_t i = 0; i < w.size(); ++i)
      if (Upper(S[Pos + i]) != Upper(w[i])) return false;
    // There is no check that the word ends here; leftover letters are caught by the caller's later
    // steps or its AtEnd test.
    Pos += w.size();
    return true;
  }

  const std::string& S;
  size_t Pos = 0;
};

// Reads two numbers and an optional third, then gives them their roles by the order in
// ShortDateFormat. The scanner stops after the date and any blanks, so a time may follow. date is
// set only on success.
bool ScanDate(TScanner& sc, TDateTime& date, const TFormatSettings& fs) {
  const TDateOrder order = GetDateOrder(fs.ShortDateFormat);
  int n1, n2, n3, l1, l2, l3;
  if (!(sc.Number(n1, l1) && sc.Char(fs.DateSeparator) && sc.Number(n2, l2))) return false;
  int y, m, d;
  if (sc.Char(fs.DateSeparator)) {
    if (!sc.Number(n3, l3)) return false;
    int yearLen;
    switch (order) {
      case doMDY:
        y = n3;
        yearLen = l3;
        m = n1;
        d = n2;
        break;
      case doDMY:
        y = n3;
        yearLen = l3;
        m = n2;
        d = n1;
        break;
      default:
        y = n1;
        yearLen = l1;
        m = n2;
        d = n3;
        break;
    }
    if (yearLen <= 2) {
      // In 2026 the base is 1976 and its century 1900: "80" becomes 1980 and stays, while "30"
      // becomes 1930, lies below the base and moves to 2030.
      const int centuryBase = CurrentYear() - TwoDigitYearCenturyWindow;
      y += centuryBase / 100 * 100;
      if (y < centuryBase) y += 100;
    }
  } else {
    y = CurrentYear();
    // With no year written, the year-first and month-first orders both read month, then day.
    if (order == doDMY) {
      d = n1;
      m = n2;
    } else {
      m = n1;
      d = n2;
    }
  }
  // One separator after a full three-part date is accepted and dropped, as in "2024.01.31." with
  // "." as separator. The result is ignored because it is optional.
  sc.Char(fs.DateSeparator);
  sc.Blanks();
  return TryEncodeDate(y, m, d, date);
}

// Sets baseHour to the hours the marker adds, 0 or 12, and leaves it alone when there is no
// marker. The strings of the settings are tried before the plain English ones.
bool ScanAmPm(TScanner& sc, const TFormatSettings& fs, int& baseHour) {
  if (sc.Word(fs.TimeAMString) || sc.Word("AM")) {
    baseHour = 0;
    return true;
  }
  if (sc.Word(fs.TimePMString) || sc.Word("PM")) {
    baseHour = 12;
    return true;
  }
  return false;
}

// Accepts the marker before or after the digits. Minutes, seconds and fraction may be left out
// from the right, so "5" is 05:00, but a separator must be followed by a number.
bool ScanTime(TScanner& sc, TDateTime& time, const TFormatSettings& fs) {
  int baseHour = -1;
  if (ScanAmPm(sc, fs, baseHour)) sc.Blanks();
  int hour, min = 0, sec = 0, msec = 0, len;
  if (!sc.Number(hour, len)) return false;
  if (sc.Char(fs.TimeSeparator)) {
    if (!sc.Number(min, len)) return false;
    if (sc.Char(fs.TimeSeparator)) {
      if (!sc.Number(sec, len)) return false;
      if (sc.Char(fs.DecimalSeparator) || sc.Char('.')) {
        // The digits are a fraction of the second.
        size_t start = sc.Pos;
        // The first digit counts hundreds of milliseconds: "5" is 500 and "05" is 50. After three
        // digits scale is 0, so "1234" gives 123; further digits are consumed but add nothing.
        int scale = 100;
        msec = 0;
        while (sc.Pos < sc.S.size() && sc.S[sc.Pos] >= '0' && sc.S[sc.Pos] <= '9') {
          msec += (sc.S[sc.Pos] - '0') * scale;
          scale /= 10;
          ++sc.Pos;
        }
        if (sc.Pos == start) return false;
      }
    }
  }
  // baseHour is still -1 only if no marker came first, so a second marker is left unread and fails
  // the caller's AtEnd test.
  if (baseHour < 0) ScanAmPm(sc, fs, baseHour);
  if (baseHour >= 0) {
    // On the 12-hour clock only 1 to 12 are valid, and 12 counts as 0 before the base is added: 12
    // AM is 0, 12 PM is 12, 1 PM is 13.
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour += baseHour;
  }
  sc.Blanks();
  return TryEncodeTime(hour, min, sec, msec, time);
}

[[noreturn]] void ConvertError(const std::string& s, const char* what) {
  throw EConvertError(MessageQuote(s, '\'') + " is not a valid " + what);
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return At(MonthDays[IsLeapYear(year) ? 1 : 0], month - 1);
}

// Checks that the date exists before computing, and leaves the output untouched when it returns
// false.
bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
  int dayOfYear = day;
  for (int i = 1; i < month; ++i) dayOfYear += DaysInAMonth(year, i);
  const int y = year - 1;
  // Counts the days of the full years before this one with their leap days, then adds the day of
  // the year. For 1899-12-30, y is 1898: 692770 + 474 - 18 + 4 + 364 = 693594, less DateDelta is
  // 0.
  date = static_cast<TDateTime>(y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear - DateDelta);
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
  if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000) return false;
  // The sum is at most 86399999, which fits an int. 18:00 is 64800000 ms, or 0.75.
  time = static_cast<TDateTime>(hour * 3600000 + min * 60000 + sec * 1000 + msec) / static_cast<TDateTime>(MSecsPerDay);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
  return d;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError("Invalid argument to time encode");
  return t;
}

void DecodeDateFully(TDateTime date, int& year, int& month, int& day, int& dow) {
  // Clearing the outputs first means a refused value reports zeros in all four fields.
  year = month = day = dow = 0;
  int64_t t, msec;
  if (!ToTimeStamp(date, t, msec) || t <= 0 || t > MaxDayNumber) return;
  constexpr int64_t D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
  // Must be taken before t is made zero-based below, because the remainder is 0 on Sundays only
  // for the one-based day number.
  dow = static_cast<int>(t % 7) + 1;
  --t;
  int64_t y = 1;
  y += t / D400 * 400;
  t %= D400;
  int64_t i = t / D100, d = t % D100;
  // The last day of a 400-year cycle would land in a fifth century, since the fourth is one day
  // longer. For 2000-12-31 the remainder 146096 gives i = 4 and d = 0, corrected to 3 and 36524.
  if (i == 4) {
    --i;
    d += D100;
  }
  y += i * 100;
  y += d / D4 * 4;
  d %= D4;
  i = d / D1;
  d %= D1;
  // The same correction for the leap day that ends a four-year group: for 2000-12-31, d is 1460
  // here, giving year index 4 and day 0, corrected to 3 and 365.
  if (i == 4) {
    --i;
    d += D1;
  }
  y += i;
  year = static_cast<int>(y);
  int m = 1;
  // d is the zero-based day of the year; taking off whole months leaves the zero-based day of the
  // month.
  while (d >= DaysInAMonth(year, m)) {
    d -= DaysInAMonth(year, m);
    ++m;
  }
  month = m;
  day = static_cast<int>(d) + 1;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
  int dow;
  DecodeDateFully(date, year, month, day, dow);
}

void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec) {
  int64_t day, ms = 0;
  // A value that cannot be split decodes as 00:00:00.000 and raises no error.
  if (!ToTimeStamp(time, day, ms)) ms = 0;
  hour = static_cast<int>(ms / 3600000);
  min = static_cast<int>(ms / 60000 % 60);
  sec = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

int DayOfWeek(TDateTime date) {
  int y, m, d, dow;
  DecodeDateFully(date, y, m, d, dow);
  return dow;
}

TDateTime IncMonth(TDateTime date, int numberOfMonths) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  if (y == 0) throw EConvertError("Invalid argument to date encode");
  // Months are counted in one 64-bit number, so a large step cannot overflow. For 2024-11-30 plus
  // 3 the total is 24301, which gives year 2025, month 2, and the day is cut to 28.
  const int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + numberOfMonths;
  // Rounds down for negative totals as well, so the month stays within 1..12: a total of -1 gives
  // year -1, month 12, which the range check then refuses.
  const int64_t ny = total >= 0 ? total / 12 : (total - 11) / 12;
  const int nm = static_cast<int>(total - ny * 12) + 1;
  if (ny < 1 || ny > 9999) throw EConvertError("Invalid argument to date encode");
  const int nd = std::min(d, DaysInAMonth(static_cast<int>(ny), nm));
  const TDateTime newDate = EncodeDate(static_cast<int>(ny), nm, nd);
  int hh, nn, ss, ms;
  DecodeTime(date, hh, nn, ss, ms);
  // Compose subtracts the time for dates before the origin; plain addition would move them to
  // another day.
  return Compose(newDate, EncodeTime(hh, nn, ss, ms));
}

TDateTime Now() {
  int ms;
  // Date and time come from one reading. Adding separate Date() and Time() calls could pair the
  // old day with the new time around midnight.
  std::tm tm = LocalNow(ms);
  return Compose(EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                 EncodeTime(tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59), ms));
}

TDateTime Date() {
  int ms;
  std::tm tm = LocalNow(ms);
  return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

TDateTime Time() {
  int ms;
  std::tm tm = LocalNow(ms);
  return EncodeTime(tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59), ms);
}

TDateTime UnixToDateTime(int64_t unixTime) {
  // 25569 is the number of days from 1899-12-30 to 1970-01-01.
  return 25569.0 + static_cast<TDateTime>(unixTime) / static_cast<TDateTime>(SecsPerDay);
}

int64_t DateTimeToUnix(TDateTime value) {
  // Rounds to the nearest second, since a fraction of a day is seldom exact in a double;
  // truncation could lose a second. 25569.5 gives 43200.
  const double seconds = std::nearbyint((value - 25569.0) * SecsPerDay);
  // Beyond the 64-bit range (or not a number) the conversion is undefined.
  if (!(std::fabs(seconds) < 9.2e18)) throw EConvertError("Invalid argument to date encode");
  return static_cast<int64_t>(seconds);
}

std::vector<TDateTimeFormatPart> SplitDateTimeFormat(const std::string& format, const TFormatSettings& settings,
                                                     bool timeInC) {
  TFormatSplitter s(settings, timeInC);
  s.Append(format);
  // A member of a local object is not moved on return by itself; std::move avoids copying the
  // list.
  return std::move(s.Parts);
}

std::string FormatDateTime(const std::string& format, TDateTime dateTime, const TFormatSettings& settings) {
  TDateFormatter f(dateTime, settings);
  f.Append(format.empty() ? std::string("c") : format);
  return f.Result();
}

std::string FormatDateTime(const std::string& format, TDateTime dateTime) {
  return FormatDateTime(format, dateTime, FormatSettings);
}

std::string DateToStr(TDateTime date, const TFormatSettings& settings) {
  return FormatDateTime(settings.ShortDateFormat, date, settings);
}
std::string TimeToStr(TDateTime time, const TFormatSettings& settings) {
  return FormatDateTime(settings.LongTimeFormat, time, settings);
}
std::string DateTimeToStr(TDateTime dateTime, const TFormatSettings& settings) {
  return FormatDateTime("c", dateTime, settings);
}
std::string DateToStr(TDateTime date) { return DateToStr(date, FormatSettings); }
std::string TimeToStr(TDateTime time) { return TimeToStr(time, FormatSettings); }
std::string DateTimeToStr(TDateTime dateTime) { return DateTimeToStr(dateTime, FormatSettings); }

bool TryStrToDate(const std::string& s, TDateTime& value, const TFormatSettings& settings) {
  TScanner sc(s);
  TDateTime d;
  // Text left after the date makes the whole string invalid, and value changes only on success.
  if (!ScanDate(sc, d, settings) || !sc.AtEnd()) return false;
  value = d;
  return true;
}

bool TryStrToTime(const std::string& s, TDateTime& value, const TFormatSettings& settings) {
  TScanner sc(s);
  TDateTime t;
  if (!ScanTime(sc, t, settings) || !sc.AtEnd()) return false;
  value = t;
  return true;
}

// Tries a date, alone or followed by a time, and otherwise reads the whole text again as a time.
// "12:30" with "/" as date separator fails as a date and gives 0.520833..., a time on day 0.
bool TryStrToDateTime(const std::string& s, TDateTime& value, const TFormatSettings& settings) {
  TScanner sc(s);
  TDateTime d, t = 0;
  if (ScanDate(sc, d, settings) && (sc.AtEnd() || (ScanTime(sc, t, settings) && sc.AtEnd()))) {
    value = Compose(d, t);
    return true;
  }
  return TryStrToTime(s, value, settings);
}

TDateTime StrToDate(const std::string& s, const TFormatSettings& settings) {
  TDateTime v;
  // ConvertError does not return, so v is set whenever the return below is reached.
  if (!TryStrToDate(s, v, settings)) ConvertError(s, "date");
  return v;
}

TDateTime StrToTime(const std::string& s, const TFormatSettings& settings) {
  TDateTime v;
  if (!TryStrToTime(s, v, settings)) ConvertError(s, "time");
  return v;
}

TDateTime StrToDateTime(const std::string& s, const TFormatSettings& settings) {
  TDateTime v;
  if (!TryStrToDateTime(s, v, settings)) ConvertError(s, "date and time");
  return v;
}

bool TryStrToDate(const std::string& s, TDateTime& value) { return TryStrToDate(s, value, FormatSettings); }
bool TryStrToTime(const std::string& s, TDateTime& value) { return TryStrToTime(s, value, FormatSettings); }
bool TryStrToDateTime(const std::string& s, TDateTime& value) { return TryStrToDateTime(s, value, FormatSettings); }
TDateTime StrToDate(const std::string& s) { return StrToDate(s, FormatSettings); }
TDateTime StrToTime(const std::string& s) { return StrToTime(s, FormatSettings); }
TDateTime StrToDateTime(const std::string& s) { return StrToDateTime(s, FormatSettings); }
