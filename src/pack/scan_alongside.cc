#include "pack/scan_alongside.h"

#include <utility>

#include "common/game_list.h"

namespace kestrix {

bool ScanAlongside::Worthwhile() { return SecondThreadWorthwhile(); }

std::unique_ptr<ScanAlongside> ScanAlongside::Start(const std::string& path, GameList& list,
                                                    ScanHost& host, SignatureIndex* signatures) {
  Result<std::unique_ptr<ScanAlongside>> started = Capture([&]() -> std::unique_ptr<ScanAlongside> {
    std::unique_ptr<ScanAlongside> alongside(new ScanAlongside(list, host));
    ScanAlongside* const scan = alongside.get();
    if (!scan->scan_.Start([scan, path, signatures] { scan->Run(path, signatures); })) {
      return nullptr;
    }
    return alongside;
  });
  return started.ok() ? std::move(*started) : nullptr;
}

ScanAlongside::~ScanAlongside() { scan_.Wait(); }

void ScanAlongside::Run(const std::string& path, SignatureIndex* signatures) {
  Result<PackListing> outcome = ListPack(pack_file_, path, list_, *this, signatures);
  {
    std::lock_guard lock(mutex_);
    outcome_ = std::move(outcome);
    ended_ = true;
  }
  changed_.notify_all();
}

void ScanAlongside::LockList() {
  host_.LockList();
  {
    std::lock_guard lock(mutex_);
    scanning_ = true;
  }
  changed_.notify_all();
}

// The scan must not hold ListGuard() when it calls this: that is the same mutex_, which is not
// recursive.
void ScanAlongside::ImageListed(int row) {
  host_.ImageListed(row);
  {
    std::lock_guard lock(mutex_);
    listed_ = row + 1;
  }
  changed_.notify_all();
}

bool ScanAlongside::WaitForScan() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return scanning_ || ended_; });
  return scanning_;
}

const Result<PackListing>& ScanAlongside::Outcome() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ended_; });
  }
  scan_.Wait();
  return outcome_;
}

bool ScanAlongside::WaitForRow(int index) {
  std::unique_lock lock(mutex_);
  // Row 4 is final once row 5 is listed, which sets listed_ to 6, above 4 + 1.
  changed_.wait(lock, [&] { return ended_ || listed_ > index + 1; });
  return index < list_.Count();
}

}  // namespace kestrix
