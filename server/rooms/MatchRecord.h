// What the room service knows of a match it hosts: enough for the backend to work out
// every placing itself (the computers' race follows from the seed), whichever node's
// backend is asked to pay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SnapOpen::server {

struct MatchRecord {
  struct Member {
    int actor = 0;
    std::string playerId;
    // Room-clock seconds of the player's loss, the earlier of the claim and its arrival.
    std::optional<double> lostAt;
    int lossOrder = 0;  // 1 for the first human out, 0 while in play
  };

  std::string matchId;
  std::string room;
  std::int32_t seed = 0;
  double startTime = 0;      // room-clock seconds
  std::int64_t startedAt = 0;  // the wall clock then, milliseconds since the epoch
  int slots = 0;         // locks in the match, humans and computers
  std::vector<Member> members;

  Member* Find(int actor) {
    for (auto& m : members)
      if (m.actor == actor) return &m;
    return nullptr;
  }
};

}  // namespace SnapOpen::server
