// Runs a call that may raise an I/O error and gives back what it raised, so
// that a test states the error it expects in one line. Other exceptions pass
// through.
#ifndef KESTRIX_TESTS_SUPPORT_IO_ERROR_H_
#define KESTRIX_TESTS_SUPPORT_IO_ERROR_H_

#include <functional>
#include <optional>
#include <string>

#include "common/errors.h"
#include "common/result.h"

namespace kestrix {

// The codes of the message table that the I/O errors carry (IoCode,
// EInOutError::ErrorCode), as a user sees them.
inline constexpr int kFileNotFound = 2;
inline constexpr int kInvalidFilename = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kFileAccessDenied = 5;
inline constexpr int kFileTooLarge = 27;
inline constexpr int kReadBeyondEndOfFile = 100;
inline constexpr int kDiskFull = 101;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kInvalidNumericInput = 106;
inline constexpr int kNegativeSeek = 131;

}  // namespace kestrix

namespace kestrix::testing {

// The EInOutError that call raises; empty when it raises none.
inline std::optional<EInOutError> IoErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const EInOutError& error) {
    return error;
  }
  return std::nullopt;
}

// Its code; 0, which no I/O error carries, when call raises none.
inline int IoErrorCodeOf(const std::function<void()>& call) {
  const std::optional<EInOutError> error = IoErrorOf(call);
  return error ? error->ErrorCode() : 0;
}

// The code of the message table (IoCode) for a failure an opening or
// creation returned; 0 when there was none.
inline int CodeOf(const std::optional<Failure>& failure) { return failure ? IoCode(*failure) : 0; }
inline int CodeOf(const Status& status) { return status.ok() ? 0 : IoCode(status.failure()); }
// The same for the failure of a call's Result.
template <typename T>
int CodeOf(const Result<T>& result) {
  return result ? 0 : IoCode(result.failure());
}

// Its message; empty when call raises none.
inline std::string IoErrorMessageOf(const std::function<void()>& call) {
  const std::optional<EInOutError> error = IoErrorOf(call);
  return error ? error->what() : "";
}

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_SUPPORT_IO_ERROR_H_
