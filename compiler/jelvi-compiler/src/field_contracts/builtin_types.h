#pragma once

// The builtin type texts, the numeric-type tests that expression typing rests on, the civil date
// check and the tool capability names. All pure; none reports anything.

#include <optional>
#include <string>
#include <string_view>

namespace jelvi {

// The text form of a type: "builtin:Int", "list:builtin:Text", "optional:type:shop/Order",
// "type:shop/Order", "unresolved:type:Missing", ...
using TypeRef = std::string;

inline constexpr std::string_view kBuiltinIntType = "builtin:Int";
inline constexpr std::string_view kBuiltinTextType = "builtin:Text";
inline constexpr std::string_view kBuiltinFloatType = "builtin:Float";
inline constexpr std::string_view kBuiltinBooleanType = "builtin:Boolean";
inline constexpr std::string_view kBuiltinDateType = "builtin:Date";
inline constexpr std::string_view kBuiltinApprovalType = "builtin:Approval";

TypeRef builtin_int_type();
TypeRef builtin_text_type();
TypeRef builtin_float_type();
TypeRef builtin_boolean_type();

// Int or Float, exactly.
bool is_numeric_type(std::string_view type_ref);
// Both present and both numeric.
bool are_numeric_types(const std::optional<TypeRef> &left, const std::optional<TypeRef> &right);
// Both present and equal, or both numeric. An absent type is compatible with nothing.
bool is_compatible_type(const std::optional<TypeRef> &left, const std::optional<TypeRef> &right);

// A date written YYYY-MM-DD that exists in the proleptic Gregorian calendar, years 1 to 9999.
bool is_valid_civil_date(std::string_view text);

// One of the ten capability names a tool may list in `requires`.
bool is_known_capability(std::string_view name);

}  // namespace jelvi
