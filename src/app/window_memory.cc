/*
 * Reads and writes a few keys of the user's settings, opening a QSettings anew for each call, so
 * the class holds no state of its own. A key that was never written reads back as an empty value.
 */
#include "app/window_memory.h"

#include <QSettings>
#include <QVariant>

namespace kestrix::app {
namespace {

constexpr int kRememberedColumns = 4;

// ~/.config/kestrix/kestrix.conf on Linux.
QSettings Settings() { return QSettings(QStringLiteral("kestrix"), QStringLiteral("kestrix")); }

QString FolderKey(DialogFolder dialog) {
  // There is no default, so a compiler that warns of unhandled enumerators points out a new
  // dialog; kFixdat takes the return below.
  switch (dialog) {
    case DialogFolder::kOpen:
      return QStringLiteral("folders/open");
    case DialogFolder::kExtract:
      return QStringLiteral("folders/extract");
    case DialogFolder::kDat:
      return QStringLiteral("folders/dat");
    case DialogFolder::kFixdat:
      break;
  }
  return QStringLiteral("folders/fixdat");
}

}  // namespace

QByteArray WindowMemory::Geometry() const {
  return Settings().value(QStringLiteral("window/geometry")).toByteArray();
}

void WindowMemory::SetGeometry(const QByteArray& geometry) {
  Settings().setValue(QStringLiteral("window/geometry"), geometry);
}

QList<int> WindowMemory::ColumnWidths() const {
  const QVariantList saved = Settings().value(QStringLiteral("list/columnWidths")).toList();
  if (saved.size() != kRememberedColumns) return {};
  QList<int> widths;
  for (const QVariant& width : saved) {
    bool number = false;
    const int value = width.toInt(&number);
    // One bad width drops the whole list: 200, 0, 80, 300 gives an empty list, not three widths
    // that would shift onto the wrong columns.
    if (!number || value < 1) return {};
    widths << value;
  }
  return widths;
}

void WindowMemory::SetColumnWidths(const QList<int>& widths) {
  QVariantList saved;
  for (const int width : widths) saved << width;
  Settings().setValue(QStringLiteral("list/columnWidths"), saved);
}

QString WindowMemory::Folder(DialogFolder dialog) const {
  return Settings().value(FolderKey(dialog)).toString();
}

void WindowMemory::SetFolder(DialogFolder dialog, const QString& folder) {
  Settings().setValue(FolderKey(dialog), folder);
}

}  // namespace kestrix::app
