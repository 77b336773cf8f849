#pragma once

// The driver-road fuzz target's inputs are projects: one or more modules, each after a marker line
// that names its file under the project folder,
//
//   ==> src/app.jv
//   module app
//   import type Item from shop.items
//   ==> src/shop/items.jv
//   module shop.items
//   ...
//
// The first module is the entry. A text before the first marker is a module of its own, at
// src/main.jv, so a plain source text is a project of one module. The mutator edits the modules
// one at a time and keeps the markers; the target writes the files and compiles the entry.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace jelvi::fuzz {

inline constexpr std::string_view kModuleMarker = "==> ";
inline constexpr const char *kDefaultEntryPath = "src/main.jv";
// More modules than this are left out: enough for cycles, diamonds and chains.
inline constexpr std::size_t kMaxProjectModules = 12;

struct ProjectModule {
  std::string path;  // relative, '/'-separated, as the marker names it
  std::string text;

  friend bool operator==(const ProjectModule &, const ProjectModule &) = default;
};

// The modules of an input, in order, as the text gives them (paths not yet made usable).
std::vector<ProjectModule> split_project(std::string_view input);

// The input text of modules: the inverse of split_project for paths without line breaks.
std::string join_project(const std::vector<ProjectModule> &modules);

// A marker's path made usable as a file under the project folder: only letters, digits, '_', '-'
// and '.' in each part, no empty, "." or ".." parts, at most 6 parts of 40 bytes, ending in ".jv";
// src/main.jv when nothing is left.
std::string usable_module_path(std::string_view path);

// The file path of a module name: billing.rules is src/billing/rules.jv.
std::string module_name_path(std::string_view module_name);

}  // namespace jelvi::fuzz
