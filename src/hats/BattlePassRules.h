// Which battle-pass tiers a player holds: a tier is held when the player owns its hat
// at the tier's level or higher (owned hats take the rarity of the level they were
// granted at, level 1 Basic to 3 Gold).
#pragma once

#include <vector>

#include "hats/BattlePassInfo.h"
#include "hats/HatItem.h"

namespace SnapOpen {

class HatDatabase;

namespace BattlePassRules {

bool TierOwned(const BattlePassInfo::BattleLock& tier, HatDatabase& hats, const std::vector<HatItem*>& owned);
// The number ("Tier n") of the highest tier held, 0 when none is.
int HighestOwnedTier(const BattlePassInfo& pass, HatDatabase& hats, const std::vector<HatItem*>& owned);

}  // namespace BattlePassRules
}  // namespace SnapOpen
