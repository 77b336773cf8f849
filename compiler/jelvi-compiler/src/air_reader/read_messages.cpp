/*
 * Builds the text of every reader failure message. The describe functions name what was found,
 * either from a JsonValue or from the event at a tape cursor; a Data event is handed to the
 * JsonValue form. Strings are quoted with escapes so that controls, invisible marks and broken
 * UTF-8 stay readable. Floats are printed as the JSON printer writes them, and names are wrapped
 * in backticks. The public error builders then join these pieces into "invalid type: X, expected
 * Y" and the other fixed message shapes.
 */
#include "air_reader/read_messages.h"

#include <cmath>

#include "json/json_text_writer.h"

namespace jelvi {
namespace {

// Indexed by a 4-bit value in append_hex, so the order of the digits is the hex order.
constexpr std::string_view kHexDigits = "0123456789abcdef";

// The code point of the well-formed UTF-8 sequence at `text[i]` and its length, or length 0
// when the bytes there are not well-formed (the caller then escapes one byte).
struct DecodedChar {
  char32_t code_point = 0;
  std::size_t length = 0;
};

// The lead byte picks the number of trail bytes and the payload bits it keeps; each trail byte
// adds six bits. For example, C3 A9: lead C3 gives trail 1 and code point 0x03, then
// (0x03<<6)|0x29 = 0xE9, length 2.
DecodedChar decode_utf8(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {lead, 1};
  std::size_t trail = 0;
  char32_t code_point = 0;
  unsigned char low = 0x80, high = 0xBF;
  // C0 and C1 could only start overlong forms, and bytes 80..BF or F5 and above cannot lead, so
  // all of these fall to the empty result.
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail = 3;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return {};
  }
  for (std::size_t k = 1; k <= trail; ++k) {
    // A sequence cut off by the end of the text gives length 0, so only its lead byte is escaped
    // and the following bytes are decoded afresh.
    if (i + k >= text.size()) return {};
    const unsigned char b = byte(i + k);
    // Only the first trail byte is checked against the narrowed range; the later ones accept the
    // whole 80..BF range.
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return {};
    code_point = (code_point << 6) | (b & 0x3F);
  }
  return {code_point, trail + 1};
}

// Characters that would not show in a message: controls, and the invisible separators and
// marks that could make two different texts look alike.
bool is_printable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  if (c == 0xAD || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E)) return false;
  if ((c >= 0x2060 && c <= 0x2064) || c == 0xFEFF) return false;
  return true;
}

// Digits are gathered least significant first and then pushed out in reverse, with zeros padded up
// to min_digits. For example, 0x7 with min_digits 2 gives "07". Eight slots hold any 32-bit value.
void append_hex(std::string& out, std::uint32_t value, int min_digits) {
  char digits[8];
  int count = 0;
  do {
    digits[count++] = kHexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0 || count < min_digits);
  while (count > 0) out.push_back(digits[--count]);
}

// The text between double quotes: backslash escapes for the quote, the backslash, tab, carriage
// return, line feed and NUL; \u{..} for other characters that do not print; \x.. for each byte
// that is not part of well-formed UTF-8, so that a broken text still gives a readable message.
void append_quoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (std::size_t i = 0; i < text.size();) {
    const DecodedChar decoded = decode_utf8(text, i);
    // A byte that does not start a well-formed sequence is written as two hex digits, so FF
    // becomes \xff.
    if (decoded.length == 0) {
      out += "\\x";
      append_hex(out, static_cast<unsigned char>(text[i]), 2);
      ++i;
      continue;
    }
    switch (decoded.code_point) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\t': out += "\\t"; break;
      case U'\r': out += "\\r"; break;
      case U'\n': out += "\\n"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (is_printable(decoded.code_point)) {
          out.append(text.substr(i, decoded.length));
        } else {
          out += "\\u{";
          append_hex(out, static_cast<std::uint32_t>(decoded.code_point), 1);
          out.push_back('}');
        }
    }
    i += decoded.length;
  }
  out.push_back('"');
}

// The shortest decimal that reads back as the same double, as the JSON printer writes it; an
// integral value keeps ".0".
std::string format_float(double value) {
  // NaN and the infinities are handled before append_json_float, because JSON has no spelling for
  // them.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string text;
  append_json_float(text, value);
  return text;
}

std::string backticked(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out.push_back('`');
  out.append(name);
  out.push_back('`');
  return out;
}

}  // namespace

// The nlohmann-style value kinds map to the same words as the tape events, so the two describe
// functions agree.
std::string describe_found_value(const JsonValue& found) {
  using Kind = JsonValue::value_t;
  switch (found.type()) {
    case Kind::null: return "null";
    case Kind::boolean: return found.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Kind::number_unsigned:
      return "integer " + backticked(std::to_string(found.get<std::uint64_t>()));
    case Kind::number_integer:
      return "integer " + backticked(std::to_string(found.get<std::int64_t>()));
    case Kind::number_float:
      return "floating point " + backticked(format_float(found.get<double>()));
    case Kind::string: {
      std::string out = "string ";
      append_quoted(out, found.get_ref<const std::string&>());
      return out;
    }
    case Kind::array: return "sequence";
    case Kind::object: return "map";
    case Kind::binary: return "byte array";
    // A discarded value breaks out of the switch to the final return, along with any kind the
    // switch does not list.
    case Kind::discarded: break;
  }
  return "discarded value";
}

// Structural events such as a key or the end of a map are named too, because a cursor may stop on
// them where a value was expected.
std::string describe_found_value(const JsonTapeCursor& found) {
  switch (found.event()) {
    case JsonTapeEvent::BeginObject: return "map";
    case JsonTapeEvent::EndObject: return "end of map";
    case JsonTapeEvent::BeginArray: return "sequence";
    case JsonTapeEvent::EndArray: return "end of sequence";
    case JsonTapeEvent::Key: {
      std::string out = "key ";
      append_quoted(out, found.text());
      return out;
    }
    case JsonTapeEvent::Text: {
      std::string out = "string ";
      append_quoted(out, found.text());
      return out;
    }
    case JsonTapeEvent::Unsigned: return "integer " + backticked(std::to_string(found.word()));
    case JsonTapeEvent::Integer: return "integer " + backticked(std::to_string(found.integer()));
    case JsonTapeEvent::Float: return "floating point " + backticked(format_float(found.floating()));
    // A Bool event keeps its value in the event word; any nonzero word reads as true.
    case JsonTapeEvent::Bool: return found.word() != 0 ? "boolean `true`" : "boolean `false`";
    case JsonTapeEvent::Null: return "null";
    case JsonTapeEvent::Data: return describe_found_value(found.data());
    case JsonTapeEvent::Finished: break;
  }
  return "end of input";
}

std::string describe_expected_record(std::string_view record_name) {
  return "struct " + std::string(record_name);
}

// For example, ("Foo", 1) gives "struct Foo with 1 element", and a count of 2 gives "elements".
std::string describe_record_length(std::string_view record_name, std::size_t field_count) {
  return describe_expected_record(record_name) + " with " + std::to_string(field_count) +
         (field_count == 1 ? " element" : " elements");
}

// One name is backticked alone and two are joined by "or". Three or more give, for example, "one
// of `a`, `b`, `c`".
std::string format_name_list(std::span<const std::string_view> names) {
  if (names.size() == 1) return backticked(names[0]);
  if (names.size() == 2) return backticked(names[0]) + " or " + backticked(names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += backticked(names[i]);
  }
  return out;
}

// Internal linkage; the cursor form of invalid_type builds its message through here.
static AirReadError invalid_type_found(std::string found, std::string_view expected) {
  return {"invalid type: " + found + ", expected " + std::string(expected)};
}

AirReadError invalid_type(const JsonTapeCursor& found, std::string_view expected) {
  return invalid_type_found(describe_found_value(found), expected);
}

// Named as an invalid value rather than an invalid type, for example "invalid value: integer `-3`,
// expected u64".
AirReadError invalid_negative_integer(std::int64_t found, std::string_view expected) {
  return {"invalid value: integer " + backticked(std::to_string(found)) + ", expected " +
          std::string(expected)};
}

AirReadError invalid_map_entry_count() {
  return {"invalid value: map, expected map with a single key"};
}

// `index` is the position reached or the length met, as the caller passes it.
AirReadError invalid_length(std::size_t index, std::string_view expected) {
  return {"invalid length " + std::to_string(index) + ", expected " + std::string(expected)};
}

// Reports the array's real element count through the invalid_length shape, with a fixed
// expectation text.
AirReadError too_many_elements(std::size_t array_length) {
  return invalid_length(array_length, "fewer elements in array");
}

AirReadError missing_field(std::string_view key) { return {"missing field " + backticked(key)}; }

AirReadError unknown_field(std::string_view key, std::span<const std::string_view> names) {
  return {"unknown field " + backticked(key) + ", expected " + format_name_list(names)};
}

AirReadError unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  return {"unknown variant " + backticked(name) + ", expected " + format_name_list(names)};
}

}  // namespace jelvi
