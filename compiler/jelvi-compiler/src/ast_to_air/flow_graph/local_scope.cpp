/*
 * Implements the journaled bindings of `LocalScope`. `bind` records one `Change` per call, and
 * `restore` pops changes newest first until the journal is back to the mark's length, undoing each
 * change.
 */
#include "ast_to_air/flow_graph/local_scope.h"

#include <utility>

namespace jelvi {

std::optional<std::string> LocalScope::type_of(const std::string& name) const {
  auto found = visible_.find(name);
  if (found == visible_.end()) return std::nullopt;
  return found->second;
}

void LocalScope::bind(const std::string& name, std::optional<std::string> type_ref) {
  // A new name gets an empty type. An untyped bind of a name that is already visible keeps its
  // recorded type and only adds a journal entry.
  auto [entry, inserted] = visible_.try_emplace(name);
  Change change{name, !inserted, type_ref.has_value(), std::nullopt};
  if (type_ref) {
    change.previous_type = std::exchange(entry->second, std::move(type_ref));
  }
  journal_.push_back(std::move(change));
}

void LocalScope::restore(Mark mark) {
  while (journal_.size() > mark.journal_size) {
    Change& change = journal_.back();
    if (!change.was_visible) {
      // The binding made the name visible: its entry goes, with whatever type it held.
      visible_.erase(change.name);
    } else if (change.type_changed) {
      // The name is still visible here because every newer change has already been undone, so the
      // lookup finds its entry.
      visible_.find(change.name)->second = std::move(change.previous_type);
    }
    journal_.pop_back();
  }
}

}  // namespace jelvi
