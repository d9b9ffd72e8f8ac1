// Runs the real kestrix-cli for the end-to-end tests.
#ifndef KESTRIX_TESTS_CLI_CLI_RUNNER_H_
#define KESTRIX_TESTS_CLI_CLI_RUNNER_H_

#include <algorithm>
#include <string>
#include <string_view>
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

// The second line of a wrong call's message.
inline constexpr std::string_view kTryHelp = "Try 'kestrix-cli --help' for more information.\n";

// Whether err tells a wrong call as it should: "kestrix-cli: PROBLEM" on one
// line, then kTryHelp, and nothing else (no usage text).
inline bool ToldAsWrongCall(const std::string& err) {
  return err.rfind("kestrix-cli: ", 0) == 0 && std::count(err.begin(), err.end(), '\n') == 2 &&
         err.size() > kTryHelp.size() &&
         err.compare(err.size() - kTryHelp.size(), kTryHelp.size(), kTryHelp) == 0;
}

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_CLI_CLI_RUNNER_H_
