// Tests of the field splitter, column readers and number conversions.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/brkapart.h"
#include "platform/rtl/exceptions.h"
#include "support/testlocale.h"

namespace {

// Pins down how text is cut into fields and columns, how those become numbers, and how numbers are
// written back as text. Split runs each case on a fresh TBrkApart and leaves the separator alone
// when it is a space, so those cases test the default as well. The plain conversions give 0 for
// malformed text, while the Try ones return false, which is how a caller tells a real 0 from no
// number. Many tests are tables of input and expected result, with the edge cases as rows of their
// own.
std::vector<std::string> Split(const std::string& text, const std::string& sep, bool keepEmpty = false) {
  TBrkApart b;
  if (sep != " ") b.SetSeparator(sep);
  b.SetKeepEmpty(keepEmpty);
  b.BreakApart(text);
  EXPECT_EQ(b.Source(), text);
  return b.Fields();
}

using V = std::vector<std::string>;

// The separator matches only as a whole: "a,b" has no ", " in it and stays one field, and an empty
// separator splits nothing. When empty fields are kept, a separator at the very end also opens
// one, so "a,,b," gives four.
TEST(BrkApart, SplitsAtWholeSeparatorDroppingEmptyFields) {
  EXPECT_EQ(Split("", " "), V{});
  EXPECT_EQ(Split("   ", " "), V{});
  EXPECT_EQ(Split("a  b ", " "), (V{"a", "b"}));
  EXPECT_EQ(Split(" C1 0.1  0.2", " "), (V{"C1", "0.1", "0.2"}));
  EXPECT_EQ(Split("a, b, c", ", "), (V{"a", "b", "c"}));
  EXPECT_EQ(Split("a,b", ", "), (V{"a,b"}));
  EXPECT_EQ(Split("a b", ""), (V{"a b"}));
  EXPECT_EQ(Split("a,,b,", ",", true), (V{"a", "", "b", ""}));
}

// Fields are numbered from 1, and any other number gives an empty string rather than an error, so
// callers need not check Count first.
TEST(BrkApart, GetFieldOutsideTheFieldsIsEmpty) {
  TBrkApart b;
  EXPECT_EQ(b.Separator(), " ");
  b.BreakApart("x y");
  EXPECT_EQ(b.Count(), 2);
  EXPECT_EQ(b.GetField(1), "x");
  EXPECT_EQ(b.GetField(2), "y");
  EXPECT_EQ(b.GetField(0), "");
  EXPECT_EQ(b.GetField(3), "");
  EXPECT_EQ(b.GetField(-1), "");
  b.BreakApart("z");  // a new split replaces the old fields
  EXPECT_EQ(b.Count(), 1);
  EXPECT_EQ(b.GetField(2), "");
}

TEST(NumberHelpers, MinMaxSign) {
  EXPECT_EQ(MinReal(1, 2), 1);
  EXPECT_EQ(MinReal(2, 1), 1);
  EXPECT_EQ(MaxReal(1, 2), 2);
  EXPECT_EQ(MaxReal(2, 2), 2);
  EXPECT_EQ(RealSign(-0.5), -1);
  EXPECT_EQ(RealSign(0), 0);
  EXPECT_EQ(RealSign(3), 1);
}

// Bytes of a UTF-8 character are 0x80 and above. Compared as signed chars they would be negative,
// would pass for control characters and would be trimmed.
TEST(NumberHelpers, TrimTextDropsBlanksAndControlCharacters) {
  EXPECT_EQ(TrimText(""), "");
  EXPECT_EQ(TrimText(" \t a b\r\n"), "a b");
  EXPECT_EQ(TrimText("\x01\x1f"), "");
  EXPECT_EQ(TrimText(" Äx "), "Äx");  // bytes of a UTF-8 character are never trimmed
}

TEST(NumberHelpers, ColumnsToInt) {
  struct Case {
    const char* line;
    // Columns count from 1 and may run past the end of the line: columns 5 to 8 of "  12  34" hold
    // "  34" and give 34, while a field starting at column 9 of "  12" is empty and gives 0. A
    // value beyond int also gives 0; it is not clamped.
    int first, width, expected;
  } cases[] = {
      {" -7 ", 1, 4, -7},
      {"12.5", 1, 4, 0},
      {"99999999999", 1, 11, 0},
      {"  12  34", 5, 4, 34},
      {"  12", 9, 4, 0},
      {"+8", 1, 2, 8},
      {"-", 1, 1, 0},
      {"+-3", 1, 3, 0},
      {"12ab", 1, 4, 0},
      {"2147483647", 1, 10, INT_MAX},
      {"-2147483648", 1, 11, INT_MIN},
      {"2147483648", 1, 10, 0},
      {"123456", 2, 3, 234},
      {"5", 1, 0, 0},
      {"  7\r", 1, 8, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(ColumnsToInt(c.line, c.first, c.width), c.expected) << '"' << c.line << '"';
  EXPECT_EQ(TextToInt(""), 0);
  EXPECT_EQ(TextToInt(" 42 "), 42);
}

// Point and comma are equal as decimal marks, but a number may have only one of them, so "1,2,3"
// is malformed and gives 0.
TEST(NumberHelpers, ColumnsToRealAcceptsPointOrComma) {
  struct Case {
    const char* line;
    int first, width;
    double expected;
  } cases[] = {
      {"  1,25E2 ", 1, 9, 125.0},
      {"1.5", 1, 3, 1.5},
      {"1,5", 1, 3, 1.5},
      {"-0.25", 1, 5, -0.25},
      {"+3", 1, 2, 3},
      {".5", 1, 2, 0.5},
      {"5.", 1, 2, 5},
      {"1e-3", 1, 4, 0.001},
      {"1.2346E+4", 1, 9, 12346},
      {"abc", 1, 3, 0},
      {"1.2.3", 1, 5, 0},
      {"1,2,3", 1, 5, 0},
      {"1 2", 1, 3, 0},
      {"e5", 1, 2, 0},
      {"1e", 1, 2, 0},
      {"12", 5, 8, 0},
      {"   1.5  2.5", 1, 6, 1.5},
      {"1e-400", 1, 6, 0},
      {"nan", 1, 3, 0},
      {"inf", 1, 3, 0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ColumnsToReal(c.line, c.first, c.width), c.expected) << '"' << c.line << '"';
  // Unlike an integer out of range, a real beyond double becomes infinite and keeps its sign. The
  // words "nan" and "inf" are refused above, so they cannot bring such a value in.
  EXPECT_TRUE(std::isinf(ColumnsToReal("1e400", 1, 5)));
  EXPECT_LT(ColumnsToReal("-1e400", 1, 6), 0);
}

TEST(NumberHelpers, TryConversionsTellNumbersFromText) {
  // Starting from 7 shows that a failed conversion overwrites the result with 0.
  double d = 7;
  EXPECT_FALSE(TryColumnsToReal("    ", 1, 4, d));
  EXPECT_EQ(d, 0);
  EXPECT_TRUE(TryColumnsToReal("  2.5 ", 1, 6, d));
  EXPECT_EQ(d, 2.5);
  EXPECT_FALSE(TryTextToDouble("1,5", d, false));
  EXPECT_TRUE(TryTextToDouble("1,5", d, true));
  EXPECT_EQ(d, 1.5);
  // Too large for a double counts as a failure here, where ColumnsToReal gives infinity.
  EXPECT_FALSE(TryTextToDouble("1e999", d));
}

// Every decimal reads as the double nearest its value, whichever way the
// reader takes it: the same bits as from_chars, sign and zero included.
TEST(NumberHelpers, DecimalsReadAsTheNearestDouble) {
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, and must round to the even one,
  // 9007199254740992. The negative zeros are here for their sign bit.
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "-0.0",
                                    "5.",
                                    ".5",
                                    "-.5",
                                    "+7",
                                    "0.1",
                                    "0.3",
                                    "2.675",
                                    "1.005",
                                    "123456789012345",
                                    "1234567890123456",
                                    "9007199254740993",
                                    "0.000000000000001",
                                    "99999.9999999999",
                                    "-17.25"};
  // Many random ones: 1 to 17 digits, the point anywhere in them.
  std::uint64_t seed = 12345;
  // A linear congruential generator with a fixed seed, so each run tests the same numbers. The low
  // bits of such a generator repeat quickly, so only the top 31 are used.
  auto next = [&seed] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull, seed >> 33; };
  for (int k = 0; k < 20000; ++k) {
    const int length = 1 + static_cast<int>(next() % 17);
    std::string t = next() % 2 ? "-" : "";
    for (int i = 0; i < length; ++i) t += static_cast<char>('0' + next() % 10);
    // The point goes 0 to length places from the end, so never before the sign: "-123" can become
    // "-123." or "-.123".
    t.insert(t.size() - next() % static_cast<std::uint64_t>(length + 1), ".");
    if (t == "." || t == "-.") continue;
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    // from_chars does not accept a leading plus, so only the reference skips it; the reader under
    // test gets the whole text.
    const char* b = t.data() + (t[0] == '+');
    double expected = 0, d = 1;
    ASSERT_EQ(std::from_chars(b, t.data() + t.size(), expected).ptr, t.data() + t.size()) << t;
    ASSERT_TRUE(TryTextToDouble(t, d, false)) << t;
    // Comparing bytes tells -0 from 0, which == would treat as equal.
    EXPECT_EQ(std::memcmp(&d, &expected, sizeof d), 0) << t << ": " << d << " against " << expected;
  }
}

// Malformed text reads as 0; a number beyond single range overflows when it
// is stored, as every single does. TryTextToReal reports both as failures.
TEST(NumberHelpers, TextToRealRaisesOnlyOnSingleOverflow) {
  struct Case {
    const char* text;
    bool ok;
    float expected;
    // Separates the two failures that TryTextToReal reports alike: "1e39" is a number too large
    // for a single and raises, while "1e39x" is no number and reads as 0. Too small is no failure:
    // "1e-60" is stored as 0.
    bool overflows;
  } cases[] = {
      {"", false, 0, false},      {"x", false, 0, false},    {"1e39", false, 0, true},
      {"-1e39", false, 0, true},  {"1e400", false, 0, true}, {"3.0e38", true, 3.0e38f, false},
      {"2,5", true, 2.5f, false}, {" -4 ", true, -4, false}, {"1e-60", true, 0, false},
      {"1e39x", false, 0, false},
  };
  for (const auto& c : cases) {
    float v = 99;
    EXPECT_EQ(TryTextToReal(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.expected) << c.text;
    if (c.overflows) EXPECT_THROW(TextToReal(c.text), EOverflow) << c.text;
    else EXPECT_NO_THROW(EXPECT_EQ(TextToReal(c.text), c.expected)) << c.text;
  }
}

// FLT_MAX itself still fits. Infinity and NaN raise the same EOverflow as a finite value that is
// too large.
TEST(NumberHelpers, SingleOfRefusesValuesBeyondSingleRange) {
  EXPECT_EQ(SingleOf(1.5), 1.5f);
  EXPECT_EQ(SingleOf(-FLT_MAX), -FLT_MAX);
  EXPECT_THROW(SingleOf(1e39), EOverflow);
  EXPECT_THROW(SingleOf(-1e39), EOverflow);
  EXPECT_THROW(SingleOf(HUGE_VAL), EOverflow);
  EXPECT_THROW(SingleOf(std::nan("")), EOverflow);
}

TEST(NumberHelpers, RealToStrFixed) {
  struct Case {
    double x;
    int width, decimals;
    const char* expected;
  } cases[] = {
      {1.5, 8, 4, "  1.5000"},       {-1.5, 7, 5, "-1.50000"}, {123456.789, 4, 2, "123456.79"},
      {0.0812345, 8, 5, " 0.08123"}, {2, 0, 0, "2"},           {-0.00001, 6, 3, " 0.000"},
  };
  // The width is a minimum: 123456.789 in width 4 still comes out whole, as nine characters. A
  // negative number that rounds to zero loses its minus sign, so -0.00001 gives " 0.000".
  for (const auto& c : cases) EXPECT_EQ(RealToStrFixed(c.x, c.width, c.decimals), c.expected);
}

// Sizes from 0.001 to 10000, both included, are written fixed; zero and sizes outside are
// scientific. The count n means decimals in the first form but significant digits in the second:
// 10000 with 2 gives "10000.00", 12345.678 with 5 gives "1.2346E+4".
TEST(NumberHelpers, FormatRealSwitchesBetweenFixedAndScientific) {
  struct Case {
    double x;
    int n;
    const char* expected;
  } cases[] = {
      {12345.678, 5, "1.2346E+4"}, {0, 6, "0.00000E+0"},      {30, 12, "30.000000000000"}, {0.001, 4, "0.0010"},
      {0.00099, 4, "9.900E-4"},    {10000.5, 4, "1.000E+4"},  {10000, 2, "10000.00"},      {-2.5, 0, "-2.5"},
      {-123456, 3, "-1.23E+5"},    {1e-20, 6, "1.00000E-20"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatReal(c.x, c.n), c.expected) << c.x;
}

TEST(NumberHelpers, FormattingIgnoresTheProcessLocale) {
  // Under a locale with a decimal comma files keep the point.
  std::string fixed, real, sci;
  {
    TScopedLocale comma;
    // Without a decimal comma really in force the checks below would pass and prove nothing.
    ASSERT_TRUE(comma.Active());
    fixed = RealToStrFixed(1.25, 0, 2), real = FormatReal(1.25, 3), sci = FormatReal(1e5, 3);
  }
  EXPECT_EQ(fixed, "1.25");
  EXPECT_EQ(real, "1.250");
  EXPECT_EQ(sci, "1.00E+5");
}

// Numbered from 1 like GetField, with an empty result for 0 or past the last field. Unlike
// TBrkApart it keeps empty fields, as "a;" shows.
TEST(TextFields, ExtractField) {
  struct Case {
    const char* text;
    const char* sep;
    int n;
    const char* expected;
  } cases[] = {
      {"a;b;c", ";", 3, "c"},  {"a;b;c", ";", 4, ""}, {"a;b;c", ";", 0, ""}, {"a;b;c", ";", 1, "a"},
      {"a;b;c", ";", 2, "b"},  {"", ";", 1, ""},      {"a;", ";", 2, ""},    {"abc", ";", 1, "abc"},
      {"a, b", ", ", 2, " b"},  // only the separator's first character goes with a field
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractField(c.text, c.sep, c.n), c.expected) << c.text << ' ' << c.n;
}

// The result follows the separators, not the words: "C" has none and gives 0, and the double space
// in the first text counts twice. In "  a b" only two of the three spaces count.
TEST(TextFields, CountFields) {
  EXPECT_EQ(CountFields("C1 0.1  0.2", ' '), 3);
  EXPECT_EQ(CountFields("C 1 2", ' '), 2);
  EXPECT_EQ(CountFields("C", ' '), 0);
  EXPECT_EQ(CountFields("", ' '), 0);
  EXPECT_EQ(CountFields("  a b", ' '), 2);
}

TEST(TextFields, ToSymbol4) {
  EXPECT_EQ(ToSymbol4(" fe "), "FE  ");
  EXPECT_EQ(ToSymbol4("Cl1xx"), "CL1X");
  EXPECT_EQ(ToSymbol4(""), "    ");
  EXPECT_EQ(ToSymbol4("o"), "O   ");
  // Four columns whatever the text; a two-byte character is not cut in half.
  EXPECT_EQ(ToSymbol4("abcÄ"), "ABC ");
  // The four columns are bytes: two for the umlaut, one for the letter and one blank.
  EXPECT_EQ(ToSymbol4("Äb"), "ÄB ");
}

// A label takes the same four columns and keeps its letters as typed.
TEST(TextFields, ToLabel4KeepsTheLetters) {
  const std::pair<const char*, const char*> cases[] = {{" Ti1 ", "Ti1 "}, {"Cl1xx", "Cl1x"}, {"", "    "},
                                                       {"o", "o   "},     {"abcÄ", "abc "},  {"äb", "äb "}};
  for (const auto& [text, label] : cases) {
    EXPECT_EQ(ToLabel4(text), label) << text;
    // Cutting a text to its label first loses nothing the symbol needs, so a symbol can be made
    // from a stored label.
    EXPECT_EQ(ToSymbol4(text), ToSymbol4(label)) << text;
  }
}

// The limit is in bytes, and a character that would cross it is dropped whole, so the result may
// be shorter than the limit.
TEST(TextFields, Utf8LeftCutsAtCharacterBoundaries) {
  EXPECT_EQ(Utf8Left("abc", 5), "abc");
  EXPECT_EQ(Utf8Left("abc", 2), "ab");
  EXPECT_EQ(Utf8Left("aä", 2), "a");  // 'ä' is two bytes
  EXPECT_EQ(Utf8Left("aä", 3), "aä");
  EXPECT_EQ(Utf8Left("€", 2), "");  // three bytes
}

}  // namespace
