// The two text forms of the record writers (see air_record_writer.h): declaration order, and the
// key order of the value form. Both are the one member emission (air_member_form.h) into the
// text writer; each record's rows hold their key's text made once.

#include <cstdint>
#include <string>
#include <string_view>

#include "air/air_member_form.h"
#include "air/air_record_writer.h"

namespace jelvi {

namespace {

template <bool kKeyOrderOfValueForm>
class AirTextSink {
 public:
  static constexpr bool kKeyOrder = kKeyOrderOfValueForm;
  static constexpr bool kTakes = false;
  static constexpr bool kPrefetch = true;
  static constexpr bool kPrefetchTexts = true;
  static constexpr bool kKeys = true;

  explicit AirTextSink(JsonTextWriter& writer) : writer_(writer) {}

  void begin_object() { writer_.begin_object(); }
  void end_object() { writer_.end_object(); }
  void begin_array(std::size_t) { writer_.begin_array(); }
  void end_array() { writer_.end_array(); }
  void member_key(const JsonMemberKey& key) { writer_.member_key(key); }
  void key(std::string_view key) { writer_.key(key); }
  void text(std::string_view text) { writer_.string_value(text); }
  void name(std::string_view name) { writer_.plain_string_value(name); }
  void unsigned_value(std::uint64_t value) { writer_.unsigned_value(value); }
  void bool_value(bool value) { writer_.bool_value(value); }
  void null_value() { writer_.null_value(); }
  void data(const JsonValue& value) { writer_.json_value(value); }

 private:
  JsonTextWriter& writer_;
};

}  // namespace

template <AirRecord R>
void write_air_record_text(const R& record, JsonTextWriter& writer) {
  emit_air_member<AirTextSink<false>, R>(record, AirTextSink<false>(writer));
}

template <AirRecord R>
void write_air_record_value_text(const R& record, JsonTextWriter& writer) {
  emit_air_member<AirTextSink<true>, R>(record, AirTextSink<true>(writer));
}

#define JELVI_AIR_DEFINE_RECORD_TEXT_WRITERS(Record)                           \
  template void write_air_record_text<Record>(const Record&, JsonTextWriter&); \
  template void write_air_record_value_text<Record>(const Record&, JsonTextWriter&);
JELVI_AIR_RECORDS(JELVI_AIR_DEFINE_RECORD_TEXT_WRITERS)
#undef JELVI_AIR_DEFINE_RECORD_TEXT_WRITERS

}  // namespace jelvi
