// Parse throughput of the generated Jelvi parser: parses one large source several times with
// the real runtime and prints the best throughput in MB/s. Not part of the test suite.
//   parse_throughput FILE [REPEATS]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <tree_sitter/api.h>

#include "tree_sitter/tree-sitter-jelvi.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fputs("usage: parse_throughput FILE [REPEATS]\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "error: cannot read %s\n", argv[1]);
    return 2;
  }
  std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  if (repeats < 1) repeats = 1;

  TSParser *parser = ts_parser_new();
  if (!ts_parser_set_language(parser, tree_sitter_jelvi())) {
    std::fputs("error: the runtime refuses the Jelvi language\n", stderr);
    return 2;
  }
  double best = 0;
  bool has_error = false;
  for (int r = 0; r < repeats; r++) {
    auto start = std::chrono::steady_clock::now();
    TSTree *tree = ts_parser_parse_string(parser, nullptr, source.data(), static_cast<uint32_t>(source.size()));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    has_error = has_error || ts_node_has_error(ts_tree_root_node(tree));
    ts_tree_delete(tree);
    double mbps = static_cast<double>(source.size()) / (1024.0 * 1024.0) / seconds;
    if (mbps > best) best = mbps;
  }
  ts_parser_delete(parser);
  std::printf("%zu bytes, best of %d parses: %.2f MB/s%s\n", source.size(), repeats, best,
              has_error ? " (the tree has errors)" : "");
  return has_error ? 1 : 0;
}
