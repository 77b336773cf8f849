// Completion of a module's table with the other modules of the project: the merge of record,
// enum, agent and tool information, and the check and signature copy of every import.

#include "ast_to_air/declarations/imports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_source.h"
#include "table_text.h"

namespace jelvi {
namespace {

using testing_support::diagnostic_lines;
using testing_support::entry_text;
using testing_support::parse_module;
using testing_support::rule_lines;
using testing_support::sorted_keys;

using Lines = std::vector<std::string>;

// shop imports Customer from crm and uses it in Order's fields and Total's parameters. It declares
// one of each kind, including a tool reading Notes and an agent callable by strategy Main.
constexpr std::string_view kShop = R"(module shop
import type Customer from crm
type Order
    id is Text
    buyer is Customer
enum Color
    red
    blue
define Rate as Float = 1.5
memory Notes
function Total
    takes order as Order, buyer as Customer
    gives Float
    do
        stop
skill Answer
    gives Text
    do
        stop
tool Fetch
    gives Text
    requires memory_read
    uses memory Notes read
agent Desk
    responsibility "d"
    callable_by strategy Main
strategy Main
    takes order as Order
    do
        stop
trigger Nightly
    on schedule "daily"
    runs strategy Main
)";

constexpr std::string_view kCrm = R"(module crm
type Customer
    name is Text
)";

// Builds the first tables of the given sources, in order, then completes a fresh table of the
// source at `index`.
struct Project {
  // Tables and trees stay in source order, which decides which module of a name is the source and
  // which merge entry wins.
  std::vector<std::string> sources;
  std::vector<SourceFileAst> trees;
  // Built without imports resolved, so their imported entries stay unresolved; completion reads
  // only these.
  std::vector<DeclarationTable> first_tables;

  explicit Project(std::vector<std::string> module_sources) : sources(std::move(module_sources)) {
    for (const std::string &source : sources) {
      trees.push_back(parse_module(source));
      first_tables.push_back(build_declaration_table(trees.back()));
    }
  }

  // A fresh table is built and its imports are checked against every first table, its own
  // included.
  DeclarationTable complete(std::size_t index) const {
    DeclarationTable table = build_declaration_table(trees[index]);
    resolve_declaration_imports(table, trees[index].imports, first_tables);
    return table;
  }
};

// crm has no imports, yet completion still merges record, enum, `callable_by` and tool access maps
// from all tables. Symbols are not merged, so only crm's own Customer is listed.
TEST(Imports, ModuleWithoutImportsGetsTheMergeOnly) {
  const Project project({std::string(kCrm), std::string(kShop)});
  const DeclarationTable table = project.complete(0);
  EXPECT_TRUE(table.diagnostics.empty());
  EXPECT_EQ(sorted_keys(table.record_fields),
            (Lines{"builtin:Approval", "type:crm/Customer", "type:shop/Order"}));
  EXPECT_EQ(sorted_keys(table.enum_members), Lines{"type:shop/Color"});
  EXPECT_EQ(sorted_keys(table.callable_by_rules), Lines{"agent:shop/Desk"});
  EXPECT_EQ(rule_lines(table.callable_by_rules.at("agent:shop/Desk")),
            Lines{"strategy:shop/Main strategy"});
  EXPECT_EQ(sorted_keys(table.tool_memory_accesses), Lines{"tool:shop/Fetch"});
  EXPECT_EQ(sorted_keys(table.symbols), Lines{"Customer"});
}

// Each successful import becomes resolved=1 and copies the source entry's signature, including
// types from a third module such as type:crm/Customer. Order's field map arrives through the
// merge.
TEST(Imports, SuccessfulImportsCopyTheSourceSignature) {
  const std::string app = R"(module app
import function Total from shop
import define Rate from shop
import type Order from shop
import type Color from shop
import strategy Main from shop
import memory Notes from shop
)";
  const Project project({app, std::string(kShop), std::string(kCrm)});
  const DeclarationTable table = project.complete(0);
  EXPECT_EQ(diagnostic_lines(app, table.diagnostics), Lines{});
  EXPECT_EQ(entry_text(table.symbols.at("Total")),
            "function:shop/Total imported=1 resolved=1 (order: type:shop/Order, buyer: "
            "type:crm/Customer) -> builtin:Float");
  EXPECT_EQ(entry_text(table.symbols.at("Rate")),
            "constant:shop/Rate imported=1 resolved=1 () -> builtin:Float");
  EXPECT_EQ(entry_text(table.symbols.at("Order")), "type:shop/Order imported=1 resolved=1 () -> -");
  EXPECT_EQ(entry_text(table.symbols.at("Main")),
            "strategy:shop/Main imported=1 resolved=1 (order: type:shop/Order) -> -");
  EXPECT_EQ(entry_text(table.symbols.at("Notes")),
            "memory:shop/Notes imported=1 resolved=1 () -> -");
  EXPECT_EQ(testing_support::record_field_lines(table.record_fields.at("type:shop/Order")),
            (Lines{"buyer: type:crm/Customer {} default=-", "id: builtin:Text {} default=-"}));
}

// Answer is declared in shop as a skill, so importing it as a function is a kind mismatch.
// Customer is only imported by shop, so it counts as not declared. Module names match whole:
// neither "shopping" nor "shop.core" is "shop". Failures appear in import order, and the valid
// Rate import adds none.
TEST(Imports, FailedImportsAreReportedInImportOrder) {
  const std::string app = R"(module app
import function Answer from shop
import type Ghost from shop
import type Customer from shop
import tool Fetch from shopping
import tool Fetch from shop.core
import define Rate from shop
)";
  const Project project({app, std::string(kShop), std::string(kCrm)});
  const DeclarationTable table = project.complete(0);
  const std::string hint =
      ". If it belongs to a package copied into packages/, validate and register it with jelvi "
      "package add <organization.name>; copying alone does not activate imports.";
  EXPECT_EQ(diagnostic_lines(app, table.diagnostics),
            (Lines{
                "ImportKindMismatch [import function Answer from shop] import `Answer` requests a "
                "different declaration kind",
                "ImportDeclarationNotFound [import type Ghost from shop] module `shop` does not "
                "declare `Ghost`",
                "ImportDeclarationNotFound [import type Customer from shop] module `shop` does not "
                "declare `Customer`",
                "ImportModuleNotFound [import tool Fetch from shopping] import `Fetch` references "
                "missing module `shopping`" +
                    hint,
                "ImportModuleNotFound [import tool Fetch from shop.core] import `Fetch` references "
                "missing module `shop.core`" +
                    hint,
            }));
  // A failed import leaves its entry unresolved, without a signature.
  EXPECT_EQ(entry_text(table.symbols.at("Answer")),
            "function:shop/Answer imported=1 resolved=0 () -> -");
}

// Every import first goes through the module and declaration checks, so `trigger Ghost` and
// `widget … from nowhere` are still reported. Past those checks, a trigger import or a name held
// by a local declaration ends the import silently.
TEST(Imports, UnsupportedKindsAndCollisionsStopAfterTheSourceChecks) {
  const std::string app = R"(module app
import trigger Nightly from shop
import trigger Ghost from shop
import function Total from shop
import widget Total from nowhere
function Total
    gives Int
    do
        stop
)";
  const Project project({app, std::string(kShop)});
  const DeclarationTable table = project.complete(0);
  EXPECT_EQ(diagnostic_lines(app, table.diagnostics),
            (Lines{
                "ImportDeclarationNotFound [import trigger Ghost from shop] module `shop` does not "
                "declare `Ghost`",
                "ImportModuleNotFound [import widget Total from nowhere] import `Total` references "
                "missing module `nowhere`. If it belongs to a package copied into packages/, "
                "validate and register it with jelvi package add <organization.name>; copying "
                "alone does not activate imports.",
            }));
  EXPECT_EQ(entry_text(table.symbols.at("Total")),
            "function:app/Total imported=0 resolved=1 () -> builtin:Int");
  // The trigger import passed both checks, yet no entry exists for Nightly.
  EXPECT_FALSE(table.symbols.contains("Nightly"));
}

// shop's own import of Customer is not visible to modules importing from shop.
TEST(Imports, ImportsAreNotPassedOn) {
  const std::string app = "module app\nimport type Customer from shop\n";
  const Project project({app, std::string(kShop), std::string(kCrm)});
  const DeclarationTable table = project.complete(0);
  EXPECT_EQ(diagnostic_lines(app, table.diagnostics),
            Lines{"ImportDeclarationNotFound [import type Customer from shop] module `shop` does "
                  "not declare `Customer`"});
}

// The first import holds the entry as a function from shop. The second import is compared with
// that entry's kind, so it is reported even though `other` does declare a skill Total.
TEST(Imports, ANameImportedTwiceIsComparedByEachImport) {
  const std::string app = R"(module app
import function Total from shop
import skill Total from other
)";
  const std::string other = "module other\nskill Total\n    gives Text\n    do\n        stop\n";
  const Project project({app, std::string(kShop), other});
  const DeclarationTable table = project.complete(0);
  EXPECT_EQ(diagnostic_lines(app, table.diagnostics),
            Lines{"ImportKindMismatch [import skill Total from other] import `Total` requests a "
                  "different declaration kind"});
  EXPECT_EQ(entry_text(table.symbols.at("Total")),
            "function:shop/Total imported=1 resolved=1 (order: type:shop/Order, buyer: "
            "type:crm/Customer) -> builtin:Float");
}

// With two modules named twin, the first in project order is the source. When the type module
// comes first, the skill import fails with one diagnostic.
TEST(Imports, FirstModuleOfTheNameIsTheSource) {
  const std::string app = "module app\nimport skill Answer from twin\n";
  const std::string twin_skill =
      "module twin\nskill Answer\n    gives Text\n    do\n        stop\n";
  const std::string twin_type = "module twin\ntype Answer\n    a is Int\n";
  const Project project({app, twin_skill, twin_type});
  EXPECT_TRUE(project.complete(0).diagnostics.empty());
  const Project reversed({app, twin_type, twin_skill});
  EXPECT_EQ(reversed.complete(0).diagnostics.size(), 1u);
}

// Both tables declare type:one/T; the later table in project order replaces the earlier's fields.
TEST(Imports, LaterTablesWinTheMerge) {
  const std::string first = "module one\ntype T\n    a is Int\n";
  const std::string second = "module one\ntype T\n    b is Int\n";
  const Project project({first, second});
  const DeclarationTable table = project.complete(0);
  EXPECT_EQ(testing_support::record_field_lines(table.record_fields.at("type:one/T")),
            Lines{"b: builtin:Int {} default=-"});
}

// The project compile lends the merged maps to each module's table in turn, and finds
// each import's module through the maps' index; every module must see exactly what the merging
// form gives it (the first module of a name is the source, a missing module is reported), and
// the maps must come back whole. The merge takes the maps out of the tables it reads, which then
// serve the imports with their symbols alone.
TEST(Imports, LentProjectMapsGiveTheSameTablesAsMerging) {
  // One import resolvable through the twins and one naming a module that does not exist.
  const std::string app = "module app\nimport skill Answer from twin\nimport type Gone from nowhere\n";
  const std::string twin_skill = "module twin\nskill Answer\n    gives Text\n    do\n        stop\n";
  const std::string twin_type = "module twin\ntype Answer\n    a is Int\n";
  const std::vector<std::vector<std::string>> projects = {
      {std::string(kCrm), std::string(kShop)},
      {app, twin_skill, twin_type},
      {app, twin_type, twin_skill},
      // Two modules declaring the same record: the later one's fields replace the earlier's.
      {"module one\ntype T\n    a is Int\n", "module one\ntype T\n    b is Int\n"},
  };
  for (const std::vector<std::string> &sources : projects) {
    const Project project(sources);
    // A copy, because the merge takes the maps out of the tables it reads.
    std::vector<DeclarationTable> taken_tables = project.first_tables;
    // Returns the four maps merged across all tables, later tables winning, and leaves the tables'
    // maps empty.
    ProjectTableMaps lent = merge_project_table_maps(taken_tables);
    for (std::size_t index = 0; index < taken_tables.size(); ++index) {
      EXPECT_TRUE(taken_tables[index].record_fields.empty());
      EXPECT_TRUE(taken_tables[index].enum_members.empty());
      EXPECT_TRUE(taken_tables[index].callable_by_rules.empty());
      EXPECT_TRUE(taken_tables[index].tool_memory_accesses.empty());
      // The merge moves only the four maps; symbols stay as built.
      EXPECT_EQ(taken_tables[index].symbols, project.first_tables[index].symbols);
    }
    for (std::size_t index = 0; index < project.trees.size(); ++index) {
      SCOPED_TRACE(sources[0].substr(0, 20) + " module " + std::to_string(index));
      const DeclarationTable merged = project.complete(index);
      DeclarationTable table = build_declaration_table(project.trees[index]);
      // Imports resolve against the merged maps' index instead of the list of tables.
      resolve_declaration_imports(table, project.trees[index].imports, lent);
      // Moves the merged maps into the table, so the comparisons below see the same content
      // completion produces.
      lend_project_table_maps(table, lent);
      EXPECT_EQ(table.record_fields, merged.record_fields);
      EXPECT_EQ(table.enum_members, merged.enum_members);
      EXPECT_EQ(table.callable_by_rules, merged.callable_by_rules);
      EXPECT_EQ(table.tool_memory_accesses, merged.tool_memory_accesses);
      EXPECT_EQ(table.symbols, merged.symbols);
      EXPECT_EQ(table.diagnostics, merged.diagnostics);
      // Moves the maps back, leaving the table empty and `lent` whole for the next module.
      give_back_project_table_maps(table, lent);
      EXPECT_TRUE(table.record_fields.empty());
      EXPECT_EQ(lent.record_fields, merged.record_fields);
    }
  }
}

}  // namespace
}  // namespace jelvi
