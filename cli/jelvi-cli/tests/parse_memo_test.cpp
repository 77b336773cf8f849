#include "parse_memo.h"

#include <gtest/gtest.h>

#include "parser/parse/parse_source.h"

namespace jelvi::driver {
namespace {

const SourceFile kApp{"/p/app.jv", "module app\nimport skill Answer from lib\n"};

// What discovery read is what the compile gets, and the compile's parse is the parse entry's.
TEST(ParseMemo, HeaderThenTakeGivesTheParseOfTheSource) {
  ParseMemo memo;
  const auto header = memo.header(kApp);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->module_name, "app");
  ASSERT_EQ(header->imports.size(), 1u);
  EXPECT_EQ(header->imports[0].from_module, "lib");
  EXPECT_EQ(memo.header(kApp)->module_name, "app");  // asked again: the same answer

  const ParseOutcome taken = memo.take(kApp);
  const ParseOutcome fresh = parse_project_source(kApp.path, kApp.text);
  ASSERT_TRUE(taken.syntax_tree.has_value());
  EXPECT_EQ(taken.syntax_tree->module.name, fresh.syntax_tree->module.name);
  EXPECT_EQ(taken.syntax_tree->imports, fresh.syntax_tree->imports);
  EXPECT_EQ(taken.syntax_tree->declarations.size(), fresh.syntax_tree->declarations.size());
}

// A parse is found again only for the same path and the same text.
TEST(ParseMemo, AnotherTextUnderTheSamePathIsParsedAgain) {
  ParseMemo memo;
  ASSERT_TRUE(memo.header(kApp).has_value());
  const SourceFile changed{kApp.path, "module other\n"};
  EXPECT_EQ(memo.header(changed)->module_name, "other");
  const SourceFile broken{kApp.path, "module ("};
  EXPECT_FALSE(memo.header(broken).has_value());
  const ParseOutcome taken = memo.take(SourceFile{kApp.path, "module third\n"});
  ASSERT_TRUE(taken.syntax_tree.has_value());
  EXPECT_EQ(taken.syntax_tree->module.name, "third");
}

// A source whose parse reported something gives no header, and the compile still gets its
// diagnostics.
TEST(ParseMemo, BrokenSourceKeepsItsDiagnosticsForTheCompile) {
  ParseMemo memo;
  const SourceFile broken{"/p/broken.jv", "module ("};
  EXPECT_FALSE(memo.header(broken).has_value());
  const ParseOutcome taken = memo.take(broken);
  EXPECT_FALSE(taken.syntax_tree.has_value());
  EXPECT_EQ(taken.diagnostics, parse_project_source(broken.path, broken.text).diagnostics);
}

}  // namespace
}  // namespace jelvi::driver
