#include "cli/cli_common.h"
#include "cli/row_format.h"
#include "cli/terminal_progress.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "inputs/input_walk.h"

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
  if (paths.empty()) return UsageError(err, "list takes a PACK");

  // Each pack or image found is listed on its own; its rows are printed
  // before its error message, as the window keeps the rows made before its
  // error box. Rows found in a folder or an archive, or of several paths,
  // are headed by their file.
  bool first = true;
  return ReadCommandInputs(paths, err, [&](const InputFile& input) -> std::optional<int> {
    if (input.kind == InputKind::kOther) return std::nullopt;
    GameList list;
    TerminalProgress progress(err, console.err_is_terminal);
    const Result<PackListing> scan = ListBoundPack(*input.file, list, progress);
    if (scan.ok()) {
      const bool headed = paths.size() > 1 || !input.named;
      if (json) {
        PrintJsonLines(list, out, headed ? input.path : std::string());
      } else {
        if (headed) out << (first ? "" : "\n") << "==> " << TerminalSafe(input.path) << " <==\n";
        PrintTable(list, out);
      }
      first = false;
      out.flush();
    }
    if (const Failure* failure = FailureIn(scan)) PrintFailure(err, *failure);
    return ListExit(scan);
  });
}

}  // namespace kestrix::cli
