// The window's view of what each image is: the fact columns, the Load DAT
// command and the properties view.
#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QProgressBar>
#include <optional>
#include <utility>
#include <vector>

#include "app/archive_rows.h"
#include "app/form1.h"
#include "app/game_list_view.h"
#include "app/game_table_model.h"
#include "app/properties_dialog.h"
#include "app/property_lines.h"
#include "app/row_held_games.h"
#include "app/status_texts.h"
#include "app/tile_picture.h"
#include "common/errors.h"
#include "common/platform.h"
#include "dat/load_dat_sources.h"
#include "ident/describe_rows.h"
#include "ident/row_properties.h"

namespace kestrix::app {
namespace {

// "2 games the DATs know: Alpha, Bravo"; "no games the DATs know".
QString HeldGamesText(const std::vector<std::string>& names) {
  QString text =
      CountText(static_cast<int>(names.size()), "game", "games") + QStringLiteral(" the DATs know");
  for (std::size_t i = 0; i < names.size(); ++i) {
    text +=
        (i == 0 ? QStringLiteral(": ") : QStringLiteral(", ")) + QString::fromStdString(names[i]);
  }
  return text;
}

// The most tiles the properties view reads: 2 MiB of CHR ROM, the most an
// iNES header can declare; 8 MiB of pixels.
constexpr int kMostTilesShown = 2 * 1024 * 1024 / kTileBytes;

// What the picture beside the facts shows, or why there is none.
QString TilesCaption(const RowProperties& properties) {
  const std::uint64_t chr_rom = properties.description->facts.chr_rom.value_or(0);
  if (chr_rom == 0) return QStringLiteral("No CHR ROM");
  if (properties.tiles.pixels.empty()) return QStringLiteral("The CHR ROM lies outside the pack");
  const std::uint64_t tiles = chr_rom / kTileBytes;
  if (tiles <= kMostTilesShown) return QStringLiteral("CHR ROM, %1 tiles").arg(tiles);
  return QStringLiteral("CHR ROM, the first %1 of %2 tiles").arg(kMostTilesShown).arg(tiles);
}

}  // namespace

TPropertiesDialog* TForm1::PropertiesView() const { return properties_view_; }

void TForm1::SetFactColumnShown(FactColumn fact, bool shown) {
  const int column = model_->ShowFactColumn(fact, shown);
  SelectWholeRows();
  if (!shown) {
    // Sorted by the column that went: back to the order of the pack.
    if (row_choice_.sort_column == FactColumnId(fact)) {
      row_choice_.sort_column.reset();
      if (command_running_) {
        choice_waiting_ = true;
      } else {
        RunCommand([this] { ShowChosenRows(); });
      }
    }
    ShowChoice();
    return;
  }
  lvGames->header()->resizeSection(column, FactColumnWidth(fact));
  FitColumnToContents(column);
  ShowChoice();
  ScrollColumnIntoView(column);
  // A command that is running lists or describes the rows itself.
  if (command_running_ || State.FactsDescribed || game_list_.Count() == 0) return;
  RunCommand([this] {
    if (DescribeListedRows()) {
      ShowStatus(DescribedText(State.Facts.Count(), State.ListedPackName, IdentifiedCount()));
    }
  });
  // Where the column is once described, should another have come or gone.
  if (const int now = model_->ColumnOfId(FactColumnId(fact)); now >= 0) ScrollColumnIntoView(now);
}

bool TForm1::DescribeListedRows() {
  failure_subject_ = QStringLiteral("Describing ") + FileNameOf(State.ListedPackName);
  ShowStatus(DescribingText(State.ListedPackName));
  DescribeOptions options;
  if (!State.Dats.Empty()) options.dats = &State.Dats;
  const qint64 rows = game_list_.Count();
  RowFacts facts;
  // The facts made so far are shown, and the bar is back at 0, also when an
  // error ends the walk.
  const auto show_facts = [&] {
    State.Facts = std::move(facts);
    shown_choice_.reset();
    model_->FactsChanged();
    PB->setValue(0);
  };
  const RowVisitor visit = [&](int index, const ImageDescription* description) {
    if (description == nullptr) return;
    facts.Add(index, *description);
    PB->setValue(static_cast<int>((index + 1) * 100 / rows));
    QCoreApplication::processEvents();
  };
  const Result<DescribedRows> described = [&] {
    const BusyCursor busy;
    if (!State.ListedArchive) {
      return DescribeRows(State.PackFile, PathBytes(State.ListedPackName), game_list_, options,
                          visit);
    }
    if (State.ListedArchive->pack) {
      return DescribeBoundRows(*State.ListedArchive->pack, game_list_, options, visit);
    }
    return DescribeArchiveImages(PathBytes(State.ListedPackName), State.ListedArchive->images,
                                 game_list_, options, visit);
  }();
  if (!described.ok()) {
    ErrorBeep();
    ShowStatus(CannotOpenText(State.ListedPackName, ReasonWithWords(described.failure())));
    return false;
  }
  if (!described->completion.ok()) {
    show_facts();
    ReshowChosenRows();
    FailCommand(described->completion.failure());
    return false;
  }
  show_facts();
  State.FactsDescribed = true;
  // What is shown may hang on the facts: a find by DAT name, the rows not
  // identified, a sort by a fact.
  if (!row_choice_.IsPackOrder()) ShowChosenRows();
  FitColumnsToContents();
  return true;
}

std::optional<int> TForm1::IdentifiedCount() const {
  if (State.Dats.Empty()) return std::nullopt;
  return State.Facts.IdentifiedCount();
}

void TForm1::LoadDat1Click() {
  if (!DatDialog.Execute()) return;
  UseDats(DatDialog.FileNames());
}

void TForm1::LoadDatFolder1Click() {
  if (!DatFolderDialog.Execute()) return;
  UseDats({DatFolderDialog.FileName()});
}

void TForm1::UseDats(const QStringList& paths) {
  failure_subject_ = QStringLiteral("Loading DATs");
  // One DAT that cannot be read does not keep the others from being used.
  DatLibrary dats;
  std::vector<std::string> dat_paths;
  for (const QString& path : paths) dat_paths.push_back(PathBytes(path));
  const DatSourcesLoaded load = LoadDatSources(dat_paths, dats);
  if (!load.completion.ok()) Raise(load.completion.failure());
  const Failure* failure = FirstDatFailure(load);
  // With none read, the DATs loaded before stay.
  if (dats.Empty()) {
    if (failure != nullptr) Raise(*failure);
    return;
  }
  State.Dats = std::move(dats);
  State.DatPaths = std::move(dat_paths);
  State.FactsDescribed = false;
  NameFilesByDat1->setEnabled(true);
  Audit1->setEnabled(true);
  Collect1->setEnabled(true);
  Split1->setEnabled(true);
  OnlyNotIdentified1->setEnabled(true);
  // What the DATs say shows in its column.
  FactColumnActions[static_cast<std::size_t>(FactColumnIndex(FactColumn::kIdentifiedAs))]
      ->setChecked(true);
  std::optional<std::pair<int, int>> identified;
  if (game_list_.Count() > 0) {
    if (!DescribeListedRows()) return;
    identified = std::pair(State.Facts.IdentifiedCount(), game_list_.Count());
  }
  ShowStatus(LoadedDatsText(static_cast<int>(State.Dats.Dats().size()), paths.front(), identified));
  if (failure != nullptr) {
    failure_subject_ = QStringLiteral("Loading DATs");
    Raise(*failure);
  }
}

void TForm1::Properties1Click() {
  const int row = RowForProperties();
  if (row < 0) {
    ShowStatus(QStringLiteral("No rows selected"));
    return;
  }
  const GameRow game = game_list_[row];
  const QString caption = PropertiesCaption(game, row);
  failure_subject_ = caption;
  DescribeOptions options;
  if (!State.Dats.Empty()) options.dats = &State.Dats;
  Result<RowProperties> read = [&] {
    if (!State.ListedArchive) {
      return ReadRowProperties(State.PackFile, PathBytes(State.ListedPackName), game_list_, row,
                               options, kMostTilesShown);
    }
    if (State.ListedArchive->pack) {
      return ReadBoundRowProperties(*State.ListedArchive->pack, game_list_, row, options,
                                    kMostTilesShown);
    }
    return ReadArchiveImageProperties(PathBytes(State.ListedPackName), State.ListedArchive->images,
                                      game_list_, row, options, kMostTilesShown);
  }();
  if (!read.ok()) {
    ErrorBeep();
    ShowStatus(CannotOpenText(State.ListedPackName, ReasonWithWords(read.failure())));
    return;
  }
  if (!read->completion.ok()) {
    FailCommand(read->completion.failure());
    return;
  }
  RowProperties& properties = *read;
  const ImageDescription* description = properties.description ? &*properties.description : nullptr;
  const QString tiles_caption =
      description != nullptr ? TilesCaption(properties) : QStringLiteral("No image");
  QList<PropertyLine> lines = PropertyLines(game, description, !State.Dats.Empty());
  // A multicart dump: the games the DATs know in it, which Split writes.
  if (description != nullptr && !description->headerless) {
    if (const std::optional<std::vector<std::string>> held = RowHeldGames(State, game_list_, row)) {
      lines.append({QStringLiteral("Games held"), HeldGamesText(*held)});
    }
  }
  if (properties_view_) properties_view_->close();
  properties_view_ =
      new TPropertiesDialog(this, caption, lines, std::move(properties.tiles), tiles_caption);
  properties_view_->show();
  ShowStatus(caption);
}

}  // namespace kestrix::app
