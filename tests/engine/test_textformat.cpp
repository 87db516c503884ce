// The engine's printf for its files: what printf writes in the "C" locale,
// whatever locale the process has.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/textformat.h"
#include "support/testlocale.h"

// Most expected texts here come from testlocale::CFormat, given the same format and arguments as
// the engine's function, so a test need only list formats and values; literals are used where the
// text is short or only its length matters. Each test first sets up a TScopedLocale and asserts
// that it is active, because without it the comparisons would pass without trying another locale.
// The first three tests and the last sweep formats against values, while
// OtherConversionsWidthsAndStars mixes conversions within one call.
TEST(TextFormat, FloatsAsTheCLocaleWritesThem) {
  // The bar after a left-aligned field checks that the text following it starts after the padding.
  // "%08.3f" also meets the infinities and the NaN below, which C pads with spaces, not zeros.
  const char* formats[] = {"%.4f", "%9.5f", "%-9.3f|", "%+.2e",     "%14.6g", "%G",   "%08.3f", "% .1f",
                           "%.0f", "%e",    "%10.4E",  "%-+12.5g|", "%g",     "%.3g", "%f",     "%5.1f"};
  // Values where the notation or sign is easily lost: -0.0 keeps its minus, "%.0f" of 2.5 is the
  // even 2, and "%g" of 999999.5 rounds up to a seventh digit and so switches to 1e+06.
  const double values[] = {0,
                           -0.0,
                           3.8,
                           -3.80001,
                           1.5406,
                           0.00001234,
                           1e20,
                           -2.5e-300,
                           123456789.125,
                           0.5,
                           2.5,
                           999999.5,
                           1e-5,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  TScopedLocale comma;
  ASSERT_TRUE(comma.Active());
  for (const char* f : formats)
    for (double v : values) EXPECT_EQ(Printf(f, v), testlocale::CFormat(f, v)) << f << " of " << v;
}

// Fixed notation rounds the exact binary value to the nearest, ties to
// even, as the C library does: halves that are exact in binary, values a
// hair either side of a half, and random ones of every size and decimals.
TEST(TextFormat, FixedDecimalsRoundAsTheCLibrary) {
  // 2.675 and 1.005 are stored slightly below the half, so two decimals give 2.67 and 1.00. The
  // three values around 5e-10 straddle the half of the ninth decimal, and 999999999.9999999
  // carries through every digit to 1000000000.
  std::vector<double> values = {0.5,
                                1.5,
                                2.5,
                                0.125,
                                0.375,
                                2.675,
                                1.005,
                                0.0005,
                                5e-10,
                                4.999e-10,
                                5.0001e-10,
                                999999999.5,
                                999999999.9999999,
                                1e9,
                                5e-324,
                                0.1,
                                123.456789,
                                8.5,
                                0.25,
                                1.0 / 1024,
                                0.03125,
                                999999.9999995};
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::uint64_t seed = 2024;
  // The product wraps modulo 2^64, as unsigned arithmetic allows. The comma operator then returns
  // the new seed's upper 53 bits, as many as a double holds exactly.
  auto next = [&seed] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull, seed >> 11; };
  for (int k = 0; k < 20000; ++k) {
    const double unit = static_cast<double>(next()) / 9007199254740992.0;  // [0, 1) with 53 random bits
    // The exponent runs from -35 to 24, so the values range from tiny fractions to just under
    // 2^24. The two draws stand in separate statements, which fixes their order.
    values.push_back(std::ldexp(unit, static_cast<int>(next() % 60) - 35));
    // For example 1024 / 2048 = 0.5 is a tie at no decimals, and 256 / 2048 = 0.125 is one at two.
    values.push_back(static_cast<double>(next() % 2000000) / 2048);  // exact in binary, many halves
  }
  TScopedLocale comma;
  ASSERT_TRUE(comma.Active());
  // Some 40,000 values in ten formats and both signs: the assertion ends the test at the first
  // difference instead of flooding the log.
  for (const double v : values)
    for (const char* f : {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%9.5f", "%.6f", "%.7f", "%.8f", "%-12.9f|"})
      for (const double signed_ : {v, -v})
        ASSERT_EQ(Printf(f, signed_), testlocale::CFormat(f, signed_)) << f << " of " << signed_;
}

// Integers and strings are written here rather than by the C library: each
// flag, width and precision must still give its bytes.
TEST(TextFormat, IntegersAndStringsAsTheCLibraryWritesThem) {
  // Precision overrides the zero flag, so "%08.3d" of 7 is five spaces and 007. A zero with
  // precision 0 has no digits: "%.0d" writes nothing and "%+.0d" only the plus.
  const char* intFormats[] = {"%d",   "%3d",     "%-5d|",   "%05d",   "%+d",    "% d",    "%+ d",
                              "%.3d", "%8.3d",   "%-8.3d|", "%08.3d", "%.0d",   "%3.0d|", "%+.0d",
                              "%i",   "%-+06d|", "%u",      "%6u",    "%-06u|", "%+u"};
  // The last value is the smallest int, spelled as a difference because 2147483648 is no int
  // literal; its magnitude does not fit an int either.
  const int ints[] = {0, 7, -7, 42, -123456, 2147483647, -2147483647 - 1};
  TScopedLocale comma;
  ASSERT_TRUE(comma.Active());
  for (const char* f : intFormats)
    for (int v : ints) EXPECT_EQ(Printf(f, v), testlocale::CFormat(f, v)) << f << " of " << v;
  const char* longFormats[] = {"%ld", "%-12ld|", "%+lld", "%020lld", "%lu", "%.12llu", "%zu", "%9zu|"};
  const long long longs[] = {
      0, -1, 9000000000LL, -9000000000LL, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()};
  for (const char* f : longFormats)
    for (long long v : longs) {
      // Each length modifier reads its own type.
      std::string mine, c;
      // "ll" must be looked for as a pair: "%ld" and "%lu" also contain an l but belong to the
      // last branch.
      if (std::strstr(f, "ll")) {
        mine = Printf(f, v);
        c = testlocale::CFormat(f, v);
      } else if (std::strchr(f, 'z')) {
        // The cast turns -1 into the largest size_t, so the full unsigned range is reached.
        mine = Printf(f, static_cast<std::size_t>(v));
        c = testlocale::CFormat(f, static_cast<std::size_t>(v));
      } else {
        mine = Printf(f, static_cast<long>(v));
        c = testlocale::CFormat(f, static_cast<long>(v));
      }
      EXPECT_EQ(mine, c) << f << " of " << v;
    }
  // Precision cuts before the width pads: "%-6.3s|" of "abc" is abc and three spaces, and "%4.0s|"
  // is four spaces for any string.
  const char* stringFormats[] = {"%s", "%-38s|", "%10s|", "%.2s|", "%-6.3s|", "%4.0s|", "%.10s|", "%1s|"};
  const char* strings[] = {"", "a", "abc", "x of atom O12 phase 1 with a long name past the width"};
  for (const char* f : stringFormats)
    for (const char* v : strings) EXPECT_EQ(Printf(f, v), testlocale::CFormat(f, v)) << f << " of " << v;
  // The listing's line, appended to what is there.
  std::string line = "> ";
  AppendPrintf(line, "  %3d %-38s %14.6g %14.6g %12.6g %8.3f\n", 12, "z of O3", 0.123456789, -1.5e-5, 3.4e-4, -0.25);
  EXPECT_EQ(line, "> " + testlocale::CFormat("  %3d %-38s %14.6g %14.6g %12.6g %8.3f\n", 12, "z of O3", 0.123456789,
                                             -1.5e-5, 3.4e-4, -0.25));
}

TEST(TextFormat, OtherConversionsWidthsAndStars) {
  TScopedLocale comma;
  ASSERT_TRUE(comma.Active());
  EXPECT_EQ(Printf("%5d|%-4s|%zu|%ld|%x|%c|%%|%3d%%", 42, "ab", std::size_t{7}, -5L, 255, 'Q', 9),
            "   42|ab  |7|-5|ff|Q|%|  9%");
  // Each star takes an int ahead of its value: width 8 and precision 2 for 1.005, width 4 for 3,
  // precision 2 for "xyz".
  EXPECT_EQ(Printf("%*.*f|%-*d|%.*s", 8, 2, 1.005, 4, 3, 2, "xyz"),
            testlocale::CFormat("%*.*f|%-*d|%.*s", 8, 2, 1.005, 4, 3, 2, "xyz"));
  // A negative star width means left-aligned in its magnitude: 2.2 and four spaces fill seven
  // places.
  EXPECT_EQ(Printf("%*.1f|", -7, 2.25), "2.2    |");
  EXPECT_EQ(Printf("%Lf %.3Lg", 1.25L, 1234.5L), "1.250000 1.23e+03");
  EXPECT_EQ(Printf("%lld %llu %hd", -9000000000LL, 18000000000ULL, 12), "-9000000000 18000000000 12");
  EXPECT_EQ(Printf("cell %.5f %.5f %.5f %.4f", 3.8, 3.8, 3.8, 90.0), "cell 3.80000 3.80000 3.80000 90.0000");
  // Longer than any fixed buffer: nothing is cut.
  const std::string title(2000, 't');
  EXPECT_EQ(Printf("%s %.2f", title.c_str(), 1.5), title + " 1.50");
  // 301 digits, the point and one decimal make 303.
  EXPECT_EQ(Printf("%.1f", 1e300).size(), 303u);
  EXPECT_EQ(Printf("%600d|%-700s|%0650.2f", 5, "x", -1.5), testlocale::CFormat("%600d|%-700s|%0650.2f", 5, "x", -1.5));
  // Pieces that together pass any buffer they are gathered in, in order.
  const char* pieces = "%90d|%-90s|%90.3f|%90d|%-90s|%90.3f|%90d|%-90s|%90.3f|";
  // Nine fields of 90 with their bars come to 819 characters.
  EXPECT_EQ(Printf(pieces, 1, "a", 2.5, 3, "b", 4.5, 5, "c", 6.5),
            testlocale::CFormat(pieces, 1, "a", 2.5, 3, "b", 4.5, 5, "c", 6.5));
}

// The single conversions the long listings take write what the C library's
// printf writes for the same conversion, appended to what is there.
TEST(TextFormat, SingleConversionsAsTheCLibraryWritesThem) {
  TScopedLocale comma;
  ASSERT_TRUE(comma.Active());
  // -0.00049 at three decimals must stay -0.000, and 99999.5 at five significant digits becomes
  // 1e+05.
  const double reals[] = {0,
                          -0.0,
                          3.8,
                          -3.80001,
                          0.00001234,
                          1e20,
                          -2.5e-300,
                          123456789.125,
                          0.5,
                          2.5,
                          99999.5,
                          1e-5,
                          12.25,
                          -0.00049,
                          std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  const struct {
    char Conversion;
    int Width, Precision;
  } realCases[] = {{'f', 8, 5}, {'f', 10, 4}, {'f', 9, 3}, {'f', 0, 0}, {'g', 14, 5}, {'G', 9, 3}, {'e', 12, 4}};
  for (const auto& c : realCases)
    for (const double v : reals) {
      // With width 0 this builds "%0.0f", where C reads the 0 as a flag without a width, so
      // nothing is padded.
      const std::string format = "%" + std::to_string(c.Width) + "." + std::to_string(c.Precision) + c.Conversion;
      std::string mine = "> ";
      AppendReal(mine, v, c.Conversion, c.Width, c.Precision);
      EXPECT_EQ(mine, "> " + testlocale::CFormat(format.c_str(), v)) << format << " of " << v;
    }
  // 123456 and the longer values exceed both widths and must come out whole.
  const long long ints[] = {0, 7, -7, 123456, -2147483648LL, 9000000000LL};
  for (const int width : {0, 4, 5})
    for (const long long v : ints) {
      const std::string format = "%" + std::to_string(width) + "lld";
      std::string mine = "> ";
      AppendInt(mine, v, width);
      EXPECT_EQ(mine, "> " + testlocale::CFormat(format.c_str(), v)) << format << " of " << v;
    }
  for (const int width : {0, 4})
    for (const char* v : {"", "O", "PB", "O12X", "a label past the width"}) {
      const std::string format = "%-" + std::to_string(width) + "s|";
      std::string mine = "> ";
      AppendLeft(mine, v, width);
      // AppendLeft gets no bar to write, so it is added here to match the one in the format.
      EXPECT_EQ(mine + "|", "> " + testlocale::CFormat(format.c_str(), v)) << format << " of " << v;
    }
}
