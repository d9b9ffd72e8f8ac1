/*
 * Takes the selected rows through a fixed series of checks, and the first one that fails decides
 * what the row is told as: no image, pack not opened for identification, no name, or output
 * already there. Rows that pass are extracted. Identification reads the pack through its own
 * FileRecord, apart from the one the extraction uses, so neither disturbs the other's position.
 * Refusals are counted and the walk goes on; exceptions are told to the observer and raised again.
 */
#include "extract/folder_extract.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "common/text.h"
#include "dat/dat_library.h"
#include "extract/image_extractor.h"
#include "ident/describe_rows.h"
#include "ident/image_description.h"

namespace kestrix {
namespace {

// Anything at all at the path, a dangling link included.
bool SomethingAt(const std::string& path) {
  // The link itself is looked at, not its target. The error is not reported: a path whose status
  // cannot be read counts as nothing there.
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Identifies rows against the DATs, reading the pack through a record of its
// own, opened at the first row that asks.
class RowIdentifier {
 public:
  RowIdentifier(const std::string& pack_path, const DatLibrary& dats)
      : pack_path_(pack_path), dats_(dats) {}

  // Opens the pack at the first call; false when it cannot be opened.
  bool Open() {
    // The pack stays open from row to row. After a failed opening the next row tries again, so
    // each such row is told as refused.
    if (pack_.IsOpen()) return true;
    pack_.Bind(pack_path_);
    return pack_.OpenForReading() == 0;
  }

  // The DAT's ROM name for the image of row index; empty when no DAT knows
  // the image. The pack must be open.
  std::string RomName(const GameList& list, int index) {
    // The next row with an image bounds this one. For the last image there is no such row, and
    // next_image stays empty.
    const int next_row = NextRowWithImage(list, index);
    std::optional<std::int64_t> next_image;
    if (next_row < list.Count()) next_image = list[next_row].offset;
    const ImageDescription description =
        DescribeImage(pack_, list[index].offset, next_image, {.extra_hashes = {}, .dats = &dats_});
    return description.dat ? description.dat->rom : std::string();
  }

 private:
  std::string pack_path_;
  const DatLibrary& dats_;
  FileRecord pack_;
};

}  // namespace

FolderExtractSummary ExtractRowsToFolder(const GameList& list, const std::vector<bool>& selected,
                                         const std::string& pack_path, const std::string& folder,
                                         const FolderExtractOptions& options, FileRecord& pack_file,
                                         FolderExtractObserver* observer) {
  FolderExtractObserver quiet;
  FolderExtractObserver& tell = observer != nullptr ? *observer : quiet;
  std::string folder_part = folder;
  if (folder_part.empty() || !IsPathDelimiter(folder_part.back())) folder_part += '/';
  std::optional<RowIdentifier> identifier;
  if (options.names == NameRule::kDat && options.dats != nullptr) {
    // Made only when the naming rule needs the DATs, so under other rules the pack is not read for
    // identification.
    identifier.emplace(pack_path, *options.dats);
  }
  OutputNames names(options.names);
  FolderExtractSummary summary;
  const int row_count = list.Count();
  for (int index = 0; index < row_count; ++index) {
    const auto place = static_cast<std::size_t>(index);
    if (place >= selected.size() || !selected[place]) continue;
    const GameRow row = list[index];
    // Checked before identification and naming, which both would work on an offset that points to
    // no image.
    if (row.offset == kNoOffset) {
      ++summary.no_image;
      tell.NoImage(index);
      continue;
    }
    std::string dat_rom;
    if (identifier) {
      if (!identifier->Open()) {
        ++summary.refused;
        tell.CannotOpenPack(pack_path);
        continue;
      }
      try {
        dat_rom = identifier->RomName(list, index);
      } catch (const Exception& failure) {
        tell.Failed(pack_path, failure);
        throw;
      }
    }
    // Rows are counted from 0 in the list but passed to the naming rule from 1. A null ROM name
    // means that no DAT gave one.
    const std::string name = names.For(row, index + 1, dat_rom.empty() ? nullptr : &dat_rom);
    if (name.empty()) {
      ++summary.refused;
      tell.NoName(index);
      continue;
    }
    const std::string output_path = folder_part + name;
    // ExtractImage applies the extension rule itself and is given output_path; this is the same
    // result worked out beforehand, for the no_clobber test and for what the observer is told. For
    // "out/Game.bin" it is "out/Game.NES".
    const std::string written_path = OutputFileName(output_path);
    if (options.no_clobber && SomethingAt(written_path)) {
      ++summary.left_alone;
      tell.LeftAlone(written_path);
      continue;
    }
    try {
      switch (ExtractImage(pack_file, pack_path, output_path, row.offset)) {
        case ExtractResult::kWritten:
          ++summary.written;
          break;
        case ExtractResult::kCannotOpenPack:
          ++summary.refused;
          tell.CannotOpenPack(pack_path);
          break;
        case ExtractResult::kCannotCreateFile:
          ++summary.refused;
          tell.CannotCreateFile(written_path);
          break;
      }
    } catch (const Exception& failure) {
      const auto* io_error = dynamic_cast<const EInOutError*>(&failure);
      // A read past the end that the system did not report itself concerns the pack; any other
      // failure, such as a full disk, is told against the output.
      const bool pack_short = io_error != nullptr && !io_error->IsSystemError() &&
                              io_error->ErrorCode() == kReadBeyondEndOfFile;
      tell.Failed(pack_short ? pack_path : written_path, failure);
      throw;
    }
  }
  return summary;
}

}  // namespace kestrix
