// The strict number readers: which texts read, and to what.

#include "field_contracts/number_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace jelvi {
namespace {

// Plain decimal forms read, including a bare point before or after the digits, a sign, an exponent
// in either case and leading zeros. EXPECT_EQ counts -0.0 equal to 0.0, so the sign of "-0" is not
// checked here.
TEST(NumberReading, DecimalDoubleForms) {
  const std::pair<const char *, double> cases[] = {
      {"1", 1.0},       {"1.", 1.0},      {"1.5", 1.5},    {".5", 0.5},
      {"+2", 2.0},      {"-2.25", -2.25}, {"1e3", 1000.0}, {"1E+3", 1000.0},
      {"2.5e-1", 0.25}, {"007", 7.0},     {"0.1", 0.1},    {"-0", -0.0},
  };
  for (const auto &[text, expected] : cases) {
    SCOPED_TRACE(text);
    const std::optional<double> value = read_decimal_double(text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, expected);
  }
}

// Infinity and NaN words read in any case and with a sign. Out-of-range input is not refused:
// overflow gives infinity and underflow gives 0.0, so callers that need a finite number must test
// the result themselves.
TEST(NumberReading, DecimalDoubleWordsAndExtremes) {
  for (const char *text : {"inf", "INF", "Infinity", "+inFinity", "1e400"}) {
    const std::optional<double> value = read_decimal_double(text);
    ASSERT_TRUE(value.has_value()) << text;
    EXPECT_TRUE(std::isinf(*value) && *value > 0) << text;
  }
  EXPECT_TRUE(std::isinf(*read_decimal_double("-inf")));
  EXPECT_LT(*read_decimal_double("-inf"), 0);
  EXPECT_TRUE(std::isnan(*read_decimal_double("NaN")));
  EXPECT_TRUE(std::isnan(*read_decimal_double("-nan")));
  EXPECT_EQ(*read_decimal_double("1e-400"), 0.0);
  // A value with 400 zeros after the point underflows to 0.0 rather than being refused for its
  // length.
  EXPECT_EQ(*read_decimal_double(("0." + std::string(400, '0') + "1").c_str()), 0.0);
  EXPECT_TRUE(std::isinf(*read_decimal_double(std::string(400, '9'))));
}

// The whole text must be the number: no surrounding spaces, thousands separators, hex, suffixes,
// nan payloads, partial words or non-ASCII digits.
TEST(NumberReading, DecimalDoubleRejects) {
  for (const char *text : {"", "+", "-", ".", "e3", "1e", "1e+", " 1", "1 ", "1,5", "0x10", "1.5.2",
                           "nan(1)", "infinit", "--1", "1f", "١"}) {
    EXPECT_FALSE(read_decimal_double(text).has_value()) << text;
  }
}

// A plus sign and the full 64-bit range up to 2^64 - 1 are accepted. One past that, a minus sign,
// a fraction or an exponent gives no value.
TEST(NumberReading, UnsignedIntegers) {
  EXPECT_EQ(read_unsigned_integer("0"), 0u);
  EXPECT_EQ(read_unsigned_integer("+17"), 17u);
  EXPECT_EQ(read_unsigned_integer("18446744073709551615"), 18446744073709551615u);
  for (const char *text :
       {"", "+", "-1", "18446744073709551616", "1.0", " 1", "1e3", "99999999999999999999999"}) {
    EXPECT_FALSE(read_unsigned_integer(text).has_value()) << text;
  }
}

// Exactly the int64 range reads; one past either end, a doubled sign or trailing letters gives no
// value.
TEST(NumberReading, SignedIntegers) {
  EXPECT_EQ(read_signed_integer("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(read_signed_integer("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(read_signed_integer("+5"), 5);
  EXPECT_EQ(read_signed_integer("-5"), -5);
  for (const char *text :
       {"", "+", "-", "9223372036854775808", "-9223372036854775809", "1.0", "+-1", "12a"}) {
    EXPECT_FALSE(read_signed_integer(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace jelvi
