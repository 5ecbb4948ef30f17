// Checks a node as a player meets it: active, drawn at full size, and the top-most
// target of the input router under its centre.
#pragma once

#include <gtest/gtest.h>

#include <glm/vec2.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/InputRouter.h"
#include "platform/render/Graphic.h"

namespace SnapOpen::testing {

inline void ExpectPressable(engine::Engine& engine, const engine::InputRouter& input, const engine::Node& node) {
  SCOPED_TRACE(node.name());
  EXPECT_TRUE(node.activeInHierarchy());
  glm::vec2 scale{1.f};
  for (const engine::Node* n = &node; n; n = n->parent()) scale *= glm::vec2(n->localScale);
  EXPECT_NEAR(scale.x, 1.f, 1e-3f);
  EXPECT_NEAR(scale.y, 1.f, 1e-3f);
  const auto point = input.ScreenPointOf(engine, node);
  ASSERT_TRUE(point) << "not drawn";
  const engine::Graphic* hit = input.Raycast(engine, *point);
  ASSERT_NE(hit, nullptr) << "nothing to press";
  EXPECT_TRUE(&hit->node() == &node || hit->node().IsChildOf(node)) << "covered by " << hit->node().name();
}

}  // namespace SnapOpen::testing
