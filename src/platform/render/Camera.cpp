/*
 * Builds the world to screen matrix and finds the camera to use. The static WorldToScreen holds
 * the mapping; the member overload feeds it the node's world matrix, and both point conversions go
 * through that overload, so they stay inverse to each other on the z = 0 plane.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "platform/core/Node.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Canvas.h"

namespace SnapOpen::engine {

namespace {

// Searches depth first, a parent before its children. An inactive node ends its whole branch,
// while a disabled camera is passed over and the nodes below it are still searched.
Camera* FindIn(const Node& node) {
  if (!node.activeSelf()) return nullptr;
  if (auto* camera = node.GetComponent<Camera>(); camera && camera->enabled()) return camera;
  for (std::size_t i = 0; i < node.childCount(); ++i)
    if (Camera* found = FindIn(node.GetChild(i))) return found;
  return nullptr;
}

Camera* FindIn(const Scene& scene) {
  for (std::size_t i = 0; i < scene.rootCount(); ++i)
    if (Camera* found = FindIn(scene.GetRoot(i))) return found;
  return nullptr;
}

}  // namespace

glm::mat4 Camera::WorldToScreen(const glm::mat4& cameraWorld, float orthographicSize, glm::vec2 screenSize) {
  Rect viewport = Canvas::Viewport(screenSize);
  // On a 1080 × 1920 screen with size 5 this is 1920 / 10 = 192, so world (1, 1) seen from the
  // origin lands at (732, 768).
  float pixelsPerUnit = viewport.size().y / (2.f * std::max(orthographicSize, 1e-6f));
  glm::mat4 m = glm::translate(glm::mat4(1.f), glm::vec3(viewport.center(), 0.f));
  m = glm::scale(m, glm::vec3(pixelsPerUnit, -pixelsPerUnit, 1.f));
  return m * glm::inverse(cameraWorld);
}

glm::mat4 Camera::WorldToScreen(glm::vec2 screenSize) const {
  return WorldToScreen(node().WorldMatrix(), orthographicSize, screenSize);
}

glm::vec2 Camera::WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const {
  return glm::vec2(WorldToScreen(screenSize) * glm::vec4(world, 1.f));
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec2 screen, glm::vec2 screenSize) const {
  // Back along the view ray to where it meets z = 0.
  glm::mat4 inverse = glm::inverse(WorldToScreen(screenSize));
  glm::vec3 near = glm::vec3(inverse * glm::vec4(screen, 0.f, 1.f));
  glm::vec3 along = glm::vec3(inverse * glm::vec4(0.f, 0.f, 1.f, 0.f));
  // A ray parallel to the plane never meets it, and dividing by `along.z` would blow up.
  if (std::abs(along.z) < 1e-6f) return near;
  return near - along * (near.z / along.z);
}

Camera* Camera::Main(const SceneManager& scenes) {
  if (Scene* active = scenes.GetActiveScene())
    if (Camera* camera = FindIn(*active)) return camera;
  for (std::size_t i = 0; i < scenes.sceneCount(); ++i)
    if (Camera* camera = FindIn(scenes.GetSceneAt(i))) return camera;
  return nullptr;
}

}  // namespace SnapOpen::engine
