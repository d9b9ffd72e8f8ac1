// Loads a DAT file in either format a ROM manager writes: Logiqx XML or the
// older clrmamepro text.
#ifndef KESTRIX_DAT_DAT_LOADER_H_
#define KESTRIX_DAT_DAT_LOADER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "dat/dat_file.h"
#include "dat/dat_piece_parser.h"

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

// The same for a DAT whose text comes piece by piece: only the piece at
// hand and the game being read are held.
class DatStream {
 public:
  explicit DatStream(std::string path);
  ~DatStream();
  DatStream(const DatStream&) = delete;
  DatStream& operator=(const DatStream&) = delete;

  // Parses the next piece; raises a kBadDat failure for a fault.
  void Feed(std::string_view piece);
  // After the last piece: the DAT, named as ParseDat names it.
  DatFile Finish();
  // The games read so far.
  std::size_t GameCount() const;

 private:
  void Start();

  std::string path_;
  // The blanks (and byte order mark) before the first character, held until
  // it tells the format.
  std::string lead_;
  std::unique_ptr<DatPieceParser> parser_;
};

}  // namespace kestrix

#endif  // KESTRIX_DAT_DAT_LOADER_H_
