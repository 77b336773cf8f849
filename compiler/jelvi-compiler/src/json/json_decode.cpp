#include "json/json_decode.h"

namespace jelvi {

std::optional<JsonValue> decode_json_text(std::string_view text) {
  JsonValue value = JsonValue::parse(text, /*cb=*/nullptr, /*allow_exceptions=*/false,
                                     /*ignore_comments=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

namespace {

// Whether the string between the quotes is its own value: printable ASCII without a quote or an
// escape. Most literals are, and need no parser.
bool is_plain_ascii(std::string_view inner) {
  for (const char c : inner) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || c == '"' || c == '\\') return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> decode_json_string_token(std::string_view token) {
  if (token.size() < 2 || token.front() != '"' || token.back() != '"') return std::nullopt;
  const std::string_view inner = token.substr(1, token.size() - 2);
  if (is_plain_ascii(inner)) return std::string(inner);
  std::optional<JsonValue> value = decode_json_text(token);
  if (!value || !value->is_string()) return std::nullopt;
  return std::move(value->get_ref<std::string&>());
}

}  // namespace jelvi
