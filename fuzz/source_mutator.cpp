// A mutator for the driver-road target that keeps Jelvi's shape, so that most of its inputs still
// parse and the fuzzer's time goes to the stages after the parser. It swaps a token for another of
// the same kind from the text (a name for a name, a text literal for a text literal), a one-line
// node for another of the same kind, and copies, removes and swaps whole blocks and statement
// lines; an edit that leaves a parsing text unparsable is tried again, a few times. A text that
// does not parse mostly loses the top-level block of its first error. Now and then it leaves
// the work to libFuzzer's own byte mutations and to edits that may break the syntax, which reach
// the lexer and the error paths.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

#include "parser/parse/parse_source.h"
#include "parser/parse/tree_sitter_handles.h"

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

// A parser of the grammar, made once: the mutator parses every text it makes.
TSParser *shared_parser() {
  static const jelvi::ParserHandle parser = jelvi::new_jelvi_parser();
  return parser.get();
}

struct Tree {
  jelvi::TreeHandle tree;
  explicit Tree(const std::string &text) : tree(jelvi::parse_tree(shared_parser(), text)) {}
  bool clean() const { return tree != nullptr && !ts_node_has_error(ts_tree_root_node(tree.get())); }
};

// A named node on one line: its kind and span.
struct Piece {
  TSSymbol kind;
  std::uint32_t start;
  std::uint32_t end;
  bool leaf;
};

// The named nodes of a tree that stand on a single line, tokens and larger alike.
std::vector<Piece> one_line_nodes(const Tree &tree) {
  std::vector<Piece> pieces;
  if (tree.tree == nullptr) return pieces;
  TSTreeCursor cursor = ts_tree_cursor_new(ts_tree_root_node(tree.tree.get()));
  while (true) {
    const TSNode node = ts_tree_cursor_current_node(&cursor);
    if (ts_node_is_named(node) && !ts_node_is_error(node) && !ts_node_is_missing(node) &&
        ts_node_start_point(node).row == ts_node_end_point(node).row &&
        ts_node_end_byte(node) > ts_node_start_byte(node)) {
      pieces.push_back(Piece{ts_node_symbol(node), ts_node_start_byte(node),
                             ts_node_end_byte(node), ts_node_child_count(node) == 0});
    }
    if (ts_tree_cursor_goto_first_child(&cursor)) continue;
    while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
      if (!ts_tree_cursor_goto_parent(&cursor)) {
        ts_tree_cursor_delete(&cursor);
        return pieces;
      }
    }
  }
}

// A token or one-line node replaced by another of the same kind from `donor` (the same text or
// another): names by names, literals by literals, expressions by expressions.
bool swap_node(Random &random, std::string &text, const std::vector<Piece> &pieces,
               std::string_view donor, const std::vector<Piece> &donor_pieces) {
  if (pieces.empty() || donor_pieces.empty()) return false;
  const bool tokens = pick(random, 2) == 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const Piece &at = pieces[pick(random, pieces.size())];
    if (tokens && !at.leaf) continue;
    std::vector<const Piece *> same;
    for (const Piece &other : donor_pieces) {
      if (other.kind == at.kind) same.push_back(&other);
    }
    if (same.empty()) continue;
    const Piece &from = *same[pick(random, same.size())];
    const std::string replacement(donor.substr(from.start, from.end - from.start));
    if (donor.data() == text.data() && from.start == at.start) continue;
    text.replace(at.start, at.end - at.start, replacement);
    return true;
  }
  return false;
}

// Edits that keep the syntax as long as blocks stay whole: a block (a line and the lines indented
// under it) copied after itself, removed, or swapped with the block of the same indentation after it.
void edit_blocks(Random &random, std::vector<std::string> &lines) {
  const std::size_t at = pick(random, lines.size());
  if (lines[at].empty()) return;
  const std::size_t end = block_end(lines, at);
  switch (pick(random, 3)) {
    case 0: {
      std::vector<std::string> block(lines.begin() + at, lines.begin() + end);
      lines.insert(lines.begin() + end, block.begin(), block.end());
      break;
    }
    case 1:
      if (lines.size() > 1) lines.erase(lines.begin() + at, lines.begin() + end);
      break;
    default: {
      if (end >= lines.size() || lines[end].empty() ||
          indentation(lines[end]) != indentation(lines[at])) {
        break;
      }
      const std::size_t next_end = block_end(lines, end);
      std::rotate(lines.begin() + at, lines.begin() + end, lines.begin() + next_end);
      break;
    }
  }
}

// The top-level block of the first error of a text removed: what stays is likelier to parse.
std::string without_first_error(const std::string &text, const Tree &tree) {
  if (tree.tree == nullptr) return text;
  const std::optional<TSNode> error = jelvi::find_error_node(ts_tree_root_node(tree.tree.get()));
  if (!error) return text;
  const std::uint32_t row = ts_node_start_point(*error).row;
  std::vector<std::string> lines = split_lines(text);
  std::size_t first = std::min<std::size_t>(row, lines.size() - 1);
  while (first > 0 && (lines[first].empty() || lines[first][0] == ' ')) --first;
  lines.erase(lines.begin() + first, lines.begin() + block_end(lines, first));
  return join_lines(lines);
}

// One edit that keeps the syntax more often than not.
std::string shape_keeping_edit(Random &random, const std::string &text,
                               const std::vector<Piece> &pieces) {
  std::string edited = text;
  if (pick(random, 2) == 0 && swap_node(random, edited, pieces, text, pieces)) return edited;
  std::vector<std::string> lines = split_lines(edited);
  edit_blocks(random, lines);
  return join_lines(lines);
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
  if (size == 0 || pick(random, 16) == 0) return LLVMFuzzerMutate(data, size, max_size);
  const std::string text(as_text(data, size));
  if (pick(random, 16) == 0) {  // edits by lines and words that may break the syntax
    std::vector<std::string> lines = split_lines(text);
    const std::size_t edits = 1 + pick(random, 3);
    for (std::size_t i = 0; i < edits && !lines.empty(); ++i) mutate_lines(random, lines);
    return copy_out(join_lines(lines), data, max_size);
  }
  const Tree tree(text);
  if (!tree.clean() && pick(random, 4) != 0) {
    return copy_out(without_first_error(text, tree), data, max_size);
  }
  const std::vector<Piece> pieces = one_line_nodes(tree);
  std::string edited = text;
  for (int attempt = 0; attempt < 6; ++attempt) {
    edited = shape_keeping_edit(random, text, pieces);
    if (pick(random, 3) == 0) edited = shape_keeping_edit(random, edited, one_line_nodes(Tree(edited)));
    if (edited.size() <= max_size && (!tree.clean() || Tree(edited).clean())) break;
  }
  if (edited.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
  return copy_out(edited, data, max_size);
}

// Crosses two texts over: a one-line node of the first replaced by one of the same kind from the
// second, or one of the second's top-level blocks put in among the first's after its first block
// (the module declaration). A crossing of parsing texts that does not parse is tried again.
extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t *data1, std::size_t size1,
                                                 const std::uint8_t *data2, std::size_t size2,
                                                 std::uint8_t *out, std::size_t max_out_size,
                                                 unsigned int seed) {
  Random random(seed);
  const std::string first(as_text(data1, size1));
  const std::string second(as_text(data2, size2));
  const Tree first_tree(first);
  const Tree second_tree(second);
  const bool keep_shape = first_tree.clean() && second_tree.clean();
  const std::vector<Piece> first_pieces = one_line_nodes(first_tree);
  const std::vector<Piece> second_pieces = one_line_nodes(second_tree);
  const auto others = top_level_blocks(split_lines(second));
  for (int attempt = 0; attempt < 6; ++attempt) {
    std::string crossed = first;
    if (pick(random, 2) != 0 || !swap_node(random, crossed, first_pieces, second, second_pieces)) {
      auto blocks = top_level_blocks(split_lines(first));
      const std::size_t at = 1 + pick(random, blocks.size());
      blocks.insert(blocks.begin() + std::min(at, blocks.size()), others[pick(random, others.size())]);
      std::vector<std::string> lines;
      for (const auto &block : blocks) lines.insert(lines.end(), block.begin(), block.end());
      crossed = join_lines(lines);
    }
    if (crossed.size() > max_out_size) continue;
    if (!keep_shape || attempt == 5 || Tree(crossed).clean()) return copy_out(crossed, out, max_out_size);
  }
  return 0;
}
