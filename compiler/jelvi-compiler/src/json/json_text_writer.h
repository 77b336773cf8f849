#pragma once

// Pretty JSON text: two spaces per indent level, `"key": value`, one member or element per line,
// `{}` and `[]` for empty containers. Every JSON text the compiler prints goes through this writer,
// because the number and string forms are fixed: strings escape exactly `"`, `\` and the bytes below
// 0x20 (all other bytes, invalid UTF-8 included, pass unchanged); floats print the fewest digits that
// read back to the same double. The writer never throws on the texts it is given.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "json/json_value.h"

namespace jelvi {

// Appends `text` as a quoted JSON string.
void append_json_string(std::string& out, std::string_view text);

// Appends a float: positional when the decimal exponent of the leading digit is in [-5, 15] (always
// with a digit after the point), otherwise `d[.ddd]e±x`. Not-finite values print as `null`.
void append_json_float(std::string& out, double value);

// A member name that needs no escape, laid out once as its text `"name": ` so that writing the key
// of a member is a copy of one fixed size. Names too long for that are kept as they are.
class JsonMemberKey {
 public:
  static constexpr std::size_t kTextCapacity = 32;

  constexpr explicit JsonMemberKey(std::string_view name) : name_(name) {
    if (name.size() + 4 > kTextCapacity) return;
    text_[0] = '"';
    for (std::size_t i = 0; i < name.size(); ++i) text_[1 + i] = name[i];
    text_[1 + name.size()] = '"';
    text_[2 + name.size()] = ':';
    text_[3 + name.size()] = ' ';
    text_size_ = static_cast<std::uint8_t>(name.size() + 4);
  }

  constexpr std::string_view name() const { return name_; }

 private:
  friend class JsonTextWriter;
  std::array<char, kTextCapacity> text_{};
  std::uint8_t text_size_ = 0;  // 0: the name is too long for text_
  std::string_view name_;
};

// Streaming pretty writer over one growing text buffer.
class JsonTextWriter {
 public:
  JsonTextWriter() = default;
  // The write position points into the buffer, so a writer stays where it was made.
  JsonTextWriter(const JsonTextWriter&) = delete;
  JsonTextWriter& operator=(const JsonTextWriter&) = delete;

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // Starts a member of the open object; the next value written is its value.
  void key(std::string_view name);
  // The same for a name the caller knows needs no escape (a fixed key of a record's table).
  void plain_key(std::string_view name);
  inline void member_key(const JsonMemberKey& name);

  void null_value();
  void bool_value(bool value);
  void unsigned_value(std::uint64_t value);
  void integer_value(std::int64_t value);
  void float_value(double value);
  void string_value(std::string_view value);
  // The same for a text the caller knows needs no escape (a name from a fixed table).
  void plain_string_value(std::string_view value);
  // Writes a whole JSON tree with the same layout, without recursion (deep values are fine).
  void json_value(const JsonValue& value);

  // From now on, hands the text written so far to `sink` once it has reached `threshold` bytes, so
  // that a long text need not be held whole; text() and take_text() then hold only the rest.
  void drain_into(std::function<void(std::string_view)> sink, std::size_t threshold = std::size_t{1} << 16);

  std::string_view text() const { return std::string_view(buffer_.data(), written()); }
  std::string take_text();

 private:
  // A line break and the indent of kFastDepth levels (two spaces each). Writers copy all of it and
  // keep what they need, so one copy of a fixed size serves every depth up to kFastDepth.
  static constexpr std::size_t kFastDepth = 32;
  static constexpr std::size_t kBreakCopy = 1 + 2 * kFastDepth;
  static constexpr char kLineBreak[kBreakCopy + 1] =
      "\n                                                                ";
  static_assert(sizeof kLineBreak == kBreakCopy + 1);

  // Room for `size` more bytes at pos_, which the caller then fills and moves pos_ past. This is
  // the only check of a write: limit_ stands at the drain threshold when there is a sink, so
  // reaching the threshold and running out of buffer both lead to make_room.
  char* room(std::size_t size) {
    if (limit_ - pos_ < static_cast<std::ptrdiff_t>(size)) make_room(size);
    return pos_;
  }
  void make_room(std::size_t size);
  std::size_t written() const { return static_cast<std::size_t>(pos_ - begin_); }

  // Writes what precedes a value: the separator and indent inside an array, nothing after a key.
  void before_value();
  void line_break(bool comma);
  void open(char bracket);
  void close(char bracket);
  void raw(std::string_view text);
  void quoted(std::string_view text);
  // Writes `"text"` followed by `tail` (a short separator), for a text that needs no escape.
  void plain_quoted(std::string_view text, std::string_view tail);

  // buffer_ is used whole as storage; the text is [begin_, pos_).
  std::string buffer_;
  char* begin_ = nullptr;
  char* pos_ = nullptr;
  char* end_ = nullptr;
  char* limit_ = nullptr;
  std::function<void(std::string_view)> sink_;
  std::size_t drain_threshold_ = 0;
  // The depth of open containers. Every container but the innermost has received an item (the
  // container inside it), so one flag says whether the innermost has any.
  std::size_t depth_ = 0;
  bool first_item_ = true;
  bool after_key_ = false;
};

// Members are most of what a document holds: the usual one, inside an object at a modest depth, is
// its comma, line break, indent and key in copies of fixed sizes.
void JsonTextWriter::member_key(const JsonMemberKey& name) {
  if (after_key_ || depth_ - 1 >= kFastDepth || name.text_size_ == 0) {  // depth 0 wraps around
    plain_key(name.name_);
    return;
  }
  char* at = room(1 + kBreakCopy + JsonMemberKey::kTextCapacity);
  *at = ',';
  at += first_item_ ? 0 : 1;
  std::memcpy(at, kLineBreak, kBreakCopy);
  at += 1 + 2 * depth_;
  std::memcpy(at, name.text_.data(), JsonMemberKey::kTextCapacity);
  pos_ = at + name.text_size_;
  first_item_ = false;
  after_key_ = true;
}

// Prints `value` as pretty JSON text, without a trailing newline.
std::string print_json_text(const JsonValue& value);
// Appends the same text to `out`.
void append_json_text(std::string& out, const JsonValue& value);

}  // namespace jelvi
