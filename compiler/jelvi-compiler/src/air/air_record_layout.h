#pragma once

// The record tables seen at run time: one entry per row with the member reached through a small
// function, and the member type's operations behind a pointer. The generic writers and readers walk
// these arrays in plain loops, so their code exists once per member type instead of once per record
// and member. Only the .cpp files that define those operations include this header.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "air/air_record_tables.h"

namespace jelvi {

// One table row with its member type's operations `Ops`.
template <class Ops>
struct AirFieldEntry {
  std::string_view key;
  AirOmission omission;
  AirNumberWord number_word;
  void* (*member)(void* record);
  const Ops* ops;
};

template <AirRecord R, std::size_t I>
using air_member_type_t =
    typename std::remove_cvref_t<decltype(std::get<I>(AirRecordTable<R>::fields))>::member_type;

template <AirRecord R, std::size_t I>
void* air_member_address(void* record) {
  return &(static_cast<R*>(record)->*(std::get<I>(AirRecordTable<R>::fields).member));
}

namespace air_layout_detail {

template <AirRecord R, class Ops, template <class> class OpsOf, std::size_t... I>
constexpr std::array<AirFieldEntry<Ops>, sizeof...(I)> make_entries(std::index_sequence<I...>) {
  return {AirFieldEntry<Ops>{std::get<I>(AirRecordTable<R>::fields).key,
                             std::get<I>(AirRecordTable<R>::fields).omission,
                             std::get<I>(AirRecordTable<R>::fields).number_word,
                             &air_member_address<R, I>, &OpsOf<air_member_type_t<R, I>>::ops}...};
}

template <AirRecord R, std::size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> make_keys(std::index_sequence<I...>) {
  return {std::get<I>(AirRecordTable<R>::fields).key...};
}

}  // namespace air_layout_detail

// The rows of R's table, each with OpsOf<Member>::ops (a constexpr `Ops`) for its member type.
template <AirRecord R, class Ops, template <class> class OpsOf>
inline constexpr auto kAirFieldEntries =
    air_layout_detail::make_entries<R, Ops, OpsOf>(std::make_index_sequence<air_field_count<R>>{});

// The keys of R's table in declaration order.
template <AirRecord R>
inline constexpr auto kAirRecordKeys =
    air_layout_detail::make_keys<R>(std::make_index_sequence<air_field_count<R>>{});

// R's member positions in the byte order of their keys: the order in which the value form's
// objects keep their keys, so the order the value writers write and the reader meets them in.
template <AirRecord R>
inline constexpr auto kAirKeyOrder = [] {
  static_assert(air_field_count<R> <= std::numeric_limits<std::uint8_t>::max() + 1,
                "member positions fit a byte");
  const auto& keys = kAirRecordKeys<R>;
  std::array<std::uint8_t, air_field_count<R>> order{};
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint8_t>(i);
  std::sort(order.begin(), order.end(),
            [&](std::uint8_t a, std::uint8_t b) { return keys[a] < keys[b]; });
  return order;
}();

}  // namespace jelvi
