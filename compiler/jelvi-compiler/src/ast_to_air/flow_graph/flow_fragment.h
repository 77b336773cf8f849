#pragma once

// What the lowering of one statement or statement list hands back to the block that links it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "air/air_enums.h"
#include "source/shared_text.h"
#include "source/source_ref.h"

namespace jelvi {

// An outgoing edge whose target is still open.
struct OpenExit {
  SharedText node_id;
  AirFlowEdgeRole role{};

  friend bool operator==(const OpenExit&, const OpenExit&) = default;
};

// The statement kind that ends every path through a fragment; its word appears in the
// unreachable-statement message.
enum class Terminator : std::uint8_t { Stop, Give, If, Match };

std::string_view terminator_word(Terminator terminator);

struct FlowFragment {
  std::vector<OpenExit> exits;       // in order
  std::optional<SharedText> entry;   // absent when the statement made no node
  std::optional<Terminator> terminator;
};

// A local binding that a nested list receives before its first statement.
struct ChildBinding {
  std::string name;
  std::string type_ref;
  std::string value_ref;
  SourceRef source_ref;
};

}  // namespace jelvi
