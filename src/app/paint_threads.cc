#include "app/paint_threads.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>

namespace kestrix::app {
namespace {

// Painting a list gains little from more threads than the machine's two.
constexpr int kPaintThreads = 2;

}  // namespace

void KeepPaintThreads() {
  static bool kept = false;
  if (kept) return;
  kept = true;
  QThreadPool* pool = QThreadPool::globalInstance();
  const int threads = std::clamp(QThread::idealThreadCount(), 1, kPaintThreads);
  // A pool that never lets a thread go and has all it may have never makes
  // another: work beyond them waits for one of them.
  pool->setExpiryTimeout(-1);
  pool->setMaxThreadCount(threads);
  // Each task holds its thread until all have started, so that every
  // thread is made now rather than one reused.
  QSemaphore started;
  QSemaphore go;
  QSemaphore finished;
  for (int i = 0; i < threads; ++i) {
    pool->start([&] {
      started.release();
      go.acquire();
      finished.release();
    });
  }
  started.acquire(threads);
  go.release(threads);
  finished.acquire(threads);
}

}  // namespace kestrix::app
