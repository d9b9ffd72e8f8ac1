#include "app/file_dialogs.h"

#include <QFileInfo>
#include <utility>

namespace kestrix::app {
namespace {

std::optional<QString> RunModally(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.first();
}

}  // namespace

QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList name_filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
      pattern = pattern.trimmed();
      // "*.*" lists every file, also those without a dot in their name.
      if (pattern == u"*.*") pattern = QStringLiteral("*");
    }
    name_filters << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return name_filters;
}

TFileDialog::TFileDialog(QWidget* owner, QFileDialog::AcceptMode mode, QString file_name,
                         QString filter)
    : owner_(owner), mode_(mode), file_name_(std::move(file_name)), filter_(std::move(filter)) {}

bool TFileDialog::Execute() {
  QFileDialog dialog(owner_);
  Configure(dialog);
  const std::optional<QString> chosen = runner_ ? runner_(dialog) : RunModally(dialog);
  if (!chosen) return false;
  file_name_ = *chosen;
  chosen_name_filter_ = dialog.selectedNameFilter();
  return true;
}

void TFileDialog::Configure(QFileDialog& dialog) const {
  dialog.setAcceptMode(mode_);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setNameFilters(QtNameFilters(filter_));
  if (!chosen_name_filter_.isEmpty()) dialog.selectNameFilter(chosen_name_filter_);
  // A name without a folder ("CARTSET.BIN" at first) is proposed in the
  // current folder.
  const QFileInfo proposed(file_name_);
  dialog.setDirectory(proposed.absolutePath());
  dialog.selectFile(proposed.fileName());
}

TOpenDialog::TOpenDialog(QWidget* owner)
    : TFileDialog(owner, QFileDialog::AcceptOpen, QStringLiteral("CARTSET.BIN"),
                  QStringLiteral("BIN Files|*.bin|All Files|*.*")) {}

TSaveDialog::TSaveDialog(QWidget* owner)
    : TFileDialog(owner, QFileDialog::AcceptSave, QStringLiteral("(Filename will be ignored)"),
                  QStringLiteral("NES Files|*.nes")) {}

}  // namespace kestrix::app
