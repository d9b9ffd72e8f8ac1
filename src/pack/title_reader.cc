#include "pack/title_reader.h"

#include <array>
#include <cstdint>

#include "common/file_record.h"
#include "common/text.h"
#include "pack/image_length.h"
#include "pack/pack_layout.h"

namespace kestrix {
namespace {

// Trims bytes 0x01 to 0x20 from both ends of the text before the first zero.
std::string TitleText(const std::array<unsigned char, kTitleLength>& buffer) {
  return Trim(FieldText(buffer.data(), buffer.size()));
}

}  // namespace

std::string ReadImageTitle(FileRecord& pack_file, bool printable_only) {
  const std::int64_t entry = pack_file.Position();
  const ImageCounts counts = ReadImageCounts(pack_file, entry);

  std::array<unsigned char, kTitleLength> buffer{};
  pack_file.Seek(entry + TitleBlockOffset(counts.prg_count, counts.chr_count));
  std::int64_t got = pack_file.Read(buffer.data(), kTitleLength);

  // Only the raw title block decides between the two places.
  if (TitleText(buffer).empty()) {
    pack_file.Seek(entry + InternalTitleOffset(counts.prg_count));
    got = pack_file.Read(buffer.data(), kTitleLength);
    // Erased flash reads as 0xFF: a leading run of it is padding.
    for (unsigned char& byte : buffer) {
      if (byte != 0xFF) break;
      byte = ' ';
    }
  }

  std::string result;
  if (got == kTitleLength) {
    if (printable_only) {
      for (unsigned char& byte : buffer) {
        if (byte < 0x20 || byte > 0x7E) byte = 0;
      }
    }
    result = TitleText(buffer);
  }
  pack_file.Seek(entry);
  return result;
}

}  // namespace kestrix
