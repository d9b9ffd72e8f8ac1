#include "pack/file_title.h"

#include "common/file_record.h"
#include "pack/size_limit.h"
#include "pack/title_reader.h"

namespace kestrix {

TitleOutcome ReadFileTitle(FileRecord& file, const std::string& path, const TitleShower& show) {
  file.Bind(path);
  TitleOutcome outcome;
  outcome.io_code = file.OpenForReading();
  if (outcome.io_code != 0) {
    outcome.status = TitleStatus::kCannotOpen;
    return outcome;
  }
  ScopedClose closer(file);
  RefuseOversizedFile(file);
  outcome.title = ReadImageTitle(file, true);
  // The window keeps the file open while its box shows the title.
  if (show) show(outcome.title);
  closer.Close();
  return outcome;
}

}  // namespace kestrix
