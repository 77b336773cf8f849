/*
 * Trims white space from UTF-8 text and takes its first word, stepping over whole characters as
 * white_space_length_at measures them.
 */
#include "parser/syntax_tree/white_space.h"

namespace jelvi {

std::string_view trim_leading_white_space(std::string_view text) {
  while (const std::size_t length = white_space_length_at(text)) text.remove_prefix(length);
  return text;
}

std::string_view trim_white_space(std::string_view text) { return trim_unicode_white_space(text); }

std::string_view first_word(std::string_view text) {
  // Scans byte by byte, so the word ends at the first offset where a white-space character starts.
  std::size_t index = 0;
  while (index < text.size() && white_space_length_at(text.substr(index)) == 0) ++index;
  return text.substr(0, index);
}

}  // namespace jelvi
