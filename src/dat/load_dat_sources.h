// The DATs a user names for a command, loaded the same way by every front
// end: each path in turn, one DAT that cannot be read keeping no other from
// being used.
#ifndef KESTRIX_DAT_LOAD_DAT_SOURCES_H_
#define KESTRIX_DAT_LOAD_DAT_SOURCES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/result.h"

namespace kestrix {

class DatLibrary;

// What one path gave.
struct DatSourceLoaded {
  // The DATs read from it: Dats()[first_dat, end_dat) of the library.
  std::size_t first_dat = 0;
  std::size_t end_dat = 0;
  // The DATs of it that could not be read or parsed, in order; each names
  // its file, and its member and line where it has them.
  std::vector<Failure> failures = {};
};

struct DatSourcesLoaded {
  // One per path loaded, in order.
  std::vector<DatSourceLoaded> sources = {};
  // ok when every path was loaded. Memory that runs out ends the loading at
  // once, at the last of sources (whose DATs are not to be used): its
  // failure, the DATs loaded before it kept.
  Status completion = {};
};

// Loads the DATs each path names (DatLibrary::LoadSource: a DAT file, a zip
// archive of DATs or a folder of both) into dats, after those it holds, in
// order.
DatSourcesLoaded LoadDatSources(const std::vector<std::string>& paths, DatLibrary& dats);

// The first failure of the loading, in order: a DAT that could not be read,
// or the memory that ran out; null when there was none.
const Failure* FirstDatFailure(const DatSourcesLoaded& load);

}  // namespace kestrix

#endif  // KESTRIX_DAT_LOAD_DAT_SOURCES_H_
