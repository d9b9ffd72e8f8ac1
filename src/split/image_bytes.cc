#include "split/image_bytes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "common/file_record.h"
#include "image_facts/image_facts.h"
#include "ines/declared_image.h"

namespace kestrix {

namespace {

unsigned char* RoomFor(ImageBytes& image, std::int64_t size) {
  const auto wanted = static_cast<std::size_t>(size);
  if (wanted > image.capacity) {
    image.room = std::make_unique_for_overwrite<unsigned char[]>(wanted);
    image.capacity = wanted;
  }
  return image.room.get();
}

}  // namespace

void ReadImage(FileRecord& file, ImageBytes& image, std::int64_t offset) {
  const std::int64_t size = std::max<std::int64_t>(file.Size() - offset, 0);
  const std::int64_t held = std::min<std::int64_t>(size, kHeaderLength);
  std::array<unsigned char, kHeaderLength> header_held{};
  file.Seek(offset);
  file.ReadFull(header_held.data(), held);
  const std::span<const unsigned char> header(header_held.data(), static_cast<std::size_t>(held));
  image.roms.header = PaddedHeader(header);
  const DeclaredImage declared = DeclareImage(header, size);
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
  // The trainer is read and passed over with the ROMs: one read.
  const std::int64_t after_header =
      std::max<std::int64_t>(std::min(prg_start + prg + chr, size) - held, 0);
  unsigned char* bytes = RoomFor(image, after_header);
  file.ReadFull(bytes, after_header);
  const std::span<const unsigned char> all(bytes, static_cast<std::size_t>(after_header));
  const auto skip = static_cast<std::size_t>(std::min(prg_start - held, after_header));
  image.roms.prg = all.subspan(skip, static_cast<std::size_t>(prg));
  image.roms.chr = all.subspan(skip + static_cast<std::size_t>(prg), static_cast<std::size_t>(chr));
}

}  // namespace kestrix
