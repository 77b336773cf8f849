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

#include "source/shared_text.h"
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
  // any other is copied or moved in, or borrowed (below).
  [[gnu::always_inline]] void lasting_key(std::string_view key) {
    push_lasting(JsonTapeEvent::Key, key);
  }
  void copied_key(std::string_view key) { push_copied(JsonTapeEvent::Key, key); }
  void lasting_text(std::string_view text) { push_lasting(JsonTapeEvent::Text, text); }
  void text(std::string&& text) { push_owned(JsonTapeEvent::Text, std::move(text)); }
  void copied_text(std::string_view text) { push_copied(JsonTapeEvent::Text, text); }
  // A text that stays where it is, untouched, until the tape has been read: the tape keeps its
  // address and a reader moves it out (or leaves it be, when reading it into the very string it
  // came from), so neither writing nor reading it copies or moves its bytes.
  void borrowed_text(std::string& text) {
    Entry entry{JsonTapeEvent::Text, TextHold::Borrowed, 0, {0}};
    entry.borrowed = &text;
    append(entry);
  }
  // A shared text (a source's path, an id) is one counted copy that many records hold: the tape
  // keeps the holder by address (it must stay where it is until the tape has been read), so a
  // reader can share the copy itself instead of copying its text.
  void shared_text(const SharedText& text) {
    Entry entry{JsonTapeEvent::Text, TextHold::SharedText, 0, {0}};
    entry.shared = &text;
    append(entry);
  }

  void unsigned_value(std::uint64_t value) { push(JsonTapeEvent::Unsigned, value); }
  void integer_value(std::int64_t value) {
    push(JsonTapeEvent::Integer, static_cast<std::uint64_t>(value));
  }
  void float_value(double value) { push(JsonTapeEvent::Float, std::bit_cast<std::uint64_t>(value)); }
  void bool_value(bool value) { push(JsonTapeEvent::Bool, value ? 1 : 0); }
  void null_value() { push(JsonTapeEvent::Null, 0); }
  void data(JsonValue value);

  bool empty() const { return used_ == 0; }

  // Drops every event but keeps the room, so that a tape used again allocates nothing more.
  void clear();

 private:
  friend class JsonTapeCursor;

  // Where the text of a Key or Text event is.
  enum class TextHold : std::uint8_t {
    Lasting,       // at `chars`, `size` bytes long
    Owned,         // in texts_ at index `word`
    Borrowed,      // the string at `borrowed`
    SharedText,    // the counted copy at `shared`
  };

  struct Entry {
    JsonTapeEvent event;
    TextHold hold;
    std::uint32_t size;  // the length of a lasting key or text
    union {
      std::uint64_t word;  // number, boolean, element count, or index into texts_ or data_
      const char* chars;   // a lasting key or text
      std::string* borrowed;
      const jelvi::SharedText* shared;
    };
  };

  // These run once per event: they are defined here, where the writers can inline them. The
  // events are written into room made ahead, so that a push is a store and a count, with no call.
  [[gnu::always_inline]] void append(const Entry& entry) {
    if (used_ == events_.size()) [[unlikely]] make_room();
    events_[used_++] = entry;
  }
  [[gnu::always_inline]] void push(JsonTapeEvent event, std::uint64_t word) {
    append(Entry{event, TextHold::Lasting, 0, {word}});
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
    append(entry);
  }
  void push_owned(JsonTapeEvent event, std::string&& text) {
    push(event, texts_.size());
    events_[used_ - 1].hold = TextHold::Owned;
    texts_.push_back(std::move(text));
  }
  void push_copied(JsonTapeEvent event, std::string_view text);
  void make_room();

  std::vector<Entry> events_;  // the first used_ are the tape's events; the rest is room
  std::size_t used_ = 0;
  std::vector<std::string> texts_;
  std::vector<JsonValue> data_;
};

// Reads a tape front to back. Every accessor of the current event's contents expects the event
// it belongs to; `event()` says which one it is.
class JsonTapeCursor {
 public:
  explicit JsonTapeCursor(JsonTape& tape) : tape_(tape) {}

  JsonTapeEvent event() const {
    return position_ < tape_.used_ ? tape_.events_[position_].event : JsonTapeEvent::Finished;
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
    if (entry.hold == JsonTape::TextHold::Borrowed) return *entry.borrowed;
    return entry.shared->text();
  }
  // The text of a Text event, moved out if the tape holds or borrows it.
  std::string take_text() {
    if (std::string* held = movable_text()) return std::move(*held);
    return std::string(text());
  }
  // The same stored in `out`, in one move where the tape holds or borrows the text, and in none
  // where `out` is the borrowed string itself.
  void take_text_into(std::string& out) {
    if (std::string* held = movable_text()) {
      if (held != &out) out = std::move(*held);
    } else {
      out = text();
    }
  }
  // The shared text a Text event stands for, or null when it holds a text of its own.
  const jelvi::SharedText* shared_text() const {
    const JsonTape::Entry& entry = tape_.events_[position_];
    return entry.hold == JsonTape::TextHold::SharedText ? entry.shared : nullptr;
  }
  // The number of an Integer or Float event.
  std::int64_t integer() const { return static_cast<std::int64_t>(word()); }
  double floating() const { return std::bit_cast<double>(word()); }
  // The value of a Data event, and the same moved out.
  const JsonValue& data() const { return tape_.data_[word()]; }
  JsonValue take_data() { return std::move(tape_.data_[word()]); }

  void advance() {
    if (position_ < tape_.used_) ++position_;
  }
  // Goes back to a position this cursor has passed, for a reader that looked ahead without taking
  // anything and leaves the value to another reader.
  void rewind(std::size_t position) {
    if (position < position_) position_ = position;
  }
  // Steps over one whole value (a scalar, or an object or array with all it holds). Returns false,
  // having moved as far as the tape allowed, when the cursor is not at a value or the tape ends
  // or is misnested inside it.
  bool skip_value();
  // Takes one whole value as a JsonValue (a Data event as it is, any other value rebuilt from its
  // events, texts moved out) and steps over it; false under the same conditions as skip_value.
  bool take_value(JsonValue& out);

 private:
  // The string a Text event's text may be moved out of, or null for a lasting or shared text.
  std::string* movable_text() {
    JsonTape::Entry& entry = tape_.events_[position_];
    if (entry.hold == JsonTape::TextHold::Owned) return &tape_.texts_[entry.word];
    if (entry.hold == JsonTape::TextHold::Borrowed) return entry.borrowed;
    return nullptr;
  }

  JsonTape& tape_;
  std::size_t position_ = 0;
};

// Appends the events of `value` to `tape`, taking its texts over. A non-negative integer becomes an
// Unsigned event whatever its kind, as the value form writes numbers; a binary value is carried
// whole as data. Nesting costs no recursion.
void append_json_value_events(JsonValue&& value, JsonTape& tape);

}  // namespace jelvi
