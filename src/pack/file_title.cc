#include "pack/file_title.h"

#include <optional>
#include <utility>

#include "common/file_record.h"
#include "pack/image_file_check.h"
#include "pack/size_limit.h"
#include "pack/title_reader.h"

namespace kestrix {

Result<FileTitle> ReadFileTitle(FileRecord& file, const std::string& path,
                                const TitleOptions& options) {
  file.Bind(path);
  if (std::optional<Failure> failure = file.OpenForReading()) return std::move(*failure);
  ScopedClose closer(file);
  bool image = true;
  FileTitle read;
  read.completion = Capture([&] {
    if (options.require_signature && !StartsWithImageSignature(file)) {
      image = false;
      return;
    }
    RefuseOversizedFile(file);
    read.title = ReadImageTitle(file, true);
  });
  if (!image) return MakeFailure(FailureKind::kNotAnImage, path);
  if (!read.completion.ok()) return read;
  // The window keeps the file open while its box shows the title.
  if (options.show) options.show(read.title);
  read.completion = Capture([&] { closer.Close(); });
  return read;
}

}  // namespace kestrix
