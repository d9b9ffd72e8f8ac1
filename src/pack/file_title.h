// The Title command below the window: the title of one iNES file.
#ifndef KESTRIX_PACK_FILE_TITLE_H_
#define KESTRIX_PACK_FILE_TITLE_H_

#include <functional>
#include <optional>
#include <string>

#include "common/failure.h"

namespace kestrix {

class FileRecord;

enum class TitleStatus {
  kRead,        // the title was read (it may be empty)
  kCannotOpen,  // the file did not open
  kNotAnImage,  // asked to, found no image signature at its start
  kFailed,      // reading it failed
};

struct TitleOutcome {
  TitleStatus status = TitleStatus::kRead;
  // Why the file did not open, is no image, or could not be read.
  std::optional<Failure> failure = {};
  std::string title = {};
};

// Called with the title while the file is still open.
using TitleShower = std::function<void(const std::string& title)>;

struct TitleOptions {
  // Refuse a file that does not start with the image signature. The window
  // reads whatever it is given; a script is better told.
  bool require_signature = false;
  // Called with the title while the file is still open.
  TitleShower show = nullptr;
};

// Binds file to path and opens it for reading; a file that cannot be opened
// is an outcome. Otherwise refuses a file of 2 GiB or more with "File too
// large", reads the title of the image that starts at byte 0 with the
// printable-only option, hands it to options.show, when given, and closes
// the file. A failure while the file is open, running out of memory
// included, is an outcome too; only what show itself raises goes on to the
// caller. The file is closed on every way out.
TitleOutcome ReadFileTitle(FileRecord& file, const std::string& path,
                           const TitleOptions& options = {});

}  // namespace kestrix

#endif  // KESTRIX_PACK_FILE_TITLE_H_
