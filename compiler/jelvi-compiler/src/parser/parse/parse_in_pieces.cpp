/*
 * Parses a large source as several pieces instead of in one pass, and builds one source file tree
 * from them. declaration_line_starts finds the lines that open a declaration at column zero.
 * choose_piece_starts groups those lines into pieces of at least piece_bytes each. Each piece is
 * then parsed by one parser, confined to its byte range, with bounded work that stops at the first
 * error. The root's named children of every piece go, in order, into one SourceFileBuilder. Any
 * error, indent error, over-deep tree, conversion diagnostic or missing module gives nothing.
 */
#include "parser/parse/parse_in_pieces.h"

#include <array>
#include <cstring>
#include <limits>

#include <tree_sitter/tree-sitter-jelvi.h>

#include "parser/parse/bounded_parse.h"
#include "parser/parse/syntax_tree_depth.h"
#include "parser/syntax_tree/converters.h"

namespace jelvi {

namespace {

constexpr std::array<std::string_view, 10> kDeclarationKeywords = {
    "define", "memory", "type", "enum", "function",
    "tool", "skill", "agent", "strategy", "trigger"};

// The line must be longer than the keyword, so that a space or tab follows it; a bare keyword at
// the end of the text does not count.
bool opens_declaration(std::string_view line) {
  for (const std::string_view keyword : kDeclarationKeywords) {
    if (line.size() > keyword.size() && line.starts_with(keyword) &&
        (line[keyword.size()] == ' ' || line[keyword.size()] == '\t')) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<LineStart> declaration_line_starts(std::string_view source) {
  std::vector<LineStart> lines;
  std::uint32_t row = 0;
  std::size_t at = 0;
  // Only lines after a newline are listed: byte 0 never is, because choose_piece_starts always
  // begins there. Sixteen bytes are enough to hold the longest keyword and its separator.
  while (const void *found = std::memchr(source.data() + at, '\n', source.size() - at)) {
    at = static_cast<std::size_t>(static_cast<const char *>(found) - source.data()) + 1;
    ++row;
    if (opens_declaration(source.substr(at, 16))) {
      lines.push_back(LineStart{static_cast<std::uint32_t>(at), row});
    }
  }
  return lines;
}

std::vector<LineStart> choose_piece_starts(const std::vector<LineStart> &lines,
                                           std::size_t piece_bytes) {
  // Example: with piece_bytes 100 and declaration lines at bytes 40, 120, 150 and 260, the starts
  // are 0, 120 and 260. Each line is measured against the last start kept.
  std::vector<LineStart> starts{LineStart{}};
  for (const LineStart line : lines) {
    if (line.byte - starts.back().byte >= piece_bytes) starts.push_back(line);
  }
  return starts;
}

std::optional<LineStart> piece_end(const std::vector<LineStart> &starts, std::size_t index) {
  // The last piece has no end and runs to the end of the text.
  if (index + 1 >= starts.size()) return std::nullopt;
  return starts[index + 1];
}

namespace {

// Confines the parser to the piece from `start` to `end` (or to the end of the text).
bool include_only_piece(TSParser *parser, LineStart start, std::optional<LineStart> end) {
  // Without an end, the range's end byte and end point are the largest 32-bit values, which reach
  // past any text accepted here.
  constexpr std::uint32_t kNoEnd = std::numeric_limits<std::uint32_t>::max();
  const TSRange range{
      .start_point = TSPoint{start.row, 0},
      .end_point = end ? TSPoint{end->row, 0} : TSPoint{kNoEnd, kNoEnd},
      .start_byte = start.byte,
      .end_byte = end ? end->byte : kNoEnd,
  };
  // If the runtime refuses the range, the callers return no tree.
  return ts_parser_set_included_ranges(parser, &range, 1);
}

}  // namespace

TreeHandle parse_piece(TSParser *parser, std::string_view source, LineStart start,
                       std::optional<LineStart> end) {
  if (!include_only_piece(parser, start, end)) return nullptr;
  return parse_tree(parser, source);
}

TreeHandle parse_clean_piece(TSParser *parser, std::string_view source, LineStart start,
                             std::optional<LineStart> end) {
  if (!include_only_piece(parser, start, end)) return nullptr;
  // The scanner counts the `indent_error` tokens it produces: a walk of the tree for them would
  // cost a fifth of the parse.
  const unsigned long indent_errors_before = jelvi_scanner_indent_errors_produced();
  // A piece with an error is of no use, so its parse ends there, before any costly recovery.
  const std::size_t piece_bytes = (end ? end->byte : source.size()) - start.byte;
  // The budget is sized to this piece alone, and the parse stops as soon as an error is seen.
  TreeHandle tree =
      parse_tree_bounded(parser, source, parse_work_budget(piece_bytes), true).tree;
  // A parse that was stopped gives no tree. A change in the scanner's count means this piece
  // produced an indent error.
  if (!tree || jelvi_scanner_indent_errors_produced() != indent_errors_before) return nullptr;
  const TSNode root = ts_tree_root_node(tree.get());
  // This catches errors the watch did not see in time, and trees deeper than the conversion
  // accepts.
  if (ts_node_has_error(root) || find_node_past_depth(root, kMaxSyntaxTreeDepth)) return nullptr;
  return tree;
}

std::optional<SourceFileAst> parse_in_pieces(const std::string &source_id, std::string_view source,
                                             std::size_t piece_bytes) {
  // Offsets are held in 32 bits, so texts of that size or more are not split.
  if (source.size() >= std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  const std::vector<LineStart> lines = declaration_line_starts(source);
  const std::vector<LineStart> starts = choose_piece_starts(lines, piece_bytes);
  // With a single start the whole text is one piece, and nothing is returned.
  if (starts.size() < 2) return std::nullopt;

  const ParserHandle parser = new_jelvi_parser();
  CstConverter converter(source_id, source);
  SourceFileBuilder builder(converter);
  // Each declaration of a clean module starts one of these lines: the list is allocated once.
  builder.reserve_declarations(lines.size());
  // Pieces are taken in source order, so the declarations reach the builder in order. Any failure
  // in one piece drops the whole result.
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const TreeHandle tree =
        parse_clean_piece(parser.get(), source, starts[i], piece_end(starts, i));
    if (!tree) return std::nullopt;
    for (const TSNode child : converter.named_children(ts_tree_root_node(tree.get()))) {
      if (!builder.add(child)) return std::nullopt;
    }
    // The converter is shared by all pieces, so this check also covers diagnostics from earlier
    // pieces.
    if (!converter.diagnostics().empty()) return std::nullopt;
  }
  // Pieces that hold no module declaration give nothing.
  if (!builder.has_module()) return std::nullopt;
  return builder.finish();
}

}  // namespace jelvi
