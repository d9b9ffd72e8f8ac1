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
    image.room = ReadBuffer(wanted);
    image.capacity = wanted;
  }
  return image.room.get();
}

}  // namespace

ImageLayout ReadLayout(FileRecord& file, std::int64_t offset) {
  ImageLayout layout;
  const std::int64_t size = std::max<std::int64_t>(file.Size() - offset, 0);
  layout.header_held = std::min<std::int64_t>(size, kHeaderLength);
  std::array<unsigned char, kHeaderLength> held{};
  file.Seek(offset);
  file.ReadFull(held.data(), layout.header_held);
  const std::span<const unsigned char> header(held.data(),
                                              static_cast<std::size_t>(layout.header_held));
  layout.header = PaddedHeader(header);
  const DeclaredImage declared = DeclareImage(header, size);
  layout.mapper = ReadImageFacts(layout.header, size).mapper;
  layout.prg_start = kHeaderLength + (declared.trainer ? kTrainerLength : 0);
  // What the header declares, as far as the file goes.
  const auto fit = [&](std::uint64_t declared_size, std::int64_t from) {
    const std::int64_t room = std::max<std::int64_t>(size - from, 0);
    return declared_size < static_cast<std::uint64_t>(room)
               ? static_cast<std::int64_t>(declared_size)
               : room;
  };
  layout.prg = fit(declared.prg_rom, layout.prg_start);
  layout.chr = fit(declared.chr_rom, layout.prg_start + layout.prg);
  layout.end = std::min(layout.prg_start + layout.prg + layout.chr, size);
  return layout;
}

void ReadImage(FileRecord& file, ImageBytes& image, std::int64_t offset) {
  const ImageLayout layout = ReadLayout(file, offset);
  image.roms.header = layout.header;
  image.mapper = layout.mapper;
  // The trainer is read and passed over with the ROMs: one read.
  const std::int64_t after_header = std::max<std::int64_t>(layout.end - layout.header_held, 0);
  unsigned char* bytes = RoomFor(image, after_header);
  file.ReadFull(bytes, after_header);
  const std::span<const unsigned char> all(bytes, static_cast<std::size_t>(after_header));
  const auto skip =
      static_cast<std::size_t>(std::min(layout.prg_start - layout.header_held, after_header));
  image.roms.prg = all.subspan(skip, static_cast<std::size_t>(layout.prg));
  image.roms.chr = all.subspan(skip + static_cast<std::size_t>(layout.prg),
                               static_cast<std::size_t>(layout.chr));
}

}  // namespace kestrix
