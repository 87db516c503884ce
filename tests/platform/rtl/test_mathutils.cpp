// Tests of rounding, random numbers, powers, logarithms and the single-precision range check.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/mathutils.h"

namespace {

// Pins down the results of the numeric helpers at ties, signs, range limits and special values,
// mostly through tables of inputs and expected outputs. Conversions to integers and to single
// precision raise when the result does not fit, whereas MulDiv reports this with -1 and Power can
// return NaN. The random tests work on the global RandSeed, so they set it before drawing.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(MathUtils, RoundingFunctions) {
  struct Case {
    double x;
    int64_t round, trunc;
    int ceil, floor;
  } cases[] = {
      {2.5, 2, 2, 3, 2},      {3.5, 4, 3, 4, 3},
      {-2.5, -2, -2, -2, -3}, {-3.5, -4, -3, -3, -4},
      {0.5, 0, 0, 1, 0},      {1.5, 2, 1, 2, 1},
      {-0.5, 0, 0, 0, -1},    {2.4999, 2, 2, 3, 2},
      {2.5001, 3, 2, 3, 2},   {-2.7, -3, -2, -2, -3},
      {-2.2, -2, -2, -2, -3}, {0.0, 0, 0, 0, 0},
      {7.0, 7, 7, 7, 7},      {1e15 + 0.5, 1000000000000000, 1000000000000000, 0, 0},
  };
  // Round sends ties to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Trunc
  // drops the fraction towards zero, so -2.7 gives -2 where Floor gives -3.
  for (const Case& c : cases) {
    EXPECT_EQ(Round(c.x), c.round) << c.x;
    EXPECT_EQ(Trunc(c.x), c.trunc) << c.x;
    // Ceil and Floor return int, which cannot hold 1e15, so that row's zeros are only fillers and
    // are not compared.
    if (std::fabs(c.x) < 1e9) {
      EXPECT_EQ(Ceil(c.x), c.ceil) << c.x;
      EXPECT_EQ(Floor(c.x), c.floor) << c.x;
    }
  }
  // Rounding by adding 0.5 and cutting would fail here: the sum is not representable and becomes
  // 4503599627370498.
  EXPECT_EQ(Round(4503599627370497.0), 4503599627370497);  // 2^52 + 1 stays exact
  EXPECT_EQ(Round(-9223372036854775808.0), INT64_MIN);
}

TEST(MathUtils, RoundingRaisesWhenTheResultDoesNotFit) {
  // The last value is 2^63, one above the largest int64_t, whereas -2^63 fits and is accepted
  // above.
  for (double x : {kNaN, kInf, -kInf, 1e19, -1e19, 9223372036854775808.0}) {
    EXPECT_THROW(Round(x), EInvalidOp) << x;
    EXPECT_THROW(Trunc(x), EInvalidOp) << x;
  }
  // 2^31 is one above INT_MAX and must raise, while -2^31 is exactly INT_MIN and passes below.
  for (double x : {kNaN, kInf, 3e9, -3e9, 2147483648.0}) {
    EXPECT_THROW(Ceil(x), EInvalidOp) << x;
    EXPECT_THROW(Floor(x), EInvalidOp) << x;
  }
  EXPECT_EQ(Floor(-2147483648.0), INT_MIN);
  EXPECT_EQ(Ceil(2147483646.5), INT_MAX);
}

TEST(MathUtils, IntAndFracKeepTheSign) {
  EXPECT_EQ(Int(-2.7), -2.0);
  EXPECT_EQ(Int(2.7), 2.0);
  EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
  EXPECT_DOUBLE_EQ(Frac(2.75), 0.75);
  EXPECT_EQ(Frac(5.0), 0.0);
}

TEST(MathUtils, MulDivRoundsHalfAwayFromZero) {
  struct Case {
    int a, b, c, expected;
  } cases[] = {
      {5, 3, 2, 8},
      {-5, 3, 2, -8},
      {5, -3, 2, -8},
      {5, 3, -2, -8},
      {-5, -3, -2, -8},
      {7, 1, 3, 2},
      {8, 1, 3, 3},
      {-8, 1, 3, -3},
      {1, 1, 0, -1},
      {0, 5, 7, 0},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {100000, 100000, 1000, 10000000},
      {INT_MAX, 2, 1, -1},  // does not fit
      {INT_MIN, 1, -1, -1},
  };
  // 5 * 3 / 2 is 7.5 and gives 8, or -8 when the sign is negative. The product may exceed int as
  // long as the quotient fits: 100000 * 100000 / 1000 is 10000000. A zero divisor or a quotient
  // that does not fit gives -1, which a caller cannot tell from a true -1.
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(MathUtils, RandomRepeatsForTheSameSeedAndStaysInRange) {
  RandSeed = 12345;
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(Random(1000));
  RandSeed = 12345;
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Random(1000), first[static_cast<size_t>(i)]);

  std::set<int> seen;
  // With 2000 draws from ten values, missing one is next to impossible. Drawing a fraction in
  // between checks that both forms of Random keep their range when mixed.
  for (int i = 0; i < 2000; ++i) {
    const int r = Random(10);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 10);
    seen.insert(r);
    const double d = Random();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
  }
  EXPECT_EQ(seen.size(), 10u);
  // An empty or negative range gives 0 and does not raise.
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  EXPECT_EQ(Random(1), 0);
}

TEST(MathUtils, PowersAndLogarithms) {
  EXPECT_EQ(IntPower(2.0, 10), 1024.0);
  EXPECT_EQ(IntPower(2.0, -1), 0.5);
  EXPECT_EQ(IntPower(-3.0, 3), -27.0);
  EXPECT_EQ(IntPower(5.0, 0), 1.0);
  // INT_MIN has no positive counterpart in int, so the exponent cannot simply be negated; the true
  // result is too small for a double and is 0.
  EXPECT_EQ(IntPower(2.0, INT_MIN), 0.0);
  EXPECT_EQ(Power(2.0, 10.0), 1024.0);
  EXPECT_EQ(Power(2.0, -1.0), 0.5);
  EXPECT_EQ(Power(-2.0, 3.0), -8.0);
  EXPECT_EQ(Power(0.0, 0.0), 1.0);
  EXPECT_EQ(Power(0.0, 0.5), 0.0);
  EXPECT_DOUBLE_EQ(Power(4.0, 0.5), 2.0);
  // A negative base works with a whole exponent, as in the -8 above, but a fractional one gives
  // NaN, even for a cube root.
  EXPECT_TRUE(std::isnan(Power(-8.0, 1.0 / 3.0)));
  EXPECT_EQ(LogN(2.0, 8.0), 3.0);
  EXPECT_EQ(Log2(1024.0), 10.0);
  EXPECT_EQ(Log10(1000.0), 3.0);
  EXPECT_DOUBLE_EQ(LogN(10.0, 100.0), 2.0);
}

TEST(MathUtils, SignsAndBounds) {
  EXPECT_EQ(Sign(-5), -1);
  EXPECT_EQ(Sign(0), 0);
  EXPECT_EQ(Sign(int64_t{7}), 1);
  EXPECT_EQ(Sign(-0.5), -1);
  EXPECT_EQ(Sign(0.0), 0);
  EXPECT_EQ(Min(3, -2), -2);
  EXPECT_EQ(Max(3, -2), 3);
  // 2^40 has its low 32 bits all zero, so passing through a 32-bit overload would give 0 instead
  // of 5.
  EXPECT_EQ(Min(int64_t{1} << 40, int64_t{5}), 5);
  EXPECT_EQ(Max(1.5, 2.5), 2.5);
  EXPECT_TRUE(IsNan(kNaN));
  EXPECT_FALSE(IsNan(kInf));
  EXPECT_TRUE(IsInfinite(-kInf));
  EXPECT_FALSE(IsInfinite(DBL_MAX));
}

TEST(MathUtils, SameValueUsesRelativeToleranceByDefault) {
  struct Case {
    double a, b, eps;
    bool expected;
  } cases[] = {
      {1.0, 1.0 + 1e-13, 0, true}, {1.0, 1.0 + 1e-11, 0, false}, {1e6, 1e6 + 1e-7, 0, true}, {0.0, 1e-13, 0, true},
      {0.0, 1e-11, 0, false},      {1.0, 1.1, 0.2, true},        {1.0, 1.3, 0.2, false},     {-1.0, 1.0, 0, false},
  };
  // An eps of 0 selects the default, which scales with the values: 1e6 and 1e6 + 1e-7 match,
  // though 1.0 and 1.0 + 1e-11 do not. Near zero a small absolute margin applies, so 0 matches
  // 1e-13. A given eps is compared with the plain difference: 0.1 is within 0.2, 0.3 is not.
  for (const Case& c : cases) EXPECT_EQ(SameValue(c.a, c.b, c.eps), c.expected) << c.a << " " << c.b;
}

TEST(MathUtils, SingleRangeIsCheckedExplicitly) {
  EXPECT_TRUE(SingleFits(FLT_MAX));
  EXPECT_TRUE(SingleFits(-FLT_MAX));
  EXPECT_TRUE(SingleFits(1e-50));  // underflow is no error
  // Infinity and NaN exist in single precision too, so they count as fitting; only finite values
  // beyond FLT_MAX do not.
  EXPECT_TRUE(SingleFits(kInf));
  EXPECT_TRUE(SingleFits(kNaN));
  EXPECT_FALSE(SingleFits(1e39));
  EXPECT_FALSE(SingleFits(-1e39));
  EXPECT_EQ(ToSingle(0.1), 0.1f);
  EXPECT_THROW(ToSingle(1e39), EOverflow);
  try {
    // FLT_MAX is about 3.4028e38, so this is just past the negative limit. Catching the base type
    // shows that handlers for general math errors see the overflow too.
    ToSingle(-3.5e38);
    ADD_FAILURE() << "no exception";
  } catch (const EMathError& e) {
    EXPECT_EQ(e.Message(), "Floating point overflow");
  }
}

}  // namespace
