// The main window: the game list over the progress bar, the File menu and
// the two file dialogs. Its commands run one at a time inside one guard that
// shows the error box for any error that ends them.
#ifndef KESTRIX_APP_FORM1_H_
#define KESTRIX_APP_FORM1_H_

#include <QMainWindow>
#include <QString>
#include <memory>
#include <string_view>
#include <vector>

#include "app/command_state.h"
#include "app/file_dialogs.h"
#include "app/message_boxes.h"
#include "common/game_list.h"

class QAction;
class QMenu;
class QMenuBar;
class QProgressBar;
class QTreeView;

namespace kestrix::app {

class GameTableModel;
class WindowScanHost;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  QTreeView* lvGames = nullptr;
  QMenuBar* MainMenu1 = nullptr;
  QMenu* File1 = nullptr;
  QAction* Open1 = nullptr;
  QAction* N1 = nullptr;
  QAction* Extract1 = nullptr;
  TOpenDialog OpenDialog;
  TSaveDialog SaveDialog;
  QProgressBar* PB = nullptr;
  QAction* itle1 = nullptr;

  // What the commands share: PackFile, PackFileName, FirstImageOffset and
  // the listed pack's name.
  CommandState State;

  const GameList& Games() const { return game_list_; }
  // One flag per row of the list, in row order.
  std::vector<bool> SelectedRows() const;
  // Who puts the boxes in front of the user; the window shows them modally
  // unless told otherwise. Not owned.
  void SetBoxPresenter(BoxPresenter* presenter);

 private:
  void CreateList();
  void CreateProgressBar();
  void CreateMenu();
  void PlaceWindow();

  // Runs a command unless one is running already: a command chosen while the
  // scan lets events through gets the error beep and changes nothing.
  void RunCommand(void (TForm1::*command)());
  void ShowErrorBox(std::string_view message);
  void ShowInformationBox(const QString& text);

  void Open1Click();
  void Extract1Click();
  void itle1Click();

  GameList game_list_;
  GameTableModel* model_ = nullptr;
  std::unique_ptr<WindowScanHost> scan_host_;
  bool command_running_ = false;
  ModalBoxPresenter modal_presenter_;
  BoxPresenter* box_presenter_ = &modal_presenter_;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_FORM1_H_
