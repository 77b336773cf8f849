// Domain checks of Int and Float literals.

#include "ast_to_air/declarations/numeric_literals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_source.h"

namespace jelvi {
namespace {

// Every case shares this made-up span, and each expected diagnostic must carry it unchanged.
const SourceRef kSpan = testing_support::span_on_line(1);

std::string int_message(const std::string &text) {
  return "Int literal `" + text +
         "` is outside the supported V1 domain [-9007199254740991, 9007199254740991]";
}

// The rows cover several inputs. A leading '+' is accepted. One past either bound, forty nines,
// the empty string, a lone '-', a decimal point and trailing letters are each rejected. Each
// rejection returns nullopt and adds exactly one diagnostic with the same message shape.
TEST(NumericLiterals, IntDomain) {
  const std::pair<std::string, std::optional<std::int64_t>> cases[] = {
      {"0", 0},
      {"9007199254740991", 9007199254740991},
      {"-9007199254740991", -9007199254740991},
      {"+12", 12},
      {"9007199254740992", std::nullopt},
      {"-9007199254740992", std::nullopt},
      {std::string(40, '9'), std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"1.0", std::nullopt},
      {"12a", std::nullopt},
  };
  for (const auto &[text, value] : cases) {
    SCOPED_TRACE(text);
    // A fresh table per case keeps the diagnostic count tied to one literal.
    DeclarationTable table;
    EXPECT_EQ(parse_int_literal(table, text, kSpan), value);
    if (value) {
      EXPECT_TRUE(table.diagnostics.empty());
    } else {
      ASSERT_EQ(table.diagnostics.size(), 1u);
      EXPECT_EQ(table.diagnostics[0],
                new_diagnostic(DiagnosticCode::InvalidNumericLiteral, int_message(text), kSpan));
    }
  }
}

// Values that underflow are accepted as finite: a 1 after 400 zeros and 4.9e-324. Values that
// overflow are rejected, and so are non-numeric and empty text, all with one shared message. Only
// diagnostics are checked here; the parsed value is ignored.
TEST(NumericLiterals, FloatDomain) {
  const std::pair<std::string, bool> cases[] = {
      {"1.5", true},
      {"0.0", true},
      {"0." + std::string(400, '0') + "1", true},
      {"4.9e-324", true},
      {std::string(400, '9') + ".0", false},
      {"1e999", false},
      {"abc", false},
      {"", false},
  };
  for (const auto &[text, finite] : cases) {
    SCOPED_TRACE(text);
    DeclarationTable table;
    parse_float_literal(table, text, kSpan);
    if (finite) {
      EXPECT_TRUE(table.diagnostics.empty());
    } else {
      ASSERT_EQ(table.diagnostics.size(), 1u);
      EXPECT_EQ(
          table.diagnostics[0],
          new_diagnostic(DiagnosticCode::InvalidNumericLiteral,
                         "Float literal `" + text + "` is not finite or not representable", kSpan));
    }
  }
}

}  // namespace
}  // namespace jelvi
