// A test bench for computer opponents: a row of them on a fixed seed, each with a hat
// from the first twenty of the catalogue, all started together when the scene starts.
#pragma once

#include <vector>

#include "platform/core/Component.h"

namespace SnapOpen {

class HatDatabase;
class MultiplayerLock;

class RandomizeAttempt : public engine::Component {
 public:
  static constexpr unsigned kSeed = 9999;

  std::vector<MultiplayerLock*> locks;
  HatDatabase* hats = nullptr;

 protected:
  void Start() override;
};

}  // namespace SnapOpen
