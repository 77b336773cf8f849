#pragma once

// The names visible at the current point of a body and their types. Nested blocks take a mark on
// entry and restore it on exit; the scope keeps a journal of its changes so that a restore undoes
// only what the block did, whatever the size of the scope (no copies).

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace jelvi {

class LocalScope {
 public:
  struct Mark {
    std::size_t journal_size = 0;
  };

  bool is_visible(const std::string& name) const { return visible_.count(name) != 0; }
  // The recorded type of a visible name; absent for a name declared without one.
  std::optional<std::string> type_of(const std::string& name) const;

  // Makes `name` visible; a given type replaces any recorded type of the name.
  void bind(const std::string& name, std::optional<std::string> type_ref);

  Mark mark() const { return Mark{journal_.size()}; }
  // Undoes every change made since `mark`, newest first.
  void restore(Mark mark);

 private:
  struct Change {
    std::string name;
    bool was_visible = false;
    bool type_changed = false;
    std::optional<std::string> previous_type;
  };

  // Visible names and their recorded types (absent when none), in one table: a name is looked
  // up once per binding instead of once for its visibility and again for its type.
  std::unordered_map<std::string, std::optional<std::string>> visible_;
  std::vector<Change> journal_;
};

}  // namespace jelvi
