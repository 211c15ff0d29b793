// The place editor's handlers through the App driver on a small vault:
// opening, cancelling, a typed coordinate, saving (coordinates, aliases,
// former names, new ids, refusals), clearing every placed coordinate and
// deleting a place, each checked in the notes on disk.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/app/workspace.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "files.hpp"
#include "places/gazetteer_json.hpp"
#include "places/place_notes_scan.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui::place_editor_test {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

const std::string kKrakowNote =
    "---\ntype: place\nid: L1\nname: Kraków\naliases:\n- Cracow\nlat: 50.06\nlon: 19.94\n---\nThe royal city.\n";

void write_editor_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Ed";
  spit(vault / "Places/L1.md", kKrakowNote);
  spit(vault / "Places/L2.md", "---\ntype: place\nid: L2\nname: Kowalewo\nregion: kujawsko-pomorskie\n---\n");
  spit(vault / "Persons/I1.md",
       "---\ntype: person\nid: \"@I1@\"\ngiven: Adam\nbirthplace: '[[L2|Kowalewo]]'\ndeathplace: Zawada\n---\n");
  home.write_settings(
      fmt::format("update_check = false\n[[vaults]]\nid = \"e\"\nname = \"Ed\"\npath = \"{}\"\n", vault.string()));
}

struct PlaceEditor : ::testing::Test {
  testing::Driver d{write_editor_vault};
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  PlaceEditorState& editor() { return ws().places_panel.editor; }
  fs::path root() { return ws().vault_root; }
  std::string status() { return testing::status_text(d.app()); }
  std::optional<PlaceNote> note(const std::string& id) {
    for (PlaceNote& n : read_place_notes(root()))
      if (n.id == id) return n;
    return std::nullopt;
  }
  std::optional<PlaceNote> note_named(const std::string& name) {
    for (PlaceNote& n : read_place_notes(root()))
      if (n.name == name) return n;
    return std::nullopt;
  }
};

TEST_F(PlaceEditor, OpensOnARecordATextOrASeed) {
  d.send(m::MapSelectPlaceRecord{"L1"});
  EXPECT_EQ(editor().record_name, std::optional<std::string>("Kraków"));
  EXPECT_EQ(editor().record_id, std::optional<std::string>("L1"));
  EXPECT_EQ(editor().lat_input, "50.06");
  EXPECT_EQ(editor().aliases, (std::vector<std::string>{"Cracow"}));
  EXPECT_FALSE(editor().editing);
  // An id no note has: the editor keeps its state.
  d.send(m::MapSelectPlaceRecord{"L99"});
  EXPECT_EQ(editor().record_id, std::optional<std::string>("L1"));
  // A text of the tree without a note.
  d.send(m::MapSelectUnresolved{"Zawada"});
  EXPECT_EQ(editor().record_name, std::optional<std::string>("Zawada"));
  EXPECT_FALSE(editor().record_id);
  EXPECT_EQ(editor().lat_input, "");
  // The longest prefix of the seed that names a note.
  d.send(m::OpenPlaceEditor{"Kraków, Małopolska, Polska", PlaceField{place_field::BirthPlace{}}});
  EXPECT_EQ(editor().record_name, std::optional<std::string>("Kraków"));
  EXPECT_TRUE(editor().editing);
  EXPECT_FALSE(editor().is_new);
  EXPECT_TRUE(editor().return_field);
  // An empty seed: a new place.
  d.send(m::OpenPlaceEditor{"", std::nullopt});
  EXPECT_TRUE(editor().is_new);
  EXPECT_EQ(editor().record_name, std::optional<std::string>(""));
  EXPECT_EQ(editor().name_input, "");
}

TEST_F(PlaceEditor, CancelDropsTypedChangesOrCloses) {
  d.send(m::MapSelectPlaceRecord{"L2"});
  d.send(m::MapEditSelectedPlace{});
  d.send(m::MapPlaceRegion{"typed"});
  d.send(m::MapCancelManual{});
  EXPECT_EQ(editor().region_input, "kujawsko-pomorskie");
  EXPECT_FALSE(editor().editing);
  EXPECT_TRUE(editor().record_name);
  d.send(m::MapCancelManual{});
  EXPECT_FALSE(editor().record_name);
}

TEST_F(PlaceEditor, ATypedCoordinate) {
  d.app().geocode_progress = GeocodeProgress::online(0, 3, 0);
  d.send(m::SetManualCoord{"Kowalewo", 53.1, 18.9});
  EXPECT_EQ(status(), lookup_text("status.geocode_busy"));
  EXPECT_FALSE(ws().place_index->coord_for_id("L2"));
  d.app().geocode_progress = {};
  d.app().status.reset();
  d.send(m::SetManualCoord{"Kowalewo", 53.1, 18.9});
  EXPECT_EQ(status(), "Set coordinates for Kowalewo.");
  ASSERT_TRUE(note("L2"));
  EXPECT_EQ(note("L2")->lat, std::optional<double>(53.1));
}

TEST_F(PlaceEditor, SavingANewPlace) {
  struct Case {
    const char* name;
    const char* lat;
    const char* lon;
    std::vector<std::string> aliases;
    std::vector<HistoricalNameRow> rows;
    std::optional<double> stored_lat, stored_lon;
    std::vector<std::string> saved_aliases;
    std::vector<HistoricalName> saved_names;
  };
  const Case cases[] = {
      {"Nowa Wola", "52,5", "21,0", {}, {}, 52.5, 21.0, {}, {}},
      {"Stara Wola", "90.0001", "21", {}, {}, std::nullopt, std::nullopt, {}, {}},
      {"Lwów", "", "", {"Lemberg", " lemberg ", "", "Lviv", "LVIV"}, {}, std::nullopt, std::nullopt,
       {"Lemberg", "Lviv"}, {}},
      {"Poznań", "", "", {}, {{" Posen ", "1793", "+1919"}, {" ", "1", "2"}, {"Posnania", "x", "-5"}},
       std::nullopt, std::nullopt, {}, {{"Posen", 1793, 1919}, {"Posnania", std::nullopt, -5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.send(m::OpenPlaceEditor{"", std::nullopt});
    d.send(m::MapPlaceName{c.name});
    d.send(m::MapManualLat{c.lat});
    d.send(m::MapManualLon{c.lon});
    editor().aliases = c.aliases;
    editor().historical_names = c.rows;
    d.send(m::MapSavePlaceDetails{""});
    EXPECT_EQ(status(), fmt::format("Saved place \"{}\".", c.name));
    auto saved = note_named(c.name);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->lat, c.stored_lat);
    EXPECT_EQ(saved->lon, c.stored_lon);
    EXPECT_EQ(saved->aliases, c.saved_aliases);
    EXPECT_EQ(saved->historical_names, c.saved_names);
    // The editor is on the saved note now.
    EXPECT_FALSE(editor().is_new);
    EXPECT_EQ(editor().record_id, std::optional<std::string>(saved->id));
  }
  // New ids above every note's: L1 and L2 were there, four notes came.
  for (const char* id : {"L3", "L4", "L5", "L6"}) EXPECT_TRUE(note(id)) << id;
}

TEST_F(PlaceEditor, SavingAnExistingNoteKeepsItsText) {
  d.send(m::MapSelectPlaceRecord{"L1"});
  d.send(m::MapEditSelectedPlace{});
  d.send(m::MapPlaceCountry{"Polska"});
  d.send(m::MapSavePlaceDetails{"Kraków"});
  const std::string text = slurp(root() / "Places/L1.md");
  EXPECT_NE(text.find("The royal city."), std::string::npos) << text;
  EXPECT_NE(text.find("country: Polska"), std::string::npos) << text;
  EXPECT_NE(text.find("lat: 50.06"), std::string::npos) << text;  // untouched inputs store nothing new
  // A record id whose note vanished: the save makes a new note.
  d.send(m::MapSelectPlaceRecord{"L2"});
  d.send(m::MapEditSelectedPlace{});
  fs::remove(root() / "Places/L2.md");
  d.send(m::MapSavePlaceDetails{"Kowalewo"});
  auto again = note_named("Kowalewo");
  ASSERT_TRUE(again);
  EXPECT_NE(again->id, "L2");
}

// Place notes whose files are not named after their ids (here renamed and
// added from outside while the vault is open): a save writes the file the
// note was read from, and a new place never takes another place's file.
void write_renamed_places_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Renamed";
  spit(vault / "Places/L7.md", "---\ntype: place\nid: L7\nname: Kraków\n---\nThe royal city.\n");
  spit(vault / "Persons/I1.md", "---\ntype: person\nid: \"@I1@\"\ngiven: Adam\n---\n");
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"r\"\nname = \"Renamed\"\npath = \"{}\"\n",
                                  vault.string()));
}

TEST(PlaceEditorRenamedNotes, ASaveWritesTheFileTheNoteCameFrom) {
  testing::Driver d{write_renamed_places_vault};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const fs::path places = d.app().workspace()->vault_root / "Places";
  fs::rename(places / "L7.md", places / "Kraków.md");
  const std::string torun = "---\ntype: place\nid: L2\nname: Toruń\n---\n";
  spit(places / "L8.md", torun);
  auto files = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(places)) names.insert(entry.path().filename().string());
    return names;
  };

  // An existing note: written where it lies, no second note of its id.
  d.send(m::MapSelectPlaceRecord{"L7"});
  d.send(m::MapEditSelectedPlace{});
  d.send(m::MapPlaceCountry{"Polska"});
  d.send(m::MapSavePlaceDetails{"Kraków"});
  EXPECT_EQ(testing::status_text(d.app()), "Saved place \"Kraków\".");
  const std::string text = slurp(places / "Kraków.md");
  EXPECT_NE(text.find("country: Polska"), std::string::npos) << text;
  EXPECT_NE(text.find("The royal city."), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(places / "L7.md"));

  // A new place whose id's file holds another place: that file is kept.
  d.send(m::OpenPlaceEditor{"", std::nullopt});
  d.send(m::MapPlaceName{"Gniezno"});
  d.send(m::MapSavePlaceDetails{""});
  EXPECT_EQ(slurp(places / "L8.md"), torun);
  EXPECT_EQ(files(), (std::set<std::string>{"Kraków.md", "L8.md"}));
  EXPECT_NE(testing::status_text(d.app()).find("Gniezno"), std::string::npos) << testing::status_text(d.app());

  // One note of each place for the next load.
  std::map<std::string, int> ids;
  for (const PlaceNote& n : read_place_notes(places.parent_path())) ++ids[n.id];
  for (const auto& [id, count] : ids) EXPECT_EQ(count, 1) << id;
  EXPECT_EQ(ids.size(), files().size());
}

TEST_F(PlaceEditor, AnAliasThatHidesAPlacedPlaceIsRefusedFirst) {
  d.send(m::MapSelectPlaceRecord{"L2"});
  d.send(m::MapEditSelectedPlace{});
  d.send(m::MapAliasAdd{});
  d.send(m::MapAliasEdit{0, "Kraków"});
  d.app().geocode_progress = GeocodeProgress::offline();
  const std::string before = slurp(root() / "Places/L2.md");
  d.send(m::MapSavePlaceDetails{"Kowalewo"});
  EXPECT_EQ(status(), lookup_text_with_args("status.alias_shadow", {{"name", "Kraków"}}));
  EXPECT_EQ(slurp(root() / "Places/L2.md"), before);
}

TEST_F(PlaceEditor, ClearingEveryPlacedCoordinateKeepsTheNotes) {
  d.send(m::MapSelectPlaceRecord{"L1"});
  d.send(m::MapClearAddedConfirmed{});
  EXPECT_EQ(status(), lookup_text_with_args("status.coords_cleared_bulk", {{"n", "1"}}));
  const std::string text = slurp(root() / "Places/L1.md");
  EXPECT_NE(text.find("The royal city."), std::string::npos) << text;
  EXPECT_NE(text.find("Cracow"), std::string::npos) << text;
  EXPECT_EQ(text.find("lat:"), std::string::npos) << text;
  EXPECT_FALSE(editor().record_name);
  EXPECT_TRUE(fs::exists(root() / "places.backup.json"));
}

TEST_F(PlaceEditor, NoBackupNoChange) {
  fs::create_directories(root() / "places.backup.json" / "blocked");
  const std::string before = slurp(root() / "Places/L1.md");
  for (Message m : {Message(m::MapClearAddedConfirmed{}), Message(m::MapRemovePlaceConfirmed{"Kraków"})}) {
    d.app().status.reset();
    d.send(m);
    EXPECT_EQ(status().rfind("The place notes could not be written: ", 0), 0u) << status();
    EXPECT_EQ(slurp(root() / "Places/L1.md"), before);
    EXPECT_TRUE(ws().place_index->coord_for_id("L1"));
  }
}

TEST_F(PlaceEditor, DeletingAPlaceForgetsItsRecord) {
  d.send(m::MapRemovePlaceConfirmed{"Kraków"});
  EXPECT_EQ(status(), lookup_text("status.place_deleted"));
  EXPECT_FALSE(ws().place_index->entries.contains("L1"));
  EXPECT_FALSE(fs::exists(root() / "Places/L1.md"));
  d.send(m::MapRemovePlaceConfirmed{"Nowhere at all"});
  EXPECT_EQ(status(), lookup_text("status.place_deleted"));
}

TEST_F(PlaceEditor, RestoreBringsTheCoordinatesBackAndKeepsLaterNotes) {
  d.send(m::MapRestoreCoords{});
  EXPECT_EQ(status(), lookup_text("status.backup_missing"));
  d.send(m::MapClearAddedConfirmed{});
  ASSERT_FALSE(ws().place_index->coord_for_id("L1"));
  // A place saved after the backup.
  d.send(m::OpenPlaceEditor{"Nowa Huta", std::nullopt});
  d.send(m::MapSavePlaceDetails{""});
  ASSERT_TRUE(note_named("Nowa Huta"));
  d.send(m::MapRestoreCoordsConfirmed{});
  EXPECT_EQ(status(), lookup_text("status.backup_restored"));
  ASSERT_TRUE(ws().place_index->coord_for_id("L1"));
  EXPECT_EQ(note("L1")->lat, std::optional<double>(50.06));
  EXPECT_NE(slurp(root() / "Places/L1.md").find("The royal city."), std::string::npos);
  EXPECT_TRUE(note_named("Nowa Huta"));
}

TEST_F(PlaceEditor, ExportAndImportMerge) {
  const fs::path out = root().parent_path() / "exported.json";
  d.send(m::MapExportPlacesTo{out});
  EXPECT_EQ(status(), lookup_text_with_args("status.places_exported", {{"path", display_path(out)}}));
  ASSERT_TRUE(fs::exists(out));
  // The import gives Kowalewo a coordinate and never replaces Kraków's manual one.
  auto parsed = parse_gazetteer_json(slurp(out));
  ASSERT_TRUE(parsed);
  PlaceCoord c;
  c.lat = 53.1;
  c.lon = 18.9;
  c.source = CoordSource::Online;
  parsed->entries["L2"].coord = c;
  c.lat = 1;
  parsed->entries["L1"].coord = c;
  spit(out, write_gazetteer_json(*parsed));
  d.send(m::MapImportPlacesFrom{out});
  EXPECT_EQ(status(), lookup_text_with_args("status.places_imported", {{"n", "1"}}));
  EXPECT_EQ(note("L2")->lat, std::optional<double>(53.1));
  EXPECT_EQ(note("L1")->lat, std::optional<double>(50.06));
  d.send(m::MapImportPlacesFrom{root() / "missing.json"});
  EXPECT_EQ(status().rfind("The places could not be imported: ", 0), 0u) << status();
}

TEST_F(PlaceEditor, TheWebSearchOffersCandidatesAndAPickFillsTheFields) {
  httplib::Server server;
  std::string asked;
  server.Get("/search", [&](const httplib::Request& req, httplib::Response& res) {
    asked = req.target;
    res.set_content(R"([{"lat":"53.0123456","lon":"18.6","display_name":"Kowalewo, Polska",)"
                    R"("address":{"state":"kujawsko-pomorskie","country":"Polska"}}])",
                    "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  corvane::testing::ScopedEnv env("CORVANE_NOMINATIM_URL", fmt::format("http://127.0.0.1:{}", port).c_str());

  d.send(m::MapSearchPlace{});  // no place open: nothing
  EXPECT_FALSE(editor().candidates);
  d.send(m::OpenPlaceEditor{"", std::nullopt});
  d.send(m::MapPlaceName{"Kowalewo"});
  d.send(m::MapSearchPlace{});
  server.stop();
  thread.join();
  ASSERT_TRUE(editor().candidates);
  ASSERT_EQ(editor().candidates->size(), 1u);
  EXPECT_FALSE(editor().searching);
  EXPECT_NE(asked.find("&q=Kowalewo"), std::string::npos) << asked;
  d.send(m::MapCandidatePick{3});  // out of range: nothing
  EXPECT_EQ(editor().lat_input, "");
  d.send(m::MapCandidatePick{0});
  EXPECT_EQ(editor().lat_input, "53.01235");
  EXPECT_EQ(editor().lon_input, "18.60000");
  EXPECT_EQ(editor().region_input, "kujawsko-pomorskie");
}

}  // namespace corvane::ui::place_editor_test
