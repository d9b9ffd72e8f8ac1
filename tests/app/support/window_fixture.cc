#include "support/window_fixture.h"

#include <zlib.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "app/application_title.h"
#include "app/form1.h"
#include "app/game_list_view.h"

namespace kestrix::testing {

RecordedBox RecordBox(const QMessageBox& box) {
  RecordedBox recorded;
  recorded.caption = box.windowTitle();
  recorded.text = box.text();
  recorded.icon = box.icon();
  recorded.text_format = box.textFormat();
  for (QAbstractButton* button : box.buttons()) {
    // "&OK" becomes "OK", so expected button texts hold whether or not the style adds a mnemonic.
    recorded.buttons << button->text().remove(u'&');
  }
  QAbstractButton* ok = box.button(QMessageBox::Ok);
  // Without the null check, a box with neither an OK button nor a default button would compare
  // null with null and count as correct.
  recorded.ok_is_default = ok != nullptr && box.defaultButton() == ok;
  recorded.ok_is_escape = ok != nullptr && box.escapeButton() == ok;
  // Boxes belong to the window whose command shows them.
  const auto* form = qobject_cast<const app::TForm1*>(box.parentWidget());
  // Read while the box is being presented, so a test can tell a file closed before the box from
  // one closed after it. A box with no form as its parent records false.
  recorded.pack_file_open = form != nullptr && form->State.PackFile.IsOpen();
  return recorded;
}

// Gathers each difference instead of stopping at the first, so one failed test shows them
// together, as in "no stop icon; text not plain".
QString ErrorBoxMismatch(const RecordedBox& box, const QString& message) {
  QStringList mismatches;
  if (box.text != message) mismatches << "text \"" + box.text + "\" is not \"" + message + '"';
  if (box.icon != QMessageBox::Critical) mismatches << QStringLiteral("no stop icon");
  if (box.caption != app::ApplicationTitle()) mismatches << "caption \"" + box.caption + '"';
  if (box.text_format != Qt::PlainText) mismatches << QStringLiteral("text not plain");
  if (box.buttons != QStringList{"OK"}) mismatches << "buttons " + box.buttons.join(", ");
  if (!box.ok_is_default || !box.ok_is_escape) {
    mismatches << QStringLiteral("OK is not the default and escape button");
  }
  return mismatches.join("; ");
}

// Returns without running the box, so the command goes on as if the user had closed it at once.
void RecordingBoxPresenter::Present(QMessageBox& box) { boxes << RecordBox(box); }

ScriptedDialog::ScriptedDialog(app::TFileDialog& dialog) {
  // The runner keeps a pointer to this object, so the dialog must not be run once the object is
  // gone.
  dialog.SetRunner([this](QFileDialog& shown) -> std::optional<QStringList> {
    // Noted before any answer is looked up, so runs also counts cancelled runs and runs nobody
    // scripted.
    runs << DialogRun{shown.directory().absolutePath(),
                      shown.selectedFiles(),
                      shown.nameFilters(),
                      shown.selectedNameFilter(),
                      shown.acceptMode(),
                      shown.fileMode(),
                      shown.options()};
    // Comes before the queue is checked, so the action can still queue the answer for this same
    // run.
    if (on_run_) on_run_();
    if (answers_.empty()) {
      // A queued Cancel() returns nullopt too, but does not get here; the counter tells a planned
      // cancel from a forgotten answer.
      ++unexpected_runs;
      return std::nullopt;
    }
    const std::optional<QStringList> answer = answers_.front();
    answers_.pop_front();
    return answer;
  });
}

WindowFixture::WindowFixture() {
  // Each window starts as on a first run: nothing remembered.
  QSettings(QStringLiteral("kestrix"), QStringLiteral("kestrix")).clear();
  form = std::make_unique<app::TForm1>();
  form->SetBoxPresenter(&presenter);
  open_dialog = std::make_unique<ScriptedDialog>(form->OpenDialog);
  save_dialog = std::make_unique<ScriptedDialog>(form->SaveDialog);
  dat_dialog = std::make_unique<ScriptedDialog>(form->DatDialog);
  dat_folder_dialog = std::make_unique<ScriptedDialog>(form->DatFolderDialog);
  fixdat_dialog = std::make_unique<ScriptedDialog>(form->FixdatDialog);
  form->show();
}

// Members are destroyed in reverse order: the scripted dialogs first, then the form, then the
// presenter, which so outlives the form that points to it.
WindowFixture::~WindowFixture() = default;

// Reads the model, not the view, so a column hidden in the view still has its cell here.
QList<QStringList> WindowFixture::Rows() const {
  const QAbstractItemModel* model = form->lvGames->model();
  QList<QStringList> rows;
  for (int row = 0; row < model->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column) {
      cells << model->index(row, column).data().toString();
    }
    rows << cells;
  }
  return rows;
}

void WindowFixture::Open(const QString& path) {
  open_dialog->Choose(path);
  form->Open1->trigger();
}

// Shares the open dialog's queue with Open, so answers are used up in the order they were queued,
// whichever command asks.
void WindowFixture::Title(const QString& path) {
  open_dialog->Choose(path);
  form->itle1->trigger();
}

void WindowFixture::SelectRows(const QList<int>& rows) {
  QItemSelectionModel* selection = form->lvGames->selectionModel();
  selection->clearSelection();
  for (const int row : rows) {
    // Select adds to what is already selected, and Rows widens the index in column 0 to its whole
    // row. {0, 2} thus leaves rows 0 and 2 selected, and an empty list leaves none.
    selection->select(form->lvGames->model()->index(row, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

bool WindowFixture::ChooseFromHeaderMenu(const QString& caption) {
  QHeaderView* header = form->lvGames->header();
  const QPoint at(10, header->height() / 2);
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
  // Delivered before the call returns, so a menu opened with popup() is already active on the next
  // line.
  QApplication::sendEvent(header->viewport(), &click);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (menu == nullptr) return false;
  for (QAction* action : menu->actions()) {
    if (action->text() != caption) continue;
    // Closed before the action runs, so no popup is left active for the action or for the next
    // call to find.
    menu->close();
    action->trigger();
    return true;
  }
  menu->close();
  return false;
}

QStringList WindowFixture::ColumnCaptions() const {
  const QAbstractItemModel* model = form->lvGames->model();
  QStringList captions;
  for (int column = 0; column < model->columnCount(); ++column) {
    captions << model->headerData(column, Qt::Horizontal).toString();
  }
  return captions;
}

QString WindowFixture::Status() const { return form->StatusLine->text(); }

bool StartWindow(std::unique_ptr<WindowFixture>& fixture) {
  fixture = std::make_unique<WindowFixture>();
  return QTest::qWaitForWindowExposed(fixture->form.get());
}

QString WriteTestFile(const QString& dir, const QString& name, const Bytes& bytes) {
  const QString path = QDir(dir).filePath(name);
  // Encoded as Qt encodes file names, so a name outside ASCII leads to the same file when the
  // window opens the returned path.
  WriteFile(QFile::encodeName(path).toStdString(), bytes);
  return path;
}

QString WriteTestText(const QString& dir, const QString& name, const QByteArray& text) {
  return WriteTestFile(dir, name, Bytes(text.begin(), text.end()));
}

QByteArray ReadTestFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QMap<QString, QByteArray> FolderFiles(const QString& folder) {
  QMap<QString, QByteArray> files;
  QDirIterator walk(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (walk.hasNext()) {
    const QString path = walk.next();
    files.insert(QDir(folder).relativeFilePath(path), ReadTestFile(path));
  }
  return files;
}

// Covers the bytes from from up to, but not including, to.
QString Crc32Hex(const Bytes& bytes, std::size_t from, std::size_t to) {
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes.data() + from, static_cast<uInt>(to - from));
  // Padded to eight digits: a checksum of 0x1A2B reads "00001a2b".
  return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0'));
}

QString Sha1Hex(const Bytes& bytes, std::size_t from, std::size_t to) {
  const QByteArrayView data(reinterpret_cast<const char*>(bytes.data() + from),
                            static_cast<qsizetype>(to - from));
  return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

}  // namespace kestrix::testing
