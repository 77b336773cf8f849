// Type texts resolved against a module's symbols, in the reporting and the silent form, and
// memory names resolved to their keys.

#include "ast_to_air/declarations/type_refs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "module_source.h"

namespace jelvi {
namespace {

using testing_support::diagnostic_lines;
using testing_support::parse_module;
using testing_support::span_on_line;

using Lines = std::vector<std::string>;

// The local `type Int` makes `Int` resolve to `type:shop/Int` below, ahead of the builtin.
// `Notes`, `Fetch` and `Limit` are a memory, a tool and a define, so none of them resolves as a
// type.
constexpr std::string_view kTypedShop = R"(module shop
import type Customer from crm
import memory Archive from store
type Order
    id is Text
type Int
    value is Text
enum Color
    red
memory Notes
tool Fetch
    gives Text
define Limit as Int = 3
)";

// `reported` is what resolve_type_ref returns even on failure. `silent` is nullopt whenever any
// part fails to resolve.
struct TypeCase {
  std::string text;
  std::string reported;               // resolve_type_ref
  std::optional<std::string> silent;  // try_resolve_type_ref
  Lines messages;                     // of resolve_type_ref
};

// Wrappers are read only as `List of ` and `Optional of `, with exact case and single spaces. So
// `List  of Text` and `list of Text` are each one unknown name. An unknown inner name keeps the
// wrapper prefix: `List of Missing` gives `list:unresolved:type:Missing`, and the message names
// only `Missing`.
TEST(TypeRefs, ResolutionTable) {
  const std::vector<TypeCase> cases = {
      {"Text", "builtin:Text", "builtin:Text", {}},
      {"Approval", "builtin:Approval", "builtin:Approval", {}},
      {"Date", "builtin:Date", "builtin:Date", {}},
      {"Float", "builtin:Float", "builtin:Float", {}},
      {"Boolean", "builtin:Boolean", "builtin:Boolean", {}},
      {"Int", "type:shop/Int", "type:shop/Int", {}},
      {"text",
       "unresolved:type:text",
       std::nullopt,
       {"UnknownTypeReference unknown Jelvi type reference `text`"}},
      {"Order", "type:shop/Order", "type:shop/Order", {}},
      {"Color", "type:shop/Color", "type:shop/Color", {}},
      {"Customer", "type:crm/Customer", "type:crm/Customer", {}},
      {"Optional of List of Text", "optional:list:builtin:Text", "optional:list:builtin:Text", {}},
      {"List of Optional of Float",
       "list:optional:builtin:Float",
       "list:optional:builtin:Float",
       {}},
      {"List of List of Optional of Order",
       "list:list:optional:type:shop/Order",
       "list:list:optional:type:shop/Order",
       {}},
      {"List of Missing",
       "list:unresolved:type:Missing",
       std::nullopt,
       {"UnknownTypeReference unknown Jelvi type reference `Missing`"}},
      {"Optional of List of Missing",
       "optional:list:unresolved:type:Missing",
       std::nullopt,
       {"UnknownTypeReference unknown Jelvi type reference `Missing`"}},
      {"Notes",
       "unresolved:type:Notes",
       std::nullopt,
       {"UnknownTypeReference unknown Jelvi type reference `Notes`"}},
      {"Fetch",
       "unresolved:type:Fetch",
       std::nullopt,
       {"UnknownTypeReference unknown Jelvi type reference `Fetch`"}},
      {"Limit",
       "unresolved:type:Limit",
       std::nullopt,
       {"UnknownTypeReference unknown Jelvi type reference `Limit`"}},
      {"Optional ofText",
       "unresolved:type:Optional ofText",
       std::nullopt,
       {"UnknownTypeReference unknown Jelvi type reference `Optional ofText`"}},
      {"List  of Text",
       "unresolved:type:List  of Text",
       std::nullopt,
       {"UnknownTypeReference unknown Jelvi type reference `List  of Text`"}},
      {"list of Text",
       "unresolved:type:list of Text",
       std::nullopt,
       {"UnknownTypeReference unknown Jelvi type reference `list of Text`"}},
      {" Text",
       "unresolved:type: Text",
       std::nullopt,
       {"UnknownTypeReference unknown Jelvi type reference ` Text`"}},
      {"List of ",
       "list:unresolved:type:",
       std::nullopt,
       {"UnknownTypeReference unknown Jelvi type reference ``"}},
      {"",
       "unresolved:type:",
       std::nullopt,
       {"UnknownTypeReference unknown Jelvi type reference ``"}},
  };
  // Each row builds a new table, so the messages compared below belong to that row only.
  for (const TypeCase &c : cases) {
    SCOPED_TRACE(c.text);
    DeclarationTable table = build_declaration_table(parse_module(kTypedShop));
    ASSERT_TRUE(table.diagnostics.empty());
    // The silent form runs first and must leave the diagnostics empty. That makes every diagnostic
    // seen afterwards one from resolve_type_ref.
    EXPECT_EQ(try_resolve_type_ref(table, c.text), c.silent);
    EXPECT_TRUE(table.diagnostics.empty());
    EXPECT_EQ(resolve_type_ref(table, c.text, span_on_line(7)), c.reported);
    Lines messages;
    for (const Diagnostic &diagnostic : table.diagnostics) {
      messages.push_back(std::string(diagnostic_code_name(diagnostic.code)) + " " +
                         diagnostic.message);
      // Each diagnostic carries the span passed in, not a span inside the type text.
      EXPECT_EQ(diagnostic.source_ref, span_on_line(7));
    }
    EXPECT_EQ(messages, c.messages);
  }
}

// 200000 alternating wrappers, `List of Optional of List of …`, must resolve without recursion.
// The expected text adds `list:` or `optional:` per level in the same order.
TEST(TypeRefs, DeepWrappersResolveWithoutRecursion) {
  DeclarationTable table = build_declaration_table(parse_module(kTypedShop));
  std::string text;
  std::string expected;
  for (int level = 0; level < 200000; ++level) {
    text += level % 2 == 0 ? "List of " : "Optional of ";
    expected += level % 2 == 0 ? "list:" : "optional:";
  }
  EXPECT_EQ(resolve_type_ref(table, text + "Order", span_on_line(0)), expected + "type:shop/Order");
  EXPECT_EQ(try_resolve_type_ref(table, text + "Nothing"), std::nullopt);
  EXPECT_EQ(resolve_type_ref(table, text + "Nothing", span_on_line(0)),
            expected + "unresolved:type:Nothing");
  // Three calls yield one diagnostic. The silent form adds none, and the reporting form reports
  // `Nothing` once, not once per wrapper level.
  EXPECT_EQ(table.diagnostics.size(), 1u);
}

TEST(TypeRefs, BuiltinNames) {
  for (const char *name : {"Int", "Text", "Date", "Float", "Boolean", "Approval"}) {
    EXPECT_TRUE(is_builtin_type_name(name)) << name;
  }
  // Lookup is exact and case-sensitive. A trailing space, a lowercase name, the bare wrappers
  // `List` and `Optional`, and a module type are none of them builtins.
  for (const char *name : {"int", "Integer", "Text ", "", "Bool", "List", "Optional", "Order"}) {
    EXPECT_FALSE(is_builtin_type_name(name)) << name;
  }
}

// resolve_type_ref_in takes only the symbol map and appends to the caller's vector. The const
// table's own diagnostics therefore stay empty.
TEST(TypeRefs, SharedCoreReportsIntoTheGivenList) {
  const DeclarationTable table = build_declaration_table(parse_module(kTypedShop));
  std::vector<Diagnostic> diagnostics;
  EXPECT_EQ(resolve_type_ref_in(table.symbols, "Optional of Gone", span_on_line(2), diagnostics),
            "optional:unresolved:type:Gone");
  EXPECT_EQ(resolve_type_ref_in(table.symbols, "Order", span_on_line(2), diagnostics),
            "type:shop/Order");
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].message, "unknown Jelvi type reference `Gone`");
  EXPECT_TRUE(table.diagnostics.empty());
}

// A local and an imported memory both resolve. A tool, a type, a define, an unknown name and a
// wrong-case name each return nullopt and add one UnknownMemoryReference, in call order.
TEST(TypeRefs, MemoryReferences) {
  DeclarationTable table = build_declaration_table(parse_module(kTypedShop));
  EXPECT_EQ(resolve_memory_ref(table, "Notes", span_on_line(1)), "memory:shop/Notes");
  EXPECT_EQ(resolve_memory_ref(table, "Archive", span_on_line(1)), "memory:store/Archive");
  EXPECT_TRUE(table.diagnostics.empty());
  for (const char *name : {"Fetch", "Order", "Ghost", "notes", "Limit"}) {
    EXPECT_EQ(resolve_memory_ref(table, name, span_on_line(3)), std::nullopt) << name;
  }
  Lines messages;
  for (const Diagnostic &diagnostic : table.diagnostics) {
    EXPECT_EQ(diagnostic.code, DiagnosticCode::UnknownMemoryReference);
    EXPECT_EQ(diagnostic.source_ref, span_on_line(3));
    messages.push_back(diagnostic.message);
  }
  EXPECT_EQ(messages, (Lines{"unknown Jelvi memory `Fetch`", "unknown Jelvi memory `Order`",
                             "unknown Jelvi memory `Ghost`", "unknown Jelvi memory `notes`",
                             "unknown Jelvi memory `Limit`"}));
}

}  // namespace
}  // namespace jelvi
