#include "json/json_text_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace jelvi {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The bytes a JSON string escapes: the quote, the backslash and those below 0x20.
constexpr auto kNeedsEscape = [] {
  std::array<bool, 256> table{};
  for (std::size_t byte = 0; byte < 0x20; ++byte) table[byte] = true;
  table['"'] = true;
  table['\\'] = true;
  return table;
}();

// Whether any of the 8 bytes at `bytes` needs an escape, tested a word at a time: a byte below
// 0x20, or a quote or backslash (which the XOR turns into a zero byte).
bool block_needs_escape(const char* bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  auto has_zero_byte = [](std::uint64_t value) { return ((value - kOnes) & ~value & kHighs) != 0; };
  const bool below_space = ((word - kOnes * 0x20) & ~word & kHighs) != 0;
  return below_space || has_zero_byte(word ^ (kOnes * '"')) || has_zero_byte(word ^ (kOnes * '\\'));
}

// A comma, a line break and the indent of the usual depths, to be cut from.
constexpr std::size_t kIndentSpaces = 64;
constexpr std::string_view kBreak =
    ",\n                                                                ";
static_assert(kBreak.size() == 2 + kIndentSpaces);

// A line break with the indent of `levels` (two spaces each), after a comma when `comma`; one
// append for the usual depths.
void append_line_break(std::string& out, bool comma, std::size_t levels) {
  const std::string_view line_break = kBreak.substr(comma ? 0 : 1, comma ? 2 : 1);
  const std::size_t spaces = kBreak.size() - 2;
  std::size_t width = 2 * levels;
  if (width <= spaces) {
    out.append(line_break.data(), line_break.size() + width);
    return;
  }
  out.append(line_break);
  while (width > 0) {
    const std::size_t part = width < spaces ? width : spaces;
    out.append(kBreak.data() + 2, part);
    width -= part;
  }
}

template <class Integer>
void append_integer(std::string& out, Integer value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  // Runs of bytes that need no escape are appended whole; most texts are one run.
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    while (i + 8 <= text.size() && !block_needs_escape(text.data() + i)) i += 8;
    if (i == text.size()) break;
    auto byte = static_cast<unsigned char>(text[i]);
    if (!kNeedsEscape[byte]) continue;
    out.append(text.data() + run_start, i - run_start);
    run_start = i + 1;
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 0x08: out += "\\b"; break;
      case 0x09: out += "\\t"; break;
      case 0x0A: out += "\\n"; break;
      case 0x0C: out += "\\f"; break;
      case 0x0D: out += "\\r"; break;
      default:
        out += "\\u00";
        out.push_back(kHexDigits[byte >> 4]);
        out.push_back(kHexDigits[byte & 0xF]);
    }
  }
  out.append(text.data() + run_start, text.size() - run_start);
  out.push_back('"');
}

void append_json_float(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The shortest scientific form gives the significant digits and the exponent of the leading one.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  bool negative = !scientific.empty() && scientific.front() == '-';
  if (negative) scientific.remove_prefix(1);
  std::size_t e_pos = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e_pos)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exponent_text = scientific.substr(e_pos + 1);
  if (!exponent_text.empty() && exponent_text.front() == '+') exponent_text.remove_prefix(1);
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

  if (negative) out.push_back('-');
  if (exponent >= -5 && exponent <= 15) {
    if (exponent >= 0) {
      auto integer_digits = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= integer_digits) {
        out += digits;
        out.append(integer_digits - digits.size(), '0');
        out += ".0";
      } else {
        out.append(digits, 0, integer_digits);
        out.push_back('.');
        out.append(digits, integer_digits);
      }
    } else {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    }
    return;
  }
  out.push_back(digits.front());
  if (digits.size() > 1) {
    out.push_back('.');
    out.append(digits, 1);
  }
  out.push_back('e');
  out.push_back(exponent < 0 ? '-' : '+');
  append_integer(out, std::abs(exponent));
}

void JsonTextWriter::drain_into(std::function<void(std::string_view)> sink, std::size_t threshold) {
  sink_ = std::move(sink);
  drain_threshold_ = threshold;
}

void JsonTextWriter::before_value() {
  if (sink_ && out_.size() >= drain_threshold_) {
    sink_(out_);
    out_.clear();
  }
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_items_.empty()) return;  // a top-level value
  append_line_break(out_, has_items_.back() != 0, has_items_.size());
  has_items_.back() = true;
}

void JsonTextWriter::open(char bracket) {
  before_value();
  out_.push_back(bracket);
  has_items_.push_back(false);
}

void JsonTextWriter::close(char bracket) {
  bool had_items = has_items_.back();
  has_items_.pop_back();
  if (had_items) {
    append_line_break(out_, false, has_items_.size());
  }
  out_.push_back(bracket);
}

void JsonTextWriter::begin_object() { open('{'); }
void JsonTextWriter::end_object() { close('}'); }
void JsonTextWriter::begin_array() { open('['); }
void JsonTextWriter::end_array() { close(']'); }

void JsonTextWriter::key(std::string_view name) {
  before_value();
  append_json_string(out_, name);
  out_ += ": ";
  after_key_ = true;
}

void JsonTextWriter::plain_key(std::string_view name) {
  // Members are most of what a report holds: the usual one, inside an object at a modest depth,
  // goes out as a single append of its line break, indent and key.
  constexpr std::size_t kLongestKey = 64;
  const std::size_t levels = has_items_.size();
  if (!after_key_ && levels > 0 && 2 * levels <= kIndentSpaces && name.size() <= kLongestKey &&
      !(sink_ && out_.size() >= drain_threshold_)) {
    const bool comma = has_items_.back() != 0;
    const std::size_t break_size = (comma ? 2 : 1) + 2 * levels;
    char line[2 + kIndentSpaces + 1 + kLongestKey + 3];
    std::memcpy(line, kBreak.data() + (comma ? 0 : 1), break_size);
    char* at = line + break_size;
    *at++ = '"';
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    std::memcpy(at, "\": ", 3);
    out_.append(line, static_cast<std::size_t>(at + 3 - line));
    has_items_.back() = true;
    after_key_ = true;
    return;
  }
  before_value();
  out_.push_back('"');
  out_.append(name);
  out_.append("\": ", 3);
  after_key_ = true;
}

void JsonTextWriter::null_value() {
  before_value();
  out_ += "null";
}

void JsonTextWriter::bool_value(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void JsonTextWriter::unsigned_value(std::uint64_t value) {
  before_value();
  append_integer(out_, value);
}

void JsonTextWriter::integer_value(std::int64_t value) {
  before_value();
  append_integer(out_, value);
}

void JsonTextWriter::float_value(double value) {
  before_value();
  append_json_float(out_, value);
}

void JsonTextWriter::string_value(std::string_view value) {
  before_value();
  append_json_string(out_, value);
}

void JsonTextWriter::json_value(const JsonValue& root) {
  struct Frame {
    JsonValue::const_iterator next;
    JsonValue::const_iterator end;
    bool object;
  };
  std::vector<Frame> open_containers;
  auto write_one = [&](const JsonValue& value) {
    switch (value.type()) {
      case JsonValue::value_t::object:
        begin_object();
        open_containers.push_back({value.cbegin(), value.cend(), true});
        break;
      case JsonValue::value_t::array:
        begin_array();
        open_containers.push_back({value.cbegin(), value.cend(), false});
        break;
      case JsonValue::value_t::string:
        string_value(value.get_ref<const std::string&>());
        break;
      case JsonValue::value_t::boolean:
        bool_value(value.get<bool>());
        break;
      case JsonValue::value_t::number_unsigned:
        unsigned_value(value.get<std::uint64_t>());
        break;
      case JsonValue::value_t::number_integer:
        integer_value(value.get<std::int64_t>());
        break;
      case JsonValue::value_t::number_float:
        float_value(value.get<double>());
        break;
      default:  // null; binary and discarded values never occur in our trees
        null_value();
        break;
    }
  };
  write_one(root);
  while (!open_containers.empty()) {
    Frame& frame = open_containers.back();
    if (frame.next == frame.end) {
      if (frame.object) {
        end_object();
      } else {
        end_array();
      }
      open_containers.pop_back();
      continue;
    }
    auto current = frame.next++;
    if (frame.object) key(current.key());
    write_one(*current);  // may grow the stack; `frame` is not used after this
  }
}

std::string print_json_text(const JsonValue& value) {
  JsonTextWriter writer;
  writer.json_value(value);
  return writer.take_text();
}

void append_json_text(std::string& out, const JsonValue& value) { out += print_json_text(value); }

}  // namespace jelvi
