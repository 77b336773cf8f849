// The root of a concrete syntax tree into the SourceFileAst of its module, with the shape rules of
// a module: one module declaration, imports after it and before everything else, at most one
// `limits run` block after the imports, declarations last.

#include "parser/parse/syntax_error_hint.h"
#include "parser/syntax_tree/converters.h"

namespace jelvi {

namespace {

using Code = ParseDiagnosticCode;
using Node = SyntaxKind;
using Field = SyntaxField;
using SourceFileState = SourceFileBuilder::State;

void convert_module_declaration(CstConverter &converter, TSNode node, SourceFileState &state) {
  if (state.module) {
    converter.push_diagnostic(Code::DuplicateModuleDeclaration, node,
                              "Jelvi accepts a single module declaration");
    return;
  }
  std::optional<std::string> name = converter.required_field_text(node, Field::Name);
  if (!name) return;  // a later module declaration counts as the first one
  state.module = ModuleDeclaration{std::move(*name), converter.node_source_ref(node)};
}

// The import is recorded even when it is out of place.
void convert_import_declaration(CstConverter &converter, TSNode node, SourceFileState &state) {
  if (!state.module) {
    converter.push_diagnostic(Code::MisplacedImport, node,
                              "imports must appear after the module declaration");
  }
  if (state.declaration_seen || state.limits_seen) {
    converter.push_diagnostic(Code::MisplacedImport, node,
                              "imports must appear before local declarations");
  }
  std::optional<std::string> kind = converter.required_field_text(node, Field::Kind);
  if (!kind) return;
  std::optional<std::string> name = converter.required_field_text(node, Field::Name);
  if (!name) return;
  std::optional<std::string> from_module = converter.required_field_text(node, Field::FromModule);
  if (!from_module) return;
  state.imports.push_back(ImportDeclaration{std::move(*kind), std::move(*name),
                                            std::move(*from_module),
                                            converter.node_source_ref(node)});
}

// Returns false when a clause is broken: that ends the conversion of the whole module.
bool convert_run_limits_declaration(CstConverter &converter, TSNode node,
                                    SourceFileState &state) {
  if (state.limits_seen || state.declaration_seen || !state.module) {
    converter.push_diagnostic(Code::InvalidRunLimits, node,
                              "a single limits run block must follow imports and precede "
                              "declarations");
  }
  for (const TSNode clause : converter.named_children(node)) {
    if (syntax_kind(clause) != Node::RunLimitClause) continue;
    const std::optional<TSNode> value_node = converter.required_child(clause, Field::Value);
    if (!value_node) return false;
    std::optional<std::string> name = converter.required_field_text(clause, Field::Name);
    if (!name) return false;
    std::optional<Expression> value = convert_expression(converter, *value_node);
    if (!value) return false;
    state.run_limits.push_back(
        RunLimitClause{std::move(*name), std::move(*value), converter.node_source_ref(clause)});
  }
  state.limits_seen = true;
  if (state.run_limits.empty()) {
    converter.push_diagnostic(Code::InvalidRunLimits, node,
                              "limits run requires at least one limit");
  }
  return true;
}

}  // namespace

SourceFileBuilder::SourceFileBuilder(CstConverter &converter) : converter_(converter) {}

void SourceFileBuilder::reserve_declarations(std::size_t count) {
  state_.declarations.reserve(count);
}

bool SourceFileBuilder::add(TSNode child) {
  const SyntaxKind kind = syntax_kind(child);
  switch (kind) {
    case Node::ModuleDeclaration:
      convert_module_declaration(converter_, child, state_);
      return true;
    case Node::ImportDeclaration:
      convert_import_declaration(converter_, child, state_);
      return true;
    case Node::RunLimitsDeclaration:
      return convert_run_limits_declaration(converter_, child, state_);
    default:
      break;
  }
  if (is_declaration_kind(kind)) {
    if (std::optional<Declaration> declaration = convert_declaration(converter_, child)) {
      state_.declarations.push_back(std::move(*declaration));
    }
    state_.declaration_seen = true;  // also when the declaration failed
  } else {
    converter_.push_formatted_diagnostic(
        Code::UnsupportedNode, child,
        "unsupported top-level CST node `" + std::string(node_kind(child)) + "`");
  }
  return true;
}

bool SourceFileBuilder::has_module() const { return state_.module.has_value(); }

SourceFileAst SourceFileBuilder::finish() {
  return SourceFileAst{std::move(*state_.module), std::move(state_.imports),
                       std::move(state_.run_limits), std::move(state_.declarations)};
}

std::optional<SourceFileAst> convert_source_file(CstConverter &converter, TSNode root) {
  // Errors that the recovery-node walk cannot see, such as an inserted token of a hidden kind.
  if (ts_node_has_error(root)) {
    converter.push_formatted_diagnostic(Code::SyntaxError, root,
                                        std::string(choose_syntax_error_hint(converter.source())));
    return std::nullopt;
  }

  SourceFileBuilder builder(converter);
  // Nearly every top-level node is a declaration: one allocation of the right size instead of a
  // growing list that, for a large module, holds twice its size while it is moved.
  const std::vector<TSNode> children = converter.named_children(root);
  builder.reserve_declarations(children.size());
  for (const TSNode child : children) {
    if (!builder.add(child)) return std::nullopt;
  }
  if (!builder.has_module()) {
    converter.push_diagnostic(Code::MissingModuleDeclaration, root,
                              "Jelvi source requires a module declaration");
    return std::nullopt;
  }
  return builder.finish();
}

}  // namespace jelvi
