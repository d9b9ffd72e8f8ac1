/*
 * Turns a row and its image's description into the caption and value pairs the properties view
 * shows. PropertyLines starts with the row's own cells, ends there if the row has no image, and
 * otherwise adds the image's facts in a fixed order. The small helpers above it each turn one kind
 * of value (word, flag, size, DAT match) into text. Nothing is kept between calls, so the same
 * arguments give the same lines.
 */
#include "app/property_lines.h"

#include <QStringList>
#include <optional>

#include "app/fact_columns.h"
#include "app/latin1_text.h"
#include "common/game_list.h"
#include "ident/image_description.h"
#include "ines/mapper_names.h"

namespace kestrix::app {
namespace {

// Used for an empty optional, and also for the Board of a mapper that MapperName returns no name
// for.
const QString kNotStated = QStringLiteral("\u2014");

// The size is passed along because a string_view need not end in a null character.
QString Word(std::string_view word) {
  return QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
}

// For flags that are either set or not; a value that may be unstated goes through an optional and
// kNotStated instead.
QString YesNo(bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); }

// "32 KiB (32768 bytes)"; sizes below a KiB and 0 in bytes alone.
QString SizeWithBytes(std::uint64_t bytes) {
  const QString size = SizeText(bytes);
  const QString in_bytes = QStringLiteral("%1 bytes").arg(bytes);
  // Zero leaves before the comparison below, so it reads "0 bytes" however SizeText words it.
  if (bytes == 0) return in_bytes;
  // The parenthesis is dropped only when both texts match to the letter, so this relies on
  // SizeText wording small sizes exactly as in_bytes does.
  return size == in_bytes ? size : size + QStringLiteral(" (") + in_bytes + u')';
}

// A size the header may leave unstated: the RAM sizes before NES 2.0, a ROM
// size beyond 64 bits.
template <typename Bytes>
QString StatedSize(const std::optional<Bytes>& bytes) {
  // A stated size of 0 is still a value: it reads "0 bytes", and only an empty optional gives the
  // dash.
  return bytes ? SizeWithBytes(*bytes) : kNotStated;
}

// Reads as "rom (status, headered, source)", with "headerless" in place of "headered" when the
// match was made without the header.
QString DatEntry(const DatMatch& match) {
  return QString::fromStdString(match.rom) + QStringLiteral(" (") +
         QString::fromStdString(match.status) + QStringLiteral(", ") +
         (match.headered ? QStringLiteral("headered") : QStringLiteral("headerless")) +
         QStringLiteral(", ") + QString::fromStdString(match.source) + u')';
}

}  // namespace

QList<PropertyLine> PropertyLines(const GameRow& row, const ImageDescription* description,
                                  bool dats_loaded) {
  QList<PropertyLine> lines = {
      {QStringLiteral("Name"), Latin1(row.name)},
      {QStringLiteral("No"), Latin1(NoCell(row))},
      {QStringLiteral("Offset"), Latin1(OffsetCell(row))},
      {QStringLiteral("Title"), Latin1(row.title.value_or(""))},
  };
  // Past this return description is not null, so the code below uses it unchecked. dats_loaded
  // plays no part for a row without an image.
  if (description == nullptr) {
    lines.append({QStringLiteral("Image"), QStringLiteral("none in the pack")});
    return lines;
  }
  const ImageFacts& facts = description->facts;
  const RomHashes& hashes = description->hashes;
  QStringList warnings;
  for (const std::string& warning : description->warnings) {
    warnings << QString::fromStdString(warning);
  }
  // These are the two wordings for no match; a match replaces either, whatever dats_loaded says.
  QString identified =
      dats_loaded ? QStringLiteral("not in the loaded DATs") : QStringLiteral("no DAT loaded");
  if (description->dat) identified = IdentifiedAsText(*description->dat);
  // These 21 lines appear for every image, since a missing fact changes the value and not the
  // number of lines. With the four cells above they make 25.
  lines += QList<PropertyLine>{
      {QStringLiteral("Format"), Word(FormatName(facts.format))},
      {QStringLiteral("Mapper"), QString::number(facts.mapper)},
      {QStringLiteral("Board"),
       MapperName(facts.mapper).empty() ? kNotStated : Word(MapperName(facts.mapper))},
      {QStringLiteral("Submapper"),
       facts.submapper ? QString::number(*facts.submapper) : kNotStated},
      {QStringLiteral("PRG ROM"), StatedSize(facts.prg_rom)},
      {QStringLiteral("CHR ROM"), StatedSize(facts.chr_rom)},
      {QStringLiteral("Trainer"), YesNo(facts.trainer)},
      {QStringLiteral("Battery"), YesNo(facts.battery)},
      {QStringLiteral("Mirroring"), Word(MirroringName(facts.mirroring))},
      {QStringLiteral("Console"), Word(ConsoleName(facts.console))},
      {QStringLiteral("Timing"), Word(TimingName(facts.timing))},
      {QStringLiteral("PRG-RAM"), StatedSize(facts.prg_ram)},
      {QStringLiteral("PRG-NVRAM"), StatedSize(facts.prg_nvram)},
      {QStringLiteral("CHR-RAM"), StatedSize(facts.chr_ram)},
      {QStringLiteral("CHR-NVRAM"), StatedSize(facts.chr_nvram)},
      {QStringLiteral("Length"), QStringLiteral("%1 bytes").arg(description->length)},
      {QStringLiteral("CRC32"), QString::fromStdString(hashes.crc32)},
      {QStringLiteral("SHA-1"), QString::fromStdString(hashes.sha1)},
      {QStringLiteral("CRC32 headered"), QString::fromStdString(hashes.crc32_headered)},
      {QStringLiteral("Warnings"),
       warnings.isEmpty() ? QStringLiteral("none") : warnings.join(", ")},
      {QStringLiteral("Identified as"), identified},
  };
  // The only line that depends on a match, so an identified image has 26 lines and others 25.
  if (description->dat) lines.append({QStringLiteral("DAT entry"), DatEntry(*description->dat)});
  return lines;
}

// index counts from 0 and the caption from 1: index 6 without a name gives "Properties of row 7".
QString PropertiesCaption(const GameRow& row, int index) {
  const QString subject =
      row.name.empty() ? QStringLiteral("row %1").arg(index + 1) : Latin1(row.name);
  return QStringLiteral("Properties of ") + subject;
}

}  // namespace kestrix::app
