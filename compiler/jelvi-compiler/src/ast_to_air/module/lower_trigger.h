#pragma once

// The lowering of one trigger declaration: when a strategy is started from outside, with what
// limits and with which inputs.

#include <optional>

#include "air/air_document.h"
#include "parser/ast/declaration.h"

namespace jelvi {

struct DeclarationTable;

// The trigger's AIR record, or nothing when its event, target or limits are missing or wrong. Every
// problem is appended to the table's diagnostics; argument problems still give a record.
std::optional<AirTrigger> lower_trigger(DeclarationTable &table,
                                        const TriggerDeclaration &declaration);

}  // namespace jelvi
