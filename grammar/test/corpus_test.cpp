// Runs every case of the corpus files (corpus/*.txt) against the real runtime: the source must
// parse to exactly the expected S-expression, and a case marked :error must leave an error in
// the tree.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "corpus_file.h"
#include "parse.h"

namespace jelvi::grammar_test {
namespace {

struct Param {
  CorpusCase c;
  std::string problem;  // a malformed corpus file becomes one failing case
};

void PrintTo(const Param &p, std::ostream *os) {
  *os << (p.problem.empty() ? p.c.file + ": " + p.c.name : p.problem);
}

std::vector<Param> load_cases() {
  std::vector<Param> params;
  for (const CorpusFile &file : read_corpus_dir(JELVI_GRAMMAR_CORPUS_DIR)) {
    if (!file.problem.empty()) {
      params.push_back({CorpusCase{}, file.problem});
      continue;
    }
    for (const CorpusCase &c : file.cases) params.push_back({c, ""});
  }
  if (params.empty()) params.push_back({CorpusCase{}, "no corpus files found"});
  return params;
}

std::string test_name(const ::testing::TestParamInfo<Param> &info) {
  std::string raw = info.param.problem.empty()
                        ? info.param.c.file.substr(0, info.param.c.file.rfind('.')) + "_" +
                              info.param.c.name
                        : "malformed";
  std::string name;
  for (char ch : raw) {
    bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    if (alnum) {
      name += ch;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  // Names must be unique; the index keeps two cases with similar names apart.
  return name + "_" + std::to_string(info.index);
}

class Corpus : public ::testing::TestWithParam<Param> {};

TEST_P(Corpus, Parses) {
  const Param &p = GetParam();
  ASSERT_TRUE(p.problem.empty()) << p.problem;
  if (p.c.skip) GTEST_SKIP() << "marked :skip";

  TreePtr tree = parse_jelvi(p.c.source);
  const std::string actual = sexp_of(tree.get(), p.c.source);
  const bool has_error = ts_node_has_error(ts_tree_root_node(tree.get()));
  SCOPED_TRACE(p.c.file + ": " + p.c.name);

  if (p.c.expect_error) {
    EXPECT_TRUE(has_error) << "expected a syntax error, got\n" << layout_sexp(actual);
    if (!p.c.expected.empty()) {
      EXPECT_EQ(normalize_sexp(actual), normalize_sexp(p.c.expected)) << layout_sexp(actual);
    }
    return;
  }
  EXPECT_EQ(normalize_sexp(actual), normalize_sexp(p.c.expected))
      << "actual:\n" << layout_sexp(actual);
  // A missing hidden token (a line end, a dedent) does not show in the S-expression.
  bool error_expected = p.c.expected.find("ERROR") != std::string::npos ||
                        p.c.expected.find("MISSING") != std::string::npos ||
                        p.c.expected.find("UNEXPECTED") != std::string::npos;
  if (!error_expected) {
    EXPECT_FALSE(has_error) << "the tree has a hidden error";
  }
}

INSTANTIATE_TEST_SUITE_P(Grammar, Corpus, ::testing::ValuesIn(load_cases()), test_name);

}  // namespace
}  // namespace jelvi::grammar_test
