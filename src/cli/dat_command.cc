// kestrix-cli dat: a Logiqx DAT of the images the given packs hold.
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "cli/row_format.h"
#include "cli/terminal_progress.h"
#include "collection/pack_dat.h"
#include "common/operating_system.h"
#include "common/text.h"
#include "extract/output_names.h"
#include "inputs/input_walk.h"

namespace kestrix::cli {

int RunDat(const Args& args, const Console& console) {
  const SplitArgs split = SplitOptions(args, {"--name"});
  if (split.help) {
    PrintUsage(console.out);
    return kExitOk;
  }
  if (!split.problem.empty()) return UsageError(console.err, split.problem);
  std::string name;
  for (const Option& option : split.options) {
    if (option.name != "--name") {
      return UsageError(console.err, "unknown option " + TerminalSafe(option.name));
    }
    name = option.value;
  }
  const std::vector<std::string>& packs = split.operands;
  if (packs.empty()) return UsageError(console.err, "dat takes one PACK or more");
  if (name.empty()) {
    for (const std::string& pack : packs) {
      if (!name.empty()) name += ", ";
      name += ExtractFileName(pack);
    }
  }

  // One run of names over every pack, so no two games share one. Packs and
  // single iNES files are found as list finds them, in folders and archives
  // too.
  OutputNames names(NameRule::kFull);
  std::vector<LogiqxGame> games;
  const int code =
      ReadCommandInputs(packs, console.err, [&](const InputFile& input) -> std::optional<int> {
        if (input.kind == InputKind::kOther) return std::nullopt;
        TerminalProgress progress(console.err, console.err_is_terminal);
        const Result<PackDatRows> read = PackDatGames(*input.file, names, progress, games);
        if (!read.ok()) {
          PrintFailure(console.err, read.failure());
          return UnreadExit(read.failure());
        }
        if (read->completion.ok()) return kExitOk;
        PrintFailure(console.err, read->completion.failure());
        return kExitError;
      });
  const Result<std::string> text = WriteLogiqxDat({.name = name,
                                                   .description = name,
                                                   .version = os::TodaysDate(),
                                                   .author = std::string(kProgramName)},
                                                  games);
  if (!text.ok()) {
    PrintFailure(console.err, text.failure());
    return WorseExit(code, kExitError);
  }
  console.out.write(text->data(), static_cast<std::streamsize>(text->size()));
  return code;
}

}  // namespace kestrix::cli
