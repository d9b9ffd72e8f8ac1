// How kestrix-cli info prints what it knows of each image: a JSON object,
// or the cells of a readable table.
#ifndef KESTRIX_CLI_INFO_FORMAT_H_
#define KESTRIX_CLI_INFO_FORMAT_H_

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "digest/rom_digest.h"
#include "ident/image_description.h"

namespace kestrix::cli {

// The value of "image": null without a description, else an object with
// length, format, mapper, mapper_name (the board's common name, or null),
// submapper, prg_rom, chr_rom, trainer, battery,
// mirroring, console, timing, prg_ram, prg_nvram, chr_ram, chr_nvram, crc32,
// sha1, crc32_headered, the extra checksums asked for (md5, sha256,
// sha1_headered, in that order), warnings, dat, other_matches, header ("as
// the DAT", "differs from the DAT: bytes 7, 9", or null when the DAT gives
// no header), dat_header (its 16 bytes in hex, or null) and, for a
// loose file, basis ("declared" or "file"), in that order. submapper and the
// RAM sizes are null unless the header is NES 2.0, prg_rom and chr_rom for a
// size beyond 64 bits, and every fact for a headerless ROM (format
// "headerless"). dat is null or {game, rom, status, headered, source};
// other_matches lists {dat, game, rom, status, headered}.
void AppendImageJson(std::string& out, const ImageDescription* description,
                     const HashSelection& extras);

// The "Identified as" cell: the game, and " [bad dump]" when its entry is a
// bad dump.
std::string IdentifiedCell(const DatMatch& match);

// "512" for 512 bytes, "32 KiB" for 32768; "0" for none.
std::string SizeCell(std::uint64_t bytes);

// A table whose lines are made of leading cells, which the caller keeps
// (the list's rows), and the cells of the image facts, which it collects.
// Columns line up; a cell wider than its column never happens, as widths
// are measured over every line before the first is printed.
class InfoTable {
 public:
  struct Column {
    std::string caption;
    enum class Align { kLeft, kCentre, kRight } align = Align::kLeft;
  };
  // The cells of line index's leading columns, as shown (UTF-8).
  using LeadingCells = std::function<std::vector<std::string>(std::size_t index)>;

  // leading: the caller's columns; then Format, Mapper, Board, PRG, CHR,
  // Mirroring, Battery, CRC32, SHA-1, the extra checksums, "Identified as"
  // when identified is set, and Warnings.
  InfoTable(std::vector<Column> leading, const HashSelection& extras, bool identified);

  // Keeps the fact cells of line index, which has an image. Lines are added
  // in increasing order.
  void Add(std::size_t index, const ImageDescription& description);

  // Prints the header line and line_count lines.
  void Print(std::size_t line_count, const LeadingCells& leading, std::ostream& out) const;

 private:
  // The fact cells of a description, each ended by a zero byte, which no
  // shown cell holds: one allocation a line instead of one a cell.
  std::string FactCells(const ImageDescription& description) const;

  std::vector<Column> columns_;
  std::size_t leading_count_;
  HashSelection extras_;
  bool identified_;
  // The lines with an image and their fact cells, in line order.
  std::vector<std::pair<std::size_t, std::string>> facts_;
};

}  // namespace kestrix::cli

#endif  // KESTRIX_CLI_INFO_FORMAT_H_
