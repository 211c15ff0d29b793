// The map's side panel over a map's switches: which tabs it offers and
// which body it shows, what each control sends and when a control is
// inactive, the Layers tab's sections per kind of map, and the Cinema tab's
// presets, film lengths and legacy pills. Driven by clicks on the drawn panel.
#include "gui/panels/map_panel.hpp"

#include <gtest/gtest.h>

#include "gui/app/theme.hpp"
#include "tk/draw.hpp"

#include <cmath>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/panels/map_cinema.hpp"
#include "gui/views/map/layout.hpp"
#include "i18n/locale.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

struct MapPanelView : ::testing::Test {
  MapFilterState filters;
  MapViewState view;
  MapLayout layout;
  MapPanelInputs in;
  std::unique_ptr<tk::testing::Simulator> sim;

  void SetUp() override {
    layout.locate_entries = {{"I1", "Anna Wrona"}, {"I2", "Jan Wrona"}, {"I3", "Zofia Kos"}};
    layout.surnames = {"Kos", "Wrona"};
    layout.tags = {"emigrant"};
  }
  void life_story() { filters.lineage = std::map<std::string, std::string>{{"I2", "I1"}}; }

  tk::testing::Simulator& draw() {
    in.filters = &filters;
    in.view = &view;
    in.layout = &layout;
    sim = std::make_unique<tk::testing::Simulator>([this] { return map_panel_view(in); }, tk::Size{420, 2400});
    return *sim;
  }
  bool shows(std::string_view text) { return sim->find_text(text).has_value(); }
  // The messages one click on `text` sends (none: inactive or absent).
  std::vector<Message> click(std::string_view text) {
    sim->take_messages();
    sim->click(text);
    std::vector<Message> out;
    for (const tk::Message& m : sim->take_messages())
      if (const Message* mine = message_of(m)) out.push_back(*mine);
    return out;
  }
  template <class T>
  std::optional<T> sent(std::string_view text) {
    const std::vector<Message> got = click(text);
    if (got.size() != 1 || !got[0].get_if<T>()) return std::nullopt;
    return *got[0].get_if<T>();
  }
};

TEST_F(MapPanelView, TabsPerKindOfMapAndTheBodyShown) {
  struct Case {
    const char* name;
    bool life;
    std::optional<MapFiltersSection> tab;
    MapFiltersSection shown;
  };
  const std::vector<Case> cases = {
      {"other map, nothing picked", false, std::nullopt, MapFiltersSection::Layers},
      {"other map, Story picked", false, MapFiltersSection::Story, MapFiltersSection::Layers},
      {"other map, Cinema picked", false, MapFiltersSection::Cinema, MapFiltersSection::Layers},
      {"other map, Base map picked", false, MapFiltersSection::Basemap, MapFiltersSection::Basemap},
      {"life story, nothing picked", true, std::nullopt, MapFiltersSection::Cinema},
      {"life story, Words picked", true, MapFiltersSection::Words, MapFiltersSection::Words},
      {"life story, Layers picked", true, MapFiltersSection::Layers, MapFiltersSection::Layers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    filters = {};
    if (c.life) life_story();
    in.tab = c.tab;
    EXPECT_EQ(shown_map_tab(c.tab, c.life), c.shown);
    draw();
    for (const char* key : {"filters.tab_story", "filters.tab_cinema", "filters.tab_words"})
      EXPECT_EQ(shows(lookup_text(key)), c.life) << key;
    // The highlighted tab sends nothing; another sends its tab.
    const char* keys[] = {"filters.tab_story", "filters.tab_cinema", "filters.tab_words", "filters.tab_basemap",
                          "filters.tab_layers"};
    EXPECT_TRUE(click(lookup_text(keys[static_cast<int>(c.shown)])).empty());
    const MapFiltersSection other =
        c.shown == MapFiltersSection::Layers ? MapFiltersSection::Basemap : MapFiltersSection::Layers;
    const auto picked = sent<m::MapFiltersTab>(lookup_text(keys[static_cast<int>(other)]));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->v0, other);
    // The body's own headings.
    EXPECT_EQ(shows(lookup_text("filters.points_labels")), c.shown == MapFiltersSection::Layers);
    EXPECT_EQ(shows(lookup_text("filters.basemap")), c.shown == MapFiltersSection::Basemap);
    EXPECT_EQ(shows(lookup_text("map.preset")), c.shown == MapFiltersSection::Cinema);
    EXPECT_EQ(shows(lookup_text("map.words_on_map")), c.shown == MapFiltersSection::Words);
  }
}

TEST_F(MapPanelView, StoryTabScopeGenerationsAndFade) {
  life_story();
  in.tab = MapFiltersSection::Story;
  filters.journey_generations = 2;
  view.fade = fade::Years{15};
  draw();
  auto scope = sent<m::MapSetScope>(lookup_text("map.scope_whole"));
  ASSERT_TRUE(scope);
  EXPECT_EQ(scope->v0, MapScope::Whole);
  // The selected generation cannot be chosen again; the others can.
  EXPECT_TRUE(click("2").empty());
  auto gens = sent<m::MapJourneyGens>("3");
  ASSERT_TRUE(gens);
  EXPECT_EQ(gens->v0, 3);
  // A fade pill sends even when it is already the selected one.
  auto fade15 = sent<m::MapSetFade>("15 years");
  ASSERT_TRUE(fade15);
  EXPECT_EQ(fade15->v0, FadeAfter(fade::Years{15}));
  auto never = sent<m::MapSetFade>(lookup_text("map.fade_never"));
  ASSERT_TRUE(never);
  EXPECT_EQ(never->v0, FadeAfter(fade::Never{}));
  auto after = sent<m::MapAfterlife>(lookup_text("map.afterlife"));
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->v0);
}

TEST_F(MapPanelView, WordsTabControlsThatDoNotApplyAreInactive) {
  life_story();
  in.tab = MapFiltersSection::Words;
  layout.root_stops = {1, 2, 3, 4, 5};
  layout.root_key_stops = 2;
  view.reading_tempo = 400;

  // Captions on: the style pills and the key-stops box answer.
  view.captions = true;
  draw();
  EXPECT_TRUE(shows("Key stops: 2 of 5 stops"));
  EXPECT_TRUE(sent<m::MapSetCaptionStyle>(lookup_text("map.caption_band")));
  EXPECT_TRUE(sent<m::MapToggleKeyStops>(lookup_text("map.key_stops")));
  EXPECT_TRUE(sent<m::MapToggleCaptionNotes>(lookup_text("map.caption_notes")));
  // No limit on the film: read-along applies.
  EXPECT_TRUE(sent<m::MapToggleReadAlong>(lookup_text("map.read_along")));
  // The stored tempo is shown as stored.
  EXPECT_TRUE(shows("400%"));
  auto size = sent<m::MapSetTextScale>("200%");
  ASSERT_TRUE(size);
  EXPECT_EQ(size->v0, 200);

  // Captions off: no style pill, key stops, notes or read-along answers.
  view.captions = false;
  draw();
  for (const char* key : {"map.caption_band", "map.caption_classic", "map.caption_bold", "map.key_stops",
                          "map.caption_notes", "map.read_along"})
    EXPECT_TRUE(click(lookup_text(key)).empty()) << key;

  // A riddle title card reads the notes only when its hint is the note.
  view.captions = true;
  view.title_card = TitleCard::Riddle;
  view.riddle_hint = RiddleHint::EventAndPlace;
  draw();
  EXPECT_TRUE(click(lookup_text("map.caption_notes")).empty());
  view.riddle_hint = RiddleHint::Note;
  draw();
  EXPECT_TRUE(sent<m::MapToggleCaptionNotes>(lookup_text("map.caption_notes")));

  // A fixed-seconds film reads along only as an express key-stop film.
  view.film_length = film::Seconds{30};
  draw();
  EXPECT_TRUE(click(lookup_text("map.read_along")).empty());
  view.express = true;
  draw();
  EXPECT_TRUE(sent<m::MapToggleReadAlong>(lookup_text("map.read_along")));

  // No key stop: the note says so and the box is inactive.
  layout.root_key_stops = 0;
  draw();
  EXPECT_TRUE(shows(lookup_text("map.key_stops_none")));
  EXPECT_TRUE(click(lookup_text("map.key_stops")).empty());
}

TEST_F(MapPanelView, BaseMapTabLooksLayersAndTheReliefDownload) {
  in.tab = MapFiltersSection::Basemap;
  view.look.graticule = false;
  draw();
  auto grid = sent<m::MapLook>(lookup_text("map.look_graticule"));
  ASSERT_TRUE(grid && grid->v0);
  EXPECT_EQ(*grid->v0, (LookChange{LookSwitch::Graticule, true}));
  auto rivers = sent<m::MapToggleRivers>(lookup_text("map.rivers"));
  ASSERT_TRUE(rivers);
  EXPECT_FALSE(rivers->v0);

  in.relief = ReliefState::NotInstalled;
  draw();
  EXPECT_TRUE(click(lookup_text("map.look_relief")).empty());
  EXPECT_TRUE(sent<m::MapInstallRelief>("Download terrain relief (5 MB)"));
  in.relief = ReliefState::Downloading;
  draw();
  EXPECT_FALSE(shows("Download terrain relief (5 MB)"));
  EXPECT_TRUE(click(lookup_text("map.look_relief_busy")).empty());
}

// The relief switch cannot be used until a relief is installed: its box
// reads as not ticked and not to be used, in both themes, whatever the
// stored switch says (on by default). Read from the drawn pixels: a ticked
// box holds a mark that stands out from its fill; the disabled box has
// none, its fill is not that of a box one can tick, and its label is fainter.
TEST_F(MapPanelView, TheReliefBoxReadsUntickedUntilAReliefIsInstalled) {
  in.tab = MapFiltersSection::Basemap;
  in.relief = ReliefState::NotInstalled;
  view.look.relief = true;
  view.countries = true;
  view.provinces = false;
  in.filters = &filters;
  in.view = &view;
  in.layout = &layout;
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const tk::Theme theme = tk::Theme::custom(dark ? "dark" : "light", app_palette(dark, {}));
    tk::testing::Simulator s([this] { return map_panel_view(in); }, tk::Size{420, 1200}, theme);
    const tk::Snapshot shot = tk::render(s.ui(), theme);
    struct Box {
      tk::Color fill;
      float mark;  // the largest difference of a pixel inside from the fill
      float ink;   // the largest difference of a pixel of the label from the panel
    };
    const auto distance = [](tk::Color a, tk::Color b) {
      return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    // The boxes drawn: the 16 px squares of the checkboxes.
    tk::DrawList list;
    s.ui().draw(list, theme);
    std::vector<tk::Rect> squares;
    for (const auto& op : list.ops())
      if (const auto* q = std::get_if<tk::op::Quad>(&op); q && q->bounds.width == 16 && q->bounds.height == 16)
        squares.push_back(q->bounds);
    auto box_of = [&](std::string_view key) {
      const tk::Rect label = s.find_text(lookup_text(key))->bounds;
      const float middle = label.y + label.height / 2;
      const auto square = std::ranges::find_if(squares, [&](const tk::Rect& r) {
        return std::abs(r.y + 8 - middle) < 4 && r.x >= label.x - 1 && r.x <= label.x + 4;
      });
      EXPECT_NE(square, squares.end()) << key;
      if (square == squares.end()) return Box{};
      const float x0 = square->x, y0 = square->y;
      std::vector<tk::Color> inside;
      for (int y = 3; y < 13; ++y)
        for (int x = 3; x < 13; ++x) inside.push_back(shot.at({x0 + x + 0.5f, y0 + y + 0.5f}));
      // The fill is what most of the inside shows: the corner pixels.
      const tk::Color fill = shot.at({x0 + 2.5f, y0 + 2.5f});
      float mark = 0;
      for (const tk::Color& c : inside) mark = std::max(mark, distance(c, fill));
      // The label: right of the box and its 8 px gap, whose middle shows the panel.
      const tk::Color panel = shot.at({x0 + 20.5f, y0 + 8.5f});
      float ink = 0;
      for (float y = label.y; y < label.y + label.height; y += 1)
        for (float x = x0 + 24; x < label.x + label.width; x += 1) ink = std::max(ink, distance(shot.at({x + 0.5f, y + 0.5f}), panel));
      return Box{fill, mark, ink};
    };
    const Box ticked = box_of("map.countries");
    const Box unticked = box_of("map.provinces");
    const Box relief = box_of("map.look_relief");
    EXPECT_GT(ticked.mark, 0.9f) << "the ticked box shows its mark";
    EXPECT_LT(unticked.mark, 0.1f);
    EXPECT_LT(relief.mark, 0.1f) << "the relief box shows no mark";
    const float apart = std::abs(relief.fill.r - unticked.fill.r) + std::abs(relief.fill.g - unticked.fill.g) +
                        std::abs(relief.fill.b - unticked.fill.b);
    EXPECT_GT(apart, 0.02f) << "the relief box looks disabled";
    EXPECT_LT(relief.ink, 0.8f * unticked.ink) << "the relief label reads as disabled";
  }
}

TEST_F(MapPanelView, LayersTabPerKindOfMap) {
  draw();
  for (const char* key : {"map.deceased", "map.event_kinds", "map.labels", "map.clusters", "map.marriages",
                          "map.cluster_above"})
    EXPECT_TRUE(shows(lookup_text(key))) << key;
  life_story();
  in.tab = MapFiltersSection::Layers;
  draw();
  for (const char* key : {"map.deceased", "map.event_kinds", "map.labels", "map.clusters", "map.marriages",
                          "map.cluster_above"})
    EXPECT_FALSE(shows(lookup_text(key))) << key;
  EXPECT_TRUE(shows(lookup_text("filters.points_labels")));
  EXPECT_TRUE(shows(lookup_text("map.recent_labels")));
}

TEST_F(MapPanelView, FindPersonSuggestionsClearButtonsAndFan) {
  // The open combo with a blank text lists every drawn person.
  in.open_combo = ComboId{ComboTag::MapLocate};
  view.locate_search = "   ";
  draw();
  for (const char* name : {"Anna Wrona", "Jan Wrona", "Zofia Kos"}) EXPECT_TRUE(shows(name)) << name;
  // A non-blank text offers the view's matches only.
  view.locate_search = "jan";
  view.locate_matches = {{"I2", "Jan Wrona"}};
  draw();
  EXPECT_FALSE(shows("Anna Wrona"));
  EXPECT_TRUE(shows("×"));
  // An empty search has no "×"; the located person's chip clears it.
  view.locate_search.clear();
  in.open_combo.reset();
  draw();
  EXPECT_FALSE(shows("×"));
  view.located_label = "Jan Wrona (1866)";
  draw();
  EXPECT_TRUE(sent<m::MapLocateClear>("Jan Wrona (1866)"));

  // The fan choice only with the points at the places.
  EXPECT_FALSE(shows(lookup_text("map.fan")));
  filters.points = MapPoints::Places;
  draw();
  EXPECT_TRUE(shows(lookup_text("map.fan")));
  // "Events" is also the trails' box: one of the two sends the fan.
  std::vector<MapFan> fans;
  for (const tk::testing::Found& f : sim->all_texts()) {
    if (f.text != lookup_text("map.fan_events")) continue;
    sim->take_messages();
    sim->click_at({f.bounds.x + f.bounds.width / 2, f.bounds.y + f.bounds.height / 2});
    for (const tk::Message& m : sim->take_messages())
      if (const Message* mine = message_of(m); mine && mine->get_if<m::MapSetFan>()) fans.push_back(mine->get_if<m::MapSetFan>()->v0);
  }
  EXPECT_EQ(fans, std::vector<MapFan>{MapFan::Events});
}

TEST_F(MapPanelView, HiddenGroupChipShowsItAgain) {
  filters.hidden_buckets = {EventBucket::Death};
  draw();
  auto toggle = sent<m::MapToggleBucket>(lookup_text("style.death"));
  ASSERT_TRUE(toggle);
  EXPECT_EQ(toggle->v0, EventBucket::Death);
}

// In the dark theme each event chip's swatch stands out from the panel:
// 3:1 against the background for a group shown (the built-in Deaths grey
// was 1.7:1), and still to be seen (1.5:1) for one switched off.
TEST_F(MapPanelView, InTheDarkThemeEveryEventSwatchCanBeSeen) {
  filters.hidden_buckets = {EventBucket::Marriage, EventBucket::Migration, EventBucket::Other};
  in.filters = &filters;
  in.view = &view;
  in.layout = &layout;
  const tk::Theme dark = tk::Theme::custom("dark", app_palette(true, {}));
  tk::testing::Simulator s([this] { return map_panel_view(in); }, tk::Size{420, 2400}, dark);
  tk::DrawList list;
  s.ui().draw(list, dark);
  const tk::Color ground = dark.palette().background;
  auto luminance = [](tk::Color c) {
    auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
  };
  std::vector<float> contrasts;
  for (const auto& op : list.ops()) {
    const auto* q = std::get_if<tk::op::Quad>(&op);
    if (!q || q->bounds.width != 8 || q->bounds.height != 8 || q->background.kind != tk::Background::Kind::Solid) continue;
    const tk::Color c = q->background.color;
    const tk::Color seen{ground.r + (c.r - ground.r) * c.a, ground.g + (c.g - ground.g) * c.a,
                         ground.b + (c.b - ground.b) * c.a, 1};
    const float a = luminance(seen), b = luminance(ground);
    contrasts.push_back((std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f));
  }
  ASSERT_EQ(contrasts.size(), 5u) << "births, deaths, marriages, migrations, other";
  EXPECT_GE(contrasts[0], 3.f) << "Births";
  EXPECT_GE(contrasts[1], 3.f) << "Deaths";
  for (std::size_t i = 2; i < 5; ++i) EXPECT_GE(contrasts[i], 1.5f) << "switched off, chip " << i;
}

TEST_F(MapPanelView, SurnameFieldClearsWithItsCross) {
  filters.surname = "Wrona";
  draw();
  auto cleared = sent<m::MapSurnameFilter>("×");
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->v0, "");
}

// --- Cinema tab ---

MapViewState preset_view(MapPresetKind kind) {
  MapViewState v;
  if (kind == MapPresetKind::FullFilm) {
    v.express = false;
    v.film_length = film::Unlimited{};
    v.legacy = legacy::Auto{};
    v.title_card = TitleCard::Named;
    v.opening_card = true;
    v.end_card = EndCard::AfterTheDrawing;
    v.caption_style = CaptionStyle::Classic;
    v.text_scale = 100;
    v.dot_labels = true;
    v.follow_target = FollowTarget::Centre;
  } else {
    v.express = true;
    v.whole_story = false;
    v.film_length = film::Seconds{15};
    v.legacy = legacy::Seconds{3};
    v.legacy_card = true;
    v.title_card = kind == MapPresetKind::ShortRiddle ? TitleCard::Riddle : TitleCard::Portrait;
    v.opening_card = false;
    v.end_card = EndCard::AtTheEnd;
    v.caption_style = CaptionStyle::Band;
    v.text_scale = 250;
    v.dot_labels = false;
    v.follow_target = FollowTarget::Whole;
    v.progress_bar = true;
    v.riddle_hint = RiddleHint::EventAndPlace;
    v.riddle_call = true;
  }
  v.captions = true;
  v.follow = true;
  v.caption_notes = true;
  v.read_along = true;
  return v;
}

TEST(MapCinemaPreset, ActivePresetRule) {
  struct Case {
    const char* name;
    MapViewState view;
    std::optional<MapPresetKind> active;
  };
  std::vector<Case> cases;
  for (MapPresetKind k : {MapPresetKind::ShortStory, MapPresetKind::ShortRiddle, MapPresetKind::FullFilm})
    cases.push_back({"as set", preset_view(k), k});
  MapViewState v = preset_view(MapPresetKind::FullFilm);
  v.whole_story = true;
  cases.push_back({"full film with the whole story", v, MapPresetKind::FullFilm});
  v = preset_view(MapPresetKind::ShortStory);
  v.riddle_hint = RiddleHint::Note;
  cases.push_back({"short story with the note as hint", v, MapPresetKind::ShortStory});
  v = preset_view(MapPresetKind::ShortRiddle);
  v.riddle_call = false;
  cases.push_back({"riddle without its call", v, std::nullopt});
  v = preset_view(MapPresetKind::ShortStory);
  v.whole_story = true;
  cases.push_back({"express with the whole story", v, std::nullopt});
  v = preset_view(MapPresetKind::ShortStory);
  v.text_scale = 200;
  cases.push_back({"one change", v, std::nullopt});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(active_map_preset(c.view), c.active);
  }
}

TEST_F(MapPanelView, CinemaFilmLengthsExpressAndLegacy) {
  life_story();
  view = preset_view(MapPresetKind::ShortStory);
  draw();
  // The short list with Express on and the person's story.
  for (const char* pill : {"5 s", "10 s", "15 s", "Auto"}) EXPECT_TRUE(shows(pill)) << pill;
  EXPECT_FALSE(shows("90 s"));
  auto preset = sent<m::MapPreset>(lookup_text("map.preset_short_story"));
  ASSERT_TRUE(preset);
  EXPECT_EQ(preset->v0, MapPresetKind::ShortStory);
  EXPECT_TRUE(click(lookup_text("map.preset_custom")).empty());
  auto film = sent<m::MapSetFilm>("10 s");
  ASSERT_TRUE(film);
  EXPECT_EQ(film->v0, FilmLength(film::Seconds{10}));
  auto leg = sent<m::MapSetLegacy>("2 s");
  ASSERT_TRUE(leg);
  EXPECT_EQ(leg->v0, LegacyCard(legacy::Seconds{2}));
  EXPECT_TRUE(sent<m::MapToggleLegacyCard>(lookup_text("map.legacy_card")));
  auto cinema = sent<m::MapCinema>(lookup_text("map.clean_frame"));
  ASSERT_TRUE(cinema);
  EXPECT_TRUE(cinema->v0);

  // The whole story: the long list, Express and the legacy inactive.
  view.whole_story = true;
  draw();
  EXPECT_TRUE(shows("90 s"));
  EXPECT_TRUE(click(lookup_text("map.express")).empty());
  EXPECT_TRUE(click(lookup_text("map.legacy_off")).empty());
  EXPECT_TRUE(click(lookup_text("map.legacy_card")).empty());

  // The stands-cut warning only with seconds; Auto shows its tempo and length.
  view = preset_view(MapPresetKind::ShortStory);
  view.stands_cut = true;
  draw();
  EXPECT_TRUE(shows("The captions do not fit in 15 s — choose Auto or a longer film"));
  view.film_length = film::Auto{};
  draw();
  EXPECT_FALSE(shows("The captions do not fit in 15 s — choose Auto or a longer film"));
  EXPECT_TRUE(shows(lookup_text("map.road_tempo")));
  EXPECT_TRUE(shows(lookup_text("map.auto_length_unknown")));
  // The measure from ▶ to the end card, the title card's 2.5 s included,
  // rounded half away from zero.
  view.auto_length = 41.6;
  view.length_to_end_card = 44.1;
  view.opening_card = true;
  draw();
  EXPECT_TRUE(shows("Length: ≈ 44 s"));
  view.length_to_end_card = 44.5;
  draw();
  EXPECT_TRUE(shows("Length: ≈ 45 s"));
}

}  // namespace
}  // namespace corvane::ui
