#include "app/form1.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "app/audit_dialog.h"
#include "app/find_bar.h"
#include "app/game_list_view.h"
#include "app/game_table_model.h"
#include "app/kestrix_icon.h"
#include "app/latin1_text.h"
#include "app/paint_threads.h"
#include "app/status_texts.h"
#include "app/window_scan_host.h"
#include "common/errors.h"
#include "common/platform.h"
#include "common/result.h"
#include "common/text.h"
#include "extract/archive_images.h"
#include "extract/check_summary.h"
#include "extract/extract_pack.h"
#include "extract/extract_rows.h"
#include "inputs/archive_games.h"
#include "inputs/input_files.h"
#include "pack/file_title.h"
#include "pack/list_pack.h"

namespace kestrix::app {
namespace {

// Sizes at 96 dots per inch; Qt scales them on denser screens.
constexpr int kLeft = 408;
constexpr int kTop = 203;
constexpr int kListHeight = 288;
constexpr int kProgressBarHeight = 17;
constexpr int kColumnWidths[] = {250, 50, 70, 250};
// The window opens wide enough for the four columns, the offset whole, and
// one fact column beside them: "Identified as", the one a collector adds
// first.
constexpr FactColumn kRoomForColumn = FactColumn::kIdentifiedAs;
// The status line while an extract runs is drawn at most this often.
constexpr qint64 kProgressRepaintMs = 100;

// As the walk passes each selected row: the error beep for a row that
// could not be written, and for a clean file cut short or unlike its DAT
// entry; and "Extracting 3 of 20..." on the status line, drawn at once, as
// the command lets no events through.
class ExtractProgress : public ExtractListener {
 public:
  ExtractProgress(QLabel& status_line, int rows) : status_line_(status_line), rows_(rows) {
    Show();
  }

  void RowDone(const RowOutcome& row) override {
    if (RowToTell(row)) ErrorBeep();
    if (++done_ < rows_ && since_shown_.elapsed() >= kProgressRepaintMs) Show();
  }

 private:
  void Show() {
    status_line_.setText(ExtractingText(done_ + 1, rows_));
    status_line_.repaint();
    since_shown_.start();
  }

  QLabel& status_line_;
  int rows_;
  int done_ = 0;
  QElapsedTimer since_shown_;
};

// What the status line says of a row that was not written.
QString RefusalText(const RowOutcome& row) {
  const QString path = QFile::decodeName(row.path.c_str());
  const Status& refusal = !row.pack.ok() ? row.pack : row.output;
  const std::string reason = refusal.ok() ? std::string() : ReasonWithWords(refusal.failure());
  if (!row.pack.ok()) return CannotOpenText(path, reason);
  return CannotCreateText(path, reason);
}

// The first local file among dropped things.
std::optional<QString> DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return std::nullopt;
}

// Why an archive that holds no one pack and no single images is not listed.
std::string ArchiveRefusal(std::size_t packs, std::size_t images) {
  if (packs == 0) return "it holds no pack and no iNES image";
  std::string text = "it holds " + std::to_string(packs) + (packs == 1 ? " pack" : " packs");
  if (images > 0)
    text += " and " + std::to_string(images) + (images == 1 ? " iNES image" : " iNES images");
  return text + "; the list shows one pack, or single images alone";
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      OpenDialog(this),
      SaveDialog(this),
      DatDialog(this),
      DatFolderDialog(this),
      FixdatDialog(this),
      InputFilesDialog(this),
      InputFolderDialog(this),
      OutputFolderDialog(this) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Kestrix By Fennmoor v1.0 Beta 1"));
  setWindowIcon(KestrixIcon());
  setAcceptDrops(true);
  KeepPaintThreads();
  CreateFindBar();
  CreateList();
  CreateProgressBar();
  CreateStatusLine();
  CreateMenu();
  CreateRowMenu();
  ConnectMenu();
  RememberDialogFolders();
  PlaceWindow();
}

TForm1::~TForm1() {
  // The widgets outlive the members; a list laid out again while they go
  // must not read the rows and facts that have gone before them.
  lvGames->setModel(nullptr);
}

void TForm1::CreateFindBar() {
  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setCentralWidget(client);
  Find = new FindBar(client);
  layout->addWidget(Find);
}

void TForm1::CreateList() {
  QWidget* client = centralWidget();
  lvGames = new GameListView(client);
  lvGames->setObjectName(QStringLiteral("lvGames"));
  model_ = new GameTableModel(game_list_, State.Facts, lvGames);
  lvGames->setModel(model_);
  lvGames->setSortingEnabled(false);
  lvGames->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvGames->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvGames->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvGames->setFrameShadow(QFrame::Sunken);
  QHeaderView* header = lvGames->header();
  // A click on a caption sorts by its column, a second the other way, a
  // third shows the order of the pack again. The list starts unsorted.
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setSortIndicatorClearable(true);
  header->setSortIndicator(-1, Qt::AscendingOrder);
  header->setSectionsMovable(false);
  header->setStretchLastSection(false);
  const QList<int> remembered = memory_.ColumnWidths();
  for (int column = 0; column < GameTableModel::kColumnCount; ++column) {
    header->resizeSection(column,
                          remembered.isEmpty() ? kColumnWidths[column] : remembered[column]);
  }
  // The selection shows only while the list has the keyboard focus.
  QPalette palette = lvGames->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Inactive, QPalette::Base));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Inactive, QPalette::Text));
  lvGames->setPalette(palette);
  client->layout()->addWidget(lvGames);
  static_cast<QVBoxLayout*>(client->layout())->setStretchFactor(lvGames, 1);
  setFocusProxy(lvGames);
  CreateFactColumnActions();
}

void TForm1::CreateFactColumnActions() {
  HeaderMenu = new QMenu(this);
  HeaderMenu->setObjectName(QStringLiteral("HeaderMenu"));
  for (int index = 0; index < kFactColumnCount; ++index) {
    const FactColumn fact = FactColumnAt(index);
    QAction* action = HeaderMenu->addAction(FactColumnCaption(fact));
    action->setCheckable(true);
    connect(action, &QAction::toggled, this,
            [this, fact](bool shown) { SetFactColumnShown(fact, shown); });
    FactColumnActions[static_cast<std::size_t>(index)] = action;
  }
  QHeaderView* header = lvGames->header();
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& at) {
    HeaderMenu->popup(header->viewport()->mapToGlobal(at));
  });
}

void TForm1::CreateProgressBar() {
  PB = new QProgressBar(centralWidget());
  PB->setObjectName(QStringLiteral("PB"));
  PB->setRange(0, 100);
  PB->setValue(0);
  PB->setTextVisible(false);
  PB->setFixedHeight(kProgressBarHeight);
  PB->setFocusPolicy(Qt::NoFocus);
  centralWidget()->layout()->addWidget(PB);
  scan_host_ = std::make_unique<WindowScanHost>(*model_, *lvGames, *PB, State);
}

void TForm1::CreateStatusLine() {
  StatusBar = statusBar();
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  StatusLine = new QLabel(StatusBar);
  StatusLine->setObjectName(QStringLiteral("StatusLine"));
  // Names come from packs and file names: never markup. A long text is cut
  // at the window's edge rather than widening the window.
  StatusLine->setTextFormat(Qt::PlainText);
  StatusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  StatusBar->addWidget(StatusLine, 1);
}

void TForm1::CreateMenu() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  File1 = MainMenu1->addMenu(QStringLiteral("&File"));
  File1->setObjectName(QStringLiteral("File1"));
  Open1 = File1->addAction(QStringLiteral("&Open..."));
  Open1->setObjectName(QStringLiteral("Open1"));
  Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  N1 = File1->addSeparator();
  N1->setObjectName(QStringLiteral("N1"));
  Extract1 = File1->addAction(QStringLiteral("&Extract..."));
  Extract1->setObjectName(QStringLiteral("Extract1"));
  itle1 = File1->addAction(QStringLiteral("&Title"));
  itle1->setObjectName(QStringLiteral("itle1"));
  N2 = File1->addSeparator();
  N2->setObjectName(QStringLiteral("N2"));
  LoadDat1 = File1->addAction(QStringLiteral("&Load DAT..."));
  LoadDat1->setObjectName(QStringLiteral("LoadDat1"));
  LoadDatFolder1 = File1->addAction(QStringLiteral("Load DAT &Folder..."));
  LoadDatFolder1->setObjectName(QStringLiteral("LoadDatFolder1"));
  Audit1 = File1->addAction(QStringLiteral("&Audit..."));
  Audit1->setObjectName(QStringLiteral("Audit1"));
  Audit1->setEnabled(false);
  Collect1 = File1->addAction(QStringLiteral("&Collect..."));
  Collect1->setObjectName(QStringLiteral("Collect1"));
  Collect1->setEnabled(false);
  Split1 = File1->addAction(QStringLiteral("&Split..."));
  Split1->setObjectName(QStringLiteral("Split1"));
  Split1->setEnabled(false);
  N3 = File1->addSeparator();
  N3->setObjectName(QStringLiteral("N3"));
  Quit1 = File1->addAction(QStringLiteral("&Quit"));
  Quit1->setObjectName(QStringLiteral("Quit1"));
  Quit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  Edit1 = MainMenu1->addMenu(QStringLiteral("&Edit"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Copy1 = Edit1->addAction(QStringLiteral("&Copy"));
  Copy1->setObjectName(QStringLiteral("Copy1"));
  Copy1->setShortcut(QKeySequence::Copy);
  // Ctrl+C copies rows only from the list; the find field copies its text.
  Copy1->setShortcutContext(Qt::WidgetShortcut);
  lvGames->addAction(Copy1);
  Find1 = Edit1->addAction(QStringLiteral("&Find"));
  Find1->setObjectName(QStringLiteral("Find1"));
  Find1->setShortcut(QKeySequence::Find);

  View1 = MainMenu1->addMenu(QStringLiteral("&View"));
  View1->setObjectName(QStringLiteral("View1"));
  Properties1 = View1->addAction(QStringLiteral("&Properties"));
  Properties1->setObjectName(QStringLiteral("Properties1"));
  Properties1->setShortcuts(
      {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
  Columns1 = View1->addMenu(QStringLiteral("&Columns"));
  Columns1->setObjectName(QStringLiteral("Columns1"));
  for (QAction* action : FactColumnActions) Columns1->addAction(action);
  N4 = View1->addSeparator();
  N4->setObjectName(QStringLiteral("N4"));
  OnlyNotIdentified1 = View1->addAction(QStringLiteral("Only Rows &Not Identified"));
  OnlyNotIdentified1->setObjectName(QStringLiteral("OnlyNotIdentified1"));
  OnlyNotIdentified1->setCheckable(true);
  OnlyNotIdentified1->setEnabled(false);
  PackOrder1 = View1->addAction(QStringLiteral("Pack &Order"));
  PackOrder1->setObjectName(QStringLiteral("PackOrder1"));
  PackOrder1->setEnabled(false);

  Options1 = MainMenu1->addMenu(QStringLiteral("&Options"));
  Options1->setObjectName(QStringLiteral("Options1"));
  CleanRoms1 = Options1->addAction(QStringLiteral("&Clean ROMs"));
  CleanRoms1->setObjectName(QStringLiteral("CleanRoms1"));
  CleanRoms1->setCheckable(true);
  NameFilesByDat1 = Options1->addAction(QStringLiteral("&Name Files by DAT"));
  NameFilesByDat1->setObjectName(QStringLiteral("NameFilesByDat1"));
  NameFilesByDat1->setCheckable(true);
  NameFilesByDat1->setEnabled(false);

  Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
  Help1->setObjectName(QStringLiteral("Help1"));
  About1 = Help1->addAction(QStringLiteral("&About Kestrix"));
  About1->setObjectName(QStringLiteral("About1"));
}

void TForm1::ConnectMenu() {
  connect(Open1, &QAction::triggered, this, [this] { RunCommand([this] { Open1Click(); }); });
  connect(Extract1, &QAction::triggered, this, [this] { RunCommand([this] { Extract1Click(); }); });
  connect(itle1, &QAction::triggered, this, [this] { RunCommand([this] { itle1Click(); }); });
  connect(LoadDat1, &QAction::triggered, this, [this] { RunCommand([this] { LoadDat1Click(); }); });
  connect(LoadDatFolder1, &QAction::triggered, this,
          [this] { RunCommand([this] { LoadDatFolder1Click(); }); });
  connect(Properties1, &QAction::triggered, this,
          [this] { RunCommand([this] { Properties1Click(); }); });
  connect(About1, &QAction::triggered, this, [this] { RunCommand([this] { About1Click(); }); });
  connect(Audit1, &QAction::triggered, this, [this] { RunCommand([this] { Audit1Click(); }); });
  connect(Collect1, &QAction::triggered, this, [this] { RunCommand([this] { Collect1Click(); }); });
  connect(Split1, &QAction::triggered, this, [this] { RunCommand([this] { Split1Click(); }); });
  connect(Copy1, &QAction::triggered, this, [this] { RunCommand([this] { Copy1Click(); }); });
  connect(lvGames, &GameListView::CopyPressed, Copy1, &QAction::trigger);
  connect(Find1, &QAction::triggered, Find, &FindBar::Open);
  connect(Find, &FindBar::FindChanged, this, [this](const QString& text) {
    // Typing goes on while a scan lets events through; the rows it keeps
    // are shown once the command is over.
    if (command_running_) {
      row_choice_.find = text;
      choice_waiting_ = true;
      ShowChoice();
      return;
    }
    ChangeChoice([text](RowChoice& choice) { choice.find = text; });
  });
  connect(Find, &FindBar::Closed, lvGames, [this] { lvGames->setFocus(); });
  connect(OnlyNotIdentified1, &QAction::triggered, this, [this](bool only) {
    ChangeChoice([only](RowChoice& choice) { choice.only_not_identified = only; });
  });
  connect(PackOrder1, &QAction::triggered, this,
          [this] { lvGames->header()->setSortIndicator(-1, Qt::AscendingOrder); });
  connect(lvGames->header(), &QHeaderView::sortIndicatorChanged, this,
          &TForm1::SortIndicatorChanged);
  // Like the close button, also while a scan lets events through: the
  // program ends once the scan is over.
  connect(Quit1, &QAction::triggered, this, &QWidget::close);
}

void TForm1::PlaceWindow() {
  if (restoreGeometry(memory_.Geometry())) return;
  // The four columns with the offsets whole, one fact column, the frame
  // and a vertical scroll bar.
  const int offset_width = lvGames->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) +
                           4 * lvGames->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
  const int list_width = kColumnWidths[0] + kColumnWidths[1] +
                         std::max(kColumnWidths[2], offset_width) + kColumnWidths[3] +
                         FactColumnWidth(kRoomForColumn) + 2 * lvGames->frameWidth() +
                         lvGames->verticalScrollBar()->sizeHint().width();
  resize(list_width, MainMenu1->sizeHint().height() + kListHeight + kProgressBarHeight +
                         StatusBar->sizeHint().height());
  // At the place the program always took, unless that puts the window
  // beyond the right or bottom edge of the screen.
  QPoint place(kLeft, kTop);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect room = screen->availableGeometry();
    const QSize outer = frameGeometry().size();
    place.setX(std::max(room.left(), std::min(place.x(), room.right() + 1 - outer.width())));
    place.setY(std::max(room.top(), std::min(place.y(), room.bottom() + 1 - outer.height())));
  }
  move(place);
}

void TForm1::RememberDialogFolders() {
  const auto remember = [this](TFileDialog& dialog, DialogFolder folder) {
    dialog.SetStartFolder(memory_.Folder(folder));
    dialog.OnAccept([this, folder](const QString& used) { memory_.SetFolder(folder, used); });
  };
  remember(OpenDialog, DialogFolder::kOpen);
  remember(SaveDialog, DialogFolder::kExtract);
  remember(DatDialog, DialogFolder::kDat);
  remember(DatFolderDialog, DialogFolder::kDat);
  remember(FixdatDialog, DialogFolder::kFixdat);
  remember(InputFilesDialog, DialogFolder::kOpen);
  remember(InputFolderDialog, DialogFolder::kOpen);
  remember(OutputFolderDialog, DialogFolder::kExtract);
}

void TForm1::closeEvent(QCloseEvent* event) {
  memory_.SetGeometry(saveGeometry());
  QList<int> widths;
  for (int column = 0; column < GameTableModel::kColumnCount; ++column) {
    widths << lvGames->header()->sectionSize(column);
  }
  memory_.SetColumnWidths(widths);
  QMainWindow::closeEvent(event);
}

std::vector<bool> TForm1::SelectedRows() const {
  // A row counts as selected when any of its cells is: ranges, not single
  // rows, so a long selection costs no time per row it leaves out.
  std::vector<bool> selected(static_cast<std::size_t>(game_list_.Count()));
  if (model_->IsLocked()) return selected;
  for (const QItemSelectionRange& range : lvGames->selectionModel()->selection()) {
    for (int row = range.top(); row <= range.bottom(); ++row) {
      selected[static_cast<std::size_t>(model_->PackRow(row))] = true;
    }
  }
  return selected;
}

void TForm1::SetBoxPresenter(BoxPresenter* presenter) {
  box_presenter_ = presenter != nullptr ? presenter : &modal_presenter_;
}

void TForm1::OpenPack(const QString& path) {
  RunCommand([this, path] {
    OpenDialog.Accept(path);
    ListChosenPack();
  });
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const std::optional<QString> path = DroppedFile(event->mimeData());
  if (!path) return;
  event->acceptProposedAction();
  OpenPack(*path);
}

void TForm1::Open1Click() {
  if (!OpenDialog.Execute()) return;
  ListChosenPack();
}

void TForm1::ListChosenPack() {
  State.PackFileName = OpenDialog.FileName();
  failure_subject_ = QStringLiteral("Listing ") + FileNameOf(State.PackFileName);
  // Drawn while the scan lets events through.
  ShowStatus(ScanningText(State.PackFileName));
  // The scan host notes the listed pack and its first image in State, also
  // when an error ends the scan.
  const std::optional<Result<PackListing>> opened = ListOpenedFile();
  if (!opened) return;
  const Result<PackListing>& listing = *opened;
  if (!listing.ok()) {
    ErrorBeep();
    ShowStatus(CannotOpenText(State.PackFileName, ReasonWithWords(listing.failure())));
    return;
  }
  if (!listing->completion.ok()) {
    ReshowChosenRows();
    FailCommand(listing->completion.failure());
    return;
  }
  // Without a fact column or a DAT nothing more is read. Describing shows
  // the rows chosen (a find, a sort) itself, as they may hang on the facts.
  if (model_->AnyFactColumnShown() || !State.Dats.Empty()) {
    if (!DescribeListedRows()) {
      // A walk that failed has shown the rows chosen itself.
      if (!command_failure_) ReshowChosenRows();
      return;
    }
  } else if (!row_choice_.IsPackOrder()) {
    ShowChosenRows();
  }
  FitColumnsToContents();
  ShowStatus(ListedText(game_list_.Count(), State.ListedPackName, IdentifiedCount()));
}

std::optional<Result<PackListing>> TForm1::ListOpenedFile() {
  // What an open before took and never began to list is no source of rows.
  State.OpenedArchive.reset();
  const std::string path = PathBytes(State.PackFileName);
  // A pack or a single file is listed as it always was; its first bytes
  // alone are read to tell it from an archive.
  if (!StartsAsArchive(path))
    return scan_host_->List(State.PackFile, path, game_list_, &signatures_);
  Result<ArchiveGames> archive = SurveyArchive(path);
  // An archive that cannot be read leaves the list as it was.
  if (!archive.ok()) {
    FailCommand(std::move(archive.failure()));
    return std::nullopt;
  }
  if (!archive->is_archive) return scan_host_->List(State.PackFile, path, game_list_, &signatures_);
  const std::size_t packs = archive->packs.size();
  const std::size_t images = archive->images.size();
  if (packs == 1 && images == 0) {
    auto pack = std::make_unique<FileRecord>();
    if (const Status held = HoldArchiveMember(path, archive->packs.front(), *pack); !held.ok()) {
      FailCommand(held.failure());
      return std::nullopt;
    }
    FileRecord& record = *pack;
    State.OpenedArchive = ArchiveRows{.pack = std::move(pack)};
    Result<PackListing> listing = scan_host_->ListBound(record, game_list_);
    State.OpenedArchive.reset();
    return listing;
  }
  if (packs == 0 && images > 0) {
    State.OpenedArchive = ArchiveRows{.images = archive->images};
    return scan_host_->ListImages(path, std::move(archive->images), game_list_);
  }
  // The list holds one pack's rows, or single images', never both.
  ErrorBeep();
  ShowStatus(CannotOpenText(State.PackFileName, ArchiveRefusal(packs, images)));
  return std::nullopt;
}

void TForm1::Extract1Click() {
  if (!SaveDialog.Execute()) return;
  failure_subject_ = QStringLiteral("Extract");
  const std::vector<bool> selected = SelectedRows();
  if (std::find(selected.begin(), selected.end(), true) == selected.end()) {
    ShowStatus(QStringLiteral("No rows selected"));
    return;
  }
  // The rows' offsets belong to the pack they were listed from, whatever the
  // open dialog has named since.
  // The files go into the folder part of the name the save dialog gave.
  // Files named by the DATs are written clean, as the DATs list them; clean
  // files are checked against the DATs loaded.
  const bool by_dat = NameFilesByDat1->isEnabled() && NameFilesByDat1->isChecked();
  const bool clean = by_dat || CleanRoms1->isChecked();
  // Nothing the window has read is written over: the pack and the DATs.
  InputFiles inputs;
  inputs.Add(PathBytes(State.ListedPackName));
  inputs.AddAll(State.DatPaths);
  // An archive's pack is read from the bytes held, named as its member.
  const FileRecord* held = State.ListedArchive ? State.ListedArchive->pack.get() : nullptr;
  const ExtractRequest request{
      .list = game_list_,
      .selected = selected,
      .pack_path = held != nullptr ? held->Path() : PathBytes(State.ListedPackName),
      .folder = ExtractFilePath(PathBytes(SaveDialog.FileName())),
      .names = by_dat ? NameRule::kDat : NameRule::kPack,
      .policy = RowPolicy::kWindow,
      .clean = clean,
      .dats = clean && !State.Dats.Empty() ? &State.Dats : nullptr,
      .signatures = State.ListedArchive ? nullptr : &signatures_,
      .inputs = &inputs};
  ExtractProgress progress(*StatusLine,
                           static_cast<int>(std::count(selected.begin(), selected.end(), true)));
  const Result<ExtractReport> extracted = ExtractListedRows(request, progress);
  if (!extracted) Raise(extracted.failure());
  const ExtractReport& report = *extracted;
  if (!report.completion.ok()) Raise(report.completion.failure());
  const QString refusal = report.first_refusal ? RefusalText(*report.first_refusal) : QString();
  if (report.checked) {
    ShowStatus(CheckedText(QString::fromStdString(CheckSummary(report)), report.refused, refusal));
  } else {
    ShowStatus(ExtractedText(report.written, QFileInfo(SaveDialog.FileName()).path(),
                             report.refused, refusal));
  }
}

Result<ExtractReport> TForm1::ExtractListedRows(const ExtractRequest& request,
                                                ExtractListener& listener) {
  if (!State.ListedArchive) return ExtractRows(request, State.PackFile, &listener);
  if (State.ListedArchive->pack) return ExtractRows(request, *State.ListedArchive->pack, &listener);
  return ExtractArchiveImages(request, PathBytes(State.ListedPackName), State.ListedArchive->images,
                              &listener);
}

void TForm1::itle1Click() {
  if (!OpenDialog.Execute()) return;
  const QString path = OpenDialog.FileName();
  failure_subject_ = QStringLiteral("Reading ") + FileNameOf(path);
  // The file stays open until the box is closed.
  const Result<FileTitle> read = ReadFileTitle(
      State.PackFile, PathBytes(path),
      {.show = [this](const std::string& title) { ShowInformationBox(Latin1(title)); }});
  if (!read.ok()) {
    ErrorBeep();
    ShowStatus(CannotOpenText(path, ReasonWithWords(read.failure())));
    return;
  }
  if (!read->completion.ok()) {
    FailCommand(read->completion.failure());
    return;
  }
  if (read->title.empty()) {
    ShowStatus(QStringLiteral("No title in ") + FileNameOf(path));
  } else {
    ShowStatus(QStringLiteral("Title of ") + FileNameOf(path) + QStringLiteral(": ") +
               Latin1(read->title));
  }
}

void TForm1::About1Click() {
  const std::unique_ptr<QMessageBox> box = MakeAboutBox(this);
  box_presenter_->Present(*box);
}

}  // namespace kestrix::app
