#include "ident/image_description.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/read_buffer.h"
#include "common/text.h"
#include "ident/dat_header_first.h"
#include "ident/whole_file_hashes.h"
#include "ines/declared_image.h"
#include "pack/image_extent.h"
#include "pack/image_file_check.h"
#include "pack/image_length.h"
#include "pack/signature_search.h"

namespace kestrix {
namespace {

// Reads of this size, or less where a pass ends, go straight from the file
// into the pass's buffer, never through the record's read-ahead.
constexpr std::int64_t kPassBlockLength = 256 * 1024;
// A loose file up to this size is read whole into memory in one read, and
// its pass needs no blocks; larger ones (rare for these ROMs) go in blocks.
constexpr std::int64_t kWholeFileReadLimit = 4 * kPassBlockLength;
// Bytes kept from the end of one block before the next, so that a signature
// across two blocks is searched whole.
constexpr std::int64_t kCarry = kSignatureLength - 1;

// The stretches of the image the pass serves, counted from the image offset.
struct PassPlan {
  std::int64_t hash_end = 0;     // the ROM's bytes, cut where they are cut
  bool searching = false;        // whether the extractor's copy needs a search
  std::int64_t search_end = 0;   // where that search for a late signature ends
  std::int64_t pass_end = 0;     // all the pass reads
  std::string_view cut_warning;  // empty when the ROM is whole
};

PassPlan PlanPass(std::int64_t rom_length, std::int64_t image_length, std::int64_t bytes_to_end,
                  std::optional<std::int64_t> bytes_to_next) {
  PassPlan plan;
  plan.hash_end = rom_length;
  if (bytes_to_next && *bytes_to_next < plan.hash_end && *bytes_to_next <= bytes_to_end) {
    plan.hash_end = *bytes_to_next;
    plan.cut_warning = kCutByNextImageWarning;
  } else if (bytes_to_end < plan.hash_end) {
    plan.hash_end = bytes_to_end;
    plan.cut_warning = kCutByEndOfPackWarning;
  }
  plan.search_end = LateSignatureSearchEnd(image_length, bytes_to_end);
  plan.searching = plan.search_end - kLateSignatureSearchStart >= kSignatureLength;
  plan.pass_end = std::max(plan.hash_end, plan.searching ? plan.search_end : 0);
  return plan;
}

// One pass over an image's bytes in blocks that feed the ROM's digest and
// look for the signature that ends the extractor's copy.
class ImagePass {
 public:
  ImagePass(FileRecord& pack, std::int64_t image_offset)
      : pack_(pack),
        image_offset_(image_offset),
        // No longer than the bytes the pack holds from the image on: a small
        // file's pass needs no more room than the file.
        block_length_(
            std::clamp<std::int64_t>(pack.Size() - image_offset, kHeaderLength, kPassBlockLength)),
        buffer_(static_cast<std::size_t>(kReadAlignment + block_length_)) {}

  // Reads the first block, no longer than wanted (the header's 16 bytes at
  // least), and returns the header bytes in it: all 16, or as many as the
  // pack holds from byte 6 on.
  std::span<const unsigned char> ReadFirstBlock(std::int64_t wanted) {
    pack_.Seek(image_offset_);
    asked_ = std::clamp<std::int64_t>(wanted, kHeaderLength, block_length_);
    got_ = pack_.ReadUnbuffered(Block(), asked_);
    if (got_ < kFlags6Offset) {
      throw EInOutError(FailureKind::kReadBeyondEndOfFile, pack_.Path());
    }
    return {Block(), static_cast<std::size_t>(std::min<std::int64_t>(got_, kHeaderLength))};
  }

  // Runs the pass from the first block on; returns the late signature.
  std::optional<std::int64_t> Run(const PassPlan& plan, RomDigest& digest) {
    for (;;) {
      Hash(plan, digest);
      Search(plan);
      done_ += got_;
      if (done_ >= plan.pass_end || (late_signature_ && done_ >= plan.hash_end)) {
        return late_signature_;
      }
      // The pack's size was taken when it was opened; a pack that has
      // shrunk since ends short of what the plan counted on.
      if (got_ < asked_) throw EInOutError(FailureKind::kReadBeyondEndOfFile, pack_.Path());
      std::memcpy(Block() - kCarry, Block() + got_ - kCarry, kCarry);
      // No further than the pass goes: the bytes after an image are the
      // next image's, read by its own pass.
      asked_ = std::min(block_length_, plan.pass_end - done_);
      got_ = pack_.ReadUnbuffered(Block(), asked_);
    }
  }

 private:
  // The block starts on a cache line (ReadBuffer); the carry sits just
  // before it.
  unsigned char* Block() { return buffer_.get() + kReadAlignment; }

  void Hash(const PassPlan& plan, RomDigest& digest) {
    const std::int64_t end = std::min(done_ + got_, plan.hash_end);
    if (end <= done_) return;
    digest.Update(std::span<const unsigned char>(Block(), static_cast<std::size_t>(end - done_)));
  }

  // Searches the block and the carry before it within the search's stretch.
  void Search(const PassPlan& plan) {
    if (!plan.searching || late_signature_) return;
    const std::int64_t from = std::max(done_ - kCarry, kLateSignatureSearchStart);
    const std::int64_t to = std::min(done_ + got_, plan.search_end);
    if (to - from < kSignatureLength) return;
    const std::ptrdiff_t index =
        FindSignature(Block() + (from - done_), static_cast<std::size_t>(to - from));
    if (index >= 0) late_signature_ = from + index;
  }

  FileRecord& pack_;
  std::int64_t image_offset_;
  std::int64_t block_length_;  // kPassBlockLength, or less near the pack's end
  std::int64_t asked_ = 0;     // how many bytes the last read asked for
  // Room, kCarry bytes of the block before, then the block. Left uninitialised,
  // as most descriptions read a small part of it: every use stays within
  // the bytes a read delivered.
  ReadBuffer buffer_;
  std::int64_t done_ = 0;  // where the block in the buffer starts
  std::int64_t got_ = 0;   // how many bytes it holds
  std::optional<std::int64_t> late_signature_;
};

// The first match names the ROM; the others are listed after it.
void SetMatches(ImageDescription& description, std::vector<DatMatch> matches) {
  if (matches.empty()) return;
  description.dat = std::move(matches.front());
  matches.erase(matches.begin());
  description.other_matches = std::move(matches);
}

// The checksums to make of a ROM of rom_length bytes, header_length of
// them its header: those reported, and those the DATs find it by.
HashSelection HashesWanted(const DescribeOptions& options, std::int64_t rom_length,
                           int header_length) {
  HashSelection hashes = options.extra_hashes;
  if (options.identify_only) hashes.crc32 = hashes.sha1 = false;
  if (options.dats) hashes |= options.dats->HashesNeeded(rom_length, header_length);
  return hashes;
}

// Whether some DAT gives a header to a ROM of size bytes.
bool GivesHeaderOfSize(const DatLibrary& dats, std::int64_t size) {
  return std::any_of(dats.Dats().begin(), dats.Dats().end(),
                     [&](const DatFile& dat) { return !dat.HeadersOfSize(size).empty(); });
}

// The checksums reported: those asked for, and the default ones.
void DropUnaskedHashes(RomHashes& hashes, const HashSelection& asked) {
  if (!asked.sha1_headered) hashes.sha1_headered.reset();
  hashes.md5_headered.reset();
  hashes.sha256_headered.reset();
}

// Hashes every byte of the open file, the first header_length as the
// header: from bytes when the file was read whole, else from the file.
RomHashes HashAllOf(FileRecord& file, std::optional<std::span<const unsigned char>> bytes,
                    const HashSelection& hashes, int header_length) {
  if (!bytes) return HashWholeFile(file, hashes, header_length);
  // The file's size was taken when it was opened; one that has shrunk since
  // ends short of it.
  if (static_cast<std::int64_t>(bytes->size()) < file.Size()) {
    throw EInOutError(FailureKind::kReadBeyondEndOfFile, file.Path());
  }
  return HashRom(*bytes, hashes, header_length);
}

// Feeds header and then the ROM's bytes after its own header, up to
// hash_end, to digest: the ROM as it would be with another header.
using RereadWithHeader =
    std::function<void(const HeaderBytes& header, std::int64_t hash_end, RomDigest& digest)>;

// Where no entry names the ROM as it is, one may name it with the header
// its DAT gives in place of the ROM's own: the candidates the joined CRC-32
// picks are confirmed by a second read of the body.
void FindWithDatHeader(ImageDescription& description, const DatLibrary& dats,
                       const RereadWithHeader& reread) {
  const std::int64_t hash_end =
      description.hashes.length + (description.headerless ? kHeaderLength : 0);
  const std::int64_t size =
      description.hashes.length - description.hashes.header_length + kHeaderLength;
  // The candidates are picked by the body's CRC-32, which an identification
  // alone makes only now, and only where a DAT gives headers at all.
  if (description.hashes.crc32.empty()) {
    if (!GivesHeaderOfSize(dats, size)) return;
    RomDigest crcs({.sha1 = false});
    reread(description.header, hash_end, crcs);
    description.hashes.crc32 = crcs.Finish().crc32;
  }
  for (const HeaderBytes& header : dats.HeaderCandidates(description.hashes)) {
    RomDigest digest(HeaderedOnly(dats.HashesNeeded(size)), 0);
    reread(header, hash_end, digest);
    for (DatMatch& match : dats.MatchAll(AsHeadered(digest.Finish()))) {
      if (!match.headered) continue;
      description.dat = std::move(match);
      description.found_with_dat_header = true;
      return;
    }
  }
}

// The header the DAT entry that names the ROM gives, and the warning when
// the ROM's own is not that one.
void NoteDatHeader(ImageDescription& description, const DatLibrary& dats) {
  if (!description.dat) return;
  const std::string_view given = dats.EntryOf(*description.dat).header;
  if (given.size() != 2 * kHeaderLength) return;
  HeaderBytes header{};
  for (std::size_t i = 0; i < header.size(); ++i) {
    const char* const pair = given.data() + 2 * i;
    const auto [end, error] = std::from_chars(pair, pair + 2, header[i], 16);
    // A DAT read back from the cache gives its texts as the entry holds
    // them: one that is no header names none.
    if (error != std::errc() || end != pair + 2) return;
  }
  description.dat_header = header;
  if (!HeaderDifferences(description).empty()) {
    description.warnings.emplace_back(kHeaderDiffersFromDatWarning);
  }
}

// Identifies the ROM against the DATs: as it is, else with a DAT's header.
void Identify(ImageDescription& description, const DatLibrary& dats,
              const RereadWithHeader& reread) {
  SetMatches(description, dats.MatchAll(description.hashes));
  if (!description.dat) FindWithDatHeader(description, dats, reread);
  NoteDatHeader(description, dats);
}

// Feeds the file's bytes from offset from to its end to digest: from bytes
// when the file was read whole, else from the file.
void FeedFile(FileRecord& file, std::optional<std::span<const unsigned char>> bytes,
              std::int64_t from, RomDigest& digest) {
  if (bytes) {
    if (static_cast<std::int64_t>(bytes->size()) > from) {
      digest.Update(bytes->subspan(static_cast<std::size_t>(from)));
    }
    return;
  }
  const ReadBuffer block(static_cast<std::size_t>(kPassBlockLength));
  file.Seek(from);
  for (std::int64_t got; (got = file.Read(block.get(), kPassBlockLength)) > 0;) {
    digest.Update(std::span<const unsigned char>(block.get(), static_cast<std::size_t>(got)));
  }
}

// A headerless ROM file: every byte is ROM.
ImageDescription DescribeHeaderless(FileRecord& file,
                                    std::optional<std::span<const unsigned char>> bytes,
                                    const DescribeOptions& options) {
  ImageDescription description;
  description.headerless = true;
  description.basis = ImageDescription::Basis::kFile;
  description.hashes = HashAllOf(file, bytes, HashesWanted(options, file.Size(), 0), 0);
  description.length = description.hashes.length;
  if (options.dats) {
    Identify(description, *options.dats,
             [&](const HeaderBytes& header, std::int64_t /*hash_end*/, RomDigest& digest) {
               digest.Update(header);
               FeedFile(file, bytes, 0, digest);
             });
  }
  DropUnaskedHashes(description.hashes, options.extra_hashes);
  return description;
}

// A file longer than its image, which no DAT knows as declared, may be known
// by all its bytes.
void MatchWholeFile(FileRecord& file, std::optional<std::span<const unsigned char>> bytes,
                    const DescribeOptions& options, ImageDescription& description) {
  if (!options.dats || description.dat || file.Size() <= description.hashes.length) return;
  RomHashes whole =
      HashAllOf(file, bytes, HashesWanted(options, file.Size(), kHeaderLength), kHeaderLength);
  std::vector<DatMatch> matches = options.dats->MatchAll(whole);
  if (matches.empty()) return;
  DropUnaskedHashes(whole, options.extra_hashes);
  description.hashes = std::move(whole);
  description.basis = ImageDescription::Basis::kFile;
  SetMatches(description, std::move(matches));
  NoteDatHeader(description, *options.dats);
}

// Whether only a DAT's header in place of the ROM's own can name the ROM
// whose checksums end at hash_end (OnlyDatHeaderCanName), told where its
// bytes are at hand before they are digested.
// body_crc32 receives the CRC-32 of the bytes after the header when it was
// made to tell.
using OnlyDatHeaderNames = std::function<bool(std::int64_t hash_end, std::string& body_crc32)>;

// Describes an image from its header bytes (those the pack holds, at least
// 6) and a pass over its bytes: run_pass(plan, digest) feeds the ROM's bytes
// the plan names to digest and returns the late signature; reread feeds them
// again after another header.
template <typename RunPass>
ImageDescription DescribeFromHeader(std::span<const unsigned char> header,
                                    std::int64_t bytes_to_end,
                                    std::optional<std::int64_t> bytes_to_next,
                                    const DescribeOptions& options, RunPass run_pass,
                                    const RereadWithHeader& reread,
                                    const OnlyDatHeaderNames& only_dat_header = {}) {
  ImageDescription description;
  description.header = PaddedHeader(header);
  description.facts = ReadImageFacts(description.header, bytes_to_end);
  // The copy's length and the ROM's bytes follow the one rule of what the
  // header declares.
  const std::int64_t image_length = ImageLengthOf(header, bytes_to_end);
  const PassPlan plan = PlanPass(DeclareImage(header, bytes_to_end).length, image_length,
                                 bytes_to_end, bytes_to_next);

  HashSelection hashes = HashesWanted(options, plan.hash_end, kHeaderLength);
  std::string body_crc32;
  if (options.dats) {
    // The headered digests of the ROM as it is would name nothing: only those
    // asked for are made.
    if (only_dat_header && only_dat_header(plan.hash_end, body_crc32)) {
      hashes.sha1_headered = options.extra_hashes.sha1_headered;
      hashes.md5_headered = hashes.sha256_headered = false;
    }
  }
  RomDigest digest(hashes);
  const std::optional<std::int64_t> late_signature = run_pass(plan, digest);

  description.length = ExtractedLength(image_length, bytes_to_end, late_signature);
  description.hashes = digest.Finish();
  // An identification alone need not make the CRC-32 again.
  if (description.hashes.crc32.empty()) description.hashes.crc32 = std::move(body_crc32);
  for (const std::string_view warning : HeaderWarnings(description.facts)) {
    description.warnings.emplace_back(warning);
  }
  if (!plan.cut_warning.empty()) description.warnings.emplace_back(plan.cut_warning);
  if (options.dats) Identify(description, *options.dats, reread);
  // A checksum made only to identify the ROM is not reported.
  DropUnaskedHashes(description.hashes, options.extra_hashes);
  return description;
}

// The pass of ImagePass over an image held whole in memory, the file's
// bytes from its start: no block, no carry, one search.
std::optional<std::int64_t> PassOverBytes(std::span<const unsigned char> bytes,
                                          const PassPlan& plan, RomDigest& digest,
                                          const std::string& path) {
  // The file's size was taken when it was opened; one that has shrunk since
  // ends short of what the plan counted on.
  if (static_cast<std::int64_t>(bytes.size()) < plan.pass_end) {
    throw EInOutError(FailureKind::kReadBeyondEndOfFile, path);
  }
  digest.Update(bytes.first(static_cast<std::size_t>(plan.hash_end)));
  if (!plan.searching) return std::nullopt;
  const std::ptrdiff_t index =
      FindSignature(bytes.data() + kLateSignatureSearchStart,
                    static_cast<std::size_t>(plan.search_end - kLateSignatureSearchStart));
  if (index < 0) return std::nullopt;
  return kLateSignatureSearchStart + index;
}

// Describes the image at the start of a loose file whose bytes are read
// whole: the same description as DescribeImage(file, 0, none, options).
ImageDescription DescribeBytes(std::span<const unsigned char> bytes, const FileRecord& file,
                               const DescribeOptions& options) {
  if (bytes.size() < static_cast<std::size_t>(kFlags6Offset)) {
    throw EInOutError(FailureKind::kReadBeyondEndOfFile, file.Path());
  }
  const std::span<const unsigned char> header =
      bytes.first(std::min<std::size_t>(bytes.size(), kHeaderLength));
  return DescribeFromHeader(
      header, file.Size(), std::nullopt, options,
      [&](const PassPlan& plan, RomDigest& digest) {
        return PassOverBytes(bytes, plan, digest, file.Path());
      },
      [&](const HeaderBytes& dat_header, std::int64_t hash_end, RomDigest& digest) {
        digest.Update(dat_header);
        if (hash_end > kHeaderLength) {
          digest.Update(
              bytes.subspan(kHeaderLength, static_cast<std::size_t>(hash_end) - kHeaderLength));
        }
      },
      [&](std::int64_t hash_end, std::string& body_crc32) {
        return options.dats != nullptr && static_cast<std::int64_t>(bytes.size()) >= hash_end &&
               OnlyDatHeaderCanName(bytes.first(static_cast<std::size_t>(hash_end)), *options.dats,
                                    body_crc32);
      });
}

// StartsWithImageSignature for a file's bytes read whole.
bool StartsWithSignature(std::span<const unsigned char> bytes) {
  return bytes.size() >= static_cast<std::size_t>(kSignatureLength) &&
         std::equal(std::begin(kImageSignature), std::end(kImageSignature), bytes.begin());
}

}  // namespace

std::vector<int> HeaderDifferences(const ImageDescription& description) {
  std::vector<int> bytes;
  if (!description.dat_header) return bytes;
  for (int i = 0; i < kHeaderLength; ++i) {
    if (description.headerless || description.header[static_cast<std::size_t>(i)] !=
                                      (*description.dat_header)[static_cast<std::size_t>(i)]) {
      bytes.push_back(i);
    }
  }
  return bytes;
}

ImageDescription DescribeImage(FileRecord& pack, std::int64_t image_offset,
                               std::optional<std::int64_t> next_image_offset,
                               const DescribeOptions& options) {
  const std::int64_t entry = pack.Position();
  const std::int64_t bytes_to_end = pack.Size() - image_offset;
  std::optional<std::int64_t> bytes_to_next;
  if (next_image_offset && *next_image_offset > image_offset) {
    bytes_to_next = *next_image_offset - image_offset;
  }

  ImagePass pass(pack, image_offset);
  // The ROM's bytes mostly end where the next image starts; a pass that goes
  // on reads the rest block by block.
  const std::span<const unsigned char> header =
      pass.ReadFirstBlock(bytes_to_next.value_or(kPassBlockLength));
  return DescribeFromHeader(
      header, bytes_to_end, bytes_to_next, options,
      [&](const PassPlan& plan, RomDigest& digest) {
        const std::optional<std::int64_t> late = pass.Run(plan, digest);
        pack.Seek(entry);
        return late;
      },
      [&](const HeaderBytes& dat_header, std::int64_t hash_end, RomDigest& digest) {
        digest.Update(dat_header);
        const ReadBuffer block(static_cast<std::size_t>(kPassBlockLength));
        pack.Seek(image_offset + kHeaderLength);
        for (std::int64_t left = hash_end - kHeaderLength; left > 0;) {
          const std::int64_t got = pack.Read(block.get(), std::min(left, kPassBlockLength));
          if (got == 0) break;
          digest.Update(std::span<const unsigned char>(block.get(), static_cast<std::size_t>(got)));
          left -= got;
        }
        pack.Seek(entry);
      });
}

std::span<unsigned char> FileBytesRoom::Take(std::int64_t size) {
  if (capacity_ < size) {
    bytes_.reset();
    bytes_ = ReadBuffer(static_cast<std::size_t>(size));
    capacity_ = size;
  }
  return {bytes_.get(), static_cast<std::size_t>(size)};
}

const ImageDescription* DescriptionIn(const Result<FileDescription>& file) {
  return file.ok() && file->completion.ok() ? &file->description : nullptr;
}

Result<FileDescription> DescribeImageFile(const std::string& path, const DescribeOptions& options) {
  FileBytesRoom room;
  return DescribeImageFile(path, options, room);
}

Result<FileDescription> DescribeImageFile(const std::string& path, const DescribeOptions& options,
                                          FileBytesRoom& room) {
  FileRecord file;
  file.Bind(path);
  return DescribeBoundImageFile(file, options, room);
}

Result<FileDescription> DescribeBoundImageFile(FileRecord& file, const DescribeOptions& options,
                                               FileBytesRoom& room, LooseFile how) {
  const std::string& path = file.Path();
  if (!file.IsOpen()) {
    if (std::optional<Failure> failure = file.OpenForReading()) return std::move(*failure);
  }
  ScopedClose closer(file);
  // A file only a DAT can tell to be a ROM is read only when one may.
  if (how == LooseFile::kHeaderless &&
      (options.dats == nullptr || !options.dats->MayNameFileOfSize(file.Size()))) {
    return MakeFailure(FailureKind::kNotAnImage, path);
  }
  bool image = true;
  FileDescription described;
  ImageDescription& description = described.description;
  described.completion = Capture([&] {
    // A file of a usual size is read whole in one go and described from
    // memory; a larger one in blocks, as an image of a pack is.
    std::optional<std::span<const unsigned char>> bytes;
    if (file.Size() <= kWholeFileReadLimit) {
      const std::span<unsigned char> into = room.Take(file.Size());
      bytes = into.first(static_cast<std::size_t>(file.ReadUnbuffered(into.data(), file.Size())));
    }
    const bool headerless = how == LooseFile::kHeaderless || IsHeaderlessName(path);
    if (!headerless && (bytes ? !StartsWithSignature(*bytes) : !StartsWithImageSignature(file))) {
      image = false;
      return;
    }
    const auto describe = [&](const DescribeOptions& with) {
      if (headerless) {
        description = DescribeHeaderless(file, bytes, with);
        return;
      }
      description =
          bytes ? DescribeBytes(*bytes, file, with) : DescribeImage(file, 0, std::nullopt, with);
      description.basis = ImageDescription::Basis::kDeclared;
      MatchWholeFile(file, bytes, with, description);
    };
    describe(options);
    // An identification alone leaves out the checksums that no entry of the
    // ROM's size is found by; an entry found by its SHA-1 whatever size it
    // gives may still name a ROM that nothing named so, and the full
    // description finds it.
    if (options.identify_only && !description.dat) {
      DescribeOptions full = options;
      full.identify_only = false;
      describe(full);
    }
    closer.Close();
    if (headerless) image = how != LooseFile::kHeaderless || description.dat.has_value();
  });
  if (!image) return MakeFailure(FailureKind::kNotAnImage, path);
  // What was made of a file that failed is no description.
  if (!described.completion.ok()) description = ImageDescription();
  return described;
}

}  // namespace kestrix
