#pragma once

// Pretty JSON text: two spaces per indent level, `"key": value`, one member or element per line,
// `{}` and `[]` for empty containers. Every JSON text the compiler prints goes through this writer,
// because the number and string forms are fixed: strings escape exactly `"`, `\` and the bytes below
// 0x20 (all other bytes, invalid UTF-8 included, pass unchanged); floats print the fewest digits that
// read back to the same double. The writer never throws on the texts it is given.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_value.h"

namespace jelvi {

// Appends `text` as a quoted JSON string.
void append_json_string(std::string& out, std::string_view text);

// Appends a float: positional when the decimal exponent of the leading digit is in [-5, 15] (always
// with a digit after the point), otherwise `d[.ddd]e±x`. Not-finite values print as `null`.
void append_json_float(std::string& out, double value);

// Streaming pretty writer over one growing text buffer.
class JsonTextWriter {
 public:
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // Starts a member of the open object; the next value written is its value.
  void key(std::string_view name);
  // The same for a name the caller knows needs no escape (a fixed key of a record's table).
  void plain_key(std::string_view name);

  void null_value();
  void bool_value(bool value);
  void unsigned_value(std::uint64_t value);
  void integer_value(std::int64_t value);
  void float_value(double value);
  void string_value(std::string_view value);
  // Writes a whole JSON tree with the same layout, without recursion (deep values are fine).
  void json_value(const JsonValue& value);

  // From now on, hands the text written so far to `sink` whenever it reaches `threshold` bytes, so
  // that a long text need not be held whole; text() and take_text() then hold only the rest.
  void drain_into(std::function<void(std::string_view)> sink, std::size_t threshold = std::size_t{1} << 16);

  const std::string& text() const { return out_; }
  std::string take_text() { return std::move(out_); }

 private:
  // Writes what precedes a value: the separator and indent inside an array, nothing after a key.
  void before_value();
  void open(char bracket);
  void close(char bracket);

  std::string out_;
  std::function<void(std::string_view)> sink_;
  std::size_t drain_threshold_ = 0;
  // One flag per open container: has it received a member or element yet?
  std::vector<unsigned char> has_items_;
  bool after_key_ = false;
};

// Prints `value` as pretty JSON text, without a trailing newline.
std::string print_json_text(const JsonValue& value);
// Appends the same text to `out`.
void append_json_text(std::string& out, const JsonValue& value);

}  // namespace jelvi
