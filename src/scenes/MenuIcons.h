// The menu's button icons, drawn in code about a node's centre in white with details in
// an accent colour (the button's face), `size` canvas units across.
#pragma once

#include "platform/render/Color.h"

namespace SnapOpen {

namespace engine {
class Node;
}

enum class MenuIcon {
  Video,       // a camera with a play mark: the free daily video
  PartyHat,    // a random hat to buy
  TopHat,      // the hat inventory
  Crown,       // the battle pass
  FollowPlus,  // a person with a plus: follow the developer
  Chat,        // a speech bubble: the players' chat
  Battle,      // two padlocks side by side: a match against other players
  Gear,        // a cog: the settings
};

void BuildMenuIcon(engine::Node& node, MenuIcon icon, float size, engine::Color accent);

}  // namespace SnapOpen
