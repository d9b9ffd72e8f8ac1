// What the window remembers from one run to the next, in the user's
// settings under the program's name: its place and size, the widths of the
// list's four columns and the folders its dialogs last used. Nothing else:
// the options, the added columns, a find and a sort start afresh each run.
#ifndef KESTRIX_APP_WINDOW_MEMORY_H_
#define KESTRIX_APP_WINDOW_MEMORY_H_

#include <QByteArray>
#include <QList>
#include <QString>

namespace kestrix::app {

enum class DialogFolder { kOpen, kExtract, kDat, kFixdat };

class WindowMemory {
 public:
  // QWidget::saveGeometry's bytes; empty when none was saved.
  QByteArray Geometry() const;
  void SetGeometry(const QByteArray& geometry);
  // Name, No, Offset and Title; empty when none were saved or they are not
  // four widths of at least 1.
  QList<int> ColumnWidths() const;
  void SetColumnWidths(const QList<int>& widths);
  // Empty when none was saved.
  QString Folder(DialogFolder dialog) const;
  void SetFolder(DialogFolder dialog, const QString& folder);
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_WINDOW_MEMORY_H_
