/*
 * Keeps a list of unanswered claims as one JSON text in the local preferences. Every operation
 * reads the list afresh through All, and Add and Done write it back whole through Save, so nothing
 * is cached in memory. Add appends and Next reads the front, which gives oldest first; a claim
 * stays there until Done is called with its key.
 */
#include "player/OwedClaims.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"

namespace SnapOpen {

namespace {

using nlohmann::json;

engine::Prefs& Store() { return engine::Engine::current().Service<engine::Prefs>(); }

// The same claim always carries the same key (FNV-1a of what it claims): a claim made
// again, after a save was restored, is answered as the first one was.
std::string KeyOf(const std::string& function, const json& args) {
  std::uint64_t hash = 1469598103934665603ull;
  // The bytes are read as unsigned so that those above 127 are not sign-extended into the hash.
  // Object keys are dumped in sorted order, so the order in which arguments were set does not
  // change the key.
  for (const unsigned char c : function + args.dump()) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key = "claim-";
  // Writes 16 digits from the highest four bits down, keeping leading zeros: a hash of 0xab ends
  // in "00000000000000ab".
  for (int shift = 60; shift >= 0; shift -= 4) key += kHex[(hash >> shift) & 0xF];
  return key;
}

}  // namespace

std::vector<OwedClaims::Claim> OwedClaims::All() {
  std::vector<Claim> claims;
  // With exceptions off, unreadable text parses to a discarded value, which is no array and so
  // gives an empty list.
  const json stored = json::parse(Store().GetString(kKey, "[]"), nullptr, false);
  if (!stored.is_array()) return claims;
  for (const auto& entry : stored) {
    // The object test comes first because value() throws on other types. A skipped entry is lost
    // for good at the next Save.
    if (!entry.is_object() || !entry.value("function", json()).is_string() || !entry.value("key", json()).is_string() ||
        !entry.value("args", json()).is_object())
      continue;
    const json stars = entry.value("stars", json());
    claims.push_back({entry["function"].get<std::string>(), entry["args"], entry["key"].get<std::string>(),
                      stars.is_number_integer() ? std::max(0, stars.get<int>()) : 0});
  }
  return claims;
}

void OwedClaims::Save(const std::vector<Claim>& claims) {
  json stored = json::array();
  for (const auto& claim : claims)
    stored.push_back(
        {{"function", claim.function}, {"args", claim.args}, {"key", claim.idempotencyKey}, {"stars", claim.stars}});
  Store().SetString(kKey, stored.dump());
}

OwedClaims::Claim OwedClaims::Add(std::string function, nlohmann::json args, int stars) {
  auto claims = All();
  // The key must be computed before function and args are moved into the claim.
  std::string key = KeyOf(function, args);
  Claim claim{std::move(function), std::move(args), std::move(key), std::max(0, stars)};
  claims.push_back(claim);
  Save(claims);
  return claim;
}

std::optional<OwedClaims::Claim> OwedClaims::Next() {
  auto claims = All();
  if (claims.empty()) return std::nullopt;
  return claims.front();
}

void OwedClaims::Done(const std::string& idempotencyKey) {
  auto claims = All();
  // Removes every entry with this key, since Add does not check for duplicates; an unknown key
  // removes nothing.
  std::erase_if(claims, [&](const Claim& claim) { return claim.idempotencyKey == idempotencyKey; });
  Save(claims);
}

int OwedClaims::Stars() {
  int stars = 0;
  for (const auto& claim : All()) stars += claim.stars;
  return stars;
}

}  // namespace SnapOpen
