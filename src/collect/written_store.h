// What collect wrote into a folder and checked, kept in the cache folder
// (common/cache_entry.h), one store per folder by its identity: for each
// file, its version when it was written (or read and found as it should
// be) and what it holds. A later run that finds a file of that name still
// of that version takes it as holding that, without reading it; one whose
// version differs in anything, or changed too close to the store's writing
// to be trusted, is read as before.
#ifndef KESTRIX_COLLECT_WRITTEN_STORE_H_
#define KESTRIX_COLLECT_WRITTEN_STORE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collect/collected_file.h"
#include "collect/collected_zip.h"
#include "collect/kept_records.h"
#include "common/operating_system.h"

namespace kestrix {

class OutputFolder;

// What a collected file holds, as the store keeps it: its size, its header
// and the SHA-1 of the bytes after it; empty when the SHA-1 is not known.
std::string ContentOf(const CollectedFile& file);
// The same for a game's zip: each piece's name and content; empty when one
// is not known.
std::string ContentOf(const std::vector<ZipPiece>& pieces);

class WrittenStore {
 public:
  // Reads the store of the folder; none is an empty store.
  void Load(const OutputFolder& folder);

  // Whether the file name of the folder holds content by its record: the
  // file there now is of the version recorded. Looks the file up, never
  // reads it; any thread may ask while none records.
  // The version found, when it does.
  std::optional<os::FileVersion> Holds(const OutputFolder& folder, const std::string& name,
                                       std::string_view content) const;

  // Keeps that the file name, of version, holds content; for the next run.
  void Record(const std::string& name, const os::FileVersion& version, std::string content);

  // Writes the store: the records of this run and those of earlier runs for
  // the names this run did not record. A store to which this run added
  // nothing it did not hold already is left as it is, and so keeps the time
  // it was written, which its trust in what it holds rests on.
  void Save(const OutputFolder& folder) const;

 private:
  void LoadFrom(const OutputFolder& folder);
  void SaveTo(const OutputFolder& folder) const;

  struct Written {
    os::FileVersion version;
    std::string content;
    bool operator==(const Written&) const = default;
  };
  // By the file's name.
  KeptRecords<Written> records_;
};

}  // namespace kestrix

#endif  // KESTRIX_COLLECT_WRITTEN_STORE_H_
