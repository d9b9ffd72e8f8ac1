// The fields of a ROM entry that both DAT formats share, read from their
// text: name, size, crc, sha1, md5, sha256 and status.
#ifndef KESTRIX_DAT_ROM_FIELDS_H_
#define KESTRIX_DAT_ROM_FIELDS_H_

#include <string>
#include <string_view>

#include "dat/dat_file.h"

namespace kestrix {

// Sets the field that key names from value. crc, sha1, md5 and sha256 must
// be hex digits, with or without "0x" in front (a crc may drop leading
// zeros), and size a decimal number; an empty value leaves the field unset.
// Other keys (merge, date...) are not kept.
// Returns what is wrong with the value, or an empty text.
std::string SetRomField(OwnedDatRom& rom, std::string_view key, std::string_view value);

}  // namespace kestrix

#endif  // KESTRIX_DAT_ROM_FIELDS_H_
