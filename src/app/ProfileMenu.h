// The entry of the player's display name: a text field and a button that sends what is
// typed to the profile (which upper-cases it and stores it in the backend), empties the
// field and closes. Enter in the field confirms too. A name the backend would refuse
// (blank, or holding invisible characters) is not sent: the reason shows under the field
// and the box stays open. A failed change reaches the error popup through the profile;
// the popup does not wait for the answer.
#pragma once

#include <string>

#include "app/PopUpMenu.h"

namespace SnapOpen {

namespace engine {
class Button;
class InputField;
class Text;
}  // namespace engine

class ProfileMenu : public PopUpMenu {
 public:
  engine::Button* changeNameButton = nullptr;
  engine::InputField* inputField = nullptr;
  engine::Text* errorText = nullptr;  // the reason a typed name is refused

  void Init() override;
  void Open() override;
  // Keys stop typing into the field at once, not when the popup is gone.
  void Close() override;
  void ChangeName();

 private:
  void Submit(const std::string&) { ChangeName(); }
};

}  // namespace SnapOpen
