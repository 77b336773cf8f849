#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

namespace jelvi::driver {

// Rewrites, in place, every `source_ref.source_id` that lies under `root` into the path relative
// to it (components joined with "/"); other identities stay as they are.
void relativize_source_ids(nlohmann::json &value, const std::filesystem::path &root);

}  // namespace jelvi::driver
