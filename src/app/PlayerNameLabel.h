// Shows the player's display name on a label, literally (names are never read as tags),
// and keeps it current as the profile's answer arrives; "SET NAME" while there is none
// or it is not known (offline).
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Text;
}

class PlayerNameLabel : public engine::Component {
 public:
  static constexpr const char* kNoName = "SET NAME";

  engine::Text* label = nullptr;

  // What the label reads for a profile name: kNoName for none, an empty one or the
  // offline one; else the name as shown (invisible characters removed).
  static std::string Caption(const std::string* name);

 protected:
  void Awake() override;
  void Update(float) override;
};

}  // namespace SnapOpen
