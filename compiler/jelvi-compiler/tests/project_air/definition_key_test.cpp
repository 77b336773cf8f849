/*
 * Pins down the text rules of definition keys. The kind word is what precedes the first colon, and
 * the module is what lies between that colon and the next slash. Exactly eight kind words count as
 * resolvable. A declared type reference reaches its type key by peeling list and optional
 * prefixes.
 */
#include "project_air/definition_key.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace jelvi {
namespace {

using Text = std::optional<std::string_view>;

// A leading colon gives an empty kind; only a key without any colon has no kind.
TEST(DefinitionKey, KindWordIsTheTextBeforeTheFirstColon) {
  EXPECT_EQ(definition_key_kind("skill:m/x"), Text("skill"));
  EXPECT_EQ(definition_key_kind("literal:int:3"), Text("literal"));
  EXPECT_EQ(definition_key_kind(":m/x"), Text(""));
  EXPECT_EQ(definition_key_kind("no colon"), std::nullopt);
}

TEST(DefinitionKey, ModuleIsBetweenTheFirstColonAndTheNextSlash) {
  struct Case {
    std::string_view key;
    Text module;
  };
  // Only the first slash after the colon ends the module, so "type:m/x/y" gives "m", and a key
  // with no slash there has no module.
  const Case cases[] = {
      {"skill:m/x", "m"},
      {"type:a.b.c/T", "a.b.c"},
      {"skill:mx/y", "mx"},
      {"type:m/x/y", "m"},
      {"kind:/x", ""},
      {"a/b:c", std::nullopt},  // the slash before the colon does not count
      {"skill:m", std::nullopt},
      {"skill", std::nullopt},
  };
  for (const Case &c : cases) EXPECT_EQ(definition_key_module(c.key), c.module) << c.key;
}

// The kind word must match exactly and be followed by a colon, so "Type:m/T", a bare "type" and
// "graph:skill:m/s" are all refused.
TEST(DefinitionKey, OnlyTheEightPullableKindsAreResolvable) {
  for (std::string_view text : {"type:m/T", "tool:m/t", "skill:m/s", "agent:m/a", "memory:m/x", "constant:m/c",
                                "function:m/f", "strategy:m/s"}) {
    EXPECT_TRUE(is_resolvable_definition_key(text)) << text;
  }
  for (std::string_view text : {"trigger:m/t", "value:x", "literal:int:3", "expr:1", "builtin:Int", "symbol:x",
                                "type", "Type:m/T", "", "graph:skill:m/s"}) {
    EXPECT_FALSE(is_resolvable_definition_key(text)) << text;
  }
}

TEST(DefinitionKey, DeclaredTypeKeyLooksThroughListsAndOptionals) {
  struct Case {
    std::string_view type_ref;
    Text key;
  };
  // Any nesting of list: and optional: is stripped. What remains must start with type: and is
  // returned whole, even when nothing follows it.
  const Case cases[] = {
      {"type:m/T", "type:m/T"},
      {"list:type:m/T", "type:m/T"},
      {"optional:type:m/T", "type:m/T"},
      {"list:optional:list:type:m/T", "type:m/T"},
      {"type:", "type:"},
      {"builtin:Int", std::nullopt},
      {"optional:builtin:Text", std::nullopt},
      {"list:builtin:Int", std::nullopt},
      {"unresolved:Foo", std::nullopt},
      {"list:", std::nullopt},
      {"list:type", std::nullopt},  // fewer than five characters left
      {"optional:", std::nullopt},
      {"optional", std::nullopt},
      {"", std::nullopt},
      {"typo:m/T", std::nullopt},
  };
  for (const Case &c : cases) EXPECT_EQ(declared_type_key(c.type_ref), c.key) << c.type_ref;
}

}  // namespace
}  // namespace jelvi
