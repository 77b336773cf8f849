#pragma once

// Compact texts of declaration table contents for tests.

#include <string>
#include <vector>

#include "ast_to_air/declarations/declaration_table.h"

namespace jelvi::testing_support {

// "<id> imported=<0|1> resolved=<0|1> (<name>: <type or ?>, ...) -> <type, ? or ->".
std::string entry_text(const DeclarationEntry &entry);

// The entries of `symbols` as "<name> = <entry_text>", sorted by name.
std::vector<std::string> symbol_lines(const SymbolMap &symbols);

// The fields of one record as "<field>: <type or ?> <constraints JSON> default=<JSON or ->",
// sorted by field name.
std::vector<std::string> record_field_lines(const RecordFieldMap &fields);

// Sorted keys of any of the table's maps, or members of a set.
template <typename Map>
std::vector<std::string> sorted_keys(const Map &map);

// "<caller_ref> <caller_kind>" per rule, and "<memory_ref> <access>" per access.
std::vector<std::string> rule_lines(const std::vector<AirCallableBy> &rules);
std::vector<std::string> access_lines(const std::vector<AirMemoryAccess> &accesses);

}  // namespace jelvi::testing_support

#include <algorithm>

template <typename Map>
std::vector<std::string> jelvi::testing_support::sorted_keys(const Map &map) {
  std::vector<std::string> keys;
  for (const auto &item : map) {
    if constexpr (requires { item.first; }) {
      keys.push_back(item.first);
    } else {
      keys.push_back(item);
    }
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}
