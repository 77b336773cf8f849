/*
 * Turns one field's constraint clauses into a JSON constraints object and later tests JSON values
 * against that object. check_field_constraints sends each clause by kind through add_constraint to
 * an adder that checks the clause against the field type and writes its keys. The first rejection
 * stops the loop and empties the object. value_satisfies_constraints passes each key through
 * holds_constraint, which knows only the keys the adders write, so any other key fails the value.
 */
#include "field_contracts/field_constraints.h"

#include <cmath>
#include <cstdint>
#include <set>

#include "field_contracts/builtin_types.h"
#include "field_contracts/number_reading.h"

namespace jelvi {

namespace {

constexpr std::uint64_t kLengthBoundLimit = 9007199254740992;  // 2^53, the first unsafe bound

std::string unsupported_constraint(std::string_view kind, std::string_view field_type) {
  std::string message = "constraint `";
  message.append(kind).append("` is unsupported for `").append(field_type).append("`");
  return message;
}

bool is_list_type(std::string_view type_ref) { return type_ref.starts_with("list:"); }

// Adds the bound of a min or max clause, or returns the rejection message.
std::optional<std::string> add_numeric_bound(JsonObject &constraints, const FieldConstraint &clause,
                                             std::string_view field_type) {
  // An empty field_type fails here as in every adder, so a field whose type did not resolve gets
  // an unsupported-constraint message for its first clause.
  if (field_type != kBuiltinIntType && field_type != kBuiltinFloatType) {
    return unsupported_constraint(clause.kind, field_type);
  }
  const std::optional<double> bound = read_decimal_double(clause.value);
  // read_decimal_double accepts inf and nan, so this test is what turns them away as bounds.
  if (!bound || !std::isfinite(*bound)) {
    return "numeric constraint requires a finite number";
  }
  // For Int, "1e3" passes as 1000, while "1.5" fails the trunc test and a magnitude above
  // kMaxSafeInteger fails too.
  if (field_type == kBuiltinIntType &&
      (std::trunc(*bound) != *bound || std::fabs(*bound) > static_cast<double>(kMaxSafeInteger))) {
    return "Int constraint requires a safe integer";
  }
  constraints[clause.kind] = *bound;
  return std::nullopt;
}

std::optional<std::string> add_length_bounds(JsonObject &constraints, const FieldConstraint &clause,
                                             std::string_view field_type) {
  if (field_type != kBuiltinTextType && !is_list_type(field_type)) {
    return unsupported_constraint(clause.kind, field_type);
  }
  const std::optional<std::uint64_t> lower = read_unsigned_integer(clause.value);
  // Without an upper value the single value bounds both sides: "length 5" gives min_length 5 and
  // max_length 5, while 3 with upper 10 gives 3 and 10.
  const std::optional<std::uint64_t> upper =
      read_unsigned_integer(clause.upper ? *clause.upper : clause.value);
  if (!lower || !upper || *lower >= kLengthBoundLimit || *upper >= kLengthBoundLimit) {
    return "length requires nonnegative safe integer bounds";
  }
  if (*lower > *upper) {
    return "length lower bound exceeds upper bound";
  }
  constraints["min_length"] = *lower;
  constraints["max_length"] = *upper;
  return std::nullopt;
}

std::optional<std::string> add_format(JsonObject &constraints, const FieldConstraint &clause,
                                      std::string_view field_type) {
  // Only the word "digits" on a Text field is accepted; any other word is reported as unsupported
  // for the type.
  if (field_type != kBuiltinTextType || clause.value != "digits") {
    return unsupported_constraint(clause.kind, field_type);
  }
  constraints["format"] = "digits";
  return std::nullopt;
}

std::optional<std::string> add_constraint(JsonObject &constraints, const FieldConstraint &clause,
                                          std::string_view field_type) {
  if (clause.kind == "min" || clause.kind == "max") {
    return add_numeric_bound(constraints, clause, field_type);
  }
  if (clause.kind == "length") {
    return add_length_bounds(constraints, clause, field_type);
  }
  if (clause.kind == "format") {
    return add_format(constraints, clause, field_type);
  }
  return unsupported_constraint(clause.kind, field_type);
}

// Characters of a UTF-8 text: every byte that does not continue a sequence starts one.
std::uint64_t count_characters(std::string_view text) {
  std::uint64_t count = 0;
  for (char byte : text) {
    // Example: "é" is the bytes 0xC3 0xA9; 0xA9 masked with 0xC0 is 0x80, a continuation byte, so
    // the text counts as one character.
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
      ++count;
    }
  }
  return count;
}

// The number of characters of a text or elements of an array, or nothing for other values.
std::optional<std::uint64_t> measured_length(const JsonValue &value) {
  if (value.is_string()) {
    return count_characters(value.get_ref<const std::string &>());
  }
  if (value.is_array()) {
    return value.size();
  }
  return std::nullopt;
}

bool is_digit_text(const JsonValue &value) {
  if (!value.is_string()) {
    return false;
  }
  const auto &text = value.get_ref<const std::string &>();
  // An empty text never satisfies "digits".
  if (text.empty()) {
    return false;
  }
  for (char byte : text) {
    if (byte < '0' || byte > '9') {
      return false;
    }
  }
  return true;
}

bool holds_constraint(const JsonValue &value, const std::string &key, const JsonValue &bound) {
  if (key == "format") {
    return is_digit_text(value);
  }
  if (key == "min" || key == "max") {
    // A value or bound that is not a number fails the check rather than being skipped.
    if (!value.is_number() || !bound.is_number()) {
      return false;
    }
    const double number = value.get<double>();
    const double limit = bound.get<double>();
    return key == "min" ? number >= limit : number <= limit;
  }
  if (key == "min_length" || key == "max_length") {
    const std::optional<std::uint64_t> length = measured_length(value);
    // add_length_bounds stores uint64_t values; a bound that is not an unsigned number fails the
    // value.
    if (!length || !bound.is_number_unsigned()) {
      return false;
    }
    const auto limit = bound.get<std::uint64_t>();
    return key == "min_length" ? *length >= limit : *length <= limit;
  }
  // Unknown keys fail every value.
  return false;
}

}  // namespace

FieldConstraintCheck check_field_constraints(const std::vector<FieldConstraint> &constraints,
                                             std::string_view field_type) {
  FieldConstraintCheck check;
  std::set<std::string_view> seen_kinds;
  for (const FieldConstraint &clause : constraints) {
    // Each kind may appear once, so a second "min" stops at its clause; "min" and "max" together
    // are allowed and compared after the loop.
    if (!seen_kinds.insert(clause.kind).second) {
      check.error = "duplicate field constraint `" + clause.kind + "`";
      break;
    }
    check.error = add_constraint(check.constraints, clause, field_type);
    if (check.error) {
      break;
    }
  }
  // min and max are compared once both are stored, so their source order does not matter: "max 5"
  // then "min 10" gives "min exceeds max".
  if (!check.error) {
    const auto min = check.constraints.find("min");
    const auto max = check.constraints.find("max");
    if (min != check.constraints.end() && max != check.constraints.end() &&
        min->second.get<double>() > max->second.get<double>()) {
      check.error = "min exceeds max";
    }
  }
  if (check.error) {
    // A rejection leaves no partial object: keys from clauses accepted earlier are dropped.
    check.constraints.clear();
  }
  return check;
}

bool value_satisfies_constraints(const JsonValue &value, const JsonObject &constraints) {
  for (const auto &[key, bound] : constraints) {
    // Stops at the first bound the value breaks.
    if (!holds_constraint(value, key, bound)) {
      return false;
    }
  }
  return true;
}

}  // namespace jelvi
