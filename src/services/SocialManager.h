// Sharing a success: the share layout is laid out for its variant, rendered once by its
// own camera into a picture of `rtWidth` × `rtHeight`, saved as "/shareImage.png" in the
// data folder and posted. On desktop the post is a copy of the picture in the player's
// pictures folder under a readable name and the network's web share page opened in the
// browser with the message. A share that cannot be saved or opened says so in the error
// popup; nothing waits on it and play goes on.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "app/Failure.h"
#include "lock/GameMode.h"
#include "lock/Theme.h"
#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Camera;
class Node;
struct Texture;
}  // namespace engine

class LockAnimator;
class ShareScreen;
struct HatItem;

class SocialManager : public engine::Component {
 public:
  static inline SocialManager* instance = nullptr;
  static constexpr std::string_view kFileName = "shareImage.png";

  ShareScreen* shareScreen = nullptr;
  engine::Node* parentObj = nullptr;
  engine::Camera* renderCam = nullptr;
  int rtWidth = 720;
  int rtHeight = 1280;
  std::string text;  // the message of the last share

  // Set by the scene.
  std::filesystem::path dataDir;
  std::string storeLink;
  // Opens a link in the browser; tests put their own in.
  std::function<bool(std::string_view)> openUrl;
  // Where a posted picture is copied; empty: found on first use (the pictures folder,
  // else the data folder).
  std::filesystem::path picturesDir;
  // Draws the layout; by default through the engine's renderer. Tests may replace it.
  std::function<engine::Texture(engine::Node& root, engine::Camera* camera, int width, int height)> render;

  void Awake() override;
  void OnDestroy() override;

  void Initialize() {}

  void ShareMedia(bool twitter, const HatItem& hatItem);
  void ShareMedia(bool twitter, int level, GameMode gameMode, const LockAnimator& lockSpawn,
                  const ColorGradient& bgGradient);
  void ShareMedia(bool twitter, int placement, const LockAnimator& lockSpawn);

  void SaveImage(bool twitter);
  void PostToTwitter(const std::string& imageUri);
  void PostToFacebook(const std::string& imageUri);

  std::filesystem::path ImagePath() const { return dataDir / kFileName; }
  // The copy in the pictures folder of the last share; empty before one.
  const std::filesystem::path& postedPicture() const { return posted_; }

  // The web share pages, with the message (which ends with the store link).
  static std::string TwitterShareUrl(const std::string& message);
  static std::string FacebookShareUrl(const std::string& link, const std::string& message);

 private:
  std::string subject_;  // names the posted copy: "level-7-memory", "3rd-place", a hat
  std::filesystem::path posted_;

  engine::Routine SaveImageRoutine(bool twitter);
  engine::Routine PostRoutine(std::string url);
  // Copies the picture beside the player's other pictures.
  bool CopyToPictures();
  void Fail(const std::string& message, Failure failure = Failure::ShareFailed);
};

}  // namespace SnapOpen
