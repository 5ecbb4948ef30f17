// Builds the game scene's overlay canvases and the InGameUI that drives them.
#pragma once

namespace SnapOpen {

namespace engine {
class Node;
class Scene;
}  // namespace engine

class BuyHatPrompt;
class HatDatabase;
class InGameUI;
class Theme;

struct InGameUIParts {
  InGameUI& ui;
  BuyHatPrompt& buyHatPopUp;
};

InGameUIParts BuildInGameUI(engine::Scene& scene, const Theme& theme, HatDatabase* hats);

}  // namespace SnapOpen
