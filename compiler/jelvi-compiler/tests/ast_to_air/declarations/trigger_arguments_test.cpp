// Trigger arguments classified as payload paths, static values or rejections, and the payload
// contract.

#include "ast_to_air/declarations/trigger_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_source.h"

namespace jelvi {
namespace {

using testing_support::diagnostic_lines;
using testing_support::parse_module;

using Lines = std::vector<std::string>;

// Flattens the lowered variant into one comparable string. A payload argument becomes `payload
// <path>`, and a static one becomes `value <value_ref> <type_ref or ->`. Any other alternative
// becomes `rejected`.
std::string value_text(const TriggerArgumentValue &value) {
  if (const auto *payload = std::get_if<TriggerPayloadArgument>(&value)) {
    return "payload " + payload->path;
  }
  if (const auto *constant = std::get_if<TriggerStaticArgument>(&value)) {
    return "value " + constant->value_ref + " " + constant->type_ref.value_or("-");
  }
  return "rejected";
}

// One row of the classification table. The `on` clause and the argument text are spliced into a
// source, and `result` and `diagnostics` are the expected value_text and diagnostic lines.
struct ArgumentCase {
  std::string event;     // the `on` clause
  std::string argument;  // the `with` clause after "with a as "
  std::string result;
  Lines diagnostics;
};

// Gives the rows one name of each kind to resolve: a typed local `define`, an imported `define`, a
// `define` whose type is unknown, a type, and a tool. `Main` only gives the trigger a strategy to
// run.
constexpr std::string_view kModule = R"(module shop
import define Shared from config
define LIMIT as Int = 3
define Untyped as Missing = 1
type Order
    id is Text
tool Fetch
    gives Text
strategy Main
    do
        stop
)";

// Payload paths are accepted only on `on request` triggers and only below `payload`. Parentheses
// around the payload part are unwrapped, so `((payload.order)).id` becomes `$.order.id`, yet `(5)`
// is rejected. A number outside its domain still lowers to a value but adds a diagnostic:
// 9007199254740992 is one above the Int bound 9007199254740991 named in the message.
TEST(TriggerArguments, ClassificationTable) {
  const std::string request = "on request post \"/orders\"";
  const std::string schedule = "on schedule \"daily\"";
  const std::string literal_only =
      "accepts only a literal or module `define`; host or graph values are not allowed";
  const std::vector<ArgumentCase> cases = {
      {request, "payload.customer.email", "payload $.customer.email", {}},
      {request, "payload.id", "payload $.id", {}},
      {request, "(payload).id", "payload $.id", {}},
      {request, "((payload.order)).id", "payload $.order.id", {}},
      {schedule,
       "payload.id",
       "rejected",
       {"InvalidTriggerArgument [payload.id] trigger argument `a` can map `payload.<field>` only "
        "on `on request` triggers",
        "InvalidTriggerArgument [payload.id] trigger argument `a` " + literal_only}},
      {request,
       "payload",
       "rejected",
       {"InvalidTriggerArgument [payload] trigger argument `a` must map a JSON field as "
        "`payload.<field>`",
        "InvalidTriggerArgument [payload] trigger argument `a` " + literal_only}},
      {request,
       "request.order",
       "rejected",
       {"InvalidTriggerArgument [request.order] trigger argument `a` " + literal_only}},
      {request, "\"text\"", "value literal:string:text builtin:Text", {}},
      {schedule, "5", "value literal:int:5 builtin:Int", {}},
      {schedule, "1.25", "value literal:float:1.25 builtin:Float", {}},
      {schedule, "true", "value literal:bool:true builtin:Boolean", {}},
      {schedule,
       "9007199254740992",
       "value literal:int:9007199254740992 builtin:Int",
       {"InvalidNumericLiteral [9007199254740992] Int literal `9007199254740992` is outside the "
        "supported V1 domain [-9007199254740991, 9007199254740991]"}},
      {schedule,
       std::string(400, '9') + ".0",
       "value literal:float:" + std::string(400, '9') + ".0 builtin:Float",
       {"InvalidNumericLiteral [" + std::string(400, '9') + ".0] Float literal `" +
        std::string(400, '9') + ".0` is not finite or not representable"}},
      {schedule, "LIMIT", "value constant:shop/LIMIT builtin:Int", {}},
      {schedule, "Shared", "value constant:config/Shared -", {}},
      {schedule, "Untyped", "value constant:shop/Untyped -", {}},
      {schedule,
       "Order",
       "rejected",
       {"InvalidTriggerArgument [Order] trigger argument `a` must use a literal or module "
        "`define`, got `Order`"}},
      {schedule,
       "Fetch",
       "rejected",
       {"InvalidTriggerArgument [Fetch] trigger argument `a` must use a literal or module "
        "`define`, got `Fetch`"}},
      {schedule,
       "Nowhere",
       "rejected",
       {"InvalidTriggerArgument [Nowhere] trigger argument `a` must use a literal or module "
        "`define`, got `Nowhere`"}},
      {schedule,
       "(5)",
       "rejected",
       {"InvalidTriggerArgument [(5)] trigger argument `a` " + literal_only}},
      {schedule,
       "x",
       "rejected",
       {"InvalidTriggerArgument [x] trigger argument `a` " + literal_only}},
      {schedule,
       "[1]",
       "rejected",
       {"InvalidTriggerArgument [[1]] trigger argument `a` " + literal_only}},
      {schedule,
       "none(Int)",
       "rejected",
       {"InvalidTriggerArgument [none(Int)] trigger argument `a` " + literal_only}},
      {schedule,
       "text(1)",
       "rejected",
       {"InvalidTriggerArgument [text(1)] trigger argument `a` " + literal_only}},
      {schedule,
       "1 + 1",
       "rejected",
       {"InvalidTriggerArgument [1 + 1] trigger argument `a` " + literal_only}},
      // An interpolated text is a chain of joins whose outermost part spans the last piece.
      {schedule,
       "f\"x{y}\"",
       "rejected",
       {"InvalidTriggerArgument [{y}] trigger argument `a` " + literal_only}},
  };
  // A fresh source, table and trigger per row keeps each row's diagnostics apart.
  for (const ArgumentCase &c : cases) {
    SCOPED_TRACE(c.event + " / " + c.argument);
    // The argument is always named `a`, which is why every expected message speaks of trigger
    // argument `a`.
    const std::string source = std::string(kModule) + "trigger T\n    " + c.event +
                               "\n    runs strategy Main\n    with a as " + c.argument + "\n";
    const SourceFileAst syntax_tree = parse_module(source);
    DeclarationTable table = build_declaration_table(syntax_tree);
    // Building the table reports nothing for this module, not even `Untyped`'s unknown type. So
    // every diagnostic compared below comes from lower_trigger_argument.
    ASSERT_TRUE(table.diagnostics.empty());
    const auto &trigger =
        testing_support::declaration_named(syntax_tree, "T").as<DeclarationKind::Trigger>();
    ASSERT_EQ(trigger.arguments.size(), 1u);
    ASSERT_TRUE(trigger.on.has_value());
    // The kind comes from the parsed `on` clause. That is how the same `payload.id` is accepted
    // under `request` and rejected under `schedule`.
    EXPECT_EQ(value_text(lower_trigger_argument(table, trigger.arguments[0], trigger.on->kind)),
              c.result);
    EXPECT_EQ(diagnostic_lines(source, table.diagnostics), c.diagnostics);
  }
}

// collect_payload_path tells three results apart: a path below `payload`, an empty path for bare
// `payload`, and nullopt for anything not rooted at `payload`. This trigger has no `on` clause, so
// only the shape of each value matters here.
TEST(TriggerArguments, PayloadPaths) {
  const SourceFileAst syntax_tree = parse_module(
      "module m\ntrigger T\n    with a as payload.x.y\n    with b as payload\n"
      "    with c as (payload).x\n    with d as request.x\n    with e as 5\n");
  const auto &arguments = syntax_tree.declarations.front().as<DeclarationKind::Trigger>().arguments;
  ASSERT_EQ(arguments.size(), 5u);
  EXPECT_EQ(collect_payload_path(arguments[0].value), (Lines{"x", "y"}));
  EXPECT_EQ(collect_payload_path(arguments[1].value), Lines{});
  EXPECT_EQ(collect_payload_path(arguments[2].value), Lines{"x"});
  // A field of `request` has the same shape as a payload path but is not one.
  EXPECT_EQ(collect_payload_path(arguments[3].value), std::nullopt);
  EXPECT_EQ(collect_payload_path(arguments[4].value), std::nullopt);
}

TEST(TriggerArguments, DeepPayloadPathIsCollectedWithoutRecursion) {
  // Deeper than the parser admits: built directly.
  Expression value(ValueIdentifierExpression{"payload"}, SourceRef{});
  // Each pass wraps the previous value. The outermost field access is therefore the last segment,
  // and `payload` sits 100000 accesses down.
  for (int index = 0; index < 100000; ++index) {
    value = Expression(FieldAccessExpression{box(std::move(value)), SpannedText{"f", SourceRef{}}},
                       SourceRef{});
    // Parentheses go after accesses 0, 3, 6 … 99999, 33334 in all. The path still has exactly
    // 100000 entries, so the wrappers add no segments.
    if (index % 3 == 0) {
      value = Expression(ParenthesizedExpression{box(std::move(value))}, SourceRef{});
    }
  }
  const std::optional<std::vector<std::string>> path = collect_payload_path(value);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->size(), 100000u);
}

// An empty map with no span gives nullopt. A non-empty map is wrapped in a fixed contract: format
// json, only application/json, and at most 65536 bytes.
TEST(TriggerArguments, PayloadContract) {
  EXPECT_EQ(build_payload_contract({}, std::nullopt), std::nullopt);
  const SourceRef span = testing_support::span_on_line(2);
  const std::map<std::string, std::string> map = {{"order", "$.order"}, {"id", "$.order.id"}};
  const std::optional<AirTriggerPayloadContract> contract = build_payload_contract(map, span);
  ASSERT_TRUE(contract.has_value());
  EXPECT_EQ(*contract, (AirTriggerPayloadContract{.format = "json",
                                                  .content_types = {"application/json"},
                                                  .max_bytes = 65536,
                                                  .map = map,
                                                  .source_ref = span}));
  const std::optional<AirTriggerPayloadContract> generated =
      build_payload_contract(map, std::nullopt);
  ASSERT_TRUE(generated.has_value());
  EXPECT_EQ(generated->source_ref, (SourceSpan{.source_id = "<generated>",
                                              .start_byte = 0,
                                              .end_byte = 0,
                                              .start_line = 1,
                                              .start_column = 1,
                                              .end_line = 1,
                                              .end_column = 1}));
}

}  // namespace
}  // namespace jelvi
