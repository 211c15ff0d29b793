/*
 * Checks how the references in a family tree are matched to the place index and what is derived
 * from the matches: use counts, qualifiers, namesake groups, lists of referring persons and the
 * export tables. Some tests run on a copy of the fixture vault with its tree and index loaded,
 * others on small gazetteers built in place. Labels with a county or parish depend on the
 * language, so the tests that compare them set a locale first.
 */
#include <gtest/gtest.h>

#include "i18n/locale.hpp"
#include "model/export_places.hpp"
#include "places/place_choices.hpp"
#include "places/place_references.hpp"
#include "places_test_support.hpp"

namespace corvane::places_place_uses_test {
namespace {

using namespace corvane::testing;

// The member order matters: the tree and the index are both read from the vault, so its path has
// to be initialised first.
struct Fixture {
  fs::path vault = places_fixture_copy();
  FamilyTree tree = read_tree(vault);
  Gazetteer g = load_place_index(vault);
};

// A missing value prints as a dash, and the two flags share the last column: a use with neither
// ends in a bare bar.
std::string show(const PlaceUse& u) {
  return fmt::format("{}|{}|{}|{}|{}|{}{}", u.name, u.note_id.value_or("-"), u.qualifier.value_or("-"),
                     u.within.value_or("-"), u.uses, u.has_map_coord ? "map" : "", u.off_map ? "off" : "");
}

// Keeps the order in which the uses are collected, so comparing the result checks the order too.
std::vector<std::string> show_uses(const FamilyTree& tree, const Gazetteer& g) {
  std::vector<std::string> out;
  for (const auto& u : collect_place_uses(tree, g)) out.push_back(show(u));
  return out;
}

// Counts belong to rows, not places: L7 is listed under two names and shows its single use on
// both, so adding up the column would count it twice. Among the three indexed namesakes of Nowa
// Wieś, two are told apart by county and the third, L10, falls back to its id.
TEST(PlaceUses, CountsTheFixtureInEnglishAndPolish) {
  Fixture f;
  const std::vector<std::string> english = {
      "Bochnia|L7|-|-|1|map",
      "Bochnia|L7|-|-|1|map",  // still filed under its older name
      "Brzesko|L20|-|-|1|",
      "Dębica|L5|-|-|1|map",
      "Dębica|L5|-|-|1|map",
      "Gorlice|L21|-|-|0|",
      "Kazimierz|L12|-|Kraków|1|map",
      "Kraków|L1|-|-|2|map",
      "Limanowa|-|-|-|0|",
      "Lwów|L15|-|-|1|map",
      "Myślenice|-|-|-|1|map",
      "Nowa Wieś|L3|Kreis A county|-|1|map",
      "Nowa Wieś|L9|Kreis B county|-|1|map",
      "nowa  wieś|L10|L10|-|0|",
      "Sącz|L30|-|-|0|map",
      "Tarnów|L2|-|-|2|",
      "Wieliczka|-|-|-|1|map",
      "Wieliczka|-|-|-|0|map",
      "Zalesie|L13|-|-|1|off",
      "GDAŃSK ,  polska,pomorskie|-|-|-|1|",
      "Gdańsk, Polska|-|-|-|1|",
      "Gdańsk, Pomorskie, Polska|-|-|-|1|",
      "nowa wieś|-|-|-|2|",
      "Sopot|-|-|-|1|",
      "Sopot, Polska|-|-|-|1|",
  };
  {
    // The inner block ends the English override before the Polish one is set.
    ThreadLocaleOverride en(build_locale_table("en"));
    EXPECT_EQ(show_uses(f.tree, f.g), english);
  }
  ThreadLocaleOverride pl(build_locale_table("pl"));
  auto polish = show_uses(f.tree, f.g);
  // The fixed positions below need a list of full length. Only the wording of the qualifier
  // changes with the language, as in "Kreis A county" and "pow. Kreis A", not the place of the
  // row.
  ASSERT_EQ(polish.size(), english.size());
  EXPECT_EQ(polish[11], "Nowa Wieś|L3|pow. Kreis A|-|1|map");
  EXPECT_EQ(polish[12], "Nowa Wieś|L9|pow. Kreis B|-|1|map");
}

// A level helps only if no namesake shares it after trimming and case folding. The braces give
// county, region, country and parish. In the first gazetteer "X" and "x " are the same county, so
// L1 is left with its id while L2 can use its region R. In the second the shared county gives way
// to the country, and L5 has only a parish that L2 has too, hence its id.
TEST(PlaceUses, QualifiersTellNamesakesApart) {
  auto add = [](Gazetteer& g, std::string id, PlaceHierarchy h) {
    PlaceNote n;
    n.id = std::move(id);
    n.name = "Wola";
    n.county = h.county;
    n.region = h.region;
    n.country = h.country;
    n.parish = h.parish;
    g.add_place_note(n);
  };
  ThreadLocaleOverride en(build_locale_table("en"));
  auto qualifiers = [](const Gazetteer& g) {
    std::vector<std::string> out;
    for (const auto& c : g.place_choices()) out.push_back(c.qualifier.value_or("-"));
    return out;
  };
  Gazetteer a;
  add(a, "L1", {"X", std::nullopt, std::nullopt, std::nullopt});
  add(a, "L2", {"x ", "R", std::nullopt, std::nullopt});
  add(a, "L3", {});
  EXPECT_EQ(qualifiers(a), (std::vector<std::string>{"L1", "R", "L3"}));

  Gazetteer b;
  add(b, "L1", {"Ashby", std::nullopt, " Polska ", std::nullopt});
  add(b, "L2", {"ashby", std::nullopt, "Czechy", "St Anne"});
  add(b, "L5", {std::nullopt, std::nullopt, std::nullopt, "St Anne"});
  b.file_name("wola", "L9");  // no entry: stands in nobody's way
  EXPECT_EQ(qualifiers(b), (std::vector<std::string>{"Polska", "Czechy", "L5"}));

  Gazetteer c;
  add(c, "L1", {std::nullopt, std::nullopt, std::nullopt, "St Anne"});
  add(c, "L2", {"Barrow", std::nullopt, std::nullopt, std::nullopt});
  auto choices = c.place_choices();
  EXPECT_EQ(choices[0].qualifier, "St Anne parish");
  EXPECT_EQ(choices[1].qualifier, "Barrow county");
  // The label gets brackets only when a qualifier is set.
  PlaceUse use;
  use.name = "Nowa Wieś";
  EXPECT_EQ(place_label_with_region(use), "Nowa Wieś");
  use.qualifier = "Ashby county";
  EXPECT_EQ(place_label_with_region(use), "Nowa Wieś (Ashby county)");
}

TEST(PlaceUses, NamesakeGroups) {
  // The admin list at position i becomes entry L(i+1). The names differ in case and a trailing
  // space, so the entries only meet if they are grouped by the folded name.
  auto gazetteer = [](std::vector<std::vector<std::string>> admins) {
    Gazetteer g;
    for (std::size_t i = 0; i < admins.size(); ++i) {
      std::string key = fmt::format("L{}", i + 1);
      GazetteerEntry e = entry_named(i == 0 ? "Wola" : "WOLA ");
      e.admin = admins[i];
      g.entries.emplace(key, e);
    }
    g.entries.emplace("solo", entry_named("Solo"));
    // The entries were put straight into the map, so the name index is built here, before the
    // stray id is filed.
    g.reindex();
    g.file_name("wola", "L99");  // without an entry: never a member
    return g;
  };
  struct Case {
    std::vector<std::vector<std::string>> admins;
    std::vector<std::string> nested;
    std::vector<std::vector<std::string>> equal;
  };
  // The lists run from the inner level outwards. "polska" alone is the tail of "kreis a, polska",
  // so the two may mean one place and are nested; an empty list fits any longer one. Equal lists
  // are not nested but indistinguishable, and a, b against b, a is neither. The sixth case is
  // both: all three entries are nested, and the two empty ones are also equal.
  const std::vector<Case> cases = {
      {{{"kreis a", "polska"}, {"polska"}}, {"L1", "L2"}, {}},
      {{{"kreis a", "polska"}, {"kreis b", "polska"}}, {}, {}},
      {{{}, {"polska"}}, {"L1", "L2"}, {}},
      {{{"polska"}, {"polska"}}, {}, {{"L1", "L2"}}},
      {{{"a", "b"}, {"b", "a"}}, {}, {}},
      {{{}, {}, {"polska"}}, {"L1", "L2", "L3"}, {{"L1", "L2"}}},
      {{{"a"}, {"b"}, {"a"}, {"b"}}, {}, {{"L1", "L3"}, {"L2", "L4"}}},
  };
  for (const auto& c : cases) {
    Gazetteer g = gazetteer(c.admins);
    auto nested = g.find_namesake_groups();
    if (c.nested.empty()) {
      EXPECT_TRUE(nested.empty());
    } else {
      EXPECT_EQ(nested, (std::vector<NamesakeGroup>{{"Wola", c.nested}}));
    }
    std::vector<NamesakeGroup> equal;
    // A group carries the spelling of its first member: the group of L1 is "Wola", that of L2 and
    // L4 is "WOLA ".
    for (const auto& ids : c.equal) equal.push_back({ids[0] == "L1" ? "Wola" : "WOLA ", ids});
    EXPECT_EQ(g.find_indistinguishable_groups(), equal);
  }

  // Read in place without a copy, as no family tree is loaded here. L10 comes after L9 in the
  // group, so the ids are not in plain text order.
  Gazetteer fixture = load_place_index(places_fixture());
  EXPECT_EQ(fixture.find_namesake_groups(), (std::vector<NamesakeGroup>{{"Nowa Wieś", {"L3", "L9", "L10"}}}));
  EXPECT_TRUE(fixture.find_indistinguishable_groups().empty());
}

// These lists need not be as long as the use counts: L1 has two uses but one reference here, L3
// one use but two. Persons come in text order, @I10@ before @I5@, and an unknown id gives an empty
// list.
TEST(PlaceUses, ReferencesOfOnePlace) {
  Fixture f;
  auto refs = [&](std::string_view target) {
    std::vector<std::string> out;
    for (const auto& r : find_place_references(f.tree, f.g, target)) out.push_back(fmt::format("{}:{}", r.person_id, r.kind));
    return out;
  };
  EXPECT_EQ(refs("L1"), (std::vector<std::string>{"@I1@:0"}));
  EXPECT_EQ(refs("L2"), (std::vector<std::string>{"@I10@:0", "@I5@:0", "@I9@:2"}));
  EXPECT_EQ(refs("L3"), (std::vector<std::string>{"@I1@:2", "@I2@:2"}));
  EXPECT_EQ(refs("L12"), (std::vector<std::string>{"@I1@:1"}));
  EXPECT_TRUE(refs("L10").empty());  // "Nowa Wieś" alone resolves to several places
  EXPECT_TRUE(refs("L77").empty());
}

TEST(PlaceUses, TheGraphAsksThePlaceIndexThroughItsInterface) {
  Fixture f;
  // Binding the index to its interface makes the calls below go through what the tree side sees,
  // not the full gazetteer.
  const PlaceLookup& places = f.g;
  auto coords = export_place_coordinates(f.tree, places);
  EXPECT_EQ(coords.at("Kraków"), std::make_pair(50.06, 19.94));
  EXPECT_EQ(coords.at("Wieliczka"), std::make_pair(49.98, 20.06));  // found through the looser match
  EXPECT_FALSE(coords.contains("Kazimierz"));  // within another place
  EXPECT_FALSE(coords.contains("Zalesie"));    // off the map
  EXPECT_FALSE(coords.contains("Brzesko"));    // only a guessed position
  EXPECT_FALSE(coords.contains("Tarnów"));     // a place without a coordinate
  auto regions = export_place_regions(f.tree, places);
  using RC = std::pair<std::optional<std::string>, std::optional<std::string>>;
  // The pair is region, then country, and either may be missing: Lemberg has a country alone.
  // Bochnia is left out altogether.
  EXPECT_EQ(regions.at("Kraków"), (RC{"Małopolskie", "Polska"}));
  EXPECT_EQ(regions.at("Myślenice"), (RC{"Małopolskie", "Polska"}));
  EXPECT_EQ(regions.at("Lemberg"), (RC{std::nullopt, "Ukraina"}));
  EXPECT_FALSE(regions.contains("Bochnia"));

  std::set<std::string> used;
  for_each_place_reference(f.tree, [&](PlaceOwnerKind, const std::string&, const PlaceRef& ref) {
    collect_used_place_id(used, places, ref);
  });
  // The set sorts as text, so L12 stands before L2. Places with no use in the first test, such as
  // L10, L21 and L30, are absent.
  EXPECT_EQ(used, (std::set<std::string>{"L1", "L12", "L13", "L15", "L2", "L20", "L3", "L5", "L7", "L9"}));
}

}  // namespace
}  // namespace corvane::places_place_uses_test
