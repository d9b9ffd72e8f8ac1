// One game taken out of a multicart, written whole or not at all: under a
// temporary name in the output folder, read back through the descriptor
// that wrote it and compared with the bytes the DAT entry was confirmed by,
// and only then given its own name.
#ifndef KESTRIX_SPLIT_GAME_FILE_H_
#define KESTRIX_SPLIT_GAME_FILE_H_

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/failure.h"
#include "extract/written_check.h"
#include "ines/declared_image.h"

namespace kestrix {

class InputFiles;
class OutputFolder;

// The file's bytes: the header (none for the headerless ROM), the PRG window
// and the CHR bank, whose digests the search confirmed against the entry.
struct GameBytes {
  std::optional<HeaderBytes> header = {};
  std::span<const unsigned char> prg = {};
  std::span<const unsigned char> chr = {};
};

// Room kept from one game to the next: the bytes written, and those read
// back.
struct GameFileRoom {
  std::vector<unsigned char> written;
  std::vector<unsigned char> read;
};

struct GameFileOutcome {
  std::string path;  // folder.PathOf(name)
  // Why the file is not there: it could not be created, written or moved
  // into place (an input at the name among them); it names the file.
  std::optional<Failure> failure = {};
  // Where the file read back differs from the bytes written ("size", or
  // "byte" and its offset): it was removed.
  std::vector<WrittenMismatch> mismatches = {};
};

// Writes bytes into folder as name (one name, no delimiter), replacing a
// file there, unless name leads to one of inputs; reads the file back whole
// and compares it byte for byte with what was written, which the search
// confirmed by the entry's digests, so that the file is known to be the
// entry's. Never raises.
GameFileOutcome WriteGameFile(const OutputFolder& folder, const std::string& name,
                              const GameBytes& bytes, const InputFiles& inputs, GameFileRoom& room);

}  // namespace kestrix

#endif  // KESTRIX_SPLIT_GAME_FILE_H_
