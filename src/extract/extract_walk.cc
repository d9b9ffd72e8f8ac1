/*
 * Walks the list once and writes a file for each selected row, building its path from the folder
 * of the save name and the row's cleaned name. Refusals are counted and told to the observer, if
 * there is one, while an exception from reading the offset or extracting leaves the walk at once,
 * without a summary.
 */
#include "extract/extract_walk.h"

#include <cstddef>
#include <cstdint>

#include "common/game_list.h"
#include "common/text.h"
#include "extract/image_extractor.h"
#include "extract/row_selection.h"

namespace kestrix {

std::string SafeFileName(std::string_view name) {
  std::string safe(name);
  for (char& c : safe) {
    // Unsigned, so that Latin-1 letters from 0x80 up do not compare as negative and turn into "_".
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || IsPathDelimiter(c)) c = '_';
  }
  return Latin1ToUtf8(safe);
}

ExtractSummary ExtractSelectedRows(const GameList& list, const std::vector<bool>& selected,
                                   const std::string& pack_path, const std::string& save_file_name,
                                   FileRecord& pack_file, ExtractObserver* observer) {
  ExtractSummary summary;
  const int row_count = list.Count();
  for (int index = 0; index < row_count; ++index) {
    if (!IsRowSelected(selected, index)) continue;
    const GameRow row = list[index];
    // The offset is read back from the cell as the list shows it.
    std::string cell = "$";
    cell += OffsetCell(row);
    const std::int32_t image_offset = StrToInt(cell);
    // Only the folder of save_file_name counts; the file name in it is dropped, even when a single
    // row is selected.
    const std::string output_path = ExtractFilePath(save_file_name) + SafeFileName(row.name);
    switch (ExtractImage(pack_file, pack_path, output_path, image_offset)) {
      case ExtractResult::kWritten:
        ++summary.written;
        break;
      case ExtractResult::kCannotOpenPack:
        ++summary.refused;
        if (observer != nullptr) observer->CannotOpenPack(pack_path);
        break;
      case ExtractResult::kCannotCreateFile:
        ++summary.refused;
        if (observer != nullptr) observer->CannotCreateFile(OutputFileName(output_path));
        break;
    }
  }
  return summary;
}

}  // namespace kestrix
