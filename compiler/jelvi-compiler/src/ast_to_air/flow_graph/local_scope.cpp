#include "ast_to_air/flow_graph/local_scope.h"

#include <utility>

namespace jelvi {

std::optional<std::string> LocalScope::type_of(const std::string& name) const {
  auto found = local_types_.find(name);
  if (found == local_types_.end()) return std::nullopt;
  return found->second;
}

void LocalScope::bind(const std::string& name, std::optional<std::string> type_ref) {
  Change change{name, is_visible(name), type_ref.has_value(), std::nullopt};
  if (type_ref) {
    auto found = local_types_.find(name);
    if (found != local_types_.end()) {
      change.previous_type = std::move(found->second);
      found->second = std::move(*type_ref);
    } else {
      local_types_.emplace(name, std::move(*type_ref));
    }
  }
  visible_names_.insert(name);
  journal_.push_back(std::move(change));
}

void LocalScope::restore(Mark mark) {
  while (journal_.size() > mark.journal_size) {
    Change& change = journal_.back();
    if (change.type_changed) {
      if (change.previous_type) {
        local_types_[change.name] = std::move(*change.previous_type);
      } else {
        local_types_.erase(change.name);
      }
    }
    if (!change.was_visible) visible_names_.erase(change.name);
    journal_.pop_back();
  }
}

}  // namespace jelvi
