/*
 * Tests assembly of per-module AIR documents into one project document rooted at an entry module.
 * ModuleBuilder objects build each module's document, and assemble or assemble_project takes them
 * with the entry's name and returns a CompileOutcome; in these tests a document comes back exactly
 * when no diagnostic does. The tests fix the order of the steps (module table, import check,
 * closure over referenced declarations, graph checks, trigger checks, agent walks) and which steps
 * end the assembly early. They also cover how run limits from the contributing modules merge, and
 * how triggers are checked against their target strategy's inputs.
 */
#include "project_air/assemble_project.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_builder.h"

namespace jelvi {
namespace {

using testing::GraphBody;
using testing::assemble;
using testing::ModuleBuilder;
using Lines = std::vector<std::string>;

TEST(AssembleProject, SingleModuleWithoutImportsIsTheEntryDocument) {
  ModuleBuilder e("e");
  e.type("T", {{"x", "builtin:Int"}});
  e.skill("s", GraphBody{.nodes = {{AirFlowNodeKind::Give}}});
  e.strategy("p", GraphBody{.nodes = {{AirFlowNodeKind::CallSkill, e.key("skill", "s")}}});
  e.run_limit("max_steps", 7);
  const CompileOutcome outcome = assemble("e", {&e});
  ASSERT_TRUE(outcome.document) << ::testing::PrintToString(testing::diagnostic_lines(outcome.diagnostics));
  EXPECT_TRUE(outcome.diagnostics.empty());
  // With one module and no imports, the project is the entry's own document unchanged, with no
  // diagnostics.
  EXPECT_EQ(*outcome.document, e.document());
}

// Given up, the documents lend the project their graphs instead of a copy: the same project.
TEST(AssembleProject, TakingTheDocumentsGivesTheSameProject) {
  ModuleBuilder e("e"), b("b"), c("c");
  c.tool("T");
  AirSkill &s = b.skill("S", GraphBody{.nodes = {{AirFlowNodeKind::CallTool, c.key("tool", "T")}}});
  s.use_refs.push_back(AirUseRef{c.key("tool", "T"), b.fresh_span()});
  b.import_of("tool", "tool", "T", "c");
  // Unused is defined in b but reached by nothing from the entry, so it stays out of the project:
  // only Own and S appear among the graphs.
  b.skill("Unused", GraphBody{.nodes = {{AirFlowNodeKind::CallTool, c.key("tool", "T")}}});
  e.import_of("skill", "skill", "S", "b");
  AirSkill &own = e.skill("Own", GraphBody{.nodes = {{AirFlowNodeKind::CallSkill, b.key("skill", "S")}}});
  own.use_refs.push_back(AirUseRef{b.key("skill", "S"), e.fresh_span()});
  std::vector<AirDocument> documents = testing::documents({&e, &b, &c});
  const CompileOutcome copied = assemble_project("e", documents);
  ASSERT_TRUE(copied.document) << ::testing::PrintToString(testing::diagnostic_lines(copied.diagnostics));
  Lines graph_ids;
  for (const AirFlowGraph &graph : copied.document->execution_graphs) graph_ids.emplace_back(graph.id);
  // Graphs follow the closure order: the entry's own skill first, then the imported one.
  EXPECT_EQ(graph_ids, (Lines{"graph:skill:e/Own", "graph:skill:b/S"}));
  // Moving the documents in must give a result equal, in both document and diagnostics, to the
  // copying call; documents is not used after the move.
  const CompileOutcome taken = assemble_project("e", std::move(documents));
  EXPECT_EQ(taken.document, copied.document);
  EXPECT_EQ(taken.diagnostics, copied.diagnostics);
}

TEST(AssembleProject, EntryModuleMissingFromTheDocuments) {
  ModuleBuilder a("a");
  // a is present but e is not, so the only diagnostic is the missing entry, with no source span
  // because no declaration is at fault.
  const CompileOutcome outcome = assemble("e", {&a});
  EXPECT_FALSE(outcome.document);
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  EXPECT_EQ(outcome.diagnostics[0].code, DiagnosticCode::ProjectEntryModuleNotFound);
  EXPECT_EQ(outcome.diagnostics[0].message, "entry module `e` is not present in explicit project input");
  EXPECT_FALSE(outcome.diagnostics[0].source_ref);
}

TEST(AssembleProject, RepeatedModuleFoundByTheTableComesFirst) {
  ModuleBuilder a1("a"), a2("a");
  const CompileOutcome outcome = assemble("e", {&a1, &a2});
  EXPECT_FALSE(outcome.document);
  // Two documents named a give the duplicate diagnostic, yet assembly still goes on to look up the
  // entry, so both are reported, in table order.
  EXPECT_EQ(testing::diagnostic_lines(outcome.diagnostics),
            (Lines{"DuplicateProjectModule: duplicate AIR module `a` in explicit project input",
                   "ProjectEntryModuleNotFound: entry module `e` is not present in explicit project input"}));
}

TEST(AssembleProject, RepeatedModuleEndsTheAssemblyAfterTheImportCheck) {
  ModuleBuilder e1("e"), e2("e");
  const CompileOutcome outcome = assemble("e", {&e1, &e2});
  EXPECT_FALSE(outcome.document);
  // Here the duplicate is the entry itself: the entry is found, the duplicate ends assembly once
  // the import check is done, and no other diagnostic appears.
  EXPECT_EQ(testing::diagnostic_lines(outcome.diagnostics),
            (Lines{"DuplicateProjectModule: duplicate AIR module `e` in explicit project input"}));
}

TEST(AssembleProject, ImportCycleEndsTheAssemblyBeforeTheClosure) {
  ModuleBuilder e("e"), b("b");
  e.type("T");
  b.function("f");
  // The missing dependency would be reported by the closure, which must not run.
  e.import("function", "f", "b", "function:b/f");
  e.import("type", "Gone", "b", "type:b/Gone");
  // e imports from b and b imports T back from e, so the two modules import each other.
  b.import_of("type", "type", "T", "e");
  const CompileOutcome outcome = assemble("e", {&e, &b});
  EXPECT_FALSE(outcome.document);
  // Both findings come from the import check, the cycle first; nothing else is reported.
  EXPECT_EQ(testing::diagnostic_lines(outcome.diagnostics),
            (Lines{"ImportCycleDetected: import `T` creates an unsupported IM-1 module cycle through `e`",
                   "ImportDeclarationNotFound: import `Gone` references no `type` declaration in module `b`"}));
}

// Run limits: the smallest value of each kind among the contributing modules wins.
struct RunLimitCase {
  const char *label;
  // Each limit is a max_steps value set on that module, or none.
  std::optional<std::uint64_t> entry_limit;
  std::optional<std::uint64_t> a_limit;  // a contributes a function
  std::optional<std::uint64_t> b_limit;  // b contributes a function
  std::optional<std::uint64_t> c_limit;  // c contributes only a type
  // nullopt means the project must carry no budgets at all.
  std::optional<std::uint64_t> expected_value;
  char expected_owner;  // 'e', 'a', 'b' or 0 for no budgets
};

TEST(AssembleProject, RunLimitMerge) {
  // Take the row "equal among others keeps the first by name": a and b both set 20 and e sets
  // none; e imports b's function before a's, yet a wins, so ties go by module name, not import
  // order.
  const RunLimitCase cases[] = {
      {"smaller imported limit wins", 50, 10, std::nullopt, std::nullopt, 10, 'a'},
      {"entry's smaller limit stays", 10, 50, std::nullopt, std::nullopt, 10, 'e'},
      {"equal to the entry keeps the entry's", 10, 10, 10, std::nullopt, 10, 'e'},
      {"equal among others keeps the first by name", std::nullopt, 20, 20, std::nullopt, 20, 'a'},
      {"later module smaller", std::nullopt, 20, 5, std::nullopt, 5, 'b'},
      {"a module contributing only a type does not constrain", 30, std::nullopt, std::nullopt, 1, 30, 'e'},
      {"only a type contributor has limits", std::nullopt, std::nullopt, std::nullopt, 1, std::nullopt, 0},
      {"nobody sets limits", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0},
  };
  for (const RunLimitCase &c : cases) {
    SCOPED_TRACE(c.label);
    ModuleBuilder e("e"), a("a"), b("b"), cm("c"), unrelated("u");
    a.function("fa");
    b.function("fb");
    cm.type("T");
    unrelated.run_limit("max_steps", 1);  // not reached from the entry
    e.import_of("function", "function", "fb", "b");
    e.import_of("function", "function", "fa", "a");
    // c contributes only a type, and the rows show that its limits are never taken.
    e.import_of("type", "type", "T", "c");
    if (c.entry_limit) e.run_limit("max_steps", *c.entry_limit);
    if (c.a_limit) a.run_limit("max_steps", *c.a_limit);
    if (c.b_limit) b.run_limit("max_steps", *c.b_limit);
    if (c.c_limit) cm.run_limit("max_steps", *c.c_limit);
    // u is passed in but nothing imports it; its limit of 1 would win every row if it were
    // counted.
    const CompileOutcome outcome = assemble("e", {&e, &a, &b, &cm, &unrelated});
    ASSERT_TRUE(outcome.document) << ::testing::PrintToString(testing::diagnostic_lines(outcome.diagnostics));
    const std::optional<AirBudgets> &budgets = outcome.document->budgets;
    if (!c.expected_value) {
      EXPECT_FALSE(budgets);
      continue;
    }
    ASSERT_TRUE(budgets);
    ASSERT_EQ(budgets->run.size(), 1u);
    const AirRunLimit &limit = budgets->run.at("max_steps");
    EXPECT_EQ(limit.value, *c.expected_value);
    // Comparing the whole record, not just its value, shows which module's record was kept.
    const ModuleBuilder &owner = c.expected_owner == 'e' ? e : c.expected_owner == 'a' ? a : b;
    EXPECT_EQ(limit, owner.document().budgets->run.at("max_steps"));
  }
}

TEST(AssembleProject, RunLimitKindsMergeIndependently) {
  ModuleBuilder e("e"), a("a");
  a.skill("s");
  e.import_of("skill", "skill", "s", "a");
  e.run_limit("max_steps", 5);
  e.run_limit("max_cost", 100);
  a.run_limit("max_steps", 9);
  a.run_limit("max_cost", 40);
  a.run_limit("max_minutes", 3);
  // Each kind merges on its own: max_steps keeps e's 5 over a's 9, max_cost takes a's 40 over e's
  // 100, and max_minutes, set only by a, comes from a.
  const CompileOutcome outcome = assemble("e", {&e, &a});
  ASSERT_TRUE(outcome.document);
  const auto &run = outcome.document->budgets->run;
  EXPECT_EQ(run.at("max_steps"), e.document().budgets->run.at("max_steps"));
  EXPECT_EQ(run.at("max_cost"), a.document().budgets->run.at("max_cost"));
  EXPECT_EQ(run.at("max_minutes"), a.document().budgets->run.at("max_minutes"));
}

// Triggers of the entry against their target strategy.
AirTriggerArgument argument(ModuleBuilder &module, const std::string &input, const std::string &value_ref) {
  // Each argument gets a fresh span, so a diagnostic can be matched to exactly one argument.
  return AirTriggerArgument{input, value_ref, module.fresh_span()};
}

TEST(AssembleProject, TriggerChecks) {
  // Indices into the spans vector below, naming where each expected diagnostic must point;
  // argument spans are filled by position.
  enum Span { kTrigger, kPayload, kArgument0, kArgument1, kArgument2 };
  struct Expected {
    DiagnosticCode code;
    std::string message;
    Span span;
  };
  struct Case {
    const char *label;
    std::vector<std::pair<std::string, std::string>> arguments;  // input, value_ref
    std::optional<std::vector<std::string>> payload_keys;
    std::string event = "request";
    std::vector<Expected> expected;
  };
  const std::string x_missing = "trigger `go` must provide strategy argument `x`";
  const std::string y_missing = "trigger `go` must provide strategy argument `y`";
  // In "repeated and unknown", z at position 0 is unknown; the z at position 2 is reported as a
  // duplicate and then as unknown again; finally the missing y is reported on the trigger's span,
  // while x is given and so is not missing. In "payload on a schedule", the payload keys x and y
  // still count as given, so only the payload itself is reported.
  const Case cases[] = {
      {"every input given", {{"x", "literal:int:1"}, {"y", "literal:float:2.5"}}, std::nullopt, "request", {}},
      {"one input missing",
       {{"x", "literal:int:1"}},
       std::nullopt,
       "request",
       {{DiagnosticCode::MissingTriggerArgument, y_missing, kTrigger}}},
      {"payload on a schedule is reported and still counts",
       {},
       std::vector<std::string>{"x", "y"},
       "schedule",
       {{DiagnosticCode::InvalidTriggerArgument, "trigger payload mappings are only valid for request triggers",
         kPayload}}},
      {"payload on a request", {}, std::vector<std::string>{"x", "y"}, "request", {}},
      {"argument given twice",
       {{"x", "literal:int:1"}, {"y", "literal:int:2"}, {"x", "literal:int:3"}},
       std::nullopt,
       "request",
       {{DiagnosticCode::DuplicateTriggerArgument, "trigger argument `x` is provided more than once", kArgument2}}},
      {"repeated and unknown",
       {{"z", "literal:int:1"}, {"x", "literal:int:1"}, {"z", "literal:int:2"}},
       std::nullopt,
       "request",
       {{DiagnosticCode::UnknownTriggerArgument, "trigger argument `z` does not match target strategy `strategy:e/p`",
         kArgument0},
        {DiagnosticCode::DuplicateTriggerArgument, "trigger argument `z` is provided more than once", kArgument2},
        {DiagnosticCode::UnknownTriggerArgument, "trigger argument `z` does not match target strategy `strategy:e/p`",
         kArgument2},
        {DiagnosticCode::MissingTriggerArgument, y_missing, kTrigger}}},
      {"payload key repeats an argument",
       {{"x", "literal:int:1"}},
       std::vector<std::string>{"x", "y"},
       "request",
       {{DiagnosticCode::DuplicateTriggerArgument, "trigger argument `x` is provided more than once", kPayload}}},
      {"unknown payload key",
       {{"x", "literal:int:1"}, {"y", "literal:int:1"}},
       std::vector<std::string>{"w"},
       "request",
       {{DiagnosticCode::UnknownTriggerArgument, "trigger argument `w` does not match target strategy `strategy:e/p`",
         kPayload}}},
      {"float literal for an int input",
       {{"x", "literal:float:1.5"}, {"y", "literal:float:1.5"}},
       std::nullopt,
       "request",
       {{DiagnosticCode::InvalidTriggerArgument,
         "trigger argument `x` has type `builtin:Float` but target strategy expects `builtin:Int`", kArgument0}}},
      {"text and bool literals",
       {{"x", "literal:string:hi"}, {"y", "literal:bool:true"}},
       std::nullopt,
       "request",
       {{DiagnosticCode::InvalidTriggerArgument,
         "trigger argument `x` has type `builtin:Text` but target strategy expects `builtin:Int`", kArgument0},
        {DiagnosticCode::InvalidTriggerArgument,
         "trigger argument `y` has type `builtin:Boolean` but target strategy expects `builtin:Float`",
         kArgument1}}},
      {"constant values are not typed", {{"x", "constant:e/c"}, {"y", "constant:e/c"}}, std::nullopt, "request", {}},
      {"only the first of repeated arguments is typed",
       {{"x", "literal:int:1"}, {"x", "literal:string:no"}, {"y", "literal:int:1"}},
       std::nullopt,
       "request",
       {{DiagnosticCode::DuplicateTriggerArgument, "trigger argument `x` is provided more than once", kArgument1}}},
      {"nothing given",
       {},
       std::nullopt,
       "request",
       {{DiagnosticCode::MissingTriggerArgument, x_missing, kTrigger},
        {DiagnosticCode::MissingTriggerArgument, y_missing, kTrigger}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ModuleBuilder e("e");
    e.constant("c", "builtin:Text");
    // p's inputs, x as builtin:Int and y as builtin:Float, are what every row's arguments are
    // checked against; c is a Text constant whose references are not type checked.
    e.strategy("p", GraphBody{.nodes = {{AirFlowNodeKind::Give}}}, {{{"x", "builtin:Int"}, {"y", "builtin:Float"}}});
    std::vector<SourceRef> spans(5);
    AirTrigger trigger = e.trigger("go", e.key("strategy", "p"), c.event);
    spans[kTrigger] = trigger.source_ref;
    for (std::size_t i = 0; i < c.arguments.size(); ++i) {
      trigger.arguments.push_back(argument(e, c.arguments[i].first, c.arguments[i].second));
      spans[kArgument0 + i] = trigger.arguments.back().source_ref;
    }
    if (c.payload_keys) {
      AirTriggerPayloadContract payload{.format = "json", .max_bytes = 65536};
      // Each payload key maps to a JSON path of the same name, as x to "$.x".
      for (const std::string &k : *c.payload_keys) payload.map[k] = "$." + k;
      payload.source_ref = e.fresh_span();
      spans[kPayload] = payload.source_ref;
      trigger.payload = payload;
    }
    // trigger is a copy, so the changed copy must be written back over the last stored trigger
    // before assembling.
    e.document().definitions.triggers.back() = trigger;
    const CompileOutcome outcome = assemble("e", {&e});
    // A document comes back only when the row expects no diagnostics.
    EXPECT_EQ(outcome.document.has_value(), c.expected.empty());
    ASSERT_EQ(outcome.diagnostics.size(), c.expected.size())
        << ::testing::PrintToString(testing::diagnostic_lines(outcome.diagnostics));
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(outcome.diagnostics[i].code, c.expected[i].code) << i;
      EXPECT_EQ(outcome.diagnostics[i].message, c.expected[i].message) << i;
      // Spans are compared too, so each finding must point at the trigger, at the payload or at
      // the right argument.
      EXPECT_EQ(outcome.diagnostics[i].source_ref, spans[c.expected[i].span]) << i;
    }
  }
}

TEST(AssembleProject, TriggerOfAStrategyWithoutSignatureHasNoInputs) {
  ModuleBuilder e("e");
  e.strategy("p");
  AirTrigger &trigger = e.trigger("go", e.key("strategy", "p"));
  trigger.arguments.push_back(argument(e, "x", "literal:int:1"));
  const CompileOutcome outcome = assemble("e", {&e});
  // A strategy with no signature takes no inputs, so any argument is unknown and none can be
  // missing.
  EXPECT_EQ(testing::diagnostic_lines(outcome.diagnostics),
            (Lines{"UnknownTriggerArgument: trigger argument `x` does not match target strategy `strategy:e/p`"}));
}

TEST(AssembleProject, TriggerOfAStrategyDefinedNowhereGetsOnlyTheClosureFinding) {
  ModuleBuilder e("e");
  // The target key names a strategy that no module defines.
  AirTrigger &trigger = e.trigger("go", "strategy:e/none");
  trigger.arguments.push_back(argument(e, "x", "literal:int:1"));
  const SourceRef trigger_span = trigger.source_ref;
  const CompileOutcome outcome = assemble("e", {&e});
  EXPECT_FALSE(outcome.document);
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  EXPECT_EQ(outcome.diagnostics[0].code, DiagnosticCode::ImportDeclarationNotFound);
  EXPECT_EQ(outcome.diagnostics[0].message, "project AIR assembly cannot resolve dependency `strategy:e/none`");
  // Only the closure's unresolved dependency is reported, on the trigger's span; no argument check
  // follows for a target that was never found.
  EXPECT_EQ(outcome.diagnostics[0].source_ref, trigger_span);
}

TEST(AssembleProject, TriggerPullsInAnImportedStrategyAndChecksItsInputs) {
  ModuleBuilder e("e"), b("b");
  b.strategy("p", GraphBody{.nodes = {{AirFlowNodeKind::Give}}}, {{{"x", "builtin:Int"}}});
  e.import_of("strategy", "strategy", "p", "b");
  // The trigger targets b's strategy through its key, and that strategy's input x is checked even
  // though it lives in another module.
  e.trigger("go", b.key("strategy", "p"));
  const CompileOutcome outcome = assemble("e", {&e, &b});
  EXPECT_FALSE(outcome.document);
  EXPECT_EQ(testing::diagnostic_lines(outcome.diagnostics),
            (Lines{"MissingTriggerArgument: trigger `go` must provide strategy argument `x`"}));
}

TEST(AssembleProject, FindingsOfEveryStepAreReportedInStepOrder) {
  // Closure from the imports, then the graph checks of the entry, then the triggers, then the
  // agents' walks; the entry's own definitions are in the project already and are not followed.
  ModuleBuilder e("e"), b("b");
  b.memory("m");
  AirTool &tool = b.tool("t");
  tool.memory_accesses.push_back(AirMemoryAccess{b.key("memory", "m"), "read", b.fresh_span()});
  // b's skill calls a skill that does not exist; the closure finds this when it follows e's import
  // of s.
  b.skill("s", GraphBody{.nodes = {{AirFlowNodeKind::CallSkill, "skill:b/gone"}}});
  e.import_of("tool", "tool", "t", "b");
  e.import_of("skill", "skill", "s", "b");
  // The field's type names a type b never defines, yet no finding for it appears in the expected
  // list.
  e.type("U", {{"f", "type:b/Missing"}});
  // The entry's local skill calls a missing function, found by the graph checks as the second
  // finding.
  e.skill("local", GraphBody{.nodes = {{AirFlowNodeKind::CallFunction, "function:e/gone"}}});
  e.strategy("p", {}, {{{"x", "builtin:Int"}}});
  e.trigger("go", e.key("strategy", "p"));
  AirAgent &agent = e.agent("g");
  // The agent uses b's tool, which reads b's memory m; the agent has no memory scope, so the agent
  // walk reports it last.
  agent.use_refs.push_back(AirUseRef{b.key("tool", "t"), e.fresh_span()});
  const CompileOutcome outcome = assemble("e", {&e, &b});
  EXPECT_FALSE(outcome.document);
  EXPECT_EQ(testing::diagnostic_lines(outcome.diagnostics),
            (Lines{"ImportDeclarationNotFound: project AIR assembly cannot resolve dependency `skill:b/gone`",
                   "ImportDeclarationNotFound: project AIR assembly cannot resolve dependency `function:e/gone`",
                   "MissingTriggerArgument: trigger `go` must provide strategy argument `x`",
                   "OwnerMemoryScopeMissing: `agent:e/g` cannot access `memory:b/m` with `read` without an explicit "
                   "memory scope"}));
}

}  // namespace
}  // namespace jelvi
