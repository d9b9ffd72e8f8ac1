// The two kinds of error that end a command: I/O errors, which carry a code,
// and conversion errors, raised when a text is not a number. Both derive from
// Exception so that a front end can catch them in one place.
#ifndef KESTRIX_COMMON_ERRORS_H_
#define KESTRIX_COMMON_ERRORS_H_

#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrix {

// I/O error codes that have a message of their own, and the ones the file
// record raises by itself.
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

class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EInOutError : public Exception {
 public:
  // The message follows from the code (IoErrorMessage).
  explicit EInOutError(int code);
  // For the errors whose text is not in the code table ("File too large").
  EInOutError(int code, const std::string& message);

  // An operating-system error number that the code table does not map: its
  // code is the number and its message "I/O error N", even where N is also a
  // code of the table (EIO, 5, must not read "File access denied").
  static EInOutError SystemError(int error_number);

  // Packs of 2^31 bytes or more lie outside the program's 32-bit positions.
  static EInOutError FileTooLarge();

  int ErrorCode() const { return code_; }
  // Whether ErrorCode() is an unmapped operating-system error number rather
  // than a code of the table.
  bool IsSystemError() const { return system_error_; }

 private:
  int code_;
  bool system_error_ = false;
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// "File not found" for 2, ..., "I/O error N" for a code without a text.
std::string IoErrorMessage(int code);

// The text an error box shows: a "." is added when the message's last
// character sorts after ".", so "Read beyond end of file" ends with a full stop
// while "File not found." or "... (x)" would not get a second one.
std::string BoxMessage(std::string_view message);

}  // namespace kestrix

#endif  // KESTRIX_COMMON_ERRORS_H_
