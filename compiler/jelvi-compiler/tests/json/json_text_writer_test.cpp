#include "json/json_text_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace jelvi {
namespace {

struct FloatCase {
  double value;
  const char* expected;
};

TEST(JsonFloatText, ShortestDigitsLaidOutByExponent) {
  const FloatCase cases[] = {
      {1.0, "1.0"},
      {100.0, "100.0"},
      {0.25, "0.25"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {4343.990859, "4343.990859"},
      {1e15, "1000000000000000.0"},
      {1.5e15, "1500000000000000.0"},
      {9007199254740991.0, "9007199254740991.0"},
      {123456789012345.67, "123456789012345.67"},
      {0.00001, "0.00001"},
      {0.000012345, "0.000012345"},
      {-0.00001, "-0.00001"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {-1.5e-7, "-1.5e-7"},
      {1e16, "1e+16"},
      {1.2345678901234568e17, "1.2345678901234568e+17"},
      {1e21, "1e+21"},
      {1e100, "1e+100"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_json_float(out, c.value);
    EXPECT_EQ(out, c.expected) << "value " << c.value;
  }
}

TEST(JsonFloatText, ReadsBackToTheSameDouble) {
  const double values[] = {0.1, 1.0 / 3.0, 2.0 / 3.0 * 1e-5, 6.02214076e23, 1e15 + 0.5,
                           9.999999999999999e15, 1e-5 * 0.999999, 123.456e-300};
  for (double value : values) {
    std::string out;
    append_json_float(out, value);
    EXPECT_EQ(std::stod(out), value) << out;
  }
}

struct StringCase {
  std::string text;
  std::string expected;
};

TEST(JsonStringText, EscapesExactlyQuoteBackslashAndControlBytes) {
  const StringCase cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"\"\\\t\n\x01\xC3\xA9", R"("\"\\\t\n\u0001)" "\xC3\xA9\""},
      {"\b\f\r", R"("\b\f\r")"},
      {std::string("\x00\x1f", 2), R"("\u0000\u001f")"},
      {"/ slash", R"("/ slash")"},
      {"\x7f", "\"\x7f\""},
      {"\xE3\x80\x80", "\"\xE3\x80\x80\""},
      // Bytes that are not valid UTF-8 pass unchanged rather than failing.
      {"\xff\xfe", "\"\xff\xfe\""},
      // Escapes at either end and next to each other, between runs of plain bytes.
      {"\"ab\\\\cd\n", R"("\"ab\\\\cd\n")"},
      {"x\ty\x02z", R"("x\ty\u0002z")"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_json_string(out, c.text);
    EXPECT_EQ(out, c.expected);
  }
}

// Plain bytes are skipped several at a time: an escaped byte must be found at every position of a
// block, at the end of a text whose length is no multiple of the block, and among bytes near the
// escaped ones in value (0x1f and 0x20, '!' and '#' around the quote, '[' and ']' around the
// backslash, the high bytes).
TEST(JsonStringText, EscapeFoundAtEveryPosition) {
  const std::string fillers = std::string(" !#[]~\x7f") + "\x80\xff";
  const struct {
    char byte;
    const char* escaped;
  } escapes[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\n', "\\n"}, {'\x1f', "\\u001f"}, {'\0', "\\u0000"}};
  for (char filler : fillers) {
    for (const auto& escape : escapes) {
      for (std::size_t length = 1; length <= 19; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
          std::string text(length, filler);
          text[at] = escape.byte;
          std::string expected = "\"" + std::string(at, filler) + escape.escaped +
                                 std::string(length - at - 1, filler) + "\"";
          std::string out;
          append_json_string(out, text);
          ASSERT_EQ(out, expected) << "length " << length << " at " << at;
        }
      }
    }
  }
}

TEST(JsonTextWriter, PrettyLayout) {
  JsonValue value = JsonValue::object();
  value["b"] = JsonValue::array({JsonValue(std::uint64_t{1}), JsonValue(std::int64_t{-2}), 0.5});
  value["a"] = JsonValue::object();
  value["c"] = JsonValue::array();
  value["d"] = JsonValue::object({{"x", nullptr}, {"y", true}, {"z", "t"}});
  EXPECT_EQ(print_json_text(value),
            "{\n"
            "  \"a\": {},\n"
            "  \"b\": [\n"
            "    1,\n"
            "    -2,\n"
            "    0.5\n"
            "  ],\n"
            "  \"c\": [],\n"
            "  \"d\": {\n"
            "    \"x\": null,\n"
            "    \"y\": true,\n"
            "    \"z\": \"t\"\n"
            "  }\n"
            "}");
}

// A drained writer hands out the same text, in pieces of at least the threshold and a rest.
TEST(JsonTextWriter, DrainedTextIsTheSameText) {
  JsonValue value = JsonValue::object();
  value["list"] = JsonValue::array({JsonValue("one"), JsonValue::object({{"k", "v"}}), JsonValue::array()});
  value["text"] = "a \"quoted\" word";
  for (std::size_t threshold : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
    JsonTextWriter writer;
    std::vector<std::string> pieces;
    writer.drain_into([&](std::string_view piece) { pieces.emplace_back(piece); }, threshold);
    writer.json_value(value);
    std::string joined;
    for (const std::string &piece : pieces) {
      EXPECT_GE(piece.size(), threshold);
      joined += piece;
    }
    joined += writer.take_text();
    EXPECT_EQ(joined, print_json_text(value)) << threshold;
    EXPECT_EQ(pieces.empty(), threshold > joined.size()) << threshold;
  }
}

TEST(JsonTextWriter, ScalarsAndEmptiesAtTopLevel) {
  EXPECT_EQ(print_json_text(JsonValue(nullptr)), "null");
  EXPECT_EQ(print_json_text(JsonValue(false)), "false");
  EXPECT_EQ(print_json_text(JsonValue(std::uint64_t{18446744073709551615ULL})),
            "18446744073709551615");
  EXPECT_EQ(print_json_text(JsonValue(std::numeric_limits<std::int64_t>::min())),
            "-9223372036854775808");
  EXPECT_EQ(print_json_text(JsonValue(3.0)), "3.0");
  EXPECT_EQ(print_json_text(JsonValue::object()), "{}");
  EXPECT_EQ(print_json_text(JsonValue::array()), "[]");
  std::string appended = "x";
  append_json_text(appended, JsonValue("y"));
  EXPECT_EQ(appended, "x\"y\"");
}

TEST(JsonTextWriter, PlainKeyAndStringWriteLikeKeyAndString) {
  JsonTextWriter escaped;
  JsonTextWriter plain;
  for (JsonTextWriter* writer : {&escaped, &plain}) {
    writer->begin_object();
    if (writer == &plain) {
      writer->plain_key("source_ref");
    } else {
      writer->key("source_ref");
    }
    writer->begin_array();
    writer->unsigned_value(1);
    for (std::string_view text : {"tool_call", "", "a longer name than any short-string buffer"}) {
      if (writer == &plain) {
        writer->plain_string_value(text);
      } else {
        writer->string_value(text);
      }
    }
    writer->end_array();
    writer->plain_key("kind");
    writer->plain_string_value("skill");
    writer->end_object();
  }
  EXPECT_EQ(plain.text(), escaped.text());
  EXPECT_EQ(plain.text(),
            "{\n  \"source_ref\": [\n    1,\n    \"tool_call\",\n    \"\",\n"
            "    \"a longer name than any short-string buffer\"\n  ],\n  \"kind\": \"skill\"\n}");
}

// plain_key and member_key have fast roads for short keys at modest depths; keys of every length
// (on both sides of what a JsonMemberKey lays out), at depths on both sides of where those roads end,
// and a draining writer give what key() gives.
TEST(JsonTextWriter, PlainKeyWritesLikeKeyAtEveryDepthAndLength) {
  struct Case {
    int depth;
    std::size_t key_length;
    std::size_t drain_threshold;  // 0: no draining
  };
  const Case cases[] = {{1, 0, 0},   {1, 1, 0},   {2, 28, 0},  {2, 29, 0},   {2, 44, 0},
                        {2, 45, 0},  {2, 64, 0},  {2, 65, 0},  {31, 10, 0},  {32, 28, 0},
                        {32, 44, 0}, {32, 64, 0}, {33, 10, 0}, {40, 65, 0},  {3, 20, 1},
                        {33, 64, 5}, {32, 28, 7}, {32, 44, 7}, {4, 28, 300}, {4, 44, 300}};
  enum class Road { Key, Plain, Member };
  for (const Case& c : cases) {
    const std::string name(c.key_length, 'k');
    const JsonMemberKey member_name(name);
    auto write = [&](Road road) {
      JsonTextWriter writer;
      std::string drained;
      if (c.drain_threshold > 0) {
        writer.drain_into([&](std::string_view piece) { drained += piece; }, c.drain_threshold);
      }
      for (int level = 0; level < c.depth; ++level) {
        writer.begin_object();
        // Two members per level: the first has no comma before it, the second has.
        for (int member = 0; member < 2; ++member) {
          switch (road) {
            case Road::Key: writer.key(name); break;
            case Road::Plain: writer.plain_key(name); break;
            case Road::Member: writer.member_key(member_name); break;
          }
          if (member == 0) writer.bool_value(true);
        }
      }
      writer.null_value();
      for (int level = 0; level < c.depth; ++level) writer.end_object();
      return drained + writer.take_text();
    };
    const std::string expected = write(Road::Key);
    EXPECT_EQ(write(Road::Plain), expected) << c.depth << " " << c.key_length;
    EXPECT_EQ(write(Road::Member), expected) << c.depth << " " << c.key_length;
    EXPECT_NE(expected.find(std::string(2 * c.depth, ' ') + "\"" + name + "\": null"),
              std::string::npos)
        << c.depth << " " << c.key_length;
  }
}

// The escape of a text byte by byte, to check the writer's blockwise one against.
std::string escaped_byte_by_byte(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      const char* named = byte == '\b' ? "\\b" : byte == '\t' ? "\\t" : byte == '\n' ? "\\n"
                        : byte == '\f' ? "\\f" : byte == '\r' ? "\\r" : nullptr;
      if (named != nullptr) {
        out += named;
      } else {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\u00";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
      }
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Texts are copied in blocks of 16, 8 and 4 bytes, the last block overlapping the one before: texts
// of distinct bytes of every length up to a few blocks, plain and with an escape at each position,
// give what a byte-by-byte escape gives, through both the function and the writer.
TEST(JsonTextWriter, ShortTextsOfEveryLengthAndEscapePosition) {
  for (std::size_t length = 0; length <= 70; ++length) {
    std::string plain(length, ' ');
    for (std::size_t i = 0; i < length; ++i) plain[i] = static_cast<char>(0x21 + (i * 7) % 0x5e);
    for (std::size_t i = 0; i < length; ++i) {
      if (plain[i] == '"' || plain[i] == '\\') plain[i] = static_cast<char>(0x80 + i);
    }
    std::vector<std::string> texts{plain};
    for (std::size_t at = 0; at < length; ++at) {
      texts.push_back(plain);
      texts.back()[at] = at % 2 == 0 ? '"' : '\x1f';
    }
    for (const std::string& text : texts) {
      const std::string expected = escaped_byte_by_byte(text);
      std::string appended;
      append_json_string(appended, text);
      ASSERT_EQ(appended, expected) << length;
      JsonTextWriter writer;
      writer.string_value(text);
      ASSERT_EQ(writer.text(), expected) << length;
    }
  }
}

// Long texts are escaped in pieces and may outgrow the buffer or cross a drain: escapes next to
// the piece and block boundaries, texts with none at all, and every kind of drain give the same
// text as a byte-by-byte escape.
TEST(JsonTextWriter, LongStringsAcrossPiecesBuffersAndDrains) {
  std::vector<std::string> texts;
  for (std::size_t length : {7u, 8u, 9u, 15u, 16u, 17u, 511u, 512u, 513u, 1023u, 1024u, 1025u, 70000u}) {
    std::string plain(length, 'x');
    for (std::size_t i = 0; i < length; ++i) plain[i] = static_cast<char>('a' + i % 26);
    texts.push_back(plain);
    for (std::size_t at : {std::size_t{0}, length / 2, length - 1, std::size_t{511}, std::size_t{512},
                           std::size_t{1023}}) {
      if (at >= length) continue;
      std::string with_escape = plain;
      with_escape[at] = '\n';
      texts.push_back(with_escape);
    }
    texts.push_back(std::string(length, '"'));  // every byte grows six-fold at most; here two-fold
    texts.push_back(std::string(length, '\x01'));
  }
  for (std::size_t threshold : {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{4096}}) {
    for (const std::string& text : texts) {
      const std::string expected = escaped_byte_by_byte(text);
      std::string appended;
      append_json_string(appended, text);
      ASSERT_EQ(appended, expected) << text.size();

      JsonTextWriter writer;
      std::string drained;
      if (threshold > 0) {
        writer.drain_into([&](std::string_view piece) { drained += piece; }, threshold);
      }
      writer.begin_array();
      writer.string_value(text);
      writer.string_value(text);
      writer.end_array();
      drained += writer.take_text();
      ASSERT_EQ(drained, "[\n  " + expected + ",\n  " + expected + "\n]") << text.size() << " " << threshold;
    }
  }
}

// A draining writer holds at most the threshold and one write's text; what it hands out, in any
// pieces, joins to the text an undrained writer makes.
TEST(JsonTextWriter, DrainsAtEveryThreshold) {
  auto write = [](JsonTextWriter& writer) {
    const JsonMemberKey id("id");
    const JsonMemberKey items("items");
    writer.begin_object();
    writer.member_key(items);
    writer.begin_array();
    for (std::uint64_t i = 0; i < 40; ++i) {
      writer.begin_object();
      writer.member_key(id);
      writer.unsigned_value(i * 1000003);
      writer.key("na\"me");
      writer.string_value(std::string(i, 'v'));
      writer.end_object();
    }
    writer.end_array();
    writer.end_object();
  };
  JsonTextWriter whole;
  write(whole);
  const std::string expected(whole.text());
  for (std::size_t threshold = 1; threshold <= 300; ++threshold) {
    JsonTextWriter writer;
    std::vector<std::string> pieces;
    writer.drain_into([&](std::string_view piece) { pieces.emplace_back(piece); }, threshold);
    write(writer);
    std::string joined;
    for (const std::string& piece : pieces) {
      ASSERT_GE(piece.size(), threshold);
      // A piece goes out at the first write past the threshold: one member's text at most.
      ASSERT_LT(piece.size(), threshold + 200) << threshold;
      joined += piece;
    }
    joined += writer.take_text();
    ASSERT_EQ(joined, expected) << threshold;
  }
}

TEST(JsonTextWriter, KeysAreEscapedLikeValues) {
  JsonValue value = JsonValue::object({{"a\"b\n", 1u}});
  EXPECT_EQ(print_json_text(value), "{\n  \"a\\\"b\\n\": 1\n}");
}

TEST(JsonTextWriter, DeeplyNestedValue) {
  // Pretty text grows with the square of the depth (one indent per level and line), so the depth
  // stays moderate; the writer keeps its own stack either way.
  constexpr int kDepth = 3000;
  JsonValue root = JsonValue::array();
  JsonValue* innermost = &root;
  for (int i = 0; i < kDepth; ++i) {
    innermost->push_back(JsonValue::object());
    innermost = &innermost->back();
    (*innermost)["k"] = JsonValue::array();
    innermost = &(*innermost)["k"];
  }
  std::string text = print_json_text(root);
  EXPECT_EQ(text.substr(0, 7), "[\n  {\n ");
  EXPECT_EQ(text.substr(text.size() - 6), "\n  }\n]");
}

}  // namespace
}  // namespace jelvi
