// Wires the main menu's buttons: the footer links, the daily rewarded video, the mode
// buttons, the multiplayer panel and buying a random hat (for PlayerManager::RandomHatPrice stars).
#pragma once

#include <functional>
#include <string>

#include "hats/HatItem.h"
#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Button;
class Node;
}  // namespace engine

class GameModeMenu;
class HatDatabase;
class MultiplayerMenu;

class MenuUI : public engine::Component {
 public:
  static constexpr const char* kDailyRewardPlacement = "Daily_Reward";

  // Scene data.
  engine::Button* buyHatButton = nullptr;
  engine::Button* twitterFooter = nullptr;
  engine::Button* discordFooter = nullptr;
  engine::Button* dailyReward = nullptr;
  GameModeMenu* gameModeMenu = nullptr;
  MultiplayerMenu* multiplayerMenu = nullptr;
  HatDatabase* hatDatabase = nullptr;
  engine::Node* popUpLock = nullptr;
  std::string twitterUrl;
  std::string discordUrl;
  // Shows the won hat; it clears MasterManager::isBuyingNewHat when it closes. Unset,
  // the flag is cleared as soon as the hat is worn.
  std::function<void(HatItem&)> showHatReveal;

  // True from sending a purchase until its answer or failure, so a second tap meanwhile
  // buys nothing.
  bool isBuyingHat = false;
  std::string currentHat;  // the hat last bought here

  void Initialize();
  void UpdateMenu();
  void BuyHat();

 private:
  void OnHatBought(const std::string& hatId, int price);
};

}  // namespace SnapOpen
