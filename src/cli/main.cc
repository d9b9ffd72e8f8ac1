// kestrix-cli: the pack reader for scripts and headless machines.
#include <iostream>
#include <string>

#include "cli/cli_common.h"

int main(int argc, char** argv) {
  using namespace kestrix::cli;
  const Args args(argv + 1, argv + argc);
  if (args.empty()) return UsageError(std::cerr, "no command given");
  const std::string& command = args[0];
  const Args rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") {
    PrintUsage(std::cout);
    return kExitOk;
  }
  if (command == "list") return RunList(rest, std::cout, std::cerr);
  if (command == "title") return RunTitle(rest, std::cout, std::cerr);
  if (command == "extract") return RunExtract(rest, std::cout, std::cerr);
  return UsageError(std::cerr, "unknown command " + command);
}
