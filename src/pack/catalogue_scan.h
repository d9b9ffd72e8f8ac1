// The catalogue scan: rebuilds the game list from an open pack in three
// passes (the name table, the search for the first image signature, and the
// image scan in 2048-byte blocks) over one forward read of the pack.
#ifndef KESTRIX_PACK_CATALOGUE_SCAN_H_
#define KESTRIX_PACK_CATALOGUE_SCAN_H_

#include <cstdint>
#include <mutex>

namespace kestrix {

class FileRecord;
class GameList;
class SignatureIndex;

inline constexpr int kScanBlockLength = 2048;

// What the scan tells the front end that shows the list. None of these may
// throw: the last ones are called on the way out of an error.
class ScanHost {
 public:
  virtual ~ScanHost() = default;
  // The list is locked while it is rebuilt and shown at once when unlocked.
  // From the lock on, the list holds rows of the pack being scanned.
  virtual void LockList() {}
  virtual void UnlockList() {}
  // 0 to 100.
  virtual void SetProgress(int /*value*/) {}
  // Gives waiting events one turn; called once for each image found.
  virtual void ProcessMessages() {}
  // The image of row (from 0) is in the list: the rows up to it are final,
  // while rows may still be added after it.
  virtual void ImageListed(int /*row*/) {}
  // Held by the scan while it changes the list, so that another thread
  // holding it may read the list; null for none.
  virtual std::mutex* ListGuard() { return nullptr; }
  // The search for the first image signature has ended: where that image
  // starts, 0 when none follows the name table. Told also when an error ends
  // the scan later.
  virtual void FirstImageSearched(std::int32_t /*first_image_offset*/) {}
  // The scan is over, whichever way it ended; the last call of a scan that
  // locked the list.
  virtual void Finished() {}
  // Whether the scan may read the back half of a large pack on a second
  // thread: true for a front end whose other core is idle while it lists.
  virtual bool MaySearchAhead() const { return false; }
};

// Scans the pack that pack_file holds open and returns the offset of its
// first image, 0 when no signature follows the name table. A file that
// starts with the image signature is a single iNES file, not a pack: the
// list becomes its one row, named after the file without its folder and
// extension, numbered 1, with the image at offset 0 and its title. A file of 2^31
// bytes or more is closed and refused with "File too large" before the list
// or the host is touched. Otherwise the list is locked and emptied, one row
// is made per name record and each image found fills the next row's Offset
// and Title, adding rows beyond the names as needed. On every way out
// pack_file is closed, the list unlocked, the progress set to 0 and the host
// told the scan has finished; an error (EInOutError, or std::bad_alloc when
// memory runs out) then goes on to the caller with the rows made so far kept.
//
// When signatures is given, it is started over for the pack's version and
// takes every byte the scan reads, so that an extract can use it; the scan
// then finds the signatures through it, so that no byte is searched twice.
// Otherwise,
// when the host allows it, the back half of a large pack is searched on a
// second thread (BackHalfSearch); the list and every call to the host are
// the same as on one thread.
std::int32_t ScanCatalogue(FileRecord& pack_file, GameList& list, ScanHost& host,
                           SignatureIndex* signatures = nullptr);

}  // namespace kestrix

#endif  // KESTRIX_PACK_CATALOGUE_SCAN_H_
