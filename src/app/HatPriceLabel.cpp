/*
 * Update either counts down the short answer or refreshes the price, not both in one frame. While
 * the answer shows, price and dimming stay as they are; when it ends, shown_ is reset so that the
 * number is written again even if the price is the same.
 */
#include "app/HatPriceLabel.h"

#include "platform/core/Node.h"
#include "platform/render/Graphic.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerManager.h"

namespace SnapOpen {

void HatPriceLabel::Start() {
  if (label) labelAlpha_ = label->color.a;
  if (icon) iconAlpha_ = icon->color.a;
  if (note) note->node().SetActive(false);
  Update(0.f);
}

void HatPriceLabel::SayNotEnoughStars() {
  engine::Text* target = note ? note : label;
  if (!target) return;
  noteLeft_ = kNoteSeconds;
  if (note) ShowNote(true);
  target->text = kNotEnoughStars;
  engine::Tweens::Kill(target->node(), true);
  engine::Tweens::PunchScale(target->node(), glm::vec3(.15f), .35f, 8, .6f);
}

void HatPriceLabel::Update(float deltaTime) {
  if (noteLeft_ > 0.f) {
    noteLeft_ -= deltaTime;
    if (noteLeft_ > 0.f) return;
    noteLeft_ = 0.f;
    if (note) ShowNote(false);
    shown_ = -1;  // the label reads the price again
  }
  ShowAffordable(PlayerManager::CanAffordRandomHat());
  const int price = PlayerManager::RandomHatPrice();
  // The dimming is done before this return because the player's stars can change while the price
  // doesn't.
  if (!label || price == shown_) return;
  shown_ = price;
  label->text = std::to_string(price) + suffix;
}

void HatPriceLabel::ShowNote(bool show) {
  note->node().SetActive(show);
  if (noteTag) noteTag->SetActive(show);
  // The graphics alone: this component may sit on the label's node.
  if (label) label->SetEnabled(!show);
  if (icon) icon->SetEnabled(!show);
}

void HatPriceLabel::ShowAffordable(bool affordable) {
  // Every frame: a button's own state colours its texts again.
  affordable_ = affordable;
  const float factor = affordable ? 1.f : kDimAlpha;
  if (label) {
    // Negative means not read yet, as when the label was set after Start.
    if (labelAlpha_ < 0.f) labelAlpha_ = label->color.a;
    // Scaled from the stored alpha, not the current one, or the dimming would compound: 1 becomes
    // .45 and stays .45.
    label->color.a = labelAlpha_ * factor;
  }
  if (icon) icon->color.a = iconAlpha_ * factor;
}

}  // namespace SnapOpen
