#pragma once

// Pieces the parser tests build their sources and expectations from.

#include <cstddef>
#include <string>
#include <string_view>

#include "parser/parse/syntax_tree_depth.h"

namespace jelvi::testing_support {

inline std::string repeat(std::string_view text, std::size_t count) {
  std::string result;
  result.reserve(text.size() * count);
  for (std::size_t index = 0; index < count; ++index) result += text;
  return result;
}

// The message of a source that nests past the syntax tree's depth limit.
inline const std::string kTooDeep =
    "Jelvi source nests too deeply: syntax tree depth exceeds " + std::to_string(kMaxSyntaxTreeDepth);

}  // namespace jelvi::testing_support
