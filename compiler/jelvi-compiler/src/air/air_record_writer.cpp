#include "air/air_record_writer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "air/air_member_form.h"
#include "json/json_copy.h"
#include "json/json_tape.h"

namespace jelvi {

namespace {

// Builds a JsonValue from the value form's events. A value goes into the slot the last key opened,
// at the end of the open array, or at the root.
class JsonValueBuilder {
 public:
  void begin_object() { open(JsonValue::object()); }
  void end_object() { containers_.pop_back(); }
  void begin_array(std::size_t size) {
    JsonValue& array = open(JsonValue::array());
    array.get_ref<JsonArray&>().reserve(size);
  }
  void end_array() { containers_.pop_back(); }

  // The key is made in its node, and the node at the end of the map, without searching: the
  // value form's keys come in the order the object keeps them.
  void key(std::string_view key) {
    JsonObject& object = containers_.back()->get_ref<JsonObject&>();
    keyed_slot_ = &object.emplace_hint(object.end(), std::piecewise_construct,
                                       std::forward_as_tuple(key), std::forward_as_tuple())
                       ->second;
  }
  void text(std::string_view text) { slot() = std::string(text); }
  void unsigned_value(std::uint64_t value) { slot() = value; }
  void bool_value(bool value) { slot() = value; }
  void null_value() { slot() = nullptr; }
  // Copying a tree walks it without recursing.
  void data(const JsonValue& value) { slot() = copy_json_value(value); }

  JsonValue take() { return std::move(root_); }

 private:
  JsonValue& slot() {
    if (containers_.empty()) return root_;
    JsonValue& container = *containers_.back();
    if (container.is_array()) return container.get_ref<JsonArray&>().emplace_back();
    return *keyed_slot_;
  }
  // An open container does not move: its parent is a map node, or an array that grows only after
  // the container is closed.
  JsonValue& open(JsonValue container) {
    JsonValue& placed = slot();
    placed = std::move(container);
    containers_.push_back(&placed);
    return placed;
  }

  JsonValue root_;
  std::vector<JsonValue*> containers_;
  JsonValue* keyed_slot_ = nullptr;
};

// The value form's events into a builder.
class AirValueSink {
 public:
  static constexpr bool kKeyOrder = true;
  static constexpr bool kTakes = false;
  static constexpr bool kPrefetch = false;
  static constexpr bool kKeys = true;

  explicit AirValueSink(JsonValueBuilder& builder) : builder_(builder) {}

  void begin_object() { builder_.begin_object(); }
  void end_object() { builder_.end_object(); }
  void begin_array(std::size_t size) { builder_.begin_array(size); }
  void end_array() { builder_.end_array(); }
  void member_key(const JsonMemberKey& key) { builder_.key(key.name()); }
  void key(std::string_view key) { builder_.key(key); }
  void text(std::string_view text) { builder_.text(text); }
  void name(std::string_view name) { builder_.text(name); }
  void unsigned_value(std::uint64_t value) { builder_.unsigned_value(value); }
  void bool_value(bool value) { builder_.bool_value(value); }
  void null_value() { builder_.null_value(); }
  void data(const JsonValue& value) { builder_.data(value); }

 private:
  JsonValueBuilder& builder_;
};

// The value form's events onto a tape, with the record's texts and source identities kept by
// address and its JSON data moved onto it, and the pieces the rewrite may change handed to it
// first. The record stays where it is until the tape has been read.
class AirTapeSink {
 public:
  static constexpr bool kKeyOrder = true;
  static constexpr bool kTakes = true;
  static constexpr bool kPrefetch = true;
  static constexpr bool kPrefetchTexts = false;  // its texts are borrowed, never read
  static constexpr bool kKeys = true;

  AirTapeSink(JsonTape& tape, AirTapeRewrite* rewrite) : tape_(tape), rewrite_(rewrite) {}

  void whole(SourceRef& span) {
    if (rewrite_ != nullptr) rewrite_->span(span);
    emit_source_ref<AirTapeSink>(span, *this);
  }
  void whole(JsonValue& data) {
    if (rewrite_ != nullptr) rewrite_->data(data);
    take_data(data);
  }
  void whole(JsonObject& object) {
    if (rewrite_ != nullptr) rewrite_->data_object(object);
    AirEmitForm<AirTapeSink>{*this}.map(object);
  }
  // The identity goes on by address, so that reading it back costs neither a copy of its text
  // nor a comparison with the last one.
  void whole(SharedText& text) { tape_.shared_text(text); }

  void begin_object() { tape_.begin_object(); }
  void end_object() { tape_.end_object(); }
  void begin_array(std::size_t size) { tape_.begin_array(size); }
  void end_array() { tape_.end_array(); }
  // Table keys and enumeration names outlive the tape: it keeps them by address. A key goes with
  // every member, so its push is inlined into each member type's writer.
  [[gnu::always_inline]] void member_key(const JsonMemberKey& key) { tape_.lasting_key(key.name()); }
  void key(std::string_view key) { tape_.copied_key(key); }
  void text(std::string_view text) { tape_.copied_text(text); }
  void take_text(std::string& text) { tape_.borrowed_text(text); }
  void name(std::string_view name) { tape_.lasting_text(name); }
  void unsigned_value(std::uint64_t value) { tape_.unsigned_value(value); }
  void bool_value(bool value) { tape_.bool_value(value); }
  void null_value() { tape_.null_value(); }
  // Moving a tree is constant time.
  void take_data(JsonValue& value) { tape_.data(std::move(value)); }

 private:
  JsonTape& tape_;
  AirTapeRewrite* rewrite_;
};

}  // namespace

template <AirRecord R>
JsonValue write_air_record_value(const R& record) {
  JsonValueBuilder builder;
  emit_air_member<AirValueSink, R>(record, AirValueSink(builder));
  return builder.take();
}

template <AirRecord R>
void take_air_record_tape(R& record, JsonTape& tape, AirTapeRewrite* rewrite) {
  emit_air_member<AirTapeSink, R>(record, AirTapeSink(tape, rewrite));
}

#define JELVI_AIR_DEFINE_RECORD_WRITERS(Record)                         \
  template JsonValue write_air_record_value<Record>(const Record&); \
  template void take_air_record_tape<Record>(Record&, JsonTape&, AirTapeRewrite*);
JELVI_AIR_RECORDS(JELVI_AIR_DEFINE_RECORD_WRITERS)
#undef JELVI_AIR_DEFINE_RECORD_WRITERS

}  // namespace jelvi
