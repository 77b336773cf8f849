/*
 * Tests that source modules are parsed, lowered and combined into project AIR.
 * lower_project_modules must lower the clean modules in input order and leave out a module whose
 * imports fail, with findings kept in module order. compile_project_air must pull imported
 * definitions into the entry's document and keep the smallest run limit. compile_entry_module_air
 * must return the entry's own lowered document, or the assembly's diagnostics when assembly fails.
 */
#include "project_air/lower_project_modules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "module_builder.h"
#include "parser/parse/parse_source.h"
#include "project_air/compile_project.h"

namespace jelvi {
namespace {

using Lines = std::vector<std::string>;
using testing::ids;

// Parses each (path, text) source; every one must parse.
std::vector<SourceFileAst> parse_all(const std::vector<std::pair<std::string, std::string>> &sources) {
  std::vector<SourceFileAst> trees;
  for (const auto &[path, text] : sources) {
    ParseOutcome parsed = parse_project_source(path, text);
    // The streamed message is built only when the expectation fails, so front() is called only
    // when diagnostics is non-empty.
    EXPECT_TRUE(parsed.diagnostics.empty()) << path << ": " << parsed.diagnostics.front().message;
    // A source that produced no tree is dropped, so the returned list can be shorter than the
    // input list.
    if (parsed.syntax_tree) trees.push_back(std::move(*parsed.syntax_tree));
  }
  return trees;
}

// The library sets max_steps to 10 and defines Item and Label, which the app imports.
const std::string kLib =
    "module lib\n"
    "limits run\n"
    "    max_steps as 10\n"
    "type Item\n"
    "    name is Text\n"
    "function Label\n"
    "    takes item as Item\n"
    "    gives Text\n"
    "    do\n"
    "        give item.name\n";

// The app sets max_steps to 50 and uses Item and Label, so the project needs both of lib's
// definitions.
const std::string kApp =
    "module app\n"
    "import function Label from lib\n"
    "import type Item from lib\n"
    "limits run\n"
    "    max_steps as 50\n"
    "skill Describe\n"
    "    takes item as Item\n"
    "    gives Text\n"
    "    do\n"
    "        Label\n"
    "            with item as item\n"
    "            into label\n"
    "        give label\n";

TEST(LowerProjectModules, EveryCleanModuleIsLoweredInInputOrder) {
  std::vector<Diagnostic> diagnostics;
  const std::vector<AirDocument> lowered =
      lower_project_modules(parse_all({{"/p/app.jv", kApp}, {"/p/lib.jv", kLib}}), diagnostics);
  EXPECT_TRUE(diagnostics.empty()) << ::testing::PrintToString(testing::diagnostic_lines(diagnostics));
  ASSERT_EQ(lowered.size(), 2u);
  EXPECT_EQ(lowered[0].module.name, "app");
  EXPECT_EQ(lowered[1].module.name, "lib");
}

TEST(CompileProject, ProjectDocumentPullsInTheImportedDefinitionsAndTheSmallestLimit) {
  const CompileOutcome outcome = compile_project_air("/p/app.jv", {{"/p/app.jv", kApp}, {"/p/lib.jv", kLib}});
  ASSERT_TRUE(outcome.document) << ::testing::PrintToString(testing::diagnostic_lines(outcome.diagnostics));
  const AirDocument &project = *outcome.document;
  EXPECT_EQ(ids(project.definitions.types), (Lines{"type:lib/Item"}));
  EXPECT_EQ(ids(project.definitions.functions), (Lines{"function:lib/Label"}));
  EXPECT_EQ(ids(project.definitions.skills), (Lines{"skill:app/Describe"}));
  // The entry skill's graph comes before the graph of the pulled-in function.
  EXPECT_EQ(ids(project.execution_graphs), (Lines{"graph:skill:app/Describe", "graph:function:lib/Label"}));
  ASSERT_TRUE(project.budgets);
  // lib's 10 beats app's 50, and the kept limit carries lib's source position.
  EXPECT_EQ(project.budgets->run.at("max_steps").value, 10u);
  EXPECT_EQ(project.budgets->run.at("max_steps").source_ref.source_id, "/p/lib.jv");
}

TEST(CompileProject, EntryModuleModeReturnsTheEntrysOwnDocument) {
  std::vector<Diagnostic> diagnostics;
  const std::vector<AirDocument> lowered =
      lower_project_modules(parse_all({{"/p/lib.jv", kLib}, {"/p/app.jv", kApp}}), diagnostics);
  // The entry is second in this input, so it is compared with lowered[1] from the same sources.
  const CompileOutcome outcome = compile_entry_module_air("/p/app.jv", {{"/p/lib.jv", kLib}, {"/p/app.jv", kApp}});
  ASSERT_TRUE(outcome.document) << ::testing::PrintToString(testing::diagnostic_lines(outcome.diagnostics));
  EXPECT_TRUE(outcome.diagnostics.empty());
  EXPECT_EQ(*outcome.document, lowered[1]);
  // The entry document does not pull in lib's function and keeps its own limit of 50.
  EXPECT_TRUE(outcome.document->definitions.functions.empty());
  EXPECT_EQ(outcome.document->budgets->run.at("max_steps").value, 50u);
}

TEST(CompileProject, EntryModuleModeAfterAFailedAssemblyReturnsItsDiagnostics) {
  const std::string a =
      "module a\n"
      "import type B from b\n"
      "type A\n"
      "    b is B\n";
  const std::string b =
      "module b\n"
      "import type A from a\n"
      "type B\n"
      "    a is A\n";
  // Modules a and b import each other, so assembly fails in both modes with the same cycle finding
  // and no document.
  const std::vector<SourceFile> sources{{"/p/a.jv", a}, {"/p/b.jv", b}};
  for (bool return_project : {true, false}) {
    const CompileOutcome outcome = return_project ? compile_project_air("/p/a.jv", sources)
                                                  : compile_entry_module_air("/p/a.jv", sources);
    EXPECT_FALSE(outcome.document);
    EXPECT_EQ(testing::diagnostic_lines(outcome.diagnostics),
              (Lines{"ImportCycleDetected: import `A` creates an unsupported IM-1 module cycle through `a`"}));
  }
}

TEST(LowerProjectModules, ModuleWithImportFindingsIsNotLoweredAndTheOthersStillAre) {
  const std::string broken =
      "module broken\n"
      "import type Missing from lib\n"
      "type Own\n"
      "    x is Int\n";
  const std::string also_bad =
      "module also_bad\n"
      "function F\n"
      "    gives Int\n"
      "    do\n"
      "        give \"text\"\n";
  std::vector<Diagnostic> diagnostics;
  const std::vector<AirDocument> lowered = lower_project_modules(
      parse_all({{"/p/broken.jv", broken}, {"/p/lib.jv", kLib}, {"/p/also_bad.jv", also_bad}}), diagnostics);
  // lib is lowered; broken is not; also_bad is lowered but reports its own problem.
  Lines names;
  for (const AirDocument &document : lowered) names.push_back(document.module.name);
  EXPECT_EQ(names, (Lines{"lib"}));
  ASSERT_EQ(diagnostics.size(), 2u) << ::testing::PrintToString(testing::diagnostic_lines(diagnostics));
  EXPECT_EQ(diagnostics[0].code, DiagnosticCode::ImportDeclarationNotFound);
  EXPECT_EQ(diagnostics[0].source_ref->source_id, "/p/broken.jv");
  EXPECT_EQ(diagnostics[1].code, DiagnosticCode::IncompatibleExpressionType);
  EXPECT_EQ(diagnostics[1].source_ref->source_id, "/p/also_bad.jv");

  // Imports are all checked before any module is lowered, yet the findings stay in module order:
  // a lowering finding of an earlier module comes before an import finding of a later one.
  std::vector<Diagnostic> reordered;
  // The same modules in a different order must yield the lowering finding first, because also_bad
  // now comes first.
  lower_project_modules(parse_all({{"/p/also_bad.jv", also_bad}, {"/p/lib.jv", kLib}, {"/p/broken.jv", broken}}),
                        reordered);
  ASSERT_EQ(reordered.size(), 2u) << ::testing::PrintToString(testing::diagnostic_lines(reordered));
  EXPECT_EQ(reordered[0].code, DiagnosticCode::IncompatibleExpressionType);
  EXPECT_EQ(reordered[1].code, DiagnosticCode::ImportDeclarationNotFound);
}

}  // namespace
}  // namespace jelvi
