/*
 * Reads number texts strictly: each reader strips an optional sign itself and checks the remaining
 * characters before converting. read_decimal_double checks the decimal form by hand and only then
 * passes the text to strtod. The integer readers share read_digit_string, which adds up digits
 * with an overflow test, and read_signed_integer applies the signed range after it.
 */
#include "field_contracts/number_reading.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace jelvi {

namespace {

char ascii_lower(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// Only text is lowered, so lower_word must already be lowercase, as "inf", "infinity" and "nan"
// are.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) {
    return false;
  }
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (ascii_lower(text[index]) != lower_word[index]) {
      return false;
    }
  }
  return true;
}

std::size_t count_digits(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && is_ascii_digit(text[end])) {
    ++end;
  }
  return end - from;
}

// Whether the text (after its sign) is digits with an optional fraction and exponent.
bool is_decimal_number_form(std::string_view text) {
  // Examples: "1.", ".5" and "2e-3" pass; "." fails for lack of digits, "1e" for lack of exponent
  // digits, and "e5" because nothing comes before the exponent.
  std::size_t position = 0;
  const std::size_t integer_digits = count_digits(text, position);
  position += integer_digits;
  std::size_t fraction_digits = 0;
  if (position < text.size() && text[position] == '.') {
    ++position;
    fraction_digits = count_digits(text, position);
    position += fraction_digits;
  }
  if (integer_digits == 0 && fraction_digits == 0) {
    return false;
  }
  if (position < text.size() && (text[position] == 'e' || text[position] == 'E')) {
    ++position;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
      ++position;
    }
    const std::size_t exponent_digits = count_digits(text, position);
    if (exponent_digits == 0) {
      return false;
    }
    position += exponent_digits;
  }
  return position == text.size();
}

// Digits only, accumulated into 64 bits; nothing on overflow or without a digit.
std::optional<std::uint64_t> read_digit_string(std::string_view digits) {
  if (digits.empty()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (char byte : digits) {
    if (!is_ascii_digit(byte)) {
      return std::nullopt;
    }
    const auto digit = static_cast<std::uint64_t>(byte - '0');
    // The test comes before multiplying: with value 1844674407370955161, digit 5 still fits and
    // gives the largest uint64_t, while digit 6 exceeds (max - 6) / 10 = 1844674407370955160 and
    // returns nothing.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

std::optional<double> read_decimal_double(std::string_view text) {
  std::string_view unsigned_part = text;
  bool negative = false;
  // The sign is stripped only from unsigned_part for the form checks and the inf and nan words;
  // strtod later reads text with its sign.
  if (!unsigned_part.empty() && (unsigned_part.front() == '+' || unsigned_part.front() == '-')) {
    negative = unsigned_part.front() == '-';
    unsigned_part.remove_prefix(1);
  }
  if (equals_ignoring_ascii_case(unsigned_part, "inf") ||
      equals_ignoring_ascii_case(unsigned_part, "infinity")) {
    const double infinity = std::numeric_limits<double>::infinity();
    return negative ? -infinity : infinity;
  }
  // The sign is ignored here: "-nan" gives the same quiet NaN as "nan".
  if (equals_ignoring_ascii_case(unsigned_part, "nan")) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (!is_decimal_number_form(unsigned_part)) {
    return std::nullopt;
  }
  // The form is checked, so strtod (correctly rounded, overflow to infinity, underflow to zero or a
  // subnormal) reads exactly these bytes.
  const std::string copy(text);
  // The copy supplies the terminating null that strtod needs and that a string_view does not
  // promise.
  char *end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::uint64_t> read_unsigned_integer(std::string_view text) {
  // Only "+" is stripped, so "-1" reaches read_digit_string with its "-" and fails there.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  return read_digit_string(text);
}

std::optional<std::int64_t> read_signed_integer(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::optional<std::uint64_t> magnitude = read_digit_string(text);
  if (!magnitude) {
    return std::nullopt;
  }
  constexpr auto kMaxPositive =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    // The negative side reaches one past INT64_MAX: "-9223372036854775808" maps straight to the
    // minimum, because that magnitude does not fit int64_t before negation.
    if (*magnitude > kMaxPositive + 1) {
      return std::nullopt;
    }
    return *magnitude == kMaxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                          : -static_cast<std::int64_t>(*magnitude);
  }
  if (*magnitude > kMaxPositive) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(*magnitude);
}

}  // namespace jelvi
