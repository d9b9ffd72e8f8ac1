// A DAT parsed as its text comes, piece by piece, so that reading one never
// holds more of its text than the piece at hand and the group being read.
#ifndef KESTRIX_DAT_DAT_PIECE_PARSER_H_
#define KESTRIX_DAT_DAT_PIECE_PARSER_H_

#include <cstddef>
#include <string_view>

#include "dat/dat_file.h"

namespace kestrix {

// Elements, or clrmamepro groups, nested deeper than these are refused: no
// DAT needs more, and the nesting costs memory however little text makes it.
inline constexpr int kDeepestElement = 32;
inline constexpr int kDeepestGroup = 8;

class DatPieceParser {
 public:
  virtual ~DatPieceParser() = default;
  // Parses the next piece of the text; raises a kBadDat failure with the
  // line for a fault, as the whole text would.
  virtual void Feed(std::string_view piece) = 0;
  // After the last piece: the DAT, named as its header names it (empty when
  // it does not).
  virtual DatFile Finish() = 0;
  // The games read so far.
  virtual std::size_t GameCount() const = 0;
};

}  // namespace kestrix

#endif  // KESTRIX_DAT_DAT_PIECE_PARSER_H_
