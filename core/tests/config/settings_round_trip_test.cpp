/*
 * Checks that writer and reader agree on the whole settings record. One AppConfig with its written
 * fields set is turned into text, compared byte for byte with the every_field.toml fixture, then
 * read back and compared as a record. The second test adds the older fields and expects the same
 * text, so both tests depend on every_field_set() and the fixture being changed together.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "config/settings_reader.hpp"
#include "config/settings_writer.hpp"
#include "config_test_support.hpp"
#include "test_support.hpp"

namespace settings_round_trip_test {

namespace {

namespace fs = std::filesystem;
using namespace corvane;

using corvane::testing::config_fixture;

// Every written field away from its default, so that a key written under
// the wrong name, in the wrong place or not at all shows in the text or in
// the record read back.
AppConfig every_field_set() {
  // vault_path, life_story.cards and life_story.follow_clear are left unset on purpose: they are
  // not written, so a value here would be missing from the record read back and break the equality
  // check.
  AppConfig c;
  // The second vault has no backup time, so both the present and the absent form of that optional
  // field are covered.
  c.vaults = {{"family", "Family", "/home/anna/Family", true, 1700000000u},
              {"demo", "Demo", "/home/anna/Demo", false, std::nullopt}};
  c.backup = BackupConfig{fs::path("/media/usb/copies"), 2u, 5u, 30u};
  c.language = "pl";
  // The fractions in this function, such as 320.5 and 0.25, are exact in binary, so comparing
  // floats for equality after the trip through text does not depend on rounding.
  c.panels = PanelLayoutConfig{{{"tree", true, false, 500.0f}, {"quality", false, true, 320.5f}}};
  c.theme = ThemeChoice::Dark;
  c.style = StyleConfig{{{"birth", "#ff8800"}, {"death", "#202020"}}};
  c.keybindings = std::map<std::string, std::string>{{"ctrl+s", "save"}, {"quick_find", "ctrl+k"}};
  c.autocommit = false;
  c.snapshot_version = "1.4.2";
  c.graph_forces = GraphForcesConfig{0.5f, 100.0f, 0.25f, 40.0f};
  c.tree_horizontal = true;
  c.tree_portraits = false;
  c.tree_marker = TreeMarker::Descendants;
  c.tree_occupation = true;
  c.tree_birthplace = false;
  c.tree_show_all_spouses = true;
  c.tree_dim_dead_ends = false;
  c.tree_show_relations = false;
  c.tree_relation_colors = true;
  c.tree_relation_labels = false;
  c.name_display = NameDisplay::Maiden;
  c.map_country = "PL";
  c.map_label_limit = 5;
  c.map_cluster_above = 50000;
  c.map_recent_labels_life = 12;
  c.map_recent_labels = 3;
  c.map_show_ages = true;
  c.map_look = MapLook{false, true, false, true, false, false};
  c.map_filters_tab = FiltersTab::Layers;
  c.place_data_prompted = true;
  c.sound = SoundConfig{0.25f, false, true, false, true, true, {{"music", "music-2.mp3"}}};

  // A reference, so the assignments below change c itself; a copy would leave life_story at its
  // defaults.
  LifeStoryConfig& s = c.life_story;
  s.film_seconds = 30;
  s.express = true;
  s.film_auto = true;
  s.road_tempo = 150;
  s.whole_story = true;
  s.dot_labels = false;
  s.captions = false;
  s.progress_bar = false;
  s.watermark = false;
  s.caption_notes = true;
  s.key_stops = false;
  s.read_along = true;
  s.reading_tempo = 80;
  s.opening_card = false;
  s.end_card = EndCardMode::Off;
  s.title_card = TitleCardStyle::Riddle;
  s.riddle_call = false;
  s.riddle_hint = RiddleHint::Note;
  s.riddle_mask = RiddleMask::Shadow;
  s.hint_counter = false;
  s.odometer = true;
  // The first letter lies outside ASCII, which checks that such text passes through the writer and
  // reader unchanged.
  s.title_line = "Życie";
  s.end_line = "Koniec";
  s.follow = false;
  s.follow_target = FollowTarget::Whole;
  s.generations = 5;
  s.full_spouse_route = true;
  s.full_descendant_routes = true;
  s.fade_years = 20;
  s.legacy_seconds = 8;
  s.legacy_off = true;
  s.legacy_card = false;
  s.afterlife = true;
  s.text_scale = 120;
  s.caption_style = CaptionStyle::Bold;

  c.presence = Presence{45, PresenceMode::BothRequired};
  c.anonymize_living_on_export = true;
  c.update_check = false;
  c.update_checked_day = 20000;
  c.update_latest = "2.1.0";
  c.archives["/home/anna/Family"] = ArchiveMarks{"@I1@", "@I7@", {{"@I2@", "@I3@"}, {"@I9@", "@I10@"}}};
  c.site_tree_gens = 4;
  // app carries raw TOML values and not typed fields. The empty nested table checks that a table
  // without keys is still written and does not vanish.
  c.app = {{"show_church_feasts", TomlValue(true)}, {"nested", TomlValue(TomlTable{})}};
  return c;
}

TEST(SettingsRoundTrip, EveryFieldIsWrittenToTheFixtureAndReadBack) {
  const AppConfig config = every_field_set();
  auto text = serialize_app_config(config);
  // Stops before *text is used, which would be invalid on an error result.
  ASSERT_TRUE(text) << text.error().message;
  // The exact comparison also covers key order and layout, which reading the text back would not
  // notice.
  EXPECT_EQ(*text, corvane::testing::slurp(config_fixture("every_field.toml")));

  auto back = deserialize_app_config(*text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, config);
}

// Setting the three older fields must not change the output by a single byte, hence the same
// fixture as above.
TEST(SettingsRoundTrip, OlderFieldsAreReadButNeverWritten) {
  AppConfig config = every_field_set();
  config.vault_path = "/home/anna/Old Vault";
  config.life_story.cards = false;
  config.life_story.follow_clear = true;
  auto text = serialize_app_config(config);
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text, corvane::testing::slurp(config_fixture("every_field.toml")));

  // The reading half needs its own text, since the writer cannot produce these keys.
  auto read = deserialize_app_config(
      "vault_path = \"/home/anna/Old Vault\"\n[life_story]\ncards = false\nfollow_clear = true\n");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->vault_path, std::optional<fs::path>("/home/anna/Old Vault"));
  EXPECT_EQ(read->life_story.cards, std::optional<bool>(false));
  EXPECT_EQ(read->life_story.follow_clear, std::optional<bool>(true));
}

}  // namespace

}  // namespace settings_round_trip_test
