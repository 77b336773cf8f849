// Call statements, their arguments and result bindings, and parallel calls.

#include <gtest/gtest.h>

#include "ast_to_air/flow_graph/block_lowering.h"
#include "ast_to_air/flow_graph/statement_lowering.h"
#include "graph_case.h"

namespace jelvi {
namespace {

using namespace flow_graph_testing;

// Lowers call and parallel statements in a strategy S body and compares the nodes, edges and
// diagnostics that result. The parameterised suites hand each GraphCase, with its declarations,
// heading and body, to expect_graph. Other tests call lower_call or lower_call_statement directly,
// using a hand-filled DeclarationTable and a builder from begin_flow_graph. kTargets holds one
// target per rule: the constant LIMIT, function F with two typed parameters, memory tool T, tool
// Quiet without gives, skill K, agents Helper, Mute and Closed with differing interfaces and
// callable_by rules, and strategies Planned, with gives, and Loose, without.
constexpr std::string_view kTargets =
    "define LIMIT as Int = 3\n"
    "memory Notes\n"
    "function F\n    takes a as Int, b as Text\n    gives Text\n    do\n        give b\n"
    "tool T\n    takes url as Text\n    gives Text\n    requires memory_read, memory_write\n"
    "    uses memory Notes read\n    uses memory Notes write\n"
    "tool Quiet\n    takes url as Text\n"
    "skill K\n    takes t as Text\n    gives Text\n    do\n        give t\n"
    "agent Helper\n    takes q as Text\n    gives Text\n    responsibility \"helps\"\n"
    "    callable_by strategy S\n"
    "agent Mute\n    responsibility \"nothing\"\n    callable_by strategy S\n"
    "agent Closed\n    responsibility \"nobody\"\n"
    "strategy Planned\n    takes n as Int\n    gives Int\n    do\n        give n\n"
    "strategy Loose\n    do\n        stop\n";

// kTargets takes 38 lines after `module m`: strategy S starts on line 40.

class Calls : public testing::TestWithParam<GraphCase> {};
// Each case is checked by expect_graph alone, so a new case needs only another GraphCase entry
// below.
TEST_P(Calls, Lower) { expect_graph(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Calls,
    testing::Values(
        GraphCase{"UnknownAndNotCallableTargetsSpendTheirNumbers", kTargets, "",
                  "Missing\nLIMIT\nstop", "n3 stop trace=[t3] @L44\n", "", "",
                  "UnknownReference: unknown call target `Missing` @ Missing\n"
                  "UnknownReference: `LIMIT` is not callable in Jelvi V1 @ LIMIT\n"},
        GraphCase{"PlainCallMatchesNoArguments", kTargets, "", "F\nstop",
                  "n1 call_function target=function:m/F trace=[t3] @L42\n"
                  "n2 stop trace=[t4] @L43\n",
                  "n1 -> n2 next @L43\n", "", ""},
        GraphCase{"IntoAloneAsksForEveryParameter", kTargets, "", "F\n    into r",
                  "n1 call_function target=function:m/F result=r trace=[t3] @L42\n", "", "",
                  "MissingExplicitCallArgument: call to `F` requires explicit argument `a` @ F\n"
                  "MissingExplicitCallArgument: call to `F` requires explicit argument `b` @ F\n"},
        GraphCase{"ArgumentsFollowTheParameterOrder", kTargets, "",
                  "F\n    with b as \"x\"\n    with a as 1\n    into r\nbind s as Text = r",
                  "n1 call_function target=function:m/F args=[literal:int:1, literal:string:x] "
                  "result=r trace=[t3] @L42\n"
                  "n2 bind args=[value:r] result=s trace=[t4] @L46\n",
                  "n1 -> n2 next @L46\n", "", ""},
        GraphCase{
            "ArgumentValuesAreTypedAgainstTheirParameters", kTargets, "",
            "F\n    with a as 1.5\n    with b as unseen",
            "n1 call_function target=function:m/F args=[literal:float:1.5, "
            "unresolved:value:unseen] "
            "trace=[t3] @L42\n",
            "", "",
            "IncompatibleExpressionType: call argument expects `builtin:Int`, got `builtin:Float` "
            "@ 1.5\n"
            "UnresolvedCallArgumentValue: call argument value `unseen` is not available in this "
            "graph scope @ unseen\n"},
        GraphCase{
            "IntoOfATargetWithoutOutputHasNoType", kTargets, "",
            "Quiet\n    with url as \"u\"\n    into r\nbind n as Int = r",
            "n1 call_tool target=tool:m/Quiet args=[literal:string:u] result=r trace=[t3] @L42\n"
            "n2 bind args=[value:r] result=n trace=[t4] @L45\n",
            "n1 -> n2 next @L45\n", "", ""},
        GraphCase{"IntoNameAlreadyVisible", kTargets, "takes r as Text",
                  "K\n    with t as r\n    into r",
                  "n1 call_skill target=skill:m/K args=[value:r] trace=[t3] @L43\n", "", "",
                  "DuplicateResultBinding: result binding `r` is already visible in this scope @ "
                  "into r\n"},
        GraphCase{
            "ToolAccessOutsideTheOwnerScopes", kTargets, "memory Notes write",
            "T\n    with url as \"u\"",
            "n1 call_tool target=tool:m/T args=[literal:string:u] trace=[t3] @L43\n", "", "",
            "OwnerMemoryScopeMissing: `strategy:m/S` cannot access `memory:m/Notes` with `read` "
            "without an explicit memory scope @ T\n"},
        GraphCase{"ToolAccessesInsideTheOwnerScopes", kTargets,
                  "memory Notes read\nmemory Notes write", "T\n    with url as \"u\"",
                  "n1 call_tool target=tool:m/T args=[literal:string:u] trace=[t3] @L44\n", "", "",
                  ""},
        GraphCase{"StrategyWithGivesAsksForItsParametersEvenPlain", kTargets, "", "Planned",
                  "n1 call_strategy target=strategy:m/Planned trace=[t3] @L42\n", "", "",
                  "MissingExplicitCallArgument: call to `Planned` requires explicit argument `n` @ "
                  "Planned\n"},
        GraphCase{
            "StrategyWithoutGivesIsRefused", kTargets, "", "Loose\nstop",
            "n2 stop trace=[t3] @L43\n", "", "",
            "StrategyInterfaceRequired: a called strategy must declare an explicit takes/gives "
            "interface with gives @ Loose\n"},
        GraphCase{"AgentWithoutInterfaceCanBeCalledPlainly", kTargets, "", "Mute",
                  "n1 call_agent target=agent:m/Mute trace=[t3] @L42\n", "", "", ""},
        GraphCase{"AgentWithoutInterfaceRefusesInto", kTargets, "", "Mute\n    into r\nstop",
                  "n2 stop trace=[t3] @L44\n", "", "",
                  "EnrichedAgentCallBlocked: calls to an `agent` with `with` or `into` require an "
                  "explicit, resolved `takes` / `gives` interface @ Mute\n"},
        GraphCase{"AgentEnrichedCheckComesBeforeItsRules", kTargets, "", "Closed\n    into r", "",
                  "", "",
                  "EnrichedAgentCallBlocked: calls to an `agent` with `with` or `into` require an "
                  "explicit, resolved `takes` / `gives` interface @ Closed\n"},
        GraphCase{
            "AgentWhoseRulesDoNotNameTheOwner", kTargets, "", "Closed\nstop",
            "n2 stop trace=[t3] @L43\n", "", "",
            "AgentCallerNotAllowed: `strategy:m/S` cannot call agent `agent:m/Closed` without a "
            "matching `callable_by` rule @ Closed\n"},
        GraphCase{"AgentWithInterfaceAsksForItsParameters", kTargets, "", "Helper\n    into answer",
                  "n1 call_agent target=agent:m/Helper result=answer trace=[t3] @L42\n", "", "",
                  "MissingExplicitCallArgument: call to `Helper` requires explicit argument `q` @ "
                  "Helper\n"}),
    graph_case_name);

TEST(Calls, FirstCallNodeIdIsSetOnceOnTheBuilder) {
  DeclarationTable table;
  // Run takes no parameters and gives builtin:Int, so a plain call to it needs no arguments.
  table.symbols["Run"] = DeclarationEntry{
      "function:m/Run", {}, std::string("builtin:Int"), false, true, DeclarationKind::Function};
  Block block;
  FlowGraphBuilder builder = begin_flow_graph(
      table,
      FlowGraphContext{.owner_ref = "skill:m/K", .graph_id = "graph:skill:m/K", .body = &block});
  const std::optional<SpannedText> no_into;
  std::vector<CallArgument> no_arguments;
  const std::string missing = "Missing";
  const std::string run = "Run";
  SourceRef span;
  // `Missing` is not in the table, so no node is made, but node number 1 is spent and
  // first_call_node_id stays empty.
  lower_call(builder, CallView{missing, no_arguments, no_into, span});
  EXPECT_FALSE(builder.first_call_node_id);
  lower_call(builder, CallView{run, no_arguments, no_into, span});
  // A second resolved call must not move first_call_node_id off the first call's node.
  lower_call(builder, CallView{run, no_arguments, no_into, span});
  // Node 2, not 1, because the failed call above already used number 1.
  EXPECT_EQ(builder.first_call_node_id, "node:graph:skill:m/K:2");
}

// Repeated argument names never come from the parser, which refuses them; call lowering still
// judges them, on syntax trees built here.
class HandBuiltCall {
 protected:
  // F takes a as Int and b as Text and gives Text; Remote is `function:lib/Remote`, with no
  // parameters and no output type, and serves below as a target without a resolved interface.
  HandBuiltCall() {
    table.symbols["F"] =
        DeclarationEntry{"function:m/F",
                         {{"a", std::string("builtin:Int")}, {"b", std::string("builtin:Text")}},
                         std::string("builtin:Text"),
                         false,
                         true,
                         DeclarationKind::Function};
    table.symbols["Remote"] = DeclarationEntry{
        "function:lib/Remote", {}, std::nullopt, true, false, DeclarationKind::Function};
  }

  // A one-byte span at the given offset: argument k, counting from 1, gets byte k, so a
  // diagnostic's span names the argument that caused it.
  static SourceRef span_at(std::size_t byte) {
    return SourceSpan{.source_id = "m.jv", .start_byte = byte, .end_byte = byte + 1};
  }
  // `with <name> as <value>`, where the value is an Int literal or, for a non-digit text, a name.
  void add(const std::string& name, const std::string& value) {
    // The 1-based position of the argument being added, which is also its span byte.
    std::size_t at = call.arguments.size() + 1;
    // Text made only of digits becomes an Int literal; any other text is read as a value name.
    Expression expression = value.find_first_not_of("0123456789") == std::string::npos
                                ? Expression(IntegerExpression{value}, span_at(at))
                                : Expression(ValueIdentifierExpression{value}, span_at(at));
    call.arguments.push_back(CallArgument{name, std::move(expression), span_at(at)});
  }
  // Each lowering starts a fresh builder on the same table, so builder.nodes and
  // builder.diagnostics afterwards hold only this call's output.
  FlowFragment lower(const std::string& target) {
    call.target = target;
    builder = begin_flow_graph(
        table,
        FlowGraphContext{.owner_ref = "skill:m/K", .graph_id = "graph:skill:m/K", .body = &block});
    return lower_call_statement(builder, call);
  }

  DeclarationTable table;
  Block block;
  CallStatement call;
  FlowGraphBuilder builder;
};

class RepeatedArguments : public HandBuiltCall, public testing::Test {};

TEST_F(RepeatedArguments, LastValueOfAParameterWins) {
  // Arguments a=1, b=2 and a=3 sit at bytes 1, 2 and 3.
  add("a", "1");
  add("b", "2");
  add("a", "3");
  ASSERT_TRUE(lower("F").entry);
  // In parameter order a, b: a takes its last value, 3, and b keeps 2.
  EXPECT_EQ(builder.nodes.at(0).arguments,
            (std::vector<std::string>{"literal:int:3", "literal:int:2"}));
  // The repeat is reported at its own span, byte 3, before the type check, which flags b's Int
  // literal at byte 2 against Text.
  EXPECT_EQ(builder.diagnostics,
            (std::vector<Diagnostic>{{"call argument `a` is provided more than once", span_at(3),
                                      DiagnosticCode::DuplicateCallArgument},
                                     {"call argument expects `builtin:Text`, got `builtin:Int`",
                                      span_at(2), DiagnosticCode::IncompatibleExpressionType}}));
}

TEST_F(RepeatedArguments, UnknownNamesAreNeverDuplicatesAndNeverLowered) {
  // zz matches no parameter of F, so neither use is lowered into the node.
  add("zz", "unseen");
  add("zz", "unseen");
  ASSERT_TRUE(lower("F").entry);
  EXPECT_TRUE(builder.nodes.at(0).arguments.empty());
  std::vector<DiagnosticCode> codes;
  for (const Diagnostic& diagnostic : builder.diagnostics) codes.push_back(diagnostic.code);
  // Each unknown use is reported on its own rather than as a duplicate, and a and b are still
  // reported as missing.
  EXPECT_EQ(codes, (std::vector<DiagnosticCode>{DiagnosticCode::UnknownCallArgument,
                                                DiagnosticCode::UnknownCallArgument,
                                                DiagnosticCode::MissingExplicitCallArgument,
                                                DiagnosticCode::MissingExplicitCallArgument}));
  // The second report carries the same message as the first, so repeats of an unknown name are not
  // merged.
  EXPECT_EQ(builder.diagnostics[1].message,
            "call argument `zz` does not match the signature of `F`");
}

// An import whose signature was not copied keeps the arguments in source order, unmatched, and
// the first of a repeated name.
TEST_F(RepeatedArguments, TargetWithoutResolvedInterfaceKeepsTheFirstInSourceOrder) {
  // b=2, a=1 and b=3 go to Remote, which has no parameters to match them against.
  add("b", "2");
  add("a", "1");
  add("b", "3");
  ASSERT_TRUE(lower("Remote").entry);
  // Source order, b then a, with the first b's value 2; the later 3 is dropped.
  EXPECT_EQ(builder.nodes.at(0).arguments,
            (std::vector<std::string>{"literal:int:2", "literal:int:1"}));
  // Only the repeat is reported: no type or missing-argument diagnostic comes out for this target.
  EXPECT_EQ(builder.diagnostics,
            (std::vector<Diagnostic>{{"call argument `b` is provided more than once", span_at(3),
                                      DiagnosticCode::DuplicateCallArgument}}));
}

// Desk lives in module lib, whose callable_by rule names `m.S`, and that rule admits strategy S of
// module m.
TEST(Calls, ImportedAgentIsAdmittedByItsOwnModulesRules) {
  const std::string library =
      "module lib\nagent Desk\n    takes q as Text\n    gives Text\n    responsibility \"desk\"\n"
      "    callable_by strategy m.S\n";
  const std::string source =
      "module m\nimport agent Desk from lib\nstrategy S\n    do\n        Desk\n"
      "            with q as \"hi\"\n            into answer\n        give answer\n";
  // The library source is passed as an extra module so that the import of Desk resolves.
  LoweredBody body = lower_owner(source, "S", {library});
  EXPECT_EQ(nodes_text(body),
            "n1 call_agent target=agent:lib/Desk args=[literal:string:hi] result=answer "
            "trace=[t3] @L5\n"
            "n2 give args=[value:answer] trace=[t4] @L8\n");
  EXPECT_EQ(diagnostics_text(body), "");
}

class Parallel : public testing::TestWithParam<GraphCase> {};
TEST_P(Parallel, Lower) { expect_graph(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Parallel,
    testing::Values(
        GraphCase{"UndeclaredTargetNeedsAnInterface", kTargets, "takes items as List of Text",
                  "parallel Missing\n    each x in items\n    max_concurrency 1\n    max_items 1\n"
                  "    into rs\nstop",
                  "n1 stop trace=[t3] @L48\n", "", "",
                  "StrategyInterfaceRequired: parallel requires a callable with an explicit gives "
                  "interface @ parallel Missing\n"},
        GraphCase{
            "SkillOverTexts", kTargets, "takes items as List of Text",
            "parallel K\n    each x in items\n    max_concurrency 2\n    max_items 10\n"
            "    with t as x\n    into rs\nbind all as List of Text = rs\nbind one as Text = x",
            "n1 parallel_call target=skill:m/K args=[value:x] result=rs collection=value:items "
            "item=value:x max_concurrency=2 max_items=10 trace=[t3] @L43\n"
            "n2 bind args=[value:rs] result=all trace=[t4] @L49\n"
            "n3 bind args=[unresolved:value:x] result=one trace=[t5] @L50\n",
            "n1 -> n2 next @L49\nn2 -> n3 next @L50\n", "",
            "InvalidGiveValue: bind value `x` is not available in this graph scope @ x\n"},
        GraphCase{
            "FunctionWithoutArgumentsIsAskedOnce", kTargets, "takes items as List of Text",
            "parallel F\n    each x in items\n    max_concurrency 2\n    max_items 10\n    into rs",
            "n1 parallel_call target=function:m/F result=rs collection=value:items item=value:x "
            "max_concurrency=2 max_items=10 trace=[t3] @L43\n",
            "", "",
            "MissingExplicitCallArgument: call to `F` requires explicit argument `a` @ parallel F\n"
            "MissingExplicitCallArgument: call to `F` requires explicit argument `b` @ parallel "
            "F\n"},
        GraphCase{
            "AgentWithoutArgumentsIsAskedTwice", kTargets, "takes items as List of Text",
            "parallel Helper\n    each x in items\n    max_concurrency 2\n    max_items 10\n"
            "    into rs",
            "n1 parallel_call target=agent:m/Helper result=rs collection=value:items item=value:x "
            "max_concurrency=2 max_items=10 trace=[t3] @L43\n",
            "", "",
            "MissingExplicitCallArgument: call to `Helper` requires explicit argument `q` @ "
            "parallel Helper\n"
            "MissingExplicitCallArgument: call to `Helper` requires explicit argument `q` @ "
            "parallel Helper\n"},
        GraphCase{"ConstantTargetIsRefusedByTheCall", kTargets, "takes items as List of Text",
                  "parallel LIMIT\n    each x in items\n    max_concurrency 2\n    max_items 10\n"
                  "    into rs\nbind all as List of Int = rs",
                  "n2 bind args=[value:rs] result=all trace=[t3] @L48\n", "", "",
                  "UnknownReference: `LIMIT` is not callable in Jelvi V1 @ parallel LIMIT\n"},
        GraphCase{
            "ItemAlreadyVisible", kTargets, "takes items as List of Text, x as Text",
            "parallel K\n    each x in items\n    max_concurrency 2\n    max_items 10\n"
            "    with t as x\n    into rs",
            "n1 parallel_call target=skill:m/K args=[value:x] result=rs collection=value:items "
            "max_concurrency=2 max_items=10 trace=[t3] @L43\n",
            "", "",
            "DuplicateResultBinding: parallel item `x` is already visible in this scope @ parallel "
            "K\n"},
        GraphCase{
            "CollectionThatIsNoList", kTargets, "takes items as Text",
            "parallel K\n    each x in items\n    max_concurrency 2\n    max_items 10\n"
            "    with t as x\n    into rs\nbind again as Int = rs",
            "n1 bind args=[unresolved:value:rs] result=again trace=[t3] @L49\n", "", "",
            "InvalidLoopCollection: for loop collection must be a List value in `EXPR-1` @ items\n"
            "InvalidGiveValue: bind value `rs` is not available in this graph scope @ rs\n"}),
    graph_case_name);

// Guarded's callable_by rule names Planned, not S, so the parallel is refused, yet its result rs
// is still declared and the List of Text bind accepts it without further reports.
TEST(Parallel, RefusedCallStillDeclaresItsResults) {
  const std::string declarations = std::string(kTargets) +
                                   "agent Guarded\n    gives Text\n    responsibility \"guards\"\n"
                                   "    callable_by strategy Planned\n";
  LoweredBody body =
      lower_owner(strategy_module(declarations, "takes items as List of Text",
                                  "parallel Guarded\n    each x in items\n    max_concurrency 2\n"
                                  "    max_items 10\n    into rs\nbind again as List of Text = rs"),
                  "S");
  // The refused parallel spends node number 1, which leaves the bind as n2.
  EXPECT_EQ(nodes_text(body), "n2 bind args=[value:rs] result=again trace=[t3] @L52\n");
  EXPECT_EQ(diagnostics_text(body),
            "AgentCallerNotAllowed: `strategy:m/S` cannot call agent `agent:m/Guarded` without a "
            "matching `callable_by` rule @ parallel Guarded\n");
}

}  // namespace
}  // namespace jelvi
