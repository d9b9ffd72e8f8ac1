// The Title command below the window: the title of one iNES file.
#ifndef KESTRIX_PACK_FILE_TITLE_H_
#define KESTRIX_PACK_FILE_TITLE_H_

#include <functional>
#include <string>

namespace kestrix {

class FileRecord;

enum class TitleStatus {
  kRead,        // the title was read (it may be empty)
  kCannotOpen,  // the file did not open
};

struct TitleOutcome {
  TitleStatus status = TitleStatus::kRead;
  int io_code = 0;  // why the file did not open
  std::string title = {};
};

// Called with the title while the file is still open.
using TitleShower = std::function<void(const std::string& title)>;

// Binds file to path and opens it for reading; a file that cannot be opened
// is an outcome. Otherwise refuses a file of 2 GiB or more with "File too
// large", reads the title of the image that starts at byte 0 (its signature
// is not tested) with the printable-only option, hands it to show, when
// given, and closes the file. Errors go on to the caller; the file is closed
// on every way out.
TitleOutcome ReadFileTitle(FileRecord& file, const std::string& path,
                           const TitleShower& show = nullptr);

}  // namespace kestrix

#endif  // KESTRIX_PACK_FILE_TITLE_H_
