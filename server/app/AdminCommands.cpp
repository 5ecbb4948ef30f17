/*
 * Builds the tree of `admin` subcommands and runs the chosen one against the store. Parsing does
 * no work on the store: option values land in shared fields such as key_, playerId_ and limit_,
 * and the chosen leaf's callback puts its member function in command_. Run calls command_
 * afterwards and turns an exception into a message and exit code 1. Commands on stored data open
 * the store, work inside one Read or Write transaction, and hand both a text and a JSON form to
 * Print.
 */
#include "app/AdminCommands.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>

#include "api/Allowance.h"
#include "api/Catalog.h"
#include "api/Clock.h"
#include "api/EconomyService.h"
#include "api/JsonInput.h"
#include "api/Metrics.h"
#include "app/SeedData.h"
#include "store/Store.h"

namespace SnapOpen::server {

namespace {

// Pending migrations are applied before the store is handed back, so even a reading command such
// as `player list` can change the schema. The two migrate commands therefore open the store
// directly.
std::unique_ptr<Store> OpenMigrated(const ServerConfig& config) {
  auto store = Store::Open(config.StoreUrl(), 1);
  store->Migrate(SystemMilliseconds());
  return store;
}

// Converts between day counts and the store's millisecond times: 20811 days, which is 2026-12-24,
// times this gives 1,798,070,400,000, midnight UTC of that day.
constexpr std::int64_t kDayMs = 86'400'000;

// "2026-12-24" → days since 1970-01-01; throws for anything else.
std::int64_t ParseDay(const std::string& text) {
  unsigned y = 0, m = 0, d = 0;
  char tail = 0;
  // The extra %c catches text left over after the day: "2026-12-2x" converts four fields instead
  // of three and is refused, though it has ten characters.
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4u-%2u-%2u%c", &y, &m, &d, &tail) != 3)
    throw std::invalid_argument("--since must be a day as YYYY-MM-DD, not \"" + text + "\"");
  const std::chrono::year_month_day day{std::chrono::year(static_cast<int>(y)), std::chrono::month(m),
                                        std::chrono::day(d)};
  // A day can be well formed and still not exist. Without this test 2026-02-30 would be carried
  // over to 2 March by the conversion to sys_days.
  if (!day.ok()) throw std::invalid_argument("--since names no calendar day: \"" + text + "\"");
  return std::chrono::sys_days(day).time_since_epoch().count();
}

// The inverse of ParseDay, for a count of days and not of milliseconds: 0 gives "1970-01-01" and
// 20811 gives "2026-12-24".
std::string FormatDay(std::int64_t days) {
  const std::chrono::year_month_day day{std::chrono::sys_days(std::chrono::days(days))};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()));
  return text;
}

// Keeps an absent value apart from an empty one in the JSON: absent becomes null, while "" stays a
// string. The text forms show "-" for an absent value.
nlohmann::json OrNull(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace

// CLI11 keeps references to the fields bound here and the callbacks capture `this`, so the object
// must stay at one address until parsing and Run are done. It must also be built before the
// command line is parsed.
AdminCommands::AdminCommands(CLI::App& app, ServerConfig& config) : config_(config) {
  admin_ = app.add_subcommand("admin", "manage the store: title data, catalogue, players, events, claims, schema");
  // Exactly one subcommand is demanded here and again at each group below, so a bare `admin` or
  // `admin player` is a parse error and does not reach Run without a command.
  admin_->require_subcommand(1);
  ServerConfig::AddStoreOptions(*admin_, config_);
  ServerConfig::AddBudgetOptions(*admin_, config_);
  admin_->add_flag("--json", json_, "print JSON for scripts");

  auto* title = admin_->add_subcommand("title-data", "title data")->require_subcommand(1);
  auto* set = title->add_subcommand("set", "store the JSON text of FILE under KEY");
  set->add_option("KEY", key_, "title-data key, such as lockInfo")->required();
  set->add_option("FILE", file_, "a JSON file")->required()->check(CLI::ExistingFile);
  // The callback fires while the command line is still being parsed, so it just notes what to do.
  // Calling TitleDataSet here would throw its errors through the parser instead of into Run's
  // handler. The other leaves follow the same pattern.
  set->callback([this] { command_ = [this] { return TitleDataSet(); }; });

  auto* catalog = admin_->add_subcommand("catalog", "catalogue")->require_subcommand(1);
  auto* load = catalog->add_subcommand("load", "check and store the catalogue in FILE");
  load->add_option("FILE", file_, "a catalogue JSON file")->required()->check(CLI::ExistingFile);
  load->callback([this] { command_ = [this] { return CatalogLoad(); }; });

  auto* player = admin_->add_subcommand("player", "players")->require_subcommand(1);
  auto* list = player->add_subcommand("list", "list players, oldest first");
  // One limit_ serves four leaves: player list, players suspect, events list and claims refused.
  // They can share it because a command line selects a single leaf. The range is checked during
  // parsing, so those commands do not test it again.
  list->add_option("--limit", limit_, "at most this many")->check(CLI::Range(1, 100000));
  list->callback([this] { command_ = [this] { return PlayerList(); }; });
  auto* show = player->add_subcommand(
      "show", "profile, balances, items, user data, statistics, allowances and refused or deferred claims");
  show->add_option("PLAYER_ID", playerId_)->required();
  show->callback([this] { command_ = [this] { return PlayerShow(); }; });
  auto* grant = player->add_subcommand("grant", "add AMOUNT of CURRENCY to a player's balance, with a ledger row");
  grant->add_option("PLAYER_ID", playerId_)->required();
  grant->add_option("CURRENCY", currency_, "a currency of the catalogue, such as GM")->required();
  // The amount is kept as text, and PlayerGrant applies its own digit and range rules to it.
  grant->add_option("AMOUNT", amount_, "a whole number above 0, in decimal digits")->required();
  grant->add_option("--reason", reason_, "why, kept in the ledger")->required();
  grant->callback([this] { command_ = [this] { return PlayerGrant(); }; });
  auto* grantHats = player->add_subcommand("grant-hats", "grant catalogue hats to a player");
  grantHats->add_option("PLAYER_ID", playerId_)->required();
  // Takes one or more ids: `grant-hats P A B` puts P in playerId_ and both A and B in hatIds_.
  grantHats->add_option("HAT_ID", hatIds_, "hat ids of the catalogue")->required();
  grantHats->callback([this] { command_ = [this] { return PlayerGrantHats(); }; });

  auto* players = admin_->add_subcommand("players", "players across the store")->require_subcommand(1);
  auto* suspect = players->add_subcommand("suspect", "players whose claims were refused, most refusals first");
  suspect->add_option("--since", since_, "from this day on, YYYY-MM-DD");
  suspect->add_option("--limit", limit_, "at most this many")->check(CLI::Range(1, 100000));
  suspect->callback([this] { command_ = [this] { return PlayersSuspect(); }; });

  auto* events = admin_->add_subcommand("events", "analytics events")->require_subcommand(1);
  auto* summary = events->add_subcommand("summary", "counts by name and day of arrival (UTC)");
  summary->add_option("--since", since_, "from this day on, YYYY-MM-DD");
  summary->callback([this] { command_ = [this] { return EventsSummary(); }; });
  auto* eventList = events->add_subcommand("list", "one player's events, oldest first");
  eventList->add_option("--player", playerId_, "the player's id")->required();
  eventList->add_option("--limit", limit_, "at most this many")->check(CLI::Range(1, 100000));
  eventList->callback([this] { command_ = [this] { return EventsList(); }; });

  auto* claims = admin_->add_subcommand("claims", "match payout claims")->require_subcommand(1);
  auto* refused = claims->add_subcommand("refused", "one player's refused claims, newest first");
  refused->add_option("--player", playerId_, "the player's id")->required();
  refused->add_option("--limit", limit_, "at most this many")->check(CLI::Range(1, 100000));
  refused->callback([this] { command_ = [this] { return ClaimsRefused(); }; });

  auto* migrate = admin_->add_subcommand("migrate", "schema migrations")->require_subcommand(1);
  migrate->add_subcommand("status", "applied and pending migrations")->callback([this] {
    command_ = [this] { return MigrateStatus(); };
  });
  migrate->add_subcommand("apply", "apply pending migrations")->callback([this] {
    command_ = [this] { return MigrateApply(); };
  });

  // Let --json, --db and the like stand after the command words too.
  std::function<void(CLI::App*)> fallThrough = [&](CLI::App* command) {
    // The empty filter makes CLI11 return the subcommands that were added; the call without an
    // argument would give just those already parsed, none at this point. Fallthrough is needed at
    // both the group and the leaf, since an unknown option climbs one parent at a time: in `admin
    // player list --json` it goes from list to player to admin. The walk must come after the last
    // add_subcommand, or later commands would miss it.
    for (auto* sub : command->get_subcommands({})) {
      sub->fallthrough();
      fallThrough(sub);
    }
  };
  fallThrough(admin_);
}

// Has meaning once the command line has been parsed; before that it is false.
bool AdminCommands::Chosen() const { return admin_->parsed(); }

// The one place where command errors are handled. Commands throw std::invalid_argument for bad
// input and let store errors pass through; both end as a line on standard error and exit code 1,
// leaving standard output to results.
int AdminCommands::Run() {
  try {
    return command_();
  } catch (const std::exception& e) {
    std::cerr << "snapopen-server admin: " << e.what() << "\n";
    return 1;
  }
}

// Callers build both forms and one is written. The text must bring its own final newline, while
// the JSON form gets one here.
void AdminCommands::Print(const std::string& text, const nlohmann::json& json) const {
  if (json_) std::cout << json.dump(2) << "\n";
  else std::cout << text;
}

// The key, the file and the pairing of the two are checked before the store is opened, so refused
// input changes nothing, not even by applying pending migrations.
int AdminCommands::TitleDataSet() {
  if (!JsonInput::IsIdentifier(key_, 64)) throw std::invalid_argument("KEY must be letters, digits, _ . or -");
  const auto value = SeedData::ReadJsonFile(file_);
  SeedData::CheckTitleData(key_, value);
  auto store = OpenMigrated(config_);
  store->Write([&](StoreTransaction& tx) { tx.SetTitleData(key_, value, SystemMilliseconds()); });
  Print("title data \"" + key_ + "\" set (" + std::to_string(value.size()) + " bytes)\n",
        {{"key", key_}, {"bytes", value.size()}});
  return 0;
}

int AdminCommands::CatalogLoad() {
  const auto document = SeedData::ReadJsonFile(file_);
  // Parsing comes before the store is opened, so a document that makes Parse throw leaves the
  // stored catalogue as it was.
  const auto catalog = Catalog::Parse(document);
  auto store = OpenMigrated(config_);
  const auto revision = store->Write([&](StoreTransaction& tx) {
    tx.SetCatalog(document, SystemMilliseconds());
    // Read in the same transaction as the write, so the number reported belongs to this load and
    // not to one made by another process just after it. The value is there to dereference because
    // SetCatalog has just stored a catalogue.
    return *tx.CatalogRevision();
  });
  Print("catalogue loaded as revision " + std::to_string(revision) + "\n", {{"revision", revision}});
  return 0;
}

// With no players the command still succeeds, printing "0 player(s)" or an empty JSON array.
int AdminCommands::PlayerList() {
  auto store = OpenMigrated(config_);
  const auto players = store->Read([&](StoreTransaction& tx) { return tx.ListPlayers(limit_, 0); });
  nlohmann::json json = nlohmann::json::array();
  std::ostringstream text;
  for (const auto& p : players) {
    json.push_back({{"playerId", p.id}, {"displayName", OrNull(p.displayName)}, {"createdAt", p.createdAt}});
    text << p.id << "  " << p.displayName.value_or("-") << "\n";
  }
  text << players.size() << " player(s)\n";
  Print(text.str(), json);
  return 0;
}

// Gathers everything into `json` within one read transaction, then renders the text from that same
// object after the transaction has ended. Both forms therefore agree, and a field added to the
// text must first be added to the JSON.
int AdminCommands::PlayerShow() {
  auto store = OpenMigrated(config_);
  nlohmann::json json;
  const bool found = store->Read([&](StoreTransaction& tx) {
    const auto player = tx.FindPlayer(playerId_);
    if (!player) return false;
    nlohmann::json balances = nlohmann::json::object(), ledger = nlohmann::json::object();
    for (const auto& [currency, amount] : tx.Balances(playerId_)) {
      balances[currency] = amount;
      // Set beside the balance so that a difference between the stored balance and the sum of its
      // ledger rows shows up in the output.
      ledger[currency] = tx.LedgerSum(playerId_, currency);
    }
    nlohmann::json items = nlohmann::json::array();
    for (const auto& item : tx.Items(playerId_))
      items.push_back({{"itemId", item.itemId}, {"itemClass", item.itemClass}, {"customData", item.customData}});
    nlohmann::json statistics = nlohmann::json::object();
    for (const auto& stat : tx.Statistics(playerId_)) statistics[stat.name] = stat.value;
    Metrics metrics;
    // Allowance cannot be built without a Metrics, so a local one is made for this call. The
    // budgets come from config_.api, which the budget options on `admin` fill, so the figures
    // depend on the options given to this command.
    Allowance allowance(config_.api, SystemMilliseconds, metrics);
    nlohmann::json claims = nlohmann::json::array();
    for (const auto& refusal : tx.ClaimRefusals(playerId_, kClaimsShown))
      claims.push_back({{"kind", refusal.kind},
                        {"detail", refusal.detail},
                        {"deferred", refusal.deferred},
                        {"at", refusal.at}});
    json = {{"playerId", player->id},
            {"displayName", OrNull(player->displayName)},
            {"createdAt", player->createdAt},
            {"balances", balances},
            {"ledgerSums", ledger},
            {"items", items},
            {"userData", tx.UserData(playerId_)},
            {"statistics", statistics},
            {"allowances", allowance.Describe(tx, playerId_)},
            {"claims", claims}};
    return true;
  });
  // Thrown once the read is over; the lambda returned false before filling `json`, which the code
  // below relies on being complete.
  if (!found) throw std::invalid_argument("no player " + playerId_);
  std::ostringstream text;
  text << "player " << json["playerId"].get<std::string>() << "\n"
       << "  name: " << (json["displayName"].is_null() ? "-" : json["displayName"].get<std::string>()) << "\n";
  for (const auto& [currency, amount] : json["balances"].items())
    text << "  " << currency << ": " << amount << " (ledger " << json["ledgerSums"][currency] << ")\n";
  text << "  items:";
  for (const auto& item : json["items"]) {
    text << " " << item["itemId"].get<std::string>();
    // Custom data is joined in brackets after the item id: an item X with a=1 and b=2 prints as
    // X(a=1,b=2), and one without data prints as plain X. The values must be JSON strings, or get
    // throws.
    std::string data;
    for (const auto& [key, value] : item["customData"].items())
      data += (data.empty() ? "" : ",") + key + "=" + value.get<std::string>();
    if (!data.empty()) text << "(" << data << ")";
  }
  text << "\n  user data:";
  for (const auto& [key, value] : json["userData"].items()) text << " " << key << "=" << value.get<std::string>();
  text << "\n  statistics:";
  for (const auto& [name, value] : json["statistics"].items()) text << " " << name << "=" << value;
  text << "\n  allowances:";
  for (const auto& [kind, budget] : json["allowances"].items()) {
    // A null "available" stands for a budget without a limit. Otherwise what is left is shown
    // against the capacity, so 3 left of 10 prints as 3/10.
    if (budget["available"].is_null()) text << " " << kind << "=unlimited";
    else text << " " << kind << "=" << budget["available"] << "/" << budget["capacity"];
  }
  text << "\n  refused or deferred claims:" << (json["claims"].empty() ? " none" : "") << "\n";
  for (const auto& claim : json["claims"])
    text << "    " << FormatDay(claim["at"].get<std::int64_t>() / kDayMs) << " "
         << (claim["deferred"].get<bool>() ? "deferred " : "refused ") << claim["kind"].get<std::string>() << ": "
         << claim["detail"].get<std::string>() << "\n";
  Print(text.str(), json);
  return 0;
}

int AdminCommands::PlayersSuspect() {
  // Without --since the range starts at 0, the beginning of 1970. A given day becomes its midnight
  // in UTC, and a malformed one throws here, before the store is opened and migrated.
  const std::int64_t since = since_.empty() ? 0 : ParseDay(since_) * kDayMs;
  auto store = OpenMigrated(config_);
  const auto suspects = store->Read([&](StoreTransaction& tx) { return tx.Suspects(since, limit_); });
  nlohmann::json json = nlohmann::json::array();
  std::ostringstream text;
  for (const auto& s : suspects) {
    json.push_back({{"playerId", s.playerId},
                    {"displayName", OrNull(s.displayName)},
                    {"refused", s.refused},
                    {"deferred", s.deferred}});
    text << s.playerId << "  " << s.displayName.value_or("-") << "  refused " << s.refused << ", deferred "
         << s.deferred << "\n";
  }
  text << suspects.size() << " player(s) with refused claims\n";
  Print(text.str(), json);
  return 0;
}

// Grants through EconomyService instead of writing items directly, so the service's own handling
// of hats applies. The Metrics and Allowance are there to construct it, and must outlive the
// transaction below.
int AdminCommands::PlayerGrantHats() {
  auto store = OpenMigrated(config_);
  Metrics metrics;
  Allowance allowance(config_.api, SystemMilliseconds, metrics);
  EconomyService economy(config_.api, SystemMilliseconds, allowance);
  const auto granted = store->Write([&](StoreTransaction& tx) {
    // Checked inside the write transaction and ahead of the grant, so an unknown id ends the
    // command before GrantHats is called.
    if (!tx.FindPlayer(playerId_)) throw std::invalid_argument("no player " + playerId_);
    return economy.GrantHats(tx, playerId_, hatIds_);
  });
  std::string text = "granted";
  // The text repeats the ids asked for, while the JSON carries the items the service returned.
  for (const auto& id : hatIds_) text += " " + id;
  Print(text + " to " + playerId_ + "\n", {{"playerId", playerId_}, {"items", granted["items"]}});
  return 0;
}

// Prints one row per name and day, then totals by name. The totals appear in the text form alone;
// a script reading the JSON adds up the rows itself.
int AdminCommands::EventsSummary() {
  const std::int64_t since = since_.empty() ? 0 : ParseDay(since_) * kDayMs;
  auto store = OpenMigrated(config_);
  const auto counts = store->Read([&](StoreTransaction& tx) { return tx.CountEventsByDay(since); });
  nlohmann::json json = nlohmann::json::array();
  std::map<std::string, std::int64_t> totals;
  std::ostringstream text;
  for (const auto& c : counts) {
    // c.day is already a count of days, so it goes to FormatDay without division, unlike `since`,
    // which is in milliseconds.
    json.push_back({{"day", FormatDay(c.day)}, {"name", c.name}, {"count", c.count}});
    text << FormatDay(c.day) << "  " << c.name << "  " << c.count << "\n";
    // A name's first row starts from 0, so days with 3 and 4 events of one name total 7. The map
    // also puts the totals in name order.
    totals[c.name] += c.count;
  }
  text << "totals:\n";
  for (const auto& [name, count] : totals) text << "  " << name << "  " << count << "\n";
  if (totals.empty()) text << "  no events\n";
  Print(text.str(), json);
  return 0;
}

int AdminCommands::EventsList() {
  auto store = OpenMigrated(config_);
  const auto events = store->Read([&](StoreTransaction& tx) {
    // Makes a mistyped id an error; without it the result would look like a player who has no
    // events.
    if (!tx.FindPlayer(playerId_)) throw std::invalid_argument("no player " + playerId_);
    return tx.PlayerEvents(playerId_, limit_);
  });
  nlohmann::json json = nlohmann::json::array();
  std::ostringstream text;
  for (const auto& e : events) {
    json.push_back({{"name", e.name},
                    {"params", nlohmann::json::parse(e.params)},
                    {"clientTime", OrNull(e.clientTime)},
                    {"receivedAt", e.receivedAt}});
    text << e.clientTime.value_or("-") << "  " << e.name << "  " << e.params << "\n";
  }
  text << events.size() << " event(s)\n";
  Print(text.str(), json);
  return 0;
}

// Follows EventsList: an unknown player is an error, and the stored claim text is parsed for the
// JSON but printed as it stands in the text form. Times are raw createdAt values in both forms.
int AdminCommands::ClaimsRefused() {
  auto store = OpenMigrated(config_);
  const auto claims = store->Read([&](StoreTransaction& tx) {
    if (!tx.FindPlayer(playerId_)) throw std::invalid_argument("no player " + playerId_);
    return tx.RefusedClaims(playerId_, limit_);
  });
  nlohmann::json json = nlohmann::json::array();
  std::ostringstream text;
  for (const auto& c : claims) {
    json.push_back({{"claim", nlohmann::json::parse(c.claim)}, {"code", c.code}, {"reason", c.reason},
                    {"createdAt", c.createdAt}});
    text << c.createdAt << "  " << c.code << "  " << c.claim << "  " << c.reason << "\n";
  }
  text << claims.size() << " refused claim(s)\n";
  Print(text.str(), json);
  return 0;
}

int AdminCommands::PlayerGrant() {
  if (reason_.empty() || reason_.size() > 200) throw std::invalid_argument("--reason must be 1 to 200 characters");
  std::int64_t amount = 0;
  const auto [end, problem] = std::from_chars(amount_.data(), amount_.data() + amount_.size(), amount);
  // This test turns away an empty amount, "-5" and "12x"; from_chars alone would accept the minus
  // sign and stop quietly at the x. A number too large for 64 bits, such as 9223372036854775808,
  // passes here and is caught through `problem`. Leading zeros are allowed, so "007" grants 7.
  const bool digits = !amount_.empty() && amount_.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || problem != std::errc{} || end != amount_.data() + amount_.size() || amount <= 0 ||
      amount > config_.api.maxBalance)
    throw std::invalid_argument("AMOUNT must be a whole number from 1 to " + std::to_string(config_.api.maxBalance) +
                                " in decimal digits, not \"" + amount_ + "\"");
  auto store = OpenMigrated(config_);
  // The player check, the currency check and the addition share one write transaction, so the
  // catalogue and the player they rely on cannot change between them.
  const std::int64_t balance = store->Write([&](StoreTransaction& tx) {
    if (!tx.FindPlayer(playerId_)) throw std::invalid_argument("no player " + playerId_);
    const auto catalog = tx.Catalog();
    // A store with no catalogue yet is refused in the same way as an unknown currency, as there is
    // nothing to check the code against.
    if (!catalog || !Catalog::Parse(catalog->document).HasCurrency(currency_))
      throw std::invalid_argument("\"" + currency_ + "\" is not a currency of the catalogue");
    const auto after = tx.AddToBalance(playerId_, currency_, amount, config_.api.maxBalance, "admin grant: " + reason_,
                                       SystemMilliseconds());
    // An empty result means the new balance would pass the limit. The earlier check on the amount
    // does not cover this: with a limit of 1000 and a balance of 990, an amount of 20 is allowed
    // there and refused here.
    if (!after)
      throw std::invalid_argument("the " + currency_ + " balance would pass its limit of " +
                                  std::to_string(config_.api.maxBalance));
    return *after;
  });
  Print("granted " + std::to_string(amount) + " " + currency_ + " to " + playerId_ + "; balance " +
            std::to_string(balance) + "\n",
        {{"playerId", playerId_}, {"currency", currency_}, {"granted", amount}, {"balance", balance}});
  return 0;
}

// Opens the store without migrating it, because OpenMigrated would apply the very migrations this
// command is meant to report as pending.
int AdminCommands::MigrateStatus() {
  auto store = Store::Open(config_.StoreUrl(), 1);
  const auto state = store->Migration();
  nlohmann::json applied = nlohmann::json::array();
  std::ostringstream text;
  text << "store: " << store->Describe() << "\nschema version " << state.current << " of " << state.latest
       << (state.IsCurrent() ? " (current)" : " (migrations pending)") << "\n";
  for (const auto& m : store->AppliedMigrations()) {
    applied.push_back({{"version", m.version}, {"name", m.name}, {"appliedAt", m.appliedAt}});
    text << "  " << m.version << "  " << m.name << "\n";
  }
  Print(text.str(), {{"store", store->Describe()},
                     {"current", state.current},
                     {"latest", state.latest},
                     {"pending", state.latest - state.current},
                     {"applied", applied}});
  return 0;
}

// Calls Migrate itself to report how many it applied. Going through OpenMigrated would discard
// that count and leave nothing for a second call to apply.
int AdminCommands::MigrateApply() {
  auto store = Store::Open(config_.StoreUrl(), 1);
  const int applied = store->Migrate(SystemMilliseconds());
  Print(std::to_string(applied) + " migration(s) applied\n", {{"applied", applied}});
  return 0;
}

}  // namespace SnapOpen::server
