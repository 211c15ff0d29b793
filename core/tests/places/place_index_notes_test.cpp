#include "places/place_index_notes.hpp"

#include <gtest/gtest.h>

#include <map>

#include <fmt/format.h>

#include "places/gazetteer.hpp"
#include "places_test_support.hpp"
#include "vault/write_registry.hpp"

namespace place_index_notes_test {

using namespace corvane;
using corvane::testing::slurp;
using corvane::testing::spit;
namespace fs = std::filesystem;

namespace {

NoteWriteOutcome write_notes(const fs::path& vault, const Gazetteer& index) {
  note_vault_write_started(vault);
  auto session = VaultWriteSession::unregistered(vault);
  NoteWriteOutcome outcome = write_place_index_notes(session, index);
  end_vault_write(std::move(session));
  return outcome;
}

std::vector<std::string> names_of(const std::map<std::string, std::string>& files) {
  std::vector<std::string> out;
  for (const auto& [name, text] : files) out.push_back(name);
  return out;
}

const std::string kPersonNote = "---\ntype: person\ngedcom_id: '@I50@'\ngiven: Stray\n---\n";

}  // namespace

// Nothing a user wrote is lost: notes that still stand for a place stay,
// files that are not place notes stay, and a new note never takes a file
// that holds something else.
TEST(PlaceIndexNotes, LosesNoNote) {
  fs::path vault = corvane::testing::fresh_test_dir("place-notes") / "vault";
  // Cracow is an alias of Kraków and also a place note of its own, without coordinates.
  spit(vault / "Places/L1.md", "---\ntype: place\nid: L1\nname: Kraków\naliases:\n- Cracow\nlat: 50.06\nlon: 19.94\n---\n");
  spit(vault / "Places/L2.md", "---\ntype: place\nid: L2\nname: Cracow\n---\n");
  // A note with a blank name never makes an entry.
  const std::string blank = "---\ntype: place\nid: L14\nname: '   '\nlat: 50.0\nlon: 20.0\n---\n";
  spit(vault / "Places/L14.md", blank);
  // Two notes of one id: the index keeps the one named after it.
  const std::string second = "---\ntype: place\nid: L7\nname: Bochnia Stara\n---\n";
  spit(vault / "Places/Bochnia.md", second);
  spit(vault / "Places/L7.md", "---\ntype: place\nid: L7\nname: Bochnia\n---\n");
  // Files a new note's name would take.
  spit(vault / "Places/Limanowa.md", kPersonNote);
  spit(vault / "Places/L30.md", "not a note\n");
  spit(vault / "Places/Sącz.md", "---\ntype: place\nid: L31\nname: Nowy Sącz\n---\n");
  // Never candidates for removal.
  spit(vault / "Places/Old.MD", "---\ntype: place\nid: L99\nname: Old\n---\n");
  spit(vault / "Places/sub/L98.md", "---\ntype: place\nid: L98\nname: Deep\n---\n");
  spit(vault / "places.json", R"({"entries": {
    "limanowa": {"raw_first_seen": "Limanowa"},
    "L30": {"raw_first_seen": "Sącz", "coord": {"lat": 49.6, "lon": 20.7, "source": "online"}},
    "sącz": {"raw_first_seen": "Sącz"},
    "X7": {"raw_first_seen": "Xland", "coord": {"lat": 1, "lon": 2, "source": "manual"}},
    "cracow": {"raw_first_seen": "Cracow"}
  }})");
  Gazetteer index = load_place_index(vault);
  NoteWriteOutcome outcome = write_notes(vault, index);
  EXPECT_TRUE(outcome.failed.empty());
  EXPECT_TRUE(outcome.conflicts.empty());
  EXPECT_TRUE(outcome.removed.empty());

  auto files = corvane::testing::files_under(vault / "Places");
  EXPECT_EQ(names_of(files), (std::vector<std::string>{"Bochnia.md", "L1.md", "L14.md", "L2.md", "L30 (2).md",
                                                       "L30.md", "L7.md", "Limanowa (2).md",
                                                       "Limanowa.md", "Old.MD", "Sącz (2).md", "Sącz.md", "Xland.md",
                                                       "sub/L98.md"}));
  // The alias's own note is kept and written; the entry without note gets none.
  EXPECT_NE(files["L2.md"].find("name: Cracow"), std::string::npos) << files["L2.md"];
  EXPECT_EQ(files["L14.md"], blank);
  EXPECT_EQ(files["Bochnia.md"], second);
  EXPECT_EQ(files["Limanowa.md"], kPersonNote);
  EXPECT_EQ(files["L30.md"], "not a note\n");
  EXPECT_EQ(parse_place_note(files["Sącz.md"]).value_or(PlaceNote{}).name, "Nowy Sącz");
  EXPECT_NE(files["Sącz (2).md"].find("name: Sącz\n"), std::string::npos) << files["Sącz (2).md"];
  // Only a place-note id becomes a new note's id.
  EXPECT_NE(files["L30 (2).md"].find("id: L30\n"), std::string::npos) << files["L30 (2).md"];
  EXPECT_EQ(files["Xland.md"].find("id:"), std::string::npos) << files["Xland.md"];
  EXPECT_NE(files["Limanowa (2).md"].find("name: Limanowa\n"), std::string::npos) << files["Limanowa (2).md"];

  // A second run finds every new note and makes no other.
  NoteWriteOutcome again = write_notes(vault, load_place_index(vault));
  EXPECT_TRUE(again.written.empty());
  EXPECT_TRUE(again.removed.empty());
  EXPECT_EQ(corvane::testing::files_under(vault / "Places"), files);
}

// A note is removed only when no entry stands for it any more.
TEST(PlaceIndexNotes, RemovesNotesOfRemovedEntries) {
  fs::path vault = corvane::testing::fresh_test_dir("place-notes") / "vault";
  spit(vault / "Places/L1.md", "---\ntype: place\nid: L1\nname: Kraków\n---\n");
  spit(vault / "Places/L2.md", "---\ntype: place\nid: L2\nname: Tarnów\n---\n");
  spit(vault / "Places/Wieliczka.md", "---\ntype: place\nname: Wieliczka\n---\n");
  spit(vault / "Places/Bochnia.md", "---\ntype: place\nname: Bochnia\n---\n");
  spit(vault / "Places/Notes.md", "just text\n");
  Gazetteer index = load_place_index(vault);
  ASSERT_TRUE(index.remove_entry("L2"));
  ASSERT_TRUE(index.remove_entry("wieliczka"));
  NoteWriteOutcome outcome = write_notes(vault, index);
  EXPECT_EQ(outcome.removed, (std::vector<std::string>{"Places/L2.md", "Places/Wieliczka.md"}));
  EXPECT_EQ(names_of(corvane::testing::files_under(vault / "Places")),
            (std::vector<std::string>{"Bochnia.md", "L1.md", "Notes.md"}));
}

// An existing note keeps what the index does not hold; its coordinates
// follow the entry.
TEST(PlaceIndexNotes, MergesTheEntryIntoTheNote) {
  fs::path vault = corvane::testing::fresh_test_dir("place-notes") / "vault";
  spit(vault / "Places/Home town.md",
       "---\ntype: place\nid: L4\nname: Lipowiec\nlat: 50.02\nlon: 20.11\nparish: Babice\ncounty: Chrzanów\n"
       "within: Babice\nnote_key: kept\n---\nOur village.\n");
  Gazetteer index = load_place_index(vault);
  PlaceCoord coord;
  coord.lat = 50.5;
  coord.lon = 20.5;
  coord.source = CoordSource::GeoNames;
  coord.display_name = "Lipowiec, PL";
  index.set_entry_coord("L4", coord);
  index.entries.at("L4").off_map = true;
  NoteWriteOutcome outcome = write_notes(vault, index);
  ASSERT_EQ(outcome.written.size(), 1u);
  auto note = parse_place_note(slurp(vault / "Places/Home town.md"));
  ASSERT_TRUE(note);
  EXPECT_EQ(note->id, "L4");
  EXPECT_EQ(note->name, "Lipowiec");
  EXPECT_EQ(note->lat, 50.5);
  EXPECT_EQ(note->lon, 20.5);
  EXPECT_EQ(note->source, CoordSource::GeoNames);
  EXPECT_EQ(note->display_name, "Lipowiec, PL");
  EXPECT_EQ(note->parish, "Babice");
  EXPECT_EQ(note->county, "Chrzanów");
  EXPECT_EQ(note->notes.value_or(""), "Our village.");
  EXPECT_EQ(place_note_within(*note), std::nullopt);  // a coordinate clears `within`
  EXPECT_TRUE(place_note_off_map(*note));
  EXPECT_TRUE(note->custom_fields.contains("note_key"));
}

// A coordinate from the place tables names the country's code after the
// place ("Savannah, US"); a note whose region was settled in no country
// does not show one, a note with a country or without a region keeps it.
TEST(PlaceIndexNotes, ADisplayNameClaimsNoCountryTheNoteDoesNotHold) {
  struct Case {
    const char* what;
    const char* fields;
    const char* shown;
  };
  const Case cases[] = {
      {"a region, no country", "region: Georgia\n", "Savannah"},
      {"a region and its country", "region: Georgia\ncountry: United States of America\n", "Savannah, US"},
      {"neither", "", "Savannah, US"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path vault = corvane::testing::fresh_test_dir("place-notes-shown") / "vault";
    spit(vault / "Places/L1.md", fmt::format("---\ntype: place\nid: L1\nname: Savannah\n{}---\n", c.fields));
    Gazetteer index = load_place_index(vault);
    PlaceCoord coord;
    coord.lat = 32.08;
    coord.lon = -81.1;
    coord.source = CoordSource::GeoNames;
    coord.display_name = "Savannah, US";
    index.set_entry_coord("L1", coord);
    write_notes(vault, index);
    auto note = parse_place_note(slurp(vault / "Places/L1.md"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->display_name, c.shown);
  }
}

}  // namespace place_index_notes_test
