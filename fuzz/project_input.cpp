/*
 * Splits a fuzz input into its marked modules and joins them back, and turns marker paths and
 * module names into file paths under the project folder. split_project and join_project round-trip
 * through the marker lines, usable_module_path cleans a marker's path, and module_name_path maps a
 * dotted name to its src/ file.
 */
#include "project_input.h"

namespace jelvi::fuzz {
namespace {

bool is_path_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

}  // namespace

std::vector<ProjectModule> split_project(std::string_view input) {
  std::vector<ProjectModule> modules;
  std::size_t at = 0;
  // Text before the first marker becomes the entry at kDefaultEntryPath: "a\n==> b\nc" gives
  // {src/main.jv, "a"} and {b, "c"}.
  if (!input.starts_with(kModuleMarker)) {
    const std::size_t marker = input.find(std::string("\n") + std::string(kModuleMarker));
    const std::size_t end = marker == std::string_view::npos ? input.size() : marker;
    modules.push_back(ProjectModule{kDefaultEntryPath, std::string(input.substr(0, end))});
    if (marker == std::string_view::npos) return modules;
    // Skipping the '\n' leaves `at` on the marker itself, as the loop expects.
    at = marker + 1;
  }
  while (at < input.size()) {
    // `at` is at a marker line; the module's text runs from the next line to the line end before
    // the next marker, and is empty when that marker follows at once.
    const std::size_t path_end = std::min(input.find('\n', at), input.size());
    std::string path(input.substr(at + kModuleMarker.size(), path_end - at - kModuleMarker.size()));
    const std::size_t text_start = std::min(path_end + 1, input.size());
    // The search starts at path_end so that an empty module works: when the next marker follows at
    // once, its '\n' is at path_end, marker equals path_end, and text_size below becomes 0.
    const std::size_t marker = input.find(std::string("\n") + std::string(kModuleMarker), path_end);
    if (marker == std::string_view::npos) {
      modules.push_back(ProjectModule{std::move(path), std::string(input.substr(text_start))});
      break;
    }
    const std::size_t text_size = marker > text_start ? marker - text_start : 0;
    modules.push_back(ProjectModule{std::move(path), std::string(input.substr(text_start, text_size))});
    at = marker + 1;
  }
  return modules;
}

std::string join_project(const std::vector<ProjectModule> &modules) {
  std::string text;
  for (std::size_t i = 0; i < modules.size(); ++i) {
    // This '\n' is the one split_project leaves out of the module's text, so the join gives back
    // the input.
    if (i > 0) text += '\n';
    text += kModuleMarker;
    text += modules[i].path;
    text += '\n';
    text += modules[i].text;
  }
  return text;
}

std::string usable_module_path(std::string_view path) {
  std::string usable;
  std::size_t parts = 0;
  std::size_t start = 0;
  // Only kept parts count toward the 6. Letting start reach size() reads a last, empty part after
  // a trailing '/'.
  while (start <= path.size() && parts < 6) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    std::string part;
    for (char c : path.substr(start, end - start)) {
      // Other bytes are dropped, not replaced, and a part keeps only its first 40 allowed bytes.
      if (is_path_character(c) && part.size() < 40) part += c;
    }
    if (!part.empty() && part != "." && part != "..") {
      if (!usable.empty()) usable += '/';
      usable += part;
      ++parts;
    }
    start = end + 1;
  }
  if (usable.empty()) return kDefaultEntryPath;
  // "../src//a b.txt" loses "..", the empty part and the space, giving src/ab.txt.jv.
  if (!usable.ends_with(".jv")) usable += ".jv";
  return usable;
}

std::string module_name_path(std::string_view module_name) {
  std::string path = "src/";
  // The name is not checked: "a..b" gives src/a//b.jv.
  for (char c : module_name) path += c == '.' ? '/' : c;
  return path + ".jv";
}

}  // namespace jelvi::fuzz
