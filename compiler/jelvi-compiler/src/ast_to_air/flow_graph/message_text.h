#pragma once

// Diagnostic messages are written as templates with `{}` placeholders, so that the text in the code
// reads like the message the user gets.

#include <initializer_list>
#include <string>
#include <string_view>

namespace jelvi {

// `pattern` with each `{}` replaced, in order, by the next of `values`. Placeholders beyond the
// last value stay as they are; values beyond the last placeholder are dropped.
std::string fill_message(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace jelvi
