#pragma once

// A JSON value laid out flat, as the sequence of events a walk over it meets: begin and end of
// objects and arrays, keys, texts, numbers, booleans, nulls, and whole JSON values carried as data.
// Writing one costs a push per event into vectors that keep their room across clear(), where a
// JsonValue costs a node per object member and a block per array; reading goes front to back once,
// moving texts and data out.
//
// The tape checks nothing about nesting: whoever reads it tells a malformed sequence apart through
// the cursor, which never reads outside the tape.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "source/source_id.h"
#include "json/json_value.h"

namespace jelvi {

enum class JsonTapeEvent : std::uint8_t {
  BeginObject,
  EndObject,
  BeginArray,  // carries the element count
  EndArray,
  Key,
  Text,
  Unsigned,
  Integer,  // a negative integer
  Float,
  Bool,
  Null,
  Data,      // a whole JsonValue
  Finished,  // past the last event (only ever seen through a cursor)
};

class JsonTape {
 public:
  void begin_object() { push(JsonTapeEvent::BeginObject, 0); }
  void end_object() { push(JsonTapeEvent::EndObject, 0); }
  void begin_array(std::size_t size) { push(JsonTapeEvent::BeginArray, size); }
  void end_array() { push(JsonTapeEvent::EndArray, 0); }

  // A key or text that outlives the tape (a table key, an enumeration name) is kept by address;
  // any other is copied or moved in.
  [[gnu::always_inline]] void lasting_key(std::string_view key) {
    push_lasting(JsonTapeEvent::Key, key);
  }
  void copied_key(std::string_view key) { push_copied(JsonTapeEvent::Key, key); }
  void lasting_text(std::string_view text) { push_lasting(JsonTapeEvent::Text, text); }
  void text(std::string&& text) { push_owned(JsonTapeEvent::Text, std::move(text)); }
  void copied_text(std::string_view text) { push_copied(JsonTapeEvent::Text, text); }
  // A source identity is a text that many spans share: the tape shares it too, so a reader can
  // take the identity itself instead of its text.
  void source_id_text(const SourceId& id) {
    push(JsonTapeEvent::Text, source_ids_.size());
    events_.back().hold = TextHold::SourceIdText;
    source_ids_.push_back(id);
  }

  void unsigned_value(std::uint64_t value) { push(JsonTapeEvent::Unsigned, value); }
  void integer_value(std::int64_t value) {
    push(JsonTapeEvent::Integer, static_cast<std::uint64_t>(value));
  }
  void float_value(double value) { push(JsonTapeEvent::Float, std::bit_cast<std::uint64_t>(value)); }
  void bool_value(bool value) { push(JsonTapeEvent::Bool, value ? 1 : 0); }
  void null_value() { push(JsonTapeEvent::Null, 0); }
  void data(JsonValue value);

  bool empty() const { return events_.empty(); }

  // Drops every event but keeps the room, so that a tape used again allocates nothing more.
  void clear();

 private:
  friend class JsonTapeCursor;

  // Where the text of a Key or Text event is.
  enum class TextHold : std::uint8_t {
    Lasting,       // at `chars`, `size` bytes long
    Owned,         // in texts_ at index `word`
    SourceIdText,  // in source_ids_ at index `word`
  };

  struct Entry {
    JsonTapeEvent event;
    TextHold hold;
    std::uint32_t size;  // the length of a lasting key or text
    union {
      std::uint64_t word;  // number, boolean, element count, or index into texts_ or data_
      const char* chars;   // a lasting key or text
    };
  };

  // These run once per event: they are defined here, where the writers can inline them.
  [[gnu::always_inline]] void push(JsonTapeEvent event, std::uint64_t word) {
    events_.push_back(Entry{event, TextHold::Lasting, 0, {word}});
  }
  // A table key goes with every member: its push is inlined into each member type's writer even
  // where there are many of them, as a call would cost more than the push.
  [[gnu::always_inline]] void push_lasting(JsonTapeEvent event, std::string_view text) {
    // Lasting texts are names from fixed tables, far below 4 GiB; a longer one is copied instead.
    if (text.size() > UINT32_MAX) [[unlikely]] {
      push_copied(event, text);
      return;
    }
    Entry entry{event, TextHold::Lasting, static_cast<std::uint32_t>(text.size()), {0}};
    entry.chars = text.data();
    events_.push_back(entry);
  }
  void push_owned(JsonTapeEvent event, std::string&& text) {
    push(event, texts_.size());
    events_.back().hold = TextHold::Owned;
    texts_.push_back(std::move(text));
  }
  void push_copied(JsonTapeEvent event, std::string_view text);

  std::vector<Entry> events_;
  std::vector<std::string> texts_;
  std::vector<SourceId> source_ids_;
  std::vector<JsonValue> data_;
};

// Reads a tape front to back. Every accessor of the current event's contents expects the event
// it belongs to; `event()` says which one it is.
class JsonTapeCursor {
 public:
  explicit JsonTapeCursor(JsonTape& tape) : tape_(tape) {}

  JsonTapeEvent event() const {
    return position_ < tape_.events_.size() ? tape_.events_[position_].event
                                            : JsonTapeEvent::Finished;
  }
  std::size_t position() const { return position_; }

  // The number of an Unsigned event, 0 or 1 for a Bool, the element count of a BeginArray.
  std::uint64_t word() const { return tape_.events_[position_].word; }
  // The text of a Key or Text event; it stays valid while the tape is not written to.
  std::string_view text() const {
    const JsonTape::Entry& entry = tape_.events_[position_];
    // Most texts read are table keys, which are lasting.
    if (entry.hold == JsonTape::TextHold::Lasting) [[likely]] return {entry.chars, entry.size};
    if (entry.hold == JsonTape::TextHold::Owned) return tape_.texts_[entry.word];
    return tape_.source_ids_[entry.word].text();
  }
  // The text of a Text event, moved out if the tape holds it.
  std::string take_text() {
    const JsonTape::Entry& entry = tape_.events_[position_];
    if (entry.hold == JsonTape::TextHold::Owned) return std::move(tape_.texts_[entry.word]);
    return std::string(text());
  }
  // The same stored in `out`, in one move where the tape holds the text.
  void take_text_into(std::string& out) {
    const JsonTape::Entry& entry = tape_.events_[position_];
    if (entry.hold == JsonTape::TextHold::Owned) {
      out = std::move(tape_.texts_[entry.word]);
    } else {
      out = text();
    }
  }
  // The source identity a Text event shares, or null when it holds a text of its own.
  const SourceId* source_id() const {
    const JsonTape::Entry& entry = tape_.events_[position_];
    return entry.hold == JsonTape::TextHold::SourceIdText ? &tape_.source_ids_[entry.word] : nullptr;
  }
  // The number of an Integer or Float event.
  std::int64_t integer() const { return static_cast<std::int64_t>(word()); }
  double floating() const { return std::bit_cast<double>(word()); }
  // The value of a Data event, and the same moved out.
  const JsonValue& data() const { return tape_.data_[word()]; }
  JsonValue take_data() { return std::move(tape_.data_[word()]); }

  void advance() {
    if (position_ < tape_.events_.size()) ++position_;
  }
  // Steps over one whole value (a scalar, or an object or array with all it holds). Returns false,
  // having moved as far as the tape allowed, when the cursor is not at a value or the tape ends
  // or is misnested inside it.
  bool skip_value();
  // Takes one whole value as a JsonValue (a Data event as it is, any other value rebuilt from its
  // events, texts moved out) and steps over it; false under the same conditions as skip_value.
  bool take_value(JsonValue& out);

 private:
  JsonTape& tape_;
  std::size_t position_ = 0;
};

// Appends the events of `value` to `tape`, taking its texts over. A non-negative integer becomes an
// Unsigned event whatever its kind, as the value form writes numbers; a binary value is carried
// whole as data. Nesting costs no recursion.
void append_json_value_events(JsonValue&& value, JsonTape& tape);

}  // namespace jelvi
