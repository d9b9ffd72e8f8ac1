// The order of a TorrentZip's members: by name with the letters A to Z
// taken as lower case, byte by byte, so that the order never depends on the
// order the members were given in or on a locale.
#ifndef KESTRIX_TORRENTZIP_MEMBER_ORDER_H_
#define KESTRIX_TORRENTZIP_MEMBER_ORDER_H_

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace kestrix {

struct ZipMember;

// Whether name a comes before name b: by lower-case name first; two names
// that differ only in case by their bytes as they are ("A.nes" before
// "a.nes"). Bytes beyond ASCII are compared as unsigned and never folded.
bool TorrentZipBefore(std::string_view a, std::string_view b);

// The indices of members in their order in the zip. Members of the same
// name end up side by side.
std::vector<std::size_t> TorrentZipOrder(std::span<const ZipMember> members);

}  // namespace kestrix

#endif  // KESTRIX_TORRENTZIP_MEMBER_ORDER_H_
