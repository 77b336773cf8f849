// A mutator for the driver-road target that keeps Jelvi's shape: it edits whole lines and words,
// keeps indentation in steps of four, and crosses inputs over at top-level declarations, so that
// most of its inputs still parse and the fuzzer's time goes to the stages after the parser. Now and
// then it leaves the work to libFuzzer's own byte mutations, which reach the lexer and the error
// paths.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

#include "parser/parse_source.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t *data, std::size_t size, std::size_t max_size);

namespace {

using Random = std::minstd_rand;

std::size_t pick(Random &random, std::size_t count) {
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
}

// The lines of a text, each without its line feed.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    lines.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

std::string join_lines(const std::vector<std::string> &lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

std::size_t indentation(std::string_view line) {
  return std::min(line.find_first_not_of(' '), line.size());
}

std::string reindented(std::string_view line, std::size_t width) {
  return std::string(width, ' ') + std::string(line.substr(indentation(line)));
}

// The lines from `first` that belong to its block: it and the lines indented deeper after it.
std::size_t block_end(const std::vector<std::string> &lines, std::size_t first) {
  const std::size_t width = indentation(lines[first]);
  std::size_t end = first + 1;
  while (end < lines.size() &&
         (lines[end].empty() || indentation(lines[end]) > width)) {
    ++end;
  }
  return end;
}

bool is_word_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The words of the grammar: its keywords and punctuation, as the language record names its
// anonymous tokens.
const std::vector<std::string> &grammar_words() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> found;
    const TSLanguage *language = jelvi::jelvi_language();
    for (TSSymbol symbol = 0; symbol < ts_language_symbol_count(language); ++symbol) {
      if (ts_language_symbol_type(language, symbol) != TSSymbolTypeAnonymous) continue;
      const std::string_view name = ts_language_symbol_name(language, symbol);
      if (!name.empty() && name.find_first_of("\n\r") == std::string_view::npos) {
        found.emplace_back(name);
      }
    }
    return found;
  }();
  return words;
}

// The word spans of a line: [start, end) pairs.
std::vector<std::pair<std::size_t, std::size_t>> word_spans(std::string_view line) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (std::size_t at = 0; at < line.size();) {
    if (!is_word_character(line[at])) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < line.size() && is_word_character(line[at])) ++at;
    spans.emplace_back(start, at);
  }
  return spans;
}

// One of the words of the text, or of the grammar.
std::string some_word(Random &random, const std::vector<std::string> &lines) {
  if (pick(random, 2) == 0) {
    const std::string &line = lines[pick(random, lines.size())];
    const auto spans = word_spans(line);
    if (!spans.empty()) {
      const auto [start, end] = spans[pick(random, spans.size())];
      return line.substr(start, end - start);
    }
  }
  const auto &words = grammar_words();
  return words.empty() ? std::string("x") : words[pick(random, words.size())];
}

// Edits one line in place with libFuzzer's byte mutations, keeping it one line.
void mutate_within_line(std::string &line) {
  if (line.empty()) return;
  std::string buffer = line;
  buffer.resize(line.size() + 16);
  const std::size_t size = LLVMFuzzerMutate(reinterpret_cast<std::uint8_t *>(buffer.data()),
                                            line.size(), buffer.size());
  buffer.resize(size);
  std::replace(buffer.begin(), buffer.end(), '\n', ' ');
  line = std::move(buffer);
}

void mutate_lines(Random &random, std::vector<std::string> &lines) {
  const std::size_t at = pick(random, lines.size());
  switch (pick(random, 9)) {
    case 0:
      mutate_within_line(lines[at]);
      break;
    case 1: {  // a word replaced by another
      const auto spans = word_spans(lines[at]);
      if (spans.empty()) break;
      const auto [start, end] = spans[pick(random, spans.size())];
      lines[at].replace(start, end - start, some_word(random, lines));
      break;
    }
    case 2: {  // a word put after another
      const auto spans = word_spans(lines[at]);
      const std::size_t where =
          spans.empty() ? lines[at].size() : spans[pick(random, spans.size())].second;
      lines[at].insert(where, " " + some_word(random, lines));
      break;
    }
    case 3: {  // a block copied after itself
      const std::size_t end = block_end(lines, at);
      std::vector<std::string> block(lines.begin() + at, lines.begin() + end);
      lines.insert(lines.begin() + end, block.begin(), block.end());
      break;
    }
    case 4: {  // a block removed
      if (lines.size() < 2) break;
      lines.erase(lines.begin() + at, lines.begin() + block_end(lines, at));
      break;
    }
    case 5:  // a line removed
      if (lines.size() > 1) lines.erase(lines.begin() + at);
      break;
    case 6: {  // a line from elsewhere, indented as the line it goes before
      const std::string &from = lines[pick(random, lines.size())];
      lines.insert(lines.begin() + at, reindented(from, indentation(lines[at])));
      break;
    }
    case 7: {  // a line one level deeper or shallower
      const std::size_t width = indentation(lines[at]);
      const std::size_t shallower = width >= 4 ? width - 4 : 0;
      lines[at] = reindented(lines[at], pick(random, 2) == 0 ? width + 4 : shallower);
      break;
    }
    default:  // two neighbouring lines swapped
      if (at + 1 < lines.size()) std::swap(lines[at], lines[at + 1]);
      break;
  }
}

std::size_t copy_out(const std::string &text, std::uint8_t *data, std::size_t max_size) {
  const std::size_t size = std::min(text.size(), max_size);
  std::memcpy(data, text.data(), size);
  return size;
}

std::string_view as_text(const std::uint8_t *data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char *>(data), size);
}

// The top-level blocks of a text: each starts at an unindented line that is not blank.
std::vector<std::vector<std::string>> top_level_blocks(const std::vector<std::string> &lines) {
  std::vector<std::vector<std::string>> blocks;
  for (const std::string &line : lines) {
    if (blocks.empty() || (!line.empty() && line[0] != ' ')) blocks.emplace_back();
    blocks.back().push_back(line);
  }
  return blocks;
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t *data, std::size_t size,
                                               std::size_t max_size, unsigned int seed) {
  Random random(seed);
  // Some byte-level mutations too, for the lexer and the paths of broken text.
  if (size == 0 || pick(random, 8) == 0) return LLVMFuzzerMutate(data, size, max_size);
  std::vector<std::string> lines = split_lines(as_text(data, size));
  const std::size_t edits = 1 + pick(random, 3);
  for (std::size_t i = 0; i < edits && !lines.empty(); ++i) mutate_lines(random, lines);
  return copy_out(join_lines(lines), data, max_size);
}

// Crosses two texts over at top-level blocks: the first text's blocks with one of the second's
// put in among them.
extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t *data1, std::size_t size1,
                                                 const std::uint8_t *data2, std::size_t size2,
                                                 std::uint8_t *out, std::size_t max_out_size,
                                                 unsigned int seed) {
  Random random(seed);
  auto blocks = top_level_blocks(split_lines(as_text(data1, size1)));
  const auto others = top_level_blocks(split_lines(as_text(data2, size2)));
  const std::size_t at = pick(random, blocks.size() + 1);
  blocks.insert(blocks.begin() + at, others[pick(random, others.size())]);
  std::vector<std::string> lines;
  for (const auto &block : blocks) lines.insert(lines.end(), block.begin(), block.end());
  return copy_out(join_lines(lines), out, max_out_size);
}
