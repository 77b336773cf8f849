/*
 * Tests the table that registers each lowered module document by its module name, and the import
 * walk that starts at the entry module and checks each import against the module it names.
 * Documents come from ModuleBuilder, so every record's key and span are known and each test can
 * check where a finding was reported. ImportCheck repeats the assembly's order of calls: build the
 * table over all documents, then resolve imports from the entry's document with one
 * ModuleImportWalk, whose visited set and path show which modules were reached. The last tests
 * cover which modules count as contributing, judged by the module part of the keys given.
 */
#include "project_air/module_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "module_builder.h"

namespace jelvi {
namespace {

using testing::ModuleBuilder;
using Names = std::set<std::string, std::less<>>;

// Runs the import check from the entry, as the assembly does.
struct ImportCheck {
  // Declared before `table` so it is initialized first; the table holds pointers into these
  // documents (the first test compares addresses), so they must outlive it.
  std::vector<AirDocument> documents;
  ModuleTable table;
  // Starts empty; resolve_module_imports fills `visited` and pushes and pops modules on `path` as
  // it walks.
  ModuleImportWalk walk;

  ImportCheck(const std::string &entry, const std::vector<const ModuleBuilder *> &modules)
      : documents(testing::documents(modules)), table(build_module_table(entry, documents)) {
    // The walk starts from the entry's own document; `at` throws if the entry was not registered,
    // which fails the test instead of silently skipping the check.
    resolve_module_imports(table, *table.modules.at(entry), walk);
  }
};

// The table points at the caller's documents rather than copies, so the address comparisons below
// hold only while `docs` lives.
TEST(BuildModuleTable, RegistersEveryDocumentByModuleName) {
  ModuleBuilder a("a"), b("b");
  const std::vector<AirDocument> docs = testing::documents({&a, &b});
  const ModuleTable table = build_module_table("a", docs);
  EXPECT_TRUE(table.diagnostics.empty());
  EXPECT_EQ(table.entry_module, "a");
  ASSERT_EQ(table.modules.size(), 2u);
  EXPECT_EQ(table.modules.at("a"), &docs[0]);
  EXPECT_EQ(table.modules.at("b"), &docs[1]);
}

// Two documents named `m`: one diagnostic is reported at the second document's module span, and
// the second replaces the first in the table.
TEST(BuildModuleTable, RepeatedModuleKeepsTheLaterDocumentAndIsReportedAtItsModule) {
  ModuleBuilder first("m"), second("m");
  second.type("OnlyInSecond");
  const std::vector<AirDocument> docs = testing::documents({&first, &second});
  const ModuleTable table = build_module_table("m", docs);
  ASSERT_EQ(table.diagnostics.size(), 1u);
  EXPECT_EQ(table.diagnostics[0].code, DiagnosticCode::DuplicateProjectModule);
  EXPECT_EQ(table.diagnostics[0].message, "duplicate AIR module `m` in explicit project input");
  EXPECT_EQ(table.diagnostics[0].source_ref, docs[1].module.source_ref);
  EXPECT_EQ(table.modules.at("m"), &docs[1]);
  // The lookups see the registered document only.
  EXPECT_TRUE(table.index->module_declares_name("m", "OnlyInSecond"));
}

// a imports from b and b from c, while `unrelated` is never imported, so only a, b and c are
// visited; an empty path afterwards shows each module was popped on the way back.
TEST(ResolveModuleImports, CleanImportsReportNothingAndVisitEveryReachedModule) {
  ModuleBuilder a("a"), b("b"), c("c"), unrelated("unrelated");
  c.type("T");
  b.skill("s");
  b.import_of("type", "type", "T", "c");
  a.import_of("skill", "skill", "s", "b");
  const ImportCheck check("a", {&a, &b, &c, &unrelated});
  EXPECT_TRUE(check.table.diagnostics.empty()) << ::testing::PrintToString(testing::diagnostic_lines(check.table.diagnostics));
  EXPECT_EQ(check.walk.visited, (Names{"a", "b", "c"}));
  EXPECT_TRUE(check.walk.path.empty());
}

// Import kind and key kind differ only for constants: an import of kind "define" is found under
// the key "constant:b/C". Each of the eight kinds is looked up in its own definitions list.
TEST(ResolveModuleImports, EveryImportableKindIsFoundInItsOwnList) {
  ModuleBuilder a("a"), b("b");
  b.type("T");
  b.memory("M");
  b.constant("C", "builtin:Int");
  b.function("f");
  b.tool("t");
  b.skill("s");
  b.agent("g");
  b.strategy("p");
  a.import_of("type", "type", "T", "b");
  a.import_of("memory", "memory", "M", "b");
  a.import_of("define", "constant", "C", "b");
  a.import_of("function", "function", "f", "b");
  a.import_of("tool", "tool", "t", "b");
  a.import_of("skill", "skill", "s", "b");
  a.import_of("agent", "agent", "g", "b");
  a.import_of("strategy", "strategy", "p", "b");
  const ImportCheck check("a", {&a, &b});
  EXPECT_TRUE(check.table.diagnostics.empty()) << ::testing::PrintToString(testing::diagnostic_lines(check.table.diagnostics));
}

// a imports sb from b and b imports sa back from a; the finding is reported once, at b's import,
// since that is the import whose source module a is already on the walk's path.
TEST(ResolveModuleImports, TwoModuleCycleIsReportedOnceAtTheImportThatLeadsBack) {
  ModuleBuilder a("a"), b("b");
  a.skill("sa");
  b.skill("sb");
  a.import_of("skill", "skill", "sb", "b");
  const AirImport back = b.import_of("skill", "skill", "sa", "a");
  const ImportCheck check("a", {&a, &b});
  ASSERT_EQ(check.table.diagnostics.size(), 1u);
  const Diagnostic &d = check.table.diagnostics[0];
  EXPECT_EQ(d.code, DiagnosticCode::ImportCycleDetected);
  EXPECT_EQ(d.message, "import `sa` creates an unsupported IM-1 module cycle through `a`");
  EXPECT_EQ(d.source_ref, back.source_ref);
  EXPECT_EQ(check.walk.visited, (Names{"a", "b"}));
}

// A module importing from itself is already on the path when its own import is checked, so one
// module alone forms a cycle.
TEST(ResolveModuleImports, ModuleImportingFromItselfIsACycle) {
  ModuleBuilder a("a");
  a.type("T");
  a.import_of("type", "type", "T", "a");
  const ImportCheck check("a", {&a});
  ASSERT_EQ(check.table.diagnostics.size(), 1u);
  EXPECT_EQ(check.table.diagnostics[0].code, DiagnosticCode::ImportCycleDetected);
  EXPECT_EQ(check.table.diagnostics[0].message, "import `T` creates an unsupported IM-1 module cycle through `a`");
}

// d is reached through both b and c, but the visited set keeps the walk from entering it a second
// time, so its broken import yields one ImportModuleNotFound.
TEST(ResolveModuleImports, ModuleReachedTwiceIsWalkedOnce) {
  // d's broken import would be reported twice if d were walked twice.
  ModuleBuilder a("a"), b("b"), c("c"), d("d");
  d.type("T");
  d.import("type", "Gone", "nowhere", "type:nowhere/Gone");
  b.type("B");
  c.type("C");
  b.import_of("type", "type", "T", "d");
  c.import_of("type", "type", "T", "d");
  a.import_of("type", "type", "B", "b");
  a.import_of("type", "type", "C", "c");
  const ImportCheck check("a", {&a, &b, &c, &d});
  ASSERT_EQ(check.table.diagnostics.size(), 1u);
  EXPECT_EQ(check.table.diagnostics[0].code, DiagnosticCode::ImportModuleNotFound);
  EXPECT_EQ(check.walk.visited, (Names{"a", "b", "c", "d"}));
}

TEST(ResolveModuleImports, ImportFindingsAndWhetherTheSourceModuleIsStillWalked) {
  struct Case {
    const char *label;
    const char *kind;
    const char *name;
    const char *from;
    const char *target;
    DiagnosticCode code;
    const char *message;
    bool source_walked;
  };
  // When the import's kind is known and its module exists, b is still walked even if the
  // declaration is missing or of another kind, so b's own broken import adds a second diagnostic;
  // a missing module or an unsupported kind stops before b is entered. A trigger named `run` does
  // not satisfy a strategy import of `run`, and "Type" is refused because kind words must match
  // exactly.
  const Case cases[] = {
      {"kind of another declaration", "skill", "T", "b", "skill:b/T", DiagnosticCode::ImportKindMismatch,
       "import `T` from `b` requests kind `skill` but the source declaration has a different kind", true},
      {"name declared nowhere", "type", "Nope", "b", "type:b/Nope", DiagnosticCode::ImportDeclarationNotFound,
       "import `Nope` references no `type` declaration in module `b`", true},
      {"trigger names are not searched", "strategy", "run", "b", "strategy:b/run",
       DiagnosticCode::ImportDeclarationNotFound, "import `run` references no `strategy` declaration in module `b`",
       true},
      {"missing module", "type", "T", "zzz", "type:zzz/T", DiagnosticCode::ImportModuleNotFound,
       "import `T` references missing module `zzz`. If it belongs to a package copied into packages/, validate and "
       "register it with jelvi package add <organization.name>; copying alone does not activate imports.",
       false},
      {"unsupported kind", "trigger", "run", "b", "trigger:b/run", DiagnosticCode::ImportKindUnsupported,
       "project AIR assembly for import kind `trigger` is outside supported project imports", false},
      {"kind words are exact", "Type", "T", "b", "type:b/T", DiagnosticCode::ImportKindUnsupported,
       "project AIR assembly for import kind `Type` is outside supported project imports", false},
  };
  // Fresh builders for each case, so no case sees another's records or spans.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ModuleBuilder a("a"), b("b");
    b.type("T");
    b.strategy("p");
    // The trigger gives b a name `run` that no importable list holds, for the "trigger names are
    // not searched" case.
    b.trigger("run", b.key("strategy", "p"));
    // b's own broken import shows whether b was walked.
    b.import("type", "X", "elsewhere", "type:elsewhere/X");
    const AirImport imported = a.import(c.kind, c.name, c.from, c.target);
    const ImportCheck check("a", {&a, &b});
    ASSERT_GE(check.table.diagnostics.size(), 1u);
    EXPECT_EQ(check.table.diagnostics[0].code, c.code);
    EXPECT_EQ(check.table.diagnostics[0].message, c.message);
    EXPECT_EQ(check.table.diagnostics[0].source_ref, imported.source_ref);
    EXPECT_EQ(check.table.diagnostics.size(), c.source_walked ? 2u : 1u);
    EXPECT_EQ(check.walk.visited.contains("b"), c.source_walked);
  }
}

TEST(ResolveModuleImports, AnIdThatSeveralModulesHoldIsFoundInEachOfThem) {
  // Hand-made documents may give two modules the same id; each of them still holds it.
  ModuleBuilder a("a"), b("b"), c("c"), d("d");
  // `type` returns a reference into the document, so the id can be overwritten after the builder
  // has set it.
  b.type("T").id = "type:shared/T";
  c.type("T").id = "type:shared/T";
  d.type("U");
  // The import from c finds the shared id even though b also holds it, while the one from d is
  // reported because d holds only U: the lookup asks whether the named module holds the id.
  a.import("type", "T", "c", "type:shared/T");
  a.import("type", "T", "d", "type:shared/T");
  const ImportCheck check("a", {&a, &b, &c, &d});
  EXPECT_EQ(testing::diagnostic_lines(check.table.diagnostics),
            (std::vector<std::string>{
                "ImportDeclarationNotFound: import `T` references no `type` declaration in module `d`"}));
}

TEST(ResolveModuleImports, FindingsDoNotStopTheWalkOfLaterImports) {
  ModuleBuilder a("a"), b("b");
  b.type("T");
  // The missing module and the undeclared Y are both reported, in import order, and the valid
  // third import adds nothing, so a finding does not end the walk.
  a.import("type", "X", "missing", "type:missing/X");
  a.import_of("type", "type", "Y", "b");
  a.import_of("type", "type", "T", "b");
  const ImportCheck check("a", {&a, &b});
  EXPECT_EQ(testing::diagnostic_lines(check.table.diagnostics),
            (std::vector<std::string>{
                "ImportModuleNotFound: import `X` references missing module `missing`. If it belongs to a package "
                "copied into packages/, validate and register it with jelvi package add <organization.name>; "
                "copying alone does not activate imports.",
                "ImportDeclarationNotFound: import `Y` references no `type` declaration in module `b`"}));
}

TEST(ResolveModuleImports, LongChainOfModulesDoesNotExhaustTheStack) {
  // m0 imports from m1, m1 from m2, ... and the last one back from m0.
  constexpr int kModules = 20000;
  // Built by hand rather than with ModuleBuilder, so each module has exactly one type and one
  // import.
  std::vector<AirDocument> docs(kModules);
  for (int i = 0; i < kModules; ++i) {
    const std::string name = "m" + std::to_string(i);
    // The modulo closes the ring: for i = 19999, next is "m0", so the last module imports back
    // from the entry.
    const std::string next = "m" + std::to_string((i + 1) % kModules);
    docs[i].module.name = name;
    docs[i].definitions.types.push_back(AirType{.id = "type:" + name + "/T", .name = "T"});
    docs[i].imports.push_back(AirImport{"type", "T", next, "type:" + next + "/T", {}});
  }
  ModuleTable table = build_module_table("m0", docs);
  ModuleImportWalk walk;
  resolve_module_imports(table, docs[0], walk);
  ASSERT_EQ(table.diagnostics.size(), 1u);
  // The only finding is the ring's closing import in m19999, reported as a cycle through m0, after
  // all 20000 modules were visited.
  EXPECT_EQ(table.diagnostics[0].message, "import `T` creates an unsupported IM-1 module cycle through `m0`");
  EXPECT_EQ(walk.visited.size(), static_cast<std::size_t>(kModules));
  EXPECT_TRUE(walk.path.empty());
}

// The entry contributes even with no keys; another module contributes only when some key's module
// part, between the kind's colon and the slash, equals its name whole: "skill:mx/y" does not count
// for m, and "m" or "skill:m" have no module part. "a.b" shows dotted names match as they are.
TEST(ModuleIsContributing, EntryAlwaysAndOthersByTheModulePartOfAKey) {
  using Keys = std::set<std::string, std::less<>>;
  EXPECT_TRUE(module_is_contributing("e", "e", Keys{}));
  EXPECT_TRUE(module_is_contributing("m", "e", Keys{"skill:m/x"}));
  EXPECT_FALSE(module_is_contributing("m", "e", Keys{"skill:mx/y"}));
  EXPECT_FALSE(module_is_contributing("m", "e", Keys{"m"}));
  EXPECT_FALSE(module_is_contributing("m", "e", Keys{"skill:m"}));
  EXPECT_FALSE(module_is_contributing("m", "e", Keys{}));
  EXPECT_TRUE(module_is_contributing("a.b", "e", Keys{"tool:x/y", "function:a.b/f"}));
}

// The result follows the set's name order: b has no key and z is not a candidate, so both are
// dropped, and the entry e is kept.
TEST(ContributingModules, KeepsCandidatesInNameOrder) {
  const Names candidates{"b", "a", "c", "e"};
  EXPECT_EQ(contributing_modules(candidates, "e", Names{"tool:c/t", "skill:a/s", "skill:z/s"}),
            (std::vector<std::string>{"a", "c", "e"}));
}

}  // namespace
}  // namespace jelvi
