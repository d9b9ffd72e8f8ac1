// Copies one image out of a pack into a file of its own.
#ifndef KESTRIX_EXTRACT_IMAGE_EXTRACTOR_H_
#define KESTRIX_EXTRACT_IMAGE_EXTRACTOR_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrix {

class FileRecord;

// The pack is copied in blocks of this many bytes; each block after the
// first starts 4 bytes (a signature's length) before the end of the last.
inline constexpr std::int64_t kExtractBlockLength = 264192;  // 0x40800

enum class ExtractResult {
  kWritten,           // the copy ran to its end
  kCannotOpenPack,    // nothing created
  kCannotCreateFile,  // the pack closed, nothing written
};

// The name the output is written under: a path whose extension (the text
// from its last "." after the last delimiter) is neither empty nor ".NES" in
// any case gets ".NES" in its place. "GAME.BIN" gives "GAME.NES", "GAME.nes"
// and "ROAD RACER" stay, "DR. ROBO" gives "DR.NES".
std::string OutputFileName(std::string_view path);

// Opens the pack at pack_path in pack_file (read-only), creates the output
// under OutputFileName(output_path) and copies the image at image_offset:
// at most its image length, and ending before the next image signature met
// after the first block. A pack that cannot be opened, or an output that
// cannot be created (a folder, a missing folder, an over-long path, or the
// pack itself through any spelling), gives a result saying so, and the
// front end beeps. Any later failure raises EInOutError: "Read beyond end of file"
// for a header cut short, "Disk full" for a write that moves fewer bytes than
// asked. Both files are closed and the default cursor shown on every way out;
// an output once created stays, with what was written before an error.
ExtractResult ExtractImage(FileRecord& pack_file, const std::string& pack_path,
                           const std::string& output_path, std::int32_t image_offset);

}  // namespace kestrix

#endif  // KESTRIX_EXTRACT_IMAGE_EXTRACTOR_H_
