// Static value keys of literals and symbols.

#include "ast_to_air/declarations/static_value_key.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "module_source.h"

namespace jelvi {
namespace {

// The key of the value of `define X as Text = <text>`.
std::string key_of(std::string_view text) {
  // When the source does not parse, parse_module returns an empty module. Returning the marker
  // then fails the comparison instead of calling front() on an empty vector.
  const SourceFileAst syntax_tree =
      testing_support::parse_module("module m\ndefine X as Text = " + std::string(text) + "\n");
  if (syntax_tree.declarations.empty()) {
    return "<no declaration>";
  }
  return static_value_key(syntax_tree.declarations.front().as<DeclarationKind::Define>().value);
}

// Keys are prefixed by kind. A string key holds the unescaped contents, so \" and \n become the
// characters themselves. An int keeps its digit text even beyond the int64 range. A float keeps
// its spelling, so 1.50 and 1.5 get different keys. A capitalized name becomes "symbol:Limit".
TEST(StaticValueKey, Keys) {
  const std::pair<std::string, std::string> cases[] = {
      {"false", "literal:bool:false"},
      {"true", "literal:bool:true"},
      {R"("a\"b\nc")", "literal:string:a\"b\nc"},
      {R"("")", "literal:string:"},
      {R"("x: y")", "literal:string:x: y"},
      {"12345678901234567890", "literal:int:12345678901234567890"},
      {"1.50", "literal:float:1.50"},
      {"1.5", "literal:float:1.5"},
      {"Limit", "symbol:Limit"},
  };
  for (const auto &[text, key] : cases) {
    EXPECT_EQ(key_of(text), key) << text;
  }
}

// A parenthesized literal and the name `x` both throw std::logic_error.
TEST(StaticValueKey, OtherExpressionsAreACallerMistake) {
  EXPECT_THROW(key_of("(5)"), std::logic_error);
  EXPECT_THROW(key_of("x"), std::logic_error);
}

}  // namespace
}  // namespace jelvi
