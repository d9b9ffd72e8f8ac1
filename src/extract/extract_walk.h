// The Extract command's walk over the selected rows of the game list.
#ifndef KESTRIX_EXTRACT_EXTRACT_WALK_H_
#define KESTRIX_EXTRACT_EXTRACT_WALK_H_

#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

class FileRecord;
class GameList;

// Told about each row that the extractor refused with the error beep.
class ExtractObserver {
 public:
  virtual ~ExtractObserver() = default;
  virtual void CannotOpenPack(const std::string& /*pack_path*/) {}
  // output_path is the name the file was to be created under, ".NES" rule
  // applied.
  virtual void CannotCreateFile(const std::string& /*output_path*/) {}
};

// A Name cell as a file name in the chosen folder: path delimiters and zero
// bytes become "_", so no name reaches outside the folder, and the Latin-1
// bytes are encoded as UTF-8 for the file system.
std::string SafeFileName(std::string_view name);

// For each selected row, in row order: reads the Offset cell back as "$"
// followed by the cell (an empty cell ends the walk with EConvertError
// "'$' is not a valid integer value"), joins the folder part of
// save_file_name with the row's name, and extracts the image from the pack at
// pack_path. selected[i] tells whether row i is selected; missing entries
// count as not selected. Errors other than the beeps end the walk.
void ExtractSelectedRows(const GameList& list, const std::vector<bool>& selected,
                         const std::string& pack_path, const std::string& save_file_name,
                         FileRecord& pack_file, ExtractObserver* observer = nullptr);

}  // namespace kestrix

#endif  // KESTRIX_EXTRACT_EXTRACT_WALK_H_
