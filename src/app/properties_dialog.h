// The properties view of one row: every fact as a line of text that can be
// selected and copied, and beside them the picture of the CHR ROM's tiles.
// It does not block the window; the window shows one at a time.
#ifndef KESTRIX_APP_PROPERTIES_DIALOG_H_
#define KESTRIX_APP_PROPERTIES_DIALOG_H_

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>

#include "app/property_lines.h"

class QFormLayout;

namespace kestrix::app {

class TPropertiesDialog : public QDialog {
  Q_OBJECT

 public:
  // tiles_caption says what the picture shows, or why there is none when
  // tiles is null.
  TPropertiesDialog(QWidget* parent, const QString& caption, const QList<PropertyLine>& lines,
                    const QImage& tiles, const QString& tiles_caption);

  // The lines as the view shows them, top to bottom.
  QList<PropertyLine> ShownLines() const;

 private:
  QFormLayout* form_ = nullptr;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_PROPERTIES_DIALOG_H_
