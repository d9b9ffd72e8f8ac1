// What the catalogue scan asks of the window: the list lock, the progress bar
// and a turn for waiting events; and what the window keeps of a listing.
#ifndef KESTRIX_APP_WINDOW_SCAN_HOST_H_
#define KESTRIX_APP_WINDOW_SCAN_HOST_H_

#include <cstdint>
#include <string>
#include <vector>

#include "pack/catalogue_scan.h"
#include "pack/list_pack.h"

class QAbstractItemView;
class QProgressBar;

namespace kestrix::app {

class GameTableModel;
struct CommandState;

class WindowScanHost : public ScanHost {
 public:
  WindowScanHost(GameTableModel& model, QAbstractItemView& view, QProgressBar& progress_bar,
                 CommandState& state);

  // Lists the pack at path into list, as ListPack does, with this host, and
  // shows the rows once the scan is over and it is known how it ended. When
  // memory runs out, in the scan or for the view's few bytes a row, the rows
  // are dropped before the list is laid out, so it is never laid out over
  // half-built rows, the memory they held is free for the error box, and the
  // outcome is the failure "Out of memory".
  // signatures, when given, takes the pack's signatures (ListPack).
  Result<PackListing> List(FileRecord& pack_file, const std::string& path, GameList& list,
                           SignatureIndex* signatures = nullptr);

  // The same for pack_file as it is bound: the one pack of an archive,
  // whose bytes the record holds.
  Result<PackListing> ListBound(FileRecord& pack_file, GameList& list);

  // Lists the iNES images members of the archive at archive_path names, in
  // that order, one row each (a single iNES file's row), as List shows them.
  // A member that cannot be read ends the listing with its failure, the
  // rows before it kept.
  Result<PackListing> ListImages(const std::string& archive_path, std::vector<std::string> members,
                                 GameList& list);

  // The view is not redrawn while locked; List shows the new rows at once
  // after the scan. From the lock on, the rows come from the pack
  // the Open command took, which becomes the listed pack; the facts of the rows before go.
  void LockList() override;
  void UnlockList() override;
  void SetProgress(int value) override;
  void ProcessMessages() override;
  void FirstImageSearched(std::int32_t first_image_offset) override;

 private:
  // Ends the lock held since the scan: the model shows the rows of list and
  // the view draws again. When the view cannot have the memory it needs for
  // them the rows are dropped first, and it returns false.
  bool ShowRows(GameList& list);
  // The rows of a listing shown as List shows them.
  Result<PackListing> Shown(Result<PackListing> listing, GameList& list);

  GameTableModel& model_;
  QAbstractItemView& view_;
  QProgressBar& progress_bar_;
  CommandState& state_;
  bool unlock_held_ = false;  // the scan has unlocked the list, List not yet
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_WINDOW_SCAN_HOST_H_
