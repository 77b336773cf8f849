// Triggers: events, targets, limits, arguments and payload contracts.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ast_to_air/module/lower_trigger.h"
#include "lowering_fixture.h"

namespace jelvi {
namespace {

using namespace module_testing;

// Shared module prefix for the trigger tests. It provides a define `Default` of Int and a skill
// `Helper`, so that a declared non-strategy name exists. It also provides the strategy `Main`,
// whose parameters `a` as Int and `b` as Float are what the `with` arguments must match.
const std::string kHead =
    "module shop\n"
    "define Default as Int = 5\n"
    "skill Helper\n"
    "    gives Int\n"
    "    do\n"
    "        give 1\n"
    "strategy Main\n"
    "    takes a as Int, b as Float\n"
    "    do\n"
    "        stop\n";

// A valid limits block, appended so that cases about other clauses do not also trip the limit
// checks.
constexpr std::string_view kLimits =
    "    limits\n"
    "        max_runs_per_day as 24\n"
    "        timeout_ms as 1000\n";

// `with b as 2` is a literal and stays among the arguments. `with a as payload.order.id` leaves
// the arguments and becomes the payload map entry `a` to `$.order.id`. The method `post` is
// upper-cased and joined to the path as `POST /orders`.
TEST(Triggers, RequestTriggerWithArgumentsInParameterOrderAndAPayload) {
  const std::string trigger =
      "trigger Orders\n"
      "    on request post \"/orders\"\n"
      "    runs strategy Main\n"
      "    with b as 2\n"
      "    with a as payload.order.id\n" +
      std::string(kLimits);
  const std::string source = kHead + trigger;
  const auto run = lower_source(source);
  const AirDocument &document = document_of(run);
  ASSERT_EQ(document.definitions.triggers.size(), 1u);
  const SourceRef limits_span =
      span_of(source, "limits\n        max_runs_per_day as 24\n        timeout_ms as 1000\n");
  // The payload contract carries json format, the application/json content type and max_bytes
  // 65536. Its source_ref is the span of the mapping clause itself, not the whole trigger.
  const AirTrigger expected{
      .id = "trigger:shop/Orders",
      .name = "Orders",
      .event = {"request", "POST /orders", span_of(source, "on request post \"/orders\"")},
      .target_ref = "strategy:shop/Main",
      .target_kind = "strategy",
      .arguments = {{"b", "literal:int:2", span_of(source, "with b as 2")}},
      .payload =
          AirTriggerPayloadContract{.format = "json",
                                    .content_types = {"application/json"},
                                    .max_bytes = 65536,
                                    .map = {{"a", "$.order.id"}},
                                    .source_ref = span_of(source, "with a as payload.order.id")},
      .limits = {24, 1000, limits_span},
      .source_ref = span_of(source, trigger),
  };
  EXPECT_EQ(document.definitions.triggers[0], expected);
}

// The arguments come out in the target's parameter order, `a` then `b`, though they are written
// `b` then `a`. The define becomes the reference `constant:shop/Default` rather than its value 5.
TEST(Triggers, ArgumentsFollowTheParametersAndDefinesAreValues) {
  const std::string source = kHead +
                             "trigger Nightly\n"
                             "    on schedule \"  0 2 * * *  \"\n"
                             "    runs strategy Main\n"
                             "    with b as Default\n"
                             "    with a as 3\n" +
                             std::string(kLimits);
  const auto run = lower_source(source);
  const AirTrigger &trigger = document_of(run).definitions.triggers.at(0);
  EXPECT_EQ(trigger.event.kind, "schedule");
  // Unlike a request path, the schedule text keeps its surrounding blanks.
  EXPECT_EQ(trigger.event.value, "  0 2 * * *  ");
  EXPECT_EQ(trigger.arguments,
            (std::vector<AirTriggerArgument>{
                {"a", "literal:int:3", span_of(source, "with a as 3")},
                {"b", "constant:shop/Default", span_of(source, "with b as Default")}}));
  // With no `payload.` mapping, no payload contract is produced.
  EXPECT_EQ(trigger.payload, std::nullopt);
}

// Calls lower_trigger directly on a prepared module, so that the method detail can be overwritten
// with text the parser would not produce.
TEST(Triggers, MethodIsTrimmedAndUpperCasedAndThePathTrimmed) {
  auto prepared = prepare_module(kHead +
                                 "trigger Get\n"
                                 "    on request Get \"  /x  \"\n"
                                 "    runs strategy Main\n"
                                 "    with a as 1\n"
                                 "    with b as 1.5\n" +
                                 std::string(kLimits));
  // The trigger is appended after kHead, so it is the last declaration in the tree.
  auto &declaration = prepared.syntax_tree.declarations.back().as<DeclarationKind::Trigger>();
  // The grammar gives the method as one word; blanks around it are still trimmed.
  declaration.on->detail = " \tdelete ";
  // " \tdelete " trims to `delete` and upper-cases to DELETE, and the path "  /x  " trims to `/x`,
  // giving `DELETE /x`.
  const std::optional<AirTrigger> trigger = lower_trigger(prepared.table, declaration);
  ASSERT_TRUE(trigger.has_value()) << testing::PrintToString(prepared.table.diagnostics);
  EXPECT_EQ(trigger->event.value, "DELETE /x");
  declaration.on->detail = "Get";
  // The same declaration is lowered a second time, now with the mixed-case `Get`.
  const std::optional<AirTrigger> written = lower_trigger(prepared.table, declaration);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->event.value, "GET /x");
  // Both calls share one table, so an empty list shows that neither call reported anything.
  EXPECT_TRUE(prepared.table.diagnostics.empty());
}

// The span of the whole trigger declaration, for the diagnostics reported there.
constexpr char kWhole[] = "<whole trigger>";

// A trigger declaration appended to kHead, and what lowering must report for it.
struct TriggerCase {
  std::string_view name;
  // Trigger text only; the conversion below prefixes it with kHead.
  std::string trigger;
  // A snippet equal to kWhole stands for the whole trigger text.
  std::vector<ExpectedDiagnostic> diagnostics;

  // Lets TriggerCase values go straight into testing::Values for RejectedModule. Each snippet
  // equal to kWhole is replaced by the trigger text, so the expected span covers the whole
  // declaration rather than the literal marker.
  operator RejectedCase() const {
    RejectedCase rejected{name, kHead + trigger, diagnostics};
    for (ExpectedDiagnostic &item : rejected.diagnostics) {
      if (item.snippet == kWhole) item.snippet = trigger;
    }
    return rejected;
  }
};

// Builds trigger T on `Main` with valid arguments and valid limits, so only the `on` clause varies
// between cases. `rest` lands between the arguments and the limits.
std::string trigger_with(std::string_view on, std::string_view rest = "") {
  return "trigger T\n    " + std::string(on) + "\n    runs strategy Main\n" +
         "    with a as 1\n    with b as 2\n" + std::string(rest) + std::string(kLimits);
}

// One message covers every bad path shape: no leading slash, inner blanks, or blanks only.
const std::string kPathMessage = "`on request` path must start with `/` and contain no whitespace";

// Path errors are reported on the path literal alone. Method errors are reported on the whole `on`
// clause. The IdeographicSpaceInsideThePath case shows that whitespace outside ASCII also counts.
// BlankSchedule writes its blanks as escapes and is rejected as empty, although the earlier test
// shows that a non-blank schedule keeps its padding. UnsupportedFamilyStopsEverything yields a
// single diagnostic, even though its target `agent Nobody` is invalid and its limits and arguments
// are missing. NoEvent reports on the whole declaration.
INSTANTIATE_TEST_SUITE_P(
    Events, RejectedModule,
    testing::Values(
        TriggerCase{"BlankInsideThePath",
                    trigger_with("on request PATCH \"/a b\""),
                    {{DiagnosticCode::InvalidTriggerEventValue, kPathMessage, "\"/a b\""}}},
        TriggerCase{
            "IdeographicSpaceInsideThePath",
            trigger_with("on request put \"/a\xE3\x80\x80z\""),
            {{DiagnosticCode::InvalidTriggerEventValue, kPathMessage, "\"/a\xE3\x80\x80z\""}}},
        TriggerCase{"PathWithoutSlash",
                    trigger_with("on request get \"orders\""),
                    {{DiagnosticCode::InvalidTriggerEventValue, kPathMessage, "\"orders\""}}},
        TriggerCase{"BlankPath",
                    trigger_with("on request get \"   \""),
                    {{DiagnosticCode::InvalidTriggerEventValue, kPathMessage, "\"   \""}}},
        TriggerCase{"UnknownMethod",
                    trigger_with("on request fetch \"/x\""),
                    {{DiagnosticCode::InvalidTriggerEventValue,
                      "`on request` supports GET, POST, PUT, PATCH and DELETE",
                      "on request fetch \"/x\""}}},
        TriggerCase{
            "RequestWithoutMethod",
            trigger_with("on request \"/x\""),
            {{DiagnosticCode::InvalidTriggerEventValue,
              "`on request` requires an HTTP method before the path", "on request \"/x\""}}},
        TriggerCase{"ScheduleWithAWord",
                    trigger_with("on schedule cron \"0 2 * * *\""),
                    {{DiagnosticCode::InvalidTriggerEventValue,
                      "`on schedule` accepts exactly one Text literal value",
                      "on schedule cron \"0 2 * * *\""}}},
        TriggerCase{"BlankSchedule",
                    trigger_with("on schedule \" \\t\\u00A0 \""),
                    {{DiagnosticCode::InvalidTriggerEventValue,
                      "`on schedule` requires a non-empty Text literal", "\" \\t\\u00A0 \""}}},
        TriggerCase{"UnsupportedFamilyStopsEverything",
                    "trigger T\n    on weekly \"monday\"\n    runs agent Nobody\n",
                    {{DiagnosticCode::UnsupportedTriggerEventKind,
                      "trigger event family `weekly` is outside V1; expected `schedule` or "
                      "`request`",
                      "on weekly \"monday\""}}},
        TriggerCase{"NoEvent",
                    "trigger T\n    runs strategy Main\n",
                    {{DiagnosticCode::MissingTriggerEvent,
                      "trigger `T` requires an `on schedule <Text>` or `on request <METHOD> "
                      "<Path>` clause",
                      kWhole}}}),
    rejected_case_name);

// NoTarget lacks arguments and SkillKind lacks limits, yet each reports only its target problem,
// so a target error comes before those checks. `runs strategy Helper` names a skill and is
// reported as undeclared, the same as the unknown `Gone`. In NoLimits the unknown argument `c`
// goes unreported while limits are missing.
INSTANTIATE_TEST_SUITE_P(
    Targets, RejectedModule,
    testing::Values(
        TriggerCase{"NoTarget",
                    "trigger T\n    on schedule \"x\"\n" + std::string(kLimits),
                    {{DiagnosticCode::MissingTriggerTarget,
                      "trigger `T` requires `runs strategy <Name>`", kWhole}}},
        TriggerCase{"SkillKind",
                    "trigger T\n    on schedule \"x\"\n    runs skill Helper\n",
                    {{DiagnosticCode::UnsupportedTriggerTargetKind,
                      "trigger target kind `skill` is unsupported; expected `strategy`",
                      "runs skill Helper"}}},
        TriggerCase{"SkillName",
                    "trigger T\n    on schedule \"x\"\n    runs strategy Helper\n",
                    {{DiagnosticCode::UnknownTriggerTarget,
                      "trigger target strategy `Helper` is not declared", "runs strategy Helper"}}},
        TriggerCase{"Undeclared",
                    "trigger T\n    on schedule \"x\"\n    runs strategy Gone\n",
                    {{DiagnosticCode::UnknownTriggerTarget,
                      "trigger target strategy `Gone` is not declared", "runs strategy Gone"}}},
        TriggerCase{"NoLimits",
                    "trigger T\n    on schedule \"x\"\n    runs strategy Main\n"
                    "    with c as 1\n",
                    {{DiagnosticCode::MissingTriggerLimits,
                      "trigger `T` requires a `limits` block with `max_runs_per_day` and "
                      "`timeout_ms`",
                      kWhole}}}),
    rejected_case_name);

// By default with an argument that would be rejected: limit problems keep the arguments from being
// looked at.
std::string trigger_limits(std::string_view clauses,
                           std::string_view arguments = "    with c as x\n") {
  // `clauses` is appended raw after `limits`, without kLimits, so each case supplies its own limit
  // lines.
  return "trigger T\n    on schedule \"x\"\n    runs strategy Main\n" + std::string(arguments) +
         "    limits\n" + std::string(clauses);
}

// Both parameters given as Int literals, for cases that must get past the argument checks to show
// only limit diagnostics.
constexpr std::string_view kGoodArguments = "    with a as 1\n    with b as 2\n";

// Zero is rejected as not strictly positive on the value span. 9007199254740992 is one past the
// upper bound in the message, so it fails as a numeric literal before any limit check. NotAnInt
// shows that a parenthesized Int is not an Int literal, and each bad limit is reported separately.
// Neither reports the unsupported name, then each missing limit on the whole limits block. For the
// same entry, TextValueAndUnknownName reports the type problem before the unsupported name.
// UnknownTwice reports the second `retries` as a duplicate, not as unsupported again.
INSTANTIATE_TEST_SUITE_P(
    Limits, RejectedModule,
    testing::Values(
        TriggerCase{"Zero",
                    trigger_limits("        max_runs_per_day as 0\n        timeout_ms as 5\n"),
                    {{DiagnosticCode::InvalidTriggerLimit,
                      "trigger limit `max_runs_per_day` must be strictly positive", "0"}}},
        TriggerCase{"OutsideTheIntDomain",
                    trigger_limits("        max_runs_per_day as 9007199254740992\n"
                                   "        timeout_ms as 5\n"),
                    {{DiagnosticCode::InvalidNumericLiteral,
                      "Int literal `9007199254740992` is outside the supported V1 domain "
                      "[-9007199254740991, 9007199254740991]",
                      "9007199254740992"}}},
        TriggerCase{"NotAnInt",
                    trigger_limits("        max_runs_per_day as 1.5\n        timeout_ms as (5)\n"),
                    {{DiagnosticCode::InvalidTriggerLimit,
                      "trigger limit `max_runs_per_day` requires an Int literal", "1.5"},
                     {DiagnosticCode::InvalidTriggerLimit,
                      "trigger limit `timeout_ms` requires an Int literal", "(5)"}}},
        TriggerCase{
            "Neither",
            trigger_limits("        retries as 3\n"),
            {{DiagnosticCode::InvalidTriggerLimit,
              "trigger limit `retries` is not supported; expected `max_runs_per_day` or "
              "`timeout_ms`",
              "retries as 3"},
             {DiagnosticCode::MissingTriggerLimit, "trigger limits require `max_runs_per_day`",
              "limits\n        retries as 3\n"},
             {DiagnosticCode::MissingTriggerLimit, "trigger limits require `timeout_ms`",
              "limits\n        retries as 3\n"}}},
        TriggerCase{"TextValueAndUnknownName",
                    trigger_limits("        max_runs_per_day as 1\n        timeout_ms as 1\n"
                                   "        retries as \"3\"\n",
                                   kGoodArguments),
                    {{DiagnosticCode::InvalidTriggerLimit,
                      "trigger limit `retries` requires an Int literal", "\"3\""},
                     {DiagnosticCode::InvalidTriggerLimit,
                      "trigger limit `retries` is not supported; expected `max_runs_per_day` or "
                      "`timeout_ms`",
                      "retries as \"3\""}}},
        TriggerCase{"UnknownTwice",
                    trigger_limits("        max_runs_per_day as 1\n        timeout_ms as 1\n"
                                   "        retries as 3\n        retries as 4\n",
                                   kGoodArguments),
                    {{DiagnosticCode::InvalidTriggerLimit,
                      "trigger limit `retries` is not supported; expected `max_runs_per_day` or "
                      "`timeout_ms`",
                      "retries as 3"},
                     {DiagnosticCode::DuplicateTriggerLimit,
                      "trigger limit `retries` is declared more than once", "retries as 4"}}}),
    rejected_case_name);

// Like trigger_with, but the caller supplies the whole argument block; the limits stay valid.
std::string trigger_arguments(std::string_view on, std::string_view arguments) {
  return "trigger T\n    " + std::string(on) + "\n    runs strategy Main\n" +
         std::string(arguments) + std::string(kLimits);
}

// Message tail; each use prefixes "trigger argument `" and the name, giving for example "trigger
// argument `a` accepts only ...".
const std::string kLiteralOnly =
    "` accepts only a literal or module `define`; host or graph values are not allowed";

// ExtraAndMissing reports the unknown `c` at its clause and the missing `b` on the whole trigger.
// FloatForInt reports only `a`, since `b as 2.0` fits the Float parameter. GivenTwice reports the
// duplicate and still rejects its value: `x`, 1 points at the `x` in `with a as x`, because the
// first `x` is the schedule literal. Both payload cases add the literal-only error after the
// payload one. A parenthesized literal counts as neither a literal nor a define.
// SymbolThatIsNoDefine names the declared skill; its index 1 skips the `Helper` in kHead.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RejectedModule,
    testing::Values(
        TriggerCase{"ExtraAndMissing",
                    trigger_arguments("on schedule \"x\"", "    with c as 1\n    with a as 1\n"),
                    {{DiagnosticCode::UnknownTriggerArgument,
                      "trigger argument `c` does not match target strategy `strategy:shop/Main`",
                      "with c as 1"},
                     {DiagnosticCode::MissingTriggerArgument,
                      "trigger `T` must provide strategy argument `b`", kWhole}}},
        TriggerCase{
            "TextForInt",
            trigger_arguments("on schedule \"x\"", "    with a as \"one\"\n    with b as 2\n"),
            {{DiagnosticCode::IncompatibleExpressionType,
              "trigger argument `a` expects `builtin:Int`, got `builtin:Text`",
              "with a as \"one\""}}},
        TriggerCase{
            "FloatForInt",
            trigger_arguments("on schedule \"x\"", "    with a as 1.0\n    with b as 2.0\n"),
            {{DiagnosticCode::IncompatibleExpressionType,
              "trigger argument `a` expects `builtin:Int`, got `builtin:Float`", "with a as 1.0"}}},
        TriggerCase{"GivenTwice",
                    trigger_arguments("on schedule \"x\"",
                                      "    with a as 1\n    with b as 2\n    with a as x\n"),
                    {{DiagnosticCode::DuplicateTriggerArgument,
                      "trigger argument `a` is provided more than once", "with a as x"},
                     {DiagnosticCode::InvalidTriggerArgument, "trigger argument `a" + kLiteralOnly,
                      "x", 1}}},
        TriggerCase{
            "PayloadOnSchedule",
            trigger_arguments("on schedule \"x\"", "    with a as payload.id\n    with b as 2\n"),
            {{DiagnosticCode::InvalidTriggerArgument,
              "trigger argument `a` can map `payload.<field>` only on `on request` "
              "triggers",
              "payload.id"},
             {DiagnosticCode::InvalidTriggerArgument, "trigger argument `a" + kLiteralOnly,
              "payload.id"}}},
        TriggerCase{
            "BarePayload",
            trigger_arguments("on request get \"/x\"", "    with a as payload\n    with b as 2\n"),
            {{DiagnosticCode::InvalidTriggerArgument,
              "trigger argument `a` must map a JSON field as `payload.<field>`", "payload"},
             {DiagnosticCode::InvalidTriggerArgument, "trigger argument `a" + kLiteralOnly,
              "payload"}}},
        TriggerCase{
            "NameAndParenthesizedLiteral",
            trigger_arguments("on schedule \"x\"", "    with a as count\n    with b as (2)\n"),
            {{DiagnosticCode::InvalidTriggerArgument, "trigger argument `a" + kLiteralOnly,
              "count"},
             {DiagnosticCode::InvalidTriggerArgument, "trigger argument `b" + kLiteralOnly,
              "(2)"}}},
        TriggerCase{
            "SymbolThatIsNoDefine",
            trigger_arguments("on schedule \"x\"", "    with a as Helper\n    with b as 2\n"),
            {{DiagnosticCode::InvalidTriggerArgument,
              "trigger argument `a` must use a literal or module `define`, got `Helper`", "Helper",
              1}}}),
    rejected_case_name);

// Repeats `max_runs_per_day` after both limits are set, to see which value wins.
TEST(Triggers, RepeatedLimitKeepsTheFirstValue) {
  const std::string source = kHead +
                             "trigger T\n"
                             "    on schedule \"x\"\n"
                             "    runs strategy Main\n"
                             "    with a as 1\n"
                             "    with b as 2\n"
                             "    limits\n"
                             "        max_runs_per_day as 5\n"
                             "        timeout_ms as 100\n"
                             "        max_runs_per_day as 7\n";
  auto prepared = prepare_module(source);
  const auto &declaration = prepared.syntax_tree.declarations.back().as<DeclarationKind::Trigger>();
  // Lowering still returns a trigger despite the duplicate diagnostic.
  const std::optional<AirTrigger> trigger = lower_trigger(prepared.table, declaration);
  EXPECT_EQ(prepared.table.diagnostics,
            expected_diagnostics(source, {{DiagnosticCode::DuplicateTriggerLimit,
                                           "trigger limit `max_runs_per_day` is declared more "
                                           "than once",
                                           "max_runs_per_day as 7"}}));
  ASSERT_TRUE(trigger.has_value());
  // The first value, 5, is kept and the later 7 is ignored.
  EXPECT_EQ(trigger->limits.max_runs_per_day, 5u);
  EXPECT_EQ(trigger->limits.timeout_ms, 100u);
}

// trigger_with passes `b as 2` to the Float parameter `b`. This is accepted, and the value stays
// `literal:int:2` rather than being turned into a float literal. Index 1 is `b` because the
// arguments follow the parameter order `a`, `b`.
TEST(Triggers, IntArgumentForAFloatInputIsAccepted) {
  const auto run = lower_source(kHead + trigger_with("on schedule \"x\""));
  const AirTrigger &trigger = document_of(run).definitions.triggers.at(0);
  ASSERT_EQ(trigger.arguments.size(), 2u);
  EXPECT_EQ(trigger.arguments[1].value_ref, "literal:int:2");
}

// A target whose inputs are not known here: arguments stay in source order, repeats are dropped,
// and nothing is checked against the strategy's parameters.
TEST(Triggers, ArgumentsOfATargetWithoutKnownInputs) {
  const std::string source = kHead +
                             "trigger T\n"
                             "    on request post \"/in\"\n"
                             "    runs strategy Main\n"
                             "    with z as \"text\"\n"
                             "    with a as payload.first\n"
                             "    with z as 2\n"
                             "    with y as payload.second\n" +
                             std::string(kLimits);
  auto prepared = prepare_module(source);
  // Marking Main's interface as unresolved makes lower_trigger treat the target's inputs as
  // unknown, which switches to the source-order handling this test checks.
  prepared.table.symbols.at("Main").interface_resolved = false;
  const auto &declaration = prepared.syntax_tree.declarations.back().as<DeclarationKind::Trigger>();
  const std::optional<AirTrigger> trigger = lower_trigger(prepared.table, declaration);
  EXPECT_EQ(prepared.table.diagnostics,
            expected_diagnostics(
                source, {{DiagnosticCode::DuplicateTriggerArgument,
                          "trigger argument `z` is provided more than once", "with z as 2"}}));
  ASSERT_TRUE(trigger.has_value());
  // `z` keeps its first value, and the repeated `with z as 2` is dropped. Payload mappings `a` and
  // `y` never appear among the arguments.
  EXPECT_EQ(trigger->arguments,
            (std::vector<AirTriggerArgument>{
                {"z", "literal:string:text", span_of(source, "with z as \"text\"")}}));
  ASSERT_TRUE(trigger->payload.has_value());
  // std::map orders entries by key, so the comparison does not depend on the order of the mapping
  // clauses.
  EXPECT_EQ(trigger->payload->map,
            (std::map<std::string, std::string>{{"a", "$.first"}, {"y", "$.second"}}));
  // With two mappings, the payload's source_ref is still the span of the first one, `with a as
  // payload.first`.
  EXPECT_EQ(trigger->payload->source_ref, span_of(source, "with a as payload.first"));
}

}  // namespace
}  // namespace jelvi
