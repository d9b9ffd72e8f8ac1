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
#include "app/message_boxes.h"
#include "common/game_list.h"
#include "pack/signature_index.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QStatusBar;

namespace kestrix::app {

class GameListView;
class GameTableModel;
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
  QAction* N3 = nullptr;
  QAction* Quit1 = nullptr;
  QMenu* View1 = nullptr;
  QAction* Properties1 = nullptr;
  QMenu* Columns1 = nullptr;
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
  TDatDialog DatDialog;
  TDatFolderDialog DatFolderDialog;
  // Below the progress bar: what the last command did.
  QStatusBar* StatusBar = nullptr;
  QLabel* StatusLine = nullptr;

  // What the commands share: PackFile, PackFileName, FirstImageOffset, the
  // listed pack's name, the DATs and the facts of the listed rows.
  CommandState State;

  const GameList& Games() const { return game_list_; }
  // One flag per row of the list, in row order.
  std::vector<bool> SelectedRows() const;
  // Who puts the boxes in front of the user; the window shows them modally
  // unless told otherwise. Not owned.
  void SetBoxPresenter(BoxPresenter* presenter);
  // Opens and lists the pack at path as if it had been chosen in the open
  // dialog: a pack named on the command line or dropped on the window.
  void OpenPack(const QString& path);
  // The properties view on show, if any.
  TPropertiesDialog* PropertiesView() const;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateList();
  void CreateProgressBar();
  void CreateStatusLine();
  void CreateMenu();
  void CreateFactColumnActions();
  void PlaceWindow();

  // Runs a command unless one is running already: a command chosen while the
  // scan lets events through gets the error beep and changes nothing. An
  // error that ends the command shows the error box, and the status line
  // says what stopped (failure_subject_, set by the command).
  void RunCommand(const std::function<void()>& command);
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

  // Lists the pack named by the open dialog; after it, describes the rows
  // when a fact column is on or DATs are loaded.
  void ListChosenPack();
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
  void LoadDats(const QStringList& paths);

  GameList game_list_;
  // The signatures the scan of the listed pack found, for the Extract
  // command.
  SignatureIndex signatures_;
  GameTableModel* model_ = nullptr;
  std::unique_ptr<WindowScanHost> scan_host_;
  bool command_running_ = false;
  QString failure_subject_;
  ModalBoxPresenter modal_presenter_;
  BoxPresenter* box_presenter_ = &modal_presenter_;
  QPointer<TPropertiesDialog> properties_view_;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_FORM1_H_
