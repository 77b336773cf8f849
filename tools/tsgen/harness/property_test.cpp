// Generated-program property test: every program that tools/tsgen/property/programs.js derives
// from grammar.json must parse with the real runtime into exactly the tree of its derivation,
// harmless mutations must keep that tree, and breaking mutations must not parse cleanly into it.
// The programs file is written by the CTest fixture before this test runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tree_sitter/api.h>

#include "corpus_file.h"
#include "parse.h"

#ifndef TSGEN_PROGRAMS_FILE
#error "TSGEN_PROGRAMS_FILE must name the generated programs file"
#endif

namespace jelvi::grammar_test {
namespace {

bool contains_kind(TSNode root, const char *kind) {
  TSTreeCursor cursor = ts_tree_cursor_new(root);
  bool found = false;
  for (;;) {
    if (std::string(ts_node_type(ts_tree_cursor_current_node(&cursor))) == kind) {
      found = true;
      break;
    }
    if (ts_tree_cursor_goto_first_child(&cursor)) continue;
    bool moved = false;
    while (!(moved = ts_tree_cursor_goto_next_sibling(&cursor))) {
      if (!ts_tree_cursor_goto_parent(&cursor)) break;
    }
    if (!moved) break;
  }
  ts_tree_cursor_delete(&cursor);
  return found;
}

TEST(TsgenProperty, GeneratedProgramsParseIntoTheirDerivations) {
  CorpusFile file = read_corpus_file(TSGEN_PROGRAMS_FILE);
  ASSERT_TRUE(file.problem.empty()) << file.problem;
  ASSERT_GT(file.cases.size(), 1000u);
  int failures = 0;
  int valid = 0;
  int breaking = 0;
  for (const CorpusCase &c : file.cases) {
    TreePtr tree = parse_jelvi(c.source);
    TSNode root = ts_tree_root_node(tree.get());
    std::string actual = normalize_sexp(sexp_of(tree.get(), c.source));
    std::string expected = normalize_sexp(c.expected);
    bool has_error = ts_node_has_error(root);
    bool ok;
    if (c.expect_error) {
      breaking++;
      ok = has_error || contains_kind(root, "indent_error") || actual != expected;
    } else {
      valid++;
      ok = !has_error && actual == expected;
    }
    if (!ok && ++failures <= 10) {
      ADD_FAILURE() << c.name << (c.expect_error ? " (a breaking mutation) parsed into the original tree" : "")
                    << "\nsource:\n" << c.source << "\nexpected:\n" << expected << "\nactual:\n" << actual
                    << "\n(rerun one seed: node tools/tsgen/property/programs.js grammar/src/grammar.json out.txt"
                    << " --seed N --count 1)";
    }
  }
  EXPECT_EQ(failures, 0) << "of " << file.cases.size() << " cases";
  EXPECT_GT(valid, 1000);
  EXPECT_GT(breaking, 1000);
}

}  // namespace
}  // namespace jelvi::grammar_test
