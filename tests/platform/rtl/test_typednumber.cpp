// The reading of typed numbers: the whole text is the number, or it is
// refused with the reason; no part of a text is ever taken, and the desktop's
// comma is the point.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "platform/rtl/typednumber.h"

namespace {

struct TCase {
  std::string Text;
  TNumberRule Rule;
  bool Ok;
  double Value;         // when taken
  const char* Refusal;  // the start of the reason when refused
};

TEST(TypedNumber, TheWholeTextIsTheNumberOrItIsRefusedWithItsReason) {
  const std::string digits300 = "1" + std::string(299, '0');
  const TCase cases[] = {
      {"20.5", TNumberRule::Single(), true, 20.5, ""},
      {"  -3.25  ", TNumberRule::Single(), true, -3.25, ""},
      {"1,5", TNumberRule::Single(), true, 1.5, ""},  // the desktop's comma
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
      {"1,5", TNumberRule::Integer(), false, 0, "is not a whole number"},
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

}  // namespace
