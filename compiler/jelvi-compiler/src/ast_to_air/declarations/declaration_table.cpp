/*
 * Builds the per-module DeclarationTable that lowering consults. Local declarations are entered
 * first, then imports, then signatures whose types are resolved against both. After that come the
 * built-in approval record, then record and enum types, callable_by rules for agents, and memory
 * accesses for tools. Each step reads what earlier steps entered: signatures look up entries by
 * name with at(), and callable_by callers are checked against entry kinds. The steps therefore run
 * in the order build_declaration_table gives them. Problems are collected in table.diagnostics
 * instead of stopping the build, and most are handled by dropping the offending clause.
 */
#include "ast_to_air/declarations/declaration_table.h"

#include <array>
#include <stdexcept>

#include "ast_to_air/declarations/field_lowering.h"
#include "ast_to_air/declarations/type_refs.h"

namespace jelvi {

namespace {

// declaration_kind_word indexes this array by the enum's numeric value, so the words must stay in
// DeclarationKind order.
constexpr std::array<std::string_view, kDeclarationKindCount> kKindWords = {
    "constant", "memory", "type", "function", "tool", "skill", "agent", "strategy", "trigger"};

// The entry kind an import's kind word asks for; nothing for a word no import may use.
std::optional<DeclarationKind> import_kind(std::string_view word) {
  // Define is matched by the word "define" rather than by its kind word. Trigger and any unknown
  // word give nothing.
  if (word == "define") {
    return DeclarationKind::Define;
  }
  for (DeclarationKind kind :
       {DeclarationKind::Memory, DeclarationKind::Type, DeclarationKind::Function,
        DeclarationKind::Tool, DeclarationKind::Skill, DeclarationKind::Agent,
        DeclarationKind::Strategy}) {
    if (word == declaration_kind_word(kind)) {
      return kind;
    }
  }
  return std::nullopt;
}

void enter_local_declarations(DeclarationTable &table,
                              const std::vector<Declaration> &declarations) {
  // Each entry's id is its definition key in this module. Parameters and output type stay empty
  // until enter_signatures fills them.
  for (const Declaration &declaration : declarations) {
    const DeclarationKind kind = declaration.kind();
    DeclarationEntry entry{
        .id = definition_key(declaration_kind_word(kind), table.module_name, declaration.name()),
        .parameters = {},
        .output_type = std::nullopt,
        .imported = false,
        .interface_resolved = true,
        .kind = kind};
    // try_emplace inserts only if the name is free, which lets a clash be detected before the slot
    // is replaced.
    auto [slot, inserted] = table.symbols.try_emplace(declaration.name(), entry);
    if (!inserted) {
      // Two memories with one name get their own diagnostic code; every other clash is a
      // DuplicateDefinition.
      const bool both_memories =
          slot->second.kind == DeclarationKind::Memory && kind == DeclarationKind::Memory;
      add_table_diagnostic(table,
                           both_memories ? DiagnosticCode::DuplicateMemoryDeclaration
                                         : DiagnosticCode::DuplicateDefinition,
                           "duplicate Jelvi declaration `" + declaration.name() + "`", declaration.source_ref());
      // The later declaration replaces the earlier entry, so lookups by that name see the last
      // declaration.
      slot->second = std::move(entry);
    }
  }
}

// Enters each import of a supported kind whose name is still free. Repeats, collisions with local
// declarations and unsupported kinds are left for module lowering to report.
void enter_imports(DeclarationTable &table, const std::vector<ImportDeclaration> &imports) {
  TextSet seen_names;
  for (const ImportDeclaration &import : imports) {
    // A repeated import name is skipped, so the first import of a name wins.
    if (!seen_names.insert(import.name).second) {
      continue;
    }
    const auto existing = table.symbols.find(import.name);
    // A name already held by a local declaration keeps its local entry.
    if (existing != table.symbols.end() && !existing->second.imported) {
      continue;
    }
    const std::optional<DeclarationKind> kind = import_kind(import.kind);
    if (!kind) {
      continue;
    }
    // An imported entry's id uses the module it comes from, and its interface is marked unresolved
    // because its signature is not read here.
    table.symbols[import.name] = DeclarationEntry{
        .id = definition_key(declaration_kind_word(*kind), import.from_module, import.name),
        .parameters = {},
        .output_type = std::nullopt,
        .imported = true,
        .interface_resolved = false,
        .kind = *kind};
  }
}

// Resolves each parameter type and the optional output type, then stores them on the callable's
// existing entry.
template <typename Callable>
void enter_signature(DeclarationTable &table, const Callable &callable) {
  std::vector<EntryParameter> parameters;
  parameters.reserve(callable.parameters.size());
  for (const Parameter &parameter : callable.parameters) {
    parameters.emplace_back(parameter.name, try_resolve_type_ref(table, parameter.type.text));
  }
  std::optional<TypeRef> output_type;
  if (callable.output) {
    output_type = try_resolve_type_ref(table, callable.output->text);
  }
  // at() relies on enter_local_declarations having run first. With duplicate names, each
  // declaration writes the same entry, and the last one written stays.
  DeclarationEntry &entry = table.symbols.at(callable.name);
  entry.parameters = std::move(parameters);
  entry.output_type = std::move(output_type);
}

void enter_signatures(DeclarationTable &table, const std::vector<Declaration> &declarations) {
  for (const Declaration &declaration : declarations) {
    switch (declaration.kind()) {
      case DeclarationKind::Function:
        enter_signature(table, declaration.as<DeclarationKind::Function>());
        break;
      case DeclarationKind::Tool:
        enter_signature(table, declaration.as<DeclarationKind::Tool>());
        break;
      case DeclarationKind::Skill:
        enter_signature(table, declaration.as<DeclarationKind::Skill>());
        break;
      case DeclarationKind::Agent:
        enter_signature(table, declaration.as<DeclarationKind::Agent>());
        break;
      case DeclarationKind::Strategy:
        enter_signature(table, declaration.as<DeclarationKind::Strategy>());
        break;
      // A define has no parameters; only its declared type is resolved, and it is stored as the
      // output type.
      case DeclarationKind::Define: {
        const DefineDeclaration &define = declaration.as<DeclarationKind::Define>();
        table.symbols.at(define.name).output_type = try_resolve_type_ref(table, define.type.text);
        break;
      }
      // These kinds carry no signature to enter.
      case DeclarationKind::Memory:
      case DeclarationKind::Type:
      case DeclarationKind::Trigger:
        break;
    }
  }
}

void enter_builtin_approval_record(DeclarationTable &table, const SourceRef &module_span) {
  RecordFieldMap fields;
  for (const BuiltinRecordField &row : kBuiltinApprovalFields) {
    collect_builtin_record_field(fields, row, module_span);
  }
  // The built-in record is keyed by kBuiltinApprovalType as it stands, not by a definition key,
  // and all of its fields point at the module's span.
  table.record_fields[std::string(kBuiltinApprovalType)] = std::move(fields);
}

void enter_type(DeclarationTable &table, const TypeDeclaration &type) {
  std::string key = definition_key("type", table.module_name, type.name);
  // An enum gets only its member set. A repeated member is reported and appears once in the set,
  // and the function returns before any record fields are collected.
  if (type.is_enum()) {
    TextSet members;
    for (const EnumVariant &variant : type.variants) {
      if (!members.insert(variant.name).second) {
        add_table_diagnostic(table, DiagnosticCode::DuplicateEnumVariant,
                             "duplicate enum member `" + variant.name + "`", variant.source_ref);
      }
    }
    table.enum_members[std::move(key)] = std::move(members);
    return;
  }
  RecordFieldMap fields;
  for (const FieldDeclaration &field : type.fields) {
    collect_record_field(fields, table, field);
  }
  table.record_fields[std::move(key)] = std::move(fields);
}

// The DefinitionKey of one `callable_by` caller, or nothing after reporting why the rule is
// dropped.
std::optional<std::string> callable_by_caller_id(DeclarationTable &table,
                                                 const CallableByClause &clause) {
  // Strategy is the starting value, so both "strategy" and "agent" pass the check, and any other
  // word is reported and drops the rule.
  DeclarationKind caller_kind = DeclarationKind::Strategy;
  if (clause.caller_kind == "agent") {
    caller_kind = DeclarationKind::Agent;
  } else if (clause.caller_kind != "strategy") {
    add_table_diagnostic(table, DiagnosticCode::InvalidCallableByCallerKind,
                         "`callable_by` caller kind `" + clause.caller_kind +
                             "` is not allowed; expected `strategy` or `agent`",
                         clause.source_ref);
    return std::nullopt;
  }
  const std::string_view kind_word = declaration_kind_word(caller_kind);
  const std::size_t last_dot = clause.caller.rfind('.');
  // A dotted caller is split at its last dot; for example, agent caller "billing.core.Planner"
  // gives "agent:billing.core/Planner". It is not looked up in this table.
  if (last_dot != std::string::npos) {
    // A module-qualified caller: the project assembly checks it against that module.
    const std::string_view caller = clause.caller;
    return definition_key(kind_word, caller.substr(0, last_dot), caller.substr(last_dot + 1));
  }
  // An undotted caller must be a name in this module's table, local or imported.
  const auto entry = table.symbols.find(clause.caller);
  if (entry == table.symbols.end()) {
    add_table_diagnostic(table, DiagnosticCode::UnknownCallableByCaller,
                         "`callable_by " + std::string(kind_word) + "` references unknown caller `" +
                             clause.caller + "`",
                         clause.source_ref);
    return std::nullopt;
  }
  // A name that exists under another kind is reported with the same UnknownCallableByCaller code,
  // but with a different message.
  if (entry->second.kind != caller_kind) {
    add_table_diagnostic(table, DiagnosticCode::UnknownCallableByCaller,
                         "`callable_by " + std::string(kind_word) + "` cannot reference `" + clause.caller +
                             "` because it is not a " + std::string(kind_word),
                         clause.source_ref);
    return std::nullopt;
  }
  // The entry's own id is returned, so an imported caller resolves to its source module's key.
  return entry->second.id;
}

void enter_agent_rules(DeclarationTable &table, const AgentDeclaration &agent) {
  std::vector<AirCallableBy> rules;
  TextSet seen_callers;
  for (const CallableByClause &clause : agent.callable_by) {
    std::optional<std::string> caller_id = callable_by_caller_id(table, clause);
    if (!caller_id) {
      continue;
    }
    // Duplicates are found by resolved key, so "Planner" and a module-qualified name for this same
    // module both become one key and the second is reported.
    if (!seen_callers.insert(*caller_id).second) {
      add_table_diagnostic(table, DiagnosticCode::DuplicateCallableByRule,
                           "`" + clause.caller + "` is declared more than once in `callable_by` for agent `" +
                               agent.name + "`",
                           clause.source_ref);
      continue;
    }
    rules.push_back(AirCallableBy{.caller_ref = std::move(*caller_id),
                                  .caller_kind = clause.caller_kind,
                                  .source_ref = clause.source_ref});
  }
  // The rules list is stored even when empty or when every clause was dropped.
  table.callable_by_rules[definition_key("agent", table.module_name, agent.name)] =
      std::move(rules);
}

void enter_tool_accesses(DeclarationTable &table, const CallableDeclaration &tool) {
  TextSet capabilities;
  for (const SpannedText &capability : tool.requires_capabilities) {
    capabilities.insert(capability.text);
  }
  std::vector<AirMemoryAccess> accesses;
  // Because ids hold no blank, the blank keeps each memory and access pair distinct as one text.
  TextSet seen_pairs;  // memory id, a blank, access word: ids hold no blank
  for (const MemoryAccessClause &clause : tool.memory_accesses) {
    std::optional<std::string> memory_id =
        resolve_memory_ref(table, clause.memory, clause.source_ref);
    // A memory reference resolve_memory_ref cannot resolve drops the clause.
    if (!memory_id) {
      continue;
    }
    if (clause.access != "read" && clause.access != "write") {
      add_table_diagnostic(table, DiagnosticCode::InvalidMemoryAccess,
                           "memory access `" + clause.access + "` is not supported; expected `read` or `write`",
                           clause.source_ref);
      continue;
    }
    if (!seen_pairs.insert(*memory_id + " " + clause.access).second) {
      add_table_diagnostic(table, DiagnosticCode::DuplicateToolMemoryAccess,
                           "tool `" + tool.name + "` declares memory `" + clause.memory + "` access `" +
                               clause.access + "` more than once",
                           clause.source_ref);
      continue;
    }
    // A missing capability is reported, but the access is still recorded below.
    if (clause.access == "read" && !capabilities.contains("memory_read")) {
      add_table_diagnostic(table, DiagnosticCode::MissingMemoryReadCapability,
                           "`uses memory ... read` requires explicit `requires memory_read` on the tool",
                           clause.source_ref);
    } else if (clause.access == "write" && !capabilities.contains("memory_write")) {
      add_table_diagnostic(table, DiagnosticCode::MissingMemoryWriteCapability,
                           "`uses memory ... write` requires explicit `requires memory_write` on the tool",
                           clause.source_ref);
    }
    accesses.push_back(AirMemoryAccess{.memory_ref = std::move(*memory_id),
                                       .access = clause.access,
                                       .source_ref = clause.source_ref});
  }
  table.tool_memory_accesses[definition_key("tool", table.module_name, tool.name)] =
      std::move(accesses);
}

}  // namespace

std::string_view declaration_kind_word(DeclarationKind kind) {
  // The enum's value must be below kDeclarationKindCount, the array's size.
  return kKindWords[static_cast<std::size_t>(kind)];
}

std::string definition_key(std::string_view kind_word, std::string_view module_name,
                           std::string_view name) {
  std::string key;
  // The two extra bytes are for the ":" and "/" separators; for example, ("tool", "billing",
  // "refund") gives "tool:billing/refund".
  key.reserve(kind_word.size() + module_name.size() + name.size() + 2);
  key.append(kind_word).append(":").append(module_name).append("/").append(name);
  return key;
}

DeclarationTable build_declaration_table(const SourceFileAst &syntax_tree) {
  DeclarationTable table;
  table.module_name = syntax_tree.module.name;
  const std::vector<Declaration> &declarations = syntax_tree.declarations;
  // Locals come before imports so that enter_imports can tell a local name from a free one.
  enter_local_declarations(table, declarations);
  enter_imports(table, syntax_tree.imports);
  // Signatures are resolved after imports so that parameter and output types can name imported
  // entries.
  enter_signatures(table, declarations);
  enter_builtin_approval_record(table, syntax_tree.module.source_ref);
  // Types, agent rules and tool accesses are each entered in a separate pass over the
  // declarations, in that order.
  for (const Declaration &declaration : declarations) {
    if (declaration.kind() == DeclarationKind::Type) {
      enter_type(table, declaration.as<DeclarationKind::Type>());
    }
  }
  for (const Declaration &declaration : declarations) {
    if (declaration.kind() == DeclarationKind::Agent) {
      enter_agent_rules(table, declaration.as<DeclarationKind::Agent>());
    }
  }
  for (const Declaration &declaration : declarations) {
    if (declaration.kind() == DeclarationKind::Tool) {
      enter_tool_accesses(table, declaration.as<DeclarationKind::Tool>());
    }
  }
  return table;
}

void collect_record_field(RecordFieldMap &fields, DeclarationTable &table,
                          const FieldDeclaration &field) {
  RecordFieldInfo info;
  info.type_ref = try_resolve_type_ref(table, field.type.text);
  info.constraints = lower_field_constraints(table, field);
  info.default_value = lower_field_default(table, field);
  info.source_ref = field.source_ref;
  // A repeated field name overwrites the earlier field's info without a diagnostic here.
  fields[field.name] = std::move(info);
}

void collect_builtin_record_field(RecordFieldMap &fields, const BuiltinRecordField &row,
                                  const SourceRef &source_ref) {
  // Built-in fields have no default value and no constraints.
  fields[std::string(row.name)] = RecordFieldInfo{.source_ref = source_ref,
                                                  .type_ref = TypeRef(row.type_ref),
                                                  .default_value = std::nullopt,
                                                  .constraints = {}};
}

AirFailureFamily parse_failure_family(std::string_view word) {
  if (word == "business") {
    return AirFailureFamily::Business;
  }
  if (word == "authority") {
    return AirFailureFamily::Authority;
  }
  if (word == "provider") {
    return AirFailureFamily::Provider;
  }
  if (word == "handler") {
    return AirFailureFamily::Handler;
  }
  // The caller must pass a word the grammar admits; any other word throws std::logic_error rather
  // than returning a value.
  throw std::logic_error("entered unreachable code: grammar only admits known failure families");
}

void add_table_diagnostic(DeclarationTable &table, DiagnosticCode code, const std::string &message,
                                        const SourceRef &source_ref) {
  // Diagnostics are appended in the order they are found and are carried on the table, not thrown.
  table.diagnostics.push_back(new_diagnostic(code, message, source_ref));
}

}  // namespace jelvi
