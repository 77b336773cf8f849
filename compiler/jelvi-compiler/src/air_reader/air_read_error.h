#pragma once

#include <string>
#include <utility>
#include <variant>

namespace jelvi {

// The one failure of the AIR reader: a fixed message text. It carries no path: a failure deep in a
// nested record reads exactly as if that record had been read alone.
struct AirReadError {
  std::string message;

  friend bool operator==(const AirReadError&, const AirReadError&) = default;
};

// A read value or the first error met on the way to it.
template <class T>
class AirReadResult {
 public:
  AirReadResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  AirReadResult(AirReadError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const T& value() const& { return std::get<0>(state_); }

  AirReadError& error() & { return std::get<1>(state_); }
  AirReadError&& error() && { return std::get<1>(std::move(state_)); }
  const AirReadError& error() const& { return std::get<1>(state_); }

 private:
  std::variant<T, AirReadError> state_;
};

}  // namespace jelvi
