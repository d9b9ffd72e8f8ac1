// Files that Kestrix writes whole (a fixdat): written under a temporary name
// in their own folder and given their name only once complete, so that a
// failure on the way (a full disk, say) leaves whatever held the name before
// and no file cut short.
#ifndef KESTRIX_COMMON_WHOLE_FILE_H_
#define KESTRIX_COMMON_WHOLE_FILE_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/operating_system.h"

namespace kestrix {

class FileRecord;
class OutputFolder;

struct WholeFileWrite {
  // Why the file was not written; none when it was.
  std::optional<Failure> failure = {};
  // Nothing was begun: the folder did not open, or the name may not be
  // replaced (a folder, FIFO, device or socket there, a file the user may
  // not write), as a creation would refuse it.
  bool cannot_create = false;
  // The check refused the bytes read back: nothing took the name.
  bool refused_by_check = false;
};

// Reads a file written whole back through the descriptor that wrote it,
// before it takes its name: whether it may. What it raises is the write's
// failure.
using WrittenFileCheck = std::function<bool(FileRecord& written)>;

// Writes bytes as the file at path, a new regular file with the permissions
// a plain creation gives (0666 less the umask). The bytes go to a new file
// of a temporary name in path's folder, which then takes path's name in one
// step, replacing what was there (a link itself, never what it leads to).
// On any failure the temporary file is removed and path is left as it was;
// the failure names path. Never raises but for running out of memory.
WholeFileWrite WriteWholeFile(const std::string& path, std::string_view bytes);

// The same for the file name (one name, no delimiter) inside the folder held
// open, named in failures as folder.PathOf(name); with check, the file is
// read back before it takes the name, and one the check refuses is removed.
WholeFileWrite WriteWholeFileIn(const OutputFolder& folder, const std::string& name,
                                std::string_view bytes, const WrittenFileCheck& check = {});

// The same in two steps, so that files can be written and checked on other
// threads and take their names later, in order: the file written under a
// temporary name, not yet given its name.
struct TemporaryWrite {
  WholeFileWrite outcome = {};
  // The file's name in the folder while it waits; empty once it has taken
  // its name, was removed, or was never made (outcome says why).
  std::string temporary = {};
  os::FileIdentity identity = {};
};

// Writes bytes under a temporary name in the folder and checks them (the
// first half of WriteWholeFileIn); name is the one the file will take,
// which failures give. A file that fails or that the check refuses is
// removed at once.
TemporaryWrite WriteTemporaryIn(const OutputFolder& folder, const std::string& name,
                                std::string_view bytes, const WrittenFileCheck& check = {});

// Gives the file waiting in written its name, replacing what is there (a
// link itself, never what it leads to); on a failure, which names the
// file, it is removed. Nothing for a write with no file waiting. With
// os::ExistingName::kKeep whatever holds the name stays, and the file
// waiting is removed with the failure of a name that exists.
std::optional<Failure> NameTemporary(const OutputFolder& folder, TemporaryWrite& written,
                                     const std::string& name,
                                     os::ExistingName existing = os::ExistingName::kReplace);

// Removes the file waiting in written, if any, when it is still the file
// made.
void RemoveTemporary(const OutputFolder& folder, TemporaryWrite& written);

}  // namespace kestrix

#endif  // KESTRIX_COMMON_WHOLE_FILE_H_
