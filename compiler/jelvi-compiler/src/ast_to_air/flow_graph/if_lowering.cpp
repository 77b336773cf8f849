// `if` statements, the conditions of `if` and `while`, and loop collections.

#include <memory>
#include <utility>

#include "ast_to_air/flow_graph/block_lowering.h"
#include "ast_to_air/flow_graph/expression_typing.h"
#include "ast_to_air/flow_graph/message_text.h"
#include "ast_to_air/flow_graph/statement_lowering.h"
#include "field_contracts/builtin_types.h"

namespace jelvi {

namespace {

// The condition of `if present <value> as <name>`: the presence test, and the binding of the
// unwrapped value that the then block receives.
std::string lower_present_condition(FlowGraphBuilder& builder, const PresentCondition& condition,
                                    const SourceRef& if_source_ref,
                                    std::optional<ChildBinding>& binding) {
  // The tested value must have the type "optional:T", and strip_type_prefix yields T; for example,
  // "optional:Int" gives Int.
  LoweredValue tested = infer_expression(builder, condition.value, ValueContext::Condition);
  std::optional<std::string> inner_type = strip_type_prefix(tested.type_ref, kOptionalPrefix);
  // An untyped value also lands here, because strip_type_prefix gives nothing for an absent type.
  if (!inner_type) {
    report_operand_type_error(builder, "if present requires Optional of T", if_source_ref);
    // The fallback keeps the binding typed, so the then block can still be lowered after the
    // report.
    inner_type = "unresolved:optional";
  }
  // Both records take the same tested value as their sole operand: one yields the Boolean presence
  // test, the other the unwrapped value.
  LoweredValue present = make_expression(builder, AirExpressionKind::OptionalPresent,
                                         {tested.value_ref}, builtin_boolean_type(), if_source_ref);
  LoweredValue unwrapped =
      make_expression(builder, AirExpressionKind::OptionalValue, {tested.value_ref}, *inner_type,
                      condition.binding.source_ref);
  // The binding is handed back through the out parameter and is given to the then block only.
  binding = ChildBinding{condition.binding.text, std::move(*inner_type),
                         std::move(unwrapped.value_ref), condition.binding.source_ref};
  // The branch node tests presence, not the optional value itself.
  return std::move(present.value_ref);
}

}  // namespace

void append_branch_node(FlowGraphBuilder& builder, const SharedText& node_id,
                        std::string condition_ref, const SourceRef& source_ref) {
  // The trace point refers to the node id before the node is appended, which happens on the next
  // two lines.
  SharedText trace = add_trace_point(builder, AirTraceAnchorKind::Branch, node_id, source_ref);
  AirFlowNode node = make_flow_node(node_id, AirFlowNodeKind::Branch, std::move(trace), source_ref);
  node.condition_ref = std::move(condition_ref);
  builder.nodes.push_back(std::move(node));
}

namespace {

// Lowers the condition and appends the branch node; the binding, if any, is for the then block
// (held on the heap: this statement's frame is on the stack once per nesting level).
std::unique_ptr<ChildBinding> open_if_branch(FlowGraphBuilder& builder,
                                             const IfStatement& statement,
                                             const SharedText& node_id) {
  std::string condition_ref;
  std::optional<ChildBinding> binding;
  // A present condition produces a binding, while a plain Boolean condition never does.
  if (const auto* present = std::get_if<PresentCondition>(&statement.condition)) {
    condition_ref = lower_present_condition(builder, *present, statement.source_ref, binding);
  } else {
    condition_ref = lower_condition(builder, std::get<Expression>(statement.condition));
  }
  append_branch_node(builder, node_id, std::move(condition_ref), statement.source_ref);
  // A null pointer tells lower_child_block that the then block receives no binding.
  if (!binding) return nullptr;
  return std::make_unique<ChildBinding>(std::move(*binding));
}

}  // namespace

FlowFragment lower_branch_chain(FlowGraphBuilder& builder, const BranchChain& chain) {
  FlowFragment result;
  // The chain counts as a terminator only if every then block and the final else end with one.
  bool every_path_ends = true;
  std::vector<AirFlowEdge> else_edges;  // from each branch node to the next one
  SharedText branch;
  // For if / else if / else, the first link's branch node is the chain's entry, the second branch
  // node hangs on the first node's False edge, and the final else hangs on the False side of the
  // last branch node.
  for (std::size_t index = 0; index < chain.size(); ++index) {
    // Taken first, so every node of the branches is numbered after the branch node.
    SharedText node_id = take_node_id(builder);
    if (index == 0) {
      result.entry = node_id;
    } else {
      // False edges are only collected here; they are appended after all the blocks have been
      // lowered.
      else_edges.push_back(
          AirFlowEdge{branch, node_id, AirFlowEdgeRole::False, chain.source_ref(index)});
    }
    // The condition's expressions and the branch node are appended before the then block, so they
    // come before the block's records.
    const std::unique_ptr<ChildBinding> binding = chain.open(builder, index, node_id);
    // The then block is linked from this node's True side, and its open exits become exits of the
    // whole chain.
    FlowFragment then_result = lower_child_block(builder, node_id, AirFlowEdgeRole::True,
                                                 chain.then_body(index), binding.get());
    for (OpenExit& exit : then_result.exits) result.exits.push_back(std::move(exit));
    every_path_ends = every_path_ends && then_result.terminator.has_value();
    // The last branch node is kept so the next link's False edge, and finally the last else, start
    // from it.
    branch = std::move(node_id);
  }
  // The final else, possibly empty, hangs on the False side of the last branch node and receives
  // no binding.
  FlowFragment last =
      lower_child_block(builder, branch, AirFlowEdgeRole::False, chain.last_else(), nullptr);
  for (OpenExit& exit : last.exits) result.exits.push_back(std::move(exit));
  every_path_ends = every_path_ends && last.terminator.has_value();
  // Nested ifs close from the inside out: the innermost else edge comes first.
  for (auto edge = else_edges.rbegin(); edge != else_edges.rend(); ++edge) {
    builder.edges.push_back(std::move(*edge));
  }
  if (every_path_ends) result.terminator = Terminator::If;
  return result;
}

namespace {

// An `if` with its `else if` links: each link is the single statement of the previous else block.
class IfChain : public BranchChain {
 public:
  explicit IfChain(const IfStatement& statement) {
    const IfStatement* link = &statement;
    links_.push_back(link);
    // An `else if` is an else block that holds exactly one if statement; an else block with an if
    // plus other statements stays an ordinary else.
    while (link->else_body.size() == 1 && link->else_body.front().is<IfStatement>()) {
      link = &link->else_body.front().as<IfStatement>();
      links_.push_back(link);
    }
  }

  std::size_t size() const override { return links_.size(); }
  std::unique_ptr<ChildBinding> open(FlowGraphBuilder& builder, std::size_t index,
                                     const SharedText& node_id) const override {
    return open_if_branch(builder, *links_[index], node_id);
  }
  const std::vector<Statement>& then_body(std::size_t index) const override {
    return links_[index]->then_body;
  }
  const SourceRef& source_ref(std::size_t index) const override {
    return links_[index]->source_ref;
  }
  // Only the last link's else block is lowered as a block; the earlier else blocks are the links
  // themselves.
  const std::vector<Statement>& last_else() const override { return links_.back()->else_body; }

 private:
  std::vector<const IfStatement*> links_;
};

}  // namespace

FlowFragment lower_if_statement(FlowGraphBuilder& builder, const IfStatement& statement) {
  return lower_branch_chain(builder, IfChain(statement));
}

std::string lower_condition(FlowGraphBuilder& builder, const Expression& condition) {
  // A visible bare name is referred to directly as "value:name", without an expression record,
  // after its type is checked against Boolean.
  if (condition.is<ValueIdentifierExpression>()) {
    const std::string& name = condition.as<ValueIdentifierExpression>().text;
    if (builder.scope.is_visible(name)) {
      check_expected_type(builder, builder.scope.type_of(name), builtin_boolean_type(),
                          ValueContext::Condition, condition.source_ref);
      return "value:" + name;
    }
    // An unknown name in a condition is reported as InvalidBranchCondition, and the condition
    // refers to "unresolved:name".
    report(builder, DiagnosticCode::InvalidBranchCondition,
           fill_message("condition `{}` is not explicit in the local graph scope", {name}),
           condition.source_ref);
    return "unresolved:" + name;
  }
  if (condition.is<BooleanExpression>()) {
    // Boolean literals become literal references, with no expression record.
    return condition.as<BooleanExpression>().value ? "literal:bool:true" : "literal:bool:false";
  }
  // Any other expression is lowered into the graph and checked against Boolean; on a mismatch the
  // reference is still returned.
  return lower_expression_expecting(builder, condition, builtin_boolean_type(),
                                    ValueContext::Condition)
      .value_ref;
}

namespace {

std::optional<LoopCollection> to_loop_collection(FlowGraphBuilder& builder, LoweredValue& value,
                                                 const SourceRef& source_ref) {
  // For example, "list:Text" gives the element type Text, and the lowered value becomes the loop's
  // collection.
  if (std::optional<std::string> element_type = strip_type_prefix(value.type_ref, kListPrefix)) {
    return LoopCollection{std::move(value.value_ref), std::move(*element_type)};
  }
  // A collection that is not a list, or is untyped, is reported and yields no LoopCollection.
  report(builder, DiagnosticCode::InvalidLoopCollection,
         "for loop collection must be a List value in `EXPR-1`", source_ref);
  return std::nullopt;
}

}  // namespace

std::optional<LoopCollection> lower_loop_collection(FlowGraphBuilder& builder,
                                                    const Expression& collection) {
  // An empty optional means no expected type, so the collection is lowered without a type check
  // and only its list shape is checked afterwards.
  static const std::optional<std::string> no_expected_type;
  LoweredValue value = lower_expression_expecting(builder, collection, no_expected_type,
                                                  ValueContext::LoopCollection);
  return to_loop_collection(builder, value, collection.source_ref);
}

}  // namespace jelvi
