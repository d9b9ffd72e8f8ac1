// What a core call gives back: its value, or the Failure that kept it from
// making one. Nothing else leaves a folder's public calls: an exception
// thrown inside a folder is turned into a Failure at one place
// (CaptureFailure), and memory that ran out becomes kOutOfMemory there.
#ifndef KESTRIX_COMMON_RESULT_H_
#define KESTRIX_COMMON_RESULT_H_

#include <type_traits>
#include <utility>
#include <variant>

#include "common/failure.h"

namespace kestrix {

template <typename T>
class [[nodiscard]] Result {
  static_assert(!std::is_same_v<T, Failure>, "a Result of a Failure could not tell them apart");

 public:
  // NOLINTNEXTLINE(google-explicit-constructor): returned as the value itself.
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  // NOLINTNEXTLINE(google-explicit-constructor): returned as the failure itself.
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; only when ok().
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  // The failure; only when !ok().
  const Failure& failure() const { return std::get<1>(state_); }
  Failure& failure() { return std::get<1>(state_); }

 private:
  std::variant<T, Failure> state_;
};

// The result of a call that makes no value: done, or its failure.
class [[nodiscard]] Status {
 public:
  Status() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): returned as the failure itself.
  Status(Failure failure) : failed_(true), failure_(std::move(failure)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // The failure; only when !ok().
  const Failure& failure() const { return failure_; }

 private:
  bool failed_ = false;
  Failure failure_;
};

// What a call that works row by row met: the failure that kept it from
// starting, else the one that ended it after some rows (its value's
// completion); null when it ran to its end.
template <typename T>
const Failure* FailureIn(const Result<T>& result) {
  if (!result.ok()) return &result.failure();
  if (!result->completion.ok()) return &result->completion.failure();
  return nullptr;
}

// The failure that whatever a folder's own code raised stands for: an
// Exception's failure; kOutOfMemory when memory ran out; the system's error
// for a std::system_error; kUnexpected with its text for anything else. To be
// called inside a catch block only.
Failure CaptureFailure() noexcept;

namespace result_internal {

// What Capture gives for work that returns T: T itself when it is a Result
// or a Status already, else a Result of T (a Status for nothing).
template <typename T>
struct Captured {
  using type = Result<T>;
};
template <>
struct Captured<void> {
  using type = Status;
};
template <>
struct Captured<Status> {
  using type = Status;
};
template <typename T>
struct Captured<Result<T>> {
  using type = Result<T>;
};

}  // namespace result_internal

// Runs work, which may raise, and gives what it returns or the failure it
// raised (CaptureFailure). The one place where exceptions become values.
template <typename Work>
auto Capture(Work&& work) noexcept ->
    typename result_internal::Captured<std::invoke_result_t<Work>>::type {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
      std::forward<Work>(work)();
      return Status();
    } else {
      return std::forward<Work>(work)();
    }
  } catch (...) {
    return CaptureFailure();
  }
}

}  // namespace kestrix

#endif  // KESTRIX_COMMON_RESULT_H_
