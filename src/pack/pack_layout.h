// Layout of a pack and of the iNES images in it, written once as constants and
// shared by the scan, the title reader, the extractor and the test pack
// builder; the iNES header's own constants are in ines/ines_header.h. The
// routines that read it are in image_length.h and signature_search.h.
//
// A pack is a name table of 32-byte records (28 name bytes, 4 not read) ended
// by a record whose first byte is 0xFF, a gap of any length, then the images,
// each found only by its signature "NES" 0x1A.
#ifndef KESTRIX_PACK_PACK_LAYOUT_H_
#define KESTRIX_PACK_PACK_LAYOUT_H_

#include <cstdint>

#include "ines/ines_header.h"

namespace kestrix {

inline constexpr int kNameFieldLength = 28;
inline constexpr int kNameRecordTail = 4;
inline constexpr unsigned char kEndRecordMarker = 0xFF;

// The title block follows the CHR data; the internal title area starts 32
// bytes before the end of the PRG data. Both are 128 bytes.
inline constexpr int kTitleLength = 128;
inline constexpr int kInternalTitleLead = 32;
inline constexpr int kImageLengthAddend = kHeaderLength + kTitleLength;  // 144

// 16384 x PRG + 8192 x CHR + 144: from 144 to 6,267,024.
constexpr std::int32_t ImageLengthFor(int prg_count, int chr_count) {
  return static_cast<std::int32_t>(kPrgUnit * prg_count + kChrUnit * chr_count +
                                   kImageLengthAddend);
}

// Offsets of the two title places from the image's first header byte.
constexpr std::int64_t TitleBlockOffset(int prg_count, int chr_count) {
  return kHeaderLength + kPrgUnit * prg_count + kChrUnit * chr_count;
}
constexpr std::int64_t InternalTitleOffset(int prg_count) {
  return kHeaderLength + kPrgUnit * prg_count - kInternalTitleLead;  // -16 with no PRG data
}

}  // namespace kestrix

#endif  // KESTRIX_PACK_PACK_LAYOUT_H_
