#include "app/PlayerNameLabel.h"

#include "platform/render/text/Text.h"
#include "player/PlayerManager.h"
#include "player/ShownName.h"

namespace SnapOpen {

std::string PlayerNameLabel::Caption(const std::string* name) {
  // Offline the name is not known, and the word held for it is not for players.
  const bool known = name && !name->empty() && *name != PlayerManager::kOfflineName;
  const std::string shown = known ? ShownName::Of(*name) : std::string();
  return shown.empty() ? std::string(kNoName) : shown;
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
