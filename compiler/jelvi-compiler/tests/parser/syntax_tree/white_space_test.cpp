#include <gtest/gtest.h>

#include "parser/syntax_tree/white_space.h"

namespace jelvi {
namespace {

TEST(WhiteSpace, TrimsUnicodeWhiteSpaceOnBothEnds) {
  EXPECT_EQ(trim_white_space(" \t\r\n\v\f word \xC2\xA0"), "word");
  // U+3000 ideographic space, U+2028 line separator, U+0085 next line.
  EXPECT_EQ(trim_white_space("\xE3\x80\x80" "a b" "\xE2\x80\xA8" "\xC2\x85"), "a b");
  EXPECT_EQ(trim_white_space("   "), "");
  EXPECT_EQ(trim_white_space(""), "");
}

TEST(WhiteSpace, KeepsOtherCharactersAndBrokenBytes) {
  // U+00E9 and U+200B (zero width space, not White_Space) are kept; a lone continuation byte or a
  // truncated sequence is never white space.
  EXPECT_EQ(trim_white_space("\xC3\xA9"), "\xC3\xA9");
  EXPECT_EQ(trim_white_space("\xE2\x80\x8B"), "\xE2\x80\x8B");
  EXPECT_EQ(trim_white_space("\x85 x"), "\x85 x");
  EXPECT_EQ(trim_white_space("x \xE3\x80"), "x \xE3\x80");
}

TEST(WhiteSpace, LeadingTrimAndFirstWord) {
  EXPECT_EQ(trim_leading_white_space("  a b  "), "a b  ");
  EXPECT_EQ(first_word("skill Name"), "skill");
  EXPECT_EQ(first_word("skill\tName"), "skill");
  EXPECT_EQ(first_word("word"), "word");
  EXPECT_EQ(first_word(" x"), "");
}

}  // namespace
}  // namespace jelvi
