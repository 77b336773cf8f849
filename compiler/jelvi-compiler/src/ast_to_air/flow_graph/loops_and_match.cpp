// `for` and `while` loops, and `match` over an enum value.

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "ast_to_air/flow_graph/block_lowering.h"
#include "ast_to_air/flow_graph/expression_typing.h"
#include "ast_to_air/flow_graph/message_text.h"
#include "ast_to_air/flow_graph/statement_lowering.h"

namespace jelvi {

namespace {

// Appends the loop node, its trace point first.
void append_loop_node(FlowGraphBuilder& builder, const SharedText& node_id,
                      std::string condition_ref, std::vector<std::string> arguments,
                      const SourceRef& source_ref) {
  // The trace point is added first because the node stores it.
  SharedText trace = add_trace_point(builder, AirTraceAnchorKind::Loop, node_id, source_ref);
  AirFlowNode node = make_flow_node(node_id, AirFlowNodeKind::Loop, std::move(trace), source_ref);
  node.condition_ref = std::move(condition_ref);
  node.arguments = std::move(arguments);
  builder.nodes.push_back(std::move(node));
}

// Every path that leaves the body returns to the loop node; a plain `next` exit becomes
// `loop_next`.
FlowFragment close_loop(FlowGraphBuilder& builder, const SharedText& node_id,
                        const FlowFragment& body, const SourceRef& source_ref) {
  // Each open exit of the body is linked back to the loop node. A `Next` exit becomes `LoopNext`,
  // and every other role is kept.
  for (const OpenExit& exit : body.exits) {
    AirFlowEdgeRole role =
        exit.role == AirFlowEdgeRole::Next ? AirFlowEdgeRole::LoopNext : exit.role;
    builder.edges.push_back(AirFlowEdge{exit.node_id, node_id, role, source_ref});
  }
  // The loop's only open exit is `LoopExit` from the loop node, which is also the entry. Any
  // terminator of the body is dropped.
  return {{{node_id, AirFlowEdgeRole::LoopExit}}, node_id, std::nullopt};
}

// The test `hidden == Type.variant` of one case.
Expression case_test(const std::string& hidden_name, const SourceRef& match_source_ref,
                     const MatchCase& match_case) {
  // A syntax tree made here: the hidden name as a value identifier, compared for equality with
  // `Type.variant` built from the case's own type and variant text.
  Expression subject(ValueIdentifierExpression{hidden_name}, match_source_ref);
  Expression member(
      FieldAccessExpression{
          box(Expression(SymbolIdentifierExpression{match_case.type}, match_case.source_ref)),
          SpannedText{match_case.variant, match_case.source_ref}},
      match_case.source_ref);
  return Expression(
      BinaryExpression{box(std::move(subject)), BinaryOperator::Equal, box(std::move(member))},
      match_case.source_ref);
}

// The cases as the chain `if c1 ... else if c2 ... else <last case>`: each case but the last tests
// the hidden name against its member. A match may have as many cases as its enum has members.
class CaseChain : public BranchChain {
 public:
  CaseChain(const MatchStatement& statement, const std::string& hidden_name)
      : statement_(statement), hidden_name_(hidden_name) {}

  // The last case serves as the final `else` and is never tested; `check_match_cases` has already
  // required exhaustive, unique cases. For example, three cases give two tests, for cases 0 and 1,
  // and case 2 takes the `else`.
  std::size_t size() const override { return statement_.cases.size() - 1; }
  std::unique_ptr<ChildBinding> open(FlowGraphBuilder& builder, std::size_t index,
                                     const SharedText& node_id) const override {
    const MatchCase& match_case = statement_.cases[index];
    std::string condition_ref =
        lower_condition(builder, case_test(hidden_name_, statement_.source_ref, match_case));
    append_branch_node(builder, node_id, std::move(condition_ref), match_case.source_ref);
    // No child binding is opened for a case.
    return nullptr;
  }
  const std::vector<Statement>& then_body(std::size_t index) const override {
    return statement_.cases[index].body;
  }
  const SourceRef& source_ref(std::size_t index) const override {
    return statement_.cases[index].source_ref;
  }
  const std::vector<Statement>& last_else() const override { return statement_.cases.back().body; }

 private:
  const MatchStatement& statement_;
  const std::string& hidden_name_;
};

// A single case is just its statements.
FlowFragment lower_cases(FlowGraphBuilder& builder, const MatchStatement& statement,
                         const std::string& hidden_name) {
  if (statement.cases.empty()) return {};  // the grammar gives every match a case
  // One case needs no test, and its block is lowered directly.
  if (statement.cases.size() == 1) return lower_block(builder, statement.cases.front().body);
  FlowFragment chain = lower_branch_chain(builder, CaseChain(statement, hidden_name));
  // The entry is cleared because `lower_match_statement` uses the entry of the hidden binding as
  // the match's entry.
  chain.entry.reset();
  return chain;
}

// Reports what keeps the cases from covering the enum's members exactly once.
bool check_match_cases(FlowGraphBuilder& builder, const MatchStatement& statement,
                       const std::string& enum_key, const TextSet& members) {
  std::unordered_set<std::string> seen;
  bool valid = true;
  // Each case is checked in order for the enum type, then the member, then a duplicate. Only the
  // first problem is reported, and only valid members are recorded as seen.
  for (const MatchCase& match_case : statement.cases) {
    auto symbol = builder.symbols().find(match_case.type);
    std::string_view problem;
    DiagnosticCode code{};
    if (symbol == builder.symbols().end() || symbol->second.kind != DeclarationKind::Type ||
        symbol->second.id != enum_key) {
      code = DiagnosticCode::MatchCaseTypeMismatch;
      problem = "case {}.{} does not belong to the matched enum";
    } else if (members.count(match_case.variant) == 0) {
      code = DiagnosticCode::UnknownEnumVariant;
      problem = "unknown enum member {}.{}";
    } else if (!seen.insert(match_case.variant).second) {
      code = DiagnosticCode::DuplicateMatchCase;
      problem = "duplicate case {}.{}";
    }
    if (!problem.empty()) {
      report(builder, code, fill_message(problem, {match_case.type, match_case.variant}),
             match_case.source_ref);
      valid = false;
    }
  }
  std::vector<std::string> missing;
  for (const std::string& member : members) {
    if (seen.count(member) == 0) missing.push_back(member);
  }
  if (!missing.empty()) {
    // Sorted so the message does not depend on set order. For example, members {C, A, B} with only
    // case A give "match is missing cases: B, C".
    std::sort(missing.begin(), missing.end());
    std::string list;
    for (const std::string& member : missing) {
      if (!list.empty()) list += ", ";
      list += member;
    }
    report(builder, DiagnosticCode::NonExhaustiveMatch,
           fill_message("match is missing cases: {}", {list}), statement.source_ref);
    // A missing member makes the result false even when every written case was valid.
    return false;
  }
  return valid;
}

}  // namespace

FlowFragment lower_for_statement(FlowGraphBuilder& builder, const ForStatement& statement) {
  // The id is taken before the collection is lowered, so a failed loop still uses it up.
  SharedText node_id = take_node_id(builder);
  std::optional<LoopCollection> collection = lower_loop_collection(builder, statement.collection);
  if (!collection) return {};
  // Taken before the item is declared, so the restore after the body hides the item again before
  // the loop is closed.
  LocalScope::Mark mark = builder.scope.mark();
  if (!declare_binding(builder, statement.item, statement.source_ref, collection->element_type,
                       DiagnosticCode::DuplicateResultBinding, "loop item")) {
    return {};
  }
  // The condition is `loop_has_next:` plus the collection reference, and the arguments are the
  // collection and `value:` plus the item name.
  append_loop_node(builder, node_id, "loop_has_next:" + collection->value_ref,
                   {collection->value_ref, "value:" + statement.item}, statement.source_ref);
  FlowFragment body =
      lower_child_block(builder, node_id, AirFlowEdgeRole::LoopNext, statement.body, nullptr);
  builder.scope.restore(mark);
  return close_loop(builder, node_id, body, statement.source_ref);
}

FlowFragment lower_while_statement(FlowGraphBuilder& builder, const WhileStatement& statement) {
  // A literal Boolean condition is only reported; the loop is still lowered.
  if (statement.condition.is<BooleanExpression>()) {
    report(builder, DiagnosticCode::InvariantLoopCondition,
           "while condition is a manifestly invariant Boolean literal", statement.source_ref);
  }
  SharedText node_id = take_node_id(builder);
  append_loop_node(builder, node_id, lower_condition(builder, statement.condition), {},
                   statement.source_ref);
  FlowFragment body =
      lower_child_block(builder, node_id, AirFlowEdgeRole::LoopNext, statement.body, nullptr);
  return close_loop(builder, node_id, body, statement.source_ref);
}

FlowFragment lower_match_statement(FlowGraphBuilder& builder, const MatchStatement& statement) {
  LoweredValue matched = infer_expression(builder, statement.value, ValueContext::Condition);
  // An untyped value and a type that is not an enum both end in the same diagnostic.
  auto members = matched.type_ref ? builder.enum_members().find(*matched.type_ref)
                                  : builder.enum_members().end();
  if (members == builder.enum_members().end()) {
    report(builder, DiagnosticCode::MatchRequiresEnum, "match requires a nominal enum value",
           statement.source_ref);
    return {};
  }
  // If the cases fail the check, nothing is bound and no case is lowered.
  if (!check_match_cases(builder, statement, *matched.type_ref, members->second)) return {};

  // The matched value is bound once to a hidden name that each case compares.
  std::string hidden_name = "match:temporary:" + std::to_string(builder.nodes.size());
  LocalScope::Mark mark = builder.scope.mark();
  FlowFragment bound = lower_bind_statement(builder, hidden_name, *matched.type_ref,
                                            std::move(matched.value_ref), statement.source_ref);
  // Nodes appended from here on belong to the cases, so the first one is where the binding's exits
  // must lead.
  const std::size_t first_case_node = builder.nodes.size();
  FlowFragment chain = lower_cases(builder, statement, hidden_name);
  // When there are no new nodes, the binding's exits are left unlinked.
  if (builder.nodes.size() > first_case_node) {
    link_exits(builder, bound.exits, builder.nodes[first_case_node].id, statement.source_ref);
  }
  // Restoring the mark takes the hidden name out of scope after all the cases have been lowered.
  builder.scope.restore(mark);
  FlowFragment fragment{std::move(chain.exits), std::move(bound.entry), std::nullopt};
  // The match is marked as terminating only when its case chain has a terminator.
  if (chain.terminator) fragment.terminator = Terminator::Match;
  return fragment;
}

}  // namespace jelvi
