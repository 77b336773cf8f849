// The document, its definitions, budgets, run limits and imports, in both forms.

#include <gtest/gtest.h>

#include "fixtures.h"

namespace jelvi {
namespace {

using testing::expect_read_cases;
using testing::outcome;
using testing::read_fixture;
using testing::ReadCase;

// A valid array-form document whose position 3, 5 and 6 hold what the test puts there.
std::string document_array(const char* features, const char* imports, const char* budgets) {
  // The other seven positions are fixed, so each call yields the ten elements AirDocument expects.
  // Positions 0 to 2 hold the profile strings 'v', 'c' and 'j', position 4 holds the module and
  // position 7 the definitions, and positions 8 and 9 hold empty lists. The arguments are pasted
  // in as raw fixture text, so a caller passes JSON such as "[]" or "null", not values.
  return std::string("['v', 'c', 'j', ") + features + ", $MOD, " + imports + ", " + budgets +
         ", $DEFS, [], []]";
}

// A short array's error does not give the input count; it gives the first missing position that
// has no default. Three elements report 4, because features at 3 may be absent but the module at 4
// may not. Five report 7, because imports and budgets may be absent but the definitions may not.
// Null is taken only where a position is optional, as for budgets; sequences such as features and
// imports reject it.
TEST(DocumentRecords, ArrayForm) {
  const std::string null_budgets = document_array("[]", "[]", "null");
  const std::string null_features = document_array("null", "[]", "null");
  const std::string null_imports = document_array("[]", "null", "null");
  // The run limit value is u64, so a negative integer fails as an invalid value and a fraction as
  // an invalid type. The $SA row shows that a nested SourceRef may take its array form inside an
  // array-form record.
  const ReadCase cases[] = {
      {"null budgets", outcome<AirDocument>, null_budgets.c_str(), "ok"},
      {"null features", outcome<AirDocument>, null_features.c_str(),
       "invalid type: null, expected a sequence"},
      {"null imports", outcome<AirDocument>, null_imports.c_str(),
       "invalid type: null, expected a sequence"},
      {"null module", outcome<AirDocument>, "['v', 'c', 'j', [], null]",
       "invalid type: null, expected struct AirModule"},
      {"three elements", outcome<AirDocument>, "['v', 'c', 'j']",
       "invalid length 4, expected struct AirDocument with 10 elements"},
      {"five elements", outcome<AirDocument>, "['v', 'c', 'j', [], $MOD]",
       "invalid length 7, expected struct AirDocument with 10 elements"},
      {"any profile text, the empty one included", outcome<AirDocument>,
       "['', 'other', '', [], $MOD, [], null, $DEFS, [], []]", "ok"},
      {"definitions of one element", outcome<AirDefinitions>, "[[]]",
       "invalid length 3, expected struct AirDefinitions with 9 elements"},
      {"definitions of eight", outcome<AirDefinitions>, "[[], [], [], [], [], [], [], []]", "ok"},
      {"budgets holding an array", outcome<AirBudgets>, "[[]]",
       "invalid type: sequence, expected a map"},
      {"budgets of two", outcome<AirBudgets>, "[{}, 'second']",
       "invalid length 2, expected fewer elements in array"},
      {"negative run limit", outcome<AirRunLimit>, "[-1, $S]",
       "invalid value: integer `-1`, expected u64"},
      {"fractional run limit", outcome<AirRunLimit>, "[1.5, $S]",
       "invalid type: floating point `1.5`, expected u64"},
      {"run limit without span", outcome<AirRunLimit>, "[5]",
       "invalid length 1, expected struct AirRunLimit with 2 elements"},
      {"import of four", outcome<AirImport>, "['type', 'T', 'lib', 'type:lib/T']",
       "invalid length 4, expected struct AirImport with 5 elements"},
      {"import with a span array", outcome<AirImport>, "['type', 'T', 'lib', 'type:lib/T', $SA]",
       "ok"},
  };
  // Each row is read through its own outcome<R> and compared with its expected text; a mismatch
  // reports the row's label and fixture.
  expect_read_cases(cases);
}

// A null at position 6 leaves budgets absent. The array [{}] there is a budgets record whose one
// position holds an empty map, so run is present and empty, whereas the object form rejects
// budgets {} for a missing run.
TEST(DocumentRecords, ArrayFormValues) {
  const AirDocument absent = read_fixture<AirDocument>(document_array("[]", "[]", "null"));
  EXPECT_FALSE(absent.budgets.has_value());
  EXPECT_EQ(absent.air_schema_version, "v");
  EXPECT_EQ(absent.module.id, "module:m");

  const AirDocument empty_run =
      read_fixture<AirDocument>(document_array("['f']", "[]", "[{}]"));
  ASSERT_TRUE(empty_run.budgets.has_value());
  EXPECT_TRUE(empty_run.budgets->run.empty());
  EXPECT_EQ(empty_run.required_features, std::vector<std::string>{"f"});

  // Eight positions are enough for AirDefinitions, and the trigger list then reads as empty.
  const AirDefinitions eight = read_fixture<AirDefinitions>("[[], [], [], [], [], [], [], []]");
  EXPECT_TRUE(eight.triggers.empty());
}

// The run map takes any key, the empty one included, and each entry may be in the array or the
// object form. Iteration follows sorted key order, not written order: "" comes before "max_steps",
// which comes before "zeta".
TEST(DocumentRecords, RunLimitMap) {
  const AirBudgets budgets = read_fixture<AirBudgets>(
      "{'run': {'zeta': [3, $SA], '': {'value': 1, 'source_ref': $S}, 'max_steps': [2, $S]}}");
  std::vector<std::string> keys;
  for (const auto& [key, limit] : budgets.run) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"", "max_steps", "zeta"}));
  EXPECT_EQ(budgets.run.at("").value, 1u);
  EXPECT_EQ(budgets.run.at("max_steps").value, 2u);
  EXPECT_EQ(budgets.run.at("zeta").value, 3u);
  // The $SA array and the $S object both read to kFixtureSpan.
  EXPECT_EQ(budgets.run.at("zeta").source_ref, testing::kFixtureSpan);
  // One bad entry fails the whole map with the entry's own type error, and the message names no
  // key.
  EXPECT_EQ(outcome<AirBudgets>("{'run': {'a': [1, $S], 'b': 'x'}}"),
            "invalid type: string \"x\", expected struct AirRunLimit");
}

// Keys are read in sorted order, not written order, and the first bad present value in that order
// wins over any missing field; with {'module': 1, 'definitions': 2} the error is about
// definitions. Missing fields are then reported in declaration order, so module is named before
// definitions. AirDocument and AirImport ignore unknown keys, even ones that differ only in case,
// while AirBudgets and AirRunLimit reject them. Such a key fails the read first only if it sorts
// before a bad value, as 'aaa' does before 'source_ref' and 'zzz' does not.
TEST(DocumentRecords, ObjectForm) {
  const ReadCase cases[] = {
      {"without budgets", outcome<AirDocument>,
       "{'air_schema_version': 'v', 'air_capability_profile': 'c', 'air_json_profile': 'j', "
       "'module': $MOD, 'definitions': $DEFS, 'execution_graphs': [], 'trace_points': []}",
       "ok"},
      {"budgets of an empty object", outcome<AirDocument>,
       "{'air_schema_version': 'v', 'air_capability_profile': 'c', 'air_json_profile': 'j', "
       "'module': $MOD, 'definitions': $DEFS, 'execution_graphs': [], 'trace_points': [], "
       "'budgets': {}}",
       "missing field `run`"},
      {"null features", outcome<AirDocument>,
       "{'air_schema_version': 'v', 'air_capability_profile': 'c', 'air_json_profile': 'j', "
       "'module': $MOD, 'definitions': $DEFS, 'execution_graphs': [], 'trace_points': [], "
       "'required_features': null}",
       "invalid type: null, expected a sequence"},
      {"extra key of any value", outcome<AirDocument>,
       "{'air_schema_version': 'v', 'air_capability_profile': 'c', 'air_json_profile': 'j', "
       "'module': $MOD, 'definitions': $DEFS, 'execution_graphs': [], 'trace_points': [], "
       "'zzz': [1, 'a', null, {'b': 2.5}], 'Module': 7}",
       "ok"},
      {"no module and no definitions", outcome<AirDocument>,
       "{'air_schema_version': 'v', 'air_capability_profile': 'c', 'air_json_profile': 'j', "
       "'execution_graphs': [], 'trace_points': []}",
       "missing field `module`"},
      {"a bad module before a missing version", outcome<AirDocument>,
       "{'air_capability_profile': 'c', 'air_json_profile': 'j', 'module': 'm', "
       "'definitions': $DEFS, 'execution_graphs': [], 'trace_points': []}",
       "invalid type: string \"m\", expected struct AirModule"},
      {"definitions come before module in key order", outcome<AirDocument>,
       "{'module': 1, 'definitions': 2}", "invalid type: integer `2`, expected struct AirDefinitions"},
      {"empty definitions", outcome<AirDefinitions>, "{}", "missing field `types`"},
      {"definitions with the required lists only", outcome<AirDefinitions>, "$DEFS", "ok"},
      {"budgets with a key before run", outcome<AirBudgets>, "{'aaa': 1, 'run': {}}",
       "unknown field `aaa`, expected `run`"},
      {"budgets with a key after run", outcome<AirBudgets>, "{'run': {}, 'zzz': 1}",
       "unknown field `zzz`, expected `run`"},
      {"a bad run before a later unknown key", outcome<AirBudgets>, "{'run': [], 'zzz': 1}",
       "invalid type: sequence, expected a map"},
      {"budgets key in another case", outcome<AirBudgets>, "{'Run': {}}",
       "unknown field `Run`, expected `run`"},
      {"empty run limit", outcome<AirRunLimit>, "{}", "missing field `value`"},
      {"run limit with value only", outcome<AirRunLimit>, "{'value': 1}",
       "missing field `source_ref`"},
      {"run limit with a third key", outcome<AirRunLimit>,
       "{'value': 1, 'source_ref': $S, 'note': 'x'}",
       "unknown field `note`, expected `value` or `source_ref`"},
      {"run limit with only an unknown key", outcome<AirRunLimit>, "{'extra': 1}",
       "unknown field `extra`, expected `value` or `source_ref`"},
      {"bad span before a later unknown key", outcome<AirRunLimit>,
       "{'value': 1, 'source_ref': 'x', 'zzz': 1}",
       "invalid type: string \"x\", expected struct SourceRef"},
      {"unknown key before a bad span", outcome<AirRunLimit>,
       "{'value': 1, 'source_ref': 'x', 'aaa': 1}",
       "unknown field `aaa`, expected `value` or `source_ref`"},
      {"a bad span before a bad value", outcome<AirRunLimit>, "{'value': -1, 'source_ref': 5}",
       "invalid type: integer `5`, expected struct SourceRef"},
      {"import with an extra key", outcome<AirImport>,
       "{'kind': 'type', 'name': 'T', 'from_module': 'lib', 'target_ref': 't', 'source_ref': $S, "
       "'Kind': 1}",
       "ok"},
      {"import without a span", outcome<AirImport>,
       "{'kind': 'type', 'name': 'T', 'from_module': 'lib', 'target_ref': 't'}",
       "missing field `source_ref`"},
  };
  expect_read_cases(cases);
}

// base leaves off its closing brace so each case can append optional keys. A missing budgets key
// and an explicit null both leave budgets absent, and {'run': {}} gives present budgets with an
// empty run. Missing required_features and imports read as empty lists, and an empty schema
// version is kept as it is.
TEST(DocumentRecords, ObjectFormValues) {
  const std::string base =
      "{'air_schema_version': '', 'air_capability_profile': 'c', 'air_json_profile': 'j', "
      "'module': $MOD, 'definitions': $DEFS, 'execution_graphs': [], 'trace_points': []";
  const AirDocument without = read_fixture<AirDocument>(base + "}");
  EXPECT_FALSE(without.budgets.has_value());
  EXPECT_TRUE(without.required_features.empty());
  EXPECT_TRUE(without.imports.empty());
  EXPECT_EQ(without.air_schema_version, "");
  EXPECT_FALSE(read_fixture<AirDocument>(base + ", 'budgets': null}").budgets.has_value());
  const AirDocument empty_run = read_fixture<AirDocument>(base + ", 'budgets': {'run': {}}}");
  ASSERT_TRUE(empty_run.budgets.has_value());
  EXPECT_TRUE(empty_run.budgets->run.empty());

  // $DEFS lists only the six required lists, so memories, constants and triggers fall back to
  // empty.
  const AirDefinitions definitions = read_fixture<AirDefinitions>("$DEFS");
  EXPECT_TRUE(definitions.memories.empty());
  EXPECT_TRUE(definitions.constants.empty());
  EXPECT_TRUE(definitions.triggers.empty());
}

}  // namespace
}  // namespace jelvi
