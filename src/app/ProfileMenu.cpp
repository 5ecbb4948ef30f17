/*
 * Sends the typed name to PlayerManager from either the button or Enter; both end in ChangeName,
 * which reads the field itself.
 */
#include "app/ProfileMenu.h"

#include "platform/input/Button.h"
#include "platform/input/InputField.h"
#include "player/PlayerManager.h"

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
  // Copied before the field is emptied. Nothing is checked here, so an empty name is passed on
  // too.
  const std::string name = inputField ? inputField->text() : std::string();
  if (PlayerManager::instance) PlayerManager::instance->UpdatePlayerName(name);
  if (inputField) inputField->SetText("");
  Close();
}

void ProfileMenu::Close() {
  if (inputField) inputField->Unfocus();
  PopUpMenu::Close();
}

}  // namespace SnapOpen
