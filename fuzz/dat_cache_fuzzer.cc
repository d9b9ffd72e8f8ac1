// Arbitrary bytes as a cache entry and as the DATs' payload in one: the
// reader must refuse what is not whole without a crash, give back exactly
// what an entry holds, read nothing but what its writer writes, and give
// DATs whose every lookup stays within them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "common/cache_entry.h"
#include "dat/dat_cache_format.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// Every lookup of a DAT read back stays within it and answers as its ROMs
// say, and a ROM added to it lands in a copy of its own.
void CheckLookups(const kestrix::DatFile& dat) {
  using namespace kestrix;
  std::vector<std::size_t> found;
  for (const DatGame& game : dat.Games()) {
    Require(game.first_rom + game.rom_count <= dat.RomCount());
  }
  for (std::size_t i = 0; i < dat.RomCount(); ++i) {
    const DatRom rom = dat.RomAt(i);
    for (DatKey key : {DatKey::kSha1, DatKey::kSha256, DatKey::kMd5, DatKey::kCrc32}) {
      found.clear();
      dat.Find(key, HashOf(rom, key), rom.size, found);
      for (const std::size_t other : found) {
        Require(other < dat.RomCount() && HashOf(dat.RomAt(other), key) == HashOf(rom, key));
      }
      (void)dat.MayHaveSize(key, rom.size);
    }
    for (const GivenHeader& header : dat.HeadersOfSize(rom.size)) {
      found.clear();
      dat.FindHeadered(rom.size, header.crc32, found);
      for (const std::size_t other : found) Require(other < dat.RomCount());
    }
  }
  DatFile grown = dat;
  grown.Add(dat.RomCount() > 0 ? dat.RomAt(0) : DatRom{.game = "g", .name = "n"});
  grown.Finish();
  Require(grown.RomCount() == dat.RomCount() + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrix;
  const std::span<const unsigned char> bytes(data, size);
  const CacheKind kind{"KXFUZZ\r\n", 3};
  const std::vector<unsigned char> key = {'k', 'e', 'y'};

  // As a payload: a layout it reads is the one its writer gives.
  if (const std::optional<std::vector<DatFile>> dats = DecodeCachedDats(bytes)) {
    const std::optional<std::vector<unsigned char>> again = EncodeCachedDats(*dats);
    Require(again && std::equal(again->begin(), again->end(), bytes.begin(), bytes.end()));
    for (const DatFile& dat : *dats) CheckLookups(dat);
  }

  // As an entry: one that is found is one its writer makes of the payload.
  if (const std::optional<PayloadPlace> place = FindCachePayload(bytes, kind, key)) {
    Require(place->offset + place->length == size);
    const std::vector<unsigned char> entry =
        MakeCacheEntry(kind, key, bytes.subspan(place->offset, place->length));
    Require(std::equal(entry.begin(), entry.end(), bytes.begin(), bytes.end()));
  }

  // Wrapped in an entry: found whole, and not once any byte of it changes.
  std::vector<unsigned char> entry = MakeCacheEntry(kind, key, bytes);
  const std::optional<PayloadPlace> place = FindCachePayload(entry, kind, key);
  Require(place && place->length == size &&
          std::equal(bytes.begin(), bytes.end(),
                     entry.begin() + static_cast<std::ptrdiff_t>(place->offset)));
  const std::size_t at = size == 0 ? 0 : data[0] % entry.size();
  entry[at] ^= static_cast<unsigned char>(size == 0 ? 1 : (data[size - 1] | 1));
  Require(!FindCachePayload(entry, kind, key));
  Require(!FindCachePayload(MakeCacheEntry(kind, key, bytes), kind, {}));
  return 0;
}
