// The inputs of an audit that are read on every core: loose files on disk,
// and archives, each read member by member on one thread. Each file is
// described against the audit's DATs where it is read, and told in the
// order found, as if read one after the other.
#ifndef KESTRIX_COLLECTION_AUDIT_BATCH_H_
#define KESTRIX_COLLECTION_AUDIT_BATCH_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "dat/dat_library.h"
#include "ident/image_description.h"

namespace kestrix {

// A file found by the walk that is read apart from the others.
struct BatchInput {
  std::string path;
  // An archive, walked as WalkInputs walks it; else a loose file on disk.
  bool archive = false;
  LooseFile how = LooseFile::kByName;  // for a loose file
  bool named = false;                  // named by the user, not found
  // A file found that the walk did not open (InputWalkOptions::
  // found_files_unread), told apart where it is read: an archive, a loose
  // file, or a pack left to the caller.
  bool unread = false;
};

// What reading one input made.
struct BatchRead {
  // One for each file the input's walk visited, in its order: the loose
  // file itself; an archive's members, or the archive itself when it does
  // not open as one.
  struct Described {
    std::string path;
    // Why the file, member or archive could not be read; it names path.
    std::optional<Failure> failure = {};
    LooseFile how = LooseFile::kByName;
    std::optional<Result<FileDescription>> file = {};  // when no failure
  };
  std::vector<Described> described;
  // The walk of an archive came to a pack (a member, or the file itself
  // when it is no archive after all), or the file found unread is one,
  // which is left with all after it to the caller: the visits of a walk of
  // the input's path from described.size() on are still to be read.
  bool rest_unread = false;
};

// Called with each input of the batch and what reading it made.
using BatchTeller = std::function<void(const BatchInput& input, BatchRead& read)>;

// Reads each input of batch on a few threads, one a core, every file of it
// described as DescribeBoundImageFile describes it against dats (how, for a
// file the walk found in an archive: by HowToRead with named_are_loose),
// and hands what each made to tell in the order of batch, on the calling
// thread. A failure in one file is its outcome and the others go on; what
// tell raises ends the reading and goes on to the caller.
void ReadBatch(const std::vector<BatchInput>& batch, const DatLibrary& dats, bool named_are_loose,
               const BatchTeller& tell);

}  // namespace kestrix

#endif  // KESTRIX_COLLECTION_AUDIT_BATCH_H_
