#pragma once

// A large module parsed in pieces of whole top-level declarations, so that the parser's tree of
// the whole text never exists at once: each piece is parsed, converted and freed before the next.
//
// Why a clean piece yields exactly the nodes that the whole parse yields for the same lines:
// - A piece starts at a line that begins at column 0 with a declaration keyword and a blank. No
//   token of the generated lexer crosses a line end, and the indentation scanner decides a line
//   start whose first character is neither a blank nor `#` exactly as it decides the end of the
//   input (width 0). So up to the end of a piece both parses read the same tokens in the same
//   states, at the same absolute positions.
// - When the piece parsed clean, the scanner holds nothing at its end: a pending indentation error
//   would have become an `indent_error` token before the parser could take the end of the input,
//   since every parse state that takes the end also takes `indent_error` (a grammar property the
//   tests check), and every dedent was taken, or a list would have stayed open. The whole parse is
//   then at the top level, which takes the same tokens as the start, with the scanner as fresh as
//   at the start of the next piece; and so on, piece by piece.
// A piece with an error, a too-deep node or an `indent_error`, a conversion diagnostic, or a module
// without a module declaration gives up: the caller then parses the whole text, and reports
// exactly what it always reported. (A large text with an error thus pays for both parses.)

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

#include "parser/ast/source_file_ast.h"
#include "parser/parse/tree_sitter_handles.h"

namespace jelvi {

// A line start: its byte offset and its row (counted in line feeds, as the parser counts them).
struct LineStart {
  std::uint32_t byte = 0;
  std::uint32_t row = 0;
};

// The lines of a text (below 4 GiB) that begin at column 0 with a top-level declaration keyword
// followed by a blank, in order. The first line is never one of them: the first piece holds it.
std::vector<LineStart> declaration_line_starts(std::string_view source);

// Where the pieces start: at 0, then at each of `lines` at least `piece_bytes` past the start of
// the piece before.
std::vector<LineStart> choose_piece_starts(const std::vector<LineStart> &lines,
                                           std::size_t piece_bytes);

// Where the piece that starts at `starts[index]` ends: at the next start, or for the last piece
// nowhere before the end of the text.
std::optional<LineStart> piece_end(const std::vector<LineStart> &starts, std::size_t index);

// The tree of the piece from `start` to `end` (or to the end of the text), with the positions of
// the whole text; null when the parser gives up.
TreeHandle parse_piece(TSParser *parser, std::string_view source, LineStart start,
                       std::optional<LineStart> end);

// The same, but only a tree that can stand for its lines in the whole tree: null also when the
// parse produced an `indent_error`, an error or missing node, or a node past the depth the
// conversion takes.
TreeHandle parse_clean_piece(TSParser *parser, std::string_view source, LineStart start,
                             std::optional<LineStart> end);

// The syntax tree of a module parsed in pieces of at least `piece_bytes`; nothing when the text is
// a single piece or when any piece or its conversion is not clean. Reports nothing.
std::optional<SourceFileAst> parse_in_pieces(const std::string &source_id, std::string_view source,
                                             std::size_t piece_bytes);

}  // namespace jelvi
