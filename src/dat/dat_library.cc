#include "dat/dat_library.h"

#include <zlib.h>

#include <algorithm>
#include <string>

#include "dat/dat_loader.h"
#include "dat/dat_sources.h"

namespace kestrix {
namespace {

// The checksum of each key in one form of the ROM.
struct FormHashes {
  // Views of strings held by the RomHashes being matched, which must outlive them; empty when a
  // checksum was not made.
  std::string_view sha1;
  std::string_view sha256;
  std::string_view md5;
  std::string_view crc32;
  // The length of this form, so without the header for the headerless one.
  std::int64_t size;
};

// The view borrows the optional's string; an unset one becomes an empty text, on which Find
// returns at once.
std::string_view Or(const std::optional<std::string>& hash) {
  return hash ? std::string_view(*hash) : std::string_view();
}

// Appends the ROMs of dat that the form matches, in the DAT's order.
void MatchForm(const DatFile& dat, const FormHashes& form, std::vector<std::size_t>& found) {
  // Only what this call appends is sorted, so headered matches already in found stay in front.
  const std::size_t before = found.size();
  dat.Find(DatKey::kSha1, form.sha1, form.size, found);
  dat.Find(DatKey::kSha256, form.sha256, form.size, found);
  dat.Find(DatKey::kMd5, form.md5, form.size, found);
  dat.Find(DatKey::kCrc32, form.crc32, form.size, found);
  // A ROM sits in one index only, so the four lookups add no repeats, but their results need
  // merging into the DAT's order.
  std::sort(found.begin() + static_cast<std::ptrdiff_t>(before), found.end());
}

}  // namespace

void DatLibrary::Load(const std::string& path) { Add(LoadDat(path)); }

std::vector<Failure> DatLibrary::LoadSource(const std::string& path) {
  DatSourceLoad load = LoadDatSource(path);
  for (DatFile& dat : load.dats) Add(std::move(dat));
  return std::move(load.failures);
}

void DatLibrary::Add(DatFile dat) {
  // Sorted before it is stored, as the lookups are const and cannot do it later.
  dat.Finish();
  dats_.push_back(std::move(dat));
}

DatRom DatLibrary::EntryOf(const DatMatch& match) const {
  return dats_[match.dat_index].Roms()[match.rom_index];
}

HashSelection DatLibrary::HashesNeeded(std::int64_t rom_length, int header_length) const {
  HashSelection needed{.crc32 = false, .sha1 = false};
  const std::int64_t body_length = rom_length - header_length;
  for (const DatFile& dat : dats_) {
    if (header_length > 0) {
      needed.crc32 |= dat.MayHaveSize(DatKey::kCrc32, rom_length);
      needed.sha1_headered |= dat.MayHaveSize(DatKey::kSha1, rom_length);
      needed.sha256_headered |= dat.MayHaveSize(DatKey::kSha256, rom_length);
      needed.md5_headered |= dat.MayHaveSize(DatKey::kMd5, rom_length);
    }
    needed.crc32 |= dat.MayHaveSize(DatKey::kCrc32, body_length);
    needed.sha1 |= dat.MayHaveSize(DatKey::kSha1, body_length);
    needed.sha256 |= dat.MayHaveSize(DatKey::kSha256, body_length);
    needed.md5 |= dat.MayHaveSize(DatKey::kMd5, body_length);
  }
  return needed;
}

bool DatLibrary::MayNameFileOfSize(std::int64_t size) const {
  for (const DatFile& dat : dats_) {
    for (DatKey key : {DatKey::kSha1, DatKey::kSha256, DatKey::kMd5, DatKey::kCrc32}) {
      if (dat.MayHaveSize(key, size) || dat.MayHaveSize(key, size + kHeaderLength)) return true;
    }
  }
  return false;
}

std::vector<DatMatch> DatLibrary::MatchAll(const RomHashes& hashes) const {
  const FormHashes headered{Or(hashes.sha1_headered), Or(hashes.sha256_headered),
                            Or(hashes.md5_headered), hashes.crc32_headered, hashes.length};
  const FormHashes headerless{hashes.sha1, Or(hashes.sha256), Or(hashes.md5), hashes.crc32,
                              hashes.length - hashes.header_length};
  std::vector<DatMatch> matches;
  std::vector<std::size_t> found;
  for (std::size_t d = 0; d < dats_.size(); ++d) {
    const DatFile& dat = dats_[d];
    found.clear();
    std::size_t headered_count = 0;
    if (hashes.header_length > 0) {
      MatchForm(dat, headered, found);
      headered_count = found.size();
    }
    if (headerless.size > 0) MatchForm(dat, headerless, found);
    for (std::size_t i = 0; i < found.size(); ++i) {
      // An entry both forms match is told once, as headered.
      if (i >= headered_count &&
          std::find(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(headered_count),
                    found[i]) != found.begin() + static_cast<std::ptrdiff_t>(headered_count)) {
        continue;
      }
      const DatRom rom = dat.RomAt(found[i]);
      matches.push_back({std::string(rom.game), std::string(rom.name), std::string(rom.status),
                         i < headered_count, dat.Name(), d, found[i]});
    }
  }
  return matches;
}

std::vector<HeaderBytes> DatLibrary::HeaderCandidates(const RomHashes& hashes) const {
  std::vector<HeaderBytes> candidates;
  const std::int64_t body_length = hashes.length - hashes.header_length;
  if (body_length <= 0 || hashes.crc32.size() != 8) return candidates;
  const auto body_crc = static_cast<std::uint32_t>(std::stoul(hashes.crc32, nullptr, 16));
  // The size the DAT would list: a body of 40960 bytes is looked up as 40976.
  const std::int64_t size = body_length + kHeaderLength;
  std::optional<uLong> join;  // the operator that joins a CRC over body_length bytes
  std::vector<std::size_t> found;
  for (const DatFile& dat : dats_) {
    for (const DatFile::GivenHeader& header : dat.HeadersOfSize(size)) {
      // It depends on body_length alone, so it is made once for all headers, and not at all when
      // no DAT gives one for this size.
      if (!join) join = ::crc32_combine_gen64(body_length);
      // The header's CRC-32 goes first because its bytes come first; swapped, the result would be
      // that of another byte order.
      const auto whole =
          static_cast<std::uint32_t>(::crc32_combine_op(header.crc32, body_crc, *join));
      found.clear();
      dat.FindHeadered(size, whole, found);
      if (!found.empty() &&
          std::find(candidates.begin(), candidates.end(), header.bytes) == candidates.end()) {
        candidates.push_back(header.bytes);
      }
    }
  }
  return candidates;
}

bool DatLibrary::EveryRomGivesHeader() const {
  return std::all_of(dats_.begin(), dats_.end(),
                     [](const DatFile& dat) { return dat.EveryRomGivesHeader(); });
}

std::optional<DatMatch> DatLibrary::Identify(const RomHashes& hashes) const {
  std::vector<DatMatch> matches = MatchAll(hashes);
  if (matches.empty()) return std::nullopt;
  return std::move(matches.front());
}

}  // namespace kestrix
