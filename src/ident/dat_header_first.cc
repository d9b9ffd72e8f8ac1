#include "ident/dat_header_first.h"

#include <algorithm>
#include <vector>

namespace kestrix {

bool OnlyDatHeaderCanName(std::span<const unsigned char> rom, const DatLibrary& dats,
                          std::string& body_crc32) {
  if (rom.size() <= static_cast<std::size_t>(kHeaderLength) || !dats.EveryRomGivesHeader()) {
    return false;
  }
  RomHashes crcs;
  crcs.length = static_cast<std::int64_t>(rom.size());
  crcs.header_length = kHeaderLength;
  crcs.crc32 = Crc32Hex(rom.subspan(kHeaderLength));
  body_crc32 = crcs.crc32;
  const std::vector<HeaderBytes> candidates = dats.HeaderCandidates(crcs);
  HeaderBytes own{};
  std::copy_n(rom.begin(), kHeaderLength, own.begin());
  // An entry that gives the ROM's own header is found by the CRC-32 of the
  // ROM as it is, and so is among the candidates.
  return !candidates.empty() &&
         std::find(candidates.begin(), candidates.end(), own) == candidates.end();
}

HashSelection HeaderedOnly(const HashSelection& needed) {
  return {.md5_headered = needed.md5_headered, .sha256_headered = needed.sha256_headered};
}

RomHashes AsHeadered(RomHashes all) {
  // A digest of header_length 0 holds the checksums of all its bytes both
  // as headered and as not (RomDigest::Finish).
  all.header_length = kHeaderLength;
  all.crc32.clear();
  all.sha1.clear();
  all.md5.reset();
  all.sha256.reset();
  return all;
}

}  // namespace kestrix
