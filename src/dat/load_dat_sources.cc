#include "dat/load_dat_sources.h"

#include <utility>

#include "dat/dat_library.h"

namespace kestrix {

DatSourcesLoaded LoadDatSources(const std::vector<std::string>& paths, DatLibrary& dats) {
  DatSourcesLoaded load;
  load.completion = Capture([&]() -> Status {
    load.sources.reserve(paths.size());
    for (const std::string& path : paths) {
      DatSourceLoaded& source = load.sources.emplace_back();
      source.first_dat = source.end_dat = dats.Dats().size();
      std::vector<Failure> failures = dats.LoadSource(path);
      source.end_dat = dats.Dats().size();
      for (Failure& failure : failures) {
        // Memory that ran out is no bad DAT, and leaves nothing worth going on for.
        if (failure.kind == FailureKind::kOutOfMemory) return failure;
        source.failures.push_back(std::move(failure));
      }
    }
    return Status();
  });
  return load;
}

const Failure* FirstDatFailure(const DatSourcesLoaded& load) {
  for (const DatSourceLoaded& source : load.sources) {
    if (!source.failures.empty()) return &source.failures.front();
  }
  return load.completion.ok() ? nullptr : &load.completion.failure();
}

}  // namespace kestrix
