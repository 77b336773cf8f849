// Static literal values of expressions, as the parser produces them.

#include "field_contracts/static_literal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "expression_source.h"

namespace jelvi {
namespace {

using testing_support::parse_expression;

// "<type> <compact JSON>", or "absent".
std::string literal_text(std::string_view source) {
  // The expression comes from the real parser, so what counts as a literal is judged on the
  // parser's own tree.
  const std::optional<StaticLiteral> literal = evaluate_static_literal(parse_expression(source));
  return literal ? literal->type_ref + " " + literal->value.dump() : "absent";
}

TEST(StaticLiteral, Values) {
  // Only text, integer, float and boolean literals, and date calls with a valid date string, are
  // static. Parentheses around the whole expression are seen through, but not around the date
  // argument. Integers above 2^53 - 1 are not static. Names, some and none, conversions,
  // arithmetic, lists, formatted text and `not` all give no value.
  const std::pair<const char *, const char *> cases[] = {
      {R"("hello")", R"(builtin:Text "hello")"},
      {R"("a\"b")", R"(builtin:Text "a\"b")"},
      {R"("")", R"(builtin:Text "")"},
      {R"((("hi")))", R"(builtin:Text "hi")"},
      {"5", "builtin:Int 5"},
      {"(5)", "builtin:Int 5"},
      {"0", "builtin:Int 0"},
      {"9007199254740991", "builtin:Int 9007199254740991"},
      {"9007199254740992", "absent"},
      {"123456789012345678901234567890", "absent"},
      {"3.0", "builtin:Float 3.0"},
      {"1.5", "builtin:Float 1.5"},
      {"2.5", "builtin:Float 2.5"},
      {"true", "builtin:Boolean true"},
      {"false", "builtin:Boolean false"},
      {R"(date("2024-02-29"))", R"(builtin:Date "2024-02-29")"},
      {R"((date("2024-02-29")))", R"(builtin:Date "2024-02-29")"},
      {R"(date(("2024-02-29")))", "absent"},
      {R"(date("2023-02-29"))", "absent"},
      {R"(date("soon"))", "absent"},
      {"x", "absent"},
      {"Limit", "absent"},
      {"none(Int)", "absent"},
      {"some(1)", "absent"},
      {R"(text(1))", "absent"},
      {"1 + 1", "absent"},
      {"[]", "absent"},
      {R"(f"a{x}")", "absent"},
      {"not true", "absent"},
  };
  for (const auto &[source, expected] : cases) {
    SCOPED_TRACE(source);
    EXPECT_EQ(literal_text(source), expected);
  }
}

// A float literal too large for a double gives no value, while one too small underflows to 0.0 and
// is kept; the decimal reader turns the large case into infinity, which is not accepted here.
TEST(StaticLiteral, FloatLiteralOutsideTheDoubleRangeIsNotStatic) {
  EXPECT_EQ(literal_text(std::string(400, '9') + ".0"), "absent");
  EXPECT_EQ(literal_text("0." + std::string(400, '0') + "1"), "builtin:Float 0.0");
}

TEST(StaticLiteral, IntegersAreUnsignedJsonIntegers) {
  const std::optional<StaticLiteral> literal = evaluate_static_literal(parse_expression("7"));
  ASSERT_TRUE(literal);
  EXPECT_TRUE(literal->value.is_number_unsigned());
  const std::optional<StaticLiteral> real = evaluate_static_literal(parse_expression("7.0"));
  ASSERT_TRUE(real);
  EXPECT_TRUE(real->value.is_number_float());
}

}  // namespace
}  // namespace jelvi
