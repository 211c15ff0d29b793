/*
 * Checks how place notes and places.json become a Gazetteer, and how its lookups stay in step when
 * notes change. Loading is compared with a golden dump, while the scan and the id comparison are
 * tested for their order alone. The last test drives one Gazetteer by hand: entries hold the
 * places, and name_index and alias_index point at their keys, so its steps build on each other and
 * cannot be reordered.
 */
#include <gtest/gtest.h>

#include "model/place_name_key.hpp"
#include "places/place_notes_scan.hpp"
#include "places_test_support.hpp"

namespace corvane::place_index_test {
namespace {

using namespace corvane::testing;

TEST(PlaceIndex, LoadsTheFixtureVault) {
  Gazetteer g = load_place_index(places_fixture());
  EXPECT_EQ(g.root, places_fixture());
  std::string golden = slurp(source_dir() / "core/tests/fixtures/places/index.golden.txt");
  std::string dump = dump_gazetteer(g);
  // The golden text was read above, so a run that rewrites it still compares with the old text; a
  // changed dump passes only on the next run.
  if (std::getenv("CORVANE_WRITE_GOLDEN")) spit(source_dir() / "core/tests/fixtures/places/index.golden.txt", dump);
  EXPECT_EQ(dump, golden);
}

TEST(PlaceIndex, EmptyVaultAndUnreadableFile) {
  fs::path dir = fresh_test_dir("places");
  Gazetteer empty = load_place_index(dir);
  EXPECT_TRUE(empty.entries.empty());
  EXPECT_EQ(empty.root, dir);

  // Entry "b" lacks raw_first_seen, which costs the whole file: not even the well-formed "a" is
  // loaded, while the note beside it still is. That note has no id, so its key is the lowercased
  // name, "x".
  spit(dir / "places.json", R"({"entries": {"a": {"raw_first_seen": "A"}, "b": {}}})");
  spit(dir / "Places/x.md", "---\ntype: place\nname: X\n---\n");
  Gazetteer g = load_place_index(dir);
  EXPECT_EQ(sorted_keys(g.entries), (std::vector<std::string>{"x"}));
}

TEST(PlaceIndex, ScanPutsNotesNamedAfterTheirIdLast) {
  auto scanned = scan_place_notes(places_fixture());
  std::vector<std::string> paths;
  for (const auto& s : scanned) paths.push_back(s.relative_path);
  // "L7 (2)" differs from its note's id, so it comes in the first group despite its folder. Within
  // a group paths sort as text, hence L10 before L2.
  EXPECT_EQ(paths, (std::vector<std::string>{"Places/Wieliczka.md", "Places/sub/L7 (2).md", "Places/L1.md",
                                             "Places/L10.md", "Places/L12.md", "Places/L13.md", "Places/L14.md",
                                             "Places/L15.md", "Places/L2.md", "Places/L20.md", "Places/L21.md",
                                             "Places/L3.md", "Places/L5.md", "Places/L7.md", "Places/L9.md"}));
  EXPECT_EQ(read_place_notes(places_fixture()).size(), scanned.size());

  fs::path dir = fresh_test_dir("places");
  spit(dir / "Places/a.md", "---\ntype: place\nid: L7\nname: A\n---\n");
  spit(dir / "Places/l7.md", "---\ntype: place\nid: L7\nname: B\n---\n");
  spit(dir / "Places/name.with.dots.md", "---\ntype: place\nid: name.with.dots\nname: C\n---\n");
  paths.clear();
  for (const auto& s : scan_place_notes(dir)) paths.push_back(s.relative_path);
  EXPECT_EQ(paths, (std::vector<std::string>{"Places/a.md", "Places/l7.md", "Places/name.with.dots.md"}));
  // A missing vault gives an empty list, not an error.
  EXPECT_TRUE(scan_place_notes(fresh_test_dir("places") / "missing").empty());
}

TEST(PlaceIndex, PlaceIdOrder) {
  std::vector<std::string> keys = {"Zed", "L2x", "L10", "L007", "L2", "L7", "L99999999999999999999", "a", "L"};
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return place_id_order(a, b); });
  // L plus digits sorts by number first; L007 and L7 tie on 7 and fall back to text. Twenty nines
  // exceed 64 bits, so that key sorts as plain text with "L" and "L2x".
  EXPECT_EQ(keys, (std::vector<std::string>{"L2", "L007", "L7", "L10", "L", "L2x", "L99999999999999999999",
                                            "Zed", "a"}));
}

TEST(PlaceIndex, NotesFileNamesAndAliases) {
  Gazetteer g;
  PlaceNote a;
  a.id = "L4";
  a.name = "Kraków";
  a.aliases = {"CRACOW", "  cracow  ", "kraków", ""};
  g.add_place_note(a);
  // Case and outer spaces are folded, so two spellings share one key and the later, trimmed one is
  // kept; the note's own name and the empty alias are dropped.
  EXPECT_EQ(g.alias_index.size(), 1u);
  EXPECT_EQ(g.alias_index.at("cracow"), (AliasTarget{"L4", "cracow"}));

  PlaceNote b;
  b.id = "L8";
  b.name = "Krakau";
  b.aliases = {"Cracow"};
  g.add_place_note(b);
  // The note added last takes over a shared alias.
  EXPECT_EQ(g.alias_index.at("cracow").target, "L8");
  b.aliases.clear();
  g.add_place_note(b);  // the alias does not fall back to L4
  EXPECT_FALSE(g.alias_index.contains("cracow"));

  // A renamed note stays filed under its old name until reindex.
  a.name = "Cracovia";
  g.add_place_note(a);
  EXPECT_EQ(g.name_index.at("kraków"), std::vector<std::string>{"L4"});
  g.reindex();
  EXPECT_FALSE(g.name_index.contains("kraków"));
  EXPECT_EQ(g.name_index.at("cracovia"), std::vector<std::string>{"L4"});
  // ...or until it is taken out of that list; an emptied list goes.
  a.name = "Krakau";
  g.add_place_note(a);
  // The list goes from L4 to L4 and L8, then to L8 alone, and the key disappears with its last id.
  // Unfiling an unknown name does nothing.
  g.file_name("cracovia", "L8");
  g.unfile_name("cracovia", "L4");
  EXPECT_EQ(g.name_index.at("cracovia"), std::vector<std::string>{"L8"});
  g.unfile_name("cracovia", "L8");
  g.unfile_name("nowhere", "L8");
  EXPECT_FALSE(g.name_index.contains("cracovia"));
  EXPECT_EQ(g.name_index.at("krakau"), (std::vector<std::string>{"L4", "L8"}));  // L8 bears that name too

  PlaceNote blank;
  blank.id = "L9";
  // Only a separator and spaces: no usable name, so no entry even though the id is valid.
  blank.name = " , ";
  g.add_place_note(blank);
  EXPECT_FALSE(g.entries.contains("L9"));

  PlaceNote odd;
  odd.id = "L3";
  odd.name = "Odd";
  odd.lat = 50;  // no lon: no coordinate
  odd.custom_fields["within"] = YamlValue::string("   ");
  // The text "false" here does not set off_map.
  odd.custom_fields["on_map"] = YamlValue::string("false");
  g.add_place_note(odd);
  const auto& e = g.entries.at("L3");
  EXPECT_FALSE(e.coord);
  EXPECT_FALSE(e.within);
  EXPECT_FALSE(e.off_map);

  Gazetteer order;
  for (const char* key : {"Zed", "L10", "L2x", "L2"}) {
    // Entries put in directly are not filed by name, so this call does it, keeping id order
    // whatever the insertion order.
    order.entries.emplace(key, entry_named("Same"));
    order.file_name("same", key);
  }
  EXPECT_EQ(order.name_index.at("same"), (std::vector<std::string>{"L2", "L10", "L2x", "Zed"}));
  // No entry has the key "gone", so reindex must drop this alias.
  order.alias_index.emplace("x", AliasTarget{"gone", "X"});
  order.reindex();
  EXPECT_EQ(order.name_index.at("same"), (std::vector<std::string>{"L2", "L10", "L2x", "Zed"}));
  EXPECT_TRUE(order.alias_index.empty());
}

}  // namespace
}  // namespace corvane::place_index_test
