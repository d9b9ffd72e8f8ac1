// DATs loaded before, kept in the cache folder (common/cache_entry.h) so
// that a DAT loaded again, unchanged, is read back instead of parsed: the
// DATs of one file (a DAT, or a zip archive of them) in one entry, keyed by
// the file's version (identity, size, times to the nanosecond), its name
// and the size limit it was loaded under.
#ifndef KESTRIX_DAT_DAT_CACHE_H_
#define KESTRIX_DAT_DAT_CACHE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/operating_system.h"
#include "dat/dat_file.h"

namespace kestrix {

// The DATs that loading the file at path, of this version, under this size
// limit gave before, as an entry holds them; none when there is no such
// entry, it is damaged, or the file changed too close to the entry's
// writing to be trusted.
std::optional<std::vector<DatFile>> ReadCachedDats(const os::FileVersion& version,
                                                   const std::string& path,
                                                   std::int64_t size_limit);

// Keeps dats, all that loading the file gave without a failure, as its
// entry.
void CacheDats(const os::FileVersion& version, const std::string& path, std::int64_t size_limit,
               const std::vector<DatFile>& dats);

}  // namespace kestrix

#endif  // KESTRIX_DAT_DAT_CACHE_H_
