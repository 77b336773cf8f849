/*
 * Builds the message in one pass over the pattern, copying each stretch before a `{}` and then the
 * next value in its place.
 */
#include "ast_to_air/flow_graph/message_text.h"

namespace jelvi {

std::string fill_message(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string text;
  text.reserve(pattern.size());
  const std::string_view* next = values.begin();
  std::size_t position = 0;
  while (position < pattern.size()) {
    std::size_t placeholder = pattern.find("{}", position);
    // Stops at the first missing placeholder or value; "{} and {}" with the single value "a" gives
    // "a and {}".
    if (placeholder == std::string_view::npos || next == values.end()) break;
    text.append(pattern, position, placeholder - position);
    text.append(*next++);
    position = placeholder + 2;
  }
  text.append(pattern.substr(position));
  return text;
}

}  // namespace jelvi
