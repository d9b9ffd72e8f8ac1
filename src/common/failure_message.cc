#include "common/failure_message.h"

#include <new>

#include "common/errors.h"

namespace kestrix {

Failure FailureOf(const std::exception& exception) {
  if (const auto* failure = dynamic_cast<const Exception*>(&exception)) return failure->failure();
  if (dynamic_cast<const std::bad_alloc*>(&exception) != nullptr) return OutOfMemoryFailure();
  return {.kind = FailureKind::kUnexpected, .detail = exception.what()};
}

std::string FailureMessage(const std::exception& exception) {
  if (dynamic_cast<const std::bad_alloc*>(&exception) != nullptr) return "Out of memory";
  if (const auto* failure = dynamic_cast<const Exception*>(&exception)) {
    return FailureMessage(failure->failure());
  }
  return exception.what();
}

std::string FailureMessage(const Failure& failure) {
  switch (failure.kind) {
    // A DAT's fault is worth nothing without its file and line.
    case FailureKind::kBadDat:
    case FailureKind::kNoDatInArchive:
    case FailureKind::kBadArchive:
      return Describe(failure);
    default:
      return Reason(failure);
  }
}

std::string FailureStatusMessage(const std::exception& exception) {
  const std::string words = SystemWords(FailureOf(exception));
  if (words.empty()) return FailureMessage(exception);
  return FailureMessage(exception) + " (" + words + ").";
}

std::string FailureStatusMessage(const Failure& failure) {
  const std::string words = SystemWords(failure);
  if (words.empty()) return FailureMessage(failure);
  return FailureMessage(failure) + " (" + words + ").";
}

}  // namespace kestrix
