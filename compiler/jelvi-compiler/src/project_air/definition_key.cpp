/*
 * Reads definition keys and type references by position, using plain searches for the first colon
 * and slash and a prefix check against the eight importable kind words. Nothing is allocated: each
 * result is a view into the given text and lasts only as long as that text does.
 */
#include "project_air/definition_key.h"

#include <array>

namespace jelvi {

std::optional<std::string_view> definition_key_kind(std::string_view key) {
  const std::size_t colon = key.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return key.substr(0, colon);
}

std::optional<std::string_view> definition_key_module(std::string_view key) {
  const std::size_t colon = key.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // The slash is searched for only after the colon, so for "type:m/T" the colon is at 4, the slash
  // at 6, and the module is the 6 - 4 - 1 = 1 character "m".
  const std::size_t slash = key.find('/', colon + 1);
  if (slash == std::string_view::npos) return std::nullopt;
  return key.substr(colon + 1, slash - colon - 1);
}

bool is_resolvable_definition_key(std::string_view text) {
  static constexpr std::array<std::string_view, 8> kPrefixes = {
      "type:", "tool:", "skill:", "agent:", "memory:", "constant:", "function:", "strategy:"};
  for (std::string_view prefix : kPrefixes) {
    if (text.starts_with(prefix)) return true;
  }
  return false;
}

std::optional<std::string_view> declared_type_key(std::string_view type_ref) {
  constexpr std::string_view kList = "list:";
  constexpr std::string_view kOptional = "optional:";
  std::string_view rest = type_ref;
  // Wrappers are peeled only while a whole prefix is left to look at: "list:" alone leaves an
  // empty text, which names nothing.
  while (rest.size() >= kList.size()) {
    if (rest.starts_with(kList)) {
      rest.remove_prefix(kList.size());
    } else if (rest.starts_with(kOptional)) {
      rest.remove_prefix(kOptional.size());
    } else {
      if (rest.starts_with("type:")) return rest;
      return std::nullopt;
    }
  }
  // Reached once fewer than five characters are left, as when "optional:" stands alone or the type
  // is a short builtin name.
  return std::nullopt;
}

}  // namespace jelvi
