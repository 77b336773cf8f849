/*
 * Tests the strict JSON decoder and the single string-token decoder. decode_json_text accepts only
 * one well-formed value and keeps unsigned, signed and float numbers apart. Its objects iterate
 * keys by byte order. decode_json_string_token must accept and reject exactly what the whole
 * decoder would for one quoted string.
 */
#include "json/json_decode.h"

#include <gtest/gtest.h>

namespace jelvi {
namespace {

TEST(JsonDecode, RejectsAnythingButOneStrictValue) {
  // Covers an empty text, trailing commas, a comment, two values, single quotes, an invalid UTF-8
  // byte, truncation, a leading zero and a lone surrogate escape.
  const char* rejected[] = {"", "[1,]", "{\"a\":1,}", "// c\n1", "1 2", "{'a':1}", "\"\xff\"",
                            "[", "nul", "01", "\"\\ud800\""};
  for (const char* text : rejected) EXPECT_FALSE(decode_json_text(text).has_value()) << text;
}

TEST(JsonDecode, KeepsTheThreeNumberKinds) {
  auto value = decode_json_text(R"([0, 18446744073709551615, -1, -9223372036854775808, 1.0, 1e2])");
  ASSERT_TRUE(value.has_value());
  const auto& array = *value;
  // 0 and the largest uint64 are unsigned, and -1 and INT64_MIN are signed. 1.0 and 1e2 stay float
  // even though their values are whole.
  EXPECT_TRUE(array[0].is_number_unsigned());
  EXPECT_TRUE(array[1].is_number_unsigned());
  EXPECT_EQ(array[1].get<std::uint64_t>(), 18446744073709551615ULL);
  EXPECT_TRUE(array[2].is_number_integer() && !array[2].is_number_unsigned());
  EXPECT_EQ(array[3].get<std::int64_t>(), INT64_MIN);
  EXPECT_TRUE(array[4].is_number_float());
  EXPECT_TRUE(array[5].is_number_float());
}

TEST(JsonDecode, ObjectKeysIterateInByteOrder) {
  auto value = decode_json_text(R"({"b":1,"\u00e9":2,"B":3,"a":4})");
  ASSERT_TRUE(value.has_value());
  std::string keys;
  for (auto it = value->begin(); it != value->end(); ++it) keys += it.key() + ",";
  // Keys sort by bytes: "B" (0x42) comes before "a" and "b", and é (0xC3 0xA9) comes last.
  EXPECT_EQ(keys, "B,a,b,\xC3\xA9,");
}

TEST(JsonDecode, StringTokens) {
  EXPECT_EQ(decode_json_string_token(R"("a\nb\u00e9")"), std::optional<std::string>("a\nb\xC3\xA9"));
  EXPECT_EQ(decode_json_string_token(R"("")"), std::optional<std::string>(""));
  // A token is exactly one quoted string. Surrounding space, a second string, a non-string, a bad
  // escape, an unclosed quote and a raw tab are all refused.
  const char* rejected[] = {R"( "a")", R"("a" )", R"("a" "b")", "1", R"("\x")", "\"", R"("a)",
                            "\"tab\there\""};
  for (const char* token : rejected) {
    EXPECT_FALSE(decode_json_string_token(token).has_value()) << token;
  }
}

// Plain literals skip the parser; every token must still decode exactly as the parser would.
TEST(JsonDecode, StringTokensAgreeWithTheWholeDecoder) {
  const char* tokens[] = {R"("plain words, 42 ~ {braces} [x]")", "\"del\x7f\"", "\"caf\xC3\xA9\"",
                          R"("a\"b")", R"("a"b")", "\"bell\x07\"", R"("back\\slash")", "\"\xff\"",
                          R"("\u0041")"};
  for (const char* token : tokens) {
    const std::optional<JsonValue> whole = decode_json_text(token);
    const std::optional<std::string> expected =
        whole && whole->is_string() ? std::optional<std::string>(whole->get<std::string>())
                                    : std::nullopt;
    EXPECT_EQ(decode_json_string_token(token), expected) << token;
  }
  EXPECT_EQ(decode_json_string_token(R"("plain")"), std::optional<std::string>("plain"));
  // A quote followed by stray bytes is no single token, so it is refused.
  EXPECT_FALSE(decode_json_string_token(R"("a"b")").has_value());
}

}  // namespace
}  // namespace jelvi
