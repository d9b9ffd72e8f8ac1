#include "cli/cli_common.h"

#include "cli/terminal_progress.h"
#include "common/errors.h"
#include "common/failure_message.h"
#include "common/file_record.h"
#include "pack/list_pack.h"

namespace kestrix::cli {

void PrintProblem(std::ostream& err, std::string_view text) {
  err << kProgramName << ": " << text << '\n';
}

void PrintFailure(std::ostream& err, const std::exception& failure) {
  PrintProblem(err, BoxMessage(FailureMessage(failure)));
}

void PrintUsage(std::ostream& out) {
  out << "Usage:\n"
         "  kestrix-cli list [--json] PACK\n"
         "      List the games of PACK: Name, No, Offset and Title.\n"
         "      --json prints one JSON object per row, one per line.\n"
         "  kestrix-cli title FILE\n"
         "      Print the title stored in the iNES file FILE.\n"
         "  kestrix-cli extract PACK FOLDER [--all | ROW...]\n"
         "      Write the games in rows ROW (numbered from 1 in the list), or in every\n"
         "      row with --all, of PACK into FOLDER, one iNES file per row named after\n"
         "      the row's Name (an extension other than .nes becomes .NES).\n"
         "  kestrix-cli --help\n"
         "\n"
         "Exit status: 0 done, 1 a command ended with an error, 2 a wrong call or a\n"
         "file that could not be opened or created.\n";
}

SplitArgs SplitOptions(const Args& args) {
  SplitArgs split;
  bool options_ended = false;
  for (const std::string& arg : args) {
    if (!options_ended && arg == "--") {
      options_ended = true;
    } else if (!options_ended && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--help" || arg == "-h") split.help = true;
      split.options.push_back(arg);
    } else {
      split.operands.push_back(arg);
    }
  }
  return split;
}

int UsageError(std::ostream& err, std::string_view problem) {
  PrintProblem(err, problem);
  PrintUsage(err);
  return kExitRefused;
}

ScanResult ScanPack(const std::string& path, GameList& list, const Console& console) {
  FileRecord pack_file;
  TerminalProgress progress(console.err, console.err_is_terminal);
  try {
    if (ListPack(pack_file, path, list, progress).status == ListStatus::kCannotOpen) {
      return {ScanStatus::kCannotOpen, "cannot open " + path};
    }
  } catch (const std::exception& failure) {
    // "Out of memory." is short enough to need no memory of its own.
    return {ScanStatus::kEndedWithError, BoxMessage(FailureMessage(failure))};
  }
  return {};
}

}  // namespace kestrix::cli
