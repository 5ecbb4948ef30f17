#include "app/PlayerNameLabel.h"

#include "platform/render/text/Text.h"
#include "player/PlayerManager.h"

namespace SnapOpen {

std::string PlayerNameLabel::Caption(const std::string* name) {
  return name && !name->empty() ? *name : kNoName;
}

void PlayerNameLabel::Awake() {
  if (label) label->richText = false;
}

void PlayerNameLabel::Update(float) {
  if (!label) return;
  const PlayerManager* player = PlayerManager::instance;
  const std::string caption = Caption(player && player->playerName ? &*player->playerName : nullptr);
  if (label->text != caption) label->text = caption;
}

}  // namespace SnapOpen
