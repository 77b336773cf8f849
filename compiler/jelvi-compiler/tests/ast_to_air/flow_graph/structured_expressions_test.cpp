// Field access, text conversion, record construction and copy, and list expressions.

#include <gtest/gtest.h>

#include "ast_to_air/flow_graph/expression_typing.h"
#include "graph_case.h"

namespace jelvi {
namespace {

using namespace flow_graph_testing;

// Declarations shared by the cases below. They include an enum, two nested record types, and Box
// with a required field c, a constrained field a and a defaulted field b. There is also a record
// using every kind of default, one with numeric and length limits, one whose field type does not
// resolve, and a tool taking a List of Text.
constexpr std::string_view kTypes =
    "enum Status\n    open\n    closed\n"
    "type User\n    name is Text\n"
    "type Ticket\n    title is Text\n    owner is User\n"
    "type Box\n    c is Int\n    a is Int min 1\n    b is Int default 3\n"
    "type Defaults\n    o is Optional of Text default none(Text)\n    l is List of Int default []\n"
    "    d is Date default date(\"2024-02-29\")\n    i is Int default 3\n"
    "    f1 is Float default 2.50\n    f2 is Float default 3\n    f3 is Float default 3.0\n"
    "    s is Text default \"x\"\n    k is Boolean default true\n"
    "type Limits\n    n is Int min 1 max 100\n    code is Text length 2..3\n    r is Float\n"
    "type Loose\n    m is Missing\n"
    "tool Send\n    takes urls as List of Text\n";

// The heading gives S one parameter of each kind used below. text_value is a Text, so no record,
// and x is an Int that a comprehension shadows.
constexpr std::string_view kValues =
    "takes t as Ticket, s as Status, d as Date, x as Int, text_value as Text, "
    "numbers as List of Int, items as List of Text";

// Each ExpressionCase lowers one small body and is checked by expect_expression.
class Structured : public testing::TestWithParam<ExpressionCase> {};
// The three suites below share this fixture and differ only in their case lists.
TEST_P(Structured, Lower) { expect_expression(GetParam()); }

// A misspelled enum member still becomes an enum_value typed by the enum, next to
// UnknownEnumVariant. Field access takes the field's declared type, but reads - for a type name,
// an enum value, an unknown field or an unseen name as base. Nested access numbers the inner
// access first. Operands of ++ are lowered before it and group from the left: e1 and e2 feed e3,
// then e3 and e4 feed e5. text of a record or list is reported yet still typed Text.
INSTANTIATE_TEST_SUITE_P(
    FieldAccess, Structured,
    testing::Values(
        ExpressionCase{"EnumMember", kTypes, "", "give Status.open", "e1",
                       "e1 enum_value text=open [] : type:m/Status\n", ""},
        ExpressionCase{"MisspelledEnumMember", kTypes, "", "give Status.opne", "e1",
                       "e1 enum_value text=opne [] : type:m/Status\n",
                       "UnknownEnumVariant: unknown member `opne` on enum `Status` @ opne\n"},
        ExpressionCase{"FieldOfARecordTypeName", kTypes, "", "give Ticket.title", "e1",
                       "e1 field_access field=title [symbol:Ticket] : -\n",
                       "UnsupportedExpression: symbol `Ticket` is not a value expression in "
                       "`EXPR-1` @ Ticket\n"},
        ExpressionCase{"FieldOfARecordValue", kTypes, kValues, "give t.title", "e1",
                       "e1 field_access field=title [value:t] : builtin:Text\n", ""},
        ExpressionCase{"UnknownField", kTypes, kValues, "give t.nope", "e1",
                       "e1 field_access field=nope [value:t] : -\n",
                       "UnknownExpressionField: unknown field `nope` on type `type:m/Ticket` @ "
                       "nope\n"},
        ExpressionCase{"FieldOfAnEnumValue", kTypes, kValues, "give s.open", "e1",
                       "e1 field_access field=open [value:s] : -\n",
                       "InvalidExpressionOperandType: field access requires a resolved structured "
                       "type, got `type:m/Status` @ s.open\n"},
        ExpressionCase{"FieldOfAnUnseenName", kTypes, "", "give unseen.title", "e1",
                       "e1 field_access field=title [unresolved:value:unseen] : -\n",
                       "InvalidGiveValue: give value `unseen` is not explicit in the local graph "
                       "scope @ unseen\n"},
        ExpressionCase{"FieldOfAField", kTypes, kValues, "give t.owner.name", "e2",
                       "e1 field_access field=owner [value:t] : type:m/User\n"
                       "e2 field_access field=name [e1] : builtin:Text\n",
                       ""},
        ExpressionCase{"TextOfConvertibleValues", kTypes, kValues,
                       "give text(d) ++ text(1.5) ++ text(s)", "e5",
                       "e1 text_conversion [value:d] : builtin:Text\n"
                       "e2 text_conversion [literal:float:1.5] : builtin:Text\n"
                       "e3 binary_op text_concat [e1, e2] : builtin:Text\n"
                       "e4 text_conversion [value:s] : builtin:Text\n"
                       "e5 binary_op text_concat [e3, e4] : builtin:Text\n",
                       ""},
        ExpressionCase{"TextOfARecordAndOfAList", kTypes, kValues, "give text(t) ++ text(numbers)",
                       "e3",
                       "e1 text_conversion [value:t] : builtin:Text\n"
                       "e2 text_conversion [value:numbers] : builtin:Text\n"
                       "e3 binary_op text_concat [e1, e2] : builtin:Text\n",
                       "InvalidExpressionOperandType: text(...) accepts only Text, Boolean, Int, "
                       "Float or an enum, got `type:m/Ticket` @ text(t)\n"
                       "InvalidExpressionOperandType: text(...) accepts only Text, Boolean, Int, "
                       "Float or an enum, got `list:builtin:Int` @ text(numbers)\n"}),
    expression_case_name);

// Fields are printed in name order, and an absent field with a default takes it, so Box {c as 1, a
// as 2} gets b=3. Unknown fields are reported and never lowered, which is why zz as unseen adds no
// InvalidGiveValue; a repeated field keeps its last value. Defaults that need an expression are
// lowered before the record, leaving it as e4. Literals, parenthesised ones included, are checked
// against limits: "ééé" is six UTF-8 bytes but three characters and passes length 2..3, while the
// variable zero is not checked.
INSTANTIATE_TEST_SUITE_P(
    Records, Structured,
    testing::Values(
        ExpressionCase{"FieldsAreSortedAndDefaultsFilled", kTypes, "",
                       "give record Box {c as 1, a as 2}", "e1",
                       "e1 construct_record [] {a=literal:int:2, b=literal:int:3, c=literal:int:1} "
                       ": type:m/Box\n",
                       ""},
        ExpressionCase{"UnknownFieldsAreDroppedUnlowered", kTypes, "",
                       "give record Box {zz as unseen, a as 1, c as 2, zz as 3}", "e1",
                       "e1 construct_record [] {a=literal:int:1, b=literal:int:3, c=literal:int:2} "
                       ": type:m/Box\n",
                       "UnknownRecordField: unknown field `zz` on record type `Box` @ zz as "
                       "unseen\n"
                       "UnknownRecordField: unknown field `zz` on record type `Box` @ zz as 3\n"},
        ExpressionCase{"MissingFieldWithoutDefault", kTypes, "", "give record Box {a as 1}", "e1",
                       "e1 construct_record [] {a=literal:int:1, b=literal:int:3} : type:m/Box\n",
                       "MissingRecordField: record type `Box` requires field `c` @ record Box {a "
                       "as 1}\n"},
        ExpressionCase{"EveryKindOfDefault", kTypes, "", "give record Defaults {}", "e4",
                       "e1 date_conversion [literal:string:2024-02-29] : builtin:Date\n"
                       "e2 construct_list [] : list:builtin:Int\n"
                       "e3 optional_none [] : optional:builtin:Text\n"
                       "e4 construct_record [] {d=e1, f1=literal:float:2.5, f2=literal:float:3, "
                       "f3=literal:float:3.0, i=literal:int:3, k=literal:bool:true, l=e2, o=e3, "
                       "s=literal:string:x} : type:m/Defaults\n",
                       ""},
        ExpressionCase{"FieldWhoseTypeDidNotResolveIsMissing", kTypes, "", "give record Loose {}",
                       "e1", "e1 construct_record [] : type:m/Loose\n",
                       "MissingRecordField: record type `Loose` requires field `m` @ record Loose "
                       "{}\n"},
        ExpressionCase{"LiteralsBreakingTheContract", kTypes, "",
                       "give record Limits {n as 0, code as \"a\", r as 2}", "e1",
                       "e1 construct_record [] {code=literal:string:a, n=literal:int:0, "
                       "r=literal:int:2} : type:m/Limits\n",
                       "InvalidFieldConstraint: record field `code` violates constraints "
                       "{\"max_length\": Number(3), \"min_length\": Number(2)} @ code as \"a\"\n"
                       "InvalidFieldConstraint: record field `n` violates constraints {\"max\": "
                       "Number(100.0), \"min\": Number(1.0)} @ n as 0\n"},
        ExpressionCase{"ContractOfParenthesisedLiteralsOnly", kTypes, "takes zero as Int",
                       "bind a as Limits = record Limits {n as (0), code as \"ééé\", r as 1.5}\n"
                       "give record Limits {n as zero, code as \"ab\", r as 1.5}",
                       "e2",
                       "e1 construct_record [] {code=literal:string:ééé, n=literal:int:0, "
                       "r=literal:float:1.5} : type:m/Limits\n"
                       "e2 construct_record [] {code=literal:string:ab, n=value:zero, "
                       "r=literal:float:1.5} : type:m/Limits\n",
                       "InvalidFieldConstraint: record field `n` violates constraints {\"max\": "
                       "Number(100.0), \"min\": Number(1.0)} @ n as (0)\n"},
        ExpressionCase{"ValuesOfAnotherType", kTypes, "",
                       "give record Limits {n as 2.5, code as \"ab\", r as 1}", "e1",
                       "e1 construct_record [] {code=literal:string:ab, n=literal:float:2.5, "
                       "r=literal:int:1} : type:m/Limits\n",
                       "IncompatibleExpressionType: expression expects `builtin:Int`, got "
                       "`builtin:Float` @ 2.5\n"
                       "RecordFieldTypeMismatch: record field `n` expects `builtin:Int` but "
                       "expression produces `builtin:Float` @ 2.5\n"},
        ExpressionCase{"TextForABoundedInt", kTypes, "",
                       "give record Limits {n as \"a\", code as \"ab\", r as 1.0}", "e1",
                       "e1 construct_record [] {code=literal:string:ab, n=literal:string:a, "
                       "r=literal:float:1.0} : type:m/Limits\n",
                       "IncompatibleExpressionType: expression expects `builtin:Int`, got "
                       "`builtin:Text` @ \"a\"\n"
                       "InvalidFieldConstraint: record field `n` violates constraints {\"max\": "
                       "Number(100.0), \"min\": Number(1.0)} @ n as \"a\"\n"
                       "RecordFieldTypeMismatch: record field `n` expects `builtin:Int` but "
                       "expression produces `builtin:Text` @ \"a\"\n"},
        ExpressionCase{"RepeatedFieldKeepsTheLastItem", kTypes, "",
                       "give record Box {a as 1, c as 2, a as unseen}", "e1",
                       "e1 construct_record [] {a=unresolved:value:unseen, b=literal:int:3, "
                       "c=literal:int:2} : type:m/Box\n",
                       "DuplicateRecordField: record field `a` is provided more than once @ a as "
                       "unseen\n"
                       "InvalidGiveValue: give value `unseen` is not explicit in the local graph "
                       "scope @ unseen\n"},
        ExpressionCase{"CopyListsOnlyGivenFields", kTypes, kValues,
                       "give copy t {title as \"new\", zz as 1}", "e1",
                       "e1 copy_record [value:t] {title=literal:string:new} : type:m/Ticket\n",
                       "UnknownRecordField: unknown field `zz` on record type `copy` @ zz as 1\n"}),
    expression_case_name);

// A copy of a Text value records no expression. The give node instead takes an
// unresolved:record:copy: reference ending in the byte offset where the copy starts.
TEST(Records, CopyOfAValueThatIsNoRecordNamesItsStartByte) {
  // With kValues as the heading, text_value is a Text parameter.
  const std::string source = strategy_module(kTypes, kValues, "give copy text_value {zz as x}");
  // S is the strategy strategy_module always declares.
  LoweredBody body = lower_owner(source, "S");
  // The offset is searched in the whole module text, matching the reference's byte count.
  const std::size_t start = source.find("copy text_value");
  // Checked first so that indexing nodes[0] below stays inside the vector.
  ASSERT_EQ(body.finished.graph.nodes.size(), 1u);
  EXPECT_EQ(body.finished.graph.nodes[0].arguments,
            std::vector<std::string>{"unresolved:record:copy:" + std::to_string(start)});
  // The span runs over the whole copy expression, braces included, and zz is not reported
  // separately.
  EXPECT_EQ(diagnostics_text(body),
            "UnknownRecordType: unknown local record type `copy` @ copy text_value {zz as x}\n");
  // The failed copy leaves no expression behind.
  EXPECT_EQ(expressions_text(body), "");
}

// An enum, the builtin approval record and an undeclared name are no record type to construct.
TEST(Records, UnresolvedConstructionNamesItsTypeAndStartByte) {
  // The loop variable is a copy so it can be concatenated below. All three names must take the
  // same unresolved path.
  for (std::string name : {"Status", "Approval", "Nope"}) {
    // a as unseen would be reported if lowered. Its absence from the expected text shows that
    // field values are skipped once the type fails.
    const std::string expression = "record " + name + " {a as unseen}";
    const std::string source = strategy_module(kTypes, "", "give " + expression);
    LoweredBody body = lower_owner(source, "S");
    // The reference counts bytes from the start of the module text.
    const std::size_t start = source.find(expression);
    // at() turns a missing node into a test failure by exception rather than a read past the end.
    EXPECT_EQ(body.finished.graph.nodes.at(0).arguments,
              std::vector<std::string>{"unresolved:record:" + name + ":" + std::to_string(start)});
    EXPECT_EQ(diagnostics_text(body),
              "UnknownRecordType: unknown local record type `" + name + "` @ " + expression + "\n");
    // As with the copy, no expression is recorded.
    EXPECT_EQ(expressions_text(body), "");
  }
}

// The grammar wants a field in every copy; lowering still takes a copy without one.
TEST(Records, CopyWithoutFieldsListsNoField) {
  // Built by hand because the grammar requires a field in every copy. The table knows only T, with
  // one field a holding default field info.
  DeclarationTable table;
  table.record_fields["type:m/T"]["a"] = RecordFieldInfo{};
  // An empty block only gives the builder a body to point at.
  Block block;
  // Graph id g makes the first expression expr:expression:g:1.
  FlowGraphBuilder builder = begin_flow_graph(
      table, FlowGraphContext{.owner_ref = "strategy:m/S", .graph_id = "g", .body = &block});
  // Binding t to T's key gives the copied value its record type.
  builder.scope.bind("t", std::string("type:m/T"));
  // The copy and its base share this one span, starting at byte 7 of m.jv.
  SourceRef span = SourceSpan{.source_id = "m.jv", .start_byte = 7};
  // The empty braces are the field list.
  Expression copy(RecordCopyExpression{box(Expression(ValueIdentifierExpression{"t"}, span)), {}},
                  span);
  // Lowered in plain expression context, with no expected type.
  LoweredValue value = infer_expression(builder, copy, ValueContext::Expression);
  // The result refers to the first expression and carries T as its type, with the last member
  // false.
  EXPECT_EQ(value, (LoweredValue{"expr:expression:g:1", std::string("type:m/T"), false}));
  ASSERT_EQ(builder.expressions.size(), 1u);
  // The single expression is the copy itself; the base value t needs no expression of its own.
  EXPECT_EQ(builder.expressions[0].kind, AirExpressionKind::CopyRecord);
  // The base appears only as the operand value:t.
  EXPECT_EQ(builder.expressions[0].operands, std::vector<std::string>{"value:t"});
  // Nothing is listed, and field a is not demanded, since a copy names only changed fields.
  EXPECT_TRUE(builder.expressions[0].record_fields.empty());
  // An empty copy is accepted without any diagnostic.
  EXPECT_TRUE(builder.diagnostics.empty());
}

// An empty list gets its element type only from an expected type. In concat the non-empty argument
// is lowered first (e1), then the empty one (e2) borrows its type, yet operands keep source order
// [e2, e1]. Otherwise the first typed element fixes the type: [2.5, 1] accepts the Int, [1, 2.5]
// rejects the Float. A comprehension lowers its filter, then its element, and records [collection,
// element, filter]. Its item is visible only inside: a later n is unresolved, while a later x
// finds the outer x.
INSTANTIATE_TEST_SUITE_P(
    Lists, Structured,
    testing::Values(
        ExpressionCase{"EmptyListWithoutExpectation", "", "", "give []", "unresolved:list", "",
                       "InvalidExpressionOperandType: an empty list requires an expected List of "
                       "type @ []\n"},
        ExpressionCase{"EmptyListWithExpectation", "", "", "bind xs as List of Text = []", "e1",
                       "e1 construct_list [] : list:builtin:Text\n", ""},
        ExpressionCase{"FirstElementGivesTheType", "", "", "give [1, \"a\"]", "e1",
                       "e1 construct_list [literal:int:1, literal:string:a] : list:builtin:Int\n",
                       "IncompatibleExpressionType: give expects `builtin:Int`, got "
                       "`builtin:Text` @ \"a\"\n"},
        ExpressionCase{"IntAfterAFloat", "", "", "give [2.5, 1]", "e1",
                       "e1 construct_list [literal:float:2.5, literal:int:1] : "
                       "list:builtin:Float\n",
                       ""},
        ExpressionCase{"FloatAfterAnInt", "", "", "give [1, 2.5]", "e1",
                       "e1 construct_list [literal:int:1, literal:float:2.5] : list:builtin:Int\n",
                       "IncompatibleExpressionType: give expects `builtin:Int`, got "
                       "`builtin:Float` @ 2.5\n"},
        ExpressionCase{"UntypedElementsLeaveTheTypeOpen", "", "", "give [x, 1]", "e1",
                       "e1 construct_list [unresolved:value:x, literal:int:1] : "
                       "list:builtin:Int\n",
                       "InvalidGiveValue: give value `x` is not explicit in the local graph scope "
                       "@ x\n"},
        ExpressionCase{"ElementsTakeTheContextOfTheList", kTypes, "",
                       "Send\n    with urls as [unseen]", "e1",
                       "e1 construct_list [unresolved:value:unseen] : list:builtin:Text\n",
                       "UnresolvedCallArgumentValue: call argument value `unseen` is not "
                       "available in this graph scope @ unseen\n"},
        ExpressionCase{"ConcatOfAnEmptyListTakesTheOtherType", "", "", "give concat([], [\"a\"])",
                       "e3",
                       "e1 construct_list [literal:string:a] : list:builtin:Text\n"
                       "e2 construct_list [] : list:builtin:Text\n"
                       "e3 list_concat [e2, e1] : list:builtin:Text\n",
                       ""},
        ExpressionCase{"ConcatWithAnEmptyListOnTheRight", "", "", "give concat([\"a\"], [])", "e3",
                       "e1 construct_list [literal:string:a] : list:builtin:Text\n"
                       "e2 construct_list [] : list:builtin:Text\n"
                       "e3 list_concat [e1, e2] : list:builtin:Text\n",
                       ""},
        ExpressionCase{"ConcatOfTwoEmptyLists", "", "", "give concat([], [])", "e1",
                       "e1 list_concat [unresolved:list, unresolved:list] : unresolved:list\n",
                       "InvalidExpressionOperandType: an empty list requires an expected List of "
                       "type @ []\n"
                       "InvalidExpressionOperandType: an empty list requires an expected List of "
                       "type @ []\n"
                       "InvalidExpressionOperandType: concat requires two compatible lists @ "
                       "concat([], [])\n"},
        ExpressionCase{"ConcatOfTexts", "", "", "give concat(\"a\", \"b\")", "e1",
                       "e1 list_concat [literal:string:a, literal:string:b] : builtin:Text\n",
                       "InvalidExpressionOperandType: concat requires two compatible lists @ "
                       "concat(\"a\", \"b\")\n"},
        ExpressionCase{"ConcatOfDifferentElementTypes", kTypes, kValues,
                       "give concat(numbers, items)", "e1",
                       "e1 list_concat [value:numbers, value:items] : list:builtin:Int\n",
                       "IncompatibleExpressionType: expression expects `list:builtin:Int`, got "
                       "`list:builtin:Text` @ items\n"},
        ExpressionCase{"ComprehensionWithAFilter", kTypes, kValues,
                       "give [n * 2 for n in numbers if n > 1]", "e3",
                       "e1 binary_op greater_than [value:n, literal:int:1] : builtin:Boolean\n"
                       "e2 binary_op multiply [value:n, literal:int:2] : builtin:Int\n"
                       "e3 list_comprehension value=value:n [value:numbers, e2, e1] : "
                       "list:builtin:Int\n",
                       ""},
        ExpressionCase{"ComprehensionFilterOfAnotherType", kTypes, kValues,
                       "give [n for n in numbers if n]", "e1",
                       "e1 list_comprehension value=value:n [value:numbers, value:n, value:n] : "
                       "list:builtin:Int\n",
                       "IncompatibleExpressionType: condition expects `builtin:Boolean`, got "
                       "`builtin:Int` @ n\n"},
        ExpressionCase{"ComprehensionOverText", kTypes, kValues,
                       "give [unseen for n in text_value]", "unresolved:list-comprehension", "",
                       "InvalidLoopCollection: for loop collection must be a List value in "
                       "`EXPR-1` @ text_value\n"},
        ExpressionCase{"ComprehensionItemVanishesAfterwards", kTypes, kValues,
                       "bind a as List of Int = [n for n in numbers]\nbind b as Int = n",
                       "unresolved:value:n",
                       "e1 list_comprehension value=value:n [value:numbers, value:n] : "
                       "list:builtin:Int\n",
                       "InvalidGiveValue: bind value `n` is not available in this graph scope @ "
                       "n\n"},
        ExpressionCase{"ComprehensionItemShadowsAnOuterName", kTypes, kValues,
                       "bind a as List of Int = [x + 1 for x in numbers]\nbind b as Int = x",
                       "value:x",
                       "e1 binary_op add [value:x, literal:int:1] : builtin:Int\n"
                       "e2 list_comprehension value=value:x [value:numbers, e1] : "
                       "list:builtin:Int\n",
                       ""},
        ExpressionCase{"ComprehensionOfUntypedElements", kTypes, kValues,
                       "give [unseen for n in numbers]", "e1",
                       "e1 list_comprehension value=value:n [value:numbers, "
                       "unresolved:value:unseen] : -\n",
                       "InvalidGiveValue: give value `unseen` is not explicit in the local graph "
                       "scope @ unseen\n"},
        ExpressionCase{"ComprehensionAgainstAnExpectation", kTypes, kValues,
                       "bind a as List of Text = [n for n in numbers]", "e1",
                       "e1 list_comprehension value=value:n [value:numbers, value:n] : "
                       "list:builtin:Int\n",
                       "IncompatibleExpressionType: expression expects `builtin:Text`, got "
                       "`builtin:Int` @ n\n"
                       "IncompatibleExpressionType: bind expects `list:builtin:Text`, got "
                       "`list:builtin:Int` @ [n for n in numbers]\n"}),
    expression_case_name);

}  // namespace
}  // namespace jelvi
