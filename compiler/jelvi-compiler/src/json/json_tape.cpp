/*
 * Implements the out-of-line parts of the tape and its cursor. This covers storing owned texts and
 * data values, growing the event room, and clearing without giving up capacity. The cursor's
 * skip_value and take_value walk one whole value with an explicit stack of open containers,
 * checking that each end matches its begin. append_json_value_events is the writing direction and
 * turns a JsonValue into events. take_value rebuilds a value from such events, texts and data
 * moved out.
 */
#include "json/json_tape.h"

#include <algorithm>
#include <utility>

namespace jelvi {

void JsonTape::push_copied(JsonTapeEvent event, std::string_view text) {
  push_owned(event, std::string(text));
}

void JsonTape::data(JsonValue value) {
  // The Data event's word is the index the value is about to take in data_.
  push(JsonTapeEvent::Data, data_.size());
  data_.push_back(std::move(value));
}

void JsonTape::make_room() {
  // Room starts at 64 entries and then doubles (64, 128, 256). resize, not reserve, lets append
  // store by index.
  events_.resize(std::max<std::size_t>(64, 2 * events_.size()));
}

// events_ keeps its entries as room and used_ = 0 marks them all unused; the vectors' clear keeps
// their capacity.
void JsonTape::clear() {
  used_ = 0;
  texts_.clear();
  data_.clear();
}

bool JsonTapeCursor::skip_value() {
  // The kinds of the containers entered so far, innermost last: each end must match its begin.
  std::vector<JsonTapeEvent> open;
  // A scalar at the start leaves `open` empty, so the loop ends after one advance.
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
        // For example, BeginObject followed by EndArray fails here.
        if (open.empty() || open.back() != begin) return false;
        open.pop_back();
        break;
      }
      case JsonTapeEvent::Key:
        // A key only ever stands inside an object, before its value.
        if (open.empty() || open.back() != JsonTapeEvent::BeginObject) return false;
        // Stepping past the key here and continuing avoids the second advance below; the key's
        // value is then handled like any other value.
        advance();
        continue;
      // The tape ended inside the value, or the cursor was already past its end.
      case JsonTapeEvent::Finished:
        return false;
      default:
        break;
    }
    advance();
  } while (!open.empty());
  return true;
}

bool JsonTapeCursor::take_value(JsonValue& out) {
  // A Data event at the start is taken whole as the value.
  if (event() == JsonTapeEvent::Data) {
    out = take_data();
    advance();
    return true;
  }
  // The open containers, innermost last, and for an open object the slot its last key made.
  std::vector<JsonValue*> open;
  JsonValue* keyed_slot = nullptr;
  // Where the next value goes: the root, the end of the open array, or the last key's slot.
  const auto slot = [&]() -> JsonValue& {
    if (open.empty()) return out;
    if (open.back()->is_array()) return open.back()->get_ref<JsonArray&>().emplace_back();
    return *keyed_slot;
  };
  bool expect_key = false;  // inside an object, before a key
  do {
    const JsonTapeEvent at = event();
    // Where an object needs a key, only a Key or the object's end may come next.
    if (expect_key && at != JsonTapeEvent::Key && at != JsonTapeEvent::EndObject) return false;
    switch (at) {
      case JsonTapeEvent::BeginObject:
      case JsonTapeEvent::BeginArray: {
        JsonValue& placed = slot();
        placed = at == JsonTapeEvent::BeginObject ? JsonValue::object() : JsonValue::array();
        open.push_back(&placed);
        break;
      }
      case JsonTapeEvent::EndObject:
      case JsonTapeEvent::EndArray:
        if (open.empty() || open.back()->is_object() != (at == JsonTapeEvent::EndObject)) {
          return false;
        }
        // An EndObject right after a Key means that key had no value.
        if (at == JsonTapeEvent::EndObject && !expect_key) return false;  // a key without a value
        open.pop_back();
        break;
      case JsonTapeEvent::Key: {
        if (!expect_key) return false;
        JsonObject& object = open.back()->get_ref<JsonObject&>();
        keyed_slot = &object.emplace_hint(object.end(), std::string(text()), nullptr)->second;
        break;
      }
      case JsonTapeEvent::Text: slot() = take_text(); break;
      case JsonTapeEvent::Unsigned: slot() = word(); break;
      case JsonTapeEvent::Integer: slot() = integer(); break;
      case JsonTapeEvent::Float: slot() = floating(); break;
      case JsonTapeEvent::Bool: slot() = word() != 0; break;
      case JsonTapeEvent::Null: slot() = nullptr; break;
      case JsonTapeEvent::Data: slot() = take_data(); break;
      case JsonTapeEvent::Finished: return false;
    }
    // Inside an object, a key is expected after a value or a closed container, and a value after a
    // key. For {"a":1} the steps are BeginObject (key next), Key (value next), Unsigned (key
    // next), then EndObject is accepted.
    expect_key = !open.empty() && open.back()->is_object() && at != JsonTapeEvent::Key;
    advance();
  } while (!open.empty());
  return true;
}

void append_json_value_events(JsonValue&& value, JsonTape& tape) {
  // The containers being replayed, innermost last, each with the position of its next entry.
  struct Open {
    JsonValue* container;
    std::size_t next_element = 0;
    JsonObject::iterator next_entry{};
  };
  std::vector<Open> open;
  // `at` is the value to emit next; it is null while the loop is resuming the innermost open
  // container.
  JsonValue* at = &value;
  while (true) {
    if (at != nullptr) {
      switch (at->type()) {
        case JsonValue::value_t::object:
          tape.begin_object();
          open.push_back({at, 0, at->get_ref<JsonObject&>().begin()});
          break;
        case JsonValue::value_t::array:
          tape.begin_array(at->get_ref<JsonArray&>().size());
          open.push_back({at, 0, {}});
          break;
        // The string is moved out, which leaves the source value's text empty.
        case JsonValue::value_t::string: tape.text(std::move(at->get_ref<std::string&>())); break;
        case JsonValue::value_t::number_unsigned: tape.unsigned_value(at->get<std::uint64_t>()); break;
        case JsonValue::value_t::number_integer: {
          const auto number = at->get<std::int64_t>();
          // A non-negative integer stored with the signed kind becomes Unsigned. For example, 5 is
          // written as Unsigned 5, and only negatives use Integer.
          if (number < 0) {
            tape.integer_value(number);
          } else {
            tape.unsigned_value(static_cast<std::uint64_t>(number));
          }
          break;
        }
        case JsonValue::value_t::number_float: tape.float_value(at->get<double>()); break;
        case JsonValue::value_t::boolean: tape.bool_value(at->get<bool>()); break;
        case JsonValue::value_t::null: tape.null_value(); break;
        // Any remaining kind, such as binary, is carried whole as a Data event.
        default: tape.data(std::move(*at)); break;
      }
      at = nullptr;
    }
    // The walk ends once the root scalar is emitted or the root container is closed.
    if (open.empty()) return;
    Open& top = open.back();
    if (top.container->is_array()) {
      JsonArray& elements = top.container->get_ref<JsonArray&>();
      if (top.next_element < elements.size()) {
        at = &elements[top.next_element++];
        continue;
      }
      tape.end_array();
    } else {
      JsonObject& entries = top.container->get_ref<JsonObject&>();
      if (top.next_entry != entries.end()) {
        // Keys are copied because the object keeps owning them; only values are moved.
        tape.copied_key(top.next_entry->first);
        at = &top.next_entry->second;
        ++top.next_entry;
        continue;
      }
      tape.end_object();
    }
    open.pop_back();
  }
}

}  // namespace jelvi
