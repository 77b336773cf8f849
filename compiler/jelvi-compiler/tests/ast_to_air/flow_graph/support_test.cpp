// The small parts flow-graph lowering rests on: message templates, the local scope, the debug form
// of constraints, and the refusal of a default that escaped validation.

#include <gtest/gtest.h>

#include <stdexcept>

#include "ast_to_air/flow_graph/constraints_debug_text.h"
#include "ast_to_air/flow_graph/expression_typing.h"
#include "ast_to_air/flow_graph/local_scope.h"
#include "ast_to_air/flow_graph/message_text.h"

namespace jelvi {
namespace {

// Checks, each in isolation, the helpers that flow-graph lowering relies on. fill_message puts its
// values into `{}` placeholders from left to right and does not rescan text it has already
// inserted. LocalScope is used as a mark/restore stack: a restore rolls back every binding made
// after the mark, shadowing ones included. append_debug_float and constraints_debug_text are
// compared with exact strings. The last test builds a declaration table by hand so that
// infer_expression meets a default the table should never hold, and it must throw
// std::logic_error.
TEST(FillMessage, ReplacesPlaceholdersInOrder) {
  EXPECT_EQ(fill_message("{} `{}` is already visible", {"local binding", "x"}),
            "local binding `x` is already visible");
  // Extra values are ignored when the template has no placeholder to take them.
  EXPECT_EQ(fill_message("no placeholder", {"x"}), "no placeholder");
  // With fewer values than placeholders, the second `{}` is left in the output as written.
  EXPECT_EQ(fill_message("{} and {}", {"one"}), "one and {}");
  // A value holding a placeholder is not expanded again.
  EXPECT_EQ(fill_message("[{}] [{}]", {"{}", "b"}), "[{}] [b]");
}

TEST(LocalScope, RestoreUndoesOnlyWhatFollowedTheMark) {
  LocalScope scope;
  scope.bind("a", std::string("builtin:Int"));
  LocalScope::Mark mark = scope.mark();
  scope.bind("b", std::nullopt);
  scope.bind("a", std::string("builtin:Text"));  // a shadowing comprehension item
  scope.bind("c", std::string("builtin:Float"));
  EXPECT_EQ(scope.type_of("a"), "builtin:Text");
  EXPECT_TRUE(scope.is_visible("b"));
  EXPECT_EQ(scope.type_of("b"), std::nullopt);
  // After the restore, `a` is Int again, so restore puts back the shadowed type rather than only
  // removing names bound after the mark.
  scope.restore(mark);
  EXPECT_TRUE(scope.is_visible("a"));
  EXPECT_EQ(scope.type_of("a"), "builtin:Int");
  EXPECT_FALSE(scope.is_visible("b"));
  EXPECT_FALSE(scope.is_visible("c"));
  EXPECT_EQ(scope.type_of("c"), std::nullopt);
}

TEST(LocalScope, BindingWithoutTypeKeepsAnEarlierType) {
  LocalScope scope;
  scope.bind("a", std::string("builtin:Int"));
  LocalScope::Mark mark = scope.mark();
  // A rebinding with no type does not erase the type already known, so `type_of` reports Int both
  // before and after the restore.
  scope.bind("a", std::nullopt);
  EXPECT_EQ(scope.type_of("a"), "builtin:Int");
  scope.restore(mark);
  EXPECT_EQ(scope.type_of("a"), "builtin:Int");
}

struct DebugFloatCase {
  double value;
  std::string_view text;
};

class DebugFloat : public testing::TestWithParam<DebugFloatCase> {};

TEST_P(DebugFloat, IsShortestWithItsForm) {
  std::string text;
  append_debug_float(text, GetParam().value);
  EXPECT_EQ(text, GetParam().text);
}

// Whole values keep a `.0` suffix. 0.0001 stays positional while 0.00001 becomes `1e-5`.
// 1234567890123456.0 stays positional while 1e16 switches to exponent form, with no `+` and no
// `.0`.
INSTANTIATE_TEST_SUITE_P(Values, DebugFloat,
                         testing::Values(DebugFloatCase{100.0, "100.0"}, DebugFloatCase{1.0, "1.0"},
                                         DebugFloatCase{-5.0, "-5.0"}, DebugFloatCase{0.0, "0.0"},
                                         DebugFloatCase{2.5, "2.5"}, DebugFloatCase{0.1, "0.1"},
                                         DebugFloatCase{0.0001, "0.0001"},
                                         DebugFloatCase{0.00001, "1e-5"},
                                         DebugFloatCase{2.5e-7, "2.5e-7"},
                                         DebugFloatCase{1234567890123456.0, "1234567890123456.0"},
                                         DebugFloatCase{1e16, "1e16"}, DebugFloatCase{1e20, "1e20"},
                                         DebugFloatCase{-1.5e300, "-1.5e300"}));

TEST(ConstraintsDebugText, KeysInOrderWithTheirValueForms) {
  JsonObject constraints;
  constraints["min"] = 1.0;
  constraints["max"] = 100.0;
  constraints["min_length"] = std::uint64_t{2};
  constraints["max_length"] = std::uint64_t{8};
  constraints["format"] = "digits";
  // Keys come out in sorted order, not insertion order. Each value is wrapped in its kind name.
  // The double 100.0 keeps `.0`, while the unsigned integer 8 prints bare.
  EXPECT_EQ(constraints_debug_text(constraints),
            "{\"format\": String(\"digits\"), \"max\": Number(100.0), \"max_length\": Number(8), "
            "\"min\": Number(1.0), \"min_length\": Number(2)}");
  EXPECT_EQ(constraints_debug_text(JsonObject{}), "{}");
}

// A stored default that its field type cannot carry means the table was built wrongly.
TEST(RecordDefaults, DefaultThatEscapedValidationIsAnInternalError) {
  DeclarationTable table;
  table.symbols["Box"] =
      DeclarationEntry{"type:m/Box", {}, std::nullopt, false, true, DeclarationKind::Type};
  // Field `t` is declared Text but stores the integer 5 as its default.
  table.record_fields["type:m/Box"]["t"] =
      RecordFieldInfo{SourceRef{}, std::string("builtin:Text"), JsonValue(5), JsonObject{}};
  Block block;
  FlowGraphBuilder builder = begin_flow_graph(
      table, FlowGraphContext{.owner_ref = "strategy:m/S", .graph_id = "g", .body = &block});
  // The record expression gives no field values, so inference has to take the stored default for
  // `t`.
  Expression record(RecordExpression{"Box", {}}, SourceRef{});
  try {
    infer_expression(builder, record, ValueContext::Expression);
    // Reaching this line means inference accepted the mismatched default without throwing.
    FAIL() << "no internal error";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(),
                 "entered unreachable code: defaults are validated before graph lowering");
  }
}

}  // namespace
}  // namespace jelvi
