#include "split/multicart_search.h"

#include <isa-l/crc.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <utility>

#include "digest/rom_digest.h"
#include "extract/written_check.h"
#include "split/nrom_header.h"
#include "split/split_index.h"

namespace kestrix {
namespace {

std::uint32_t CrcOf(std::span<const unsigned char> bytes) {
  return crc32_gzip_refl(0, bytes.data(), bytes.size());
}

// The checksums an entry gives beyond CRC-32 and SHA-1 of the ROM's bytes,
// which are always made.
HashSelection HashesFor(const DatRom& entry, bool headered) {
  HashSelection wanted;
  if (headered) {
    wanted.sha1_headered = !entry.sha1.empty();
    wanted.md5_headered = !entry.md5.empty();
    wanted.sha256_headered = !entry.sha256.empty();
  } else {
    wanted.md5 = !entry.md5.empty();
    wanted.sha256 = !entry.sha256.empty();
  }
  return wanted;
}

using Window = MulticartHits::Window;

// The first step: every window and bank hashed, every pair looked up.
class HitFinder {
 public:
  HitFinder(const MulticartRoms& roms, const SplitIndex& index)
      : roms_(roms), index_(index), join_bank_(::crc32_combine_gen64(kChrBank)) {}

  MulticartHits Run() {
    HashBanks();
    for (const Window& window : Windows()) {
      Look(window, std::nullopt, window.size, window.crc);
      // Joining is linear: the window's CRC-32 moved on over a bank's
      // length, then each bank's XORed in.
      const auto moved = static_cast<std::uint32_t>(::crc32_combine_op(window.crc, 0, join_bank_));
      for (std::size_t b = 0; b < banks_.size(); ++b) {
        Look(window, b, window.size + kChrBank, moved ^ banks_[b]);
      }
    }
    return std::move(hits_);
  }

 private:
  void Look(const Window& window, std::optional<std::size_t> bank, std::int64_t size,
            std::uint32_t crc) {
    const std::span<const SplitEntry> entries = index_.Find(size, crc);
    if (!entries.empty()) hits_.hits.push_back({window, bank, entries});
  }

  // The CRC-32 of each 8 KiB piece of PRG and of each CHR bank: every byte
  // is read once.
  void HashBanks() {
    for (std::int64_t at = 0; at + kSmallPrgWindow <= Size(roms_.prg); at += kSmallPrgWindow) {
      pieces_.push_back(CrcOf(roms_.prg.subspan(static_cast<std::size_t>(at), kSmallPrgWindow)));
    }
    for (std::int64_t at = 0; at + kChrBank <= Size(roms_.chr); at += kChrBank) {
      banks_.push_back(CrcOf(roms_.chr.subspan(static_cast<std::size_t>(at), kChrBank)));
    }
  }

  // Every PRG window with its CRC-32, joined from the pieces'.
  std::vector<Window> Windows() const {
    std::vector<Window> windows;
    const uLong join_piece = ::crc32_combine_gen64(kSmallPrgWindow);
    const uLong join_half = ::crc32_combine_gen64(kPrgWindow);
    std::vector<std::uint32_t> halves;
    for (std::size_t p = 0; p + 1 < pieces_.size(); p += 2) {
      halves.push_back(
          static_cast<std::uint32_t>(::crc32_combine_op(pieces_[p], pieces_[p + 1], join_piece)));
    }
    if (index_.HasSmallPrgGames()) {
      for (std::size_t p = 0; p < pieces_.size(); ++p) {
        windows.push_back(
            {static_cast<std::int64_t>(p) * kSmallPrgWindow, kSmallPrgWindow, pieces_[p]});
      }
    }
    for (std::size_t h = 0; h < halves.size(); ++h) {
      const std::int64_t offset = static_cast<std::int64_t>(h) * kPrgWindow;
      windows.push_back({offset, kPrgWindow, halves[h]});
      if (h + 1 < halves.size()) {
        windows.push_back(
            {offset, kLargePrgWindow,
             static_cast<std::uint32_t>(::crc32_combine_op(halves[h], halves[h + 1], join_half))});
      }
    }
    return windows;
  }

  static std::int64_t Size(std::span<const unsigned char> bytes) {
    return static_cast<std::int64_t>(bytes.size());
  }

  const MulticartRoms& roms_;
  const SplitIndex& index_;
  const uLong join_bank_;  // joins a CRC-32 over a CHR bank
  std::vector<std::uint32_t> pieces_;
  std::vector<std::uint32_t> banks_;
  MulticartHits hits_;
};

// The second step: each hit confirmed by the digests of its first entry that
// has them, then the windows of code found.
class Searcher {
 public:
  Searcher(const MulticartRoms& roms, const DatLibrary& dats) : roms_(roms), dats_(dats) {}

  MulticartSearch Run(const MulticartHits& hits) {
    for (const MulticartHits::Hit& hit : hits.hits) {
      for (const SplitEntry& entry : hit.entries) {
        if (!SameAsFound(hit.window, hit.bank, entry) && !Confirmed(hit.window, hit.bank, entry)) {
          continue;
        }
        Found(hit.window, hit.bank, entry);
        break;
      }
    }
    FindCandidates();
    return std::move(search_);
  }

 private:
  // Whether the pair holds the bytes of a find of the entry already
  // confirmed (mirrored banks), which spares the digests.
  bool SameAsFound(const Window& window, std::optional<std::size_t> bank,
                   const SplitEntry& entry) const {
    const auto first = first_find_.find(std::pair(entry.dat, entry.rom));
    if (first == first_find_.end()) return false;
    const FoundGame& found = search_.games[first->second];
    if (found.prg_size != window.size || found.chr_offset.has_value() != bank.has_value()) {
      return false;
    }
    const auto same = [](std::span<const unsigned char> bytes, std::int64_t a, std::int64_t b,
                         std::int64_t size) {
      return a == b || std::equal(bytes.begin() + a, bytes.begin() + a + size, bytes.begin() + b);
    };
    return same(roms_.prg, found.prg_offset, window.offset, window.size) &&
           (!bank || same(roms_.chr, *found.chr_offset, static_cast<std::int64_t>(*bank) * kChrBank,
                          kChrBank));
  }

  bool Confirmed(const Window& window, std::optional<std::size_t> bank, const SplitEntry& entry) {
    const DatRom& rom = dats_.Dats()[entry.dat].Roms()[entry.rom];
    bytes_.clear();
    if (entry.headered) {
      const std::optional<HeaderBytes> header = ParseGivenHeader(rom.header);
      if (!header) return false;
      bytes_.assign(header->begin(), header->end());
    }
    const auto prg = roms_.prg.subspan(static_cast<std::size_t>(window.offset),
                                       static_cast<std::size_t>(window.size));
    bytes_.insert(bytes_.end(), prg.begin(), prg.end());
    if (bank) {
      const auto chr = roms_.chr.subspan(*bank * kChrBank, kChrBank);
      bytes_.insert(bytes_.end(), chr.begin(), chr.end());
    }
    const RomHashes hashes =
        HashRom(bytes_, HashesFor(rom, entry.headered), entry.headered ? kHeaderLength : 0);
    return CompareWithEntry(hashes, rom, entry.headered).empty();
  }

  void Found(const Window& window, std::optional<std::size_t> bank, const SplitEntry& entry) {
    const DatFile& dat = dats_.Dats()[entry.dat];
    const DatRom& rom = dat.Roms()[entry.rom];
    FoundGame game{.prg_offset = window.offset,
                   .prg_size = window.size,
                   .match = {std::string(rom.game), std::string(rom.name), std::string(rom.status),
                             entry.headered, dat.Name(), entry.dat, entry.rom}};
    if (bank) {
      game.chr_offset = static_cast<std::int64_t>(*bank) * kChrBank;
      game.chr_size = kChrBank;
    }
    const auto [first, fresh] =
        first_find_.try_emplace(std::pair(entry.dat, entry.rom), search_.games.size());
    if (!fresh) game.same_as = first->second;
    search_.games.push_back(std::move(game));
  }

  // At each 16 KiB boundary, the smallest window ending there that holds
  // code, unless a game found lies in it.
  void FindCandidates() {
    for (std::int64_t end = kPrgWindow; end <= Size(roms_.prg); end += kPrgWindow) {
      for (const std::int64_t size : {kPrgWindow, kLargePrgWindow}) {
        if (size > end) break;
        const std::optional<std::uint16_t> reset = ResetInside(roms_.prg, end - size, size);
        if (!reset) continue;
        if (!HoldsGame(end - size, size)) search_.candidates.push_back({end - size, size, *reset});
        break;
      }
    }
  }

  bool HoldsGame(std::int64_t offset, std::int64_t size) const {
    return std::any_of(search_.games.begin(), search_.games.end(), [&](const FoundGame& game) {
      return game.prg_offset < offset + size && offset < game.prg_offset + game.prg_size;
    });
  }

  static std::int64_t Size(std::span<const unsigned char> bytes) {
    return static_cast<std::int64_t>(bytes.size());
  }

  const MulticartRoms& roms_;
  const DatLibrary& dats_;
  std::vector<unsigned char> bytes_;  // the pair being confirmed
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> first_find_;
  MulticartSearch search_;
};

}  // namespace

int MulticartSearch::DistinctGames() const {
  return static_cast<int>(std::count_if(games.begin(), games.end(),
                                        [](const FoundGame& game) { return !game.same_as; }));
}

std::optional<std::uint16_t> ResetInside(std::span<const unsigned char> prg, std::int64_t offset,
                                         std::int64_t size) {
  if (offset < 0 || size < 6 || offset + size > static_cast<std::int64_t>(prg.size())) {
    return std::nullopt;
  }
  const auto end = static_cast<std::size_t>(offset + size);
  const auto reset = static_cast<std::uint16_t>(prg[end - 4] | (prg[end - 3] << 8));
  if (reset < 0x10000 - size) return std::nullopt;
  return reset;
}

MulticartHits FindHits(const MulticartRoms& roms, const SplitIndex& index) {
  return HitFinder(roms, index).Run();
}

MulticartSearch ConfirmHits(const MulticartRoms& roms, const MulticartHits& hits,
                            const DatLibrary& dats) {
  return Searcher(roms, dats).Run(hits);
}

MulticartSearch SearchMulticart(const MulticartRoms& roms, const SplitIndex& index,
                                const DatLibrary& dats) {
  return ConfirmHits(roms, FindHits(roms, index), dats);
}

}  // namespace kestrix
