// Shares as the player makes them: the picture each variant renders (size, no alpha,
// its words drawn), the copy beside the player's pictures, the share page opened with
// the message, and failures shown in the error popup while play goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/ErrorPopup.h"
#include "app/PopupManager.h"
#include "hats/Hat.h"
#include "hats/HatDatabase.h"
#include "lock/Lock.h"
#include "lock/LockAnimator.h"
#include "services/ShareScreen.h"
#include "lock/LockPalette.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/TempDir.h"
#include "platform/render/Canvas.h"
#include "platform/render/PngFile.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/render/text/Text.h"
#include "platform/tween/TweenManager.h"
#include "scenes/LockBuilder.h"
#include "scenes/PopupBuilder.h"
#include "scenes/ShareScreenBuilder.h"
#include "services/SocialManager.h"
#include "services/ShareTexts.h"

namespace SnapOpen {
namespace {

namespace fs = std::filesystem;
using engine::Color;

// Builds one scene with the share screen, the error popup and a lock, then lets tests call
// ShareMedia and step the engine by hand until the post is through. Results are read back from the
// saved picture, the recorded URLs and the popup.
class ShareTest : public ::testing::Test {
 protected:
  // Declared before the engine and so destroyed after it: the Renderer service is built on this
  // window.
  engine::Window window{engine::WindowSettings{"share", 270, 480, true}};
  engine::Engine engine;
  engine::testing::TempDir dir;
  std::shared_ptr<HatDatabase> hats = HatDatabase::Load(SNAPOPEN_SOURCE_ASSETS);
  // These three stay null until the scene callback in SetUp has run; the fixture does not own what
  // they point to.
  SocialManager* social = nullptr;
  Lock* lock = nullptr;
  ErrorPopup* errors = nullptr;
  std::vector<std::string> opened;
  bool browserWorks = true;

  void SetUp() override {
    engine.AddService<engine::TweenManager>();
    engine.AddService<engine::FontLibrary>();
    engine.AddService<engine::Renderer>(window);
    engine.scenes().Register(0, "Menu", [this](engine::Scene& scene) {
      engine::Node& managers = scene.CreateNode("Managers");
      social = &BuildShareScreen(scene, managers, dir / "data", "https://store.example/snapopen");
      social->picturesDir = dir / "Pictures";
      // Stands in for the browser. The URL is recorded before the result is returned, so a failed
      // opening still shows up in `opened`.
      social->openUrl = [this](std::string_view url) {
        opened.emplace_back(url);
        return browserWorks;
      };
      errors = &BuildPopups(scene, nullptr, nullptr).errorPopup;
      engine::Node& world = scene.CreateNode("World");
      lock = &BuildLock(world, LockBuildOptions{.name = "Local Lock", .pressable = false, .acceptsKeys = false});
    });
    engine.scenes().LoadSceneAsync(0);
    // The load is asynchronous, so a frame has to run before `lock` and the other pointers are
    // used below.
    Step();
    lock->animator->Initialize(&hats->GetHatItem("top_hat"), GameMode::Memory);
    lock->animator->ChangeLockPalette(LockPalette{{Color::FromHex("#FF8A3D"), Color::FromHex("#FFE9C7"),
                                                   Color::FromHex("#5B2A86"), Color::FromHex("#3DD6A8")}});
    lock->animator->UpdateFaceText(0);
    Step();
  }

  // Time moves only here, 1/60 s a frame: 60 frames are one second, and the 100 in Finish are
  // about 1.67 s, just over the 1.5 s a post takes.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(1.f / 60.f);
  }
  // Through the picture, the 0.5 s pause and the post's 1 s.
  void Finish() { Step(100); }

  // Near-white pixels (the words) in the rows of a band given in canvas units from the top.
  static int WhiteIn(const engine::Texture& p, float fromTop, float toTop) {
    int count = 0;
    // Bands are given on a 1920-unit-high canvas, so the counts follow the picture's real height:
    // at 960 pixels, units 110 to 240 would be rows 55 to 119.
    const float scale = static_cast<float>(p.height) / 1920.f;
    for (int y = static_cast<int>(fromTop * scale); y < static_cast<int>(toTop * scale); ++y)
      for (int x = 0; x < p.width; ++x) {
        // Each pixel is read as bytes in memory order, red first; alpha is not looked at.
        const auto* c = reinterpret_cast<const std::uint8_t*>(&p.pixels[static_cast<std::size_t>(y) * p.width + x]);
        if (c[0] > 235 && c[1] > 235 && c[2] > 235) ++count;
      }
    return count;
  }
  static Color At(const engine::Texture& p, int x, int y) {
    const auto* c = reinterpret_cast<const std::uint8_t*>(&p.pixels[static_cast<std::size_t>(y) * p.width + x]);
    return Color::FromBytes(c[0], c[1], c[2]);
  }
  // Loads the saved file rather than a texture in memory, so it is only useful after Finish. The
  // checks are EXPECTs because a fatal ASSERT cannot be used in a function that returns a value.
  engine::Texture Picture() {
    const fs::path path = social->ImagePath();
    EXPECT_EQ(engine::PngFile::StoredBytesPerPixel(path), 3) << "the picture must have no alpha";
    auto picture = engine::PngFile::Load(path);
    EXPECT_EQ(picture.width, social->rtWidth);
    EXPECT_EQ(picture.height, social->rtHeight);
    // With SNAPOPEN_PREVIEW_DIR set, a copy is kept for viewing by eye, named after `subject`; set
    // that before each call or the previous picture is overwritten.
    if (const char* keep = std::getenv("SNAPOPEN_PREVIEW_DIR")) fs::copy_file(path, fs::path(keep) / ("share-" + subject + ".png"), fs::copy_options::overwrite_existing);
    return picture;
  }
  std::string subject;
};

// Bands of the layout, canvas units from the top: title, variant line, caption.
constexpr float kTitle[] = {110.f, 240.f};
constexpr float kLine[] = {290.f, 560.f};
constexpr float kCaption[] = {1440.f, 1800.f};

// Makes three shares in a row on one scene. Each is finished before the next starts, because the
// next picture is read from ImagePath() again.
TEST_F(ShareTest, EachVariantDrawsItsWordsOnAPictureWithoutAlpha) {
  const ColorGradient band{Color::FromHex("#1E7F6E"), Color::FromHex("#A4E86B")};
  subject = "level";
  lock->animator->UpdateFaceText(8);  // the next level's lock, already in place
  social->ShareMedia(true, 7, GameMode::Memory, *lock->animator, band);
  ASSERT_TRUE(social->shareScreen && social->shareScreen->spLock && social->shareScreen->spLock->childCount() > 0);
  // The share screen holds a lock of its own. It must read 0 while the lock passed in reads 8,
  // which shows the face text is not simply carried over.
  const auto* shared = social->shareScreen->spLock->GetChild(0).GetComponent<LockAnimator>();
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->numText->text, "0");  // the beaten one
  const engine::Node* shackle = shared->hatAnimator->node().Find("Shackle");
  ASSERT_TRUE(shackle);
  EXPECT_GT(shackle->localPosition.y, 0.f) << "the beaten lock stands open";
  Finish();
  auto level = Picture();
  ASSERT_FALSE(level.pixels.empty());
  EXPECT_GT(WhiteIn(level, kTitle[0], kTitle[1]), 400);
  EXPECT_GT(WhiteIn(level, kLine[0], kLine[1]), 800);
  EXPECT_GT(WhiteIn(level, kCaption[0], kCaption[1]), 800);
  // The band's own colours behind it, bottom to top, outside the frame.
  const Color bottom = At(level, 2, level.height - 3), top = At(level, 2, 2);
  // Green alone tells the ends apart: 0x7F is about 0.50 and 0xE8 about 0.91, far wider than the
  // 0.05 tolerance. Row 0 is the top of the picture, so the gradient's start is at the bottom.
  EXPECT_NEAR(bottom.g, band.start.g, 0.05f);
  EXPECT_NEAR(top.g, band.end.g, 0.05f);
  EXPECT_EQ(social->text, "I just beat level 7 on Memory mode in SnapOpen 2! https://store.example/snapopen");

  subject = "placing";
  social->ShareMedia(true, 3, *lock->animator);
  Finish();
  auto placing = Picture();
  EXPECT_GT(WhiteIn(placing, kLine[0], kLine[1]), 800);
  EXPECT_GT(WhiteIn(placing, kCaption[0], kCaption[1]), 800);
  // Compared with the level picture's top pixel, so this fails if the band from the first share is
  // still there.
  EXPECT_NE(At(placing, 2, 2).g, top.g);  // not the level's band

  subject = "hat";
  social->ShareMedia(false, hats->GetHatItem("top_hat"));
  Finish();
  auto hat = Picture();
  // A few near-white pixels are tolerated, since the background or the hat may have some; real
  // words give over 800.
  EXPECT_LT(WhiteIn(hat, kLine[0], kLine[1]), 50);  // no level or placing line
  EXPECT_GT(WhiteIn(hat, kCaption[0], kCaption[1]), 800);
  EXPECT_EQ(social->text, "Check it out! I just unlocked " + hats->GetHatItem("top_hat").displayName +
                              " in SnapOpen 2! https://store.example/snapopen");
}

TEST_F(ShareTest, APostCopiesThePictureAndOpensTheSharePageWithTheMessage) {
  // The first argument picks the site: true opens the Twitter page, false the Facebook one further
  // down.
  social->ShareMedia(true, 7, GameMode::Memory, *lock->animator, {});
  // One second in, the picture may be done but the 1.5 s wait is not over, so no page may have
  // opened yet.
  Step(60);
  EXPECT_TRUE(opened.empty());  // the post waits 0.5 s + 1 s
  Finish();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0],
            "https://twitter.com/intent/tweet?text=I%20just%20beat%20level%207%20on%20Memory%20mode%20in%20SnapOpen%202%21%20"
            "https%3A%2F%2Fstore.example%2Fsnapopen");
  const fs::path copy = social->postedPicture();
  EXPECT_EQ(copy.parent_path(), dir / "Pictures");
  EXPECT_NE(copy.filename().string().find("level-7-memory"), std::string::npos) << copy;
  // Only the sizes are compared, which catches a missing or cut-off copy but not a changed byte.
  EXPECT_EQ(fs::file_size(copy), fs::file_size(social->ImagePath()));

  social->ShareMedia(false, 12, *lock->animator);
  Finish();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], SocialManager::FacebookShareUrl("https://store.example/snapopen", social->text));
  // rfind with position 0 can match only at the start, so this is a prefix test. Unlike the check
  // above, it spells the address out instead of relying on FacebookShareUrl.
  EXPECT_EQ(opened[1].rfind("https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fstore.example%2Fsnapopen&quote=I%20just%20got%2012th%20place", 0), 0u);
  EXPECT_FALSE(errors->canvas->enabled());
}

// Covers two failures in turn: the picture cannot be saved, then the page cannot be opened. Each
// has its own sentence in the popup.
TEST_F(ShareTest, AShareThatCannotBeSavedOrOpenedSaysSo) {
  // The temporary stream closes at the end of this statement, so a plain file already sits on the
  // data folder's path when the share tries to save there.
  std::ofstream(dir / "data") << "a file where the folder should be";
  social->ShareMedia(true, 7, GameMode::Memory, *lock->animator, {});
  Finish();
  // A failed save ends the share before any page is opened.
  EXPECT_TRUE(opened.empty());
  ASSERT_TRUE(errors->canvas->enabled());
  EXPECT_EQ(errors->errorText->text, FailureSentence(Failure::ShareFailed));

  // Clears the way for saving again, so the second share gets as far as the browser and fails
  // there.
  fs::remove(dir / "data");
  browserWorks = false;
  Step(600);  // the first error has gone
  social->ShareMedia(true, 7, GameMode::Memory, *lock->animator, {});
  Finish();
  // One entry means the opening was tried once, and not repeated after it failed.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(errors->errorText->text, FailureSentence(Failure::LinkNotOpened));
}

TEST(ShareTextsTest, PlacingsAndLevelsReadAsThePlayerSaysThem) {
  // 22 takes "nd" while 11 below takes "th", so the ending cannot come from the last digit alone.
  EXPECT_EQ(ShareTexts::PlacingCaption(22), "i placed 22nd in multiplayer in\n<size=90>snapopen 2!");
  EXPECT_EQ(ShareTexts::PlacingMessage(11, "L"), "I just got 11th place in multiplayer in SnapOpen 2! L");
  EXPECT_EQ(ShareTexts::LevelLine(7), "Level 7\nComplete!");
  EXPECT_EQ(ShareTexts::LevelCaption(7, GameMode::Memory),
            "<size=60>i just beat level 7\non Memory mode in</size>\n<size=90>snapopen 2!");
  EXPECT_EQ(ShareTexts::HatCaption("Top Hat"), "i just unlocked Top Hat in\n<size=90>snapopen 2!");
  // Escaping works on UTF-8 bytes, so é becomes two escapes, %C3%A9, and a space becomes %20
  // rather than a plus sign.
  EXPECT_EQ(ShareTexts::UrlEncode("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
}

}  // namespace
}  // namespace SnapOpen
