/*
 * Renders declaration-table contents as short strings, so tests can compare a whole table with a
 * plain vector of strings. Symbol and record-field lines are sorted, which makes the result
 * independent of the maps' iteration order. Rule and access lines keep their input order.
 */
#include "table_text.h"

#include <algorithm>

namespace jelvi::testing_support {

std::string entry_text(const DeclarationEntry &entry) {
  std::string text = entry.id;
  text += entry.imported ? " imported=1" : " imported=0";
  text += entry.interface_resolved ? " resolved=1 (" : " resolved=0 (";
  for (std::size_t index = 0; index < entry.parameters.size(); ++index) {
    if (index > 0) {
      text += ", ";
    }
    // A parameter without a type shows as `?`, e.g. `(a: Int, b: ?)`. A missing output type shows
    // as `-`.
    text += entry.parameters[index].first + ": " + entry.parameters[index].second.value_or("?");
  }
  text += ") -> " + entry.output_type.value_or("-");
  return text;
}

std::vector<std::string> symbol_lines(const SymbolMap &symbols) {
  std::vector<std::string> lines;
  for (const auto &[name, entry] : symbols) {
    lines.push_back(name + " = " + entry_text(entry));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> record_field_lines(const RecordFieldMap &fields) {
  std::vector<std::string> lines;
  for (const auto &[name, info] : fields) {
    // Constraints are always dumped as JSON, and a field without a default shows `default=-`.
    lines.push_back(name + ": " + info.type_ref.value_or("?") + " " +
                    JsonValue(info.constraints).dump() +
                    " default=" + (info.default_value ? info.default_value->dump() : "-"));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> rule_lines(const std::vector<AirCallableBy> &rules) {
  std::vector<std::string> lines;
  for (const AirCallableBy &rule : rules) {
    lines.push_back(rule.caller_ref + " " + rule.caller_kind);
  }
  return lines;
}

std::vector<std::string> access_lines(const std::vector<AirMemoryAccess> &accesses) {
  std::vector<std::string> lines;
  for (const AirMemoryAccess &access : accesses) {
    lines.push_back(access.memory_ref + " " + access.access);
  }
  return lines;
}

}  // namespace jelvi::testing_support
