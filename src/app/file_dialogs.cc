#include "app/file_dialogs.h"

#include <QFileInfo>
#include <utility>

namespace kestrix::app {
namespace {

std::optional<QStringList> RunModally(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.selectedFiles();
}

}  // namespace

// Walks the parts two at a time, description then patterns: "DAT Files|*.dat;*.xml" gives "DAT
// Files (*.dat *.xml)". A last description without patterns is dropped, and an empty filter gives
// an empty list.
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

TFileDialog::TFileDialog(QWidget* owner, QFileDialog::AcceptMode mode,
                         QFileDialog::FileMode file_mode, QString file_name, QString filter)
    : owner_(owner),
      mode_(mode),
      file_mode_(file_mode),
      file_names_{std::move(file_name)},
      filter_(std::move(filter)) {}

bool TFileDialog::Execute() {
  QFileDialog dialog(owner_);
  Configure(dialog);
  const std::optional<QStringList> chosen = runner_ ? runner_(dialog) : RunModally(dialog);
  // An empty answer counts as cancelled, since FileName takes the first entry of file_names_ and
  // needs one to be there.
  if (!chosen || chosen->isEmpty()) return false;
  file_names_ = *chosen;
  chosen_name_filter_ = dialog.selectedNameFilter();
  if (accepted_) {
    const QFileInfo chosen_file(FileName());
    accepted_(file_mode_ == QFileDialog::Directory ? chosen_file.absoluteFilePath()
                                                   : chosen_file.absolutePath());
  }
  return true;
}

void TFileDialog::Accept(const QString& path) {
  file_names_ = QStringList{QFileInfo(path).absoluteFilePath()};
}

void TFileDialog::Configure(QFileDialog& dialog) const {
  dialog.setAcceptMode(mode_);
  dialog.setFileMode(file_mode_);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirm_overwrite_);
  if (file_mode_ == QFileDialog::Directory) dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setNameFilters(QtNameFilters(filter_));
  if (!chosen_name_filter_.isEmpty()) dialog.selectNameFilter(chosen_name_filter_);
  // A name without a folder ("CARTSET.BIN" at first) is proposed in the
  // start folder, or else the current folder; with no name at all the
  // dialog starts there too.
  const QFileInfo proposed(FileName());
  const bool has_folder = !FileName().isEmpty() && !proposed.isRelative();
  // A full path from an earlier run wins over the start folder: with start folder "/a",
  // "CARTSET.BIN" is proposed in "/a", but "/b/x.bin" in "/b".
  const QString folder =
      has_folder || start_folder_.isEmpty() ? proposed.absolutePath() : start_folder_;
  if (FileName().isEmpty()) {
    if (!start_folder_.isEmpty()) dialog.setDirectory(start_folder_);
    return;
  }
  dialog.setDirectory(folder);
  dialog.selectFile(proposed.fileName());
}

TOpenDialog::TOpenDialog(QWidget* owner)
    : TFileDialog(
          owner, QFileDialog::AcceptOpen, QFileDialog::AnyFile, QStringLiteral("CARTSET.BIN"),
          // A single iNES file opens as one game, an archive as the pack
          // or the images it holds.
          QStringLiteral("BIN Files|*.bin|All Files|*.*|NES ROMs|*.nes|Archives|*.zip;*.7z")) {}

// Extract1Click uses only the folder part of the chosen name, so the proposed name is mere text,
// and AnyFile lets it pass though no such file exists.
TSaveDialog::TSaveDialog(QWidget* owner)
    : TFileDialog(owner, QFileDialog::AcceptSave, QFileDialog::AnyFile,
                  QStringLiteral("(Filename will be ignored)"), QStringLiteral("NES Files|*.nes")) {
}

TDatDialog::TDatDialog(QWidget* owner)
    : TFileDialog(owner, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles, QString(),
                  QStringLiteral("DAT Files|*.dat;*.xml;*.zip|All Files|*.*")) {}

TDatFolderDialog::TDatFolderDialog(QWidget* owner)
    : TFileDialog(owner, QFileDialog::AcceptOpen, QFileDialog::Directory, QString(), QString()) {}

TFixdatDialog::TFixdatDialog(QWidget* owner)
    : TFileDialog(owner, QFileDialog::AcceptSave, QFileDialog::AnyFile,
                  QStringLiteral("fixdat.dat"), QStringLiteral("DAT Files|*.dat|All Files|*.*")) {
  // Configure reads this at each run, so setting it after the base constructor is early enough.
  confirm_overwrite_ = true;
}

TInputFilesDialog::TInputFilesDialog(QWidget* owner)
    : TFileDialog(
          owner, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles, QString(),
          QStringLiteral("All Files|*.*|NES ROMs|*.nes|BIN Files|*.bin|Archives|*.zip;*.7z")) {}

TFolderDialog::TFolderDialog(QWidget* owner)
    : TFileDialog(owner, QFileDialog::AcceptOpen, QFileDialog::Directory, QString(), QString()) {}

}  // namespace kestrix::app
