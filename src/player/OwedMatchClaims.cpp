/*
 * Keeps the unanswered match claims as one JSON array in the prefs. No copy is held in memory:
 * adding, asking for the next and removing each load the array afresh, and a change writes it back
 * whole. Claims stay in the order they were first added, so the oldest is handed out until it is
 * removed.
 */
#include "player/OwedMatchClaims.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"

namespace SnapOpen {

namespace {

constexpr const char* kKey = "owedMatchClaims";

engine::Prefs& Store() { return engine::Engine::current().Service<engine::Prefs>(); }

}  // namespace

std::vector<MatchClaim> OwedMatchClaims::Load() {
  std::vector<MatchClaim> claims;
  // With exceptions off, text that does not parse gives a value that is no array, so damaged prefs
  // read as no claims.
  const auto stored = nlohmann::json::parse(Store().GetString(kKey, "[]"), nullptr, false);
  if (!stored.is_array()) return claims;
  for (const auto& c : stored)
    if (c.is_object() && c.value("matchId", nlohmann::json()).is_string())
      claims.push_back({c["matchId"].get<std::string>(), c.value("doubleGems", false)});
  return claims;
}

void OwedMatchClaims::Save(const std::vector<MatchClaim>& claims) {
  nlohmann::json stored = nlohmann::json::array();
  for (const auto& c : claims) stored.push_back({{"matchId", c.matchId}, {"doubleGems", c.doubleGems}});
  Store().SetString(kKey, stored.dump());
}

void OwedMatchClaims::Add(const MatchClaim& claim) {
  auto claims = Load();
  auto it = std::find_if(claims.begin(), claims.end(), [&](const MatchClaim& c) { return c.matchId == claim.matchId; });
  if (it == claims.end()) claims.push_back(claim);
  else it->doubleGems = it->doubleGems || claim.doubleGems;
  Save(claims);
}

std::optional<MatchClaim> OwedMatchClaims::Next() {
  auto claims = Load();
  if (claims.empty()) return std::nullopt;
  return claims.front();
}

void OwedMatchClaims::Done(const MatchClaim& answered) {
  auto claims = Load();
  std::erase_if(claims, [&](const MatchClaim& c) {
    // An answer to {m, false} leaves a stored {m, true} owed; an answer to {m, true} removes
    // either form.
    return c.matchId == answered.matchId && (answered.doubleGems || !c.doubleGems);
  });
  Save(claims);
}

}  // namespace SnapOpen
