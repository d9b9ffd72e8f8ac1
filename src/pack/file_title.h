// The Title command below the window: the title of one iNES file.
#ifndef KESTRIX_PACK_FILE_TITLE_H_
#define KESTRIX_PACK_FILE_TITLE_H_

#include <functional>
#include <string>

#include "common/result.h"

namespace kestrix {

class FileRecord;

// A file's title as read from the open file.
struct FileTitle {
  std::string title = {};  // empty for an image without one
  // Ok when the title was read; else why reading it failed, naming the file.
  Status completion = {};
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

// Binds file to path and opens it for reading; a file that cannot be opened,
// or with options.require_signature one that does not start with the image
// signature (kNotAnImage), is the failure. Otherwise refuses a file of 2 GiB
// or more with "File too large", reads the title of the image that starts at
// byte 0 with the printable-only option, hands it to options.show, when
// given, and closes the file. A failure while the file is open, running out
// of memory included, is the completion; only what show itself raises goes
// on to the caller. The file is closed on every way out.
Result<FileTitle> ReadFileTitle(FileRecord& file, const std::string& path,
                                const TitleOptions& options = {});

}  // namespace kestrix

#endif  // KESTRIX_PACK_FILE_TITLE_H_
