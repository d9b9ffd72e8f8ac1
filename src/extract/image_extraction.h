// ExtractImage taken a step at a time, for the extract walk (row_walk.h):
// the steps after the output is made raise their Exception, which the walk
// turns into its completion. Not for the front ends, which call ExtractRows.
#ifndef KESTRIX_EXTRACT_IMAGE_EXTRACTION_H_
#define KESTRIX_EXTRACT_IMAGE_EXTRACTION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "common/file_record.h"
#include "common/operating_system.h"
#include "common/result.h"
#include "extract/image_extractor.h"

namespace kestrix {

// One ExtractImage taken a step at a time, so that a walk over many rows can
// create the outputs in row order on its own thread and run copies of known
// extent on another. Both files are closed quietly when it goes, as
// ExtractImage closes them on every way out.
class ImageExtraction {
 public:
  // pack_file is opened by Open and used by every step; folder is held open
  // for the object's life.
  ImageExtraction(FileRecord& pack_file, const OutputFolder& folder, const ImageCopy& copy);
  ~ImageExtraction();
  ImageExtraction(const ImageExtraction&) = delete;
  ImageExtraction& operator=(const ImageExtraction&) = delete;

  // Opens the pack at pack_path; its failure when it cannot be opened.
  Status Open(const std::string& pack_path);
  // Once the pack is open: creates OutputFileName(name) in the folder, with
  // the rule existing for a name already taken. The failure when the output
  // cannot be created, and a name taken, each with nothing left open.
  Result<Creation> Create(const std::string& name, os::ExistingName existing);
  // The output's path, ".NES" rule applied, once Create was called.
  const std::string& OutputPath() const { return output_path_; }
  // Reads the image length at image_offset and, from the signatures, where
  // the copy ends; raises its Exception on a failure.
  void Measure(std::int32_t image_offset);
  // Whether Measure found the copy's extent, so that Copy is one hand-over
  // to the system that touches nothing but the two files.
  bool ExtentKnown() const { return known_extent_.has_value(); }
  // Copies the image; raises as Measure does.
  void Copy();
  // After Copy raised: empties the output and copies again from the start.
  void CopyAgain();
  // Reads the output back (ImageCopy::read_back, which may raise), closes
  // both files and gives the outcome of a file written. A clean file then
  // takes its name: when that is refused (the name taken since Create, or by
  // something that cannot be replaced), the file is removed and the name
  // taken or the failure told, as Create would have told it.
  Result<ExtractOutcome> Finish();
  // Closes both files and removes the output, when its name still leads to
  // the file created.
  void Discard();
  // What a failure after Create leaves at the output.
  LeftOutput Left() const;

 private:
  // Create's checks and the creation, the pack left open.
  Result<Creation> MakeOutput(os::ExistingName existing);
  // Whether the file is the headerless ROM (ImageCopy::headerless).
  bool HeaderLeftOut() const;
  // The length the file should reach.
  std::int64_t Wanted() const;

  FileRecord& pack_file_;
  const OutputFolder& folder_;
  ImageCopy copy_;
  std::string name_;  // the output's name in the folder, ".NES" rule applied
  std::string output_path_;
  os::ExistingName existing_ = os::ExistingName::kReplace;
  std::optional<os::FileIdentity> pack_identity_;  // which no output may replace
  FileRecord output_;
  os::FileIdentity created_;
  // The name a clean file is written under until it is whole; empty once
  // it has taken its own name, or for a file written in place.
  std::string temporary_;
  std::int32_t image_offset_ = 0;
  std::int64_t image_length_ = 0;
  // The length to copy and whether the next image ends it, when the
  // signatures tell.
  std::optional<std::pair<std::int64_t, bool>> known_extent_;
  bool next_image_ = false;
};

}  // namespace kestrix

#endif  // KESTRIX_EXTRACT_IMAGE_EXTRACTION_H_
