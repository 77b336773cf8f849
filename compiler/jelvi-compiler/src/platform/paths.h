#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace jelvi {

namespace fs = std::filesystem;

// A path's text for messages and source identities: UTF-8, with every ill-formed part replaced
// by U+FFFD.
std::string path_text(const fs::path &path);

// A relative path's text with its components joined by "/", whatever the platform's separator; a
// backslash inside a name (possible outside Windows) stays as it is.
std::string slash_joined_text(const fs::path &relative);

// The last normal component, or nothing for a root (or a path ending in "..").
std::optional<std::string> last_component(const fs::path &path);

// The path without its last component, or nothing when it has none to remove ("/" has no parent).
std::optional<fs::path> parent_of(const fs::path &path);

// Whether `path` lies under `root`, comparing whole components ("/a/bc" is not under "/a/b").
bool starts_with_components(const fs::path &path, const fs::path &root);

// The components of `path` after those of `root`, joined with the preferred separator; nothing
// when `path` does not lie under `root`.
std::optional<fs::path> strip_prefix_components(const fs::path &path, const fs::path &root);

// The path itself or its nearest ancestor whose last component is exactly "src".
std::optional<fs::path> nearest_src_directory(const fs::path &path);

}  // namespace jelvi
