#include "common/failure_message.h"

namespace kestrix {

std::string CommandLineMessage(const Failure& failure) { return DescribedSentence(failure); }

std::string BoxMessage(const Failure& failure) {
  switch (failure.kind) {
    // A DAT's fault is worth nothing without its file and line.
    case FailureKind::kBadDat:
    case FailureKind::kNoDatInArchive:
    case FailureKind::kBadArchive:
    // Nor is a library's without its name.
    case FailureKind::kCannotLoadLibrary:
      return Describe(failure);
    default:
      return Reason(failure);
  }
}

std::string StatusLineMessage(const Failure& failure) {
  const std::string words = SystemWords(failure);
  if (words.empty()) return BoxMessage(failure);
  return BoxMessage(failure) + " (" + words + ").";
}

}  // namespace kestrix
