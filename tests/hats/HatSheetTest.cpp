// Not a check: writes contact sheets of every hat for a person to look at.
//   hats_tests --gtest_also_run_disabled_tests --gtest_filter='*Sheet*'
#include <gtest/gtest.h>

#include "HatSheet.h"
#include "hats/HatDatabase.h"

namespace SnapOpen::testing {
namespace {

TEST(HatSheetTest, DISABLED_WritesContactSheets) {
  const auto db = HatDatabase::Load(SNAPOPEN_SOURCE_ASSETS);
  const auto& items = db->hatList();
  {
    HatSheet sheet(4, 6);
    for (const auto& item : items) sheet.Add(item);
    EXPECT_TRUE(sheet.Save("/tmp/hats_rest.png"));
    sheet.PopAll();
    sheet.Run(0.45f);
    EXPECT_TRUE(sheet.Save("/tmp/hats_popped.png"));
  }
  {
    HatSheet sheet(4, 6);
    for (auto item : items) {
      item.rarity = ItemRarity::Gold;
      sheet.Add(item);
    }
    EXPECT_TRUE(sheet.Save("/tmp/hats_gold.png"));
  }
  {
    HatSheet sheet(4, 6);
    for (const auto& item : items) sheet.AddIcon(item);
    EXPECT_TRUE(sheet.Save("/tmp/hats_icons.png"));
  }
  // Close-ups, six hats a page, at rest and popped.
  for (std::size_t page = 0; page * 6 < items.size(); ++page) {
    HatSheet sheet(2, 3);
    for (std::size_t i = page * 6; i < std::min(items.size(), page * 6 + 6); ++i) sheet.Add(items[i]);
    const std::string name = "/tmp/hats_close" + std::to_string(page);
    EXPECT_TRUE(sheet.Save(name + ".png"));
    sheet.PopAll();
    sheet.Run(0.45f);
    EXPECT_TRUE(sheet.Save(name + "_popped.png"));
  }
  // Event hats in both dresses: Basic on the left, Rare on the right.
  {
    HatSheet sheet(2, 2);
    for (const auto& item : items) {
      if (!item.eventHat) continue;
      for (ItemRarity rarity : {ItemRarity::Basic, ItemRarity::Rare}) {
        HatItem dressed = item;
        dressed.rarity = rarity;
        sheet.Add(dressed);
      }
    }
    sheet.PopAll();
    sheet.Run(0.5f);
    EXPECT_TRUE(sheet.Save("/tmp/hats_event_popped.png"));
  }
}

}  // namespace
}  // namespace SnapOpen::testing
