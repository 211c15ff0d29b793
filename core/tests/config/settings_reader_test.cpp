/*
 * Checks how settings text becomes an AppConfig, and which error comes back when it cannot. Inputs
 * that should succeed go through read(), which reports a failure and carries on with defaults;
 * inputs that should fail call the deserializer directly and look at the message. Two entry points
 * that take a ready TomlValue are used for shapes that text cannot produce. Everything happens in
 * memory and no state is shared, so the tests do not depend on their order. Together they fix
 * where the reader is lenient, where it rejects the whole file, and the field order that array
 * forms and error reports rely on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "config/settings_reader.hpp"

namespace settings_reader_test {

namespace {

using namespace corvane;

// Uses EXPECT because ASSERT returns without a value and does not compile in a function that
// returns one. After a failure the caller gets a default AppConfig, so its own checks still run on
// a valid object.
AppConfig read(const std::string& text) {
  auto c = deserialize_app_config(text);
  EXPECT_TRUE(c) << text << " -> " << (c ? "" : c.error().message);
  return c.value_or(AppConfig{});
}

// Presence does not make the file fail. A bad value discards the whole record, not just the one
// field: span 45 with the unknown mode "all" gives 60 and All, not 45 and All. A key that is
// merely absent keeps its own default, so a lone mode goes with span 60.
TEST(SettingsReader, PresenceIsReadLeniently) {
  struct Case {
    const char* text;
    std::int32_t span;
    PresenceMode mode;
  };
  // 3000000000 is above the int32 maximum of 2147483647, so that row falls back to the defaults
  // although its mode is valid. Spans 0 and 500 come back unchanged, which shows that no limits
  // are applied while reading. An array with a third value is rejected as a whole, unlike the
  // other records, where surplus values are dropped.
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
    // The parentheses around Presence{...} are needed: the preprocessor does not treat braces as
    // grouping, so the comma inside would split the macro argument.
    EXPECT_EQ(cfg.presence, (Presence{c.span, c.mode})) << c.text;
  }
}

// A choice is written as a word or as a table with exactly one entry, whose key is the word and
// whose value is empty, either [] or {}. A filled value or a second entry fails the file.
TEST(SettingsReader, ChoicesByWordOrSingleEntryTable) {
  EXPECT_EQ(read("theme = \"system\"\n").theme, ThemeChoice::System);
  EXPECT_EQ(read("theme = { dark = [] }\n").theme, ThemeChoice::Dark);
  EXPECT_FALSE(deserialize_app_config("theme = { dark = [1] }\n"));
  EXPECT_FALSE(deserialize_app_config("theme = { dark = {}, light = {} }\n"));
  EXPECT_EQ(read("tree_marker = { descendants = {} }\n").tree_marker, TreeMarker::Descendants);
  EXPECT_EQ(read("name_display = \"maiden\"\n").name_display, NameDisplay::Maiden);
  // An unknown filters tab reads as absent, without failing the file.
  EXPECT_EQ(read("map_filters_tab = \"Story\"\n").map_filters_tab, std::nullopt);
  // A value of the wrong type is dropped as well for this field, while theme = 1 is an error.
  EXPECT_EQ(read("map_filters_tab = 3\n").map_filters_tab, std::nullopt);
  EXPECT_EQ(read("map_filters_tab = { layers = {} }\n").map_filters_tab, FiltersTab::Layers);
  EXPECT_EQ(read("map_filters_tab = \"basemap\"\n").map_filters_tab, FiltersTab::Basemap);
}

// Keys are matched by exact case, so "Language" is an unknown key and language stays unset. An
// unknown key is skipped whatever its value, as with the string under spin among the float fields
// of graph_forces.
TEST(SettingsReader, UnknownKeysAreSkippedAtEveryLevel) {
  AppConfig c = read(
      "Language = \"de\"\nfuture = { a = 1 }\n[map_look]\npaper = false\nshade = 3\n"
      "[graph_forces]\ncenter = 0.1\nrepel = 300\nlink = 0.2\nlink_dist = 80\nspin = \"x\"\n"
      "[style]\nevent_colors = { birth = \"#ff8800\", Birth = \"nonsense\" }\nfonts = 1\n");
  EXPECT_EQ(c.language, std::nullopt);
  // Only the fourth field, paper, was given; the others keep their default of true.
  EXPECT_EQ(c.map_look, (MapLook{true, true, true, false, true, true}));
  EXPECT_EQ(c.graph_forces->repel, 300.0f);
  EXPECT_EQ(c.graph_forces->link_dist, 80.0f);
  // event_colors is a map and not a record, so it has no unknown keys: birth and Birth are two
  // entries, and "nonsense" is kept without a check that it is a colour.
  EXPECT_EQ(c.style->event_colors.size(), 2u);
}

// A record may be an array of its values in field order. Missing trailing values take their
// defaults where the field has one, and surplus values are ignored. Reordering the fields of a
// record would therefore change what such files mean.
TEST(SettingsReader, RecordsGivenAsArraysOfTheirValues) {
  // The [archives] header has to come last, because in TOML the keys after a header belong to that
  // table and no longer to the top level. The vaults line mixes array and table entries to show
  // that each element is read on its own.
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
  // Stops here if the count is wrong, since the lines below index into the vector.
  ASSERT_EQ(c.vaults.size(), 3u);
  EXPECT_EQ(c.vaults[1], (VaultEntry{"b", "B", "/b", true, 5u}));
  EXPECT_EQ(c.vaults[2].id, "c");
  EXPECT_EQ(c.backup, (BackupConfig{std::filesystem::path("/copies"), 2u, std::nullopt, std::nullopt}));
  // Five numbers were given for four fields; the 5 is dropped without an error.
  EXPECT_EQ(c.graph_forces, (GraphForcesConfig{1, 2, 3, 4}));
  EXPECT_EQ(c.map_look, (MapLook{false, false, true, true, true, true}));
  // An integer is accepted for a float field, so 1 becomes 1.0.
  EXPECT_EQ(c.sound.volume, 1.0f);
  EXPECT_EQ(c.style->event_colors.at("other"), "#000000");
  EXPECT_EQ(c.life_story.film_seconds, 30);
  EXPECT_TRUE(c.life_story.express);
  // The array ended after film_seconds and express, so road_tempo shows its default.
  EXPECT_EQ(c.life_story.road_tempo, 100);
  ASSERT_EQ(c.panels->panels.size(), 1u);
  EXPECT_EQ(c.panels->panels[0].width, 50.0f);  // limits apply where the layout is used
  const ArchiveMarks& m = c.archives.at("/v");
  EXPECT_EQ(m.founder, std::optional<std::string>("@I1@"));
  // The dismissed entry had three strings. The first two form the pair and "@I5@" is dropped,
  // whereas an entry with only one string is an error.
  EXPECT_EQ(m.dismissed, (std::vector<std::pair<std::string, std::string>>{{"@I3@", "@I4@"}}));
}

// Unknown words for end_card and caption_style fall back to a default, and "BOLD" counts as
// unknown because case matters. This differs from theme, where an unknown word fails the file. A
// value of the wrong type, such as end_card = 1, is still an error here.
TEST(SettingsReader, LifeStoryValues) {
  AppConfig c = read(
      "[life_story]\nend_card = \"sometime\"\ncaption_style = \"BOLD\"\nriddle_mask = \"silhouette\"\n"
      "title_card = { riddle = {} }\ngenerations = 200\ntitle_line = \"\"\n");
  EXPECT_EQ(c.life_story.end_card, EndCardMode::AtTheEnd);
  EXPECT_EQ(c.life_story.caption_style, CaptionStyle::Classic);
  EXPECT_EQ(c.life_story.riddle_mask, RiddleMask::Silhouette);
  EXPECT_EQ(c.life_story.title_card, TitleCardStyle::Riddle);
  EXPECT_EQ(c.life_story.generations, 200);
  // An empty array and an empty table both mean a record with every field at its default.
  EXPECT_EQ(read("life_story = []\n").life_story, LifeStoryConfig{});
  EXPECT_EQ(read("[life_story]\n").life_story, LifeStoryConfig{});

  auto bad = deserialize_app_config("life_story = true\n");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message.find("struct LifeStoryConfig"), std::string::npos);
  // 256 and 65536 are the first values beyond a u8 and a u16, so the two messages also show which
  // width each field has. The 200 accepted above for generations lies within the u8 range.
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
  // NaN is not equal to itself, so a plain comparison could not confirm it.
  EXPECT_TRUE(std::isnan(read("[sound]\nvolume = nan\n").sound.volume));
  SoundConfig s = read("[sound]\n[sound.files]\nmusic = \"music-2.mp3\"\nnobody = \"x.wav\"\n").sound;
  EXPECT_EQ(s.files.size(), 2u);
  // s.files is passed back in, so this line compares only the other fields with their defaults;
  // the map is checked by its size above. The name "nobody" is kept like "music".
  EXPECT_EQ(s, (SoundConfig{0.7f, true, true, true, true, false, s.files}));
}

// The exact error of each kind of value, at each level of nesting. The first
// failing field in the record's order is the one reported, and a missing
// required field is reported before any value of the record is looked at.
TEST(SettingsReader, ErrorsNameTheValueTheExpectationAndTheKey) {
  struct Case {
    const char* text;
    const char* error;
  };
  // "invalid type" means the wrong kind of value, "invalid value" an integer outside the field's
  // range: for a u16, 1.5 is the former and -1 the latter. Key paths use [0] for array positions,
  // and the key "/v" appears in quotes while v stands bare. In the vaults row with id = 5, the
  // missing name is reported although id is wrong too.
  const Case cases[] = {
      {"tree_portraits = \"yes\"\n", "invalid type: string \"yes\", expected a boolean for key `tree_portraits`"},
      {"[sound]\nevents = 1.5\n", "invalid type: float `1.5`, expected a boolean for key `sound.events`"},
      {"language = 5\n", "invalid type: integer `5`, expected a string for key `language`"},
      {"vault_path = true\n", "invalid type: boolean `true`, expected a path string for key `vault_path`"},
      {"map_label_limit = -1\n", "invalid value: integer `-1`, expected u64 for key `map_label_limit`"},
      {"update_checked_day = \"today\"\n", "invalid type: string \"today\", expected u64 for key `update_checked_day`"},
      {"site_tree_gens = 4294967296\n", "invalid value: integer `4294967296`, expected u32 for key `site_tree_gens`"},
      {"[backup]\nevery_days = true\n", "invalid type: boolean `true`, expected u32 for key `backup.every_days`"},
      {"[backup]\ndir = 1\n", "invalid type: integer `1`, expected a path string for key `backup.dir`"},
      {"[life_story]\nfilm_seconds = 1.5\n", "invalid type: float `1.5`, expected u16 for key `life_story.film_seconds`"},
      {"[life_story]\nlegacy_seconds = 256\n", "invalid value: integer `256`, expected u8 for key `life_story.legacy_seconds`"},
      {"[life_story]\ncards = 1\n", "invalid type: integer `1`, expected a boolean for key `life_story.cards`"},
      {"[life_story]\ntitle_line = []\n", "invalid type: array, expected a string for key `life_story.title_line`"},
      {"[life_story]\nend_card = 1\n", "invalid type: integer `1`, expected enum EndCardMode for key `life_story.end_card`"},
      {"[life_story]\ncaption_style = []\n", "invalid type: array, expected enum CaptionStyle for key `life_story.caption_style`"},
      {"[sound]\nvolume = \"loud\"\n", "invalid type: string \"loud\", expected f32 for key `sound.volume`"},
      {"theme = \"Dark\"\n", "unknown variant `Dark` of enum ThemeChoice for key `theme`"},
      {"theme = 1\n", "invalid type: integer `1`, expected enum ThemeChoice for key `theme`"},
      {"tree_marker = { x = 1 }\n", "invalid type: table, expected enum TreeMarker for key `tree_marker`"},
      {"name_display = \"Maiden\"\n", "unknown variant `Maiden` of enum NameDisplay for key `name_display`"},
      {"backup = 5\n", "invalid type: integer `5`, expected struct BackupConfig for key `backup`"},
      {"panels = 5\n", "invalid type: integer `5`, expected struct PanelLayoutConfig for key `panels`"},
      {"style = 5\n", "invalid type: integer `5`, expected struct StyleConfig for key `style`"},
      {"graph_forces = 5\n", "invalid type: integer `5`, expected struct GraphForcesConfig for key `graph_forces`"},
      {"map_look = 5\n", "invalid type: integer `5`, expected struct MapLook for key `map_look`"},
      {"sound = 5\n", "invalid type: integer `5`, expected struct SoundConfig for key `sound`"},
      {"life_story = 5\n", "invalid type: integer `5`, expected struct LifeStoryConfig for key `life_story`"},
      {"vaults = {}\n", "invalid type: table, expected a sequence for key `vaults`"},
      {"vaults = [1]\n", "invalid type: integer `1`, expected struct VaultEntry for key `vaults[0]`"},
      {"[[vaults]]\nid = 5\n", "missing field `name` for key `vaults[0]`"},
      {"vaults = [[\"a\", \"A\"]]\n", "missing field `path` for key `vaults[0]`"},
      {"vaults = [[\"a\", \"A\", 3]]\n", "invalid type: integer `3`, expected a path string for key `vaults[0].path`"},
      {"vaults = [[\"a\", \"A\", \"/a\", false, -5]]\n", "invalid value: integer `-5`, expected u64 for key `vaults[0].last_backup_at`"},
      {"panels = { panels = 1 }\n", "invalid type: integer `1`, expected a sequence for key `panels.panels`"},
      {"panels = { panels = [[\"tree\", true]] }\n", "missing field `visible` for key `panels.panels[0]`"},
      {"panels = { panels = [[\"tree\", true, 1, 1]] }\n", "invalid type: integer `1`, expected a boolean for key `panels.panels[0].visible`"},
      {"graph_forces = [1, 2, 3]\n", "missing field `link_dist` for key `graph_forces`"},
      {"graph_forces = [1, \"2\", 3, 4]\n", "invalid type: string \"2\", expected f32 for key `graph_forces.repel`"},
      {"keybindings = [\"a\"]\n", "invalid type: array, expected a map for key `keybindings`"},
      {"[keybindings]\n\"ctrl+s\" = 1\n", "invalid type: integer `1`, expected a string for key `keybindings.ctrl+s`"},
      {"style = { event_colors = 1 }\n", "invalid type: integer `1`, expected a map for key `style.event_colors`"},
      {"[sound.files]\nmusic = 3\n", "invalid type: integer `3`, expected a string for key `sound.files.music`"},
      {"archives = 1\n", "invalid type: integer `1`, expected a map for key `archives`"},
      {"[archives]\n\"/v\" = 1\n", "invalid type: integer `1`, expected struct ArchiveMarks for key `archives.\"/v\"`"},
      {"[archives.\"/v\"]\nfounder = 7\n", "invalid type: integer `7`, expected a string for key `archives.\"/v\".founder`"},
      {"[archives.v]\ndismissed = 1\n", "invalid type: integer `1`, expected a sequence for key `archives.v.dismissed`"},
      {"[archives.v]\ndismissed = [\"x\"]\n", "invalid type: string \"x\", expected a tuple of two strings for key `archives.v.dismissed[0]`"},
      {"[archives.v]\ndismissed = [[\"@I1@\"]]\n", "invalid length 1, expected a tuple of size 2 for key `archives.v.dismissed[0]`"},
      {"[archives.v]\ndismissed = [[\"@I1@\", 2]]\n", "invalid type: integer `2`, expected a string for key `archives.v.dismissed[0][1]`"},
      {"app = 3\n", "invalid type: integer `3`, expected a map for key `app`"},
      // Fields in the record's order, not the file's: vaults comes before backup.
      {"backup = 1\nvaults = 1\n", "invalid type: integer `1`, expected a sequence for key `vaults`"},
      {"[life_story]\nexpress = 1\nfilm_seconds = -1\n", "invalid value: integer `-1`, expected u16 for key `life_story.film_seconds`"},
  };
  for (const auto& c : cases) {
    // Calls the deserializer directly, because the read() helper would record a test failure for
    // each of these inputs. The local name hides that helper inside the loop.
    auto read = deserialize_app_config(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().message, c.error) << c.text;
  }
  // A TOML document is a table at its top level, so text cannot lead to this case; it needs a
  // value built by hand. No key has been entered yet, which is why the path in the message is
  // empty.
  auto top = read_app_config(TomlValue(5));
  ASSERT_FALSE(top);
  EXPECT_EQ(top.error().message, "invalid type: integer `5`, expected struct AppConfig for key ``");
  EXPECT_FALSE(read_life_story_config(TomlValue("x")));
}

// The positions here are vault_path, vaults, backup and language, so the order of AppConfig's
// leading fields is part of what can be read. A field inserted before language would shift the
// values after it.
TEST(SettingsReader, TheTopLevelMayBeAnArrayOfTheFields) {
  TomlArray fields = {TomlValue("/old"), TomlValue(TomlArray{}), TomlValue(TomlTable{}), TomlValue("pl")};
  auto c = read_app_config(TomlValue(fields));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->vault_path, std::optional<std::filesystem::path>("/old"));
  // An empty table still counts as given: backup is present with nothing set, not absent.
  EXPECT_TRUE(c->backup.has_value());
  EXPECT_EQ(c->language, std::optional<std::string>("pl"));
  // The array stops after the fourth value, so later fields such as presence keep their defaults.
  EXPECT_EQ(c->presence, Presence{});
}

}  // namespace

}  // namespace settings_reader_test
