#pragma once

// The lowering of each statement kind. Each takes the builder and the statement and returns the
// statement's fragment; block lowering links them.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "air/diagnostic.h"
#include "source/source_ref.h"
#include "ast_to_air/flow_graph/flow_fragment.h"
#include "ast_to_air/flow_graph/flow_graph_builder.h"
#include "parser/ast/statement.h"

namespace jelvi {

// --- Local bindings, `bind` and `give`

// Makes `name` visible with its type, or reports `code` with the binding's label when the name is
// already visible (there is no shadowing). Returns the declared name.
std::optional<std::string> declare_binding(FlowGraphBuilder& builder, const std::string& name,
                                           const SourceRef& source_ref,
                                           std::optional<std::string> type_ref, DiagnosticCode code,
                                           std::string_view label);

// A bind node for a value already lowered; also used for child-block bindings and match
// temporaries.
FlowFragment lower_bind_statement(FlowGraphBuilder& builder, const std::string& name,
                                  std::string type_ref, std::string value_ref,
                                  const SourceRef& source_ref);

// The whole `bind` statement: its written type, its value, then the bind node.
FlowFragment lower_bind(FlowGraphBuilder& builder, const BindStatement& statement);

FlowFragment lower_give_statement(FlowGraphBuilder& builder, const GiveStatement& statement);

FlowFragment lower_stop_statement(FlowGraphBuilder& builder, const StopStatement& statement);

// --- Calls

// The parts of a call that call lowering reads; a parallel statement forms one without `into`.
struct CallView {
  const std::string& target;
  const std::vector<CallArgument>& arguments;
  const std::optional<SpannedText>& into;
  const SourceRef& source_ref;
};

FlowFragment lower_call_statement(FlowGraphBuilder& builder, const CallStatement& statement);
FlowFragment lower_call(FlowGraphBuilder& builder, const CallView& call);
std::vector<std::string> lower_call_arguments(FlowGraphBuilder& builder, const CallView& call,
                                              const DeclarationEntry& target);
bool has_callable_by_rule(const FlowGraphBuilder& builder, const std::string& agent_id);

FlowFragment lower_parallel_statement(FlowGraphBuilder& builder,
                                      const ParallelStatement& statement);

// --- Conditions and branches

FlowFragment lower_if_statement(FlowGraphBuilder& builder, const IfStatement& statement);

// `if c0 ... else if c1 ... else if ck ... else e`: one branch node per link, each with its then
// block under `true` and the next link (or, after the last, the else block) under `false`. The
// links are lowered one after the other, not nested, so that a chain of any length needs no
// deeper stack; the graph is the one nested lowering of each `else if` would give.
class BranchChain {
 public:
  virtual ~BranchChain() = default;
  virtual std::size_t size() const = 0;  // at least one link
  // Lowers link `index`'s condition and appends its branch node; a binding is for its then block.
  virtual std::unique_ptr<ChildBinding> open(FlowGraphBuilder& builder, std::size_t index,
                                             const SharedText& node_id) const = 0;
  virtual const std::vector<Statement>& then_body(std::size_t index) const = 0;
  virtual const SourceRef& source_ref(std::size_t index) const = 0;  // of link `index`
  virtual const std::vector<Statement>& last_else() const = 0;
};

// The entry is the first branch node; "if" ends the fragment when every block ends every path.
FlowFragment lower_branch_chain(FlowGraphBuilder& builder, const BranchChain& chain);

// Appends a branch node testing `condition_ref`, with its trace point.
void append_branch_node(FlowGraphBuilder& builder, const SharedText& node_id,
                        std::string condition_ref, const SourceRef& source_ref);

// The value reference tested by an `if` or a `while`, checked against Boolean.
std::string lower_condition(FlowGraphBuilder& builder, const Expression& condition);

struct LoopCollection {
  std::string value_ref;
  std::string element_type;
};

// The collection of a `for`, a `parallel` or a list comprehension; absent, after a report, when it
// is not a List.
std::optional<LoopCollection> lower_loop_collection(FlowGraphBuilder& builder,
                                                    const Expression& collection);

// --- Loops and match

FlowFragment lower_for_statement(FlowGraphBuilder& builder, const ForStatement& statement);
FlowFragment lower_while_statement(FlowGraphBuilder& builder, const WhileStatement& statement);
FlowFragment lower_match_statement(FlowGraphBuilder& builder, const MatchStatement& statement);

// --- Human approval and user interaction

FlowFragment lower_human_approval(FlowGraphBuilder& builder,
                                  const HumanApprovalStatement& statement);
FlowFragment lower_user_interaction(FlowGraphBuilder& builder,
                                    const UserInteractionStatement& statement);

}  // namespace jelvi
