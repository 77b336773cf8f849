#pragma once

// The declaration table: the per-module index of declared and imported names that module lowering
// and flow-graph lowering consult. Built from one module's syntax tree by build_declaration_table,
// completed once with the other modules' tables by resolve_declaration_imports (imports.h), then
// read only while its module is lowered.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "air/air_document.h"
#include "air/air_enums.h"
#include "air/diagnostic.h"
#include "source/source_ref.h"
#include "field_contracts/builtin_types.h"
#include "json/json_value.h"
#include "parser/ast/declaration.h"
#include "parser/ast/source_file_ast.h"

namespace jelvi {

// Hash of texts that also takes string views, so lookups need no copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// The kind of a table entry is the syntax tree's declaration kind: DeclarationKind::Define is the
// kind of a `define` constant (kind word "constant"), and the other kinds match their words.
// Its kind word: constant, memory, type, function, tool, skill, agent, strategy or trigger.
std::string_view declaration_kind_word(DeclarationKind kind);

// "{kind word}:{module}/{name}", the id of a declaration across the project.
std::string definition_key(std::string_view kind_word, std::string_view module_name,
                           std::string_view name);

// One parameter of an entry's signature; the type is absent when its text does not resolve.
using EntryParameter = std::pair<std::string, std::optional<TypeRef>>;

struct DeclarationEntry {
  std::string id;                          // DefinitionKey; an import's is its source module's key
  std::vector<EntryParameter> parameters;  // function, tool, skill, agent, strategy
  std::optional<TypeRef> output_type;      // the `gives` type, or a constant's declared type
  bool imported = false;                   // made from an import of this module
  bool interface_resolved = true;          // false for an import until its signature is copied
  DeclarationKind kind = DeclarationKind::Define;

  friend bool operator==(const DeclarationEntry &, const DeclarationEntry &) = default;
};

struct RecordFieldInfo {
  SourceRef source_ref;                    // the field declaration (builtin fields: the module's)
  std::optional<TypeRef> type_ref;         // absent when the type text does not resolve
  std::optional<JsonValue> default_value;  // the lowered default, absent when none or rejected
  JsonObject constraints;                  // the lowered contract, empty when none or rejected

  friend bool operator==(const RecordFieldInfo &, const RecordFieldInfo &) = default;
};

using SymbolMap = TextMap<DeclarationEntry>;      // declared or imported name -> entry
using RecordFieldMap = TextMap<RecordFieldInfo>;  // field name -> field
using RecordFieldsMap = TextMap<RecordFieldMap>;  // record TypeRef -> its fields
using EnumMembersMap = TextMap<TextSet>;          // enum TypeRef -> member names
using CallableByRulesMap = TextMap<std::vector<AirCallableBy>>;       // agent key -> rules
using ToolMemoryAccessesMap = TextMap<std::vector<AirMemoryAccess>>;  // tool key -> accesses

struct DeclarationTable {
  std::string module_name;
  std::vector<Diagnostic> diagnostics;  // in the order found
  SymbolMap symbols;
  RecordFieldsMap record_fields;  // also holds builtin:Approval
  EnumMembersMap enum_members;
  CallableByRulesMap callable_by_rules;
  ToolMemoryAccessesMap tool_memory_accesses;
};

// Builds the table of one module and checks duplicate declarations, enum members, `callable_by`
// rules and tool memory accesses on the way. Never fails: problems are in `diagnostics`.
DeclarationTable build_declaration_table(const SourceFileAst &syntax_tree);

// Adds a diagnostic about this module's declarations.
void add_table_diagnostic(DeclarationTable &table, DiagnosticCode code, const std::string &message,
                          const SourceRef &source_ref);

// Adds one declared field to `fields`, lowering its type, contract and default (a later field of
// the same name replaces an earlier one).
void collect_record_field(RecordFieldMap &fields, DeclarationTable &table,
                          const FieldDeclaration &field);

// One row of the builtin approval record: field name and its TypeRef.
struct BuiltinRecordField {
  std::string_view name;
  std::string_view type_ref;
};
// The fields of builtin:Approval, the record a human approval's decision binding holds.
inline constexpr std::array<BuiltinRecordField, 7> kBuiltinApprovalFields = {{
    {"decision", "builtin:Text"},
    {"subject_ref", "optional:builtin:Text"},
    {"attested_roles", "list:builtin:Text"},
    {"request_id", "builtin:Text"},
    {"run_id", "builtin:Text"},
    {"accepted_at", "builtin:Text"},
    {"comment", "optional:builtin:Text"},
}};

// Adds one builtin field with the given span, no default and no contract.
void collect_builtin_record_field(RecordFieldMap &fields, const BuiltinRecordField &row,
                                  const SourceRef &source_ref);

// The family of an `on failure` clause. The grammar admits only business, authority, provider and
// handler; any other word is a broken invariant and throws std::logic_error.
AirFailureFamily parse_failure_family(std::string_view word);

}  // namespace jelvi
