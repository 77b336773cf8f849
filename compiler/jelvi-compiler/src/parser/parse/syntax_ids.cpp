#include "parser/parse/syntax_ids.h"

#include <stdexcept>
#include <string>

namespace jelvi {

namespace {

constexpr std::array<std::string_view, kSyntaxKindCount> kKindNames = {
#define JELVI_SYNTAX_KIND(id, name) name,
#include "parser/parse/syntax_names.def"
#undef JELVI_SYNTAX_KIND
};

constexpr std::array<std::string_view, kSyntaxFieldCount> kFieldNames = {
#define JELVI_SYNTAX_FIELD(id, name) name,
#include "parser/parse/syntax_names.def"
#undef JELVI_SYNTAX_FIELD
};

}  // namespace

std::string_view syntax_kind_name(SyntaxKind kind) {
  if (kind == SyntaxKind::Other) return "other";
  return kKindNames[static_cast<std::size_t>(kind)];
}

std::string_view syntax_field_name(SyntaxField field) {
  return kFieldNames[static_cast<std::size_t>(field)];
}

namespace {

// The id of each name, in order; `lookup` answers 0 for a name the language does not have, which
// throws naming it as a `what`.
template <class Id, class Lookup>
std::vector<Id> resolve_names(std::span<const std::string_view> names, std::string_view what,
                              Lookup &&lookup) {
  std::vector<Id> ids;
  ids.reserve(names.size());
  for (const std::string_view name : names) {
    const Id id = lookup(name);
    if (id == 0) {
      throw std::logic_error("the Jelvi Tree-sitter language has no " + std::string(what) + " `" +
                             std::string(name) + "`");
    }
    ids.push_back(id);
  }
  return ids;
}

}  // namespace

std::vector<TSSymbol> resolve_kind_symbols(const TSLanguage *language,
                                           std::span<const std::string_view> names) {
  return resolve_names<TSSymbol>(names, "node kind", [&](std::string_view name) -> TSSymbol {
    // The public symbol: the one that ts_node_symbol gives for every node of this kind. The
    // runtime answers the error symbol, outside the language's own, for "ERROR".
    const TSSymbol symbol =
        ts_language_symbol_for_name(language, name.data(), static_cast<uint32_t>(name.size()), true);
    return symbol < ts_language_symbol_count(language) ? symbol : 0;
  });
}

std::vector<TSFieldId> resolve_field_ids(const TSLanguage *language,
                                         std::span<const std::string_view> names) {
  return resolve_names<TSFieldId>(names, "field", [&](std::string_view name) {
    return ts_language_field_id_for_name(language, name.data(), static_cast<uint32_t>(name.size()));
  });
}

SyntaxIds::SyntaxIds(const TSLanguage *language)
    : kinds_(ts_language_symbol_count(language), SyntaxKind::Other) {
  const std::vector<TSSymbol> symbols = resolve_kind_symbols(language, kKindNames);
  for (std::size_t index = 0; index < symbols.size(); ++index) {
    kinds_[symbols[index]] = static_cast<SyntaxKind>(index);
  }
  const std::vector<TSFieldId> ids = resolve_field_ids(language, kFieldNames);
  for (std::size_t index = 0; index < ids.size(); ++index) fields_[index] = ids[index];
}

}  // namespace jelvi
