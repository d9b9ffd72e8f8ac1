#include "app/form1.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <exception>
#include <optional>
#include <string>

#include "app/game_table_model.h"
#include "app/kestrix_icon.h"
#include "app/latin1_text.h"
#include "app/window_scan_host.h"
#include "common/failure_message.h"
#include "common/platform.h"
#include "extract/extract_walk.h"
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

// The error beep for each row that could not be written.
class BeepForEachRefusal : public ExtractObserver {
 public:
  void CannotOpenPack(const std::string& /*pack_path*/) override { ErrorBeep(); }
  void CannotCreateFile(const std::string& /*output_path*/) override { ErrorBeep(); }
};

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), OpenDialog(this), SaveDialog(this) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Kestrix By Fennmoor v1.0 Beta 1"));
  setWindowIcon(KestrixIcon());
  CreateList();
  CreateProgressBar();
  CreateMenu();
  PlaceWindow();
}

TForm1::~TForm1() = default;

void TForm1::CreateList() {
  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setCentralWidget(client);

  lvGames = new QTreeView(client);
  lvGames->setObjectName(QStringLiteral("lvGames"));
  model_ = new GameTableModel(game_list_, lvGames);
  lvGames->setModel(model_);
  lvGames->setRootIsDecorated(false);
  lvGames->setItemsExpandable(false);
  lvGames->setUniformRowHeights(true);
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

void TForm1::CreateMenu() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  File1 = MainMenu1->addMenu(QStringLiteral("&File"));
  File1->setObjectName(QStringLiteral("File1"));
  Open1 = File1->addAction(QStringLiteral("&Open..."));
  Open1->setObjectName(QStringLiteral("Open1"));
  N1 = File1->addSeparator();
  N1->setObjectName(QStringLiteral("N1"));
  Extract1 = File1->addAction(QStringLiteral("&Extract..."));
  Extract1->setObjectName(QStringLiteral("Extract1"));
  itle1 = File1->addAction(QStringLiteral("&Title"));
  itle1->setObjectName(QStringLiteral("itle1"));
  connect(Open1, &QAction::triggered, this, [this] { RunCommand(&TForm1::Open1Click); });
  connect(Extract1, &QAction::triggered, this, [this] { RunCommand(&TForm1::Extract1Click); });
  connect(itle1, &QAction::triggered, this, [this] { RunCommand(&TForm1::itle1Click); });
}

void TForm1::PlaceWindow() {
  resize(kClientWidth, MainMenu1->sizeHint().height() + kListHeight + kProgressBarHeight);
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

void TForm1::RunCommand(void (TForm1::*command)()) {
  if (command_running_) {
    ErrorBeep();
    return;
  }
  std::optional<std::string> error;
  {
    RunningCommand running(command_running_);
    try {
      (this->*command)();
    } catch (const std::exception& failure) {
      // The command's own clean-up has run; no error goes on into Qt.
      error = FailureMessage(failure);
    }
  }
  if (error) ShowErrorBox(*error);
}

void TForm1::ShowErrorBox(std::string_view message) {
  const std::unique_ptr<QMessageBox> box = MakeErrorBox(this, message);
  box_presenter_->Present(*box);
}

void TForm1::ShowInformationBox(const QString& text) {
  const std::unique_ptr<QMessageBox> box = MakeInformationBox(this, text);
  box_presenter_->Present(*box);
}

void TForm1::Open1Click() {
  if (!OpenDialog.Execute()) return;
  State.PackFileName = OpenDialog.FileName();
  // The scan host notes the listed pack and its first image in State, also
  // when an error ends the scan.
  const ListOutcome outcome =
      ListPack(State.PackFile, PathBytes(State.PackFileName), game_list_, *scan_host_);
  if (outcome.status == ListStatus::kCannotOpen) ErrorBeep();
}

void TForm1::Extract1Click() {
  if (!SaveDialog.Execute()) return;
  // The rows' offsets belong to the pack they were listed from, whatever the
  // open dialog has named since.
  BeepForEachRefusal beeps;
  ExtractSelectedRows(game_list_, SelectedRows(), PathBytes(State.ListedPackName),
                      PathBytes(SaveDialog.FileName()), State.PackFile, &beeps);
}

void TForm1::itle1Click() {
  if (!OpenDialog.Execute()) return;
  // The file stays open until the box is closed.
  const TitleOutcome outcome =
      ReadFileTitle(State.PackFile, PathBytes(OpenDialog.FileName()),
                    [this](const std::string& title) { ShowInformationBox(Latin1(title)); });
  if (outcome.status == TitleStatus::kCannotOpen) ErrorBeep();
}

}  // namespace kestrix::app
