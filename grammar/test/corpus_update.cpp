// Rewrites the expected S-expressions of corpus files from what the parser produces now:
//   jelvi_grammar_corpus_update <corpus file or directory>...
// Cases marked :error or :skip are left as written. Review every change before committing it.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corpus_file.h"
#include "parse.h"

using namespace jelvi::grammar_test;

static int update(const CorpusFile &file) {
  if (!file.problem.empty()) {
    std::fprintf(stderr, "%s\n", file.problem.c_str());
    return 1;
  }
  std::string text = file.text;
  int changed = 0;
  // Replace from the last case backwards so earlier offsets stay valid.
  for (auto it = file.cases.rbegin(); it != file.cases.rend(); ++it) {
    if (it->expect_error || it->skip) continue;
    TreePtr tree = parse_jelvi(it->source);
    std::string actual = sexp_of(tree.get(), it->source);
    if (normalize_sexp(actual) == normalize_sexp(it->expected)) continue;
    bool last = it == file.cases.rbegin();
    text.replace(it->expected_begin, it->expected_end - it->expected_begin,
                 "\n" + layout_sexp(actual) + (last ? "\n" : "\n\n"));
    std::printf("%s: %s\n", file.path.c_str(), it->name.c_str());
    changed++;
  }
  if (changed > 0) {
    std::ofstream out(file.path, std::ios::binary);
    out << text;
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <corpus file or directory>...\n", argv[0]);
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; i++) {
    std::vector<CorpusFile> files = std::filesystem::is_directory(argv[i])
                                        ? read_corpus_dir(argv[i])
                                        : std::vector<CorpusFile>{read_corpus_file(argv[i])};
    for (const CorpusFile &file : files) status |= update(file);
  }
  return status;
}
