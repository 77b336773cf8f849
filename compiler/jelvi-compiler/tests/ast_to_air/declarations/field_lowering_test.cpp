// Constraints and defaults of record fields, lowered into the declaration table with their
// diagnostics.

#include "ast_to_air/declarations/field_lowering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_source.h"

namespace jelvi {
namespace {

using testing_support::diagnostic_lines;
using testing_support::parse_module;

using Lines = std::vector<std::string>;

// The one message every rejected default carries, with the default's own text in the brackets.
const std::string kDefaultMessage =
    "default requires a typed scalar literal, date literal, none(Type) or empty list satisfying "
    "the field constraints";

// constraints is "{}" when none survive; default_value is "-" when the field has no default or it
// was rejected.
struct FieldCase {
  std::string field;          // one field line of type T
  std::string constraints;    // compact JSON
  std::string default_value;  // compact JSON, or "-"
  Lines diagnostics;
};

// Lowers the only field of T in a module that also declares Order and imports Customer.
struct LoweredField {
  std::string constraints;
  std::string default_value;
  Lines diagnostics;
};

// The build lowers every field once and adds its diagnostics. Calling lower_field_constraints and
// lower_field_default again on the same table, whose maps resolve Order and Customer, must report
// exactly what the build reported. That holds only if lowering is repeatable and the build raises
// nothing else for this module.
LoweredField lower_field(const std::string &source) {
  const SourceFileAst syntax_tree = parse_module(source);
  DeclarationTable table = build_declaration_table(syntax_tree);
  // The table's own build lowered the field once; lower it again on its own.
  const Lines build_diagnostics = diagnostic_lines(source, table.diagnostics);
  // Cleared so that only the direct calls' diagnostics are collected below.
  table.diagnostics.clear();
  const auto &type =
      testing_support::declaration_named(syntax_tree, "T").as<DeclarationKind::Type>();
  const FieldDeclaration &field = type.fields.front();
  LoweredField lowered;
  // The constraint map is wrapped in JsonValue and dumped compactly, with sorted keys, e.g.
  // {"max_length":3,"min_length":1}.
  lowered.constraints = JsonValue(lower_field_constraints(table, field)).dump();
  const std::optional<JsonValue> default_value = lower_field_default(table, field);
  lowered.default_value = default_value ? default_value->dump() : "-";
  lowered.diagnostics = diagnostic_lines(source, table.diagnostics);
  EXPECT_EQ(build_diagnostics, lowered.diagnostics);
  return lowered;
}

// Float accepts the integer 5, but Int rejects 5.0. Parentheses unwrap at any depth for scalars
// only, so ([]) and (none(Text)) fail. [] passes only when min_length is 0 or unset, and a
// non-empty list fails. none(T) must name the Optional's own inner type, local or imported.
// date(…) must be a real calendar day: 2024-02-29 passes and 2023-02-29 fails. Bounds are
// inclusive. 9007199254740991 (2^53 − 1) passes and one more fails. `length 2` sets both bounds to
// 2 and accepts a four-byte default, so bytes are not what is counted. An unknown type's name
// prints empty, and min above max drops the constraints and rejects the default.
TEST(FieldLowering, DefaultsAndContracts) {
  const std::vector<FieldCase> cases = {
      {"a is Int", "{}", "-", {}},
      {"a is Int default 5", "{}", "5", {}},
      {"a is Float default 5", "{}", "5", {}},
      {"a is Float default 5.0", "{}", "5.0", {}},
      {"a is Int default 5.0", "{}", "-", {"InvalidFieldDefault [5.0] " + kDefaultMessage}},
      {"a is Int default (5)", "{}", "5", {}},
      {"a is Int default ((5))", "{}", "5", {}},
      {"a is List of Text default ([])",
       "{}",
       "-",
       {"InvalidFieldDefault [([])] " + kDefaultMessage}},
      {"a is Optional of Text default (none(Text))",
       "{}",
       "-",
       {"InvalidFieldDefault [(none(Text))] " + kDefaultMessage}},
      {"a is List of Text default []", "{}", "[]", {}},
      {"a is List of Order default []", "{}", "[]", {}},
      {"a is List of Text length 1..3 default []",
       R"({"max_length":3,"min_length":1})",
       "-",
       {"InvalidFieldDefault [[]] " + kDefaultMessage}},
      {"a is List of Text length 0..3 default []", R"({"max_length":3,"min_length":0})", "[]", {}},
      {"a is Text default []", "{}", "-", {"InvalidFieldDefault [[]] " + kDefaultMessage}},
      {"a is List of Int default [1]", "{}", "-", {"InvalidFieldDefault [[1]] " + kDefaultMessage}},
      {"a is Optional of Text default none(Text)", "{}", R"({"present":false})", {}},
      {"a is Optional of Customer default none(Customer)", "{}", R"({"present":false})", {}},
      {"a is Optional of Int default none(Text)",
       "{}",
       "-",
       {"InvalidFieldDefault [none(Text)] " + kDefaultMessage}},
      {"a is Text default none(Text)",
       "{}",
       "-",
       {"InvalidFieldDefault [none(Text)] " + kDefaultMessage}},
      {"a is Optional of Missing default none(Missing)",
       "{}",
       "-",
       {"InvalidFieldDefault [none(Missing)] " + kDefaultMessage}},
      {"a is Date default date(\"2024-02-29\")", "{}", R"("2024-02-29")", {}},
      {"a is Date default \"2024-02-29\"",
       "{}",
       "-",
       {"InvalidFieldDefault [\"2024-02-29\"] " + kDefaultMessage}},
      {"a is Date default date(\"2023-02-29\")",
       "{}",
       "-",
       {"InvalidFieldDefault [date(\"2023-02-29\")] " + kDefaultMessage}},
      {"a is Text format \"digits\" default \"12a\"",
       R"({"format":"digits"})",
       "-",
       {"InvalidFieldDefault [\"12a\"] " + kDefaultMessage}},
      {"a is Text format \"digits\" default \"123\"", R"({"format":"digits"})", R"("123")", {}},
      {"a is Int min 1 default 0",
       R"({"min":1.0})",
       "-",
       {"InvalidFieldDefault [0] " + kDefaultMessage}},
      {"a is Int min 0 default 0", R"({"min":0.0})", "0", {}},
      {"a is Float max 2.5 default 3",
       R"({"max":2.5})",
       "-",
       {"InvalidFieldDefault [3] " + kDefaultMessage}},
      {"a is Text length 2 default \"\xC3\xA9\xC3\xA9\"",
       R"({"max_length":2,"min_length":2})",
       "\"\xC3\xA9\xC3\xA9\"",
       {}},
      {"a is Text min 1 default \"x\"",
       "{}",
       "-",
       {"InvalidFieldConstraint [a is Text min 1 default \"x\"] constraint `min` is unsupported "
        "for `builtin:Text`",
        "InvalidFieldDefault [\"x\"] " + kDefaultMessage}},
      {"a is Int default x", "{}", "-", {"InvalidFieldDefault [x] " + kDefaultMessage}},
      {"a is Int default 1 + 1", "{}", "-", {"InvalidFieldDefault [1 + 1] " + kDefaultMessage}},
      {"a is Optional of Int default some(1)",
       "{}",
       "-",
       {"InvalidFieldDefault [some(1)] " + kDefaultMessage}},
      {"a is Int default 9007199254740992",
       "{}",
       "-",
       {"InvalidFieldDefault [9007199254740992] " + kDefaultMessage}},
      {"a is Int default 9007199254740991", "{}", "9007199254740991", {}},
      {"a is Boolean default true", "{}", "true", {}},
      {"a is Text default true", "{}", "-", {"InvalidFieldDefault [true] " + kDefaultMessage}},
      {"a is Text default \"hi\"", "{}", R"("hi")", {}},
      {"a is Missing default 1", "{}", "-", {"InvalidFieldDefault [1] " + kDefaultMessage}},
      {"a is Missing min 1",
       "{}",
       "-",
       {"InvalidFieldConstraint [a is Missing min 1] constraint `min` is unsupported for ``"}},
      {"a is Order default 1", "{}", "-", {"InvalidFieldDefault [1] " + kDefaultMessage}},
      {"a is Int min 5 max 1 default 3",
       "{}",
       "-",
       {"InvalidFieldConstraint [a is Int min 5 max 1 default 3] min exceeds max",
        "InvalidFieldDefault [3] " + kDefaultMessage}},
  };
  // Customer is imported and Order declared so that List of Order and none(Customer) can resolve,
  // and the case's field is the only field of T.
  for (const FieldCase &c : cases) {
    SCOPED_TRACE(c.field);
    const std::string source =
        "module m\nimport type Customer from crm\ntype Order\n    id is Text\n"
        "type T\n    " +
        c.field + "\n";
    const LoweredField lowered = lower_field(source);
    EXPECT_EQ(lowered.constraints, c.constraints);
    EXPECT_EQ(lowered.default_value, c.default_value);
    EXPECT_EQ(lowered.diagnostics, c.diagnostics);
  }
}

// An integer default on a Float field is stored as the unsigned integer 5, not converted to 5.0.
TEST(FieldLowering, IntDefaultOnFloatStaysAnInteger) {
  const std::string source = "module m\ntype T\n    a is Float default 5\n";
  const DeclarationTable table = build_declaration_table(parse_module(source));
  const std::optional<JsonValue> &value = table.record_fields.at("type:m/T").at("a").default_value;
  ASSERT_TRUE(value.has_value());
  EXPECT_TRUE(value->is_number_unsigned());
  EXPECT_EQ(value->get<std::uint64_t>(), 5u);
}

}  // namespace
}  // namespace jelvi
