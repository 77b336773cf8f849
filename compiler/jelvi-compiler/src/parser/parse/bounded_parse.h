#pragma once

// Parsing in bounded work. The runtime's error recovery can cost far more than the text's size
// warrants: on a text whose every line fails (old Mac line ends, a stray byte on each line) its
// time grows with the square of the size or worse, and a nest of brackets thousands deep costs many
// times what ordinary text of its size does. So a parse gets a budget of work in proportion to its
// text, and a text whose brackets nest far beyond what the conversion accepts is not parsed whole.
//
// Work is counted as the bytes the runtime asks its allocator for. That count is the same on every
// run of a build, and it follows recovery's time, which the runtime's own operation count does not:
// recovery's operations stay few while each one walks an ever larger error node.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <tree_sitter/api.h>

#include "parser/parse/tree_sitter_handles.h"

namespace jelvi {

// The work a parse of a text of `bytes` bytes may take: a fixed part that keeps every small text
// far from the bound (ten times what the costliest source of the repository's tests and examples
// takes), and a part per byte several times what valid text of any shape takes. The
// same bound holds for the work after the first error, against the bytes parsed since.
inline constexpr std::size_t kParseWorkFixed = std::size_t{8} << 20;
inline constexpr std::size_t kParseWorkPerByte = 160;
std::size_t parse_work_budget(std::size_t bytes);

// Bracket nesting this deep is far past the deepest syntax tree the conversion accepts: such a text
// is not parsed whole.
inline constexpr std::size_t kMaxBracketNesting = 4096;

// The offset of the first opening bracket (round, square or curly) that nests deeper than `limit`,
// outside text literals and comments, or of the first interpolation of an interpolated literal
// that does, each interpolation counting as one more level; nothing when there is none. Each such
// level is at least one level of the syntax tree. Linear, without a parse.
std::optional<std::uint32_t> find_bracket_nesting_past(std::string_view source, std::size_t limit);

struct BoundedParse {
  TreeHandle tree;  // null when the parse stopped or the parser gave up
  bool over_budget = false;
  // Where the parser stood when it was first seen with every alternative in error recovery: the
  // first syntax error of the text stands there or shortly before.
  std::optional<std::uint32_t> first_error_byte;
};

// Parses `source` within the parser's included ranges, stopping when its work passes
// `work_budget`, or when, after the first syntax error seen, the work since that error passes the
// budget of the text the parse has moved on by since (recovery that runs away), or, with
// `stop_at_error`, as soon as the text is seen to hold a syntax error (the tree would hold a
// recovery node; an error that recovery leaves behind within a hundred or so parse operations may
// go unseen). The parser is ready for a new parse afterwards.
BoundedParse parse_tree_bounded(TSParser *parser, std::string_view source,
                                std::size_t work_budget, bool stop_at_error);

}  // namespace jelvi
