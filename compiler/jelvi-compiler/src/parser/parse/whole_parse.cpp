#include "parser/parse/whole_parse.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "parser/parse/bounded_parse.h"
#include "parser/parse/parse_source.h"
#include "parser/parse/syntax_tree_depth.h"

namespace jelvi {

namespace {

// Where the first syntax error of a text past the bound stands, or nothing when the text parses
// within the bound, or after all parses clean (only at a high cost): its tree is then in `tree`.
std::optional<std::uint32_t> find_first_error(TSParser *parser, std::string_view source,
                                              TreeHandle &tree) {
  BoundedParse whole =
      parse_tree_bounded(parser, source, parse_work_budget(source.size()), false);
  if (!whole.over_budget) {
    tree = std::move(whole.tree);
    return std::nullopt;
  }
  if (whole.first_error_byte) return whole.first_error_byte;
  // No error seen before the bound: a text that needs no recovery parses in linear work, so it is
  // parsed to its end or to its first error.
  BoundedParse to_error =
      parse_tree_bounded(parser, source, std::numeric_limits<std::size_t>::max(), true);
  tree = std::move(to_error.tree);
  return tree ? std::nullopt : to_error.first_error_byte;
}

// The end of the stretch parsed again around `error`: the end of its line, at most the window past
// it.
std::size_t stretch_end(std::string_view source, std::uint32_t error) {
  const std::size_t window_end = std::min(source.size(), error + kFailureWindowBytes);
  const std::size_t line_end = source.find('\n', error);
  return line_end == std::string_view::npos ? window_end : std::min(window_end, line_end + 1);
}

// The empty span at byte `at`.
SourceSpan empty_span_at(const std::string &source_id, std::string_view source, std::size_t at) {
  const std::string_view before = source.substr(0, at);
  const std::size_t line_start = before.rfind('\n') + 1;  // 0 when there is no line feed
  const auto line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  return SourceSpan{source_id, at, at, line, at - line_start, line, at - line_start};
}

ParseDiagnostic report_first_error(TSParser *parser, const std::string &source_id,
                                   std::string_view source, std::uint32_t error) {
  const std::string_view stretch = source.substr(0, stretch_end(source, error));
  const BoundedParse parse =
      parse_tree_bounded(parser, stretch, parse_work_budget(stretch.size()), false);
  if (parse.tree) {
    const TSNode root = ts_tree_root_node(parse.tree.get());
    if (const std::optional<TSNode> recovery = find_error_node(root)) {
      return syntax_error_at(source_id, source, *recovery);
    }
  }
  const std::size_t at = std::min<std::size_t>(error, source.size());
  return syntax_error_at(source, "ERROR", empty_span_at(source_id, source, at));
}

}  // namespace

WholeParse parse_whole_bounded(TSParser *parser, const std::string &source_id,
                               std::string_view source) {
  WholeParse parse;
  if (find_bracket_nesting_past(source, kMaxBracketNesting)) {
    // Not parsed: the nesting alone rules the text out, at the first level past the depth the
    // conversion accepts.
    const std::uint32_t at = *find_bracket_nesting_past(source, kMaxSyntaxTreeDepth);
    SourceSpan where = empty_span_at(source_id, source, at);
    where.end_byte += 1;
    where.end_column += 1;
    parse.diagnostic = too_deep_at(std::move(where));
  } else if (const std::optional<std::uint32_t> error =
                 find_first_error(parser, source, parse.tree)) {
    parse.diagnostic = report_first_error(parser, source_id, source, *error);
  }
  return parse;
}

}  // namespace jelvi
