#include <string>

#include "cli/cli_common.h"
#include "cli/row_format.h"
#include "common/file_record.h"
#include "ident/image_file_check.h"
#include "pack/file_title.h"

namespace kestrix::cli {

int RunTitle(const Args& args, const Console& console) {
  const SplitArgs split = SplitOptions(args);
  if (split.help) {
    PrintUsage(console.out);
    return kExitOk;
  }
  if (!split.options.empty()) {
    return UsageError(console.err, "unknown option " + TerminalSafe(split.options[0].name));
  }
  if (split.operands.size() != 1) return UsageError(console.err, "title takes one FILE");
  const std::string& path = split.operands[0];
  FileRecord image_file;
  try {
    // The title reader trusts that an image starts the file; the window's
    // Title command does too, but a script is better told.
    const ImageFileCheck check = CheckImageFile(path);
    if (check.status == ImageFileStatus::kNoSignature) {
      PrintFileProblem(console.err, path, kNotAnImage);
      return kExitError;
    }
    const TitleOutcome outcome = check.status == ImageFileStatus::kCannotOpen
                                     ? TitleOutcome{TitleStatus::kCannotOpen, check.io_code}
                                     : ReadFileTitle(image_file, path);
    if (outcome.status == TitleStatus::kCannotOpen) {
      PrintProblem(console.err, CannotOpenText(path, outcome.io_code));
      return kExitRefused;
    }
    console.out << TerminalText(outcome.title) << '\n';
  } catch (const std::exception& failure) {
    PrintProblem(console.err, FailureAbout(path, failure));
    return kExitError;
  }
  return kExitOk;
}

}  // namespace kestrix::cli
