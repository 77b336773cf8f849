#pragma once

// Unicode white space (the White_Space property) on UTF-8 text, as the syntax tree conversion trims
// and splits texts. Bytes that do not form a valid UTF-8 sequence are never white space.

#include <string_view>

#include "air/white_space.h"

namespace jelvi {

std::string_view trim_leading_white_space(std::string_view text);
std::string_view trim_white_space(std::string_view text);

// The characters before the first white space.
std::string_view first_word(std::string_view text);

}  // namespace jelvi
