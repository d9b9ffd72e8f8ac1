// One game taken out of a multicart, written whole or not at all: under a
// temporary name in the output folder, read back through the descriptor
// that wrote it and checked, and only then given its own name.
#ifndef KESTRIX_SPLIT_GAME_FILE_H_
#define KESTRIX_SPLIT_GAME_FILE_H_

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/failure.h"
#include "dat/dat_file.h"
#include "extract/written_check.h"
#include "ines/declared_image.h"

namespace kestrix {

class InputFiles;
class OutputFolder;

// The file's bytes: the header (none for the headerless ROM), the PRG window
// and the CHR bank.
struct GameBytes {
  std::optional<HeaderBytes> header = {};
  std::span<const unsigned char> prg = {};
  std::span<const unsigned char> chr = {};
};

// What the file read back must hold: the entry's checksums of all its bytes
// (headered) or of those after its header.
struct GameCheck {
  const DatRom* entry = nullptr;
  bool headered = false;
};

struct GameFileOutcome {
  std::string path;  // folder.PathOf(name)
  // Why the file is not there: it could not be created, written or moved
  // into place (an input at the name among them); it names the file.
  std::optional<Failure> failure = {};
  // What the file read back held that the check did not: it was removed.
  std::vector<WrittenMismatch> mismatches = {};
};

// Writes bytes into folder as name (one name, no delimiter), replacing a
// file there, unless name leads to one of inputs, and reads the file back
// whole into room (kept from one game to the next) through the descriptor
// that wrote it, to compare with the check (CompareWithEntry). Never raises.
GameFileOutcome WriteGameFile(const OutputFolder& folder, const std::string& name,
                              const GameBytes& bytes, const GameCheck& check,
                              const InputFiles& inputs, std::vector<unsigned char>& room);

}  // namespace kestrix

#endif  // KESTRIX_SPLIT_GAME_FILE_H_
