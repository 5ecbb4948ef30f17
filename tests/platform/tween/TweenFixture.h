// An engine with a tween manager, one scene and one node: the manual clock for tween tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen::engine {

class TweenFixture : public ::testing::Test {
 protected:
  Engine engine;
  TweenManager& manager = engine.AddService<TweenManager>();
  Scene& scene = engine.scenes().CreateScene("t");
  Node& node = scene.CreateNode("n");
  std::vector<std::string> log;

  // A callback that writes `entry` to the log.
  std::function<void()> Note(std::string entry) {
    return [this, entry = std::move(entry)] { log.push_back(entry); };
  }
  // A callback that writes `entry` and the game time it ran at ("a@0.5").
  std::function<void()> NoteAt(std::string entry) {
    return [this, entry = std::move(entry)] {
      char at[32];
      std::snprintf(at, sizeof at, "@%.2f", engine.time().time);
      log.push_back(entry + at);
    };
  }
  using Log = std::vector<std::string>;
};

}  // namespace SnapOpen::engine
