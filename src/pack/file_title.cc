/*
 * Turns each way a title read can end into a TitleOutcome. The steps run in a fixed order, and one
 * that fails returns early with status and failure set, so options.show runs only for a title that
 * was read.
 */
#include "pack/file_title.h"

#include <new>

#include "common/errors.h"
#include "common/file_record.h"
#include "pack/image_file_check.h"
#include "pack/size_limit.h"
#include "pack/title_reader.h"

namespace kestrix {
TitleOutcome ReadFileTitle(FileRecord& file, const std::string& path, const TitleOptions& options) {
  file.Bind(path);
  TitleOutcome outcome;
  outcome.failure = file.OpenForReading();
  if (outcome.failure) {
    outcome.status = TitleStatus::kCannotOpen;
    return outcome;
  }
  ScopedClose closer(file);
  try {
    // Tested before the size, so a 3 GiB file without the signature ends as kNotAnImage, not
    // kFailed.
    if (options.require_signature && !StartsWithImageSignature(file)) {
      outcome.status = TitleStatus::kNotAnImage;
      outcome.failure = MakeFailure(FailureKind::kNotAnImage, path);
      return outcome;
    }
    RefuseOversizedFile(file);
    outcome.title = ReadImageTitle(file, true);
  } catch (const Exception& failure) {
    outcome.status = TitleStatus::kFailed;
    outcome.failure = failure.failure();
    return outcome;
  } catch (const std::bad_alloc&) {
    outcome.status = TitleStatus::kFailed;
    outcome.failure = OutOfMemoryFailure();
    return outcome;
  }
  // The window keeps the file open while its box shows the title.
  if (options.show) options.show(outcome.title);
  try {
    // Closed here rather than by closer's destructor so that a failing close reaches the outcome;
    // the title already read stays in it.
    closer.Close();
  } catch (const Exception& failure) {
    outcome.status = TitleStatus::kFailed;
    outcome.failure = failure.failure();
  }
  return outcome;
}

}  // namespace kestrix
