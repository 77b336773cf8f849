#pragma once

// The nine AIR enumerations and their name tables, all expanded from air_enums.def.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace jelvi {

#define JELVI_AIR_ENUM(Type) enum class Type : std::uint8_t {
#define JELVI_AIR_VARIANT(Type, Variant, json) Variant,
#define JELVI_AIR_ENUM_END(Type) \
  }                              \
  ;
#include "air/air_enums.def"

// AirEnumTraits<E>::type_name is the enumeration's name; ::names[i] is the JSON name of variant i.
template <class E>
struct AirEnumTraits;

#define JELVI_AIR_ENUM(Type)                               \
  template <>                                              \
  struct AirEnumTraits<Type> {                             \
    static constexpr std::string_view type_name = #Type;   \
    static constexpr std::string_view names[] = {
#define JELVI_AIR_VARIANT(Type, Variant, json) json,
#define JELVI_AIR_ENUM_END(Type) \
  }                              \
  ;                              \
  }                              \
  ;
#include "air/air_enums.def"

// Display names of the flow-node kinds, printed in messages only (never into a document).
inline constexpr std::string_view kAirFlowNodeKindDisplayNames[] = {
#define JELVI_AIR_ENUM(Type)
#define JELVI_AIR_VARIANT(Type, Variant, json)
#define JELVI_AIR_DISPLAYED_VARIANT(Type, Variant, json, display) display,
#include "air/air_enums.def"
};

template <class E>
concept AirEnum = requires { AirEnumTraits<E>::names; };

template <AirEnum E>
inline constexpr std::size_t air_enum_count = std::size(AirEnumTraits<E>::names);

static_assert(air_enum_count<AirExpressionOperator> == 16);
static_assert(air_enum_count<AirUserInteractionMode> == 2);
static_assert(air_enum_count<AirFailureMode> == 2);
static_assert(air_enum_count<AirFlowEdgeRole> == 9);
static_assert(air_enum_count<AirFlowNodeKind> == 14);
static_assert(air_enum_count<AirFailureFamily> == 4);
static_assert(air_enum_count<AirExpressionKind> == 21);
static_assert(air_enum_count<AirTraceAnchorKind> == 11);
static_assert(air_enum_count<AirHumanApprovalMode> == 2);
static_assert(std::size(kAirFlowNodeKindDisplayNames) == air_enum_count<AirFlowNodeKind>);

// The variant's JSON name.
template <AirEnum E>
constexpr std::string_view air_enum_name(E value) {
  return AirEnumTraits<E>::names[static_cast<std::size_t>(value)];
}

// The variant whose JSON name is exactly `name` (byte for byte), if any.
template <AirEnum E>
constexpr std::optional<E> air_enum_from_name(std::string_view name) {
  for (std::size_t i = 0; i < air_enum_count<E>; ++i) {
    if (AirEnumTraits<E>::names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

constexpr std::string_view air_flow_node_kind_display_name(AirFlowNodeKind kind) {
  return kAirFlowNodeKindDisplayNames[static_cast<std::size_t>(kind)];
}

// Appends the display name of `kind` (for example CallTool), without quotes.
void fmt_air_flow_node_kind_debug(AirFlowNodeKind kind, std::string& sink);

}  // namespace jelvi
