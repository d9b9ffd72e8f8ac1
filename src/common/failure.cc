#include "common/failure.h"

#include <utility>

#include "common/operating_system.h"

namespace kestrix {
namespace {

// The I/O error codes of the message table, and the ones the program raises
// by itself.
constexpr int kFileNotFound = 2;
constexpr int kInvalidFilename = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kFileAccessDenied = 5;
constexpr int kFileTooLarge = 27;
constexpr int kReadBeyondEndOfFile = 100;
constexpr int kDiskFull = 101;
constexpr int kFileNotOpen = 103;
constexpr int kInvalidNumericInput = 106;
constexpr int kNegativeSeek = 131;

// "File not found" for 2, ..., "I/O error N" for a code without a text.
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

}  // namespace

// Keeps the system's number even when the kind is mapped, so the original cause is not lost.
Failure FailureFromErrno(int err, std::string path) {
  return {.kind = os::FailureKindForErrno(err), .system_code = err, .path = std::move(path)};
}

Failure MakeFailure(FailureKind kind, std::string path) {
  return {.kind = kind, .path = std::move(path)};
}

const Failure& OutOfMemoryFailure() {
  // Built once, on the first call, and then shared by reference; later calls construct nothing.
  static const Failure failure{.kind = FailureKind::kOutOfMemory};
  return failure;
}

std::string Reason(const Failure& failure) {
  switch (failure.kind) {
    case FailureKind::kSystem:
      return "I/O error " + std::to_string(failure.system_code);
    case FailureKind::kFileTooLarge:
      return "File too large";
    case FailureKind::kOutOfMemory:
      return "Out of memory";
    case FailureKind::kNotAnImage:
      return "not an iNES image (it does not start with \"NES\" 1A)";
    case FailureKind::kNoDatInArchive:
      return "no DAT file in the archive";
    case FailureKind::kIsAFolder:
      return "is a folder";
    case FailureKind::kIsAnInput:
      return "is an input of this command; not written";
    case FailureKind::kInOutputFolder:
      return "lies in a folder this command writes into; not written";
    case FailureKind::kNotANumber:
    case FailureKind::kBadDat:
    case FailureKind::kBadArchive:
    case FailureKind::kCannotZip:
    case FailureKind::kCannotLoadLibrary:
    case FailureKind::kUnexpected:
      return failure.detail;
    default:
      return IoErrorMessage(IoCode(failure));
  }
}

namespace {

// "PATH (MEMBER), line N: " as far as the failure has them.
std::string Where(const Failure& failure) {
  if (failure.kind == FailureKind::kCannotLoadLibrary) return "cannot load " + failure.path + ": ";
  if (failure.path.empty()) return {};
  std::string text = failure.path;
  if (!failure.member.empty()) text += " (" + failure.member + ")";
  if (failure.line > 0) text += ", line " + std::to_string(failure.line);
  text += ": ";
  return text;
}

}  // namespace

std::string Describe(const Failure& failure) { return Where(failure) + Reason(failure); }

std::string SystemWords(const Failure& failure) {
  if (failure.kind != FailureKind::kSystem || failure.system_code == 0) return {};
  return os::SystemErrorText(failure.system_code);
}

std::string ReasonWithWords(const Failure& failure) {
  const std::string words = SystemWords(failure);
  if (words.empty()) return Reason(failure);
  return Reason(failure) + " (" + words + ")";
}

std::string ReasonSentence(const Failure& failure) {
  // The words' closing bracket would keep the "." rule from ending the
  // sentence.
  if (SystemWords(failure).empty()) return WithFullStop(Reason(failure));
  return ReasonWithWords(failure) + ".";
}

std::string DescribedSentence(const Failure& failure) {
  return Where(failure) + ReasonSentence(failure);
}

int IoCode(const Failure& failure) {
  switch (failure.kind) {
    case FailureKind::kSystem:
      return failure.system_code;
    case FailureKind::kFileNotFound:
      return kFileNotFound;
    case FailureKind::kInvalidFilename:
      return kInvalidFilename;
    case FailureKind::kTooManyOpenFiles:
      return kTooManyOpenFiles;
    case FailureKind::kFileAccessDenied:
      return kFileAccessDenied;
    case FailureKind::kFileTooLarge:
      return kFileTooLarge;
    case FailureKind::kReadBeyondEndOfFile:
      return kReadBeyondEndOfFile;
    case FailureKind::kDiskFull:
      return kDiskFull;
    case FailureKind::kFileNotOpen:
      return kFileNotOpen;
    case FailureKind::kNegativeSeek:
      return kNegativeSeek;
    case FailureKind::kNotANumber:
      return kInvalidNumericInput;
    default:
      // The kinds that end here have no code; Reason words each of them before it would ask for
      // one.
      return 0;
  }
}

std::string WithFullStop(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

std::string EchoedValue(std::string_view value) {
  if (value.size() <= kEchoedValueLimit) return std::string(value);
  // Room is kept for the dots, so a value of 81 bytes becomes 77 bytes plus "...", which is
  // exactly the limit.
  std::string cut(value.substr(0, kEchoedValueLimit - 3));
  cut += "...";
  return cut;
}

}  // namespace kestrix
