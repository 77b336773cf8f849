#pragma once

// The node kinds and field names that the converters act on, as the language's own ids: resolved
// once by name, so that a converter switches on a small number instead of comparing kind strings,
// and takes a field's child by id instead of looking the field up by name at every node.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>
#include <tree_sitter/tree-sitter-jelvi.h>

namespace jelvi {

enum class SyntaxKind : std::uint8_t {
#define JELVI_SYNTAX_KIND(id, name) id,
#include "parser/parse/syntax_names.def"
#undef JELVI_SYNTAX_KIND
  Other,  // any kind the converters do not name: an error node, an anonymous token, ...
};

enum class SyntaxField : std::uint8_t {
#define JELVI_SYNTAX_FIELD(id, name) id,
#include "parser/parse/syntax_names.def"
#undef JELVI_SYNTAX_FIELD
};

inline constexpr std::size_t kSyntaxKindCount = static_cast<std::size_t>(SyntaxKind::Other);
inline constexpr std::size_t kSyntaxFieldCount = 0
#define JELVI_SYNTAX_FIELD(id, name) +1
#include "parser/parse/syntax_names.def"
#undef JELVI_SYNTAX_FIELD
    ;

// The grammar's names, for messages.
std::string_view syntax_kind_name(SyntaxKind kind);
std::string_view syntax_field_name(SyntaxField field);

// The symbol of each named node kind, and the id of each field, in the order of `names`. A name
// that the language does not have throws std::logic_error naming it.
std::vector<TSSymbol> resolve_kind_symbols(const TSLanguage *language,
                                           std::span<const std::string_view> names);
std::vector<TSFieldId> resolve_field_ids(const TSLanguage *language,
                                         std::span<const std::string_view> names);

// The ids of every kind and field above in one language.
class SyntaxIds {
 public:
  // Throws std::logic_error when the language lacks one of the names.
  explicit SyntaxIds(const TSLanguage *language);

  SyntaxKind kind(TSSymbol symbol) const {
    return symbol < kinds_.size() ? kinds_[symbol] : SyntaxKind::Other;
  }
  TSFieldId field(SyntaxField field) const { return fields_[static_cast<std::size_t>(field)]; }

 private:
  std::vector<SyntaxKind> kinds_;  // by symbol
  std::array<TSFieldId, kSyntaxFieldCount> fields_{};
};

// The ids in the Jelvi language, resolved on first use; new_jelvi_parser uses it first, so a name
// the language lacks stops the first parse as an internal failure. Inline: every node's kind is
// read through it.
inline const SyntaxIds &jelvi_syntax_ids() {
  static const SyntaxIds ids(tree_sitter_jelvi());
  return ids;
}

inline SyntaxKind syntax_kind(TSNode node) { return jelvi_syntax_ids().kind(ts_node_symbol(node)); }

// The child under `field`, or nothing; reports nothing.
inline std::optional<TSNode> field_child(TSNode node, SyntaxField field) {
  const TSNode child = ts_node_child_by_field_id(node, jelvi_syntax_ids().field(field));
  if (ts_node_is_null(child)) return std::nullopt;
  return child;
}

}  // namespace jelvi
