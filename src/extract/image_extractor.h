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
#include "common/result.h"
#include "ines/declared_image.h"
#include "pack/image_extent.h"

namespace kestrix {

class InputFiles;
class OutputFolder;
class SignatureIndex;

// What became of an image whose pack opened and whose output could be made.
enum class ExtractResult {
  kWritten,    // the copy ran to its end
  kNameTaken,  // with os::ExistingName::kKeep: something is at the name, left alone
};

// Why a copy wrote fewer bytes than its image length.
enum class CopyCut { kNone, kNextImage, kEndOfPack };

struct ExtractOutcome {
  ExtractResult result = ExtractResult::kWritten;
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
  // back through the descriptor that wrote it; what it raises is
  // ExtractImage's failure, as any later failure is.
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
// spelling), is the failure, with nothing written; so is any later failure,
// which names the file it concerns: "Read beyond end of file" for a header
// cut short or a pack that shrank (the pack), "Disk full" for a write that
// moves fewer bytes than asked (the output). Both files are closed and the
// default cursor shown on every way out; an output once created stays, with
// what was written before an error, unless it is a clean file
// (ImageCopy::clean). Never raises.
//
// With signatures taken by the scan of the same version of the pack, the
// copy's extent comes from them and the whole of it is handed to the system
// at once; the output is the same.
Result<ExtractOutcome> ExtractImage(FileRecord& pack_file, const std::string& pack_path,
                                    const OutputFolder& folder, const std::string& name,
                                    std::int32_t image_offset, const ImageCopy& copy = {});

// The same for an output given as a path: its folder part is opened for the
// call.
Result<ExtractOutcome> ExtractImage(FileRecord& pack_file, const std::string& pack_path,
                                    const std::string& output_path, std::int32_t image_offset,
                                    const SignatureIndex* signatures = nullptr);

}  // namespace kestrix

#endif  // KESTRIX_EXTRACT_IMAGE_EXTRACTOR_H_
