/*
 * Appends the display name of a flow-node kind to a text.
 */
#include "air/air_enums.h"

namespace jelvi {

void fmt_air_flow_node_kind_debug(AirFlowNodeKind kind, std::string& sink) {
  sink += air_flow_node_kind_display_name(kind);
}

}  // namespace jelvi
