/*
 * Takes a share from request to web page. Each ShareMedia sets up the layout, stores the message
 * and subject, and starts a routine that draws the layout, saves it as a PNG and then starts a
 * second routine, which copies the file to the pictures folder and opens the network's page. The
 * message, subject and picture file belong to the manager, not to the single share, and are read
 * only when a step needs them. A step that fails reports through Fail and ends the share.
 */
#include "services/SocialManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "app/PopupManager.h"
#include "app/Utilities.h"
#include "hats/HatItem.h"
#include "platform/core/Device.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/PngFile.h"
#include "platform/render/Renderer.h"
#include "services/ShareScreen.h"
#include "services/ShareTexts.h"

namespace SnapOpen {

namespace fs = std::filesystem;

namespace {

// Without a renderer service the result is an empty texture, which SaveImageRoutine reports as a
// picture that could not be drawn.
engine::Texture RenderWithEngine(engine::Node& root, engine::Camera* camera, int width, int height) {
  auto* renderer = engine::Engine::current().FindService<engine::Renderer>();
  return renderer ? renderer->RenderTree(root, camera, width, height) : engine::Texture{};
}

// "level-7-memory" → a file name that reads well and needs no quoting.
std::string Slug(const std::string& text) {
  // Each run of other characters becomes one dash, with none at either end: "Level 7, Memory!"
  // gives "level-7-memory". Text with no letter or digit gives "share". The bytes are read as
  // unsigned because std::isalnum is undefined for negative values.
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
    else if (!out.empty() && out.back() != '-') out += '-';
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? "share" : out;
}

// Local time to the second, with dashes in place of colons, which some file systems refuse in
// names. The 19 characters and the terminator fit the buffer.
std::string Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
  return text;
}

}  // namespace

void SocialManager::Awake() {
  instance = this;
  if (parentObj) parentObj->SetActive(false);
  // Only empty hooks get the defaults, so a function put in before Awake stays.
  if (!openUrl) openUrl = engine::Device::OpenUrl;
  if (!render) render = RenderWithEngine;
}

void SocialManager::OnDestroy() {
  // Another manager may have taken the slot since; it must not be cleared then.
  if (instance == this) instance = nullptr;
}

// The arguments are used up before the routine starts; it receives only the flag, so it holds no
// reference to the caller's hat, lock or gradient.
void SocialManager::ShareMedia(bool twitter, const HatItem& hatItem) {
  if (shareScreen) shareScreen->SetupHatBuy(hatItem);
  text = ShareTexts::HatMessage(hatItem.displayName, storeLink);
  subject_ = hatItem.displayName;
  SaveImage(twitter);
}

void SocialManager::ShareMedia(bool twitter, int level, GameMode gameMode, const LockAnimator& lockSpawn,
                               const ColorGradient& bgGradient) {
  if (shareScreen) shareScreen->SetupSinglePlayer(level, gameMode, lockSpawn, bgGradient);
  text = ShareTexts::LevelMessage(level, gameMode, storeLink);
  subject_ = "level " + std::to_string(level) + " " + std::string(GameModeName(gameMode));
  SaveImage(twitter);
}

void SocialManager::ShareMedia(bool twitter, int placement, const LockAnimator& lockSpawn) {
  if (shareScreen) shareScreen->SetupMultiplayer(placement, lockSpawn);
  text = ShareTexts::PlacingMessage(placement, storeLink);
  subject_ = Utilities::Ordinal(placement) + " place";
  SaveImage(twitter);
}

void SocialManager::SaveImage(bool twitter) { StartRoutine(SaveImageRoutine(twitter)); }

engine::Routine SocialManager::SaveImageRoutine(bool twitter) {
  const fs::path path = ImagePath();
  const std::string uri = "file://" + path.string();
  // A frame for the new display lock to start, then the picture at the frame's end,
  // after the screen's own drawing: the layout never shows on screen.
  co_await engine::NextFrame{};
  co_await engine::EndOfFrame{};
  engine::Texture picture;
  if (parentObj) {
    // No wait lies between switching on and off, so no frame passes with the layout active.
    parentObj->SetActive(true);
    picture = render(*parentObj, renderCam, rtWidth, rtHeight);
    parentObj->SetActive(false);
  }
  // The error is not looked at here: a folder that could not be made shows up as a failed save
  // below.
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  // Also covers a missing layout root, which leaves the texture as it was created.
  if (picture.pixels.empty()) {
    Fail("The share picture could not be drawn.");
    co_return;
  }
  if (!engine::PngFile::SaveRgb(picture, path)) {
    Fail("The share picture could not be saved to " + path.string() + ".");
    co_return;
  }
  co_await engine::WaitForSeconds{0.5f};
  if (twitter) PostToTwitter(uri);
  else PostToFacebook(uri);
}

bool SocialManager::CopyToPictures() {
  // Looked up once, then kept for later shares.
  if (picturesDir.empty()) picturesDir = engine::Device::PicturesDir().value_or(dataDir);
  const fs::path target = picturesDir / ("SnapOpen 2 " + Slug(subject_) + " " + Stamp() + ".png");
  std::error_code ec;
  fs::create_directories(picturesDir, ec);
  // Overwrites the error of the folder step, so the copy alone decides. Two shares of one subject
  // within the same second get the same name, and the later one replaces the earlier.
  fs::copy_file(ImagePath(), target, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    Fail("The share picture could not be copied to " + target.string() + ": " + ec.message() + ".");
    return false;
  }
  // Set only after a successful copy; a failed one leaves the previous path.
  posted_ = target;
  engine::Device::OfferPicture(target);
  return true;
}

std::string SocialManager::TwitterShareUrl(const std::string& message) {
  return "https://twitter.com/intent/tweet?text=" + ShareTexts::UrlEncode(message);
}

// Link and message are encoded separately, so an "&" or "?" inside either cannot be taken for part
// of the page's own query.
std::string SocialManager::FacebookShareUrl(const std::string& link, const std::string& message) {
  return "https://www.facebook.com/sharer/sharer.php?u=" + ShareTexts::UrlEncode(link) +
         "&quote=" + ShareTexts::UrlEncode(message);
}

// The address carries only the message; the image URI is just logged, and the picture itself goes
// to the pictures folder in PostRoutine.
void SocialManager::PostToTwitter(const std::string& imageUri) {
  spdlog::debug("posting {} to Twitter", imageUri);
  StartRoutine(PostRoutine(TwitterShareUrl(text)));
}

void SocialManager::PostToFacebook(const std::string& imageUri) {
  spdlog::debug("posting {} to Facebook", imageUri);
  StartRoutine(PostRoutine(FacebookShareUrl(storeLink, text)));
}

// Takes the address by value because the routine outlives the call that started it; a reference to
// the caller's temporary would dangle after the first wait.
engine::Routine SocialManager::PostRoutine(std::string url) {
  co_await engine::WaitForSeconds{1.f};
  // The copy comes first: if it fails, its error is already reported and no page opens.
  if (!CopyToPictures()) co_return;
  if (!openUrl || !openUrl(url)) Fail("the share page could not be opened in the browser", Failure::LinkNotOpened);
}

void SocialManager::Fail(const std::string& message, Failure failure) {
  if (PopupManager::instance)
    PopupManager::instance->ShowError(failure, message);
  else
    spdlog::warn("share failed: {}", message);
}

}  // namespace SnapOpen
