// The layout of a share picture, one of three variants: a hat unlocked (its icon), a
// level beaten (the player's lock, "Level N / Complete!" on the band's gradient) or a
// multiplayer placing (the player's lock and the placing). Each Setup shows the
// variant's parts, hides the others and writes the caption. The lock is a display copy:
// built afresh under its holder on every share, wearing the player's hat and colours.
#pragma once

#include <array>

#include "lock/GameMode.h"
#include "lock/Theme.h"
#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class GradientQuad;
class Image;
class Node;
class Text;
}  // namespace engine

class LockAnimator;
struct HatItem;

class ShareScreen : public engine::Component {
 public:
  engine::Node* hatUnlock = nullptr;  // holds the hat's icon
  engine::Text* descriptionText = nullptr;
  engine::Text* spText = nullptr;
  engine::Text* mpText = nullptr;
  engine::Node* spLock = nullptr;
  engine::Node* mpLock = nullptr;
  engine::Image* overlayImage = nullptr;
  engine::GradientQuad* backgroundImage = nullptr;
  // The overlay's colour for the hat (0), level (1) and multiplayer (2) variants.
  std::array<engine::Color, 3> bgSprites{};
  // The backdrop of the hat and multiplayer variants, which have no band of their own.
  ColorGradient defaultGradient;

  void Start() override;

  void SetupHatBuy(const HatItem& hatItem);
  void SetupSinglePlayer(int level, GameMode gameMode, const LockAnimator& lockSpawn, const ColorGradient& bgGradient);
  void SetupMultiplayer(int placement, const LockAnimator& lockSpawn);

 private:
  void Show(bool hat, bool single, bool multi);
  void SetGradient(const ColorGradient& gradient);
  // Replaces the holder's first child with a copy of the lock's look.
  static LockAnimator& CopyLock(engine::Node& holder, const LockAnimator& lockSpawn);
};

}  // namespace SnapOpen
