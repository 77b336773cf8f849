// Memory scopes of skills, agents and strategies, and the AIR records of memories and types.

#include "ast_to_air/declarations/module_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_source.h"

namespace jelvi {
namespace {

using testing_support::declaration_named;
using testing_support::diagnostic_lines;
using testing_support::parse_module;
using testing_support::spanned_text;

using Lines = std::vector<std::string>;

// One table row. The skill S gets one `memory` line per entry of scopes, and the row lists the
// scopes and diagnostics expected after lowering. Both lists are compared in order.
struct ScopeCase {
  std::string name;
  Lines scopes;    // `memory` lines of the skill
  Lines accepted;  // "<memory_ref> <access> [<span>]"
  Lines diagnostics;
  // Only the "capital access" row sets this. An empty value leaves every parsed access untouched.
  std::string written_access = "";  // replaces the access of every clause when not empty
};

// The rows show several rules. A repeated clause with the same memory and access is reported once
// as DuplicateMemoryScope and dropped, while the first is kept. Read and write of the same memory
// are distinct scopes. A type name is rejected as an unknown memory, and its access ("sideways")
// draws no InvalidMemoryAccess. An imported memory resolves to the module it comes from ("store"),
// not to "app".
TEST(ModuleRecords, MemoryScopes) {
  const std::vector<ScopeCase> cases = {
      {"none", {}, {}, {}},
      {"read, write, read again",
       {"Notes read", "Notes write", "Notes read"},
       {"memory:app/Notes read [memory Notes read]", "memory:app/Notes write [memory Notes write]"},
       {"DuplicateMemoryScope [memory Notes read] memory `Notes` scope `read` is declared more "
        "than "
        "once"}},
      {"capital access",
       {"Notes read"},
       {},
       {"InvalidMemoryAccess [memory Notes read] memory scope `Read` is not supported; expected "
        "`read` or `write`"},
       "Read"},
      {"a type is no memory, and its access is not examined",
       {"Order sideways"},
       {},
       {"UnknownMemoryReference [memory Order sideways] unknown Jelvi memory `Order`"}},
      {"imported memory",
       {"Shared write"},
       {"memory:store/Shared write [memory Shared write]"},
       {}},
      {"undeclared memory",
       {"Ghost read"},
       {},
       {"UnknownMemoryReference [memory Ghost read] unknown Jelvi memory `Ghost`"}},
  };
  for (const ScopeCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The prelude imports Shared from store, declares memory Notes and type Order, and opens skill
    // S with `gives Text`. The clauses below are appended as indented lines of S, before its body.
    std::string source =
        "module app\nimport memory Shared from store\nmemory Notes\ntype Order\n    id is Text\n"
        "skill S\n    gives Text\n";
    for (const std::string &scope : c.scopes) {
      source += "    memory " + scope + "\n";
    }
    source += "    do\n        stop\n";
    const SourceFileAst syntax_tree = parse_module(source);
    DeclarationTable table = build_declaration_table(syntax_tree);
    // The table must build cleanly, so every diagnostic compared at the end comes from
    // lower_memory_scopes, which writes into table.diagnostics.
    ASSERT_TRUE(table.diagnostics.empty());
    // The clauses are held in a local vector, so their access can be rewritten without touching
    // the const syntax tree.
    std::vector<MemoryAccessClause> clauses =
        declaration_named(syntax_tree, "S").as<DeclarationKind::Skill>().memory_scopes;
    for (MemoryAccessClause &clause : clauses) {
      if (!c.written_access.empty()) {
        clause.access = c.written_access;  // the grammar admits no capital here
      }
    }
    Lines accepted;
    // Each scope is rendered as id, access and covered text. For example, "Notes read" lowers to
    // "memory:app/Notes read [memory Notes read]", so the span covers the whole clause including
    // the `memory` keyword.
    for (const AirMemoryScope &scope : lower_memory_scopes(table, clauses)) {
      accepted.push_back(scope.memory_ref + " " + scope.access + " [" +
                         std::string(spanned_text(source, scope.source_ref)) + "]");
    }
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(diagnostic_lines(source, table.diagnostics), c.diagnostics);
  }
}

// The id is built as "memory:" + module name + "/" + memory name, and the span covers the whole
// declaration.
TEST(ModuleRecords, Memory) {
  const std::string source = "module app\nmemory Notes\n";
  const SourceFileAst syntax_tree = parse_module(source);
  const AirMemory memory =
      build_air_memory("app", syntax_tree.declarations[0].as<DeclarationKind::Memory>());
  EXPECT_EQ(memory.id, "memory:app/Notes");
  EXPECT_EQ(memory.name, "Notes");
  EXPECT_EQ(spanned_text(source, memory.source_ref), "memory Notes");
}

TEST(ModuleRecords, RecordTypeFieldsCarryTheirContractsAndDefaults) {
  const std::string source = R"(module app
type Ticket
    id is Text format "digits"
    priority is Float min 1 default 2
    owner is Optional of Person default none(Person)
    tags are List of Text
)";
  const SourceFileAst syntax_tree = parse_module(source);
  DeclarationTable table = build_declaration_table(syntax_tree);
  const TypeDeclaration &ticket = syntax_tree.declarations[0].as<DeclarationKind::Type>();
  // The constraints and defaults are read from the table's record field entries built above, not
  // from ticket.fields alone; the test at the end of this file clears those entries to show it.
  std::vector<AirTypeField> fields = lower_type_fields(table, ticket, ticket.fields);
  Lines texts;
  for (const AirTypeField &field : fields) {
    // Each field becomes "name: type_ref constraints-as-JSON default=... [covered text]", with "-"
    // when there is no default.
    texts.push_back(field.name + ": " + field.type_ref + " " + JsonValue(field.constraints).dump() +
                    " default=" + (field.default_value ? field.default_value->dump() : "-") + " [" +
                    std::string(spanned_text(source, field.source_ref)) + "]");
  }
  // Worked results: Float `min 1` is stored as 1.0 and `default 2` is kept. `none(Person)` was
  // rejected, so owner has no default. The unknown Person yields
  // "optional:unresolved:type:Person". List gives a "list:" prefix.
  EXPECT_EQ(
      texts,
      (Lines{
          R"(id: builtin:Text {"format":"digits"} default=- [id is Text format "digits"])",
          R"(priority: builtin:Float {"min":1.0} default=2 [priority is Float min 1 default 2])",
          "owner: optional:unresolved:type:Person {} default=- [owner is Optional of "
          "Person default none(Person)]",
          "tags: list:builtin:Text {} default=- [tags are List of Text]",
      }));
  // The table rejected the default while it was built; the field list reports the unknown type.
  EXPECT_EQ(
      diagnostic_lines(source, table.diagnostics),
      (Lines{"InvalidFieldDefault [none(Person)] default requires a typed scalar literal, date "
             "literal, none(Type) or empty list satisfying the field constraints",
             "UnknownTypeReference [Optional of Person] unknown Jelvi type reference `Person`"}));
  // The fields are moved into the type, so `fields` must not be read after this call.
  const AirType type = build_air_type("app", ticket, std::move(fields));
  EXPECT_EQ(type.id, "type:app/Ticket");
  EXPECT_EQ(type.name, "Ticket");
  EXPECT_EQ(type.fields.size(), 4u);
  EXPECT_TRUE(type.variants.empty());
  EXPECT_EQ(type.source_ref, ticket.source_ref);
}

// Clearing record_fields after the table is built shows where contracts come from. The field keeps
// its type ref, resolved from its syntax, but loses `min 1` and `default 2`.
TEST(ModuleRecords, FieldsMissingFromTheTableGetNoContract) {
  const std::string source = "module app\ntype T\n    a is Int min 1 default 2\n";
  const SourceFileAst syntax_tree = parse_module(source);
  DeclarationTable table = build_declaration_table(syntax_tree);
  table.record_fields.clear();
  const TypeDeclaration &type = syntax_tree.declarations[0].as<DeclarationKind::Type>();
  const std::vector<AirTypeField> fields = lower_type_fields(table, type, type.fields);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_TRUE(fields[0].constraints.empty());
  EXPECT_FALSE(fields[0].default_value.has_value());
  EXPECT_EQ(fields[0].type_ref, "builtin:Int");
}

TEST(ModuleRecords, EnumType) {
  const std::string source = "module app\nenum Color\n    red\n    green\n    blue\n";
  const SourceFileAst syntax_tree = parse_module(source);
  DeclarationTable table = build_declaration_table(syntax_tree);
  const TypeDeclaration &color = syntax_tree.declarations[0].as<DeclarationKind::Type>();
  const AirType type = build_air_type("app", color, lower_type_fields(table, color, color.fields));
  EXPECT_EQ(type.id, "type:app/Color");
  // An enum produces variants only. Each variant keeps declaration order and a span covering just
  // its name.
  EXPECT_TRUE(type.fields.empty());
  Lines variants;
  for (const AirEnumVariant &variant : type.variants) {
    variants.push_back(variant.name + " [" + std::string(spanned_text(source, variant.source_ref)) +
                       "]");
  }
  EXPECT_EQ(variants, (Lines{"red [red]", "green [green]", "blue [blue]"}));
  // The type's variants must equal a clone of the declaration's variants, so build_air_type adds
  // nothing to them.
  EXPECT_EQ(clone_enum_variants(color.variants), type.variants);
}

}  // namespace
}  // namespace jelvi
