// The player's profile for the whole run: stars, gems, the level counter of each
// mode, owned and worn hats, the display name, the multiplayer region, the tutorial
// flags and the daily-reward counters. Initialize logs in and loads the profile from
// the backend one request after another; when the backend cannot be reached, or any
// step of the load fails, the local copy is used instead.
//
// Lives in the menu scene. `instance` is set when it is created; `status` is Off
// while a load runs, then Connected or Offline. A login that takes too long can be
// left running while the game plays offline (PlayOffline), and more logins can be
// tried while offline (TryConnect): the profile played offline is kept until a load
// has wholly succeeded, and an attempt that fails changes nothing. Other code changes
// the profile only through the operations below.
//
// Progress made offline is kept: at the next login each level counter keeps the
// higher of the local and the backend value. Every change to the star and gem balances
// is stored locally at once, and every gain of stars, gems and multiplayer points stays
// owed to the backend (UnreportedGains) until a report of it succeeds: stars after
// their fly-in, gems and points at once, and all at the next save and at the next
// login, each exactly once. Reports wait for the backend's catalogue, which says how
// much one report may add; a failed read of it is tried again at the next save.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hats/HatItem.h"
#include "lock/GameMode.h"
#include "platform/backend/BackendRecords.h"
#include "player/OwedMatchClaims.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/tween/Tween.h"
#include "player/BoxedValue.h"
#include "player/ConnectionStatus.h"
#include "player/LocalDate.h"
#include "player/SerializableArray.h"

namespace SnapOpen {

namespace engine {
class Text;
class BackendError;
}  // namespace engine

class HatDatabase;
class UnreportedGains;

class PlayerManager : public engine::Component {
 public:
  static inline PlayerManager* instance = nullptr;
  static inline ConnectionStatus status = ConnectionStatus::Off;

  static constexpr float kAutoSaveSeconds = 30.f;
  static constexpr float kStarCountSeconds = 0.8f;

  // Scene data.
  engine::Text* starText = nullptr;
  engine::Text* gemText = nullptr;
  HatDatabase* hats = nullptr;  // the shared catalogue

  bool showTutorial = true;
  bool showIntroTutorial = false;  // the account was made by this run's login, or the menu tour is still owed (saved)
  bool showHatTutorial = false;
  std::string preferredRegion = "us";
  std::string currentHat = "classic_hat";
  int displayStars = 0;
  int displayGems = 0;
  // The name held while the backend is out of reach; never shown.
  static constexpr const char* kOfflineName = "offline";
  std::optional<std::string> playerName;  // none for a new account; kOfflineName offline
  // One counter per GameMode, by its number; Endless holds the best score.
  SerializableArray<int> currentLevels{{1, 1, 1, 1, 1}};
  int currentBattleLock = 0;
  std::vector<HatItem*> unlockedHats;  // catalogue entries
  int dailyRewardNum = -1;             // index of the last daily reward handed out
  std::chrono::local_days lastDailyReward{};
  // The title data of the last load ("multiplayerInfo", "currentBattlePass", ...).
  engine::TitleData titleData;
  // A daily reward is due: the calendar opens on the reward with this index. Nothing is
  // used up until the calendar pays it with ClaimDailyReward.
  engine::Event<int> onShowCalendar;
  // A claim the backend has paid (PlayerManager::Claim), at whichever start it was sent:
  // its server function and what it paid.
  engine::Event<const std::string&, const engine::ClaimResult&> onClaimPaid;
  // The local clock; tests put their own in its place.
  LocalDate::Clock clock = LocalDate::Now;

  // Reads the local flags, then logs in and loads the profile; returns at once. Called
  // again (a retry) it starts over, and answers of the earlier run are ignored.
  void Initialize();
  // While the first load is still Off: play on the local copy now (Offline). The load
  // goes on and switches to Connected if it succeeds.
  void PlayOffline();
  // While Offline and nothing loads: a new login and load in the background, with the
  // status left Offline until it has succeeded.
  void TryConnect();
  // The backend stopped answering while Connected: Offline from now on, with the
  // profile in play kept, until a login (TryConnect) succeeds.
  void ConnectionLost();
  // A login or load is under way.
  bool loading() const { return loading_; }
  // The daily-reward check: announces the next reward once it is due (once per local
  // day, five in all) on onShowCalendar; changes nothing.
  void CheckDate();
  // The index of the daily reward due now, or none.
  std::optional<int> DueDailyReward() const;
  // The calendar pays the reward `reward`: it counts as handed out today. False, and
  // nothing changes, unless that reward is the one due.
  bool ClaimDailyReward(int reward);
  // Saves every 30 s from now on; starts once, when the profile first connects.
  void StartAutoSave();
  // Writes the local copy and, when Connected, the backend's user data.
  void SaveToBackend();
  void UpdatePlayerName(const std::string& myName);
  void UpdatePlayerHat(const std::string& hatName);
  // Sets the profile field of that name and stores the value under the same local
  // key. Names that are not stored profile fields, and values of another type than the
  // field's, change nothing.
  void UpdateStat(std::string_view name, const BoxedValue& value);
  // Changes the star balance and its local copy at once; gains are counted up on the
  // header and reported to the backend when the fly-in ends (or kept for a later
  // report), spends are not reported.
  void AddStars(int addStars);
  // Changes the gem balance, its local copy and its header at once; gains are reported
  // to the backend (or kept for a later report), spends are not reported.
  void AddGems(int addGems);
  // The backend's gem balance, as a purchase's answer gives it: shown with the gains it
  // has not confirmed yet.
  void SetBackendGems(int balance);
  // After a refused purchase: reads the backend's balances and shows them, with the
  // gains it has not confirmed yet, so the header holds what the server holds.
  void ShowServerBalances();
  // Adds multiplayer points to the backend's "MultiplayerPoints"; `onReported` gets the
  // statistics read back after the report that carries them (never, if the backend
  // refuses it). No points ask the backend for the total alone.
  using StatisticsHandler = std::function<void(const std::vector<engine::StatisticValue>&)>;
  void AddMultiplayerPoints(int points, StatisticsHandler onReported);
  // What the backend paid for a match: its placing, the points and gems (doubled when
  // asked) and the player's point total after it.
  struct MatchPaid {
    int placing = 0;
    int points = 0;
    int gems = 0;
    int totalPoints = 0;
  };
  using MatchPaidHandler = std::function<void(const MatchPaid&)>;
  // Asks the backend to pay the match (its gems doubled, after the video): kept until
  // the backend answers and sent again, with the same match key, at the next chance.
  // `onPaid` hears what was paid, if the answer comes while this profile stands.
  void ClaimMatch(const MatchClaim& claim, MatchPaidHandler onPaid);
  // A reward the server pays on its own records: the calendar's day ("ClaimDailyReward")
  // or a reward-event prize ("ClaimRewardEvent"). Kept locally at once (OwedClaims), its
  // stars shown at once with their fly-in, and sent while Connected, oldest first, each
  // exactly once. Hats it grants are owned when the answer comes, whenever that is, and
  // onClaimPaid is raised; `onPaid` runs with the answer too if it comes while this
  // profile lives. A claim the server refuses is dropped and its stars taken off the
  // balance again.
  using ClaimHandler = std::function<void(const engine::ClaimResult&)>;
  void Claim(const std::string& function, nlohmann::json args, int stars, ClaimHandler onPaid = {});
  // Raises the mode's counter to `score` when that is higher, and saves.
  void UpdateHighScore(GameMode mode, int score);
  // The star price of a random hat: the backend catalogue's once read at a login, else
  // the built-in one. Every shown price and every purchase reads it here.
  static int RandomHatPrice();
  // The player holds the stars for a random hat.
  static bool CanAffordRandomHat() { return instance && instance->displayStars >= RandomHatPrice(); }
  // Buys a random hat at RandomHatPrice(); failures are shown, then `onFailed` runs. A
  // price the backend no longer asks is read anew for the next try.
  void BuyRandomHat(std::function<void(const engine::PurchaseResult&)> onBought,
                    std::function<void(const engine::BackendError&)> onFailed);
  void UpdateInventory(const std::string& itemId);
  // Adds every item of class "Hat".
  void UpdateInventory(const std::vector<engine::InventoryItem>& items);
  // Adds the hats just granted as a load would: each once, its "hatLevel" setting its
  // rarity.
  void AddGrantedHats(const std::vector<engine::InventoryItem>& items);
  bool OwnsHat(const HatItem& hat) const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  int loadGeneration_ = 0;
  bool loading_ = false;
  bool autoSaving_ = false;
  bool reportingStars_ = false;  // one report of each currency on its way at a time
  bool reportingGems_ = false;
  bool reportingPoints_ = false;
  bool reportingMatches_ = false;
  // A connect asked for the owed claims while one was on its way: sent again once it answers.
  bool matchesAskedAgain_ = false;
  int earlyClaimTries_ = 0;
  std::vector<std::pair<std::string, MatchPaidHandler>> matchListeners_;
  std::vector<StatisticsHandler> pointsListeners_;  // waiting for the next points report
  bool sendingClaim_ = false;                       // one claim on its way at a time
  std::map<std::string, ClaimHandler> claimHandlers_;  // by Idempotency-Key
  int randomHatPrice_;
  // The most one report may add, by currency code or statistic name: empty until the
  // catalogue has told them, and nothing is reported till then.
  std::map<std::string, int, std::less<>> reportCaps_;
  engine::Tween starCount_;
  // The header shows the balance less the gains still flying in; it only ever moves
  // towards that, so overlapping fly-ins never make it tick back.
  float shownStars_ = 0.f;
  int landingStars_ = 0;

  // Wraps a handler of the load chain so it is dropped when this component is gone or
  // a newer Initialize has started.
  template <class F>
  auto Current(int generation, F handler);

  void ReadLocalFlags();
  // The random hat's price and the report caps, in one read of the catalogue.
  void LoadCatalogTerms();
  void LogIn(int generation);
  void LoadFailed();
  void OnLogin(int generation, const engine::LoginResult& login);
  void OnTitleData(int generation, const engine::LoginResult& login, const engine::TitleData& data);
  void SetUpNewAccount();
  void OnUserData(int generation, const engine::UserData& data);
  void OnInventory(const engine::Inventory& inventory, bool levelsRaised);
  void LoadInventoryHats(const std::vector<engine::InventoryItem>& items);
  void AddOwnedHat(const engine::InventoryItem& item);
  bool MergeLocalLevels();
  void OfflineFallback();
  void Connect(bool online);
  void AfterConnect(bool levelsRaised);
  // Send the next report of an unreported currency while Connected and none of it is
  // on its way.
  void ReportStars();
  void ReportGems();
  void ReportPoints();
  void ReportMatches();
  void ReportAll();
  // Sends the oldest owed claim while Connected and none is on its way.
  void SendClaims();
  // Stars the backend has not confirmed yet: unreported gains and owed claims.
  static int OwedStars();
  void Report(const UnreportedGains& owed, bool PlayerManager::*reporting);
  void ShowStarFlyIn(int amount, std::function<void()> done);
  // Counts the header up to what has landed; a lower balance (a purchase) shows at once.
  void CountStarsToLanded();
  void ShowStarsNow(int stars);
  engine::Routine AutoSaveLoop();
};

}  // namespace SnapOpen
