#pragma once

// What the body of a function may hold: computation and control flow, nothing that reaches outside
// (tools, skills, strategies, agents, people) and no failure handling.

#include "air/air_enums.h"

namespace jelvi {

// True for call_function, bind, branch, loop, give and stop.
constexpr bool is_pure_node_kind(AirFlowNodeKind kind) {
  switch (kind) {
    case AirFlowNodeKind::CallFunction:
    case AirFlowNodeKind::Bind:
    case AirFlowNodeKind::Branch:
    case AirFlowNodeKind::Loop:
    case AirFlowNodeKind::Give:
    case AirFlowNodeKind::Stop:
      return true;
    default:
      return false;
  }
}

}  // namespace jelvi
