// A mutator for the driver-road target that keeps Jelvi's shape, so that most of its inputs still
// parse and the fuzzer's time goes to the stages after the parser. It swaps a token for another of
// the same kind from the text (a name for a name, a text literal for a text literal), a one-line
// node for another of the same kind, and copies, removes and swaps whole blocks and statement
// lines; an edit that leaves a parsing text unparsable is tried again, a few times. A text that
// does not parse mostly loses the top-level block of its first error. Now and then it leaves
// the work to libFuzzer's own byte mutations and to edits that may break the syntax, which reach
// the lexer and the error paths. An input of several modules (project_input.h) is edited one module
// at a time, its markers kept whole; besides, an import line is aimed at a declaration of another
// module of the project (or of the same, for cycles), a module is copied under a new name, removed
// or moved, and crossing two inputs adds a module of one to the other. A project that would stop
// before assembly (a module that does not parse, an import that does not resolve) is mostly mended
// first, so that most projects reach the stages across modules, and some are still tried broken.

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
#include "project_input.h"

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

// The top-level block that holds a line of a text removed.
std::string without_block_at(const std::string &text, std::size_t row) {
  std::vector<std::string> lines = split_lines(text);
  std::size_t first = std::min(row, lines.size() - 1);
  while (first > 0 && (lines[first].empty() || lines[first][0] == ' ')) --first;
  lines.erase(lines.begin() + first, lines.begin() + block_end(lines, first));
  return join_lines(lines);
}

// The top-level block of the first error of a text removed: what stays is likelier to parse.
std::string without_first_error(const std::string &text, const Tree &tree) {
  if (tree.tree == nullptr) return text;
  const std::optional<TSNode> error = jelvi::find_error_node(ts_tree_root_node(tree.tree.get()));
  if (!error) return text;
  return without_block_at(text, ts_node_start_point(*error).row);
}

// The line of the first problem the compiler's own parse finds in a text: besides the parser's
// errors, an `indent_error` token, a node nested too deep or a node the conversion refuses, none of
// which the tree alone marks as an error. None when the text parses.
std::optional<std::size_t> first_parse_problem_line(const std::string &text) {
  const jelvi::ParseOutcome outcome = jelvi::parse_source("m.jv", text);
  if (outcome.syntax_tree) return std::nullopt;
  for (const jelvi::ParseDiagnostic &diagnostic : outcome.diagnostics) {
    if (diagnostic.source_ref) return diagnostic.source_ref->start_line();
  }
  return 0;
}

// A module's text with the top-level blocks of its parse problems removed one after another, until
// it parses or a few blocks are gone.
std::string without_parse_problems(std::string text) {
  for (int removed = 0; removed < 8 && !text.empty(); ++removed) {
    const std::optional<std::size_t> line = first_parse_problem_line(text);
    if (!line) break;
    text = without_block_at(text, *line);
  }
  return text;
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

// One edit of a module's text that keeps its shape most of the time (see the top of the file); none
// when what it makes does not fit in `max_size`.
std::optional<std::string> mutate_text(Random &random, const std::string &text, std::size_t max_size) {
  if (pick(random, 16) == 0) {  // edits by lines and words that may break the syntax
    std::vector<std::string> lines = split_lines(text);
    const std::size_t edits = 1 + pick(random, 3);
    for (std::size_t i = 0; i < edits && !lines.empty(); ++i) mutate_lines(random, lines);
    std::string edited = join_lines(lines);
    if (edited.size() > max_size) edited.resize(max_size);
    return edited;
  }
  const Tree tree(text);
  if (!tree.clean() && pick(random, 4) != 0) return without_first_error(text, tree);
  const std::vector<Piece> pieces = one_line_nodes(tree);
  std::string edited = text;
  for (int attempt = 0; attempt < 6; ++attempt) {
    edited = shape_keeping_edit(random, text, pieces);
    if (pick(random, 3) == 0) edited = shape_keeping_edit(random, edited, one_line_nodes(Tree(edited)));
    if (edited.size() <= max_size && (!tree.clean() || Tree(edited).clean())) break;
  }
  if (edited.size() > max_size) return std::nullopt;
  return edited;
}

// Crosses two texts over: a one-line node of the first replaced by one of the same kind from the
// second, or one of the second's top-level blocks put in among the first's after its first block
// (the module declaration). A crossing of parsing texts that does not parse is tried again.
std::optional<std::string> cross_texts(Random &random, const std::string &first, const std::string &second,
                                       std::size_t max_size) {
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
    if (crossed.size() > max_size) continue;
    if (!keep_shape || attempt == 5 || Tree(crossed).clean()) return crossed;
  }
  return std::nullopt;
}

// --- Projects of several modules (project_input.h) ---

bool is_project(std::string_view text) {
  return text.starts_with(jelvi::fuzz::kModuleMarker) ||
         text.find("\n" + std::string(jelvi::fuzz::kModuleMarker)) != std::string_view::npos;
}

// The name a module's text declares on its `module` line, if it has one.
std::optional<std::string> declared_module_name(const std::string &text) {
  for (const std::string &line : split_lines(text)) {
    if (line.starts_with("module ")) {
      std::string name = line.substr(7);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (!name.empty()) return name;
    }
  }
  return std::nullopt;
}

// The importable declarations of a module's text: top-level lines "<kind> <Name>".
std::vector<std::pair<std::string, std::string>> declarations(const std::string &text) {
  static const std::vector<std::string> kinds = {"type", "enum", "function", "tool", "skill", "agent", "strategy"};
  std::vector<std::pair<std::string, std::string>> found;
  for (const std::string &line : split_lines(text)) {
    const auto spans = word_spans(line);
    if (line.empty() || line[0] == ' ' || spans.size() != 2 || spans[0].first != 0) continue;
    std::string kind = line.substr(0, spans[0].second);
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) continue;
    found.emplace_back(std::move(kind), line.substr(spans[1].first, spans[1].second - spans[1].first));
  }
  return found;
}

// The module name of a file: src/billing/rules.jv holds billing.rules (lib/m.jv holds m).
std::string path_module_name(const std::string &path) {
  std::string name = jelvi::fuzz::usable_module_path(path);
  name = name.substr(name.find('/') == std::string::npos ? 0 : name.find('/') + 1);
  name.resize(name.size() - 3);
  std::replace(name.begin(), name.end(), '/', '.');
  return name;
}

// A module's import lines moved up to right after its module line, where the compiler wants them
// (block edits move them about and copy the module line); a text without a module line gets the
// one its path names.
std::string imports_after_module_line(const std::string &text, const std::string &path) {
  const std::vector<std::string> lines = split_lines(text);
  const auto module_line = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string &line) { return line.starts_with("module "); });
  std::vector<std::string> ordered = {module_line == lines.end() ? "module " + path_module_name(path) : *module_line};
  std::vector<std::string> rest;
  for (auto line = lines.begin(); line != lines.end(); ++line) {
    if (line->starts_with("module ")) continue;
    (line->starts_with("import ") ? ordered : rest).push_back(*line);
  }
  ordered.insert(ordered.end(), rest.begin(), rest.end());
  return join_lines(ordered);
}

void keep_imports_in_place(std::vector<jelvi::fuzz::ProjectModule> &modules) {
  for (auto &module : modules) module.text = imports_after_module_line(module.text, module.path);
}

// An import line of one module aimed at a declaration of another module of the project (itself
// included, for cycles): an existing import line rewritten, or a new one put after the module line.
void aim_import(Random &random, jelvi::fuzz::ProjectModule &module, const jelvi::fuzz::ProjectModule &target) {
  const std::optional<std::string> target_name = declared_module_name(target.text);
  if (!target_name) return;
  // The declarations the importing module does not declare itself: an import of one of those
  // names would collide.
  auto targets = declarations(target.text);
  const auto own = declarations(module.text);
  std::erase_if(targets, [&own](const auto &target_declaration) {
    return std::any_of(own.begin(), own.end(),
                       [&](const auto &declaration) { return declaration.second == target_declaration.second; });
  });
  std::string import = "import ";
  if (targets.empty() || pick(random, 16) == 0) {
    import += "type Missing";  // a name the module lacks
  } else {
    const auto &[kind, name] = targets[pick(random, targets.size())];
    import += kind + " " + name;
  }
  import += " from " + *target_name;
  std::vector<std::string> lines = split_lines(module.text);
  std::vector<std::size_t> imports;
  std::size_t module_line = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with("import ")) imports.push_back(i);
    if (module_line == lines.size() && lines[i].starts_with("module ")) module_line = i;
  }
  if (!imports.empty() && pick(random, 2) == 0) {
    lines[imports[pick(random, imports.size())]] = import;
  } else {
    const std::size_t at = module_line == lines.size() ? 0 : module_line + 1;
    lines.insert(lines.begin() + at, import);
  }
  module.text = imports_after_module_line(join_lines(lines), module.path);
}

// A module's text under a name of its own (its name and a digit), at the file of that name.
std::optional<jelvi::fuzz::ProjectModule> renamed(Random &random, const std::string &text) {
  const std::optional<std::string> name = declared_module_name(text);
  if (!name) return std::nullopt;
  const std::string new_name = *name + std::to_string(pick(random, 10));
  std::vector<std::string> lines = split_lines(text);
  for (std::string &line : lines) {
    if (line.starts_with("module ")) {
      line = "module " + new_name;
      break;
    }
  }
  return jelvi::fuzz::ProjectModule{jelvi::fuzz::module_name_path(new_name), join_lines(lines)};
}

// A module copied under a new name, its file where discovery looks for that name; or a module
// other than the entry removed; or two modules other than the entry swapped.
void edit_modules(Random &random, std::vector<jelvi::fuzz::ProjectModule> &modules) {
  const std::size_t at = pick(random, modules.size());
  switch (pick(random, 3)) {
    case 0:
      if (modules.size() < jelvi::fuzz::kMaxProjectModules) {
        if (auto copy = renamed(random, modules[at].text)) modules.push_back(std::move(*copy));
      }
      break;
    case 1:
      if (at > 0) modules.erase(modules.begin() + at);
      break;
    default: {
      const std::size_t other = pick(random, modules.size());
      if (at > 0 && other > 0) std::swap(modules[at], modules[other]);
      break;
    }
  }
}

// An import line's parts: "import <kind> <name> from <module>".
struct ImportLine {
  std::string kind;
  std::string name;
  std::string from;
};

std::optional<ImportLine> import_line(const std::string &line) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  if (words.size() != 5 || words[0] != "import" || words[3] != "from") return std::nullopt;
  return ImportLine{words[1], words[2], words[4]};
}

// The modules discovery finds by name: those at the file of the name they declare, the first of a
// file as the target writes them; with their declarations.
struct FoundModule {
  std::string name;
  std::vector<std::pair<std::string, std::string>> declarations;
};

std::vector<FoundModule> found_modules(const std::vector<jelvi::fuzz::ProjectModule> &modules) {
  std::vector<FoundModule> found;
  std::vector<std::string> paths;
  for (const auto &module : modules) {
    const std::string path = jelvi::fuzz::usable_module_path(module.path);
    if (std::find(paths.begin(), paths.end(), path) != paths.end()) continue;
    paths.push_back(path);
    const std::optional<std::string> name = declared_module_name(module.text);
    if (name && jelvi::fuzz::module_name_path(*name) == path) found.push_back({*name, declarations(module.text)});
  }
  return found;
}

// One import line of a module made to resolve: kept when its module declares what it names, else
// aimed at a module that declares that name, or at another declaration of its module or of some
// other module; none when nothing fits or the name is taken in the importing module.
std::optional<std::string> resolved_import(Random &random, const ImportLine &import, const std::string &own_name,
                                           const std::vector<FoundModule> &found, std::vector<std::string> &taken) {
  const auto free = [&taken](const std::string &name) {
    return std::find(taken.begin(), taken.end(), name) == taken.end();
  };
  const auto line = [&taken](const std::string &kind, const std::string &name, const std::string &from) {
    taken.push_back(name);
    return "import " + kind + " " + name + " from " + from;
  };
  if (!free(import.name)) return std::nullopt;
  const std::pair<std::string, std::string> wanted{import.kind, import.name};
  std::vector<const FoundModule *> others;
  for (const FoundModule &module : found) {
    if (module.name != own_name && !module.declarations.empty()) others.push_back(&module);
  }
  for (const FoundModule *module : others) {
    const auto &declared = module->declarations;
    if (module->name == import.from && std::find(declared.begin(), declared.end(), wanted) != declared.end()) {
      return line(import.kind, import.name, import.from);
    }
  }
  for (const FoundModule *module : others) {
    const auto &declared = module->declarations;
    if (std::find(declared.begin(), declared.end(), wanted) != declared.end()) {
      return line(import.kind, import.name, module->name);
    }
  }
  std::shuffle(others.begin(), others.end(), random);
  std::partition(others.begin(), others.end(),
                 [&import](const FoundModule *module) { return module->name == import.from; });
  for (const FoundModule *module : others) {
    std::vector<std::pair<std::string, std::string>> choices;
    for (const auto &declaration : module->declarations) {
      if (free(declaration.second)) choices.push_back(declaration);
    }
    if (choices.empty()) continue;
    const auto &[kind, name] = choices[pick(random, choices.size())];
    return line(kind, name, module->name);
  }
  return std::nullopt;
}

using ImportEdges = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The first import, in a walk of the modules' imports, that leads back to a module on the walk's
// path: the module that imports and the module it imports.
std::optional<std::pair<std::string, std::string>> cycle_edge(const ImportEdges &edges, const std::string &from,
                                                              std::vector<std::string> &path,
                                                              std::vector<std::string> &done) {
  const auto module = std::find_if(edges.begin(), edges.end(), [&from](const auto &edge) { return edge.first == from; });
  if (module == edges.end() || std::find(done.begin(), done.end(), from) != done.end()) return std::nullopt;
  path.push_back(from);
  for (const std::string &to : module->second) {
    if (std::find(path.begin(), path.end(), to) != path.end()) return std::pair{from, to};
    if (auto found = cycle_edge(edges, to, path, done)) return found;
  }
  path.pop_back();
  done.push_back(from);
  return std::nullopt;
}

// The imports that close cycles among the modules dropped, one cycle at a time.
void drop_cycles(std::vector<jelvi::fuzz::ProjectModule> &modules, ImportEdges &edges) {
  for (std::size_t dropped = 0; dropped < edges.size() * jelvi::fuzz::kMaxProjectModules; ++dropped) {
    std::optional<std::pair<std::string, std::string>> edge;
    for (std::size_t start = 0; start < edges.size() && !edge; ++start) {
      std::vector<std::string> path;
      std::vector<std::string> done;
      edge = cycle_edge(edges, edges[start].first, path, done);
    }
    if (!edge) return;
    const auto &[importer, imported] = *edge;
    for (auto &[name, targets] : edges) {
      if (name == importer) std::erase(targets, imported);
    }
    for (auto &module : modules) {
      if (path_module_name(module.path) != importer) continue;
      std::vector<std::string> lines = split_lines(module.text);
      std::erase_if(lines, [&imported](const std::string &line) {
        const std::optional<ImportLine> import = import_line(line);
        return import && import->from == imported;
      });
      module.text = join_lines(lines);
    }
  }
}

// A project made to get through import resolution, as far as its lines show: each module named
// for its file, each import aimed at a declaration some other module has, the imports that would
// collide, repeat themselves or close a cycle dropped.
void resolve_imports(Random &random, std::vector<jelvi::fuzz::ProjectModule> &modules) {
  for (auto &module : modules) {
    const std::string name = path_module_name(module.path);
    if (declared_module_name(module.text) == name) continue;
    std::vector<std::string> lines = split_lines(module.text);
    std::erase_if(lines, [](const std::string &line) { return line.starts_with("module "); });
    lines.insert(lines.begin(), "module " + name);
    module.text = join_lines(lines);
  }
  const std::vector<FoundModule> found = found_modules(modules);
  // The imports among the modules, for the cycle check below: a module's name and the names it imports.
  ImportEdges edges;
  for (auto &module : modules) {
    const std::string own_name = path_module_name(module.path);
    std::vector<std::string> taken;
    for (const auto &declaration : declarations(module.text)) taken.push_back(declaration.second);
    std::vector<std::string> lines;
    std::vector<std::string> imported;
    for (const std::string &line : split_lines(module.text)) {
      const std::optional<ImportLine> import = import_line(line);
      if (!import) {
        lines.push_back(line);
        continue;
      }
      std::optional<std::string> resolved = resolved_import(random, *import, own_name, found, taken);
      if (!resolved) continue;
      const std::string from = import_line(*resolved)->from;
      if (std::find(imported.begin(), imported.end(), from) == imported.end()) imported.push_back(from);
      lines.push_back(*resolved);
    }
    module.text = join_lines(lines);
    edges.emplace_back(own_name, imported);
  }
  drop_cycles(modules, edges);
}

// A project mended where it would stop before assembly: the blocks of its modules' parse problems
// removed and its imports resolved (resolve_imports).
std::vector<jelvi::fuzz::ProjectModule> mended_project(Random &random, std::vector<jelvi::fuzz::ProjectModule> modules) {
  for (auto &module : modules) module.text = without_parse_problems(module.text);
  resolve_imports(random, modules);
  keep_imports_in_place(modules);
  return modules;
}

std::size_t project_size_without(const std::vector<jelvi::fuzz::ProjectModule> &modules, std::size_t left_out) {
  std::size_t size = 0;
  for (std::size_t i = 0; i < modules.size(); ++i) {
    size += jelvi::fuzz::kModuleMarker.size() + modules[i].path.size() + 2;
    if (i != left_out) size += modules[i].text.size();
  }
  return size;
}

// The file of a plain text that joins a project: where its module line says it belongs, under a
// new name when a module of the project has that file already.
std::optional<jelvi::fuzz::ProjectModule> module_of_text(Random &random, const std::string &text,
                                                         const std::vector<jelvi::fuzz::ProjectModule> &modules) {
  const std::optional<std::string> name = declared_module_name(text);
  if (!name) return std::nullopt;
  const std::string path = jelvi::fuzz::module_name_path(*name);
  for (const auto &module : modules) {
    if (jelvi::fuzz::usable_module_path(module.path) == path) return renamed(random, text);
  }
  return jelvi::fuzz::ProjectModule{path, text};
}

// libFuzzer's byte mutations on one module's text, the markers kept.
std::optional<std::string> mutate_bytes(const std::string &text, std::size_t max_size) {
  if (text.empty() || max_size < text.size()) return std::nullopt;
  std::string buffer = text;
  buffer.resize(max_size);
  buffer.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t *>(buffer.data()), text.size(), max_size));
  return buffer;
}

// A plain text made a project of two modules: one of its declarations moves out to a copy of the
// text under a new name, and the text imports it from there.
std::optional<std::string> split_off_declaration(Random &random, const std::string &text) {
  const auto own = declarations(text);
  std::optional<jelvi::fuzz::ProjectModule> copy = renamed(random, text);
  if (own.empty() || !copy) return std::nullopt;
  const auto &[kind, name] = own[pick(random, own.size())];
  std::vector<std::string> lines = split_lines(text);
  const auto line = std::find(lines.begin(), lines.end(), kind + " " + name);
  if (line == lines.end()) return std::nullopt;
  const std::size_t at = static_cast<std::size_t>(line - lines.begin());
  lines.erase(lines.begin() + at, lines.begin() + block_end(lines, at));
  lines.push_back("import " + kind + " " + name + " from " + *declared_module_name(copy->text));
  jelvi::fuzz::ProjectModule entry{jelvi::fuzz::kDefaultEntryPath, join_lines(lines)};
  entry.text = imports_after_module_line(entry.text, entry.path);
  return jelvi::fuzz::join_project({entry, *copy});
}

std::size_t mutate_project(Random &random, const std::string &text, std::uint8_t *data, std::size_t size,
                           std::size_t max_size) {
  std::vector<jelvi::fuzz::ProjectModule> modules = jelvi::fuzz::split_project(text);
  // A project that would stop before assembly is mostly mended instead of edited further.
  if (pick(random, 4) != 0) {
    const std::string mended = jelvi::fuzz::join_project(mended_project(random, modules));
    if (mended != text && mended.size() <= max_size) return copy_out(mended, data, max_size);
  }
  switch (pick(random, 8)) {
    case 0:
    case 1: {
      // Mostly at a module that declares something: an import from one that does not cannot resolve.
      std::vector<std::size_t> declaring;
      for (std::size_t i = 0; i < modules.size(); ++i) {
        if (!declarations(modules[i].text).empty()) declaring.push_back(i);
      }
      const std::size_t target = declaring.empty() || pick(random, 8) == 0 ? pick(random, modules.size())
                                                                          : declaring[pick(random, declaring.size())];
      aim_import(random, modules[pick(random, modules.size())], modules[target]);
      break;
    }
    case 2:
      edit_modules(random, modules);
      break;
    default: {
      const std::size_t at = pick(random, modules.size());
      const std::size_t rest = project_size_without(modules, at);
      if (rest >= max_size) return LLVMFuzzerMutate(data, size, max_size);
      std::optional<std::string> edited = pick(random, 16) == 0 ? mutate_bytes(modules[at].text, max_size - rest)
                                                                : mutate_text(random, modules[at].text, max_size - rest);
      if (!edited) return LLVMFuzzerMutate(data, size, max_size);
      modules[at].text = std::move(*edited);
      break;
    }
  }
  if (pick(random, 8) != 0) keep_imports_in_place(modules);
  return copy_out(jelvi::fuzz::join_project(modules), data, max_size);
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t *data, std::size_t size,
                                               std::size_t max_size, unsigned int seed) {
  Random random(seed);
  const std::string text(as_text(data, size));
  if (is_project(text) && pick(random, 64) != 0) return mutate_project(random, text, data, size, max_size);
  if (!is_project(text) && pick(random, 16) == 0) {
    if (auto project = split_off_declaration(random, text); project && project->size() <= max_size) {
      return copy_out(*project, data, max_size);
    }
  }
  // Some byte-level mutations too, for the lexer and the paths of broken text.
  if (size == 0 || pick(random, 16) == 0) return LLVMFuzzerMutate(data, size, max_size);
  const std::optional<std::string> edited = mutate_text(random, text, max_size);
  if (!edited) return LLVMFuzzerMutate(data, size, max_size);
  return copy_out(*edited, data, max_size);
}

// Crosses two inputs over. Two plain texts mostly cross as texts (cross_texts), and now and then
// become a project of the two modules; a project takes a module of the other input, or crosses one
// of its modules with one of the other's.
extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t *data1, std::size_t size1,
                                                 const std::uint8_t *data2, std::size_t size2,
                                                 std::uint8_t *out, std::size_t max_out_size,
                                                 unsigned int seed) {
  Random random(seed);
  const std::string first(as_text(data1, size1));
  const std::string second(as_text(data2, size2));
  if (!is_project(first) && !is_project(second) && pick(random, 8) != 0) {
    const std::optional<std::string> crossed = cross_texts(random, first, second, max_out_size);
    return crossed ? copy_out(*crossed, out, max_out_size) : 0;
  }
  std::vector<jelvi::fuzz::ProjectModule> modules = jelvi::fuzz::split_project(first);
  const std::vector<jelvi::fuzz::ProjectModule> others = jelvi::fuzz::split_project(second);
  const jelvi::fuzz::ProjectModule &other = others[pick(random, others.size())];
  if (!is_project(first) || pick(random, 2) == 0) {
    if (modules.size() >= jelvi::fuzz::kMaxProjectModules) return 0;
    std::optional<jelvi::fuzz::ProjectModule> added = is_project(second) ? other : module_of_text(random, other.text, modules);
    if (!added) return 0;
    modules.push_back(std::move(*added));
    // Mostly the new module is imported, by the entry or another module.
    if (pick(random, 4) != 0) aim_import(random, modules[pick(random, modules.size() - 1)], modules.back());
  } else {
    const std::size_t at = pick(random, modules.size());
    const std::size_t rest = project_size_without(modules, at);
    if (rest >= max_out_size) return 0;
    const std::optional<std::string> crossed = cross_texts(random, modules[at].text, other.text, max_out_size - rest);
    if (!crossed) return 0;
    modules[at].text = *crossed;
  }
  if (pick(random, 8) != 0) keep_imports_in_place(modules);
  if (pick(random, 4) != 0) modules = mended_project(random, std::move(modules));
  const std::string joined = jelvi::fuzz::join_project(modules);
  if (joined.size() > max_out_size) return 0;
  return copy_out(joined, out, max_out_size);
}
