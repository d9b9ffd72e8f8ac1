#include "pack/catalogue_scan.h"

#include <array>
#include <string>
#include <string_view>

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

// Holds the scan's pack and list from the size test to the end. On every
// way out the pack is closed (quietly when an error is on its way: that
// error is the one to report) and, once the list was locked, the list is
// unlocked, the progress set back to 0 and the host told the scan has
// finished.
class ScanGuard {
 public:
  ScanGuard(FileRecord& pack_file, ScanHost& host) : pack_file_(pack_file), host_(host) {}
  ~ScanGuard() {
    if (pack_file_.IsOpen()) {
      try {
        pack_file_.Close();
      } catch (...) {
        // The error on its way is the one to report.
      }
    }
    if (!locked_) return;
    host_.UnlockList();
    host_.SetProgress(0);
    host_.Finished();
  }
  ScanGuard(const ScanGuard&) = delete;
  ScanGuard& operator=(const ScanGuard&) = delete;

  void LockList() {
    host_.LockList();
    locked_ = true;
  }
  // The normal way out, on which a failing close is reported.
  void Close() { pack_file_.Close(); }

 private:
  FileRecord& pack_file_;
  ScanHost& host_;
  bool locked_ = false;
};

void ReportProgress(FileRecord& pack_file, ScanHost& host) {
  host.SetProgress(ProgressValue(pack_file.Position(), pack_file.Size()));
}

// One row per name record, until the end record or the end of the file.
void ReadNameTable(FileRecord& pack_file, GameList& list, ScanHost& host) {
  std::array<unsigned char, kNameFieldLength> field;
  std::string name;  // its room is kept from one record to the next
  while (!pack_file.AtEnd()) {
    ReportProgress(pack_file, host);
    pack_file.ReadFull(field.data(), kNameFieldLength);
    // The search for the first image starts right behind the end record's
    // 28 bytes, so its last 4 bytes are searched too.
    if (field[0] == kEndRecordMarker) return;
    pack_file.Seek(pack_file.Position() + kNameRecordTail);
    name = TrimmedPart(std::string_view(reinterpret_cast<const char*>(field.data()), field.size()));
    UpperCaseInPlace(name);
    GameRow row;
    row.name = name;
    row.number = list.Count() + 1;
    list.Add(row);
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
  int image_counter = 0;
  pack_file.Seek(first_image_offset);
  while (pack_file.Position() + kScanBlockLength <= pack_file.Size()) {
    const std::int64_t block_start = pack_file.Position();
    pack_file.ReadFull(block.data(), kScanBlockLength);
    const std::ptrdiff_t index = FindSignature(block.data(), block.size());
    if (index >= 0) {
      const std::int64_t offset = block_start + index;
      pack_file.Seek(offset);
      const std::string title = ReadImageTitle(pack_file, true);
      // The next block starts 2048 bytes after the image's first byte; this
      // read also demands that many bytes be there.
      pack_file.ReadFull(block.data(), kScanBlockLength);
      host.ProcessMessages();
      if (image_counter == list.Count()) list.Add({});
      // A lone character is taken for noise, not a title.
      list.SetImage(image_counter, static_cast<std::int32_t>(offset),
                    title.size() == 1 ? std::string_view() : title);
      ++image_counter;
    }
    ReportProgress(pack_file, host);
  }
}

}  // namespace

std::int32_t ScanCatalogue(FileRecord& pack_file, GameList& list, ScanHost& host) {
  ScanGuard guard(pack_file, host);
  RefuseOversizedFile(pack_file);
  guard.LockList();
  list.Clear();
  ReadNameTable(pack_file, list, host);
  const std::int32_t first_image_offset = FindFirstImage(pack_file);
  host.FirstImageSearched(first_image_offset);
  if (first_image_offset != 0) ScanImages(pack_file, first_image_offset, list, host);
  guard.Close();
  return first_image_offset;
}

}  // namespace kestrix
