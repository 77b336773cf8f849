/*
 * Wraps `text` as the value of the only declaration in a one-line module, parses that module and
 * moves the define's value out, so tests get expressions shaped exactly as the parser builds them.
 */
#include "expression_source.h"

#include <gtest/gtest.h>

#include <string>

#include "parser/parse/parse_source.h"

namespace jelvi::testing_support {

Expression parse_expression(std::string_view text) {
  const std::string source = "module m\ndefine X as Text = " + std::string(text) + "\n";
  ParseOutcome outcome = parse_source("m.jv", source);
  if (!outcome.syntax_tree || outcome.syntax_tree->declarations.size() != 1) {
    ADD_FAILURE() << "source does not parse: " << source
                  << (outcome.diagnostics.empty() ? "" : outcome.diagnostics.front().message);
    // ADD_FAILURE has already marked the test failed, so the caller gets a placeholder Boolean
    // expression and can run on without crashing.
    return Expression(BooleanExpression{}, SourceRef{});
  }
  auto &define = outcome.syntax_tree->declarations.front().as<DeclarationKind::Define>();
  // The syntax tree belongs to `outcome`, which ends on return, so the value is moved out rather
  // than referenced.
  return std::move(define.value);
}

}  // namespace jelvi::testing_support
