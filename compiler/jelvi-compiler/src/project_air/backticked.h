#pragma once

#include <string>
#include <string_view>

namespace jelvi {

// The text between backticks, as messages name source entities.
inline std::string backticked(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '`';
  out += text;
  out += '`';
  return out;
}

}  // namespace jelvi
