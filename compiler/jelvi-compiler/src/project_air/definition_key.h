#pragma once

// Reading a `DefinitionKey` ("kind:module/name") and a `TypeRef` back by position.

#include <optional>
#include <string_view>

namespace jelvi {

// The kind word: the text before the first colon; absent when there is no colon.
std::optional<std::string_view> definition_key_kind(std::string_view key);

// The module name: the text between the first colon and the first slash after it; absent when
// the key has no colon or no slash after it.
std::optional<std::string_view> definition_key_module(std::string_view key);

// True when the text starts with the kind word and colon of one of the eight kinds a project
// document can pull in (type, tool, skill, agent, memory, constant, function, strategy). Value
// references, builtin types and trigger keys are not.
bool is_resolvable_definition_key(std::string_view text);

// The key of the declared type a type reference names, looking through any "list:" and
// "optional:" wrappers: "list:optional:type:m/T" gives "type:m/T"; a builtin or unresolved type
// gives nothing.
std::optional<std::string_view> declared_type_key(std::string_view type_ref);

}  // namespace jelvi
