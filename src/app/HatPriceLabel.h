// Shows the random hat's price on a label, as PlayerManager::RandomHatPrice says it,
// and keeps it current when the backend's catalogue is read after the label was built.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Text;
}

class HatPriceLabel : public engine::Component {
 public:
  engine::Text* label = nullptr;
  std::string suffix;  // after the number: " STARS"

 protected:
  void Start() override;
  void Update(float) override;

 private:
  int shown_ = -1;
};

}  // namespace SnapOpen
