// `for`, `while` and `match`.

#include <gtest/gtest.h>

#include "ast_to_air/flow_graph/statement_lowering.h"
#include "graph_case.h"

namespace jelvi {
namespace {

using namespace flow_graph_testing;

constexpr std::string_view kColor = "enum Color\n    red\n    green\n    blue\n";

// Parameterised over GraphCase, so each while and for case below becomes its own named test
// through graph_case_name.
class Loops : public testing::TestWithParam<GraphCase> {};
// The suite only supplies data; expect_graph does the whole comparison for each case.
TEST_P(Loops, Lower) { expect_graph(GetParam()); }

// Body lines start at @L4 without a heading (module m, strategy S and do come first) and at @L5
// with a takes line. A while on a bare true is reported as InvariantLoopCondition but still gets a
// loop node, a back edge and a loop_exit edge; (true) in parentheses is not reported. A for node
// carries the collection and the item as args, with loop_has_next on the collection as its
// condition. When the body ends in an if without else, both its false edge and its last statement
// lead back to the loop node. A body ending in stop gets no back edge.
INSTANTIATE_TEST_SUITE_P(
    Cases, Loops,
    testing::Values(
        GraphCase{
            "WhileOnALiteralIsReportedAndStillLowered", "", "",
            "while true\n    bind a as Int = 1\nstop",
            "n1 loop cond=literal:bool:true trace=[t3] @L4\n"
            "n2 bind args=[literal:int:1] result=a trace=[t4] @L5\n"
            "n3 stop trace=[t5] @L6\n",
            "n1 -> n2 loop_next @L5\nn2 -> n1 loop_next @L4\nn1 -> n3 loop_exit @L6\n", "",
            "InvariantLoopCondition: while condition is a manifestly invariant Boolean literal @ "
            "while true\n"},
        GraphCase{"ParenthesisedLiteralIsNoInvariantCondition", "", "", "while (true)\n    stop",
                  "n1 loop cond=literal:bool:true trace=[t3] @L4\n"
                  "n2 stop trace=[t4] @L5\n",
                  "n1 -> n2 loop_next @L5\n", "", ""},
        GraphCase{"WhileOnAComputedCondition", "", "takes count as Int",
                  "while count < 3\n    stop",
                  "n1 loop cond=e1 trace=[t3] @L5\n"
                  "n2 stop trace=[t4] @L6\n",
                  "n1 -> n2 loop_next @L6\n",
                  "e1 binary_op less_than [value:count, literal:int:3] : builtin:Boolean\n", ""},
        GraphCase{
            "ForBodyEndingInIfWithoutElseReturnsBothWays", "", "takes items as List of Text",
            "for item in items\n    if true\n        bind a as Text = item\nbind item as Text = "
            "\"x\"",
            "n1 loop args=[value:items, value:item] cond=loop_has_next:value:items trace=[t3] @L5\n"
            "n2 branch cond=literal:bool:true trace=[t4] @L6\n"
            "n3 bind args=[value:item] result=a trace=[t5] @L7\n"
            "n4 bind args=[literal:string:x] result=item trace=[t6] @L8\n",
            "n2 -> n3 true @L7\nn1 -> n2 loop_next @L6\nn3 -> n1 loop_next @L5\n"
            "n2 -> n1 false @L5\nn1 -> n4 loop_exit @L8\n",
            "", ""},
        GraphCase{
            "ForBodyEndingInStopHasNoBackEdge", "", "takes items as List of Int",
            "for item in items\n    stop\nstop",
            "n1 loop args=[value:items, value:item] cond=loop_has_next:value:items trace=[t3] @L5\n"
            "n2 stop trace=[t4] @L6\n"
            "n3 stop trace=[t5] @L7\n",
            "n1 -> n2 loop_next @L6\nn1 -> n3 loop_exit @L7\n", "", ""},
        GraphCase{"ForOverAComputedList", "", "takes items as List of Int",
                  "for item in [n * 2 for n in items]\n    stop",
                  "n1 loop args=[e2, value:item] cond=loop_has_next:e2 trace=[t3] @L5\n"
                  "n2 stop trace=[t4] @L6\n",
                  "n1 -> n2 loop_next @L6\n",
                  "e1 binary_op multiply [value:n, literal:int:2] : builtin:Int\n"
                  "e2 list_comprehension value=value:n [value:items, e1] : list:builtin:Int\n",
                  ""},
        GraphCase{
            "ForOverTextMakesNothingAndSpendsItsNumber", "", "takes name as Text",
            "for item in name\n    Missing\nstop", "n2 stop trace=[t3] @L7\n", "", "",
            "InvalidLoopCollection: for loop collection must be a List value in `EXPR-1` @ name\n"},
        GraphCase{
            "ForItemAlreadyVisible", "", "takes items as List of Text, item as Text",
            "for item in items\n    Missing\nstop", "n2 stop trace=[t3] @L7\n", "", "",
            "DuplicateResultBinding: loop item `item` is already visible in this scope @ for item "
            "in items\n"},
        GraphCase{
            "ForOverAnUnseenName", "", "", "for item in items\n    stop", "", "", "",
            "InvalidLoopCollection: loop collection `items` is not explicit in the local graph "
            "scope @ items\n"
            "InvalidLoopCollection: for loop collection must be a List value in `EXPR-1` @ "
            "items\n"}),
    graph_case_name);

// The matched value is first bound to match:temporary:0. Every case but the last compares that
// temporary with equal and feeds a branch. The last case runs on the final false edge with no test
// of its own, and a single case is just its statements.
class Match : public testing::TestWithParam<GraphCase> {};
// As with Loops, each case is checked through expect_graph.
TEST_P(Match, Lower) { expect_graph(GetParam()); }

// Cases that end in stop or give leave no edge to what follows. When every case ends, the next
// statement is reported UnreachableStatement and gets no node. A missing, duplicate, misspelled or
// foreign case, or a matched value that is no enum, each keeps the whole match out of the graph; a
// trailing stop then appears alone as n1. A matched expression lowered before the enum check keeps
// its record e1 with no node using it. Names bound inside a case are unresolved after the match.
INSTANTIATE_TEST_SUITE_P(
    Cases, Match,
    testing::Values(
        GraphCase{
            "ThreeCasesBecomeABindAndTwoBranches", kColor, "takes color as Color",
            "match color\n"
            "    case Color.red\n        bind a as Int = 1\n"
            "    case Color.green\n        stop\n"
            "    case Color.blue\n        bind b as Int = 2\n"
            "stop",
            "n1 bind args=[value:color] result=match:temporary:0 trace=[t3] @L9\n"
            "n2 branch cond=e2 trace=[t4] @L10\n"
            "n3 bind args=[literal:int:1] result=a trace=[t5] @L11\n"
            "n4 branch cond=e4 trace=[t6] @L12\n"
            "n5 stop trace=[t7] @L13\n"
            "n6 bind args=[literal:int:2] result=b trace=[t8] @L15\n"
            "n7 stop trace=[t9] @L16\n",
            "n2 -> n3 true @L11\nn4 -> n5 true @L13\nn4 -> n6 false @L15\nn2 -> n4 false @L12\n"
            "n1 -> n2 next @L9\nn3 -> n7 next @L16\nn6 -> n7 next @L16\n",
            "e1 enum_value text=red [] : type:m/Color\n"
            "e2 binary_op equal [value:match:temporary:0, e1] : builtin:Boolean\n"
            "e3 enum_value text=green [] : type:m/Color\n"
            "e4 binary_op equal [value:match:temporary:0, e3] : builtin:Boolean\n",
            ""},
        GraphCase{
            "TwoCasesThatBothEndTerminateTheMatch", "enum Flag\n    on\n    off\n",
            "takes flag as Flag",
            "match flag\n    case Flag.on\n        stop\n    case Flag.off\n        give\nstop",
            "n1 bind args=[value:flag] result=match:temporary:0 trace=[t3] @L8\n"
            "n2 branch cond=e2 trace=[t4] @L9\n"
            "n3 stop trace=[t5] @L10\n"
            "n4 give trace=[t6] @L12\n",
            "n2 -> n3 true @L10\nn2 -> n4 false @L12\nn1 -> n2 next @L8\n",
            "e1 enum_value text=on [] : type:m/Flag\n"
            "e2 binary_op equal [value:match:temporary:0, e1] : builtin:Boolean\n",
            "UnreachableStatement: statement is unreachable because a previous `match` terminates "
            "this execution path @ stop\n"},
        GraphCase{"OneCaseIsJustItsStatements", "enum One\n    only\n", "takes one as One",
                  "match one\n    case One.only\n        stop",
                  "n1 bind args=[value:one] result=match:temporary:0 trace=[t3] @L7\n"
                  "n2 stop trace=[t4] @L9\n",
                  "n1 -> n2 next @L7\n", "", ""},
        GraphCase{"HiddenNameCountsNodesNotNumbers", "enum One\n    only\n", "takes one as One",
                  "Missing\nmatch one\n    case One.only\n        bind a as Int = 1",
                  "n2 bind args=[value:one] result=match:temporary:0 trace=[t3] @L8\n"
                  "n3 bind args=[literal:int:1] result=a trace=[t4] @L10\n",
                  "n2 -> n3 next @L8\n", "",
                  "UnknownReference: unknown call target `Missing` @ Missing\n"},
        GraphCase{"NamesOfACaseVanishAfterTheMatch", "enum One\n    only\n", "takes one as One",
                  "match one\n    case One.only\n        bind a as Int = 1\nbind b as Int = a",
                  "n1 bind args=[value:one] result=match:temporary:0 trace=[t3] @L7\n"
                  "n2 bind args=[literal:int:1] result=a trace=[t4] @L9\n"
                  "n3 bind args=[unresolved:value:a] result=b trace=[t5] @L10\n",
                  "n1 -> n2 next @L7\nn2 -> n3 next @L10\n", "",
                  "InvalidGiveValue: bind value `a` is not available in this graph scope @ a\n"},
        GraphCase{"MissingCasesAreListedSorted", kColor, "takes color as Color",
                  "match color\n    case Color.red\n        stop", "", "", "",
                  "NonExhaustiveMatch: match is missing cases: blue, green @ match color\n"},
        GraphCase{
            "CaseOfAnotherEnum",
            std::string_view("enum Color\n    red\n    green\n    blue\n"
                             "enum Size\n    red\n"),
            "takes color as Color",
            "match color\n    case Size.red\n        stop\n    case Color.green\n        stop\n"
            "    case Color.blue\n        stop",
            "", "", "",
            "MatchCaseTypeMismatch: case Size.red does not belong to the matched enum @ case "
            "Size.red\n"
            "NonExhaustiveMatch: match is missing cases: red @ match color\n"},
        GraphCase{
            "MisspelledAndRepeatedCases", kColor, "takes color as Color",
            "match color\n    case Color.rad\n        stop\n    case Color.green\n        stop\n"
            "    case Color.green\n        stop\n    case Color.blue\n        stop",
            "", "", "",
            "UnknownEnumVariant: unknown enum member Color.rad @ case Color.rad\n"
            "DuplicateMatchCase: duplicate case Color.green @ case Color.green\n"
            "NonExhaustiveMatch: match is missing cases: red @ match color\n"},
        GraphCase{
            "InvalidCasesWithoutMissingMembers", kColor, "takes color as Color",
            "match color\n    case Color.red\n        stop\n    case Color.red\n        stop\n"
            "    case Color.green\n        stop\n    case Color.blue\n        stop\nstop",
            "n1 stop trace=[t3] @L18\n", "", "",
            "DuplicateMatchCase: duplicate case Color.red @ case Color.red\n"},
        GraphCase{"MatchOnTextNeedsAnEnum", "", "takes name as Text",
                  "match name\n    case Color.red\n        stop\nstop", "n1 stop trace=[t3] @L8\n",
                  "", "", "MatchRequiresEnum: match requires a nominal enum value @ match name\n"},
        GraphCase{"MatchedValueRecordsStayWithoutANode", "", "takes name as Text",
                  "match text(name)\n    case Color.red\n        stop\nstop",
                  "n1 stop trace=[t3] @L8\n", "",
                  "e1 text_conversion [value:name] : builtin:Text\n",
                  "MatchRequiresEnum: match requires a nominal enum value @ match text(name)\n"}),
    graph_case_name);

}  // namespace
}  // namespace jelvi

namespace jelvi {
namespace {

// Syntax trees from the parser always give a match a case; one built without any must not make
// lowering run past the end of the case list.
TEST(MatchWithoutCases, BindsTheValueAndStops) {
  // Built by hand because no parsed match lacks cases; the table holds only the enum key.
  DeclarationTable table;
  table.enum_members["type:m/E"];  // an enum without members
  // An empty block only gives the builder a body to point at.
  Block block;
  // Graph id g keeps the expected ids short, so the first node is node:g:1.
  FlowGraphBuilder builder = begin_flow_graph(
      table, FlowGraphContext{.owner_ref = "strategy:m/S", .graph_id = "g", .body = &block});
  // e is bound to the enum's type key, which is what the match looks up for its members.
  builder.scope.bind("e", std::string("type:m/E"));
  // The empty braces are the case list.
  MatchStatement match{Expression(ValueIdentifierExpression{"e"}, SourceRef{}), {}, SourceRef{}};
  // Lowering must still bind the matched value before it finds there is no case to test.
  FlowFragment fragment = lower_match_statement(builder, match);
  // The bind of the matched value is the entry, numbered 1.
  EXPECT_EQ(fragment.entry, "node:g:1");
  // With no case, nothing continues past the match.
  EXPECT_TRUE(fragment.exits.empty());
  // Only the temporary bind is made; no branch or equal test is built.
  EXPECT_EQ(builder.nodes.size(), 1u);
  // An enum without members leaves no case missing, so nothing is reported.
  EXPECT_TRUE(builder.diagnostics.empty());
}

}  // namespace
}  // namespace jelvi
