#pragma once

// The parse of a whole text in bounded work (see bounded_parse.h), and what is reported for a text
// whose parse would pass the bound.
//
// A text that stays within the bound gets the tree an unbounded parse gives, so its outcome is
// unchanged. A text whose brackets (or interpolations) nest far past the depth the conversion
// accepts is not parsed at all: it gets the depth diagnostic at the first bracket that nests past
// that depth. Any other text past the bound gets one syntax error at the first place it goes wrong:
// where the parser was first seen with every alternative in error recovery. The text up to the end
// of that place's line (at most a few KiB past it) is parsed again on its own, so that recovery is
// confined to that stretch, and the diagnostic stands at that parse's first recovery node,
// reported as any syntax error is; without one, it is an empty span at that place.

#include <optional>
#include <string>
#include <string_view>

#include <tree_sitter/api.h>

#include "parser/parse/parse_diagnostic.h"
#include "parser/parse/tree_sitter_handles.h"

namespace jelvi {

// How far past the first place a text goes wrong its parse is taken, when its line goes on.
inline constexpr std::size_t kFailureWindowBytes = 4096;

struct WholeParse {
  TreeHandle tree;                            // the unbounded parse's tree
  std::optional<ParseDiagnostic> diagnostic;  // instead, for a text past the bound
};

// Neither a tree nor a diagnostic: the parser gave up on the text.
WholeParse parse_whole_bounded(TSParser *parser, const std::string &source_id,
                               std::string_view source);

}  // namespace jelvi
