#pragma once

#include <optional>
#include <string>

namespace jelvi {

// The result of lowering one expression: how nodes and other expressions refer to the value, its
// type when one can be given, and whether it is an accepted literal zero (for the static division
// check).
struct LoweredValue {
  std::string value_ref;
  std::optional<std::string> type_ref;
  bool static_zero = false;

  friend bool operator==(const LoweredValue&, const LoweredValue&) = default;
};

}  // namespace jelvi
