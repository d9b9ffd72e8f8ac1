// The DATs of one file as a cache entry holds them: each DAT's arrays
// (DatFile::Flat) byte for byte, so that the DATs read back use the entry's
// bytes where they lie, with nothing parsed or rebuilt.
//
// Payload, every number in the machine's own order (an entry is read where
// it was written; a mark tells another byte order): the mark (64 bits), the
// DAT count (64 bits), then each DAT: its head (17 numbers of 64 bits: name
// length, ROMs passed over, ROMs found without a header, the keys that take
// any size as bits, then the counts of the text pool, ROMs, games, headered
// entries, headers, and of each key's index entries and sizes), its name,
// and its arrays in that order (the headers' sizes, one for each header,
// right after the headers), each on an 8-byte boundary of the payload after
// zero bytes. The payload itself must lie on an 8-byte boundary.
#ifndef KESTRIX_DAT_DAT_CACHE_FORMAT_H_
#define KESTRIX_DAT_DAT_CACHE_FORMAT_H_

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "dat/dat_file.h"

namespace kestrix {

// None when a DAT is not finished (DatFile::Finish).
std::optional<std::vector<unsigned char>> EncodeCachedDats(const std::vector<DatFile>& dats);

// The DATs the payload holds, using its bytes in place (owner keeps them
// alive); none when it is not one whole (a count or length beyond its
// bytes, bytes left over or not zero where they must be, arrays that do not
// hold together: DatFile::FromFlat) or not on an 8-byte boundary.
std::optional<std::vector<DatFile>> DecodeCachedDats(std::span<const unsigned char> payload,
                                                     std::shared_ptr<const void> owner);
// The same of bytes held anywhere: they are copied first.
std::optional<std::vector<DatFile>> DecodeCachedDats(std::span<const unsigned char> payload);

}  // namespace kestrix

#endif  // KESTRIX_DAT_DAT_CACHE_FORMAT_H_
