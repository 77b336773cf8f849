// Unit tests of the indentation scanner, driven through a fake lexer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <tree_sitter/tree-sitter-jelvi.h>

#include "fake_lexer.h"

namespace jelvi::grammar_test {
namespace {

using Widths = std::vector<uint16_t>;

// Puts `state` at the given open levels and pending tokens.
void set_state(IndentScannerState *state, const Widths &widths, uint8_t pending_dedents = 0,
               bool pending_indent = false, bool pending_error = false) {
  // Zeroing the whole struct first leaves unused entries at 0, which deserialize also produces, so
  // whole-struct memcmp comparisons are possible; `widths` must hold at most
  // JELVI_MAX_INDENT_DEPTH entries.
  std::memset(state, 0, sizeof *state);
  for (std::size_t i = 0; i < widths.size(); i++) state->indents[i] = widths[i];
  state->depth = static_cast<uint8_t>(widths.size());
  state->pending_dedents = pending_dedents;
  state->pending_indent = pending_indent;
  state->pending_error = pending_error;
}

// The set a parse state allows after a complete statement, and the set where a block's statement
// list may open.
const Valid kAfterItem = any_of({Ext::Newline, Ext::Dedent, Ext::IndentError});
const Valid kListOpen = only(Ext::Indent);

// ------------------------------------------------------------------ lifecycle

TEST(ScannerLifecycle, CreateGivesTheInitialState) {
  ScannerState state;
  ASSERT_NE(state.get(), nullptr);
  // The initial state holds one open level, width 0, and nothing pending.
  EXPECT_EQ(state->depth, 1);
  EXPECT_EQ(state->pending_dedents, 0);
  EXPECT_FALSE(state->pending_indent);
  EXPECT_FALSE(state->pending_error);
  for (uint16_t width : state->indents) EXPECT_EQ(width, 0);
}

TEST(ScannerLifecycleDeathTest, ExhaustedMemoryEndsTheProcessAsAnInternalFailure) {
  // Exit code 101 and the message on standard error are what the death test matches.
  EXPECT_EXIT(jelvi_scanner_out_of_memory(), ::testing::ExitedWithCode(101),
              "internal error: out of memory");
}

// ------------------------------------------------------------------ serialized form

TEST(ScannerSerialize, WritesDepthPendingFlagsAndLittleEndianWidths) {
  // Bytes are depth 3, pending dedents 2, indent flag 1, error flag 0, then widths 0, 4 and 8 as
  // two little-endian bytes each: 4 + 2 * 3 = 10 bytes.
  ScannerState state;
  set_state(state.get(), {0, 4, 8}, 2, true, false);
  EXPECT_EQ(serialize(state.get()),
            (std::vector<unsigned char>{3, 2, 1, 0, 0, 0, 4, 0, 8, 0}));

  set_state(state.get(), {0}, 0, false, true);
  // Depth 1 gives 4 + 2 = 6 bytes, with the error flag in byte 3.
  EXPECT_EQ(serialize(state.get()), (std::vector<unsigned char>{1, 0, 0, 1, 0, 0}));
}

TEST(ScannerSerialize, SixtyFourLevelsFitInTheLargestForm) {
  ScannerState state;
  Widths widths;
  for (uint16_t i = 0; i < JELVI_MAX_INDENT_DEPTH; i++) widths.push_back(static_cast<uint16_t>(4 * i));
  set_state(state.get(), widths, 63);
  std::vector<unsigned char> bytes = serialize(state.get());
  // 4 header bytes plus 2 * 64 width bytes give 132.
  ASSERT_EQ(bytes.size(), 132u);
  EXPECT_EQ(bytes[0], 64);
  EXPECT_EQ(bytes[1], 63);
  EXPECT_EQ(bytes[130], 252);  // the deepest width, 252 = 0x00FC
  EXPECT_EQ(bytes[131], 0);
}

TEST(ScannerSerialize, RoundTripReproducesTheState) {
  const struct {
    Widths widths;
    uint8_t dedents;
    bool indent;
    bool error;
  } cases[] = {
      {{0}, 0, false, false},
      {{0, 4}, 1, false, true},
      {{0, 4, 8, 12}, 0, true, false},
      {{0, 4, 8}, 2, true, true},
  };
  for (const auto &c : cases) {
    ScannerState original;
    set_state(original.get(), c.widths, c.dedents, c.indent, c.error);
    std::vector<unsigned char> bytes = serialize(original.get());

    ScannerState restored;
    // Every field of the target is set to something else first, so a match shows deserialize wrote
    // all of them, including the entries past the restored depth.
    set_state(restored.get(), {0, 4, 8, 12, 16}, 7, true, true);  // stale content to overwrite
    tree_sitter_jelvi_external_scanner_deserialize(
        restored.get(), reinterpret_cast<const char *>(bytes.data()),
        static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(std::memcmp(original.get(), restored.get(), sizeof(IndentScannerState)), 0)
        << "depth " << c.widths.size();
  }
}

struct DeserializeCase {
  const char *name;
  std::vector<unsigned char> bytes;
  Widths widths;  // expected open levels
  uint8_t dedents;
  bool indent;
  bool error;
};

// Every malformed buffer resets to the initial state; valid ones are restored as written, and any
// non-zero flag byte reads as true.
TEST(ScannerDeserialize, RestoresValidBuffersAndResetsInconsistentOnes) {
  const DeserializeCase cases[] = {
      {"empty buffer", {}, {0}, 0, false, false},
      {"shorter than the header", {2, 1, 1}, {0}, 0, false, false},
      {"depth 0", {0, 1, 1, 1}, {0}, 0, false, false},
      {"depth 65", [] {
         // 4 header bytes plus 2 bytes for each of 65 widths.
         std::vector<unsigned char> bytes(4 + 2 * 65, 0);
         bytes[0] = 65;
         return bytes;
       }(), {0}, 0, false, false},
      {"too short for its depth", {2, 1, 0, 0, 0, 0, 4}, {0}, 0, false, false},
      {"first width not 0", {2, 0, 1, 0, 1, 0, 5, 0}, {0}, 0, false, false},
      {"valid", {2, 1, 0, 1, 0, 0, 4, 0}, {0, 4}, 1, false, true},
      {"flags from any non-zero byte", {1, 0, 7, 9, 0, 0}, {0}, 0, true, true},
      {"trailing bytes are ignored", {2, 0, 1, 0, 0, 0, 4, 0, 8, 0, 99}, {0, 4}, 0, true, false},
      {"wide widths", {2, 0, 0, 0, 0, 0, 0x2C, 0x01}, {0, 300}, 0, false, false},
  };
  for (const auto &c : cases) {
    ScannerState state;
    set_state(state.get(), {0, 4, 8}, 2, true, true);
    tree_sitter_jelvi_external_scanner_deserialize(
        state.get(), reinterpret_cast<const char *>(c.bytes.data()),
        static_cast<unsigned>(c.bytes.size()));
    EXPECT_EQ(open_widths(*state.get()), c.widths) << c.name;
    EXPECT_EQ(state->pending_dedents, c.dedents) << c.name;
    EXPECT_EQ(state->pending_indent, c.indent) << c.name;
    EXPECT_EQ(state->pending_error, c.error) << c.name;
    // The stale widths 4 and 8 set before the call must not survive past the restored depth.
    for (std::size_t i = state->depth; i < JELVI_MAX_INDENT_DEPTH; i++) {
      ASSERT_EQ(state->indents[i], 0) << c.name << ": unused entry " << i;
    }
  }
}

// ------------------------------------------------------------------ scan: pending tokens first

TEST(ScannerPending, IndentErrorTakesTheRestOfTheLineWithItsCarriageReturn) {
  // The error token takes the rest of the line up to the line feed, a carriage return before it
  // included, or up to the end of input, and is empty when the line feed or the end comes first.
  const struct {
    const char *input;
    const char *text;
  } cases[] = {
      {"\tgive 1\nnext", "\tgive 1"},
      {"bad line\r\nnext", "bad line\r"},
      {"to the end", "to the end"},
      {"", ""},
      {"\nnext", ""},
  };
  for (const auto &c : cases) {
    ScannerState state;
    set_state(state.get(), {0, 4}, 0, false, true);
    FakeLexer lexer(c.input);
    auto token = lexer.scan(state.get(), Valid::all());
    ASSERT_TRUE(token) << c.input;
    EXPECT_EQ(token->kind, Ext::IndentError);
    EXPECT_EQ(token->text, c.text);
    EXPECT_FALSE(state->pending_error);
    // Producing the error clears only its flag; the open levels stay as they were.
    EXPECT_EQ(open_widths(*state.get()), (Widths{0, 4}));
  }
}

// The lookahead is 0 both at a NUL byte and at the end of input, so the scanner must use eof to
// tell them apart; the text keeps all three bytes "x\0y".
TEST(ScannerPending, IndentErrorDoesNotStopAtANulCharacter) {
  ScannerState state;
  set_state(state.get(), {0}, 0, false, true);
  FakeLexer lexer(std::string("x\0y\nz", 5));
  auto token = lexer.scan(state.get(), only(Ext::IndentError));
  ASSERT_TRUE(token);
  EXPECT_EQ(token->text, std::string("x\0y", 3));
}

// Neither token consumes input, so the same lexer is reused for the dedents that follow.
TEST(ScannerPending, IndentAndDedentAreZeroWidth) {
  ScannerState state;
  set_state(state.get(), {0, 4}, 0, true);
  FakeLexer lexer("give 1");
  auto indent = lexer.scan(state.get(), Valid::all());
  ASSERT_TRUE(indent);
  EXPECT_EQ(indent->kind, Ext::Indent);
  EXPECT_EQ(indent->start, indent->end);
  EXPECT_FALSE(state->pending_indent);

  set_state(state.get(), {0}, 2);
  for (int i = 0; i < 2; i++) {
    auto dedent = lexer.scan(state.get(), Valid::all());
    ASSERT_TRUE(dedent);
    EXPECT_EQ(dedent->kind, Ext::Dedent);
    EXPECT_EQ(dedent->start, dedent->end);
  }
  EXPECT_EQ(state->pending_dedents, 0);
  // With nothing pending and the position inside a line, no token is produced.
  EXPECT_FALSE(lexer.scan(state.get(), Valid::all()));
}

TEST(ScannerPending, TokensComeInOrderErrorIndentDedent) {
  // The three flags never coexist in practice; the order still decides which comes first.
  ScannerState state;
  // One pending dedent, a pending indent and a pending error at once show the priority: error,
  // then indent, then dedent.
  set_state(state.get(), {0, 4}, 1, true, true);
  FakeLexer lexer("x");
  auto first = lexer.scan(state.get(), Valid::all());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, Ext::IndentError);
  auto second = lexer.scan(state.get(), Valid::all());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->kind, Ext::Indent);
  auto third = lexer.scan(state.get(), Valid::all());
  ASSERT_TRUE(third);
  EXPECT_EQ(third->kind, Ext::Dedent);
}

// A pending token is produced only when its own symbol is valid; a refused scan, even with no
// symbol valid, leaves every pending flag and count as it was.
TEST(ScannerPending, TokensWaitUntilTheParseStateAcceptsThem) {
  const struct {
    const char *name;
    uint8_t dedents;
    bool indent;
    bool error;
    Valid refused;
    Valid accepted;
    Ext expected;
  } cases[] = {
      {"error", 0, false, true, any_of({Ext::Newline, Ext::Dedent}), only(Ext::IndentError),
       Ext::IndentError},
      {"indent", 0, true, false, any_of({Ext::Newline, Ext::Dedent}), only(Ext::Indent),
       Ext::Indent},
      {"dedent", 1, false, false, any_of({Ext::Newline, Ext::Indent}), only(Ext::Dedent),
       Ext::Dedent},
  };
  for (const auto &c : cases) {
    ScannerState state;
    set_state(state.get(), {0, 4}, c.dedents, c.indent, c.error);
    FakeLexer lexer("give 1");
    EXPECT_FALSE(lexer.scan(state.get(), c.refused)) << c.name;
    EXPECT_FALSE(lexer.scan(state.get(), Valid::none())) << c.name;
    EXPECT_EQ(state->pending_dedents, c.dedents) << c.name;
    EXPECT_EQ(state->pending_indent, c.indent) << c.name;
    EXPECT_EQ(state->pending_error, c.error) << c.name;
    auto token = lexer.scan(state.get(), c.accepted);
    ASSERT_TRUE(token) << c.name;
    EXPECT_EQ(token->kind, c.expected) << c.name;
  }
}

// ------------------------------------------------------------------ scan: line starts

struct LineStartCase {
  const char *name;
  Widths before;
  // The input begins at the line end being scanned, so offsets below count from that byte.
  const char *input;  // starts at the line end being scanned
  Widths after;
  uint8_t dedents;
  bool indent;
  bool error;
  // The newline is placed after the line ends, blank or comment lines and the spaces of the
  // measured line, all of which are skipped, but before any tab.
  std::size_t newline_at;  // where the zero-width `_newline` stands
};

// Worked cases: from {0, 4}, eight spaces push 8 and put an indent pending; twelve spaces or six
// spaces push nothing and put an error pending; from {0, 4, 8, 12} width 0 pops three levels at
// once and queues three dedents.
TEST(ScannerLineStart, MeasuresTheNextLine) {
  const LineStartCase cases[] = {
      {"same width", {0, 4}, "\n    give", {0, 4}, 0, false, false, 5},
      {"one level deeper", {0, 4}, "\n        give", {0, 4, 8}, 0, true, false, 9},
      {"two levels deeper", {0, 4}, "\n            give", {0, 4}, 0, false, true, 13},
      {"two spaces deeper", {0, 4}, "\n      give", {0, 4}, 0, false, true, 7},
      {"back one level", {0, 4, 8}, "\n    give", {0, 4}, 1, false, false, 5},
      {"back to the top", {0, 4, 8, 12}, "\nmodule", {0}, 3, false, false, 1},
      {"back to no open level", {0, 4, 8}, "\n  give", {0, 4, 8}, 0, false, true, 3},
      {"tab at the start", {0, 4}, "\n\tgive", {0, 4}, 0, false, true, 1},
      {"tab after spaces", {0, 4}, "\n    \tgive", {0, 4}, 0, false, true, 5},
      {"blank lines fold", {0, 4}, "\n\n\n    give", {0, 4}, 0, false, false, 7},
      {"tab before a comment", {0, 4}, "\n  # a\n\t# b\n    give", {0, 4}, 0, false, true, 7},
      {"comment lines at any width fold", {0, 4}, "\n# a\n          # b\n    give", {0, 4}, 0, false, false, 23},
      {"carriage return and line feed", {0, 4}, "\r\n\r\n        give", {0, 4, 8}, 0, true, false, 12},
      {"carriage return inside a comment line", {0}, "\n# a\rb\r\ngive", {0}, 0, false, false, 8},
      {"spaces-only line at the same width", {0, 4}, "\n    \n    give", {0, 4}, 0, false, false, 5},
      {"spaces-only line at an outer width", {0, 4, 8}, "\n    \n        give", {0, 4}, 1, false, false, 5},
      {"spaces-only line at another width", {0, 4}, "\n  \n    give", {0, 4}, 0, false, true, 3},
      {"end of input after a line end", {0, 4, 8}, "\n", {0}, 2, false, false, 1},
      {"end of input after spaces", {0, 4}, "\n        ", {0}, 1, false, false, 9},
      {"end of input in a comment line", {0, 4}, "\n    # last", {0}, 1, false, false, 11},
      {"carriage return after spaces is measured", {0, 4}, "\n    \rgive", {0, 4}, 0, false, false, 5},
  };
  for (const auto &c : cases) {
    ScannerState state;
    set_state(state.get(), c.before);
    FakeLexer lexer(c.input);
    // Every case scans with the set after a statement, so newline, dedent and indent_error are all
    // allowed.
    auto token = lexer.scan(state.get(), kAfterItem);
    ASSERT_TRUE(token) << c.name;
    EXPECT_EQ(token->kind, Ext::Newline) << c.name;
    EXPECT_EQ(token->start, c.newline_at) << c.name;
    EXPECT_EQ(token->end, c.newline_at) << c.name;
    EXPECT_EQ(open_widths(*state.get()), c.after) << c.name;
    EXPECT_EQ(state->pending_dedents, c.dedents) << c.name;
    EXPECT_EQ(state->pending_indent, c.indent) << c.name;
    EXPECT_EQ(state->pending_error, c.error) << c.name;
  }
}

TEST(ScannerLineStart, NulInsideACommentLineIsSkippedToTheLineEnd) {
  // Built separately: the table above passes its input through a C string.
  ScannerState state;
  // The 15 bytes are "\n", "# a\0b", "\n" and four spaces before "give", so the newline stands at
  // 1 + 5 + 1 + 4 = 11.
  FakeLexer lexer(std::string("\n# a\0b\n    give", 15));
  set_state(state.get(), {0});
  auto token = lexer.scan(state.get(), kAfterItem);
  ASSERT_TRUE(token);
  EXPECT_EQ(token->start, 11u);
  EXPECT_TRUE(state->pending_indent);
  EXPECT_EQ(open_widths(*state.get()), (Widths{0, 4}));
}

// A carriage return not followed by a line feed ends no line, so each scan fails and the lexer is
// rewound to 0.
TEST(ScannerLineStart, LoneCarriageReturnEndsNoLine) {
  for (const char *input : {"\rgive", "\n\rgive", "\r"}) {
    ScannerState state;
    set_state(state.get(), {0, 4});
    FakeLexer lexer(input);
    EXPECT_FALSE(lexer.scan(state.get(), kAfterItem)) << input;
    EXPECT_EQ(lexer.position(), 0u);
  }
}

TEST(ScannerLineStart, NoLineEndMeansNoNewline) {
  ScannerState state;
  FakeLexer lexer("give");
  EXPECT_FALSE(lexer.scan(state.get(), kAfterItem));
  FakeLexer at_line_end("\ngive");
  // Here the input starts with a line end, but newline is not in the valid set, so nothing is
  // produced.
  EXPECT_FALSE(at_line_end.scan(state.get(), any_of({Ext::Dedent, Ext::IndentError})))
      << "a line end is measured only where `_newline` is valid";
}

// With an error pending, the next line's width 0 closes no level and queues no dedent; the error
// stays pending for that line.
TEST(ScannerLineStart, PendingErrorFreezesTheLevelsOfTheNextLine) {
  ScannerState state;
  set_state(state.get(), {0, 4, 8}, 0, false, true);
  FakeLexer lexer("\nmodule");
  auto token = lexer.scan(state.get(), any_of({Ext::Newline, Ext::Dedent}));
  ASSERT_TRUE(token);
  EXPECT_EQ(token->kind, Ext::Newline);
  EXPECT_EQ(open_widths(*state.get()), (Widths{0, 4, 8}));
  EXPECT_EQ(state->pending_dedents, 0);
  EXPECT_TRUE(state->pending_error);
}

// The 63 levels end at 4 * 62 = 248; a line at 252 opens the 64th level, and a line at 256 would
// need a 65th.
TEST(ScannerLineStart, SixtyFourLevelsAreTheCap) {
  Widths widths;
  for (uint16_t i = 0; i < JELVI_MAX_INDENT_DEPTH - 1; i++) widths.push_back(static_cast<uint16_t>(4 * i));
  ScannerState state;
  set_state(state.get(), widths);  // 63 levels, top width 248
  FakeLexer lexer("\n" + std::string(252, ' ') + "x\n" + std::string(256, ' ') + "y");
  auto opened = lexer.scan(state.get(), kAfterItem);
  ASSERT_TRUE(opened);
  EXPECT_EQ(state->depth, 64);
  EXPECT_TRUE(state->pending_indent);
  // The list open takes the pending indent, so the next line start measures against 64 open
  // levels.
  ASSERT_TRUE(lexer.scan(state.get(), kListOpen));

  lexer.consume("x");
  auto refused = lexer.scan(state.get(), kAfterItem);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->kind, Ext::Newline);
  EXPECT_EQ(state->depth, 64);
  EXPECT_FALSE(state->pending_indent);
  // The refused level becomes an error instead, and depth stays at the cap.
  EXPECT_TRUE(state->pending_error);
}

TEST(ScannerLineStart, HugeIndentationDoesNotWrapAround) {
  // 65,544 spaces would be width 8 in a 16-bit counter.
  for (std::size_t spaces : {std::size_t{65544}, std::size_t{65536 + 4}, std::size_t{131076}}) {
    ScannerState state;
    set_state(state.get(), {0, 4});
    FakeLexer lexer("\n" + std::string(spaces, ' ') + "give");
    auto token = lexer.scan(state.get(), kAfterItem);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->kind, Ext::Newline);
    EXPECT_TRUE(state->pending_error) << spaces;
    EXPECT_FALSE(state->pending_indent) << spaces;
    EXPECT_EQ(open_widths(*state.get()), (Widths{0, 4}));
  }
}

// The count lets a caller learn that a parse produced an `indent_error` without walking its tree:
// it rises with each one produced, on both roads to one, and with nothing else.
TEST(ScannerPending, EveryIndentErrorProducedIsCounted) {
  // The counter is shared across the process, so each check compares with the value read before
  // this test.
  ScannerState state;
  const unsigned long before = jelvi_scanner_indent_errors_produced();

  set_state(state.get(), {0, 4}, 1, true, false);
  FakeLexer others("\n    x\n");
  // The pending indent, the pending dedent and the newline for the width-4 line are produced, none
  // of them an error.
  for (int i = 0; i < 3; i++) ASSERT_TRUE(others.scan(state.get(), Valid::all()));  // indent, dedent, newline
  EXPECT_EQ(jelvi_scanner_indent_errors_produced(), before);

  set_state(state.get(), {0}, 0, false, true);
  FakeLexer pending("bad line\n");
  auto error = pending.scan(state.get(), Valid::all());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, Ext::IndentError);
  EXPECT_EQ(jelvi_scanner_indent_errors_produced(), before + 1);

  // The second road: an indent still pending at the end of input is turned into an empty
  // indent_error.
  set_state(state.get(), {0, 4, 8}, 0, true);
  FakeLexer at_end("");
  auto empty_error = at_end.scan(state.get(), kAfterItem);
  ASSERT_TRUE(empty_error);
  EXPECT_EQ(empty_error->kind, Ext::IndentError);
  EXPECT_EQ(jelvi_scanner_indent_errors_produced(), before + 2);
}

// ------------------------------------------------------------------ scan: end of input

TEST(ScannerEndOfInput, ClosesOpenLevelsOneDedentAtATime) {
  // Each scan at the end of input yields one dedent and closes one level, so {0, 4, 8} needs two
  // scans; a third finds nothing.
  ScannerState state;
  set_state(state.get(), {0, 4, 8});
  FakeLexer lexer("");
  for (int i = 0; i < 2; i++) {
    auto token = lexer.scan(state.get(), kAfterItem);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->kind, Ext::Dedent);
  }
  EXPECT_EQ(open_widths(*state.get()), (Widths{0}));
  EXPECT_FALSE(lexer.scan(state.get(), kAfterItem));
  // The popped entries are zeroed, keeping the state equal to what deserialize would restore.
  for (uint16_t width : state->indents) EXPECT_EQ(width, 0);
}

TEST(ScannerEndOfInput, NothingWhereDedentIsNotValid) {
  ScannerState state;
  set_state(state.get(), {0, 4});
  FakeLexer lexer("");
  // Without dedent in the valid set, the open level stays and nothing is produced.
  EXPECT_FALSE(lexer.scan(state.get(), any_of({Ext::Newline, Ext::IndentError})));
  EXPECT_EQ(state->depth, 2);
}

TEST(ScannerOtherwise, ProducesNothingInsideALine) {
  ScannerState state;
  set_state(state.get(), {0, 4});
  FakeLexer lexer("give 1");
  EXPECT_FALSE(lexer.scan(state.get(), Valid::all()));
  EXPECT_EQ(open_widths(*state.get()), (Widths{0, 4}));
}

// ------------------------------------------------------------------ over-indentation

// A line indented one level deeper where no block opens: the parser refuses the `_indent` and
// reads the line as a sibling of the line before. Its level must not stay open, or the return
// to the outer width would close an enclosing list early and drop statements silently.
TEST(ScannerOverIndentation, AnIndentNobodyTookBecomesAnErrorAtTheNextLineStart) {
  ScannerState state;
  set_state(state.get(), {0, 4, 8});
  FakeLexer lexer("\n            give 2\n        give 3\n");
  auto newline = lexer.scan(state.get(), kAfterItem);
  ASSERT_TRUE(newline);
  // Twelve spaces over {0, 4, 8} put an indent pending.
  EXPECT_TRUE(state->pending_indent);
  // The statement list after `give 1` cannot take `_indent`: the line parses as a sibling.
  EXPECT_FALSE(lexer.scan(state.get(), kAfterItem));
  lexer.consume("give 2");

  // At the next line start the untaken indent turns into a pending error instead of an open level,
  // so width 8 is measured against {0, 4, 8} and closes nothing.
  auto next = lexer.scan(state.get(), kAfterItem);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->kind, Ext::Newline);
  EXPECT_FALSE(state->pending_indent);
  EXPECT_TRUE(state->pending_error);
  EXPECT_EQ(open_widths(*state.get()), (Widths{0, 4, 8}));
  EXPECT_EQ(state->pending_dedents, 0);

  auto error = lexer.scan(state.get(), kAfterItem);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, Ext::IndentError);
  // The spaces before "give 3" are skipped, so the error text starts at the statement.
  EXPECT_EQ(error->text, "give 3");

  auto after = lexer.scan(state.get(), kAfterItem);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->kind, Ext::Newline);
  // The final line end at width 0 queues two dedents, closing levels 8 and 4.
  EXPECT_EQ(state->pending_dedents, 2);
}

TEST(ScannerOverIndentation, AtTheEndOfInputTheErrorIsEmpty) {
  ScannerState state;
  set_state(state.get(), {0, 4, 8}, 0, true);
  FakeLexer lexer("");
  auto error = lexer.scan(state.get(), kAfterItem);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, Ext::IndentError);
  EXPECT_EQ(error->text, "");
  // The pending indent's level is closed together with the error, leaving {0, 4}.
  EXPECT_EQ(open_widths(*state.get()), (Widths{0, 4}));
  EXPECT_FALSE(state->pending_indent);
  EXPECT_FALSE(state->pending_error);
}

TEST(ScannerOverIndentation, AtTheEndOfInputTheErrorWaitsForAListThatTakesIt) {
  ScannerState state;
  set_state(state.get(), {0, 4, 8}, 0, true);
  FakeLexer lexer("");
  // With indent_error not valid, the end of input closes levels instead; the error stays pending
  // until a state accepts it.
  auto dedent = lexer.scan(state.get(), any_of({Ext::Newline, Ext::Dedent}));
  ASSERT_TRUE(dedent);
  EXPECT_EQ(dedent->kind, Ext::Dedent);
  EXPECT_EQ(open_widths(*state.get()), (Widths{0}));
  EXPECT_TRUE(state->pending_error);
  auto error = lexer.scan(state.get(), kAfterItem);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, Ext::IndentError);
}

TEST(ScannerOverIndentation, AnOpenedBlockTakesItsIndentAndStaysOpen) {
  // The reading of a call that opens its clause list takes the `_indent` at once; the level is
  // then an ordinary open level at the next line start.
  ScannerState state;
  set_state(state.get(), {0, 4});
  FakeLexer lexer("\n        with x as 1\n        into y\n");
  ASSERT_TRUE(lexer.scan(state.get(), kAfterItem));
  // A scan that only allows the after-statement set fails, because the indent is still pending.
  EXPECT_FALSE(lexer.scan(state.get(), kAfterItem)) << "the reading without a clause list";
  auto indent = lexer.scan(state.get(), kListOpen);
  ASSERT_TRUE(indent);
  EXPECT_EQ(indent->kind, Ext::Indent);
  lexer.consume("with x as 1");
  auto newline = lexer.scan(state.get(), kAfterItem);
  ASSERT_TRUE(newline);
  EXPECT_FALSE(state->pending_error);
  // The indent was taken, so level 8 stays open and the next line at width 8 is an ordinary
  // sibling without an error.
  EXPECT_EQ(open_widths(*state.get()), (Widths{0, 4, 8}));
}

}  // namespace
}  // namespace jelvi::grammar_test

namespace jelvi::grammar_test {
namespace {

// ------------------------------------------------------------------ random drives

// The state a scan leaves must always be one that serialize and deserialize reproduce: depth 1
// to 64, entry 0 at width 0, each open level four deeper than the one below, unused entries 0.
void expect_consistent(IndentScannerState *state, unsigned seed, int step) {
  // Each failure message carries the seed and step, so a failing drive can be replayed.
  ASSERT_GE(state->depth, 1) << "seed " << seed << " step " << step;
  ASSERT_LE(state->depth, JELVI_MAX_INDENT_DEPTH) << "seed " << seed << " step " << step;
  ASSERT_EQ(state->indents[0], 0) << "seed " << seed << " step " << step;
  for (int i = 1; i < state->depth; i++) {
    ASSERT_EQ(state->indents[i], state->indents[i - 1] + 4) << "seed " << seed << " step " << step;
  }
  for (int i = state->depth; i < JELVI_MAX_INDENT_DEPTH; i++) {
    ASSERT_EQ(state->indents[i], 0) << "seed " << seed << " step " << step;
  }
  ASSERT_LT(state->pending_dedents, JELVI_MAX_INDENT_DEPTH) << "seed " << seed << " step " << step;

  // A state that holds the invariants must survive serialize and deserialize byte for byte.
  std::vector<unsigned char> bytes = serialize(state);
  ScannerState restored;
  tree_sitter_jelvi_external_scanner_deserialize(restored.get(),
                                                 reinterpret_cast<const char *>(bytes.data()),
                                                 static_cast<unsigned>(bytes.size()));
  ASSERT_EQ(std::memcmp(state, restored.get(), sizeof(IndentScannerState)), 0)
      << "seed " << seed << " step " << step;
}

TEST(ScannerProperty, RandomDrivesKeepTheStateConsistentAndAlwaysProgress) {
  // Spaces and line feeds appear more than once, so they are drawn more often than the other
  // bytes.
  const char alphabet[] = {' ', ' ', ' ', ' ', '\n', '\n', '\r', '\t', '#', 'x', '\0'};
  for (unsigned seed = 1; seed <= 300; seed++) {
    unsigned random = seed;
    auto next = [&random]() {
      random = random * 1103515245u + 12345u;
      return (random >> 16) & 0x7FFF;
    };
    std::string input;
    // Each input is 20 to 219 bytes long.
    const std::size_t length = 20 + next() % 200;
    for (std::size_t i = 0; i < length; i++) input += alphabet[next() % sizeof alphabet];

    ScannerState state;
    FakeLexer lexer(input);
    int idle = 0;
    for (int step = 0; step < 2000 && idle < 8; step++) {
      // Newline and dedent are valid about half the time, indent and indent_error about a third.
      Valid valid{next() % 2 == 0, next() % 3 == 0, next() % 2 == 0, next() % 3 == 0};
      const std::size_t before = lexer.position();
      auto token = lexer.scan(state.get(), valid);
      expect_consistent(state.get(), seed, step);
      if (token) {
        // Every token ends where the lexer stands; only an indent_error may have text, and that
        // text never crosses a line feed.
        ASSERT_EQ(token->end, lexer.position());
        ASSERT_LE(token->start, token->end);
        if (token->kind == Ext::IndentError) {
          ASSERT_EQ(token->text.find('\n'), std::string::npos);
        } else {
          ASSERT_EQ(token->start, token->end) << "layout tokens are zero-width";
        }
      } else if (lexer.position() < input.size()) {
        // Without a token the main lexer would take input, so one byte is consumed to keep the
        // drive moving.
        lexer.consume(std::string(1, input[lexer.position()]));  // the main lexer's share
      }
      // Idle counts scans in a row that neither produce a token nor move; after the input is used
      // up and nothing is pending it reaches 8 and ends the drive.
      idle = lexer.position() == before && !token ? idle + 1 : 0;
    }
  }
}

}  // namespace
}  // namespace jelvi::grammar_test
