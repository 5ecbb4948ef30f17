// The argument records of the backend's server functions; each converts to the JSON
// object whose keys are its member names.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace SnapOpen {

struct GrantHatsArgs {
  std::vector<std::string> itemIds;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(GrantHatsArgs, itemIds)

struct BuyGemHatArgs {
  std::string hatId;
  int hatLevel = 0;
  int price = 0;  // gems
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(BuyGemHatArgs, hatId, hatLevel, price)

struct UpdateStatisticArgs {
  int position = 0;  // points to add
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(UpdateStatisticArgs, position)

struct UpdateUserCurrencyArgs {
  std::string rewardType;
  int rewardAmount = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(UpdateUserCurrencyArgs, rewardType, rewardAmount)

}  // namespace SnapOpen
