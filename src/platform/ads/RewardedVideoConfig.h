// The rewarded-video service's configuration, read from the game's ads.json: the
// application key of each platform, how long a video runs, and the placements with
// what each pays and how many rewards it may pay a day.
//
//   {"applicationKeys": {"android": "…", "ios": "…", "desktop": "…"},
//    "videoSeconds": 15,
//    "placements": [{"name": "Daily_Reward", "rewardName": "Stars",
//                    "rewardAmount": 100, "dailyCap": 1}, …]}
//
// Every field may be left out: a key is then empty, a video runs 15 s, a placement pays
// 1 of "Reward" and has no cap (a daily cap of 0).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace SnapOpen::engine {

// A configuration that cannot be read or breaks its rules; the message says where.
class RewardedVideoConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RewardedVideoConfig {
  struct ApplicationKeys {
    std::string android;
    std::string iOS;
    std::string desktop;
  };
  struct Placement {
    std::string name;
    std::string rewardName = "Reward";
    int rewardAmount = 1;
    int dailyCap = 0;  // rewards a day; 0 for no cap
  };

  static constexpr std::string_view kFileName = "ads.json";

  ApplicationKeys applicationKeys;
  float videoSeconds = 15.f;
  std::vector<Placement> placements;

  // Null for a name that is not configured (names are case-sensitive).
  const Placement* Find(std::string_view name) const;

  // Throws RewardedVideoConfigError for malformed JSON, an unknown field, a missing or
  // repeated placement name, a negative amount or cap, or a video of no length.
  // `origin` names the text in error messages.
  static RewardedVideoConfig FromJson(std::string_view text, const std::string& origin = std::string(kFileName));
  static RewardedVideoConfig Load(const std::filesystem::path& file);
};

}  // namespace SnapOpen::engine
