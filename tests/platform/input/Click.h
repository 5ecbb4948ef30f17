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

// False, and nothing pressed, when the node is not drawn.
inline bool TapNode(engine::Engine& engine, engine::InputRouter& input, const engine::Node& node,
                    const std::function<void()>& step) {
  auto point = input.ScreenPointOf(engine, node);
  if (!point) return false;
  input.InjectPointerDown(*point);
  step();
  input.InjectPointerUp(*point);
  step();
  return true;
}

inline void ClickNode(engine::Engine& engine, engine::InputRouter& input, const std::string& name,
                      const std::function<void()>& step) {
  engine::Node* node = engine.scenes().FindNode(name);
  ASSERT_NE(node, nullptr) << name;
  ASSERT_TRUE(TapNode(engine, input, *node, step)) << name;
}

}  // namespace SnapOpen::testing
