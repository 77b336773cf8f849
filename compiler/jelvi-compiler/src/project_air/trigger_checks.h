#pragma once

// The entry's triggers against the strategies they run: every input given once, no name that is
// not an input, every input provided, literals of the input's type, payloads only on requests.

#include "air/air_document.h"
#include "project_air/project_assembly.h"

namespace jelvi {

// Pulls the trigger's target into the project, then checks the trigger's arguments and payload
// mapping against the target strategy's inputs. A target that no module defines is reported by
// the resolution alone.
void check_trigger(ProjectAssembly &state, const AirTrigger &trigger);

}  // namespace jelvi
