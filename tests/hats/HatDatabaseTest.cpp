/*
 * Checks how a hat catalogue is validated, loaded and searched. Most tests build a small catalogue
 * in memory; others feed JSON text to FromJson or go through Load, once with a missing directory
 * and once with the game's own assets. Lookups hand out references to the catalogue's own objects,
 * so the tests compare addresses as well as ids. An unknown id falls back to the classic hat,
 * while a bad position or a broken catalogue throws.
 */
#include "hats/HatDatabase.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "platform/core/Random.h"

namespace SnapOpen {
namespace {

// Fills in only the id and the model and leaves the other fields at their defaults. The default
// model is one the catalogue knows, so a test that is about ids is not refused over its model.
HatItem Item(std::string id, std::string model = "top") {
  HatItem h;
  h.id = std::move(id);
  h.model = std::move(model);
  return h;
}

// A small catalogue: position 0 is not the classic hat; one hat was renamed.
HatDatabase SmallCatalogue() {
  HatItem crown = Item("goldencrown_hat", "golden_crown");
  // A former id may have an underscore inside its name, which a current id may not: the same text
  // used as an id is rejected further down.
  crown.formerIds = {"golden_crown_hat"};
  // The order matters to the tests: classic_hat has to be at position 1, rocket_hat is read back
  // at position 2, and with five hats 5 is the first position out of range.
  return HatDatabase({Item("top_hat"), Item("classic_hat", ""), Item("rocket_hat", "rocket"), crown,
                      Item("a_hat", "crown")});
}

TEST(HatDatabaseTest, LooksHatsUpByIdWithLevelsAndFallsBackToClassic) {
  HatDatabase db = SmallCatalogue();
  struct Case {
    const char* name;
    const char* expected;
  };
  // Ids are split at underscores, and with three pieces the first one plus "_hat" is looked up:
  // "a_b_c" gives "a_hat". "golden_crown_hat" has three pieces too, so its match as a former id
  // must win; the split alone would look for "golden_hat" and end at the classic hat.
  const Case cases[] = {
      {"rocket_hat", "rocket_hat"},
      {"rocket_hat_3", "rocket_hat"},           // a battle-pass level
      {"rocket_x_y", "rocket_hat"},             // three pieces: the first names the hat
      {"a_b_c", "a_hat"},
      {"goldencrown_hat_2", "goldencrown_hat"},
      {"golden_crown_hat", "goldencrown_hat"},  // its former id, in older saves
      {"golden_crown_hat_2", "goldencrown_hat"},
      {"rocket", "classic_hat"},                // one piece: looked up as it is
      {"Rocket_hat", "classic_hat"},            // case matters
      {"unknown_hat", "classic_hat"},
      {"", "classic_hat"},
      {"_", "classic_hat"},
      {"__", "classic_hat"},
  };
  // The quotes keep the empty name visible in a failure message.
  for (const Case& c : cases) EXPECT_EQ(db.GetHatItem(c.name).id, c.expected) << '"' << c.name << '"';
}

TEST(HatDatabaseTest, LookupsReturnTheCatalogueObjectsThemselves) {
  HatDatabase db = SmallCatalogue();
  // Addresses are compared, not ids: a level in the name must not produce a separate object, since
  // a rarity set through one reference has to be seen through the others.
  EXPECT_EQ(&db.GetHatItem("rocket_hat"), &db.GetHatItem(std::string("rocket_hat_3")));
  EXPECT_EQ(&db.GetClassic(), &db.GetHatItem(1));
  EXPECT_NE(&db.GetClassic(), &db.GetHatItem(0));
  // The one field that changes at run time changes for every holder of the hat.
  db.GetHatItem("rocket_hat_2").rarity = ItemRarity::Gold;
  EXPECT_EQ(db.GetHatItem(2).rarity, ItemRarity::Gold);
}

TEST(HatDatabaseTest, NoIdAtAllGivesTheClassicHat) {
  HatDatabase db = SmallCatalogue();
  // A typed null pointer, so that the C-string form of the lookup is the one under test.
  const char* none = nullptr;
  EXPECT_EQ(&db.GetHatItem(none), &db.GetClassic());
  EXPECT_EQ(&db.GetHatItem(std::optional<std::string>()), &db.GetClassic());
  EXPECT_EQ(db.GetHatItem(std::optional<std::string>("rocket_hat")).id, "rocket_hat");
}

// Unlike an unknown id, a bad position has no fallback. With five hats, 5 is one past the end, and
// -1 is refused too.
TEST(HatDatabaseTest, PositionsOutsideTheListThrow) {
  HatDatabase db = SmallCatalogue();
  EXPECT_THROW(db.GetHatItem(5), std::out_of_range);
  EXPECT_THROW(db.GetHatItem(-1), std::out_of_range);
}

TEST(HatDatabaseTest, RandomPicksCoverTheWholeListAndFollowTheSeed) {
  HatDatabase db = SmallCatalogue();
  engine::Random::InitState(7);
  std::set<const HatItem*> seen;
  std::vector<const HatItem*> first;
  // With five hats, the chance that 400 even picks miss a given one is 0.8 to the power 400,
  // practically nil, and the fixed seed makes the outcome repeatable anyway.
  for (int i = 0; i < 400; ++i) {
    const HatItem* pick = &db.GetRandom();
    seen.insert(pick);
    if (i < 20) first.push_back(pick);
  }
  EXPECT_EQ(seen.size(), db.size());  // position 0 and the classic hat included

  // The same seed on the same database must give the first 20 picks again. The comparison by
  // pointer works because the catalogue object has not been rebuilt in between.
  engine::Random::InitState(7);
  for (const HatItem* expected : first) EXPECT_EQ(&db.GetRandom(), expected);
}

TEST(HatDatabaseTest, RejectsCataloguesThatBreakItsRules) {
  const std::vector<std::pair<const char*, std::vector<HatItem>>> cases = {
      {"classic not at position 1", {Item("classic_hat", ""), Item("top_hat")}},
      {"too short", {Item("classic_hat", "")}},
      {"duplicate id", {Item("top_hat"), Item("classic_hat", ""), Item("top_hat")}},
      {"empty id", {Item("top_hat"), Item("classic_hat", ""), Item("")}},
      {"unknown model", {Item("top_hat"), Item("classic_hat", ""), Item("odd_hat", "teapot")}},
      {"an id with an underscore in its name", {Item("top_hat"), Item("classic_hat", ""), Item("golden_crown_hat")}},
      {"an id without \"_hat\"", {Item("top_hat"), Item("classic_hat", ""), Item("crown")}},
      {"an id that is only \"_hat\"", {Item("top_hat"), Item("classic_hat", ""), Item("_hat")}},
      {"a former id that is an id", [] {
         // Built in a lambda called on the spot, because formerIds has to be set after Item
         // returns. The former id would make "classic_hat" name two hats.
         HatItem top = Item("top_hat");
         top.formerIds = {"classic_hat"};
         return std::vector<HatItem>{top, Item("classic_hat", "")};
       }()},
  };
  // The braces matter: HatDatabase(hats) as a statement would be read as the declaration of a
  // variable called hats, not as a construction from the list.
  for (const auto& [what, hats] : cases) EXPECT_THROW(HatDatabase{hats}, HatCatalogueError) << what;
}

TEST(HatDatabaseTest, MalformedFilesGiveErrorsThatSayWhatIsWrong) {
  // Two valid records that the cases below splice faults into. Dropping the last character removes
  // the closing brace, so one more field can be appended before the object is closed again.
  const std::string rocket =
      R"({"id": "rocket_hat", "displayName": "Rocket", "description": "d", "rarity": "Basic", "model": "rocket"})";
  const std::string classic =
      R"({"id": "classic_hat", "displayName": "Classic", "description": "d", "rarity": "Basic", "model": ""})";
  struct Case {
    std::string text;
    std::string says;
  };
  // A spliced "rarity" repeats a key the record already has, and the expected messages show that
  // the later value is the one read. Faults inside a hat are reported with its position, counted
  // from 0.
  const Case cases[] = {
      {"{\"hats\": [", "not valid JSON"},
      {"[]", "\"hats\" array"},
      {R"({"hats": {}})", "\"hats\" array"},
      {R"({"hats": [7]})", "hat 0: each hat must be an object"},
      {R"({"hats": [{"id": "x_hat"}]})", "hat 0: \"displayName\" must be a string"},
      {"{\"hats\": [" + rocket + ", " + classic.substr(0, classic.size() - 1) + ", \"rarity\": 2}]}",
       "hat 1: \"rarity\" must be a string"},
      {"{\"hats\": [" + rocket + ", " + classic.substr(0, classic.size() - 1) + ", \"colour\": \"red\"}]}",
       "hat 1: unknown field \"colour\""},
      {"{\"hats\": [" + rocket + ", " + classic.substr(0, classic.size() - 1) + ", \"eventHat\": 1}]}",
       "\"eventHat\" must be true or false"},
      {"{\"hats\": [" + rocket.substr(0, rocket.size() - 1) + ", \"rarity\": \"Epic\"}, " + classic + "]}",
       "rarity \"Epic\" is not Basic, Rare or Gold"},
      {"{\"hats\": [" + classic + ", " + rocket + "]}", "\"classic_hat\" at position 1"},
      {"{\"hats\": [" + rocket + ", " + classic + ", " + rocket + "]}", "hat 2 (\"rocket_hat\"): the id is used twice"},
  };
  for (const Case& c : cases) {
    try {
      HatDatabase::FromJson(c.text, "test.json");
      // Reached only if the text was accepted. An exception of another type is not caught here and
      // fails the test as well.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const HatCatalogueError& e) {
      const std::string message = e.what();
      // rfind with start 0 can match only at the very beginning, so this checks that the message
      // opens with the source name.
      EXPECT_EQ(message.rfind("test.json: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
  }
  // The two records load when left whole and in the right order, so the errors above come from the
  // planted faults and not from the records themselves.
  EXPECT_NO_THROW(HatDatabase::FromJson("{\"hats\": [" + rocket + ", " + classic + "]}"));
}

TEST(HatDatabaseTest, MissingFileNamesThePath) {
  try {
    // Load takes the assets directory and adds "hats.json" itself; the message must show the full
    // path.
    HatDatabase::Load("/nonexistent/assets");
    ADD_FAILURE() << "loaded a file that is not there";
  } catch (const HatCatalogueError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/assets/hats.json"), std::string::npos) << e.what();
  }
}

// The shipped catalogue: what the rest of the game and the backend rely on.
TEST(HatCatalogueFileTest, HoldsEveryHatTheGameAndBackendName) {
  auto db = HatDatabase::Load(SNAPOPEN_SOURCE_ASSETS);
  ASSERT_GE(db->size(), 24u);  // opponents take positions up to 19
  EXPECT_EQ(db->GetClassic().id, "classic_hat");
  EXPECT_EQ(db->GetHatItem(1).id, "classic_hat");

  const std::pair<const char*, ItemRarity> required[] = {
      {"classic_hat", ItemRarity::Basic}, {"rocket_hat", ItemRarity::Basic},     {"party_hat", ItemRarity::Basic},
      {"top_hat", ItemRarity::Basic},     {"cowboy_hat", ItemRarity::Basic},     {"chef_hat", ItemRarity::Basic},
      {"beanie_hat", ItemRarity::Basic},  {"pirate_hat", ItemRarity::Basic},     {"viking_hat", ItemRarity::Rare},
      {"crown_hat", ItemRarity::Gold},    {"wizard_hat", ItemRarity::Rare},      {"halo_hat", ItemRarity::Gold},
      {"propeller_hat", ItemRarity::Basic}, {"santa_hat", ItemRarity::Basic},    {"bunny_hat", ItemRarity::Basic},
      {"cat_hat", ItemRarity::Basic},     {"frog_hat", ItemRarity::Basic},       {"graduation_hat", ItemRarity::Rare},
      {"sombrero_hat", ItemRarity::Rare}, {"fez_hat", ItemRarity::Basic},        {"flower_hat", ItemRarity::Basic},
      {"astronaut_hat", ItemRarity::Rare}, {"dragon_hat", ItemRarity::Gold},     {"goldencrown_hat", ItemRarity::Gold},
  };
  for (const auto& [id, rarity] : required) {
    // A missing id does not throw but yields the classic hat, so the id has to be compared before
    // the other checks mean anything.
    const HatItem& hat = db->GetHatItem(id);
    EXPECT_EQ(hat.id, id);
    EXPECT_EQ(hat.rarity, rarity) << id;
    EXPECT_FALSE(hat.displayName.empty()) << id;
    EXPECT_GE(hat.description.size(), 20u) << id;
  }

  EXPECT_EQ(db->GetHatItem("golden_crown_hat").id, "goldencrown_hat");  // its id in older saves

  int eventHats = 0;
  // The flag is a bool, added as 0 or 1, so the sum is the number of event hats.
  for (const HatItem& hat : db->hatList()) eventHats += hat.eventHat;
  EXPECT_GE(eventHats, 2);
  EXPECT_FALSE(db->GetClassic().animated);  // the lock tints the classic shackle
}

}  // namespace
}  // namespace SnapOpen
