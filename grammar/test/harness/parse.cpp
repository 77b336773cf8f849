/*
 * Wraps the tree-sitter runtime for the tests: parses a source with the Jelvi language, prints a
 * tree as an S-expression through jelvi_sexp_string, walks its nodes and counts substrings.
 * Failures that would leave no result abort the process instead of returning null.
 */
#include "parse.h"

#include <cstdio>
#include <cstdlib>

#include "sexp.h"
#include "tree_sitter/tree-sitter-jelvi.h"

namespace jelvi::grammar_test {

// A new parser is made for each call and deleted once the tree is built; the returned tree is used
// without it.
TreePtr parse_jelvi(const std::string &source) {
  TSParser *parser = ts_parser_new();
  if (!ts_parser_set_language(parser, tree_sitter_jelvi())) {
    std::fputs("the runtime refuses the Jelvi language\n", stderr);
    std::abort();
  }
  TSTree *tree = ts_parser_parse_string(parser, nullptr, source.data(),
                                        static_cast<uint32_t>(source.size()));
  ts_parser_delete(parser);
  if (tree == nullptr) {
    std::fputs("the parser returned no tree\n", stderr);
    std::abort();
  }
  return TreePtr(tree);
}

std::string sexp_of(const TSTree *tree, const std::string &source) {
  char *text = jelvi_sexp_string(ts_tree_root_node(tree), source.data(),
                                 static_cast<uint32_t>(source.size()));
  if (text == nullptr) {
    std::fputs("out of memory printing a syntax tree\n", stderr);
    std::abort();
  }
  // The text is copied into a std::string first, so the malloc'd buffer can be freed at once.
  std::string result(text);
  std::free(text);
  return result;
}

// The walk is an iterative preorder: after a node, go to its first child; otherwise climb until a
// sibling exists. Failing to climb means the cursor is back at root, which ends the walk.
void visit_nodes(TSNode root, const std::function<void(TSNode)> &visit) {
  TSTreeCursor cursor = ts_tree_cursor_new(root);
  for (;;) {
    visit(ts_tree_cursor_current_node(&cursor));
    if (ts_tree_cursor_goto_first_child(&cursor)) continue;
    while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
      if (!ts_tree_cursor_goto_parent(&cursor)) {
        ts_tree_cursor_delete(&cursor);
        return;
      }
    }
  }
}

std::size_t count_of(const std::string &text, const std::string &what) {
  std::size_t count = 0;
  // Searching again from at + 1 counts overlapping matches: "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    count++;
  }
  return count;
}

}  // namespace jelvi::grammar_test
