// Arbitrary bytes as a pack. The scan must end with exactly the rows and the
// error that the rules give, leave the front end as it found it (list
// unlocked, progress back at 0, file closed) and never change the pack. Every
// input is scanned from memory, and a share of them from a file as well
// (AlsoOnDisk).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "fuzz_support.h"
#include "hostile/pack_model.h"
#include "pack/catalogue_scan.h"

namespace kestrix::fuzz {
namespace {

// Stands in for the front end and fails the run as soon as the scan calls it out of order. The
// counters enforce one sequence: LockList, FirstImageSearched at most once while the list is
// locked, UnlockList, then Finished with progress already back at 0. CheckScan reads the same
// counters after the scan to catch calls that never came.
class CheckingHost : public ScanHost {
 public:
  void LockList() override {
    Require(locks == 0, "the list was locked twice");
    ++locks;
  }
  void UnlockList() override {
    Require(locks == 1 && unlocks == 0, "the list was unlocked without its lock, or twice");
    ++unlocks;
  }
  void FirstImageSearched(std::int32_t first_image_offset) override {
    Require(!first_image && locks == 1 && unlocks == 0, "the first image told twice or late");
    first_image = first_image_offset;
  }
  void Finished() override {
    // A scan that never reports progress fails here too, because last_progress starts at -1 and
    // only SetProgress(0) brings it to 0.
    Require(unlocks == 1 && finished == 0 && last_progress == 0,
            "the scan finished before its clean-up, or twice");
    ++finished;
  }
  void SetProgress(int value) override {
    Require(value >= 0 && value <= 100, "progress outside 0..100");
    last_progress = value;
  }
  // Only counted here; CheckScan holds the total against the number of rows that have an offset.
  void ProcessMessages() override { ++turns; }

  int locks = 0;
  int unlocks = 0;
  int last_progress = -1;
  int turns = 0;
  int finished = 0;
  // Stays empty until the scan has told the result of its search, so CheckScan can still recover
  // the offset when ScanCatalogue throws and returns nothing.
  std::optional<std::int32_t> first_image;
};

// Looks at the two ends only, so spaces inside the text pass. The casts matter where char is
// signed: a byte such as 0xE9 would otherwise be negative and count as blank.
bool IsTrimmed(std::string_view text) {
  return text.empty() || (static_cast<unsigned char>(text.front()) > 0x20 &&
                          static_cast<unsigned char>(text.back()) > 0x20);
}

// The length test comes first, so an offset with fewer than four bytes left gives false instead of
// reading past the pack.
bool HasSignatureAt(const Bytes& pack, std::size_t at) {
  return at + 4 <= pack.size() && pack[at] == 'N' && pack[at + 1] == 'E' && pack[at + 2] == 'S' &&
         pack[at + 3] == 0x1A;
}

// What any list the scan leaves must look like, whatever the model says:
// a file that starts with a signature is one game at offset 0; otherwise
// name rows first, numbered from 1; then offsets in eight upper-case hex
// digits on a leading run of rows, ascending, each on a signature.
void CheckShapes(const GameList& list, const Bytes& pack) {
  if (HasSignatureAt(pack, 0)) {
    Require(list.Count() == 1, "a single image listed as other than one row");
    const GameRow row = list[0];
    RequireRow(NoCell(row) == "1", 1, "a single image's row is not game 1");
    // A blank offset is accepted only when the title is missing as well.
    RequireRow(OffsetCell(row).empty() ? !row.title : OffsetCell(row) == "00000000", 1,
               "a single image's row is not at offset 0");
    return;
  }
  bool names_ended = false;
  bool offsets_ended = false;
  // -1 means no image has been seen yet, which exempts the first image from the spacing rule
  // below.
  std::int64_t last_offset = -1;
  for (int i = 0; i < list.Count(); ++i) {
    const GameRow row = list[i];
    if (!NoCell(row).empty()) {
      RequireRow(!names_ended, i + 1, "a name row after the rows beyond the names");
      RequireRow(NoCell(row) == std::to_string(i + 1), i + 1, "No is not the row's number");
      RequireRow(row.name.size() <= 28 && IsTrimmed(row.name), i + 1, "Name not trimmed");
      // Only a to z are refused; bytes outside ASCII may stand in a name as they are.
      for (char c : row.name) RequireRow(c < 'a' || c > 'z', i + 1, "Name not upper-cased");
    } else {
      names_ended = true;
      RequireRow(row.name.empty(), i + 1, "a Name on a row beyond the names");
      // Without a number or a name, an image is the only reason for such a row to exist.
      RequireRow(!OffsetCell(row).empty(), i + 1, "a row beyond the names without an image");
    }
    const std::string offset_cell = OffsetCell(row);
    if (offset_cell.empty()) {
      // A pack with more names than images leaves its last rows without an offset. From the first
      // such row on, no later row may have one.
      offsets_ended = true;
      RequireRow(!row.title, i + 1, "a Title without an Offset");
      continue;
    }
    RequireRow(!offsets_ended, i + 1, "an image row after a row without one");
    RequireRow(row.title.has_value(), i + 1, "an Offset without a Title");
    // Checked before the digits are added up, so the value is at most FFFFFFFF and fits the 64-bit
    // sum.
    RequireRow(offset_cell.size() == 8, i + 1, "Offset is not eight digits");
    std::int64_t offset = 0;
    for (char c : offset_cell) {
      const bool digit = c >= '0' && c <= '9';
      RequireRow(digit || (c >= 'A' && c <= 'F'), i + 1, "Offset is not upper-case hex");
      // For instance "0000081C" adds up to 8 * 256 + 1 * 16 + 12 = 2076.
      offset = offset * 16 + (digit ? c - '0' : c - 'A' + 10);
    }
    // After an image at 28, the next may start at 2076 at the earliest.
    RequireRow(last_offset < 0 || offset >= last_offset + 2048, i + 1,
               "Offset not 2048 or more past the last image");
    // Together the two bounds mean that a pack shorter than 2076 bytes can list no image here.
    RequireRow(offset >= 28 && offset + 2048 <= static_cast<std::int64_t>(pack.size()), i + 1,
               "Offset outside the scanned stretch");
    RequireRow(HasSignatureAt(pack, static_cast<std::size_t>(offset)), i + 1, "no signature there");
    last_offset = offset;
    const std::string_view title = row.title.value_or("");
    RequireRow(title.size() != 1 && title.size() <= 128 && IsTrimmed(title), i + 1, "Title shape");
    for (char c : title) RequireRow(c >= 0x20 && c <= 0x7E, i + 1, "unprintable Title");
  }
}

void CheckAgainstModel(const GameList& list, int error, std::int32_t first_image_offset,
                       const testing::ModelScan& model) {
  // The rows are compared even when an error was expected, so a scan that fails must still leave
  // exactly the rows the model lists up to that point.
  Require(error == model.error, "scan ended with I/O error " + std::to_string(error) +
                                    ", the rules give " + std::to_string(model.error));
  Require(list.Count() == static_cast<int>(model.rows.size()),
          "scan made " + std::to_string(list.Count()) + " rows, the rules give " +
              std::to_string(model.rows.size()));
  for (int i = 0; i < list.Count(); ++i) {
    const GameRow row = list[i];
    const testing::ModelRow& want = model.rows[static_cast<std::size_t>(i)];
    RequireRow(row.name == want.name, i + 1, "Name differs from the rules");
    RequireRow(NoCell(row) == want.no, i + 1, "No differs from the rules");
    RequireRow(OffsetCell(row) == want.offset, i + 1, "Offset differs from the rules");
    RequireRow(row.title.has_value() == want.title.has_value(), i + 1, "Title presence differs");
    if (want.title) RequireRow(row.title == *want.title, i + 1, "Title differs");
  }
  if (model.first_image_offset) {
    Require(first_image_offset == *model.first_image_offset, "first image offset differs");
  } else {
    // -7 is the value CheckScan starts with. It survives only when the scan threw before telling
    // the host about a first image.
    Require(first_image_offset == -7, "first image offset set by a scan that never searched");
  }
}

// Scans the pack in pack_file, bound to pack_path and not yet open, and
// holds what the scan did against the rules.
void CheckScan(FileRecord& pack_file, const std::string& pack_path, const Bytes& pack,
               const testing::ModelScan& model) {
  testing::RecordingPlatform platform;
  pack_file.Bind(pack_path);
  // OpenForReading gives a value that tests true on failure, hence the negation.
  Require(!pack_file.OpenForReading(), "the pack did not open");

  GameList list;
  // A leftover row shows whether the scan empties the list first: if it stayed, the row count or
  // the contents would differ from the model.
  list.Add({.name = "LEFT FROM AN EARLIER SCAN"});
  CheckingHost host;
  std::int32_t first_image_offset = -7;
  int error = 0;
  try {
    first_image_offset = ScanCatalogue(pack_file, list, host);
    // An empty optional equals no number, so a scan that returns normally must also have called
    // FirstImageSearched.
    Require(host.first_image == first_image_offset, "the host was told another first image");
  } catch (const EInOutError& e) {
    // Only a single image's header can place its title before the file.
    if (HasSignatureAt(pack, 0)) {
      RequireTableError(e.ErrorCode(), e.what(), {kReadBeyondEndOfFile, kNegativeSeek});
    } else {
      RequireTableError(e.ErrorCode(), e.what(), {kReadBeyondEndOfFile});
    }
    Require(e.failure().path == pack_path, "a failure of the scan named another file");
    error = e.ErrorCode();
    // What the scan found before the error.
    if (host.first_image) first_image_offset = *host.first_image;
  }

  // From here on the checks apply to both outcomes, so a scan that threw must have cleaned up just
  // like one that returned.
  Require(!pack_file.IsOpen(), "the pack was left open");
  Require(host.locks == 1 && host.unlocks == 1, "the list was not locked and unlocked once");
  Require(host.finished == 1, "the scan did not tell that it finished");
  Require(host.last_progress == 0, "progress not back at 0");
  Require(platform.beeps == 0 && platform.busy_shown == 0, "the scan beeped or changed the cursor");
  int images = 0;
  for (int i = 0; i < list.Count(); ++i) images += list[i].offset == kNoOffset ? 0 : 1;
  Require(host.turns == images, "not one turn of the message loop per image");

  // The shape rules don't use the model, so they can catch a mistake that the scan and the model
  // share.
  CheckShapes(list, pack);
  CheckAgainstModel(list, error, first_image_offset, model);
}

}  // namespace
}  // namespace kestrix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrix;
  using namespace kestrix::fuzz;
  // Built once per process; each input written to disk replaces the one before it.
  static const std::string pack_path = ScratchFolder() + "/pack.bin";
  const Bytes pack(data, data + size);
  // One model result serves both scans, which therefore have to agree with each other as well.
  const testing::ModelScan model = testing::ModelScanPack(pack);

  // In this scan pack_path serves as the name that failures must report; the input has not been
  // written there.
  FileRecord in_memory;
  in_memory.ServeFromMemory(pack);
  CheckScan(in_memory, pack_path, pack, model);

  if (AlsoOnDisk(data, size)) {
    testing::WriteFile(pack_path, pack);
    FileRecord on_disk;
    CheckScan(on_disk, pack_path, pack, model);
    // Compares the file's bytes after the scan, which only the scan from disk can put to the test.
    Require(FileHolds(pack_path, pack), "the pack changed");
  }
  return 0;
}
