/*
 * Turns one source text into a syntax tree or a single diagnostic. parse_source rejects texts too
 * long for 32-bit offsets, parses with a fresh Jelvi parser that reads the text through
 * read_source, and then checks three things in a fixed order: recovery nodes first
 * (check_syntax_errors, built on find_error_node), then the depth limit on error-free trees, then
 * the conversion by CstConverter. Each of the first two checks stops at its first finding and
 * returns an outcome holding only that diagnostic. Only the conversion can return a syntax tree.
 */
#include "parser/parse_source.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

#include <tree_sitter/tree-sitter-jelvi.h>

#include "parser/converters.h"
#include "parser/syntax_error_hint.h"
#include "parser/syntax_tree_depth.h"

namespace jelvi {

namespace {

using Code = ParseDiagnosticCode;

struct ParserDeleter {
  void operator()(TSParser *parser) const { ts_parser_delete(parser); }
};
struct TreeDeleter {
  void operator()(TSTree *tree) const { ts_tree_delete(tree); }
};

// The parser reads the text through this callback: the rest of the text from `byte_index`, or
// nothing at or past its end.
const char *read_source(void *payload, uint32_t byte_index, TSPoint, uint32_t *bytes_read) {
  // The payload is the address of parse_source's own `source` parameter, which stays alive for the
  // whole ts_parser_parse call.
  const std::string_view &source = *static_cast<const std::string_view *>(payload);
  // A zero byte count tells the runtime that the input has ended.
  if (byte_index >= source.size()) {
    *bytes_read = 0;
    return "";
  }
  *bytes_read = static_cast<uint32_t>(source.size() - byte_index);
  return source.data() + byte_index;
}

// A diagnostic at the first node deeper than the later stages can safely recurse, if any.
std::optional<ParseDiagnostic> check_depth(const std::string &source_id, std::string_view source,
                                           TSNode root) {
  // The depth measured is the one the conversion will build, where each interpolation part adds a
  // level.
  const std::optional<TSNode> node = find_node_past_depth(root, kMaxSyntaxTreeDepth);
  if (!node) return std::nullopt;
  // The converter is built only to turn the node into a source reference; nothing is converted.
  CstConverter converter(source_id, source);
  return ParseDiagnostic{"Jelvi source nests too deeply: syntax tree depth exceeds " +
                             std::to_string(kMaxSyntaxTreeDepth),
                         converter.node_source_ref(*node), Code::UnsupportedNode};
}

// The outcome carries no syntax tree, only this diagnostic.
ParseOutcome single_diagnostic(ParseDiagnostic diagnostic) {
  ParseOutcome outcome;
  outcome.diagnostics.push_back(std::move(diagnostic));
  return outcome;
}

}  // namespace

const TSLanguage *jelvi_language() { return tree_sitter_jelvi(); }

ParseOutcome parse_source(std::string source_id, std::string_view source) {
  // The parser's offsets are 32-bit; a longer text cannot be parsed faithfully.
  if (source.size() > std::numeric_limits<uint32_t>::max()) return report_missing_tree(source_id);

  const std::unique_ptr<TSParser, ParserDeleter> parser(ts_parser_new());
  if (!ts_parser_set_language(parser.get(), jelvi_language())) {
    throw std::logic_error("Jelvi Tree-sitter language should load");
  }
  TSInput input{};
  input.payload = &source;
  input.read = read_source;
  input.encoding = TSInputEncodingUTF8;
  // Passing no old tree makes this a fresh parse, not an incremental one.
  const std::unique_ptr<TSTree, TreeDeleter> tree(ts_parser_parse(parser.get(), nullptr, input));
  if (!tree) return report_missing_tree(source_id);

  const TSNode root = ts_tree_root_node(tree.get());
  // Only the first recovery node in post-order is reported, however many the tree holds.
  if (std::optional<ParseDiagnostic> syntax_error = check_syntax_errors(source_id, source, root)) {
    return single_diagnostic(std::move(*syntax_error));
  }
  // A tree with an error the walk cannot see is reported by the conversion's own guard.
  if (!ts_node_has_error(root)) {
    if (std::optional<ParseDiagnostic> too_deep = check_depth(source_id, source, root)) {
      return single_diagnostic(std::move(*too_deep));
    }
  }
  // The tree is converted only after it has passed both checks.
  return convert_source(std::move(source_id), source, root);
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
  // The has-error flag covers the node and all its descendants, so a clean root ends the search at
  // once.
  if (!ts_node_has_error(node)) return std::nullopt;
  std::optional<TSNode> found;
  TSTreeCursor cursor = ts_tree_cursor_new(node);
  // This flag is false right after climbing back to a parent, so the parent is visited rather than
  // entered again. Without it the walk would loop over the same children forever.
  bool descend = true;
  while (true) {
    // The walk goes down only into subtrees that hold an error. For example, with root children A
    // (clean) and ERROR node E holding a MISSING node M, A is visited but never entered, then E is
    // entered, and M is found before E itself.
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
    // A sibling has not been explored yet, so it may be entered.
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
  // A MISSING node is named by that word, not by the kind of token that was expected.
  const std::string kind = ts_node_is_missing(*node) ? "MISSING" : std::string(node_kind(*node));
  // The hint is chosen from the whole source text, not from the node that was found.
  const std::string_view hint = choose_syntax_error_hint(source);
  std::string message;
  // When the default hint comes back, the generic rejection message is used instead of the hint.
  if (hint == kDefaultSyntaxErrorHint) {
    message = "Jelvi compiler rejects recovered Tree-sitter syntax node `" + kind +
              "`; source must parse without ERROR or MISSING nodes";
  } else {
    message = std::string(hint) + " Tree-sitter recovery node: `" + kind + "`.";
  }
  const CstConverter converter(source_id, source);
  return ParseDiagnostic{std::move(message), converter.node_source_ref(*node), Code::SyntaxError};
}

// There is no node, so the diagnostic carries no span.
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
  // A syntax tree is returned only when the converter recorded no diagnostics. If any were
  // recorded, a tree that was still built is discarded.
  if (outcome.diagnostics.empty()) outcome.syntax_tree = std::move(syntax_tree);
  return outcome;
}

}  // namespace jelvi
