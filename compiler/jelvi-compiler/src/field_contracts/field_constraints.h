#pragma once

// Field contracts: the constraint clauses of one record field turned into its constraints object,
// and the test of a value against such an object.
//
// The constraints object holds any of the keys format ("digits"), max and min (floating-point
// bounds), max_length and min_length (unsigned bounds on characters of a Text or elements of a
// List). An object without keys means the field has no contract.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_value.h"
#include "parser/ast/declaration.h"

namespace jelvi {

// The result of checking one field's clauses: the constraints object, or the message of the first
// clause that was rejected (the caller attaches code and span).
struct FieldConstraintCheck {
  JsonObject constraints;            // empty when `error` is set
  std::optional<std::string> error;  // the rejection message

  bool ok() const { return !error.has_value(); }
};

// Checks the clauses in source order against the field's type text (empty when the type did not
// resolve) and builds the constraints object.
FieldConstraintCheck check_field_constraints(const std::vector<FieldConstraint> &constraints,
                                             std::string_view field_type);

// Whether `value` keeps every bound of `constraints`; true for an object without keys.
bool value_satisfies_constraints(const JsonValue &value, const JsonObject &constraints);

}  // namespace jelvi
