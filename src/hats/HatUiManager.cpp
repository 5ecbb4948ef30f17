/*
 * Switches between three panels by sliding and fading them. Start puts the first in place without
 * animation; after that Show hands all three to Place, which animates one in and two out.
 */
#include "hats/HatUiManager.h"

#include "platform/core/Node.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

void HatUiManager::Start() {
  Place(basicHatsPanel, true, false);
  Place(rareHatsPanel, false, false);
  Place(goldHatsPanel, false, false);
}

void HatUiManager::Place(engine::Node* panel, bool shown, bool animate) {
  if (!panel) return;
  auto* group = panel->GetComponent<engine::CanvasGroup>();
  if (group) group->interactable = shown;
  if (!animate) {
    panel->rect.anchoredPosition.y = shown ? kShownY : kHiddenY;
    if (group) group->alpha = shown ? 1.f : 0.f;
    // A panel without a CanvasGroup cannot fade, so it stays active and is hidden by its position
    // alone.
    if (group) panel->SetActive(shown);
    return;
  }
  // Stops the slide of an earlier switch together with its completion step, which would otherwise
  // switch off a panel that has just been chosen again.
  Tweens::Kill(*panel);
  // A faded panel is switched off once it is away, so its cells cost nothing.
  if (shown) panel->SetActive(true);
  auto move = Tweens::AnchorPosY(*panel, shown ? kShownY : kHiddenY, shown ? 0.3f : 0.2f).SetEase(Ease::InOutQuad);
  if (!shown && group) move.OnComplete([panel] { panel->SetActive(false); });
  if (group) {
    Tweens::Kill(*group);
    Tweens::Fade(*group, shown ? 1.f : 0.f, shown ? 0.3f : 0.2f);
  }
}

// `tab` indexes the arrays below unchecked, so it must be 0 to 2.
void HatUiManager::Show(int tab) {
  chosen_ = tab;
  engine::Text* texts[] = {basicButtonText, rareButtonText, goldButtonText};
  engine::Node* panels[] = {basicHatsPanel, rareHatsPanel, goldHatsPanel};
  const engine::Color colors[] = {kBasicColor, kRareColor, kGoldColor};
  if (backRoundedButton && texts[tab] && texts[tab]->node().parent()) {
    const float x = texts[tab]->node().parent()->rect.anchoredPosition.x;
    Tweens::AnchorPosX(*backRoundedButton, x, 0.25f).SetEase(Ease::OutBack);
  }
  for (int i = 0; i < 3; ++i) {
    Place(panels[i], i == tab, true);
    if (texts[i]) Tweens::Color(*texts[i], i == tab ? colors[i] : kIdleColor, 0.1f);
  }
}

}  // namespace SnapOpen
