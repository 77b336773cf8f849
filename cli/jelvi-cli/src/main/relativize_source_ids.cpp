#include "relativize_source_ids.h"

#include <vector>

#include "paths.h"

namespace jelvi::driver {
namespace {

void relativize_one(nlohmann::json &source_ref, const std::filesystem::path &root) {
  if (!source_ref.is_object()) return;
  auto id = source_ref.find("source_id");
  if (id == source_ref.end() || !id->is_string()) return;
  const auto rest = strip_prefix_components(std::filesystem::path(id->get_ref<const std::string &>()), root);
  if (!rest) return;
  // generic_string() joins with "/" and turns the platform's own separators into "/"; on systems
  // where a backslash is an ordinary file-name character it stays, so no file is renamed.
  *id = path_text(rest->generic_string());
}

}  // namespace

void relativize_source_ids(nlohmann::json &value, const std::filesystem::path &root) {
  // Iterative: JSON values such as field defaults can nest deeply.
  std::vector<nlohmann::json *> pending{&value};
  while (!pending.empty()) {
    nlohmann::json *current = pending.back();
    pending.pop_back();
    if (current->is_array()) {
      for (auto &element : *current) pending.push_back(&element);
    } else if (current->is_object()) {
      auto source_ref = current->find("source_ref");
      if (source_ref != current->end()) relativize_one(*source_ref, root);
      for (auto &member : current->items()) pending.push_back(&member.value());
    }
  }
}

}  // namespace jelvi::driver
