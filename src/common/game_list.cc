#include "common/game_list.h"

namespace kestrix {

const std::string& GameRow::Cell(std::size_t place) const {
  static const std::string kEmpty;
  return place < sub_items.size() ? sub_items[place] : kEmpty;
}

GameRow& GameList::Add() { return rows_.emplace_back(); }

}  // namespace kestrix
