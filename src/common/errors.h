// The exceptions that carry a Failure: I/O errors, and conversion errors
// raised when a text is not a number. Inside a folder they carry it to the
// one place where it becomes a value again (Capture in result.h); the
// window raises them as its own face (Raise) and words what it caught with
// failure_message.h.
#ifndef KESTRIX_COMMON_ERRORS_H_
#define KESTRIX_COMMON_ERRORS_H_

#include <stdexcept>
#include <string>

#include "common/failure.h"

namespace kestrix {

// Its what() is Reason(failure): the text without the file.
class Exception : public std::runtime_error {
 public:
  explicit Exception(Failure failure);

  const Failure& failure() const { return failure_; }

 private:
  Failure failure_;
};

class EInOutError : public Exception {
 public:
  using Exception::Exception;
  EInOutError(FailureKind kind, std::string path = {});

  // The code of the message table (IoCode), or the system's number for an
  // error the table does not map.
  int ErrorCode() const { return IoCode(failure()); }
  // Whether ErrorCode() is an unmapped system error number rather than a
  // code of the table.
  bool IsSystemError() const { return failure().kind == FailureKind::kSystem; }
};

class EConvertError : public Exception {
 public:
  // message: "'TEXT' is not a valid integer value".
  explicit EConvertError(const std::string& message);
};

// Raised for a failure of any other kind (a DAT that cannot be parsed).
[[noreturn]] void Raise(Failure failure);

}  // namespace kestrix

#endif  // KESTRIX_COMMON_ERRORS_H_
