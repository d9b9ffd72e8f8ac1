#include "pack/catalogue_scan.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "common/text.h"
#include "pack/back_half_search.h"
#include "pack/pack_chunks.h"
#include "pack/pack_layout.h"
#include "pack/progress.h"
#include "pack/signature_index.h"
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

// Holds the host's guard of the list, if it has one.
std::unique_lock<std::mutex> HoldList(ScanHost& host) {
  std::mutex* const guard = host.ListGuard();
  return guard != nullptr ? std::unique_lock(*guard) : std::unique_lock<std::mutex>();
}

[[noreturn]] void ReadBeyondEnd(const FileRecord& pack_file) {
  throw EInOutError(FailureKind::kReadBeyondEndOfFile, pack_file.Path());
}

// The three passes share one reader, so the bytes of the name table's end,
// the gap and the first image are read once; position is where the next
// pass starts.
struct ScanState {
  FileRecord& pack_file;
  std::int64_t size;  // the size the pack had when it was opened
  PackChunks chunks;
  ProgressSteps progress;
  std::int64_t position = 0;
  // The index that takes every byte the scan reads, if any: the scan asks it
  // where the signatures are instead of searching those bytes again.
  SignatureIndex* signatures = nullptr;
  // The search of the back half on a second thread, if any.
  std::unique_ptr<BackHalfSearch> back_half = nullptr;
};

// The first signature lying wholly inside the bytes from offset at on, as
// many as held gives: its index in held, or -1. The index that took them
// tells, else they are searched.
std::ptrdiff_t FirstSignatureIn(const ScanState& scan, std::int64_t at,
                                std::span<const unsigned char> held) {
  if (scan.signatures != nullptr) {
    const std::optional<std::optional<std::int64_t>> told =
        scan.signatures->FirstSignature(at, at + static_cast<std::int64_t>(held.size()));
    if (told) return *told ? static_cast<std::ptrdiff_t>(**told - at) : -1;
  }
  return FindSignature(held.data(), held.size());
}

// The back half's signatures, once the scan has come to them at offset at
// and the search found them all; else null, and the scan reads on itself.
const BackHalfSearch* BackHalfAt(ScanState& scan, std::int64_t at) {
  if (!scan.back_half || at < scan.back_half->From()) return nullptr;
  if (!scan.back_half->Complete()) {
    scan.back_half.reset();
    return nullptr;
  }
  return scan.back_half.get();
}

// The title reader's bytes: from the scan's buffer where it holds them, else
// read from the pack.
class ScanBytes : public PackBytes {
 public:
  explicit ScanBytes(ScanState& scan) : scan_(scan) {}
  std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t count) override {
    if (const unsigned char* held = scan_.chunks.Holding(offset, count)) {
      std::memcpy(buffer, held, static_cast<std::size_t>(count));
      return count;
    }
    scan_.pack_file.Seek(offset);
    return scan_.pack_file.Read(buffer, count);
  }
  const std::string& Path() const override { return scan_.pack_file.Path(); }

 private:
  ScanState& scan_;
};

// One row per name record, until the end record or the end of the file.
void ReadNameTable(ScanState& scan, GameList& list, ScanHost& host) {
  std::string name;  // its room is kept from one record to the next
  while (scan.position < scan.size) {
    host.SetProgress(scan.progress.At(scan.position));
    const std::span<const unsigned char> field = scan.chunks.From(scan.position, kNameFieldLength);
    if (field.size() < kNameFieldLength) ReadBeyondEnd(scan.pack_file);
    // The search for the first image starts right behind the end record's
    // 28 bytes, so its last 4 bytes are searched too.
    scan.position += kNameFieldLength;
    if (field[0] == kEndRecordMarker) return;
    scan.position += kNameRecordTail;
    name = TrimmedPart(
        std::string_view(reinterpret_cast<const char*>(field.data()), kNameFieldLength));
    UpperCaseInPlace(name);
    GameRow row;
    row.name = name;
    const std::unique_lock hold = HoldList(host);
    row.number = list.Count() + 1;
    list.Add(row);
  }
}

// Offset of the first signature from the current position on, 0 for none.
// A file cut while it is searched ends the search where its bytes end.
std::int32_t FindFirstImage(ScanState& scan) {
  std::int64_t from = scan.position;
  for (;;) {
    // Every signature lying wholly before from + 3 has been searched.
    if (const BackHalfSearch* back_half = BackHalfAt(scan, from)) {
      const std::optional<std::int64_t> found = back_half->FirstSignature(from, scan.size);
      return found ? static_cast<std::int32_t>(*found) : 0;
    }
    const std::span<const unsigned char> bytes = scan.chunks.From(from, kSignatureLength);
    const std::ptrdiff_t index = FirstSignatureIn(scan, from, bytes);
    if (index >= 0) return static_cast<std::int32_t>(from + index);
    if (bytes.size() < kSignatureLength) return 0;
    // A signature across the end of these bytes starts in their last 3.
    from += static_cast<std::int64_t>(bytes.size()) - (kSignatureLength - 1);
  }
}

// Walks whole 2048-byte blocks from the first image on; the first signature
// in a block is an image, whose offset and title fill the next row. The
// bytes in hand are searched many blocks at a time: the first signature in
// them is in the first block that holds one, unless it lies across that
// block's end, where the block-by-block walk never sees it.
void ScanImages(ScanState& scan, GameList& list, ScanHost& host) {
  ScanBytes bytes(scan);
  int image_counter = 0;
  std::int64_t block_start = scan.position;
  while (block_start + kScanBlockLength <= scan.size) {
    const BackHalfSearch* const back_half = BackHalfAt(scan, block_start);
    std::int64_t blocks = 0;
    std::ptrdiff_t index = -1;
    if (back_half != nullptr) {
      // Every whole block to the end, through the signatures found there.
      blocks = (scan.size - block_start) / kScanBlockLength;
      const std::optional<std::int64_t> found =
          back_half->FirstSignature(block_start, block_start + blocks * kScanBlockLength);
      if (found) index = static_cast<std::ptrdiff_t>(*found - block_start);
    } else {
      const std::span<const unsigned char> held = scan.chunks.From(block_start, kScanBlockLength);
      if (held.size() < kScanBlockLength) ReadBeyondEnd(scan.pack_file);
      // Whole blocks only, and none past the size the pack was opened with.
      blocks =
          std::min<std::int64_t>(static_cast<std::int64_t>(held.size()), scan.size - block_start) /
          kScanBlockLength;
      index = FirstSignatureIn(scan, block_start,
                               held.first(static_cast<std::size_t>(blocks * kScanBlockLength)));
    }
    // The blocks searched in vain, each told to the progress bar.
    std::int64_t empty_blocks = blocks;
    if (index >= 0) empty_blocks = index / kScanBlockLength;
    const bool across =
        index >= 0 && index % kScanBlockLength > kScanBlockLength - kSignatureLength;
    if (across) ++empty_blocks;
    for (std::int64_t block = 1; block <= empty_blocks; ++block) {
      host.SetProgress(scan.progress.At(block_start + block * kScanBlockLength));
    }
    block_start += empty_blocks * kScanBlockLength;
    if (index < 0 || across) continue;

    const std::int64_t offset = scan.position = block_start + index % kScanBlockLength;
    const std::string title = ReadImageTitleAt(bytes, offset, true);
    // The next block starts 2048 bytes after the image's first byte; those
    // bytes must be there. The back half's search read them all, up to the
    // size.
    const bool bytes_there = back_half != nullptr
                                 ? offset + kScanBlockLength <= scan.size
                                 : scan.chunks.From(offset, kScanBlockLength).size() >=
                                       static_cast<std::size_t>(kScanBlockLength);
    if (!bytes_there) ReadBeyondEnd(scan.pack_file);
    host.ProcessMessages();
    {
      const std::unique_lock hold = HoldList(host);
      if (image_counter == list.Count()) list.Add({});
      // A lone character is taken for noise, not a title.
      list.SetImage(image_counter, static_cast<std::int32_t>(offset),
                    title.size() == 1 ? std::string_view() : title);
    }
    host.ImageListed(image_counter);
    ++image_counter;
    block_start = offset + kScanBlockLength;
    host.SetProgress(scan.progress.At(block_start));
  }
}

// Whether the file starts with the image signature: a single iNES file,
// not a pack.
bool IsSingleImage(ScanState& scan) {
  const std::span<const unsigned char> start = scan.chunks.From(0, kSignatureLength);
  return start.size() >= kSignatureLength && FindSignature(start.data(), kSignatureLength) == 0;
}

// A single iNES file is one game: the row is named after the file, without
// its folder and extension, numbered 1, with its image at offset 0. Its
// bytes are never read as name records. A header whose title cannot be read
// leaves the named row without an image, as a pack's image would.
void ListSingleImage(ScanState& scan, GameList& list, ScanHost& host) {
  std::string name = Utf8ToLatin1(FileNameStem(scan.pack_file.Path()));
  name.resize(std::min(name.size(), GameList::kLongestText));
  {
    const std::unique_lock hold = HoldList(host);
    list.Add({.name = name, .number = 1});
  }
  ScanBytes bytes(scan);
  const std::string title = ReadImageTitleAt(bytes, 0, true);
  const std::unique_lock hold = HoldList(host);
  list.SetImage(0, 0, title.size() == 1 ? std::string_view() : title);
}

}  // namespace

std::int32_t ScanCatalogue(FileRecord& pack_file, GameList& list, ScanHost& host,
                           SignatureIndex* signatures) {
  ScanGuard guard(pack_file, host);
  RefuseOversizedFile(pack_file);
  guard.LockList();
  {
    const std::unique_lock hold = HoldList(host);
    list.Clear();
  }
  pack_file.AdviseSequential();
  if (signatures != nullptr) signatures->Start(pack_file.OpenedVersion());
  ScanState scan{.pack_file = pack_file,
                 .size = pack_file.Size(),
                 .chunks = PackChunks(pack_file, pack_file.Size(), signatures),
                 .progress = ProgressSteps(pack_file.Size()),
                 .signatures = signatures};
  if (signatures == nullptr && host.MaySearchAhead()) {
    scan.back_half = BackHalfSearch::Start(pack_file, scan.size);
  }
  if (IsSingleImage(scan)) {
    host.FirstImageSearched(0);
    ListSingleImage(scan, list, host);
    host.ProcessMessages();
    host.ImageListed(0);
    scan.back_half.reset();
    guard.Close();
    return 0;
  }
  ReadNameTable(scan, list, host);
  const std::int32_t first_image_offset = FindFirstImage(scan);
  host.FirstImageSearched(first_image_offset);
  if (first_image_offset != 0) {
    scan.position = first_image_offset;
    ScanImages(scan, list, host);
  }
  // The search reads the pack until it is stopped.
  scan.back_half.reset();
  guard.Close();
  return first_image_offset;
}

}  // namespace kestrix
