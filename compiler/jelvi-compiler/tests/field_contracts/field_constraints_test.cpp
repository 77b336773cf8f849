// The constraints object of a field, and values tested against it.

#include "field_contracts/field_constraints.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace jelvi {
namespace {

// Builds one clause with an empty source reference; only the two-bound length rows pass `upper`.
FieldConstraint clause(std::string kind, std::string value,
                       std::optional<std::string> upper = std::nullopt) {
  return FieldConstraint{std::move(kind), std::move(value), std::move(upper), SourceRef{}};
}

// The compact JSON of the object, or "error: " and the message.
std::string outcome_text(const std::vector<FieldConstraint> &clauses, std::string_view type) {
  const FieldConstraintCheck check = check_field_constraints(clauses, type);
  if (!check.ok()) {
    // Any error must leave the constraints object empty, and this check runs on every error row,
    // so a half-built object after a failure fails the test.
    EXPECT_TRUE(check.constraints.empty());
    return "error: " + *check.error;
  }
  // Object keys come out in sorted order, which is why the expected texts list max before min and
  // max_length before min_length.
  return JsonValue(check.constraints).dump();
}

// One row: a name for SCOPED_TRACE, the clauses in source order, the resolved type text (empty
// when unresolved) and the expected outcome text.
struct ConstraintCase {
  std::string name;
  std::vector<FieldConstraint> clauses;
  std::string type;
  std::string expected;
};

TEST(FieldConstraints, ClauseTable) {
  // The rows are built in a lambda that runs at once, so the table can stay const.
  const std::vector<ConstraintCase> cases = [] {
    std::vector<ConstraintCase> c;
    c.push_back({"no clause", {}, "builtin:Int", "{}"});
    c.push_back({"no clause, unresolved type", {}, "", "{}"});
    // Numeric bounds are stored as doubles even on Int, so 1 dumps as 1.0. On Int the value must
    // still be a safe integer, which is why 5.0 passes and 2.5 fails.
    c.push_back({"min on Int is a float", {clause("min", "1")}, "builtin:Int", R"({"min":1.0})"});
    c.push_back({"min 5.0 on Int", {clause("min", "5.0")}, "builtin:Int", R"({"min":5.0})"});
    c.push_back({"max 2.5 on Int",
                 {clause("max", "2.5")},
                 "builtin:Int",
                 "error: Int constraint requires a safe integer"});
    c.push_back({"min 2.5 on Float", {clause("min", "2.5")}, "builtin:Float", R"({"min":2.5})"});
    // Safe integers end at 2^53 - 1 = 9007199254740991, which passes on Int and dumps in exponent
    // form; 9007199254740992 fails on Int.
    c.push_back({"largest safe Int bound",
                 {clause("max", "9007199254740991")},
                 "builtin:Int",
                 R"({"max":9.007199254740991e+15})"});
    c.push_back({"negative safe Int bound",
                 {clause("min", "-9007199254740991")},
                 "builtin:Int",
                 R"({"min":-9.007199254740991e+15})"});
    c.push_back({"Int bound beyond safe",
                 {clause("max", "9007199254740992")},
                 "builtin:Int",
                 "error: Int constraint requires a safe integer"});
    // Float has no safe-integer rule, so 9007199254740993 is accepted and rounds to the nearest
    // double, 9007199254740992.
    c.push_back({"Float bound beyond safe",
                 {clause("max", "9007199254740993")},
                 "builtin:Float",
                 R"({"max":9.007199254740992e+15})"});
    c.push_back({"min exceeds max",
                 {clause("min", "10"), clause("max", "1")},
                 "builtin:Int",
                 "error: min exceeds max"});
    // Equal bounds pass; only a min strictly greater than max is an error.
    c.push_back({"equal bounds",
                 {clause("min", "3"), clause("max", "3")},
                 "builtin:Int",
                 R"({"max":3.0,"min":3.0})"});
    c.push_back({"duplicate min",
                 {clause("min", "1"), clause("min", "2")},
                 "builtin:Int",
                 "error: duplicate field constraint `min`"});
    // A repeated kind is caught before the second clause's value is read, so `length x` gives the
    // duplicate error rather than a bound error.
    c.push_back({"duplicate length before its own check",
                 {clause("length", "1"), clause("length", "x")},
                 "builtin:Text",
                 "error: duplicate field constraint `length`"});
    // The bad `max x` fails first and stops the check, so the later repeat of `max` is never
    // reported.
    c.push_back({"duplicate of a rejected kind never reached",
                 {clause("min", "1"), clause("max", "x"), clause("max", "2")},
                 "builtin:Int",
                 "error: numeric constraint requires a finite number"});
    // A single length value sets both min_length and max_length, and lengths stay JSON integers,
    // unlike numeric bounds.
    c.push_back({"length 5 on Text",
                 {clause("length", "5")},
                 "builtin:Text",
                 R"({"max_length":5,"min_length":5})"});
    c.push_back({"length 2..8",
                 {clause("length", "2", "8")},
                 "builtin:Text",
                 R"({"max_length":8,"min_length":2})"});
    c.push_back({"length 8..2",
                 {clause("length", "8", "2")},
                 "builtin:Text",
                 "error: length lower bound exceeds upper bound"});
    c.push_back({"length 0",
                 {clause("length", "0")},
                 "builtin:Text",
                 R"({"max_length":0,"min_length":0})"});
    // 2^53 is outside the safe range for length as well, and the upper bound of a pair is held to
    // the same rule.
    c.push_back({"length 2^53",
                 {clause("length", "9007199254740992")},
                 "builtin:Text",
                 "error: length requires nonnegative safe integer bounds"});
    c.push_back({"length upper 2^53",
                 {clause("length", "1", "9007199254740992")},
                 "builtin:Text",
                 "error: length requires nonnegative safe integer bounds"});
    c.push_back({"length bound check before order check",
                 {clause("length", "9", "99999999999999999999")},
                 "builtin:Text",
                 "error: length requires nonnegative safe integer bounds"});
    c.push_back({"length largest safe",
                 {clause("length", "9007199254740991")},
                 "builtin:Text",
                 R"({"max_length":9007199254740991,"min_length":9007199254740991})"});
    c.push_back({"length with a fraction",
                 {clause("length", "1.5")},
                 "builtin:Text",
                 "error: length requires nonnegative safe integer bounds"});
    // A leading plus sign is accepted for a length, while a fraction is not.
    c.push_back({"length with a sign",
                 {clause("length", "+3")},
                 "builtin:Text",
                 R"({"max_length":3,"min_length":3})"});
    // Length applies to Text and to list types with an element, but not to optional types or to a
    // bare "list".
    c.push_back({"length on List of Int",
                 {clause("length", "3")},
                 "list:builtin:Int",
                 R"({"max_length":3,"min_length":3})"});
    c.push_back({"length on Optional of Text",
                 {clause("length", "3")},
                 "optional:builtin:Text",
                 "error: constraint `length` is unsupported for `optional:builtin:Text`"});
    c.push_back({"length on a bare list prefix",
                 {clause("length", "3")},
                 "list",
                 "error: constraint `length` is unsupported for `list`"});
    // In these rows `digits` is the only format value accepted. Another value such as email gets
    // the same unsupported-for-type message as a wrong type.
    c.push_back({"format digits on Text",
                 {clause("format", "digits")},
                 "builtin:Text",
                 R"({"format":"digits"})"});
    c.push_back({"format email",
                 {clause("format", "email")},
                 "builtin:Text",
                 "error: constraint `format` is unsupported for `builtin:Text`"});
    c.push_back({"format digits on Int",
                 {clause("format", "digits")},
                 "builtin:Int",
                 "error: constraint `format` is unsupported for `builtin:Int`"});
    c.push_back({"min on Text",
                 {clause("min", "1")},
                 "builtin:Text",
                 "error: constraint `min` is unsupported for `builtin:Text`"});
    c.push_back({"max on Optional of Int",
                 {clause("max", "1")},
                 "optional:builtin:Int",
                 "error: constraint `max` is unsupported for `optional:builtin:Int`"});
    // Numeric values may use exponent form, so 1e3 reads as 1000.0. NaN, either infinity, words
    // and values that overflow a double all give the one finite-number error.
    c.push_back(
        {"string 1e3 on Float", {clause("min", "1e3")}, "builtin:Float", R"({"min":1000.0})"});
    c.push_back({"nan",
                 {clause("min", "nan")},
                 "builtin:Float",
                 "error: numeric constraint requires a finite number"});
    c.push_back({"infinity",
                 {clause("max", "-Infinity")},
                 "builtin:Float",
                 "error: numeric constraint requires a finite number"});
    c.push_back({"not a number",
                 {clause("min", "one")},
                 "builtin:Int",
                 "error: numeric constraint requires a finite number"});
    c.push_back({"overflowing number",
                 {clause("min", "1e999")},
                 "builtin:Float",
                 "error: numeric constraint requires a finite number"});
    // An unresolved type supports no constraint, though an empty clause list on it still gives an
    // empty object.
    c.push_back({"unresolved type",
                 {clause("min", "1")},
                 "",
                 "error: constraint `min` is unsupported for ``"});
    c.push_back({"unknown kind",
                 {clause("pattern", "x")},
                 "builtin:Text",
                 "error: constraint `pattern` is unsupported for `builtin:Text`"});
    c.push_back({"all text clauses",
                 {clause("format", "digits"), clause("length", "5")},
                 "builtin:Text",
                 R"({"format":"digits","max_length":5,"min_length":5})"});
    // Clauses are checked in order, and only the first error is reported.
    c.push_back({"first error stops",
                 {clause("format", "x"), clause("min", "1")},
                 "builtin:Int",
                 "error: constraint `format` is unsupported for `builtin:Int`"});
    return c;
  }();
  for (const ConstraintCase &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome_text(c.clauses, c.type), c.expected);
  }
}

struct SatisfyCase {
  // Parsed into an object for each row; every row's text is a JSON object, as get<JsonObject>
  // needs.
  std::string constraints;  // JSON text
  JsonValue value;
  bool expected;
};

TEST(FieldConstraints, ValuesAgainstConstraints) {
  // An empty object accepts any value, null included. Strings are measured in characters, not
  // bytes: three two-byte characters (six bytes) meet a max_length of 3. Arrays are measured by
  // element count, and numbers fail any length rule. Digits accepts only non-empty strings of
  // ASCII 0-9, so a non-ASCII two-byte character is refused. Numeric bounds are inclusive and
  // accept integers or floats, but not strings or booleans. A key the test does not know makes
  // every value fail.
  const std::vector<SatisfyCase> cases = {
      {"{}", JsonValue("anything"), true},
      {"{}", JsonValue(nullptr), true},
      {R"({"min_length":2,"max_length":3})", JsonValue("\xC3\xA9\xC3\xA9\xC3\xA9"), true},
      {R"({"min_length":2,"max_length":3})", JsonValue("abcd"), false},
      {R"({"min_length":2,"max_length":3})", JsonValue("a"), false},
      {R"({"min_length":2,"max_length":3})", JsonValue::array({1, 2}), true},
      {R"({"min_length":2,"max_length":3})", JsonValue::array({1, 2, 3, 4}), false},
      {R"({"min_length":2,"max_length":3})", JsonValue(std::uint64_t{2}), false},
      {R"({"min_length":1})", JsonValue::array(), false},
      {R"({"format":"digits"})", JsonValue("0123"), true},
      {R"({"format":"digits"})", JsonValue(""), false},
      {R"({"format":"digits"})", JsonValue("12a"), false},
      {R"({"format":"digits"})", JsonValue(std::uint64_t{12}), false},
      {R"({"format":"digits"})", JsonValue("\xD9\xA1"), false},
      {R"({"min":0.0})", JsonValue(std::uint64_t{0}), true},
      {R"({"min":0.0})", JsonValue(0.0), true},
      {R"({"min":0.0})", JsonValue(std::int64_t{-1}), false},
      {R"({"min":0.0})", JsonValue("5"), false},
      {R"({"max":2.5})", JsonValue(2.5), true},
      {R"({"max":2.5})", JsonValue(std::uint64_t{3}), false},
      {R"({"min":1.0,"max":5.0})", JsonValue(std::uint64_t{3}), true},
      {R"({"min":1.0,"max":5.0})", JsonValue(std::uint64_t{6}), false},
      {R"({"min":1.0})", JsonValue(true), false},
      {R"({"unknown":1})", JsonValue(std::uint64_t{1}), false},
  };
  for (const SatisfyCase &c : cases) {
    SCOPED_TRACE(c.constraints + " / " + c.value.dump());
    const JsonValue constraints = JsonValue::parse(c.constraints);
    EXPECT_EQ(value_satisfies_constraints(c.value, constraints.get<JsonObject>()), c.expected);
  }
}

// Feeds the object from check_field_constraints straight into value_satisfies_constraints: a
// one-element list meets length 1..3 and an empty list does not.
TEST(FieldConstraints, CheckedObjectFeedsTheValueTest) {
  const FieldConstraintCheck check =
      check_field_constraints({clause("length", "1", "3")}, "list:builtin:Text");
  ASSERT_TRUE(check.ok());
  EXPECT_TRUE(value_satisfies_constraints(JsonValue::array({"a"}), check.constraints));
  EXPECT_FALSE(value_satisfies_constraints(JsonValue::array(), check.constraints));
}

}  // namespace
}  // namespace jelvi
