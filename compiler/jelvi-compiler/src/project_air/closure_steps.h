#pragma once

// The dependency closure runs on an explicit stack of resolutions, each working through a list of
// steps, so that a long chain of definitions cannot exhaust the call stack. A step either follows
// a reference (which may open the resolution of another definition) or runs one of the graph
// checks at its place in the order of findings.

#include <string_view>
#include <vector>

#include "air/air_document.h"

namespace jelvi {

struct ProjectAssembly;

struct ClosureStep {
  enum class Action {
    Resolve,           // `resolve_definition` with `text`
    CheckToolMemory,   // `check_tool_memory_access` of `caller` calling the tool `text`
    CheckAgentCaller,  // the callable_by rule of the agent `text` for `caller`
  };
  Action action = Action::Resolve;
  std::string_view text{};
  std::string_view caller{};
  const SourceRef *span = nullptr;
};

// Appends the step that resolves the definition `key`, reached at `span`.
inline void follow(std::vector<ClosureStep> &steps, std::string_view key, const SourceRef &span) {
  steps.push_back(ClosureStep{.action = ClosureStep::Action::Resolve, .text = key, .span = &span});
}

// Runs the steps, and every resolution they open, to the end. The texts and spans must not point
// into the project document, which grows meanwhile.
void run_closure_steps(ProjectAssembly &state, std::vector<ClosureStep> steps);

// Appends the steps of the reference checks of one graph: nodes in order, then expressions.
void append_graph_reference_steps(const AirFlowGraph &graph, std::vector<ClosureStep> &steps);

// The check behind `ClosureStep::Action::CheckAgentCaller`.
void check_agent_caller(ProjectAssembly &state, std::string_view caller, std::string_view agent_key,
                        const SourceRef &span);

}  // namespace jelvi
