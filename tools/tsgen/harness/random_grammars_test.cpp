// Random grammars end to end: tsgen's parser.c for each (written at build time by
// property/random_grammar_cases.js, with sample inputs derived from the grammar's rules) is run
// with the real runtime; every sample must parse without error into exactly its tokens.

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <tree_sitter/api.h>

#include "tree_sitter/parser.h"

extern "C" {
extern const struct random_language {
  const char *name;
  const TSLanguage *(*language)(void);
} random_languages[];
extern const size_t random_language_count;
}

namespace {

std::string unhex(const std::string &text) {
  if (text == "-") return "";
  std::string out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return out;
}

struct Sample {
  std::string text;
  std::string expected;  // "type start end" per visible token, one per line
};

struct Grammar {
  std::string name;
  std::vector<Sample> samples;
};

std::vector<Grammar> readCases() {
  std::ifstream in(TSGEN_RANDOM_SAMPLES_FILE);
  std::vector<Grammar> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string tag;
    fields >> tag;
    if (tag == "G") {
      out.push_back({});
      fields >> out.back().name;
    } else if (tag == "S" && !out.empty()) {
      Sample s;
      std::string text, type, start, end;
      fields >> text;
      s.text = unhex(text);
      while (fields >> type >> start >> end) s.expected += unhex(type) + " " + start + " " + end + "\n";
      out.back().samples.push_back(s);
    }
  }
  return out;
}

// The tokens of the tree as the node API shows them: visible nodes whose symbol is a terminal.
std::string tokensOf(TSNode root, const TSLanguage *language) {
  std::string out;
  TSTreeCursor cursor = ts_tree_cursor_new(root);
  for (bool more = true; more;) {
    TSNode node = ts_tree_cursor_current_node(&cursor);
    if (ts_node_symbol(node) < language->token_count && !ts_node_is_extra(node)) {
      out += std::string(ts_node_type(node)) + " " + std::to_string(ts_node_start_byte(node)) + " " +
             std::to_string(ts_node_end_byte(node)) + "\n";
    }
    if (ts_tree_cursor_goto_first_child(&cursor)) continue;
    while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
      if (!ts_tree_cursor_goto_parent(&cursor)) {
        more = false;
        break;
      }
    }
  }
  ts_tree_cursor_delete(&cursor);
  return out;
}

const TSLanguage *languageNamed(const std::string &name) {
  for (size_t i = 0; i < random_language_count; i++) {
    if (name == random_languages[i].name) return random_languages[i].language();
  }
  return nullptr;
}

TEST(TsgenRandomGrammars, SamplesParseIntoTheirTokens) {
  std::vector<Grammar> grammars = readCases();
  ASSERT_EQ(grammars.size(), random_language_count);
  size_t parsed = 0;
  for (const Grammar &g : grammars) {
    const TSLanguage *language = languageNamed(g.name);
    ASSERT_NE(language, nullptr) << g.name;
    TSParser *parser = ts_parser_new();
    ASSERT_TRUE(ts_parser_set_language(parser, language)) << g.name;
    for (const Sample &s : g.samples) {
      TSTree *tree = ts_parser_parse_string(parser, nullptr, s.text.data(), static_cast<uint32_t>(s.text.size()));
      TSNode root = ts_tree_root_node(tree);
      char *sexp = ts_node_string(root);
      EXPECT_FALSE(ts_node_has_error(root)) << g.name << ": " << s.text << "\n" << sexp;
      EXPECT_EQ(tokensOf(root, language), s.expected) << g.name << ": " << s.text << "\n" << sexp;
      free(sexp);
      ts_tree_delete(tree);
      parsed++;
    }
    ts_parser_delete(parser);
  }
  // The sample writer finds inputs for most grammars; none at all would mean it is broken.
  EXPECT_GT(parsed, 0u);
}

}  // namespace
