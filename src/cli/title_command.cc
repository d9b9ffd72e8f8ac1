#include <string>

#include "cli/cli_common.h"
#include "cli/row_format.h"
#include "common/file_record.h"
#include "common/operating_system.h"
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
  if (os::IsFolder(split.operands[0])) {
    PrintFailure(console.err, MakeFailure(FailureKind::kIsAFolder, split.operands[0]));
    return kExitRefused;
  }
  // The title reader trusts that an image starts the file; the window's
  // Title command does too, but a script is better told.
  FileRecord image_file;
  const Result<FileTitle> read =
      ReadFileTitle(image_file, split.operands[0], {.require_signature = true});
  if (!read.ok()) {
    PrintFailure(console.err, read.failure());
    // A file that is no image was read, not refused.
    return read.failure().kind == FailureKind::kNotAnImage ? kExitError : kExitRefused;
  }
  if (!read->completion.ok()) {
    PrintFailure(console.err, read->completion.failure());
    return kExitError;
  }
  console.out << TerminalText(read->title) << '\n';
  return kExitOk;
}

}  // namespace kestrix::cli
