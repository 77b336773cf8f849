// The declaration table of one module: entries of local declarations and imports, signatures, the
// builtin approval record, record fields, enum members, `callable_by` rules and tool memory
// accesses, with every diagnostic of the build.

#include "ast_to_air/declarations/declaration_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "module_source.h"
#include "table_text.h"

namespace jelvi {
namespace {

using testing_support::access_lines;
using testing_support::diagnostic_lines;
using testing_support::parse_module;
using testing_support::record_field_lines;
using testing_support::rule_lines;
using testing_support::sorted_keys;
using testing_support::spanned_text;
using testing_support::symbol_lines;

using Lines = std::vector<std::string>;

// Each DeclarationKind value, taken by its numeric index from zero up to kDeclarationKindCount,
// must map to the word at that index of `words`. `Define` is spelled "constant". definition_key
// joins kind word, module name and declaration name as "kind:module/name".
TEST(DeclarationTable, KindWordsAndKeys) {
  // The list must hold kDeclarationKindCount words in the enum's declaration order, because the
  // loop indexes it by the enum's numeric value.
  const Lines words = {"constant", "memory", "type",     "function", "tool",
                       "skill",    "agent",  "strategy", "trigger"};
  for (std::size_t index = 0; index < kDeclarationKindCount; ++index) {
    EXPECT_EQ(declaration_kind_word(static_cast<DeclarationKind>(index)), words[index]);
  }
  EXPECT_EQ(definition_key("type", "shop", "Order"), "type:shop/Order");
  // A dotted module name is kept whole before the slash, so "billing.core" and "Planner" give
  // "strategy:billing.core/Planner".
  EXPECT_EQ(definition_key("strategy", "billing.core", "Planner"), "strategy:billing.core/Planner");
}

// A module with nothing but its `module` line still gets the builtin approval record, and nothing
// else.
TEST(DeclarationTable, EmptyModuleHoldsOnlyTheApprovalRecord) {
  const std::string source = "module app.main\n";
  const DeclarationTable table = build_declaration_table(parse_module(source));
  // module_name is the dotted name taken from the `module` line.
  EXPECT_EQ(table.module_name, "app.main");
  EXPECT_TRUE(table.diagnostics.empty());
  EXPECT_TRUE(table.symbols.empty());
  EXPECT_TRUE(table.enum_members.empty());
  EXPECT_TRUE(table.callable_by_rules.empty());
  EXPECT_TRUE(table.tool_memory_accesses.empty());
  // record_fields is seeded with the "builtin:Approval" key even when the module declares no
  // record.
  EXPECT_EQ(sorted_keys(table.record_fields), Lines{"builtin:Approval"});
  const RecordFieldMap &approval = table.record_fields.at("builtin:Approval");
  // Each line reads "name: type {contracts} default=value", sorted by field name. The approval
  // record has seven fields with no contracts or defaults. Two are optional Text, and
  // `attested_roles` is a list of Text.
  EXPECT_EQ(
      record_field_lines(approval),
      (Lines{"accepted_at: builtin:Text {} default=-",
             "attested_roles: list:builtin:Text {} default=-",
             "comment: optional:builtin:Text {} default=-", "decision: builtin:Text {} default=-",
             "request_id: builtin:Text {} default=-", "run_id: builtin:Text {} default=-",
             "subject_ref: optional:builtin:Text {} default=-"}));
  // The approval record has no declaration of its own, so every one of its fields points at the
  // `module` line.
  for (const auto &[name, info] : approval) {
    EXPECT_EQ(spanned_text(source, info.source_ref), "module app.main") << name;
  }
}

// One declaration of each kind, with an enum as a second form of `type`. `extra as Missing` names
// a type that exists nowhere.
constexpr std::string_view kEveryKind = R"(module shop
define Limit as Int = 3
memory Notes
type Order
    id is Text
enum Color
    red
function Total
    takes order as Order, count as Int
    gives Float
    do
        stop
tool Fetch
    takes url as Text, extra as Missing
    gives Optional of Order
skill Answer
    gives List of Text
    do
        stop
agent Desk
    takes request as Text
    responsibility "answers"
strategy Main
    do
        stop
trigger Nightly
    on schedule "daily"
    runs strategy Main
)";

// Symbol lines are sorted by name and read "Name = id imported=… resolved=… (params) -> output".
// Builtin types print with "builtin:", local types as their definition key, `List of` and
// `Optional of` as "list:" and "optional:" prefixes, and an unknown type as "?". A declaration
// without a `gives` prints "-".
TEST(DeclarationTable, LocalEntriesCarryKeysKindsAndSignatures) {
  const DeclarationTable table = build_declaration_table(parse_module(kEveryKind));
  // The unknown parameter type `Missing` raises no diagnostic here; it only shows as "?" in
  // Fetch's signature.
  EXPECT_EQ(diagnostic_lines(kEveryKind, table.diagnostics), Lines{});
  EXPECT_EQ(symbol_lines(table.symbols),
            (Lines{
                "Answer = skill:shop/Answer imported=0 resolved=1 () -> list:builtin:Text",
                "Color = type:shop/Color imported=0 resolved=1 () -> -",
                "Desk = agent:shop/Desk imported=0 resolved=1 (request: builtin:Text) -> -",
                "Fetch = tool:shop/Fetch imported=0 resolved=1 (url: builtin:Text, extra: ?) -> "
                "optional:type:shop/Order",
                "Limit = constant:shop/Limit imported=0 resolved=1 () -> builtin:Int",
                "Main = strategy:shop/Main imported=0 resolved=1 () -> -",
                "Nightly = trigger:shop/Nightly imported=0 resolved=1 () -> -",
                "Notes = memory:shop/Notes imported=0 resolved=1 () -> -",
                "Order = type:shop/Order imported=0 resolved=1 () -> -",
                "Total = function:shop/Total imported=0 resolved=1 (order: type:shop/Order, count: "
                "builtin:Int) -> builtin:Float",
            }));
  // A `define` declaration keeps the Define kind although its id uses the word "constant".
  EXPECT_EQ(table.symbols.at("Limit").kind, DeclarationKind::Define);
  EXPECT_EQ(table.symbols.at("Fetch").kind, DeclarationKind::Tool);
  EXPECT_EQ(table.symbols.at("Total").kind, DeclarationKind::Function);
  // Only the record type Order gets a field map; the enum Color goes to enum_members instead.
  EXPECT_EQ(sorted_keys(table.record_fields), (Lines{"builtin:Approval", "type:shop/Order"}));
  EXPECT_EQ(sorted_keys(table.enum_members), Lines{"type:shop/Color"});
  // An agent with no `callable_by` clauses and a tool with no `uses memory` clauses still get an
  // entry, each an empty list.
  EXPECT_EQ(sorted_keys(table.callable_by_rules), Lines{"agent:shop/Desk"});
  EXPECT_TRUE(table.callable_by_rules.at("agent:shop/Desk").empty());
  EXPECT_EQ(sorted_keys(table.tool_memory_accesses), Lines{"tool:shop/Fetch"});
  EXPECT_TRUE(table.tool_memory_accesses.at("tool:shop/Fetch").empty());
}

// A memory repeated by a type, then a memory repeated by a memory and again by a define.
TEST(DeclarationTable, DuplicateDeclarations) {
  const std::string source = R"(module m
memory Notes
type Notes
    a is Int
memory Log
memory Log
define Log as Text = "x"
)";
  const DeclarationTable table = build_declaration_table(parse_module(source));
  // Diagnostic lines read "Code [spanned source text] message". A repeat of a memory by another
  // memory is DuplicateMemoryDeclaration; any other repeat is DuplicateDefinition. Only the later
  // declaration of each pair is reported.
  EXPECT_EQ(
      diagnostic_lines(source, table.diagnostics),
      (Lines{
          "DuplicateDefinition [type Notes\n    a is Int\n] duplicate Jelvi declaration `Notes`",
          "DuplicateMemoryDeclaration [memory Log] duplicate Jelvi declaration `Log`",
          "DuplicateDefinition [define Log as Text = \"x\"] duplicate Jelvi declaration `Log`"}));
  // The later declaration replaces the symbol entry: Notes ends as the type, and Log as the
  // constant with its Text output.
  EXPECT_EQ(table.symbols.at("Notes").id, "type:m/Notes");
  EXPECT_EQ(table.symbols.at("Log").id, "constant:m/Log");
  EXPECT_EQ(table.symbols.at("Log").output_type, "builtin:Text");
  ASSERT_EQ(table.diagnostics.size(), 3u);
  // The second memory Log is the one reported, not the first.
  EXPECT_EQ(table.diagnostics[1].source_ref->start_line(), 5u);
}

// Imports become entries with imported=1 and resolved=0, with no signature, and no diagnostics at
// this stage. `trigger` and `widget` imports get no entry. For a repeated imported name, the first
// import keeps it: Order stays a type from shop and Notes stays from store. The local `memory
// Local` replaces the imported tool Local.
TEST(DeclarationTable, ImportEntries) {
  const std::string source = R"(module app
import type Order from shop
import define Rate from shop.config
import function Order from other
import trigger Nightly from jobs
import widget Gadget from kit
import memory Notes from store
import memory Notes from store2
import tool Local from kit
import skill Answer from help
import agent Desk from help
import strategy Plan from plans
import function Sum from math
memory Local
)";
  const DeclarationTable table = build_declaration_table(parse_module(source));
  EXPECT_EQ(diagnostic_lines(source, table.diagnostics), Lines{});
  EXPECT_EQ(symbol_lines(table.symbols),
            (Lines{
                "Answer = skill:help/Answer imported=1 resolved=0 () -> -",
                "Desk = agent:help/Desk imported=1 resolved=0 () -> -",
                "Local = memory:app/Local imported=0 resolved=1 () -> -",
                "Notes = memory:store/Notes imported=1 resolved=0 () -> -",
                "Order = type:shop/Order imported=1 resolved=0 () -> -",
                "Plan = strategy:plans/Plan imported=1 resolved=0 () -> -",
                "Rate = constant:shop.config/Rate imported=1 resolved=0 () -> -",
                "Sum = function:math/Sum imported=1 resolved=0 () -> -",
            }));
  // An imported define keeps the Define kind, like a local one.
  EXPECT_EQ(table.symbols.at("Rate").kind, DeclarationKind::Define);
}

// A local signature resolves an imported type name to the import's id, including inside `List of`
// and `Optional of`.
TEST(DeclarationTable, ImportedTypesResolveInSignatures) {
  const std::string source = R"(module app
import type Order from shop
function Count
    takes order as Order, all as List of Order
    gives Optional of Order
    do
        stop
)";
  const DeclarationTable table = build_declaration_table(parse_module(source));
  EXPECT_EQ(testing_support::entry_text(table.symbols.at("Count")),
            "function:app/Count imported=0 resolved=1 (order: type:shop/Order, all: "
            "list:type:shop/Order) -> optional:type:shop/Order");
}

// Contracts print as JSON with sorted keys. `length 3..32` becomes min_length 3 and max_length 32,
// while `min`/`max` become floating values 1.0 and 5.0. none(Text) becomes {"present":false} and a
// date default becomes its text. The second `tags` field replaces the first entirely, default
// included, without a diagnostic. The unknown type `Missing` prints "?" without one.
TEST(DeclarationTable, RecordFieldsWithContractsAndDefaults) {
  const std::string source = R"(module m
type Ticket
    id is Text format "digits" length 3..32
    priority is Int min 1 max 5 default 3
    score is Float default 5
    tags are List of Text default []
    note is Optional of Text default none(Text)
    due is Date default date("2024-02-29")
    owner is Missing
    tags are Int
)";
  const DeclarationTable table = build_declaration_table(parse_module(source));
  EXPECT_EQ(diagnostic_lines(source, table.diagnostics), Lines{});
  EXPECT_EQ(record_field_lines(table.record_fields.at("type:m/Ticket")),
            (Lines{
                R"(due: builtin:Date {} default="2024-02-29")",
                R"(id: builtin:Text {"format":"digits","max_length":32,"min_length":3} default=-)",
                R"(note: optional:builtin:Text {} default={"present":false})",
                R"(owner: ? {} default=-)",
                R"(priority: builtin:Int {"max":5.0,"min":1.0} default=3)",
                R"(score: builtin:Float {} default=5)",
                R"(tags: builtin:Int {} default=-)",
            }));
  // A field's source_ref spans its whole line without the indentation.
  const RecordFieldInfo &id = table.record_fields.at("type:m/Ticket").at("id");
  EXPECT_EQ(spanned_text(source, id.source_ref), "id is Text format \"digits\" length 3..32");
}

// The parsed fields are cleared by hand, so the table sees a type with neither fields nor members.
// It still gets a record_fields entry, which is an empty map.
TEST(DeclarationTable, RecordWithoutFieldsHasAnEmptyFieldMap) {
  SourceFileAst syntax_tree = parse_module("module m\ntype Empty\n    a is Int\n");
  syntax_tree.declarations.front().as<DeclarationKind::Type>().fields.clear();
  const DeclarationTable table = build_declaration_table(syntax_tree);
  ASSERT_TRUE(table.record_fields.contains("type:m/Empty"));
  EXPECT_TRUE(table.record_fields.at("type:m/Empty").empty());
}

// The constraint diagnostic spans the whole field line, while a default diagnostic spans only the
// default expression. They arrive field by field: a's constraint, a's default, then b's default.
TEST(DeclarationTable, FieldDiagnosticsComeInFieldOrder) {
  const std::string source = R"(module m
type T
    a is Text min 1 default "x"
    b is Int default 5.0
)";
  const DeclarationTable table = build_declaration_table(parse_module(source));
  // Once `min` is rejected for Text, even the plain text default "x" is refused. `5.0` is refused
  // as an Int default because it is a floating literal.
  EXPECT_EQ(
      diagnostic_lines(source, table.diagnostics),
      (Lines{
          "InvalidFieldConstraint [a is Text min 1 default \"x\"] constraint `min` is "
          "unsupported for `builtin:Text`",
          "InvalidFieldDefault [\"x\"] default requires a typed scalar literal, date literal, "
          "none(Type) or empty list satisfying the field constraints",
          "InvalidFieldDefault [5.0] default requires a typed scalar literal, date literal, "
          "none(Type) or empty list satisfying the field constraints",
      }));
  // Rejected constraints are dropped to {} and rejected defaults print as "-", but both fields are
  // still recorded.
  EXPECT_EQ(record_field_lines(table.record_fields.at("type:m/T")),
            (Lines{"a: builtin:Text {} default=-", "b: builtin:Int {} default=-"}));
}

// Each repeat after the first occurrence of a member is reported, one diagnostic per repeat.
TEST(DeclarationTable, EnumMembers) {
  const std::string source = R"(module m
enum Color
    red
    green
    red
    red
)";
  const DeclarationTable table = build_declaration_table(parse_module(source));
  EXPECT_EQ(diagnostic_lines(source, table.diagnostics),
            (Lines{"DuplicateEnumVariant [red] duplicate enum member `red`",
                   "DuplicateEnumVariant [red] duplicate enum member `red`"}));
  ASSERT_EQ(table.diagnostics.size(), 2u);
  EXPECT_EQ(table.diagnostics[0].source_ref->start_line(), 4u);
  EXPECT_EQ(table.diagnostics[1].source_ref->start_line(), 5u);
  // Members are keyed by name, so `red` is kept once.
  EXPECT_EQ(sorted_keys(table.enum_members.at("type:m/Color")), (Lines{"green", "red"}));
  EXPECT_FALSE(table.record_fields.contains("type:m/Color"));
}

// A field pushed onto a parsed enum: members win, so the type is listed as an enum with its one
// member, and no field map is built for it.
TEST(DeclarationTable, TypeWithMembersAndFieldsIsAnEnum) {
  SourceFileAst syntax_tree = parse_module("module m\nenum Color\n    red\n");
  auto &color = syntax_tree.declarations.front().as<DeclarationKind::Type>();
  color.fields.push_back(FieldDeclaration{.name = "hue",
                                          .type = SpannedText{"Int", SourceRef{}},
                                          .constraints = {},
                                          .default_value = nullptr,
                                          .source_ref = SourceRef{}});
  const DeclarationTable table = build_declaration_table(syntax_tree);
  EXPECT_EQ(sorted_keys(table.enum_members.at("type:m/Color")), Lines{"red"});
  EXPECT_EQ(sorted_keys(table.record_fields), Lines{"builtin:Approval"});
}

// Two records of one name do not merge; the later one's fields replace the earlier's.
TEST(DeclarationTable, TwoTypesOfOneNameKeepTheLaterFields) {
  const std::string source = "module m\ntype T\n    a is Int\ntype T\n    b is Text\n";
  const DeclarationTable table = build_declaration_table(parse_module(source));
  EXPECT_EQ(record_field_lines(table.record_fields.at("type:m/T")),
            Lines{"b: builtin:Text {} default=-"});
}

// The callers every case can name: strategy Planner, agent Helper, and tool Lookup, which is of
// neither allowed kind. Each case appends `agent Desk` with its own clauses.
constexpr std::string_view kAgentPreamble = R"(module billing.core
strategy Planner
    do
        stop
agent Helper
    responsibility "helps"
tool Lookup
    gives Text
)";

// Expected rules read "caller-id caller-kind", in clause order.
struct CallableByCase {
  std::string name;
  std::string clauses;  // the agent's callable_by lines
  Lines rules;
  Lines diagnostics;
};

// A dotted caller splits at its last dot into module and name and is not looked up. A plain name
// resolves within the module. Duplicates are found by the resolved id, so `Planner` and
// `billing.core.Planner` collide. A clause rejected for its kind is not recorded as seen, so the
// first `agent Helper` is kept and only the second is reported. An agent may name itself.
TEST(DeclarationTable, CallableByRules) {
  const std::vector<CallableByCase> cases = {
      {"none", "", {}, {}},
      {"plain strategy and agent",
       "    callable_by strategy Planner\n    callable_by agent Helper\n",
       {"strategy:billing.core/Planner strategy", "agent:billing.core/Helper agent"},
       {}},
      {"qualified caller is not looked up",
       "    callable_by strategy other.mod.Ghost\n",
       {"strategy:other.mod/Ghost strategy"},
       {}},
      {"qualified and plain name the same caller",
       "    callable_by strategy Planner\n    callable_by strategy billing.core.Planner\n",
       {"strategy:billing.core/Planner strategy"},
       {"DuplicateCallableByRule [callable_by strategy billing.core.Planner] "
        "`billing.core.Planner` is declared more than once in `callable_by` for agent `Desk`"}},
      {"invalid caller kind",
       "    callable_by skill Planner\n",
       {},
       {"InvalidCallableByCallerKind [callable_by skill Planner] `callable_by` caller kind "
        "`skill` is not allowed; expected `strategy` or `agent`"}},
      {"unknown caller",
       "    callable_by agent Nobody\n",
       {},
       {"UnknownCallableByCaller [callable_by agent Nobody] `callable_by agent` references "
        "unknown caller `Nobody`"}},
      {"caller of another kind",
       "    callable_by agent Planner\n",
       {},
       {"UnknownCallableByCaller [callable_by agent Planner] `callable_by agent` cannot "
        "reference `Planner` because it is not a agent"}},
      {"a tool is no strategy",
       "    callable_by strategy Lookup\n",
       {},
       {"UnknownCallableByCaller [callable_by strategy Lookup] `callable_by strategy` cannot "
        "reference `Lookup` because it is not a strategy"}},
      {"dropped rules do not count as seen",
       "    callable_by skill Helper\n    callable_by agent Helper\n    callable_by agent Helper\n",
       {"agent:billing.core/Helper agent"},
       {"InvalidCallableByCallerKind [callable_by skill Helper] `callable_by` caller kind "
        "`skill` is not allowed; expected `strategy` or `agent`",
        "DuplicateCallableByRule [callable_by agent Helper] `Helper` is declared more than once "
        "in `callable_by` for agent `Desk`"}},
      {"itself", "    callable_by agent Desk\n", {"agent:billing.core/Desk agent"}, {}},
  };
  // Each case builds its own source and table, and SCOPED_TRACE labels any failure with the case
  // name.
  for (const CallableByCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source =
        std::string(kAgentPreamble) + "agent Desk\n    responsibility \"desk\"\n" + c.clauses;
    const DeclarationTable table = build_declaration_table(parse_module(source));
    EXPECT_EQ(diagnostic_lines(source, table.diagnostics), c.diagnostics);
    EXPECT_EQ(rule_lines(table.callable_by_rules.at("agent:billing.core/Desk")), c.rules);
    // Helper has no clauses in any case, so its entry stays empty; rules go only to the agent
    // whose clauses they are.
    EXPECT_TRUE(table.callable_by_rules.at("agent:billing.core/Helper").empty());
  }
}

// A rule's source_ref spans its clause without the indentation.
TEST(DeclarationTable, CallableByRuleKeepsTheClauseSpan) {
  const std::string source =
      std::string(kAgentPreamble) +
      "agent Desk\n    responsibility \"d\"\n    callable_by strategy Planner\n";
  const DeclarationTable table = build_declaration_table(parse_module(source));
  const std::vector<AirCallableBy> &rules = table.callable_by_rules.at("agent:billing.core/Desk");
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(spanned_text(source, rules[0].source_ref), "callable_by strategy Planner");
}

// Expected accesses read "memory-id access", in clause order.
struct ToolAccessCase {
  std::string name;
  std::string clauses;  // the tool's clauses after `gives Text`
  Lines accesses;
  Lines diagnostics;
};

// A read needs `requires memory_read` and a write needs `requires memory_write`; a missing
// capability is reported, but the access is still kept. An imported memory resolves to its import
// id without the module being checked. A repeat is kept once, and two identical uncapable clauses
// give two findings, not three. A bad access word or an unknown memory drops the clause, and a
// non-memory name is reported as unknown before its access word is examined.
TEST(DeclarationTable, ToolMemoryAccesses) {
  const std::vector<ToolAccessCase> cases = {
      {"none", "", {}, {}},
      {"read and write with capabilities",
       "    requires memory_read, memory_write\n    uses memory Notes read\n"
       "    uses memory Notes write\n",
       {"memory:m/Notes read", "memory:m/Notes write"},
       {}},
      {"imported memory",
       "    requires memory_read\n    uses memory Shared read\n",
       {"memory:store/Shared read"},
       {}},
      {"read without capability is kept",
       "    uses memory Notes read\n",
       {"memory:m/Notes read"},
       {"MissingMemoryReadCapability [uses memory Notes read] `uses memory ... read` requires "
        "explicit `requires memory_read` on the tool"}},
      {"write without capability is kept",
       "    requires memory_read\n    uses memory Notes write\n",
       {"memory:m/Notes write"},
       {"MissingMemoryWriteCapability [uses memory Notes write] `uses memory ... write` requires "
        "explicit `requires memory_write` on the tool"}},
      {"duplicate access",
       "    requires memory_read\n    uses memory Notes read\n    uses memory Notes read\n",
       {"memory:m/Notes read"},
       {"DuplicateToolMemoryAccess [uses memory Notes read] tool `Fetch` declares memory `Notes` "
        "access `read` more than once"}},
      {"duplicate without capability is reported once for each finding",
       "    uses memory Notes read\n    uses memory Notes read\n",
       {"memory:m/Notes read"},
       {"MissingMemoryReadCapability [uses memory Notes read] `uses memory ... read` requires "
        "explicit `requires memory_read` on the tool",
        "DuplicateToolMemoryAccess [uses memory Notes read] tool `Fetch` declares memory `Notes` "
        "access `read` more than once"}},
      {"invalid access",
       "    uses memory Notes read_write\n",
       {},
       {"InvalidMemoryAccess [uses memory Notes read_write] memory access `read_write` is not "
        "supported; expected `read` or `write`"}},
      {"unknown memory",
       "    uses memory Ghost read\n",
       {},
       {"UnknownMemoryReference [uses memory Ghost read] unknown Jelvi memory `Ghost`"}},
      {"a tool is no memory, and its access is not examined",
       "    uses memory Fetch sideways\n",
       {},
       {"UnknownMemoryReference [uses memory Fetch sideways] unknown Jelvi memory `Fetch`"}},
  };
  // The source imports Shared, declares Notes and a tool Fetch, and appends the case's clauses
  // after `gives Text`.
  for (const ToolAccessCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source =
        "module m\nimport memory Shared from store\nmemory Notes\ntool Fetch\n"
        "    gives Text\n" +
        c.clauses;
    const DeclarationTable table = build_declaration_table(parse_module(source));
    EXPECT_EQ(diagnostic_lines(source, table.diagnostics), c.diagnostics);
    // Fetch's key exists in every case, even when all its clauses were dropped.
    EXPECT_EQ(access_lines(table.tool_memory_accesses.at("tool:m/Fetch")), c.accesses);
  }
}

// Only a tool's `uses memory` clauses are checked; a skill naming an unknown memory passes without
// a diagnostic.
TEST(DeclarationTable, MemoryScopesOfOtherDeclarationsAreNotLookedAt) {
  const std::string source = R"(module m
skill S
    gives Text
    memory Ghost read
    do
        stop
)";
  const DeclarationTable table = build_declaration_table(parse_module(source));
  EXPECT_TRUE(table.diagnostics.empty());
}

TEST(DeclarationTable, DiagnosticsComeInStepOrderNotSourceOrder) {
  // Tool, agent, type and a repeated name, written in the reverse of the order the build visits.
  const std::string source = R"(module m
tool Fetch
    gives Text
    uses memory Ghost read
agent Desk
    responsibility "d"
    callable_by agent Nobody
type T
    a is Text min 1
memory Fetch
)";
  const DeclarationTable table = build_declaration_table(parse_module(source));
  // Build order is duplicates, then record fields, then `callable_by`, then tool memory accesses.
  // `memory Fetch` after `tool Fetch` is a DuplicateDefinition, not a DuplicateMemoryDeclaration,
  // because the earlier one is a tool. The unknown memory Ghost is reported without a capability
  // diagnostic, although the tool has no `requires`.
  EXPECT_EQ(diagnostic_lines(source, table.diagnostics),
            (Lines{"DuplicateDefinition [memory Fetch] duplicate Jelvi declaration `Fetch`",
                   "InvalidFieldConstraint [a is Text min 1] constraint `min` is unsupported for "
                   "`builtin:Text`",
                   "UnknownCallableByCaller [callable_by agent Nobody] `callable_by agent` "
                   "references unknown caller `Nobody`",
                   "UnknownMemoryReference [uses memory Ghost read] unknown Jelvi memory `Ghost`"}));
  // The tool's accesses are still listed under its key, though the memory took its name.
  EXPECT_TRUE(table.tool_memory_accesses.contains("tool:m/Fetch"));
  // The later memory took the symbol entry, as in any duplicate.
  EXPECT_EQ(table.symbols.at("Fetch").id, "memory:m/Fetch");
}

// The four lowercase words map to their families. Matching is case-sensitive, so "Business" throws
// std::logic_error; if it returned instead, ADD_FAILURE records the failure.
TEST(DeclarationTable, FailureFamilies) {
  EXPECT_EQ(parse_failure_family("business"), AirFailureFamily::Business);
  EXPECT_EQ(parse_failure_family("authority"), AirFailureFamily::Authority);
  EXPECT_EQ(parse_failure_family("provider"), AirFailureFamily::Provider);
  EXPECT_EQ(parse_failure_family("handler"), AirFailureFamily::Handler);
  try {
    parse_failure_family("Business");
    ADD_FAILURE() << "an unknown family word must not map";
  } catch (const std::logic_error &error) {
    EXPECT_STREQ(error.what(),
                 "entered unreachable code: grammar only admits known failure families");
  }
}

}  // namespace
}  // namespace jelvi
