/*
 * Compares and takes apart file-system paths by whole components, with empty and "." names
 * dropped, and turns them into UTF-8 text. components and join are the shared base:
 * last_component, parent_of and strip_prefix_components split a path into its root and names and
 * rebuild it from a range of them. nearest_src_directory climbs with parent_of until the last name
 * is "src".
 */
#include "platform/paths.h"

#include <vector>

#include "platform/platform.h"

namespace jelvi {
namespace {

// The components that matter for comparisons: the root, then every name; empty names (a trailing
// separator) and "." are dropped, as they do not change what the path names.
std::vector<fs::path> components(const fs::path &path) {
  std::vector<fs::path> parts;
  const fs::path root = path.root_path();
  // The root is kept as one part, so "/a" and "a" never match each other component by component.
  if (!root.empty()) parts.push_back(root);
  for (const fs::path &part : path.relative_path()) {
    if (part.empty() || part == ".") continue;
    parts.push_back(part);
  }
  return parts;
}

fs::path join(const std::vector<fs::path> &parts, size_t begin, size_t end) {
  fs::path out;
  for (size_t i = begin; i < end; ++i) out /= parts[i];
  return out;
}

}  // namespace

std::string path_text(const fs::path &path) { return platform::path_to_utf8(path); }

std::string slash_joined_text(const fs::path &relative) {
  std::string text;
  for (const fs::path &part : relative) {
    if (part.empty()) continue;
    if (!text.empty()) text += '/';
    text += path_text(part);
  }
  return text;
}

std::optional<std::string> last_component(const fs::path &path) {
  const auto parts = components(path);
  if (parts.empty()) return std::nullopt;
  const fs::path &last = parts.back();
  // For "/" the only part is the root, which names nothing.
  if (last == path.root_path() || last == "..") return std::nullopt;
  return path_text(last);
}

std::optional<fs::path> parent_of(const fs::path &path) {
  const auto parts = components(path);
  if (parts.empty()) return std::nullopt;
  // A lone relative name such as "a" has the empty path as parent, whose own parent is nothing.
  if (parts.size() == 1 && parts[0] == path.root_path()) return std::nullopt;
  return join(parts, 0, parts.size() - 1);
}

bool starts_with_components(const fs::path &path, const fs::path &root) {
  return strip_prefix_components(path, root).has_value();
}

std::optional<fs::path> strip_prefix_components(const fs::path &path, const fs::path &root) {
  const auto parts = components(path);
  const auto prefix = components(root);
  if (prefix.size() > parts.size()) return std::nullopt;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (parts[i] != prefix[i]) return std::nullopt;
  }
  return join(parts, prefix.size(), parts.size());
}

std::optional<fs::path> nearest_src_directory(const fs::path &path) {
  std::optional<fs::path> current = path;
  // Ends because each parent_of removes one part until only the root or no part is left.
  while (current) {
    if (last_component(*current) == "src") return current;
    current = parent_of(*current);
  }
  return std::nullopt;
}

}  // namespace jelvi
