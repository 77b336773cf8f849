/*
 * Renders parsed syntax trees and parse diagnostics as compact parenthesized text, so parser tests
 * can compare whole trees and diagnostic lists as plain strings. The expression, statement and
 * declaration printers recurse into one another and build their output with list, join and
 * non_empty; an optional part that renders as an empty string is dropped, so an absent clause
 * leaves no trace. Each diagnostic prints as a numeric code, a span (or "-") and a message.
 * Expected diagnostics are built in the same shape from a snippet located in the source, so
 * expect_rejected can compare the two lists directly.
 */
#include "syntax_tree_text.h"

#include <gtest/gtest.h>

#include "parser/parse/parse_source.h"

namespace jelvi::testing_support {

namespace {

// Merges several lambdas into one callable so that a single std::visit or visit call can dispatch
// on every alternative of a variant.
template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Deduction guide, so Overloaded{lambda, lambda} can be written without naming the lambda types.
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Puts single spaces between parts. An empty part at the front adds nothing, but an empty part
// after text still adds a separator: {"a", "", "b"} gives "a  b". Callers filter with non_empty
// first to avoid the double space.
std::string join(const std::vector<std::string> &parts) {
  std::string text;
  for (const std::string &part : parts) {
    if (!text.empty()) text += ' ';
    text += part;
  }
  return text;
}

// Produces "(head a b)", or "(head)" when there are no items. An empty item still adds its space,
// so list("x", {""}) gives "(x )".
std::string list(std::string_view head, const std::vector<std::string> &items) {
  std::string text = "(" + std::string(head);
  for (const std::string &item : items) text += " " + item;
  return text + ")";
}

// Wraps text in double quotes and backslash-escapes quotes and backslashes. Bytes below 0x20
// become lowercase \xHH; for example a newline becomes \x0a. The comparison is done as unsigned
// char, so bytes 0x80 and above, such as UTF-8 sequences, pass through unchanged.
std::string quote_text(std::string_view text) {
  std::string result = "\"";
  for (const char character : text) {
    if (character == '"' || character == '\\') {
      result += '\\';
      result += character;
    } else if (static_cast<unsigned char>(character) < 0x20) {
      // Only reached for values 0 to 0x1f, so both shifts index the table with a value in 0 to 15.
      static constexpr char kHex[] = "0123456789abcdef";
      result += "\\x";
      result += kHex[(character >> 4) & 0xF];
      result += kHex[character & 0xF];
    } else {
      result += character;
    }
  }
  return result + "\"";
}

// Each field becomes "(name value)". The value is dereferenced, so every field must hold an
// expression.
std::string record_fields_text(const std::vector<RecordField> &fields) {
  std::vector<std::string> parts;
  for (const RecordField &field : fields) {
    parts.push_back("(" + field.name + " " + expression_text(*field.value) + ")");
  }
  return join(parts);
}

// Each named argument becomes "(with name value)". With no arguments the result is empty, and
// non_empty then drops it.
std::string arguments_text(const std::vector<CallArgument> &arguments) {
  std::vector<std::string> parts;
  for (const CallArgument &argument : arguments) {
    parts.push_back("(with " + argument.name + " " + expression_text(argument.value) + ")");
  }
  return join(parts);
}

// Empty when there is no target, so non_empty removes it from the enclosing list.
std::string into_text(const std::optional<SpannedText> &into) {
  return into ? "(into " + into->text + ")" : "";
}

// Drops empty strings and keeps the order of the rest, so optional clauses that rendered as ""
// vanish instead of leaving stray spaces.
std::vector<std::string> non_empty(std::initializer_list<std::string> parts) {
  std::vector<std::string> kept;
  for (const std::string &part : parts) {
    if (!part.empty()) kept.push_back(part);
  }
  return kept;
}

// With parameters x of type T and y of type U this gives "(takes (x T) (y U))"; with no parameters
// it gives "", so the clause disappears.
std::string parameters_text(const std::vector<Parameter> &parameters) {
  std::vector<std::string> parts;
  for (const Parameter &parameter : parameters) {
    parts.push_back("(" + parameter.name + " " + parameter.type.text + ")");
  }
  return parts.empty() ? "" : list("takes", parts);
}

std::string spanned_list(std::string_view head, const std::vector<SpannedText> &texts) {
  std::vector<std::string> parts;
  for (const SpannedText &text : texts) parts.push_back(text.text);
  return parts.empty() ? "" : list(head, parts);
}

// Each clause renders as memory:access, for example "notes:read"; an empty clause list yields "".
std::string memory_list(std::string_view head, const std::vector<MemoryAccessClause> &clauses) {
  std::vector<std::string> parts;
  for (const MemoryAccessClause &clause : clauses) {
    parts.push_back(clause.memory + ":" + clause.access);
  }
  return parts.empty() ? "" : list(head, parts);
}

// Order is fixed: parameters, then gives, then description. One parameter x of type T with output
// R and no description gives "(takes (x T)) (gives R)".
std::string signature_text(const std::vector<Parameter> &parameters,
                           const std::optional<SpannedText> &output,
                           const std::optional<std::string> &description) {
  return join(non_empty({parameters_text(parameters), output ? "(gives " + output->text + ")" : "",
                         description ? "(description " + quote_text(*description) + ")" : ""}));
}

// A present body with no statements still prints "(do )", because list receives one empty item.
// This keeps "empty body" distinct from "no body", which prints "".
std::string body_text(const std::optional<Block> &body) {
  return body ? list("do", {statements_text(body->statements)}) : "";
}

// Any mode other than Approve prints as "review". Branch handlers are passed through non_empty, so
// an empty expired branch prints "(expired)" instead of "(expired )".
std::string human_approval_text(const HumanApprovalStatement &s) {
  return list(s.mode == ApprovalMode::Approve ? "approve" : "review",
              non_empty({arguments_text(s.arguments), into_text(s.into),
                         s.on_expired ? list("expired", non_empty({statements_text(*s.on_expired)}))
                                      : "",
                         s.on_rejected ? list("rejected", non_empty({statements_text(*s.on_rejected)}))
                                       : ""}));
}

}  // namespace

// Dispatches on the payload variant and recurses through child expressions. Literals carry
// prefixes (int:, float:, symbol:) so they cannot be confused with bare value identifiers, while
// text literals print quoted.
std::string expression_text(const Expression &expression) {
  return std::visit(
      Overloaded{
          [](const ListComprehensionExpression &e) {
            // The output order is element, item name, collection, then an optional "(if cond)".
            // For example "(comprehension x x xs)" is printed when there is no condition.
            return list("comprehension",
                        non_empty({expression_text(*e.element), e.item, expression_text(*e.collection),
                                   e.condition ? "(if " + expression_text(*e.condition) + ")" : ""}));
          },
          [](const ListConcatExpression &e) {
            return list("concat", {expression_text(*e.left), expression_text(*e.right)});
          },
          [](const TextJoinExpression &e) {
            return list("join", {expression_text(*e.values), expression_text(*e.separator)});
          },
          [](const ListExpression &e) {
            // An empty list literal prints as "(list)".
            std::vector<std::string> parts;
            for (const Expression &element : e.elements) parts.push_back(expression_text(element));
            return list("list", parts);
          },
          [](const OptionalSomeExpression &e) { return list("some", {expression_text(*e.value)}); },
          [](const OptionalNoneExpression &e) { return list("none", {e.type.text}); },
          [](const RecordExpression &e) {
            return list("record", non_empty({e.type, record_fields_text(e.fields)}));
          },
          [](const RecordCopyExpression &e) {
            return list("copy", non_empty({expression_text(*e.base), record_fields_text(e.fields)}));
          },
          [](const SymbolIdentifierExpression &e) { return "symbol:" + e.text; },
          [](const ValueIdentifierExpression &e) { return e.text; },
          [](const TextExpression &e) { return quote_text(e.value); },
          [](const IntegerExpression &e) { return "int:" + e.text; },
          [](const FloatExpression &e) { return "float:" + e.text; },
          [](const BooleanExpression &e) { return std::string(e.value ? "true" : "false"); },
          [](const TextConversionExpression &e) { return list("text", {expression_text(*e.value)}); },
          [](const DateConversionExpression &e) { return list("date", {expression_text(*e.value)}); },
          [](const FieldAccessExpression &e) {
            return list("field", {expression_text(*e.target), e.field.text});
          },
          [](const UnaryExpression &e) { return list("not", {expression_text(*e.operand)}); },
          [](const BinaryExpression &e) {
            // The head is the operator's own text from binary_operator_text, followed by the left
            // and then the right operand.
            return list(binary_operator_text(e.op),
                        {expression_text(*e.left), expression_text(*e.right)});
          },
          [](const ParenthesizedExpression &e) {
            return list("paren", {expression_text(*e.value)});
          },
      },
      expression.payload);
}

// Statements are joined in source order; an empty vector gives "", which callers such as
// list("then", non_empty(...)) rely on.
std::string statements_text(const std::vector<Statement> &statements) {
  std::vector<std::string> parts;
  for (const Statement &statement : statements) parts.push_back(statement_text(statement));
  return join(parts);
}

// Uses the Statement's own visit with the same overload set approach as expression_text. Each
// branch returns std::string, so literal-only branches wrap their text explicitly to keep one
// return type.
std::string statement_text(const Statement &statement) {
  return statement.visit(
      Overloaded{
          [](const BindStatement &s) {
            return list("bind", {s.name, s.type.text, expression_text(s.value)});
          },
          [](const CallStatement &s) {
            return list("call", non_empty({s.target, arguments_text(s.arguments), into_text(s.into)}));
          },
          [](const ParallelStatement &s) {
            // The concurrency and item limits are printed as decimal numbers even when they are
            // zero, because to_string never yields an empty string that non_empty could drop.
            return list("parallel",
                        non_empty({s.target, "(each " + s.item + " " + expression_text(s.collection) + ")",
                                   "(max_concurrency " + std::to_string(s.max_concurrency) + ")",
                                   "(max_items " + std::to_string(s.max_items) + ")",
                                   arguments_text(s.arguments), into_text(s.into)}));
          },
          [](const HumanApprovalStatement &s) { return human_approval_text(s); },
          [](const UserInteractionStatement &s) {
            return list(s.mode == InteractionMode::Show ? "show" : "ask",
                        non_empty({arguments_text(s.arguments), into_text(s.into)}));
          },
          [](const GiveStatement &s) {
            // A bare give with no value prints as "(give)".
            return s.value ? list("give", {expression_text(*s.value)}) : std::string("(give)");
          },
          [](const StopStatement &) { return std::string("(stop)"); },
          [](const IfStatement &s) {
            // A condition is either a plain expression or a presence test, which prints as
            // "(present value binding)".
            const std::string condition = std::visit(
                Overloaded{[](const Expression &e) { return expression_text(e); },
                           [](const PresentCondition &p) {
                             return list("present", {expression_text(p.value), p.binding.text});
                           }},
                s.condition);
            // The then branch always appears, as "(then)" when it is empty, but the else branch is
            // omitted entirely when it has no statements.
            return list("if", non_empty({condition, list("then", non_empty({statements_text(s.then_body)})),
                                         s.else_body.empty()
                                             ? ""
                                             : list("else", {statements_text(s.else_body)})}));
          },
          [](const MatchStatement &s) {
            // The matched value comes first, followed by one "(case Type.Variant ...)" per case in
            // source order.
            std::vector<std::string> parts{expression_text(s.value)};
            for (const MatchCase &match_case : s.cases) {
              parts.push_back(list("case", non_empty({match_case.type + "." + match_case.variant,
                                                      statements_text(match_case.body)})));
            }
            return list("match", parts);
          },
          [](const ForStatement &s) {
            return list("for", non_empty({s.item, expression_text(s.collection), statements_text(s.body)}));
          },
          [](const WhileStatement &s) {
            return list("while", non_empty({expression_text(s.condition), statements_text(s.body)}));
          },
      });
}

// The kind name is computed once up front, but only the callable branch uses it as its head.
// Callables of different kinds therefore share one layout and differ only in the leading word.
std::string declaration_text(const Declaration &declaration) {
  const std::string kind(declaration_kind_name(declaration.kind()));
  return declaration.visit(
      Overloaded{
          [&](const DefineDeclaration &d) {
            return list("Define", {d.name, d.type.text, expression_text(d.value)});
          },
          [&](const MemoryDeclaration &d) { return list("Memory", {d.name}); },
          [&](const TypeDeclaration &d) {
            std::vector<std::string> parts{d.name};
            for (const FieldDeclaration &field : d.fields) {
              std::vector<std::string> field_parts{field.name, field.type.text};
              for (const FieldConstraint &constraint : field.constraints) {
                // A constraint prints as "(kind "value")", or as "(kind "low" "high")" when an
                // upper bound is present; both values are quoted.
                field_parts.push_back(
                    "(" + constraint.kind + " " + quote_text(constraint.value) +
                    (constraint.upper ? " " + quote_text(*constraint.upper) : std::string()) + ")");
              }
              if (field.default_value) {
                field_parts.push_back(list("default", {expression_text(*field.default_value)}));
              }
              parts.push_back(list("field", field_parts));
            }
            // All variants come after all fields, whatever order they had in the source.
            for (const EnumVariant &variant : d.variants) parts.push_back("variant:" + variant.name);
            return list("Type", parts);
          },
          [&](const CallableDeclaration &d) {
            return list(kind, non_empty({d.name, signature_text(d.parameters, d.output, d.description),
                                         spanned_list("requires", d.requires_capabilities),
                                         spanned_list("secrets", d.secrets),
                                         memory_list("uses_memory", d.memory_accesses),
                                         d.approval ? human_approval_text(*d.approval) : "",
                                         body_text(d.body)}));
          },
          [&](const SkillDeclaration &d) {
            // Stays empty when there is no on_failure clause. Otherwise it prints the family
            // followed by each handler in order, for example "(on_failure family (fallback other)
            // (stop))".
            std::string on_failure;
            if (d.on_failure) {
              std::vector<std::string> handlers{d.on_failure->family};
              for (const FailureHandler &handler : d.on_failure->handlers) {
                handlers.push_back(std::visit(
                    Overloaded{[](const FallbackHandler &h) { return "(fallback " + h.target + ")"; },
                               [](const StopHandler &) { return std::string("(stop)"); }},
                    handler));
              }
              on_failure = list("on_failure", handlers);
            }
            return list("Skill", non_empty({d.name, signature_text(d.parameters, d.output, d.description),
                                             spanned_list("uses", d.uses),
                                             memory_list("memory", d.memory_scopes), on_failure,
                                             body_text(d.body)}));
          },
          [&](const AgentDeclaration &d) {
            // Each caller renders as kind:name; the callable_by clause is dropped when the list is
            // empty.
            std::vector<std::string> callers;
            for (const CallableByClause &clause : d.callable_by) {
              callers.push_back(clause.caller_kind + ":" + clause.caller);
            }
            // The responsibility clause is always emitted, quoted, even when its text is empty.
            return list("Agent",
                        non_empty({d.name, signature_text(d.parameters, d.output, d.description),
                                   "(responsibility " + quote_text(d.responsibility) + ")",
                                   spanned_list("uses", d.uses),
                                   callers.empty() ? "" : list("callable_by", callers),
                                   memory_list("memory", d.memory_scopes)}));
          },
          [&](const StrategyDeclaration &d) {
            return list("Strategy",
                        non_empty({d.name, signature_text(d.parameters, d.output, d.description),
                                   spanned_list("uses", d.uses), memory_list("memory", d.memory_scopes),
                                   body_text(d.body)}));
          },
          [&](const TriggerDeclaration &d) {
            // The trigger source prints its kind, then an optional detail:..., then an optional
            // value expression, in that order.
            std::string on;
            if (d.on) {
              on = list("on", non_empty({d.on->kind, d.on->detail ? "detail:" + *d.on->detail : "",
                                         d.on->value ? expression_text(*d.on->value) : ""}));
            }
            // A limits clause that is present but holds no entries still prints "(limits)", unlike
            // the file-level limits below, which are skipped when empty.
            std::string limits;
            if (d.limits) {
              std::vector<std::string> clauses;
              for (const TriggerLimitClause &clause : d.limits->clauses) {
                clauses.push_back("(" + clause.name + " " + expression_text(clause.value) + ")");
              }
              limits = list("limits", clauses);
            }
            return list("Trigger",
                        non_empty({d.name, on,
                                   d.runs ? "(runs " + d.runs->target_kind + " " + d.runs->target + ")"
                                          : "",
                                   arguments_text(d.arguments), limits}));
          },
      });
}

// The module comes first, then imports, then the file-level limits only when there is at least
// one, then declarations in source order.
std::string source_file_text(const SourceFileAst &source_file) {
  std::vector<std::string> parts{"(module " + source_file.module.name + ")"};
  for (const ImportDeclaration &import : source_file.imports) {
    parts.push_back("(import " + import.kind + " " + import.name + " " + import.from_module + ")");
  }
  if (!source_file.run_limits.empty()) {
    std::vector<std::string> clauses;
    for (const RunLimitClause &clause : source_file.run_limits) {
      clauses.push_back("(" + clause.name + " " + expression_text(clause.value) + ")");
    }
    parts.push_back(list("limits", clauses));
  }
  for (const Declaration &declaration : source_file.declarations) {
    parts.push_back(declaration_text(declaration));
  }
  return join(parts);
}

// Prints start and end as line:column-line:column, using the values exactly as SourceRef reports
// them.
std::string span_text(const SourceRef &source_ref) {
  return std::to_string(source_ref.start_line()) + ":" + std::to_string(source_ref.start_column()) +
         "-" + std::to_string(source_ref.end_line()) + ":" + std::to_string(source_ref.end_column());
}

// The code is printed as its integer value. A diagnostic without a location prints "-" in place of
// the span.
std::string diagnostic_text(const ParseDiagnostic &diagnostic) {
  return std::to_string(static_cast<int>(diagnostic.code)) + " " +
         (diagnostic.source_ref ? span_text(*diagnostic.source_ref) : std::string("-")) + " " +
         diagnostic.message;
}

std::vector<std::string> diagnostics_text(const ParseOutcome &outcome) {
  std::vector<std::string> texts;
  for (const ParseDiagnostic &diagnostic : outcome.diagnostics) {
    texts.push_back(diagnostic_text(diagnostic));
  }
  return texts;
}

// Finds the zero-based occurrence-th match, searching again from one past the previous start, so
// overlapping matches count: in "aaa", snippet "aa" with occurrence 1 starts at offset 1. A
// missing snippet records a non-fatal test failure and returns "?".
std::string span_of(std::string_view source, std::string_view snippet, std::size_t occurrence) {
  std::size_t start = source.find(snippet);
  for (std::size_t index = 0; index < occurrence && start != std::string_view::npos; ++index) {
    start = source.find(snippet, start + 1);
  }
  if (start == std::string_view::npos) {
    ADD_FAILURE() << "snippet not in source: " << snippet;
    return "?";
  }
  const auto position = [&](std::size_t offset) {
    std::size_t line = 0;
    std::size_t line_start = 0;
    for (std::size_t index = 0; index < offset; ++index) {
      if (source[index] == '\n') {
        ++line;
        line_start = index + 1;
      }
    }
    return std::to_string(line) + ":" + std::to_string(offset - line_start);
  };
  // The end position is one past the snippet's last byte. The snippet "cd" in "ab\ncde" gives
  // "1:0-1:2".
  return position(start) + "-" + position(start + snippet.size());
}

// Builds strings in the same shape as diagnostic_text. An empty snippet stands for "no location"
// and prints "-". A snippet starting with '@' gives its span text literally after the '@'. Any
// other snippet is located in the source with span_of.
std::vector<std::string> expected_diagnostics_text(std::string_view source,
                                                   const std::vector<ExpectedDiagnostic> &expected) {
  std::vector<std::string> texts;
  for (const ExpectedDiagnostic &diagnostic : expected) {
    texts.push_back(std::to_string(diagnostic.code) + " " +
                    (diagnostic.snippet.empty()             ? std::string("-")
                     : diagnostic.snippet.front() == '@' ? diagnostic.snippet.substr(1)
                                                         : span_of(source, diagnostic.snippet,
                                                                   diagnostic.occurrence)) +
                    " " + diagnostic.message);
  }
  return texts;
}

// Requires both that parsing produced no tree and that the diagnostics match the expected list
// exactly, in order and in count.
void expect_rejected(std::string_view source, const std::vector<ExpectedDiagnostic> &expected) {
  const ParseOutcome outcome = parse_text(source);
  EXPECT_FALSE(outcome.syntax_tree.has_value());
  EXPECT_EQ(diagnostics_text(outcome), expected_diagnostics_text(source, expected));
}

// The same escaping as quote_text, minus the surrounding quotes, which the substr strips; useful
// for showing raw source in failure messages.
std::string printable(std::string_view text) {
  const std::string quoted = quote_text(text);
  return quoted.substr(1, quoted.size() - 2);
}

// Every test parse uses the same file name, so any output that includes the file name stays
// stable.
ParseOutcome parse_text(std::string_view source) { return parse_source("m.jv", source); }

}  // namespace jelvi::testing_support
