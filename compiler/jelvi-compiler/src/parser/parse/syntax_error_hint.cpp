/*
 * Chooses a hint for a source that fails to parse by scanning its whole text for common mistakes,
 * not the place of the error. The text is split into lines once, and fixed checks run in order:
 * the first that matches wins, otherwise kDefaultSyntaxErrorHint. Some checks depend on the
 * top-level block a line falls in, which is tracked while the lines are walked in order.
 */
#include "parser/parse/syntax_error_hint.h"

#include <vector>

#include "parser/syntax_tree/white_space.h"

namespace jelvi {

namespace {

constexpr std::string_view kShowHint =
    "`show` is a block interaction, not an inline print call. Use `show` inside a `strategy` or "
    "`skill` `do` block with `with message as \"...\"`; a `.jv` file also requires a `module` "
    "declaration.";
constexpr std::string_view kAskHint =
    "`ask` is a block interaction, not an inline input call. Use `ask` inside a `strategy` or "
    "`skill` `do` block with `with prompt as \"...\"` and `into <binding>`; a `.jv` file also "
    "requires a `module` declaration.";
constexpr std::string_view kUsesHint =
    "`uses` takes one capability per line. Repeat `uses <Name>` instead of a comma-separated "
    "list.";
constexpr std::string_view kCallableByHint =
    "`callable_by` declares agent invocation authority and belongs to an `agent`, not a `skill`.";
constexpr std::string_view kFunctionHint =
    "`function` is pure and does not accept a `uses` clause. Call pure functions directly in its "
    "`do` block; use a `skill` or `strategy` to compose governed capabilities.";
constexpr std::string_view kOnFailureHint =
    "`on failure` belongs to a `skill`, not a `strategy`. Put the recoverable operation and its "
    "explicit failure-family handler in a skill.";

// The pieces of the text between line feeds, each without a carriage return just before its line
// feed.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    // The last piece is kept even when empty: "a\nb\n" gives "a", "b" and "".
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    std::string_view line = text.substr(start, end - start);
    // Without this, CRLF lines would end in '\r', and the line checks below would see those lines
    // differently from LF ones.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
}

bool starts_with(std::string_view text, std::string_view prefix) {
  // substr clamps its length to the text, so a text shorter than the prefix compares unequal
  // instead of throwing.
  return text.substr(0, prefix.size()) == prefix;
}

bool some_trimmed_line_starts_with(const std::vector<std::string_view> &lines,
                                   std::string_view prefix) {
  for (const std::string_view line : lines) {
    if (starts_with(trim_leading_white_space(line), prefix)) return true;
  }
  return false;
}

}  // namespace

std::string_view choose_syntax_error_hint(std::string_view source) {
  const std::vector<std::string_view> lines = split_lines(source);
  const std::string_view trimmed_source = trim_leading_white_space(source);
  // Any line may match `show "`, but a bare `show ` counts only at the start of the whole text. A
  // `show x` on a later line therefore gives no show hint.
  if (some_trimmed_line_starts_with(lines, "show \"")) return kShowHint;
  if (starts_with(trimmed_source, "show ")) return kShowHint;
  if (some_trimmed_line_starts_with(lines, "ask \"")) return kAskHint;
  if (starts_with(trimmed_source, "ask ")) return kAskHint;

  // The keyword of the enclosing top-level block: the first word of the last unindented line that
  // is neither empty nor a comment.
  std::string_view block_keyword;
  for (const std::string_view line : lines) {
    const std::string_view trimmed = trim_leading_white_space(line);
    // This runs before the block checks, so `uses A, B` inside a `function` gets the uses hint,
    // not the function hint.
    if (starts_with(trimmed, "uses ") && trimmed.find(',') != std::string_view::npos) {
      return kUsesHint;
    }
    // Only a non-empty line with no leading white space and no leading `#` updates the keyword.
    // The checks below then see the declaration line under its own keyword.
    if (!line.empty() && trimmed.size() == line.size() && !starts_with(line, "#")) {
      block_keyword = first_word(line);
    }
    if (block_keyword == "skill" && starts_with(trimmed, "callable_by ")) return kCallableByHint;
    if (block_keyword == "function" && starts_with(trimmed, "uses ")) return kFunctionHint;
    if (block_keyword == "strategy" && starts_with(trimmed, "on failure")) return kOnFailureHint;
  }
  return kDefaultSyntaxErrorHint;
}

}  // namespace jelvi
