/*
 * Gives the builtin type texts as TypeRef values and tests numeric or compatible types by exact
 * text comparison. It checks a YYYY-MM-DD date first by shape and digits, then by year and month
 * ranges, and last against the month's length. Capability names are matched against a fixed list.
 */
#include "field_contracts/builtin_types.h"

#include <array>

#include "field_contracts/number_reading.h"

namespace jelvi {

TypeRef builtin_int_type() { return TypeRef(kBuiltinIntType); }
TypeRef builtin_text_type() { return TypeRef(kBuiltinTextType); }
TypeRef builtin_float_type() { return TypeRef(kBuiltinFloatType); }
TypeRef builtin_boolean_type() { return TypeRef(kBuiltinBooleanType); }

bool is_numeric_type(std::string_view type_ref) {
  return type_ref == kBuiltinIntType || type_ref == kBuiltinFloatType;
}

bool are_numeric_types(const std::optional<TypeRef> &left, const std::optional<TypeRef> &right) {
  return left && right && is_numeric_type(*left) && is_numeric_type(*right);
}

// Only identical texts, or Int and Float in either order, match; "list:builtin:Int" and
// "list:builtin:Float" are compared as whole texts and so do not.
bool is_compatible_type(const std::optional<TypeRef> &left, const std::optional<TypeRef> &right) {
  return left && right && (*left == *right || are_numeric_types(left, right));
}

namespace {

// Assumes every character in the range is a digit; is_valid_civil_date checks that before it
// calls.
unsigned read_digits(std::string_view text, std::size_t from, std::size_t count) {
  unsigned value = 0;
  for (std::size_t index = from; index < from + count; ++index) {
    value = value * 10 + static_cast<unsigned>(text[index] - '0');
  }
  return value;
}

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool is_leap_year(unsigned year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

unsigned days_in_month(unsigned year, unsigned month) {
  constexpr std::array<unsigned, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // kDays is indexed by month - 1, so month must be 1 to 12, which is_valid_civil_date ensures
  // before calling.
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool is_valid_civil_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return false;
  }
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (index != 4 && index != 7 && !is_ascii_digit(text[index])) {
      return false;
    }
  }
  const unsigned year = read_digits(text, 0, 4);
  const unsigned month = read_digits(text, 5, 2);
  const unsigned day = read_digits(text, 8, 2);
  // Year 0 and months outside 1 to 12 end here. "2023-02-29" passes this test and then fails
  // because February 2023 has 28 days.
  if (year == 0 || month < 1 || month > 12 || day == 0) {
    return false;
  }
  return day <= days_in_month(year, month);
}

bool is_known_capability(std::string_view name) {
  constexpr std::array<std::string_view, 10> kCapabilities = {
      "network",      "process",       "secret_read",    "memory_read",     "external_api",
      "memory_write", "network_local", "human_approval", "filesystem_read", "filesystem_write"};
  for (std::string_view capability : kCapabilities) {
    // Exact, case-sensitive comparison.
    if (capability == name) {
      return true;
    }
  }
  return false;
}

}  // namespace jelvi
