// The threads Qt paints with. Qt's raster engine and its image conversions
// split large work into parts, run them on QThreadPool::globalInstance() and
// wait for every part; a part whose thread cannot be made (the address
// space is short, as under ulimit -v) is never run, and the window would
// wait for it for ever. So the window makes those threads once, while
// memory is plenty, and keeps them.
#ifndef KESTRIX_APP_PAINT_THREADS_H_
#define KESTRIX_APP_PAINT_THREADS_H_

namespace kestrix::app {

// Makes the pool's threads and keeps them for the rest of the run; the
// first call does it, later calls do nothing. Needs the QApplication.
void KeepPaintThreads();

}  // namespace kestrix::app

#endif  // KESTRIX_APP_PAINT_THREADS_H_
