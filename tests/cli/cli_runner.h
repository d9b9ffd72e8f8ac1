// Runs the real kestrix-cli for the end-to-end tests.
#ifndef KESTRIX_TESTS_CLI_CLI_RUNNER_H_
#define KESTRIX_TESTS_CLI_CLI_RUNNER_H_

#include <string>
#include <vector>

#include "support/run_program.h"

namespace kestrix::testing {

inline ProgramResult Cli(const std::vector<std::string>& args) {
  return RunProgram(KESTRIX_CLI_PATH, args);
}

// Runs kestrix-cli through the shell, which first runs setup: limits, the
// working folder, or where standard output goes ("exec >/dev/full").
inline ProgramResult CliAfter(const std::string& setup, const std::vector<std::string>& args) {
  std::vector<std::string> shell_args = {"-c", setup + "\nexec \"$0\" \"$@\"", KESTRIX_CLI_PATH};
  shell_args.insert(shell_args.end(), args.begin(), args.end());
  return RunProgram("/bin/sh", shell_args);
}

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_CLI_CLI_RUNNER_H_
