/*
 * Decides which tiers are held by setting the level in a tier's item id against the rarity of the
 * player's hat.
 */
#include "hats/BattlePassRules.h"

#include <algorithm>

#include "hats/HatDatabase.h"

namespace SnapOpen::BattlePassRules {

bool TierOwned(const BattlePassInfo::BattleLock& tier, HatDatabase& hats, const std::vector<HatItem*>& owned) {
  const auto levelled = HatDatabase::ParseLevelledId(tier.itemId);
  if (!levelled) return false;
  HatItem& hat = hats.GetHatItem(tier.itemId);
  // An unknown id resolves to the classic hat, which is no tier's prize.
  if (&hat == &hats.GetClassic() && tier.itemId.rfind(std::string(HatDatabase::kClassicId), 0) != 0) return false;
  // Compared by address, so `owned` must hold the database's own entries.
  if (std::find(owned.begin(), owned.end(), &hat) == owned.end()) return false;
  // Levels start at 1: a hat of rarity value 1 covers levels 1 and 2, not 3.
  return static_cast<int>(hat.rarity) >= levelled->level - 1;
}

int HighestOwnedTier(const BattlePassInfo& pass, HatDatabase& hats, const std::vector<HatItem*>& owned) {
  // Gaps do not matter: holding only tiers 1 and 4 gives 4.
  int highest = 0;
  for (std::size_t i = 0; i < pass.locks.size(); ++i)
    if (TierOwned(pass.locks[i], hats, owned)) highest = static_cast<int>(i) + 1;
  return highest;
}

}  // namespace SnapOpen::BattlePassRules
