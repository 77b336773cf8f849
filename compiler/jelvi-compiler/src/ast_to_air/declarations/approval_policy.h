#pragma once

// The approval policy of a human approval or of a tool's `human.approve` requirement, read from the
// static arguments role, timeout_ms, distinct_from and exclude_signers.

#include <optional>
#include <span>
#include <vector>

#include "air/air_document.h"
#include "air/diagnostic.h"
#include "parser/ast/statement.h"

namespace jelvi {

// Every policy argument whose value is not an accepted literal is reported as
// InvalidHumanApprovalPolicy "human approval {} requires a valid static literal" at the argument;
// other names (context among them) are skipped. Nothing when no member was accepted.
std::optional<AirApprovalPolicy> read_approval_policy(std::span<const CallArgument> arguments,
                                                      std::vector<Diagnostic> &diagnostics);

}  // namespace jelvi
