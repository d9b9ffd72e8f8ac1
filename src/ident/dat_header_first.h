// An image whose own header is wrong, looked up with the header its DAT
// gives: which digests are worth making, chosen from CRC-32s before any
// digest is made, so that the bytes are digested once whichever header
// names them.
#ifndef KESTRIX_IDENT_DAT_HEADER_FIRST_H_
#define KESTRIX_IDENT_DAT_HEADER_FIRST_H_

#include <span>
#include <string>

#include "dat/dat_library.h"
#include "digest/rom_digest.h"

namespace kestrix {

// Whether no entry of dats can name rom (its 16 header bytes and the bytes
// after them, as far as its checksums go) as it is with its header, while
// one may with a header a DAT gives in its place: every ROM of the DATs
// gives its header, the body's CRC-32 joined with one of those makes a
// candidate (DatLibrary::HeaderCandidates), and the ROM's own header is
// none of them. The headered digests of the ROM as it is are then not
// worth making; those over the DAT's header are. body_crc32 receives the
// CRC-32 of the bytes after the header where it was made, and is left
// alone elsewhere.
bool OnlyDatHeaderCanName(std::span<const unsigned char> rom, const DatLibrary& dats,
                          std::string& body_crc32);

// What to digest, as a ROM of header_length 0, of a header and a body fed
// one after the other to find an entry by its headered checksums alone
// (needed: DatLibrary::HashesNeeded for their size): the body is not
// digested apart.
HashSelection HeaderedOnly(const HashSelection& needed);

// The checksums of such a digest as DatLibrary::MatchAll finds the headered
// entries by: those of the header and the body, none of the body alone.
RomHashes AsHeadered(RomHashes all);

}  // namespace kestrix

#endif  // KESTRIX_IDENT_DAT_HEADER_FIRST_H_
