/*
 * Checks MapperName against a table: known mapper numbers give their board's name, while numbers
 * such as 6, -1 and 4095 give an empty string.
 */
#include "ines/mapper_names.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kestrix {
namespace {

TEST(MapperNamesTest, KnownNumbersHaveTheirBoardsAndOthersNone) {
  const std::pair<int, std::string_view> cases[] = {
      {0, "NROM"},   {1, "MMC1"},   {2, "UxROM"},       {3, "CNROM"}, {4, "MMC3"},
      {5, "MMC5"},   {7, "AxROM"},  {9, "MMC2"},        {10, "MMC4"}, {11, "Color Dreams"},
      {66, "GxROM"}, {69, "FME-7"}, {255, "multicart"}, {6, ""},      {256, ""},
      {-1, ""},      {4095, ""},
  };
  // The streamed number tells which case failed.
  for (const auto& [mapper, name] : cases) EXPECT_EQ(MapperName(mapper), name) << mapper;
}

}  // namespace
}  // namespace kestrix
