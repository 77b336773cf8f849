#pragma once

// A deep copy of a JSON tree that walks it with its own work list instead of recursing, so a value
// nested a million levels deep copies on any thread's stack (the tree's own copy constructor
// recurses once per level).

#include "json/json_value.h"

namespace jelvi {

JsonValue copy_json_value(const JsonValue& source);

}  // namespace jelvi
