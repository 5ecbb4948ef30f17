// The name entry and the error popup with the real backend: what the player types
// becomes the display name, and what the backend refuses, or a backend that is gone,
// shows in the error popup while the game goes on.
#include <gtest/gtest.h>

#include "app/ErrorPopup.h"
#include "app/PopupManager.h"
#include "app/ProfileMenu.h"
#include "platform/backend/DisplayNameRule.h"
#include "platform/core/Node.h"
#include "platform/input/InputField.h"
#include "platform/input/InputRouter.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/render/text/Text.h"
#include "player/PlayerFixture.h"
#include "scenes/PopupBuilder.h"

namespace SnapOpen::testing {
namespace {

class NameEntryTest : public PlayerFixture {
 protected:
  engine::InputRouter* input = nullptr;
  PopupManager* popups = nullptr;

  void AddServices() override {
    input = &engine->AddService<engine::InputRouter>();
    input->SetScreenSize({1080.f, 1920.f});
    engine->AddService<engine::FontLibrary>();
  }
  void BuildScene(engine::Scene& scene) override { popups = &BuildPopups(scene, nullptr, nullptr).manager; }

  ProfileMenu& Menu() { return *popups->nameMenu; }
  ErrorPopup& ErrorCard() { return *popups->errorPopup; }

  void Click(const char* node) {
    auto point = input->ScreenPointOf(*engine, *engine->scenes().FindNode(node));
    ASSERT_TRUE(point);
    input->InjectPointerDown(*point);
    Step();
    input->InjectPointerUp(*point);
    Step();
  }
  // The error popup's text once one shows.
  std::string ShownError() {
    EXPECT_TRUE(StepUntil([&] { return ErrorCard().current().has_value(); }));
    return ErrorCard().current().value_or("");
  }
};

TEST_F(NameEntryTest, WhatIsTypedBecomesTheNameUpperCasedAndTheEntryClosesEmpty) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  popups->ShowNameMenu();
  Step();
  EXPECT_TRUE(Menu().isOpen());
  EXPECT_TRUE(Menu().inputField->isFocused());  // ready to type at once
  input->InjectText("ace <b>pilot</b>");
  Step();
  Click("Change Name Button");
  EXPECT_EQ(Menu().inputField->text(), "");
  ASSERT_TRUE(StepUntil([&] { return player->playerName.has_value(); }));
  EXPECT_EQ(player->playerName, "ACE <B>PILOT</B>");
  Step(30);
  EXPECT_FALSE(Menu().isOpen());
  EXPECT_FALSE(ErrorCard().current().has_value());
}

// A name the backend would refuse is refused where it is typed, with the reason, and
// the box stays open for another; nothing is sent.
TEST_F(NameEntryTest, ABlankOrInvisibleNameIsRefusedInTheBoxWithItsReason) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  popups->ShowNameMenu();
  Step();
  const engine::Text& reason = *Menu().errorText;
  const std::pair<const char*, const char*> refused[] = {
      {"", "spaces alone"}, {"   ", "spaces alone"}, {"A\u200bB\u200f\u2060C", "invisible"}};
  for (const auto& [typed, words] : refused) {
    Menu().inputField->SetText("");
    input->InjectText(typed);
    input->InjectKey("Enter");
    Step(3);
    EXPECT_NE(reason.text.find(words), std::string::npos) << "'" << typed << "': " << reason.text;
    EXPECT_TRUE(Menu().isOpen());
    EXPECT_TRUE(Menu().inputField->isFocused());
  }
  Step(30);
  EXPECT_FALSE(ErrorCard().current().has_value());
  EXPECT_FALSE(Logged("must not be empty"));
  EXPECT_FALSE(player->playerName.has_value());

  Menu().inputField->SetText("");
  input->InjectText("ace");
  input->InjectKey("Enter");
  ASSERT_TRUE(StepUntil([&] { return player->playerName.has_value(); }));
  EXPECT_EQ(player->playerName, "ACE");
  EXPECT_EQ(reason.text, "");
}

TEST_F(NameEntryTest, AStoppedServerShowsInTheErrorPopupAndTheGameGoesOn) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  StopServer();
  popups->ShowNameMenu();
  Step();
  input->InjectText("ace");
  input->InjectKey("Enter");
  EXPECT_EQ(ShownError(), FailureSentence(Failure::NameNotSaved));
  EXPECT_TRUE(Logged("127.0.0.1")) << "the full report goes to the log";
  EXPECT_FALSE(player->playerName.has_value());
  // The popup takes no presses and goes by itself.
  Step(60 * static_cast<int>(ErrorPopup::kMaxShowSeconds + 2.f));
  EXPECT_FALSE(ErrorCard().current().has_value());
}

// The entry stops where the backend's rule does, and says so: the counter reads full
// and the field shakes; the name at the limit is one the backend takes.
TEST_F(NameEntryTest, AtTheLimitTheFieldSaysSoAndTheBackendTakesWhatItHolds) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  popups->ShowNameMenu();
  Step();
  engine::Text& counter = *engine->scenes().FindNode("Name Counter")->GetComponent<engine::Text>();
  engine::Node& box = *engine->scenes().FindNode("Name Field");
  EXPECT_EQ(counter.text, "0/" + std::to_string(kMaxDisplayNameLength));

  input->InjectText(std::string(kMaxDisplayNameLength - 1, 'a'));
  Step();
  EXPECT_EQ(counter.text, std::to_string(kMaxDisplayNameLength - 1) + "/" + std::to_string(kMaxDisplayNameLength));
  EXPECT_EQ(box.localPosition.x, 0.f);
  const engine::Color notFull = counter.color;

  input->InjectText("bcd");  // one fits
  Step(3);
  EXPECT_EQ(Menu().inputField->text(), std::string(kMaxDisplayNameLength - 1, 'a') + "b");
  EXPECT_EQ(counter.text, std::to_string(kMaxDisplayNameLength) + "/" + std::to_string(kMaxDisplayNameLength));
  EXPECT_NE(counter.color, notFull);
  EXPECT_NE(box.localPosition.x, 0.f) << "the field shakes";
  Step(60);
  EXPECT_EQ(box.localPosition.x, 0.f) << "and comes to rest where it was";

  input->InjectKey("Enter");
  ASSERT_TRUE(StepUntil([&] { return player->playerName.has_value(); }));
  EXPECT_EQ(player->playerName->size(), kMaxDisplayNameLength);
  EXPECT_FALSE(ErrorCard().current().has_value());
}

}  // namespace
}  // namespace SnapOpen::testing
