// The place editor's handlers through the App driver on a small vault:
// opening, cancelling, a typed coordinate, saving (coordinates, aliases,
// former names, new ids, refusals), clearing every placed coordinate and
// deleting a place, each checked in the notes on disk; the map's camera
// flying to the place opened.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/app/screens/map.hpp"
#include "gui/views/map/camera.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/panels/places/places_panel.hpp"
#include "gui/app/workspace.hpp"
#include "gui/state/panels.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "files.hpp"
#include "places/gazetteer_json.hpp"
#include "places/pack.hpp"
#include "places/place_notes_scan.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "tk/testing.hpp"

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

// Ctrl+S in the places panel's editor saves as its Save button does; the
// footer lies inside a 1024x768 window.
TEST_F(PlaceEditor, CtrlSSavesThePlaceEditorShownInThePanel) {
  d.send(m::MapSelectPlaceRecord{"L1"});
  d.send(m::MapEditSelectedPlace{});
  if (!panel_visible(ws().panel_layout, PanelId::Places)) d.send(m::TogglePanel{PanelId::Places});
  d.advance(std::chrono::milliseconds(1000));  // the panel slides open
  ASSERT_TRUE(editor().editing);
  d.send(m::MapPlaceCountry{"Polska"});
  tk::testing::Simulator& sim = d.view({1024, 768});
  const auto save = sim.find_text(lookup_text("action.save"));
  ASSERT_TRUE(save);
  EXPECT_LE(save->bounds.y + save->bounds.height, 768);
  sim.tap_char("s", tk::Modifiers{tk::Modifiers::kControl});
  const std::string text = slurp(root() / "Places/L1.md");
  EXPECT_NE(text.find("country: Polska"), std::string::npos) << text;
  EXPECT_NE(text.find("The royal city."), std::string::npos) << text;
}

// The note is changed in another editor while the place's editor is open:
// the save writes only the field the user typed into the note as it is
// now; a field changed both ways refuses the save, names the field and
// moves the editor onto the note, and the next save writes the typed value.
TEST_F(PlaceEditor, ASaveKeepsWhatAnotherEditorChangedMeanwhile) {
  d.send(m::MapSelectPlaceRecord{"L1"});
  d.send(m::MapEditSelectedPlace{});
  if (!panel_visible(ws().panel_layout, PanelId::Places)) d.send(m::TogglePanel{PanelId::Places});
  d.advance(std::chrono::milliseconds(1000));  // the panel slides open
  tk::testing::Simulator* sim = &d.view({1024, 768});
  ASSERT_TRUE(sim->click_id("place-place.parish"));
  sim->type("Mariacki");
  ASSERT_EQ(editor().parish_input, "Mariacki");
  const fs::path file = root() / "Places/L1.md";
  const std::string outside =
      "---\ntype: place\nid: L1\nname: Kraków\nregion: małopolskie\naliases:\n- Cracow\nlat: 50.0614\nlon: 19.9366\n"
      "---\nThe royal city.\nA line typed in another editor.\n";
  spit(file, outside);
  sim->tap_char("s", tk::Modifiers{tk::Modifiers::kControl});
  std::string text = slurp(file);
  EXPECT_NE(text.find("parish: Mariacki"), std::string::npos) << text;
  EXPECT_NE(text.find("region: małopolskie"), std::string::npos) << "the outside change stays: " << text;
  EXPECT_NE(text.find("lat: 50.0614"), std::string::npos) << text;
  EXPECT_NE(text.find("lon: 19.9366"), std::string::npos) << text;
  EXPECT_NE(text.find("A line typed in another editor."), std::string::npos) << text;

  // Both ways: the region typed here and changed there.
  d.send(m::MapEditSelectedPlace{});
  sim = &d.view({1024, 768});
  ASSERT_TRUE(editor().editing);
  ASSERT_TRUE(sim->click_id("place-map.region"));
  sim->tap_key(tk::NamedKey::End);
  for (int i = 0; i < 4; ++i) sim->tap_key(tk::NamedKey::Backspace);
  sim->type("ska");
  sim->tap_key(tk::NamedKey::Escape);
  ASSERT_EQ(editor().region_input, "małopolska");
  const std::string there = corvane::testing::replaced_all(slurp(file), "region: małopolskie", "region: krakowskie");
  spit(file, there);
  sim->tap_char("s", tk::Modifiers{tk::Modifiers::kControl});
  EXPECT_EQ(slurp(file), there) << "the refused save writes nothing";
  EXPECT_TRUE(d.app().status && d.app().status->is_error());
  EXPECT_NE(status().find("region"), std::string::npos) << status();
  EXPECT_EQ(editor().region_input, "małopolska") << "the editor keeps what was typed";
  ASSERT_TRUE(editor().baseline);
  EXPECT_EQ(editor().baseline->region_input, "krakowskie") << "and marks it changed against the file";
  sim = &d.view({1024, 768});
  sim->tap_char("s", tk::Modifiers{tk::Modifiers::kControl});
  text = slurp(file);
  EXPECT_NE(text.find("region: małopolska\n"), std::string::npos) << text;
  EXPECT_NE(text.find("parish: Mariacki"), std::string::npos) << text;
}

// Another editor put a comment line and a key of its own in the middle of
// the note, and a comment after a coordinate: the save adds the typed
// field and leaves every other line as it stands.
TEST_F(PlaceEditor, ASaveKeepsAnotherEditorsCommentsAndKeyWhereTheyStand) {
  d.send(m::MapSelectPlaceRecord{"L1"});
  d.send(m::MapEditSelectedPlace{});
  if (!panel_visible(ws().panel_layout, PanelId::Places)) d.send(m::TogglePanel{PanelId::Places});
  d.advance(std::chrono::milliseconds(1000));
  tk::testing::Simulator* sim = &d.view({1024, 768});
  ASSERT_TRUE(sim->click_id("place-place.parish"));
  sim->type("Mariacki");
  const fs::path file = root() / "Places/L1.md";
  const std::string outside =
      "---\ntype: place\nid: L1\nname: Kraków\n# from the 1890 survey\nsurvey_sheet: 12  # in the attic\n"
      "aliases:\n- Kraków\n- Cracow\nlat: 50.06  # roughly\nlon: 19.94\nsource: manual\n---\n\nThe royal city.\n";
  spit(file, outside);
  sim->tap_char("s", tk::Modifiers{tk::Modifiers::kControl});
  const std::string text = slurp(file);
  const std::size_t at = text.find("parish: Mariacki\n");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(std::string(text).erase(at, std::string_view("parish: Mariacki\n").size()), outside);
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

// --- The pick lists and name suggestions, from a place-data pack.

// Poland with two regions (each filed under its Polish and English names)
// and Germany; in Lesser Poland Kraków, two Twins alike in all but their
// coordinate, and 31 villages, more than a list offers.
void write_editor_pack() {
  const fs::path dir = place_pack_dir();
  spit(dir / "MANIFEST.toml", "format = 3\n");
  spit(dir / "admin_names.tsv",
       "C\tpolska\tPL\t\tPoland\tPolska\tPolen\tPologne\tPolonia\n"
       "C\tpoland\tPL\t\tPoland\tPolska\tPolen\tPologne\tPolonia\n"
       "C\tniemcy\tDE\t\tGermany\tNiemcy\tDeutschland\tAllemagne\tAlemania\n"
       "1\tPL\tmałopolskie\t72\tLesser Poland\tMałopolskie\t\t\t\n"
       "1\tPL\tlesser poland\t72\tLesser Poland\tMałopolskie\t\t\t\n"
       "1\tPL\tmazowieckie\t78\tMasovia\tMazowieckie\t\t\t\n"
       "1\tDE\tbayern\t02\tBavaria\tBawaria\t\t\t\n");
  std::vector<std::string> places = {
      "kraków\tKraków\t50.06143\t19.93658\tPL\t72\t1261\t755050\tPPLA\tCracow,Krakau",
      "twin\tTwin\t50.1\t20\tPL\t72\t\t100\tPPL",
      "twin\tTwin\t50.2\t20\tPL\t72\t\t100\tPPL",
  };
  std::vector<std::string> by_region = {"PL\t72\tkraków\tKraków", "PL\t72\ttwin\tTwin"};
  for (int i = 1; i <= 31; ++i) {
    places.push_back(fmt::format("wola {:02}\tWola {:02}\t50\t{}\tPL\t72\t\t10\tPPL", i, i, 19 + i / 100.0));
    by_region.push_back(fmt::format("PL\t72\twola {:02}\tWola {:02}", i, i));
  }
  std::sort(places.begin(), places.end());
  std::sort(by_region.begin(), by_region.end());
  std::string places_text, region_text;
  for (const std::string& row : places) places_text += row + "\n";
  for (const std::string& row : by_region) region_text += row + "\n";
  spit(dir / "places.tsv", places_text);
  spit(dir / "aliases.tsv", "");
  spit(dir / "by_region.tsv", region_text);
  ASSERT_NE(reload_place_pack(), nullptr);
}

struct PlaceEditorChoices : PlaceEditor {
  void SetUp() override {
    PlaceEditor::SetUp();
    write_editor_pack();
  }
  void TearDown() override { unload_place_pack(); }
  // The places panel's slot drawn alone, its messages handled by the App.
  tk::testing::Simulator& sim() {
    if (!panel_sim) {
      panel_sim = std::make_unique<tk::testing::Simulator>([this] { return places_slot_view(d.app()); },
                                                           tk::Size{380, 1200});
      panel_sim->set_update([this](const tk::Message& sent) {
        if (const Message* mine = message_of(sent)) d.send(*mine);
      });
    }
    return *panel_sim;
  }
  // A click into the field, then the text typed into it.
  void type_into(const char* id, std::string_view text) {
    ASSERT_TRUE(sim().click_id(id)) << id;
    sim().type(text);
    sim().rebuild();
  }
  void pick(std::string_view option) {
    ASSERT_TRUE(sim().click(option)) << option;
    sim().rebuild();
  }
  std::unique_ptr<tk::testing::Simulator> panel_sim;
};

// A new place filled as a person does: "+ Add place", a country and a
// region picked from their lists, a name typed and a suggestion clicked.
TEST_F(PlaceEditorChoices, ANewPlaceFromThePickListsAndASuggestion) {
  type_into("places-search", "kra");
  EXPECT_EQ(ws().places_panel.place_search, "kra");
  ASSERT_TRUE(sim().click(lookup_text("map.add_place")));
  sim().rebuild();
  ASSERT_TRUE(editor().is_new);
  // Every country of the pack, by name in the interface language.
  EXPECT_EQ(editor().country_choices, (std::vector<std::string>{"Germany", "Poland"}));
  EXPECT_TRUE(editor().region_choices.empty());
  type_into("place-map.country", "Pol");
  EXPECT_EQ(editor().country_input, "Pol");
  EXPECT_FALSE(sim().find_text("Germany"));  // the list keeps what matches
  pick("Poland");
  EXPECT_EQ(editor().country_input, "Poland");
  EXPECT_EQ(editor().resolved_country_code, std::optional<std::string>("PL"));
  EXPECT_EQ(editor().region_choices, (std::vector<std::string>{"Lesser Poland", "Masovia"}));
  EXPECT_TRUE(editor().name_suggestions.empty());  // no region yet
  type_into("place-map.region", "Les");
  pick("Lesser Poland");
  EXPECT_EQ(editor().region_input, "Lesser Poland");
  // An empty name: the region's first 30 names, in the index's order.
  ASSERT_EQ(editor().name_suggestions.size(), 30u);
  EXPECT_EQ(editor().name_suggestions.front(), "Kraków");
  EXPECT_EQ(editor().name_suggestions.back(), "Wola 28");
  type_into("place-map.place_name", "kra");
  EXPECT_EQ(editor().name_suggestions, (std::vector<std::string>{"Kraków"}));
  pick("Kraków");
  EXPECT_EQ(editor().name_input, "Kraków");
  EXPECT_EQ(editor().lat_input, "50.06143");
  EXPECT_EQ(editor().lon_input, "19.93658");
  EXPECT_EQ(editor().aliases, (std::vector<std::string>{"Cracow", "Krakau"}));
  ASSERT_TRUE(sim().click(lookup_text("action.save")));
  EXPECT_EQ(status(), "Saved place \"Kraków\".");
  ASSERT_TRUE(editor().record_id);
  auto saved = note(*editor().record_id);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->lat, std::optional<double>(50.06143));
  EXPECT_EQ(saved->region, std::optional<std::string>("Lesser Poland"));
  EXPECT_EQ(saved->country, std::optional<std::string>("Poland"));
}

TEST_F(PlaceEditorChoices, PicksCountriesAndTies) {
  d.send(m::OpenPlaceEditor{"", std::nullopt});
  d.send(m::MapPlaceCountry{"Polska"});
  d.send(m::MapPlaceRegion{"Małopolskie"});
  // An alias already there (in another case) is not added again.
  editor().aliases = {" cracow "};
  d.send(m::MapPlaceNamePicked{"Kraków"});
  EXPECT_EQ(editor().aliases, (std::vector<std::string>{" cracow ", "Krakau"}));
  // Two places of the name score alike: the name only.
  d.send(m::MapPlaceNamePicked{"Twin"});
  EXPECT_EQ(editor().name_input, "Twin");
  EXPECT_EQ(editor().lat_input, "50.06143");
  // A former state of several countries: no regions, no names, the last
  // single country kept.
  d.send(m::MapPlaceCountry{"Prusy"});
  EXPECT_TRUE(editor().region_choices.empty());
  EXPECT_TRUE(editor().name_suggestions.empty());
  EXPECT_EQ(editor().resolved_country_code, std::optional<std::string>("PL"));
  EXPECT_EQ(editor().region_input, "Małopolskie");
  // Another country that lacks the region empties it.
  d.send(m::MapPlaceCountry{"Polska"});
  d.send(m::MapPlaceCountry{"Niemcy"});
  EXPECT_EQ(editor().region_input, "");
  EXPECT_EQ(editor().region_choices, (std::vector<std::string>{"Bavaria"}));
  // A candidate's country fills an empty country field the same way.
  d.send(m::MapPlaceCountry{""});
  editor().candidates = std::vector<PlaceCandidate>{{"Kraków, Polska", 50.06, 19.94, std::nullopt, "Polska"}};
  d.send(m::MapCandidatePick{0});
  EXPECT_EQ(editor().country_input, "Polska");
  EXPECT_EQ(editor().region_choices, (std::vector<std::string>{"Lesser Poland", "Masovia"}));
}

TEST_F(PlaceEditorChoices, WithoutAPackTheBuiltInTableAndNoNames) {
  unload_place_pack();
  fs::remove_all(place_pack_dir());
  d.send(m::OpenPlaceEditor{"", std::nullopt});
  EXPECT_GT(editor().country_choices.size(), 100u);
  EXPECT_TRUE(std::is_sorted(editor().country_choices.begin(), editor().country_choices.end()));
  d.send(m::MapPlaceCountry{"United States"});
  EXPECT_FALSE(editor().region_choices.empty());
  d.send(m::MapPlaceRegion{"Illinois"});
  d.send(m::MapPlaceName{"Spring"});
  EXPECT_TRUE(editor().name_suggestions.empty());
  d.send(m::MapPlaceNamePicked{"Springfield"});
  EXPECT_EQ(editor().name_input, "Springfield");
  EXPECT_EQ(editor().lat_input, "");
}

// Opening a place by id reads the file the index names for it; a file
// since moved or given to another id sends it back to reading every note.
TEST_F(PlaceEditor, OpeningByIdFollowsTheIndexOrScans) {
  EXPECT_EQ(ws().place_index->note_paths.at("L1"), "Places/L1.md");
  fs::rename(root() / "Places/L1.md", root() / "Places/Krakow.md");
  d.send(m::MapSelectPlaceRecord{"L1"});
  EXPECT_EQ(editor().record_name, std::optional<std::string>("Kraków"));
  spit(root() / "Places/L2.md", "---\ntype: place\nid: L7\nname: Elsewhere\n---\n");
  spit(root() / "Places/Z.md", "---\ntype: place\nid: L2\nname: Kowalewo Nowe\n---\n");
  d.send(m::MapSelectPlaceRecord{"L2"});
  EXPECT_EQ(editor().record_name, std::optional<std::string>("Kowalewo Nowe"));
  d.send(m::MapSelectPlaceRecord{"L7"});  // an id the load never saw
  EXPECT_EQ(editor().record_name, std::optional<std::string>("Elsewhere"));
  // A new place is found where it was written.
  d.send(m::OpenPlaceEditor{"Nowa Huta", std::nullopt});
  d.send(m::MapSavePlaceDetails{""});
  ASSERT_TRUE(editor().record_id);
  const std::string id = *editor().record_id;
  EXPECT_EQ(ws().place_index->note_paths.at(id), fmt::format("Places/{}.md", id));
}

// Opening a place with a coordinate while the map is the main view flies
// the map's camera there at the current zoom; a place without one, another
// view, or a map that has not drawn yet leaves the camera alone.
TEST_F(PlaceEditor, OpeningAPlaceFliesTheMapThere) {
  const Stage stage{{0, 0, 1280, 800}, {1280, 800}, {2000, 1000}};
  struct Case {
    const char* what;
    bool map_shown;
    bool drawn;
    std::function<void()> open;
    std::optional<std::pair<double, double>> lands;  // lat, lon
  };
  const std::vector<Case> cases = {
      {"a place by its id", true, true, [&] { d.send(m::MapSelectPlaceRecord{"L1"}); }, std::pair{50.06, 19.94}},
      {"a place by a text of its note", true, true, [&] { d.send(m::MapEditPlace{"Cracow"}); },
       std::pair{50.06, 19.94}},
      {"a place without a coordinate", true, true, [&] { d.send(m::MapSelectPlaceRecord{"L2"}); }, std::nullopt},
      {"a saved coordinate",
       true, true,
       [&] {
         d.send(m::MapSelectPlaceRecord{"L2"});
         d.send(m::MapEditSelectedPlace{});
         d.send(m::MapManualLat{"53.1"});
         d.send(m::MapManualLon{"18.9"});
         d.send(m::MapSavePlaceDetails{"Kowalewo"});
       },
       std::pair{53.1, 18.9}},
      {"the statistics as the main view", false, true, [&] { d.send(m::MapSelectPlaceRecord{"L1"}); }, std::nullopt},
      {"a map not drawn yet", true, false, [&] { d.send(m::MapSelectPlaceRecord{"L1"}); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d.send(m::ShowStats{});
    d.send(m::ShowMap{});
    MapScreen* map = ws().main_tab.as<MapScreen>();
    ASSERT_NE(map, nullptr);
    if (c.drawn) {
      d.send(m::MapStage{std::make_shared<const Stage>(stage)});
      *map->last_bounds = stage.viewport;
      d.send(m::Zoom{4.0f, {0, 0}});
    } else {
      map->zoom = 0;
    }
    const tk::Vector before = map->pan;
    const float zoom = map->zoom;
    if (!c.map_shown) d.send(m::ShowStats{});
    c.open();
    if (!c.map_shown) {
      EXPECT_EQ(ws().main_tab.as<MapScreen>(), nullptr);
      continue;
    }
    ASSERT_EQ(ws().main_tab.as<MapScreen>(), map);
    EXPECT_EQ(map->camera_flying, c.lands.has_value());
    for (int frame = 0; frame < 400 && map->camera_flying; ++frame) {
      d.advance(std::chrono::milliseconds(25));
      d.send(m::MapAnimFrame{d.app().clock->now()});
    }
    EXPECT_FALSE(map->camera_flying);
    EXPECT_FLOAT_EQ(map->zoom, zoom);
    if (!c.lands) {
      EXPECT_EQ(map->pan, before);
      continue;
    }
    const auto [lat, lon] = *c.lands;
    const CameraPose target = clamp_camera_target(
        map->stage, CameraPose{-static_cast<float>(lon) * 2000.0f / 360.0f * zoom,
                               static_cast<float>(lat) * 1000.0f / 180.0f * zoom, zoom});
    EXPECT_NEAR(map->pan.x, target.pan_x, 0.01);
    EXPECT_NEAR(map->pan.y, target.pan_y, 0.01);
    EXPECT_GT(std::abs(map->pan.x - before.x) + std::abs(map->pan.y - before.y), 100.0f);
  }
}

}  // namespace corvane::ui::place_editor_test
