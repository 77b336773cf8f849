/*
 * Exercises the dependency closure, which pulls the definitions reached from the entry module's
 * imports into the project document. Most tests build modules with ModuleBuilder, run the whole
 * assembly through assemble, and compare the resulting definitions, graphs, trace points, imports,
 * required features and diagnostics. DirectAssembly instead starts an assembly on a copy of the
 * entry document, so resolve_definition, resolve_if_definition_key and add_flow_graph can be
 * called by hand; finish then writes the held state into that copy. Throughout, a dependency is
 * appended before its dependant, the entry's own definitions stay first, and imports are copied
 * only for definitions that end up in the project.
 */
#include "project_air/dependency_closure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "module_builder.h"
#include "project_air/assemble_project.h"
#include "project_air/module_table.h"

namespace jelvi {
namespace {

using testing::GraphBody;
using testing::ids;
using testing::ExpressionFields;
using testing::assemble;
using testing::ModuleBuilder;
using testing::NodeFields;
using Lines = std::vector<std::string>;

// Collects the target_ref of each import in document order, so import lists compare as plain
// strings.
std::vector<std::string> import_targets(const AirDocument &document) {
  std::vector<std::string> out;
  for (const AirImport &import : document.imports) out.push_back(import.target_ref);
  return out;
}

// A project assembly started on the entry's document, for calling the closure directly.
struct DirectAssembly {
  // Members are initialized in declaration order, and each later one reads an earlier one: table
  // is built from docs, and project from the table's entry document.
  std::vector<AirDocument> docs;
  ModuleTable table;
  // A copy of the entry module's document; finish writes the pulled definitions, graphs, trace
  // points and imports into it.
  AirDocument project;
  // Built in the constructor body because start_project_assembly takes the module table, its index
  // and project, all of which must be initialized first.
  std::unique_ptr<ProjectAssembly> state;

  DirectAssembly(const std::string &entry, const std::vector<const ModuleBuilder *> &modules)
      : docs(testing::documents(modules)), table(build_module_table(entry, docs)), project(*table.modules.at(entry)) {
    state = std::make_unique<ProjectAssembly>(start_project_assembly(table.modules, *table.index, project));
  }

  // Writes the graphs, definitions and trace points the assembly holds into the project document.
  void finish() { finish_project_assembly(*state, false); }
};

TEST(DependencyClosure, PullsDependenciesBeforeDependantsWithGraphsTracePointsAndImports) {
  // The entry imports skill S of B; S uses tool T of C, which B imports, and T takes an R of C.
  ModuleBuilder e("e"), b("b"), c("c");
  // R, T and the import of T live outside the entry; only what S reaches is pulled in.
  c.type("R", {{"n", "builtin:Int"}});
  // This approval policy on T is what later adds the tool_operation_approval feature.
  c.tool("T", {{"r", c.key("type", "R")}}).approval_policy = AirApprovalPolicy{.role = "lead"};
  AirSkill &s = b.skill("S", GraphBody{.nodes = {{AirFlowNodeKind::CallTool, c.key("tool", "T")}}});
  s.use_refs.push_back(AirUseRef{c.key("tool", "T"), b.fresh_span()});
  b.import_of("tool", "tool", "T", "c");
  e.type("Own");
  e.import_of("skill", "skill", "S", "b");
  const CompileOutcome outcome = assemble("e", {&e, &b, &c});
  ASSERT_TRUE(outcome.document) << ::testing::PrintToString(testing::diagnostic_lines(outcome.diagnostics));
  const AirDocument &project = *outcome.document;
  // The entry's own type keeps the first place and c's R follows it; the skill itself is copied
  // unchanged.
  EXPECT_EQ(ids(project.definitions.types), (Lines{"type:e/Own", "type:c/R"}));
  EXPECT_EQ(ids(project.definitions.tools), (Lines{"tool:c/T"}));
  ASSERT_EQ(ids(project.definitions.skills), (Lines{"skill:b/S"}));
  EXPECT_EQ(project.definitions.skills[0], b.document().definitions.skills[0]);
  EXPECT_EQ(project.required_features, (Lines{"tool_operation_approval"}));
  ASSERT_EQ(project.execution_graphs.size(), 1u);
  EXPECT_EQ(project.execution_graphs[0], b.graph("skill:b/S"));
  // Trace point ids are "trace:" plus the graph id plus a number counted from 1.
  EXPECT_EQ(ids(project.trace_points), (Lines{"trace:graph:skill:b/S:1", "trace:graph:skill:b/S:2"}));
  // The entry's own import stays first. b's import of T is copied unchanged because T was pulled
  // in, and the entry's module header is kept.
  ASSERT_EQ(import_targets(project), (Lines{"skill:b/S", "tool:c/T"}));
  EXPECT_EQ(project.imports[1], b.document().imports[0]);
  EXPECT_EQ(project.module, e.document().module);
}

// Covers what each definition kind drags along. Types bring their field types through optional and
// list wrappers. Tools bring their inputs, output and memory accesses, and agents their uses,
// memory scopes and signature. Skills and strategies bring their uses, scopes and parameters.
// Constants bring their type, and functions their signature.
TEST(DependencyClosure, DependenciesFollowedForEachKind) {
  ModuleBuilder e("e"), b("b");
  for (const char *name : {"TOut", "TIn", "AOut", "AIn", "SOut", "SIn", "C", "FOut", "FIn", "PIn", "Field"}) {
    b.type(name);
  }
  // Field is nested under optional and list, and g is a builtin, so Field is the only type
  // followed from Holder's fields.
  b.type("Holder", {{"f", "optional:list:" + b.key("type", "Field")}, {"g", "builtin:Int"}});
  b.memory("tm");
  b.memory("am");
  b.memory("sm");
  b.memory("pm");
  b.tool("t", {{"x", "list:" + b.key("type", "TIn")}}, b.key("type", "TOut"))
      .memory_accesses.push_back(AirMemoryAccess{b.key("memory", "tm"), "write", b.fresh_span()});
  b.tool("used_by_agent");
  b.tool("used_by_skill");
  b.tool("used_by_strategy");
  b.constant("k", b.key("type", "C"));
  b.function("f", {}, {{"x", b.key("type", "FIn")}}, "optional:" + b.key("type", "FOut"));
  AirAgent &agent = b.agent("g");
  agent.use_refs.push_back(AirUseRef{b.key("tool", "used_by_agent"), b.fresh_span()});
  agent.memory_scopes.push_back(AirMemoryScope{b.key("memory", "am"), "read", b.fresh_span()});
  agent.signature = AirSignature{{testing::parameter(b, "x", b.key("type", "AIn"))}, b.key("type", "AOut")};
  AirSkill &skill = b.skill("s");
  skill.signature = AirSignature{{testing::parameter(b, "x", b.key("type", "SIn"))}, b.key("type", "SOut")};
  skill.use_refs.push_back(AirUseRef{b.key("tool", "used_by_skill"), b.fresh_span()});
  skill.memory_scopes.push_back(AirMemoryScope{b.key("memory", "sm"), "read", b.fresh_span()});
  AirStrategy &strategy = b.strategy("p", {}, {{{"x", b.key("type", "PIn")}}});
  strategy.use_refs.push_back(AirUseRef{b.key("tool", "used_by_strategy"), b.fresh_span()});
  strategy.memory_scopes.push_back(AirMemoryScope{b.key("memory", "pm"), "read", b.fresh_span()});
  e.import_of("type", "type", "Holder", "b");
  e.import_of("tool", "tool", "t", "b");
  e.import_of("agent", "agent", "g", "b");
  e.import_of("skill", "skill", "s", "b");
  e.import_of("define", "constant", "k", "b");
  e.import_of("function", "function", "f", "b");
  e.import_of("strategy", "strategy", "p", "b");
  const CompileOutcome outcome = assemble("e", {&e, &b});
  ASSERT_TRUE(outcome.document) << ::testing::PrintToString(testing::diagnostic_lines(outcome.diagnostics));
  const AirDefinitions &d = outcome.document->definitions;
  // The entry's imports are resolved in the order written. Within a definition, the output type
  // precedes the input types, as the TOut/TIn, AOut/AIn, SOut/SIn and FOut/FIn pairs show. Field
  // precedes Holder because a field type is a dependency.
  EXPECT_EQ(ids(d.types), (Lines{"type:b/Field", "type:b/Holder", "type:b/TOut", "type:b/TIn", "type:b/AOut",
                                 "type:b/AIn", "type:b/SOut", "type:b/SIn", "type:b/C", "type:b/FOut", "type:b/FIn",
                                 "type:b/PIn"}));
  EXPECT_EQ(ids(d.memories), (Lines{"memory:b/tm", "memory:b/am", "memory:b/sm", "memory:b/pm"}));
  // The tools used by the agent, skill and strategy come after t, in the order their users were
  // imported.
  EXPECT_EQ(ids(d.tools), (Lines{"tool:b/t", "tool:b/used_by_agent", "tool:b/used_by_skill", "tool:b/used_by_strategy"}));
  EXPECT_EQ(ids(d.agents), (Lines{"agent:b/g"}));
  EXPECT_EQ(ids(d.skills), (Lines{"skill:b/s"}));
  EXPECT_EQ(ids(d.constants), (Lines{"constant:b/k"}));
  EXPECT_EQ(ids(d.functions), (Lines{"function:b/f"}));
  EXPECT_EQ(ids(d.strategies), (Lines{"strategy:b/p"}));
  // The agent, tools, memories and constant bring no graph; only the skill, function and strategy
  // do, in import order.
  EXPECT_EQ(ids(outcome.document->execution_graphs),
            (Lines{"graph:skill:b/s", "graph:function:b/f", "graph:strategy:b/p"}));
}

// An unresolvable dependency is reported without stopping the walk, so the diagnostic order
// reveals the agent's order: uses, then memory scopes, then signature output, then inputs.
TEST(DependencyClosure, AgentSignatureIsFollowedAfterItsUsesAndScopes) {
  ModuleBuilder e("e"), b("b");
  b.type("In");
  b.memory("m");
  b.tool("t");
  AirAgent &agent = b.agent("g");
  // The valid parts of the agent (In, t and m) resolve silently; only the `none` keys appended
  // below produce diagnostics.
  agent.signature = AirSignature{{testing::parameter(b, "x", b.key("type", "In"))}, std::nullopt};
  agent.use_refs.push_back(AirUseRef{b.key("tool", "t"), b.fresh_span()});
  agent.memory_scopes.push_back(AirMemoryScope{b.key("memory", "m"), "read", b.fresh_span()});
  // Each dependency is reported missing in the order it is followed.
  agent.use_refs.push_back(AirUseRef{"tool:b/none", b.fresh_span()});
  agent.memory_scopes.push_back(AirMemoryScope{"memory:b/none", "read", b.fresh_span()});
  agent.signature->output_type = "type:b/none";
  agent.signature->inputs.push_back(testing::parameter(b, "y", "type:b/none2"));
  e.import_of("agent", "agent", "g", "b");
  const CompileOutcome outcome = assemble("e", {&e, &b});
  EXPECT_EQ(testing::diagnostic_lines(outcome.diagnostics),
            (Lines{"ImportDeclarationNotFound: project AIR assembly cannot resolve dependency `tool:b/none`",
                   "ImportDeclarationNotFound: project AIR assembly cannot resolve dependency `memory:b/none`",
                   "ImportDeclarationNotFound: project AIR assembly cannot resolve dependency `type:b/none`",
                   "ImportDeclarationNotFound: project AIR assembly cannot resolve dependency `type:b/none2`"}));
}

// References to definitions already present add nothing. f is called twice but appears once, T is
// reached by both functions but appended once, and the entry's self-referencing type blocks
// nothing.
TEST(DependencyClosure, ReferencesToPresentDefinitionsChangeNothing) {
  ModuleBuilder e("e"), b("b");
  b.type("T");
  b.function("f", {}, {{"x", b.key("type", "T")}}, b.key("type", "T"));
  b.function("g", {}, {{"x", b.key("type", "T")}});
  e.type("Own", {{"self", e.key("type", "Own")}});
  e.import_of("function", "function", "f", "b");
  e.import_of("function", "function", "g", "b");
  e.skill("s", GraphBody{.nodes = {{AirFlowNodeKind::CallFunction, b.key("function", "f")},
                                  {AirFlowNodeKind::CallFunction, b.key("function", "f")}},
                        .expressions = {{.type_ref = e.key("type", "Own")}, {.type_ref = b.key("type", "T")}}});
  const CompileOutcome outcome = assemble("e", {&e, &b});
  ASSERT_TRUE(outcome.document) << ::testing::PrintToString(testing::diagnostic_lines(outcome.diagnostics));
  EXPECT_EQ(ids(outcome.document->definitions.types), (Lines{"type:e/Own", "type:b/T"}));
  EXPECT_EQ(ids(outcome.document->definitions.functions), (Lines{"function:b/f", "function:b/g"}));
}

// A mutual reference between two types is reported once, at the field of Second that closes the
// loop back to First, and no project document is produced.
TEST(DependencyClosure, TypesNamingEachOtherAreACycleAndBothAreAppended) {
  ModuleBuilder e("e"), b("b");
  b.type("First", {{"second", b.key("type", "Second")}});
  AirType &second = b.type("Second", {{"first", "list:" + b.key("type", "First")}});
  const SourceRef closing_field = second.fields[0].source_ref;
  e.import_of("type", "type", "First", "b");
  const CompileOutcome outcome = assemble("e", {&e, &b});
  EXPECT_FALSE(outcome.document);
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  EXPECT_EQ(outcome.diagnostics[0].code, DiagnosticCode::ImportCycleDetected);
  EXPECT_EQ(outcome.diagnostics[0].message, "definition dependency cycle detected at `type:b/First`");
  EXPECT_EQ(outcome.diagnostics[0].source_ref, closing_field);

  // Both are appended, the inner one first: visible through a direct run of the closure.
  DirectAssembly direct("e", {&e, &b});
  resolve_definition(*direct.state, "type:b/First", e.document().imports[0].source_ref);
  direct.finish();
  EXPECT_EQ(ids(direct.project.definitions.types), (Lines{"type:b/Second", "type:b/First"}));
  // in_progress is empty once resolution returns, even after a cycle was met.
  EXPECT_TRUE(direct.state->in_progress.empty());
}

// A type whose optional field names itself is a cycle, reported at that field's span.
TEST(DependencyClosure, TypeNamingItselfIsACycleAtItsField) {
  ModuleBuilder e("e"), b("b");
  AirType &node = b.type("Node", {{"value", "builtin:Int"}, {"next", "optional:" + b.key("type", "Node")}});
  const SourceRef field = node.fields[1].source_ref;
  e.import_of("type", "type", "Node", "b");
  const CompileOutcome outcome = assemble("e", {&e, &b});
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  EXPECT_EQ(outcome.diagnostics[0].message, "definition dependency cycle detected at `type:b/Node`");
  EXPECT_EQ(outcome.diagnostics[0].source_ref, field);
}

// b's skill calling itself is reported at its call node. The entry's local skill also calls
// itself, yet it yields no diagnostic.
TEST(DependencyClosure, SkillCallingItselfIsACycleOnlyOutsideTheEntry) {
  ModuleBuilder e("e"), b("b");
  b.skill("again", GraphBody{.nodes = {{AirFlowNodeKind::Bind}, {AirFlowNodeKind::CallSkill, b.key("skill", "again")}}});
  const SourceRef call = b.graph("skill:b/again").nodes[1].source_ref;
  e.import_of("skill", "skill", "again", "b");
  e.skill("local", GraphBody{.nodes = {{AirFlowNodeKind::CallSkill, e.key("skill", "local")}}});
  const CompileOutcome outcome = assemble("e", {&e, &b});
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  EXPECT_EQ(outcome.diagnostics[0].code, DiagnosticCode::ImportCycleDetected);
  EXPECT_EQ(outcome.diagnostics[0].message, "definition dependency cycle detected at `skill:b/again`");
  EXPECT_EQ(outcome.diagnostics[0].source_ref, call);
}

// Keys of other kinds are ignored silently, even trigger:b/t, which exists in b. There is no
// diagnostic, the project still equals the entry document, and nothing is left in progress.
TEST(DependencyClosure, KeysOfOtherKindsAreNeverResolved) {
  ModuleBuilder e("e"), b("b");
  b.strategy("p");
  b.trigger("t", b.key("strategy", "p"));
  DirectAssembly direct("e", {&e, &b});
  const SourceRef span = e.fresh_span();
  for (const char *text : {"trigger:b/t", "no colon", "value:x", "graph:strategy:b/p", ""}) {
    resolve_definition(*direct.state, text, span);
  }
  EXPECT_TRUE(direct.state->diagnostics.empty());
  EXPECT_EQ(direct.project, e.document());
  EXPECT_TRUE(direct.state->in_progress.empty());
}

// The same missing key is not deduplicated: each of the two call nodes gets its own diagnostic at
// its own span.
TEST(DependencyClosure, MissingKeyIsReportedAtEveryReference) {
  ModuleBuilder e("e"), b("b");
  b.skill("s", GraphBody{.nodes = {{AirFlowNodeKind::CallTool, "tool:b/none"}, {AirFlowNodeKind::CallTool, "tool:b/none"}}});
  e.import_of("skill", "skill", "s", "b");
  const CompileOutcome outcome = assemble("e", {&e, &b});
  ASSERT_EQ(outcome.diagnostics.size(), 2u);
  const AirFlowGraph &graph = b.graph("skill:b/s");
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(outcome.diagnostics[i].code, DiagnosticCode::ImportDeclarationNotFound);
    EXPECT_EQ(outcome.diagnostics[i].message, "project AIR assembly cannot resolve dependency `tool:b/none`");
    EXPECT_EQ(outcome.diagnostics[i].source_ref, graph.nodes[i].source_ref);
  }
}

// A skill whose flow_graph_ref names no known graph is reported at the skill's span, with the
// graph key in the message, and is not marked done.
TEST(DependencyClosure, DefinitionWhoseGraphIsMissingStaysOutWithoutItsImports) {
  ModuleBuilder e("e"), b("b"), c("c");
  c.type("In");
  AirSkill &skill = b.skill("s");
  skill.signature.inputs.push_back(testing::parameter(b, "x", c.key("type", "In")));
  skill.flow_graph_ref = "graph:skill:b/elsewhere";
  const SourceRef skill_span = skill.source_ref;
  b.import_of("type", "type", "In", "c");
  e.import_of("skill", "skill", "s", "b");
  DirectAssembly direct("e", {&e, &b, &c});
  resolve_definition(*direct.state, "skill:b/s", e.document().imports[0].source_ref);
  // Resolving the skill by hand reports only the missing graph; c's input type In resolves
  // cleanly.
  ASSERT_EQ(direct.state->diagnostics.size(), 1u);
  EXPECT_EQ(direct.state->diagnostics[0].code, DiagnosticCode::ImportDeclarationNotFound);
  EXPECT_EQ(direct.state->diagnostics[0].message,
            "project AIR assembly cannot resolve dependency `graph:skill:b/elsewhere`");
  EXPECT_EQ(direct.state->diagnostics[0].source_ref, skill_span);
  EXPECT_FALSE(direct.state->done.contains("skill:b/s"));
  // The input type was resolved before the graph was looked for, and its own module's imports
  // (c has none) came along; the skill did not, so b's import of In was not copied.
  direct.finish();
  EXPECT_EQ(ids(direct.project.definitions.types), (Lines{"type:c/In"}));
  EXPECT_TRUE(direct.project.definitions.skills.empty());
  EXPECT_TRUE(direct.project.execution_graphs.empty());
  // Only the entry's own import of s is left.
  EXPECT_EQ(import_targets(direct.project), (Lines{"skill:b/s"}));
  EXPECT_TRUE(direct.state->in_progress.empty());
}

// Of the eight nodes, only call_tool and user_interaction make f impure; Bind, CallFunction,
// Branch, Loop, Give and Stop pass. Each impure node gets a diagnostic at its own span.
TEST(DependencyClosure, ImpureImportedFunctionIsReportedPerNodeAndStillAppended) {
  ModuleBuilder e("e"), b("b");
  b.tool("t");
  b.function("f", GraphBody{.nodes = {{AirFlowNodeKind::Bind},
                                     {AirFlowNodeKind::CallTool, b.key("tool", "t")},
                                     {AirFlowNodeKind::CallFunction, b.key("function", "g")},
                                     {AirFlowNodeKind::Branch},
                                     {AirFlowNodeKind::Loop},
                                     {AirFlowNodeKind::UserInteraction},
                                     {AirFlowNodeKind::Give},
                                     {AirFlowNodeKind::Stop}}});
  b.function("g");
  e.import_of("function", "function", "f", "b");
  DirectAssembly direct("e", {&e, &b});
  resolve_definition(*direct.state, "function:b/f", e.document().imports[0].source_ref);
  const AirFlowGraph &graph = b.graph("function:b/f");
  ASSERT_EQ(direct.state->diagnostics.size(), 2u);
  EXPECT_EQ(direct.state->diagnostics[0].code, DiagnosticCode::ImportFunctionNotPure);
  EXPECT_EQ(direct.state->diagnostics[0].message,
            "imported function `function:b/f` is not pure enough for IM-1 because its graph contains `call_tool`");
  EXPECT_EQ(direct.state->diagnostics[0].source_ref, graph.nodes[1].source_ref);
  EXPECT_EQ(direct.state->diagnostics[1].message,
            "imported function `function:b/f` is not pure enough for IM-1 because its graph contains "
            "`user_interaction`");
  EXPECT_EQ(direct.state->diagnostics[1].source_ref, graph.nodes[5].source_ref);
  direct.finish();
  // f is still appended despite the purity diagnostics, after g, which it calls, and its tool t is
  // pulled in as well.
  EXPECT_EQ(ids(direct.project.definitions.functions), (Lines{"function:b/g", "function:b/f"}));
  EXPECT_EQ(ids(direct.project.definitions.tools), (Lines{"tool:b/t"}));
}

// Fresh builders are made for each kind, so each run yields exactly one diagnostic, naming that
// kind as written in the table.
TEST(DependencyClosure, EveryImpureNodeKindIsNamed) {
  const std::pair<AirFlowNodeKind, const char *> kinds[] = {
      {AirFlowNodeKind::CallTool, "call_tool"},         {AirFlowNodeKind::CallSkill, "call_skill"},
      {AirFlowNodeKind::CallStrategy, "call_strategy"}, {AirFlowNodeKind::CallAgent, "call_agent"},
      {AirFlowNodeKind::ParallelCall, "parallel_call"}, {AirFlowNodeKind::HumanApproval, "human_approval"},
      {AirFlowNodeKind::UserInteraction, "user_interaction"}, {AirFlowNodeKind::Fallback, "fallback"}};
  for (const auto &[kind, name] : kinds) {
    ModuleBuilder e("e"), b("b");
    b.function("f", GraphBody{.nodes = {{kind}}});
    e.import_of("function", "function", "f", "b");
    const CompileOutcome outcome = assemble("e", {&e, &b});
    EXPECT_EQ(testing::diagnostic_lines(outcome.diagnostics),
              (Lines{std::string("ImportFunctionNotPure: imported function `function:b/f` is not pure enough for "
                                 "IM-1 because its graph contains `") +
                     name + "`"}));
  }
}

// tools_with_policy gives a policy to the first that many of the two imported tools. The feature
// is listed once however many policies there are, is not added again when the entry already lists
// it, and is absent when there is no policy.
TEST(DependencyClosure, ToolOperationApprovalIsListedOnce) {
  struct Case {
    const char *label;
    bool entry_lists_it;
    int tools_with_policy;
    Lines expected;
  };
  const Case cases[] = {
      {"two tools with policies", false, 2, {"tool_operation_approval"}},
      {"entry lists it already", true, 1, {"tool_operation_approval"}},
      {"no policy", false, 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ModuleBuilder e("e"), b("b");
    for (int i = 0; i < 2; ++i) {
      AirTool &tool = b.tool("t" + std::to_string(i));
      if (i < c.tools_with_policy) tool.approval_policy = AirApprovalPolicy{.timeout_ms = 1000};
      e.import_of("tool", "tool", tool.name, "b");
    }
    if (c.entry_lists_it) e.document().required_features.push_back("tool_operation_approval");
    const CompileOutcome outcome = assemble("e", {&e, &b});
    ASSERT_TRUE(outcome.document);
    EXPECT_EQ(outcome.document->required_features, c.expected);
  }
}

// When the entry does not import T itself, the copy comes from c, whose function is imported and
// resolved first, and b's identical import is not added again. When the entry does import T, no
// copy is made and the entry's own import keeps its place.
TEST(DependencyClosure, SharedImportIsCopiedOnceFromTheModuleResolvedFirst) {
  for (bool entry_imports_it : {false, true}) {
    SCOPED_TRACE(entry_imports_it);
    ModuleBuilder e("e"), b("b"), c("c"), d("d");
    d.type("T");
    c.function("fc", {}, {{"x", d.key("type", "T")}});
    b.function("fb", {}, {{"x", d.key("type", "T")}});
    c.import_of("type", "type", "T", "d");
    b.import_of("type", "type", "T", "d");
    if (entry_imports_it) e.import_of("type", "type", "T", "d");
    e.import_of("function", "function", "fc", "c");
    e.import_of("function", "function", "fb", "b");
    const CompileOutcome outcome = assemble("e", {&e, &b, &c, &d});
    ASSERT_TRUE(outcome.document) << ::testing::PrintToString(testing::diagnostic_lines(outcome.diagnostics));
    if (entry_imports_it) {
      EXPECT_EQ(import_targets(*outcome.document), (Lines{"type:d/T", "function:c/fc", "function:b/fb"}));
    } else {
      // Copied imports come after all of the entry's own imports.
      ASSERT_EQ(import_targets(*outcome.document), (Lines{"function:c/fc", "function:b/fb", "type:d/T"}));
      EXPECT_EQ(outcome.document->imports[2], c.document().imports[0]);
    }
  }
}

// b imports both types, but f reaches only Used, so only that import is copied.
TEST(DependencyClosure, ImportsWhoseTargetStaysOutAreNotCopied) {
  ModuleBuilder e("e"), b("b"), c("c");
  c.type("Used");
  c.type("Unused");
  b.import_of("type", "type", "Unused", "c");
  b.import_of("type", "type", "Used", "c");
  b.function("f", {}, {{"x", c.key("type", "Used")}});
  e.import_of("function", "function", "f", "b");
  const CompileOutcome outcome = assemble("e", {&e, &b, &c});
  ASSERT_TRUE(outcome.document);
  EXPECT_EQ(import_targets(*outcome.document), (Lines{"function:b/f", "type:c/Used"}));
}

// A callable_by caller need only exist among the inputs: c's strategy elsewhere satisfies its rule
// without being pulled into the project. The other three keys each get a diagnostic at their
// rule's span.
TEST(DependencyClosure, CallableByCallersMustExistSomewhere) {
  ModuleBuilder e("e"), b("b"), c("c");
  c.strategy("elsewhere");  // exists, never pulled in
  AirAgent &agent = b.agent("g");
  agent.callable_by.push_back(AirCallableBy{c.key("strategy", "elsewhere"), "strategy", b.fresh_span()});
  agent.callable_by.push_back(AirCallableBy{"strategy:c/nowhere", "strategy", b.fresh_span()});
  // The kind word of the caller key picks the list; the rule's caller_kind is not read.
  agent.callable_by.push_back(AirCallableBy{c.key("strategy", "elsewhere"), "agent", b.fresh_span()});
  // c has no agent named elsewhere, so this key fails although c's strategy of that name exists.
  agent.callable_by.push_back(AirCallableBy{"agent:c/elsewhere", "strategy", b.fresh_span()});
  agent.callable_by.push_back(AirCallableBy{"trigger:c/x", "strategy", b.fresh_span()});
  const SourceRef nowhere = agent.callable_by[1].source_ref;
  e.import_of("agent", "agent", "g", "b");
  const CompileOutcome outcome = assemble("e", {&e, &b, &c});
  EXPECT_EQ(testing::diagnostic_lines(outcome.diagnostics),
            (Lines{"ImportDeclarationNotFound: agent `agent:b/g` declares callable_by caller `strategy:c/nowhere` "
                   "that is not present in the assembled project",
                   "ImportDeclarationNotFound: agent `agent:b/g` declares callable_by caller `agent:c/elsewhere` "
                   "that is not present in the assembled project",
                   "ImportDeclarationNotFound: agent `agent:b/g` declares callable_by caller `trigger:c/x` that is "
                   "not present in the assembled project"}));
  ASSERT_FALSE(outcome.diagnostics.empty());
  EXPECT_EQ(outcome.diagnostics[0].source_ref, nowhere);

  DirectAssembly direct("e", {&e, &b, &c});
  resolve_definition(*direct.state, "agent:b/g", e.document().imports[0].source_ref);
  direct.finish();
  // The agent itself is appended, but the strategy named in its rules is not.
  EXPECT_EQ(ids(direct.project.definitions.agents), (Lines{"agent:b/g"}));
  EXPECT_TRUE(direct.project.definitions.strategies.empty());
}

// Node arguments, collection and condition refs, and expression value refs, type refs, operands
// and record field values are followed only when they hold definition keys. value:, literal:,
// expr:, builtin: and list of builtin are skipped.
TEST(DependencyClosure, GraphKeysAreFollowedOnlyWhenTheyAreDefinitionKeys) {
  ModuleBuilder e("e"), b("b");
  b.memory("mem");
  b.constant("k", "builtin:Int");
  b.constant("from_argument", "builtin:Int");
  b.constant("from_collection", "builtin:Int");
  b.constant("from_condition", "builtin:Int");
  b.constant("from_operand", "builtin:Int");
  b.constant("from_field", "builtin:Int");
  b.type("Color");
  b.skill("s", GraphBody{.nodes = {{.kind = AirFlowNodeKind::Bind,
                                   .arguments = {"value:x", b.key("constant", "from_argument"), "literal:int:4"},
                                   .collection_ref = b.key("constant", "from_collection"),
                                   .condition_ref = b.key("constant", "from_condition")}},
                        .expressions = {{.value_ref = b.key("memory", "mem")},
                                        {.value_ref = b.key("constant", "k")},
                                        {.value_ref = "value:local"},
                                        {.value_ref = "literal:int:3", .type_ref = "builtin:Int"},
                                        {.type_ref = "list:builtin:Text"},
                                        {.type_ref = b.key("type", "Color")},
                                        {.operands = {"expr:1", b.key("constant", "from_operand")}},
                                        {.record_field_values = {"value:y", b.key("constant", "from_field")}}}});
  e.import_of("skill", "skill", "s", "b");
  const CompileOutcome outcome = assemble("e", {&e, &b});
  ASSERT_TRUE(outcome.document) << ::testing::PrintToString(testing::diagnostic_lines(outcome.diagnostics));
  const AirDefinitions &d = outcome.document->definitions;
  EXPECT_EQ(ids(d.memories), (Lines{"memory:b/mem"}));
  // Within a node, the collection ref is followed first, then the arguments, then the condition;
  // expressions come after the node, in their own order.
  EXPECT_EQ(ids(d.constants), (Lines{"constant:b/from_collection", "constant:b/from_argument",
                                     "constant:b/from_condition", "constant:b/k", "constant:b/from_operand",
                                     "constant:b/from_field"}));
  EXPECT_EQ(ids(d.types), (Lines{"type:b/Color"}));
}

// Texts that are not definition keys pass silently, and so does trigger:b/t. Only
// constant:b/missing, a definition key that names nothing present, is reported.
TEST(DependencyClosure, IfDefinitionKeyIgnoresOtherTexts) {
  ModuleBuilder e("e"), b("b");
  b.memory("m");
  b.constant("c", "builtin:Int");
  DirectAssembly direct("e", {&e, &b});
  const SourceRef span = e.fresh_span();
  for (const char *text : {"value:x", "literal:int:3", "builtin:Int", "trigger:b/t", "memory:b/m", "constant:b/c",
                           "constant:b/missing", "expr:1"}) {
    resolve_if_definition_key(*direct.state, text, span);
  }
  EXPECT_EQ(testing::diagnostic_lines(direct.state->diagnostics),
            (Lines{"ImportDeclarationNotFound: project AIR assembly cannot resolve dependency `constant:b/missing`"}));
  direct.finish();
  EXPECT_EQ(ids(direct.project.definitions.memories), (Lines{"memory:b/m"}));
  EXPECT_EQ(ids(direct.project.definitions.constants), (Lines{"constant:b/c"}));
}

TEST(DependencyClosure, AddFlowGraphAddsTracePointsOnceEvenForAKnownGraph) {
  ModuleBuilder e("e"), b("b");
  b.skill("s");
  DirectAssembly direct("e", {&e, &b});
  const AirFlowGraph &graph = b.graph("skill:b/s");
  // add_flow_graph is called directly, without resolving the skill, so only the graph and its
  // trace points are written; adding it twice keeps one copy and one set of trace points.
  add_flow_graph(*direct.state, graph);
  add_flow_graph(*direct.state, graph);
  direct.finish();
  ASSERT_EQ(direct.project.execution_graphs.size(), 1u);
  EXPECT_EQ(direct.project.execution_graphs[0], graph);
  EXPECT_EQ(ids(direct.project.trace_points), (Lines{"trace:graph:skill:b/s:1", "trace:graph:skill:b/s:2"}));
}

TEST(DependencyClosure, LongChainOfDefinitionsDoesNotExhaustTheStack) {
  // T0 has a field of type T1, T1 of T2, ... each resolution waits for the next.
  constexpr int kTypes = 20000;
  ModuleBuilder e("e"), b("b");
  for (int i = 0; i < kTypes; ++i) {
    // The last type ends the chain with builtin:Int, which is not followed.
    const std::string next = i + 1 < kTypes ? b.key("type", "T" + std::to_string(i + 1)) : "builtin:Int";
    b.type("T" + std::to_string(i), {{"next", next}});
  }
  e.import_of("type", "type", "T0", "b");
  const CompileOutcome outcome = assemble("e", {&e, &b});
  ASSERT_TRUE(outcome.document);
  const std::vector<AirType> &types = outcome.document->definitions.types;
  // Every link is appended, the deepest type T19999 first and T0 last, so dependency-first order
  // holds across all 20000 types.
  ASSERT_EQ(types.size(), static_cast<std::size_t>(kTypes));
  EXPECT_EQ(types.front().id, "type:b/T" + std::to_string(kTypes - 1));
  EXPECT_EQ(types.back().id, "type:b/T0");
}

}  // namespace
}  // namespace jelvi
