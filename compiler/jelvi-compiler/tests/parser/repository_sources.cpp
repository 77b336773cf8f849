/*
 * Gathers every Jelvi text the repository holds as named sources. It walks six top-level
 * directories for .jv files, naming each by its path and reading it whole, then appends each case
 * of the grammar's corpus, named by its corpus file and case name. Directory order comes first,
 * then corpus order.
 */
#include "repository_sources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "corpus_file.h"

namespace jelvi::testing_support {

namespace {

// Binary mode keeps every byte, line endings included, exactly as stored, so the parser sees the
// file's own text.
std::string read_file(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::vector<NamedSource> repository_sources() {
  std::vector<NamedSource> sources;
  const std::filesystem::path root = JELVI_REPOSITORY_DIR;
  for (const char *dir : {"examples", "tests", "grammar", "compiler", "cli", "benchmarks"}) {
    // A missing directory makes the standard iterator throw, so each of the six listed directories
    // has to exist under the root.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root / dir)) {
      if (entry.is_regular_file() && entry.path().extension() == ".jv") {
        sources.push_back({entry.path().string(), read_file(entry.path())});
      }
    }
  }
  for (const grammar_test::CorpusFile &file :
       grammar_test::read_corpus_dir((root / "grammar/test/corpus").string())) {
    for (const grammar_test::CorpusCase &corpus_case : file.cases) {
      sources.push_back({corpus_case.file + ": " + corpus_case.name, corpus_case.source});
    }
  }
  return sources;
}

}  // namespace jelvi::testing_support
