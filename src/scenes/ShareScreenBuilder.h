// Builds the share layout, its camera and the SocialManager in the menu scene. The
// layout is a root of its own, inactive, seen only by its camera when a share is taken.
#pragma once

#include <filesystem>
#include <string>

namespace SnapOpen {

namespace engine {
class Node;
class Scene;
}  // namespace engine

class SocialManager;

SocialManager& BuildShareScreen(engine::Scene& scene, engine::Node& managers, const std::filesystem::path& dataDir,
                                const std::string& storeLink);

}  // namespace SnapOpen
