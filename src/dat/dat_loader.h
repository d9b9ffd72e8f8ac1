// Loads a DAT file in either format a ROM manager writes: Logiqx XML or the
// older clrmamepro text.
#ifndef KESTRIX_DAT_DAT_LOADER_H_
#define KESTRIX_DAT_DAT_LOADER_H_

#include <string>
#include <string_view>

#include "dat/dat_file.h"

namespace kestrix {

// Reads the file at path whole and parses it (ParseDat). A file that cannot
// be read raises its EInOutError, whose failure names the file ("games.dat:
// File not found"); a parse error raises a kBadDat failure that names the
// file and the line.
DatFile LoadDat(const std::string& path);

// Parses the text of a DAT file: XML when its first character other than a
// blank (after a UTF-8 byte order mark) is "<", clrmamepro text otherwise.
// The DAT is named by its header, or else by the last part of path.
DatFile ParseDat(std::string_view text, const std::string& path);

}  // namespace kestrix

#endif  // KESTRIX_DAT_DAT_LOADER_H_
