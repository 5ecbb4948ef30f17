#include "app/LinkOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "WidgetFixture.h"
#include "app/ErrorPopup.h"
#include "app/PopupManager.h"
#include "platform/core/ScopedEnv.h"
#include "platform/core/TempDir.h"
#include "scenes/PopupBuilder.h"

namespace SnapOpen {
namespace {

namespace fs = std::filesystem;

// The game's links with a link opener of the test's making on the PATH.
class LinkOpenerTest : public testing::WidgetFixture {
 protected:
  engine::testing::TempDir dir;
  ErrorPopup* errors = nullptr;

  void SetUp() override {
    Load([this](engine::Scene& scene) {
      errors = &BuildPopups(scene, nullptr, nullptr).errorPopup;
      scene.CreateNode("Link Opener").AddComponent<LinkOpener>();
    });
  }
  // An xdg-open that ends with `status`.
  void Opener(int status) {
    const fs::path script = dir / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nexit " << status << "\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  // Frames until the error popup shows or `seconds` of real time pass.
  bool ErrorWithin(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      Step();
      if (errors->current()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
};

TEST_F(LinkOpenerTest, ALinkNothingCanOpenSaysSoAndOneThatOpensSaysNothing) {
  engine::testing::ScopedEnv path("PATH", dir.path().c_str());
  Opener(0);
  LinkOpener::Open("https://example.com/chat");
  EXPECT_FALSE(ErrorWithin(.5));

  Opener(3);  // xdg-open's "no browser found"
  LinkOpener::Open("https://example.com/chat");
  ASSERT_TRUE(ErrorWithin(2.));
  EXPECT_EQ(*errors->current(), FailureSentence(Failure::LinkNotOpened));
}

TEST_F(LinkOpenerTest, NoLinkOpenerAtAllSaysSoAtOnce) {
  engine::testing::ScopedEnv path("PATH", dir.path().c_str());  // holds no xdg-open
  LinkOpener::Open("https://example.com/follow");
  Step();
  ASSERT_TRUE(errors->current());
  EXPECT_EQ(*errors->current(), FailureSentence(Failure::LinkNotOpened));
}

}  // namespace
}  // namespace SnapOpen
