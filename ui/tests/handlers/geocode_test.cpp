// The window's geocoding through the App driver on a small vault: online
// runs step by step with their status texts, the stop and late answers,
// the offline look-up of the map and the re-check, the busy and import
// guards, and how answers enter the place index and its notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/app/workspace.hpp"
#include "gui/handlers/geocode.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "places/web_geocode.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui::geocode_test {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// Kraków placed by hand, Kowalewo without a coordinate, and a text no note
// holds, written in two spellings of one name key.
void write_geocode_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Geo";
  spit(vault / "Places/L1.md", "---\ntype: place\nid: L1\nname: Kraków\nlat: 50.06\nlon: 19.94\n---\n");
  spit(vault / "Places/L2.md", "---\ntype: place\nid: L2\nname: Kowalewo\n---\nThe village.\n");
  spit(vault / "Persons/I1.md",
       "---\ntype: person\nid: \"@I1@\"\ngiven: Adam\nbirthplace: '[[L2|Kowalewo]]'\ndeathplace: Zawada\n"
       "events:\n- kind: residence\n  place: ' zawada '\n---\n");
  home.write_settings(
      fmt::format("update_check = false\n[[vaults]]\nid = \"g\"\nname = \"Geo\"\npath = \"{}\"\n", vault.string()));
}

PlaceCoord found_at(double lat, double lon, CoordSource source = CoordSource::Online) {
  PlaceCoord c;
  c.lat = lat;
  c.lon = lon;
  c.source = source;
  return c;
}

// What the fake services were asked, and what the status line said then.
struct GeocodeCalls {
  std::vector<std::string> queries;
  std::vector<std::string> statuses;
  std::vector<std::size_t> offline_batches;
  std::vector<bool> stopped;  // whether the step's run was stopped when it ran
};

struct GeocodeRuns : ::testing::Test {
  testing::Driver d{write_geocode_vault};
  std::shared_ptr<GeocodeCalls> calls = std::make_shared<GeocodeCalls>();
  // The online answer by query text; none for the others.
  std::map<std::string, PlaceCoord> online_finds;

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    install_lookups();
  }
  void install_lookups() {
    auto lookups = std::make_shared<GeocodeLookups>();
    App* app = &d.app();
    lookups->online = [this, app](const std::string&, const PlaceQuery& q,
                                  const std::atomic<bool>& stop) -> std::optional<PlaceCoord> {
      calls->stopped.push_back(stop.load());
      calls->queries.push_back(build_geocode_query(q));
      calls->statuses.push_back(testing::status_text(*app));
      if (auto it = online_finds.find(build_geocode_query(q)); it != online_finds.end()) return it->second;
      return std::nullopt;
    };
    lookups->offline = [this](const std::vector<GeocodeTarget>& targets) {
      calls->offline_batches.push_back(targets.size());
      std::vector<GeocodeResult> out;
      for (const auto& t : targets)
        out.push_back({t.key, t.query.name == "Kowalewo" ? std::optional(found_at(53.1, 18.9, CoordSource::GeoNames))
                                                        : std::nullopt});
      return out;
    };
    d.app().geocode_lookups = lookups;
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  const Gazetteer& index() { return *ws().place_index; }
  fs::path root() { return ws().vault_root; }
  std::string status() { return testing::status_text(d.app()); }
};

TEST_F(GeocodeRuns, AnOnlineRunStepsThroughEveryPlaceAndWritesTheFinds) {
  online_finds["Kowalewo"] = found_at(53.1, 18.9);
  online_finds["Zawada"] = found_at(50.0, 20.0);
  // A third place nobody finds.
  d.app().places_mut().set_coord_for_name("Xqzzy", std::nullopt);
  d.send(m::MapFetchOnline{});
  ASSERT_EQ(calls->queries.size(), 3u);
  EXPECT_EQ(calls->statuses[0].rfind("Geocoding 1 of 3: ", 0), 0u) << calls->statuses[0];
  EXPECT_EQ(calls->statuses[1].rfind("Geocoding 2 of 3: ", 0), 0u) << calls->statuses[1];
  EXPECT_EQ(calls->statuses[2].rfind("Geocoding 3 of 3: ", 0), 0u) << calls->statuses[2];
  EXPECT_EQ(status(), "Found online: 2 of 3 — the rest need manual coords");
  EXPECT_TRUE(d.app().geocode_progress.none());
  EXPECT_FALSE(d.app().geocode_run);
  // The note keeps its text and gains the coordinate.
  const std::string note = slurp(root() / "Places/L2.md");
  EXPECT_NE(note.find("lat: 53.1"), std::string::npos) << note;
  EXPECT_NE(note.find("The village."), std::string::npos) << note;
  ASSERT_TRUE(index().resolve_text_to_id("Zawada"));
  EXPECT_TRUE(index().coord_for_id(*index().resolve_text_to_id("Zawada")));
}

TEST_F(GeocodeRuns, ThousandthStepOfALongRun) {
  for (int i = 0; i < 1498; ++i) d.app().places_mut().set_coord_for_name(fmt::format("Place {}", i), std::nullopt);
  d.send(m::MapFetchOnline{});
  ASSERT_EQ(calls->statuses.size(), 1500u);
  EXPECT_EQ(calls->statuses[999].rfind("Geocoding 1000 of 1,500: ", 0), 0u) << calls->statuses[999];
  EXPECT_EQ(status(), "Found online: 0 of 1,500 — the rest need manual coords");
}

TEST_F(GeocodeRuns, CountryHintForPlacesNamingNoRegionNorCountry) {
  struct Case {
    int placed_in_polska;
    const char* map_country;  // the setting
    const char* query;
  };
  const Case cases[] = {
      {5, "", "Kowalewo, Polska"},
      {2, " Deutschland ", "Kowalewo, Deutschland"},
      {2, "  ", "Kowalewo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    calls->queries.clear();
    Gazetteer& places = d.app().places_mut();
    for (int i = 0; i < 5; ++i) {
      PlaceCoord coord = found_at(50 + i, 20);
      if (i < c.placed_in_polska) coord.country = "Polska";
      places.set_coord_for_name(fmt::format("Town {}", i), coord);
    }
    d.home().write_settings(fmt::format("update_check = false\nmap_country = \"{}\"\n", c.map_country));
    d.send(m::MapFetchOnline{});
    ASSERT_FALSE(calls->queries.empty());
    EXPECT_TRUE(std::find(calls->queries.begin(), calls->queries.end(), c.query) != calls->queries.end())
        << fmt::format("{}", fmt::join(calls->queries, " | "));
  }
}

TEST_F(GeocodeRuns, OnlyNamesakesLeftMeansNoRun) {
  // Two Lipno, one of them named with its region, Kowalewo and Zawada placed.
  Gazetteer& places = d.app().places_mut();
  places.store_geocoded_coord("L2", found_at(53.1, 18.9));
  places.set_coord_for_name("Zawada", found_at(50, 20));
  for (auto [id, region] : {std::pair{"L7", "A"}, {"L8", ""}}) {
    PlaceNote note;
    note.id = id;
    note.name = "Lipno";
    if (*region) note.region = region;
    places.add_place_note(note);
  }
  d.send(m::MapFetchOnline{});
  EXPECT_TRUE(calls->queries.empty());
  EXPECT_EQ(status(), lookup_plural_text("status.geocode_skipped_namesakes", 2));
  EXPECT_TRUE(d.app().geocode_progress.none());
}

TEST_F(GeocodeRuns, StopAfterFiveOfTenKeepsWhatWasFound) {
  for (int i = 0; i < 8; ++i) d.app().places_mut().set_coord_for_name(fmt::format("Village {}", i), std::nullopt);
  App& app = d.app();
  (void)app.update(m::MapFetchOnline{});  // the first step's job is not run
  ASSERT_TRUE(app.geocode_run);
  ASSERT_EQ(app.geocode_run->targets.size(), 10u);
  const std::uint64_t generation = app.geocode_run->generation;
  for (int step = 0; step < 5; ++step)
    (void)app.update(m::MapGeocodeStep{generation, step < 3 ? std::optional(found_at(50 + step, 20)) : std::nullopt});
  EXPECT_EQ(app.geocode_progress, GeocodeProgress::online(5, 10, 3));
  const std::vector<std::string> keys = {app.geocode_run->targets[0].key, app.geocode_run->targets[1].key,
                                         app.geocode_run->targets[2].key};
  d.send(m::MapCancelGeocode{});
  EXPECT_EQ(status(), "Fetch stopped — found so far and kept: 3.");
  EXPECT_FALSE(app.geocode_run);
  EXPECT_TRUE(app.geocode_progress.none());
  for (const std::string& key : keys) {
    auto id = is_place_note_id(key) ? std::optional(key) : index().resolve_text_to_id(key);
    ASSERT_TRUE(id) << key;
    EXPECT_TRUE(index().coord_for_id(*id)) << key;
  }
  // The step still in flight answers late: dropped.
  const auto revision = ws().place_revision;
  d.send(m::MapGeocodeStep{generation, found_at(1, 1)});
  EXPECT_EQ(ws().place_revision, revision);
  EXPECT_FALSE(app.geocode_run);
}

TEST_F(GeocodeRuns, TheStepInFlightSeesTheStop) {
  App& app = d.app();
  tk::Task step = app.update(m::MapFetchOnline{});
  ASSERT_TRUE(app.geocode_run);
  d.send(m::MapCancelGeocode{});
  // The first step's job runs only now, after the stop, as a slow network
  // would have it: its look-up is told the run was stopped.
  d.run(std::move(step));
  ASSERT_EQ(calls->stopped.size(), 1u);
  EXPECT_TRUE(calls->stopped[0]);

  // A run that goes on tells its steps nothing of the kind.
  calls->stopped.clear();
  d.send(m::MapFetchOnline{});
  ASSERT_FALSE(calls->stopped.empty());
  EXPECT_EQ(std::count(calls->stopped.begin(), calls->stopped.end(), true), 0);
}

TEST_F(GeocodeRuns, BusyAndLateAnswers) {
  App& app = d.app();
  (void)app.update(m::MapFetchOnline{});
  ASSERT_TRUE(app.geocode_run);
  const std::uint64_t generation = app.geocode_generation;
  // Pressed twice: the busy text, the run goes on untouched.
  d.send(m::MapFetchOnline{});
  EXPECT_EQ(status(), lookup_text("status.geocode_busy"));
  EXPECT_EQ(app.geocode_generation, generation);
  // The map's look-up waits silently.
  app.status.reset();
  d.send(m::ShowMap{});
  EXPECT_TRUE(calls->offline_batches.empty());
  EXPECT_EQ(status(), "");
  // A step of an earlier run is dropped.
  (void)app.update(m::MapGeocodeStep{generation - 1, found_at(1, 1)});
  EXPECT_EQ(app.geocode_run->next, 0u);
  // Offline answers arriving while nothing runs change nothing.
  d.send(m::MapCancelGeocode{});
  const auto revision = ws().place_revision;
  d.send(m::MapGeocoded{{{"L2", found_at(1, 1)}}});
  d.send(m::PlacesRechecked{{{"L2", found_at(1, 1)}}});
  EXPECT_EQ(ws().place_revision, revision);
  EXPECT_FALSE(index().coord_for_id("L2"));
}

TEST_F(GeocodeRuns, NothingStartsWhileAnImportRuns) {
  App& app = d.app();
  app.import_progress.busy = true;
  for (Message m : {Message(m::MapFetchOnline{}), Message(m::MapRecheckMatched{})}) {
    app.status.reset();
    d.send(m);
    EXPECT_EQ(status(), lookup_text("status.import_busy"));
    EXPECT_TRUE(app.geocode_progress.none());
  }
  app.status.reset();
  d.send(m::ShowMap{});
  EXPECT_EQ(status(), "");
  EXPECT_TRUE(calls->offline_batches.empty());
  EXPECT_TRUE(app.offline_geocode_tried.empty());
}

TEST_F(GeocodeRuns, TheMapLooksUpEachPlaceOnceOffline) {
  d.send(m::ShowMap{});
  // Kowalewo's entry and one target for both spellings of Zawada.
  ASSERT_EQ(calls->offline_batches, (std::vector<std::size_t>{2}));
  EXPECT_TRUE(d.app().geocode_progress.none());
  EXPECT_EQ(status(), "");
  ASSERT_TRUE(index().coord_for_id("L2"));
  EXPECT_EQ(index().coord_for_id("L2")->source, CoordSource::GeoNames);
  d.send(m::ShowPersonMap{"@I1@"});
  EXPECT_EQ(calls->offline_batches.size(), 1u);
}

TEST_F(GeocodeRuns, RecheckReportsItsCount) {
  d.send(m::MapRecheckMatched{});
  EXPECT_EQ(status(), lookup_plural_text("status.places_rechecked", 0));
  d.app().places_mut().store_geocoded_coord("L2", found_at(1, 1, CoordSource::GeoNames));
  // Busy while another activity runs.
  d.app().geocode_progress = GeocodeProgress::online(0, 1, 0);
  d.send(m::MapRecheckMatched{});
  EXPECT_EQ(status(), lookup_text("status.geocode_busy"));
  EXPECT_TRUE(calls->offline_batches.empty());
  d.app().geocode_progress = {};
  d.send(m::MapRecheckMatched{});
  EXPECT_EQ(calls->offline_batches, (std::vector<std::size_t>{1}));
  EXPECT_EQ(status(), lookup_plural_text("status.places_rechecked", 1));
  EXPECT_EQ(index().coord_for_id("L2")->lat, 53.1);
}

// How answers enter the index (the rules of every activity).
TEST_F(GeocodeRuns, AnswersEnterTheIndex) {
  App& app = d.app();
  auto apply = [&](GeocodedPlaces places) {
    app.geocode_progress = GeocodeProgress::offline();
    d.send(m::MapGeocoded{std::move(places)});
  };
  // By id, not by name; a manual coordinate stays.
  apply({{"L2", found_at(53.1, 18.9)}, {"L1", found_at(1, 1)}});
  EXPECT_EQ(index().coord_for_id("L2")->lat, 53.1);
  EXPECT_EQ(index().coord_for_id("L1")->lat, 50.06);
  // "L" alone is a name; a manual coordinate found by name stays too.
  apply({{"L", found_at(2, 2)}, {"Kraków", found_at(3, 3)}});
  ASSERT_TRUE(index().resolve_text_to_id("L"));
  EXPECT_EQ(index().coord_for_id(*index().resolve_text_to_id("L"))->lat, 2);
  EXPECT_EQ(index().coord_for_id("L1")->lat, 50.06);
  // PlacesRechecked while a look-up runs: the plural count of its answers.
  app.geocode_progress = GeocodeProgress::offline();
  GeocodedPlaces seven;
  for (int i = 0; i < 7; ++i) seven.push_back({fmt::format("Nowhere {}", i), std::nullopt});
  d.send(m::PlacesRechecked{std::move(seven)});
  EXPECT_EQ(status(), lookup_plural_text("status.places_rechecked", 7));
}

}  // namespace corvane::ui::geocode_test
