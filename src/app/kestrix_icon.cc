/*
 * Draws the vector picture afresh at each listed size, so small icons are not scaled down from a
 * large one.
 */
#include "app/kestrix_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace kestrix::app {

QIcon KestrixIcon() {
  QSvgRenderer renderer(QStringLiteral(":/kestrix.svg"));
  QIcon icon;
  if (!renderer.isValid()) return icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);  // outside the ring
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // The painter must let go of the pixmap before the icon takes it.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace kestrix::app
