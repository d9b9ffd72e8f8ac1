#include "pack/title_reader.h"

#include <array>
#include <cstdint>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/text.h"
#include "pack/pack_layout.h"

namespace kestrix {
namespace {

// Trims bytes 0x01 to 0x20 from both ends of the text before the first zero.
std::string TitleText(const std::array<unsigned char, kTitleLength>& buffer) {
  return Trim(FieldText(buffer.data(), buffer.size()));
}

// The bytes of a file record, read where asked.
class FileBytes : public PackBytes {
 public:
  explicit FileBytes(FileRecord& file) : file_(file) {}
  std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t count) override {
    file_.Seek(offset);
    return file_.Read(buffer, count);
  }
  const std::string& Path() const override { return file_.Path(); }

 private:
  FileRecord& file_;
};

}  // namespace

std::string ReadImageTitle(FileRecord& pack_file, bool printable_only) {
  const std::int64_t entry = pack_file.Position();
  FileBytes bytes(pack_file);
  std::string result = ReadImageTitleAt(bytes, entry, printable_only);
  pack_file.Seek(entry);
  return result;
}

std::string ReadImageTitleAt(PackBytes& bytes, std::int64_t entry, bool printable_only) {
  // Header bytes 4 and 5: the two counts.
  std::array<unsigned char, 2> counts{};
  if (bytes.ReadAt(entry + kPrgCountOffset, counts.data(), 2) < 2) {
    throw EInOutError(FailureKind::kReadBeyondEndOfFile, bytes.Path());
  }
  const int prg_count = counts[0];
  const int chr_count = counts[1];

  std::array<unsigned char, kTitleLength> buffer{};
  std::int64_t got =
      bytes.ReadAt(entry + TitleBlockOffset(prg_count, chr_count), buffer.data(), kTitleLength);

  // Only the raw title block decides between the two places.
  if (TitleText(buffer).empty()) {
    got = bytes.ReadAt(entry + InternalTitleOffset(prg_count), buffer.data(), kTitleLength);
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
  return result;
}

}  // namespace kestrix
