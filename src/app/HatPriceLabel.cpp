#include "app/HatPriceLabel.h"

#include "platform/render/text/Text.h"
#include "player/PlayerManager.h"

namespace SnapOpen {

void HatPriceLabel::Start() { Update(0.f); }

void HatPriceLabel::Update(float) {
  const int price = PlayerManager::RandomHatPrice();
  if (!label || price == shown_) return;
  shown_ = price;
  label->text = std::to_string(price) + suffix;
}

}  // namespace SnapOpen
