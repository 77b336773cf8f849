// The found-value texts, and the readers of member values by kind: numbers, texts, optionals,
// lists and maps, each read as the record readers read a member of that type.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "air_reader/read_messages.h"
#include "air/boxed_optional.h"
#include "air_reader/record_reader.h"
#include "read_test_support.h"

namespace jelvi {
namespace {

using testing::error_of;
using testing::parse_json;

// Checks the building blocks the record readers use. These are the text that names a found JSON
// value, the fixed message texts, and read_air_value for each member kind. Number readers take
// only unsigned integers and name the expected type by AirNumberWord. Optional readers turn null
// into absent and pass any other value to the plain reader. List and map readers read elements in
// order and stop at the first bad one. Each test feeds parsed or hand-built JsonValue objects and
// compares either the value or the message from error_of.
struct FoundCase {
  const char* label;
  JsonValue value;
  std::string found;
};

TEST(FoundValueText, DescribesEveryJsonKind) {
  // The text is split into two literals because "\xffb" in one literal would be read as a single
  // longer hex escape.
  const std::string broken_utf8 = std::string("a\xff") + "b\xc3";  // a stray byte, a cut sequence
  const FoundCase cases[] = {
      {"null", parse_json("null"), "null"},
      {"true", parse_json("true"), "boolean `true`"},
      {"false", parse_json("false"), "boolean `false`"},
      {"unsigned", parse_json("7"), "integer `7`"},
      {"largest unsigned", parse_json("18446744073709551615"), "integer `18446744073709551615`"},
      {"negative", parse_json("-1"), "integer `-1`"},
      {"smallest signed", parse_json("-9223372036854775808"), "integer `-9223372036854775808`"},
      {"non-negative in the signed kind", JsonValue(std::int64_t{5}), "integer `5`"},
      {"integral float", parse_json("3.0"), "floating point `3.0`"},
      {"zero float", parse_json("0.0"), "floating point `0.0`"},
      {"negative zero", parse_json("-0.0"), "floating point `-0.0`"},
      {"fraction", parse_json("2.5"), "floating point `2.5`"},
      {"shortest digits", parse_json("0.1"), "floating point `0.1`"},
      {"not a number", JsonValue(std::nan("")), "floating point `NaN`"},
      {"infinity", JsonValue(-std::numeric_limits<double>::infinity()), "floating point `-inf`"},
      {"plain string", parse_json("\"x\""), "string \"x\""},
      {"escaped characters", JsonValue(std::string("q\"b\\t\tr\rn\nz\0.", 13)),
       "string \"q\\\"b\\\\t\\tr\\rn\\nz\\0.\""},
      {"control character", JsonValue(std::string("\x01\x7f")), "string \"\\u{1}\\u{7f}\""},
      {"line separator", JsonValue(std::string("\xe2\x80\xa8")), "string \"\\u{2028}\""},
      {"printable non-ASCII", JsonValue(std::string("\xc3\xa9\xe2\x82\xac")),
       "string \"\xc3\xa9\xe2\x82\xac\""},
      {"invalid UTF-8", JsonValue(broken_utf8), "string \"a\\xffb\\xc3\""},
      {"encoded surrogate", JsonValue(std::string("\xed\xa0\x80")), "string \"\\xed\\xa0\\x80\""},
      {"empty array", parse_json("[]"), "sequence"},
      {"array", parse_json("[1, {}]"), "sequence"},
      {"object", parse_json("{\"a\": 1}"), "map"},
      {"binary", JsonValue::binary({1, 2}), "byte array"},
  };
  for (const FoundCase& c : cases) {
    EXPECT_EQ(describe_found_value(c.value), c.found) << c.label;
  }
}

// describe_record_length uses the singular for 1. format_name_list shows one name bare, joins two
// with "or", and writes longer lists as "one of" with commas.
TEST(MessageTexts, RecordDescriptionsAndNameLists) {
  EXPECT_EQ(describe_expected_record("SourceRef"), "struct SourceRef");
  EXPECT_EQ(describe_record_length("AirBudgets", 1), "struct AirBudgets with 1 element");
  EXPECT_EQ(describe_record_length("AirFlowNode", 18), "struct AirFlowNode with 18 elements");
  const std::string_view one[] = {"run"};
  const std::string_view two[] = {"value", "source_ref"};
  const std::string_view four[] = {"role", "timeout_ms", "distinct_from", "exclude_signers"};
  EXPECT_EQ(format_name_list(one), "`run`");
  EXPECT_EQ(format_name_list(two), "`value` or `source_ref`");
  EXPECT_EQ(format_name_list(four),
            "one of `role`, `timeout_ms`, `distinct_from`, `exclude_signers`");
  EXPECT_EQ(unknown_field("note", two).message,
            "unknown field `note`, expected `value` or `source_ref`");
  EXPECT_EQ(missing_field("source_id").message, "missing field `source_id`");
  EXPECT_EQ(too_many_elements(8).message, "invalid length 8, expected fewer elements in array");
}

struct NumberCase {
  const char* json;
  std::uint64_t value;  // when `error` is empty
  const char* error;    // with `%` standing for the number word
};

// Only the first '%' is replaced; a text without one comes back unchanged.
std::string with_word(const char* error, std::string_view word) {
  std::string text = error;
  if (auto at = text.find('%'); at != std::string::npos) text.replace(at, 1, word);
  return text;
}

// Each case is read twice, as u64 and as size_t under AirNumberWord::Size. The two outcomes must
// agree except for the word. A negative integer is an invalid value, but any float, even 3.0 or
// -0.0, is an invalid type.
TEST(NumberReaders, AcceptOnlyUnsignedIntegersUnderTheirOwnWord) {
  const NumberCase cases[] = {
      {"0", 0, ""},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max(), ""},
      {"-1", 0, "invalid value: integer `-1`, expected %"},
      {"-9223372036854775808", 0, "invalid value: integer `-9223372036854775808`, expected %"},
      {"3.0", 0, "invalid type: floating point `3.0`, expected %"},
      {"0.0", 0, "invalid type: floating point `0.0`, expected %"},
      {"-0.0", 0, "invalid type: floating point `-0.0`, expected %"},
      {"2.5", 0, "invalid type: floating point `2.5`, expected %"},
      {"\"5\"", 0, "invalid type: string \"5\", expected %"},
      {"true", 0, "invalid type: boolean `true`, expected %"},
      {"null", 0, "invalid type: null, expected %"},
      {"[]", 0, "invalid type: sequence, expected %"},
      {"{}", 0, "invalid type: map, expected %"},
  };
  for (const NumberCase& c : cases) {
    auto u64 = read_air_value<std::uint64_t>(parse_json(c.json));
    auto usize = read_air_value<std::size_t>(parse_json(c.json), AirNumberWord::Size);
    // An empty error text marks a case that must succeed with the given value.
    if (*c.error == '\0') {
      ASSERT_TRUE(u64.ok()) << c.json;
      ASSERT_TRUE(usize.ok()) << c.json;
      EXPECT_EQ(u64.value(), c.value) << c.json;
      EXPECT_EQ(usize.value(), c.value) << c.json;
    } else {
      EXPECT_EQ(error_of(u64), with_word(c.error, "u64")) << c.json;
      EXPECT_EQ(error_of(usize), with_word(c.error, "usize")) << c.json;
    }
  }
}

TEST(NumberReaders, ReadANonNegativeSignedNumberAsUnsigned) {
  // JsonValue(std::int64_t) builds the signed integer kind. A non-negative one reads as unsigned,
  // and a negative one fails as an invalid value.
  auto read = read_air_value<std::uint64_t>(JsonValue(std::int64_t{42}));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), 42u);
  EXPECT_EQ(error_of(read_air_value<std::size_t>(JsonValue(std::int64_t{-3}), AirNumberWord::Size)),
            "invalid value: integer `-3`, expected usize");
}

TEST(OptionalReaders, NullIsAbsentAndEverythingElseGoesToThePlainReader) {
  auto u64 = read_air_value<std::optional<std::uint64_t>>(parse_json("null"));
  ASSERT_TRUE(u64.ok());
  EXPECT_FALSE(u64.value().has_value());
  EXPECT_EQ(error_of(read_air_value<std::optional<std::uint64_t>>(parse_json("-1"))),
            "invalid value: integer `-1`, expected u64");
  auto zero = read_air_value<std::optional<std::uint64_t>>(parse_json("0"));
  ASSERT_TRUE(zero.ok());
  EXPECT_EQ(zero.value(), std::optional<std::uint64_t>(0));

  // The plain string reader rejects null, so only the optional wrapper admits it. An empty string
  // stays a present value.
  EXPECT_EQ(error_of(read_air_value<std::string>(parse_json("null"))), "invalid type: null, expected a string");
  auto text = read_air_value<std::optional<std::string>>(parse_json("null"));
  ASSERT_TRUE(text.ok());
  EXPECT_FALSE(text.value().has_value());
  EXPECT_EQ(error_of(read_air_value<std::optional<std::string>>(parse_json("7"))),
            "invalid type: integer `7`, expected a string");
  auto empty = read_air_value<std::optional<std::string>>(parse_json("\"\""));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value(), std::optional<std::string>(""));

  auto no_bool = read_air_value<std::optional<bool>>(parse_json("null"));
  ASSERT_TRUE(no_bool.ok());
  EXPECT_FALSE(no_bool.value().has_value());
  // false is a present value; only null is absent.
  auto falsehood = read_air_value<std::optional<bool>>(parse_json("false"));
  ASSERT_TRUE(falsehood.ok());
  EXPECT_EQ(falsehood.value(), std::optional<bool>(false));
  EXPECT_EQ(error_of(read_air_value<std::optional<bool>>(parse_json("\"true\""))),
            "invalid type: string \"true\", expected a boolean");
}

TEST(OptionalReaders, AJsonValueIsKeptWholeWithItsNestedNulls) {
  // For BoxedOptional<JsonValue>, only a top-level null is absent. Every other value, including
  // nested nulls, is kept whole and keeps its JSON kind.
  auto absent = read_air_value<BoxedOptional<JsonValue>>(parse_json("null"));
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent.value().has_value());
  for (const char* text : {"[null]", "0", "-1", "1.5", "false", "\"\"", "[]", "{}",
                           "{\"a\": [null, {\"b\": null}]}"}) {
    auto kept = read_air_value<BoxedOptional<JsonValue>>(parse_json(text));
    ASSERT_TRUE(kept.ok()) << text;
    ASSERT_TRUE(kept.value().has_value()) << text;
    EXPECT_EQ(*kept.value(), parse_json(text)) << text;
    EXPECT_EQ(kept.value()->type(), parse_json(text).type()) << text;
  }
}

TEST(OptionalReaders, ADeeplyNestedValueIsMovedNotRebuilt) {
  // Deeper than a recursive copy could survive on the default stack.
  constexpr int kDepth = 100'000;
  // Each pass moves the previous array into a new outer one, so building the tree never copies it.
  JsonValue deep = JsonValue::array();
  for (int level = 0; level < kDepth; ++level) {
    JsonValue outer = JsonValue::array();
    outer.get_ref<JsonArray&>().push_back(std::move(deep));
    deep = std::move(outer);
  }
  auto kept = read_air_value<BoxedOptional<JsonValue>>(std::move(deep));
  ASSERT_TRUE(kept.ok());
  ASSERT_TRUE(kept.value().has_value());
  EXPECT_TRUE(kept.value()->is_array());
}

TEST(ListReaders, ReadInOrderAndStopAtTheFirstBadElement) {
  // An empty array reads as an empty list and order is kept. The first bad element decides the
  // message: in ["a", null, 2] the null is reported, not the 2. A value that is not an array fails
  // as "expected a sequence".
  auto empty = read_air_value<std::vector<std::string>>(parse_json("[]"));
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.value().empty());
  auto texts = read_air_value<std::vector<std::string>>(parse_json("[\"b\", \"a\", \"\"]"));
  ASSERT_TRUE(texts.ok());
  EXPECT_EQ(texts.value(), (std::vector<std::string>{"b", "a", ""}));
  EXPECT_EQ(error_of(read_air_value<std::vector<std::string>>(parse_json("[\"a\", 1]"))),
            "invalid type: integer `1`, expected a string");
  EXPECT_EQ(error_of(read_air_value<std::vector<std::string>>(parse_json("[\"a\", null, 2]"))),
            "invalid type: null, expected a string");
  EXPECT_EQ(error_of(read_air_value<std::vector<std::string>>(parse_json("null"))),
            "invalid type: null, expected a sequence");
  EXPECT_EQ(error_of(read_air_value<std::vector<std::string>>(parse_json("{}"))), "invalid type: map, expected a sequence");
  EXPECT_EQ(error_of(read_air_value<std::vector<std::string>>(parse_json("\"a\""))),
            "invalid type: string \"a\", expected a sequence");
}

TEST(ListReaders, ReserveAtMostOneMebibyteOfElements) {
  // list_reservation(count, element size) gives the smaller of the count and 1 MiB divided by the
  // size. So 2^40 eight-byte elements reserve 131072, 700-byte ones reserve 1497, and an element
  // over 1 MiB reserves 0, whatever count is declared.
  EXPECT_EQ(list_reservation(0, 8), 0u);
  EXPECT_EQ(list_reservation(3, 8), 3u);
  EXPECT_EQ(list_reservation(std::size_t{1} << 40, 8), (std::size_t{1} << 20) / 8);
  EXPECT_EQ(list_reservation(std::size_t{1} << 40, 700), (std::size_t{1} << 20) / 700);
  EXPECT_EQ(list_reservation(5, std::size_t{2} << 20), 0u);
}

TEST(MapReaders, KeepKeysInByteOrderAndCheckValues) {
  // std::map orders keys by bytes, so the empty key comes first. Each value goes through the
  // string reader and the first bad one is reported. JsonObject keeps null and nested values as
  // given.
  auto texts = read_air_value<std::map<std::string, std::string>>(parse_json("{\"b\": \"2\", \"a\": \"1\", \"\": \"0\"}"));
  ASSERT_TRUE(texts.ok());
  EXPECT_EQ(texts.value(),
            (std::map<std::string, std::string>{{"", "0"}, {"a", "1"}, {"b", "2"}}));
  EXPECT_EQ(error_of(read_air_value<std::map<std::string, std::string>>(parse_json("{\"a\": null}"))),
            "invalid type: null, expected a string");
  EXPECT_EQ(error_of(read_air_value<std::map<std::string, std::string>>(parse_json("{\"a\": \"x\", \"b\": 3}"))),
            "invalid type: integer `3`, expected a string");
  EXPECT_EQ(error_of(read_air_value<std::map<std::string, std::string>>(parse_json("null"))),
            "invalid type: null, expected a map");
  EXPECT_EQ(error_of(read_air_value<std::map<std::string, std::string>>(parse_json("[]"))),
            "invalid type: sequence, expected a map");

  auto values = read_air_value<JsonObject>(parse_json("{\"min\": 1, \"none\": null, \"f\": [1.5]}"));
  ASSERT_TRUE(values.ok());
  ASSERT_EQ(values.value().size(), 3u);
  EXPECT_TRUE(values.value().at("none").is_null());
  EXPECT_EQ(values.value().at("f"), parse_json("[1.5]"));
  EXPECT_EQ(error_of(read_air_value<JsonObject>(parse_json("null"))),
            "invalid type: null, expected a map");
  EXPECT_EQ(error_of(read_air_value<JsonObject>(parse_json("7"))),
            "invalid type: integer `7`, expected a map");
}

}  // namespace
}  // namespace jelvi
