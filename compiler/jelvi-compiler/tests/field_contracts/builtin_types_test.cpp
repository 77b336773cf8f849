// Builtin type texts, numeric and compatible types, civil dates and capability names.

#include "field_contracts/builtin_types.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace jelvi {
namespace {

// The constructors and the two constants must give exactly these strings, because the pair and
// constraint tables spell the same texts by hand.
TEST(BuiltinTypes, ConstructorsMakeTheBuiltinTexts) {
  EXPECT_EQ(builtin_int_type(), "builtin:Int");
  EXPECT_EQ(builtin_text_type(), "builtin:Text");
  EXPECT_EQ(builtin_float_type(), "builtin:Float");
  EXPECT_EQ(builtin_boolean_type(), "builtin:Boolean");
  EXPECT_EQ(kBuiltinDateType, "builtin:Date");
  EXPECT_EQ(kBuiltinApprovalType, "builtin:Approval");
}

// One row of the pair table: either side may be absent, as for an unresolved type, and the two
// flags are the expected results of the numeric and compatible checks.
struct TypePairCase {
  std::optional<TypeRef> left;
  std::optional<TypeRef> right;
  bool numeric;
  bool compatible;
};

TEST(BuiltinTypes, NumericAndCompatiblePairs) {
  const std::optional<TypeRef> none;
  // By these rows, numeric means both sides are builtin Int or Float in either order. Compatible
  // also accepts identical texts such as Text with Text or the same list type. Neither flag holds
  // for Int list against Float list, optional Int against optional Float, or Order types from
  // different modules. An absent side makes both false, and "builtin:int" is not Int because case
  // matters.
  const TypePairCase cases[] = {
      {"builtin:Int", "builtin:Float", true, true},
      {"builtin:Float", "builtin:Int", true, true},
      {"builtin:Float", "builtin:Float", true, true},
      {"builtin:Int", "builtin:Int", true, true},
      {"builtin:Int", none, false, false},
      {none, "builtin:Int", false, false},
      {none, none, false, false},
      {"builtin:Int", "builtin:Text", false, false},
      {"builtin:Text", "builtin:Text", false, true},
      {"optional:builtin:Int", "optional:builtin:Float", false, false},
      {"list:type:shop/Order", "list:type:shop/Order", false, true},
      {"list:builtin:Int", "list:builtin:Float", false, false},
      {"builtin:int", "builtin:Float", false, false},
      {"type:shop/Order", "type:other/Order", false, false},
  };
  for (const TypePairCase &c : cases) {
    // Labels a failure with both sides and writes "<absent>" for a missing one, so the failing row
    // can be found.
    SCOPED_TRACE(c.left.value_or("<absent>") + " / " + c.right.value_or("<absent>"));
    EXPECT_EQ(are_numeric_types(c.left, c.right), c.numeric);
    EXPECT_EQ(is_compatible_type(c.left, c.right), c.compatible);
  }
}

TEST(BuiltinTypes, CivilDates) {
  // A date must be a four-digit year, a two-digit month and a two-digit day joined by hyphens. The
  // year starts at 0001, month lengths are kept, and leap years follow the Gregorian rule (2000
  // has 29 February, 1900 does not). Surrounding spaces, a sign, a time part or another separator
  // are refused.
  const std::pair<const char *, bool> cases[] = {
      {"2024-02-29", true},   {"2000-02-29", true},   {"0001-01-01", true},
      {"9999-12-31", true},   {"2023-01-31", true},   {"2023-04-30", true},
      {"2023-12-31", true},   {"2023-02-28", true},   {"2023-02-29", false},
      {"1900-02-29", false},  {"0000-01-01", false},  {"2024-00-10", false},
      {"2024-13-01", false},  {"2024-04-31", false},  {"2024-06-31", false},
      {"2024-09-31", false},  {"2024-11-31", false},  {"2024-01-32", false},
      {"2024-01-00", false},  {"2024-1-01", false},   {"2024/01/01", false},
      {" 2024-01-01", false}, {"2024-01-01 ", false}, {"2024-01-01T00:00", false},
      {"+024-01-01", false},  {"2024-0a-01", false},  {"", false},
      {"20240101", false},    {"2024--1-01", false},
  };
  for (const auto &[text, valid] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(is_valid_civil_date(text), valid);
  }
}

// Names match exactly and by case; near misses such as a capital letter, a trailing space, a
// plural or a bare prefix like "memory" are refused.
TEST(BuiltinTypes, KnownCapabilities) {
  for (const char *name :
       {"network", "process", "secret_read", "memory_read", "external_api", "memory_write",
        "network_local", "human_approval", "filesystem_read", "filesystem_write"}) {
    EXPECT_TRUE(is_known_capability(name)) << name;
  }
  for (const char *name : {"Network", "filesystem", "", "network ", "memory", "clock",
                           "filesystem_writes", "secret_write"}) {
    EXPECT_FALSE(is_known_capability(name)) << name;
  }
}

}  // namespace
}  // namespace jelvi
