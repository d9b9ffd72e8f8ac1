/*
 * Gives each fact column its caption, width, cell text and sort order. FactCell makes the text,
 * HasFactValue tells whether there is a value behind it, and CompareFacts orders two descriptions
 * by number where text would sort wrongly and by their cells otherwise. A new column has to be
 * considered in all three.
 */
#include "app/fact_columns.h"

#include "ident/image_description.h"
#include "ines/mapper_names.h"

namespace kestrix::app {
namespace {

struct ColumnMakeUp {
  const char* caption;
  int width;
};

// Entries stand in the order of FactColumnIndex. One left out would shift those after it and leave
// the last caption null.
constexpr ColumnMakeUp kColumns[kFactColumnCount] = {
    {"Mapper", 60}, {"Board", 90},     {"PRG", 70},
    {"CHR", 70},    {"Mirroring", 90}, {"Battery", 60},
    {"CRC32", 80},  {"SHA-1", 300},    {"Identified as", 250},
};

QString Word(std::string_view word) {
  return QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
}

}  // namespace

QString FactColumnCaption(FactColumn column) {
  return QString::fromLatin1(kColumns[FactColumnIndex(column)].caption);
}

int FactColumnWidth(FactColumn column) { return kColumns[FactColumnIndex(column)].width; }

QString FactCell(FactColumn column, const ImageDescription& description) {
  const ImageFacts& facts = description.facts;
  switch (column) {
    case FactColumn::kMapper:
      return MapperText(facts);
    case FactColumn::kBoard:
      return Word(MapperName(facts.mapper));
    case FactColumn::kPrg:
      // An absent size leaves the cell blank, while a size of zero shows as "0".
      return facts.prg_rom ? SizeText(*facts.prg_rom) : QString();
    case FactColumn::kChr:
      return facts.chr_rom ? SizeText(*facts.chr_rom) : QString();
    case FactColumn::kMirroring:
      return Word(MirroringName(facts.mirroring));
    case FactColumn::kBattery:
      return facts.battery ? QStringLiteral("yes") : QStringLiteral("no");
    case FactColumn::kCrc32:
      return QString::fromStdString(description.hashes.crc32);
    case FactColumn::kSha1:
      return QString::fromStdString(description.hashes.sha1);
    case FactColumn::kIdentifiedAs:
      return description.dat ? IdentifiedAsText(*description.dat) : QString();
  }
  // Reached only by a column the switch does not name.
  return QString();
}

// Must agree with the blanks of FactCell. Battery falls under the default because "no" is a value
// too.
bool HasFactValue(FactColumn column, const ImageDescription& description) {
  switch (column) {
    case FactColumn::kPrg:
      return description.facts.prg_rom.has_value();
    case FactColumn::kChr:
      return description.facts.chr_rom.has_value();
    case FactColumn::kIdentifiedAs:
      return description.dat.has_value();
    case FactColumn::kBoard:
      return !MapperName(description.facts.mapper).empty();
    default:
      return true;
  }
}

int CompareFacts(FactColumn column, const ImageDescription& a, const ImageDescription& b) {
  // Sizes need this: as text "128 KiB" sorts before "64 KiB", as bytes 65536 comes before 131072.
  const auto numbers = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  switch (column) {
    case FactColumn::kMapper:
      if (a.facts.mapper != b.facts.mapper) return numbers(a.facts.mapper, b.facts.mapper);
      // A mapper without a submapper counts as -1 and so comes before the same mapper with
      // submapper 0.
      return numbers(a.facts.submapper.value_or(-1), b.facts.submapper.value_or(-1));
    case FactColumn::kPrg:
      return numbers(a.facts.prg_rom.value_or(0), b.facts.prg_rom.value_or(0));
    case FactColumn::kChr:
      return numbers(a.facts.chr_rom.value_or(0), b.facts.chr_rom.value_or(0));
    case FactColumn::kBattery:
      return numbers(a.facts.battery, b.facts.battery);
    default:
      return FactCell(column, a).compare(FactCell(column, b), Qt::CaseInsensitive);
  }
}

QString MapperText(const ImageFacts& facts) {
  QString text = QString::number(facts.mapper);
  // Mapper 4 with submapper 0 reads "4.0"; only an absent submapper gives plain "4".
  if (facts.submapper) text += u'.' + QString::number(*facts.submapper);
  return text;
}

QString SizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kKiB = 1024;
  constexpr std::uint64_t kMiB = 1024 * kKiB;
  // Zero divides evenly by any unit and would otherwise read "0 MiB".
  if (bytes == 0) return QStringLiteral("0");
  // The largest unit that divides evenly is used, so nothing is rounded: 1572864 bytes read "1536
  // KiB", and 1000 read "1000 bytes".
  if (bytes % kMiB == 0) return QStringLiteral("%1 MiB").arg(bytes / kMiB);
  if (bytes % kKiB == 0) return QStringLiteral("%1 KiB").arg(bytes / kKiB);
  return QStringLiteral("%1 bytes").arg(bytes);
}

QString IdentifiedAsText(const DatMatch& match) {
  // DAT files are XML or clrmamepro text, both UTF-8.
  QString text = QString::fromStdString(match.game);
  // Only these two statuses go unmarked; a game with status "baddump" gets " [baddump]" after its
  // name.
  if (match.status != "good" && match.status != "verified") {
    text += QStringLiteral(" [") + QString::fromStdString(match.status) + u']';
  }
  return text;
}

}  // namespace kestrix::app
