// The header facts and the description of an image on arbitrary packs. The
// input is
//
//   byte 0     flags: 1 MD5, 2 SHA-256, 4 the headered SHA-1 asked for; 8 a
//              next listed image given; 16 identify against a DAT that
//              lists the ROM; 32 and 64 the number of holes; 128 with three
//              holes and the top bit of bytes 5-8: a pack of up to 640 KiB,
//              else up to 32 KiB
//   bytes 1-4  the image offset, folded into 0 .. pack size + 16
//   bytes 5-8  the next image's offset, folded the same way (with flag 8)
//   holes      as in the extract target (InputReader::TakePackWithHoles)
//   the rest   the body of the pack
//
// ReadImageFacts is held to the rules of the header that no form changes:
// the signature plays no part, byte 6 gives the trainer, battery, mirroring
// and the mapper's low nibble, the counts of bytes 4 and 5 the sizes of any
// header but NES 2.0, and only NES 2.0 has a submapper and RAM sizes.
// DescribeImage, on the pack read from memory (and from a file for a share
// of inputs), may fail only with "Read beyond end of file" on fewer than 16
// header bytes, must restore the position, hash exactly the ROM's bytes up
// to where the pack or the next image cuts them, tell the cut, give the
// length the extractor writes (held against the pack model), report just
// the checksums asked for, and find the ROM in a DAT that lists it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "common/file_record.h"
#include "dat/dat_library.h"
#include "digest/rom_digest.h"
#include "fuzz_support.h"
#include "hostile/pack_model.h"
#include "ident/image_description.h"
#include "image_facts/image_facts.h"

namespace kestrix::fuzz {
namespace {

// Room for images of three copy blocks (264,192 bytes each), where a late
// signature cuts the extractor's copy; each byte more is hashed up to four
// times a run, so one input in sixteen of random bytes may be that large and
// the others stay well within the first copy block.
constexpr std::size_t kLargestPack = 640 * 1024;
constexpr std::size_t kSmallPack = 32 * 1024;
constexpr std::uint32_t kLargePackFlags = 0xE0;
constexpr std::uint32_t kLargePackBit = 0x80000000;
constexpr char kRomName[] = "fuzzed.nes";

struct Input {
  HashSelection extra;
  bool identify = false;
  std::int64_t image_offset = 0;
  std::optional<std::int64_t> next_offset;
  Bytes pack;
};

void ParseInput(const std::uint8_t* data, std::size_t size, Input& input) {
  InputReader reader(data, size);
  const std::uint32_t flags = reader.Take(1);
  input.extra = {
      .md5 = (flags & 1) != 0, .sha256 = (flags & 2) != 0, .sha1_headered = (flags & 4) != 0};
  input.identify = (flags & 16) != 0;
  const std::uint32_t image_offset = reader.Take(4);
  const std::uint32_t next_offset = reader.Take(4);
  // The pack keeps its room from one input to the next.
  const bool large =
      (flags & kLargePackFlags) == kLargePackFlags && (next_offset & kLargePackBit) != 0;
  reader.TakePackWithHoles(static_cast<int>((flags >> 5) & 3), large ? kLargestPack : kSmallPack,
                           input.pack);
  const std::uint64_t fold = input.pack.size() + 17;
  input.image_offset = static_cast<std::int64_t>(image_offset % fold);
  input.next_offset.reset();
  if ((flags & 8) != 0) input.next_offset = static_cast<std::int64_t>(next_offset % fold);
}

bool SameFacts(const ImageFacts& a, const ImageFacts& b) {
  return a.format == b.format && a.mapper == b.mapper && a.submapper == b.submapper &&
         a.prg_rom == b.prg_rom && a.chr_rom == b.chr_rom && a.trainer == b.trainer &&
         a.battery == b.battery && a.mirroring == b.mirroring && a.console == b.console &&
         a.timing == b.timing && a.prg_ram == b.prg_ram && a.prg_nvram == b.prg_nvram &&
         a.chr_ram == b.chr_ram && a.chr_nvram == b.chr_nvram &&
         a.header_garbage == b.header_garbage;
}

// None, or 64 << n bytes for n from 1 to 15.
bool IsRamSize(const std::optional<std::uint32_t>& size) {
  if (!size || *size == 0) return true;
  for (int n = 1; n <= 15; ++n) {
    if (*size == std::uint32_t{64} << n) return true;
  }
  return false;
}

void CheckFacts(std::span<const unsigned char, 16> header) {
  const ImageFacts facts = ReadImageFacts(header);
  std::array<unsigned char, 16> signed_header;
  std::copy(header.begin(), header.end(), signed_header.begin());
  std::copy_n("NES\x1A", 4, signed_header.begin());
  Require(SameFacts(facts, ReadImageFacts(signed_header)), "the signature changed the facts");

  const unsigned char flags6 = header[6];
  Require(facts.trainer == ((flags6 & 0x04) != 0), "the trainer is not byte 6 bit 2");
  Require(facts.battery == ((flags6 & 0x02) != 0), "the battery is not byte 6 bit 1");
  const Mirroring mirroring = (flags6 & 0x08) != 0   ? Mirroring::kFourScreen
                              : (flags6 & 0x01) != 0 ? Mirroring::kVertical
                                                     : Mirroring::kHorizontal;
  Require(facts.mirroring == mirroring, "the mirroring is not byte 6's");
  Require(facts.mapper >= 0 && facts.mapper <= 4095 && (facts.mapper & 0x0F) == flags6 >> 4,
          "the mapper's low nibble is not byte 6's high one");

  const bool nes20 = facts.format == HeaderFormat::kNes20;
  if (!nes20) {
    Require(facts.prg_rom == std::uint64_t{header[4]} * 16384 &&
                facts.chr_rom == std::uint64_t{header[5]} * 8192,
            "the sizes of an iNES header are not its counts");
    Require(facts.mapper <= 255, "a mapper beyond 255 outside NES 2.0");
    Require(!facts.submapper && !facts.prg_ram && !facts.prg_nvram && !facts.chr_ram &&
                !facts.chr_nvram,
            "a submapper or RAM size outside NES 2.0");
  } else {
    Require(facts.submapper && *facts.submapper >= 0 && *facts.submapper <= 15,
            "a NES 2.0 submapper outside 0..15");
  }
  Require(IsRamSize(facts.prg_ram) && IsRamSize(facts.prg_nvram) && IsRamSize(facts.chr_ram) &&
              IsRamSize(facts.chr_nvram),
          "a RAM size that is not 64 << n bytes");
  Require(!facts.header_garbage || facts.format == HeaderFormat::kArchaicINes,
          "header garbage outside an archaic header");
  Require(!FormatName(facts.format).empty() && !MirroringName(facts.mirroring).empty() &&
              !ConsoleName(facts.console).empty() && !TimingName(facts.timing).empty(),
          "a fact without its word");

  const std::int64_t rom_length = RomLength(facts);
  const std::int64_t chr_offset = ChrRomOffset(facts);
  Require(chr_offset >= 16 + (facts.trainer ? 512 : 0) && chr_offset <= rom_length,
          "the CHR ROM does not start after the header and trainer and within the ROM");
}

// The checksums DescribeImage must give: of the ROM's bytes as far as they
// go, with the extra ones asked for.
void CheckHashes(const RomHashes& got, std::span<const unsigned char> rom,
                 const HashSelection& extra) {
  const RomHashes want = HashRom(rom, extra);
  Require(got.length == static_cast<std::int64_t>(rom.size()), "hashed another stretch");
  Require(
      got.crc32 == want.crc32 && got.sha1 == want.sha1 && got.crc32_headered == want.crc32_headered,
      "the checksums are not the ROM's");
  Require(
      got.md5 == want.md5 && got.sha256 == want.sha256 && got.sha1_headered == want.sha1_headered,
      "the extra checksums are not those asked for, or wrong");
}

// A library whose one DAT lists the ROM by the SHA-1 and size of its bytes
// after the header, which identify it when there are any.
DatLibrary LibraryListing(std::span<const unsigned char> rom) {
  DatFile dat("fuzzed set");
  const std::string sha1 = HashRom(rom).sha1;
  DatRom listed;
  listed.game = "Fuzzed game";
  listed.name = kRomName;
  listed.sha1 = sha1;
  listed.size = std::max<std::int64_t>(static_cast<std::int64_t>(rom.size()) - 16, 0);
  dat.Add(listed);
  DatLibrary library;
  library.Add(std::move(dat));
  return library;
}

void CheckDescription(FileRecord& file, const std::string& path, const Input& input) {
  const Bytes& pack = input.pack;
  file.Bind(path);
  Require(!file.OpenForReading(), "the pack did not open");
  const std::int64_t entry = input.image_offset / 2;
  file.Seek(entry);

  const std::int64_t offset = input.image_offset;
  const std::int64_t to_end = static_cast<std::int64_t>(pack.size()) - offset;
  std::optional<std::int64_t> to_next;
  if (input.next_offset && *input.next_offset > offset) to_next = *input.next_offset - offset;
  // The DAT is made from the ROM's bytes as the rules cut them, once they
  // are known; a first description tells how many there are.
  std::optional<DatLibrary> library;
  ImageDescription description;
  try {
    description = DescribeImage(file, offset, input.next_offset, {.extra_hashes = input.extra});
    if (input.identify) {
      library = LibraryListing(std::span(pack).subspan(
          static_cast<std::size_t>(offset), static_cast<std::size_t>(description.hashes.length)));
      description = DescribeImage(file, offset, input.next_offset,
                                  {.extra_hashes = input.extra, .dats = &*library});
    }
  } catch (const EInOutError& e) {
    RequireTableError(e.ErrorCode(), e.what(), {kReadBeyondEndOfFile});
    Require(e.failure().path == path, "a failure of the description named another file");
    Require(to_end < 16, "a description failed with a whole header to read");
    return;
  }
  Require(to_end >= 6, "a description of an image whose counts are cut");
  Require(file.Position() == entry, "the position was not restored");

  // The ROM's bytes, cut by the next image where it comes first, else by
  // the end of the pack.
  const std::int64_t rom_length = RomLength(description.facts);
  std::int64_t hashed = rom_length;
  std::string_view cut;
  if (to_next && *to_next < rom_length && *to_next <= to_end) {
    hashed = *to_next;
    cut = kCutByNextImageWarning;
  } else if (to_end < rom_length) {
    hashed = to_end;
    cut = kCutByEndOfPackWarning;
  }
  const auto rom =
      std::span(pack).subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(hashed));
  CheckHashes(description.hashes, rom, input.extra);

  const auto& warnings = description.warnings;
  const auto cuts = std::count_if(warnings.begin(), warnings.end(), [](const std::string& w) {
    return w == kCutByNextImageWarning || w == kCutByEndOfPackWarning;
  });
  Require(cut.empty() ? cuts == 0 : cuts == 1 && warnings.back() == cut,
          "the cut is not told as the rules give it, or not last");

  const testing::ModelCopy copy = testing::ModelExtract(pack, offset);
  Require(copy.error == 0 && description.length == copy.length,
          "the length differs from what the extractor writes by the rules");

  if (library && hashed > 16) {
    Require(description.dat && description.dat->rom == kRomName && !description.dat->headered,
            "a ROM that the DAT lists was not found in it");
  } else if (library) {
    Require(!description.dat, "a ROM of no bytes after its header identified");
  } else {
    Require(!description.dat, "a ROM identified without a DAT");
  }
}

}  // namespace
}  // namespace kestrix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrix;
  using namespace kestrix::fuzz;
  static const std::string path = ScratchFolder() + "/pack.bin";
  static Input input;
  ParseInput(data, size, input);

  // The header at the image offset, or the input's first bytes where the
  // pack holds no whole header there.
  std::array<unsigned char, 16> header{};
  const auto at = static_cast<std::size_t>(input.image_offset);
  if (at + 16 <= input.pack.size()) {
    std::copy_n(input.pack.begin() + static_cast<std::ptrdiff_t>(at), 16, header.begin());
  } else {
    std::copy_n(data, std::min<std::size_t>(size, 16), header.begin());
  }
  CheckFacts(header);

  FileRecord in_memory;
  in_memory.ServeFromMemory(input.pack);
  CheckDescription(in_memory, path, input);
  if (AlsoOnDisk(data, size)) {
    testing::WriteFile(path, input.pack);
    FileRecord on_disk;
    CheckDescription(on_disk, path, input);
  }
  return 0;
}
