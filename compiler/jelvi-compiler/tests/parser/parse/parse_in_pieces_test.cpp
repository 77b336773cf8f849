// Parsing a module in pieces: where the text is cut, and that the pieces give exactly what the
// whole parse gives, or give up so the whole parse runs. Every Jelvi text of the repository and a
// table of texts built around the cuts are parsed both ways with a piece per declaration line.

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "parser/parse/parse_in_pieces.h"
#include "parser/parse/parse_source.h"
#include "built_sources.h"
#include "repository_sources.h"
#include "syntax_node_listing.h"
#include "syntax_tree_text.h"

namespace jelvi {
namespace {

using testing_support::diagnostics_text;
using testing_support::NamedSource;
using testing_support::repeat;
using testing_support::printable;
using testing_support::repository_sources;
using testing_support::source_file_text;

constexpr PieceSettings kWhole{std::numeric_limits<std::size_t>::max(), 0};

// Texts built around the cuts: what a line start carries over from the line before, and errors
// whose recovery differs between a piece and the whole text.
std::vector<NamedSource> boundary_sources() {
  return {
      {"comments and blank lines between declarations",
       "module m\n\nmemory A\n# note\n\n    # indented note\nmemory B  # trailing\n\n\nmemory C\n"},
      {"blank line of spaces before a cut", "module m\nmemory A\n    \nmemory B\n"},
      {"CRLF line ends", "module m\r\nmemory A\r\ntype T\r\n    a is Text\r\nmemory B\r\n"},
      {"no final line end", "module m\nmemory A\nmemory B"},
      {"tab after the keyword", "module m\nmemory\tA\nmemory\tB\n"},
      {"lone carriage return", "module m\rmemory A\nmemory B\n"},
      {"clean blocks",
       "module m\ntype T\n    a is Text\n    b is Int\nenum E\n    x\n    y\n"
       "function F\n    gives Int\n    do\n        give 1\nmemory B\n"},
      {"call with and without clauses before a cut",
       "module m\nskill S\n    do\n        Tool\nskill R\n    do\n        Tool\n"
       "            with a as 1\nmemory B\n"},
      {"indented comment ends a block before a cut",
       "module m\nfunction F\n    do\n        give 1\n        # done\nmemory B\n"},
      {"indented line without a block before a keyword",
       "module m\nmemory A\n    memory B\nmemory C\n"},
      {"field line indented without a block before a cut",
       "module m\ntype T\n    a is Text\n        b is Text\nmemory M\n"},
      {"variant line indented without a block before a cut",
       "module m\nenum E\n    a\n        b\nmemory M\n"},
      {"limit line indented without a block before a cut",
       "module m\nlimits run\n    steps as 3\n        more as 4\nmemory M\n"},
      {"three-space indent before a cut",
       "module m\ntype T\n    a is Text\n   b is Text\nmemory M\n"},
      {"tab indent before a cut", "module m\ntype T\n    a is Text\n\tb is Text\nmemory M\n"},
      {"dedent to no open level before a cut",
       "module m\nfunction F\n    do\n        give 1\n  memory B\nmemory C\n"},
      {"match case indented without a block before a cut",
       "module m\nfunction F\n    gives Int\n    do\n        match x\n            case A.b\n"
       "                give 1\n                    give 2\nmemory M\n"},
      {"indented last line", "module m\nmemory A\n    memory B"},
      {"indented last line with a line end", "module m\nmemory A\n    memory B\n"},
      {"syntax error in a late piece", "module m\nmemory A\nmemory B\ndefine X as Int = )\n"},
      {"missing token in a late piece", "module m\nmemory A\nmemory B\ndefine X as Int = (1\n"},
      {"deep nesting in one piece",
       "module m\nmemory A\ndefine D as T = x" + repeat(".f", 600) + "\nmemory B\n"},
      {"module declaration missing", "memory A\nmemory B\n"},
      {"module declaration in a later piece", "memory A\nmemory B\nmodule m\n"},
      {"second module declaration in a later piece", "module m\nmemory A\nmodule n\n"},
      {"import after a declaration", "module m\nmemory A\nmemory B\nimport agent X from y.z\n"},
      {"run limits after a declaration", "module m\nmemory A\nlimits run\n    steps as 3\n"},
      {"keyword-like words that cut nothing", "module m\nmemoryA\ndefiner\nmemory B\n"},
      {"trailing blanks after a declaration", "module m\nmemory A   \nmemory B\n"},
  };
}

// The pieces of `source` either give the whole parse's outcome and tree, node for node, or give
// up exactly when the whole parse reports something.
void expect_pieces_agree(const NamedSource &source, std::size_t piece_bytes) {
  SCOPED_TRACE(source.name + " in pieces of " + std::to_string(piece_bytes) + ": " +
               printable(source.text.substr(0, 200)));
  const ParseOutcome whole = parse_source("m.jv", source.text, kWhole);
  const ParseOutcome in_pieces = parse_source("m.jv", source.text, PieceSettings{0, piece_bytes});
  EXPECT_EQ(in_pieces.diagnostics, whole.diagnostics)
      << testing::PrintToString(diagnostics_text(whole));
  ASSERT_EQ(in_pieces.syntax_tree.has_value(), whole.syntax_tree.has_value());
  if (whole.syntax_tree) {
    EXPECT_EQ(source_file_text(*in_pieces.syntax_tree), source_file_text(*whole.syntax_tree));
  }

  const std::optional<SourceFileAst> pieces_tree =
      parse_in_pieces("m.jv", source.text, piece_bytes);
  const std::size_t piece_count =
      choose_piece_starts(declaration_line_starts(source.text), piece_bytes).size();
  if (!whole.syntax_tree || piece_count < 2) {
    EXPECT_FALSE(pieces_tree.has_value()) << "the pieces must give up";
    return;
  }
  // A clean whole text is clean in every piece: the pieces' own result is used, not the fallback.
  ASSERT_TRUE(pieces_tree.has_value());
  EXPECT_EQ(source_file_text(*pieces_tree), source_file_text(*whole.syntax_tree));
  EXPECT_EQ(list_top_level_nodes_in_pieces(source.text, piece_bytes),
            list_top_level_nodes(source.text));
}

TEST(ParseInPieces, RepositoryTextsGiveTheWholeParse) {
  const std::vector<NamedSource> sources = repository_sources();
  ASSERT_FALSE(sources.empty());
  for (const NamedSource &source : sources) {
    expect_pieces_agree(source, 1);
    expect_pieces_agree(source, 64);
  }
}

TEST(ParseInPieces, TextsAroundTheCutsGiveTheWholeParse) {
  for (const NamedSource &source : boundary_sources()) {
    expect_pieces_agree(source, 1);
  }
}

TSSymbol symbol_named(std::string_view name, bool named) {
  return ts_language_symbol_for_name(jelvi_language(), name.data(),
                                     static_cast<uint32_t>(name.size()), named);
}

// A pending indentation error at the end of a piece must show in the piece's tree: the scanner
// emits it as `indent_error` wherever the parser could take the end of the input. Left out is the
// state after the whole module, which is entered only once the end has been read.
TEST(ParseInPieces, EveryStateThatTakesTheEndTakesAnIndentationError) {
  const TSLanguage *language = jelvi_language();
  const TSSymbol indent_error = symbol_named("indent_error", true);
  ASSERT_NE(indent_error, 0);
  const TSStateId start = 1;  // state 0 is error recovery
  const TSStateId accepting =
      ts_language_next_state(language, start, symbol_named("source_file", true));
  ASSERT_NE(accepting, 0);
  std::size_t end_states = 0;
  for (TSStateId state = start; state < ts_language_state_count(language); ++state) {
    if (state == accepting) continue;
    TSLookaheadIterator *lookahead = ts_lookahead_iterator_new(language, state);
    bool takes_end = false;
    bool takes_indent_error = false;
    while (ts_lookahead_iterator_next(lookahead)) {
      const TSSymbol symbol = ts_lookahead_iterator_current_symbol(lookahead);
      takes_end = takes_end || symbol == 0;
      takes_indent_error = takes_indent_error || symbol == indent_error;
    }
    ts_lookahead_iterator_delete(lookahead);
    if (takes_end) {
      ++end_states;
      EXPECT_TRUE(takes_indent_error) << "parse state " << state;
    }
  }
  EXPECT_GT(end_states, 0u);
}

// A piece whose parse produced an `indent_error`, an error or a node too deep is not clean, even
// when its tree shows no error.
TEST(ParseInPieces, OnlyCleanPiecesAreKept) {
  const struct {
    const char *name;
    std::string source;
    bool clean;
  } cases[] = {
      {"declarations", "module m\nmemory A\nmemory B\nmemory C\n", true},
      {"indented line without a block", "module m\nmemory A\nmemory B\n    memory X\nmemory C\n",
       false},
      {"syntax error", "module m\nmemory A\ndefine X as Int = )\nmemory C\n", false},
      {"nesting too deep",
       "module m\nmemory A\ndefine D as T = x" + repeat(".f", 600) + "\nmemory C\n", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<LineStart> starts = choose_piece_starts(declaration_line_starts(c.source), 1);
    ASSERT_EQ(starts.size(), 4u);  // the piece from the line after `memory A` to `memory C`
    const ParserHandle parser = new_jelvi_parser();
    const TreeHandle tree = parse_clean_piece(parser.get(), c.source, starts[2], starts[3]);
    EXPECT_EQ(tree != nullptr, c.clean);
    const TreeHandle any_tree = parse_piece(parser.get(), c.source, starts[2], starts[3]);
    ASSERT_NE(any_tree, nullptr);
    EXPECT_EQ(ts_node_start_byte(ts_tree_root_node(any_tree.get())), starts[2].byte);
  }
}

TEST(ParseInPieces, CutsAreDeclarationLinesAtColumnZero) {
  const std::string source =
      "module m\nmemory A\n  memory B\nmemoryC\ndefine\tX as T = 1\r\n# type T\nenum E\n"
      "function\nagent Z\n";
  std::vector<std::string> cuts;
  for (const LineStart line : declaration_line_starts(source)) {
    cuts.push_back(std::to_string(line.row) + ":" + source.substr(line.byte, 6));
  }
  EXPECT_EQ(cuts, (std::vector<std::string>{"1:memory", "4:define", "6:enum E", "8:agent "}));
  EXPECT_TRUE(declaration_line_starts("memory A\n").empty());  // the first line stays in piece 0
}

TEST(ParseInPieces, PiecesGrowToTheirSizeBeforeTheNextCut) {
  const std::vector<LineStart> lines{{10, 1}, {20, 2}, {35, 3}, {40, 4}, {70, 5}};
  std::vector<uint32_t> starts;
  for (const LineStart start : choose_piece_starts(lines, 20)) starts.push_back(start.byte);
  EXPECT_EQ(starts, (std::vector<uint32_t>{0, 20, 40, 70}));
}

TEST(ParseInPieces, SmallTextsAreParsedWhole) {
  // One piece is the whole text: the pieces give up and the usual parse runs.
  EXPECT_FALSE(parse_in_pieces("m.jv", "module m\nmemory A\n", 1024).has_value());
  EXPECT_TRUE(parse_in_pieces("m.jv", "module m\nmemory A\n", 1).has_value());
}

}  // namespace
}  // namespace jelvi
