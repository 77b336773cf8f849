// `bind`, `give`, local bindings, `if` statements and conditions.

#include <gtest/gtest.h>

#include "graph_case.h"

namespace jelvi {
namespace {

using namespace flow_graph_testing;

// Four lines: strategy S's body starts on line 8 without heading, on line 9 after one heading line.
constexpr std::string_view kDeclarations =
    "define LIMIT as Int = 3\nmemory Notes\ntype Order\n    id is Text\n";

class Bindings : public testing::TestWithParam<GraphCase> {};
// Each edge carries the line of its target: in `n1 -> n2 next @L6`, n2 is the node on L6. An
// operation with an unresolved operand gets the type `-` in its expression record.
TEST_P(Bindings, Lower) { expect_graph(GetParam()); }

// A bind into an already visible name keeps its node and arguments but drops `result=`; the name
// may be a parameter or an earlier binding. A bound name takes its declared type, so `total` is
// Float though bound to int 1, and `count as Int = total` mismatches. An unknown name as the whole
// bind value is "not available"; inside an expression it is "not explicit", both under
// InvalidGiveValue. A memory and an unknown symbol get the same "module constant" message from
// `give`. Statements after a `give` are reported and get no node.
INSTANTIATE_TEST_SUITE_P(
    Cases, Bindings,
    testing::Values(
        GraphCase{
            "BindOfAParameterKeepsTheParameter", "", "takes x as Int",
            "bind x as Text = \"a\"\nbind y as Int = x",
            "n1 bind args=[literal:string:a] trace=[t3] @L5\n"
            "n2 bind args=[value:x] result=y trace=[t4] @L6\n",
            "n1 -> n2 next @L6\n", "",
            "DuplicateLocalBinding: local binding `x` is already visible in this scope @ bind x as "
            "Text = \"a\"\n"},
        GraphCase{"BoundNameTakesTheDeclaredType", "", "",
                  "bind total as Float = 1\nbind count as Int = total",
                  "n1 bind args=[literal:int:1] result=total trace=[t3] @L4\n"
                  "n2 bind args=[value:total] result=count trace=[t4] @L5\n",
                  "n1 -> n2 next @L5\n", "",
                  "IncompatibleExpressionType: bind expects `builtin:Int`, got `builtin:Float` @ "
                  "total\n"},
        GraphCase{
            "BindOfAnUnknownType", "", "", "bind x as List of Missing = []",
            "n1 bind args=[e1] result=x trace=[t3] @L4\n", "",
            "e1 construct_list [] : list:unresolved:type:Missing\n",
            "UnknownTypeReference: unknown Jelvi type reference `Missing` @ List of Missing\n"},
        GraphCase{
            "BindValueNamesAreReportedByTheirPlace", "", "",
            "bind x as Int = y\nbind z as Int = y + 1",
            "n1 bind args=[unresolved:value:y] result=x trace=[t3] @L4\n"
            "n2 bind args=[e1] result=z trace=[t4] @L5\n",
            "n1 -> n2 next @L5\n", "e1 binary_op add [unresolved:value:y, literal:int:1] : -\n",
            "InvalidGiveValue: bind value `y` is not available in this graph scope @ y\n"
            "InvalidGiveValue: give value `y` is not explicit in the local graph scope @ y\n"},
        GraphCase{"GiveWithoutValueWhereAnOutputIsDeclared", "", "gives Int", "give",
                  "n1 give trace=[t3] @L5\n", "", "",
                  "MissingGiveValue: `give` requires an explicit value when the graph declares an "
                  "output @ give\n"},
        GraphCase{
            "GiveOfAConstant", kDeclarations, "gives Text", "give LIMIT",
            "n1 give args=[constant:m/LIMIT] trace=[t3] @L9\n", "", "",
            "IncompatibleExpressionType: give expects `builtin:Text`, got `builtin:Int` @ LIMIT\n"},
        GraphCase{"GiveOfATypeName", kDeclarations, "gives Text", "give Order",
                  "n1 give args=[unresolved:symbol:Order] trace=[t3] @L9\n", "", "",
                  "InvalidGiveValue: `Order` is a type, not a value; construct a `record Order` or "
                  "return "
                  "a bound value @ Order\n"},
        GraphCase{
            "GiveOfAnotherSymbol", kDeclarations, "",
            "if true\n    give Notes\nelse\n    give Nope",
            "n1 branch cond=literal:bool:true trace=[t3] @L8\n"
            "n2 give args=[unresolved:symbol:Notes] trace=[t4] @L9\n"
            "n3 give args=[unresolved:symbol:Nope] trace=[t5] @L11\n",
            "n1 -> n2 true @L9\nn1 -> n3 false @L11\n", "",
            "InvalidGiveValue: give symbol `Notes` must reference a module constant; a type is not "
            "a value @ Notes\n"
            "InvalidGiveValue: give symbol `Nope` must reference a module constant; a type is not "
            "a value @ Nope\n"},
        GraphCase{
            "GiveOfNames", "", "takes n as Int\ngives Text",
            "if true\n    give n\nelse\n    give y",
            "n1 branch cond=literal:bool:true trace=[t3] @L6\n"
            "n2 give args=[value:n] trace=[t4] @L7\n"
            "n3 give args=[unresolved:value:y] trace=[t5] @L9\n",
            "n1 -> n2 true @L7\nn1 -> n3 false @L9\n", "",
            "IncompatibleExpressionType: give expects `builtin:Text`, got `builtin:Int` @ n\n"
            "InvalidGiveValue: give value `y` is not explicit in the local graph scope @ y\n"},
        GraphCase{
            "GiveOfAnExpressionAndWhatFollowsIt", "", "gives Text", "give 1 + 2\nstop",
            "n1 give args=[e1] trace=[t3] @L5\n", "",
            "e1 binary_op add [literal:int:1, literal:int:2] : builtin:Int\n",
            "IncompatibleExpressionType: give expects `builtin:Text`, got `builtin:Int` @ 1 + 2\n"
            "UnreachableStatement: statement is unreachable because a previous `give` terminates "
            "this execution path @ stop\n"}),
    graph_case_name);

// Bare and parenthesized names add no expression record, unlike `count > 1`. An unknown bare name
// shows as `unresolved:missing`, and the parenthesized one as `unresolved:value:missing`, under
// the same diagnostic.
class Conditions : public testing::TestWithParam<GraphCase> {};
// Edges are listed in the order lowering adds them. The true edge into a child block comes with
// the child, and the branch's false edge appears only when the next statement links it.
TEST_P(Conditions, Lower) { expect_graph(GetParam()); }

// A compound condition records operands before their operator, so e1 and e2 precede e3. `if
// present x as v` adds a branch, then a bind node on the same line, entered from the true exit. A
// non-optional operand is reported and typed `unresolved:optional`, but lowering goes on. The
// present binding is visible only in the true branch; binding an already visible name drops
// `result=`. `else if` nests a branch in the false exit. When every path stops, the trailing
// `stop` is unreachable.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conditions,
    testing::Values(
        GraphCase{"BareNamesMakeNoRecord", "", "takes ready as Boolean",
                  "if ready\n    stop\nif (ready)\n    stop",
                  "n1 branch cond=value:ready trace=[t3] @L5\n"
                  "n2 stop trace=[t4] @L6\n"
                  "n3 branch cond=value:ready trace=[t5] @L7\n"
                  "n4 stop trace=[t6] @L8\n",
                  "n1 -> n2 true @L6\nn3 -> n4 true @L8\nn1 -> n3 false @L7\n", "", ""},
        GraphCase{
            "UnseenAndMistypedNames", "", "takes count as Int",
            "if missing\n    stop\nif count\n    stop\nif (missing)\n    stop",
            "n1 branch cond=unresolved:missing trace=[t3] @L5\n"
            "n2 stop trace=[t4] @L6\n"
            "n3 branch cond=value:count trace=[t5] @L7\n"
            "n4 stop trace=[t6] @L8\n"
            "n5 branch cond=unresolved:value:missing trace=[t7] @L9\n"
            "n6 stop trace=[t8] @L10\n",
            "n1 -> n2 true @L6\nn3 -> n4 true @L8\nn1 -> n3 false @L7\nn5 -> n6 true @L10\n"
            "n3 -> n5 false @L9\n",
            "",
            "InvalidBranchCondition: condition `missing` is not explicit in the local graph scope "
            "@ missing\n"
            "IncompatibleExpressionType: condition expects `builtin:Boolean`, got `builtin:Int` @ "
            "count\n"
            "InvalidBranchCondition: condition `missing` is not explicit in the local graph scope "
            "@ missing\n"},
        GraphCase{"ComputedCondition", "", "takes count as Int",
                  "if count > 1 and not false\n    stop",
                  "n1 branch cond=e3 trace=[t3] @L5\n"
                  "n2 stop trace=[t4] @L6\n",
                  "n1 -> n2 true @L6\n",
                  "e1 binary_op greater_than [value:count, literal:int:1] : builtin:Boolean\n"
                  "e2 unary_op not [literal:bool:false] : builtin:Boolean\n"
                  "e3 binary_op and [e1, e2] : builtin:Boolean\n",
                  ""},
        GraphCase{
            "PresentFormOnAnythingButAnOptional", "", "takes name as Text",
            "if present name as value\n    stop\nbind after as Int = 1",
            "n1 branch cond=e1 trace=[t3] @L5\n"
            "n2 bind args=[e2] result=value trace=[t4] @L5\n"
            "n3 stop trace=[t5] @L6\n"
            "n4 bind args=[literal:int:1] result=after trace=[t6] @L7\n",
            "n2 -> n3 next @L6\nn1 -> n2 true @L6\nn1 -> n4 false @L7\n",
            "e1 optional_present [value:name] : builtin:Boolean\n"
            "e2 optional_value [value:name] : unresolved:optional\n",
            "InvalidExpressionOperandType: if present requires Optional of T @ if present name as "
            "value\n"},
        GraphCase{
            "PresentBindingIsNotVisibleInElseOrAfter", "", "takes maybe as Optional of Int",
            "if present maybe as value\n    bind a as Int = value\nelse\n    bind b as Int = "
            "value\n"
            "bind c as Int = value",
            "n1 branch cond=e1 trace=[t3] @L5\n"
            "n2 bind args=[e2] result=value trace=[t4] @L5\n"
            "n3 bind args=[value:value] result=a trace=[t5] @L6\n"
            "n4 bind args=[unresolved:value:value] result=b trace=[t6] @L8\n"
            "n5 bind args=[unresolved:value:value] result=c trace=[t7] @L9\n",
            "n2 -> n3 next @L6\nn1 -> n2 true @L6\nn1 -> n4 false @L8\nn3 -> n5 next @L9\n"
            "n4 -> n5 next @L9\n",
            "e1 optional_present [value:maybe] : builtin:Boolean\n"
            "e2 optional_value [value:maybe] : builtin:Int\n",
            "InvalidGiveValue: bind value `value` is not available in this graph scope @ value\n"
            "InvalidGiveValue: bind value `value` is not available in this graph scope @ value\n"},
        GraphCase{"PresentBindingOfAVisibleName", "", "takes maybe as Optional of Int",
                  "if present maybe as maybe\n    stop",
                  "n1 branch cond=e1 trace=[t3] @L5\n"
                  "n2 bind args=[e2] trace=[t4] @L5\n"
                  "n3 stop trace=[t5] @L6\n",
                  "n2 -> n3 next @L6\nn1 -> n2 true @L6\n",
                  "e1 optional_present [value:maybe] : builtin:Boolean\n"
                  "e2 optional_value [value:maybe] : builtin:Int\n",
                  "DuplicateLocalBinding: local binding `maybe` is already visible in this scope @ "
                  "maybe\n"},
        GraphCase{
            "ElseIfChainNestsOneBranchPerIf", "", "takes a as Boolean, b as Boolean",
            "if a\n    stop\nelse if b\n    stop\nelse\n    stop\nstop",
            "n1 branch cond=value:a trace=[t3] @L5\n"
            "n2 stop trace=[t4] @L6\n"
            "n3 branch cond=value:b trace=[t5] @L7\n"
            "n4 stop trace=[t6] @L8\n"
            "n5 stop trace=[t7] @L10\n",
            "n1 -> n2 true @L6\nn3 -> n4 true @L8\nn3 -> n5 false @L10\nn1 -> n3 false @L7\n", "",
            "UnreachableStatement: statement is unreachable because a previous `if` terminates "
            "this execution path @ stop\n"}),
    graph_case_name);

}  // namespace
}  // namespace jelvi
