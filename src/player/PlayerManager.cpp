/*
 * Loads the player's profile from the backend at login, or from the local prefs when that fails,
 * and carries progress and gains back to the backend while the game runs. For an existing account
 * the login reads title data, the profile, user data and the inventory in turn, then connects; a
 * failed step falls back to offline play. Gains and claims are recorded as owed before they are
 * sent, one request at a time for each kind, so a lost connection leaves them to be sent later.
 * Balances read from the backend are shown with the owed amounts added.
 */
#include "player/PlayerManager.h"

#include "app/CurrencyAnimation.h"
#include "app/PopupManager.h"
#include "multiplayer/MultiplayerManager.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>
#include <variant>

#include "hats/HatDatabase.h"
#include "lock/LockUtils.h"
#include "platform/backend/BackendError.h"
#include "platform/core/Engine.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"
#include "player/BackendMethods.h"
#include "player/CloudFunctionArgs.h"
#include "player/OwedClaims.h"
#include "player/OwedMatchClaims.h"
#include "player/PlayerPrefsMethods.h"
#include "player/UnreportedGains.h"

namespace SnapOpen {

namespace {

// A match claim may reach the backend before the room's record, or not reach it at
// all: it is sent again.
constexpr float kEarlyClaimSeconds = 0.5f;
// The count stops the timer at the 60th failure, so a claim is sent again at most 59 times, with
// 59 * 0.5 = 29.5 seconds of waiting between the sends.
constexpr int kEarlyClaimTries = 60;

using engine::BackendError;
using Levels = SerializableArray<int>;

const Levels kFirstLevels{{1, 1, 1, 1, 1}};

// Exactly one counter per mode, none below 1, whatever was stored.
Levels Normalized(Levels levels) {
  // A short list is filled up with 1 and a long one is cut: with five modes, {4, 0} becomes {4, 1,
  // 1, 1, 1}. Code that walks two level lists by one index relies on this equal length.
  levels.values.resize(kGameModeCount, 1);
  for (int& level : levels.values) level = std::max(level, 1);
  return levels;
}

std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be the number. Without the check on end, "12a" would read as 12; a
  // leading space or plus sign and a value beyond int are refused too.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The capital of a two-byte UTF-8 letter in Latin-1, Latin Extended-A, Greek or
// Cyrillic; anything else unchanged.
unsigned Capital(unsigned code) {
  // 0xE9 (é) gives 0xC9 (É). 0xF7 is the division sign, which has no capital and would turn into
  // the multiplication sign.
  if (code >= 0xE0 && code <= 0xFE && code != 0xF7) return code - 0x20;
  // The capital of ÿ lies outside Latin-1, so no fixed distance reaches it.
  if (code == 0xFF) return 0x178;
  // Clearing the lowest bit takes the odd code of a pair to the even one before it: 0x101 (ā)
  // gives 0x100 (Ā).
  if ((code >= 0x100 && code <= 0x137) || (code >= 0x14A && code <= 0x177)) return code & ~1u;
  // Here the pairs begin at an odd code, so an even one steps back by one: 0x17E (ž) gives 0x17D
  // (Ž), and 0x17D stays.
  if ((code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E)) return (code & 1u) ? code : code - 1;
  // 0x3C2 is the final sigma; 0x20 below it lies no letter, so it is left as it is.
  if (code >= 0x3B1 && code <= 0x3C9 && code != 0x3C2) return code - 0x20;
  if (code >= 0x430 && code <= 0x44F) return code - 0x20;
  // This row sits 0x50 above its capitals, not 0x20: 0x451 (ё) gives 0x401 (Ё).
  if (code >= 0x450 && code <= 0x45F) return code - 0x50;
  return code;
}

// Upper case for the scripts players type names in; other text passes unchanged.
std::string UpperCase(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A lead byte counts only with a continuation byte behind it, and the length check comes first
    // so that a cut-off text is not read past its end. Bytes of longer sequences take the one-byte
    // branch below, where they are copied as they are.
    const bool twoBytes = (c & 0xE0) == 0xC0 && i + 1 < text.size() && (text[i + 1] & 0xC0) == 0x80;
    if (!twoBytes) {
      out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      continue;
    }
    // é is C3 A9: (3 << 6) | 0x29 = 0xE9, its capital is 0xC9, and that is written as C3 89.
    // Capital stays within the two-byte range, so the length does not change. The ++i consumes the
    // second byte.
    const unsigned code = Capital(((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3Fu));
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// Orders names as a reader would: letter case does not count.
bool NameBefore(const std::string& a, const std::string& b) {
  // The cast matters: std::tolower is undefined for a negative char, which a UTF-8 byte can be
  // where char is signed.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

// The profile fields that are also local keys of the same name.
using FieldPointer = std::variant<bool PlayerManager::*, int PlayerManager::*, std::string PlayerManager::*>;
// Pairs a name with a pointer to the member, so that UpdateStat can set fields of three types
// through one table.
struct StatField {
  std::string_view name;
  FieldPointer field;
};
// An entry makes the field settable through UpdateStat, and its name is also the prefs key, so
// renaming one loses the stored value.
const StatField kStatFields[] = {
    {"showTutorial", &PlayerManager::showTutorial},
    {"showHatTutorial", &PlayerManager::showHatTutorial},
    {"showIntroTutorial", &PlayerManager::showIntroTutorial},
    {"preferredRegion", &PlayerManager::preferredRegion},
    {"currentHat", &PlayerManager::currentHat},
    {"dailyRewardNum", &PlayerManager::dailyRewardNum},
    {"currentBattleLock", &PlayerManager::currentBattleLock},
    {"displayStars", &PlayerManager::displayStars},
    {"displayGems", &PlayerManager::displayGems},
};

void ShowProblem(const std::string& request, const std::string& code, const std::string& message) {
  BackendMethods::ShowError(Failure::ServerTrouble,
                            BackendError(BackendError::Kind::MalformedAnswer, request, code, message));
}

}  // namespace

// Wraps a handler so that it runs only while this object lives and no newer load has begun. The
// token is tested first, because reading loadGeneration_ already needs the object to exist.
template <class F>
auto PlayerManager::Current(int generation, F handler) {
  return [this, alive = lifetimeToken(), generation, handler = std::move(handler)](const auto& answer) {
    if (alive.expired() || generation != loadGeneration_) return;
    handler(answer);
  };
}

void PlayerManager::Awake() {
  instance = this;
  randomHatPrice_ = BackendMethods::kRandomHatPrice;
  status = ConnectionStatus::Off;
  if (hats) unlockedHats.push_back(&hats->GetHatItem(HatDatabase::kClassicId));
}

void PlayerManager::OnDestroy() {
  // Another manager may have taken over the pointer by now; clearing it then would leave that one
  // unreachable.
  if (instance == this) instance = nullptr;
}

void PlayerManager::Initialize() {
  // The new number voids the answers of a load still under way, so two loads cannot both fill in
  // the profile.
  const int generation = ++loadGeneration_;
  status = ConnectionStatus::Off;
  ReadLocalFlags();
  LogIn(generation);
}

void PlayerManager::PlayOffline() {
  // The load keeps its number and loading_ stays set, so the login under way can still connect
  // later and replace the offline profile.
  if (status != ConnectionStatus::Off) return;
  spdlog::info("the backend has not answered yet; playing offline while the login goes on");
  OfflineFallback();
}

void PlayerManager::TryConnect() {
  // A login may still be running beside offline play. Starting another would void its answers, so
  // loading_ has to be false first.
  if (status != ConnectionStatus::Offline || loading_) return;
  LogIn(++loadGeneration_);
}

void PlayerManager::ConnectionLost() {
  if (status != ConnectionStatus::Connected) return;
  spdlog::info("the backend stopped answering; playing offline");
  // The profile in play is kept as it is. Reports and claims test the status before they send, so
  // what is owed waits for the next connection.
  status = ConnectionStatus::Offline;
}

void PlayerManager::LogIn(int generation) {
  loading_ = true;
  BackendMethods::LoginToBackend(
      Current(generation, [this, generation](const engine::LoginResult& login) { OnLogin(generation, login); }),
      Current(generation, [this](const BackendError& error) {
        spdlog::info("playing offline: {}", error.Report());
        LoadFailed();
      }));
}

void PlayerManager::LoadFailed() {
  loading_ = false;
  // Already playing offline: the profile in play stays as it is.
  if (status != ConnectionStatus::Offline) OfflineFallback();
}

void PlayerManager::ReadLocalFlags() {
  showTutorial = PlayerPrefsMethods::PrefsGet("showTutorial", true).Get<bool>();
  preferredRegion = PlayerPrefsMethods::PrefsGet("preferredRegion", "us").Get<std::string>();
  currentHat = PlayerPrefsMethods::PrefsGet("currentHat", "classic_hat").Get<std::string>();
  dailyRewardNum = PlayerPrefsMethods::PrefsGet("dailyRewardNum", -1).Get<int>();
  const auto today = LocalDate::Today(clock);
  // Without a stored date, today counts as the last reward day. The first reward is then due
  // through dailyRewardNum being -1, not through the days passed.
  const std::string stored =
      PlayerPrefsMethods::PrefsGet("lastDailyReward", LocalDate::ToText(today)).Get<std::string>();
  const auto day = LocalDate::FromText(stored);
  if (!day) spdlog::warn("the last daily reward \"{}\" is not a date; counting it as today", stored);
  lastDailyReward = day.value_or(today);
  showHatTutorial = PlayerPrefsMethods::PrefsGet("showHatTutorial", false).Get<bool>();
}

void PlayerManager::OnLogin(int generation, const engine::LoginResult& login) {
  LoadCatalogTerms();  // beside the load: without it the built-in price stands and nothing is reported
  auto fallBack = Current(generation, [this](const BackendError&) { LoadFailed(); });
  BackendMethods::GetTitleData(
      Current(generation,
              [this, generation, login](const engine::TitleData& data) { OnTitleData(generation, login, data); }),
      fallBack);
}

void PlayerManager::OnTitleData(int generation, const engine::LoginResult& login, const engine::TitleData& data) {
  // Without the match rules and the lock's tuning the game cannot run online.
  for (const char* key : {"multiplayerInfo", "lockInfo"}) {
    auto it = data.find(key);
    // With exceptions off, unreadable text gives a value that is no object, so missing and damaged
    // entries are caught alike. This runs before titleData is replaced, so a bad answer leaves the
    // former data in place.
    if (it == data.end() || !nlohmann::json::parse(it->second, nullptr, false).is_object()) {
      ShowProblem("GetTitleData", "missing_title_data",
                  std::string("the title data has no readable \"") + key + "\"; ask the operator to set it");
      LoadFailed();
      return;
    }
  }
  titleData = data;
  if (MultiplayerManager* multiplayer = MultiplayerManager::instance)
    MultiplayerInfo::KeepIfGood(data.at("multiplayerInfo"), &multiplayer->info);
  // This parse may throw on bad text, but the loop above has already shown it to be a readable
  // object.
  LockUtils::stats = LockStats::FromJson(nlohmann::json::parse(data.at("lockInfo")));

  // A new account has no progress or balances to read, so the remaining requests are skipped.
  if (login.newlyCreated) {
    SetUpNewAccount();
    return;
  }
  // The requests follow one another, so Connect runs only after the last answer, and the first
  // failure ends the chain with a single LoadFailed.
  auto fallBack = Current(generation, [this](const BackendError&) { LoadFailed(); });
  BackendMethods::GetPlayerProfile(
      Current(generation,
              [this, generation, fallBack](const engine::PlayerProfile& profile) {
                playerName = profile.displayName;
                BackendMethods::GetPlayerData(
                    Current(generation,
                            [this, generation](const engine::UserData& user) { OnUserData(generation, user); }),
                    fallBack);
              }),
      fallBack);
}

void PlayerManager::SetUpNewAccount() {
  currentLevels = kFirstLevels;
  const bool levelsRaised = MergeLocalLevels();
  // The new account's own balance counts as nothing, so what is owed from before makes up the
  // whole amount shown.
  displayStars = OwedStars();
  displayGems = UnreportedGains::Gems().Unreported();
  currentBattleLock = 0;
  playerName.reset();
  showIntroTutorial = true;
  UpdateStat("showHatTutorial", true);
  SaveToBackend();  // not Connected yet: the local copy only
  // Read before Connect, which overwrites the status.
  const bool playedOffline = status == ConnectionStatus::Offline;
  Connect(true);
  AfterConnect(levelsRaised || playedOffline);
}

void PlayerManager::OnUserData(int generation, const engine::UserData& data) {
  // Set first, so that a missing or unreadable entry leaves a complete list for the merge with the
  // local levels.
  currentLevels = kFirstLevels;
  if (auto it = data.find("currentLevels"); it != data.end()) {
    if (auto stored = Levels::FromJson(it->second.value))
      currentLevels = Normalized(*stored);
    else
      spdlog::warn("the backend's currentLevels \"{}\" is not a level list; starting from level 1", it->second.value);
  }
  currentBattleLock = 0;
  if (auto it = data.find("currentBattleLock"); it != data.end()) {
    if (auto lock = ParseInt(it->second.value))
      currentBattleLock = *lock;
    else
      spdlog::warn("the backend's currentBattleLock \"{}\" is not a number; using 0", it->second.value);
  }
  const bool levelsRaised = MergeLocalLevels();
  BackendMethods::GetPlayerInventory(
      Current(generation,
              [this, levelsRaised](const engine::Inventory& inventory) { OnInventory(inventory, levelsRaised); }),
      Current(generation, [this](const BackendError&) { LoadFailed(); }));
}

void PlayerManager::OnInventory(const engine::Inventory& inventory, bool levelsRaised) {
  const auto stars = inventory.currencies.find(std::string(BackendMethods::kStars));
  // A missing star balance fails the load instead of showing 0, since Connect would store that 0
  // over the local balance. Missing gems are taken as 0 below.
  if (stars == inventory.currencies.end()) {
    ShowProblem("GetPlayerInventory", "missing_balance", "the inventory has no \"SR\" balance");
    LoadFailed();
    return;
  }
  // The backend does not know the owed stars yet: a balance of 100 with 20 owed shows 120.
  displayStars = stars->second + OwedStars();
  const auto gems = inventory.currencies.find(std::string(BackendMethods::kGems));
  displayGems = (gems == inventory.currencies.end() ? 0 : gems->second) + UnreportedGains::Gems().Unreported();
  LoadInventoryHats(inventory.items);
  // Levels won offline while the load ran are newer than the user data it read.
  const bool playedOffline = status == ConnectionStatus::Offline;
  Connect(true);
  AfterConnect(levelsRaised || playedOffline);
}

void PlayerManager::AddOwnedHat(const engine::InventoryItem& item) {
  // Needs hats to be set, which both callers check. The reference is to the database's own item,
  // so a rarity set here shows wherever that item is used.
  HatItem& hat = hats->GetHatItem(item.itemId);
  const bool owned = OwnsHat(hat);
  if (auto level = item.customData.find(std::string(BackendMethods::kHatLevel)); level != item.customData.end()) {
    const auto value = ParseInt(level->second);
    // A second copy of an owned hat (a battle-pass tier above it) raises its level; a
    // lower one never takes it down.
    if (value && *value >= 1 && *value <= 3) {
      // Levels 1 to 3 stand for the enum values 0 to 2, so level 2 gives the value 1.
      const auto rarity = static_cast<ItemRarity>(*value - 1);
      // The first copy sets the rarity even below the item's present one; after that it can only
      // rise.
      if (!owned || rarity > hat.rarity) hat.rarity = rarity;
    } else {
      spdlog::warn("the hat \"{}\" has the level \"{}\", not 1 to 3; keeping its rarity", item.itemId, level->second);
    }
  }
  if (!owned) unlockedHats.push_back(&hat);
}

bool PlayerManager::OwnsHat(const HatItem& hat) const {
  // Hats are compared by address, so each pointer in the list has to come from the same database.
  return std::find(unlockedHats.begin(), unlockedHats.end(), &hat) != unlockedHats.end();
}

void PlayerManager::LoadInventoryHats(const std::vector<engine::InventoryItem>& items) {
  if (!hats) return;
  for (const auto& item : items) AddOwnedHat(item);
  // A retry must not add it a second time.
  if (PlayerPrefsMethods::PrefsGet("rocketHat", false).Get<bool>()) {
    HatItem& rocket = hats->GetHatItem("rocket_hat");
    if (!OwnsHat(rocket)) unlockedHats.push_back(&rocket);
  }
  // Lower rarities come first, then names without regard to case; equal entries keep their order.
  // Hats gained later are appended, so the list is only sorted by a load.
  std::stable_sort(unlockedHats.begin(), unlockedHats.end(), [](const HatItem* a, const HatItem* b) {
    if (a->rarity != b->rarity) return a->rarity < b->rarity;
    return NameBefore(a->displayName, b->displayName);
  });
}

// Takes the higher level of each mode: {3, 1, 1, 1, 1} on the backend and {2, 5, 1, 1, 1} here
// give {3, 5, 1, 1, 1}. True means that the backend is behind and the caller has to save.
bool PlayerManager::MergeLocalLevels() {
  const std::string stored = PlayerPrefsMethods::PrefsGet("currentLevels", kFirstLevels.ToJson()).Get<std::string>();
  // Normalizing before the loop matters, because a stored list may be shorter than the one that
  // sets the loop's bound.
  const Levels local = Normalized(Levels::FromJson(stored).value_or(kFirstLevels));
  bool raised = false;
  for (std::size_t i = 0; i < currentLevels.values.size(); ++i) {
    if (local.values[i] > currentLevels.values[i]) {
      currentLevels.values[i] = local.values[i];
      raised = true;
    }
  }
  return raised;
}

void PlayerManager::OfflineFallback() {
  const std::string stored = PlayerPrefsMethods::PrefsGet("currentLevels", kFirstLevels.ToJson()).Get<std::string>();
  currentLevels = Normalized(Levels::FromJson(stored).value_or(kFirstLevels));
  currentBattleLock = PlayerPrefsMethods::PrefsGet("currentBattleLock", 0).Get<int>();
  // The stored balances already hold the owed gains, as AddStars, AddGems and Claim write them at
  // once. Adding the owed amounts here would count them twice.
  displayStars = PlayerPrefsMethods::PrefsGet("displayStars", 0).Get<int>();
  displayGems = PlayerPrefsMethods::PrefsGet("displayGems", 0).Get<int>();
  playerName = kOfflineName;
  Connect(false);
}

void PlayerManager::Connect(bool online) {
  if (online) loading_ = false;  // offline, a login left running may still connect
  if (online) {  // the backend's balances are the ones to come back to offline
    PlayerPrefsMethods::PrefSet("displayStars", displayStars);
    PlayerPrefsMethods::PrefSet("displayGems", displayGems);
  }
  // Stars still flying in are left off the label: 120 stars with 20 in the air show 100, and the
  // landing counts up the rest.
  ShowStarsNow(displayStars - landingStars_);
  if (gemText) gemText->text = std::to_string(displayGems);
  status = online ? ConnectionStatus::Connected : ConnectionStatus::Offline;
}

void PlayerManager::AfterConnect(bool levelsRaised) {
  StartAutoSave();
  // The backend learns the progress made offline first; the claims follow its save.
  if (levelsRaised) SaveToBackend();
  else SendClaims();
  // Until the catalogue has been read there are no report caps, so only the match claims can go
  // out here; LoadCatalogTerms calls this again once it has them.
  ReportAll();
}

void PlayerManager::ReportStars() { Report(UnreportedGains::Stars(), &PlayerManager::reportingStars_); }

void PlayerManager::ReportGems() { Report(UnreportedGains::Gems(), &PlayerManager::reportingGems_); }

void PlayerManager::ReportPoints() { Report(UnreportedGains::Points(), &PlayerManager::reportingPoints_); }

void PlayerManager::ReportAll() {
  ReportStars();
  ReportGems();
  ReportPoints();
  ReportMatches();
}

void PlayerManager::ClaimMatch(const MatchClaim& claim, MatchPaidHandler onPaid) {
  // Written before it is sent: the claim is owed until the backend answers it.
  OwedMatchClaims::Add(claim);
  // The claim is stored but its listener is not: after a restart the match is still claimed, with
  // no listener to tell.
  if (onPaid) matchListeners_.emplace_back(claim.matchId, std::move(onPaid));
  ReportMatches();
}

void PlayerManager::ReportMatches() {
  if (status != ConnectionStatus::Connected) return;
  if (reportingMatches_) {
    // Remembers a call made while a request is out, so that a failure of that request leads to
    // another send at once instead of after the timer.
    matchesAskedAgain_ = true;
    return;
  }
  matchesAskedAgain_ = false;
  const auto claim = OwedMatchClaims::Next();
  if (!claim) return;
  reportingMatches_ = true;
  const auto alive = lifetimeToken();
  BackendMethods::ClaimMatchPayout(
      claim->matchId, claim->doubleGems,
      [this, alive, claim = *claim](const engine::FunctionResult& answer) {
        // Comes before the lifetime test, because the stored claim has to go even if this manager
        // is gone. Otherwise it would be sent again.
        OwedMatchClaims::Done(claim);
        if (alive.expired()) return;
        reportingMatches_ = false;
        // A paid claim gives the next one the full count of tries.
        earlyClaimTries_ = 0;
        const auto& result = answer.result;
        MatchPaid paid{result.value("placing", 0), result.value("points", 0), result.value("gems", 0),
                       result.value("/statistic/value"_json_pointer, 0)};
        SetBackendGems(result.value("/currencies/GM"_json_pointer, displayGems));
        for (auto it = matchListeners_.begin(); it != matchListeners_.end();) {
          if (it->first != claim.matchId) {
            ++it;
            continue;
          }
          auto listener = std::move(it->second);
          it = matchListeners_.erase(it);
          if (listener) listener(paid);
        }
        ReportMatches();
      },
      [this, alive, claim = *claim](const BackendError& error) {
        const bool early = BackendMethods::MatchClaimEarly(error);
        // A claim the record does not support never passes; an early one soon will.
        const bool refused = error.refusedForGood() && !early;
        if (refused) {
          spdlog::warn("the backend refused the claim of match {}: {}", claim.matchId, error.code());
          // The true makes Done remove the claim with or without the double. With false, a double
          // added meanwhile would stay and be sent for a match already refused.
          OwedMatchClaims::Done({claim.matchId, true});
        }
        if (alive.expired()) return;
        reportingMatches_ = false;
        if (refused) {
          // The listeners of a refused match are dropped without being called.
          std::erase_if(matchListeners_, [&](const auto& l) { return l.first == claim.matchId; });
          return ReportMatches();
        }
        // Lost on the way while a reconnect already asked again: the reconnect's turn.
        if (matchesAskedAgain_) return ReportMatches();
        // Early, or lost on the way (the game may be online again by now): sent again
        // shortly; past a while, the claim waits for the next connection.
        if (++earlyClaimTries_ < kEarlyClaimTries)
          Invoke("ReportMatches", kEarlyClaimSeconds, [this] { ReportMatches(); });
      });
}

// Both amounts are already in displayStars but not in the backend's balance, so each reading of
// that balance has to add them.
int PlayerManager::OwedStars() { return UnreportedGains::Stars().Unreported() + OwedClaims::Stars(); }

void PlayerManager::Claim(const std::string& function, nlohmann::json args, int stars, ClaimHandler onPaid) {
  const auto claim = OwedClaims::Add(function, std::move(args), stars);
  // Stored before SendClaims runs, so the answer finds its handler by the claim's key.
  if (onPaid) claimHandlers_[claim.idempotencyKey] = std::move(onPaid);
  if (claim.stars > 0) {
    displayStars += claim.stars;
    PlayerPrefsMethods::PrefSet("displayStars", displayStars);
    // Raised before the fly-in starts, because without a currency popup the callback runs at once
    // and lowers it again.
    landingStars_ += claim.stars;
    ShowStarFlyIn(claim.stars, [this, alive = lifetimeToken(), stars = claim.stars] {
      if (alive.expired()) return;
      landingStars_ -= stars;
      CountStarsToLanded();
    });
  }
  SendClaims();
}

void PlayerManager::SendClaims() {
  if (sendingClaim_ || status != ConnectionStatus::Connected) return;
  const auto claim = OwedClaims::Next();
  if (!claim) return;
  sendingClaim_ = true;
  const auto alive = lifetimeToken();
  BackendMethods::Claim(
      claim->function, claim->args, claim->idempotencyKey,
      [this, alive, key = claim->idempotencyKey, function = claim->function](const engine::ClaimResult& paid) {
        // Has to come before OwedStars below. With 100 stars and a claim of 20, the backend
        // answers 120 and nothing more is owed; a claim still listed would make it 140.
        OwedClaims::Done(key);
        if (alive.expired()) return;
        sendingClaim_ = false;
        // The backend's balance now holds the claim: shown with what it still owes, so a
        // claim whose first answer was lost is not counted twice.
        if (paid.starBalance) {
          displayStars = *paid.starBalance + OwedStars();
          PlayerPrefsMethods::PrefSet("displayStars", displayStars);
          CountStarsToLanded();
        }
        AddGrantedHats(paid.items);
        // extract takes the handler out of the map before it runs, so the handler may change the
        // map by making a new claim. A claim left from an earlier run has no handler, and the
        // empty result is skipped.
        if (auto handler = claimHandlers_.extract(key)) handler.mapped()(paid);
        // Sent for each paid claim, so its listeners also hear of those that have no handler.
        onClaimPaid.Invoke(function, paid);
        SendClaims();
      },
      [this, alive, claim = *claim](const BackendError& error) {
        // A refusal stands; anything else (a network failure, progress not saved yet)
        // is tried again at the next save.
        if (error.refusedForGood()) {
          spdlog::warn("the backend refused the claim {} {}; it is dropped", claim.function, claim.args.dump());
          OwedClaims::Done(claim.idempotencyKey);
        }
        if (alive.expired()) return;
        sendingClaim_ = false;
        // The claim, its handler and the stars shown for it all stay, and SendClaims is not called
        // here, since it could pick the same claim again at once.
        if (!error.refusedForGood()) return;
        claimHandlers_.erase(claim.idempotencyKey);
        if (claim.stars > 0) {
          // Takes back what Claim showed in advance: 120 with a refused claim of 20 returns to
          // 100.
          displayStars -= claim.stars;
          PlayerPrefsMethods::PrefSet("displayStars", displayStars);
          CountStarsToLanded();
        }
        SendClaims();
      });
}

// One routine serves stars, gems and points; the member pointer picks the flag that keeps a second
// report of that kind from starting. owed is captured by reference, so it has to outlive the
// request and even this manager.
void PlayerManager::Report(const UnreportedGains& owed, bool PlayerManager::*reporting) {
  if (this->*reporting || status != ConnectionStatus::Connected) return;
  const auto cap = reportCaps_.find(owed.code());
  // Nothing is sent without a cap for this code, and the gain stays owed until the catalogue
  // brings one.
  if (cap == reportCaps_.end()) return;
  const auto report = owed.Next(cap->second);
  if (!report) return;
  this->*reporting = true;
  const auto alive = lifetimeToken();
  // Who waits for this report: those waiting now; later ones wait for the next.
  auto listeners = std::make_shared<std::vector<StatisticsHandler>>();
  if (owed.kind() == UnreportedGains::Kind::Points) listeners->swap(pointsListeners_);
  // What the backend's budget could not pay yet stays owed; the next save sends it again.
  auto confirmed = [this, alive, &owed, reporting, report = *report](int deferred) {
    owed.Done(report, deferred);
    if (alive.expired()) return;
    this->*reporting = false;
    // Goes straight on to the next report only when nothing was deferred. Otherwise the remainder
    // would be sent over and over while the budget is spent.
    if (deferred <= 0) Report(owed, reporting);
  };
  auto failed = [this, alive, &owed, reporting, report = *report, listeners](const BackendError& error) {
    // A refusal of the request itself will never pass; anything else may at the next chance.
    if (error.refusedForGood()) {
      spdlog::warn("the backend refused a report of {} {}; it is dropped", report.amount, owed.code());
      owed.Done(report);
    }
    if (alive.expired()) return;
    this->*reporting = false;
    if (!error.refusedForGood()) {
      // Put back at the front, ahead of those who joined during the request, so they wait for the
      // next report in their old order. After a refusal they are dropped instead.
      pointsListeners_.insert(pointsListeners_.begin(), listeners->begin(), listeners->end());
      return;
    }
    Report(owed, reporting);
  };
  if (owed.kind() == UnreportedGains::Kind::Points) {
    BackendMethods::SubmitMultiplayerLeaderboard(
        report->amount,
        [confirmed, listeners](const std::vector<engine::StatisticValue>& statistics) {
          // Clears the flag and may start the next report before the listeners run. That report
          // takes its own list, so the listeners called here are still the ones that waited for
          // this one.
          confirmed(0);
          for (const auto& listener : *listeners)
            if (listener) listener(statistics);
        },
        failed, report->idempotencyKey);
    return;
  }
  BackendMethods::ExecuteCloudScript(
      "UpdateUserCurrency", UpdateUserCurrencyArgs{owed.code(), report->amount},
      [confirmed](const engine::FunctionResult& answer) {
        // An answer without a whole number in "deferred" counts as paid in full.
        const auto deferred = answer.result.is_object() ? answer.result.value("deferred", nlohmann::json(0)) : nlohmann::json(0);
        confirmed(deferred.is_number_integer() ? deferred.get<int>() : 0);
      },
      failed, report->idempotencyKey);
}

void PlayerManager::AddMultiplayerPoints(int points, StatisticsHandler onReported) {
  if (points <= 0) {
    // Zero points leave nothing to owe, but the request still brings the handler the statistics.
    // Offline, or with negative points, the handler is not called.
    if (points == 0 && status == ConnectionStatus::Connected)
      BackendMethods::SubmitMultiplayerLeaderboard(0, std::move(onReported));
    return;
  }
  UnreportedGains::Points().Add(points);
  // Queued before the report starts, so that report takes it along. If one is already out, the
  // handler waits for the next.
  pointsListeners_.push_back(std::move(onReported));
  ReportPoints();
}

std::optional<int> PlayerManager::DueDailyReward() const {
  // The number is that of the last reward paid, from -1 for none to 4 for the fifth.
  if (dailyRewardNum > 3) return std::nullopt;  // all five handed out
  // ClaimDailyReward stores the start of the day, so the count turns with the date: a reward taken
  // at 23:50 makes the next one due ten minutes later. A clock set back gives a negative count and
  // nothing is due.
  const auto days = std::chrono::floor<std::chrono::days>(clock() - lastDailyReward).count();
  if (days < 1 && dailyRewardNum >= 0) return std::nullopt;
  // Days missed do not skip a reward: after a week away, the one following number 1 is still
  // number 2.
  return dailyRewardNum + 1;
}

void PlayerManager::CheckDate() {
  spdlog::debug("CHECK DAILY REWARD: {}",
                std::chrono::floor<std::chrono::days>(clock() - lastDailyReward).count());
  spdlog::debug("  - DAILY REWARD: {}", dailyRewardNum);
  const auto due = DueDailyReward();
  if (!due) return;
  spdlog::debug(dailyRewardNum < 0 ? "  - SHOW FIRST DAILY REWARD" : "  - SHOW DAILY REWARD");
  // Only announced: the reward is used up when the calendar pays it (ClaimDailyReward).
  onShowCalendar.Invoke(*due);
}

bool PlayerManager::ClaimDailyReward(int reward) {
  // An empty result equals no number, so this refuses when nothing is due as well as when another
  // reward is. A second call on the same day fails here.
  if (DueDailyReward() != reward) return false;
  dailyRewardNum = reward;
  lastDailyReward = std::chrono::floor<std::chrono::days>(clock());
  PlayerPrefsMethods::PrefSet("dailyRewardNum", dailyRewardNum);
  PlayerPrefsMethods::PrefSet("lastDailyReward", LocalDate::ToText(lastDailyReward));
  return true;
}

void PlayerManager::StartAutoSave() {
  // Each connection comes through here, and the flag keeps a reconnect from starting a second
  // loop.
  if (autoSaving_) return;
  autoSaving_ = true;
  StartRoutine(AutoSaveLoop());
}

// Goes on offline too, where a save only writes the prefs and the reports return without sending.
engine::Routine PlayerManager::AutoSaveLoop() {
  for (;;) {
    co_await engine::WaitForSeconds{kAutoSaveSeconds};
    SaveToBackend();
    if (reportCaps_.empty()) LoadCatalogTerms();  // the reports wait for it
    ReportAll();  // what a failed report kept
  }
}

void PlayerManager::SaveToBackend() {
  // The local copy is written in every state, so OfflineFallback finds the latest progress.
  const std::string levels = currentLevels.ToJson();
  PlayerPrefsMethods::PrefSet("currentLevels", levels);
  PlayerPrefsMethods::PrefSet("currentBattleLock", currentBattleLock);
  PlayerPrefsMethods::PrefSet("displayStars", displayStars);
  PlayerPrefsMethods::PrefSet("displayGems", displayGems);
  if (status != ConnectionStatus::Connected) return;
  // Only progress is sent here; balances reach the backend as reports of gains and as claims. The
  // lock goes as text, which OnUserData reads back with ParseInt.
  BackendMethods::UpdateUserData({{"currentLevels", levels}, {"currentBattleLock", std::to_string(currentBattleLock)}},
                                 [this, alive = lifetimeToken()](const engine::UserData&) {
                                   spdlog::debug("Successfully updated user data");
                                   // A milestone's claim waits for the progress that opened it.
                                   if (!alive.expired()) SendClaims();
                                 });
}

void PlayerManager::UpdatePlayerName(const std::string& myName) {
  const std::string name = UpperCase(myName);
  BackendMethods::UpdateDisplayName(name, [this, alive = lifetimeToken(), name](const engine::PlayerProfile& profile) {
    if (alive.expired()) return;
    // The name changes only once the backend has accepted it, and the spelling it returns wins
    // over the one sent.
    playerName = profile.displayName.value_or(name);
    if (MultiplayerManager::instance) MultiplayerManager::instance->UpdateNetworkPlayerName(*playerName);
  });
}

void PlayerManager::UpdatePlayerHat(const std::string& hatName) {
  UpdateStat("currentHat", hatName);
  if (MultiplayerManager::instance) MultiplayerManager::instance->UpdateNetworkPlayerHat(hatName);
}

void PlayerManager::UpdateStat(std::string_view name, const BoxedValue& value) {
  const auto* entry =
      std::find_if(std::begin(kStatFields), std::end(kStatFields), [&](const StatField& f) { return f.name == name; });
  if (entry == std::end(kStatFields)) {
    spdlog::warn("UpdateStat: \"{}\" is not a stored profile field", name);
    return;
  }
  const bool set = std::visit(
      [&](auto member) {
        using Field = std::remove_reference_t<decltype(this->*member)>;
        // Without a value of the field's own type, both the field and the prefs stay untouched, so
        // a bad call cannot store something the next start would misread.
        const Field* typed = value.TryGet<Field>();
        if (typed) this->*member = *typed;
        return typed != nullptr;
      },
      entry->field);
  if (!set) {
    spdlog::warn("UpdateStat: the value for \"{}\" is not of the field's type", name);
    return;
  }
  PlayerPrefsMethods::PrefSet(name, value);
}

void PlayerManager::AddStars(int addStars) {
  if (addStars == 0) return;
  displayStars += addStars;
  // Both written before anything else happens: a gain is owed to the backend until it
  // confirms it, whatever becomes of the fly-in or the connection.
  UnreportedGains::Stars().Add(addStars);
  PlayerPrefsMethods::PrefSet("displayStars", displayStars);
  if (addStars > 0) {
    landingStars_ += addStars;
    ShowStarFlyIn(addStars, [this, alive = lifetimeToken(), addStars] {
      if (alive.expired()) return;
      landingStars_ -= addStars;
      CountStarsToLanded();
      // The report waits for the landing. If the manager goes before that, the gain is already
      // recorded and goes out with a later report.
      ReportStars();
    });
  } else {
    // Nothing flies in for a spend, so the label follows at once.
    CountStarsToLanded();
  }
}

void PlayerManager::AddGems(int addGems) {
  if (addGems == 0) return;
  displayGems += addGems;
  // Written before it is sent: a gain is owed to the backend until it confirms it.
  UnreportedGains::Gems().Add(addGems);
  PlayerPrefsMethods::PrefSet("displayGems", displayGems);
  if (gemText) gemText->text = std::to_string(displayGems);
  // A spend is recorded above but starts no report of its own.
  if (addGems > 0) ReportGems();
}

void PlayerManager::SetBackendGems(int balance) {
  // The balance lacks gains not yet reported: 40 from the backend with 5 unreported shows 45.
  displayGems = balance + UnreportedGains::Gems().Unreported();
  PlayerPrefsMethods::PrefSet("displayGems", displayGems);
  if (gemText) gemText->text = std::to_string(displayGems);
}

void PlayerManager::ShowServerBalances() {
  BackendMethods::GetBalances([this, alive = lifetimeToken()](const engine::Inventory& inventory) {
    if (alive.expired()) return;
    // A currency missing from the answer leaves its shown balance as it is, where the login would
    // fail or take 0.
    if (const auto stars = inventory.currencies.find(std::string(BackendMethods::kStars));
        stars != inventory.currencies.end()) {
      displayStars = stars->second + OwedStars();
      PlayerPrefsMethods::PrefSet("displayStars", displayStars);
      ShowStarsNow(displayStars - landingStars_);
    }
    if (const auto gems = inventory.currencies.find(std::string(BackendMethods::kGems));
        gems != inventory.currencies.end())
      SetBackendGems(gems->second);
  });
}

void PlayerManager::ShowStarFlyIn(int amount, std::function<void()> done) {
  PopupManager* popups = PopupManager::instance;
  if (popups && popups->currency) {
    popups->currency->ShowCurrency(true, amount, std::move(done));
  } else {
    // Runs before this method returns, so callers have to finish their bookkeeping before the
    // call.
    done();
  }
}

void PlayerManager::CountStarsToLanded() {
  const int to = displayStars - landingStars_;
  if (!starText) return;
  // With 150 stars of which 30 are in the air, the target is 120: the label counts up from 100 but
  // drops at once from 130.
  if (static_cast<float>(to) <= shownStars_ || !engine::Engine::current().FindService<engine::TweenManager>()) {
    ShowStarsNow(to);  // down (a purchase) or unanimated: at once
    return;
  }
  // The new count starts from shownStars_, the value the old one had reached, so a second landing
  // carries on without a jump.
  starCount_.Kill();
  engine::Text* text = starText;
  starCount_ = engine::Tweens::Float(shownStars_, static_cast<float>(to), kStarCountSeconds, [this, text](float value) {
                 shownStars_ = value;
                 text->text = std::to_string(std::lround(value));
               })
                   .SetTarget(*starText)
                   .SetLink(*this);
}

void PlayerManager::ShowStarsNow(int stars) {
  // A count still running would write its own values over this one.
  starCount_.Kill();
  shownStars_ = static_cast<float>(stars);
  if (starText) starText->text = std::to_string(stars);
}

void PlayerManager::UpdateHighScore(GameMode mode, int score) {
  const auto index = static_cast<std::size_t>(mode);
  // A level only ever rises, and a mode outside the list is ignored. Equal scores return too,
  // which spares a save.
  if (index >= currentLevels.values.size() || currentLevels.values[index] >= score) return;
  currentLevels.values[index] = score;
  SaveToBackend();
}

int PlayerManager::RandomHatPrice() {
  // Works before a manager exists, with the built-in price.
  return instance ? instance->randomHatPrice_ : BackendMethods::kRandomHatPrice;
}

void PlayerManager::LoadCatalogTerms() {
  BackendMethods::GetCatalogTerms(
      [this, alive = lifetimeToken()](const BackendMethods::CatalogTerms& terms) {
        if (alive.expired()) return;
        if (terms.randomHatPrice)
          randomHatPrice_ = *terms.randomHatPrice;
        else
          spdlog::warn("the catalogue has no star price for \"RandomHat\"; keeping {} stars", randomHatPrice_);
        // Replaced before ReportAll, which needs the caps to send the gains that waited for them.
        reportCaps_ = terms.reportCaps;
        ReportAll();
      },
      [price = randomHatPrice_](const BackendError& error) {
        spdlog::warn("keeping the random hat's price of {} stars, and the owed gains until the catalogue is read: {}",
                     price, error.Report());
      });
}

void PlayerManager::BuyRandomHat(std::function<void(const engine::PurchaseResult&)> onBought,
                                 std::function<void(const BackendError&)> onFailed) {
  // The price goes along with the purchase, so the backend can refuse one that no longer holds.
  BackendMethods::PurchaseItem(randomHatPrice_, std::move(onBought),
                               [this, alive = lifetimeToken(), onFailed = std::move(onFailed)](const BackendError& e) {
                                 // Reads the current price, so that another try by the player can
                                 // match it.
                                 if (!alive.expired() && e.code() == "price_mismatch") LoadCatalogTerms();
                                 // A refusal may mean the shown balance is not the backend's, so
                                 // both balances are read again. Other failures leave them alone.
                                 if (!alive.expired() && e.refusedForGood()) ShowServerBalances();
                                 if (onFailed) onFailed(e);
                               });
}

void PlayerManager::UpdateInventory(const std::string& itemId) {
  // Appends without looking for a copy, so the caller has to pass a hat that is not owned yet.
  if (hats) unlockedHats.push_back(&hats->GetHatItem(itemId));
}

void PlayerManager::UpdateInventory(const std::vector<engine::InventoryItem>& items) {
  if (!hats) return;
  for (const auto& item : items)
    if (item.itemClass == BackendMethods::kHatClass) unlockedHats.push_back(&hats->GetHatItem(item.itemId));
}

// Goes through AddOwnedHat, so a hat already owned is not listed twice; a higher level raises its
// rarity instead.
void PlayerManager::AddGrantedHats(const std::vector<engine::InventoryItem>& items) {
  if (!hats) return;
  for (const auto& item : items)
    if (item.itemClass == BackendMethods::kHatClass) AddOwnedHat(item);
}

}  // namespace SnapOpen
