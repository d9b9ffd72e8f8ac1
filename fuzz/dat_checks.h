// What stays true of any DAT the readers take, whatever dialect of the
// formats they learn: the fuzz targets of both readers hold each parse to it.
#ifndef KESTRIX_FUZZ_DAT_CHECKS_H_
#define KESTRIX_FUZZ_DAT_CHECKS_H_

#include <string>
#include <string_view>

#include "dat/dat_file.h"

namespace kestrix::fuzz {

using DatParser = DatFile (*)(std::string_view text, const std::string& path);

// Parses text with parse, path naming it. A parse that succeeds must give
// checksums in their one spelling, a size or none, and an index that finds
// every ROM it may find; one that fails must raise a kBadDat failure naming
// path, on a line the text has, in a short message that echoes no value of
// the text longer than kEchoedValueLimit bytes. Nothing else may leave
// the parser. With named, the DAT must have a name (ParseDat's rule: the
// header's, or else the file's).
void CheckDatParse(std::string_view text, const std::string& path, DatParser parse, bool named);

// Parses text whole with ParseDat and again fed to a DatStream in pieces cut
// where the text's own bytes say (one byte up to 64 KiB each), and requires
// the same outcome: the same games and ROMs, or the same failure. Deep
// nesting, quotes and groups cut between pieces all take this path.
void CheckPiecesParseAsWhole(std::string_view text, const std::string& path);

// The two formats, for the checks that build a text of their own.
enum class DatFormat { kLogiqx, kClrmamepro };

// Puts ahead of text more nested elements (Logiqx) or groups (clrmamepro)
// than the readers take, laid out by text's own bytes (which names, which
// line breaks between), and requires ParseDat to refuse the whole as
// "nested too deeply" on the line of the one that went past the limit,
// whatever text holds after it; fed in pieces too.
void CheckNestingRefused(std::string_view text, const std::string& path, DatFormat format);

// Parses text with ParseDat while memory runs out: for good, at an
// allocation picked by text's bytes and at the last one the parse asks for,
// and for one other allocation only. Each such parse must
// end in a kOutOfMemory failure once turned into a value (Capture), never in
// a crash, a DAT or a failure of another kind.
void CheckMemoryRunningOut(std::string_view text, const std::string& path);

}  // namespace kestrix::fuzz

#endif  // KESTRIX_FUZZ_DAT_CHECKS_H_
