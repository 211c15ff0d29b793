// The places panel, its busy view, the place details and the place editor,
// drawn and clicked through the toolkit's Simulator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/app/messages/query.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/panels/places/place_details.hpp"
#include "gui/panels/places/place_editor.hpp"
#include "gui/panels/places/places_panel.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "panels/place_rows_fixture.hpp"
#include <fmt/format.h>
#include "support/simulated_messages.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui::places_panel_test {

using testing::app_messages;
using testing::has;
using testing::texts_of;

using testing::place_row;

// Gdańsk (once Danzig), Kraków, Zabrze and Łódź (3 uses each), a parked
// note nothing uses, and two Lipno namesakes.
PlaceDerivedState sample_places() {
  PlaceDerivedState p;
  p.place_uses = {place_row("Łódź", "L4", 3, true),      place_row("Kraków", "L1", 5, true),
                  place_row("Gdańsk", "L2", 1, false),   place_row("Zabrze", std::nullopt, 3, false),
                  place_row("Parked", "L9", 0, false, true), place_row("Lipno", "L7", 2, false),
                  place_row("Lipno", "L8", 1, true)};
  p.place_uses[5].qualifier = "A";
  p.place_uses[6].qualifier = "B";
  p.place_counts = testing::place_counts_of(p.place_uses);
  p.used_place_ids = {"L1", "L2", "L4", "L7", "L8"};
  p.historical_name_variants["Gdańsk"] = {"danzig"};
  p.namesake_groups = {PlaceDisplayGroup{"Lipno", {PlaceGroupMember{"L7", "A", false}, PlaceGroupMember{"L8", "B", true}}}};
  return p;
}

std::vector<std::string> names_of(const PlaceDerivedState& places, const std::vector<std::size_t>& shown) {
  std::vector<std::string> out;
  for (std::size_t i : shown) out.push_back(places.place_uses[i].name);
  return out;
}

TEST(PlacesPanelRows, FilterSearchAndOrder) {
  const PlaceDerivedState p = sample_places();
  struct Case {
    PlaceListFilter filter;
    const char* search;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      // more uses first; equal uses by label bytes: Zabrze before Łódź
      {PlaceListFilter::All, "", {"Kraków", "Zabrze", "Łódź", "Lipno", "Gdańsk", "Lipno", "Parked"}},
      {PlaceListFilter::Missing, "", {"Zabrze", "Lipno", "Gdańsk"}},
      {PlaceListFilter::Placed, "", {"Kraków", "Łódź", "Lipno"}},
      // unused and off the map: under Unused and All only
      {PlaceListFilter::Unused, "", {"Parked"}},
      {PlaceListFilter::All, "krakow", {"Kraków"}},
      {PlaceListFilter::All, "gdansk danzig", {"Gdańsk"}},
      {PlaceListFilter::All, "DANZIG", {"Gdańsk"}},
      {PlaceListFilter::All, "danzig zabrze", {}},
  };
  const PlaceRowsIndex index = index_place_rows(p);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    EXPECT_EQ(names_of(p, filtered_place_rows(p, c.filter, c.search)), c.names);
    // The kept index answers the same, position for position.
    EXPECT_EQ(filter_indexed_place_rows(p, index, c.filter, c.search), filtered_place_rows(p, c.filter, c.search));
  }
  EXPECT_EQ(index.unused, 1u);
  // No used ids at all: every row with an id is unused, a row without never.
  PlaceDerivedState none = p;
  none.used_place_ids.clear();
  EXPECT_EQ(filtered_place_rows(none, PlaceListFilter::Unused, "").size(), 6u);
}

struct PlacesPanelView : ::testing::Test {
  PlacesPanelState panel;
  PlaceDerivedState places = sample_places();
  Revision place_revision = 1;
  std::optional<Message> review = Message(m::ShowResearchHealth{});  // a stand-in for the review's opening
  tk::Element view() {
    PlacesPanelInputs in;
    in.panel = &panel;
    in.places = &places;
    in.summary = places_placed_summary(places.place_counts);
    in.review_open = review;
    in.place_revision = place_revision;
    return places_panel_view(in);
  }
  tk::testing::Simulator sim{[this] { return view(); }, {360, 900}};
};

TEST_F(PlacesPanelView, ChipsRowsAndButtons) {
  auto texts = texts_of(sim);
  for (const char* t : {"All 7", "Missing 3", "Placed 3", "Unused (1)", "Fetch all missing", "Review places (2)…",
                        "Placed: 3 of 7 · need coordinates: 3", "Lipno (A)"})
    EXPECT_TRUE(has(texts, t)) << t;
  EXPECT_FALSE(has(texts, "Delete unused places with no data"));
  // The namesake chip opens the namesakes; the row beside it selects.
  ASSERT_TRUE(sim.click("namesake?"));
  auto sent = app_messages(sim);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].get_if<m::OpenPlaceDups>());
  ASSERT_TRUE(sim.click("Zabrze"));
  sent = app_messages(sim);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0].get_if<m::MapSelectUnresolved>());
  EXPECT_EQ(sent[0].get_if<m::MapSelectUnresolved>()->v0, "Zabrze");
  ASSERT_TRUE(sim.click("Gdańsk"));
  sent = app_messages(sim);
  ASSERT_TRUE(sent.at(0).get_if<m::MapSelectPlaceRecord>());
  EXPECT_EQ(sent[0].get_if<m::MapSelectPlaceRecord>()->v0, "L2");
  ASSERT_TRUE(sim.click("Unused (1)"));
  sent = app_messages(sim);
  ASSERT_TRUE(sent.at(0).get_if<m::MapPlaceFilter>());
  EXPECT_EQ(sent[0].get_if<m::MapPlaceFilter>()->v0, PlaceListFilter::Unused);
}

TEST_F(PlacesPanelView, UnusedFilterOffersTheDelete) {
  panel.place_filter = PlaceListFilter::Unused;
  sim.rebuild();
  ASSERT_TRUE(sim.click("Delete unused places with no data"));
  EXPECT_TRUE(app_messages(sim).at(0).get_if<m::DeleteUnusedPlaces>());
  places.used_place_ids.insert("L9");
  ++place_revision;  // a rebuild of the place state comes with a new revision
  sim.rebuild();
  EXPECT_FALSE(has(texts_of(sim), "Delete unused places with no data"));
}

TEST_F(PlacesPanelView, TypingSearches) {
  ASSERT_TRUE(sim.click_id("places-search"));
  (void)app_messages(sim);
  // The state is the test's: one key, then the state as the handler leaves it.
  sim.type("k");
  auto sent = app_messages(sim);
  ASSERT_FALSE(sent.empty());
  ASSERT_TRUE(sent.back().get_if<m::MapPlaceSearch>());
  EXPECT_EQ(sent.back().get_if<m::MapPlaceSearch>()->v0, "k");
  panel.place_search = "danzig";
  sim.rebuild();
  auto texts = texts_of(sim);
  EXPECT_TRUE(has(texts, "Gdańsk"));
  EXPECT_FALSE(has(texts, "Zabrze"));
}

TEST_F(PlacesPanelView, AnEmptyVault) {
  places = PlaceDerivedState{};
  ++place_revision;
  sim.rebuild();
  auto texts = texts_of(sim);
  for (const char* t : {"All 0", "Missing 0", "Placed 0", "Unused (0)", "(no match)"}) EXPECT_TRUE(has(texts, t)) << t;
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Missing 0"), 2);  // the chip and the list's title
  EXPECT_TRUE(has(texts, lookup_plural_text("map.all_placed", 0)));
  EXPECT_FALSE(has(texts, "Fetch all missing"));
  EXPECT_FALSE(has(texts, "Review places (0)…"));
}

// 20,000 places, "Wola 00000" first (most uses) to "Wola 19999" last; each
// has the id "W<n>". The scroll handler's answer is the test's update.
struct ManyPlacesList : ::testing::Test {
  PlacesPanelState panel;
  PlaceDerivedState places = [] {
    PlaceDerivedState p;
    for (int i = 0; i < 20000; ++i)
      p.place_uses.push_back(place_row(fmt::format("Wola {:05}", i), fmt::format("W{}", i),
                                       static_cast<std::size_t>(20000 - i), i % 3 != 0));
    for (const PlaceUse& row : p.place_uses) p.used_place_ids.insert(*row.note_id);
    p.place_counts = testing::place_counts_of(p.place_uses);
    return p;
  }();
  bool list_shown = true;
  tk::Element view() {
    if (!list_shown) return tk::element(tk::Space(tk::fill(), tk::fixed(10)));
    PlacesPanelInputs in;
    in.panel = &panel;
    in.places = &places;
    in.summary = places_placed_summary(places.place_counts);
    in.place_revision = 1;
    return places_panel_view(in);
  }
  tk::testing::Simulator sim{[this] { return view(); }, {360, 900}};
  ManyPlacesList() {
    panel.place_filter = PlaceListFilter::All;
    sim.rebuild();
    sim.set_update([this](const tk::Message& sent) {
      const Message* m = message_of(sent);
      if (auto* s = m ? m->get_if<m::MapPlaceListScroll>() : nullptr) {
        panel.list_scroll = s->v0;
        ++panel.list_scroll_serial;
      }
    });
  }
  // The place a click at `p` opens ("" for none).
  std::string opened_at(tk::Point p) {
    (void)sim.take_messages();
    sim.click_at(p);
    std::string opened;
    for (const Message& m : app_messages(sim))
      if (auto* s = m.get_if<m::MapSelectPlaceRecord>()) opened = s->v0;
    return opened;
  }
  std::size_t rows_made() {
    std::size_t n = 0;
    for (const std::string& t : texts_of(sim)) n += t.starts_with("Wola ");
    return n;
  }
};

TEST_F(ManyPlacesList, WheelThenClickOpensThePlaceUnderThePointer) {
  const auto first = sim.find_text("Wola 00000");
  const auto second = sim.find_text("Wola 00001");
  ASSERT_TRUE(first && second);
  const float pitch = second->bounds.y - first->bounds.y;
  const float row_top = first->bounds.y - 5;  // the row's padding above its label
  const tk::Point at{first->bounds.x + 20, first->bounds.y + 200};
  EXPECT_LT(rows_made(), 400u);  // not 20,000
  const auto under = [&] { return fmt::format("W{}", static_cast<int>((at.y - row_top + panel.list_scroll) / pitch)); };
  EXPECT_EQ(opened_at(at), under());
  // Wheel down 100 lines (60 px each), then 150 more: rows far below the
  // first screen, the one under the pointer opened.
  for (float lines : {-100.f, -150.f}) {
    sim.scroll_at(at, lines);
    EXPECT_GT(panel.list_scroll, 5000.f);
    EXPECT_EQ(opened_at(at), under());
    EXPECT_LT(rows_made(), 400u);
  }
  // To the very end: the last row is at the bottom of the list and opens.
  for (int i = 0; i < 10; ++i) sim.scroll_at(at, -1000);
  EXPECT_EQ(opened_at(at), under());
  EXPECT_EQ(opened_at({at.x, row_top + 19999 * pitch - panel.list_scroll + 10}), "W19999");
  // And back up by the wheel to the top.
  for (int i = 0; i < 10; ++i) sim.scroll_at(at, 1000);
  EXPECT_EQ(opened_at(at), under());
}

TEST_F(ManyPlacesList, RowsUnderThePointerWhenTheScrollAreaMovedOnItsOwn) {
  const auto first = sim.find_text("Wola 00000");
  ASSERT_TRUE(first);
  const tk::Point at{first->bounds.x + 20, first->bounds.y + 300};
  const tk::Point top{at.x, first->bounds.y + 5};
  for (int i = 0; i < 5; ++i) sim.scroll_at(at, -1000);  // far down: about row 10,800
  ASSERT_GT(panel.list_scroll, 250000.f);
  // A search of eleven rows clamps the scroll area to its top; the whole
  // list back, it stays there and its rows are drawn, not space.
  panel.place_search = "wola 1999";
  sim.rebuild();
  EXPECT_EQ(opened_at(top), "W1999");
  panel.place_search.clear();
  sim.rebuild();
  EXPECT_EQ(opened_at(top), "W0");
  EXPECT_EQ(opened_at(at), "W11");
  // Scrolled far again, the list gives way to another view and comes back:
  // a new scroll area, at its top, its rows made.
  for (int i = 0; i < 5; ++i) sim.scroll_at(at, -1000);
  list_shown = false;
  sim.rebuild();
  list_shown = true;
  sim.rebuild();
  EXPECT_EQ(opened_at(top), "W0");
  // A few small wheel steps from there keep the rows in step.
  for (int i = 0; i < 3; ++i) sim.scroll_at(at, -7);
  EXPECT_EQ(opened_at(at), fmt::format("W{}", static_cast<int>((300 + 5 + panel.list_scroll) / 27.6f)));
}

TEST(PlacesBusyView, OfflineAndOnline) {
  GeocodeProgress progress = GeocodeProgress::offline();
  tk::testing::Simulator sim([&] { return places_busy_view(progress); }, {360, 600});
  auto texts = texts_of(sim);
  EXPECT_TRUE(has(texts, lookup_text("places.busy_offline")));
  EXPECT_FALSE(has(texts, "Stop"));
  for (auto [done, total] : {std::pair<std::uint64_t, std::uint64_t>{0, 0}, {12, 10}}) {
    progress = GeocodeProgress::online(done, total, 1);
    sim.rebuild();
    EXPECT_TRUE(has(texts_of(sim), fmt::format("{} of {} checked · 1 found", done, total)));
    ASSERT_TRUE(sim.click("Stop"));
    EXPECT_TRUE(app_messages(sim).at(0).get_if<m::MapCancelGeocode>());
  }
}

TEST(PlaceDetailsView, WhatThePlaceHolds) {
  PlacesPanelState panel;
  PlaceDerivedState places;
  places.place_uses = {place_row("Lwów", "L3", 2, true)};
  places.place_uses[0].within = "Galicja";
  panel.editor.record_name = "Lwów";
  panel.editor.record_id = "L3";
  panel.editor.lat_input = "49.84";
  panel.editor.lon_input = "24.03";
  panel.editor.historical_names = {{"Lemberg", "", "1918"}};
  panel.editor.aliases = {"Lviv"};
  tk::testing::Simulator sim([&] { return place_details_view(panel, places, "Lwów"); }, {360, 800});
  auto texts = texts_of(sim);
  for (const char* t : {"Lwów", "49.84, 24.03", "within Galicja", "Lemberg (–1918)", "Lviv"}) EXPECT_TRUE(has(texts, t)) << t;
  EXPECT_FALSE(has(texts, lookup_text("place.details")));  // all four texts blank
  ASSERT_TRUE(sim.click(lookup_text("map.delete_place")));
  auto sent = app_messages(sim);
  ASSERT_TRUE(sent.at(0).get_if<m::MapRemovePlace>());
  EXPECT_EQ(sent[0].get_if<m::MapRemovePlace>()->v0, "Lwów");
  // A coordinate whose latitude is blank, and a place no row knows.
  panel.editor.lat_input = " ";
  panel.editor.region_input = "Ruś";
  sim.rebuild();
  texts = texts_of(sim);
  EXPECT_TRUE(has(texts, lookup_text("map.no_coords")));
  EXPECT_TRUE(has(texts, lookup_text("place.details")));
  EXPECT_TRUE(has(texts, "Ruś"));
}

TEST(PlaceEditorView, NameCoordinatesAndSave) {
  PlacesPanelState panel;
  PlaceDerivedState places;
  PlaceEditorState& e = panel.editor;
  e.record_name = "";
  e.editing = e.is_new = true;
  e.baseline = e.snapshot();
  tk::testing::Simulator sim([&] { return place_editor_page(panel, places, true); }, {400, 1400});
  auto texts = texts_of(sim);
  EXPECT_TRUE(has(texts, lookup_text("map.needs_name")));
  EXPECT_FALSE(has(texts, lookup_text("map.set_coord")));  // a new place picks nothing
  struct Case {
    const char* lat;
    const char* lon;
    bool bad;
  };
  for (const Case& c : {Case{"54,35", "18.6", false}, Case{"90", "-180", false}, Case{"90.5", "", true},
                        Case{"1e3", "", true}, Case{"abc", "", true}, Case{" ", "", false}}) {
    SCOPED_TRACE(c.lat);
    e.lat_input = c.lat;
    e.lon_input = c.lon;
    sim.rebuild();
    EXPECT_EQ(has(texts_of(sim), lookup_text("map.bad_coord")), c.bad);
  }
  // Enter in a coordinate of a new place sends nothing.
  e.lat_input = "52.5";
  e.lon_input = "21";
  sim.rebuild();
  ASSERT_TRUE(sim.click_id("place-map.lat"));
  (void)app_messages(sim);
  sim.tap_key(tk::NamedKey::Enter);
  for (const Message& m : app_messages(sim)) EXPECT_FALSE(m.get_if<m::SetManualCoord>());
  // An existing place: Enter commits, Save sends the text it was opened on.
  e.is_new = false;
  e.record_name = "Warszawa";
  sim.rebuild();
  ASSERT_TRUE(sim.click_id("place-map.lat"));
  (void)app_messages(sim);
  sim.tap_key(tk::NamedKey::Enter);
  bool committed = false;
  for (const Message& m : app_messages(sim))
    if (auto* set = m.get_if<m::SetManualCoord>()) {
      committed = true;
      EXPECT_EQ(set->place, "Warszawa");
      EXPECT_EQ(set->lat, 52.5);
      EXPECT_EQ(set->lon, 21.0);
    }
  EXPECT_TRUE(committed);
  texts = texts_of(sim);
  EXPECT_FALSE(has(texts, lookup_text("map.needs_name")));
  EXPECT_TRUE(has(texts, lookup_text("map.set_coord")));
  EXPECT_TRUE(has(texts, lookup_plural_text("form.changes", 2)));  // lat and lon
  ASSERT_TRUE(sim.click(lookup_text("action.save")));
  bool saved = false;
  for (const Message& m : app_messages(sim))
    if (auto* s = m.get_if<m::MapSavePlaceDetails>()) saved = s->v0 == "Warszawa";
  EXPECT_TRUE(saved);
}

}  // namespace corvane::ui::places_panel_test
