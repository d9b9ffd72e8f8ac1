#include "split/image_bytes.h"

#include <algorithm>
#include <cstdint>

#include "common/file_record.h"
#include "image_facts/image_facts.h"
#include "ines/declared_image.h"

namespace kestrix {

void ReadImage(FileRecord& file, ImageBytes& image, std::int64_t offset) {
  const std::int64_t size = std::max<std::int64_t>(file.Size() - offset, 0);
  const std::int64_t held = std::min<std::int64_t>(size, kHeaderLength);
  image.bytes.resize(static_cast<std::size_t>(held));
  file.Seek(offset);
  file.ReadFull(image.bytes.data(), held);
  image.roms.header = PaddedHeader(image.bytes);
  const DeclaredImage declared = DeclareImage(image.bytes, size);
  image.mapper = ReadImageFacts(image.roms.header, size).mapper;
  const std::int64_t prg_start = kHeaderLength + (declared.trainer ? kTrainerLength : 0);
  // What the header declares, as far as the file goes.
  const auto fit = [&](std::uint64_t declared_size, std::int64_t from) {
    const std::int64_t room = std::max<std::int64_t>(size - from, 0);
    return declared_size < static_cast<std::uint64_t>(room)
               ? static_cast<std::int64_t>(declared_size)
               : room;
  };
  const std::int64_t prg = fit(declared.prg_rom, prg_start);
  const std::int64_t chr = fit(declared.chr_rom, prg_start + prg);
  image.bytes.resize(static_cast<std::size_t>(prg_start + prg + chr));
  if (prg_start + prg + chr > held) {
    file.ReadFull(image.bytes.data() + held, prg_start + prg + chr - held);
  }
  const std::span<const unsigned char> all(image.bytes);
  image.roms.prg = all.subspan(static_cast<std::size_t>(prg_start), static_cast<std::size_t>(prg));
  image.roms.chr =
      all.subspan(static_cast<std::size_t>(prg_start + prg), static_cast<std::size_t>(chr));
}

}  // namespace kestrix
