/*
 * Dresses an opponent's lock for a match and later plays its exit. InitializeMultiplayer sets the
 * tint, the name and the node name of the placing label; EndRound fills and reveals that same
 * label while the body flies off. Both reach the parts by fixed child index, so the scene's child
 * order must match the constants.
 */
#include "multiplayer/MultiplayerLock.h"

#include "app/MasterManager.h"
#include "multiplayer/PlacingText.h"
#include "platform/core/Node.h"
#include "platform/render/Graphic.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

engine::Node& MultiplayerLock::body() const { return node().GetChild(kBodyChild); }

void MultiplayerLock::InitializeMultiplayer(PlayerType type, const std::string& name) {
  playerType = type;
  if (bgSprite) {
    bgSprite->color =
        type == PlayerType::AI ? engine::Color{0.f, 1.f, 1.f, 0.7f} : engine::Color{1.f, 0.f, 1.f, 0.7f};
  }
  displayName = name;
  if (nameText) nameText->text = name;
  // Told apart by name, so a script can wait for a player's loss and not a computer's.
  node().GetChild(kPlacingChild).SetName(type == PlayerType::AI ? "Computer Placing" : "Player Placing");
}

void MultiplayerLock::OnMiss() { CorrectTap(); }

void MultiplayerLock::EndRound(bool winRound) {
  // Read before the base class ends the round, so the placing cannot depend on what Lock::EndRound
  // does to the count.
  lastPosition = MasterManager::currentMultiplayersActive;
  Lock::EndRound(winRound);

  engine::Node& lockBody = body();
  Tweens::Kill(lockBody);
  Tweens::LocalMoveZ(lockBody, -25.f, 0.f).SetDelay(0.5f);
  Tweens::LocalMoveY(lockBody, 30.f, 0.1f).SetDelay(0.5f).SetEase(Ease::InOutQuad);
  Tweens::LocalMoveY(lockBody, -2000.f, 1.5f).SetDelay(0.15f).SetEase(Ease::InOutQuad);
  Tweens::LocalMoveX(lockBody, node().GetSiblingIndex() <= 1 ? -1000.f : 1000.f, 2.f).SetEase(Ease::OutQuad);

  engine::Node& label = node().GetChild(kPlacingChild);
  label.SetActive(true);
  label.localScale = glm::vec3(0.f);
  // The pop is two joined steps: 0.2 s of delay plus 0.15 s reaches 1.1 at 0.35 s, just when the
  // second step starts and settles it at 1.
  Tweens::Scale(label, 1.1f, 0.15f).SetEase(Ease::OutBack).SetDelay(0.2f);
  Tweens::Scale(label, 1.f, 0.15f).SetDelay(0.35f);

  // The plate and the label are world nodes: their anchored position is the local one.
  engine::Node& plate = node().GetChild(kNamePlateChild);
  Tweens::LocalMoveY(plate, plate.localPosition.y + 150.f, 0.2f).SetDelay(0.2f).SetEase(Ease::OutBack);
  Tweens::LocalMoveY(label, label.localPosition.y + 50.f, 0.2f).SetDelay(0.3f).SetEase(Ease::OutBack);

  if (placingText) placingText->text = EliminationLabel(lastPosition);
}

}  // namespace SnapOpen
