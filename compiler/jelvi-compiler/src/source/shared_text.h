#pragma once

#include <cstddef>
#include <ostream>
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
  SharedText() = default;
  SharedText(std::string text) : shared_(text.empty() ? nullptr : new Shared{1, std::move(text)}) {}
  SharedText(std::string_view text) : SharedText(std::string(text)) {}
  SharedText(const char* text) : SharedText(std::string(text)) {}

  SharedText(const SharedText& other) noexcept : shared_(other.shared_) {
    if (shared_ != nullptr) ++shared_->count;
  }
  SharedText(SharedText&& other) noexcept : shared_(std::exchange(other.shared_, nullptr)) {}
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
    if (shared_ != nullptr && --shared_->count == 0) delete shared_;
  }

  const std::string& text() const { return shared_ != nullptr ? shared_->text : empty_text(); }
  operator const std::string&() const { return text(); }
  bool empty() const { return shared_ == nullptr; }
  // Whether both hold the one counted copy: then they are equal without comparing texts.
  bool shares_text_with(const SharedText& other) const { return shared_ == other.shared_; }
  // What tells counted copies apart: equal for ids that share their text. It names the same copy
  // only while some id holds it, so whoever keys on it keeps one.
  const void* identity() const { return shared_; }

  friend bool operator==(const SharedText& left, const SharedText& right) {
    return left.shared_ == right.shared_ || left.text() == right.text();
  }
  friend bool operator==(const SharedText& left, std::string_view right) { return left.text() == right; }
  friend bool operator==(const SharedText& left, const std::string& right) { return left.text() == right; }
  friend bool operator==(const SharedText& left, const char* right) {
    return left.text() == std::string_view(right);
  }
  friend std::string operator+(std::string left, const SharedText& right) {
    return std::move(left) += right.text();
  }
  friend std::ostream& operator<<(std::ostream& out, const SharedText& id) { return out << id.text(); }

 private:
  struct Shared {
    std::size_t count;
    std::string text;
  };

  void swap(SharedText& other) noexcept { std::swap(shared_, other.shared_); }
  static const std::string& empty_text() {
    static const std::string empty;
    return empty;
  }

  Shared* shared_ = nullptr;
};

}  // namespace jelvi
