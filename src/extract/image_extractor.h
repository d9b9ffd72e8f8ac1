// Copies one image out of a pack into a file of its own.
#ifndef KESTRIX_EXTRACT_IMAGE_EXTRACTOR_H_
#define KESTRIX_EXTRACT_IMAGE_EXTRACTOR_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/failure.h"
#include "common/file_record.h"
#include "common/operating_system.h"
#include "ines/declared_image.h"
#include "pack/image_extent.h"

namespace kestrix {

class InputFiles;
class OutputFolder;
class SignatureIndex;

enum class ExtractResult {
  kWritten,           // the copy ran to its end
  kCannotOpenPack,    // nothing created
  kCannotCreateFile,  // the pack closed, nothing written
  kNameTaken,         // with os::ExistingName::kKeep: something is at the name, left alone
};

// Why a copy wrote fewer bytes than its image length.
enum class CopyCut { kNone, kNextImage, kEndOfPack };

struct ExtractOutcome {
  ExtractResult result = ExtractResult::kWritten;
  // Why the pack did not open or the output could not be created.
  std::optional<Failure> failure = {};
  // The output's path, ".NES" rule applied.
  std::string output_path = {};
  // For a written file: the bytes written and the image length it was
  // copied towards, and what cut it short when the first is less.
  std::int64_t length = 0;
  std::int64_t wanted = 0;
  CopyCut cut = CopyCut::kNone;
};

// What an extraction that failed after its output was created leaves there.
struct LeftOutput {
  std::string path;          // the output's path, ".NES" rule applied
  std::int64_t written = 0;  // the bytes the file holds
  // The length the copy went towards; 0 when the header was not read.
  std::int64_t wanted = 0;
  // False for a file written whole or not at all (ImageCopy::clean): none
  // stays.
  bool kept = true;
};

// How ExtractImage copies.
struct ImageCopy {
  // What a name already taken in the folder gets.
  os::ExistingName existing = os::ExistingName::kReplace;
  // Write the image as its header declares it (DeclaredImageLength: header,
  // trainer, PRG, CHR, INST-ROM) without the pack's title block, cut where
  // the pack ends or where the first image signature after the header (the
  // next image) starts. The file is written whole or not at all: under a
  // temporary name in the folder, which takes the output's name only once
  // the file is complete and read back, and which any failure removes, so
  // that a file already at the name stays as it was.
  bool clean = false;
  // With clean: the 16 bytes written over the image's own header, or the
  // image written without its header (the headerless ROM).
  std::optional<HeaderBytes> header = {};
  bool headerless = false;
  // Called with the output still open once the copy is done, to read it
  // back through the descriptor that wrote it; what it raises leaves
  // ExtractImage as any later failure does.
  std::function<void(FileRecord& output)> read_back = {};
  // The signatures the scan of the pack took, if any (see ExtractImage).
  const SignatureIndex* signatures = nullptr;
  // The files the command reads, if given: an output whose name leads to
  // one of them is refused as an output that cannot be created
  // (kIsAnInput), and nothing is written.
  const InputFiles* inputs = nullptr;
};

// The name the output is written under: a path whose extension (the text
// from its last "." after the last delimiter) is neither empty nor ".NES" in
// any case gets ".NES" in its place. "GAME.BIN" gives "GAME.NES", "GAME.nes"
// and "ROAD RACER" stay, "DR. ROBO" gives "DR.NES".
std::string OutputFileName(std::string_view path);

// Opens the pack at pack_path in pack_file (read-only), creates the file
// OutputFileName(name) inside folder (held open) and copies the image at
// image_offset: at most its image length, and ending before the next image
// signature met after the first block (the copy's extent, image_extent.h).
// A pack that cannot be opened, or an output that cannot be created (a
// folder at the name, an over-long path, or the pack itself through any
// spelling), is an outcome with the failure. Any later failure raises its
// Exception, which names the file it concerns: "Read beyond end of file"
// for a header cut short or a pack that shrank (the pack), "Disk full" for a
// write that moves fewer bytes than asked (the output). Both files are
// closed and the default cursor shown on every way out; an output once
// created stays, with what was written before an error, unless it is a
// clean file (ImageCopy::clean).
//
// With signatures taken by the scan of the same version of the pack, the
// copy's extent comes from them and the whole of it is handed to the system
// at once; the output is the same.
ExtractOutcome ExtractImage(FileRecord& pack_file, const std::string& pack_path,
                            const OutputFolder& folder, const std::string& name,
                            std::int32_t image_offset, const ImageCopy& copy = {});

// One ExtractImage taken a step at a time, so that a walk over many rows can
// create the outputs in row order on its own thread and run copies of known
// extent on another. Both files are closed quietly when it goes, as
// ExtractImage closes them on every way out.
class ImageExtraction {
 public:
  // pack_file is opened by Begin and used by every step; folder is held open
  // for the object's life.
  ImageExtraction(FileRecord& pack_file, const OutputFolder& folder, const ImageCopy& copy);
  ~ImageExtraction();
  ImageExtraction(const ImageExtraction&) = delete;
  ImageExtraction& operator=(const ImageExtraction&) = delete;

  // Opens the pack at pack_path and creates OutputFileName(name) in the
  // folder, with the rule existing for a name already taken. The outcome
  // when that ends the extraction (pack refused, output refused, name
  // taken), with nothing left open; none when the output was created.
  std::optional<ExtractOutcome> Begin(const std::string& pack_path, const std::string& name,
                                      os::ExistingName existing);
  // Reads the image length at image_offset and, from the signatures, where
  // the copy ends; raises as ExtractImage does.
  void Measure(std::int32_t image_offset);
  // Whether Measure found the copy's extent, so that Copy is one hand-over
  // to the system that touches nothing but the two files.
  bool ExtentKnown() const { return known_extent_.has_value(); }
  // Copies the image; raises as ExtractImage does.
  void Copy();
  // After Copy raised: empties the output and copies again from the start.
  void CopyAgain();
  // Reads the output back (ImageCopy::read_back), closes both files and
  // gives the outcome of a file written. A clean file then takes its name:
  // when that is refused (the name taken since Begin, or by something that
  // cannot be replaced), the file is removed and the outcome says why, as
  // Begin would have said it.
  ExtractOutcome Finish();
  // Closes both files and removes the output, when its name still leads to
  // the file created.
  void Discard();
  // What a failure after Begin leaves at the output.
  LeftOutput Left() const;

 private:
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

// The same for an output given as a path: its folder part is opened for the
// call.
ExtractOutcome ExtractImage(FileRecord& pack_file, const std::string& pack_path,
                            const std::string& output_path, std::int32_t image_offset,
                            const SignatureIndex* signatures = nullptr);

}  // namespace kestrix

#endif  // KESTRIX_EXTRACT_IMAGE_EXTRACTOR_H_
