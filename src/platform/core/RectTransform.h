// Layout data of a user-interface node: where its rectangle sits in its parent's.
#pragma once

#include <glm/vec2.hpp>

namespace SnapOpen::engine {

struct RectTransform {
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.f, 0.f};
  glm::vec2 sizeDelta{100.f, 100.f};

  // Stretch to fill the parent rectangle.
  void Fill() {
    anchorMin = {0.f, 0.f};
    anchorMax = {1.f, 1.f};
    sizeDelta = {0.f, 0.f};
    anchoredPosition = {0.f, 0.f};
  }
};

}  // namespace SnapOpen::engine
