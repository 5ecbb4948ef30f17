#include "app/PlayerNameLabel.h"

#include "platform/render/text/Text.h"
#include "player/PlayerManager.h"

namespace SnapOpen {

std::string_view PlayerNameLabel::Caption(const std::string* name) {
  // Offline the name is not known, and the word held for it is not for players.
  const bool known = name && !name->empty() && *name != PlayerManager::kOfflineName;
  return known ? std::string_view(*name) : std::string_view(kNoName);
}

void PlayerNameLabel::Awake() {
  if (label) label->richText = false;
}

void PlayerNameLabel::Update(float) {
  if (!label) return;
  const PlayerManager* player = PlayerManager::instance;
  const std::string_view caption = Caption(player && player->playerName ? &*player->playerName : nullptr);
  if (label->text != caption) label->text = caption;
}

}  // namespace SnapOpen
