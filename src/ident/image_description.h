// Everything Kestrix can tell about one image without copying it: what its
// header says, the checksums of its ROM, how many bytes extraction writes,
// what is wrong with it, and what DAT files say it is. The command line's
// info command and the window both describe an image with one call here.
#ifndef KESTRIX_IDENT_IMAGE_DESCRIPTION_H_
#define KESTRIX_IDENT_IMAGE_DESCRIPTION_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/read_buffer.h"
#include "common/result.h"
#include "dat/dat_library.h"
#include "digest/rom_digest.h"
#include "image_facts/image_facts.h"

namespace kestrix {

class FileRecord;

// The warnings, as fixed words; those of the header are in image_facts.h.
// Images are described on one thread a processor the process may run on,
// at most this many: the reads and the page cache are shared.
inline constexpr int kMostDescribeThreads = 4;

inline constexpr std::string_view kCutByNextImageWarning = "cut-by-next-image";
inline constexpr std::string_view kCutByEndOfPackWarning = "cut-by-end-of-pack";
inline constexpr std::string_view kHeaderDiffersFromDatWarning = "header-differs-from-dat";

struct DescribeOptions {
  // Checksums reported beyond crc32, sha1 and crc32_headered.
  HashSelection extra_hashes = {};
  // When given, the image is identified against these DATs (held by the
  // caller for the duration of the call).
  const DatLibrary* dats = nullptr;
  // Only the DAT entries that name the image are wanted (an audit), not its
  // checksums: those no entry of the DATs can be found by, crc32 and sha1
  // among them, are not made, and the description's hashes leave them out.
  bool identify_only = false;
};

struct ImageDescription {
  // The bytes ExtractImage writes for the image: the image length (what the
  // header declares and the title block) bounded by the end of the pack and
  // by a signature after the extractor's first block.
  std::int64_t length = 0;
  ImageFacts facts;
  // Of the ROM's bytes (header, trainer, PRG, CHR, INST-ROM as the header
  // declares them) as far as they go before the next image or the end of the
  // pack. Only the requested extra checksums are set.
  RomHashes hashes;
  // In this order where they apply: the header's (HeaderWarnings), then one
  // of cut-by-next-image and cut-by-end-of-pack.
  std::vector<std::string> warnings;
  // Set when a DAT of options.dats knows the ROM: the entry that names it.
  std::optional<DatMatch> dat;
  // Every other entry that matches it, in the order DatLibrary::MatchAll
  // gives them.
  std::vector<DatMatch> other_matches;
  // The 16 header bytes; those the file does not hold are zero.
  HeaderBytes header{};
  // A loose headerless ROM (a *.unh file): hashed whole with no header, so
  // facts and warnings say nothing and hashes.header_length is 0.
  bool headerless = false;
  // The header the DAT gives the entry that names the image (No-Intro's
  // header attribute); none when it gives none. An image whose own header
  // differs from it (or that has none) is warned header-differs-from-dat.
  std::optional<HeaderBytes> dat_header;
  // The entry was found only with the DAT's header in place of the image's
  // own, which is wrong or missing: its CRC-32 joined from the body's, then
  // a checksum over the DAT's header and the body.
  bool found_with_dat_header = false;
  // For a loose file: which bytes the checksums are of. kDeclared: the
  // image as its header declares it; kFile: the whole file less its
  // header, as ROM managers hash a file that is longer (a title block,
  // padding), taken when only that matches a DAT.
  enum class Basis { kDeclared, kFile };
  std::optional<Basis> basis;
};

// The header bytes (numbered from 0) where the image's own header differs
// from the one its DAT entry gives; every byte for a headerless ROM, none
// when the entry gives no header.
std::vector<int> HeaderDifferences(const ImageDescription& description);

// Describes the image whose first header byte is at image_offset in pack,
// which is open; next_image_offset is where the next listed image starts
// (ignored unless after image_offset). Reads the pack once from image_offset
// in large blocks, as far as the ROM and the extractor's bounds reach, and
// restores the position on success. Fewer than 6 header bytes raise "Read
// beyond end of file" (header bytes missing from 6 on count as zero); a
// failing read raises its I/O error.
ImageDescription DescribeImage(FileRecord& pack, std::int64_t image_offset,
                               std::optional<std::int64_t> next_image_offset,
                               const DescribeOptions& options = {});

// A loose file read once it was open and known to be an image.
struct FileDescription {
  ImageDescription description = {};  // what it is, when completion is ok
  // Ok when the file was described; else why reading or identifying it
  // failed, naming the file.
  Status completion = {};
};

// The description of a file described; null for one that did not open, is
// no image, or failed.
const ImageDescription* DescriptionIn(const Result<FileDescription>& file);

// Room for a loose file's bytes, kept by one thread from one file to the
// next, so that each file is read into memory without an allocation of its
// own. It grows to the largest file read whole and stays so.
class FileBytesRoom {
 public:
  // size bytes, left as they were.
  std::span<unsigned char> Take(std::int64_t size);

 private:
  ReadBuffer bytes_;
  std::int64_t capacity_ = 0;
};

// Describes a single iNES file, as an image at offset 0 of a pack of its
// own, once it is known to start with the image signature; with DATs, a
// file longer than its image is also matched by all its bytes (basis). A
// file whose name ends in ".unh" (in any case) is a headerless ROM instead,
// hashed and matched whole. A file of up to 1 MiB is read once, whole,
// into room (one of its own when none is given). A file that does not open
// or is no image (kNotAnImage) is the failure; one that fails once open the
// completion. Never raises.
Result<FileDescription> DescribeImageFile(const std::string& path,
                                          const DescribeOptions& options = {});
Result<FileDescription> DescribeImageFile(const std::string& path, const DescribeOptions& options,
                                          FileBytesRoom& room);

// How a loose file is read: by its name (an iNES file, or a headerless ROM
// when named *.unh, IsHeaderlessName), or as a file that only a DAT can tell
// to be a ROM: read whole as a headerless ROM when some DAT has an entry of
// its size, and described only when a DAT names it; else it is kNotAnImage.
enum class LooseFile { kByName, kHeaderless };

// The same for file as it is bound: a file on disk, or a member of an
// archive whose bytes the record holds; or open already, at its start, as
// a caller that looked at its first bytes leaves it. file is closed on
// every way out.
Result<FileDescription> DescribeBoundImageFile(FileRecord& file, const DescribeOptions& options,
                                               FileBytesRoom& room,
                                               LooseFile how = LooseFile::kByName);

}  // namespace kestrix

#endif  // KESTRIX_IDENT_IMAGE_DESCRIPTION_H_
