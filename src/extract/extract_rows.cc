#include "extract/extract_rows.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "common/output_folder.h"
#include "common/text.h"
#include "dat/dat_library.h"
#include "extract/image_extractor.h"
#include "ident/image_description.h"
#include "pack/scan_alongside.h"

namespace kestrix {
namespace {

bool IsRowSelected(const std::vector<bool>& selected, int index) {
  const auto place = static_cast<std::size_t>(index);
  return place < selected.size() && selected[place];
}

// Identifies rows against the DATs, reading the pack through a record of its
// own, opened at the first row that asks.
class RowIdentifier {
 public:
  RowIdentifier(const std::string& pack_path, const DatLibrary& dats)
      : pack_path_(pack_path), dats_(dats) {}

  // Opens the pack at the first call; the failure when it cannot be opened.
  std::optional<Failure> Open() {
    if (pack_.IsOpen()) return std::nullopt;
    pack_.Bind(pack_path_);
    return pack_.OpenForReading();
  }

  // The DAT entry that names the image at offset, cut where next_image
  // starts, if any. The pack must be open.
  std::optional<DatMatch> Identify(std::int32_t offset, std::optional<std::int64_t> next_image) {
    const ImageDescription description =
        DescribeImage(pack_, offset, next_image, {.extra_hashes = {}, .dats = &dats_});
    return description.dat;
  }

 private:
  std::string pack_path_;
  const DatLibrary& dats_;
  FileRecord pack_;
};

// The walk over the rows, with what it has told so far.
class RowWalk {
 public:
  RowWalk(const ExtractRequest& request, FileRecord& pack_file, ExtractListener* listener)
      : request_(request),
        pack_file_(pack_file),
        listener_(listener),
        names_(request.names),
        checking_(request.clean && request.dats != nullptr) {
    if ((request.names == NameRule::kDat || checking_) && request.dats != nullptr) {
      identifier_.emplace(request.pack_path, *request.dats);
    }
    report_.checked = checking_;
  }

  ExtractReport Run() {
    report_.folder_failure = folder_.Open(request_.folder, request_.make_folder);
    if (report_.folder_failure && request_.policy == RowPolicy::kPassOver) return report_;
    try {
      for (int index = 0; HasRow(index); ++index) {
        if (request_.all || IsRowSelected(request_.selected, index)) Extract(index);
      }
    } catch (const Exception& failure) {
      report_.ended_by = failure.failure();
    } catch (const std::bad_alloc&) {
      report_.ended_by = OutOfMemoryFailure();
    }
    return std::move(report_);
  }

 private:
  bool HasRow(int index) const {
    if (request_.feed != nullptr) return request_.feed->WaitForRow(index);
    return index < request_.list.Count();
  }

  // The list is read holding the feed's guard, if any; the row's texts stay
  // where they are as the list grows.
  std::unique_lock<std::mutex> HoldList() const {
    if (request_.feed == nullptr) return {};
    return std::unique_lock(request_.feed->Guard());
  }

  GameRow RowAt(int index) const {
    const std::unique_lock hold = HoldList();
    return request_.list[index];
  }

  void Extract(int index) {
    const GameRow row = RowAt(index);
    std::int32_t image_offset = row.offset;
    if (request_.policy == RowPolicy::kWindow) {
      // The offset is read back from the cell as the list shows it.
      std::string cell = "$";
      cell += OffsetCell(row);
      image_offset = StrToInt(cell);
    } else if (row.offset == kNoOffset) {
      return Tell({.index = index, .result = RowResult::kNoImage});
    }

    std::optional<DatMatch> match;
    if (identifier_) {
      if (std::optional<Failure> failure = identifier_->Open()) {
        return Tell({.index = index,
                     .result = RowResult::kCannotOpenPack,
                     .path = request_.pack_path,
                     .failure = std::move(failure)});
      }
      std::optional<std::int64_t> next_image;
      {
        const std::unique_lock hold = HoldList();
        next_image = NextListedImage(request_.list, index);
      }
      match = identifier_->Identify(row.offset, next_image);
    }
    const std::string name = names_.For(row, index + 1, match ? &match->rom : nullptr);
    if (name.empty() && request_.policy == RowPolicy::kPassOver) {
      return Tell({.index = index, .result = RowResult::kNoName});
    }
    if (report_.folder_failure) {
      Failure failure = *report_.folder_failure;
      failure.path = OutputFileName(folder_.PathOf(name));
      return Tell({.index = index,
                   .result = RowResult::kCannotCreate,
                   .path = failure.path,
                   .failure = std::move(failure)});
    }

    ImageCopy copy{
        .existing = request_.no_clobber ? os::ExistingName::kKeep : os::ExistingName::kReplace,
        .clean = request_.clean,
        .signatures = request_.signatures};
    // The file is read back while it is still open, through the descriptor
    // that wrote it.
    std::vector<WrittenMismatch> mismatches;
    if (checking_ && match) {
      copy.read_back = [&](FileRecord& output) {
        mismatches = CheckWrittenFile(output, request_.dats->EntryOf(*match), match->headered);
      };
    }
    ExtractOutcome outcome =
        ExtractImage(pack_file_, request_.pack_path, folder_, name, image_offset, copy);
    switch (outcome.result) {
      case ExtractResult::kWritten:
        return Written(index, std::move(outcome), std::move(match), std::move(mismatches));
      case ExtractResult::kNameTaken:
        return Tell({.index = index,
                     .result = RowResult::kLeftAlone,
                     .path = std::move(outcome.output_path)});
      case ExtractResult::kCannotOpenPack:
        return Tell({.index = index,
                     .result = RowResult::kCannotOpenPack,
                     .path = request_.pack_path,
                     .failure = std::move(outcome.failure)});
      case ExtractResult::kCannotCreateFile:
        return Tell({.index = index,
                     .result = RowResult::kCannotCreate,
                     .path = std::move(outcome.output_path),
                     .failure = std::move(outcome.failure)});
    }
  }

  // Counts a file written, with its check against the DATs, and tells it.
  void Written(int index, ExtractOutcome outcome, std::optional<DatMatch> match,
               std::vector<WrittenMismatch> mismatches) {
    ++report_.written;
    RowOutcome row{.index = index,
                   .path = std::move(outcome.output_path),
                   .length = outcome.length,
                   .wanted = outcome.wanted,
                   .cut = request_.clean ? outcome.cut : CopyCut::kNone};
    if (row.cut != CopyCut::kNone) ++report_.cut_short;
    if (checking_) {
      if (!match) {
        row.check = WrittenCheck::kInNoDat;
        ++report_.in_no_dat;
      } else {
        row.mismatches = std::move(mismatches);
        row.check = row.mismatches.empty() ? WrittenCheck::kMatches : WrittenCheck::kDiffers;
        ++(row.mismatches.empty() ? report_.verified : report_.mismatched);
        row.match = std::move(match);
      }
    }
    if (listener_ != nullptr) listener_->RowDone(row);
  }

  // Counts and tells a row that was not written.
  void Tell(RowOutcome outcome) {
    if (outcome.result == RowResult::kNoImage) {
      ++report_.no_image;
    } else if (outcome.result == RowResult::kLeftAlone) {
      ++report_.left_alone;
    } else {
      ++report_.refused;
    }
    if (!report_.first_refusal) report_.first_refusal = outcome;
    if (listener_ != nullptr) listener_->RowDone(outcome);
  }

  const ExtractRequest& request_;
  FileRecord& pack_file_;
  ExtractListener* listener_;
  OutputNames names_;
  OutputFolder folder_;
  bool checking_;
  std::optional<RowIdentifier> identifier_;
  ExtractReport report_;
};

}  // namespace

ExtractReport ExtractRows(const ExtractRequest& request, FileRecord& pack_file,
                          ExtractListener* listener) {
  return RowWalk(request, pack_file, listener).Run();
}

}  // namespace kestrix
