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
    switch (failure->failure().kind) {
      // A DAT's fault is worth nothing without its file and line.
      case FailureKind::kBadDat:
      case FailureKind::kNoDatInArchive:
      case FailureKind::kBadArchive:
      // Nor is a library's without its name.
      case FailureKind::kCannotLoadLibrary:
        return Describe(failure->failure());
      default:
        break;
    }
  }
  return exception.what();
}

std::string FailureStatusMessage(const std::exception& exception) {
  const std::string words = SystemWords(FailureOf(exception));
  if (words.empty()) return FailureMessage(exception);
  return FailureMessage(exception) + " (" + words + ").";
}

}  // namespace kestrix
