// A plain, in-memory restatement of how Kestrix reads a pack, reads a title
// and copies an image, written from the rules of the layout and not from the
// code that does the work. The hostile-input tests and the fuzzers hold the
// real scan, title reader and extractor against it byte for byte.
//
// It uses nothing of the core on purpose: a fault shared by the two would
// hide itself.
#ifndef KESTRIX_TESTS_HOSTILE_PACK_MODEL_H_
#define KESTRIX_TESTS_HOSTILE_PACK_MODEL_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix::testing {

using ByteView = std::span<const unsigned char>;

// The I/O error codes the model can end with (0: no error).
inline constexpr int kModelReadBeyondEnd = 100;
inline constexpr int kModelNegativeSeek = 131;

struct ModelTitle {
  int error = 0;      // the title is left alone when this is set
  std::string title;  // empty also when the place read came up short
};

// The title of the image whose first header byte is at entry.
ModelTitle ModelReadTitle(ByteView pack, std::int64_t entry, bool printable_only);

// The image length at entry (what the header declares, title block
// included), or nullopt when header byte 5 lies past the end.
std::optional<std::int64_t> ModelImageLength(ByteView pack, std::int64_t entry);

struct ModelRow {
  std::string name;
  std::string no;
  std::string offset;
  std::optional<std::string> title;  // nullopt: no Title cell
};

struct ModelScan {
  std::vector<ModelRow> rows;
  int error = 0;
  // nullopt when the scan ended before the search for the first image.
  std::optional<std::int32_t> first_image_offset;
};

// A file that starts with the image signature is one game, named
// single_image_name (the file's name without folder and extension).
ModelScan ModelScanPack(ByteView pack, std::string_view single_image_name = "pack");

struct ModelCopy {
  int error = 0;
  // The output holds the pack's bytes from the image offset on, this many.
  std::int64_t length = 0;
};

// What copying the image at offset leaves in its output file (the output is
// created before anything is read, so it exists, empty, after an error).
// With cut, the pack is cut to its first cut bytes right after the copy's
// first block is read, as by another program.
ModelCopy ModelExtract(ByteView pack, std::int64_t offset,
                       std::optional<std::int64_t> cut = std::nullopt);

// A number read from text: spaces in front, then "$" and hexadecimal digits
// (at most a 32-bit value, wrapping to negative from 2^31) or a decimal number
// with an optional sign in the signed 32-bit range.
std::optional<std::int32_t> ModelReadNumber(std::string_view text);

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_HOSTILE_PACK_MODEL_H_
