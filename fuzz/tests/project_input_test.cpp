/*
 * Tests how one fuzz input is split into project modules at lines that start with "==> path", that
 * joining modules is undone by splitting, and how any path is turned into a module path. Text
 * before the first marker becomes src/main.jv, and the line end just before a marker is dropped
 * from the module before it.
 */
#include "project_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jelvi::fuzz {
namespace {

struct SplitCase {
  std::string input;
  std::vector<ProjectModule> modules;
};

TEST(ProjectInput, SplitsAtMarkerLines) {
  const std::vector<SplitCase> cases = {
      {"module main\n", {{"src/main.jv", "module main\n"}}},
      {"", {{"src/main.jv", ""}}},
      {"module main\n==> src/b.jv\nmodule b", {{"src/main.jv", "module main"}, {"src/b.jv", "module b"}}},
      {"==> src/a.jv\nmodule a\n==> src/b.jv\nmodule b\n", {{"src/a.jv", "module a"}, {"src/b.jv", "module b\n"}}},
      // Empty modules, the last one without a line end after its marker.
      {"==> src/a.jv\n==> src/b.jv\n\n==> src/c.jv", {{"src/a.jv", ""}, {"src/b.jv", ""}, {"src/c.jv", ""}}},
      // A marker inside a line is text.
      {"==> a.jv\nx ==> b.jv\n", {{"a.jv", "x ==> b.jv\n"}}},
  };
  for (const SplitCase &c : cases) {
    EXPECT_EQ(split_project(c.input), c.modules) << c.input;
  }
}

TEST(ProjectInput, JoinIsUndoneBySplit) {
  const std::vector<std::vector<ProjectModule>> projects = {
      {{"src/a.jv", "module a\nimport type B from b\n"}, {"src/b.jv", ""}, {"src/c.jv", "\n\n"}},
      {{"src/main.jv", ""}},
  };
  for (const auto &modules : projects) {
    // Holds for empty modules and for one made only of line ends.
    EXPECT_EQ(split_project(join_project(modules)), modules);
  }
}

TEST(ProjectInput, PathsStayInsideTheProject) {
  // Leading "..", "/" and "." parts are dropped, ".jv" is added, spaces and bytes outside ASCII
  // letters vanish, and only the first six parts are kept.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"src/shop/items.jv", "src/shop/items.jv"},
      {"src/shop/items", "src/shop/items.jv"},
      {"../../etc/passwd", "etc/passwd.jv"},
      {"/abs//./x.jv", "abs/x.jv"},
      {"", "src/main.jv"},
      {"..", "src/main.jv"},
      {"s p\xc3\xa9\x01/y.jv", "sp/y.jv"},
      {"a/b/c/d/e/f/g/h.jv", "a/b/c/d/e/f.jv"},
  };
  for (const auto &[path, usable] : cases) EXPECT_EQ(usable_module_path(path), usable) << path;
  // A dotted module name becomes a path under src.
  EXPECT_EQ(module_name_path("billing.rules"), "src/billing/rules.jv");
}

}  // namespace
}  // namespace jelvi::fuzz
