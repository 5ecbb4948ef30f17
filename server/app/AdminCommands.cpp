#include "app/AdminCommands.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <sstream>

#include "api/Catalog.h"
#include "api/Clock.h"
#include "api/JsonInput.h"
#include "app/SeedData.h"
#include "store/Store.h"

namespace SnapOpen::server {

namespace {

std::unique_ptr<Store> OpenMigrated(const ServerConfig& config) {
  auto store = Store::Open(config.StoreUrl(), 1);
  store->Migrate(SystemMilliseconds());
  return store;
}

nlohmann::json OrNull(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace

AdminCommands::AdminCommands(CLI::App& app, ServerConfig& config) : config_(config) {
  admin_ = app.add_subcommand("admin", "manage the store: title data, catalogue, players, schema");
  admin_->require_subcommand(1);
  ServerConfig::AddStoreOptions(*admin_, config_);
  admin_->add_flag("--json", json_, "print JSON for scripts");

  auto* title = admin_->add_subcommand("title-data", "title data")->require_subcommand(1);
  auto* set = title->add_subcommand("set", "store the JSON text of FILE under KEY");
  set->add_option("KEY", key_, "title-data key, such as lockInfo")->required();
  set->add_option("FILE", file_, "a JSON file")->required()->check(CLI::ExistingFile);
  set->callback([this] { command_ = [this] { return TitleDataSet(); }; });

  auto* catalog = admin_->add_subcommand("catalog", "catalogue")->require_subcommand(1);
  auto* load = catalog->add_subcommand("load", "check and store the catalogue in FILE");
  load->add_option("FILE", file_, "a catalogue JSON file")->required()->check(CLI::ExistingFile);
  load->callback([this] { command_ = [this] { return CatalogLoad(); }; });

  auto* player = admin_->add_subcommand("player", "players")->require_subcommand(1);
  auto* list = player->add_subcommand("list", "list players, oldest first");
  list->add_option("--limit", limit_, "at most this many")->check(CLI::Range(1, 100000));
  list->callback([this] { command_ = [this] { return PlayerList(); }; });
  auto* show = player->add_subcommand("show", "profile, balances, items, user data and statistics");
  show->add_option("PLAYER_ID", playerId_)->required();
  show->callback([this] { command_ = [this] { return PlayerShow(); }; });

  auto* migrate = admin_->add_subcommand("migrate", "schema migrations")->require_subcommand(1);
  migrate->add_subcommand("status", "applied and pending migrations")->callback([this] {
    command_ = [this] { return MigrateStatus(); };
  });
  migrate->add_subcommand("apply", "apply pending migrations")->callback([this] {
    command_ = [this] { return MigrateApply(); };
  });

  // Let --json, --db and the like stand after the command words too.
  std::function<void(CLI::App*)> fallThrough = [&](CLI::App* command) {
    for (auto* sub : command->get_subcommands({})) {
      sub->fallthrough();
      fallThrough(sub);
    }
  };
  fallThrough(admin_);
}

bool AdminCommands::Chosen() const { return admin_->parsed(); }

int AdminCommands::Run() {
  try {
    return command_();
  } catch (const std::exception& e) {
    std::cerr << "snapopen-server admin: " << e.what() << "\n";
    return 1;
  }
}

void AdminCommands::Print(const std::string& text, const nlohmann::json& json) const {
  if (json_) std::cout << json.dump(2) << "\n";
  else std::cout << text;
}

int AdminCommands::TitleDataSet() {
  if (!JsonInput::IsIdentifier(key_, 64)) throw std::invalid_argument("KEY must be letters, digits, _ . or -");
  const auto value = SeedData::ReadJsonFile(file_);
  auto store = OpenMigrated(config_);
  store->Write([&](StoreTransaction& tx) { tx.SetTitleData(key_, value, SystemMilliseconds()); });
  Print("title data \"" + key_ + "\" set (" + std::to_string(value.size()) + " bytes)\n",
        {{"key", key_}, {"bytes", value.size()}});
  return 0;
}

int AdminCommands::CatalogLoad() {
  const auto document = SeedData::ReadJsonFile(file_);
  const auto catalog = Catalog::Parse(document);
  auto store = OpenMigrated(config_);
  const auto revision = store->Write([&](StoreTransaction& tx) {
    tx.SetCatalog(document, SystemMilliseconds());
    return *tx.CatalogRevision();
  });
  Print("catalogue loaded as revision " + std::to_string(revision) + "\n", {{"revision", revision}});
  return 0;
}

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

int AdminCommands::PlayerShow() {
  auto store = OpenMigrated(config_);
  nlohmann::json json;
  const bool found = store->Read([&](StoreTransaction& tx) {
    const auto player = tx.FindPlayer(playerId_);
    if (!player) return false;
    nlohmann::json balances = nlohmann::json::object(), ledger = nlohmann::json::object();
    for (const auto& [currency, amount] : tx.Balances(playerId_)) {
      balances[currency] = amount;
      ledger[currency] = tx.LedgerSum(playerId_, currency);
    }
    nlohmann::json items = nlohmann::json::array();
    for (const auto& item : tx.Items(playerId_))
      items.push_back({{"itemId", item.itemId}, {"itemClass", item.itemClass}, {"customData", item.customData}});
    nlohmann::json statistics = nlohmann::json::object();
    for (const auto& stat : tx.Statistics(playerId_)) statistics[stat.name] = stat.value;
    json = {{"playerId", player->id},
            {"displayName", OrNull(player->displayName)},
            {"createdAt", player->createdAt},
            {"balances", balances},
            {"ledgerSums", ledger},
            {"items", items},
            {"userData", tx.UserData(playerId_)},
            {"statistics", statistics}};
    return true;
  });
  if (!found) throw std::invalid_argument("no player " + playerId_);
  std::ostringstream text;
  text << "player " << json["playerId"].get<std::string>() << "\n"
       << "  name: " << (json["displayName"].is_null() ? "-" : json["displayName"].get<std::string>()) << "\n";
  for (const auto& [currency, amount] : json["balances"].items())
    text << "  " << currency << ": " << amount << " (ledger " << json["ledgerSums"][currency] << ")\n";
  text << "  items:";
  for (const auto& item : json["items"]) text << " " << item["itemId"].get<std::string>();
  text << "\n  user data:";
  for (const auto& [key, value] : json["userData"].items()) text << " " << key << "=" << value.get<std::string>();
  text << "\n  statistics:";
  for (const auto& [name, value] : json["statistics"].items()) text << " " << name << "=" << value;
  text << "\n";
  Print(text.str(), json);
  return 0;
}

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

int AdminCommands::MigrateApply() {
  auto store = Store::Open(config_.StoreUrl(), 1);
  const int applied = store->Migrate(SystemMilliseconds());
  Print(std::to_string(applied) + " migration(s) applied\n", {{"applied", applied}});
  return 0;
}

}  // namespace SnapOpen::server
