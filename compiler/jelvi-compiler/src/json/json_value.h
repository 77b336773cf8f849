#pragma once

// The in-memory JSON tree used for AIR conversion, reports and field contracts.
//
// Objects keep their keys in ascending byte order (std::map with std::less<>), and numbers keep one
// of three kinds: unsigned, negative integer, float. Build every non-negative integer in the unsigned
// kind (construct from std::uint64_t), so that it prints and reads back as such.

#include <cstdint>

#include <nlohmann/json.hpp>

namespace jelvi {

using JsonValue = nlohmann::json;
using JsonObject = JsonValue::object_t;
using JsonArray = JsonValue::array_t;

}  // namespace jelvi
