#include "digest/rom_digest.h"

#include <isa-l/crc.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>

#include "common/errors.h"
#include "digest/libcrypto_functions.h"

namespace kestrix {
namespace {

// unique_ptr calls this for a non-null context only, so a digest that was never started costs no
// library call on destruction.
struct FreeContext {
  void operator()(EVP_MD_CTX* context) const { Libcrypto().EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, FreeContext>;

DigestContext StartDigest(const EVP_MD* type, std::string_view name) {
  DigestContext context(Libcrypto().EVP_MD_CTX_new());
  // EVP_DigestInit_ex returns 1 on success. context already owns the allocation, so it is freed
  // when the exception leaves.
  if (!context || Libcrypto().EVP_DigestInit_ex(context.get(), type, nullptr) != 1) {
    Raise({.kind = FailureKind::kUnexpected,
           .detail = "The crypto library refused the " + std::string(name) + " digest"});
  }
  return context;
}

std::atomic<std::int64_t> digested_bytes{0};

void Feed(const DigestContext& context, std::span<const unsigned char> bytes) {
  if (context && !bytes.empty()) {
    Libcrypto().EVP_DigestUpdate(context.get(), bytes.data(), bytes.size());
    digested_bytes.fetch_add(static_cast<std::int64_t>(bytes.size()), std::memory_order_relaxed);
  }
}

std::string LowerHex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    // High half first: 0xA5 gives "a", then "5".
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0F];
  }
  return hex;
}

std::string CrcHex(std::uint32_t crc) {
  // Most significant byte first, whatever the machine's byte order, and leading zeros stay:
  // 0x0000BEEF becomes "0000beef".
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
      static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
  return LowerHex(bytes, sizeof bytes);
}

std::optional<std::string> FinishDigest(const DigestContext& context) {
  if (!context) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // The call sets size to the digest's real length, 20 for SHA-1, so only that part of the buffer
  // is turned into hex.
  Libcrypto().EVP_DigestFinal_ex(context.get(), digest, &size);
  return LowerHex(digest, size);
}

// ISA-L's CRC-32 (the gzip one, zlib's value) folds 64 bytes at a time with
// the processor's wide carry-less multiply where it has one, four times as
// fast as libdeflate's here and many times zlib's table walk.
std::uint32_t ContinueCrc(std::uint32_t crc, std::span<const unsigned char> bytes) {
  if (bytes.empty()) return crc;
  // The previous result is the seed of the next call, which chains the CRCs of consecutive pieces
  // into that of the whole.
  return crc32_gzip_refl(crc, bytes.data(), bytes.size());
}

}  // namespace

HashSelection& HashSelection::operator|=(const HashSelection& other) {
  crc32 = crc32 || other.crc32;
  sha1 = sha1 || other.sha1;
  md5 = md5 || other.md5;
  sha256 = sha256 || other.sha256;
  sha1_headered = sha1_headered || other.sha1_headered;
  md5_headered = md5_headered || other.md5_headered;
  sha256_headered = sha256_headered || other.sha256_headered;
  return *this;
}

std::optional<HashSelection> ParseHashList(std::string_view list, std::string* unknown_name) {
  HashSelection selection;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    // With no comma left, name took the whole rest and list becomes empty, which ends the loop.
    // "md5,,sha256" gives md5, an empty name, then sha256.
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (name == "md5") {
      selection.md5 = true;
    } else if (name == "sha256") {
      selection.sha256 = true;
    } else if (name == "sha1_headered") {
      selection.sha1_headered = true;
    } else if (!name.empty() && name != "crc32" && name != "sha1" && name != "crc32_headered") {
      // The first unknown name ends the parse, and what was selected before it is dropped.
      if (unknown_name) *unknown_name = std::string(name);
      return std::nullopt;
    }
  }
  return selection;
}

// The headerless digests see the bytes after the header; the headered ones
// see them all.
struct RomDigest::Contexts {
  DigestContext sha1;
  DigestContext md5;
  DigestContext sha256;
  DigestContext sha1_headered;
  DigestContext md5_headered;
  DigestContext sha256_headered;

  void FeedHeadered(std::span<const unsigned char> bytes) const {
    Feed(sha1_headered, bytes);
    Feed(md5_headered, bytes);
    Feed(sha256_headered, bytes);
  }
};

RomDigest::RomDigest(HashSelection extra, int header_length)
    : contexts_(std::make_unique<Contexts>()), header_length_(header_length) {
  // A headerless ROM's headered checksums are its own.
  if (header_length_ == 0) {
    extra.sha1 = extra.sha1 || extra.sha1_headered;
    extra.md5 = extra.md5 || extra.md5_headered;
    extra.sha256 = extra.sha256 || extra.sha256_headered;
    extra.sha1_headered = extra.md5_headered = extra.sha256_headered = false;
  }
  crc_ = extra.crc32;
  if (extra.sha1) contexts_->sha1 = StartDigest(Libcrypto().EVP_sha1(), "SHA-1");
  if (extra.md5) contexts_->md5 = StartDigest(Libcrypto().EVP_md5(), "MD5");
  if (extra.sha256) contexts_->sha256 = StartDigest(Libcrypto().EVP_sha256(), "SHA-256");
  if (extra.sha1_headered) contexts_->sha1_headered = StartDigest(Libcrypto().EVP_sha1(), "SHA-1");
  if (extra.md5_headered) contexts_->md5_headered = StartDigest(Libcrypto().EVP_md5(), "MD5");
  if (extra.sha256_headered)
    contexts_->sha256_headered = StartDigest(Libcrypto().EVP_sha256(), "SHA-256");
}

// Defined here because unique_ptr needs the complete Contexts type to destroy it.
RomDigest::~RomDigest() = default;

void RomDigest::Update(std::span<const unsigned char> bytes) {
  // A piece may straddle the boundary: with a 16-byte header, 10 bytes already fed and a piece of
  // 100, 6 bytes go to the header and 94 to the body.
  if (length_ < header_length_) {
    const auto header_part = static_cast<std::size_t>(
        std::min<std::int64_t>(header_length_ - length_, static_cast<std::int64_t>(bytes.size())));
    UpdateHeader(bytes.first(header_part));
    bytes = bytes.subspan(header_part);
  }
  UpdateBody(bytes);
}

void RomDigest::UpdateHeader(std::span<const unsigned char> bytes) {
  if (crc_) header_crc_ = ContinueCrc(header_crc_, bytes);
  contexts_->FeedHeadered(bytes);
  length_ += static_cast<std::int64_t>(bytes.size());
}

void RomDigest::UpdateBody(std::span<const unsigned char> bytes) {
  if (bytes.empty()) return;
  if (crc_) body_crc_ = ContinueCrc(body_crc_, bytes);
  Feed(contexts_->sha1, bytes);
  Feed(contexts_->md5, bytes);
  Feed(contexts_->sha256, bytes);
  contexts_->FeedHeadered(bytes);
  length_ += static_cast<std::int64_t>(bytes.size());
}

RomHashes RomDigest::Finish() {
  // The headered CRC is the header's CRC continued over the body, which zlib
  // derives from the two without a second pass.
  RomHashes hashes;
  hashes.length = length_;
  hashes.header_length = header_length_;
  if (crc_) {
    const std::int64_t body_length = std::max<std::int64_t>(length_ - header_length_, 0);
    hashes.crc32 = CrcHex(body_crc_);
    hashes.crc32_headered =
        CrcHex(static_cast<std::uint32_t>(crc32_combine(header_crc_, body_crc_, body_length)));
  }
  const std::optional<std::string> sha1 = FinishDigest(contexts_->sha1);
  if (sha1) hashes.sha1 = *sha1;
  hashes.md5 = FinishDigest(contexts_->md5);
  hashes.sha256 = FinishDigest(contexts_->sha256);
  hashes.sha1_headered = FinishDigest(contexts_->sha1_headered);
  hashes.md5_headered = FinishDigest(contexts_->md5_headered);
  hashes.sha256_headered = FinishDigest(contexts_->sha256_headered);
  if (header_length_ == 0) {
    hashes.sha1_headered = sha1;
    hashes.md5_headered = hashes.md5;
    hashes.sha256_headered = hashes.sha256;
  }
  return hashes;
}

std::string Crc32Hex(std::span<const unsigned char> bytes) { return CrcHex(ContinueCrc(0, bytes)); }

std::int64_t DigestedBytes() { return digested_bytes.load(std::memory_order_relaxed); }

RomHashes HashRom(std::span<const unsigned char> rom, HashSelection extra, int header_length) {
  RomDigest digest(extra, header_length);
  digest.Update(rom);
  return digest.Finish();
}

}  // namespace kestrix
