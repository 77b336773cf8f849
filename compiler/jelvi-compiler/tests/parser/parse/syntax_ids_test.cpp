// The table of node kinds and field ids the converters switch on: resolved from the language by
// name, refusing a name the language does not have, and giving each parsed node its kind.

#include "parser/parse/syntax_ids.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "parser/parse/parse_source.h"
#include "parser/parse/tree_sitter_handles.h"

namespace jelvi {
namespace {

std::string logic_error_of(auto &&resolve) {
  try {
    resolve();
  } catch (const std::logic_error &error) {
    return error.what();
  }
  return "<no error>";
}

// A misspelt name stops the table from being built, instead of compiling into a comparison that
// never matches.
TEST(SyntaxIds, NameTheLanguageDoesNotHaveFailsToResolve) {
  const TSLanguage *language = jelvi_language();
  const std::array<std::string_view, 2> kinds = {"call_statement", "call_statment"};
  EXPECT_EQ(logic_error_of([&] { resolve_kind_symbols(language, kinds); }),
            "the Jelvi Tree-sitter language has no node kind `call_statment`");
  const std::array<std::string_view, 2> fields = {"value", "valeu"};
  EXPECT_EQ(logic_error_of([&] { resolve_field_ids(language, fields); }),
            "the Jelvi Tree-sitter language has no field `valeu`");
  // A named kind is not an anonymous token of the same text, and a token is no named kind.
  const std::array<std::string_view, 1> token = {"module"};
  EXPECT_EQ(logic_error_of([&] { resolve_kind_symbols(language, token); }),
            "the Jelvi Tree-sitter language has no node kind `module`");
}

// Every name of the table exists, and each kind's symbol maps back to that kind.
TEST(SyntaxIds, EveryKindAndFieldOfTheTableResolves) {
  const SyntaxIds &ids = jelvi_syntax_ids();
  const TSLanguage *language = jelvi_language();
  for (std::size_t index = 0; index < kSyntaxKindCount; ++index) {
    const auto kind = static_cast<SyntaxKind>(index);
    const std::string_view name = syntax_kind_name(kind);
    const TSSymbol symbol =
        ts_language_symbol_for_name(language, name.data(), static_cast<uint32_t>(name.size()), true);
    ASSERT_NE(symbol, 0) << name;
    EXPECT_EQ(ids.kind(symbol), kind) << name;
    EXPECT_EQ(std::string_view(ts_language_symbol_name(language, symbol)), name);
  }
  for (std::size_t index = 0; index < kSyntaxFieldCount; ++index) {
    const auto field = static_cast<SyntaxField>(index);
    const TSFieldId id = ids.field(field);
    ASSERT_NE(id, 0) << syntax_field_name(field);
    EXPECT_EQ(std::string_view(ts_language_field_name_for_id(language, id)), syntax_field_name(field));
  }
  EXPECT_EQ(ids.kind(std::numeric_limits<TSSymbol>::max()), SyntaxKind::Other);  // an error node
}

TEST(SyntaxIds, ParsedNodesGetTheirKindsAndFields) {
  const std::string source = "# the shop\nmodule shop\nimport tool Lookup from catalog\n";
  ParserHandle parser = new_jelvi_parser();
  TreeHandle tree = parse_tree(parser.get(), source);
  ASSERT_TRUE(tree);
  const TSNode root = ts_tree_root_node(tree.get());
  EXPECT_EQ(syntax_kind(root), SyntaxKind::Other);  // source_file: no converter switches on it
  std::vector<SyntaxKind> kinds;
  for (uint32_t index = 0; index < ts_node_named_child_count(root); ++index) {
    kinds.push_back(syntax_kind(ts_node_named_child(root, index)));
  }
  EXPECT_EQ(kinds, (std::vector<SyntaxKind>{SyntaxKind::Comment, SyntaxKind::ModuleDeclaration,
                                            SyntaxKind::ImportDeclaration}));
  const TSNode module = ts_node_named_child(root, 1);
  const TSNode import = ts_node_named_child(root, 2);
  const std::optional<TSNode> from_module = field_child(import, SyntaxField::FromModule);
  ASSERT_TRUE(from_module);
  const uint32_t start = ts_node_start_byte(*from_module);
  EXPECT_EQ(source.substr(start, ts_node_end_byte(*from_module) - start), "catalog");
  EXPECT_FALSE(field_child(module, SyntaxField::Value));
  // The `module` keyword is an anonymous token: none of the named kinds.
  EXPECT_EQ(syntax_kind(ts_node_child(module, 0)), SyntaxKind::Other);
}

}  // namespace
}  // namespace jelvi
