#include "app/PageProbe.h"

#include <nlohmann/json.hpp>

#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "lock/LockUtils.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/PageState.h"
#include "platform/input/InputRouter.h"
#include "platform/input/OnPressButton.h"
#include "platform/render/Graphic.h"
#include "platform/render/text/Text.h"
#include "player/PlayerManager.h"
#include "player/UnreportedGains.h"

namespace SnapOpen {

void PageProbe::Update(float) {
  engine::Engine& engine = engine::Engine::current();
  auto* input = engine.FindService<engine::InputRouter>();
  nlohmann::json state = {{"frame", ++frame_}};
  // The first launch's tutorial lock while it is up, else the player's.
  const Lock* lock = GameManager::instance ? GameManager::instance->playerLock : nullptr;
  if (engine::Node* tutorial = engine.scenes().FindNode("Tutorial Lock"); tutorial && tutorial->activeInHierarchy())
    lock = tutorial->GetComponent<Lock>();
  state["lockShown"] = lock && lock->node().activeInHierarchy();
  state["playing"] = lock && lock->isPlaying;
  state["overGoal"] = lock && lock->isPlaying && LockUtils::IsCorrectTap(lock->dialAngle, lock->goalAngle);
  // Where that lock's button is, and whether a click there would reach it.
  if (lock && lock->lockButton && input && lock->node().activeInHierarchy()) {
    engine::Node& area = lock->lockButton->node();
    if (const auto point = input->ScreenPointOf(engine, area)) {
      const engine::Graphic* hit = input->Raycast(engine, *point);
      state["lockAt"] = {point->x, point->y};
      state["lockOnTop"] = hit && (&hit->node() == &area || hit->node().IsChildOf(area));
    }
  }
  if (const PlayerManager* player = PlayerManager::instance) {
    state["stars"] = player->displayStars;
    state["starsOwed"] = UnreportedGains::Stars().Unreported();
    if (player->starText) state["starText"] = player->starText->text;
  }
  nlohmann::json buttons = nlohmann::json::object();
  for (const std::string& name : this->buttons) {
    engine::Node* button = engine.scenes().FindNode(name);
    if (!button || !button->activeInHierarchy() || !input) continue;
    auto point = input->ScreenPointOf(engine, *button);
    // A panel slid out of the window keeps its buttons active; no click reaches them there.
    const glm::vec2 screen = input->screenSize();
    if (point && (point->x < 0.f || point->y < 0.f || point->x >= screen.x || point->y >= screen.y)) point.reset();
    const engine::Graphic* hit = point ? input->Raycast(engine, *point) : nullptr;
    // Only where a click would land on it: on top, not under a panel.
    if (hit && (&hit->node() == button || hit->node().IsChildOf(*button))) buttons[name] = {point->x, point->y};
  }
  state["buttons"] = std::move(buttons);
  engine::PageState::Publish(state.dump());
}

}  // namespace SnapOpen
