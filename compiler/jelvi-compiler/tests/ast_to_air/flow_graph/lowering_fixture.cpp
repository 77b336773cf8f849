/*
 * Parses a test module together with any extra modules and builds a declaration table for each. It
 * resolves the lowered module's imports against them, finds the named function, skill or strategy,
 * and lowers its signature and memory scopes. It then lowers the body with begin_flow_graph,
 * lower_block and finish_flow_graph. A parse or lookup failure is marked with ADD_FAILURE and
 * returns an unlowered body, while declaration problems are marked but lowering goes on. The
 * render functions print the finished graph one line per node, edge, expression or diagnostic,
 * shortening graph ids so expected strings can say n1, e1 and t1.
 */
#include "lowering_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "ast_to_air/declarations/imports.h"
#include "ast_to_air/declarations/module_records.h"
#include "ast_to_air/declarations/signatures.h"
#include "ast_to_air/flow_graph/block_lowering.h"
#include "parser/parse/parse_source.h"

namespace jelvi::flow_graph_testing {

namespace {

// Gives one view of the three declaration kinds that have a do body. Every pointer aims into the
// syntax tree, so an Owner is usable only while that tree lives.
struct Owner {
  DeclarationKind kind;
  const std::vector<Parameter>* parameters;
  const std::optional<SpannedText>* output;
  const std::vector<MemoryAccessClause>* memory_scopes;  // null for a function
  const Block* body;
  SourceRef source_ref;
};

// Only the first declaration with the name is examined. If it has no body, or is of another kind,
// the result is nullopt even when a later declaration of that name would qualify.
std::optional<Owner> find_owner(const SourceFileAst& tree, std::string_view name) {
  for (const Declaration& declaration : tree.declarations) {
    if (declaration.name() != name) continue;
    switch (declaration.kind()) {
      case DeclarationKind::Function: {
        const auto& function = declaration.as<DeclarationKind::Function>();
        if (!function.body) return std::nullopt;
        return Owner{DeclarationKind::Function, &function.parameters, &function.output, nullptr,
                     &*function.body,           function.source_ref};
      }
      case DeclarationKind::Skill: {
        const auto& skill = declaration.as<DeclarationKind::Skill>();
        if (!skill.body) return std::nullopt;
        return Owner{DeclarationKind::Skill, &skill.parameters, &skill.output,
                     &skill.memory_scopes,   &*skill.body,      skill.source_ref};
      }
      case DeclarationKind::Strategy: {
        const auto& strategy = declaration.as<DeclarationKind::Strategy>();
        if (!strategy.body) return std::nullopt;
        return Owner{DeclarationKind::Strategy, &strategy.parameters, &strategy.output,
                     &strategy.memory_scopes,   &*strategy.body,      strategy.source_ref};
      }
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

// Each parse problem is re-coded as AstError so it sits with the other setup diagnostics.
void append_parse_diagnostics(const ParseOutcome& outcome, std::vector<Diagnostic>& diagnostics) {
  for (const ParseDiagnostic& diagnostic : outcome.diagnostics) {
    diagnostics.push_back(
        Diagnostic{diagnostic.message, diagnostic.source_ref, DiagnosticCode::AstError});
  }
}

// The search resumes just past the inserted text, so replacement text is never scanned again.
// Replacing "node:g:" with "n" turns "node:g:1 -> node:g:2" into "n1 -> n2".
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::size_t position = 0;
  while ((position = text.find(from, position)) != std::string::npos) {
    text.replace(position, from.size(), to);
    position += to.size();
  }
}

// Joins items with ", ". Any element type convertible to std::string_view works.
template <class Text>
std::string join(const std::vector<Text>& items) {
  std::string text;
  for (const Text& item : items) {
    if (!text.empty()) text += ", ";
    text += std::string_view(item);
  }
  return text;
}

// start_line is zero-based, hence the +1: a span on the fourth line renders as @L4, and a missing
// source renders as @-.
std::string line_of(const std::optional<SourceRef>& source_ref) {
  return source_ref ? "@L" + std::to_string(source_ref->start_line() + 1) : "@-";
}

}  // namespace

// The loop runs while start <= size, so the text after the last newline also counts as a line, and
// every line gets a newline. "a\nb" becomes "    a\n    b\n", "a\n" becomes "    a\n\n", and an
// empty text becomes "\n".
std::string indent(std::string_view text, int levels) {
  std::string indented;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty()) indented.append(static_cast<std::size_t>(levels) * 4, ' ');
    indented.append(line);
    indented += '\n';
    start = end + 1;
  }
  return indented;
}

// Same module with an empty heading.
std::string strategy_module(std::string_view declarations, std::string_view body) {
  return strategy_module(declarations, "", body);
}

std::string strategy_module(std::string_view declarations, std::string_view heading,
                            std::string_view body) {
  std::string source = "module m\n";
  source += declarations;
  // Makes strategy S start on a fresh line even when the declarations lack a final newline.
  if (!declarations.empty() && declarations.back() != '\n') source += '\n';
  source += "strategy S\n";
  if (!heading.empty()) source += indent(heading, 1);
  source += "    do\n";
  source += indent(body, 2);
  return source;
}

ParsedModules parse_modules(const std::string& source,
                            const std::vector<std::string>& other_modules) {
  // The lowered module comes first as m.jv, and the others follow as other0.jv, other1.jv and so
  // on. lower_parsed takes the front outcome as the module to lower.
  ParsedModules parsed{source, {}};
  parsed.outcomes.push_back(parse_source("m.jv", source));
  for (std::size_t index = 0; index < other_modules.size(); ++index) {
    parsed.outcomes.push_back(
        parse_source("other" + std::to_string(index) + ".jv", other_modules[index]));
  }
  return parsed;
}

LoweredBody lower_owner(const std::string& source, std::string_view owner,
                        const std::vector<std::string>& other_modules) {
  return lower_parsed(parse_modules(source, other_modules), owner);
}

LoweredBody lower_parsed(const ParsedModules& parsed, std::string_view owner) {
  LoweredBody lowered;
  lowered.source = parsed.source;
  const std::vector<ParseOutcome>& outcomes = parsed.outcomes;
  for (const ParseOutcome& outcome : outcomes) {
    append_parse_diagnostics(outcome, lowered.setup_diagnostics);
  }
  // Any parse problem in any module stops here. All problems are kept, but only the first message
  // is shown in the failure.
  if (!lowered.setup_diagnostics.empty()) {
    ADD_FAILURE() << "the test source does not parse: "
                  << lowered.setup_diagnostics.front().message;
    return lowered;
  }
  // One table per parsed module, the lowered one included, forms the pool that imports resolve
  // against.
  std::vector<DeclarationTable> first_tables;
  for (const ParseOutcome& outcome : outcomes) {
    first_tables.push_back(build_declaration_table(*outcome.syntax_tree));
  }
  const SourceFileAst& tree = *outcomes.front().syntax_tree;
  // Imports are resolved into this separate table, which the builder then reads.
  DeclarationTable table = build_declaration_table(tree);  // outlives the builder
  resolve_declaration_imports(table, tree.imports, first_tables);

  std::optional<Owner> found = find_owner(tree, owner);
  if (!found) {
    ADD_FAILURE() << "no body named " << owner;
    return lowered;
  }
  std::string_view kind_word = declaration_kind_word(found->kind);
  // Strategies use lower_signature, which may yield no signature. Functions and skills go through
  // lower_required_signature, which also gets the kind word, the name and the source ref.
  std::optional<AirSignature> signature =
      found->kind == DeclarationKind::Strategy
          ? lower_signature(table, *found->parameters, *found->output)
          : lower_required_signature(table, kind_word, owner, *found->parameters, *found->output,
                                     found->source_ref);
  std::vector<AirMemoryScope> memory_scopes;
  // Only skills and strategies carry memory scope clauses; for a function the vector stays empty.
  if (found->memory_scopes) memory_scopes = lower_memory_scopes(table, *found->memory_scopes);
  // Copied after signature and memory-scope lowering, so whatever those steps add to the table is
  // included. It replaces the parse list, which is empty by now, and each entry fails the test
  // without stopping lowering.
  lowered.setup_diagnostics = table.diagnostics;
  for (const Diagnostic& diagnostic : lowered.setup_diagnostics) {
    ADD_FAILURE() << "the test module has a declaration problem: " << diagnostic.message;
  }

  std::string owner_key = definition_key(kind_word, tree.module.name, owner);
  lowered.graph_id = "graph:" + owner_key;
  // memory_scopes and signature are locals passed by pointer; the builder is consumed by
  // finish_flow_graph before they go out of scope. signature is null when lowering it yielded
  // nothing.
  FlowGraphBuilder builder =
      begin_flow_graph(table, FlowGraphContext{.memory_scopes = &memory_scopes,
                                               .owner_ref = owner_key,
                                               .graph_id = lowered.graph_id,
                                               .body = found->body,
                                               .signature = signature ? &*signature : nullptr});
  lower_block(builder, found->body->statements);
  lowered.finished = finish_flow_graph(std::move(builder));
  return lowered;
}

// expr:expression: must be replaced before expression:, or the shorter pattern would leave
// expr:e1. With graph id g, expr:expression:g:1 and expression:g:1 both become e1, node:g:3
// becomes n3 and trace:g:2 becomes t2.
std::string shorten_ids(const LoweredBody& body, std::string text) {
  const std::string& graph = body.graph_id;
  replace_all(text, "expr:expression:" + graph + ":", "e");
  replace_all(text, "expression:" + graph + ":", "e");
  replace_all(text, "node:" + graph + ":", "n");
  replace_all(text, "trace:" + graph + ":", "t");
  return text;
}

// Only the attributes a node has are printed, always in this fixed order, then its trace list and
// line, e.g. "n1 loop cond=literal:bool:true trace=[t3] @L4".
std::string nodes_text(const LoweredBody& body) {
  std::string text;
  for (const AirFlowNode& node : body.finished.graph.nodes) {
    text += node.id + " " + std::string(air_enum_name(node.kind));
    if (node.approval_ref) text += " approval=" + *node.approval_ref;
    if (node.approval_mode) text += " mode=" + std::string(air_enum_name(*node.approval_mode));
    // Only the policy members present are listed, inside braces and in this order.
    if (node.approval_policy) {
      const AirApprovalPolicy& policy = *node.approval_policy;
      std::vector<std::string> members;
      if (policy.role) members.push_back("role=" + *policy.role);
      if (policy.timeout_ms) members.push_back("timeout_ms=" + std::to_string(*policy.timeout_ms));
      if (policy.distinct_from) members.push_back("distinct_from=" + *policy.distinct_from);
      if (policy.exclude_signers) members.push_back("exclude_signers=" + *policy.exclude_signers);
      text += " policy={" + join(members) + "}";
    }
    if (!node.context_refs.empty()) text += " context=[" + join(node.context_refs) + "]";
    if (node.interaction_ref) text += " interaction=" + *node.interaction_ref;
    if (node.interaction_mode)
      text += " imode=" + std::string(air_enum_name(*node.interaction_mode));
    if (node.target_ref) text += " target=" + *node.target_ref;
    if (!node.arguments.empty()) text += " args=[" + join(node.arguments) + "]";
    if (node.result_binding) text += " result=" + *node.result_binding;
    if (node.condition_ref) text += " cond=" + *node.condition_ref;
    if (node.collection_ref) text += " collection=" + *node.collection_ref;
    if (node.item_binding) text += " item=" + *node.item_binding;
    if (node.max_concurrency) text += " max_concurrency=" + std::to_string(*node.max_concurrency);
    if (node.max_items) text += " max_items=" + std::to_string(*node.max_items);
    text += " trace=[" + join(node.trace_point_refs) + "] " + line_of(node.source_ref) + "\n";
  }
  return shorten_ids(body, text);
}

// Edges are printed in the graph's own order as from, to, role and line.
std::string edges_text(const LoweredBody& body) {
  std::string text;
  for (const AirFlowEdge& edge : body.finished.graph.edges) {
    text += edge.from_node_id + " -> " + edge.to_node_id + " " +
            std::string(air_enum_name(edge.role)) + " " + line_of(edge.source_ref) + "\n";
  }
  return shorten_ids(body, text);
}

// Operands are always printed in brackets, even when empty; record fields only when present, as
// name=value; a missing type reads -.
std::string expressions_text(const LoweredBody& body) {
  std::string text;
  for (const AirExpression& expression : body.finished.graph.expressions) {
    text += expression.id + " " + std::string(air_enum_name(expression.kind));
    if (expression.operator_) text += " " + std::string(air_enum_name(*expression.operator_));
    if (expression.value_ref) text += " value=" + *expression.value_ref;
    if (expression.literal_text) text += " text=" + *expression.literal_text;
    if (expression.field_name) text += " field=" + *expression.field_name;
    text += " [" + join(expression.operands) + "]";
    if (!expression.record_fields.empty()) {
      std::vector<std::string> fields;
      for (const AirRecordField& field : expression.record_fields) {
        fields.push_back(field.name + "=" + field.value_ref);
      }
      text += " {" + join(fields) + "}";
    }
    text += " : " + expression.type_ref.value_or("-") + "\n";
  }
  return shorten_ids(body, text);
}

// Returns a marker when the span ends past the source or starts after its own end, before substr
// is ever called.
std::string span_text(const LoweredBody& body, const SourceRef& source_ref) {
  if (source_ref.end_byte() > body.source.size() || source_ref.start_byte() > source_ref.end_byte()) {
    return "<span out of source>";
  }
  return body.source.substr(source_ref.start_byte(), source_ref.end_byte() - source_ref.start_byte());
}

// Diagnostic text skips shorten_ids, so ids inside messages stay in full.
std::string diagnostics_text(const LoweredBody& body) {
  std::string text;
  for (const Diagnostic& diagnostic : body.finished.diagnostics) {
    text += std::string(diagnostic_code_name(diagnostic.code)) + ": " + diagnostic.message;
    if (diagnostic.source_ref) {
      std::string covered = span_text(body, *diagnostic.source_ref);
      // Keeps only the first line of the covered span, so a diagnostic on a whole while statement
      // reads "@ while true".
      covered = covered.substr(0, covered.find('\n'));
      text += " @ " + covered;
    } else {
      text += " @ -";
    }
    text += "\n";
  }
  return text;
}

// Code names only, in emission order.
std::vector<std::string> diagnostic_codes(const LoweredBody& body) {
  std::vector<std::string> codes;
  for (const Diagnostic& diagnostic : body.finished.diagnostics) {
    codes.emplace_back(diagnostic_code_name(diagnostic.code));
  }
  return codes;
}

}  // namespace jelvi::flow_graph_testing
