/*
 * Unicode white-space tests over UTF-8 text: each function decodes one character at a time with
 * decode_utf8 and checks it with is_unicode_white_space, and malformed bytes never count as white
 * space.
 */
#include "air/white_space.h"

#include <cstddef>

namespace jelvi {

namespace {

// Decodes one UTF-8 character at the start of `text`. Returns its length, or 0 when the bytes there
// are not a well-formed character (then the caller treats them as not blank).
std::size_t decode_utf8(std::string_view text, char32_t& code_point) {
  if (text.empty()) return 0;
  auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length;
  char32_t value;
  char32_t minimum;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte & 0x3F);
  }
  // The value < minimum test rejects overlong encodings: C0 80 decodes to 0, which is under the
  // two-byte minimum of 0x80. Surrogates and values past 0x10FFFF are rejected as well.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  code_point = value;
  return length;
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string_view trim_unicode_white_space(std::string_view text) {
  while (!text.empty()) {
    char32_t code_point;
    std::size_t length = decode_utf8(text, code_point);
    if (length == 0 || !is_unicode_white_space(code_point)) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    // The last character starts at most three continuation bytes before the end.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && is_continuation(text[start])) --start;
    char32_t code_point;
    std::size_t length = decode_utf8(text.substr(start), code_point);
    // The backward step counts only if the decoded length reaches exactly the end of the text.
    // Otherwise the tail is malformed or truncated, and trimming stops there.
    if (length != text.size() - start || !is_unicode_white_space(code_point)) break;
    text.remove_suffix(length);
  }
  return text;
}

std::size_t white_space_length_at(std::string_view text) {
  char32_t code_point;
  const std::size_t length = decode_utf8(text, code_point);
  return length != 0 && is_unicode_white_space(code_point) ? length : 0;
}

bool contains_unicode_white_space(std::string_view text) {
  while (!text.empty()) {
    char32_t code_point;
    std::size_t length = decode_utf8(text, code_point);
    // A malformed byte is skipped on its own, so the scan picks up again at the next byte instead
    // of ending.
    if (length == 0) {
      text.remove_prefix(1);
      continue;
    }
    if (is_unicode_white_space(code_point)) return true;
    text.remove_prefix(length);
  }
  return false;
}

}  // namespace jelvi
