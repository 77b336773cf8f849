#pragma once

// An optional value held in its own heap block: a pointer wide, null when absent. std::optional<T>
// keeps room for a T in every record, so a text member that most records leave out costs 40 bytes
// each; this costs 8, and about what std::optional does when the value is there. Meant for record
// members that are usually absent. The interface is the part of std::optional's that the compiler
// uses, with the same meaning; copies are deep, moves hand the block over (leaving the source
// absent, where a moved-from std::optional keeps a moved-from value).

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace jelvi {

template <class T>
class BoxedOptional;

namespace boxed_optional_detail {

template <class U>
inline constexpr bool is_boxed_optional = false;
template <class U>
inline constexpr bool is_boxed_optional<BoxedOptional<U>> = true;

template <class U>
inline constexpr bool is_std_optional = false;
template <class U>
inline constexpr bool is_std_optional<std::optional<U>> = true;

// A U that stands for a present value, not for an optional or for absence.
template <class T, class U>
concept PresentValue = std::is_constructible_v<T, U> &&
                       !is_boxed_optional<std::remove_cvref_t<U>> &&
                       !is_std_optional<std::remove_cvref_t<U>> &&
                       !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
                       !std::is_same_v<std::remove_cvref_t<U>, std::in_place_t>;

}  // namespace boxed_optional_detail

template <class T>
class BoxedOptional {
 public:
  using value_type = T;

  BoxedOptional() noexcept = default;
  BoxedOptional(std::nullopt_t) noexcept {}
  template <class U = T>
    requires boxed_optional_detail::PresentValue<T, U&&>
  explicit(!std::is_convertible_v<U&&, T>) BoxedOptional(U&& value)
      : box_(std::make_unique<T>(std::forward<U>(value))) {}

  BoxedOptional(const BoxedOptional& other)
      : box_(other.box_ ? std::make_unique<T>(*other.box_) : nullptr) {}
  BoxedOptional(BoxedOptional&&) noexcept = default;
  BoxedOptional(const std::optional<T>& other)
      : box_(other ? std::make_unique<T>(*other) : nullptr) {}
  BoxedOptional(std::optional<T>&& other)
      : box_(other ? std::make_unique<T>(std::move(*other)) : nullptr) {}

  BoxedOptional& operator=(const BoxedOptional& other) {
    if (!other.box_) {
      box_.reset();
    } else if (box_) {
      *box_ = *other.box_;
    } else {
      box_ = std::make_unique<T>(*other.box_);
    }
    return *this;
  }
  BoxedOptional& operator=(BoxedOptional&&) noexcept = default;
  // A template, so that `= {}` still means the empty BoxedOptional.
  template <class Other>
    requires std::is_same_v<std::remove_cvref_t<Other>, std::optional<T>>
  BoxedOptional& operator=(Other&& other) {
    if (other) return *this = *std::forward<Other>(other);
    box_.reset();
    return *this;
  }
  BoxedOptional& operator=(std::nullopt_t) noexcept {
    box_.reset();
    return *this;
  }
  // A present value goes into the block already held, if any.
  template <class U = T>
    requires boxed_optional_detail::PresentValue<T, U&&> && std::is_assignable_v<T&, U&&>
  BoxedOptional& operator=(U&& value) {
    if (box_) {
      *box_ = std::forward<U>(value);
    } else {
      box_ = std::make_unique<T>(std::forward<U>(value));
    }
    return *this;
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    box_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *box_;
  }
  void reset() noexcept { box_.reset(); }

  bool has_value() const noexcept { return box_ != nullptr; }
  explicit operator bool() const noexcept { return box_ != nullptr; }

  T& operator*() & { return *box_; }
  const T& operator*() const& { return *box_; }
  T&& operator*() && { return std::move(*box_); }
  T* operator->() { return box_.get(); }
  const T* operator->() const { return box_.get(); }

  T& value() & { return checked(); }
  const T& value() const& { return const_cast<BoxedOptional*>(this)->checked(); }
  T&& value() && { return std::move(checked()); }

  template <class U>
  T value_or(U&& fallback) const& {
    return box_ ? *box_ : static_cast<T>(std::forward<U>(fallback));
  }
  template <class U>
  T value_or(U&& fallback) && {
    return box_ ? std::move(*box_) : static_cast<T>(std::forward<U>(fallback));
  }

  friend bool operator==(const BoxedOptional& left, const BoxedOptional& right) {
    if (!left.box_ || !right.box_) return !left.box_ && !right.box_;
    return *left.box_ == *right.box_;
  }
  friend bool operator==(const BoxedOptional& left, std::nullopt_t) noexcept { return !left.box_; }
  friend bool operator==(const BoxedOptional& left, const std::optional<T>& right) {
    if (!left.box_ || !right) return !left.box_ && !right;
    return *left.box_ == *right;
  }
  template <class U>
    requires(!boxed_optional_detail::is_boxed_optional<U> && !std::is_same_v<U, std::nullopt_t> &&
             requires(const T& held, const U& other) { held == other; })
  friend bool operator==(const BoxedOptional& left, const U& right) {
    return left.box_ && *left.box_ == right;
  }

 private:
  T& checked() {
    if (!box_) throw std::bad_optional_access();
    return *box_;
  }

  std::unique_ptr<T> box_;
};

static_assert(sizeof(BoxedOptional<std::uint64_t>) == sizeof(void*));

}  // namespace jelvi
