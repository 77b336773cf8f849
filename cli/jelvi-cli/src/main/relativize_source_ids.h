#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

namespace jelvi::driver {

// Rewrites, in place, every `source_ref.source_id` that lies under `root` into the path relative
// to it (components joined with "/"); other identities stay as they are.
void relativize_source_ids(nlohmann::json &value, const std::filesystem::path &root);

// The same rewrite for many values under one root: each distinct identity is worked out once.
class SourceIdRelativizer {
 public:
  explicit SourceIdRelativizer(std::filesystem::path root) : root_(std::move(root)) {}

  void operator()(nlohmann::json &value);

 private:
  // The rewritten identity, or nothing when `id` does not lie under the root.
  const std::optional<std::string> &relative_id(const std::string &id);

  std::filesystem::path root_;
  std::unordered_map<std::string, std::optional<std::string>> memo_;
  const std::pair<const std::string, std::optional<std::string>> *last_ = nullptr;  // the last answer
};

}  // namespace jelvi::driver
