// The main window: the game list over the progress bar and the status line,
// the menus and the file dialogs. Its commands run one at a time inside one
// guard that shows the error box for any error that ends them.
#ifndef KESTRIX_APP_FORM1_H_
#define KESTRIX_APP_FORM1_H_

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/command_state.h"
#include "app/fact_columns.h"
#include "app/file_dialogs.h"
#include "app/job_files.h"
#include "app/message_boxes.h"
#include "app/row_copy.h"
#include "app/row_order.h"
#include "app/window_memory.h"
#include "common/game_list.h"
#include "extract/extract_rows.h"
#include "pack/list_pack.h"
#include "pack/signature_index.h"

class QAction;
class QCloseEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QStatusBar;

namespace kestrix::app {

class FindBar;
class GameListView;
class GameTableModel;
class TAuditDialog;
class TCollectDialog;
class TSplitDialog;
class TPropertiesDialog;
class WindowScanHost;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  GameListView* lvGames = nullptr;
  QMenuBar* MainMenu1 = nullptr;
  QMenu* File1 = nullptr;
  QAction* Open1 = nullptr;
  QAction* N1 = nullptr;
  QAction* Extract1 = nullptr;
  TOpenDialog OpenDialog;
  TSaveDialog SaveDialog;
  QProgressBar* PB = nullptr;
  QAction* itle1 = nullptr;

  // Beyond the File menu's first four entries, each after them.
  QAction* N2 = nullptr;
  QAction* LoadDat1 = nullptr;
  QAction* LoadDatFolder1 = nullptr;
  // Enabled once DATs are loaded.
  QAction* Audit1 = nullptr;
  QAction* Collect1 = nullptr;
  QAction* Split1 = nullptr;
  QAction* N3 = nullptr;
  QAction* Quit1 = nullptr;
  QMenu* Edit1 = nullptr;
  // Copies the selected rows with the columns on show, while the list has
  // the keyboard focus.
  QAction* Copy1 = nullptr;
  QAction* Find1 = nullptr;
  QMenu* View1 = nullptr;
  QAction* Properties1 = nullptr;
  QMenu* Columns1 = nullptr;
  QAction* N4 = nullptr;
  // Off at start and never saved, like the sort: the list starts with every
  // row in pack order. Enabled once DATs are loaded.
  QAction* OnlyNotIdentified1 = nullptr;
  // Enabled while the list is sorted.
  QAction* PackOrder1 = nullptr;
  // How Extract writes its files; both off at start, never saved. Name
  // Files by DAT is enabled once DATs are loaded, and writes clean files too.
  QMenu* Options1 = nullptr;
  QAction* CleanRoms1 = nullptr;
  QAction* NameFilesByDat1 = nullptr;
  QMenu* Help1 = nullptr;
  QAction* About1 = nullptr;
  // The list header's context menu; it holds the fact columns' actions,
  // which View > Columns shares.
  QMenu* HeaderMenu = nullptr;
  std::array<QAction*, kFactColumnCount> FactColumnActions{};
  // The rows' context menu (right click, or the menu key): Copy Name, Copy
  // Title, Copy CRC32, Copy SHA-1, Copy DAT Name and Properties.
  QMenu* RowMenu = nullptr;
  QAction* CopyName1 = nullptr;
  QAction* CopyTitle1 = nullptr;
  QAction* CopyCrc321 = nullptr;
  QAction* CopySha11 = nullptr;
  QAction* CopyDatName1 = nullptr;
  // Above the list, hidden until Edit > Find.
  FindBar* Find = nullptr;
  TDatDialog DatDialog;
  TDatFolderDialog DatFolderDialog;
  TFixdatDialog FixdatDialog;
  // What Collect and Split read and the folder they write into.
  TInputFilesDialog InputFilesDialog;
  TFolderDialog InputFolderDialog;
  TFolderDialog OutputFolderDialog;
  // Below the progress bar: what the last command did.
  QStatusBar* StatusBar = nullptr;
  QLabel* StatusLine = nullptr;

  // What the commands share: PackFile, PackFileName, FirstImageOffset, the
  // listed pack's name, the DATs and the facts of the listed rows.
  CommandState State;

  const GameList& Games() const { return game_list_; }
  // One flag per row of the list, in the order of the pack, whatever order
  // the list shows them in.
  std::vector<bool> SelectedRows() const;
  // The rows the list shows, as the list's rows, in the order shown.
  std::vector<int> ShownRows() const;
  const RowChoice& Choice() const { return row_choice_; }
  // Who puts the boxes in front of the user; the window shows them modally
  // unless told otherwise. Not owned.
  void SetBoxPresenter(BoxPresenter* presenter);
  // Opens and lists the pack at path as if it had been chosen in the open
  // dialog: a pack named on the command line or dropped on the window.
  void OpenPack(const QString& path);
  // The properties view on show, if any.
  TPropertiesDialog* PropertiesView() const;
  // The audit dialog on show, if any.
  TAuditDialog* AuditView() const;
  // The Collect and Split dialogs on show, if any.
  TCollectDialog* CollectView() const;
  TSplitDialog* SplitView() const;
  // What the window remembers between runs.
  WindowMemory& Memory() { return memory_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Remembers the window's place and size and the list's column widths.
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateList();
  void CreateProgressBar();
  void CreateStatusLine();
  void CreateMenu();
  void CreateFactColumnActions();
  void CreateRowMenu();
  void CreateFindBar();
  void ConnectMenu();
  void PlaceWindow();
  void RememberDialogFolders();

  // Runs a command unless one is running already: a command chosen while the
  // scan lets events through gets the error beep and changes nothing. An
  // error that ends the command shows the error box, and the status line
  // says what stopped (failure_subject_, set by the command).
  void RunCommand(const std::function<void()>& command);
  // Ends the running command with failure, which is shown once the command
  // has returned as an error it raised would be; the command returns at
  // once.
  void FailCommand(Failure failure);
  void ShowErrorBox(std::string_view message);
  void ShowInformationBox(const QString& text);
  void ShowStatus(const QString& text);

  void Open1Click();
  void Extract1Click();
  void itle1Click();
  void LoadDat1Click();
  void LoadDatFolder1Click();
  void Properties1Click();
  void About1Click();
  void Audit1Click();
  void Copy1Click();
  // Copies one line per selected row, in the order shown: what the row
  // menu's entry names. Checksums need the rows described, which is done
  // first when it was not yet.
  void CopyCellClick(CopiedCell cell);
  void SaveFixdatClick();
  // Shows the Collect dialog, and runs what it asks for.
  void Collect1Click();
  void RunCollect();
  // Shows the Split dialog, and runs what it asks for.
  void Split1Click();
  void RunSplit();
  // What the Collect and Split dialogs choose files with.
  JobFileDialogs JobDialogs();

  // Sorts by the column at section of the header, or shows the pack order
  // for section -1, as the header's sort indicator now says.
  void SortIndicatorChanged(int section, Qt::SortOrder order);
  // Changes what the list shows as change says and shows it, or beeps
  // while a command runs. When the rows cannot be shown, every row is shown
  // in pack order, the choice is dropped and the error box says why.
  void ChangeChoice(const std::function<void(RowChoice&)>& change);
  // Shows the rows row_choice_ asks for, keeping the selected rows that
  // stay shown selected and the current row current. Raises "Out of
  // memory" when the rows or the view's memory for them cannot be had.
  void ShowChosenRows();
  // The same after an error changed the rows: when they cannot be shown as
  // chosen, the choice is dropped.
  void ReshowChosenRows();
  // Every row in pack order, without a find or a sort.
  void DropChoice();
  // Shows the choice on the header, the menu and the find bar.
  void ShowChoice();
  // Each column at least as wide as its caption and the cells on show
  // need, up to a width that leaves room for the others.
  void FitColumnsToContents();
  void FitColumnToContents(int column);
  void ScrollColumnIntoView(int column);
  // Selects whole rows again after columns came or went, so the selection
  // is drawn across every column.
  void SelectWholeRows();
  // The row for the properties view and the row menu, as the list's row:
  // the current one when selected, else the first selected; -1 for none.
  int RowForProperties() const;

  // Lists the pack named by the open dialog; after it, describes the rows
  // when a fact column is on or DATs are loaded.
  void ListChosenPack();
  // Lists the file the open dialog names: a pack or a single iNES file, or
  // an archive as the one pack it holds or its single images, one row each.
  // None, with the beep and the status line said, for an archive that holds
  // neither, and with the command failed for one that cannot be read.
  std::optional<Result<PackListing>> ListOpenedFile();
  // ExtractRows for the listed rows, from wherever they came.
  Result<ExtractReport> ExtractListedRows(const ExtractRequest& request, ExtractListener& listener);
  // Turns a fact column on or off; the first one turned on for a listed
  // pack has its rows described.
  void SetFactColumnShown(FactColumn fact, bool shown);
  // Describes every listed row with one pass over the listed pack and shows
  // the facts, also those made before an error. False, with the beep and
  // the status line said, when the pack does not open.
  bool DescribeListedRows();
  std::optional<int> IdentifiedCount() const;
  // Loads the DATs the paths name (DAT files, zip archives or folders) in
  // place of those loaded before and identifies the listed rows with them.
  // The DATs that could be read are kept; the first that could not raises
  // its failure afterwards. When none could be read, nothing changes.
  void UseDats(const QStringList& paths);

  GameList game_list_;
  // The signatures the scan of the listed pack found, for the Extract
  // command.
  SignatureIndex signatures_;
  GameTableModel* model_ = nullptr;
  std::unique_ptr<WindowScanHost> scan_host_;
  bool command_running_ = false;
  QString failure_subject_;
  std::optional<Failure> command_failure_;  // what ended the running command
  ModalBoxPresenter modal_presenter_;
  BoxPresenter* box_presenter_ = &modal_presenter_;
  QPointer<TPropertiesDialog> properties_view_;
  QPointer<TAuditDialog> audit_view_;
  QPointer<TCollectDialog> collect_view_;
  QPointer<TSplitDialog> split_view_;
  RowChoice row_choice_;
  // What the rows shown were chosen by, while the list and the facts are
  // those they were chosen over: a new choice starts from them.
  std::optional<RowChoice> shown_choice_;
  // A find typed, or a sorted column turned off, while a command ran: the
  // rows chosen are shown when it is over.
  bool choice_waiting_ = false;
  WindowMemory memory_;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_FORM1_H_
