// Reads a DAT in the Logiqx XML format: <datafile> with a <header> whose
// <name> names the set, then <game> (or <machine>) elements, each listing its
// <rom name size crc md5 sha1 sha256 status> elements.
#ifndef KESTRIX_DAT_LOGIQX_READER_H_
#define KESTRIX_DAT_LOGIQX_READER_H_

#include <memory>
#include <string>
#include <string_view>

#include "dat/dat_file.h"
#include "dat/dat_piece_parser.h"

namespace kestrix {

// Parses text, the whole file at path (path is only used in messages), in
// the encoding it declares: UTF-8 (the default), UTF-16, ISO-8859-1,
// US-ASCII or windows-1252. A document that is not well-formed XML, whose
// root is not <datafile>, or with a malformed size or checksum raises a
// kBadDat failure with the line. The DAT's name is the header's name, empty
// when it has none.
DatFile ParseLogiqxDat(std::string_view text, const std::string& path);

// The same, for text that comes piece by piece. Elements nested deeper than
// kDeepestElement are a fault ("nested too deeply"), and memory that runs out
// inside the parser raises std::bad_alloc.
std::unique_ptr<DatPieceParser> NewLogiqxParser(const std::string& path);

}  // namespace kestrix

#endif  // KESTRIX_DAT_LOGIQX_READER_H_
