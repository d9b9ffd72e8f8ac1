#include "pack/catalogue_scan.h"

#include <array>
#include <string>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "common/text.h"
#include "pack/pack_layout.h"
#include "pack/progress.h"
#include "pack/signature_search.h"
#include "pack/size_limit.h"
#include "pack/title_reader.h"

namespace kestrix {
namespace {

void ReportProgress(FileRecord& pack_file, ScanHost& host) {
  host.SetProgress(ProgressValue(pack_file.Position(), pack_file.Size()));
}

// One row per name record, until the end record or the end of the file.
void ReadNameTable(FileRecord& pack_file, GameList& list, ScanHost& host) {
  std::array<unsigned char, kNameFieldLength> field;
  while (!pack_file.AtEnd()) {
    ReportProgress(pack_file, host);
    pack_file.ReadFull(field.data(), kNameFieldLength);
    // The search for the first image starts right behind the end record's
    // 28 bytes, so its last 4 bytes are searched too.
    if (field[0] == kEndRecordMarker) return;
    pack_file.Seek(pack_file.Position() + kNameRecordTail);
    GameRow& row = list.Add();
    row.caption = UpperCase(Trim(std::string(field.begin(), field.end())));
    row.sub_items = {std::to_string(list.Count()), std::string()};
  }
}

// Offset of the first signature from the current position on, 0 for none.
// Windows of 28 bytes overlap by 4, so every run of 4 bytes lies wholly in
// one of them.
std::int32_t FindFirstImage(FileRecord& pack_file) {
  std::array<unsigned char, kSearchWindowLength> window;
  for (;;) {
    const std::int64_t got = pack_file.Read(window.data(), kSearchWindowLength);
    const std::ptrdiff_t index = FindSignature(window.data(), static_cast<std::size_t>(got));
    if (index >= 0) return static_cast<std::int32_t>(pack_file.Position() - got + index);
    // A short window also means the end: a file cut while it is read must
    // not send the search backwards for ever.
    if (pack_file.Position() >= pack_file.Size() || got < kSearchWindowLength) return 0;
    pack_file.Seek(pack_file.Position() - kSearchWindowOverlap);
  }
}

// Walks whole 2048-byte blocks from the first image on; the first signature
// in a block is an image, whose offset and title fill the next row.
void ScanImages(FileRecord& pack_file, std::int32_t first_image_offset, GameList& list,
                ScanHost& host) {
  std::array<unsigned char, kScanBlockLength> block;
  std::string title;
  int image_counter = 0;
  pack_file.Seek(first_image_offset);
  while (pack_file.Position() + kScanBlockLength <= pack_file.Size()) {
    const std::int64_t block_start = pack_file.Position();
    pack_file.ReadFull(block.data(), kScanBlockLength);
    const std::ptrdiff_t index = FindSignature(block.data(), block.size());
    if (index >= 0) {
      const std::int64_t offset = block_start + index;
      pack_file.Seek(offset);
      ReadImageTitle(pack_file, true, title);
      // A lone character is taken for noise, not a title.
      const std::string title_cell = title.size() == 1 ? std::string() : title;
      // The next block starts 2048 bytes after the image's first byte; this
      // read also demands that many bytes be there.
      pack_file.ReadFull(block.data(), kScanBlockLength);
      host.ProcessMessages();
      if (image_counter == list.Count()) {
        list.Add().sub_items = {std::string(), std::string()};
      }
      GameRow& row = list[image_counter];
      row.sub_items.push_back(title_cell);
      row.sub_items[kOffsetCell] = IntToHex8(static_cast<std::int32_t>(offset));
      ++image_counter;
    }
    ReportProgress(pack_file, host);
  }
}

void FinishScan(FileRecord& pack_file, ScanHost& host) {
  try {
    if (pack_file.IsOpen()) pack_file.Close();
  } catch (...) {
    host.UnlockList();
    host.SetProgress(0);
    throw;
  }
  host.UnlockList();
  host.SetProgress(0);
}

}  // namespace

void ScanCatalogue(FileRecord& pack_file, GameList& list, ScanHost& host,
                   std::int32_t& first_image_offset) {
  try {
    RefuseOversizedFile(pack_file);
  } catch (...) {
    pack_file.Close();
    throw;
  }
  host.LockList();
  list.Clear();
  try {
    ReadNameTable(pack_file, list, host);
    first_image_offset = 0;
    first_image_offset = FindFirstImage(pack_file);
    if (first_image_offset != 0) ScanImages(pack_file, first_image_offset, list, host);
  } catch (...) {
    try {
      FinishScan(pack_file, host);
    } catch (...) {
      // The error that ended the scan is the one to report.
    }
    throw;
  }
  FinishScan(pack_file, host);
}

}  // namespace kestrix
