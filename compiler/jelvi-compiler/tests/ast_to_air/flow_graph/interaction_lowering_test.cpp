// Human approval and user interaction statements.

#include <gtest/gtest.h>

#include "graph_case.h"

namespace jelvi {
namespace {

using namespace flow_graph_testing;

// Rows lowering `human.approve` and `human.review` inside strategy S. Each row is checked column
// by column as nodes, edges, expression records and diagnostics.
class HumanApproval : public testing::TestWithParam<GraphCase> {};
// expect_graph lowers strategy S and compares each of the four texts exactly, so an empty column
// asserts that nothing of that kind was produced.
TEST_P(HumanApproval, Lower) { expect_graph(GetParam()); }

// approve lowers to mode `required_approval` and review to `agent_review`. role and distinct_from
// appear as policy entries, and context may be any type. A `takes` heading moves the body to line
// L5, against L4 without one. Refused arguments are reported in step order and dropped from the
// node. `into decision` clashes with an input of that name. The `on expired` and `on rejected`
// blocks must end every path with stop or give; `if ok stop` without an else does not. A binding
// made inside a branch is not visible afterwards. The decision can be copied as an Approval
// record.
INSTANTIATE_TEST_SUITE_P(
    Cases, HumanApproval,
    testing::Values(
        GraphCase{
            "ContextRoleAndDecision", "", "takes x as Text",
            "human.approve\n    with context as x\n    with role as \"finance\"\n"
            "    into decision\nbind verdict as Text = decision.decision",
            "n1 human_approval approval=approval:graph:strategy:m/S:n1 mode=required_approval "
            "policy={role=finance} context=[value:x] result=decision trace=[t3] @L5\n"
            "n2 bind args=[e1] result=verdict trace=[t4] @L9\n",
            "n1 -> n2 next @L9\n",
            "e1 field_access field=decision [value:decision] : builtin:Text\n", ""},
        GraphCase{"ReviewWithoutPolicy", "", "takes x as Text",
                  "human.review\n    with context as x\n    into decision",
                  "n1 human_approval approval=approval:graph:strategy:m/S:n1 mode=agent_review "
                  "context=[value:x] result=decision trace=[t3] @L5\n",
                  "", "", ""},
        GraphCase{
            "EveryMistakeIsReportedInStepOrder", "", "takes decision as Text",
            "human.approve\n    with reason as \"r\"\n    with timeout_ms as 0\n"
            "    with distinct_from as \"initiator\"\n    into decision",
            "n1 human_approval approval=approval:graph:strategy:m/S:n1 mode=required_approval "
            "policy={distinct_from=initiator} trace=[t3] @L5\n",
            "", "",
            "UnknownHumanApprovalArgument: human approval argument `reason` is not supported; "
            "expected context, role, timeout_ms, distinct_from or exclude_signers @ with reason "
            "as \"r\"\n"
            "MissingHumanApprovalContextArgument: human approval requires `with context as "
            "<expression>` @ human.approve\n"
            "InvalidHumanApprovalPolicy: human approval timeout_ms requires a valid static literal "
            "@ with timeout_ms as 0\n"
            "DuplicateResultBinding: result binding `decision` is already visible in this scope @ "
            "into decision\n"},
        GraphCase{
            "ContextOfAnyTypeAndNoInto", "", "takes n as Int",
            "human.approve\n    with context as n + unseen",
            "n1 human_approval approval=approval:graph:strategy:m/S:n1 mode=required_approval "
            "context=[e1] trace=[t3] @L5\n",
            "", "e1 binary_op add [value:n, unresolved:value:unseen] : -\n",
            "InvalidGiveValue: give value `unseen` is not explicit in the local graph scope @ "
            "unseen\n"
            "MissingHumanApprovalDecisionBinding: `human.approve` and `human.review` require an "
            "explicit `into` decision binding @ human.approve\n"},
        GraphCase{
            "BranchesThatEnd", "", "takes x as Text, ok as Boolean",
            "human.approve\n    with context as x\n    into decision\n    on expired\n"
            "        stop\n    on rejected\n        if ok\n            stop\n        else\n"
            "            give\nstop",
            "n1 human_approval approval=approval:graph:strategy:m/S:n1 mode=required_approval "
            "context=[value:x] result=decision trace=[t3] @L5\n"
            "n2 stop trace=[t4] @L9\n"
            "n3 branch cond=value:ok trace=[t5] @L11\n"
            "n4 stop trace=[t6] @L12\n"
            "n5 give trace=[t7] @L14\n"
            "n6 stop trace=[t8] @L15\n",
            "n1 -> n2 expired @L9\nn3 -> n4 true @L12\nn3 -> n5 false @L14\n"
            "n1 -> n3 rejected @L11\nn1 -> n6 next @L15\n",
            "", ""},
        GraphCase{
            "BranchesThatCanContinue", "", "takes x as Text, ok as Boolean",
            "human.approve\n    with context as x\n    into decision\n    on expired\n"
            "        bind later as Int = 1\n    on rejected\n        if ok\n            stop\n"
            "bind after as Int = later",
            "n1 human_approval approval=approval:graph:strategy:m/S:n1 mode=required_approval "
            "context=[value:x] result=decision trace=[t3] @L5\n"
            "n2 bind args=[literal:int:1] result=later trace=[t4] @L9\n"
            "n3 branch cond=value:ok trace=[t5] @L11\n"
            "n4 stop trace=[t6] @L12\n"
            "n5 bind args=[unresolved:value:later] result=after trace=[t7] @L13\n",
            "n1 -> n2 expired @L9\nn3 -> n4 true @L12\nn1 -> n3 rejected @L11\n"
            "n1 -> n5 next @L13\n",
            "",
            "HumanApprovalExpirationMustTerminate: on expired must terminate explicitly on every "
            "path; it cannot authorize the protected continuation @ human.approve\n"
            "HumanApprovalRejectionMustTerminate: on rejected must terminate explicitly on every "
            "path; it cannot authorize the protected continuation @ human.approve\n"
            "InvalidGiveValue: bind value `later` is not available in this graph scope @ later\n"},
        GraphCase{
            "DecisionIsACopyableRecord", "", "takes x as Text",
            "human.approve\n    with context as x\n    into decision\n"
            "bind changed as Approval = copy decision {comment as some(\"ok\")}",
            "n1 human_approval approval=approval:graph:strategy:m/S:n1 mode=required_approval "
            "context=[value:x] result=decision trace=[t3] @L5\n"
            "n2 bind args=[e2] result=changed trace=[t4] @L8\n",
            "n1 -> n2 next @L8\n",
            "e1 optional_some [literal:string:ok] : optional:builtin:Text\n"
            "e2 copy_record [value:decision] {comment=e1} : builtin:Approval\n",
            ""}),
    graph_case_name);

// Rows lowering the `show` and `ask` statements, checked by the same four-column comparison as
// HumanApproval.
class UserInteraction : public testing::TestWithParam<GraphCase> {};
// Each row is lowered in strategy S and compared through expect_graph.
TEST_P(UserInteraction, Lower) { expect_graph(GetParam()); }

// show accepts only `message`, and ask accepts only `prompt` and requires `into`. A refused or
// missing argument still leaves the node in place with empty args. A mistyped or unresolved
// message stays in args with a diagnostic. Binding a local that reuses the name of ask's answer
// adds DuplicateLocalBinding, and that bind node lists no result. Each interaction ref ends with
// its own node id, n1 or n2.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserInteraction,
    testing::Values(
        GraphCase{"ShowAMessage", "", "", "show\n    with message as \"hi\"\nstop",
                  "n1 user_interaction interaction=interaction:graph:strategy:m/S:n1 imode=show "
                  "args=[literal:string:hi] trace=[t3] @L4\n"
                  "n2 stop trace=[t4] @L6\n",
                  "n1 -> n2 next @L6\n", "", ""},
        GraphCase{
            "AskBindsATextAnswer", "", "",
            "ask\n    with prompt as \"name?\"\n    into answer\nbind answer as Text = answer",
            "n1 user_interaction interaction=interaction:graph:strategy:m/S:n1 imode=ask "
            "args=[literal:string:name?] result=answer trace=[t3] @L4\n"
            "n2 bind args=[value:answer] trace=[t4] @L7\n",
            "n1 -> n2 next @L7\n", "",
            "DuplicateLocalBinding: local binding `answer` is already visible in this scope @ bind "
            "answer as Text = answer\n"},
        GraphCase{
            "ShowWithThePromptOfAsk", "", "", "show\n    with prompt as \"x\"",
            "n1 user_interaction interaction=interaction:graph:strategy:m/S:n1 imode=show "
            "trace=[t3] @L4\n",
            "", "",
            "UnknownUserInteractionArgument: `show` argument `prompt` is not supported; V1 accepts "
            "only `message` @ with prompt as \"x\"\n"
            "MissingUserInteractionMessageArgument: `show` requires `with message as <Text "
            "expression>` @ show\n"},
        GraphCase{
            "AskWithoutPromptAndInto", "", "", "ask\n    with message as 1",
            "n1 user_interaction interaction=interaction:graph:strategy:m/S:n1 imode=ask "
            "trace=[t3] @L4\n",
            "", "",
            "UnknownUserInteractionArgument: `ask` argument `message` is not supported; V1 accepts "
            "only `prompt` @ with message as 1\n"
            "MissingUserInteractionPromptArgument: `ask` requires `with prompt as <Text "
            "expression>` @ ask\n"
            "MissingUserInteractionResultBinding: `ask` requires an explicit `into` Text binding @ "
            "ask\n"},
        GraphCase{
            "ShowWithInto", "", "", "show\n    with message as \"hi\"\n    into shown",
            "n1 user_interaction interaction=interaction:graph:strategy:m/S:n1 imode=show "
            "args=[literal:string:hi] trace=[t3] @L4\n",
            "", "",
            "UnexpectedUserInteractionResultBinding: `show` does not produce a value and must not "
            "use `into` @ into shown\n"},
        GraphCase{
            "MessageOfAnotherTypeOrUnseen", "", "",
            "show\n    with message as 1\nshow\n    with message as unseen",
            "n1 user_interaction interaction=interaction:graph:strategy:m/S:n1 imode=show "
            "args=[literal:int:1] trace=[t3] @L4\n"
            "n2 user_interaction interaction=interaction:graph:strategy:m/S:n2 imode=show "
            "args=[unresolved:value:unseen] trace=[t4] @L6\n",
            "n1 -> n2 next @L6\n", "",
            "IncompatibleExpressionType: user interaction expects `builtin:Text`, got "
            "`builtin:Int` @ 1\n"
            "UnresolvedCallArgumentValue: user interaction value `unseen` is not available in "
            "this graph scope @ unseen\n"}),
    graph_case_name);

// A function must stay pure: the statement is refused whole and its node number stays unused.
TEST(InteractionInFunctions, AreRefusedWhole) {
  // A whole module, not built with strategy_module, so that the owner is a `function`. Its
  // statements sit eight spaces deep under `do`.
  const std::string source =
      "module m\nfunction F\n    gives Text\n    do\n"
      "        human.approve\n            with reason as 1\n"
      "        show\n            with prompt as 1\n            into r\n"
      "        give \"done\"\n";
  // The owner is F, the function, rather than the strategy S used elsewhere in this file.
  LoweredBody body = lower_owner(source, "F");
  // Counting from `module m` on L1, the give is on L10. It is numbered n3 because each refused
  // statement still took a node number, n1 and n2. Its trace id is t3, so refused statements took
  // no trace ids.
  EXPECT_EQ(nodes_text(body), "n3 give args=[literal:string:done] trace=[t3] @L10\n");
  // Only the purity error is reported for each statement. Their bad arguments (`reason`, `prompt`,
  // `into r`) produce no diagnostics, because the statement is refused before they are checked.
  EXPECT_EQ(diagnostics_text(body),
            "HumanApprovalInFunction: human approval is not allowed inside `function`; functions "
            "must remain pure @ human.approve\n"
            "UserInteractionInFunction: `show` and `ask` are not allowed inside `function`; "
            "functions must remain pure @ show\n");
}

// Shows the raw approval_ref, which nodes_text prints as `approval:graph:strategy:m/S:n1`.
TEST(HumanApprovalRefs, EmbedTheGraphIdTwice) {
  // The smallest valid approval: a context and an `into`, with no policy.
  LoweredBody body = lower_owner(
      strategy_module("", "takes x as Text", "human.approve\n    with context as x\n    into d"),
      "S");
  // ASSERT stops the test before nodes[0] is read if lowering produced a different node count.
  ASSERT_EQ(body.finished.graph.nodes.size(), 1u);
  // The ref is built from the graph id followed by a node id that itself repeats the graph id,
  // with the node number 1 at its end.
  EXPECT_EQ(body.finished.graph.nodes[0].approval_ref,
            "approval:graph:strategy:m/S:node:graph:strategy:m/S:1");
}

}  // namespace
}  // namespace jelvi
