// A pack whose images differ in every fact the window shows, and what the
// fact columns must show for it, worked out from its bytes.
#ifndef KESTRIX_TESTS_APP_SUPPORT_FACTS_PACK_H_
#define KESTRIX_TESTS_APP_SUPPORT_FACTS_PACK_H_

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <string>

#include "pack_builder/pack_builder.h"
#include "support/dat_text.h"
#include "support/window_fixture.h"

namespace kestrix::testing {

// Rows: STAR LANCER (mapper 4, 32 KiB PRG, 8 KiB CHR, battery, horizontal),
// MOLE PATROL (mapper 1, 16 KiB PRG, no CHR, vertical) and LOST, a name
// without an image.
inline PackBuilder FactsPack() {
  PackBuilder pack;
  pack.Name("Star Lancer").Name("Mole Patrol").Name("Lost").EndRecord().Gap(8);
  pack.Image({.prg_count = 2,
              .chr_count = 1,
              .title_block = "STAR LANCER",
              .flags6 = 0x42,
              .random_data = true});
  pack.Image({.prg_count = 1, .chr_count = 0, .title_block = "MOLE", .flags6 = 0x11});
  return pack;
}

// Where each image's ROM ends: header, PRG and CHR, without the title block.
inline std::size_t FactsPackRomEnd(const PackBuilder& pack, int image) {
  const std::size_t rom_length = image == 0 ? 16 + 2 * 16384 + 8192 : 16 + 16384;
  return pack.ImageOffsets()[static_cast<std::size_t>(image)] + rom_length;
}

inline QString HeaderlessSha1(const PackBuilder& pack, int image) {
  return Sha1Hex(pack.Data(), pack.ImageOffsets()[static_cast<std::size_t>(image)] + 16,
                 FactsPackRomEnd(pack, image));
}

// Mapper, PRG, CHR, Mirroring, Battery, CRC32 and SHA-1 of each row (the
// checksums of the ROM after its header), "Identified as" left empty.
inline QList<QStringList> FactsPackCells(const PackBuilder& pack) {
  QList<QStringList> cells;
  const QStringList facts[] = {{"4", "MMC3", "32 KiB", "8 KiB", "horizontal", "yes"},
                               {"1", "MMC1", "16 KiB", "0", "vertical", "no"}};
  for (int image = 0; image < 2; ++image) {
    const std::size_t from = pack.ImageOffsets()[static_cast<std::size_t>(image)] + 16;
    cells << facts[image] + QStringList{Crc32Hex(pack.Data(), from, FactsPackRomEnd(pack, image)),
                                        HeaderlessSha1(pack, image), ""};
  }
  cells << QStringList(9, QString());
  return cells;
}

// A Logiqx DAT that knows STAR LANCER by the SHA-1 of its ROM without the
// header and MOLE PATROL by the CRC-32 and size of its whole ROM, marked as
// a bad dump.
inline QByteArray FactsPackDat(const PackBuilder& pack) {
  const std::size_t mole_at = pack.ImageOffsets()[1];
  const std::size_t mole_end = FactsPackRomEnd(pack, 1);
  const std::string star_lancer =
      "size=\"40960\" sha1=\"" + HeaderlessSha1(pack, 0).toStdString() + "\"";
  const std::string mole_patrol = "size=\"" + std::to_string(mole_end - mole_at) + "\" crc=\"" +
                                  Crc32Hex(pack.Data(), mole_at, mole_end).toStdString() +
                                  "\" status=\"baddump\"";
  return QByteArray::fromStdString(LogiqxDat(
      "Test Set", {{"Star Lancer (World)", {{"Star Lancer (World).nes", star_lancer}}},
                   {"Mole Patrol (Europe)", {{"Mole Patrol (Europe).nes", mole_patrol}}}}));
}

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_APP_SUPPORT_FACTS_PACK_H_
