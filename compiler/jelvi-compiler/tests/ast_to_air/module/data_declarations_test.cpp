// Memories, record types and enums, module constants and functions.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lowering_fixture.h"

namespace jelvi {
namespace {

using namespace module_testing;

// Lowers small Jelvi modules through the module_testing fixture and compares the resulting AIR
// definitions or diagnostics with exact expected values. The positive tests check ids built from
// the module and declaration names, field constraints, constant literals kept as written, and
// function body graphs. Each RejectedModule instantiation appends one declaration to a valid
// shared prelude (kShop or kPureModule) and lists every diagnostic it must produce, each tied to a
// piece of the source text. The last test edits a prepared syntax tree directly to reach a shape
// the grammar never produces.
TEST(DataDeclarations, MemoryTypeAndEnumRecords) {
  // Order is declared before Line, so `List of Line` is a forward reference that still resolves to
  // `list:type:shop/Line`.
  constexpr std::string_view kSource =
      "module shop\n"
      "memory Notes\n"
      "type Order\n"
      "    id is Text length 3\n"
      "    total is Float min 0 default 1.5\n"
      "    lines are List of Line\n"
      "type Line\n"
      "    sku is Text\n"
      "enum Color\n"
      "    red\n"
      "    green\n";
  const auto run = lower_source(kSource);
  const AirDefinitions &definitions = document_of(run).definitions;
  EXPECT_EQ(definitions.memories,
            (std::vector<AirMemory>{{.id = "memory:shop/Notes",
                                     .name = "Notes",
                                     .source_ref = span_of(kSource, "memory Notes")}}));
  // Order, Line and Color each become one AirType in declaration order, which puts Color at index
  // 2. Line, at index 1, is not inspected.
  ASSERT_EQ(definitions.types.size(), 3u);

  const AirType &order = definitions.types[0];
  EXPECT_EQ(order.id, "type:shop/Order");
  EXPECT_EQ(order.name, "Order");
  EXPECT_TRUE(order.variants.empty());
  // `length 3` expands into equal min_length and max_length constraints of 3. The integer bound in
  // `min 0` on a Float field is stored as 0.0. Only the field with a `default` clause gets a
  // default_value.
  const std::vector<AirTypeField> fields = {
      {.name = "id",
       .type_ref = "builtin:Text",
       .constraints = {{"max_length", 3u}, {"min_length", 3u}},
       .source_ref = span_of(kSource, "id is Text length 3")},
      {.name = "total",
       .type_ref = "builtin:Float",
       .constraints = {{"min", 0.0}},
       .default_value = JsonValue(1.5),
       .source_ref = span_of(kSource, "total is Float min 0 default 1.5")},
      {.name = "lines",
       .type_ref = "list:type:shop/Line",
       .source_ref = span_of(kSource, "lines are List of Line")},
  };
  EXPECT_EQ(order.fields, fields);

  // An enum lowers to an AirType with variants and no fields, the reverse of the record Order
  // checked above.
  const AirType &color = definitions.types[2];
  EXPECT_EQ(color.id, "type:shop/Color");
  EXPECT_TRUE(color.fields.empty());
  EXPECT_EQ(color.variants, (std::vector<AirEnumVariant>{{"red", span_of(kSource, "red")},
                                                         {"green", span_of(kSource, "green")}}));
}

// The diagnostic span covers the whole written type `Optional of User`, not only the unknown name
// `User`.
TEST(DataDeclarations, UnknownFieldTypeIsReportedAtTheTypeText) {
  constexpr std::string_view kSource =
      "module shop\n"
      "type Order\n"
      "    owner is Optional of User\n";
  const auto run = lower_source(kSource);
  EXPECT_EQ(
      run.result.diagnostics,
      expected_diagnostics(kSource, {{DiagnosticCode::UnknownTypeReference,
                                      "unknown Jelvi type reference `User`", "Optional of User"}}));
}

TEST(DataDeclarations, ConstantsKeepTheirLiteralAsWritten) {
  constexpr std::string_view kSource =
      "module shop\n"
      "enum Color\n"
      "    red\n"
      "    blue\n"
      "define Greeting as Text = \"a\\tb\"\n"
      "define Count as Int = 7\n"
      "define Ratio as Float = 12\n"
      "define Share as Float = 0.50\n"
      "define Open as Boolean = false\n"
      "define Favourite as Color = Color.blue\n"
      "define Launch as Date = date(\"2024-02-29\")\n";
  const auto run = lower_source(kSource);
  // Fills in what every expected constant shares: the id `constant:shop/` plus the name, the type
  // reference, and the span of the whole define line. The caller then sets exactly one literal
  // field.
  const auto constant = [&](std::string name, std::string type_ref, std::string_view declaration) {
    return AirConstant{.id = "constant:shop/" + name,
                       .name = name,
                       .type_ref = type_ref,
                       .source_ref = span_of(kSource, declaration)};
  };
  std::vector<AirConstant> expected;
  expected.push_back(constant("Greeting", "builtin:Text", "define Greeting as Text = \"a\\tb\""));
  // The source holds a backslash-t escape, and literal_text stores it decoded as a real tab, while
  // the span still covers the escaped text.
  expected.back().literal_text = "a\tb";
  expected.push_back(constant("Count", "builtin:Int", "define Count as Int = 7"));
  expected.back().literal_int = "7";
  expected.push_back(constant("Ratio", "builtin:Float", "define Ratio as Float = 12"));
  // An integer literal written for a Float constant stays in literal_int as "12" and is not
  // converted to a float.
  expected.back().literal_int = "12";
  expected.push_back(constant("Share", "builtin:Float", "define Share as Float = 0.50"));
  // Float text is stored verbatim, so the trailing zero of `0.50` survives.
  expected.back().literal_float = "0.50";
  expected.push_back(constant("Open", "builtin:Boolean", "define Open as Boolean = false"));
  expected.back().literal_boolean = false;
  expected.push_back(
      constant("Favourite", "type:shop/Color", "define Favourite as Color = Color.blue"));
  // An enum member is stored as its bare member name, without the `Color.` qualifier. The enum
  // appears only through type_ref.
  expected.back().literal_text = "blue";
  expected.push_back(
      constant("Launch", "builtin:Date", "define Launch as Date = date(\"2024-02-29\")"));
  // A date constant keeps only the text inside `date(...)`, with builtin:Date as its type.
  expected.back().literal_text = "2024-02-29";
  EXPECT_EQ(document_of(run).definitions.constants, expected);
}

// One message is shared by every expression form that `define` refuses, and several rejected cases
// below expect it word for word.
const std::string kUnsupported =
    "`define` accepts scalar literals, date(\"YYYY-MM-DD\") with a valid civil date, and "
    "qualified enum members";

// An integer part of four hundred nines lies far beyond the largest finite double, so the Float
// literal built from it overflows.
const std::string kFourHundredNines(400, '9');

// A valid prelude that gives each rejected case an enum Color with only `red` and a record Order
// with an Int field to refer to.
const std::string kShop =
    "module shop\n"
    "enum Color\n"
    "    red\n"
    "type Order\n"
    "    total is Int\n";

// Parentheses, arithmetic, names, lists, some(...) and record field access are all refused with
// kUnsupported, and so is the impossible date February 30. An undeclared type still goes on to a
// type check against `unresolved:type:Money`, so it yields two diagnostics. The mismatch of a Text
// constant is reported before its out-of-range Int. The domain limit 9007199254740991 is 2^53 − 1,
// which is why 9007199254740992 is rejected.
INSTANTIATE_TEST_SUITE_P(
    Constants, RejectedModule,
    testing::Values(
        RejectedCase{"FloatForInt",
                     kShop + "define A as Int = 1.5\n",
                     {{DiagnosticCode::IncompatibleExpressionType,
                       "define expects `builtin:Int`, got `builtin:Float`", "1.5"}}},
        RejectedCase{"TextForBoolean",
                     kShop + "define A as Boolean = \"yes\"\n",
                     {{DiagnosticCode::IncompatibleExpressionType,
                       "define expects `builtin:Boolean`, got `builtin:Text`", "\"yes\""}}},
        RejectedCase{"EnumMemberForText",
                     kShop + "define A as Text = Color.red\n",
                     {{DiagnosticCode::IncompatibleExpressionType,
                       "define expects `builtin:Text`, got `type:shop/Color`", "Color.red"}}},
        RejectedCase{"UnknownEnumMember",
                     kShop + "define A as Color = Color.blue\n",
                     {{DiagnosticCode::UnknownEnumVariant, "unknown member `blue` on enum `Color`",
                       "blue"}}},
        RejectedCase{
            "RecordFieldAccess",
            kShop + "define A as Int = Order.total\n",
            {{DiagnosticCode::UnsupportedModuleConstantExpression, kUnsupported, "Order.total"}}},
        RejectedCase{
            "Arithmetic",
            kShop + "define A as Int = 1 + 2\n",
            {{DiagnosticCode::UnsupportedModuleConstantExpression, kUnsupported, "1 + 2"}}},
        RejectedCase{"Name",
                     kShop + "define A as Int = 1\ndefine B as Int = A\n",
                     {{DiagnosticCode::UnsupportedModuleConstantExpression, kUnsupported, "A", 1}}},
        RejectedCase{"List",
                     kShop + "define A as List of Int = [1]\n",
                     {{DiagnosticCode::UnsupportedModuleConstantExpression, kUnsupported, "[1]"}}},
        RejectedCase{
            "Optional",
            kShop + "define A as Optional of Int = some(1)\n",
            {{DiagnosticCode::UnsupportedModuleConstantExpression, kUnsupported, "some(1)"}}},
        RejectedCase{"ParenthesizedLiteral",
                     kShop + "define A as Int = (1)\n",
                     {{DiagnosticCode::UnsupportedModuleConstantExpression, kUnsupported, "(1)"}}},
        RejectedCase{"ImpossibleDate",
                     kShop + "define A as Date = date(\"2023-02-30\")\n",
                     {{DiagnosticCode::UnsupportedModuleConstantExpression, kUnsupported,
                       "date(\"2023-02-30\")"}}},
        RejectedCase{"UndeclaredType",
                     kShop + "define A as Money = 5\n",
                     {{DiagnosticCode::UnknownTypeReference, "unknown Jelvi type reference `Money`",
                       "Money"},
                      {DiagnosticCode::IncompatibleExpressionType,
                       "define expects `unresolved:type:Money`, got `builtin:Int`", "5"}}},
        RejectedCase{"IntOutsideTheDomain",
                     kShop + "define A as Int = 9007199254740992\n",
                     {{DiagnosticCode::InvalidNumericLiteral,
                       "Int literal `9007199254740992` is outside the supported V1 domain "
                       "[-9007199254740991, 9007199254740991]",
                       "9007199254740992"}}},
        RejectedCase{"InfiniteFloat",
                     kShop + "define A as Float = " + kFourHundredNines + ".5\n",
                     {{DiagnosticCode::InvalidNumericLiteral,
                       "Float literal `" + kFourHundredNines +
                           ".5` is not finite or not representable",
                       kFourHundredNines + ".5"}}},
        RejectedCase{"TypeCheckBeforeTheDomain",
                     kShop + "define A as Text = 99999999999999999999\n",
                     {{DiagnosticCode::IncompatibleExpressionType,
                       "define expects `builtin:Text`, got `builtin:Int`", "99999999999999999999"},
                      {DiagnosticCode::InvalidNumericLiteral,
                       "Int literal `99999999999999999999` is outside the supported V1 domain "
                       "[-9007199254740991, 9007199254740991]",
                       "99999999999999999999"}}}),
    rejected_case_name);

// Prelude with a tool Charge and a pure function Half. Each function case below appends a Total,
// so Total is always the second function.
const std::string kPureModule =
    "module billing\n"
    "tool Charge\n"
    "    gives Int\n"
    "function Half\n"
    "    takes n as Int\n"
    "    gives Int\n"
    "    do\n"
    "        give n // 2\n";

// Each tool call inside a function yields its own FunctionNotPure, whose span runs from the call
// through its `into` line. A function without `gives` gets a single MissingSignatureOutput
// covering its whole declaration; neither the unknown type Money nor its tool call adds another
// diagnostic.
INSTANTIATE_TEST_SUITE_P(
    Functions, RejectedModule,
    testing::Values(
        RejectedCase{"CallsAToolTwice",
                     kPureModule + "function Total\n"
                                   "    gives Int\n"
                                   "    do\n"
                                   "        Charge\n"
                                   "            into a\n"
                                   "        Charge\n"
                                   "            into b\n"
                                   "        give a + b\n",
                     {{DiagnosticCode::FunctionNotPure,
                       "function `function:billing/Total` must be pure; CallTool is not permitted",
                       "Charge\n            into a\n        "},
                      {DiagnosticCode::FunctionNotPure,
                       "function `function:billing/Total` must be pure; CallTool is not permitted",
                       "Charge\n            into b\n        "}}},
        RejectedCase{"WithoutGives",
                     kPureModule + "function Total\n"
                                   "    takes n as Money\n"
                                   "    do\n"
                                   "        Charge\n"
                                   "            into a\n"
                                   "        give a\n",
                     {{DiagnosticCode::MissingSignatureOutput,
                       "function `Total` requires an explicit `gives` type for AIR",
                       "function Total\n    takes n as Money\n    do\n        Charge\n"
                       "            into a\n        give a\n"}}}),
    rejected_case_name);

TEST(DataDeclarations, PureFunctionGetsItsGraph) {
  // The body combines a bind, a loop that calls Half and binds inside it, a conditional stop and a
  // give, so lowering has to succeed across all of these.
  const std::string source = kPureModule +
                             "function Total\n"
                             "    takes items as List of Int\n"
                             "    gives Int\n"
                             "    description \"sums half of each\"\n"
                             "    do\n"
                             "        bind limit as Int = 100\n"
                             "        for item in items\n"
                             "            Half\n"
                             "                with n as item\n"
                             "                into half\n"
                             "            bind doubled as Int = half + half\n"
                             "        if limit > 100\n"
                             "            stop\n"
                             "        give limit\n";
  const auto run = lower_source(source);
  const AirDocument &document = document_of(run);
  // Half and Total both lower, in source order, so Total is at index 1. The tool Charge is not
  // counted among the functions.
  ASSERT_EQ(document.definitions.functions.size(), 2u);
  const AirFunction &total = document.definitions.functions[1];
  EXPECT_EQ(total.id, "function:billing/Total");
  EXPECT_EQ(total.description, "sums half of each");
  // The body graph id is `graph:` followed by the function id, and the matching execution graph,
  // also at index 1, names the function as its owner.
  EXPECT_EQ(total.body_graph_ref, "graph:function:billing/Total");
  EXPECT_EQ(total.signature.output_type, "builtin:Int");
  ASSERT_EQ(total.signature.inputs.size(), 1u);
  EXPECT_EQ(total.signature.inputs[0].type_ref, "list:builtin:Int");
  ASSERT_EQ(document.execution_graphs.size(), 2u);
  EXPECT_EQ(document.execution_graphs[1].id, total.body_graph_ref);
  EXPECT_EQ(document.execution_graphs[1].owner_ref, total.id);
  // Half has no description clause, so its description is absent rather than an empty string.
  EXPECT_EQ(document.definitions.functions[0].description, std::nullopt);
}

TEST(DataDeclarations, FunctionWithoutBodyIsReportedWithoutSpan) {
  auto prepared = module_testing::prepare_module(
      "module billing\nfunction Total\n    gives Int\n    do\n        give 1\n");
  // The grammar requires the `do` block of a function; a tree built otherwise has none.
  prepared.syntax_tree.declarations[0].as<DeclarationKind::Function>().body.reset();
  // lower_module is called directly on the edited tree together with the table prepared from the
  // unedited source.
  const LoweredModule result = lower_module(prepared.syntax_tree, prepared.table);
  // The missing body yields exactly one diagnostic, and it has no source span.
  EXPECT_EQ(result.diagnostics,
            (std::vector<Diagnostic>{{"function `Total` requires an explicit `do` block for AIR",
                                      std::nullopt, DiagnosticCode::MissingExecutableBody}}));
}

}  // namespace
}  // namespace jelvi
