// The extractor and the extract walk on arbitrary packs. The input is
//
//   byte 0     flags: 1 the Offset cell is text from the input (else the
//              offset in eight hex digits); 2 the offset is used as given
//              (else folded into 0 .. pack size + 15); 4 and 8 the number of
//              holes; 16 list the pack first and extract every listed row too
//              (a pack of up to 320 KiB whose name table ends within 256
//              records);
//              32 plant something at the row's output name first; 64 cut the
//              pack while the first image is copied
//   bytes 1-4  the offset, little-endian
//   byte 5     n, then n bytes: the row's Name
//   [byte, then that many bytes: the Offset cell, with flag 1]
//   [byte: what is planted, with flag 32: a symbolic link to the guard file,
//              a dangling link, a hard link to the guard file, a folder or a
//              FIFO, by the byte's value modulo 5]
//   [3 bytes: the length the pack is cut to right after the first copy
//              block is read, folded into 0 .. pack size, with flag 64]
//   holes      per hole: place (2 bytes), length (3 bytes), fill byte; a hole
//              is a run of fill bytes put into the body at that place, so
//              that a short input can stand for a pack of megabytes
//   the rest   the body of the pack
//
// Every input is walked with the pack read from a file record served from
// memory, so that the run costs no file for it; the outputs are files in a
// real folder all the same, since the links, folders and FIFOs planted there
// and the check that nothing lands outside the folder are about what the
// system does with names. Where a row is named after the pack (PACK.NES),
// and for one input in 32 (AlsoOnDisk), the walk is run again with the pack
// as a file in the output folder, which the walk must leave whole (or cut as
// asked), and which no output may replace.
//
// Afterwards the folder must hold exactly the files the rules give, each a
// prefix of the pack from its row's offset no longer than the image length
// and each a regular file of its own, the pack unchanged (or cut as asked)
// and nothing outside the folder; the walk must end with the error the rules
// give, if any, and tell each row it could not write. A link planted at
// an output name is replaced by the output when its row is written, a folder
// or FIFO there refuses the row; the guard file that the links lead to, which
// lies outside the scratch folder, must never change.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "common/text.h"
#include "extract/extract_rows.h"
#include "extract/image_extractor.h"
#include "fuzz_support.h"
#include "hostile/pack_model.h"
#include "hostile/shrinking_pack_file.h"
#include "pack/catalogue_scan.h"
#include "pack/pack_layout.h"

namespace kestrix::fuzz {
namespace {

// Room for images of four copy blocks (264,192 bytes each), across three
// block edges. Most holes a mutation makes are as long as they may be, so
// each byte more is paid by most runs: packs of 2 MiB cost a third more
// time, and the largest image, 6,267,024 bytes, would make every run slow
// for little gain.
constexpr std::size_t kLargestPack = 1u << 20;
constexpr char kPackName[] = "PACK.NES";
constexpr int kNameMax = 255;  // bytes in one file name

// What can stand at an output name before the walk.
enum class Plant { kNothing, kLinkToGuard, kDanglingLink, kHardLinkToGuard, kFolder, kFifo };

struct Input {
  bool text_cell = false;
  bool scan_first = false;
  Plant plant = Plant::kNothing;
  std::optional<std::int64_t> cut;
  std::int64_t offset = 0;
  std::string name;
  std::string cell;
  Bytes pack;
};

// Reads the input into input, whose pack keeps its room from one input to
// the next: a pack of megabytes made afresh for every input costs more than
// the walk.
void ParseInput(const std::uint8_t* data, std::size_t size, Input& input) {
  InputReader reader(data, size);
  Bytes pack = std::move(input.pack);
  input = Input();
  input.pack = std::move(pack);
  const std::uint32_t flags = reader.Take(1);
  input.text_cell = (flags & 1) != 0;
  const bool raw_offset = (flags & 2) != 0;
  const int hole_count = static_cast<int>((flags >> 2) & 3);
  input.scan_first = (flags & 16) != 0;
  const auto offset = static_cast<std::int32_t>(reader.Take(4));
  input.name = reader.TakeText(reader.Take(1));
  if (input.text_cell) input.cell = reader.TakeText(reader.Take(1));
  if ((flags & 32) != 0) input.plant = static_cast<Plant>(1 + reader.Take(1) % 5);
  const std::uint32_t raw_cut = (flags & 64) != 0 ? reader.Take(3) : 0;

  reader.TakePackWithHoles(hole_count, kLargestPack, input.pack);

  if ((flags & 64) != 0) input.cut = raw_cut % (input.pack.size() + 1);
  input.offset = raw_offset ? offset
                            : static_cast<std::int64_t>(static_cast<std::uint32_t>(offset) %
                                                        (input.pack.size() + 16));
  if (!input.text_cell) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<std::uint32_t>(input.offset));
    input.cell = hex;
  }
}

// The file name a row's Name becomes in the folder: "/", zero and control
// bytes as "_", Latin-1 as UTF-8, then the ".NES" rule; written out again
// here.
std::string ExpectedFileName(std::string_view row_name) {
  std::string name;
  for (char ch : row_name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '/' || c < 0x20 || c == 0x7F) {
      name += '_';
    } else if (c < 0x80) {
      name += static_cast<char>(c);
    } else {
      name += static_cast<char>(0xC0 | (c >> 6));
      name += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name;
  std::string extension = name.substr(dot);
  for (char& c : extension) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return extension == ".NES" ? name : name.substr(0, dot) + ".NES";
}

// Counts the rows the walk could not write; the front ends beep for them.
class RefusalCounter : public ExtractListener {
 public:
  void RowDone(const RowOutcome& row) override {
    if (row.result != RowResult::kWritten) ++refused;
  }
  int refused = 0;
};

// A stretch of the pack: where an output file's bytes come from.
struct Stretch {
  std::int64_t from = 0;
  std::int64_t length = 0;
};

struct Expected {
  std::map<std::string, Stretch> files;
  int beeps = 0;
  int io_error = 0;
  std::optional<std::string> convert_message;
  // Whether what was planted still stands at its name afterwards.
  bool planted_stays = false;
};

// Whether the name cannot be an output file: it leads nowhere, or to the pack
// when the pack is a file in the folder.
bool RefusedName(const std::string& name, bool pack_on_disk) {
  return name.empty() || name == "." || name == ".." || name.size() > kNameMax ||
         (pack_on_disk && name == kPackName);
}

// Walks the rows by the rules: each row's offset read back from "$" and its
// Offset cell, its file created unless the name leads nowhere, to the pack or
// to a planted folder or FIFO, its image copied as the model says; the first
// error ends the walk. With cut, the pack is cut during the first copy that
// reads a block, and every later row reads the cut pack.
Expected ExpectWalk(const GameList& rows, const Bytes& pack, bool pack_on_disk,
                    const std::string& planted_name, Plant plant, std::optional<std::int64_t> cut) {
  Expected expected;
  auto pack_size = static_cast<std::int64_t>(pack.size());
  if (pack_on_disk) expected.files[kPackName] = {0, pack_size};
  expected.planted_stays = plant != Plant::kNothing;
  for (int i = 0; i < rows.Count(); ++i) {
    const GameRow row = rows[i];
    const std::string cell = "$" + OffsetCell(row);
    const std::optional<std::int32_t> offset = testing::ModelReadNumber(cell);
    if (!offset) {
      // what() is a C string: a zero byte in the cell ends the message there.
      const std::string message = "'" + cell + "' is not a valid integer value";
      expected.convert_message = message.substr(0, message.find('\0'));
      return expected;
    }
    const std::string name = ExpectedFileName(row.name);
    if (RefusedName(name, pack_on_disk)) {
      ++expected.beeps;
      continue;
    }
    if (expected.planted_stays && name == planted_name) {
      if (plant == Plant::kFolder || plant == Plant::kFifo) {
        ++expected.beeps;
        continue;
      }
      expected.planted_stays = false;  // a link makes way for the output
    }
    const testing::ByteView now(pack.data(), static_cast<std::size_t>(pack_size));
    const testing::ModelCopy copy = testing::ModelExtract(now, *offset, cut);
    // The copy reads a block once the image's two counts were read.
    if (cut && *offset >= 0 && testing::ModelImageLength(now, *offset)) {
      pack_size = std::min(pack_size, *cut);
      if (pack_on_disk) expected.files[kPackName].length = pack_size;
      cut.reset();
    }
    expected.files[name] = {copy.length > 0 ? *offset : 0, copy.length};
    if (copy.error != 0) {
      expected.io_error = copy.error;
      return expected;
    }
  }
  return expected;
}

// Something at path, seen without following a link: its kind and links.
struct Entry {
  mode_t type = 0;
  nlink_t links = 0;
  ino_t inode = 0;
};

Entry EntryAt(const std::string& path) {
  struct stat info;
  Require(::lstat(path.c_str(), &info) == 0, "nothing stands at " + path);
  return {static_cast<mode_t>(info.st_mode & S_IFMT), info.st_nlink, info.st_ino};
}

// The guard file, outside the scratch folder: every link planted leads to
// it or next to it.
struct Guard {
  std::string folder;
  std::string file;
  std::string nowhere;  // where a dangling link leads
  Bytes bytes;
};

const Guard& TheGuard() {
  static const Guard guard = [] {
    Guard made;
    made.folder = OtherScratchFolder();
    made.file = made.folder + "/guard.bin";
    made.nowhere = made.folder + "/made-through-a-link";
    const std::string text = "This file lies outside the output folder and must never change.\n";
    made.bytes.assign(text.begin(), text.end());
    testing::WriteFile(made.file, made.bytes);
    return made;
  }();
  return guard;
}

void PlantAt(const std::string& path, Plant plant) {
  const Guard& guard = TheGuard();
  int result = 0;
  switch (plant) {
    case Plant::kNothing:
      return;
    case Plant::kLinkToGuard:
      result = ::symlink(guard.file.c_str(), path.c_str());
      break;
    case Plant::kDanglingLink:
      result = ::symlink(guard.nowhere.c_str(), path.c_str());
      break;
    case Plant::kHardLinkToGuard:
      result = ::link(guard.file.c_str(), path.c_str());
      break;
    case Plant::kFolder:
      result = ::mkdir(path.c_str(), 0700);
      break;
    case Plant::kFifo:
      result = ::mkfifo(path.c_str(), 0600);
      break;
  }
  Require(result == 0, "cannot plant at " + path);
}

// What was planted and still stands must be as it was.
void CheckPlanted(const std::string& path, Plant plant) {
  const Entry entry = EntryAt(path);
  switch (plant) {
    case Plant::kNothing:
      return;
    case Plant::kLinkToGuard:
    case Plant::kDanglingLink:
      Require(entry.type == S_IFLNK, "a planted link was changed");
      return;
    case Plant::kHardLinkToGuard:
      Require(entry.inode == EntryAt(TheGuard().file).inode, "a planted hard link was changed");
      return;
    case Plant::kFolder:
      Require(entry.type == S_IFDIR, "a planted folder was changed");
      return;
    case Plant::kFifo:
      Require(entry.type == S_IFIFO, "a planted FIFO was changed");
      return;
  }
}

void CheckGuard(bool hard_link_stays) {
  const Guard& guard = TheGuard();
  Require(FolderEntries(guard.folder) == std::vector<std::string>{"guard.bin"},
          "something was made through a link, outside the output folder");
  const Entry entry = EntryAt(guard.file);
  Require(entry.type == S_IFREG && FileHolds(guard.file, guard.bytes),
          "the guard file outside the output folder changed");
  Require(entry.links == (hard_link_stays ? 2u : 1u),
          "the guard file has a name in the output folder the rules do not give");
}

void CheckOutcome(const Expected& expected, const Bytes& pack, const std::string& folder,
                  const std::string& planted_name, Plant plant, int io_error,
                  const std::optional<std::string>& convert_message,
                  const testing::RecordingPlatform& platform, int refused) {
  Require(io_error == expected.io_error, "the walk ended with I/O error " +
                                             std::to_string(io_error) + ", the rules give " +
                                             std::to_string(expected.io_error));
  Require(convert_message == expected.convert_message,
          "the walk's conversion error differs from the rules");
  Require(refused == expected.beeps, "not one refusal told per row that could not be written");
  Require(platform.beeps == 0, "the core beeped");
  Require(platform.busy_shown == platform.default_shown, "the busy cursor was left on");

  std::vector<std::string> names;
  for (const auto& [name, stretch] : expected.files) names.push_back(name);
  if (expected.planted_stays) names.push_back(planted_name);
  std::sort(names.begin(), names.end());
  Require(FolderEntries(folder) == names, "the folder does not hold the files the rules give");
  for (const auto& [name, stretch] : expected.files) {
    const std::string path = folder + "/" + name;
    const Entry entry = EntryAt(path);
    Require(entry.type == S_IFREG && entry.links == 1, name + " is not a regular file of its own");
    Require(FileHolds(path, pack.data() + stretch.from, static_cast<std::size_t>(stretch.length)),
            name == kPackName ? "the pack changed" : "the bytes of " + name + " are wrong");
  }
  if (expected.planted_stays) CheckPlanted(folder + "/" + planted_name, plant);
  CheckGuard(expected.planted_stays && plant == Plant::kHardLinkToGuard);
}

// Where the walk writes: two levels of folders around the output folder
// catch a name that climbs out of it.
struct Folders {
  std::string root = ScratchFolder();
  std::string guard = root + "/guard";
  std::string out = guard + "/out";
  std::string pack = out + "/" + kPackName;
};

const Folders& TheFolders() {
  static const Folders folders;
  return folders;
}

// The packs listed first: at most 320 KiB, room for an image that runs past
// the copy's first block, and a name table that ends within 256 records.
// Larger packs and longer tables, which holes of filler make easily, cost
// the scan a row per record or a search window per 24 bytes (a 1 MiB pack of
// filler, a quarter of a second) and bring the walk nothing new.
constexpr std::size_t kLargestListedPack = 320 * 1024;
constexpr std::size_t kMostListedNames = 256;

bool IsListed(const Bytes& pack) {
  if (pack.size() > kLargestListedPack) return false;
  constexpr std::size_t kRecord = kNameFieldLength + kNameRecordTail;
  for (std::size_t at = 0; at < pack.size() && at < kMostListedNames * kRecord; at += kRecord) {
    if (pack[at] == kEndRecordMarker) return true;
  }
  return pack.size() <= kMostListedNames * kRecord;
}

// The input's row, then, with flag 16, the rows a scan of the pack lists.
GameList RowsOf(const Input& input) {
  // A row holds an offset, not text: a cell that is no number is a row
  // without an image.
  GameList rows;
  rows.Add({.name = input.name,
            .offset = TryStrToInt("$" + input.cell).value_or(kNoOffset),
            .title = ""});
  if (!input.scan_first || !IsListed(input.pack)) return rows;
  // Read from memory: the catalogue scan's own target holds the ways to
  // read a pack against each other.
  FileRecord listing;
  listing.ServeFromMemory(input.pack);
  listing.Bind(TheFolders().pack);
  Require(!listing.OpenForReading(), "the pack did not open");
  GameList listed;
  ScanHost host;
  try {
    ScanCatalogue(listing, listed, host);
  } catch (const EInOutError&) {
    // The rows made before the error stay, as in the window.
  }
  for (int i = 0; i < listed.Count(); ++i) rows.Add(listed[i]);
  return rows;
}

// Whether a row the walk reaches is named after the pack. The walk ends at
// the first row without an image (its Offset cell does not read back).
bool NamesThePack(const GameList& rows) {
  for (int i = 0; i < rows.Count() && rows[i].offset != kNoOffset; ++i) {
    if (ExpectedFileName(rows[i].name) == kPackName) return true;
  }
  return false;
}

// Extracts every row into an empty output folder, with the pack read from
// memory or from a file in that folder, and holds the outcome against the
// rules.
void CheckWalk(const Input& input, const GameList& rows, bool pack_on_disk) {
  const Folders& folders = TheFolders();
  EmptyFolder(folders.root);
  std::filesystem::create_directories(folders.out);
  if (pack_on_disk) testing::WriteFile(folders.pack, input.pack);
  // Only a name the row could be written under is planted at.
  const std::string planted_name = ExpectedFileName(input.name);
  const Plant plant = RefusedName(planted_name, pack_on_disk) ? Plant::kNothing : input.plant;
  PlantAt(folders.out + "/" + planted_name, plant);

  std::optional<testing::ShrinkingPackFile> shrinking;
  FileRecord plain;
  if (!pack_on_disk) plain.ServeFromMemory(input.pack);
  FileRecord& pack_file = !input.cut     ? plain
                          : pack_on_disk ? shrinking.emplace(*input.cut)
                                         : shrinking.emplace(*input.cut, input.pack);
  const std::vector<bool> selected(static_cast<std::size_t>(rows.Count()), true);
  const Expected expected =
      ExpectWalk(rows, input.pack, pack_on_disk, planted_name, plant, input.cut);

  testing::RecordingPlatform platform;
  RefusalCounter refusals;
  int io_error = 0;
  std::optional<std::string> convert_message;
  const ExtractReport report = *ExtractRows({.list = rows,
                                             .selected = selected,
                                             .pack_path = folders.pack,
                                             .folder = ExtractFilePath(folders.out + "/(ignored)"),
                                             .policy = RowPolicy::kWindow},
                                            pack_file, &refusals);
  const Failure* ended_by = report.completion.ok() ? nullptr : &report.completion.failure();
  if (ended_by != nullptr && ended_by->kind == FailureKind::kNotANumber) {
    convert_message = Reason(*ended_by);
  } else if (ended_by != nullptr) {
    RequireTableError(IoCode(*ended_by), Reason(*ended_by), {kReadBeyondEndOfFile, kNegativeSeek});
    Require(ended_by->path == folders.pack, "a failure of the pack named another file");
    io_error = IoCode(*ended_by);
  }
  Require(!pack_file.IsOpen(), "the pack was left open");
  Require(FolderEntries(folders.root) == std::vector<std::string>{"guard"} &&
              FolderEntries(folders.guard) == std::vector<std::string>{"out"},
          "something was written outside the output folder");
  CheckOutcome(expected, input.pack, folders.out, planted_name, plant, io_error, convert_message,
               platform, refusals.refused);
}

}  // namespace
}  // namespace kestrix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrix::fuzz;
  static Input input;
  ParseInput(data, size, input);
  const kestrix::GameList rows = RowsOf(input);
  CheckWalk(input, rows, false);
  if (AlsoOnDisk(data, size) || NamesThePack(rows)) CheckWalk(input, rows, true);
  return 0;
}
