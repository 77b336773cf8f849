#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "source/source_id.h"
#include "source/source_ref.h"
#include "json/json_value.h"

namespace jelvi {

// Rewrites, in place, every `source_ref.source_id` that lies under `root` into the path relative
// to it (components joined with "/"); other identities stay as they are.
void relativize_source_ids(nlohmann::json &value, const std::filesystem::path &root);

// The same rewrite for many values under one root: each distinct identity is worked out once.
class SourceIdRelativizer {
 public:
  explicit SourceIdRelativizer(std::filesystem::path root) : root_(std::move(root)) {}

  void operator()(nlohmann::json &value);
  // The same rewrite straight on a record's span, and on an object held as data (a constraint map).
  void operator()(SourceRef &span);
  void operator()(JsonObject &object);

 private:
  // The rewritten identity, or nothing when `id` does not lie under the root. Held as a shared id,
  // so that every span of one source shares the rewritten text too.
  const std::optional<SourceId> &relative_id(const std::string &id);
  // Rewrites the identity of the object's own `source_ref` member, if it has one.
  void rewrite_own_source_ref(JsonObject &object);

  std::filesystem::path root_;
  std::unordered_map<std::string, std::optional<SourceId>> memo_;
  const std::pair<const std::string, std::optional<SourceId>> *last_ = nullptr;  // the last answer
};

}  // namespace jelvi
