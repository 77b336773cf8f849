// Corpus files in tree-sitter's test format:
//
//   ==========
//   Name of the case
//   :error            (optional attributes, one a line: :error, :skip)
//   ==========
//   source text
//   ----------
//   (expected S-expression)
//
// Header and divider lines hold three or more `=` or `-`. The source is everything between the
// header and the divider except the line end just before the divider, so a source that should
// end with a line end has an empty line before the divider.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace jelvi::grammar_test {

struct CorpusCase {
  std::string file;  // file name without directory
  std::string name;
  std::string source;
  std::string expected;  // as written, trimmed
  bool expect_error = false;
  bool skip = false;
  // Byte range of the expected text in the file, for rewriting it.
  std::size_t expected_begin = 0;
  std::size_t expected_end = 0;
};

struct CorpusFile {
  std::string path;
  std::string text;
  std::vector<CorpusCase> cases;
  std::string problem;  // non-empty when the file does not follow the format
};

CorpusFile parse_corpus_file(const std::string &path, const std::string &text);
CorpusFile read_corpus_file(const std::string &path);
std::vector<CorpusFile> read_corpus_dir(const std::string &dir);

// Collapses white space so that layout differences do not matter: runs of blanks and line ends
// become one space, and none is kept after `(` or before `)`.
std::string normalize_sexp(const std::string &sexp);

// Pretty layout for writing expectations: one named node a line, indented by two per level.
std::string layout_sexp(const std::string &sexp);

}  // namespace jelvi::grammar_test
