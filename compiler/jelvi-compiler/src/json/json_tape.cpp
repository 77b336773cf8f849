#include "json/json_tape.h"

#include <utility>

namespace jelvi {

void JsonTape::push(JsonTapeEvent event, std::uint64_t word) {
  Entry& entry = events_.emplace_back();
  entry.event = event;
  entry.owned = false;
  entry.size = 0;
  entry.word = word;
}

void JsonTape::push_lasting(JsonTapeEvent event, std::string_view text) {
  // Lasting texts are names from fixed tables, far below 4 GiB; a longer one is copied instead.
  if (text.size() > UINT32_MAX) {
    push_owned(event, std::string(text));
    return;
  }
  Entry& entry = events_.emplace_back();
  entry.event = event;
  entry.owned = false;
  entry.size = static_cast<std::uint32_t>(text.size());
  entry.chars = text.data();
}

void JsonTape::push_owned(JsonTapeEvent event, std::string text) {
  push(event, texts_.size());
  events_.back().owned = true;
  texts_.push_back(std::move(text));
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

std::string_view JsonTapeCursor::text() const {
  const JsonTape::Entry& entry = tape_.events_[position_];
  if (entry.owned) return tape_.texts_[entry.word];
  return {entry.chars, entry.size};
}

std::string JsonTapeCursor::take_text() {
  const JsonTape::Entry& entry = tape_.events_[position_];
  if (entry.owned) return std::move(tape_.texts_[entry.word]);
  return std::string(entry.chars, entry.size);
}

JsonValue JsonTapeCursor::take_data() { return std::move(tape_.data_[word()]); }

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
