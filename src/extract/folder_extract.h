// The command line's Extract: the selected rows of a listed pack written into
// a folder, each under the name a naming rule gives it. Unlike the window's
// walk (extract_walk.h) a row without an image is told and passed over, and
// files already there may be left alone.
#ifndef KESTRIX_EXTRACT_FOLDER_EXTRACT_H_
#define KESTRIX_EXTRACT_FOLDER_EXTRACT_H_

#include <string>
#include <vector>

#include "extract/output_names.h"

namespace kestrix {

class DatLibrary;
class Exception;
class FileRecord;
class GameList;

struct FolderExtractOptions {
  NameRule names = NameRule::kPack;
  // Leave a file that is already at an output name as it is.
  bool no_clobber = false;
  // The DATs that identify the rows for NameRule::kDat (held by the caller
  // for the duration of the call).
  const DatLibrary* dats = nullptr;
};

// Told about each selected row that is not written, and about the failure
// that ends the walk. index is the row's place in the list, from 0.
class FolderExtractObserver {
 public:
  virtual ~FolderExtractObserver() = default;
  // The row's image was never found in the pack.
  virtual void NoImage(int /*index*/) {}
  // Under the pack rule the row has no Name to write its file under.
  virtual void NoName(int /*index*/) {}
  // With no_clobber: something is already at output_path.
  virtual void LeftAlone(const std::string& /*output_path*/) {}
  virtual void CannotOpenPack(const std::string& /*pack_path*/) {}
  // output_path is the name the file was to be created under, ".NES" rule
  // applied.
  virtual void CannotCreateFile(const std::string& /*output_path*/) {}
  // failure is about to end the walk; path names the file it is about: the
  // pack for a read that came up short or an identification that failed,
  // else the output.
  virtual void Failed(const std::string& /*path*/, const Exception& /*failure*/) {}
};

struct FolderExtractSummary {
  int written = 0;     // files copied to their end
  int refused = 0;     // rows told as NoName, CannotOpenPack or CannotCreateFile
  int no_image = 0;    // rows told as NoImage
  int left_alone = 0;  // rows told as LeftAlone
};

// For each selected row, in row order (selected[i] tells whether row i is
// selected; missing entries count as not selected): names its file by
// options.names, identifying the row against options.dats first for
// NameRule::kDat, and extracts its image from the pack at pack_path
// (ExtractImage, which applies the ".NES" rule) into folder, which must
// exist. What is not written is told to the observer and the walk goes on.
// Any other error (EInOutError, EDatError, std::bad_alloc) ends the walk and
// goes on to the caller; a kestrix::Exception is told to Failed first.
FolderExtractSummary ExtractRowsToFolder(const GameList& list, const std::vector<bool>& selected,
                                         const std::string& pack_path, const std::string& folder,
                                         const FolderExtractOptions& options, FileRecord& pack_file,
                                         FolderExtractObserver* observer = nullptr);

}  // namespace kestrix

#endif  // KESTRIX_EXTRACT_FOLDER_EXTRACT_H_
