#include <string>

#include "cli/cli_common.h"
#include "cli/row_format.h"
#include "common/file_record.h"
#include "pack/file_title.h"

namespace kestrix::cli {

int RunTitle(const Args& args, const Console& console) {
  const SplitArgs split = SplitOptions(args);
  if (split.help) {
    PrintUsage(console.out);
    return kExitOk;
  }
  if (!split.options.empty()) return UsageError(console.err, "unknown option " + split.options[0]);
  if (split.operands.size() != 1) return UsageError(console.err, "title takes one FILE");
  const std::string& path = split.operands[0];
  FileRecord image_file;
  try {
    const TitleOutcome outcome = ReadFileTitle(image_file, path);
    if (outcome.status == TitleStatus::kCannotOpen) {
      PrintProblem(console.err, "cannot open " + path);
      return kExitRefused;
    }
    console.out << TerminalText(outcome.title) << '\n';
  } catch (const std::exception& failure) {
    PrintFailure(console.err, failure);
    return kExitError;
  }
  return kExitOk;
}

}  // namespace kestrix::cli
