// The DATs of one file as a cache entry holds them: every game and ROM as
// the parser gave it, in order, so that the DATs read back are the ones
// parsed, their indexes made again from the same calls.
//
// Payload: DAT count (32 bits), then each DAT: its name, game count, ROM
// count; each game: its name and ROM count; each ROM of the games in order:
// name, size (64 bits, -1 none), crc32, sha1, md5, sha256, status, header.
// Texts are a 32-bit length and the bytes (byte_coding.h).
#ifndef KESTRIX_DAT_DAT_CACHE_FORMAT_H_
#define KESTRIX_DAT_DAT_CACHE_FORMAT_H_

#include <optional>
#include <span>
#include <vector>

#include "dat/dat_file.h"

namespace kestrix {

// None when a DAT has a ROM whose game is not the one it is listed under,
// which the payload could not give back.
std::optional<std::vector<unsigned char>> EncodeCachedDats(const std::vector<DatFile>& dats);

// The DATs the payload holds; none when it is not one whole (a count or
// length beyond its bytes, bytes left over, ROM counts that do not add up).
std::optional<std::vector<DatFile>> DecodeCachedDats(std::span<const unsigned char> payload);

}  // namespace kestrix

#endif  // KESTRIX_DAT_DAT_CACHE_FORMAT_H_
