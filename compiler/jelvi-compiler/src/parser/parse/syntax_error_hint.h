#pragma once

#include <string_view>

namespace jelvi {

// The text used when no hint applies.
inline constexpr std::string_view kDefaultSyntaxErrorHint = "Tree-sitter CST contains a syntax error";

// A hint for a source that does not parse, chosen from the whole text (not from the place of the
// error) by the common mistakes it shows; kDefaultSyntaxErrorHint when none matches.
std::string_view choose_syntax_error_hint(std::string_view source);

}  // namespace jelvi
