// Lists a pack on a thread of its own, so that the rows already final can be
// worked on while the rest of the pack is scanned: extract --all copies the
// images found so far on one core while the scan goes on on the other.
#ifndef KESTRIX_PACK_SCAN_ALONGSIDE_H_
#define KESTRIX_PACK_SCAN_ALONGSIDE_H_

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "common/file_record.h"
#include "common/work_pool.h"
#include "pack/catalogue_scan.h"
#include "pack/list_pack.h"

namespace kestrix {

class GameList;
class SignatureIndex;

// A list that a scan is still filling on another thread: who walks its rows
// waits for each one to be final and reads the list only holding Guard().
class RowFeed {
 public:
  virtual ~RowFeed() = default;
  // Waits until row index (from 0) is final; false once the list has ended
  // before it.
  virtual bool WaitForRow(int index) = 0;
  // Held by the scan while it changes the list.
  virtual std::mutex& Guard() = 0;
};

class ScanAlongside : public RowFeed, private ScanHost {
 public:
  // Whether a second thread is worth starting: more than one core.
  static bool Worthwhile();

  // Starts listing the pack at path into list as ListPack does, with host
  // told the scan's progress and signatures (when given) filled, as a job
  // alongside (work_pool.h), which changes list holding Guard(). Null, with
  // nothing started, when the system gives no thread or no memory for one:
  // the caller lists the pack itself. Never raises.
  static std::unique_ptr<ScanAlongside> Start(const std::string& path, GameList& list,
                                              ScanHost& host, SignatureIndex* signatures);
  // Waits for the listing to end.
  ~ScanAlongside() override;
  ScanAlongside(const ScanAlongside&) = delete;
  ScanAlongside& operator=(const ScanAlongside&) = delete;

  // Waits until the pack is open and its scan has locked the list, or the
  // listing has ended; true in the first case.
  bool WaitForScan();
  // Waits for the listing to end and gives what ListPack gave.
  const Result<PackListing>& Outcome();

  // A row is final once the image after it is listed, or the listing has
  // ended: then the rows after it have their images, or never will.
  bool WaitForRow(int index) override;
  std::mutex& Guard() override { return mutex_; }

 private:
  // What the scan tells: passed on to host_, and noted.
  void LockList() override;
  void UnlockList() override { host_.UnlockList(); }
  void SetProgress(int value) override { host_.SetProgress(value); }
  void ProcessMessages() override { host_.ProcessMessages(); }
  void FirstImageSearched(std::int32_t offset) override { host_.FirstImageSearched(offset); }
  void ImageListed(int row) override;
  void Finished() override { host_.Finished(); }
  std::mutex* ListGuard() override { return &mutex_; }

  ScanAlongside(GameList& list, ScanHost& host) : list_(list), host_(host) {}
  void Run(const std::string& path, SignatureIndex* signatures);

  GameList& list_;
  ScanHost& host_;
  FileRecord pack_file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool scanning_ = false;  // the scan has locked the list
  int listed_ = 0;         // rows whose images are listed
  bool ended_ = false;     // the listing has ended
  Result<PackListing> outcome_ = PackListing{};
  // Declared last: started once everything above is ready, and waited for
  // before any of it goes.
  JobAlongside scan_;
};

}  // namespace kestrix

#endif  // KESTRIX_PACK_SCAN_ALONGSIDE_H_
