// The catalogue scan: rebuilds the game list from an open pack in three
// passes (the name table, the search for the first image signature, and the
// image scan in 2048-byte blocks).
#ifndef KESTRIX_PACK_CATALOGUE_SCAN_H_
#define KESTRIX_PACK_CATALOGUE_SCAN_H_

#include <cstdint>

namespace kestrix {

class FileRecord;
class GameList;

inline constexpr int kSearchWindowLength = 28;
inline constexpr int kSearchWindowOverlap = 4;
inline constexpr int kScanBlockLength = 2048;

// What the scan needs from the front end that shows the list.
class ScanHost {
 public:
  virtual ~ScanHost() = default;
  // The list is locked while it is rebuilt and shown at once when unlocked.
  virtual void LockList() {}
  virtual void UnlockList() {}
  // 0 to 100.
  virtual void SetProgress(int /*value*/) {}
  // Gives waiting events one turn; called once for each image found.
  virtual void ProcessMessages() {}
};

// Scans the pack that pack_file holds open. A file of 2^31 bytes or more is
// closed and refused with "File too large" before the list is touched.
// Otherwise the list is locked and emptied, one row is made per name record,
// first_image_offset is set (0 when no signature follows the name table) and
// each image found fills the next row's Offset and Title cells, adding rows
// beyond the names as needed. On every way out pack_file is closed, the list
// unlocked and the progress set to 0; an error (EInOutError) then goes on to
// the caller with the rows made so far kept.
void ScanCatalogue(FileRecord& pack_file, GameList& list, ScanHost& host,
                   std::int32_t& first_image_offset);

}  // namespace kestrix

#endif  // KESTRIX_PACK_CATALOGUE_SCAN_H_
