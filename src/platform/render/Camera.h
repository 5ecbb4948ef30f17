// The orthographic camera the world-space scene is seen through. It shows
// `orthographicSize` world units above and below its centre across the same
// letterboxed area the canvas fills, so world and user interface line up on any
// window; depth is dropped, so a shape spun about y narrows as it turns.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/render/Color.h"

namespace SnapOpen::engine {

class SceneManager;

class Camera : public Component {
 public:
  float orthographicSize = 5.f;  // half the visible height, world units
  Color backgroundColor = Color::FromBytes(24, 26, 38);

  // World → screen pixels for a camera placed by `cameraWorld`.
  static glm::mat4 WorldToScreen(const glm::mat4& cameraWorld, float orthographicSize, glm::vec2 screenSize);
  glm::mat4 WorldToScreen(glm::vec2 screenSize) const;
  glm::vec2 WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const;
  // The point on the world's z = 0 plane under a screen pixel.
  glm::vec3 ScreenToWorldPoint(glm::vec2 screen, glm::vec2 screenSize) const;

  // The camera the world is drawn through: the first active one in the active scene,
  // else in any loaded scene; null when there is none.
  static Camera* Main(const SceneManager& scenes);
};

}  // namespace SnapOpen::engine
