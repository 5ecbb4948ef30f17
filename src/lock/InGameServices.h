// What the in-game screens ask of the rest of the game: the profile's connection and
// stars, the rewarded-video service, the hat purchase, and the screens that the menu
// and the reward features own. One place, so each screen reads as its own behaviour.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace SnapOpen {

namespace engine {
class Node;
}

struct HatItem;

namespace InGameServices {

// The backend profile is connected.
bool Connected();
int Stars();
void AddStars(int amount);

// A rewarded video for the placement could be shown now / the placement is used up today.
bool VideoReady(const std::string& placement);
bool Capped(const std::string& placement);
// How long a video of the placement plays, when the service tells.
std::optional<float> VideoSeconds(const std::string& placement);
// Shows a rewarded video; `rewarded` runs when it was watched to the end, `closedEarly`
// when it closed without its reward. False when none could be shown.
bool ShowVideo(const std::string& placement, std::function<void()> rewarded, std::function<void()> closedEarly = {});

// The star price of a random hat, as shown and as charged.
int HatPrice();
// Buys a random hat at HatPrice(); `bought` gets the won hat's id, worn and added to the
// inventory. Errors are shown to the player, then `failed` runs.
void BuyRandomHat(std::function<void(const std::string& hatId)> bought, std::function<void()> failed);
// Claims a reward-event prize ({"mode", "milestone", "pick", "prize"}) paying `stars`:
// owed at once, paid by the backend (PlayerManager::Claim). `won` gets the id of a hat
// it grants, if the answer comes while the game runs.
void ClaimPrize(nlohmann::json claim, int stars, std::function<void(const std::string& hatId)> won = {});
// The won hat is revealed and worn.
void RevealHat(HatItem* hat);
void BackToMenu();

}  // namespace InGameServices
}  // namespace SnapOpen
