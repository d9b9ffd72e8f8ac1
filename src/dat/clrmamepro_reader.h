// Reads a DAT in the older clrmamepro text format:
//
//   clrmamepro ( name "Set name" version 20240101 )
//   game ( name "A game" rom ( name "A game.nes" size 40976 crc 3d564757 ) )
//
// Words, quoted texts and parenthesised groups of key and value pairs.
#ifndef KESTRIX_DAT_CLRMAMEPRO_READER_H_
#define KESTRIX_DAT_CLRMAMEPRO_READER_H_

#include <memory>
#include <string>
#include <string_view>

#include "dat/dat_file.h"
#include "dat/dat_piece_parser.h"

namespace kestrix {

// Parses text, the whole file at path (path is only used in messages).
// Top-level groups named game, machine or resource list ROMs in their rom
// groups; clrmamepro names the set; any other group is passed over. A ROM's
// status comes from its status or flags value. Inside a quoted text \" and
// \\ stand for " and \. A text cut inside a group or
// a string, a group without its "(", or a malformed size or checksum raises
// a kBadDat failure with the line.
DatFile ParseClrmameproDat(std::string_view text, const std::string& path);

// The same, for text that comes piece by piece: each top-level group is
// parsed once it is whole. Groups nested deeper than kDeepestGroup are a
// fault ("nested too deeply"), and so is a group of more than 16 MiB.
std::unique_ptr<DatPieceParser> NewClrmameproParser(const std::string& path);

}  // namespace kestrix

#endif  // KESTRIX_DAT_CLRMAMEPRO_READER_H_
