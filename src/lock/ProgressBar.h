// The five-step bar towards the next reward level.
#pragma once

#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Image;
class Text;
}  // namespace engine

class ProgressBar : public engine::Component {
 public:
  engine::Text* progressText = nullptr;
  engine::Image* progressBar = nullptr;  // its fill amount is the progress

  void UpdateProgressBar(int currentLevel);
};

}  // namespace SnapOpen
