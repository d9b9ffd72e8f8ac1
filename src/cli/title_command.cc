#include <string>

#include "cli/cli_common.h"
#include "cli/row_format.h"
#include "common/errors.h"
#include "common/file_record.h"
#include "pack/size_limit.h"
#include "pack/title_reader.h"

namespace kestrix::cli {

int RunTitle(const Args& args, std::ostream& out, std::ostream& err) {
  const SplitArgs split = SplitOptions(args);
  if (split.help) {
    PrintUsage(out);
    return kExitOk;
  }
  if (!split.options.empty()) return UsageError(err, "unknown option " + split.options[0]);
  if (split.operands.size() != 1) return UsageError(err, "title takes one FILE");
  const std::string& path = split.operands[0];
  FileRecord image_file;
  image_file.Bind(path);
  if (image_file.OpenForReading() != 0) {
    PrintProblem(err, "cannot open " + path);
    return kExitRefused;
  }
  try {
    RefuseOversizedFile(image_file);
    std::string title;
    ReadImageTitle(image_file, true, title);
    out << TerminalText(title) << '\n';
  } catch (const Exception& error) {
    PrintProblem(err, BoxMessage(error.what()));
    return kExitError;
  }
  return kExitOk;
}

}  // namespace kestrix::cli
