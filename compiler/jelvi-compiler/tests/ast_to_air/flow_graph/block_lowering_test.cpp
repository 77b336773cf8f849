// Block lowering: linking statements, unreachable statements, child blocks, `stop`.

#include "ast_to_air/flow_graph/block_lowering.h"

#include <gtest/gtest.h>

#include "graph_case.h"

namespace jelvi {
namespace {

using namespace flow_graph_testing;

class BlockLowering : public testing::TestWithParam<GraphCase> {};

TEST_P(BlockLowering, LinksStatements) { expect_graph(GetParam()); }

// Statements after a terminator are reported one by one and get no node. An `if` whose branches
// all give counts as a terminator, while one without `else` continues from its false exit. A
// statement that fails to lower still uses a node id, so n2 is skipped and n1 links straight to
// n3. Names bound in a nested list, even the same name in both branches, are gone after the `if`.
// Two binds in the body share one scope, so the second `a` is a duplicate.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockLowering,
    testing::Values(
        GraphCase{
            "StatementsAfterStopAreReportedAndNotLowered", "", "",
            "stop\nbind x as Int = 1\nMissing", "n1 stop trace=[t3] @L4\n", "", "",
            "UnreachableStatement: statement is unreachable because a previous `stop` terminates "
            "this execution path @ bind x as Int = 1\n"
            "UnreachableStatement: statement is unreachable because a previous `stop` terminates "
            "this execution path @ Missing\n"},
        GraphCase{
            "GiveInBothBranchesEndsTheIf", "", "", "if true\n    give\nelse\n    give\nstop",
            "n1 branch cond=literal:bool:true trace=[t3] @L4\n"
            "n2 give trace=[t4] @L5\n"
            "n3 give trace=[t5] @L7\n",
            "n1 -> n2 true @L5\nn1 -> n3 false @L7\n", "",
            "UnreachableStatement: statement is unreachable because a previous `if` terminates "
            "this execution path @ stop\n"},
        GraphCase{"IfWithoutElseGoesOnFromItsFalseExit", "", "",
                  "if true\n    stop\nbind x as Int = 1",
                  "n1 branch cond=literal:bool:true trace=[t3] @L4\n"
                  "n2 stop trace=[t4] @L5\n"
                  "n3 bind args=[literal:int:1] result=x trace=[t5] @L6\n",
                  "n1 -> n2 true @L5\nn1 -> n3 false @L6\n", "", ""},
        GraphCase{"FailedStatementIsLinkedAround", "", "",
                  "bind a as Int = 1\nMissing\nbind b as Int = 2",
                  "n1 bind args=[literal:int:1] result=a trace=[t3] @L4\n"
                  "n3 bind args=[literal:int:2] result=b trace=[t4] @L6\n",
                  "n1 -> n3 next @L6\n", "",
                  "UnknownReference: unknown call target `Missing` @ Missing\n"},
        GraphCase{"ChildBindingComesBeforeTheFirstStatement", "", "takes maybe as Optional of Text",
                  "if present maybe as value\n    bind shown as Text = value\nstop",
                  "n1 branch cond=e1 trace=[t3] @L5\n"
                  "n2 bind args=[e2] result=value trace=[t4] @L5\n"
                  "n3 bind args=[value:value] result=shown trace=[t5] @L6\n"
                  "n4 stop trace=[t6] @L7\n",
                  "n2 -> n3 next @L6\nn1 -> n2 true @L6\nn3 -> n4 next @L7\nn1 -> n4 false @L7\n",
                  "e1 optional_present [value:maybe] : builtin:Boolean\n"
                  "e2 optional_value [value:maybe] : builtin:Text\n",
                  ""},
        GraphCase{"NamesOfANestedListVanishWithIt", "", "",
                  "if true\n    bind a as Int = 1\nelse\n    bind a as Int = 2\nbind b as Int = a",
                  "n1 branch cond=literal:bool:true trace=[t3] @L4\n"
                  "n2 bind args=[literal:int:1] result=a trace=[t4] @L5\n"
                  "n3 bind args=[literal:int:2] result=a trace=[t5] @L7\n"
                  "n4 bind args=[unresolved:value:a] result=b trace=[t6] @L8\n",
                  "n1 -> n2 true @L5\nn1 -> n3 false @L7\nn2 -> n4 next @L8\nn3 -> n4 next @L8\n",
                  "",
                  "InvalidGiveValue: bind value `a` is not available in this graph scope @ a\n"},
        GraphCase{
            "NamesOfTheBodyStayVisible", "", "", "bind a as Int = 1\nbind a as Int = 2",
            "n1 bind args=[literal:int:1] result=a trace=[t3] @L4\n"
            "n2 bind args=[literal:int:2] trace=[t4] @L5\n",
            "n1 -> n2 next @L5\n", "",
            "DuplicateLocalBinding: local binding `a` is already visible in this scope @ bind a "
            "as Int = 2\n"}),
    graph_case_name);

// With no statements but a binding, the child block is one bind node. The parent's True exit
// enters it, and its Next exit is the fragment's only exit. The node id is the graph id followed
// by `:1`. No entry or terminator is set, and the name leaves builder.scope once the child block
// returns.
TEST(ChildBlock, EmptyListWithBindingConnectsOnlyTheBindNode) {
  DeclarationTable table;
  Block block;
  FlowGraphBuilder builder = begin_flow_graph(
      table, FlowGraphContext{
                 .owner_ref = "strategy:m/S", .graph_id = "graph:strategy:m/S", .body = &block});
  SourceRef span = SourceSpan{.source_id = "m.jv", .start_byte = 1, .end_byte = 2};
  const ChildBinding binding{"name", "builtin:Text", "value:other", span};
  FlowFragment result = lower_child_block(builder, "parent", AirFlowEdgeRole::True, {}, &binding);
  ASSERT_EQ(builder.nodes.size(), 1u);
  const std::string bind_id = "node:graph:strategy:m/S:1";
  EXPECT_EQ(builder.nodes[0].result_binding, "name");
  ASSERT_EQ(builder.edges.size(), 1u);
  EXPECT_EQ(builder.edges[0],
            (AirFlowEdge{"parent", bind_id, AirFlowEdgeRole::True, std::nullopt}));
  EXPECT_EQ(result.exits, (std::vector<OpenExit>{{bind_id, AirFlowEdgeRole::Next}}));
  EXPECT_FALSE(result.entry);
  EXPECT_FALSE(result.terminator);
  EXPECT_FALSE(builder.scope.is_visible("name"));  // the binding belongs to the child scope
}

// With neither statements nor binding, nothing is built. The parent's own exit, with its False
// role, becomes the fragment's exit, so whatever follows links straight from the parent.
TEST(ChildBlock, EmptyListWithoutBindingPassesTheParentExitThrough) {
  DeclarationTable table;
  Block block;
  FlowGraphBuilder builder = begin_flow_graph(
      table, FlowGraphContext{
                 .owner_ref = "strategy:m/S", .graph_id = "graph:strategy:m/S", .body = &block});
  FlowFragment result = lower_child_block(builder, "parent", AirFlowEdgeRole::False, {}, nullptr);
  EXPECT_EQ(result.exits, (std::vector<OpenExit>{{"parent", AirFlowEdgeRole::False}}));
  EXPECT_TRUE(builder.nodes.empty());
  EXPECT_TRUE(builder.edges.empty());
}

// Each open exit gets one edge to the target, in input order. Every edge keeps its exit's role and
// shares the given span.
TEST(ExitEdges, OneEdgePerExitInOrder) {
  SourceRef span = SourceSpan{.source_id = "m.jv", .start_byte = 5, .end_byte = 9};
  std::vector<AirFlowEdge> edges =
      build_exit_edges({{"a", AirFlowEdgeRole::Next}, {"b", AirFlowEdgeRole::False}}, "c", span);
  EXPECT_EQ(edges, (std::vector<AirFlowEdge>{{"a", "c", AirFlowEdgeRole::Next, span},
                                             {"b", "c", AirFlowEdgeRole::False, span}}));
}

}  // namespace
}  // namespace jelvi
