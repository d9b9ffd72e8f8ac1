#include "extract/image_extractor.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/output_folder.h"
#include "common/platform.h"
#include "common/read_buffer.h"
#include "common/text.h"
#include "extract/image_extraction.h"
#include "inputs/input_files.h"
#include "pack/image_extent.h"
#include "pack/image_length.h"
#include "pack/pack_layout.h"
#include "pack/signature_index.h"
#include "pack/signature_search.h"

namespace kestrix {
namespace {

constexpr std::string_view kImageExtension = ".NES";

// Copies from the pack's position into output, block by block. The output
// never grows beyond image_length bytes, and a signature met after the first
// block marks the next image: the copy ends right before it. Each block after
// the first starts a signature's length before the end of the last, in the
// pack and in the output alike, so a signature across two blocks is whole in
// the later one. The blocks and where the copy ends are image_extent.h's.
// Returns whether the next image's signature ended the copy.
bool CopyImage(FileRecord& pack_file, FileRecord& output, std::int64_t image_length) {
  // The first block starts with the image's own signature and is never
  // searched: its bytes go from the pack to the output inside the system,
  // never through this program's memory.
  const std::int64_t start = pack_file.Position();
  const std::int64_t first_block = std::min(kExtractBlockLength, pack_file.Size() - start);
  const std::int64_t head = std::min(first_block, image_length);
  // A copy that comes up short means the pack was cut since it was opened.
  if (pack_file.CopyTo(output, head) < head) {
    throw EInOutError(FailureKind::kReadBeyondEndOfFile, pack_file.Path());
  }
  // Done when the image or the pack ends within the first block.
  if (head >= image_length || start + first_block >= pack_file.Size()) return false;
  pack_file.Seek(start + kExtractBlockLength - kSignatureLength);

  // Left uninitialised: every pass uses only the bytes its read delivered.
  const ReadBuffer block(static_cast<std::size_t>(kExtractBlockLength));
  for (;;) {
    const std::int64_t got = pack_file.Read(block.get(), kExtractBlockLength);
    const bool pack_ended = pack_file.AtEnd();
    // The end is the one the pack had when it was opened. A read that comes
    // up short of it means the pack was cut during the copy; going on would
    // read the same overlap again and again.
    if (got < kExtractBlockLength && !pack_ended) {
      throw EInOutError(FailureKind::kReadBeyondEndOfFile, pack_file.Path());
    }

    // Each block is written where it starts in the pack; the overlap is
    // written again with the same bytes.
    if (output.Position() > 0) output.Seek(output.Position() - kSignatureLength);
    const std::int64_t room = image_length - output.Position();

    // Searched only as far as a signature could still cut the copy short,
    // since one at or beyond the image's end changes nothing.
    const std::int64_t searched = std::min(got, room + kSignatureLength - 1);
    const std::ptrdiff_t next_image =
        FindSignature(block.get(), static_cast<std::size_t>(searched));

    std::int64_t count = got;
    if (next_image >= 0) {
      count = next_image;
    } else {
      pack_file.Seek(pack_file.Position() - kSignatureLength);
    }
    count = std::min(count, room);

    const std::int64_t written = output.Write(block.get(), count);
    if (written != count) throw EInOutError(FailureKind::kDiskFull, output.Path());
    if (next_image >= 0) return count < room;
    if (got == 0 || pack_ended || output.Position() >= image_length) return false;
  }
}

// Where the copy of the image at the pack's position ends, as CopyImage would
// end it, when the scan's signatures tell: the length to copy and whether the
// next image ends it. Nothing when they cannot tell (none given, another
// version of the pack, or bytes they do not cover).
std::optional<std::pair<std::int64_t, bool>> KnownExtent(FileRecord& pack_file,
                                                         std::int64_t image_length,
                                                         const SignatureIndex* signatures) {
  if (signatures == nullptr || !pack_file.OpenedVersion()) return std::nullopt;
  const std::int64_t start = pack_file.Position();
  const std::int64_t bytes_to_end = pack_file.Size() - start;
  const std::optional<std::optional<std::int64_t>> late_signature = signatures->LateSignature(
      *pack_file.OpenedVersion(), start, LateSignatureSearchEnd(image_length, bytes_to_end));
  if (!late_signature) return std::nullopt;
  return std::pair(ExtractedLength(image_length, bytes_to_end, *late_signature),
                   late_signature->has_value());
}

// The first image signature lying wholly inside [from, limit) of the pack,
// searched by reading those bytes; a read that fails raises its error, and
// bytes the pack no longer holds are not searched.
std::optional<std::int64_t> SearchSignature(const FileRecord& pack_file, std::int64_t from,
                                            std::int64_t limit) {
  constexpr std::int64_t kPieceLength = 256 * 1024;
  SignatureIndex found;
  found.Start(std::nullopt, from);
  const ReadBuffer piece(
      static_cast<std::size_t>(std::min(kPieceLength, std::max<std::int64_t>(limit - from, 1))));
  for (std::int64_t at = from; at < limit;) {
    const std::int64_t want = std::min(kPieceLength, limit - at);
    const os::Transfer got = pack_file.ReadShared(at, piece.get(), want);
    if (got.error != 0) throw EInOutError(FailureFromErrno(got.error, pack_file.Path()));
    found.Take(at, {piece.get(), static_cast<std::size_t>(got.count)});
    at += got.count;
    const std::optional<std::optional<std::int64_t>> first = found.FirstSignature(from, at);
    if (first && *first) return *first;
    if (got.count < want) break;
  }
  return std::nullopt;
}

// Where the clean copy of the image at the pack's position ends: the image
// as its header declares it (declared bytes), cut where the pack ends or
// where the first image signature after the header starts, as the image's
// description cuts it. The scan's signatures tell where they cover those
// bytes; elsewhere they are searched here. The length to copy and whether
// the next image ends it.
std::pair<std::int64_t, bool> CleanExtent(const FileRecord& pack_file, std::int64_t start,
                                          std::int64_t declared, const SignatureIndex* signatures) {
  const std::int64_t bytes_to_end = pack_file.Size() - start;
  const std::int64_t length = std::min(declared, bytes_to_end);
  // A signature that starts before the declared end cuts the image.
  const std::int64_t from = start + kHeaderLength;
  const std::int64_t limit = start + std::min(bytes_to_end, declared + kSignatureLength - 1);
  std::optional<std::optional<std::int64_t>> next;
  if (signatures != nullptr && pack_file.OpenedVersion()) {
    next = signatures->FirstSignature(*pack_file.OpenedVersion(), from, limit);
  }
  if (!next) next = SearchSignature(pack_file, from, limit);
  if (*next && **next - start < length) return {**next - start, true};
  return {length, false};
}

// The pack's file, which no output may replace; none for a pack served from
// memory.
std::optional<os::FileIdentity> PackIdentity(const FileRecord& pack_file) {
  if (!pack_file.OpenedVersion()) return std::nullopt;
  return pack_file.OpenedVersion()->identity;
}

}  // namespace

std::string OutputFileName(std::string_view path) {
  const std::string extension = ExtractFileExt(path);
  if (extension.empty() || UpperCase(extension) == kImageExtension) return std::string(path);
  std::string name(path.substr(0, path.size() - extension.size()));
  name += kImageExtension;
  return name;
}

ImageExtraction::ImageExtraction(FileRecord& pack_file, const OutputFolder& folder,
                                 const ImageCopy& copy)
    : pack_file_(pack_file), folder_(folder), copy_(copy) {}

ImageExtraction::~ImageExtraction() {
  // The output stays on disk with what was written, but for a clean file,
  // which is whole or none; an error on its way out is the one to report,
  // so the closing is quiet.
  {
    ScopedClose pack_closer(pack_file_);
    ScopedClose output_closer(output_);
  }
  if (!temporary_.empty()) os::RemoveFileIn(folder_.Handle(), temporary_, created_);
}

Status ImageExtraction::Open(const std::string& pack_path) {
  // A record that holds the bytes of an archive's member reads them again;
  // bound anew it would read the path, which no file holds.
  if (!pack_file_.HoldsItsBytes() || pack_file_.Path() != pack_path) pack_file_.Bind(pack_path);
  if (std::optional<Failure> failure = pack_file_.OpenForReading()) return std::move(*failure);
  return Status();
}

Result<Creation> ImageExtraction::Create(const std::string& name, os::ExistingName existing) {
  name_ = OutputFileName(name);
  output_path_ = OutputFileName(folder_.PathOf(name));
  Result<Creation> created = MakeOutput(existing);
  // Whatever keeps the output from being made leaves the pack closed.
  if (!created || *created == Creation::kNameTaken) {
    pack_file_.Close();
    return created;
  }
  created_ = output_.Identity();
  return created;
}

Result<Creation> ImageExtraction::MakeOutput(os::ExistingName existing) {
  if (copy_.inputs != nullptr) {
    if (std::optional<Failure> refusal = copy_.inputs->RefuseOutputIn(folder_, name_)) {
      return std::move(*refusal);
    }
  }
  existing_ = existing;
  pack_identity_ = PackIdentity(pack_file_);
  if (!copy_.clean) {
    // Handing the pack to the creation keeps the pack from being emptied
    // when the output's name leads to it.
    return output_.CreateInFolder(folder_, name_, &pack_file_, existing);
  }
  // The name is looked at now, so that a row is refused or left alone as
  // it would be by a creation, and taken only when the file is whole.
  os::OpenedFile checked =
      os::CheckNameIn(folder_.Handle(), name_, output_path_, pack_identity_, existing);
  if (checked.failure) return std::move(*checked.failure);
  if (checked.name_taken) return Creation::kNameTaken;
  if (std::optional<Failure> failure =
          output_.CreateTemporaryInFolder(folder_, name_, temporary_)) {
    temporary_.clear();
    return std::move(*failure);
  }
  return Creation::kCreated;
}

void ImageExtraction::Measure(std::int32_t image_offset) {
  image_offset_ = image_offset;
  pack_file_.Seek(image_offset);
  if (copy_.clean) {
    image_length_ = DeclaredImageLength(pack_file_);
    known_extent_ = CleanExtent(pack_file_, image_offset, image_length_, copy_.signatures);
    return;
  }
  image_length_ = ImageLength(pack_file_);
  known_extent_ = KnownExtent(pack_file_, image_length_, copy_.signatures);
}

void ImageExtraction::Copy() {
  if (!known_extent_) {
    next_image_ = CopyImage(pack_file_, output_, image_length_);
    return;
  }
  std::int64_t length = known_extent_->first;
  if (HeaderLeftOut()) {
    pack_file_.Seek(image_offset_ + kHeaderLength);
    length = std::max<std::int64_t>(length - kHeaderLength, 0);
  }
  // A copy that comes up short means the pack was cut since it was opened.
  if (pack_file_.CopyTo(output_, length) < length) {
    throw EInOutError(FailureKind::kReadBeyondEndOfFile, pack_file_.Path());
  }
  next_image_ = known_extent_->second;
  // The header given takes the place of the image's own.
  if (copy_.clean && copy_.header && output_.Size() >= kHeaderLength) {
    output_.Seek(0);
    if (output_.Write(copy_.header->data(), kHeaderLength) != kHeaderLength) {
      throw EInOutError(FailureKind::kDiskFull, output_.Path());
    }
  }
}

bool ImageExtraction::HeaderLeftOut() const { return copy_.clean && copy_.headerless; }

std::int64_t ImageExtraction::Wanted() const {
  return HeaderLeftOut() ? std::max<std::int64_t>(image_length_ - kHeaderLength, 0) : image_length_;
}

void ImageExtraction::CopyAgain() {
  output_.Truncate();
  pack_file_.Seek(image_offset_);
  Copy();
}

Result<ExtractOutcome> ImageExtraction::Finish() {
  ExtractOutcome outcome;
  outcome.output_path = output_path_;
  // The copy's steps back never shorten the output: it ends at the furthest
  // byte written.
  outcome.length = output_.Size();
  outcome.wanted = Wanted();
  if (outcome.length < outcome.wanted) {
    outcome.cut = next_image_ ? CopyCut::kNextImage : CopyCut::kEndOfPack;
  }
  if (copy_.read_back) copy_.read_back(output_);
  pack_file_.Close();
  output_.Close();
  if (temporary_.empty()) return outcome;
  os::OpenedFile moved =
      os::MoveFileIn(folder_.Handle(), temporary_, name_, output_path_, pack_identity_, existing_);
  if (moved.failure || moved.name_taken) {
    os::RemoveFileIn(folder_.Handle(), temporary_, created_);
  }
  temporary_.clear();
  if (moved.failure) return std::move(*moved.failure);
  if (moved.name_taken) outcome.result = ExtractResult::kNameTaken;
  return outcome;
}

void ImageExtraction::Discard() {
  {
    ScopedClose output_closer(output_);
    ScopedClose pack_closer(pack_file_);
  }
  os::RemoveFileIn(folder_.Handle(), temporary_.empty() ? name_ : temporary_, created_);
  temporary_.clear();
}

LeftOutput ImageExtraction::Left() const {
  return {.path = output_path_,
          .written = temporary_.empty() && output_.IsOpen() ? output_.Size() : 0,
          .wanted = Wanted(),
          .kept = temporary_.empty()};
}

Result<ExtractOutcome> ExtractImage(FileRecord& pack_file, const std::string& pack_path,
                                    const OutputFolder& folder, const std::string& name,
                                    std::int32_t image_offset, const ImageCopy& copy) {
  return Capture([&]() -> Result<ExtractOutcome> {
    ImageExtraction extraction(pack_file, folder, copy);
    if (Status opened = extraction.Open(pack_path); !opened) return opened.failure();
    Result<Creation> created = extraction.Create(name, copy.existing);
    if (!created) return std::move(created.failure());
    if (*created == Creation::kNameTaken) {
      return ExtractOutcome{.result = ExtractResult::kNameTaken,
                            .output_path = extraction.OutputPath()};
    }
    // From here on an error leaves through the extraction's closing: both
    // files are closed quietly, and the output stays on disk with what was
    // written.
    extraction.Measure(image_offset);
    {
      BusyCursor busy;
      extraction.Copy();
    }
    return extraction.Finish();
  });
}

Result<ExtractOutcome> ExtractImage(FileRecord& pack_file, const std::string& pack_path,
                                    const std::string& output_path, std::int32_t image_offset,
                                    const SignatureIndex* signatures) {
  // The folder part, delimiter included, and the name after it.
  const std::string folder_part = ExtractFilePath(output_path);
  const std::string name = output_path.substr(folder_part.size());
  OutputFolder folder;
  if (std::optional<Failure> failure = folder.Open(folder_part)) {
    // The pack is opened first, as a creation by path would have it.
    pack_file.Bind(pack_path);
    if (std::optional<Failure> pack_failure = pack_file.OpenForReading()) {
      return std::move(*pack_failure);
    }
    pack_file.Close();
    failure->path = OutputFileName(output_path);
    return std::move(*failure);
  }
  return ExtractImage(pack_file, pack_path, folder, name, image_offset, {.signatures = signatures});
}

}  // namespace kestrix
