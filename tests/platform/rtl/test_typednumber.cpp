// The reading of typed numbers: the whole text is the number, or it is
// refused with the reason; no part of a text is ever taken; the desktop's
// decimal separator and the point are decimal separators, and a text that
// reads two ways is refused.
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <string>

#include "platform/rtl/typednumber.h"

namespace {

// The desktop's decimal separator fixed for one test.
struct TDesktopSeparator {
  explicit TDesktopSeparator(char c) { SetDesktopDecimalSeparator(c); }
  ~TDesktopSeparator() { SetDesktopDecimalSeparator(0); }
};

struct TCase {
  std::string Text;
  TNumberRule Rule;
  bool Ok;
  double Value;         // when taken
  const char* Refusal;  // the start of the reason when refused
};

TEST(TypedNumber, TheWholeTextIsTheNumberOrItIsRefusedWithItsReason) {
  const TDesktopSeparator point('.');
  const std::string digits300 = "1" + std::string(299, '0');
  const TCase cases[] = {
      {"20.5", TNumberRule::Single(), true, 20.5, ""},
      {"  -3.25  ", TNumberRule::Single(), true, -3.25, ""},
      {"+2e-3", TNumberRule::Single(), true, static_cast<float>(2e-3), ""},
      {".5", TNumberRule::Single(), true, 0.5, ""},
      {"7.", TNumberRule::Single(), true, 7, ""},
      {"-0", TNumberRule::Single(), true, 0, ""},
      {"1E2", TNumberRule::Integer(), true, 100, ""},
      {digits300, TNumberRule::Double(), true, 1e299, ""},
      // Never a part of the text: what a column reader would have taken.
      {"20.5      xyz", TNumberRule::Single(), false, 0, "is not a number"},
      {"--1", TNumberRule::Single(), false, 0, "is not a number"},
      {"1,5,3", TNumberRule::Single(), false, 0, "is not a number"},
      {"1.000,5", TNumberRule::Single(), false, 0, "is not a number"},
      {"1.5.3", TNumberRule::Single(), false, 0, "is not a number"},
      {"1 000", TNumberRule::Single(), false, 0, "is not a number"},
      {"1e", TNumberRule::Single(), false, 0, "is not a number"},
      {"e5", TNumberRule::Single(), false, 0, "is not a number"},
      {"inf", TNumberRule::Double(), false, 0, "is not a number"},
      {"nan", TNumberRule::Double(), false, 0, "is not a number"},
      {"0x10", TNumberRule::Integer(), false, 0, "is not a number"},
      {"", TNumberRule::Single(), false, 0, "is empty"},
      {"   ", TNumberRule::Single(), false, 0, "is empty"},
      // A number is a number, however large: too large for the field, never "not a number".
      {"1e400", TNumberRule::Single(), false, 0, "is too large"},
      {"1e400", TNumberRule::Double(), false, 0, "is too large"},
      {digits300, TNumberRule::Single(), false, 0, "is too large"},
      {std::string(20000, '7'), TNumberRule::Single(), false, 0, "is too large"},
      {"3.5e38", TNumberRule::Single(), false, 0, "is too large"},
      {"1e-50", TNumberRule::Single(), false, 0, "is too close to 0"},
      {"1e-400", TNumberRule::Double(), false, 0, "is too close to 0"},
      {"0e999999999", TNumberRule::Single(), true, 0, ""},
      // The field's own range.
      {"2.5", TNumberRule::Integer(), false, 0, "is not a whole number"},
      {"3000000000", TNumberRule::Integer(), false, 0, "must be at most 2147483647"},
      {"0", TNumberRule::Integer(1, 230), false, 0, "must be at least 1"},
      {"231", TNumberRule::Integer(1, 230), false, 0, "must be at most 230"},
      {"-4", TNumberRule::Single().Above(0), false, 0, "must be above 0"},
      {"0", TNumberRule::Single().Above(0), false, 0, "must be above 0"},
      {"0.05", TNumberRule::Single().Within(0.1, 1000), false, 0, "must be at least 0.1"},
      {"1000", TNumberRule::Single().Within(0.1, 1000), true, 1000, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text.substr(0, 40));
    const TTypedNumber n = ReadTypedNumber(c.Text, c.Rule);
    EXPECT_EQ(n.Ok, c.Ok) << n.Refusal;
    if (c.Ok) {
      EXPECT_DOUBLE_EQ(n.Value, c.Value);
      EXPECT_TRUE(n.Refusal.empty());
    } else {
      EXPECT_EQ(n.Refusal.rfind(c.Refusal, 0), 0u) << n.Refusal;
      EXPECT_EQ(n.Value, 0);
    }
  }
}

TEST(TypedNumber, ASingleFieldKeepsTheSingleOfTheText) {
  const TTypedNumber n = ReadTypedNumber("0.1");
  ASSERT_TRUE(n.Ok);
  EXPECT_EQ(n.Value, static_cast<double>(0.1f));
  EXPECT_EQ(ReadTypedNumber("0.1", TNumberRule::Double()).Value, 0.1);
}

// The message names the field and quotes the text (cut as every message cuts
// a user's text), and says the reason.
TEST(TypedNumber, TheRefusalNamesTheFieldAndTheText) {
  const struct {
    std::string Text;
    std::string Message;
  } cases[] = {
      {"20.5      xyz", "\"20.5      xyz\" in Asymmetry Limit is not a number."},
      {" 1e400 ", "\"1e400\" in Asymmetry Limit is too large: the field keeps numbers up to 3.402823E38 in size."},
      {"", "Please enter a number for Asymmetry Limit."},
      {std::string(20000, '7'), "\"" + std::string(40, '7') +
                                    "...\" in Asymmetry Limit is too large: the field keeps numbers up to "
                                    "3.402823E38 in size."},
  };
  for (const auto& c : cases) {
    const TTypedNumber n = ReadTypedNumber(c.Text);
    EXPECT_EQ(RefusedNumberMessage(c.Text, "Asymmetry Limit", n), c.Message);
  }
}

// The same texts on a desktop whose decimal separator is the point and on one
// whose separator is the comma: the desktop's separator and the point read as
// a decimal separator; a comma on a point desktop is never dropped nor taken
// as the point, and "1,000", a thousand or one, is refused saying both.
TEST(TypedNumber, TheDesktopsSeparatorAndThePointAreDecimalSeparators) {
  const struct {
    std::string Text;
    TNumberRule Rule;
    double OnPoint;            // taken on a point desktop (NAN: refused)
    const char* PointRefusal;  // the reason, in full
    double OnComma;            // taken on a comma desktop (NAN: refused)
  } cases[] = {
      {"1.5", TNumberRule::Double(), 1.5, "", 1.5},
      {"1,5", TNumberRule::Double(), NAN, "is not a number: the decimal separator is \".\"", 1.5},
      {",5", TNumberRule::Double(), NAN, "is not a number: the decimal separator is \".\"", 0.5},
      {"-2,5e3", TNumberRule::Double(), NAN, "is not a number: the decimal separator is \".\"", -2500},
      {"1,000", TNumberRule::Double(), NAN,
       "could be 1000 or 1: type it with \".\" as the decimal separator and without thousands separators", 1},
      {"-12,345", TNumberRule::Double(), NAN,
       "could be -12345 or -12.345: type it with \".\" as the decimal separator and without thousands separators",
       -12.345},
      {"1,000", TNumberRule::Integer(), NAN,
       "could be 1000 or 1: type it with \".\" as the decimal separator and without thousands separators", 1},
      {"1,000.5", TNumberRule::Double(), NAN, "is not a number: type it without thousands separators", NAN},
      {"1,000,000", TNumberRule::Double(), NAN, "is not a number: type it without thousands separators", NAN},
      // The point is a decimal separator on a comma desktop too, where it
      // cannot group thousands.
      {"1.000", TNumberRule::Double(), 1, "", NAN},
      {"1.25", TNumberRule::Double(), 1.25, "", 1.25},
      {"1.000,5", TNumberRule::Double(), NAN, "is not a number", NAN},
      {"1,5", TNumberRule::Integer(), NAN, "is not a number: the decimal separator is \".\"", NAN},
      {"1,", TNumberRule::Double(), NAN, "is not a number: the decimal separator is \".\"", 1},
      {"a,b", TNumberRule::Double(), NAN, "is not a number", NAN},
  };
  for (const char desktop : {'.', ','}) {
    const TDesktopSeparator fixed(desktop);
    EXPECT_EQ(DesktopDecimalSeparator(), desktop);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(1, desktop) + " desktop, " + c.Text);
      const TTypedNumber n = ReadTypedNumber(c.Text, c.Rule);
      const double expected = desktop == '.' ? c.OnPoint : c.OnComma;
      EXPECT_EQ(n.Ok, !std::isnan(expected)) << n.Refusal;
      if (n.Ok) {
        EXPECT_DOUBLE_EQ(n.Value, expected);
      } else if (desktop == '.') {
        EXPECT_EQ(n.Refusal, c.PointRefusal);
      }
    }
  }
}

// The texts a user types, read as each desktop's user reads them: the
// desktop's separator, and a point that cannot group thousands, is the
// decimal separator; a text the user could read as another number (the
// other separator grouping thousands) is refused saying both numbers, and a
// text grouped by thousands is refused saying so. Once "1.000" and "12.345"
// were 1 and 12.345 on a comma desktop, where they are a thousand and twelve
// thousand. Each desktop fixed, and the environment's own as it starts.
TEST(TypedNumber, ATextThatReadsTwoWaysOnTheDesktopIsRefused) {
  const char* twoWaysOnPoint = ": type it with \".\" as the decimal separator and without thousands separators";
  const char* twoWaysOnComma = ": type it with \",\" as the decimal separator and without thousands separators";
  const std::string grouped = "is not a number: type it without thousands separators";
  const std::string pointOnly = "is not a number: the decimal separator is \".\"";
  struct TReading {
    double Value;         // NAN: refused
    std::string Refusal;  // in full
  };
  const struct {
    std::string Text;
    TReading OnPoint, OnComma;
  } cases[] = {
      {"1,000", {NAN, std::string("could be 1000 or 1") + twoWaysOnPoint}, {1, ""}},
      {"1.000", {1, ""}, {NAN, std::string("could be 1000 or 1") + twoWaysOnComma}},
      {"12.345", {12.345, ""}, {NAN, std::string("could be 12345 or 12,345") + twoWaysOnComma}},
      {"12.345,5", {NAN, "is not a number"}, {NAN, grouped}},
      {"1.5", {1.5, ""}, {1.5, ""}},
      {"1,5", {NAN, pointOnly}, {1.5, ""}},
      {"1.2345", {1.2345, ""}, {1.2345, ""}},
      {"1,2345", {NAN, pointOnly}, {1.2345, ""}},
      // The same rule each way.
      {"-12,345", {NAN, std::string("could be -12345 or -12.345") + twoWaysOnPoint}, {-12.345, ""}},
      {"-12.345", {-12.345, ""}, {NAN, std::string("could be -12345 or -12,345") + twoWaysOnComma}},
      {"1,000.5", {NAN, grouped}, {NAN, "is not a number"}},
      {"1.000.000", {NAN, "is not a number"}, {NAN, grouped}},
      {"1.000e3", {1000, ""}, {NAN, std::string("could be 1000e3 or 1000") + twoWaysOnComma}},
      {"123.456", {123.456, ""}, {NAN, std::string("could be 123456 or 123,456") + twoWaysOnComma}},
      {"1234.567", {1234.567, ""}, {1234.567, ""}},
      // No one groups a leading 0.
      {"0.250", {0.25, ""}, {0.25, ""}},
      {"0,250", {NAN, pointOnly}, {0.25, ""}},
      {".500", {0.5, ""}, {0.5, ""}},
  };
  const char* environment = std::localeconv()->decimal_point;
  const char environments = environment && environment[0] == ',' ? ',' : '.';
  for (const char fixed : {'.', ',', '\0'}) {
    const TDesktopSeparator desktop(fixed);
    const bool comma = (fixed ? fixed : environments) == ',';
    ASSERT_EQ(DesktopDecimalSeparator(), comma ? ',' : '.');
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(fixed ? "" : "the environment's ") + (comma ? "comma" : "point") + " desktop, " +
                   c.Text);
      const TReading& expected = comma ? c.OnComma : c.OnPoint;
      const TTypedNumber n = ReadTypedNumber(c.Text, TNumberRule::Double());
      EXPECT_EQ(n.Ok, !std::isnan(expected.Value)) << n.Refusal;
      if (n.Ok) {
        EXPECT_DOUBLE_EQ(n.Value, expected.Value);
      }
      EXPECT_EQ(n.Refusal, expected.Refusal);
    }
  }
}

// A number the program wrote is shown as the desktop's user writes it, so
// that typed back it is the same number there, and leaves for the clipboard
// with the point and never as a thousand to the user of a comma desktop.
TEST(TypedNumber, AShownNumberReadsOneWayOnItsDesktopAndItsCopyOnEvery) {
  const struct {
    std::string Program;  // as the program writes it
    std::string OnComma;  // shown on a comma desktop (on a point desktop: as written)
    std::string Copied;   // put on the clipboard from either
  } cases[] = {
      {"3.800", "3,800", "3.8000"},
      {"   12.34500", "   12,34500", "   12.34500"},
      {"-12.345", "-12,345", "-12.3450"},
      {"1.234E+05", "1,234E+05", "1.2340E+05"},
      {"0.125", "0,125", "0.125"},
      {"1234.567", "1234,567", "1234.567"},
      {"90", "90", "90"},
      // No number, or not one: left as it is.
      {"", "", ""},
      {"O1", "O1", "O1"},
      {"1.2.3", "1.2.3", "1.2.3"},
      {"1,000.5", "1,000.5", "1,000.5"},
  };
  for (const char desktop : {'.', ','}) {
    const TDesktopSeparator fixed(desktop);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(desktop == ',' ? "comma" : "point") + " desktop, [" + c.Program + "]");
      const std::string shown = DesktopNumberText(c.Program);
      EXPECT_EQ(shown, desktop == ',' ? c.OnComma : c.Program);
      const TTypedNumber program = ReadTypedNumber(c.Program, TNumberRule::Double(), TNumberText::Shown);
      if (!program.Ok) continue;
      const TTypedNumber typed = ReadTypedNumber(shown, TNumberRule::Double());
      ASSERT_TRUE(typed.Ok) << "typed back: " << typed.Refusal;
      EXPECT_EQ(typed.Value, program.Value);
      const std::string copied = CopiedNumberText(shown);
      EXPECT_EQ(copied, c.Copied);
      EXPECT_EQ(ProgramNumberText(shown), c.Program);
      for (const char pasted : {'.', ','}) {
        SetDesktopDecimalSeparator(pasted);
        const TTypedNumber back = ReadTypedNumber(copied, TNumberRule::Double());
        ASSERT_TRUE(back.Ok) << "pasted on a " << (pasted == ',' ? "comma" : "point") << " desktop: " << back.Refusal;
        EXPECT_EQ(back.Value, program.Value);
      }
      SetDesktopDecimalSeparator(desktop);
    }
  }
}

// Unfixed, the desktop's separator is that of the environment's locale (the
// test program took its locale from the environment, as the program does):
// under de_DE.UTF-8 the comma, under C and English locales the point.
TEST(TypedNumber, TheDesktopsSeparatorIsTheEnvironmentsLocales) {
  const char* point = std::localeconv()->decimal_point;
  EXPECT_EQ(DesktopDecimalSeparator(), point && point[0] == ',' ? ',' : '.');
  const TTypedNumber n = ReadTypedNumber("2,5");
  EXPECT_EQ(n.Ok, DesktopDecimalSeparator() == ',') << n.Refusal;
}

}  // namespace
