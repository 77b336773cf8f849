#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace jelvi {

// A text that many records hold alike: a source's path, which tens of thousands of spans carry, or
// an id that edges, trace points and references repeat. Such texts are usually too long for the
// short-string buffer, so the holders share one counted copy instead of a string each: copying
// one bumps a count. The compile runs on one thread at a time, so the count is a plain integer.
class SharedText {
 public:
  // The longest text a shared copy holds; a longer one is refused with std::length_error.
  static constexpr std::size_t kMaxSize = 0xFFFFFFFFu;

  SharedText() = default;
  SharedText(std::string_view text) : block_(Block::make({text})) {}
  SharedText(const std::string& text) : SharedText(std::string_view(text)) {}
  SharedText(const char* text) : SharedText(std::string_view(text)) {}
  // The pieces one after another, made whole in the counted copy itself rather than in a string
  // first.
  static SharedText joined(std::initializer_list<std::string_view> pieces) {
    SharedText text;
    text.block_ = Block::make(pieces);
    return text;
  }

  SharedText(const SharedText& other) noexcept : block_(other.block_) {
    if (block_ != nullptr) ++block_->count;
  }
  SharedText(SharedText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  SharedText& operator=(const SharedText& other) noexcept {
    SharedText copy(other);
    swap(copy);
    return *this;
  }
  SharedText& operator=(SharedText&& other) noexcept {
    SharedText taken(std::move(other));
    swap(taken);
    return *this;
  }
  ~SharedText() {
    if (block_ != nullptr && --block_->count == 0) Block::free(block_);
  }

  std::string_view text() const {
    return block_ != nullptr ? std::string_view(block_->chars(), block_->size) : std::string_view();
  }
  operator std::string_view() const { return text(); }
  std::string str() const { return std::string(text()); }
  bool empty() const { return block_ == nullptr; }
  // Whether both hold the one counted copy: then they are equal without comparing texts.
  bool shares_text_with(const SharedText& other) const { return block_ == other.block_; }
  // What tells counted copies apart: equal for ids that share their text. It names the same copy
  // only while some id holds it, so whoever keys on it keeps one.
  const void* identity() const { return block_; }

  friend bool operator==(const SharedText& left, const SharedText& right) {
    return left.block_ == right.block_ || left.text() == right.text();
  }
  friend bool operator==(const SharedText& left, std::string_view right) { return left.text() == right; }
  friend bool operator==(const SharedText& left, const std::string& right) { return left.text() == right; }
  friend bool operator==(const SharedText& left, const char* right) {
    return left.text() == std::string_view(right);
  }
  friend std::string operator+(std::string left, const SharedText& right) {
    return std::move(left) += right.text();
  }
  friend std::string operator+(const char* left, const SharedText& right) {
    return std::string(left) += right.text();
  }
  friend std::string operator+(const SharedText& left, std::string_view right) {
    return std::string(left.text()) += right;
  }
  friend std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.text(); }

 private:
  // The count and the length, with the bytes right behind them in the same block. Both are 32-bit:
  // tens of thousands of ids are held this way, and the header is a sixth of a typical one. No
  // text this system shares comes near 4 GiB (sources are refused from there on). The most holders
  // one text has are the spans of one source; 2^32 of them would take 128 GiB for the spans alone,
  // far more than any compile here can hold.
  struct Block {
    std::uint32_t count;
    std::uint32_t size;

    const char* chars() const { return reinterpret_cast<const char*>(this + 1); }
    // Null for an empty text, which holds no block.
    static Block* make(std::initializer_list<std::string_view> pieces) {
      std::size_t size = 0;
      for (std::string_view piece : pieces) {
        if (piece.size() > kMaxSize - size) {
          throw std::length_error("a shared text of 4 GiB or more");
        }
        size += piece.size();
      }
      if (size == 0) return nullptr;
      void* memory = ::operator new(sizeof(Block) + size);
      Block* block = new (memory) Block{1, static_cast<std::uint32_t>(size)};
      char* at = reinterpret_cast<char*>(block + 1);
      for (std::string_view piece : pieces) {
        if (piece.empty()) continue;  // an empty view may hold no address to copy from
        std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
      }
      return block;
    }
    static void free(Block* block) {
      block->~Block();
      ::operator delete(block);
    }
  };

  void swap(SharedText& other) noexcept { std::swap(block_, other.block_); }

  Block* block_ = nullptr;
};

}  // namespace jelvi
