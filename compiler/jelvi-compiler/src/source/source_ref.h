#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "source/source_id.h"

namespace jelvi {

// A span of one source file at full width, each position a machine size: what a SourceRef is made
// from, and the form the AIR writers and reader meet it in. Lines and columns count from 0, columns
// in bytes; `end_byte` is the offset just past the span. Printed to users from 1.
struct SourceSpan {
  SourceId source_id{};  // the path the source was loaded under (root-relative after output rewrite)
  std::size_t start_byte = 0;
  std::size_t end_byte = 0;
  std::size_t start_line = 0;
  std::size_t start_column = 0;
  std::size_t end_line = 0;
  std::size_t end_column = 0;

  friend bool operator==(const SourceSpan&, const SourceSpan&) = default;
};

// A span as the syntax trees, the AIR records and the diagnostics hold it, tens of thousands of
// times over: the six positions in 32 bits each, 32 bytes in all. The parser's positions are 32-bit
// already; a position that does not fit (only a document read from elsewhere can hold one) moves
// all six to a box of their own, so every value reads back as it was given.
class SourceRef {
 public:
  SourceId source_id{};

  SourceRef() = default;
  SourceRef(const SourceSpan& span) : source_id(span.source_id) { set_positions(span); }
  SourceRef(const SourceRef& other) : source_id(other.source_id), slots_(other.slots_) {
    if (other.is_wide()) store_box(new Positions(*other.box()));
  }
  SourceRef(SourceRef&& other) noexcept
      : source_id(std::move(other.source_id)), slots_(std::exchange(other.slots_, {})) {}
  SourceRef& operator=(const SourceRef& other) {
    if (this != &other) {
      SourceRef copy(other);
      swap(copy);
    }
    return *this;
  }
  SourceRef& operator=(SourceRef&& other) noexcept {
    SourceRef taken(std::move(other));
    swap(taken);
    return *this;
  }
  ~SourceRef() {
    if (is_wide()) delete box();
  }

  std::size_t start_byte() const { return position(0); }
  std::size_t end_byte() const { return position(1); }
  std::size_t start_line() const { return position(2); }
  std::size_t start_column() const { return position(3); }
  std::size_t end_line() const { return position(4); }
  std::size_t end_column() const { return position(5); }

  // The span at full width.
  SourceSpan span() const {
    return SourceSpan{.source_id = source_id,
                      .start_byte = start_byte(),
                      .end_byte = end_byte(),
                      .start_line = start_line(),
                      .start_column = start_column(),
                      .end_line = end_line(),
                      .end_column = end_column()};
  }

  // The positions of `span` (its identity is left as it is).
  void set_positions(const SourceSpan& span) {
    const Positions positions{span.start_byte, span.end_byte,  span.start_line,
                              span.start_column, span.end_line, span.end_column};
    if (is_wide()) delete box();
    slots_ = {};
    for (std::size_t value : positions) {
      if (value >= kWideMark) {
        store_box(new Positions(positions));
        return;
      }
    }
    for (std::size_t i = 0; i < positions.size(); ++i) {
      slots_[i] = static_cast<std::uint32_t>(positions[i]);
    }
  }

  void swap(SourceRef& other) noexcept {
    std::swap(source_id, other.source_id);
    slots_.swap(other.slots_);
  }

  friend bool operator==(const SourceRef& left, const SourceRef& right) {
    if (!(left.source_id == right.source_id)) return false;
    if (!left.is_wide() && !right.is_wide()) return left.slots_ == right.slots_;
    for (std::size_t i = 0; i < kPositions; ++i) {
      if (left.position(i) != right.position(i)) return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t kPositions = 6;
  using Positions = std::array<std::size_t, kPositions>;
  // In the first slot, the mark of a span whose positions live in a box; the box's address then
  // fills the slots from the third on. A narrow position is always below it.
  static constexpr std::uint32_t kWideMark = 0xFFFFFFFFu;
  static constexpr std::size_t kBoxSlot = 2;

  bool is_wide() const { return slots_[0] == kWideMark; }
  Positions* box() const {
    Positions* box = nullptr;
    std::memcpy(&box, &slots_[kBoxSlot], sizeof box);
    return box;
  }
  void store_box(Positions* box) {
    slots_[0] = kWideMark;
    std::memcpy(&slots_[kBoxSlot], &box, sizeof box);
  }
  std::size_t position(std::size_t index) const {
    return is_wide() ? (*box())[index] : slots_[index];
  }

  std::array<std::uint32_t, kPositions> slots_{};
};

static_assert(sizeof(void*) <= sizeof(std::uint32_t) * 4,
              "the box's address fits the slots after the mark");

// The span of a trigger payload contract that has no position of its own.
inline SourceRef generated_source_ref() {
  return SourceSpan{.source_id = "<generated>",
                    .start_byte = 0,
                    .end_byte = 0,
                    .start_line = 1,
                    .start_column = 1,
                    .end_line = 1,
                    .end_column = 1};
}

}  // namespace jelvi
