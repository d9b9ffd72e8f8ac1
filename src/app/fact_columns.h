// The columns of image facts that the user may add to the list from its
// header's menu. All are off at start and none is remembered between runs.
// A new fact takes its place in FactColumn, its caption and width in the
// table of fact_columns.cc, and its cell and order in the functions below;
// the menus, the model, sorting and copying follow from those.
#ifndef KESTRIX_APP_FACT_COLUMNS_H_
#define KESTRIX_APP_FACT_COLUMNS_H_

#include <QString>
#include <cstdint>

namespace kestrix {
struct DatMatch;
struct ImageDescription;
struct ImageFacts;
}  // namespace kestrix

namespace kestrix::app {

// In the order the columns take after the four of the list.
enum class FactColumn {
  kMapper,
  kBoard,
  kPrg,
  kChr,
  kMirroring,
  kBattery,
  kCrc32,
  kSha1,
  kIdentifiedAs
};
inline constexpr int kFactColumnCount = 9;

inline FactColumn FactColumnAt(int index) { return static_cast<FactColumn>(index); }
inline int FactColumnIndex(FactColumn column) { return static_cast<int>(column); }

// "Mapper", "Board", "PRG", "CHR", "Mirroring", "Battery", "CRC32", "SHA-1",
// "Identified as".
QString FactColumnCaption(FactColumn column);
// The width the column opens with, in pixels at 96 dots per inch.
int FactColumnWidth(FactColumn column);
// The cell of a row whose image has this description; "Identified as" is
// empty when no DAT knows the image.
QString FactCell(FactColumn column, const ImageDescription& description);

// Whether a row whose image has this description has a value in the
// column: "Identified as" has none when no DAT knows the image, PRG and CHR
// none for a size beyond 64 bits.
bool HasFactValue(FactColumn column, const ImageDescription& description);
// How two such rows compare in the column, below, at or above 0: the
// mapper with its submapper, the sizes and the battery as numbers, the rest
// as text without regard to case.
int CompareFacts(FactColumn column, const ImageDescription& a, const ImageDescription& b);

// The mapper, with the NES 2.0 submapper after a dot: "4", "4.1".
QString MapperText(const ImageFacts& facts);
// A size in the largest unit that holds it whole: "0", "384 bytes",
// "16 KiB", "2 MiB".
QString SizeText(std::uint64_t bytes);
// What a DAT calls the image: the game, and the ROM's status unless it is
// "good" or "verified": "Star Lancer (USA)", "Quiet Forest [baddump]".
QString IdentifiedAsText(const DatMatch& match);

}  // namespace kestrix::app

#endif  // KESTRIX_APP_FACT_COLUMNS_H_
