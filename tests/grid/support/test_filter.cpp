// Filter conditions matched against cell texts, with "," as thousands and "."
// as decimal separator and dates as d/M/yyyy.
#include <gtest/gtest.h>

#include <string>

#include "grid/support/grid_utilities.h"
#include "platform/rtl/formatsettings.h"

namespace {

// Conditions with wildcards, comparisons, negation and joined parts are run against cell texts,
// followed by the smaller parsing routines they can be built from. All of them read the global
// FormatSettings, so the fixture saves it, sets known separators and a day-first date order, and
// puts the old values back. A test may change the settings again in its body, since the restore
// uses the copy taken in SetUp.
struct Filter : ::testing::Test {
  TFormatSettings Saved;
  void SetUp() override {
    Saved = FormatSettings;
    FormatSettings.ThousandSeparator = ',';
    FormatSettings.DecimalSeparator = '.';
    FormatSettings.DateSeparator = '/';
    FormatSettings.ShortDateFormat = "d/M/yyyy";
  }
  void TearDown() override { FormatSettings = Saved; }
};

TEST_F(Filter, ConditionsAgainstValues) {
  // Parts joined by delimiters are evaluated from left to right without precedence: "x|y&z"
  // against "x" is (true or false) and false, hence no match. Blanks outside quotes are dropped
  // from the condition but not from the value, so "a b" matches "ab" and not "a b".
  struct {
    const char* condition;
    const char* value;
    bool caseSensitive;
    bool match;
  } cases[] = {
      {"", "", true, true},
      {"", "x", true, false},
      {"=abc", "abc", true, true},
      {"abc", "abcd", true, false},
      {"a*", "abc", true, true},
      {"*c", "abc", true, true},
      {"*c", "abd", true, false},
      {"a?c", "abc", true, true},
      {"a?c", "ac", true, false},
      {"\\*", "*", true, true},
      {"\\*", "a", true, false},
      {"!abc", "abc", true, false},
      {"!abc", "abd", true, true},
      {">1,000", "2,500", true, true},
      {">1,000", "999", true, false},
      {">=10&<=20", "15", true, true},
      {">=10&<=20", "10", true, true},
      {">=10&<=20", "25", true, false},
      {">=10 & <= 20", "20", true, true},
      {"<5", "4.5", true, true},
      {">5", "abc", true, true},  // neither a number nor a date: compared as text
      {">1/2/2007", "15/3/2007", true, true},
      {">1/2/2007", "15/1/2007", true, false},
      {"<=1/2/2007", "1/2/2007", true, true},
      {"ABC", "abc", false, true},
      {"ABC", "abc", true, false},
      {"\u00C9T\u00C9", "\u00E9t\u00E9", false, true},  // letters beyond a..z too
      {"\"a b\"", "a b", true, true},
      {"a b", "ab", true, true},
      {"a b", "a b", true, false},
      {"x|y&z", "x", true, false},
      {"x|y", "y", true, true},
      {"x;y", "y", true, true},
      {"x^y", "x", true, true},
      {"a*&*c", "abc", true, true},
      {"a*&*c", "abd", true, false},
      {"  =abc  ", "abc", true, true},
      {"x||y", "", true, true},  // an empty part matches the empty value
      {"*b*", "abc", true, true},
      {"*\\?", "what?", true, true},
      {"\"a|b\"", "a|b", true, true},  // a delimiter inside quotes is text
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchCondition(c.condition, c.value, c.caseSensitive), c.match)
        << "'" << c.condition << "' against '" << c.value << "'";
}

// With the comma as decimal and the point as thousands separator numbers
// still compare as numbers ("10,5" is more than 5, not less by its "1").
TEST_F(Filter, NumbersWithADecimalComma) {
  // Now "10,5" reads as 10.5 and "1.000" as one thousand, so "999,5" fails ">1.000" by value
  // although its text sorts higher.
  FormatSettings.ThousandSeparator = '.';
  FormatSettings.DecimalSeparator = ',';
  struct {
    const char* condition;
    const char* value;
    bool match;
  } cases[] = {
      {">5", "10,5", true},       {"<5", "10,5", false},        {">=2,5&<=2,75", "2,6", true},
      {">1.000", "999,5", false}, {">1.000", "1.000,25", true}, {"<=0,5", "0,5", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchCondition(c.condition, c.value, true), c.match)
        << "'" << c.condition << "' against '" << c.value << "'";
}

TEST_F(Filter, ManyStarsFinishOnALongValue) {
  // Without remembering suffixes this pattern takes exponential time.
  const std::string value(300, 'a');
  // The final b never matches, which forces a naive matcher to try every way of dividing the a's
  // among the stars. In the second pattern the last star takes whatever is left.
  EXPECT_FALSE(MatchPattern("*a*a*a*a*a*a*a*a*a*a*a*a*b", value));
  EXPECT_TRUE(MatchPattern("*a*a*a*a*a*a*a*a*a*a*a*a*", value));
}

TEST_F(Filter, Helpers) {
  EXPECT_EQ(RemoveBlanksOutsideQuotes("a b \"c d\" e"), "ab\"c d\"e");
  int pos = 0;
  // The position counts from 0: the & at 2 is inside the quotes and skipped, and the | at 5 is
  // found.
  EXPECT_EQ(FindUnquotedDelimiter("&|", "\"a&b\"|c", pos), '|');
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(FindUnquotedDelimiter("&|", "abc", pos), 0);
  // A failed search overwrites the position too, with -1, since 0 would be a valid place.
  EXPECT_EQ(pos, -1);
  EXPECT_EQ(NormalizeNumberText("1,234.5"), "1234.5");
  FormatSettings.ThousandSeparator = '.';
  FormatSettings.DecimalSeparator = ',';
  EXPECT_EQ(NormalizeNumberText("1.234,5"), "1234.5");
  // Both separators are now a comma. Testing for thousands first would drop it and give 15.
  FormatSettings.ThousandSeparator = ',';
  EXPECT_EQ(NormalizeNumberText("1,5"), "1.5");  // the decimal test comes first

  TDateTime d = 0;
  EXPECT_TRUE(ParseLocaleDate("15/3/2007", d));
  EXPECT_EQ(d, EncodeDate(2007, 3, 15));
  // A day missing from the month, a month above 12, a sign and a missing field are all refused by
  // returning false, not by an exception.
  EXPECT_FALSE(ParseLocaleDate("31/2/2007", d));
  EXPECT_FALSE(ParseLocaleDate("1/13/2007", d));
  EXPECT_FALSE(ParseLocaleDate("-1/3/2007", d));
  EXPECT_FALSE(ParseLocaleDate("1/3", d));
  // No century is added: 07 is the year 7.
  EXPECT_TRUE(ParseLocaleDate("1/3/07", d));  // years as written
  EXPECT_EQ(d, EncodeDate(7, 3, 1));
  // The order of the fields follows the short date format, so the same date now parses with the
  // year first.
  FormatSettings.ShortDateFormat = "yyyy-MM-dd";
  FormatSettings.DateSeparator = '-';
  EXPECT_TRUE(ParseLocaleDate("2007-03-15", d));
  EXPECT_EQ(d, EncodeDate(2007, 3, 15));
  // A format without a day cannot give a full date, even though the text has three fields.
  FormatSettings.ShortDateFormat = "MM-yyyy";
  EXPECT_FALSE(ParseLocaleDate("03-2007-15", d));
}

}  // namespace
