#include "json/json_text_writer.h"

#include <algorithm>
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

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

// The bytes of `word` that need an escape, flagged in their high bits (exact as to whether there
// is any): a byte below 0x20, or a quote or backslash (which the XOR turns into a zero byte).
std::uint64_t escape_flags(std::uint64_t word) {
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  auto zero_bytes = [](std::uint64_t value) { return (value - kOnes) & ~value & kHighs; };
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighs;
  return below_space | zero_bytes(word ^ (kOnes * '"')) | zero_bytes(word ^ (kOnes * '\\'));
}

template <class Word>
Word load(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Whether any of the 8 bytes at `bytes` needs an escape.
bool block_needs_escape(const char* bytes) { return escape_flags(load<std::uint64_t>(bytes)) != 0; }

// The same for 16 bytes, in one vector where the compiler has them.
#if defined(__GNUC__) || defined(__clang__)
using Bytes16 = unsigned char __attribute__((vector_size(16)));
bool block16_needs_escape(const char* bytes) {
  const auto block = load<Bytes16>(bytes);
  const auto hits = (block < 0x20) | (block == '"') | (block == '\\');
  std::uint64_t halves[2];
  std::memcpy(halves, &hits, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}
#else
bool block16_needs_escape(const char* bytes) {
  return block_needs_escape(bytes) || block_needs_escape(bytes + 8);
}
#endif

// Copies `text` to `at` (which has text.size() bytes) when none of its bytes needs an escape, and
// says whether it did; what it copied before finding one is left for the caller to overwrite.
// The text is read in blocks, the last overlapping the one before, so there is no byte loop but
// for texts of under 4 bytes.
bool copy_if_plain(char* at, std::string_view text) {
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  if (size >= 16) {
    for (std::size_t i = 0; i + 16 < size; i += 16) {
      if (block16_needs_escape(bytes + i)) return false;
      std::memcpy(at + i, bytes + i, 16);
    }
    if (block16_needs_escape(bytes + size - 16)) return false;
    std::memcpy(at + size - 16, bytes + size - 16, 16);
    return true;
  }
  if (size >= 8) {
    const auto first = load<std::uint64_t>(bytes);
    const auto last = load<std::uint64_t>(bytes + size - 8);
    if ((escape_flags(first) | escape_flags(last)) != 0) return false;
    std::memcpy(at, &first, 8);
    std::memcpy(at + size - 8, &last, 8);
    return true;
  }
  if (size >= 4) {
    const auto first = load<std::uint32_t>(bytes);
    const auto last = load<std::uint32_t>(bytes + size - 4);
    if (escape_flags(first | (std::uint64_t{last} << 32)) != 0) return false;
    std::memcpy(at, &first, 4);
    std::memcpy(at + size - 4, &last, 4);
    return true;
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (kNeedsEscape[static_cast<unsigned char>(bytes[i])]) return false;
    at[i] = bytes[i];
  }
  return true;
}

// Writes the escape of `byte`, one that needs it, at `at`.
char* put_escape(char* at, unsigned char byte) {
  at[0] = '\\';
  switch (byte) {
    case '"': at[1] = '"'; return at + 2;
    case '\\': at[1] = '\\'; return at + 2;
    case 0x08: at[1] = 'b'; return at + 2;
    case 0x09: at[1] = 't'; return at + 2;
    case 0x0A: at[1] = 'n'; return at + 2;
    case 0x0C: at[1] = 'f'; return at + 2;
    case 0x0D: at[1] = 'r'; return at + 2;
    default:
      std::memcpy(at + 1, "u00", 3);
      at[4] = kHexDigits[byte >> 4];
      at[5] = kHexDigits[byte & 0xF];
      return at + 6;
  }
}

// The most bytes the escaped form of `size` bytes takes.
constexpr std::size_t escaped_room(std::size_t size) { return 6 * size; }

// put_escaped for a text with a byte to escape. Runs of bytes that need no escape are still copied
// a block at a time. Kept out of line, so that the common road keeps few registers.
[[gnu::noinline]] char* put_escaped_bytes(char* at, std::string_view text) {
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    if (i + 8 <= size && !block_needs_escape(bytes + i)) {
      std::memcpy(at, bytes + i, 8);
      at += 8;
      i += 8;
      continue;
    }
    const auto byte = static_cast<unsigned char>(bytes[i++]);
    if (kNeedsEscape[byte]) {
      at = put_escape(at, byte);
    } else {
      *at++ = static_cast<char>(byte);
    }
  }
  return at;
}

// Writes `text` escaped (without quotes) at `at`, which has escaped_room(text.size()) bytes.
char* put_escaped(char* at, std::string_view text) {
  if (copy_if_plain(at, text)) return at + text.size();
  return put_escaped_bytes(at, text);
}

// Long texts are escaped a piece at a time, so the room asked for stays modest.
constexpr std::size_t kEscapePiece = 512;

template <class Integer>
void append_integer(std::string& out, Integer value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  char piece[escaped_room(kEscapePiece)];
  while (!text.empty()) {
    const std::string_view part = text.substr(0, kEscapePiece);
    out.append(piece, put_escaped(piece, part));
    text.remove_prefix(part.size());
  }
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
  limit_ = pos_;  // the next write settles where the limit stands
}

void JsonTextWriter::make_room(std::size_t size) {
  std::size_t used = written();
  if (sink_ && used > 0 && used >= drain_threshold_) {
    sink_(std::string_view(begin_, used));
    pos_ = begin_;
    used = 0;
  }
  if (static_cast<std::size_t>(end_ - pos_) < size) {
    const std::size_t capacity = std::max({used + size, 2 * buffer_.size(), std::size_t{256}});
    buffer_.resize(capacity);
    begin_ = buffer_.data();
    pos_ = begin_ + used;
    end_ = begin_ + capacity;
  }
  limit_ = end_;
  if (sink_ && drain_threshold_ < static_cast<std::size_t>(end_ - begin_)) {
    // Past the threshold the limit stands behind pos_, so the next write comes back here to drain.
    limit_ = begin_ + drain_threshold_;
  }
}

std::string JsonTextWriter::take_text() {
  buffer_.resize(written());
  std::string text = std::move(buffer_);
  buffer_ = std::string();
  begin_ = pos_ = end_ = limit_ = nullptr;
  return text;
}

void JsonTextWriter::raw(std::string_view text) {
  char* at = room(text.size());
  std::memcpy(at, text.data(), text.size());
  pos_ = at + text.size();
}

void JsonTextWriter::quoted(std::string_view text) {
  char* at = room(escaped_room(std::min(text.size(), kEscapePiece)) + 2);
  *at++ = '"';
  while (text.size() > kEscapePiece) {
    pos_ = put_escaped(at, text.substr(0, kEscapePiece));
    text.remove_prefix(kEscapePiece);
    at = room(escaped_room(std::min(text.size(), kEscapePiece)) + 1);
  }
  at = put_escaped(at, text);
  *at++ = '"';
  pos_ = at;
}

void JsonTextWriter::line_break(bool comma) {
  if (depth_ <= kFastDepth) {
    char* at = room(1 + kBreakCopy);
    *at = ',';
    at += comma ? 1 : 0;
    std::memcpy(at, kLineBreak, kBreakCopy);
    pos_ = at + 1 + 2 * depth_;
    return;
  }
  const std::size_t width = 2 * depth_;
  char* at = room(2 + width);
  *at = ',';
  at += comma ? 1 : 0;
  *at++ = '\n';
  std::memset(at, ' ', width);
  pos_ = at + width;
}

void JsonTextWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (depth_ == 0) return;  // a top-level value
  line_break(!first_item_);
  first_item_ = false;
}

void JsonTextWriter::open(char bracket) {
  before_value();
  *room(1) = bracket;
  ++pos_;
  ++depth_;
  first_item_ = true;
}

void JsonTextWriter::close(char bracket) {
  const bool had_items = !first_item_;
  --depth_;
  first_item_ = false;
  if (had_items) line_break(false);
  *room(1) = bracket;
  ++pos_;
}

void JsonTextWriter::begin_object() { open('{'); }
void JsonTextWriter::end_object() { close('}'); }
void JsonTextWriter::begin_array() { open('['); }
void JsonTextWriter::end_array() { close(']'); }

void JsonTextWriter::key(std::string_view name) {
  before_value();
  quoted(name);
  raw(": ");
  after_key_ = true;
}

void JsonTextWriter::plain_quoted(std::string_view text, std::string_view tail) {
  char* at = room(text.size() + 2 + tail.size());
  *at++ = '"';
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  at += text.size();
  *at++ = '"';
  for (char c : tail) *at++ = c;
  pos_ = at;
}

void JsonTextWriter::plain_key(std::string_view name) {
  before_value();
  plain_quoted(name, ": ");
  after_key_ = true;
}

void JsonTextWriter::null_value() {
  before_value();
  raw("null");
}

void JsonTextWriter::bool_value(bool value) {
  before_value();
  raw(value ? "true" : "false");
}

void JsonTextWriter::unsigned_value(std::uint64_t value) {
  before_value();
  char* at = room(20);
  pos_ = std::to_chars(at, at + 20, value).ptr;
}

void JsonTextWriter::integer_value(std::int64_t value) {
  before_value();
  char* at = room(20);
  pos_ = std::to_chars(at, at + 20, value).ptr;
}

void JsonTextWriter::float_value(double value) {
  before_value();
  std::string text;
  append_json_float(text, value);
  raw(text);
}

void JsonTextWriter::string_value(std::string_view value) {
  before_value();
  quoted(value);
}

void JsonTextWriter::plain_string_value(std::string_view value) {
  before_value();
  plain_quoted(value, {});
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
