#include "dat/dat_cache_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "common/read_buffer.h"

namespace kestrix {
namespace {

// "DATFLATS" in the byte order of this machine.
constexpr std::uint64_t kMark = 0x5354414C46544144;
constexpr std::size_t kAlignment = 8;
constexpr std::size_t kDatHeadWords = 9 + 2 * kDatKeyCount;

std::size_t Aligned(std::size_t offset) {
  return (offset + kAlignment - 1) / kAlignment * kAlignment;
}

// The arrays of a DAT in the payload's order, as counts and byte spans.
template <typename Visit>
void ForEachArray(const FlatDat& flat, Visit&& visit) {
  visit(std::as_bytes(flat.text));
  visit(std::as_bytes(flat.roms));
  visit(std::as_bytes(flat.games));
  visit(std::as_bytes(flat.headered));
  visit(std::as_bytes(flat.headers));
  visit(std::as_bytes(flat.header_sizes));
  for (const auto& entries : flat.entries) visit(std::as_bytes(entries));
  for (const auto& sizes : flat.sizes) visit(std::as_bytes(sizes));
}

std::uint64_t AnySizeBits(const FlatDat& flat) {
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < kDatKeyCount; ++k) bits |= std::uint64_t{flat.any_size[k]} << k;
  return bits;
}

class PayloadWriter {
 public:
  explicit PayloadWriter(std::vector<unsigned char>& bytes) : bytes_(bytes) {}
  void Word(std::uint64_t value) { Bytes(std::as_bytes(std::span(&value, 1))); }
  void Bytes(std::span<const std::byte> bytes) {
    if (!bytes.empty()) std::memcpy(bytes_.data() + at_, bytes.data(), bytes.size());
    at_ += bytes.size();
  }
  void Align() { at_ = Aligned(at_); }  // the bytes were made zero

 private:
  std::vector<unsigned char>& bytes_;
  std::size_t at_ = 0;
};

class PayloadReader {
 public:
  explicit PayloadReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  std::optional<std::uint64_t> Word() {
    if (bytes_.size() - at_ < 8) return std::nullopt;
    std::uint64_t value = 0;
    std::memcpy(&value, bytes_.data() + at_, 8);
    at_ += 8;
    return value;
  }

  // count records of T at the next 8-byte boundary, the bytes skipped all
  // zero.
  template <typename T>
  std::optional<std::span<const T>> Array(std::uint64_t count, bool aligned = true) {
    const std::size_t start = aligned ? Aligned(at_) : at_;
    if (start > bytes_.size() ||
        std::any_of(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                    bytes_.begin() + static_cast<std::ptrdiff_t>(start),
                    [](unsigned char b) { return b != 0; }) ||
        count > (bytes_.size() - start) / sizeof(T)) {
      return std::nullopt;
    }
    at_ = start + static_cast<std::size_t>(count) * sizeof(T);
    return std::span<const T>(reinterpret_cast<const T*>(bytes_.data() + start),
                              static_cast<std::size_t>(count));
  }

  bool AtEnd() const { return at_ == bytes_.size(); }
  std::size_t Left() const { return bytes_.size() - at_; }

 private:
  std::span<const unsigned char> bytes_;
  std::size_t at_ = 0;
};

std::optional<DatFile> GetDat(PayloadReader& reader, const std::shared_ptr<const void>& owner) {
  std::array<std::uint64_t, kDatHeadWords> head{};
  for (std::uint64_t& word : head) {
    const std::optional<std::uint64_t> read = reader.Word();
    if (!read) return std::nullopt;
    word = *read;
  }
  const auto name = reader.Array<char>(head[0], false);
  if (!name || head[3] >> kDatKeyCount != 0) return std::nullopt;
  FlatDat flat;
  flat.passed_over = head[1];
  flat.found_without_header = head[2];
  for (std::size_t k = 0; k < kDatKeyCount; ++k) flat.any_size[k] = (head[3] >> k & 1) != 0;
  bool whole = true;
  const auto take = [&](auto& array, std::uint64_t count) {
    using T = typename std::remove_reference_t<decltype(array)>::element_type;
    const auto got = reader.Array<std::remove_const_t<T>>(count);
    whole = whole && got.has_value();
    if (got) array = *got;
  };
  take(flat.text, head[4]);
  take(flat.roms, head[5]);
  take(flat.games, head[6]);
  take(flat.headered, head[7]);
  take(flat.headers, head[8]);
  take(flat.header_sizes, head[8]);
  for (std::size_t k = 0; k < kDatKeyCount; ++k) take(flat.entries[k], head[9 + k]);
  for (std::size_t k = 0; k < kDatKeyCount; ++k) take(flat.sizes[k], head[9 + kDatKeyCount + k]);
  if (!whole) return std::nullopt;
  return DatFile::FromFlat(std::string(name->begin(), name->end()), flat, owner);
}

}  // namespace

std::optional<std::vector<unsigned char>> EncodeCachedDats(const std::vector<DatFile>& dats) {
  std::vector<FlatDat> flats;
  flats.reserve(dats.size());
  std::size_t size = 16;
  for (const DatFile& dat : dats) {
    if (!dat.Finished()) return std::nullopt;
    flats.push_back(dat.Flat());
    size += kDatHeadWords * 8 + dat.Name().size();
    ForEachArray(flats.back(),
                 [&](std::span<const std::byte> bytes) { size = Aligned(size) + bytes.size(); });
  }
  // Made to its size at once, zero where nothing is written.
  std::vector<unsigned char> payload(size);
  PayloadWriter writer(payload);
  writer.Word(kMark);
  writer.Word(dats.size());
  for (std::size_t d = 0; d < dats.size(); ++d) {
    const FlatDat& flat = flats[d];
    const std::string& name = dats[d].Name();
    writer.Word(name.size());
    writer.Word(flat.passed_over);
    writer.Word(flat.found_without_header);
    writer.Word(AnySizeBits(flat));
    // The header sizes go with the headers, one each: not counted apart.
    for (const std::size_t count : {flat.text.size(), flat.roms.size(), flat.games.size(),
                                    flat.headered.size(), flat.headers.size()}) {
      writer.Word(count);
    }
    for (const auto& entries : flat.entries) writer.Word(entries.size());
    for (const auto& sizes : flat.sizes) writer.Word(sizes.size());
    writer.Bytes(std::as_bytes(std::span(name)));
    ForEachArray(flat, [&](std::span<const std::byte> bytes) {
      writer.Align();
      writer.Bytes(bytes);
    });
  }
  return payload;
}

std::optional<std::vector<DatFile>> DecodeCachedDats(std::span<const unsigned char> payload,
                                                     std::shared_ptr<const void> owner) {
  if (reinterpret_cast<std::uintptr_t>(payload.data()) % kAlignment != 0) return std::nullopt;
  PayloadReader reader(payload);
  const std::optional<std::uint64_t> mark = reader.Word();
  const std::optional<std::uint64_t> count = reader.Word();
  if (!mark || *mark != kMark || !count || *count > reader.Left() / (kDatHeadWords * 8)) {
    return std::nullopt;
  }
  std::vector<DatFile> dats;
  dats.reserve(static_cast<std::size_t>(*count));
  for (std::uint64_t i = 0; i < *count; ++i) {
    std::optional<DatFile> dat = GetDat(reader, owner);
    if (!dat) return std::nullopt;
    dats.push_back(std::move(*dat));
  }
  if (!reader.AtEnd()) return std::nullopt;
  return dats;
}

std::optional<std::vector<DatFile>> DecodeCachedDats(std::span<const unsigned char> payload) {
  auto copy = std::make_shared<ReadBuffer>(payload.size());
  if (!payload.empty()) std::memcpy(copy->get(), payload.data(), payload.size());
  const std::span<const unsigned char> held(copy->get(), payload.size());
  return DecodeCachedDats(held, std::move(copy));
}

}  // namespace kestrix
