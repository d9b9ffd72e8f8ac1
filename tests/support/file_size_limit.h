// A full disk, made in a test: a limit on the size of the files this process
// writes.
#ifndef KESTRIX_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_
#define KESTRIX_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_

#include <sys/resource.h>

#include <cstdint>

#include "common/platform.h"

namespace kestrix::testing {

// From now on no file this process writes grows to limit bytes or more: a
// write that reaches the limit comes up short, and one that starts there
// fails with EFBIG instead of ending the process. The limit stays for the
// process's life, so call it in the child process of a death test.
inline void LimitFileSize(std::uint64_t limit) {
  IgnoreFileSizeSignal();
  const rlimit size_limit = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
  setrlimit(RLIMIT_FSIZE, &size_limit);
}

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_
