// A failure as the user is told it: what went wrong, with which file. Every
// failure the core reports is one of these, from the system call that met it
// to the front end that words it; the exceptions of errors.h carry one.
#ifndef KESTRIX_COMMON_FAILURE_H_
#define KESTRIX_COMMON_FAILURE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrix {

// The program's own kinds. The system's error number travels beside the
// kind, untouched, so the two number spaces never meet: an errno the message
// table maps gets the table's kind, any other is kSystem and reads
// "I/O error N" with the system's number, whatever that number is.
enum class FailureKind : std::uint8_t {
  kSystem,               // "I/O error N", N the system's error number
  kFileNotFound,         // 2
  kInvalidFilename,      // 3
  kTooManyOpenFiles,     // 4
  kFileAccessDenied,     // 5
  kFileTooLarge,         // 27, files of 2 GiB or more
  kReadBeyondEndOfFile,  // 100
  kDiskFull,             // 101, a write that moved fewer bytes than asked
  kFileNotOpen,          // 103
  kNegativeSeek,         // 131
  kNotANumber,           // a text that is no number; detail holds the message
  kOutOfMemory,
  kBadDat,             // a DAT that cannot be parsed; detail and line say why
  kNotAnImage,         // a single file without the image signature
  kNoDatInArchive,     // an archive given as a DAT holds none
  kIsAnInput,          // an output that is a file the command reads
  kInOutputFolder,     // an output that lies among the files the command writes
  kBadArchive,         // an archive that cannot be read; detail says why
  kIsAFolder,          // a folder where a file is needed
  kCannotZip,          // members that one zip cannot hold; detail says why
  kCannotLoadLibrary,  // path names the library; detail holds the loader's words
  kUnexpected,         // any other exception; detail holds its text
};

struct Failure {
  FailureKind kind = FailureKind::kSystem;
  // The system's error number (errno on POSIX) when the system reported the
  // failure, mapped or not; 0 for the program's own.
  int system_code = 0;
  // The file the failure concerns: a read names the file read, a write the
  // file written. Empty when no file is concerned.
  std::string path = {};
  // For a file inside another (a DAT inside an archive): its name there.
  std::string member = {};
  // The line of a parse error, from 1; 0 for none.
  int line = 0;
  // The text of the kinds that have no fixed text (kNotANumber, kBadDat,
  // kCannotZip).
  std::string detail = {};

  bool operator==(const Failure&) const = default;
};

// The failure for the system's error number err about path: the table's
// kind where it maps err (ENOENT; ENOTDIR, ENAMETOOLONG; EMFILE, ENFILE;
// EACCES, EPERM, EROFS, EISDIR; ENOSPC, EFBIG), else kSystem.
Failure FailureFromErrno(int err, std::string path = {});

// A failure of the program's own kind about path.
Failure MakeFailure(FailureKind kind, std::string path = {});

// The failure for memory that ran out; needs no memory of its own.
const Failure& OutOfMemoryFailure();

// What went wrong, without the file: "File not found", "I/O error 5",
// "Read beyond end of file", "'$' is not a valid integer value". The window's
// error box shows this with the "." rule.
std::string Reason(const Failure& failure);

// What went wrong with which file, as a message line: "PATH: Reason",
// "PATH (MEMBER), line N: Reason", or the reason alone without a path; for
// a library that could not be loaded "cannot load PATH: Reason".
std::string Describe(const Failure& failure);

// The system's own words for a failure whose number the message table does
// not map ("Input/output error" for EIO, which reads "I/O error 5"), so that
// two such failures can be told apart; empty for every other failure, whose
// reason says it all.
std::string SystemWords(const Failure& failure);

// Reason with the system's words beside it where there are any:
// "I/O error 5 (Input/output error)".
std::string ReasonWithWords(const Failure& failure);

// Reason and Describe as sentences of a message line, the system's words
// beside the number where there are any: "I/O error 5 (Input/output
// error).", "PATH: I/O error 5 (Input/output error).", "PATH: Disk full."
// (the error box's "." rule for the others).
std::string ReasonSentence(const Failure& failure);
std::string DescribedSentence(const Failure& failure);

// The I/O error code of the message table for the kinds that have one (2, 3,
// 4, 5, 27, 100, 101, 103, 106, 131), and the system's number for kSystem.
int IoCode(const Failure& failure);

// A message as a sentence: a "." is added when its last character sorts
// after ".", so "Read beyond end of file" ends with a full stop while
// "File not found." or "... (x)" would not get a second one.
std::string WithFullStop(std::string_view message);

// The longest value echoed from a file into a message; longer ones are cut
// and end in "...".
inline constexpr std::size_t kEchoedValueLimit = 80;
std::string EchoedValue(std::string_view value);

}  // namespace kestrix

#endif  // KESTRIX_COMMON_FAILURE_H_
