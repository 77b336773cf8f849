/*
 * Tests copy_json_value. For each sample text, the copy must print the same text as the decoded
 * source and keep every node's kind in the same order. A binary value is compared by equality. A
 * copy of a 100,000-level nesting must also complete, with its shape and innermost value kept.
 */
#include "json/json_copy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "json/json_decode.h"
#include "json/json_text_writer.h"

namespace jelvi {
namespace {

// Every node's kind, in document order, so that a number that changed kind (unsigned, negative,
// float) is seen even where the values compare equal.
std::vector<JsonValue::value_t> kinds_in_order(const JsonValue& root) {
  std::vector<JsonValue::value_t> kinds;
  // An explicit stack instead of recursion, so the deep values of these tests can also be walked.
  std::vector<const JsonValue*> pending{&root};
  while (!pending.empty()) {
    const JsonValue* node = pending.back();
    pending.pop_back();
    kinds.push_back(node->type());
    if (node->is_structured()) {
      // Children are pushed in reverse so that the stack pops them first to last, giving document
      // order: [a, b] yields array, a, b.
      for (auto it = node->crbegin(); it != node->crend(); ++it) pending.push_back(&*it);
    }
  }
  return kinds;
}

TEST(JsonCopy, EqualTextAndKindsForEveryShape) {
  const char* texts[] = {
      "null", "true", "false", "0", "18446744073709551615", "-9223372036854775808", "-1", "1.5",
      "\"\"", "\"a\\u0000b\"", "[]", "{}", "[[], {}, [[null]]]",
      "{\"b\": 1, \"a\": [2, -3, 4.25, {\"c\": \"d\"}], \"\": {}}",
  };
  for (const char* text : texts) {
    const std::optional<JsonValue> source = decode_json_text(text);
    ASSERT_TRUE(source) << text;
    const JsonValue copy = copy_json_value(*source);
    EXPECT_EQ(print_json_text(copy), print_json_text(*source)) << text;
    EXPECT_EQ(kinds_in_order(copy), kinds_in_order(*source)) << text;
  }
  JsonValue binary = JsonValue::binary({1, 2, 3});
  EXPECT_EQ(copy_json_value(binary), binary);
}

TEST(JsonCopy, ADeeplyNestedValueCopiesWithoutRecursion) {
  // Far deeper than a recursive copy survives on the default stack.
  constexpr int kDepth = 100'000;
  JsonValue deep = JsonValue(std::uint64_t{7});
  for (int level = 0; level < kDepth; ++level) {
    // Levels alternate, with an array at even levels and an object holding the key "k" at odd
    // ones. The outermost wrap, at level kDepth - 1 = 99,999, is therefore an object.
    JsonValue outer = level % 2 == 0 ? JsonValue::array() : JsonValue::object();
    if (outer.is_array()) {
      outer.get_ref<JsonArray&>().push_back(std::move(deep));
    } else {
      outer.get_ref<JsonObject&>().emplace("k", std::move(deep));
    }
    deep = std::move(outer);
  }
  const JsonValue copy = copy_json_value(deep);
  const JsonValue* node = &copy;
  // Walks from the outermost level down, checking each level's container kind and its single
  // child.
  for (int level = kDepth - 1; level >= 0; --level) {
    ASSERT_EQ(node->is_array(), level % 2 == 0) << level;
    ASSERT_EQ(node->size(), 1u) << level;
    node = node->is_array() ? &node->front() : &node->at("k");
  }
  // The innermost number keeps its unsigned kind through the copy.
  EXPECT_TRUE(node->is_number_unsigned());
  EXPECT_EQ(node->get<std::uint64_t>(), 7u);
}

}  // namespace
}  // namespace jelvi
