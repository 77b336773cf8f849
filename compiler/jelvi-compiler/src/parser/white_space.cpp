/*
 * Recognises Unicode White_Space characters in UTF-8 text by decoding only one- to three-byte
 * sequences, and builds trimming and word splitting on that test. decode_at gives length 0 for
 * overlong, truncated or stray bytes, so invalid bytes never count as white space.
 * white_space_length_at tests the front of a text, and white_space_length_before finds a character
 * that ends at a given offset; the trims and first_word loop over these two.
 */
#include "parser/white_space.h"

#include <cstdint>

namespace jelvi {

namespace {

bool is_white_space(std::uint32_t code_point) {
  return (code_point >= 0x09 && code_point <= 0x0D) || code_point == 0x20 || code_point == 0x85 ||
         code_point == 0xA0 || code_point == 0x1680 ||
         (code_point >= 0x2000 && code_point <= 0x200A) || code_point == 0x2028 ||
         code_point == 0x2029 || code_point == 0x202F || code_point == 0x205F ||
         code_point == 0x3000;
}

// The white-space characters are all below U+3001, so sequences of one to three bytes suffice.
// Returns the code point and its length, or a length of 0 for anything else.
struct DecodedCharacter {
  std::uint32_t code_point = 0;
  std::size_t length = 0;
};

DecodedCharacter decode_at(std::string_view text, std::size_t index) {
  const auto byte = [&](std::size_t offset) {
    return static_cast<unsigned char>(text[index + offset]);
  };
  const auto continuation = [&](std::size_t offset) {
    return index + offset < text.size() && (byte(offset) & 0xC0) == 0x80;
  };
  // Past the end there is no character, which the caller sees as length 0.
  if (index >= text.size()) return {};
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  // Leads C0 and C1 would only encode ASCII overlong, so two-byte leads start at C2; e.g. C2 A0
  // gives (0x02 << 6) | 0x20 = U+00A0.
  if (lead >= 0xC2 && lead <= 0xDF && continuation(1)) {
    return {static_cast<std::uint32_t>((lead & 0x1F) << 6 | (byte(1) & 0x3F)), 2};
  }
  if (lead >= 0xE0 && lead <= 0xEF && continuation(1) && continuation(2)) {
    const std::uint32_t code_point =
        static_cast<std::uint32_t>((lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F));
    // Below 0x800 the three-byte form is overlong and rejected; e.g. E3 80 80 gives 0x3 << 12 =
    // U+3000, which passes.
    if (code_point >= 0x800) return {code_point, 3};
  }
  // Four-byte leads, lone continuation bytes and cut-off sequences all end here.
  return {};
}

// The length of the white-space character that ends just before `end`, or 0.
std::size_t white_space_length_before(std::string_view text, std::size_t end) {
  // Tries a start 1, 2 and 3 bytes back; for text ending E3 80 80, the starts at the two 80 bytes
  // fail to decode and the start at E3 decodes exactly 3 bytes.
  for (std::size_t length = 1; length <= 3 && length <= end; ++length) {
    const DecodedCharacter character = decode_at(text, end - length);
    // The first start whose character ends exactly at `end` decides; no longer start is tried
    // after it.
    if (character.length == length) return is_white_space(character.code_point) ? length : 0;
  }
  return 0;
}

}  // namespace

std::size_t white_space_length_at(std::string_view text) {
  const DecodedCharacter character = decode_at(text, 0);
  return character.length != 0 && is_white_space(character.code_point) ? character.length : 0;
}

std::string_view trim_leading_white_space(std::string_view text) {
  while (const std::size_t length = white_space_length_at(text)) text.remove_prefix(length);
  return text;
}

std::string_view trim_white_space(std::string_view text) {
  text = trim_leading_white_space(text);
  // Runs after the leading trim, so an all-white text is already empty here and the loop stops at
  // once.
  while (const std::size_t length = white_space_length_before(text, text.size())) {
    text.remove_suffix(length);
  }
  return text;
}

std::string_view first_word(std::string_view text) {
  std::size_t index = 0;
  while (index < text.size() && white_space_length_at(text.substr(index)) == 0) ++index;
  return text.substr(0, index);
}

}  // namespace jelvi
