#pragma once

#include <cstddef>
#include <string_view>

namespace jelvi {

// Whether the code point has the Unicode White_Space property.
constexpr bool is_unicode_white_space(char32_t code_point) {
  return (code_point >= 0x09 && code_point <= 0x0D) || code_point == 0x20 || code_point == 0x85 ||
         code_point == 0xA0 || code_point == 0x1680 || (code_point >= 0x2000 && code_point <= 0x200A) ||
         code_point == 0x2028 || code_point == 0x2029 || code_point == 0x202F ||
         code_point == 0x205F || code_point == 0x3000;
}

// `text` without Unicode white space at either end. A byte sequence that is not valid UTF-8 counts
// as a non-blank character, so the result is always a sub-range of `text`.
std::string_view trim_unicode_white_space(std::string_view text);

// The length in bytes of the white-space character at the start of `text`, or 0 when `text` does
// not start with one.
std::size_t white_space_length_at(std::string_view text);

// Whether any character of `text` is white space. Bytes that are not well-formed UTF-8 are not.
bool contains_unicode_white_space(std::string_view text);

// Whether nothing is left once white space is removed from both ends.
inline bool is_blank_text(std::string_view text) { return trim_unicode_white_space(text).empty(); }

}  // namespace jelvi
