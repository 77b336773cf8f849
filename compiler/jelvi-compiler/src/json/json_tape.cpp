#include "json/json_tape.h"

#include <utility>

namespace jelvi {

void JsonTape::push_copied(JsonTapeEvent event, std::string_view text) {
  push_owned(event, std::string(text));
}

void JsonTape::data(JsonValue value) {
  push(JsonTapeEvent::Data, data_.size());
  data_.push_back(std::move(value));
}

void JsonTape::clear() {
  events_.clear();
  texts_.clear();
  data_.clear();
}

bool JsonTapeCursor::skip_value() {
  // The kinds of the containers entered so far, innermost last: each end must match its begin.
  std::vector<JsonTapeEvent> open;
  do {
    const JsonTapeEvent at = event();
    switch (at) {
      case JsonTapeEvent::BeginObject:
      case JsonTapeEvent::BeginArray:
        open.push_back(at);
        break;
      case JsonTapeEvent::EndObject:
      case JsonTapeEvent::EndArray: {
        const JsonTapeEvent begin = at == JsonTapeEvent::EndObject ? JsonTapeEvent::BeginObject
                                                                   : JsonTapeEvent::BeginArray;
        if (open.empty() || open.back() != begin) return false;
        open.pop_back();
        break;
      }
      case JsonTapeEvent::Key:
        // A key only ever stands inside an object, before its value.
        if (open.empty() || open.back() != JsonTapeEvent::BeginObject) return false;
        advance();
        continue;
      case JsonTapeEvent::Finished:
        return false;
      default:
        break;
    }
    advance();
  } while (!open.empty());
  return true;
}

}  // namespace jelvi
