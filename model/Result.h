#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace wrenlight {

// Why an operation failed, in words fit for the log.
struct Error {
  int code = 0;  // the errno value where the system gave one, else 0
  std::string description;
};

// The outcome of an operation that can fail: its value, or the Error that stopped it.
//
// It is made from either (a return statement names one or the other, and the type says which
// it is) and asked with ok(). It has no conversion to bool on purpose: before it, some of our
// outcomes were true on failure and others on success, and a call site written for one of
// those must not compile, rather than quietly read the other way round. Asking a failure for
// its value, or a success for its error, throws std::bad_variant_access instead of handing
// out something that was never set.
template <typename T>
class [[nodiscard]] Result {
  static_assert(!std::is_same_v<T, Error>, "a value and an error must be told apart by type");

 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  static Result success(T value) { return Result(std::move(value)); }
  static Result failure(Error error) { return Result(std::move(error)); }

  bool ok() const { return state_.index() == 0; }
  // Only for a failure.
  const Error& error() const { return std::get<1>(state_); }

  // Only for a success.
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, Error> state_;
};

// The outcome of an operation that gives nothing back when it succeeds.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  static Result success() { return Result(); }
  static Result failure(Error error) { return Result(std::move(error)); }

  bool ok() const { return state_.index() == 0; }
  // Only for a failure.
  const Error& error() const { return std::get<1>(state_); }

 private:
  Result() = default;

  std::variant<std::monostate, Error> state_;
};

}  // namespace wrenlight
