// Writes a DAT in the Logiqx XML format that ROM managers read: the XML
// declaration, the Logiqx DOCTYPE, a header, then one <game> per game with
// its <rom> elements. libxml2's writer escapes every text.
#ifndef KESTRIX_DAT_LOGIQX_WRITER_H_
#define KESTRIX_DAT_LOGIQX_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace kestrix {

struct LogiqxHeader {
  std::string name = {};
  std::string description = {};
  std::string version = {};
  std::string author = {};
};

struct LogiqxRom {
  std::string name = {};
  std::int64_t size = -1;  // not written when negative
  // Lower-case hex digits; each is written only when given.
  std::string crc32 = {};
  std::string md5 = {};
  std::string sha1 = {};
  std::string sha256 = {};
  std::string status = {};  // written unless empty or "good"
  std::string header = {};  // the image's 16 header bytes in hex; written when given
};

struct LogiqxGame {
  std::string name = {};  // also the game's description
  std::vector<LogiqxRom> roms = {};
};

// The whole DAT as UTF-8 text. Texts are taken as UTF-8; a byte that starts
// no valid sequence is read as Latin-1, and a control character XML cannot
// hold (C0 but tab, line feed and carriage return) is written as U+FFFD.
// Memory that runs out (kOutOfMemory) and libxml2 that cannot be loaded
// (kCannotLoadLibrary) are its failures.
Result<std::string> WriteLogiqxDat(const LogiqxHeader& header,
                                   const std::vector<LogiqxGame>& games);

// text as XML may hold it, by the rules of WriteLogiqxDat.
std::string XmlSafeText(std::string_view text);

}  // namespace kestrix

#endif  // KESTRIX_DAT_LOGIQX_WRITER_H_
