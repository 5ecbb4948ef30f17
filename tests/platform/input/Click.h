// A player's tap on a node: press and release at the centre the input router finds for
// it, each handled in the frame that `step` runs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputRouter.h"

namespace SnapOpen::testing {

inline void ClickNode(engine::Engine& engine, engine::InputRouter& input, const std::string& name,
                      const std::function<void()>& step) {
  engine::Node* node = engine.scenes().FindNode(name);
  ASSERT_NE(node, nullptr) << name;
  auto point = input.ScreenPointOf(engine, *node);
  ASSERT_TRUE(point) << name;
  input.InjectPointerDown(*point);
  step();
  input.InjectPointerUp(*point);
  step();
}

}  // namespace SnapOpen::testing
