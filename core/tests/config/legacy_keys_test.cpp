/*
 * Checks how settings written under older keys are carried into the present AppConfig. Each test
 * starts from TOML text: load_text parses it and then applies the legacy step to the parsed
 * result, and saved writes a config back out to show which old keys are gone. The shared rule is
 * that a value already stored in the new place wins over the old key.
 */
#include <gtest/gtest.h>

#include "config/legacy_keys.hpp"
#include "config/settings_reader.hpp"
#include "config/settings_writer.hpp"

namespace legacy_keys_test {

namespace {

using namespace corvane;

// The text is used twice: first for the known settings, then for the old keys. Parsing must come
// first, because the legacy step needs to see which new entries already exist. A parse failure is
// recorded without stopping the test, and a default config is returned so that the caller can go
// on.
AppConfig load_text(const std::string& text) {
  auto c = deserialize_app_config(text);
  EXPECT_TRUE(c) << (c ? "" : c.error().message);
  if (!c) return {};
  apply_legacy_settings_keys(*c, text);
  return *c;
}

std::string saved(const AppConfig& c) {
  auto text = serialize_app_config(c);
  EXPECT_TRUE(text);
  // A failed save yields empty text, after the failure has been recorded.
  return text.value_or("");
}

TEST(LegacyKeys, TopLevelAppSwitchesMoveIntoTheAppTable) {
  struct Case {
    std::string text;
    std::optional<TomlValue> region;  // expected app entries
    std::optional<TomlValue> feasts;
  };
  // The two expected values belong together: in the third case the region is valid, yet it is not
  // moved either because its neighbour has the wrong kind.
  const Case cases[] = {
      {"geneteka_voivodeship = \"mazowieckie\"\nshow_church_feasts = false\n", TomlValue("mazowieckie"),
       TomlValue(false)},
      // An entry already in `app` stays.
      {"geneteka_voivodeship = \"x\"\nshow_church_feasts = false\n[app]\nshow_church_feasts = true\n",
       TomlValue("x"), TomlValue(true)},
      // A value of the wrong kind stops the whole step.
      {"geneteka_voivodeship = \"x\"\nshow_church_feasts = \"no\"\n", std::nullopt, std::nullopt},
      // A "[" before the key ends the search, even inside a value.
      {"vaults = []\nshow_church_feasts = false\n", std::nullopt, std::nullopt},
      // Only mentioned in a comment: read, nothing found.
      {"# show_church_feasts was here\nlanguage = \"en\"\n", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    AppConfig cfg = load_text(c.text);
    // An absent entry becomes nullopt, so "not moved" and "moved with this value" can be compared
    // in one check.
    auto get = [&](const char* k) -> std::optional<TomlValue> {
      auto it = cfg.app.find(k);
      return it == cfg.app.end() ? std::nullopt : std::optional<TomlValue>(it->second);
    };
    EXPECT_EQ(get("geneteka_voivodeship"), c.region);
    EXPECT_EQ(get("show_church_feasts"), c.feasts);
    std::string out = saved(cfg);
    // After a save they no longer stand at the top level.
    std::string top = out.substr(0, out.find("\n["));
    // Shows that the cut really holds the top-level keys; without it an empty text would pass the
    // two absence checks below. If there is no table header, the cut is the whole text.
    EXPECT_NE(top.find("place_data_prompted"), std::string::npos);
    EXPECT_EQ(top.find("show_church_feasts"), std::string::npos);
    EXPECT_EQ(top.find("geneteka_voivodeship"), std::string::npos);
  }
}

TEST(LegacyKeys, TheSingleVaultPathBecomesTheFirstEntry) {
  AppConfig c = load_text("vault_path = \"/home/anna/Family Tree\"\n");
  ASSERT_EQ(c.vaults.size(), 1u);
  // The last path component gives the name, "Family Tree", and its slug gives the id,
  // "family-tree". The entry is not managed and has no backup time.
  EXPECT_EQ(c.vaults[0], (VaultEntry{"family-tree", "Family Tree", "/home/anna/Family Tree", false, std::nullopt}));
  EXPECT_EQ(c.vault_path, std::optional<std::filesystem::path>("/home/anna/Family Tree"));
  // The path stays available in memory but is not written again; the vault entry takes over in the
  // saved file.
  EXPECT_EQ(saved(c).find("vault_path"), std::string::npos);

  // A trailing slash does not count as an empty last component.
  EXPECT_EQ(load_text("vault_path = \"/home/anna/Family/\"\n").vaults.at(0).name, "Family");
  // A path without a last component takes the program's display name.
  for (const char* root : {"vault_path = \"/\"\n", "vault_path = \"/home/..\"\n"}) {
    AppConfig r = load_text(root);
    ASSERT_EQ(r.vaults.size(), 1u) << root;
    EXPECT_EQ(r.vaults[0].name, "Corvane") << root;
  }
  // Known vaults win.
  AppConfig both = load_text(
      "vault_path = \"/old\"\n[[vaults]]\nid = \"a\"\nname = \"A\"\npath = \"/a\"\n");
  // The old path adds no second entry beside the vault already listed.
  ASSERT_EQ(both.vaults.size(), 1u);
  EXPECT_EQ(both.vaults[0].id, "a");
}

TEST(LegacyKeys, PeopleMarksMoveToTheirVaults) {
  // Old pairs come in two forms, an inline table with named fields and a plain three-item array.
  // The repeated pair for "/v" is stored once, and each pair keeps its order. The section for
  // "/empty" holds no marks and is dropped, which leaves "/v" and "/w".
  AppConfig c = load_text(
      "last_person = \"@I7@\"\nlast_person_vault = \"/v\"\n"
      "dismissed_duplicates = [{ vault = \"/v\", a = \"@I9@\", b = \"@I10@\" }, "
      "{ vault = \"/v\", a = \"@I9@\", b = \"@I10@\" }, [\"/w\", \"@I10@\", \"@I9@\"]]\n"
      "[archives.\"/v\"]\nlast_person = \"@I1@\"\n"
      "[archives.\"/empty\"]\n");
  ASSERT_EQ(c.archives.size(), 2u);
  const ArchiveMarks& v = c.archives.at("/v");
  EXPECT_EQ(v.last_person, std::optional<std::string>("@I1@"));  // never replaced
  EXPECT_EQ(v.dismissed, (std::vector<std::pair<std::string, std::string>>{{"@I9@", "@I10@"}}));
  EXPECT_EQ(c.archives.at("/w").dismissed, (std::vector<std::pair<std::string, std::string>>{{"@I10@", "@I9@"}}));

  // A vault named without a person leaves no entry.
  EXPECT_TRUE(load_text("last_person_vault = \"/v\"\n").archives.empty());
  EXPECT_EQ(load_text("last_person = \"@I2@\"\nlast_person_vault = \"/v\"\n").archives.at("/v").last_person,
            std::optional<std::string>("@I2@"));

  // A legacy key of the wrong kind stops the step: empty entries stay.
  AppConfig wrong = load_text("last_person = 7\n[archives.\"/empty\"]\n");
  EXPECT_EQ(wrong.archives.size(), 1u);
  // An item lacking its second person produces no pair and no entry for its vault.
  AppConfig bad_item = load_text("dismissed_duplicates = [{ vault = \"/v\", a = \"@I1@\" }]\n");
  EXPECT_TRUE(bad_item.archives.empty());
}

TEST(LegacyKeys, OlderLifeStorySwitches) {
  struct Case {
    const char* text;
    bool opening, legacy;
    EndCardMode end;
    FollowTarget follow;
  };
  // A false cards switches off all three cards, even against a stored end_card, while true leaves
  // end_card as stored. A true follow_clear selects Clear only if no follow_target is given, so
  // "whole" stays; false gives the default, Centre.
  const Case cases[] = {
      {"[life_story]\ncards = false\nend_card = \"at_the_end\"\n", false, false, EndCardMode::Off, FollowTarget::Centre},
      {"[life_story]\ncards = true\nend_card = \"after_the_drawing\"\n", true, true, EndCardMode::AfterTheDrawing,
       FollowTarget::Centre},
      {"[life_story]\nfollow_clear = true\n", true, true, EndCardMode::AtTheEnd, FollowTarget::Clear},
      {"[life_story]\nfollow_clear = true\nfollow_target = \"whole\"\n", true, true, EndCardMode::AtTheEnd,
       FollowTarget::Whole},
      {"[life_story]\nfollow_clear = false\n", true, true, EndCardMode::AtTheEnd, FollowTarget::Centre},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    AppConfig cfg = load_text(c.text);
    EXPECT_EQ(cfg.life_story.opening_card, c.opening);
    EXPECT_EQ(cfg.life_story.legacy_card, c.legacy);
    EXPECT_EQ(cfg.life_story.end_card, c.end);
    EXPECT_EQ(cfg.life_story.follow_target, c.follow);
    // Both old switches must be empty after loading, so that they cannot override later choices.
    EXPECT_FALSE(cfg.life_story.cards);
    EXPECT_FALSE(cfg.life_story.follow_clear);
  }
}

}  // namespace

}  // namespace legacy_keys_test
