// Complete programs must parse without any error node.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "parse.h"

namespace jelvi::grammar_test {
namespace {

// Collects every `.jv` file under the two example directories, descending into subdirectories. A
// directory that does not exist is skipped, so the list can be empty.
std::vector<std::filesystem::path> programs() {
  std::vector<std::filesystem::path> paths;
  for (const char *dir : {JELVI_GRAMMAR_EXAMPLES_DIR, JELVI_PROJECT_EXAMPLES_DIR}) {
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
      if (entry.path().extension() == ".jv") paths.push_back(entry.path());
    }
  }
  return paths;
}

// The empty check keeps a run that finds no examples from passing with nothing tested.
// indent_error is checked separately because the grammar produces it without setting the tree's
// error flag.
TEST(GrammarExamples, EveryProgramParsesWithoutErrors) {
  const std::vector<std::filesystem::path> paths = programs();
  ASSERT_FALSE(paths.empty());
  for (const auto &path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    TreePtr tree = parse_jelvi(source);
    TSNode root = ts_tree_root_node(tree.get());
    EXPECT_FALSE(ts_node_has_error(root)) << path << "\n" << sexp_of(tree.get(), source);
    EXPECT_EQ(sexp_of(tree.get(), source).find("indent_error"), std::string::npos) << path;
  }
}

}  // namespace
}  // namespace jelvi::grammar_test
