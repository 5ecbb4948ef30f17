// The buy popup of one battle-pass tier: the tier's hat, its title and gem price, and
// an unlock button shown only when the gems reach the price (otherwise the popup says
// so). Unlocking buys the hat through the backend's "BuyGemHat"; once the backend has
// answered, the gems are taken, the popup closes and the hat is revealed with the
// tier's prize lock. A refusal or a failure is shown and takes nothing.
//
// A purchase whose answer never arrived is sent again with the same Idempotency-Key,
// so a tier bought twice is charged once.
#pragma once

#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/PopUpMenu.h"
#include "platform/core/Event.h"

namespace SnapOpen {

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine

class HatDatabase;

class BuyLockMenu : public PopUpMenu {
 public:
  static constexpr float kBackgroundAlpha = 0.7490196f;
  static constexpr float kMeshScale = 1100.f;  // the hat's icon when shown
  static constexpr const char* kTooFewGems = "NOT ENOUGH GEMS";
  static constexpr const char* kNotForSale = "THIS HAT IS NOT FOR SALE";

  engine::Node* unlockMesh = nullptr;  // holds the hat's icon
  engine::Button* unlockButton = nullptr;
  engine::Text* titleText = nullptr;
  engine::Text* costText = nullptr;
  engine::Text* reasonText = nullptr;  // why the hat cannot be bought now; may be null
  engine::Image* bg = nullptr;
  engine::Node* carrot = nullptr;
  engine::Node* window = nullptr;
  HatDatabase* hatDatabase = nullptr;
  std::string hatId;
  int price = 0;
  int lockNum = 0;
  // From sending a purchase until its answer: the unlock button does nothing meanwhile.
  bool isBuying = false;

  // Raised with the tier's item id when a pass hat has been bought (the pass screen
  // refreshes and reports "bp_unlock").
  engine::Event<const std::string&> onPassHatBought;

  void Init() override;
  void Open() override;
  void Close() override;
  void ReallyClose();
  void ShowHat(const std::string& hatId, const std::string& title, int price, int lockNum);
  void UnlockGemHat();

  // The key the next purchase of this tier at this price is sent with.
  const std::string& PurchaseKey();

 private:
  std::map<std::string, std::string> keys_;  // tier and price → key of a purchase not yet answered

  void SayWhy(const char* reason);
  void OnBought(const nlohmann::json& result);
};

}  // namespace SnapOpen
