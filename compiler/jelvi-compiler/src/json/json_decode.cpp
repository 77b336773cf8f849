#include "json/json_decode.h"

namespace jelvi {

std::optional<JsonValue> decode_json_text(std::string_view text) {
  JsonValue value = JsonValue::parse(text, /*cb=*/nullptr, /*allow_exceptions=*/false,
                                     /*ignore_comments=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<std::string> decode_json_string_token(std::string_view token) {
  if (token.size() < 2 || token.front() != '"' || token.back() != '"') return std::nullopt;
  std::optional<JsonValue> value = decode_json_text(token);
  if (!value || !value->is_string()) return std::nullopt;
  return std::move(value->get_ref<std::string&>());
}

}  // namespace jelvi
