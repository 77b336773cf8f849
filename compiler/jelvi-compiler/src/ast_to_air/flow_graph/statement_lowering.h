#pragma once

// The lowering of each statement kind. Each takes the builder and the statement and returns the
// statement's fragment; block lowering links them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "air/diagnostic.h"
#include "air/source_ref.h"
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

// Appends a branch node testing `condition_ref`, with its trace point.
void append_branch_node(FlowGraphBuilder& builder, const std::string& node_id,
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
