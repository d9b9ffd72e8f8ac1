#include "app/form1.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "app/game_list_view.h"
#include "app/game_table_model.h"
#include "app/kestrix_icon.h"
#include "app/latin1_text.h"
#include "app/status_texts.h"
#include "app/window_scan_host.h"
#include "common/errors.h"
#include "common/failure_message.h"
#include "common/platform.h"
#include "common/text.h"
#include "extract/check_summary.h"
#include "extract/extract_rows.h"
#include "inputs/input_files.h"
#include "pack/file_title.h"
#include "pack/list_pack.h"

namespace kestrix::app {
namespace {

// Sizes at 96 dots per inch; Qt scales them on denser screens.
constexpr int kLeft = 408;
constexpr int kTop = 203;
constexpr int kClientWidth = 640;
constexpr int kListHeight = 288;
constexpr int kProgressBarHeight = 17;
constexpr int kColumnWidths[] = {250, 50, 70, 250};

// Marks a command as running for its lifetime.
class RunningCommand {
 public:
  explicit RunningCommand(bool& running) : running_(running) { running_ = true; }
  ~RunningCommand() { running_ = false; }
  RunningCommand(const RunningCommand&) = delete;
  RunningCommand& operator=(const RunningCommand&) = delete;

 private:
  bool& running_;
};

// The error beep for each row that could not be written, and for each
// clean file cut short or unlike its DAT entry, as the walk passes it.
class RefusalBeeper : public ExtractListener {
 public:
  void RowDone(const RowOutcome& row) override {
    if (row.result != RowResult::kWritten || row.cut != CopyCut::kNone ||
        row.check == WrittenCheck::kDiffers) {
      ErrorBeep();
    }
  }
};

// What the status line says of a row that was not written.
QString RefusalText(const RowOutcome& row) {
  const QString path = QFile::decodeName(row.path.c_str());
  const std::string reason = row.failure ? ReasonWithWords(*row.failure) : std::string();
  if (row.result == RowResult::kCannotOpenPack) return CannotOpenText(path, reason);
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

QString FileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      OpenDialog(this),
      SaveDialog(this),
      DatDialog(this),
      DatFolderDialog(this) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Kestrix By Fennmoor v1.0 Beta 1"));
  setWindowIcon(KestrixIcon());
  setAcceptDrops(true);
  CreateList();
  CreateProgressBar();
  CreateStatusLine();
  CreateMenu();
  PlaceWindow();
}

TForm1::~TForm1() {
  // The widgets outlive the members; a list laid out again while they go
  // must not read the rows and facts that have gone before them.
  lvGames->setModel(nullptr);
}

void TForm1::CreateList() {
  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setCentralWidget(client);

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
  header->setSectionsClickable(false);
  header->setSectionsMovable(false);
  header->setStretchLastSection(false);
  for (int column = 0; column < GameTableModel::kColumnCount; ++column) {
    header->resizeSection(column, kColumnWidths[column]);
  }
  // The selection shows only while the list has the keyboard focus.
  QPalette palette = lvGames->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Inactive, QPalette::Base));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Inactive, QPalette::Text));
  lvGames->setPalette(palette);
  layout->addWidget(lvGames, 1);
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
  N3 = File1->addSeparator();
  N3->setObjectName(QStringLiteral("N3"));
  Quit1 = File1->addAction(QStringLiteral("&Quit"));
  Quit1->setObjectName(QStringLiteral("Quit1"));
  Quit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  View1 = MainMenu1->addMenu(QStringLiteral("&View"));
  View1->setObjectName(QStringLiteral("View1"));
  Properties1 = View1->addAction(QStringLiteral("&Properties"));
  Properties1->setObjectName(QStringLiteral("Properties1"));
  Properties1->setShortcuts(
      {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
  Columns1 = View1->addMenu(QStringLiteral("&Columns"));
  Columns1->setObjectName(QStringLiteral("Columns1"));
  for (QAction* action : FactColumnActions) Columns1->addAction(action);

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

  connect(Open1, &QAction::triggered, this, [this] { RunCommand([this] { Open1Click(); }); });
  connect(Extract1, &QAction::triggered, this, [this] { RunCommand([this] { Extract1Click(); }); });
  connect(itle1, &QAction::triggered, this, [this] { RunCommand([this] { itle1Click(); }); });
  connect(LoadDat1, &QAction::triggered, this, [this] { RunCommand([this] { LoadDat1Click(); }); });
  connect(LoadDatFolder1, &QAction::triggered, this,
          [this] { RunCommand([this] { LoadDatFolder1Click(); }); });
  connect(Properties1, &QAction::triggered, this,
          [this] { RunCommand([this] { Properties1Click(); }); });
  connect(About1, &QAction::triggered, this, [this] { RunCommand([this] { About1Click(); }); });
  // Like the close button, also while a scan lets events through: the
  // program ends once the scan is over.
  connect(Quit1, &QAction::triggered, this, &QWidget::close);
}

void TForm1::PlaceWindow() {
  resize(kClientWidth, MainMenu1->sizeHint().height() + kListHeight + kProgressBarHeight +
                           StatusBar->sizeHint().height());
  move(kLeft, kTop);
}

std::vector<bool> TForm1::SelectedRows() const {
  std::vector<bool> selected(static_cast<std::size_t>(model_->rowCount()));
  const QItemSelectionModel* selection = lvGames->selectionModel();
  for (int row = 0; row < model_->rowCount(); ++row) {
    selected[static_cast<std::size_t>(row)] = selection->isRowSelected(row, QModelIndex());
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

void TForm1::RunCommand(const std::function<void()>& command) {
  if (command_running_) {
    ErrorBeep();
    return;
  }
  std::optional<std::string> error;
  std::string status_error;
  {
    RunningCommand running(command_running_);
    failure_subject_.clear();
    try {
      command();
    } catch (const std::exception& failure) {
      // The command's own clean-up has run; no error goes on into Qt.
      error = FailureMessage(failure);
      status_error = FailureStatusMessage(failure);
    }
  }
  if (!error) return;
  ShowStatus(StoppedText(failure_subject_, status_error));
  ShowErrorBox(*error);
}

void TForm1::ShowErrorBox(std::string_view message) {
  const std::unique_ptr<QMessageBox> box = MakeErrorBox(this, message);
  box_presenter_->Present(*box);
}

void TForm1::ShowInformationBox(const QString& text) {
  const std::unique_ptr<QMessageBox> box = MakeInformationBox(this, text);
  box_presenter_->Present(*box);
}

void TForm1::ShowStatus(const QString& text) {
  StatusLine->setText(text);
  StatusLine->setToolTip(text);
}

void TForm1::Open1Click() {
  if (!OpenDialog.Execute()) return;
  ListChosenPack();
}

void TForm1::ListChosenPack() {
  State.PackFileName = OpenDialog.FileName();
  failure_subject_ = QStringLiteral("Listing ") + FileNameOf(State.PackFileName);
  // The scan host notes the listed pack and its first image in State, also
  // when an error ends the scan.
  const ListOutcome outcome =
      scan_host_->List(State.PackFile, PathBytes(State.PackFileName), game_list_, &signatures_);
  if (outcome.status == ListStatus::kCannotOpen) {
    ErrorBeep();
    ShowStatus(CannotOpenText(State.PackFileName, ReasonWithWords(*outcome.failure)));
    return;
  }
  if (outcome.status == ListStatus::kFailed) Raise(*outcome.failure);
  // Without a fact column or a DAT nothing more is read.
  if (model_->AnyFactColumnShown() || !State.Dats.Empty()) {
    if (!DescribeListedRows()) return;
  }
  ShowStatus(ListedText(game_list_.Count(), State.ListedPackName, IdentifiedCount()));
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
  const ExtractRequest request{.list = game_list_,
                               .selected = selected,
                               .pack_path = PathBytes(State.ListedPackName),
                               .folder = ExtractFilePath(PathBytes(SaveDialog.FileName())),
                               .names = by_dat ? NameRule::kDat : NameRule::kPack,
                               .policy = RowPolicy::kWindow,
                               .clean = clean,
                               .dats = clean && !State.Dats.Empty() ? &State.Dats : nullptr,
                               .signatures = &signatures_,
                               .inputs = &inputs};
  RefusalBeeper beeper;
  const ExtractReport report = ExtractRows(request, State.PackFile, &beeper);
  if (report.ended_by) Raise(*report.ended_by);
  const QString refusal = report.first_refusal ? RefusalText(*report.first_refusal) : QString();
  if (report.checked) {
    ShowStatus(CheckedText(QString::fromStdString(CheckSummary(report)), report.refused, refusal));
  } else {
    ShowStatus(ExtractedText(report.written, QFileInfo(SaveDialog.FileName()).path(),
                             report.refused, refusal));
  }
}

void TForm1::itle1Click() {
  if (!OpenDialog.Execute()) return;
  const QString path = OpenDialog.FileName();
  failure_subject_ = QStringLiteral("Reading ") + FileNameOf(path);
  // The file stays open until the box is closed.
  const TitleOutcome outcome = ReadFileTitle(
      State.PackFile, PathBytes(path),
      {.show = [this](const std::string& title) { ShowInformationBox(Latin1(title)); }});
  if (outcome.status == TitleStatus::kCannotOpen) {
    ErrorBeep();
    ShowStatus(CannotOpenText(path, ReasonWithWords(*outcome.failure)));
    return;
  }
  if (outcome.status != TitleStatus::kRead) Raise(*outcome.failure);
  if (outcome.title.empty()) {
    ShowStatus(QStringLiteral("No title in ") + FileNameOf(path));
  } else {
    ShowStatus(QStringLiteral("Title of ") + FileNameOf(path) + QStringLiteral(": ") +
               Latin1(outcome.title));
  }
}

void TForm1::About1Click() {
  const std::unique_ptr<QMessageBox> box = MakeAboutBox(this);
  box_presenter_->Present(*box);
}

}  // namespace kestrix::app
