#include "common/errors.h"

namespace kestrix {

std::string IoErrorMessage(int code) {
  switch (code) {
    case kFileNotFound:
      return "File not found";
    case kInvalidFilename:
      return "Invalid filename";
    case kTooManyOpenFiles:
      return "Too many open files";
    case kFileAccessDenied:
      return "File access denied";
    case kReadBeyondEndOfFile:
      return "Read beyond end of file";
    case kDiskFull:
      return "Disk full";
    case kInvalidNumericInput:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

EInOutError::EInOutError(int code) : Exception(IoErrorMessage(code)), code_(code) {}

EInOutError::EInOutError(int code, const std::string& message) : Exception(message), code_(code) {}

EInOutError EInOutError::SystemError(int error_number) {
  EInOutError error(error_number, "I/O error " + std::to_string(error_number));
  error.system_error_ = true;
  return error;
}

EInOutError EInOutError::FileTooLarge() { return EInOutError(kFileTooLarge, "File too large"); }

std::string BoxMessage(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

}  // namespace kestrix
