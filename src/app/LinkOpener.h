// Opens the game's links (the social page, the chat invite) in the system browser and
// tells the player when that fails: no link opener, or one that gave up (no browser).
// It watches each opener for a few seconds of real time; one still running by then
// has handed the link to a browser and is left to end by itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace SnapOpen {

class LinkOpener : public engine::Component {
 public:
  static constexpr double kWatchSeconds = 5.0;

  static inline LinkOpener* instance = nullptr;

  // Opens `url` through the instance, or without a watch when there is none.
  static void Open(const std::string& url);

 protected:
  void Awake() override;
  void Update(float) override;
  void OnDestroy() override;

 private:
  struct Watch {
    int pid;
    std::string url;
    double until;
  };
  std::vector<Watch> watched_;

  void Start(const std::string& url);
  static void Failed(const std::string& url, const std::string& why);
};

}  // namespace SnapOpen
