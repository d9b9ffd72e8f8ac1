// The games a collector has, in whatever form they come: packs, single iNES
// files, headerless ROMs, and folders and archives of them. Walks what the
// user named and hands on each file found, by what its bytes hold; nothing
// is ever unpacked into the user's folders.
#ifndef KESTRIX_INPUTS_INPUT_WALK_H_
#define KESTRIX_INPUTS_INPUT_WALK_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/operating_system.h"
#include "common/result.h"
#include "inputs/input_kind.h"

namespace kestrix {

class FileRecord;

// The largest file read from inside an archive: a pack's limit.
inline constexpr std::int64_t kLargestMember = (std::int64_t{1} << 31) - 1;

struct InputFile {
  // How messages name it: the path as given, "FOLDER/FILE" below a folder,
  // "ARCHIVE/MEMBER" inside an archive.
  std::string path;
  // kPack, kImage or kOther; never kArchive, whose files are handed on
  // instead, unless the walk hands archives on unopened.
  InputKind kind = InputKind::kOther;
  // Bound to path and closed; OpenForReading opens it over its bytes (a
  // member's are held by the record) while the visit lasts. Null when the
  // file could not be read.
  FileRecord* file = nullptr;
  // Why the file, folder or archive could not be read; it names path.
  std::optional<Failure> failure = {};
  // For a member of an archive: the archive's path and the member's name in
  // it; both empty for a file on disk.
  std::string archive = {};
  std::string member = {};
  // Named by the user, rather than found in a folder or an archive. A named
  // file that is neither an image nor an archive is a pack, as it always
  // was; one found is a pack only when it looks like one (KindOfFile).
  bool named = false;
  // For a file on disk: its version as the walk found it (in its folder's
  // listing, or when it opened a file named).
  std::optional<os::FileVersion> version = {};
  // A file found in a folder that the walk left unopened
  // (InputWalkOptions::found_files_unread): its kind is not known yet.
  bool unread = false;
};

struct InputWalkOptions {
  // Folders not walked into (the command's own output folders, whose files
  // are no inputs), told by their identity.
  std::vector<os::FileIdentity> skip_folders = {};
  // Archives are visited as files of kind kArchive, closed and not opened,
  // for the visitor to walk apart (WalkInputs of their path), so that
  // several may be read at once.
  bool archives_unopened = false;
  // The kind of a file found in a folder that the visitor has seen before
  // in this very version, when it has: such a file is visited of that kind,
  // closed and never opened by the walk, which spares a large folder met
  // again one opening per file. An archive is opened all the same.
  std::function<std::optional<InputKind>(const os::FileVersion&)> known_kind = {};
  // Files found in folders are visited unopened and unread, for the visitor
  // to open and tell apart (KindOfFile) where it reads them: on several
  // threads at once, rather than one after the other in the walk.
  bool found_files_unread = false;
};

// What visit says: go on, or the failure that ends the walk.
using InputVisitor = std::function<Status(const InputFile&)>;

// Visits every file that paths lead to, in order: a file as itself; a folder
// walked in the order of its names, its folders too but never a link to a
// folder; an archive (named, or found in a folder) member by member, in
// archive order. An archive inside an archive is not opened: it is a file
// of kind kOther. A path, folder, archive or member that cannot be read is
// visited with its failure, and the walk goes on. Ends with the first
// failure that visit returns.
Status WalkInputs(const std::vector<std::string>& paths, const InputWalkOptions& options,
                  const InputVisitor& visit);

// How a command reads a file the walk found.
enum class InputRead {
  kPack,         // listed, and the images of its rows read
  kLooseFile,    // an iNES file, or a headerless ROM named *.unh
  kUnknownFile,  // neither: a ROM only when a DAT names it whole
};

// named_are_loose: every file the user named is a loose file (--image),
// whatever it holds.
InputRead HowToRead(const InputFile& input, bool named_are_loose);

// How a command tells the files it passed over: "1 file is neither a pack
// nor a ROM", "12 files are neither packs nor ROMs".
std::string PassedOverText(int count);

}  // namespace kestrix

#endif  // KESTRIX_INPUTS_INPUT_WALK_H_
