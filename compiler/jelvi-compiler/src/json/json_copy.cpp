#include "json/json_copy.h"

#include <utility>
#include <vector>

namespace jelvi {

JsonValue copy_json_value(const JsonValue& source) {
  JsonValue copy;
  // Each entry is a source node and the already-placed destination it is copied into; containers
  // get their slots first (null), and the slots are filled when their entries come up. Slots stay
  // where they are: arrays are sized once and map nodes never move.
  std::vector<std::pair<const JsonValue*, JsonValue*>> pending{{&source, &copy}};
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    if (from->is_array()) {
      const JsonArray& elements = from->get_ref<const JsonArray&>();
      *to = JsonValue::array();
      JsonArray& slots = to->get_ref<JsonArray&>();
      slots.resize(elements.size());
      for (std::size_t i = 0; i < elements.size(); ++i) pending.emplace_back(&elements[i], &slots[i]);
    } else if (from->is_object()) {
      const JsonObject& members = from->get_ref<const JsonObject&>();
      *to = JsonValue::object();
      JsonObject& slots = to->get_ref<JsonObject&>();
      for (const auto& [key, value] : members) {
        auto slot = slots.emplace_hint(slots.end(), key, nullptr);
        pending.emplace_back(&value, &slot->second);
      }
    } else {
      *to = *from;  // a scalar: nothing below it
    }
  }
  return copy;
}

}  // namespace jelvi
