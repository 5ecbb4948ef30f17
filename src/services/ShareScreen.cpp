/*
 * Arranges the share picture for a hat, a beaten level or a multiplayer placing, without drawing
 * it. Each Setup first switches the parts through Show, then fills its own part and sets the
 * caption, the overlay colour and the gradient. The two lock variants share CopyLock, which
 * rebuilds the player's lock under the holder. Parts that are null are skipped.
 */
#include "services/ShareScreen.h"

#include "app/Utilities.h"
#include "hats/Hat.h"
#include "hats/HatItem.h"
#include "hats/HatModels.h"
#include "hats/HatPose.h"
#include "lock/Lock.h"
#include "lock/LockAnimator.h"
#include "platform/anim/Animator.h"
#include "platform/core/Node.h"
#include "platform/render/GradientQuad.h"
#include "platform/render/Image.h"
#include "platform/render/text/Text.h"
#include "scenes/LockBuilder.h"
#include "services/ShareTexts.h"

namespace SnapOpen {

void ShareScreen::Start() {
  // Its own material, so the share's colours touch no other user of it.
  if (backgroundImage)
    backgroundImage->material = backgroundImage->material ? std::make_shared<engine::Material>(*backgroundImage->material)
                                                          : std::make_shared<engine::Material>();
}

// Each Setup passes exactly one true, so the parts of the previous variant are switched off. The
// caption, overlay and background serve all three variants and are not touched here.
void ShareScreen::Show(bool hat, bool single, bool multi) {
  if (spText) spText->node().SetActive(single);
  if (mpText) mpText->node().SetActive(multi);
  if (hatUnlock) hatUnlock->SetActive(hat);
  if (spLock) spLock->SetActive(single);
  if (mpLock) mpLock->SetActive(multi);
}

// Writes into the quad's current material and makes one if there is none, so it also works before
// Start; the copy Start makes keeps the colours already set.
void ShareScreen::SetGradient(const ColorGradient& gradient) {
  if (!backgroundImage) return;
  if (!backgroundImage->material) backgroundImage->material = std::make_shared<engine::Material>();
  backgroundImage->material->SetColor("_Color0", gradient.start);
  backgroundImage->material->SetColor("_Color1", gradient.end);
}

LockAnimator& ShareScreen::CopyLock(engine::Node& holder, const LockAnimator& lockSpawn) {
  if (holder.childCount() > 0) holder.GetChild(0).Destroy();
  Lock& copy = BuildLock(holder, LockBuildOptions{.name = "Share Lock", .pressable = false, .acceptsKeys = false});
  // Index 0 is where the next call looks for the copy to replace, so the new lock must go there
  // even if the holder has other children.
  copy.node().SetSiblingIndex(0);
  LockAnimator& look = *copy.animator;
  // The hat and mode go on first, so that the colours copied below have the last word.
  look.Initialize(lockSpawn.lastHat, lockSpawn.gameMode);
  // Parts are paired by index up to the shorter list: with 5 on one side and 4 on the other, 4 are
  // copied. A pair with a null on either side is left alone.
  for (std::size_t i = 0; i < look.lockMats.size() && i < lockSpawn.lockMats.size(); ++i) {
    const engine::Graphic* from = lockSpawn.lockMats[i];
    engine::Graphic* to = look.lockMats[i];
    if (!from || !to) continue;
    to->color = from->color;
    // A material of its own, so later colour changes on the player's lock do not reach the copy,
    // nor the other way round.
    if (from->material) to->material = std::make_shared<engine::Material>(*from->material);
  }
  if (look.numText && lockSpawn.numText) look.numText->text = lockSpawn.numText->text;
  return look;
}

void ShareScreen::SetupHatBuy(const HatItem& hatItem) {
  Show(true, false, false);
  if (hatUnlock) {
    for (std::size_t i = 0; i < hatUnlock->childCount(); ++i) hatUnlock->GetChild(i).Destroy();
    HatModels::BuildIcon(hatItem, *hatUnlock);
  }
  if (descriptionText) descriptionText->text = ShareTexts::HatCaption(hatItem.displayName);
  if (overlayImage) overlayImage->color = bgSprites[0];
  SetGradient(defaultGradient);
}

void ShareScreen::SetupSinglePlayer(int level, GameMode gameMode, const LockAnimator& lockSpawn,
                                    const ColorGradient& bgGradient) {
  Show(false, true, false);
  if (spLock) {
    // The beaten level's lock, not the next one already waiting: no taps to go, no goal.
    LockAnimator& look = CopyLock(*spLock, lockSpawn);
    look.UpdateFaceText(0);
    if (look.goalFace) look.goalFace->localScale = glm::vec3(0.f);
    // Beaten means open: the shackle up, as it stood when the lock snapped.
    if (look.hatAnimator && look.hatAnimator->animator)
      if (HatPose* pose = look.hatAnimator->animator->node().GetComponent<HatPose>()) pose->ShowPopped();
  }
  if (spText) spText->text = ShareTexts::LevelLine(level);
  if (descriptionText) descriptionText->text = ShareTexts::LevelCaption(level, gameMode);
  if (overlayImage) overlayImage->color = bgSprites[1];
  SetGradient(bgGradient);
}

// Unlike the level variant, the copy keeps the number taken from the player's lock.
void ShareScreen::SetupMultiplayer(int placement, const LockAnimator& lockSpawn) {
  Show(false, false, true);
  if (mpLock) CopyLock(*mpLock, lockSpawn);
  if (mpText) mpText->text = Utilities::Ordinal(placement);
  if (descriptionText) descriptionText->text = ShareTexts::PlacingCaption(placement);
  if (overlayImage) overlayImage->color = bgSprites[2];
  SetGradient(defaultGradient);
}

}  // namespace SnapOpen
