// The properties view of one row: every fact as a line of text that can be
// selected and copied, and beside them the picture of the CHR ROM's tiles,
// a bank of 512 tiles at a time, in grey or in NES colours, at 1x to 4x.
// It does not block the window; the window shows one at a time.
#ifndef KESTRIX_APP_PROPERTIES_DIALOG_H_
#define KESTRIX_APP_PROPERTIES_DIALOG_H_

#include <QDialog>
#include <QList>
#include <QString>

#include "app/property_lines.h"
#include "tiles/chr_tiles.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace kestrix::app {

class TPropertiesDialog : public QDialog {
  Q_OBJECT

 public:
  // tiles_caption says what the picture shows, or why there is none when
  // tiles is empty.
  TPropertiesDialog(QWidget* parent, const QString& caption, const QList<PropertyLine>& lines,
                    TileSheet tiles, const QString& tiles_caption);

  // The lines as the view shows them, top to bottom.
  QList<PropertyLine> ShownLines() const;

  // The picture's controls; hidden when there are no tiles.
  QSpinBox* TileBank = nullptr;
  QComboBox* TileZoom = nullptr;
  QComboBox* TileColours = nullptr;

 private:
  // Draws the bank, zoom and colours the controls say.
  void ShowTiles();

  QFormLayout* form_ = nullptr;
  TileSheet tiles_;
  QLabel* picture_ = nullptr;
  QScrollArea* scroll_ = nullptr;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_PROPERTIES_DIALOG_H_
