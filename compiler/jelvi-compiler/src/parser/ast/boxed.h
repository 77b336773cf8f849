#pragma once

// A value in its own heap block, moved with it. A variant of records of very different sizes takes
// the room of its largest one in every element; with its alternatives boxed, each element costs a
// pointer and each record only its own size.

#include <memory>
#include <utility>

namespace jelvi {

template <class T>
class Boxed {
 public:
  Boxed() : value_(std::make_unique<T>()) {}
  explicit Boxed(T value) : value_(std::make_unique<T>(std::move(value))) {}
  Boxed(Boxed &&) noexcept = default;
  Boxed &operator=(Boxed &&) noexcept = default;

  T &operator*() { return *value_; }
  const T &operator*() const { return *value_; }

  // False once the value was moved out or released.
  bool holds_value() const noexcept { return value_ != nullptr; }

  // Frees the value; the box must not be read again.
  void release() noexcept { value_.reset(); }

 private:
  std::unique_ptr<T> value_;
};

}  // namespace jelvi
