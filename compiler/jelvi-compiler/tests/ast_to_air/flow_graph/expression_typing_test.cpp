// Expression typing: literals, names, symbols, optionals, joins, dates and operators.

#include <gtest/gtest.h>

#include "graph_case.h"

namespace jelvi {
namespace {

using namespace flow_graph_testing;

// Module-level declarations for the rows that need named symbols; members are nested under their
// declaration by four-space indentation. LIMIT lowers as `constant:m/LIMIT` and types as Int in
// `LIMIT + 1`. Order is a type, so `(Order)` is refused as a value. Status gives the enum operands
// s1 and s2. Quiet's `into r` binds a result with no known type, so `r + 1` gets no type (`-`) yet
// raises no diagnostic. Rows that pass "" here see none of these names.
constexpr std::string_view kTypingDeclarations =
    "define LIMIT as Int = 3\ntype Order\n    id is Text\nenum Status\n    open\n    closed\n"
    "tool Quiet\n    takes url as Text\n";

// A `takes` heading for strategy S that gives every operand a declared type: x and y Int, t Text,
// ok Boolean, d1 and d2 Date, a and b Optional of Int, s1 and s2 Status, l1 and l2 List of Int,
// and items List of Text. Rows with an empty heading have none of these names in scope. For
// example, `give some(x)` then lowers x as `unresolved:value:x` and reports InvalidGiveValue
// instead of typing it as Int. Status resolves only when kTypingDeclarations is passed as well.
constexpr std::string_view kTypingValues =
    "takes x as Int, y as Int, f as Float, t as Text, ok as Boolean, d1 as Date, d2 as Date, "
    "a as Optional of Int, b as Optional of Int, s1 as Status, s2 as Status, "
    "l1 as List of Int, l2 as List of Int, items as List of Text";

// The Operators and Values suites below share this fixture. Each row's name field becomes the test
// name through expression_case_name, so names must be unique within a suite and contain only
// letters and digits.
class Expressions : public testing::TestWithParam<ExpressionCase> {};
// expect_expression lowers a module whose strategy S is built from the row's declarations, heading
// and body. It joins the arguments of the last lowered node with ", " and compares that text,
// after shorten_ids, with the value column. It then compares the expression records and the
// diagnostics. Records are numbered in the order they are built, so inner operations come first:
// in `x + y * 2`, `y * 2` is e1 and the add is e2. A bare literal or name appears in the value
// column directly and builds no record. A type of `-` means typing assigned none.
TEST_P(Expressions, Lower) { expect_expression(GetParam()); }

// Int with Int stays Int, and Int with Float becomes Float. `/` always gives Float, even for `4 /
// 2`, while `//` and `%` need Int operands. A literal zero divisor, whether written 0, (0) or 0.0,
// adds StaticExpressionDivisionByZero but the result keeps its type. A failed operand check leaves
// it `-`. Equality accepts Int against Float, enums and lists, but refuses two Optionals and Text
// against Int. Diagnostics follow evaluation order: the unresolved `missing` is reported before
// the division by zero. Interpolation lowers as text_concat steps and reports at `{x}`. `not 1`
// still types as Boolean.
INSTANTIATE_TEST_SUITE_P(
    Operators, Expressions,
    testing::Values(
        ExpressionCase{"IntSum", "", "", "give 1 + 2", "e1",
                       "e1 binary_op add [literal:int:1, literal:int:2] : builtin:Int\n", ""},
        ExpressionCase{"MixedSumIsFloat", "", "", "give 1 + 2.5", "e1",
                       "e1 binary_op add [literal:int:1, literal:float:2.5] : builtin:Float\n", ""},
        ExpressionCase{"DivisionIsFloat", "", "", "give 4 / 2", "e1",
                       "e1 binary_op divide [literal:int:4, literal:int:2] : builtin:Float\n", ""},
        ExpressionCase{"IntegerDivisionOfAFloat", "", "", "give 7 // 2.0", "e1",
                       "e1 binary_op integer_divide [literal:int:7, literal:float:2.0] : -\n",
                       "InvalidExpressionOperandType: operators `%` and `//` expect Int operands "
                       "@ 7 // 2.0\n"},
        ExpressionCase{"NumericOperatorOnText", kTypingDeclarations, kTypingValues, "give t - 1", "e1",
                       "e1 binary_op subtract [value:t, literal:int:1] : -\n",
                       "InvalidExpressionOperandType: numeric operator expects Int or Float "
                       "operands @ t - 1\n"},
        ExpressionCase{"DivisionOfText", kTypingDeclarations, kTypingValues, "give t / 2", "e1",
                       "e1 binary_op divide [value:t, literal:int:2] : -\n",
                       "InvalidExpressionOperandType: operator `/` expects Int or Float operands "
                       "@ t / 2\n"},
        ExpressionCase{"DivisionByALiteralZero", kTypingDeclarations, kTypingValues, "give x / 0", "e1",
                       "e1 binary_op divide [value:x, literal:int:0] : builtin:Float\n",
                       "StaticExpressionDivisionByZero: division by zero is statically detectable "
                       "@ x / 0\n"},
        ExpressionCase{"ModuloByAParenthesisedZero", kTypingDeclarations, kTypingValues, "give x % (0)", "e1",
                       "e1 binary_op modulo [value:x, literal:int:0] : builtin:Int\n",
                       "StaticExpressionDivisionByZero: integer division or modulo by zero is "
                       "statically detectable @ x % (0)\n"},
        ExpressionCase{"DivisionByAFloatZero", kTypingDeclarations, kTypingValues, "give x / 0.0", "e1",
                       "e1 binary_op divide [value:x, literal:float:0.0] : builtin:Float\n",
                       "StaticExpressionDivisionByZero: division by zero is statically detectable "
                       "@ x / 0.0\n"},
        ExpressionCase{"DivisionByOneOrAName", kTypingDeclarations, kTypingValues, "give x / 1 + x // y", "e3",
                       "e1 binary_op divide [value:x, literal:int:1] : builtin:Float\n"
                       "e2 binary_op integer_divide [value:x, value:y] : builtin:Int\n"
                       "e3 binary_op add [e1, e2] : builtin:Float\n",
                       ""},
        ExpressionCase{"DivisionOfAnUnseenNameByZero", "", "", "give missing / 0", "e1",
                       "e1 binary_op divide [unresolved:value:missing, literal:int:0] : -\n",
                       "InvalidGiveValue: give value `missing` is not explicit in the local graph "
                       "scope @ missing\n"
                       "StaticExpressionDivisionByZero: division or modulo by zero is statically "
                       "detectable @ missing / 0\n"},
        ExpressionCase{"EqualityOfOptionals", kTypingDeclarations, kTypingValues, "give a == b", "e1",
                       "e1 binary_op equal [value:a, value:b] : -\n",
                       "InvalidExpressionOperandType: equality operators expect compatible operand "
                       "types @ a == b\n"},
        ExpressionCase{"EqualityOfNumbersEnumsAndLists", kTypingDeclarations, kTypingValues,
                       "give 1 == 1.5 and s1 != s2 and l1 == l2", "e5",
                       "e1 binary_op equal [literal:int:1, literal:float:1.5] : builtin:Boolean\n"
                       "e2 binary_op not_equal [value:s1, value:s2] : builtin:Boolean\n"
                       "e3 binary_op and [e1, e2] : builtin:Boolean\n"
                       "e4 binary_op equal [value:l1, value:l2] : builtin:Boolean\n"
                       "e5 binary_op and [e3, e4] : builtin:Boolean\n",
                       ""},
        ExpressionCase{"EqualityOfTextAndInt", kTypingDeclarations, kTypingValues, "give t == 1", "e1",
                       "e1 binary_op equal [value:t, literal:int:1] : -\n",
                       "InvalidExpressionOperandType: equality operators expect compatible operand "
                       "types @ t == 1\n"},
        ExpressionCase{"DatesAreOrdered", kTypingDeclarations, kTypingValues, "give d1 < d2", "e1",
                       "e1 binary_op less_than [value:d1, value:d2] : builtin:Boolean\n", ""},
        ExpressionCase{"DateAndIntAreNot", kTypingDeclarations, kTypingValues, "give d1 >= 1", "e1",
                       "e1 binary_op greater_than_or_equal [value:d1, literal:int:1] : -\n",
                       "InvalidExpressionOperandType: order comparisons in `EXPR-1` expect Int or "
                       "Float operands @ d1 >= 1\n"},
        ExpressionCase{"BooleanOperatorsOnInts", kTypingDeclarations, kTypingValues, "give x or ok", "e1",
                       "e1 binary_op or [value:x, value:ok] : -\n",
                       "InvalidExpressionOperandType: boolean operators expect Boolean operands @ "
                       "x or ok\n"},
        ExpressionCase{"ConcatenationOfAnInt", "", "", "give \"a\" ++ 1", "e1",
                       "e1 binary_op text_concat [literal:string:a, literal:int:1] : -\n",
                       "InvalidExpressionOperandType: Text concatenation or interpolation requires "
                       "Text values; use text(value) to convert a non-text expression @ \"a\" ++ "
                       "1\n"},
        ExpressionCase{"InterpolationOfAnInt", kTypingDeclarations, kTypingValues, "give f\"n={x}\"", "e2",
                       "e1 binary_op text_concat [literal:string:, literal:string:n=] : "
                       "builtin:Text\n"
                       "e2 binary_op text_concat [e1, value:x] : -\n",
                       "InvalidExpressionOperandType: Text concatenation or interpolation requires "
                       "Text values; use text(value) to convert a non-text expression @ {x}\n"},
        ExpressionCase{"NotOfAnInt", "", "", "give not 1", "e1",
                       "e1 unary_op not [literal:int:1] : builtin:Boolean\n",
                       "InvalidExpressionOperandType: operator `not` expects a Boolean operand @ "
                       "not 1\n"},
        ExpressionCase{"InnerOperationsComeFirst", kTypingDeclarations, kTypingValues, "give x + y * 2", "e2",
                       "e1 binary_op multiply [value:y, literal:int:2] : builtin:Int\n"
                       "e2 binary_op add [value:x, e1] : builtin:Int\n",
                       ""},
        ExpressionCase{"NameWithoutTypePassesEveryTest", kTypingDeclarations, "",
                       "Quiet\n    with url as \"u\"\n    into r\ngive r + 1", "e1",
                       "e1 binary_op add [value:r, literal:int:1] : -\n", ""}),
    expression_case_name);

// Int literals must lie in [-9007199254740991, 9007199254740991]. One past the bound, or sixty
// digits, still lowers as a literal holding the source digits and only adds InvalidNumericLiteral.
// A bind check reports at each enclosing level: `some(t)` against Optional of Int fails at t and
// again at `some(t)`, and `("a")` fails inside and outside the parentheses. Int widens to Float,
// but List of Int does not widen to List of Float. join stays Text even when its operands are
// rejected. date(...) rejects the literals 2023-02-29 and 0000-01-01 but accepts 2024-02-29. A
// Text name passes unchecked, and an Int argument fails as a Text mismatch.
INSTANTIATE_TEST_SUITE_P(
    Values, Expressions,
    testing::Values(
        ExpressionCase{"LargestSafeInt", "", "", "give 9007199254740991",
                       "literal:int:9007199254740991", "", ""},
        ExpressionCase{"IntBeyondTheDomain", "", "", "give 9007199254740992",
                       "literal:int:9007199254740992", "",
                       "InvalidNumericLiteral: Int literal `9007199254740992` is outside the "
                       "supported V1 domain [-9007199254740991, 9007199254740991] @ "
                       "9007199254740992\n"},
        ExpressionCase{"IntOfSixtyDigits", "", "",
                       "give 123456789012345678901234567890123456789012345678901234567890",
                       "literal:int:123456789012345678901234567890123456789012345678901234567890",
                       "",
                       "InvalidNumericLiteral: Int literal "
                       "`123456789012345678901234567890123456789012345678901234567890` is outside "
                       "the supported V1 domain [-9007199254740991, 9007199254740991] @ "
                       "123456789012345678901234567890123456789012345678901234567890\n"},
        ExpressionCase{"ZeroWithLeadingZerosIsAStaticZero", kTypingDeclarations, kTypingValues,
                       "give x / 0.000", "e1",
                       "e1 binary_op divide [value:x, literal:float:0.000] : builtin:Float\n",
                       "StaticExpressionDivisionByZero: division by zero is statically detectable "
                       "@ x / 0.000\n"},
        ExpressionCase{"TextAndBooleanLiterals", "", "", "give \"a:b\" ++ text(true)", "e2",
                       "e1 text_conversion [literal:bool:true] : builtin:Text\n"
                       "e2 binary_op text_concat [literal:string:a:b, e1] : builtin:Text\n",
                       ""},
        ExpressionCase{"ConstantSymbol", kTypingDeclarations, "", "give LIMIT + 1", "e1",
                       "e1 binary_op add [constant:m/LIMIT, literal:int:1] : builtin:Int\n", ""},
        ExpressionCase{"TypeSymbolIsNoValue", kTypingDeclarations, "", "give (Order)", "symbol:Order", "",
                       "UnsupportedExpression: symbol `Order` is not a value expression in "
                       "`EXPR-1` @ Order\n"},
        ExpressionCase{"SomeOfAnUnseenName", "", "", "give some(x)", "e1",
                       "e1 optional_some [unresolved:value:x] : optional:unresolved:optional\n",
                       "InvalidGiveValue: give value `x` is not explicit in the local graph scope "
                       "@ x\n"},
        ExpressionCase{"NoneOfAnUnknownType", "", "", "give none(Missing)", "e1",
                       "e1 optional_none [] : optional:unresolved:type:Missing\n",
                       "UnknownTypeReference: unknown Jelvi type reference `Missing` @ Missing\n"},
        ExpressionCase{"NoneOfAList", "", "", "give none(List of Int)", "e1",
                       "e1 optional_none [] : optional:list:builtin:Int\n", ""},
        ExpressionCase{"SomeAgainstAnOptionalOfAnotherType", kTypingDeclarations, kTypingValues,
                       "bind o as Optional of Int = some(t)", "e1",
                       "e1 optional_some [value:t] : optional:builtin:Text\n",
                       "IncompatibleExpressionType: bind expects `builtin:Int`, got `builtin:Text` "
                       "@ t\n"
                       "IncompatibleExpressionType: bind expects `optional:builtin:Int`, got "
                       "`optional:builtin:Text` @ some(t)\n"},
        ExpressionCase{"MismatchInParenthesesIsReportedAtEachLevel", "", "",
                       "bind n as Int = (\"a\")", "literal:string:a", "",
                       "IncompatibleExpressionType: bind expects `builtin:Int`, got `builtin:Text` "
                       "@ \"a\"\n"
                       "IncompatibleExpressionType: bind expects `builtin:Int`, got `builtin:Text` "
                       "@ (\"a\")\n"},
        ExpressionCase{"IntWhereAFloatIsExpected", "", "", "bind n as Float = 1", "literal:int:1",
                       "", ""},
        ExpressionCase{"ListOfIntWhereAListOfFloatIsExpected", kTypingDeclarations, kTypingValues,
                       "bind n as List of Float = l1", "value:l1", "",
                       "IncompatibleExpressionType: bind expects `list:builtin:Float`, got "
                       "`list:builtin:Int` @ l1\n"},
        ExpressionCase{"JoinOfTexts", kTypingDeclarations, kTypingValues, "give join(items, \", \")", "e1",
                       "e1 text_join [value:items, literal:string:, ] : builtin:Text\n", ""},
        ExpressionCase{"JoinOfOtherValues", kTypingDeclarations, kTypingValues,
                       "show\n    with message as join(l1, 1)", "e1",
                       "e1 text_join [value:l1, literal:int:1] : builtin:Text\n",
                       "IncompatibleExpressionType: user interaction expects `list:builtin:Text`, "
                       "got `list:builtin:Int` @ l1\n"
                       "IncompatibleExpressionType: user interaction expects `builtin:Text`, got "
                       "`builtin:Int` @ 1\n"},
        ExpressionCase{"DateOfALeapDay", "", "", "give date(\"2024-02-29\")", "e1",
                       "e1 date_conversion [literal:string:2024-02-29] : builtin:Date\n", ""},
        ExpressionCase{"DatesThatDoNotExist", "", "",
                       "give date(\"2023-02-29\") < date(\"0000-01-01\")", "e3",
                       "e1 date_conversion [literal:string:2023-02-29] : builtin:Date\n"
                       "e2 date_conversion [literal:string:0000-01-01] : builtin:Date\n"
                       "e3 binary_op less_than [e1, e2] : builtin:Boolean\n",
                       "InvalidExpressionOperandType: date(...) requires a valid YYYY-MM-DD civil "
                       "date @ date(\"2023-02-29\")\n"
                       "InvalidExpressionOperandType: date(...) requires a valid YYYY-MM-DD civil "
                       "date @ date(\"0000-01-01\")\n"},
        ExpressionCase{"DateOfANameOrANumber", kTypingDeclarations, kTypingValues, "give date(t) == date(1)",
                       "e3",
                       "e1 date_conversion [value:t] : builtin:Date\n"
                       "e2 date_conversion [literal:int:1] : builtin:Date\n"
                       "e3 binary_op equal [e1, e2] : builtin:Boolean\n",
                       "IncompatibleExpressionType: expression expects `builtin:Text`, got "
                       "`builtin:Int` @ 1\n"}),
    expression_case_name);

}  // namespace
}  // namespace jelvi
