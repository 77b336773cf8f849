/*
 * Warns when an entry in an agent's `uses` list names a capability that has no usable description.
 * It first builds one map from each tool, skill, function and agent id to whether that definition
 * is described. It then walks each agent's entries in document order and emits one diagnostic for
 * each entry that the map marks as undescribed.
 */
#include "finish/agent_capability_description_check.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "air/white_space.h"

namespace jelvi {

namespace {

bool has_usable_description(const BoxedOptional<std::string>& description) {
  // Usable means present and not blank, so a description of only white space does not count.
  return description && !is_blank_text(*description);
}

// An agent without a description is still described by a responsibility that says more than its
// own name.
bool agent_is_described(const AirAgent& agent) {
  if (has_usable_description(agent.description)) return true;
  std::string_view responsibility = trim_unicode_white_space(agent.responsibility);
  // For example, an agent named planner whose responsibility is " planner " trims down to its own
  // name and counts as undescribed.
  return !responsibility.empty() && responsibility != agent.name;
}

template <class Definition>
void note_described(std::unordered_map<std::string_view, bool>& described,
                    const std::vector<Definition>& definitions) {
  for (const auto& definition : definitions) {
    // The keys are views of the definitions' ids, so the map must not outlive `document`.
    described.insert_or_assign(definition.id, has_usable_description(definition.description));
  }
}

}  // namespace

std::vector<Diagnostic> check_agent_capability_descriptions(const AirDocument& document) {
  const AirDefinitions& definitions = document.definitions;
  // Later kinds replace earlier ones under the same id: tools, skills, functions, then agents.
  std::unordered_map<std::string_view, bool> described;
  note_described(described, definitions.tools);
  note_described(described, definitions.skills);
  note_described(described, definitions.functions);
  for (const auto& agent : definitions.agents) {
    described.insert_or_assign(agent.id, agent_is_described(agent));
  }

  std::vector<Diagnostic> warnings;
  for (const auto& agent : definitions.agents) {
    for (const auto& entry : agent.uses) {
      auto found = described.find(entry);
      // Ids missing from the map, such as strategies or unknown names, are skipped, and so are
      // described ones.
      if (found == described.end() || found->second) continue;
      // There is one warning per entry, so an id listed twice by the same agent warns twice.
      warnings.push_back(new_diagnostic(DiagnosticCode::AgentCapabilityDescriptionRequired,
                                        "Add a description to `" + entry +
                                            "` before exposing it to a decision provider through `" +
                                            agent.id + "`",
                                        agent.source_ref));
    }
  }
  return warnings;
}

}  // namespace jelvi
