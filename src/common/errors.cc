#include "common/errors.h"

#include <new>
#include <utility>

namespace kestrix {

// The base class is initialised before failure_, so Reason reads the failure before it is moved
// from.
Exception::Exception(Failure failure)
    : std::runtime_error(Reason(failure)), failure_(std::move(failure)) {}

EInOutError::EInOutError(FailureKind kind, std::string path)
    : Exception(MakeFailure(kind, std::move(path))) {}

EConvertError::EConvertError(const std::string& message)
    : Exception({.kind = FailureKind::kNotANumber, .detail = message}) {}

void Raise(Failure failure) {
  switch (failure.kind) {
    case FailureKind::kNotANumber:
      throw EConvertError(failure.detail);
    case FailureKind::kBadDat:
    case FailureKind::kNotAnImage:
    case FailureKind::kNoDatInArchive:
    case FailureKind::kBadArchive:
    case FailureKind::kIsAFolder:
    case FailureKind::kCannotZip:
    case FailureKind::kCannotLoadLibrary:
      throw Exception(std::move(failure));
    case FailureKind::kOutOfMemory:
      throw std::bad_alloc();
    default:
      throw EInOutError(std::move(failure));
  }
}

}  // namespace kestrix
