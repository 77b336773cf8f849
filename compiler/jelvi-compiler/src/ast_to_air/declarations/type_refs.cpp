#include "ast_to_air/declarations/type_refs.h"

#include <array>
#include <string>
#include <utility>

namespace jelvi {

namespace {

constexpr std::string_view kOptionalWrapper = "Optional of ";
constexpr std::string_view kListWrapper = "List of ";

// A type text taken apart: the TypeRef prefixes of its wrappers, outermost first, and the name
// inside them. Wrappers are peeled in a loop, so nesting depth costs no stack.
struct WrappedName {
  std::string prefix;
  std::string_view name;
};

WrappedName unwrap(std::string_view type_text) {
  WrappedName wrapped{.prefix = {}, .name = type_text};
  while (true) {
    if (wrapped.name.starts_with(kOptionalWrapper)) {
      wrapped.prefix += "optional:";
      wrapped.name.remove_prefix(kOptionalWrapper.size());
    } else if (wrapped.name.starts_with(kListWrapper)) {
      wrapped.prefix += "list:";
      wrapped.name.remove_prefix(kListWrapper.size());
    } else {
      return wrapped;
    }
  }
}

// A declared type's id or a builtin's TypeRef; nothing for any other name.
std::optional<TypeRef> resolve_name(const SymbolMap &symbols, std::string_view name) {
  const auto entry = symbols.find(name);
  if (entry != symbols.end() && entry->second.kind == DeclarationKind::Type) {
    return entry->second.id;
  }
  if (is_builtin_type_name(name)) {
    return "builtin:" + std::string(name);
  }
  return std::nullopt;
}

// The resolved name inside its wrappers. Most type texts have none, and their TypeRef is the
// resolved one as it stands, not a copy of it.
TypeRef wrapped_ref(WrappedName &&wrapped, TypeRef &&resolved) {
  if (wrapped.prefix.empty()) return std::move(resolved);
  return std::move(wrapped.prefix) + resolved;
}

}  // namespace

bool is_builtin_type_name(std::string_view text) {
  constexpr std::array<std::string_view, 6> kBuiltinNames = {"Int",   "Text",    "Date",
                                                             "Float", "Boolean", "Approval"};
  for (std::string_view name : kBuiltinNames) {
    if (name == text) {
      return true;
    }
  }
  return false;
}

TypeRef resolve_type_ref_in(const SymbolMap &symbols, std::string_view type_text,
                            const SourceRef &source_ref, std::vector<Diagnostic> &diagnostics) {
  WrappedName wrapped = unwrap(type_text);
  std::optional<TypeRef> resolved = resolve_name(symbols, wrapped.name);
  if (resolved) {
    return wrapped_ref(std::move(wrapped), std::move(*resolved));
  }
  diagnostics.push_back(new_diagnostic(
      DiagnosticCode::UnknownTypeReference,
      "unknown Jelvi type reference `" + std::string(wrapped.name) + "`", source_ref));
  return wrapped.prefix + "unresolved:type:" + std::string(wrapped.name);
}

TypeRef resolve_type_ref(DeclarationTable &table, std::string_view type_text,
                         const SourceRef &source_ref) {
  return resolve_type_ref_in(table.symbols, type_text, source_ref, table.diagnostics);
}

std::optional<TypeRef> try_resolve_type_ref(const SymbolMap &symbols, std::string_view type_text) {
  WrappedName wrapped = unwrap(type_text);
  std::optional<TypeRef> resolved = resolve_name(symbols, wrapped.name);
  if (!resolved) {
    return std::nullopt;
  }
  return wrapped_ref(std::move(wrapped), std::move(*resolved));
}

std::optional<TypeRef> try_resolve_type_ref(const DeclarationTable &table,
                                            std::string_view type_text) {
  return try_resolve_type_ref(table.symbols, type_text);
}

std::optional<std::string> resolve_memory_ref(DeclarationTable &table, std::string_view memory_name,
                                              const SourceRef &source_ref) {
  const auto entry = table.symbols.find(memory_name);
  if (entry != table.symbols.end() && entry->second.kind == DeclarationKind::Memory) {
    return entry->second.id;
  }
  table.diagnostics.push_back(
      new_diagnostic(DiagnosticCode::UnknownMemoryReference,
                     "unknown Jelvi memory `" + std::string(memory_name) + "`", source_ref));
  return std::nullopt;
}

}  // namespace jelvi
