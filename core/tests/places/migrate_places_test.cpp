#include "places/migrate_places.hpp"

#include <gtest/gtest.h>

#include <map>

#include "notes/note_parsers.hpp"
#include "places_test_support.hpp"
#include "vault/counters.hpp"
#include "vault/validation.hpp"

namespace migrate_places_test {

using namespace corvane;
using corvane::testing::slurp;
using corvane::testing::spit;
namespace fs = std::filesystem;

namespace {

fs::path old_places_copy() {
  fs::path dir = corvane::testing::fresh_test_dir("migrate-places") / "vault";
  EXPECT_TRUE(copy_folder_tree(corvane::testing::source_dir() / "core/tests/fixtures/places/old_places", dir)
                  .has_value());
  return dir;
}

std::string place_id_of(const std::string& note) {
  auto place = parse_place_note(note);
  return place ? place->id : "";
}

}  // namespace

TEST(MigratePlaces, NamesPlaceNotesByIdAndLinksTheirTexts) {
  fs::path vault = old_places_copy();
  ASSERT_TRUE(vault_needs_migration(vault));
  MigrationReport report = migrate_vault_notes_and_places(vault);
  EXPECT_TRUE(report.errors.empty()) << report.errors.front().second;
  EXPECT_EQ(report.place_ids_assigned, 2u);
  EXPECT_EQ(report.removed, (std::vector<std::string>{"Places/Gdansk.md", "Places/Krakow.md",
                                                      "Places/Warszawa copy.md", "Places/Warszawa.md"}));
  EXPECT_EQ(load_counters(vault).place, 15u);

  auto files = corvane::testing::files_under(vault);
  // Numbered above the stored counter, in the reader's order; the repeat of
  // Warszawa gets no number of its own.
  EXPECT_EQ(place_id_of(files["Places/L12.md"]), "L12");
  EXPECT_EQ(place_id_of(files["Places/L14.md"]), "L14");
  EXPECT_EQ(place_id_of(files["Places/L15.md"]), "L15");
  EXPECT_NE(files["Places/L14.md"].find("[[I1|Jan Kowalski]]"), std::string::npos) << files["Places/L14.md"];
  const std::string& person = files["Persons/I1.md"];
  for (const char* link : {"[[L12|Warszawa]]", "[[L15|Krakow]]", "[[L14|Gdańsk]]"})
    EXPECT_NE(person.find(link), std::string::npos) << link << "\n" << person;
  EXPECT_NE(person.find("place: '[[Nowhere]]'"), std::string::npos) << person;
  EXPECT_FALSE(vault_needs_migration(vault));

  // A second pass assigns nothing and changes no byte.
  MigrationReport again = migrate_vault_notes_and_places(vault);
  EXPECT_TRUE(again.errors.empty());
  EXPECT_EQ(again.place_ids_assigned, 0u);
  EXPECT_TRUE(again.removed.empty());
  EXPECT_EQ(corvane::testing::files_under(vault), files);
}

// Of two notes with one id the index keeps the later one; the other is not
// written over it, not deleted, and left for the user.
TEST(MigratePlaces, KeepsASecondNoteOfAnId) {
  fs::path vault = old_places_copy();
  const std::string old_warsaw = "---\ntype: place\nid: L12\nname: Warszawa Stara\n---\n";
  spit(vault / "Places/Old Warsaw.md", old_warsaw);
  MigrationReport report = migrate_vault_notes_and_places(vault);
  EXPECT_TRUE(report.errors.empty());
  EXPECT_EQ(report.skipped, std::vector<std::string>{"Places/Old Warsaw.md"});
  EXPECT_EQ(slurp(vault / "Places/Old Warsaw.md"), old_warsaw);
  auto kept = parse_place_note(slurp(vault / "Places/L12.md"));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->name, "Warszawa");
}

// Place numbers never wrap: at the counter's ceiling no id is given, and
// the note keeps its file.
TEST(MigratePlaces, GivesNoIdPastTheCounterCeiling) {
  fs::path vault = old_places_copy();
  spit(vault / "counters.toml", "person = 1\nplace = 9223372036854775807\n");
  const std::string krakow = slurp(vault / "Places/Krakow.md");
  MigrationReport report = migrate_vault_notes_and_places(vault);
  EXPECT_TRUE(report.errors.empty());
  EXPECT_EQ(report.place_ids_assigned, 0u);
  EXPECT_EQ(slurp(vault / "Places/Krakow.md"), krakow);
  EXPECT_NE(std::find(report.skipped.begin(), report.skipped.end(), "Places/Krakow.md"), report.skipped.end());
  EXPECT_EQ(load_counters(vault).place, 9223372036854775807u);
}

}  // namespace migrate_places_test
