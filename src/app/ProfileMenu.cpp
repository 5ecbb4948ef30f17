/*
 * Leads both the button and Enter to ChangeName, which either shows why the name is refused and
 * keeps the box open, or hands the name on, empties the field and closes.
 */
#include "app/ProfileMenu.h"

#include "platform/input/Button.h"
#include "platform/input/InputField.h"
#include "platform/render/text/Text.h"
#include "player/PlayerManager.h"
#include "player/ShownName.h"

namespace SnapOpen {

void ProfileMenu::Init() {
  if (changeNameButton) changeNameButton->onClick.AddListener(this, &ProfileMenu::ChangeName);
  if (inputField) inputField->onSubmit.AddListener(this, &ProfileMenu::Submit);
}

void ProfileMenu::Open() {
  PopUpMenu::Open();
  // Ready to type at once, as a name box should be.
  if (inputField) inputField->Focus();
}

void ProfileMenu::ChangeName() {
  const std::string name = inputField ? inputField->text() : std::string();
  const std::string_view refusal = ShownName::Refusal(name);
  // An accepted name has an empty refusal, so this also wipes the reason left by an earlier try.
  if (errorText) errorText->text = refusal;
  if (!refusal.empty()) {
    if (inputField) inputField->Focus();
    return;
  }
  if (PlayerManager::instance) PlayerManager::instance->UpdatePlayerName(name);
  if (inputField) inputField->SetText("");
  Close();
}

void ProfileMenu::Close() {
  if (inputField) inputField->Unfocus();
  PopUpMenu::Close();
}

}  // namespace SnapOpen
