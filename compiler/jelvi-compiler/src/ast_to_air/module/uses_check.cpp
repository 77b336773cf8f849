// Skills and strategies may call only what they name in their `uses` clauses.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ast_to_air/module/module_lowering.h"

namespace jelvi {

namespace {

using UseSet = std::unordered_set<std::string_view>;

// Targets of these kinds are capabilities that the owner must declare; functions are not.
bool needs_use_declaration(std::string_view target_ref) {
  static constexpr std::array<std::string_view, 4> kPrefixes = {
      "tool:", "skill:", "agent:", "strategy:"};
  return std::any_of(kPrefixes.begin(), kPrefixes.end(), [&](std::string_view prefix) {
    return target_ref.substr(0, prefix.size()) == prefix;
  });
}

// Owners are found by id; the first record with an id wins, skills before strategies.
template <typename Owner>
void add_owners(std::unordered_map<std::string_view, UseSet> &owners,
                const std::vector<Owner> &records) {
  for (const Owner &owner : records) {
    if (owners.count(owner.id) != 0) continue;
    owners.emplace(owner.id, UseSet(owner.uses.begin(), owner.uses.end()));
  }
}

}  // namespace

void check_uses(ModuleLowering &lowering) {
  std::unordered_map<std::string_view, UseSet> owners;
  add_owners(owners, lowering.document.definitions.skills);
  add_owners(owners, lowering.document.definitions.strategies);
  for (const AirFlowGraph &graph : lowering.document.execution_graphs) {
    auto owner = owners.find(graph.owner_ref);
    if (owner == owners.end()) continue;  // a function's graph
    for (const AirFlowNode &node : graph.nodes) {
      if (!node.target_ref || !needs_use_declaration(*node.target_ref)) continue;
      if (owner->second.count(*node.target_ref) != 0) continue;
      lowering.report(
          DiagnosticCode::CapabilityNotDeclaredInUses,
          "`" + *node.target_ref + "` is not declared in `" + graph.owner_ref + "` uses",
          node.source_ref);
    }
  }
}

}  // namespace jelvi
