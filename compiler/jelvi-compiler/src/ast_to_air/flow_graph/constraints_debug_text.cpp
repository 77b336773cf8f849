/*
 * Renders a constraints object as debug text, writing entries in the object's iteration order.
 * Numbers and strings are wrapped as Number(...) and String(...), and any other value is written
 * as its JSON text. Doubles outside the positional range get an exponent form with no plus sign
 * and no leading zeros.
 */
#include "ast_to_air/flow_graph/constraints_debug_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "json/json_text_writer.h"

namespace jelvi {

void append_debug_float(std::string& out, double value) {
  const double magnitude = std::fabs(value);
  // Zero, non-finite values and magnitudes in [1e-4, 1e16) are written by the JSON writer. Every
  // other value takes the exponent path below.
  if (!std::isfinite(value) || magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16)) {
    append_json_float(out, value);  // the same positional form in this range
    return;
  }
  char buffer[64];
  // to_chars gives the shortest scientific digits that read back, with a signed exponent of at
  // least two digits, such as "1e+20".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  std::size_t e_position = scientific.find('e');
  out.append(scientific.substr(0, e_position));  // sign, leading digit and any fraction
  out.push_back('e');
  std::string_view exponent = scientific.substr(e_position + 1);
  if (!exponent.empty() && exponent.front() == '-') {
    out.push_back('-');
    exponent.remove_prefix(1);
  } else if (!exponent.empty() && exponent.front() == '+') {
    exponent.remove_prefix(1);
  }
  while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
  out.append(exponent);
}

std::string constraints_debug_text(const JsonObject& constraints) {
  std::string text = "{";
  bool first = true;
  for (const auto& [key, value] : constraints) {
    if (!first) text += ", ";
    first = false;
    append_json_string(text, key);
    text += ": ";
    switch (value.type()) {
      case JsonValue::value_t::number_unsigned:
        text += "Number(" + std::to_string(value.get<std::uint64_t>()) + ")";
        break;
      case JsonValue::value_t::number_integer:
        text += "Number(" + std::to_string(value.get<std::int64_t>()) + ")";
        break;
      case JsonValue::value_t::number_float:
        text += "Number(";
        append_debug_float(text, value.get<double>());
        text += ")";
        break;
      case JsonValue::value_t::string:
        text += "String(";
        append_json_string(text, value.get_ref<const std::string&>());
        text += ")";
        break;
      default:
        append_json_text(text, value);
        break;
    }
  }
  text += "}";
  return text;
}

}  // namespace jelvi
