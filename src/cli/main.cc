// kestrix-cli: the pack reader for scripts and headless machines.

#include <exception>
#include <iostream>
#include <ostream>
#include <string>

#include "cli/cli_common.h"
#include "cli/descriptor_output.h"
#include "cli/row_format.h"
#include "common/operating_system.h"
#include "common/platform.h"
#include "common/result.h"

namespace kestrix::cli {
namespace {

int RunCommand(const Args& args, const Console& console) {
  if (args.empty()) return UsageError(console.err, "no command given");
  const std::string& command = args[0];
  const Args rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") {
    PrintUsage(console.out);
    return kExitOk;
  }
  if (command == "--version") {
    PrintVersion(console.out);
    return kExitOk;
  }
  if (command == "list") return RunList(rest, console);
  if (command == "info") return RunInfo(rest, console);
  if (command == "title") return RunTitle(rest, console);
  if (command == "extract") return RunExtract(rest, console);
  if (command == "audit") return RunAudit(rest, console);
  if (command == "dat") return RunDat(rest, console);
  if (command == "collect") return RunCollect(rest, console);
  if (command == "split") return RunSplit(rest, console);
  return UsageError(console.err, "unknown command " + TerminalSafe(command));
}

}  // namespace
}  // namespace kestrix::cli

int main(int argc, char** argv) {
  using namespace kestrix::cli;
  kestrix::IgnoreFileSizeSignal();
  kestrix::KeepFreedBuffersForReuse();
  DescriptorOutput standard_output(1);  // standard output
  std::ostream out(&standard_output);
  const Console console{
      .out = out, .err = std::cerr, .err_is_terminal = kestrix::os::IsTerminal(2)};
  int code = kExitError;
  try {
    code = RunCommand(Args(argv + 1, argv + argc), console);
  } catch (const std::exception&) {
    // Memory that ran out while the rows were printed, say.
    PrintFailure(std::cerr, kestrix::CaptureFailure());
  }
  out.flush();
  if (standard_output.Error() != 0) {
    PrintProblem(std::cerr,
                 "write error: " + kestrix::os::SystemErrorText(standard_output.Error()));
    return kExitError;
  }
  return code;
}
