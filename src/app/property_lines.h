// The lines of the properties view: every fact Kestrix knows of one row and
// its image, as caption and value.
#ifndef KESTRIX_APP_PROPERTY_LINES_H_
#define KESTRIX_APP_PROPERTY_LINES_H_

#include <QList>
#include <QString>

namespace kestrix {
struct GameRow;
struct ImageDescription;
}  // namespace kestrix

namespace kestrix::app {

struct PropertyLine {
  QString caption;
  QString value;
  bool operator==(const PropertyLine&) const = default;
};

// The row's four cells, then, for a row with an image (description given):
// format, mapper, submapper, PRG ROM, CHR ROM, trainer, battery, mirroring,
// console, timing, the four NES 2.0 RAM sizes, the length Extract writes,
// the three checksums, the warnings and what the DATs say. A value the
// header format does not state reads "—". dats_loaded tells "not
// identified" from "no DAT loaded".
QList<PropertyLine> PropertyLines(const GameRow& row, const ImageDescription* description,
                                  bool dats_loaded);

// The caption of the view: "Properties of STAR LANCER", or of "row 7" for a
// row without a name (index is the row's place in the list).
QString PropertiesCaption(const GameRow& row, int index);

}  // namespace kestrix::app

#endif  // KESTRIX_APP_PROPERTY_LINES_H_
