#include "parser/parse/parse_source.h"

#include <cstdint>
#include <limits>

#include <tree_sitter/tree-sitter-jelvi.h>

#include "parser/parse/bounded_parse.h"
#include "parser/parse/parse_in_pieces.h"
#include "parser/parse/runtime_memory.h"
#include "parser/parse/syntax_error_hint.h"
#include "parser/parse/syntax_tree_depth.h"
#include "parser/parse/tree_sitter_handles.h"
#include "parser/parse/whole_parse.h"
#include "parser/syntax_tree/converters.h"

namespace jelvi {

namespace {

using Code = ParseDiagnosticCode;

// The largest text whose runtime blocks come from an arena.
constexpr std::size_t kArenaSourceBytes = std::size_t{64} << 10;

// A diagnostic at the first node deeper than the later stages can safely recurse, if any.
std::optional<ParseDiagnostic> check_depth(const std::string &source_id, std::string_view source,
                                           TSNode root) {
  const std::optional<TSNode> node = find_node_past_depth(root, kMaxSyntaxTreeDepth);
  if (!node) return std::nullopt;
  return too_deep_at(source_id, source, *node);
}

ParseOutcome single_diagnostic(ParseDiagnostic diagnostic) {
  ParseOutcome outcome;
  outcome.diagnostics.push_back(std::move(diagnostic));
  return outcome;
}

// The syntax tree of a whole parse, or the first syntax error or too deep node in `root`.
ParseOutcome check_and_convert(std::string source_id, std::string_view source, TSNode root) {
  if (std::optional<ParseDiagnostic> syntax_error = check_syntax_errors(source_id, source, root)) {
    return single_diagnostic(std::move(*syntax_error));
  }
  // A tree with an error the walk cannot see is reported by the conversion's own guard.
  if (!ts_node_has_error(root)) {
    if (std::optional<ParseDiagnostic> too_deep = check_depth(source_id, source, root)) {
      return single_diagnostic(std::move(*too_deep));
    }
  }
  return convert_source(std::move(source_id), source, root);
}

}  // namespace

const TSLanguage *jelvi_language() { return tree_sitter_jelvi(); }

ParseOutcome parse_source(std::string source_id, std::string_view source) {
  return parse_source(std::move(source_id), source, PieceSettings{});
}

ParseOutcome parse_source(std::string source_id, std::string_view source,
                          const PieceSettings &pieces) {
  // The parser's offsets are 32-bit; a longer text cannot be parsed faithfully.
  if (source.size() > std::numeric_limits<uint32_t>::max()) return report_missing_tree(source_id);

  // The runtime's blocks for this text, its trees and parsers, go when the text is converted. Only
  // for a text of a module's usual size: the arena's blocks are larger than the C library's, which
  // a text built to make the runtime's memory grow would multiply.
  const RuntimeMemoryScope runtime_memory(source.size() <= kArenaSourceBytes);

  // A nest far too deep is not worth parsing in pieces: the whole parse reports it at less cost.
  if (source.size() >= pieces.min_source_bytes &&
      !find_bracket_nesting_past(source, kMaxBracketNesting)) {
    if (std::optional<SourceFileAst> syntax_tree = parse_in_pieces(source_id, source,
                                                                   pieces.piece_bytes)) {
      return ParseOutcome{{}, std::move(syntax_tree)};
    }
  }

  const ParserHandle parser = new_jelvi_parser();
  WholeParse whole = parse_whole_bounded(parser.get(), source_id, source);
  if (whole.diagnostic) return single_diagnostic(std::move(*whole.diagnostic));
  TreeHandle tree = std::move(whole.tree);
  if (!tree) return report_missing_tree(source_id);
  const TSNode root = ts_tree_root_node(tree.get());
  ParseOutcome outcome = check_and_convert(std::move(source_id), source, root);
  // The tree goes with the scope's memory, without a walk to free it node by node.
  runtime_memory.drop(tree.release());
  return outcome;
}

ParseOutcome parse_project_source(std::string source_id, std::string_view source) {
  return parse_source(std::move(source_id), source);
}

std::optional<TSNode> find_error_node(TSNode node) {
  // Post-order over all children, named and anonymous, without recursion. Subtrees that hold no
  // error are passed over whole.
  const auto is_recovery_node = [](TSNode candidate) {
    return ts_node_is_error(candidate) || ts_node_is_missing(candidate);
  };
  if (!ts_node_has_error(node)) return std::nullopt;
  std::optional<TSNode> found;
  TSTreeCursor cursor = ts_tree_cursor_new(node);
  bool descend = true;
  while (true) {
    if (descend && ts_node_has_error(ts_tree_cursor_current_node(&cursor)) &&
        ts_tree_cursor_goto_first_child(&cursor)) {
      continue;
    }
    // The current node has no child left to visit: visit it, then move on.
    const TSNode current = ts_tree_cursor_current_node(&cursor);
    if (is_recovery_node(current)) {
      found = current;
      break;
    }
    if (ts_tree_cursor_goto_next_sibling(&cursor)) {
      descend = true;
    } else if (ts_tree_cursor_goto_parent(&cursor)) {
      descend = false;
    } else {
      break;
    }
  }
  ts_tree_cursor_delete(&cursor);
  return found;
}

std::optional<ParseDiagnostic> check_syntax_errors(const std::string &source_id,
                                                   std::string_view source, TSNode root) {
  const std::optional<TSNode> node = find_error_node(root);
  if (!node) return std::nullopt;
  return syntax_error_at(source_id, source, *node);
}

ParseDiagnostic syntax_error_at(const std::string &source_id, std::string_view source,
                                TSNode node) {
  const std::string_view kind = ts_node_is_missing(node) ? "MISSING" : node_kind(node);
  const CstConverter converter(source_id, source);
  return syntax_error_at(source, kind, converter.node_source_ref(node));
}

ParseDiagnostic syntax_error_at(std::string_view source, std::string_view kind, SourceRef where) {
  const std::string_view hint = choose_syntax_error_hint(source);
  std::string message;
  if (hint == kDefaultSyntaxErrorHint) {
    message = "Jelvi compiler rejects recovered Tree-sitter syntax node `" + std::string(kind) +
              "`; source must parse without ERROR or MISSING nodes";
  } else {
    message = std::string(hint) + " Tree-sitter recovery node: `" + std::string(kind) + "`.";
  }
  return ParseDiagnostic{std::move(message), std::move(where), Code::SyntaxError};
}

ParseDiagnostic too_deep_at(const std::string &source_id, std::string_view source, TSNode node) {
  const CstConverter converter(source_id, source);
  return too_deep_at(converter.node_source_ref(node));
}

ParseDiagnostic too_deep_at(SourceRef where) {
  return ParseDiagnostic{"Jelvi source nests too deeply: syntax tree depth exceeds " +
                             std::to_string(kMaxSyntaxTreeDepth),
                         std::move(where), Code::UnsupportedNode};
}

ParseOutcome report_missing_tree(const std::string &source_id) {
  return single_diagnostic(ParseDiagnostic{
      "parser did not produce a CST for source `" + source_id + "`", std::nullopt,
      Code::SyntaxError});
}

ParseOutcome convert_source(std::string source_id, std::string_view source, TSNode root) {
  CstConverter converter(std::move(source_id), source);
  std::optional<SourceFileAst> syntax_tree = convert_source_file(converter, root);
  ParseOutcome outcome;
  outcome.diagnostics = converter.take_diagnostics();
  if (outcome.diagnostics.empty()) outcome.syntax_tree = std::move(syntax_tree);
  return outcome;
}

}  // namespace jelvi
