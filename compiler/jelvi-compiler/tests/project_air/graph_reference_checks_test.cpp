/*
 * Tests for the graph reference checks, run through full project assembly of hand-built modules. A
 * call to an agent needs a callable_by rule whose caller key matches the calling owner. A tool's
 * memory accesses each need a scope on the calling owner with the same memory and access word. An
 * agent's use_refs are walked depth first through called graphs, and the reached tools are
 * compared with the agent's own scopes. Each test checks which diagnostics appear, their order,
 * and the node or use each one points at.
 */
#include "project_air/graph_reference_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_builder.h"
#include "project_air/assemble_project.h"

namespace jelvi {
namespace {

using testing::GraphBody;
using testing::assemble;
using testing::ModuleBuilder;
using Lines = std::vector<std::string>;

// Adds a callable_by rule whose kind word is always "strategy"; each fresh_span gives the rule its
// own source position.
void allow(AirAgent &agent, ModuleBuilder &module, const std::string &caller) {
  agent.callable_by.push_back(AirCallableBy{caller, "strategy", module.fresh_span()});
}

// Records that the tool touches `memory` with the access word `word`, such as "read" or "write".
void access(AirTool &tool, ModuleBuilder &module, const std::string &memory, const std::string &word) {
  tool.memory_accesses.push_back(AirMemoryAccess{memory, word, module.fresh_span()});
}

// Appends an owner scope granting `word` on `memory`, to be compared with tool accesses.
void scope(std::vector<AirMemoryScope> &scopes, ModuleBuilder &module, const std::string &memory,
           const std::string &word) {
  scopes.push_back(AirMemoryScope{memory, word, module.fresh_span()});
}

TEST(GraphReferenceChecks, AgentCallsNeedAMatchingCallableByRule) {
  struct Case {
    const char *label;
    AirFlowNodeKind kind;
    // Every case declares an agent with exactly this one rule, so the outcome depends only on
    // whether the rule names `skill:e/s`.
    const char *allowed_caller;  // the agent's only rule
    bool reported;
  };
  const Case cases[] = {
      {"call by the named skill", AirFlowNodeKind::CallAgent, "skill:e/s", false},
      {"call by someone else", AirFlowNodeKind::CallAgent, "strategy:e/other", true},
      {"parallel call by someone else", AirFlowNodeKind::ParallelCall, "strategy:e/other", true},
      {"parallel call by the named skill", AirFlowNodeKind::ParallelCall, "skill:e/s", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ModuleBuilder e("e"), b("b");
    e.strategy("other");
    // The agent lives in module b, while the calling skill lives in e and reaches the agent
    // through an import.
    allow(b.agent("g"), b, c.allowed_caller);
    e.import_of("agent", "agent", "g", "b");
    e.skill("s", GraphBody{.nodes = {{c.kind, b.key("agent", "g")}}});
    const CompileOutcome outcome = assemble("e", {&e, &b});
    if (!c.reported) {
      EXPECT_TRUE(outcome.document) << ::testing::PrintToString(testing::diagnostic_lines(outcome.diagnostics));
      continue;
    }
    // Only the failing cases reach this point, and each must produce exactly one
    // AgentCallerNotAllowed finding.
    ASSERT_EQ(outcome.diagnostics.size(), 1u) << ::testing::PrintToString(testing::diagnostic_lines(outcome.diagnostics));
    EXPECT_EQ(outcome.diagnostics[0].code, DiagnosticCode::AgentCallerNotAllowed);
    EXPECT_EQ(outcome.diagnostics[0].message,
              "`skill:e/s` cannot call agent `agent:b/g` without a matching `callable_by` rule");
    // The finding points at the skill's calling node, not at the agent or its rule.
    EXPECT_EQ(outcome.diagnostics[0].source_ref, e.graph("skill:e/s").nodes[0].source_ref);
  }
}

TEST(GraphReferenceChecks, CallByAgentKindOnlyComparesTheCallerKey) {
  ModuleBuilder e("e"), b("b");
  AirAgent &agent = b.agent("g");
  // The rule's kind word says "agent" while the caller is a skill, yet the call passes because
  // only the caller key is compared.
  agent.callable_by.push_back(AirCallableBy{"skill:e/s", "agent", b.fresh_span()});  // kind word ignored
  e.import_of("agent", "agent", "g", "b");
  e.skill("s", GraphBody{.nodes = {{AirFlowNodeKind::CallAgent, b.key("agent", "g")}}});
  EXPECT_TRUE(assemble("e", {&e, &b}).document);
}

TEST(GraphReferenceChecks, CallOfAnAgentDeclaredNowhereIsReportedOnlyByTheResolution) {
  ModuleBuilder e("e");
  // No module declares this agent, and the only expected finding is the unresolved dependency; no
  // caller check is added on top of it.
  e.skill("s", GraphBody{.nodes = {{AirFlowNodeKind::CallAgent, "agent:b/none"}}});
  const CompileOutcome outcome = assemble("e", {&e});
  EXPECT_EQ(testing::diagnostic_lines(outcome.diagnostics),
            (Lines{"ImportDeclarationNotFound: project AIR assembly cannot resolve dependency `agent:b/none`"}));
}

TEST(GraphReferenceChecks, ToolMemoryAccessNeedsAScopeWithTheSameMemoryAndAccess) {
  struct Case {
    const char *label;
    AirFlowNodeKind kind;
    std::vector<std::pair<std::string, std::string>> accesses;
    std::vector<std::pair<std::string, std::string>> scopes;
    Lines expected;
  };
  const std::string read_missing =
      "OwnerMemoryScopeMissing: `skill:e/s` cannot access `memory:b/m` with `read` without an explicit memory scope";
  const std::string write_missing =
      "OwnerMemoryScopeMissing: `skill:e/s` cannot access `memory:b/m` with `write` without an explicit memory scope";
  const std::string other_missing =
      "OwnerMemoryScopeMissing: `skill:e/s` cannot access `memory:b/n` with `read` without an explicit memory scope";
  // Expected lines follow the order of the tool's accesses. In "two uncovered accesses", n is
  // accessed before m, so n's line comes first.
  const Case cases[] = {
      {"covered", AirFlowNodeKind::CallTool, {{"memory:b/m", "read"}}, {{"memory:b/m", "read"}}, {}},
      {"write scope does not cover read", AirFlowNodeKind::CallTool, {{"memory:b/m", "read"}},
       {{"memory:b/m", "write"}}, {read_missing}},
      {"read scope does not cover write", AirFlowNodeKind::CallTool, {{"memory:b/m", "write"}},
       {{"memory:b/m", "read"}}, {write_missing}},
      {"two uncovered accesses in tool order", AirFlowNodeKind::CallTool,
       {{"memory:b/n", "read"}, {"memory:b/m", "write"}}, {}, {other_missing, write_missing}},
      {"scope on another memory", AirFlowNodeKind::CallTool, {{"memory:b/n", "read"}}, {{"memory:b/m", "read"}},
       {other_missing}},
      {"parallel call over a tool", AirFlowNodeKind::ParallelCall, {{"memory:b/m", "read"}}, {}, {read_missing}},
      {"tool without accesses", AirFlowNodeKind::CallTool, {}, {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ModuleBuilder e("e"), b("b");
    b.memory("m");
    b.memory("n");
    AirTool &tool = b.tool("t");
    // Accesses are attached to the tool in module b. Scopes are attached to the calling skill in
    // e, so a match must cross modules.
    for (const auto &[memory, word] : c.accesses) access(tool, b, memory, word);
    e.import_of("tool", "tool", "t", "b");
    AirSkill &skill = e.skill("s", GraphBody{.nodes = {{c.kind, b.key("tool", "t")}}});
    for (const auto &[memory, word] : c.scopes) scope(skill.memory_scopes, e, memory, word);
    const CompileOutcome outcome = assemble("e", {&e, &b});
    EXPECT_EQ(testing::diagnostic_lines(outcome.diagnostics), c.expected);
    // Every memory finding points at the skill's single call node, whatever access it concerns.
    for (const Diagnostic &d : outcome.diagnostics) {
      EXPECT_EQ(d.source_ref, e.graph("skill:e/s").nodes[0].source_ref);
    }
  }
}

TEST(GraphReferenceChecks, ParallelCallOverASkillGetsNeitherCheck) {
  ModuleBuilder e("e"), b("b");
  b.skill("helper");
  e.import_of("skill", "skill", "helper", "b");
  // The target is a skill, neither an agent nor a tool, so a parallel call over it must pass with
  // no finding.
  e.skill("s", GraphBody{.nodes = {{AirFlowNodeKind::ParallelCall, b.key("skill", "helper")}}});
  const CompileOutcome outcome = assemble("e", {&e, &b});
  EXPECT_TRUE(outcome.document) << ::testing::PrintToString(testing::diagnostic_lines(outcome.diagnostics));
}

TEST(GraphReferenceChecks, ToolCalledFromAFunctionHasNoScopes) {
  ModuleBuilder e("e"), b("b");
  b.memory("m");
  AirTool &tool = b.tool("t");
  access(tool, b, "memory:b/m", "read");
  access(tool, b, "memory:b/m", "write");
  e.import_of("tool", "tool", "t", "b");
  // A function has no memory scopes, so each of the tool's two accesses is reported, in access
  // order.
  e.function("f", GraphBody{.nodes = {{AirFlowNodeKind::CallTool, b.key("tool", "t")}}});
  const CompileOutcome outcome = assemble("e", {&e, &b});
  EXPECT_EQ(testing::diagnostic_lines(outcome.diagnostics),
            (Lines{"OwnerMemoryScopeMissing: `function:e/f` cannot access `memory:b/m` with `read` without an "
                   "explicit memory scope",
                   "OwnerMemoryScopeMissing: `function:e/f` cannot access `memory:b/m` with `write` without an "
                   "explicit memory scope"}));
}

TEST(GraphReferenceChecks, PulledInGraphsAreCheckedWithTheirOwnOwner) {
  ModuleBuilder e("e"), b("b");
  b.memory("m");
  AirTool &tool = b.tool("t");
  access(tool, b, "memory:b/m", "read");
  // The skill inner is defined in b and reaches the project only because e imports it.
  b.skill("inner", GraphBody{.nodes = {{AirFlowNodeKind::CallTool, b.key("tool", "t")}}});
  e.import_of("skill", "skill", "inner", "b");
  const CompileOutcome outcome = assemble("e", {&e, &b});
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  // The owner named is b's own skill, not the importing module e, and the finding points at the
  // node in b's graph.
  EXPECT_EQ(outcome.diagnostics[0].message,
            "`skill:b/inner` cannot access `memory:b/m` with `read` without an explicit memory scope");
  EXPECT_EQ(outcome.diagnostics[0].source_ref, b.graph("skill:b/inner").nodes[0].source_ref);
}

TEST(GraphReferenceChecks, AgentWalkComparesReachedToolsWithTheAgentsScopes) {
  // The skill holds the scope, so its own graph check passes; the agent using it holds none.
  ModuleBuilder e("e"), b("b");
  b.memory("m");
  AirTool &tool = b.tool("t");
  access(tool, b, "memory:b/m", "write");
  // The Bind node sits first, so the CallTool is node index 1, and that is the source the agent's
  // finding must carry.
  AirSkill &skill = b.skill("s", GraphBody{.nodes = {{AirFlowNodeKind::Bind}, {AirFlowNodeKind::CallTool, b.key("tool", "t")}}});
  scope(skill.memory_scopes, b, "memory:b/m", "write");
  e.import_of("skill", "skill", "s", "b");
  AirAgent &agent = e.agent("g");
  // The agent uses the skill but holds no scopes of its own, so the write reached through the
  // skill is uncovered for the agent.
  agent.use_refs.push_back(AirUseRef{b.key("skill", "s"), e.fresh_span()});
  const CompileOutcome outcome = assemble("e", {&e, &b});
  ASSERT_EQ(outcome.diagnostics.size(), 1u) << ::testing::PrintToString(testing::diagnostic_lines(outcome.diagnostics));
  EXPECT_EQ(outcome.diagnostics[0].code, DiagnosticCode::OwnerMemoryScopeMissing);
  EXPECT_EQ(outcome.diagnostics[0].message,
            "`agent:e/g` cannot access `memory:b/m` with `write` without an explicit memory scope");
  EXPECT_EQ(outcome.diagnostics[0].source_ref, b.graph("skill:b/s").nodes[1].source_ref);
}

TEST(GraphReferenceChecks, AgentWalkStopsAtAnotherAgent) {
  ModuleBuilder e("e"), b("b");
  b.memory("m");
  AirTool &tool = b.tool("t");
  access(tool, b, "memory:b/m", "read");
  AirAgent &inner = b.agent("inner");
  inner.use_refs.push_back(AirUseRef{b.key("tool", "t"), b.fresh_span()});
  const SourceRef inner_use = inner.use_refs[0].source_ref;
  e.import_of("agent", "agent", "inner", "b");
  AirAgent &outer = e.agent("outer");
  // The outer agent uses the inner agent. The walk stops there, so the outer agent gets no finding
  // for the tool behind it.
  outer.use_refs.push_back(AirUseRef{b.key("agent", "inner"), e.fresh_span()});
  const CompileOutcome outcome = assemble("e", {&e, &b});
  // Only the inner agent's own walk reports, at its use of the tool.
  ASSERT_EQ(outcome.diagnostics.size(), 1u) << ::testing::PrintToString(testing::diagnostic_lines(outcome.diagnostics));
  EXPECT_EQ(outcome.diagnostics[0].message,
            "`agent:b/inner` cannot access `memory:b/m` with `read` without an explicit memory scope");
  // The finding points at the inner agent's use_ref of the tool, not at any flow node.
  EXPECT_EQ(outcome.diagnostics[0].source_ref, inner_use);
}

TEST(GraphReferenceChecks, ToolReachedTwiceByOneAgentIsReportedOnceAtTheFirstPath) {
  ModuleBuilder e("e"), b("b");
  b.memory("m");
  access(b.tool("t"), b, "memory:b/m", "read");
  // The skill holds the read scope, so its own graph check passes; only the agent, which has no
  // scopes, can be reported.
  AirSkill &skill = b.skill("s", GraphBody{.nodes = {{AirFlowNodeKind::CallTool, b.key("tool", "t")}}});
  scope(skill.memory_scopes, b, "memory:b/m", "read");
  e.import_of("tool", "tool", "t", "b");
  e.import_of("skill", "skill", "s", "b");
  AirAgent &agent = e.agent("g");
  // The tool is reached first directly through this use, and then again through the skill.
  agent.use_refs.push_back(AirUseRef{b.key("tool", "t"), e.fresh_span()});
  agent.use_refs.push_back(AirUseRef{b.key("skill", "s"), e.fresh_span()});
  const SourceRef first_use = agent.use_refs[0].source_ref;
  const CompileOutcome outcome = assemble("e", {&e, &b});
  ASSERT_EQ(outcome.diagnostics.size(), 1u) << ::testing::PrintToString(testing::diagnostic_lines(outcome.diagnostics));
  // The visited set suppresses the second path, so the only finding carries the first use's
  // source.
  EXPECT_EQ(outcome.diagnostics[0].source_ref, first_use);
}

TEST(GraphReferenceChecks, AgentWalkGoesDepthFirstInNodeOrderAndSurvivesRecursion) {
  // s1 calls s2 then tool a; s2 calls tool b and s1 again. Depth first: b is met before a.
  ModuleBuilder e("e"), m("m");
  m.memory("mem");
  access(m.tool("a"), m, "memory:m/mem", "read");
  access(m.tool("b"), m, "memory:m/mem", "write");
  // Each skill holds the scope for the tool it calls directly, so neither skill's own graph check
  // reports.
  AirSkill &s1 = m.skill("s1", GraphBody{.nodes = {{AirFlowNodeKind::CallSkill, m.key("skill", "s2")},
                                                  {AirFlowNodeKind::CallTool, m.key("tool", "a")}}});
  scope(s1.memory_scopes, m, "memory:m/mem", "read");
  AirSkill &s2 = m.skill("s2", GraphBody{.nodes = {{AirFlowNodeKind::CallTool, m.key("tool", "b")},
                                                  {AirFlowNodeKind::CallSkill, m.key("skill", "s1")}}});
  scope(s2.memory_scopes, m, "memory:m/mem", "write");
  e.import_of("skill", "skill", "s1", "m");
  AirAgent &agent = e.agent("g");
  agent.use_refs.push_back(AirUseRef{m.key("skill", "s1"), e.fresh_span()});
  const CompileOutcome outcome = assemble("e", {&e, &m});
  // The closure reports the s1 -> s2 -> s1 cycle; the walk then reports b and a, once each.
  EXPECT_EQ(testing::diagnostic_lines(outcome.diagnostics),
            (Lines{"ImportCycleDetected: definition dependency cycle detected at `skill:m/s1`",
                   "OwnerMemoryScopeMissing: `agent:e/g` cannot access `memory:m/mem` with `write` without an "
                   "explicit memory scope",
                   "OwnerMemoryScopeMissing: `agent:e/g` cannot access `memory:m/mem` with `read` without an "
                   "explicit memory scope"}));
  // Depth first means node 0 of s1 goes into s2 before s1's tool call. So b's write, at s2's node
  // 0, is reported before a's read, at s1's node 1.
  ASSERT_EQ(outcome.diagnostics.size(), 3u);
  EXPECT_EQ(outcome.diagnostics[1].source_ref, m.graph("skill:m/s2").nodes[0].source_ref);
  EXPECT_EQ(outcome.diagnostics[2].source_ref, m.graph("skill:m/s1").nodes[1].source_ref);
}

TEST(GraphReferenceChecks, PulledInSkillBringsTheConstantItPassesAsAnArgument) {
  ModuleBuilder e("e"), b("b");
  b.constant("limit", "builtin:Int");
  b.type("Mood");
  b.skill("s", GraphBody{.nodes = {{.kind = AirFlowNodeKind::CallFunction,
                                   .target_ref = "function:b/f",
                                   .arguments = {b.key("constant", "limit")}}},
                        .expressions = {{.type_ref = "list:builtin:Int"}, {.type_ref = b.key("type", "Mood")}}});
  b.function("f");
  e.import_of("skill", "skill", "s", "b");
  const CompileOutcome outcome = assemble("e", {&e, &b});
  // The function f is declared after the skill that calls it, and the expected definitions hold
  // exactly the constant and the one type.
  ASSERT_TRUE(outcome.document) << ::testing::PrintToString(testing::diagnostic_lines(outcome.diagnostics));
  const AirDefinitions &d = outcome.document->definitions;
  ASSERT_EQ(d.constants.size(), 1u);
  EXPECT_EQ(d.constants[0].id, "constant:b/limit");
  ASSERT_EQ(d.types.size(), 1u);
  EXPECT_EQ(d.types[0].id, "type:b/Mood");
}

TEST(GraphReferenceChecks, DirectMemoryCheckOfAToolDeclaredNowhereReportsNothing) {
  ModuleBuilder e("e");
  // Calls the checks directly on an assembly state started for module e alone, bypassing assemble.
  const std::vector<AirDocument> docs = testing::documents({&e});
  ModuleTable table = build_module_table("e", docs);
  AirDocument project = docs[0];
  ProjectAssembly state = start_project_assembly(table.modules, *table.index, project);
  // The tool is declared nowhere, so the memory check has nothing to compare and adds no
  // diagnostic.
  check_tool_memory_access(state, "skill:e/s", "tool:x/none", e.fresh_span());
  TextSet visited;
  walk_called_graphs(state, "agent:e/g", "tool:x/none", e.fresh_span(), visited);
  EXPECT_TRUE(state.diagnostics.empty());
  // The walk still records the unknown target as visited, even though it reports nothing about it.
  EXPECT_TRUE(visited.contains("tool:x/none"));
}

TEST(GraphReferenceChecks, LongCallChainWalkDoesNotExhaustTheStack) {
  constexpr int kSkills = 20000;
  ModuleBuilder e("e"), b("b");
  b.memory("m");
  access(b.tool("t"), b, "memory:b/m", "read");
  for (int i = 0; i < kSkills; ++i) {
    // Skill si calls s(i+1), and the last skill calls the tool, so the walk from s0 must descend
    // 20000 graphs before reaching it.
    const std::string next = i + 1 < kSkills ? b.key("skill", "s" + std::to_string(i + 1)) : b.key("tool", "t");
    const AirFlowNodeKind kind = i + 1 < kSkills ? AirFlowNodeKind::CallSkill : AirFlowNodeKind::CallTool;
    AirSkill &skill = b.skill("s" + std::to_string(i), GraphBody{.nodes = {{kind, next}}});
    // Every skill holds the read scope, so no skill's own check fires and the agent's walk is the
    // sole source of a finding.
    scope(skill.memory_scopes, b, "memory:b/m", "read");
  }
  e.import_of("skill", "skill", "s0", "b");
  e.agent("g").use_refs.push_back(AirUseRef{b.key("skill", "s0"), e.fresh_span()});
  const CompileOutcome outcome = assemble("e", {&e, &b});
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  EXPECT_EQ(outcome.diagnostics[0].message,
            "`agent:e/g` cannot access `memory:b/m` with `read` without an explicit memory scope");
}

}  // namespace
}  // namespace jelvi
