#include "ident/image_description.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "common/errors.h"
#include "common/file_record.h"
#include "ident/whole_file_hashes.h"
#include "ines/declared_image.h"
#include "pack/image_extent.h"
#include "pack/image_file_check.h"
#include "pack/image_length.h"
#include "pack/signature_search.h"

namespace kestrix {
namespace {

// Reads of this size go straight from the file into the pass's buffer.
constexpr std::int64_t kPassBlockLength = 256 * 1024;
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
        buffer_(std::make_unique_for_overwrite<unsigned char[]>(
            static_cast<std::size_t>(kCarry + block_length_))) {}

  // Reads the first block and returns the header bytes in it: all 16, or
  // as many as the pack holds from byte 6 on.
  std::span<const unsigned char> ReadFirstBlock() {
    pack_.Seek(image_offset_);
    got_ = pack_.Read(Block(), block_length_);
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
      if (got_ < block_length_) throw EInOutError(FailureKind::kReadBeyondEndOfFile, pack_.Path());
      std::memcpy(buffer_.get(), Block() + got_ - kCarry, kCarry);
      got_ = pack_.Read(Block(), block_length_);
    }
  }

 private:
  unsigned char* Block() { return buffer_.get() + kCarry; }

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
  // kCarry bytes of the block before, then the block. Left uninitialised,
  // as most descriptions read a small part of it: every use stays within
  // the bytes a read delivered.
  std::unique_ptr<unsigned char[]> buffer_;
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

// A name ROM managers give a headerless ROM file.
bool IsHeaderlessName(std::string_view path) {
  if (path.size() < 4) return false;
  std::string ending(path.substr(path.size() - 4));
  for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ending == ".unh";
}

// The checksums reported: those asked for, and the default ones.
void DropUnaskedHashes(RomHashes& hashes, const HashSelection& asked) {
  if (!asked.sha1_headered) hashes.sha1_headered.reset();
  hashes.md5_headered.reset();
  hashes.sha256_headered.reset();
}

// A headerless ROM file: every byte is ROM.
ImageDescription DescribeHeaderless(FileRecord& file, const DescribeOptions& options) {
  ImageDescription description;
  description.headerless = true;
  description.basis = ImageDescription::Basis::kFile;
  HashSelection hashes = options.extra_hashes;
  if (options.dats) hashes |= options.dats->HashesNeeded(file.Size(), 0);
  description.hashes = HashWholeFile(file, hashes, 0);
  description.length = description.hashes.length;
  if (options.dats) SetMatches(description, options.dats->MatchAll(description.hashes));
  DropUnaskedHashes(description.hashes, options.extra_hashes);
  return description;
}

// A file longer than its image, which no DAT knows as declared, may be known
// by all its bytes.
void MatchWholeFile(FileRecord& file, const DescribeOptions& options,
                    ImageDescription& description) {
  if (!options.dats || description.dat || file.Size() <= description.hashes.length) return;
  HashSelection hashes = options.extra_hashes;
  hashes |= options.dats->HashesNeeded(file.Size());
  RomHashes whole = HashWholeFile(file, hashes, kHeaderLength);
  std::vector<DatMatch> matches = options.dats->MatchAll(whole);
  if (matches.empty()) return;
  DropUnaskedHashes(whole, options.extra_hashes);
  description.hashes = std::move(whole);
  description.basis = ImageDescription::Basis::kFile;
  SetMatches(description, std::move(matches));
}

}  // namespace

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
  const std::span<const unsigned char> header = pass.ReadFirstBlock();
  ImageDescription description;
  description.header = PaddedHeader(header);
  description.facts = ReadImageFacts(description.header, bytes_to_end);
  // The copy's length and the ROM's bytes follow the one rule of what the
  // header declares.
  const std::int64_t image_length = ImageLengthOf(header, bytes_to_end);
  const PassPlan plan = PlanPass(DeclareImage(header, bytes_to_end).length, image_length,
                                 bytes_to_end, bytes_to_next);

  HashSelection hashes = options.extra_hashes;
  if (options.dats) hashes |= options.dats->HashesNeeded(plan.hash_end);
  RomDigest digest(hashes);
  const std::optional<std::int64_t> late_signature = pass.Run(plan, digest);
  pack.Seek(entry);

  description.length = ExtractedLength(image_length, bytes_to_end, late_signature);
  description.hashes = digest.Finish();
  if (options.dats) SetMatches(description, options.dats->MatchAll(description.hashes));
  // A checksum made only to identify the ROM is not reported.
  DropUnaskedHashes(description.hashes, options.extra_hashes);
  for (const std::string_view warning : HeaderWarnings(description.facts)) {
    description.warnings.emplace_back(warning);
  }
  if (!plan.cut_warning.empty()) description.warnings.emplace_back(plan.cut_warning);
  return description;
}

FileDescription DescribeImageFile(const std::string& path, const DescribeOptions& options) {
  FileRecord file;
  file.Bind(path);
  FileDescription result;
  result.failure = file.OpenForReading();
  if (result.failure) {
    result.status = FileDescriptionStatus::kCannotOpen;
    return result;
  }
  ScopedClose closer(file);
  try {
    if (IsHeaderlessName(path)) {
      result.description = DescribeHeaderless(file, options);
      closer.Close();
      return result;
    }
    if (!StartsWithImageSignature(file)) {
      result.status = FileDescriptionStatus::kNotAnImage;
      result.failure = MakeFailure(FailureKind::kNotAnImage, path);
      return result;
    }
    result.description = DescribeImage(file, 0, std::nullopt, options);
    result.description->basis = ImageDescription::Basis::kDeclared;
    MatchWholeFile(file, options, *result.description);
    closer.Close();
  } catch (const Exception& failure) {
    result.status = FileDescriptionStatus::kFailed;
    result.failure = failure.failure();
    result.description.reset();
  } catch (const std::bad_alloc&) {
    result.status = FileDescriptionStatus::kFailed;
    result.failure = OutOfMemoryFailure();
    result.description.reset();
  }
  return result;
}

}  // namespace kestrix
