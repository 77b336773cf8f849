#include <gtest/gtest.h>
#include <tree_sitter/api.h>

// The runtime compiled from the pinned npm package must link and speak the language ABI our
// generated parser targets.
TEST(TreeSitterRuntime, CreatesParserAndSpeaksAbi15) {
  TSParser *parser = ts_parser_new();
  ASSERT_NE(parser, nullptr);
  EXPECT_EQ(TREE_SITTER_LANGUAGE_VERSION, 15);
  EXPECT_EQ(ts_parser_language(parser), nullptr);
  // Without a language the parser refuses to parse rather than crash.
  EXPECT_EQ(ts_parser_parse_string(parser, nullptr, "x", 1), nullptr);
  ts_parser_delete(parser);
}
