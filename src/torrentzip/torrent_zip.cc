#include "torrentzip/torrent_zip.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "torrentzip/member_order.h"
#include "torrentzip/raw_deflater.h"
#include "torrentzip/torrent_zip_layout.h"

namespace kestrix {
namespace {

using torrentzip::kCentralHeaderSignature;
using torrentzip::kCentralHeaderSize;
using torrentzip::kCommentPrefix;
using torrentzip::kCommentSize;
using torrentzip::kDosDate;
using torrentzip::kDosTime;
using torrentzip::kEndSignature;
using torrentzip::kEndSize;
using torrentzip::kFlags;
using torrentzip::kLocalCrcOffset;
using torrentzip::kLocalHeaderSignature;
using torrentzip::kLocalHeaderSize;
using torrentzip::kMethodDeflate;
using torrentzip::kMostNameBytes;
using torrentzip::kVersion;
using torrentzip::Put16;
using torrentzip::Put32;
using torrentzip::Set32;

Failure AboutMember(FailureKind kind, std::string_view name, std::string detail = {}) {
  return {.kind = kind, .member = EchoedValue(name), .detail = std::move(detail)};
}

bool IsDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// Whether a zip may hold name: a relative path of '/'-separated parts that
// unpacks inside the folder it is unpacked in, on every system.
bool IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || IsDrive(name)) return false;
  if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) {
    return false;
  }
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == name.size()) return true;
    start = end + 1;
  }
}

// The refusal of members before anything is deflated, if any; order is
// theirs in the zip.
std::optional<Failure> Refusal(std::span<const ZipMember> members,
                               const std::vector<std::size_t>& order,
                               const TorrentZipLimits& limits) {
  if (members.size() > limits.members) {
    return Failure{.kind = FailureKind::kCannotZip,
                   .detail = "more than " + std::to_string(limits.members) +
                             " members for one zip without zip64"};
  }
  for (const ZipMember& member : members) {
    if (member.name.size() > kMostNameBytes || !IsSafeName(member.name)) {
      return AboutMember(FailureKind::kInvalidFilename, member.name);
    }
    if (member.data.size() > limits.bytes) {
      return AboutMember(FailureKind::kFileTooLarge, member.name);
    }
  }
  for (std::size_t i = 1; i < order.size(); ++i) {
    const std::string& name = members[order[i]].name;
    if (name == members[order[i - 1]].name) {
      return AboutMember(FailureKind::kCannotZip, name, "two members of this name in one zip");
    }
  }
  return std::nullopt;
}

// What the central directory repeats of a member written.
struct Written {
  std::uint32_t crc = 0;
  std::uint32_t compressed = 0;
  std::uint32_t size = 0;
  std::uint32_t offset = 0;
};

// The fields that local and central headers share, from the version
// needed to the extra length.
void PutCommonFields(std::vector<std::uint8_t>& out, const Written& written,
                     std::string_view name) {
  Put16(out, kVersion);
  Put16(out, kFlags);
  Put16(out, kMethodDeflate);
  Put16(out, kDosTime);
  Put16(out, kDosDate);
  Put32(out, written.crc);
  Put32(out, written.compressed);
  Put32(out, written.size);
  Put16(out, static_cast<std::uint16_t>(name.size()));
  Put16(out, 0);  // no extra field
}

void PutName(std::vector<std::uint8_t>& out, std::string_view name) {
  out.insert(out.end(), name.begin(), name.end());
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(crc32_z(0, bytes.data(), bytes.size()));
}

// Writes the local header, name and deflated bytes of member at the end of
// out; what the central directory needs of it.
Written PutMember(std::vector<std::uint8_t>& out, const ZipMember& member, RawDeflater& deflater) {
  Written written{.crc = Crc32(member.data),
                  .size = static_cast<std::uint32_t>(member.data.size()),
                  .offset = static_cast<std::uint32_t>(out.size())};
  Put32(out, kLocalHeaderSignature);
  PutCommonFields(out, written, member.name);
  PutName(out, member.name);
  const std::size_t deflated_at = out.size();
  deflater.Deflate(member.data, out);
  written.compressed = static_cast<std::uint32_t>(out.size() - deflated_at);
  Set32(out, written.offset + kLocalCrcOffset + 4, written.compressed);
  return written;
}

void PutCentralHeader(std::vector<std::uint8_t>& out, const Written& written,
                      std::string_view name) {
  Put32(out, kCentralHeaderSignature);
  Put16(out, kVersion);  // made by
  PutCommonFields(out, written, name);
  Put16(out, 0);  // comment length
  Put16(out, 0);  // disk
  Put16(out, 0);  // internal attributes
  Put32(out, 0);  // external attributes
  Put32(out, written.offset);
  PutName(out, name);
}

void PutEnd(std::vector<std::uint8_t>& out, std::uint16_t members, std::uint32_t directory_at) {
  const auto directory_size = static_cast<std::uint32_t>(out.size() - directory_at);
  const std::uint32_t directory_crc =
      Crc32(std::span<const std::uint8_t>(out).subspan(directory_at));
  Put32(out, kEndSignature);
  Put16(out, 0);  // this disk
  Put16(out, 0);  // the directory's disk
  Put16(out, members);
  Put16(out, members);
  Put32(out, directory_size);
  Put32(out, directory_at);
  Put16(out, kCommentSize);
  char comment[kCommentSize + 1];
  std::snprintf(comment, sizeof comment, "%s%08X", kCommentPrefix, directory_crc);
  out.insert(out.end(), comment, comment + kCommentSize);
}

// The bytes of the whole zip at most, to be made room for once.
std::uint64_t MostBytes(std::span<const ZipMember> members, RawDeflater& deflater) {
  std::uint64_t bytes = kEndSize + kCommentSize;
  for (const ZipMember& member : members) {
    bytes += kLocalHeaderSize + kCentralHeaderSize + 2 * member.name.size() +
             deflater.Bound(member.data.size());
  }
  return bytes;
}

Result<std::vector<std::uint8_t>> Build(std::span<const ZipMember> members,
                                        const TorrentZipLimits& limits) {
  const std::vector<std::size_t> order = TorrentZipOrder(members);
  if (std::optional<Failure> refusal = Refusal(members, order, limits)) return *refusal;
  const Failure too_large = MakeFailure(FailureKind::kFileTooLarge);

  RawDeflater deflater;
  std::vector<std::uint8_t> out;
  out.reserve(std::min(MostBytes(members, deflater), limits.bytes + 1));
  std::vector<Written> written;
  written.reserve(members.size());
  for (const std::size_t index : order) {
    written.push_back(PutMember(out, members[index], deflater));
    if (out.size() > limits.bytes) return too_large;
  }
  const auto directory_at = static_cast<std::uint32_t>(out.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    PutCentralHeader(out, written[i], members[order[i]].name);
  }
  PutEnd(out, static_cast<std::uint16_t>(members.size()), directory_at);
  if (out.size() > limits.bytes) return too_large;
  return out;
}

}  // namespace

Result<std::vector<std::uint8_t>> BuildTorrentZip(std::span<const ZipMember> members) {
  return BuildTorrentZip(members, TorrentZipLimits{});
}

Result<std::vector<std::uint8_t>> BuildTorrentZip(std::span<const ZipMember> members,
                                                  const TorrentZipLimits& limits) {
  // Above the defaults the fields would overflow.
  const TorrentZipLimits within{.members = std::min(limits.members, TorrentZipLimits{}.members),
                                .bytes = std::min(limits.bytes, TorrentZipLimits{}.bytes)};
  return Capture([&] { return Build(members, within); });
}

}  // namespace kestrix
