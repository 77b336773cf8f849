#include "parser/parse/bounded_parse.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "parser/parse/runtime_memory.h"

namespace jelvi {

namespace {

struct ParseWatch {
  std::size_t work_start = 0;
  std::size_t work_budget = 0;
  bool stop_at_error = false;
  bool over_budget = false;
  std::optional<std::uint32_t> first_error_byte;
  std::size_t work_at_first_error = 0;
  std::uint32_t furthest_byte = 0;
};

// Called by the runtime every hundred or so parse operations; true stops the parse.
bool watch_parse(TSParseState *state) {
  auto &watch = *static_cast<ParseWatch *>(state->payload);
  const std::size_t work = runtime_bytes_requested() - watch.work_start;
  watch.furthest_byte = std::max(watch.furthest_byte, state->current_byte_offset);
  if (state->has_error && !watch.first_error_byte) {
    watch.first_error_byte = state->current_byte_offset;
    watch.work_at_first_error = work;
  }
  if (watch.stop_at_error && state->has_error) return true;
  // Past an error, recovery that runs away works on and on while the parse hardly moves on: the
  // work since the error must stay within the budget of the text the parse has moved past since.
  const bool recovery_runs_away =
      watch.first_error_byte &&
      work - watch.work_at_first_error >
          parse_work_budget(watch.furthest_byte - *watch.first_error_byte);
  if (work > watch.work_budget || recovery_runs_away) {
    watch.over_budget = true;
    return true;
  }
  return false;
}

// Moves `at` past a text literal that starts there (at its opening quote): to its closing quote,
// or to the line end or end of text that leaves it open. In an interpolated literal every
// interpolation is one more part, and each part one more level of the converted tree: `depth`
// grows by one for each, and the offset of the interpolation that takes it past `limit` is
// returned in `past`.
std::size_t skip_text_literal(std::string_view source, std::size_t at, bool interpolated,
                              std::size_t depth, std::size_t limit,
                              std::optional<std::uint32_t> &past) {
  for (++at; at < source.size(); ++at) {
    const char c = source[at];
    if (c == '"' || c == '\n' || c == '\r' || c == '\0') return at;
    if (c == '\\') ++at;
    if (c == '{' && interpolated && ++depth > limit && !past) {
      past = static_cast<std::uint32_t>(at);
    }
  }
  return at;
}

// The bytes that open or close a bracket, start a text literal or start a comment.
constexpr std::array<bool, 256> kNestingByte = [] {
  std::array<bool, 256> table{};
  for (const char c : std::string_view("([{)]}\"#")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

// The offset of the first byte from `at` on that is a kNestingByte, or `end`. Most of a source is
// none of them, so where the processor compares 16 bytes at once this looks at 16 at a time.
std::size_t skip_to_nesting_byte(std::string_view source, std::size_t at, std::size_t end) {
#if defined(__SSE2__)
  // The eight bytes come in pairs one bit apart: "(" ")" and '"' "#" differ in the lowest bit,
  // "[" "{" and "]" "}" in bit 5. Masking those bits leaves four values to compare against.
  const __m128i low_bit_off = _mm_set1_epi8(static_cast<char>(0xFE));
  const __m128i bit_5_off = _mm_set1_epi8(static_cast<char>(0xDF));
  for (; at + 16 <= end; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source.data() + at));
    const __m128i paired = _mm_and_si128(bytes, low_bit_off);
    const __m128i folded = _mm_and_si128(bytes, bit_5_off);
    const __m128i found = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(paired, _mm_set1_epi8('(')), _mm_cmpeq_epi8(paired, _mm_set1_epi8('"'))),
        _mm_or_si128(_mm_cmpeq_epi8(folded, _mm_set1_epi8('[')), _mm_cmpeq_epi8(folded, _mm_set1_epi8(']'))));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(found));
    if (mask != 0) return at + static_cast<std::size_t>(std::countr_zero(mask));
  }
#endif
  while (at < end && !kNestingByte[static_cast<unsigned char>(source[at])]) ++at;
  return at;
}

}  // namespace

std::size_t parse_work_budget(std::size_t bytes) {
  const std::size_t limit = std::numeric_limits<std::size_t>::max();
  if (bytes > (limit - kParseWorkFixed) / kParseWorkPerByte) return limit;
  return kParseWorkFixed + kParseWorkPerByte * bytes;
}

std::optional<std::uint32_t> find_bracket_nesting_past(std::string_view source,
                                                       std::size_t limit) {
  std::size_t depth = 0;
  // Offsets past the 32-bit range are not looked at: the parser cannot point there anyway.
  const std::size_t end =
      std::min(source.size(), std::size_t{std::numeric_limits<std::uint32_t>::max()} + 1);
  for (std::size_t at = 0; at < end; ++at) {
    at = skip_to_nesting_byte(source, at, end);
    if (at == end) break;
    switch (source[at]) {
      case '(':
      case '[':
      case '{':
        if (++depth > limit) return static_cast<std::uint32_t>(at);
        break;
      case ')':
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      case '"': {
        const bool interpolated = at > 0 && source[at - 1] == 'f';
        std::optional<std::uint32_t> past;
        at = skip_text_literal(source, at, interpolated, depth, limit, past);
        if (past) return past;
        break;
      }
      case '#': {
        const std::size_t line_end = source.find_first_of("\n\r", at);
        at = line_end == std::string_view::npos ? source.size() : line_end;
        break;
      }
      default:
        break;
    }
  }
  return std::nullopt;
}

BoundedParse parse_tree_bounded(TSParser *parser, std::string_view source,
                                std::size_t work_budget, bool stop_at_error) {
  install_runtime_allocator();
  ParseWatch watch;
  watch.work_start = runtime_bytes_requested();
  watch.work_budget = work_budget;
  watch.stop_at_error = stop_at_error;
  BoundedParse parse;
  parse.tree = parse_tree(parser, source, TSParseOptions{&watch, watch_parse});
  // A stopped parse would otherwise be resumed by the parser's next parse.
  if (!parse.tree) ts_parser_reset(parser);
  parse.over_budget = watch.over_budget;
  parse.first_error_byte = watch.first_error_byte;
  return parse;
}

}  // namespace jelvi
