#include "cli/cli_common.h"
#include "cli/row_format.h"
#include "common/game_list.h"

namespace kestrix::cli {

int RunList(const Args& args, const Console& console) {
  std::ostream& out = console.out;
  std::ostream& err = console.err;
  const SplitArgs split = SplitOptions(args);
  if (split.help) {
    PrintUsage(out);
    return kExitOk;
  }
  bool json = false;
  for (const Option& option : split.options) {
    if (option.name != "--json") {
      return UsageError(err, "unknown option " + TerminalSafe(option.name));
    }
    json = true;
  }
  const std::vector<std::string>& paths = split.operands;
  if (paths.size() != 1) return UsageError(err, "list takes one PACK");

  // Rows are printed before the error message, like the window keeps the
  // rows made before its error box.
  GameList list;
  const ListOutcome scan = ScanPack(paths[0], list, console);
  if (scan.status != ListStatus::kCannotOpen) {
    if (json) {
      PrintJsonLines(list, out);
    } else {
      PrintTable(list, out);
    }
    out.flush();
  }
  if (scan.failure) PrintFailure(err, *scan.failure);
  return ListExit(scan);
}

}  // namespace kestrix::cli
