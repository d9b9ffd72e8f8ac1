// The one way tests run a program: kestrix-cli, say, as a script would.
#ifndef KESTRIX_TESTS_SUPPORT_RUN_PROGRAM_H_
#define KESTRIX_TESTS_SUPPORT_RUN_PROGRAM_H_

#include <string>
#include <vector>

namespace kestrix::testing {

struct ProgramResult {
  int exit_code = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs program with args (no shell), standard input empty, and collects its
// standard output and standard error.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args);

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_SUPPORT_RUN_PROGRAM_H_
