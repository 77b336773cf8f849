#include "parser/syntax_tree/cst_converter.h"

#include <cstdint>
#include <string>

#include "parser/parse/named_children.h"
#include "source/utf8.h"

namespace jelvi {

std::string_view node_kind(TSNode node) { return ts_node_type(node); }

bool next_non_comment_child(TSTreeCursor &cursor, bool include_current) {
  if (!include_current && !ts_tree_cursor_goto_next_sibling(&cursor)) return false;
  do {
    const TSNode child = ts_tree_cursor_current_node(&cursor);
    if (ts_node_is_named(child) && syntax_kind(child) != SyntaxKind::Comment) return true;
  } while (ts_tree_cursor_goto_next_sibling(&cursor));
  return false;
}

CstConverter::CstConverter(std::string source_id, std::string_view source)
    : source_id_(std::move(source_id)), source_(source), source_is_utf8_(is_valid_utf8(source)) {}

void CstConverter::push_diagnostic(ParseDiagnosticCode code, TSNode node,
                                   std::string_view message) {
  push_formatted_diagnostic(code, node, std::string(message));
}

void CstConverter::push_formatted_diagnostic(ParseDiagnosticCode code, TSNode node,
                                             std::string message) {
  diagnostics_.push_back(ParseDiagnostic{std::move(message), node_source_ref(node), code});
}

SourceRef CstConverter::node_source_ref(TSNode node) const {
  const TSPoint start = ts_node_start_point(node);
  const TSPoint end = ts_node_end_point(node);
  return SourceSpan{.source_id = source_id_,
                    .start_byte = ts_node_start_byte(node),
                    .end_byte = ts_node_end_byte(node),
                    .start_line = start.row,
                    .start_column = start.column,
                    .end_line = end.row,
                    .end_column = end.column};
}

std::string CstConverter::node_text(TSNode node) const {
  const std::size_t start = ts_node_start_byte(node);
  const std::size_t end = ts_node_end_byte(node);
  if (start > end || end > source_.size()) return {};
  const std::string_view text = source_.substr(start, end - start);
  const auto on_boundary = [&](std::size_t at) {
    return at == source_.size() || (static_cast<unsigned char>(source_[at]) & 0xC0) != 0x80;
  };
  const bool valid = source_is_utf8_ ? on_boundary(start) && on_boundary(end) : is_valid_utf8(text);
  if (!valid) return {};
  return std::string(text);
}

SpannedText CstConverter::convert_type_ref(TSNode node) const {
  return SpannedText{node_text(node), node_source_ref(node)};
}

std::optional<TSNode> CstConverter::required_child(TSNode node, SyntaxField field) {
  std::optional<TSNode> child = field_child(node, field);
  if (!child) {
    push_formatted_diagnostic(ParseDiagnosticCode::MissingField, node,
                              "CST node `" + std::string(node_kind(node)) +
                                  "` is missing field `" + std::string(syntax_field_name(field)) + "`");
  }
  return child;
}

std::optional<std::string> CstConverter::required_field_text(TSNode node, SyntaxField field) {
  const std::optional<TSNode> child = required_child(node, field);
  if (!child) return std::nullopt;
  return node_text(*child);
}

namespace {

// Calls `visit` on each named child that is not a comment, in source order, while it returns true.
// By index rather than with a tree cursor: the runtime finds the i-th named child by descending
// through the hidden nodes in between by their counts (a repetition is a balanced tree of them),
// while a cursor steps through every hidden and anonymous node, and allocates its stack anew for
// each node. For the first child only, and where the one-pass walk of named_children.h gives up.
template <typename Visit>
void visit_named_children(TSNode node, Visit &&visit) {
  const uint32_t count = ts_node_named_child_count(node);
  for (uint32_t index = 0; index < count; ++index) {
    const TSNode child = ts_node_named_child(node, index);
    if (syntax_kind(child) != SyntaxKind::Comment && !visit(child)) return;
  }
}

}  // namespace

std::vector<TSNode> CstConverter::named_children(TSNode node) const {
  std::vector<TSNode> children;
  children.reserve(ts_node_named_child_count(node));
  // One pass over the children; by index only where hidden nodes nest too deep for it.
  const auto keep = [](void *payload, TSNode child) {
    if (syntax_kind(child) == SyntaxKind::Comment) return;
    static_cast<std::vector<TSNode> *>(payload)->push_back(child);
  };
  if (jelvi_visit_named_children(node, keep, &children)) return children;
  children.clear();
  visit_named_children(node, [&](TSNode child) {
    children.push_back(child);
    return true;
  });
  return children;
}

std::optional<TSNode> first_named_child(TSNode node) {
  std::optional<TSNode> first;
  visit_named_children(node, [&](TSNode child) {
    first = child;
    return false;
  });
  return first;
}

}  // namespace jelvi
