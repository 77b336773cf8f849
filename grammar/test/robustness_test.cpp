// Damaged sources must give a tree, never a crash or a hang: every corpus source is mutated at
// seeded random places with the characters that matter to the lexer and the indentation
// scanner, parsed, and its tree walked and printed.

#include <gtest/gtest.h>

#include <string>

#include "corpus_file.h"
#include "parse.h"

namespace jelvi::grammar_test {
namespace {

TEST(GrammarRobustness, MutatedCorpusSourcesAlwaysGiveATree) {
  const char alphabet[] = {' ', '\t', '\n', '\r', '#', '{', '}', '"', '(', ')', '.', ',', '\0', 'x', 'A'};
  unsigned random = 12345;
  auto next = [&random]() {
    random = random * 1103515245u + 12345u;
    return (random >> 16) & 0x7FFF;
  };
  std::size_t parsed = 0;
  for (const CorpusFile &file : read_corpus_dir(JELVI_GRAMMAR_CORPUS_DIR)) {
    ASSERT_TRUE(file.problem.empty()) << file.problem;
    for (const CorpusCase &c : file.cases) {
      for (int round = 0; round < 40; round++) {
        std::string source = c.source;
        const int edits = 1 + static_cast<int>(next() % 3);
        for (int e = 0; e < edits; e++) {
          const std::size_t at = source.empty() ? 0 : next() % (source.size() + 1);
          const char ch = alphabet[next() % sizeof alphabet];
          switch (next() % 3) {
            case 0: source.insert(at, 1, ch); break;
            case 1: if (at < source.size()) source.erase(at, 1); break;
            default: if (at < source.size()) source[at] = ch; break;
          }
        }
        TreePtr tree = parse_jelvi(source);
        TSNode root = ts_tree_root_node(tree.get());
        ASSERT_FALSE(ts_node_is_null(root)) << c.name;
        ASSERT_FALSE(sexp_of(tree.get(), source).empty()) << c.name;
        std::size_t nodes = 0;
        visit_nodes(root, [&](TSNode node) {
          EXPECT_LE(ts_node_end_byte(node), source.size());
          nodes++;
        });
        ASSERT_GT(nodes, 0u);
        parsed++;
      }
    }
  }
  EXPECT_GT(parsed, 1000u);
}

}  // namespace
}  // namespace jelvi::grammar_test
