#pragma once

// Strict readers of number texts shared by field contracts, literal checks and approval policies.
// Each takes the whole text: no blank, no trailing character.

#include <cstdint>
#include <optional>
#include <string_view>

namespace jelvi {

constexpr bool is_ascii_digit(char byte) { return byte >= '0' && byte <= '9'; }

// The largest integer a double holds exactly, and the bound of the Int domain on each side.
inline constexpr std::int64_t kMaxSafeInteger = 9007199254740991;

// Optional sign, digits with an optional fraction ("1", "1.", "1.5", ".5"), optional exponent; also
// inf, infinity and nan in any letter case after an optional sign. The nearest double, which may be
// infinite or NaN; nothing when the text is not of this form.
std::optional<double> read_decimal_double(std::string_view text);

// Optional leading "+", then one or more digits; nothing when the value does not fit 64 bits.
std::optional<std::uint64_t> read_unsigned_integer(std::string_view text);

// Optional leading "+" or "-", then one or more digits; nothing outside the signed 64-bit range.
std::optional<std::int64_t> read_signed_integer(std::string_view text);

}  // namespace jelvi
