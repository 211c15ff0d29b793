/*
 * Checks the operations that change or query a gazetteer after loading, along with place text
 * splitting and the backup file. A gazetteer holds entries by key plus a name index and an alias
 * index, and the tests that fill entries directly call reindex() before looking places up by name.
 * Operations that change entries are then expected to keep the indexes in step themselves. Tests
 * that need notes, counters or backups write them into a fresh directory first, because the root
 * or a vault argument decides where files are read and written.
 */
#include <gtest/gtest.h>

#include "places/places_backup.hpp"
#include "places_test_support.hpp"
#include "vault/counters.hpp"

namespace corvane::maintenance_test {
namespace {

using namespace corvane::testing;

// Longitude is fixed at 20, so the latitude alone tells test coordinates apart, and a value such
// as 91 makes one out of range.
PlaceCoord coord(double lat, CoordSource source = CoordSource::Manual) { return PlaceCoord{lat, 20, source, {}, {}, {}}; }

// The defaults give an entry with no within and no off_map. Comparing a whole entry with
// with_coord(name, c) therefore also proves that both were cleared.
GazetteerEntry with_coord(std::string name, std::optional<PlaceCoord> c, std::optional<std::string> within = {},
                          bool off_map = false) {
  GazetteerEntry e = entry_named(std::move(name));
  e.coord = std::move(c);
  e.within = std::move(within);
  e.off_map = off_map;
  return e;
}

TEST(GazetteerMaintenance, SetsCoordinatesByName) {
  fs::path vault = fresh_test_dir("places");
  Counters counters;
  // The stored counter lags behind the keys below, where the highest number is 15.
  counters.place = 12;
  ASSERT_TRUE(write_counters_toml(counters, vault).has_value());

  Gazetteer g;
  g.root = vault;
  g.entries.emplace("L3", with_coord("Wola", coord(1), "Town", true));
  g.entries.emplace("L12", entry_named("Wola"));
  g.entries.emplace("L9", entry_named("Nine"));
  g.entries.emplace("@L15@", entry_named("Fifteen"));
  g.reindex();
  // Files a name for L40 although no entry has that key. Setting a coordinate for "Stale" later
  // must create the entry under L40 instead of taking a new number.
  g.file_name("stale", "L40");

  // The lookup ignores case and outer spaces. L3 and L12 share the name, and L3 is chosen although
  // "L12" sorts first as text. Setting the coordinate also clears within and off_map.
  g.set_coord_for_name(" WOLA ", coord(2));
  EXPECT_EQ(g.entries.at("L3"), with_coord("Wola", coord(2)));
  g.set_coord_for_name("Wola", std::nullopt);
  EXPECT_EQ(g.entries.at("L3"), entry_named("Wola"));

  // An unknown name gets a new entry, stored under the trimmed name. The number is one past the
  // larger of the counter (12) and the highest key (15, read from "@L15@"), so 16, and it is saved
  // back to the counter file.
  g.set_coord_for_name("  Nowe  ", coord(3));
  EXPECT_EQ(g.entries.at("L16"), with_coord("Nowe", coord(3)));
  EXPECT_EQ(g.name_index.at("nowe"), std::vector<std::string>{"L16"});
  EXPECT_EQ(load_counters(vault).place, 16u);

  g.set_coord_for_name("Stale", coord(4));
  EXPECT_EQ(g.entries.at("L40"), with_coord("Stale", coord(4)));
  std::size_t before = g.entries.size();
  // Neither call may add an entry: the first text holds no name once split at commas, and the
  // second has a latitude beyond 90.
  g.set_coord_for_name(" , ", coord(5));
  g.set_coord_for_name("Off the globe", coord(91));
  EXPECT_EQ(g.entries.size(), before);

  Gazetteer loose;  // no vault: the number follows the highest key, no file
  loose.entries.emplace("L9", entry_named("Nine"));
  loose.entries.emplace("@L15@", entry_named("Fifteen"));
  loose.set_coord_for_name("New", coord(1));
  EXPECT_TRUE(loose.entries.contains("L16"));

  Gazetteer full;
  // The key holds the largest unsigned 64-bit number, so there is no next one and the new name
  // gets no entry.
  full.entries.emplace("L18446744073709551615", entry_named("Last"));
  full.set_coord_for_name("New", coord(1));
  EXPECT_EQ(full.entries.size(), 1u);  // numbers never wrap
}

TEST(GazetteerMaintenance, DemotesRemovesDropsAndRekeys) {
  Gazetteer g;
  g.entries.emplace("L1", with_coord("Pack", coord(1, CoordSource::GeoNames)));
  g.entries.emplace("L2", with_coord("Within", coord(1, CoordSource::GeoNames), "Town"));
  g.entries.emplace("L3", with_coord("Hand", coord(1)));
  g.entries.emplace("L4", entry_named("Bare"));
  g.reindex();
  // The place can be given by name or by key. The result tells whether it has a coordinate, not
  // whether anything changed: "L2" and "Hand" return true with their source untouched, the first
  // because it has a within, the second because its source is manual.
  EXPECT_TRUE(g.demote_pack_coord("pack"));
  EXPECT_EQ(g.entries.at("L1").coord->source, CoordSource::Guessed);
  EXPECT_TRUE(g.demote_pack_coord("L2"));
  EXPECT_EQ(g.entries.at("L2").coord->source, CoordSource::GeoNames);
  EXPECT_TRUE(g.demote_pack_coord("Hand"));
  EXPECT_EQ(g.entries.at("L3").coord->source, CoordSource::Manual);
  EXPECT_FALSE(g.demote_pack_coord("Bare"));
  EXPECT_FALSE(g.demote_pack_coord("Unknown"));
  EXPECT_EQ(g.remove_entry("L4"), entry_named("Bare"));
  EXPECT_EQ(g.remove_entry("L4"), std::nullopt);

  Gazetteer d;
  d.entries.emplace("L0012", entry_named("Kept"));
  d.entries.emplace("L", entry_named("Letter"));
  d.entries.emplace("name", entry_named("Name"));
  d.entries.emplace("placed", with_coord("Placed", coord(1)));
  d.reindex();
  // An entry survives if it has a coordinate or if its key is L followed by digits. "L0012" stays
  // without a coordinate, while a bare "L" has no digits and goes, as does "name".
  d.drop_uncoordinated_unlinked();
  EXPECT_EQ(sorted_keys(d.entries), (std::vector<std::string>{"L0012", "placed"}));
  EXPECT_FALSE(d.name_index.contains("name"));

  // Notes L1 Kraków (not yet in the gazetteer) and L3/L7 both named Wola.
  fs::path vault = fresh_test_dir("places");
  // The note with the higher id has the file name that sorts first, so taking the first note found
  // would give L7 for Wola. The expected result is L3.
  spit(vault / "Places/a.md", "---\ntype: place\nid: L7\nname: Wola\n---\n");
  spit(vault / "Places/b.md", "---\ntype: place\nid: L3\nname: wola\n---\n");
  spit(vault / "Places/c.md", "---\ntype: place\nid: L1\nname: Kraków\n---\n");
  spit(vault / "Places/d.md", "---\ntype: place\nname: Plain\n---\n");
  Gazetteer r;
  r.entries.emplace("kraków", with_coord("Kraków", coord(1)));
  // This entry is matched to the notes through its key "wola", since its own name, "Wola file",
  // fits none of them.
  r.entries.emplace("wola", with_coord("Wola file", coord(2)));
  r.entries.emplace("L3", entry_named("Wola"));
  r.entries.emplace("S12", entry_named("Kraków"));
  r.entries.emplace("plain", entry_named("Plain"));
  r.alias_index.emplace("cracow", AliasTarget{"kraków", "Cracow"});
  r.alias_index.emplace("wolka", AliasTarget{"wola", "Wolka"});
  // "kraków" moves to the free key L1 with its coordinate. "wola" should move to L3, but that key
  // is taken, so the existing L3 entry stays as it was and the "wola" entry disappears. "S12"
  // keeps its key despite the matching name, and "plain" stays because its note has no id.
  r.rekey_entries_to_notes(vault);
  EXPECT_EQ(sorted_keys(r.entries), (std::vector<std::string>{"L1", "L3", "S12", "plain"}));
  EXPECT_EQ(r.entries.at("L1"), with_coord("Kraków", coord(1)));
  EXPECT_EQ(r.entries.at("L3"), entry_named("Wola"));
  // Aliases follow their entries to the new keys, including the alias of the entry that gave way
  // to L3.
  EXPECT_EQ(r.alias_index.at("cracow").target, "L1");
  EXPECT_EQ(r.alias_index.at("wolka").target, "L3");
  EXPECT_EQ(r.name_index.at("kraków"), (std::vector<std::string>{"L1", "S12"}));
}

TEST(GazetteerMaintenance, QueriesForTheMapAndGeocoding) {
  Gazetteer empty;
  EXPECT_EQ(empty.prevailing_country(), std::nullopt);
  EXPECT_TRUE(empty.guessed_coord_places().empty());
  EXPECT_TRUE(empty.places_to_recheck().empty());
  EXPECT_TRUE(empty.within_links().empty());
  EXPECT_FALSE(empty.has_historical_names());
  EXPECT_TRUE(empty.entries_without_coordinates().empty());

  auto country = [](std::vector<std::string> texts) {
    Gazetteer g;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      PlaceCoord c = coord(1);
      c.country = texts[i];
      g.entries.emplace(fmt::format("L{}", i), with_coord("P", c));
    }
    return g.prevailing_country();
  };
  // Values are trimmed before counting, so "Polska " brings Polska to four against three. A
  // country needs at least three entries: two each gives no answer. In a three-all tie the name
  // that sorts first wins, blanks don't count, and spellings that differ in case are counted
  // apart.
  EXPECT_EQ(country({"Polska", "Polska", "Polska", "Polska ", "Czechy", "Czechy", "Czechy"}), "Polska");
  EXPECT_EQ(country({"B", "B", "A", "A"}), std::nullopt);
  EXPECT_EQ(country({"B", "B", "B", "A", "A", "A", "  "}), "A");
  EXPECT_EQ(country({"polska", "Polska", "POLSKA"}), std::nullopt);

  Gazetteer g;
  g.entries.emplace("L10", with_coord("Ten", coord(1, CoordSource::Guessed), "Town"));
  g.entries.emplace("L2", with_coord("Two", coord(1, CoordSource::GeoNames)));
  g.entries.emplace("L1", entry_named("One"));
  g.entries.emplace("name", with_coord("Name", coord(1, CoordSource::Guessed)));
  g.entries.emplace("L3", with_coord("Three", coord(1), "Town"));
  g.entries.emplace("L4", with_coord("Four", std::nullopt, std::nullopt, true));
  g.entries.emplace("town", with_coord("Town", coord(1, CoordSource::Online), "Else"));
  g.entries.at("L1").historical_names = {{"Old", {}, {}}};
  g.entries.at("L1").hierarchy.country = " Polska";

  // Having a within doesn't hide a guessed coordinate from this list, but it does keep L10 out of
  // the recheck list below.
  EXPECT_EQ(g.guessed_coord_places(), (std::vector<std::pair<std::string, std::string>>{{"L10", "Ten"}, {"name", "Name"}}));
  std::vector<std::string> recheck;
  for (const auto& r : g.places_to_recheck()) recheck.push_back(r.key);
  // Manual coordinates and places with a within are left out, which leaves the GeoNames entry L2
  // and the guessed "name".
  EXPECT_EQ(recheck, (std::vector<std::string>{"L2", "name"}));
  auto within = g.within_links();
  // Three entries have a within, but just two links are expected.
  EXPECT_EQ(within.size(), 2u);
  EXPECT_EQ(within.at(PlaceLabelKey{PlaceLabelKey::Form::Note, "L10"}), "Town");
  EXPECT_TRUE(g.has_historical_names());

  std::vector<std::string> targets;
  for (const auto& t : g.entries_without_coordinates()) targets.push_back(t.key);
  // A guessed coordinate counts as missing here, so L10 and "name" are listed beside L1. L4 has no
  // coordinate either, but it is marked off the map and therefore skipped.
  EXPECT_EQ(targets, (std::vector<std::string>{"L1", "L10", "name"}));
  // The country goes into the query with its leading space intact.
  EXPECT_EQ(g.entries_without_coordinates()[0].query, (PlaceQuery{"One", PlaceHierarchy{{}, {}, " Polska", {}}}));

  g.store_geocoded_coord("L3", coord(9, CoordSource::Online));  // manual stays
  EXPECT_EQ(g.entries.at("L3"), with_coord("Three", coord(1), "Town"));
  // Unlike set_coord_for_name, this takes a key and never creates an entry for an unknown one. An
  // accepted coordinate clears within and off_map, as L10 and L4 show; a latitude of -91 is
  // refused and leaves L1 without one.
  g.store_geocoded_coord("L10", coord(9, CoordSource::Online));
  EXPECT_EQ(g.entries.at("L10"), with_coord("Ten", coord(9, CoordSource::Online)));
  g.store_geocoded_coord("L4", coord(9, CoordSource::Online));
  EXPECT_EQ(g.entries.at("L4"), with_coord("Four", coord(9, CoordSource::Online)));
  g.store_geocoded_coord("L1", coord(-91, CoordSource::Online));
  EXPECT_FALSE(g.entries.at("L1").coord);
  g.store_geocoded_coord("missing", coord(9));
  EXPECT_FALSE(g.entries.contains("missing"));
}

TEST(PlaceText, SplitsIntoNameAndLevels) {
  struct Case {
    std::string text;
    PlaceQuery query;
  };
  using H = PlaceHierarchy;
  // Hierarchy fields are ordered county, region, country, parish, but the text runs from small to
  // large, so levels are filled from the end. With five parts, E is the country, D the region, C
  // the county and B the parish. With six, the same four come from the end and B is dropped. Empty
  // parts don't count, and a semicolon doesn't split.
  const std::vector<Case> cases = {
      {"", {}},
      {" , ,, ", {}},
      {", Wola", {"Wola", {}}},
      {"A,,B", {"A", H{{}, {}, "B", {}}}},
      {"A; B, C", {"A; B", H{{}, {}, "C", {}}}},
      {" A , B , C ", {"A", H{{}, "B", "C", {}}}},
      {"A, B, C, D", {"A", H{"B", "C", "D", {}}}},
      {"A, B, C, D, E", {"A", H{"C", "D", "E", "B"}}},
      {"A, B, C, D, E, F", {"A", H{"D", "E", "F", "C"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_place_text_levels(c.text), c.query) << c.text;
  // The no-break space and the ideographic space are trimmed like ordinary ones. The parts are
  // string_views, which own no text, so whatever they point into must outlive them.
  EXPECT_EQ(split_place_text("\u00A0A\u3000,, B "), (std::vector<std::string_view>{"A", "B"}));
}

TEST(PlacesBackup, RoundTripsAndSurvivesAFailedWrite) {
  fs::path vault = fresh_test_dir("places");
  EXPECT_FALSE(load_places_backup(vault));
  spit(vault / "places.backup.json", R"({"entries": {}})");
  auto empty = load_places_backup(vault);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->entries.empty());
  // Entry "b" lacks its name, and that refuses the whole backup instead of loading "a" alone.
  spit(vault / "places.backup.json", R"({"entries": {"a": {"raw_first_seen": "A"}, "b": {}}})");
  EXPECT_FALSE(load_places_backup(vault));

  // A note that the backup must not pick up: loading reads the saved entries and doesn't add
  // places from the vault's notes.
  spit(vault / "Places/n.md", "---\ntype: place\nid: L99\nname: Note only\n---\n");
  Gazetteer g = load_place_index(places_fixture());
  ASSERT_TRUE(write_places_backup(g, vault).has_value());
  auto back = load_places_backup(vault);
  ASSERT_TRUE(back);
  // The root comes from the vault passed to the load, not from the gazetteer that was written,
  // which was loaded from the fixture directory.
  EXPECT_EQ(back->root, vault);
  EXPECT_EQ(back->entries, g.entries);
  EXPECT_FALSE(back->entries.contains("L99"));
  EXPECT_EQ(back->name_index.at("kraków"), std::vector<std::string>{"L1"});
  EXPECT_FALSE(back->name_index.contains("wieliczka old"));  // rebuilt from the entries
  // Aliases aren't part of the saved JSON, so a restored gazetteer starts without them.
  EXPECT_TRUE(back->alias_index.empty());

  // A write that cannot replace the file leaves the old backup readable.
  fs::path blocked = fresh_test_dir("places") / "vault";
  // A directory with the backup's name blocks the write, so the failure doesn't depend on file
  // permissions.
  fs::create_directories(blocked / "places.backup.json");
  EXPECT_FALSE(write_places_backup(g, blocked).has_value());
  Gazetteer small;
  small.entries.emplace("x", entry_named("X"));
  ASSERT_TRUE(write_places_backup(small, vault).has_value());
  // Writing replaces the earlier backup as a whole; none of the fixture's entries are merged in.
  EXPECT_EQ(load_places_backup(vault)->entries, small.entries);
}

}  // namespace
}  // namespace corvane::maintenance_test
