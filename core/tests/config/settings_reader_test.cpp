#include <gtest/gtest.h>

#include <cmath>

#include "config/settings_reader.hpp"

namespace {

using namespace corvane;

AppConfig read(const std::string& text) {
  auto c = deserialize_app_config(text);
  EXPECT_TRUE(c) << text << " -> " << (c ? "" : c.error().message);
  return c.value_or(AppConfig{});
}

TEST(SettingsReader, PresenceIsReadLeniently) {
  struct Case {
    const char* text;
    std::int32_t span;
    PresenceMode mode;
  };
  const Case cases[] = {
      {"[presence]\nspan = 45\nmode = \"DeathRequired\"\n", 45, PresenceMode::DeathRequired},
      {"[presence]\nmode = \"BirthRequired\"\n", 60, PresenceMode::BirthRequired},
      {"[presence]\nspan = 45\nmode = \"all\"\n", 60, PresenceMode::All},
      {"[presence]\nspan = 3000000000\nmode = \"BothRequired\"\n", 60, PresenceMode::All},
      {"[presence]\nspan = 0\n", 0, PresenceMode::All},
      {"[presence]\nspan = 500\nother = true\n", 500, PresenceMode::All},
      {"presence = [30, \"BothRequired\"]\n", 30, PresenceMode::BothRequired},
      {"presence = []\n", 60, PresenceMode::All},
      {"presence = [30, \"BothRequired\", 1]\n", 60, PresenceMode::All},
      {"presence = \"All\"\n", 60, PresenceMode::All},
      {"[presence]\nmode = { DeathRequired = {} }\n", 60, PresenceMode::DeathRequired},
      {"", 60, PresenceMode::All},
  };
  for (const auto& c : cases) {
    AppConfig cfg = read(c.text);
    EXPECT_EQ(cfg.presence, (Presence{c.span, c.mode})) << c.text;
  }
}

TEST(SettingsReader, ChoicesByWordOrSingleEntryTable) {
  EXPECT_EQ(read("theme = \"system\"\n").theme, ThemeChoice::System);
  EXPECT_EQ(read("theme = { dark = [] }\n").theme, ThemeChoice::Dark);
  EXPECT_FALSE(deserialize_app_config("theme = { dark = [1] }\n"));
  EXPECT_FALSE(deserialize_app_config("theme = { dark = {}, light = {} }\n"));
  EXPECT_EQ(read("tree_marker = { descendants = {} }\n").tree_marker, TreeMarker::Descendants);
  EXPECT_EQ(read("name_display = \"maiden\"\n").name_display, NameDisplay::Maiden);
  // An unknown filters tab reads as absent, without failing the file.
  EXPECT_EQ(read("map_filters_tab = \"Story\"\n").map_filters_tab, std::nullopt);
  EXPECT_EQ(read("map_filters_tab = 3\n").map_filters_tab, std::nullopt);
  EXPECT_EQ(read("map_filters_tab = { layers = {} }\n").map_filters_tab, FiltersTab::Layers);
  EXPECT_EQ(read("map_filters_tab = \"basemap\"\n").map_filters_tab, FiltersTab::Basemap);
}

TEST(SettingsReader, UnknownKeysAreSkippedAtEveryLevel) {
  AppConfig c = read(
      "Language = \"de\"\nfuture = { a = 1 }\n[map_look]\npaper = false\nshade = 3\n"
      "[graph_forces]\ncenter = 0.1\nrepel = 300\nlink = 0.2\nlink_dist = 80\nspin = \"x\"\n"
      "[style]\nevent_colors = { birth = \"#ff8800\", Birth = \"nonsense\" }\nfonts = 1\n");
  EXPECT_EQ(c.language, std::nullopt);
  EXPECT_EQ(c.map_look, (MapLook{true, true, true, false, true, true}));
  EXPECT_EQ(c.graph_forces->repel, 300.0f);
  EXPECT_EQ(c.graph_forces->link_dist, 80.0f);
  EXPECT_EQ(c.style->event_colors.size(), 2u);
}

TEST(SettingsReader, RecordsGivenAsArraysOfTheirValues) {
  AppConfig c = read(
      "vaults = [[\"a\", \"A\", \"/a\"], [\"b\", \"B\", \"/b\", true, 5], { id = \"c\", name = \"C\", path = \"/c\" }]\n"
      "backup = [\"/copies\", 2]\n"
      "graph_forces = [1, 2, 3, 4, 5]\n"
      "map_look = [false, false]\n"
      "sound = [1]\n"
      "style = [{ other = \"#000000\" }]\n"
      "life_story = [30, true]\n"
      "panels = { panels = [[\"tree\", true, false, 50]] }\n"
      "[archives]\n\"/v\" = [\"@I1@\", \"@I2@\", [[\"@I3@\", \"@I4@\", \"@I5@\"]]]\n");
  ASSERT_EQ(c.vaults.size(), 3u);
  EXPECT_EQ(c.vaults[1], (VaultEntry{"b", "B", "/b", true, 5u}));
  EXPECT_EQ(c.vaults[2].id, "c");
  EXPECT_EQ(c.backup, (BackupConfig{std::filesystem::path("/copies"), 2u, std::nullopt, std::nullopt}));
  EXPECT_EQ(c.graph_forces, (GraphForcesConfig{1, 2, 3, 4}));
  EXPECT_EQ(c.map_look, (MapLook{false, false, true, true, true, true}));
  EXPECT_EQ(c.sound.volume, 1.0f);
  EXPECT_EQ(c.style->event_colors.at("other"), "#000000");
  EXPECT_EQ(c.life_story.film_seconds, 30);
  EXPECT_TRUE(c.life_story.express);
  EXPECT_EQ(c.life_story.road_tempo, 100);
  ASSERT_EQ(c.panels->panels.size(), 1u);
  EXPECT_EQ(c.panels->panels[0].width, 50.0f);  // limits apply where the layout is used
  const ArchiveMarks& m = c.archives.at("/v");
  EXPECT_EQ(m.founder, std::optional<std::string>("@I1@"));
  EXPECT_EQ(m.dismissed, (std::vector<std::pair<std::string, std::string>>{{"@I3@", "@I4@"}}));
}

TEST(SettingsReader, LifeStoryValues) {
  AppConfig c = read(
      "[life_story]\nend_card = \"sometime\"\ncaption_style = \"BOLD\"\nriddle_mask = \"silhouette\"\n"
      "title_card = { riddle = {} }\ngenerations = 200\ntitle_line = \"\"\n");
  EXPECT_EQ(c.life_story.end_card, EndCardMode::AtTheEnd);
  EXPECT_EQ(c.life_story.caption_style, CaptionStyle::Classic);
  EXPECT_EQ(c.life_story.riddle_mask, RiddleMask::Silhouette);
  EXPECT_EQ(c.life_story.title_card, TitleCardStyle::Riddle);
  EXPECT_EQ(c.life_story.generations, 200);
  EXPECT_EQ(read("life_story = []\n").life_story, LifeStoryConfig{});
  EXPECT_EQ(read("[life_story]\n").life_story, LifeStoryConfig{});

  auto bad = deserialize_app_config("life_story = true\n");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message.find("struct LifeStoryConfig"), std::string::npos);
  bad = deserialize_app_config("[life_story]\ngenerations = 256\n");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message.find("expected u8"), std::string::npos);
  bad = deserialize_app_config("[life_story]\nfade_years = 65536\n");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message.find("expected u16"), std::string::npos);
}

TEST(SettingsReader, SoundVolumeIsKeptAsRead) {
  EXPECT_EQ(read("[sound]\nvolume = 3\n").sound.volume, 3.0f);
  EXPECT_EQ(read("[sound]\nvolume = -2\n").sound.volume, -2.0f);
  EXPECT_TRUE(std::isnan(read("[sound]\nvolume = nan\n").sound.volume));
  SoundConfig s = read("[sound]\n[sound.files]\nmusic = \"music-2.mp3\"\nnobody = \"x.wav\"\n").sound;
  EXPECT_EQ(s.files.size(), 2u);
  EXPECT_EQ(s, (SoundConfig{0.7f, true, true, true, true, false, s.files}));
}

TEST(SettingsReader, TheTopLevelMayBeAnArrayOfTheFields) {
  TomlArray fields = {TomlValue("/old"), TomlValue(TomlArray{}), TomlValue(TomlTable{}), TomlValue("pl")};
  auto c = read_app_config(TomlValue(fields));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->vault_path, std::optional<std::filesystem::path>("/old"));
  EXPECT_TRUE(c->backup.has_value());
  EXPECT_EQ(c->language, std::optional<std::string>("pl"));
  EXPECT_EQ(c->presence, Presence{});
}

}  // namespace
