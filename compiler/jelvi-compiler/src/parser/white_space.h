#pragma once

// Unicode white space (the White_Space property) on UTF-8 text. Bytes that do not form a valid
// UTF-8 sequence are never white space.

#include <cstddef>
#include <string_view>

namespace jelvi {

// The length in bytes of the white-space character at the start of `text`, or 0 when `text` does
// not start with one.
std::size_t white_space_length_at(std::string_view text);

std::string_view trim_leading_white_space(std::string_view text);
std::string_view trim_white_space(std::string_view text);

// The characters before the first white space.
std::string_view first_word(std::string_view text);

}  // namespace jelvi
