// The DAT files a user gave, in order, and the identification of a ROM
// against them.
#ifndef KESTRIX_DAT_DAT_LIBRARY_H_
#define KESTRIX_DAT_DAT_LIBRARY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dat/dat_file.h"
#include "digest/rom_digest.h"

namespace kestrix {

// What a DAT says a ROM is.
struct DatMatch {
  std::string game;       // the game (or machine) that lists the ROM
  std::string rom;        // the ROM's file name in the DAT
  std::string status;     // "good" unless the DAT says otherwise
  bool headered = false;  // matched with the 16-byte header included
  std::string source;     // the DAT's name
};

class DatLibrary {
 public:
  // Loads the DAT at path (LoadDat) and puts it after those already held.
  // Raises the failure of LoadDat; the library is unchanged then.
  void Load(const std::string& path);
  void Add(DatFile dat);

  bool Empty() const { return dats_.empty(); }
  const std::vector<DatFile>& Dats() const { return dats_; }

  // The checksums beyond the default ones that Identify needs for a ROM of
  // rom_length bytes (header included): the headered SHA-1 when some DAT
  // lists a SHA-1 for a ROM of that size.
  HashSelection HashesNeeded(std::int64_t rom_length) const;

  // Tries each DAT in order, first with the ROM's bytes after the header,
  // then with all of them: a DAT ROM with a SHA-1 must match the SHA-1, one
  // without must match CRC-32 and size. The first match wins. The headered
  // form is tried by SHA-1 only when hashes holds sha1_headered.
  std::optional<DatMatch> Identify(const RomHashes& hashes) const;

 private:
  std::vector<DatFile> dats_;
};

}  // namespace kestrix

#endif  // KESTRIX_DAT_DAT_LIBRARY_H_
