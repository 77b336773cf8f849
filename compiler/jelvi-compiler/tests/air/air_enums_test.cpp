/*
 * Checks the string names of each AIR enumeration against the fixed lists the format uses, in both
 * directions, and checks the display names of flow node kinds. The helpers take every enumerator
 * by casting each index from 0 to the count minus one. Because of that, the lists also pin each
 * variant's numeric value to its position in the list.
 */
#include "air/air_enums.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jelvi {
namespace {

// Relies on the enumerators running from zero without gaps, since each index below air_enum_count
// is cast straight to E.
template <AirEnum E>
std::vector<std::string_view> names_of() {
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < air_enum_count<E>; ++i) names.push_back(air_enum_name(static_cast<E>(i)));
  return names;
}

template <AirEnum E>
void expect_names(std::vector<std::string_view> expected) {
  // Streams the enumeration's type name so that a failure says which of the checked enumerations
  // differs.
  EXPECT_EQ(names_of<E>(), expected) << AirEnumTraits<E>::type_name;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Round trip: the name at position i must parse back to the enumerator with value i, so for
    // the operators "or" gives value 15.
    EXPECT_EQ(air_enum_from_name<E>(expected[i]), static_cast<E>(i)) << expected[i];
  }
  // Neither "none" nor the empty string is a variant of any listed enumeration, so both must be
  // refused rather than mapped to some default.
  EXPECT_EQ(air_enum_from_name<E>("none"), std::nullopt);
  EXPECT_EQ(air_enum_from_name<E>(""), std::nullopt);
}

TEST(AirEnums, VariantNamesInNumericOrder) {
  expect_names<AirExpressionOperator>(
      {"not", "add", "subtract", "multiply", "divide", "integer_divide", "modulo", "text_concat",
       "equal", "not_equal", "less_than", "greater_than", "less_than_or_equal",
       "greater_than_or_equal", "and", "or"});
  expect_names<AirUserInteractionMode>({"show", "ask"});
  expect_names<AirFailureMode>({"fallback", "stop"});
  expect_names<AirFlowEdgeRole>({"next", "true", "false", "loop_next", "loop_exit", "failure",
                                 "fallback", "expired", "rejected"});
  expect_names<AirFlowNodeKind>({"call_function", "call_tool", "call_skill", "call_strategy",
                                 "call_agent", "parallel_call", "bind", "human_approval",
                                 "user_interaction", "branch", "loop", "give", "stop", "fallback"});
  expect_names<AirFailureFamily>({"business", "authority", "provider", "handler"});
  expect_names<AirExpressionKind>(
      {"optional_some", "optional_none", "optional_present", "optional_value", "enum_value",
       "value_ref", "literal_text", "literal_boolean", "literal_int", "literal_float",
       "text_conversion", "date_conversion", "field_access", "construct_record", "copy_record",
       "construct_list", "list_comprehension", "list_concat", "text_join", "unary_op",
       "binary_op"});
  expect_names<AirTraceAnchorKind>({"scope_entry", "scope_exit", "call", "branch", "loop",
                                    "binding", "human_approval", "user_interaction", "failure",
                                    "fallback", "completion"});
  expect_names<AirHumanApprovalMode>({"required_approval", "agent_review"});
}

TEST(AirEnums, NamesMatchExactlyAndPerEnumeration) {
  // Lookup is exact: a change of case or a trailing space finds nothing.
  EXPECT_EQ(air_enum_from_name<AirFlowEdgeRole>("True"), std::nullopt);
  EXPECT_EQ(air_enum_from_name<AirFlowEdgeRole>("true "), std::nullopt);
  // The same text resolves separately in each enumeration, so "fallback" gives each enumeration
  // its own Fallback enumerator.
  EXPECT_EQ(air_enum_from_name<AirFlowNodeKind>("fallback"), AirFlowNodeKind::Fallback);
  EXPECT_EQ(air_enum_from_name<AirFailureMode>("fallback"), AirFailureMode::Fallback);
  // A prefix shared by several names, as "call" is by the call_ kinds, matches none of them.
  EXPECT_EQ(air_enum_from_name<AirFlowNodeKind>("call"), std::nullopt);
  EXPECT_EQ(AirEnumTraits<AirTraceAnchorKind>::type_name, "AirTraceAnchorKind");
}

TEST(AirEnums, FlowNodeKindDisplayNames) {
  const std::vector<std::string_view> expected = {
      "CallFunction", "CallTool", "CallSkill", "CallStrategy", "CallAgent",
      "ParallelCall", "Bind",     "HumanApproval", "UserInteraction", "Branch",
      "Loop",         "Give",     "Stop",     "Fallback"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::string sink = "x ";
    // The sink starts with "x " to show that the formatter appends after what is already there
    // instead of replacing it.
    fmt_air_flow_node_kind_debug(static_cast<AirFlowNodeKind>(i), sink);
    EXPECT_EQ(sink, "x " + std::string(expected[i]));
  }
}

}  // namespace
}  // namespace jelvi
