// The map's side panel in the window without a window: the tabs and
// switches clicked on the drawn panel change the open map and what
// config.toml holds (the panel's tab, the look, the film settings, written
// only when they change); presets make their pill the active one; the
// filters mark the geometry stale only when what it is built from changes;
// the density texts; Escape leaves the cinema.
#include "gui/handlers/map_options.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/screens/map_film_settings.hpp"
#include "gui/panels/map_cinema.hpp"
#include "gui/views/map/geometry.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

// Messages sent straight to the App, or clicks on the drawn panel, change the open map's state,
// and the tests compare that state with what a new read of config.toml gives. A vault of one place
// and two people born there is enough to give the map something to show. The fixture starts the
// driver, opens the map tab and hands out the live screen, so a test can put it in a starting
// state by hand before it sends anything. Tests that click open the panel once and rebuild the
// drawing after a click before they look for new texts.
void write_map_options_vault(testing::ScratchHome& home) {
  namespace fs = std::filesystem;
  const fs::path vault = home.root() / "Options family";
  corvane::testing::spit(vault / "Places" / "L1.md",
                         "---\ntype: place\nid: L1\nname: Lipowiec\nlat: 50.02\nlon: 20.11\nsource: manual\n---\n");
  corvane::testing::spit(vault / "Persons" / "I1.md",
                         "---\ntype: person\nid: I1\ngiven: Wojciech\nsurname: Wrona\nborn: 1840-04-23\n"
                         "birthplace: '[[L1|Lipowiec]]'\n---\n");
  corvane::testing::spit(vault / "Persons" / "I2.md",
                         "---\ntype: person\nid: I2\ngiven: Jan\nsurname: Kos\nborn: 1866-02-01\n"
                         "birthplace: '[[L1|Lipowiec]]'\n---\n");
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"opt\"\nname = \"Opt\"\npath = \"{}\"\n",
                                  vault.string()));
}

// Loads the file anew at each call, so an expectation on it proves that a value reached the disk
// and not just the App's memory.
AppConfig saved_settings() { return load_app_config_from(app_config_path()); }

struct MapOptions : ::testing::Test {
  testing::Driver d{write_map_options_vault};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.send(m::ShowMap{});
    // The tests use map() without checking it, so a tab that is no map has to stop them here.
    ASSERT_NE(map(), nullptr);
  }
  MapScreen* map() { return d.app().workspace()->main_tab.as<MapScreen>(); }
  // The map as a life story of I1 (its opener comes with the film).
  void as_life_story() {
    // These fields are set past the messages, so nothing reacts to them at once. Call this before
    // panel(): the tab the panel opens on depends on whether the map is a life story.
    map()->life_story = true;
    map()->person = "I1";
    map()->filters.lineage = std::map<std::string, std::string>{{"I1", "I1"}};
  }
  // The message toggles, so a second call in one test would close the panel again. The simulator
  // belongs to the driver and is returned by reference for the clicks that follow.
  tk::testing::Simulator& panel() {
    d.send(m::TogglePanel{PanelId::Filters});
    d.advance(std::chrono::milliseconds(1000));  // the panel's opening
    tk::testing::Simulator& sim = d.view({1280, 1400});
    sim.rebuild();
    return sim;
  }
};

TEST_F(MapOptions, BaseMapTabAndGraticuleClickedAreSaved) {
  tk::testing::Simulator& sim = panel();
  EXPECT_FALSE(sim.find_text(lookup_text("filters.no_map")));
  // Another map than a life story opens on Layers.
  ASSERT_TRUE(sim.find_text(lookup_text("filters.points_labels")));
  ASSERT_TRUE(sim.click(lookup_text("filters.tab_basemap")));
  // The simulator holds the panel as last built; without a rebuild the lookups below would search
  // the drawing from before the click.
  sim.rebuild();
  EXPECT_EQ(d.app().map_filters_tab, corvane::FiltersTab::Basemap);
  EXPECT_EQ(saved_settings().map_filters_tab, corvane::FiltersTab::Basemap);
  ASSERT_TRUE(sim.find_text(lookup_text("map.look_graticule")));

  // The start value is read and not assumed, so the test holds whichever way the default goes. Two
  // clicks then check that switching on and switching off are both saved.
  const bool before = map()->view.look.graticule;
  ASSERT_TRUE(sim.click(lookup_text("map.look_graticule")));
  sim.rebuild();
  EXPECT_EQ(map()->view.look.graticule, !before);
  EXPECT_EQ(saved_settings().map_look.graticule, !before);
  ASSERT_TRUE(sim.click(lookup_text("map.look_graticule")));
  sim.rebuild();
  EXPECT_EQ(saved_settings().map_look.graticule, before);
}

TEST_F(MapOptions, EachPresetMakesItsPillActiveAndOneMoreChangeIsCustom) {
  as_life_story();
  tk::testing::Simulator& sim = panel();
  // A life story opens on Cinema.
  ASSERT_TRUE(sim.find_text(lookup_text("map.preset")));
  struct Case {
    const char* key;
    MapPresetKind kind;
  };
  // The short story comes last on purpose: the saved values checked after the loop are the ones it
  // leaves behind.
  for (const Case& c : {Case{"map.preset_short_riddle", MapPresetKind::ShortRiddle},
                        Case{"map.preset_full_film", MapPresetKind::FullFilm},
                        Case{"map.preset_short_story", MapPresetKind::ShortStory}}) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(sim.click(lookup_text(c.key)));
    sim.rebuild();
    // The active preset is worked out from the view's values alone, so the pill lights up only if
    // the click really set them.
    EXPECT_EQ(active_map_preset(map()->view), c.kind);
  }
  // The short story's values are in config.toml.
  const LifeStoryConfig saved = saved_settings().life_story;
  EXPECT_TRUE(saved.express);
  EXPECT_EQ(saved.film_seconds, 15);
  EXPECT_EQ(saved.legacy_seconds, 3);
  EXPECT_EQ(saved.title_card, corvane::TitleCardStyle::Portrait);
  EXPECT_EQ(saved.text_scale, 250);
  EXPECT_FALSE(saved.dot_labels);
  // One more change: Custom.
  ASSERT_TRUE(sim.click("10 s"));
  sim.rebuild();
  // The length went from 15 s to 10 s while the rest stayed as the short story set it; that one
  // difference is enough for no preset to match.
  EXPECT_EQ(active_map_preset(map()->view), std::nullopt);
  EXPECT_EQ(saved_settings().life_story.film_seconds, 10);
}

TEST_F(MapOptions, RiddlePresetSurvivesARestart) {
  as_life_story();
  d.send(m::MapPreset{MapPresetKind::ShortRiddle});
  // A new map of the next start reads the saved values.
  MapScreen fresh;
  const AppConfig saved = saved_settings();
  // The fresh screen shares nothing with the open map, so the riddle can be recognised only if the
  // values it is told by went through config.toml and back.
  seed_map_view(fresh.view, fresh.filters, saved.life_story, saved.map_look);
  EXPECT_EQ(active_map_preset(fresh.view), MapPresetKind::ShortRiddle);
}

TEST_F(MapOptions, FilmSettingsAreWrittenOnlyWhenTheyChange) {
  // Starting up may have read the file already, so only differences from this count mean
  // something.
  const std::uint64_t reads = settings_file_reads();
  d.send(m::MapToggleCaptions{!map()->view.captions});
  const std::uint64_t after_change = settings_file_reads();
  EXPECT_EQ(after_change, reads + 1);  // one load-modify-save
  // Sends the value the view already has. An unchanged setting must not touch the file, and
  // neither must the hundred frames after it.
  d.send(m::MapToggleCaptions{map()->view.captions});
  for (int i = 0; i < 100; ++i) d.send(m::MapAnimFrame{d.clock().now()});
  // Compared before saved_settings() runs, because that call loads the file itself.
  EXPECT_EQ(settings_file_reads(), after_change);
  EXPECT_EQ(saved_settings().life_story.captions, map()->view.captions);
}

TEST_F(MapOptions, FiltersMarkTheGeometryStaleOnlyWhenItsSelectionChanges) {
  // Cleared by hand, so that a set flag further down could only come from the messages sent here.
  map()->geometry_stale = false;
  // Blanks are trimmed to nothing, which means no surname filter, as before. The places and people
  // stay the same, yet a new layout is still asked for.
  d.send(m::MapSurnameFilter{"  "});
  EXPECT_FALSE(map()->filters.surname);
  EXPECT_FALSE(map()->geometry_stale);
  EXPECT_TRUE(map()->relayout);

  d.send(m::MapSurnameFilter{" Wrona "});
  EXPECT_EQ(map()->filters.surname, "Wrona");
  ASSERT_TRUE(map()->selection);
  EXPECT_EQ(map()->selection->surname, "Wrona");

  // A group hidden and shown again: the set as it was, the geometry untouched.
  map()->geometry_stale = false;
  // A copy, since the toggles change the set in place. Groups are hidden without building the
  // geometry again, which is why the flag stays clear after two toggles.
  const std::set<EventBucket> before = map()->filters.hidden_buckets;
  d.send(m::MapToggleBucket{EventBucket::Birth});
  EXPECT_TRUE(map()->filters.hidden_buckets.contains(EventBucket::Birth));
  d.send(m::MapToggleBucket{EventBucket::Birth});
  EXPECT_EQ(map()->filters.hidden_buckets, before);
  EXPECT_FALSE(map()->geometry_stale);
}

TEST_F(MapOptions, ExpressTurnsDotLabelsOffAndNormalisesTheLength) {
  // Each field starts at a value that express has to change, so none of the checks below can pass
  // by default.
  map()->view.dot_labels = true;
  map()->view.captions = false;
  map()->view.film_length = film::Unlimited{};
  d.send(m::MapToggleExpress{true});
  EXPECT_FALSE(map()->view.dot_labels);
  EXPECT_TRUE(map()->view.captions);
  EXPECT_EQ(map()->view.follow_target, FollowTarget::Whole);
  // Unlimited is no length for an express film, so it becomes 10 s.
  EXPECT_EQ(map()->view.film_length, FilmLength(film::Seconds{10}));
}

TEST(MapFilmLength, NormalisedToWhatTheModeOffers) {
  struct Case {
    bool express;
    bool whole;
    FilmLength in;
    FilmLength out;
  };
  // With the whole story on, a length passes unchanged in both modes. Without it, express turns
  // unlimited into 10 s and cuts 90 s to 15 s but keeps 5 s and automatic, while the ordinary film
  // turns automatic and 10 s into 15 s.
  const Case cases[] = {
      {true, false, film::Unlimited{}, film::Seconds{10}}, {true, false, film::Seconds{90}, film::Seconds{15}},
      {true, false, film::Seconds{5}, film::Seconds{5}},   {true, false, film::Auto{}, film::Auto{}},
      {false, false, film::Auto{}, film::Seconds{15}},     {false, false, film::Seconds{10}, film::Seconds{15}},
      {true, true, film::Seconds{90}, film::Seconds{90}},  {false, true, film::Unlimited{}, film::Unlimited{}},
  };
  for (const Case& c : cases) {
    MapViewState v;
    v.express = c.express;
    v.whole_story = c.whole;
    v.film_length = c.in;
    EXPECT_EQ(normalize_film_length(v), c.out);
  }
}

TEST_F(MapOptions, DensityTextsAreKeptAsTypedAndParsedWhenTheyRead) {
  d.send(m::MapDensity{density_field::LabelLimit{"+12"}});
  EXPECT_EQ(d.app().map_label_limit, 12u);
  EXPECT_EQ(saved_settings().map_label_limit, 12u);
  // Text that isn't a number stays in the field for further typing, while the limit keeps the last
  // number that could be read, 12.
  d.send(m::MapDensity{density_field::LabelLimit{"12a"}});
  EXPECT_EQ(d.app().map_label_limit_input, "12a");
  EXPECT_EQ(d.app().map_label_limit, 12u);
  d.send(m::MapDensity{density_field::LabelLimit{"3"}});
  // A number below the lower bound is raised to it: 3 gives 10.
  EXPECT_EQ(d.app().map_label_limit, 10u);
  d.send(m::MapDensity{density_field::Recent{MapMode::Explore, "40"}});
  EXPECT_TRUE(d.app().map_recent_labels_on);
  EXPECT_EQ(d.app().map_recent_labels, 40u);
  // An emptied field switches the recent labels off, and the saved setting then holds no number at
  // all.
  d.send(m::MapDensity{density_field::Recent{MapMode::Explore, ""}});
  EXPECT_FALSE(d.app().map_recent_labels_on);
  EXPECT_FALSE(saved_settings().map_recent_labels);
}

TEST_F(MapOptions, EscapeLeavesTheCinema) {
  as_life_story();
  d.send(m::MapCinema{true});
  EXPECT_TRUE(d.app().life_story_sound);
  // The person is remembered beside the flag, taken from the map's life story; leaving must clear
  // both.
  EXPECT_EQ(d.app().life_story_sound_person, "I1");
  tk::testing::Simulator& sim = d.view();
  sim.rebuild();
  // The key goes through the drawn window and not as a message, so the view has to be built after
  // the cinema is on.
  sim.tap_key(tk::NamedKey::Escape);
  EXPECT_FALSE(d.app().life_story_sound);
  EXPECT_FALSE(d.app().life_story_sound_person);
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// A preset is one change of the settings: config.toml is loaded and saved
// once for it, however many film settings it sets.
TEST_F(MapOptions, APresetClickedWritesTheSettingsOnce) {
  as_life_story();
  tk::testing::Simulator& sim = panel();
  for (const char* key : {"map.preset_short_riddle", "map.preset_full_film", "map.preset_short_story"}) {
    SCOPED_TRACE(key);
    // Counted anew for each preset. A preset that sent one message per setting would show here as
    // several loads.
    const std::uint64_t reads = settings_file_reads();
    ASSERT_TRUE(sim.click(lookup_text(key)));
    EXPECT_EQ(settings_file_reads(), reads + 1);
    sim.rebuild();
  }
  EXPECT_EQ(saved_settings().life_story.film_seconds, 15);
  EXPECT_EQ(saved_settings().life_story.text_scale, 250);
}

}  // namespace
}  // namespace corvane::ui
