#include "source/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace jelvi {
namespace {

// ASCII runs are checked a word at a time: a bad or multi-byte sequence must be judged the same
// wherever it falls relative to those words.
TEST(Utf8, JudgesASequenceTheSameAtEveryOffset) {
  struct Case {
    const char* sequence;
    bool valid;
  };
  const Case cases[] = {{"\xC3\xA9", true},     {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true},
                        {"\xFF", false},        {"\xC3", false},        {"\xE0\x80\x80", false},
                        {"\xED\xA0\x80", false}, {"\x80", false}};
  for (const Case& c : cases) {
    for (std::size_t before = 0; before < 20; ++before) {
      for (std::size_t after : {0, 1, 7, 8, 9}) {
        const std::string text = std::string(before, 'a') + c.sequence + std::string(after, 'b');
        EXPECT_EQ(is_valid_utf8(text), c.valid)
            << "sequence " << c.sequence << " after " << before << " bytes, before " << after;
      }
    }
  }
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_TRUE(is_valid_utf8(std::string(64, 'x')));
}

}  // namespace
}  // namespace jelvi
