#pragma once

// The converters from the concrete syntax tree to the syntax tree records. Each takes the
// CstConverter, pushes its diagnostics into it, and returns an optional result: an absent result
// means that the diagnostic explaining it has already been pushed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

#include "parser/ast/declaration.h"
#include "parser/ast/expression.h"
#include "parser/ast/source_file_ast.h"
#include "parser/ast/statement.h"
#include "parser/syntax_tree/cst_converter.h"

namespace jelvi {

// Expressions and text literals.
std::optional<Expression> convert_expression(CstConverter &converter, TSNode node);
std::optional<std::string> decode_text_literal(CstConverter &converter, TSNode string_node);
std::optional<Expression> convert_interpolated_string(CstConverter &converter, TSNode node);
bool check_unary_operator(CstConverter &converter, TSNode operator_node);
std::optional<BinaryOperator> parse_binary_operator(CstConverter &converter, TSNode operator_node);
std::vector<RecordField> convert_record_fields(CstConverter &converter,
                                               const std::vector<TSNode> &children);
std::optional<RecordField> convert_record_field(CstConverter &converter, TSNode node);

// The `<name> as <type> = <value>` shape shared by a bind statement and a define declaration: the
// type field, then the value field, then the name are required, in that order; the value converted.
struct TypedBinding {
  std::string name;
  SpannedText type;
  Expression value;
};
std::optional<TypedBinding> convert_typed_binding(CstConverter &converter, TSNode node);

// Statements.
std::optional<Statement> convert_statement(CstConverter &converter, TSNode node);
std::vector<Statement> convert_block_statements(CstConverter &converter,
                                                const std::vector<TSNode> &nodes);
std::vector<Statement> convert_block(CstConverter &converter, TSNode block_node);
Block convert_do_block(CstConverter &converter, TSNode do_block_node);
std::optional<IfStatement> convert_if_statement(CstConverter &converter, TSNode node);
std::optional<HumanApprovalStatement> convert_human_approval(CstConverter &converter, TSNode node);
std::optional<CallArgument> convert_call_argument(CstConverter &converter, TSNode node);
std::optional<SpannedText> convert_into_clause(CstConverter &converter, TSNode node);
std::optional<TSNode> find_block_child(const std::vector<TSNode> &nodes);
std::optional<TSNode> find_expression_child(const std::vector<TSNode> &nodes);

// Declarations. convert_declaration takes the node kinds for which is_declaration_kind holds.
bool is_declaration_kind(SyntaxKind kind);
std::optional<Declaration> convert_declaration(CstConverter &converter, TSNode node);
std::optional<CallableDeclaration> convert_callable_declaration(CstConverter &converter,
                                                                TSNode node,
                                                                std::string_view word,
                                                                bool do_block_required);

// The whole module, from its top-level nodes in source order. The shape rules of a module live
// here once, whether the nodes come from one tree or from the trees of consecutive pieces of the
// text.
class SourceFileBuilder {
 public:
  struct State {
    std::optional<ModuleDeclaration> module;
    std::vector<ImportDeclaration> imports;
    std::vector<RunLimitClause> run_limits;
    std::vector<Declaration> declarations;
    bool declaration_seen = false;
    bool limits_seen = false;
  };

  explicit SourceFileBuilder(CstConverter &converter);
  void reserve_declarations(std::size_t count);
  // Converts the next top-level node. Returns false when a broken node ends the conversion of the
  // whole module.
  bool add(TSNode child);
  bool has_module() const;
  // The module's syntax tree; only after has_module().
  SourceFileAst finish();

 private:
  CstConverter &converter_;
  State state_;
};

std::optional<SourceFileAst> convert_source_file(CstConverter &converter, TSNode root);

}  // namespace jelvi
