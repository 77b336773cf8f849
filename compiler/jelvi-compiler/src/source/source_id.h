#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace jelvi {

// The name of a source as every span of it carries it. A source has tens of thousands of spans and
// its path is usually too long for the short-string buffer, so the spans share one counted copy of
// the text instead of a string each: copying an id bumps a count. The compile runs on one thread at
// a time, so the count is a plain integer.
class SourceId {
 public:
  SourceId() = default;
  SourceId(std::string text) : shared_(text.empty() ? nullptr : new Shared{1, std::move(text)}) {}
  SourceId(std::string_view text) : SourceId(std::string(text)) {}
  SourceId(const char* text) : SourceId(std::string(text)) {}

  SourceId(const SourceId& other) noexcept : shared_(other.shared_) {
    if (shared_ != nullptr) ++shared_->count;
  }
  SourceId(SourceId&& other) noexcept : shared_(std::exchange(other.shared_, nullptr)) {}
  SourceId& operator=(const SourceId& other) noexcept {
    SourceId copy(other);
    swap(copy);
    return *this;
  }
  SourceId& operator=(SourceId&& other) noexcept {
    SourceId taken(std::move(other));
    swap(taken);
    return *this;
  }
  ~SourceId() {
    if (shared_ != nullptr && --shared_->count == 0) delete shared_;
  }

  const std::string& text() const { return shared_ != nullptr ? shared_->text : empty_text(); }
  operator const std::string&() const { return text(); }
  bool empty() const { return shared_ == nullptr; }
  // Whether both hold the one counted copy: then they are equal without comparing texts.
  bool shares_text_with(const SourceId& other) const { return shared_ == other.shared_; }
  // What tells counted copies apart: equal for ids that share their text. It names the same copy
  // only while some id holds it, so whoever keys on it keeps one.
  const void* identity() const { return shared_; }

  friend bool operator==(const SourceId& left, const SourceId& right) {
    return left.shared_ == right.shared_ || left.text() == right.text();
  }
  friend bool operator==(const SourceId& left, std::string_view right) { return left.text() == right; }
  friend bool operator==(const SourceId& left, const char* right) {
    return left.text() == std::string_view(right);
  }
  friend std::string operator+(std::string left, const SourceId& right) {
    return std::move(left) += right.text();
  }
  friend std::ostream& operator<<(std::ostream& out, const SourceId& id) { return out << id.text(); }

 private:
  struct Shared {
    std::size_t count;
    std::string text;
  };

  void swap(SourceId& other) noexcept { std::swap(shared_, other.shared_); }
  static const std::string& empty_text() {
    static const std::string empty;
    return empty;
  }

  Shared* shared_ = nullptr;
};

}  // namespace jelvi
