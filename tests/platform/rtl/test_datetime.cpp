// Tests of the date and time routines: encoding, leap years, negative values, formats and parsing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

namespace {

// Plain numbers with no check, so the tables can also hold dates that do not exist, such as month
// 13 or year 0.
struct Ymd {
  int y, m, d;
};

// Joins day and time by the rule for values before day 0, where the fraction counts away from
// zero. 1899-12-29 06:00 is -1 and 0.25, so it must be -1.25; adding would give -0.75, which reads
// as 18:00 on the 30th.
TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
  TDateTime date = EncodeDate(y, m, d), time = EncodeTime(h, n, s, ms);
  return date >= 0 ? date + time : date - time;
}

// Takes the year from the clock, so that expectations which depend on the current year do not go
// stale.
int ThisYear() {
  int y, m, d;
  DecodeDate(Date(), y, m, d);
  return y;
}

}  // namespace

TEST(DateTime, EncodeDateRejectsDaysThatDoNotExist) {
  // 1900 and 2100 divide by 100 but not by 400, so they have no 29 February. Years 0 and 10000 lie
  // just outside the range 1 to 9999.
  const Ymd bad[] = {{2001, 2, 29}, {2001, 2, 30}, {1900, 2, 29}, {2100, 2, 29}, {2024, 4, 31}, {2024, 13, 1},
                     {2024, 0, 1},  {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}, {-5, 1, 1}};
  for (const auto& c : bad) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    try {
      EncodeDate(c.y, c.m, c.d);
      // Records the failure without leaving the test, so the TryEncodeDate check and the remaining
      // rows still run.
      ADD_FAILURE() << "no EConvertError";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
    // A marker value: a refused date must leave the caller's variable as it was.
    TDateTime unused = 123;
    EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, unused));
    EXPECT_EQ(unused, 123);
  }
  EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
  EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
}

TEST(DateTime, LeapYearsAndMonthLengths) {
  const std::pair<int, bool> years[] = {{1900, false}, {2000, true},  {2023, false},
                                        {2024, true},  {2100, false}, {1600, true}};
  for (auto [y, leap] : years) EXPECT_EQ(IsLeapYear(y), leap) << y;
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInAMonth(1900, 2), 28);
  EXPECT_EQ(DaysInAMonth(2023, 12), 31);
  // A month that does not exist gives 0 days, not an exception.
  EXPECT_EQ(DaysInAMonth(2023, 13), 0);
  // The first index is 1 for a leap year, the second counts months from 0, so this is February of
  // a leap year.
  EXPECT_EQ(MonthDays[1][1], 29);
}

TEST(DateTime, DayNumbersMatchTheOrigin) {
  // Whole days are exact in a double, so they can be compared with ==. Day 0 is 1899-12-30, which
  // makes 1900-01-01 day 2, and earlier dates are negative.
  const std::pair<Ymd, double> known[] = {{{1899, 12, 30}, 0},   {{1900, 1, 1}, 2},         {{2000, 1, 1}, 36526},
                                          {{1, 1, 1}, -693593},  {{9999, 12, 31}, 2958465}, {{1899, 12, 29}, -1},
                                          {{1970, 1, 1}, 25569}, {{2024, 3, 5}, 45356}};
  for (const auto& [d, value] : known) EXPECT_EQ(EncodeDate(d.y, d.m, d.d), value) << d.y << "-" << d.m << "-" << d.d;
}

TEST(DateTime, EncodeDecodeRoundTrip) {
  // Covers both ends of the range, leap days and the days around 0, where the sign changes.
  // 1752-09-03 was skipped in the British calendar but counts as an ordinary day here.
  const Ymd dates[] = {{1, 1, 1},     {1600, 2, 29}, {1752, 9, 3},  {1899, 12, 29}, {1899, 12, 30}, {1899, 12, 31},
                       {1900, 2, 28}, {1900, 3, 1},  {2000, 2, 29}, {2000, 12, 31}, {2024, 3, 5},   {9999, 12, 31}};
  // 23:59:59.999 is the last time a day can hold; a decoder that rounds too coarsely would move it
  // to the next date.
  const int times[][4] = {{0, 0, 0, 0}, {6, 0, 0, 0}, {23, 59, 59, 999}, {12, 34, 56, 789}};
  for (const auto& d : dates) {
    for (const auto& t : times) {
      TDateTime dt = At(d.y, d.m, d.d, t[0], t[1], t[2], t[3]);
      int y, m, day, h, n, s, ms;
      DecodeDate(dt, y, m, day);
      DecodeTime(dt, h, n, s, ms);
      SCOPED_TRACE(dt);
      EXPECT_EQ(y, d.y);
      EXPECT_EQ(m, d.m);
      EXPECT_EQ(day, d.d);
      EXPECT_EQ(h, t[0]);
      EXPECT_EQ(n, t[1]);
      EXPECT_EQ(s, t[2]);
      EXPECT_EQ(ms, t[3]);
    }
  }
}

TEST(DateTime, NegativeValuesCountTheTimeFromTheDaysStart) {
  int y, m, d, h, n, s, ms;
  // The whole part -1 gives 29 December and the size of the fraction, 0.25, gives 06:00. Rounding
  // down to -2 would give the wrong day.
  DecodeDate(-1.25, y, m, d);
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{1899, 12, 29, 6, 0, 0, 0}));
  // The whole part is 0 here, so -0.5 means noon on 1899-12-30, the same moment as +0.5.
  DecodeDate(-0.5, y, m, d);
  DecodeTime(-0.5, h, n, s, ms);
  EXPECT_EQ((std::vector<int>{y, m, d, h}), (std::vector<int>{1899, 12, 30, 12}));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25), "1899-12-29 06:00");

  // Out of range and non-finite values decode as zeros instead of failing.
  for (double bad : {-700000.0, 3000000.0, double(NAN), double(INFINITY)}) {
    // The variables still hold the previous date, so a sum of 0 also shows that the call wrote to
    // them. The finite values lie beyond -693593 and 2958465, the first and last day numbers.
    DecodeDate(bad, y, m, d);
    EXPECT_EQ(y + m + d, 0) << bad;
  }
}

TEST(DateTime, EncodeTime) {
  EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  // One field per row is just outside its range; 24:00 is not accepted as the end of a day.
  const int bad[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const auto& t : bad) {
    try {
      EncodeTime(t[0], t[1], t[2], t[3]);
      ADD_FAILURE() << "no EConvertError";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to time encode");
    }
  }
  // A value a hair below midnight rounds to the next day's 00:00.
  int h, n, s, ms, y, m, d;
  // This is about 9 microseconds short of midnight, less than half a millisecond. DecodeTime and
  // DecodeDate must round alike: if just the time were rounded, the result would be 00:00 on the
  // 5th, a day too early.
  TDateTime late = EncodeDate(2024, 3, 5) + 0.9999999999;
  DecodeTime(late, h, n, s, ms);
  DecodeDate(late, y, m, d);
  EXPECT_EQ((std::vector<int>{d, h, n, s, ms}), (std::vector<int>{6, 0, 0, 0, 0}));
}

TEST(DateTime, DayOfWeekAndIncMonth) {
  // Days run from 1 for Sunday to 7 for Saturday. The last three dates have the numbers 0, -6 and
  // -693593, where a plain remainder would turn negative.
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5)), 3);    // Tuesday
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);  // Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1);  // Sunday
  EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);       // Monday

  struct Case {
    Ymd from;
    int months;
    Ymd to;
  };
  // A day the target month lacks is cut to its last one: 31 March 2024 less 13 months is February
  // 2023, so the 28th. The last row crosses day 0, from about -1.77 to 30.77, so the time has to
  // change its sign with the date.
  const Case cases[] = {{{2024, 1, 31}, 1, {2024, 2, 29}},   {{2023, 1, 31}, 1, {2023, 2, 28}},
                        {{2024, 12, 15}, 1, {2025, 1, 15}},  {{2024, 1, 15}, -1, {2023, 12, 15}},
                        {{2024, 3, 31}, -13, {2023, 2, 28}}, {{2024, 5, 10}, 24, {2026, 5, 10}},
                        {{1899, 12, 29}, 1, {1900, 1, 29}}};
  for (const auto& c : cases) {
    TDateTime r = IncMonth(At(c.from.y, c.from.m, c.from.d, 18, 30), c.months);
    int y, m, d, h, n, s, ms;
    DecodeDate(r, y, m, d);
    DecodeTime(r, h, n, s, ms);
    SCOPED_TRACE(std::to_string(c.from.y) + "-" + std::to_string(c.from.m) + " + " + std::to_string(c.months));
    EXPECT_EQ((std::vector<int>{y, m, d, h, n}), (std::vector<int>{c.to.y, c.to.m, c.to.d, 18, 30}));
  }
  // The result would fall in January 10000, past the last year that can be encoded.
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
}

TEST(DateTime, FormatPatterns) {
  const TDateTime afternoon = At(2024, 3, 5, 14, 7, 9, 45);
  // Five minutes after midnight, the hour that a 12-hour clock shows as 12 and not 0.
  const TDateTime morning = At(2024, 11, 23, 0, 5, 0, 0);
  struct Case {
    const char* pattern;
    TDateTime value;
    const char* expected;
  };
  // An m means minutes right after an hour but the month elsewhere: "hh:nn mm" ends in 03 because
  // nn came between. An am/pm marker also changes hours written before it, so "h:nn am/pm" starts
  // with 2, and the formatter has to know of the marker before it writes the hour. With c, the
  // time is left out when the value is a whole day.
  const Case cases[] = {
      {"dd/mm/yyyy hh:nn", At(2024, 3, 5, 14, 7), "05/03/2024 14:07"},
      {"d/m/yy", afternoon, "5/3/24"},
      {"ddd dddd", afternoon, "Tue Tuesday"},
      {"mmm mmmm", afternoon, "Mar March"},
      {"MMMMM", afternoon, "March"},
      {"ddddd", afternoon, "05/03/2024"},
      {"dddddd", afternoon, "Tuesday, 5 March 2024"},
      {"h:n:s.z", afternoon, "14:7:9.45"},
      {"hh:nn:ss.zzz", afternoon, "14:07:09.045"},
      {"hh:mm", afternoon, "14:07"},  // m after h is minutes
      {"h mm", afternoon, "14 07"},
      {"mm hh", afternoon, "03 14"},
      {"hh:nn mm", afternoon, "14:07 03"},
      {"h:nn am/pm", afternoon, "2:07 pm"},
      {"h:nn AM/PM", morning, "12:05 AM"},
      {"h:nn A/P", afternoon, "2:07 P"},
      {"hh:nn ampm", afternoon, "02:07 PM"},
      {"h 'am/pm' h", afternoon, "14 am/pm 14"},  // a quoted marker is text
      {"t", afternoon, "14:07"},
      {"tt", afternoon, "14:07:09"},
      {"c", afternoon, "05/03/2024 14:07:09"},
      {"c", EncodeDate(2024, 3, 5), "05/03/2024"},
      {"", EncodeDate(2024, 3, 5), "05/03/2024"},
      {"\"Day\" d 'of' mmmm", afternoon, "Day 5 of March"},
      {"yyyy\"unclosed", afternoon, "2024unclosed"},
      {"yyy-y", afternoon, "2024-24"},
      {"aaa aaaa", afternoon, "Tue Tuesday"},
      {"[x]", afternoon, "[x]"},
      {"dd.mm.yyyy", At(1, 1, 1), "01.01.0001"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, c.value), c.expected) << c.pattern;
}

TEST(DateTime, FormatUsesTheGivenSettings) {
  TFormatSettings fs;
  // In a pattern, "/" and ":" stand for these separators, so "yyyy/mm/dd" comes out as 2024-03-05
  // and "hh:nn" as 14.07.
  fs.DateSeparator = '-';
  fs.TimeSeparator = '.';
  fs.ShortDateFormat = "yyyy/mm/dd";
  fs.LongTimeFormat = "hh:nn";
  fs.TimeAMString = "vorm.";
  fs.TimePMString = "nachm.";
  // Month names count from 0, so index 2 is March.
  fs.ShortMonthNames[2] = "Mrz";
  const TDateTime t = At(2024, 3, 5, 14, 7, 9);
  EXPECT_EQ(FormatDateTime("c", t, fs), "2024-03-05 14.07");
  // The ampm marker takes its text from the settings, while am/pm and A/P spell theirs in the
  // pattern.
  EXPECT_EQ(FormatDateTime("d mmm h ampm", t, fs), "5 Mrz 2 nachm.");
  EXPECT_EQ(DateToStr(t, fs), "2024-03-05");
  EXPECT_EQ(TimeToStr(t, fs), "14.07");
  EXPECT_EQ(DateTimeToStr(t, fs), "2024-03-05 14.07");
  // The global settings are the defaults.
  EXPECT_EQ(DateToStr(t), "05/03/2024");
  EXPECT_EQ(TimeToStr(t), "14:07:09");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "05/03/2024");
}

TEST(DateTime, StrToDateFollowsTheShortDateOrder) {
  EXPECT_EQ(StrToDate("05/03/2024"), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDate(" 5 / 3 / 2024 "), EncodeDate(2024, 3, 5));
  // A date without a year takes the current one.
  EXPECT_EQ(StrToDate("5/3"), EncodeDate(ThisYear(), 3, 5));

  TFormatSettings us;
  // The order of day and month comes from this pattern, not from the text: the same day is now
  // written 3/5.
  us.ShortDateFormat = "m/d/yyyy";
  EXPECT_EQ(StrToDate("3/5/2024", us), EncodeDate(2024, 3, 5));
  TFormatSettings iso;
  iso.ShortDateFormat = "yyyy-mm-dd";
  iso.DateSeparator = '-';
  EXPECT_EQ(StrToDate("2024-03-05", iso), EncodeDate(2024, 3, 5));

  // Two-digit years fall in the hundred years from fifty years ago.
  const int base = ThisYear() - 50;
  for (int yy : {0, 1, 49, 50, 51, 99}) {
    // With a base of 1975, 99 gives 1999 and stays, while 1 gives 1901, lies before the base and
    // moves to 2001.
    int expected = base / 100 * 100 + yy;
    if (expected < base) expected += 100;
    char text[16];
    std::snprintf(text, sizeof text, "1/1/%02d", yy);
    EXPECT_EQ(StrToDate(text), EncodeDate(expected, 1, 1)) << text;
  }
  EXPECT_EQ(StrToDate("1/1/0024"), EncodeDate(24, 1, 1));  // four digits are taken as written

  // "5/13/2024" must fail rather than have day and month swapped to fit, and "5-3-2024" fails
  // because the separator is not the one in the settings.
  const char* bad[] = {"", "31/02/2024", "5-3-2024", "05/03/2024x", "a/b/c", "05/", "05/03/", "12345/1/1", "5/13/2024"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    try {
      StrToDate(text);
      ADD_FAILURE() << "no EConvertError";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid date");
    }
    TDateTime v = 7;
    EXPECT_FALSE(TryStrToDate(text, v));
    EXPECT_EQ(v, 7);
  }
}

TEST(DateTime, StrToTimeAndDateTime) {
  struct Case {
    const char* text;
    int h, n, s, ms;
  };
  // The digits after the point are a fraction of a second, so .25 is 250 ms and not 25. With a
  // marker, 12 AM is hour 0 and 12 PM stays 12. The marker may stand in front, and a lone number
  // is the hour.
  const Case good[] = {{"14:07", 14, 7, 0, 0},
                       {"14:07:05", 14, 7, 5, 0},
                       {"14:07:05.25", 14, 7, 5, 250},
                       {"2:07 PM", 14, 7, 0, 0},
                       {"2:07pm", 14, 7, 0, 0},
                       {"12:00 AM", 0, 0, 0, 0},
                       {"12:30 PM", 12, 30, 0, 0},
                       {"AM 9:15", 9, 15, 0, 0},
                       {"7", 7, 0, 0, 0},
                       {" 23:59:59.999 ", 23, 59, 59, 999}};
  for (const auto& c : good) {
    SCOPED_TRACE(c.text);
    TDateTime t = StrToTime(c.text);
    int h, n, s, ms;
    DecodeTime(t, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{h, n, s, ms}), (std::vector<int>{c.h, c.n, c.s, c.ms}));
  }
  // With a marker the hour must be 1 to 12, so both 13:00 PM and 0:30 AM are refused. A separator
  // with nothing after it is an error too.
  for (const char* text : {"25:00", "14:", "14:60", "13:00 PM", "0:30 AM", "noon", "14:07:05.", ""}) {
    SCOPED_TRACE(text);
    try {
      StrToTime(text);
      ADD_FAILURE() << "no EConvertError";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid time");
    }
  }

  EXPECT_EQ(StrToDateTime("05/03/2024 14:07"), At(2024, 3, 5, 14, 7));
  EXPECT_EQ(StrToDateTime("05/03/2024"), EncodeDate(2024, 3, 5));
  // The parser has to subtract the time from a negative day, as At does; adding would give -0.75.
  EXPECT_EQ(StrToDateTime("29/12/1899 06:00"), -1.25);
  // A time alone is accepted and leaves the day part at 0.
  EXPECT_DOUBLE_EQ(StrToDateTime("14:07"), EncodeTime(14, 7, 0, 0));
  EXPECT_THROW(StrToDateTime("05/03/2024 14:07 extra"), EConvertError);
  try {
    StrToDateTime("soon");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'soon' is not a valid date and time");
  }
  // Formatting and parsing with the same settings agree.
  const TDateTime t = At(2031, 7, 19, 8, 9, 10);
  // Exact equality works because t has whole seconds; the default long time format would drop
  // milliseconds.
  EXPECT_EQ(StrToDateTime(DateTimeToStr(t)), t);
}

TEST(DateTime, ClockAndUnixTime) {
  // Two separate clock readings, so midnight may pass between them; the limit of 2.0 below leaves
  // room for that.
  const TDateTime now = Now(), today = Date();
  EXPECT_GT(now, EncodeDate(2020, 1, 1));
  EXPECT_EQ(today, std::floor(today));
  EXPECT_LT(std::fabs(now - today), 2.0);
  const TDateTime t = Time();
  EXPECT_GE(t, 0.0);
  EXPECT_LT(t, 1.0);

  EXPECT_EQ(UnixToDateTime(0), EncodeDate(1970, 1, 1));
  EXPECT_EQ(UnixToDateTime(86400 + 43200), EncodeDate(1970, 1, 2) + 0.5);
  // Day 45356 less 25569 for 1970-01-01 is 19787 days, or 1709596800 seconds; 14:07:09 adds 50829.
  // No time zone shift is applied.
  EXPECT_EQ(DateTimeToUnix(At(2024, 3, 5, 14, 7, 9)), 1709647629);
}
