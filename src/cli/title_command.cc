#include <string>

#include "cli/cli_common.h"
#include "cli/row_format.h"
#include "common/errors.h"
#include "common/file_record.h"
#include "pack/size_limit.h"
#include "pack/title_reader.h"

namespace kestrix::cli {

int RunTitle(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1 || (args[0].size() > 1 && args[0][0] == '-')) {
    return UsageError(err, "title takes one FILE");
  }
  FileRecord image_file;
  image_file.Assign(args[0]);
  if (image_file.Reset() != 0) {
    PrintProblem(err, "cannot open " + args[0]);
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
