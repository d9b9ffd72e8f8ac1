// The games inside one multicart dump that the DATs know. A game of NROM
// shape is a PRG window (8, 16 or 32 KiB at a boundary of its own size, 32
// KiB windows at every 16 KiB) and a CHR bank (8 KiB) or none; its ROM
// without header is the window followed by the bank. Each window and bank
// is hashed once, the CRC-32 of every pair joined from theirs, and a pair
// whose size and CRC-32 an entry names is confirmed by every digest the
// entry gives.
#ifndef KESTRIX_SPLIT_MULTICART_SEARCH_H_
#define KESTRIX_SPLIT_MULTICART_SEARCH_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dat/dat_library.h"
#include "ines/declared_image.h"

namespace kestrix {

class SplitIndex;
struct SplitEntry;

// A multicart's ROMs as its header declares them.
struct MulticartRoms {
  HeaderBytes header{};
  std::span<const unsigned char> prg;
  std::span<const unsigned char> chr;
};

// One game found: where its PRG and CHR are in the multicart's PRG and CHR
// ROMs (no CHR bank for a game with CHR RAM), and the entry that names it.
struct FoundGame {
  std::int64_t prg_offset = 0;
  std::int64_t prg_size = 0;
  std::optional<std::int64_t> chr_offset = {};
  std::int64_t chr_size = 0;
  DatMatch match = {};
  // The place in MulticartSearch::games of the first find of the same
  // entry, for a game found again (mirrored banks).
  std::optional<std::size_t> same_as = {};
};

// A PRG window that holds code no DAT names: its RESET vector (the middle
// pair of the last six bytes) points inside the CPU range the window fills
// when mapped at the top ($C000 up for 16 KiB, $8000 up for 32 KiB), and no
// game found lies in it.
struct CandidateWindow {
  std::int64_t offset = 0;
  std::int64_t size = 0;
  std::uint16_t reset = 0;
};

struct MulticartSearch {
  // In the order of the PRG windows, then of the CHR banks (none first).
  std::vector<FoundGame> games = {};
  // In the order of the PRG ROM; at one end the smallest window that holds
  // code.
  std::vector<CandidateWindow> candidates = {};
  // The games told apart: those not found before.
  int DistinctGames() const;
};

// The pairs whose size and CRC-32 some entry gives, in the order of the
// search: the step that reads every byte.
struct MulticartHits {
  struct Window {
    std::int64_t offset;
    std::int64_t size;
    std::uint32_t crc;
  };
  struct Hit {
    Window window;
    std::optional<std::size_t> bank;      // none: CHR RAM
    std::span<const SplitEntry> entries;  // of the index, which must outlive the hits
  };
  std::vector<Hit> hits = {};
};
MulticartHits FindHits(const MulticartRoms& roms, const SplitIndex& index);

// The step after it, which reads only the bytes of the hits: each hit
// confirmed by every digest of its first entry that has them, then the
// windows of code. Raises when a digest cannot be made.
MulticartSearch ConfirmHits(const MulticartRoms& roms, const MulticartHits& hits,
                            const DatLibrary& dats);

// Both steps.
MulticartSearch SearchMulticart(const MulticartRoms& roms, const SplitIndex& index,
                                const DatLibrary& dats);

// The RESET vector of the PRG window of size bytes at offset (its last six
// bytes are the NMI, RESET and IRQ vectors), when it points inside the
// window's CPU range.
std::optional<std::uint16_t> ResetInside(std::span<const unsigned char> prg, std::int64_t offset,
                                         std::int64_t size);

}  // namespace kestrix

#endif  // KESTRIX_SPLIT_MULTICART_SEARCH_H_
