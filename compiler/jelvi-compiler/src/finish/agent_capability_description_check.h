#pragma once

#include <vector>

#include "air/air_document.h"
#include "air/diagnostic.h"

namespace jelvi {

// Warns about every `uses` entry of an agent that names a tool, skill, function or agent without a
// usable description, because a decision provider chooses among an agent's capabilities by their
// descriptions. All warnings have the code AgentCapabilityDescriptionRequired and the using agent's
// span, in document order. Entries that name anything else (a strategy, an unknown id) are ignored.
std::vector<Diagnostic> check_agent_capability_descriptions(const AirDocument& document);

}  // namespace jelvi
