// The enumeration readers: every variant by name and by the one-entry map form, and the errors.

#include <cstddef>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "air_reader/record_reader.h"
#include "read_test_support.h"

namespace jelvi {
namespace {

using testing::error_of;
using testing::parse_json;

using AllAirEnums =
    std::tuple<AirExpressionOperator, AirUserInteractionMode, AirFailureMode, AirFlowEdgeRole,
               AirFlowNodeKind, AirFailureFamily, AirExpressionKind, AirTraceAnchorKind,
               AirHumanApprovalMode>;

// Reads every name of E three ways: as a bare string, as a one-key map whose value is null, and
// through std::optional<E>. The name at table position p must give static_cast<E>(p), so the name
// table and the enumerators must keep the same order, starting at 0. An ASSERT failure returns
// only from this helper, so the remaining enumerations are still checked.
template <class E>
void expect_every_variant_reads() {
  const std::string type_name(AirEnumTraits<E>::type_name);
  for (std::size_t position = 0; position < air_enum_count<E>; ++position) {
    const std::string name(AirEnumTraits<E>::names[position]);
    const E expected = static_cast<E>(position);
    JsonValue as_string(name);
    auto by_name = read_air_value<E>(std::move(as_string));
    ASSERT_TRUE(by_name.ok()) << type_name << " " << name << ": " << error_of(by_name);
    EXPECT_EQ(by_name.value(), expected) << type_name << " " << name;

    // The map form names the variant by its single key, and the value null is what the reader
    // accepts as the unit payload.
    JsonValue as_map = JsonValue::object();
    as_map[name] = nullptr;
    auto by_map = read_air_value<E>(std::move(as_map));
    ASSERT_TRUE(by_map.ok()) << type_name << " " << name << ": " << error_of(by_map);
    EXPECT_EQ(by_map.value(), expected) << type_name << " " << name;

    auto optional = read_air_value<std::optional<E>>(JsonValue(name));
    ASSERT_TRUE(optional.ok()) << type_name << " " << name;
    EXPECT_EQ(optional.value(), std::optional<E>(expected)) << type_name << " " << name;
  }
}

// The tuple is default-constructed only to carry types. Each element's decltype picks the
// enumeration, and the fold calls the helper once per type in tuple order, so an enumeration left
// out of AllAirEnums is not checked.
TEST(EnumReaders, EveryVariantOfEveryEnumerationReadsByNameAndByMap) {
  std::apply([](auto... sample) { (expect_every_variant_reads<decltype(sample)>(), ...); },
             AllAirEnums{});
}

// The read function pointer lets one table hold cases for enumerations of different types.
struct UnknownNameCase {
  const char* enumeration;
  std::string error;
  std::string (*read)(JsonValue&&);
};

// Reads value as E and gives the failure's message through error_of.
template <class E>
std::string read_error(JsonValue&& value) {
  return error_of(read_air_value<E>(std::move(value)));
}

// An unknown name's error lists every name in table order. With two names it reads "`a` or `b`",
// and with more it reads "one of" followed by a comma-separated list. The map form with an unknown
// key must give the same text.
TEST(EnumReaders, AnUnknownNameListsEveryNameInTableOrder) {
  const UnknownNameCase cases[] = {
      {"AirExpressionOperator",
       "unknown variant `nope`, expected one of `not`, `add`, `subtract`, `multiply`, `divide`, "
       "`integer_divide`, `modulo`, `text_concat`, `equal`, `not_equal`, `less_than`, "
       "`greater_than`, `less_than_or_equal`, `greater_than_or_equal`, `and`, `or`",
       read_error<AirExpressionOperator>},
      {"AirUserInteractionMode", "unknown variant `nope`, expected `show` or `ask`",
       read_error<AirUserInteractionMode>},
      {"AirFailureMode", "unknown variant `nope`, expected `fallback` or `stop`",
       read_error<AirFailureMode>},
      {"AirFlowEdgeRole",
       "unknown variant `nope`, expected one of `next`, `true`, `false`, `loop_next`, "
       "`loop_exit`, `failure`, `fallback`, `expired`, `rejected`",
       read_error<AirFlowEdgeRole>},
      {"AirFlowNodeKind",
       "unknown variant `nope`, expected one of `call_function`, `call_tool`, `call_skill`, "
       "`call_strategy`, `call_agent`, `parallel_call`, `bind`, `human_approval`, "
       "`user_interaction`, `branch`, `loop`, `give`, `stop`, `fallback`",
       read_error<AirFlowNodeKind>},
      {"AirFailureFamily",
       "unknown variant `nope`, expected one of `business`, `authority`, `provider`, `handler`",
       read_error<AirFailureFamily>},
      {"AirExpressionKind",
       "unknown variant `nope`, expected one of `optional_some`, `optional_none`, "
       "`optional_present`, `optional_value`, `enum_value`, `value_ref`, `literal_text`, "
       "`literal_boolean`, `literal_int`, `literal_float`, `text_conversion`, "
       "`date_conversion`, `field_access`, `construct_record`, `copy_record`, "
       "`construct_list`, `list_comprehension`, `list_concat`, `text_join`, `unary_op`, "
       "`binary_op`",
       read_error<AirExpressionKind>},
      {"AirTraceAnchorKind",
       "unknown variant `nope`, expected one of `scope_entry`, `scope_exit`, `call`, `branch`, "
       "`loop`, `binding`, `human_approval`, `user_interaction`, `failure`, `fallback`, "
       "`completion`",
       read_error<AirTraceAnchorKind>},
      {"AirHumanApprovalMode",
       "unknown variant `nope`, expected `required_approval` or `agent_review`",
       read_error<AirHumanApprovalMode>},
  };
  for (const UnknownNameCase& c : cases) {
    EXPECT_EQ(c.read(parse_json("\"nope\"")), c.error) << c.enumeration;
    EXPECT_EQ(c.read(parse_json("{\"nope\": null}")), c.error) << c.enumeration << " (map)";
  }
}

struct EnumErrorCase {
  const char* json;
  std::string error;
};

// Names match exactly, so a change of case, surrounding spaces or the empty string all give an
// unknown variant. Any shape but a string or a map fails as an invalid type, a map needs exactly
// one key, and that key's value must be null. The key is checked before the value, so {'halt': 1}
// reports the unknown name, not the integer.
TEST(EnumReaders, ShapesAndNamesOtherThanAVariantFail) {
  const EnumErrorCase cases[] = {
      {"\"Stop\"", "unknown variant `Stop`, expected `fallback` or `stop`"},
      {"\" stop\"", "unknown variant ` stop`, expected `fallback` or `stop`"},
      {"\"stop \"", "unknown variant `stop `, expected `fallback` or `stop`"},
      {"\"1\"", "unknown variant `1`, expected `fallback` or `stop`"},
      {"\"\"", "unknown variant ``, expected `fallback` or `stop`"},
      {"1", "invalid type: integer `1`, expected string or map"},
      {"null", "invalid type: null, expected string or map"},
      {"true", "invalid type: boolean `true`, expected string or map"},
      {"[\"stop\"]", "invalid type: sequence, expected string or map"},
      {"{}", "invalid value: map, expected map with a single key"},
      {"{\"fallback\": null, \"stop\": null}", "invalid value: map, expected map with a single key"},
      {"{\"stop\": 1}", "invalid type: integer `1`, expected unit"},
      {"{\"stop\": {}}", "invalid type: map, expected unit"},
      {"{\"halt\": 1}", "unknown variant `halt`, expected `fallback` or `stop`"},
  };
  for (const EnumErrorCase& c : cases) {
    EXPECT_EQ(read_error<AirFailureMode>(parse_json(c.json)), c.error) << c.json;
  }
}

// The same text resolves against each enumeration's own table. The JSON boolean true is not the
// variant named "true"; only the string is.
TEST(EnumReaders, EachEnumerationMatchesAgainstItsOwnNames) {
  auto mode = read_air_value<AirFailureMode>(parse_json("\"stop\""));
  auto kind = read_air_value<AirFlowNodeKind>(parse_json("\"stop\""));
  auto stop_map = read_air_value<AirFailureMode>(parse_json("{\"stop\": null}"));
  ASSERT_TRUE(mode.ok() && kind.ok() && stop_map.ok());
  // `stop` is at position 1 of `fallback`, `stop`.
  EXPECT_EQ(static_cast<int>(mode.value()), 1);
  // `stop` is at position 12 of the node kinds, where call_function is 0 and give is 11.
  EXPECT_EQ(static_cast<int>(kind.value()), 12);
  EXPECT_EQ(stop_map.value(), AirFailureMode::Stop);
  EXPECT_EQ(read_error<AirFlowEdgeRole>(parse_json("true")),
            "invalid type: boolean `true`, expected string or map");
  auto role = read_air_value<AirFlowEdgeRole>(parse_json("\"true\""));
  ASSERT_TRUE(role.ok());
  EXPECT_EQ(role.value(), AirFlowEdgeRole::True);
}

// The optional form adds only null as absent, while the plain form still rejects null. Every other
// failure passes through the optional form with the plain form's message.
TEST(EnumReaders, TheOptionalFormTakesNullAsAbsentOnly) {
  auto absent = read_air_value<std::optional<AirExpressionOperator>>(parse_json("null"));
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent.value().has_value());
  EXPECT_EQ(read_error<AirExpressionKind>(parse_json("null")),
            "invalid type: null, expected string or map");
  EXPECT_EQ(error_of(read_air_value<std::optional<AirHumanApprovalMode>>(parse_json("{}"))),
            "invalid value: map, expected map with a single key");
  EXPECT_EQ(error_of(read_air_value<std::optional<AirUserInteractionMode>>(parse_json("\"tell\""))),
            "unknown variant `tell`, expected `show` or `ask`");
}

}  // namespace
}  // namespace jelvi
