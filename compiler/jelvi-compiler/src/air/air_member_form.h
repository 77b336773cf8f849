#pragma once

// How the members of the AIR records meet JSON, described once.
//
// air_member_form(value, form) sorts a member value by its type into one of the JSON forms and
// calls the matching handler of `form`: text, shared_text, boolean, number, enumeration, data (a
// whole JSON value), record, span (a SourceRef, whose JSON form is the record SourceSpan), optional,
// list or map. The writers and the reader are handlers of this one sorting, so a new member type is
// taught to all of them in one place.
//
// The writers go one step further: emit_air_member turns every form into JSON events for a sink,
// so the value builder, the event tape and the text writer (in either key order) share the one
// emission and differ only in what they do with an event. A sink is a small handle on what it
// writes to, passed by value so that every event reaches its target in one step. It provides:
//
//   kKeyOrder    records write their members in the byte order of the keys, else in declaration order
//   kTakes       the sink may take texts and JSON data from the records it is given (move them
//                out, or keep them by address until they are read back)
//   kPrefetch    records ask for the blocks their members point to (boxes, list elements) ahead
//   kPrefetchTexts  (with kPrefetch) and for their texts' bytes, which the sink reads
//   kKeys        records go through their type-erased row tables, with a member_key per written
//                member; a sink without keys (one that only looks at values) walks them inline
//   begin_object(), end_object(), begin_array(size), end_array()
//   member_key(const JsonMemberKey&)           a record's table key
//   key(std::string_view)                      a map's key
//   text(std::string_view)                     a text, copied; take_text(std::string&) when kTakes
//   name(std::string_view)                     an enumeration's name, which outlives the sink and
//                                              needs no escape
//   unsigned_value(std::uint64_t), bool_value(bool), null_value()
//   data(const JsonValue&)                     a JSON value; take_data(JsonValue&) when kTakes
//
// and may take some values whole, before they are sorted: whole(T&) for a T it accepts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "air/air_enums.h"
#include "air/boxed_optional.h"
#include "air/air_record_layout.h"
#include "air/air_record_tables.h"
#include "source/shared_text.h"
#include "json/json_text_writer.h"
#include "json/json_value.h"

namespace jelvi {

namespace air_form_detail {
template <class>
inline constexpr bool unsupported_member_type = false;
}  // namespace air_form_detail

// Hands `value` (a member, possibly const) to the handler of its JSON form and returns what it
// returns.
template <class T, class Form>
decltype(auto) air_member_form(T& value, Form& form) {
  using namespace air_table_detail;
  using M = std::remove_const_t<T>;
  if constexpr (std::is_same_v<M, std::string>) {
    return form.text(value);
  } else if constexpr (std::is_same_v<M, SharedText>) {
    return form.shared_text(value);
  } else if constexpr (std::is_same_v<M, bool>) {
    return form.boolean(value);
  } else if constexpr (std::is_integral_v<M> && std::is_unsigned_v<M>) {
    return form.number(value);
  } else if constexpr (AirEnum<M>) {
    return form.enumeration(value);
  } else if constexpr (std::is_same_v<M, JsonValue>) {
    return form.data(value);
  } else if constexpr (AirRecord<M>) {
    return form.record(value);
  } else if constexpr (std::is_same_v<M, SourceRef>) {
    return form.span(value);
  } else if constexpr (is_optional<M>) {
    return form.optional(value);
  } else if constexpr (is_list<M>) {
    return form.list(value);
  } else if constexpr (is_text_map<M>) {
    return form.map(value);
  } else {
    static_assert(air_form_detail::unsupported_member_type<M>, "no JSON form for this member type");
  }
}

// ---- Emission over a sink -------------------------------------------------------------------------

// A member as a sink sees it: one it may take from, or one it only reads.
template <class Sink, class T>
using AirEmitted = std::conditional_t<Sink::kTakes, T, const T>;

template <class Sink, class T>
void emit_air_member(AirEmitted<Sink, T>& value, Sink sink);

// One row of a record's table as a sink's emission walks it: the key laid out once, the member's
// address, and the emission of the member's type (once per type, not per record and member).
template <class Sink>
struct AirEmitRow {
  JsonMemberKey key;
  void* (*member)(void* record);
  // Writes the key and the member, unless the omission rule leaves the member out.
  void (*emit)(void* member, AirOmission omission, const JsonMemberKey& key, Sink sink);
  AirOmission omission;
};

namespace air_form_detail {

template <class Sink, class T>
void emit_row(void* member, AirOmission omission, const JsonMemberKey& key, Sink sink) {
  auto& value = *static_cast<AirEmitted<Sink, T>*>(member);
  if (!air_member_is_written(value, omission)) return;
  sink.member_key(key);
  emit_air_member<Sink, T>(value, sink);
}

template <AirRecord R, class Sink, std::size_t... I>
constexpr std::array<AirEmitRow<Sink>, sizeof...(I)> make_emit_rows(std::index_sequence<I...>) {
  constexpr const auto& fields = AirRecordTable<R>::fields;
  const std::array<AirEmitRow<Sink>, sizeof...(I)> rows{AirEmitRow<Sink>{
      JsonMemberKey(std::get<I>(fields).key), &air_member_address<R, I>,
      &emit_row<Sink, air_member_type_t<R, I>>, std::get<I>(fields).omission}...};
  if constexpr (!Sink::kKeyOrder) return rows;
  std::array<AirEmitRow<Sink>, sizeof...(I)> ordered = rows;
  for (std::size_t i = 0; i < ordered.size(); ++i) ordered[i] = rows[kAirKeyOrder<R>[i]];
  return ordered;
}

// Whether none of `texts` holds a byte that needs an escape in a JSON string.
template <class Texts>
consteval bool texts_need_no_escape(const Texts& texts) {
  for (std::string_view text : texts) {
    for (char c : text) {
      if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    }
  }
  return true;
}
// The table keys go out as JsonMemberKey texts, unescaped.
#define JELVI_AIR_CHECK_PLAIN_KEYS(Record) \
  static_assert(texts_need_no_escape(kAirRecordKeys<Record>), "a table key needs an escape");
JELVI_AIR_RECORDS(JELVI_AIR_CHECK_PLAIN_KEYS)
#undef JELVI_AIR_CHECK_PLAIN_KEYS

}  // namespace air_form_detail

// R's rows in the sink's order.
template <AirRecord R, class Sink>
inline constexpr auto kAirEmitRows =
    air_form_detail::make_emit_rows<R, Sink>(std::make_index_sequence<air_field_count<R>>{});

// A record's members as an object, through its rows.
template <class Sink>
void emit_air_fields(std::span<const AirEmitRow<Sink>> rows, void* record, Sink sink) {
  sink.begin_object();
  for (const AirEmitRow<Sink>& row : rows) {
    row.emit(row.member(record), row.omission, row.key, sink);
  }
  sink.end_object();
}

namespace air_form_detail {

// Asks for the heap blocks a record's members point to (a box, a list's elements and, where the
// sink reads them, a long or shared text's bytes) ahead of their emission, so that their fetches
// from memory overlap instead of each waiting for the one before.
template <bool kTexts, class T>
[[gnu::always_inline]] inline void prefetch_member_block(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    if constexpr (kTexts) __builtin_prefetch(value.data());
  } else if constexpr (std::is_same_v<T, SharedText>) {
    if constexpr (kTexts) __builtin_prefetch(value.identity());  // the block that holds the bytes
  } else if constexpr (boxed_optional_detail::is_boxed_optional<T>) {
    if (value) __builtin_prefetch(&*value);
  } else if constexpr (air_table_detail::is_list<T>) {
    __builtin_prefetch(value.data());
  }
}

template <bool kTexts, AirRecord R>
[[gnu::always_inline]] inline void prefetch_member_blocks(const R& record) {
  for_each_air_field<R>([&](const auto& row) { prefetch_member_block<kTexts>(row.of(record)); });
}

}  // namespace air_form_detail

template <class Sink, AirRecord R>
void emit_air_record(AirEmitted<Sink, R>& record, Sink sink) {
  if constexpr (Sink::kPrefetch) {
    air_form_detail::prefetch_member_blocks<Sink::kPrefetchTexts>(record);
  }
  if constexpr (Sink::kKeys) {
    emit_air_fields<Sink>(kAirEmitRows<R, Sink>, const_cast<R*>(&record), sink);
  } else {
    for_each_air_field<R>([&](const auto& row) {
      auto& member = row.of(record);
      if (air_member_is_written(member, row.omission)) {
        emit_air_member<Sink, typename std::remove_cvref_t<decltype(row)>::member_type>(member, sink);
      }
    });
  }
}

// A span's positions by their member position in SourceSpan's table; position 0 is the identity,
// which is not a number. The writers and the reader's one-pass span both go through these.
using SpanPositions = std::array<std::uint64_t, air_field_count<SourceSpan>>;
static_assert(kAirRecordKeys<SourceSpan> ==
                  std::array<std::string_view, 7>{"source_id", "start_byte", "end_byte", "start_line",
                                                  "start_column", "end_line", "end_column"},
              "the positions below are taken by member position");

inline SpanPositions span_positions(const SourceRef& span) {
  return {0,
          span.start_byte(),
          span.end_byte(),
          span.start_line(),
          span.start_column(),
          span.end_line(),
          span.end_column()};
}

// The positions as a span without an identity.
inline SourceSpan span_at(const SpanPositions& positions) {
  return SourceSpan{.start_byte = positions[1],
                    .end_byte = positions[2],
                    .start_line = positions[3],
                    .start_column = positions[4],
                    .end_line = positions[5],
                    .end_column = positions[6]};
}

// A span as the object of its full-width record, in the sink's order: the identity as the member
// it is (a sink may keep it by address), the positions by value.
template <class Sink>
void emit_source_ref(AirEmitted<Sink, SourceRef>& span, Sink sink) {
  constexpr std::size_t kCount = air_field_count<SourceSpan>;
  const SpanPositions positions = span_positions(span);
  sink.begin_object();
  for (std::size_t i = 0; i < kCount; ++i) {
    const std::size_t member = Sink::kKeyOrder ? kAirKeyOrder<SourceSpan>[i] : i;
    if constexpr (Sink::kKeys) sink.member_key(kAirEmitRows<SourceSpan, Sink>[i].key);
    if (member == 0) {
      emit_air_member<Sink, SharedText>(span.source_id, sink);
    } else {
      sink.unsigned_value(positions[member]);
    }
  }
  sink.end_object();
}

// The handlers of the JSON forms that turn each into events for `Sink`.
template <class Sink>
struct AirEmitForm {
  Sink sink;

  template <class T>
  void text(T& value) {
    if constexpr (Sink::kTakes) {
      sink.take_text(value);
    } else {
      sink.text(value);
    }
  }
  void shared_text(const SharedText& value) { sink.text(value.text()); }
  void boolean(bool value) { sink.bool_value(value); }
  template <class T>
  void number(T value) {
    sink.unsigned_value(static_cast<std::uint64_t>(value));
  }
  template <class E>
  void enumeration(E value) {
    static_assert(air_form_detail::texts_need_no_escape(AirEnumTraits<E>::names),
                  "an enumeration's name needs an escape");
    sink.name(air_enum_name(value));
  }
  template <class T>
  void data(T& value) {
    if constexpr (Sink::kTakes) {
      sink.take_data(value);
    } else {
      sink.data(value);
    }
  }
  template <class R>
  void record(R& value) {
    emit_air_record<Sink, std::remove_const_t<R>>(value, sink);
  }
  template <class S>
  void span(S& value) {
    emit_source_ref<Sink>(value, sink);
  }
  template <class O>
  void optional(O& value) {
    if (value) {
      emit_air_member<Sink, typename std::remove_const_t<O>::value_type>(*value, sink);
    } else {
      sink.null_value();
    }
  }
  template <class L>
  void list(L& value) {
    using Element = typename std::remove_const_t<L>::value_type;
    sink.begin_array(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
      // The next record's blocks are asked for a whole record ahead of their use.
      if constexpr (Sink::kPrefetch && AirRecord<Element>) {
        if (i + 1 < value.size()) {
          air_form_detail::prefetch_member_blocks<Sink::kPrefetchTexts>(value[i + 1]);
        }
      }
      emit_air_member<Sink, Element>(value[i], sink);
    }
    sink.end_array();
  }
  template <class M>
  void map(M& value) {
    // A map's keys come in the order the object keeps them.
    sink.begin_object();
    for (auto& [key, entry] : value) {
      sink.key(key);
      emit_air_member<Sink, typename std::remove_const_t<M>::mapped_type>(entry, sink);
    }
    sink.end_object();
  }
};

template <class Sink, class T>
void emit_air_member(AirEmitted<Sink, T>& value, Sink sink) {
  if constexpr (requires { sink.whole(value); }) {
    sink.whole(value);
  } else {
    AirEmitForm<Sink> form{sink};
    air_member_form(value, form);
  }
}

}  // namespace jelvi
