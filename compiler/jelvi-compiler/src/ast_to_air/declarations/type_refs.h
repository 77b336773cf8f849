#pragma once

// Type references: the written type text ("Optional of List of Order") turned into its TypeRef
// ("optional:list:type:shop/Order"), and memory names turned into their DefinitionKey.
//
// Rules, first match wins: "Optional of " + inner -> "optional:" + inner; "List of " + element ->
// "list:" + element; a name that `symbols` holds with kind Type -> the entry's id; one of the six
// builtin names -> "builtin:" + name; anything else is unknown.

#include <optional>
#include <string_view>
#include <vector>

#include "air/diagnostic.h"
#include "source/source_ref.h"
#include "ast_to_air/declarations/declaration_table.h"
#include "field_contracts/builtin_types.h"

namespace jelvi {

// Int, Text, Date, Float, Boolean or Approval, exactly.
bool is_builtin_type_name(std::string_view text);

// Resolves against `symbols`; an unknown name is reported into `diagnostics` as
// UnknownTypeReference "unknown Jelvi type reference `{}`" at `source_ref` and becomes
// "unresolved:type:{}" inside any wrappers. The shared core of resolve_type_ref and of the flow
// graph's resolve_graph_type_ref.
TypeRef resolve_type_ref_in(const SymbolMap &symbols, std::string_view type_text,
                            const SourceRef &source_ref, std::vector<Diagnostic> &diagnostics);

// Reports into the table's diagnostics (see resolve_type_ref_in).
TypeRef resolve_type_ref(DeclarationTable &table, std::string_view type_text,
                         const SourceRef &source_ref);

// Silent: nothing when any level does not resolve.
std::optional<TypeRef> try_resolve_type_ref(const DeclarationTable &table,
                                            std::string_view type_text);
std::optional<TypeRef> try_resolve_type_ref(const SymbolMap &symbols, std::string_view type_text);

// The DefinitionKey of the memory named `memory_name`, or nothing after reporting
// UnknownMemoryReference "unknown Jelvi memory `{}`" at `source_ref` into the table.
std::optional<std::string> resolve_memory_ref(DeclarationTable &table, std::string_view memory_name,
                                              const SourceRef &source_ref);

}  // namespace jelvi
