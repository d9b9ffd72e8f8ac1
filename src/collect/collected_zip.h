// The zip collect writes for one game, in the TorrentZip form ROM managers
// verify: the game's ROMs, each named as its DAT names it.
#ifndef KESTRIX_COLLECT_COLLECTED_ZIP_H_
#define KESTRIX_COLLECT_COLLECTED_ZIP_H_

#include <cstddef>
#include <string>
#include <vector>

#include "collect/collected_file.h"
#include "common/result.h"
#include "dat/dat_file.h"
#include "extract/written_check.h"

namespace kestrix {

class FileRecord;

// One ROM of a game's zip: its name there and its file.
struct ZipPiece {
  std::string name;
  const CollectedFile* file = nullptr;
};

// The game of dat that lists the ROM at rom_index of its Roms().
DatGame GameOfRom(const DatFile& dat, std::size_t rom_index);

// How many ROMs of the game are to be had: those not marked nodump.
std::size_t RequiredRoms(const DatFile& dat, const DatGame& game);

// "GAME.zip", the game's name made a safe file name.
std::string GameZipName(const DatGame& game);

// The TorrentZip of the pieces (BuildTorrentZip); the failure names no path.
Result<std::vector<unsigned char>> GameZip(const std::vector<ZipPiece>& pieces);

// Reads the zip back from its start, through the descriptor that wrote it,
// and checks that it holds each piece and nothing else, each member as its
// file must be (CheckWrittenFile). Empty when all agree; a member missing,
// one too many or one that cannot be read is told as a mismatch of "member".
std::vector<WrittenMismatch> CheckWrittenZip(FileRecord& zip, const std::vector<ZipPiece>& pieces);

}  // namespace kestrix

#endif  // KESTRIX_COLLECT_COLLECTED_ZIP_H_
