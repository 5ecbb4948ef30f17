// The game's name drawn in letters: "SNAP" in warm colours and "OPEN" in cool ones, one
// tilted, outlined letter per child of each word's holder, so a title can pop them in
// one by one. The intro stacks the words; the menu sets them side by side.
#pragma once

#include <glm/vec2.hpp>

namespace SnapOpen {

namespace engine {
class Node;
}

struct LogoWords {
  engine::Node& snap;
  engine::Node& open;
};

// The words centred on `snapAt` and `openAt` (anchored at the parent's centre), letters
// `size` canvas units high, at full scale.
LogoWords BuildLogoWords(engine::Node& parent, glm::vec2 snapAt, glm::vec2 openAt, float size);

// The width the word takes, letters and the gaps between them.
float LogoWordWidth(const char* word, float size);

}  // namespace SnapOpen
