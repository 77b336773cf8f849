#pragma once

// Compact text forms of syntax tree records and parse diagnostics, so that tests state a whole
// outcome in one string. Spans are left out of the tree text; tests that care check them apart.

#include <string>
#include <string_view>
#include <vector>

#include "parser/ast/declaration.h"
#include "parser/ast/expression.h"
#include "parser/ast/source_file_ast.h"
#include "parser/ast/statement.h"
#include "parser/parse/parse_diagnostic.h"
#include "parser/parse/parse_outcome.h"

namespace jelvi::testing_support {

std::string expression_text(const Expression &expression);
std::string statements_text(const std::vector<Statement> &statements);
std::string statement_text(const Statement &statement);
std::string declaration_text(const Declaration &declaration);
std::string source_file_text(const SourceFileAst &source_file);

// "<code> <line>:<column>-<line>:<column> <message>", lines and columns from 0; "<code> - <message>"
// without a span.
std::string diagnostic_text(const ParseDiagnostic &diagnostic);
std::vector<std::string> diagnostics_text(const ParseOutcome &outcome);

// "<line>:<column>-<line>:<column>" (from 0) and "[<start byte>,<end byte>)".
std::string span_text(const SourceRef &source_ref);

// The span text of the `occurrence`-th (from 0) appearance of `snippet` in `source`; fails the
// calling test when there is none.
std::string span_of(std::string_view source, std::string_view snippet, std::size_t occurrence = 0);

// An expected diagnostic: its code, the text its span covers (its `occurrence`-th appearance in the
// source) or "@" and the span text itself, and its message. An empty snippet means no span.
struct ExpectedDiagnostic {
  int code;
  std::string snippet;
  std::string message;
  std::size_t occurrence = 0;
};
std::vector<std::string> expected_diagnostics_text(std::string_view source,
                                                   const std::vector<ExpectedDiagnostic> &expected);

// Parses `source` and expects exactly these diagnostics, in order, and no tree.
void expect_rejected(std::string_view source, const std::vector<ExpectedDiagnostic> &expected);

// The message of a text literal that does not decode.
inline const std::string kInvalidTextMessage =
    "Text requires valid JSON escapes and no raw control characters; use \\n for a newline and "
    "\\\\ for a literal backslash";

// `text` with control characters shown as escapes, for naming test cases on one line.
std::string printable(std::string_view text);

// Parses `source` under the identity "m.jv".
ParseOutcome parse_text(std::string_view source);

}  // namespace jelvi::testing_support
