#pragma once

// The context every converter of the concrete syntax tree receives, and the small node operations
// they share. Syntax nodes are valid only while their tree lives; every text taken from one is a
// copy.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

#include "source/source_ref.h"
#include "parser/ast/spanned_text.h"
#include "parser/parse/parse_diagnostic.h"
#include "parser/parse/syntax_ids.h"

namespace jelvi {

// The node's kind name, e.g. "call_statement", "ERROR", or the text of an anonymous token; for
// messages (the converters act on syntax_kind).
std::string_view node_kind(TSNode node);

// Positions `cursor` on the next named child that is not a comment, starting with the cursor's
// current node when `include_current` is set. Returns false when no such child is left.
bool next_non_comment_child(TSTreeCursor &cursor, bool include_current);

// The first named child that is not a comment, if any.
std::optional<TSNode> first_named_child(TSNode node);

class CstConverter {
 public:
  CstConverter(std::string source_id, std::string_view source);

  const SourceId &source_id() const { return source_id_; }
  std::string_view source() const { return source_; }
  const std::vector<ParseDiagnostic> &diagnostics() const { return diagnostics_; }
  std::vector<ParseDiagnostic> take_diagnostics() { return std::move(diagnostics_); }

  // Appends a diagnostic at the node's span.
  void push_diagnostic(ParseDiagnosticCode code, TSNode node, std::string_view message);
  void push_formatted_diagnostic(ParseDiagnosticCode code, TSNode node, std::string message);

  SourceRef node_source_ref(TSNode node) const;
  // The node's source text; empty when its byte range is not valid UTF-8.
  std::string node_text(TSNode node) const;
  // A type_ref node's exact text (inner blanks kept) and span.
  SpannedText convert_type_ref(TSNode node) const;

  // The child under `field`; when there is none, reports code 4 at `node` and returns nothing.
  std::optional<TSNode> required_child(TSNode node, SyntaxField field);
  std::optional<std::string> required_field_text(TSNode node, SyntaxField field);

  // The named children in source order, comments left out.
  std::vector<TSNode> named_children(TSNode node) const;

 private:
  SourceId source_id_;
  std::vector<ParseDiagnostic> diagnostics_;
  std::string_view source_;
  // Checked once: a node of a valid text is valid exactly when it starts and ends on character
  // boundaries, which costs two byte tests instead of a scan of every node's text.
  bool source_is_utf8_;
};

}  // namespace jelvi
