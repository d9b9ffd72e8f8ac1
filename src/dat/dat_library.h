// The DAT files a user gave, in order, and the identification of a ROM
// against them.
#ifndef KESTRIX_DAT_DAT_LIBRARY_H_
#define KESTRIX_DAT_DAT_LIBRARY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "dat/dat_file.h"
#include "digest/rom_digest.h"

namespace kestrix {

// What a DAT says a ROM is.
struct DatMatch {
  std::string game = {};    // the game (or machine) that lists the ROM
  std::string rom = {};     // the ROM's file name in the DAT
  std::string status = {};  // "good" unless the DAT says otherwise
  bool headered = false;    // matched with the 16-byte header included
  std::string source = {};  // the DAT's name
  // Where the entry is: the DAT's place in the library, the ROM's in the
  // DAT's Roms().
  std::size_t dat_index = 0;
  std::size_t rom_index = 0;

  bool operator==(const DatMatch&) const = default;
};

class DatLibrary {
 public:
  // Loads the DAT at path (LoadDat) and puts it after those already held.
  // Raises the failure of LoadDat; the library is unchanged then.
  void Load(const std::string& path);
  // Loads the DATs that path names (LoadDatSource: a DAT file, a zip
  // archive or a folder) and puts those that could be read after the ones
  // already held; returns the failures of the others.
  std::vector<Failure> LoadSource(const std::string& path);
  void Add(DatFile dat);

  bool Empty() const { return dats_.empty(); }
  const std::vector<DatFile>& Dats() const { return dats_; }
  // The entry a match names.
  DatRom EntryOf(const DatMatch& match) const;

  // The checksums that MatchAll needs for a ROM of rom_length bytes,
  // header_length of them its header: the headered SHA-1, MD5, SHA-256 and
  // CRC-32s when some DAT finds a ROM of that size by them, and the
  // headerless ones likewise (CRC-32 and SHA-1 included, which are made
  // anyway wherever checksums are reported).
  HashSelection HashesNeeded(std::int64_t rom_length, int header_length = kHeaderLength) const;

  // Whether some DAT may name a file of size bytes whole, or with the 16
  // header bytes a headered entry gives it in front, so that a file that is
  // neither a pack nor an iNES file is worth reading as a headerless ROM.
  bool MayNameFileOfSize(std::int64_t size) const;

  // Every DAT entry the ROM matches, in the order in which they name it: the
  // DATs in the order given; within one DAT the entries that match all the
  // ROM's bytes (headered) before those that match the bytes after its
  // header, each in the DAT's order. An entry with a SHA-1 must match the
  // SHA-1; one without, its SHA-256, MD5 or CRC-32 and its size (DatFile).
  // A headerless ROM (header_length 0) is matched as it is. A checksum the
  // hashes do not hold matches nothing.
  std::vector<DatMatch> MatchAll(const RomHashes& hashes) const;

  // The entry that names the ROM: the first of MatchAll.
  std::optional<DatMatch> Identify(const RomHashes& hashes) const;

  // The headers that some DAT gives a ROM whose bytes would be one of its
  // entries with that header in front of the bytes after the ROM's own: its
  // CRC-32 and size say so (the CRC-32 of header and body is joined from
  // the body's, without reading it again), a SHA-1 over them has to confirm
  // it. Each header once, in the order of the DATs. hashes: the ROM's, whose
  // header is wrong or missing (header_length 0).
  std::vector<HeaderBytes> HeaderCandidates(const RomHashes& hashes) const;

  // Whether every ROM of every DAT that can be found gives a header
  // (DatFile::EveryRomGivesHeader).
  bool EveryRomGivesHeader() const;

 private:
  std::vector<DatFile> dats_;
};

}  // namespace kestrix

#endif  // KESTRIX_DAT_DAT_LIBRARY_H_
