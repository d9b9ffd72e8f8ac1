// The Extract command's walk over the selected rows of the game list.
#ifndef KESTRIX_EXTRACT_EXTRACT_WALK_H_
#define KESTRIX_EXTRACT_EXTRACT_WALK_H_

#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

class FileRecord;
class GameList;

// Told about each row whose file could not be written; the front end beeps
// or prints.
class ExtractObserver {
 public:
  virtual ~ExtractObserver() = default;
  virtual void CannotOpenPack(const std::string& /*pack_path*/) {}
  // output_path is the name the file was to be created under, ".NES" rule
  // applied.
  virtual void CannotCreateFile(const std::string& /*output_path*/) {}
};

// A Name as a file name in the chosen folder: path delimiters, zero bytes
// and control bytes (0x01 to 0x1F, 0x7F) become "_", so no name reaches
// outside the folder or steers a terminal that lists it, and the Latin-1
// bytes are encoded as UTF-8 for the file system.
std::string SafeFileName(std::string_view name);

struct ExtractSummary {
  int written = 0;  // files copied to their end
  int refused = 0;  // rows told to the observer
};

// For each selected row, in row order: reads the Offset cell back as "$"
// followed by the cell (a row without an image ends the walk with
// EConvertError "'$' is not a valid integer value"), joins the folder part of
// save_file_name with the row's name, and extracts the image from the pack at
// pack_path. selected[i] tells whether row i is selected; missing entries
// count as not selected. A pack that cannot be opened or a file that cannot
// be created is told to the observer and the walk goes on; any other error
// ends it.
ExtractSummary ExtractSelectedRows(const GameList& list, const std::vector<bool>& selected,
                                   const std::string& pack_path, const std::string& save_file_name,
                                   FileRecord& pack_file, ExtractObserver* observer = nullptr);

}  // namespace kestrix

#endif  // KESTRIX_EXTRACT_EXTRACT_WALK_H_
