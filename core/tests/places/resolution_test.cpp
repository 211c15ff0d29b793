/*
 * Checks how free place texts and place references turn into gazetteer ids, coordinates and
 * labels. A text is matched by its longest known comma-separated prefix, and the parts left over
 * act as qualifiers that narrow down namesakes. Most tests read one shared fixture gazetteer;
 * those that need special names build their own. Several tests ask two or three lookups the same
 * question, since resolving a text, picking an id for it and locating it follow different rules
 * and may give different answers.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "model/place_name_key.hpp"
#include "places_test_support.hpp"

namespace corvane::resolution_test {
namespace {

using namespace corvane::testing;
using Kind = PlaceResolution::Kind;

// Loaded on first use and kept until the program ends, so pointers into its entries stay valid
// across tests. It is const, so no test can change what another one sees.
const Gazetteer& fixture() {
  static const Gazetteer g = load_place_index(places_fixture());
  return g;
}

// The ids are listed by number: L3, L9, L10. Sorting them as text would put L10 first.
PlaceResolution many(std::vector<std::string> ids) { return {Kind::Many, std::move(ids)}; }
PlaceResolution one(std::string id) { return {Kind::One, {std::move(id)}}; }
const PlaceResolution none{};

TEST(PlaceResolution, ResolvesFixtureTexts) {
  struct Case {
    std::string text;
    PlaceResolution resolution;
    std::optional<std::string> best;
  };
  // Case and extra spaces are ignored but accents count, so "Krakow" finds nothing while the other
  // name "Cracow" does. A qualifier that fits no namesake, such as Kreis C, leaves all three
  // instead of none. The two answers are separate: "Wieliczka" has no resolution and still yields
  // an id, while "Tarnów, Małopolska" resolves to L2 and yields none.
  const std::vector<Case> cases = {
      {"", none, std::nullopt},
      {" , ,, ", none, std::nullopt},
      {"Kraków", one("L1"), "L1"},
      {"  KRAKÓW\t ", one("L1"), "L1"},
      {"Krakow", none, std::nullopt},
      {"Cracow", one("L1"), "L1"},
      {"Nowa Wieś", many({"L3", "L9", "L10"}), "L3"},
      {"Nowa   Wieś, Kreis A", one("L3"), "L3"},
      {"Nowa Wieś, Kreis C", many({"L3", "L9", "L10"}), "L3"},
      {"Nowa Wieś, Kreis B, Polska", one("L9"), "L9"},
      {"Nowa Wieś, Polska", many({"L3", "L9", "L10"}), "L3"},
      {"Wieliczka", none, "wieliczka"},
      {"Tarnów", one("L2"), "L2"},
      {"Tarnów, Małopolska", one("L2"), std::nullopt},
      {"L1", none, std::nullopt},
      {"Lemberg", one("L15"), "L15"},
      {"Lviv, Ukraina", one("L15"), "L15"},
      {"Dembica", one("L5"), "L5"},
      {"Myślenice", none, "myślenice"},
      {"Sącz", one("L30"), "L30"},
      {"Bochnia Stara", one("L7"), "L7"},  // an old name still filed until reindex
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fixture().resolve_text(c.text), c.resolution) << c.text;
    EXPECT_EQ(fixture().resolve_text_to_id(c.text), c.best) << c.text;
    // resolve_single gives an id for Kind::One alone; an ambiguous text gives nothing, even though
    // resolve_text_to_id picks the first of the Many.
    EXPECT_EQ(fixture().resolve_single(c.text),
              c.resolution.kind == Kind::One ? std::optional(c.resolution.ids[0]) : std::nullopt)
        << c.text;
  }
}

// A text of thousands of levels (hostile, or a file's mistake) resolves as
// the walk over every prefix would: the long texts take a bounded walk
// that must give the same answers.
TEST(PlaceResolution, LongTextsResolveAsTheirPrefixesDo) {
  std::string levels;
  for (int i = 0; i < 2000; ++i) levels += fmt::format(", Level {}", i);
  // The 2000 levels come to 22,890 bytes. The assertion keeps the test from quietly running on
  // short texts if the loop is ever cut down.
  ASSERT_GT(levels.size(), 8192u);
  const std::vector<std::string> heads = {"Kraków", "Nowa Wieś, Kreis B", "Cracow", "Krakow", " , ,", "Sącz",
                                          "Lviv, Ukraina", "Kazimierz, Kraków"};
  for (const std::string& head : heads) {
    const std::string text = head + levels;
    // The short form the same answer comes from: the head with one level
    // that names nothing.
    const std::string short_text = head + ", Level 0";
    EXPECT_EQ(fixture().resolve_text(text), fixture().resolve_text(short_text)) << head;
    EXPECT_EQ(fixture().resolve_text_to_id(text), fixture().resolve_text_to_id(short_text)) << head;
    std::string whole;
    (void)fixture().resolve_text_keyed(text, whole);
    // The key handed back covers the entire text, not just the prefix that matched.
    EXPECT_EQ(whole, place_name_key(text)) << head;
  }
  // The whole long text as a place's name matches itself.
  Gazetteer g;
  PlaceNote long_name;
  long_name.id = "L70";
  // The name itself has 2001 comma-separated parts, so a match must be able to reach that deep.
  // With ", Beyond" added, the longest match is the prefix one part shorter than the text.
  long_name.name = "Far" + levels;
  g.add_place_note(long_name);
  EXPECT_EQ(g.resolve_text("Far" + levels), (PlaceResolution{Kind::One, {"L70"}}));
  EXPECT_EQ(g.resolve_text("Far" + levels + ", Beyond"), (PlaceResolution{Kind::One, {"L70"}}));
}

PlaceNote note(std::string id, std::string name, std::optional<std::string> county = {},
               std::optional<std::string> country = {}) {
  PlaceNote n;
  n.id = std::move(id);
  n.name = std::move(name);
  n.county = std::move(county);
  n.country = std::move(country);
  return n;
}

TEST(PlaceResolution, PrefixesAliasesAndQualifiers) {
  Gazetteer g;
  g.add_place_note(note("L40", "Kazimierz, Kraków"));
  g.add_place_note(note("L41", "Kazimierz"));
  auto alias = note("L51", "Sopot Dolny");
  alias.aliases = {"Sopot"};
  g.add_place_note(note("L50", "Sopot"));
  g.add_place_note(alias);
  g.add_place_note(note("L60", "Wola", "A", "B"));
  g.add_place_note(note("L61", "Wola", std::nullopt, "B"));
  g.add_place_note(note("L62", "Wola", "A", "B"));
  // Entered by hand under a key that is not a place-note id. Such an entry is invisible to
  // resolve_text, but resolve_text_to_id still returns its key.
  g.entries.emplace("hamlet", entry_named("Hamlet"));
  g.file_name("hamlet", "hamlet");

  // "Kazimierz" is a name too, but the longer prefix wins, so Kraków is read as part of the name
  // and not as a qualifier.
  EXPECT_EQ(g.resolve_text("Kazimierz, Kraków"), one("L40"));
  EXPECT_EQ(g.resolve_text("Kazimierz, Kraków, Polska"), one("L40"));
  EXPECT_EQ(g.resolve_text("Kazimierz"), one("L41"));
  // L50 bears this very name, yet the answer is L51, which has it as an alias.
  EXPECT_EQ(g.resolve_text("Sopot"), one("L51"));
  // L60 and L62 match A and B, L61 only B, so the two with more matches remain. X matches no one
  // and rules no one out.
  EXPECT_EQ(g.resolve_text("Wola, X, A, B"), many({"L60", "L62"}));  // both hold every qualifier
  EXPECT_EQ(g.resolve_text("Wola, B"), many({"L60", "L61", "L62"}));
  EXPECT_EQ(g.resolve_text("Hamlet"), none);
  EXPECT_EQ(g.resolve_text_to_id("Hamlet"), "hamlet");

  auto m = g.match_longest_prefix("Wola, A , B", true);
  ASSERT_TRUE(m);
  // Only "Wola" belongs to the name; A and B are left over as qualifiers.
  EXPECT_EQ(m->parts, 1u);
  EXPECT_FALSE(m->via_alias);
  // A repeated qualifier counts each time: a, b and b make 3. An id that is not in the gazetteer
  // scores 0.
  EXPECT_EQ(g.qualifier_score({"a", "b", "b"}, "L60"), 3u);
  EXPECT_EQ(g.qualifier_score({"b"}, "L99"), 0u);
}

TEST(PlaceResolution, LocatesTextsAndReferences) {
  struct Case {
    std::string text;
    std::optional<std::pair<LocatedPlace::Kind, std::string>> located;
  };
  using LK = LocatedPlace::Kind;
  // Resolving is not enough to be located: "Tarnów" resolves to L2 in the fixture but has no
  // location here. In the other direction, "Wieliczka" does not resolve and is still located, as
  // Matched.
  const std::vector<Case> cases = {
      {"Kraków", {{LK::Resolved, "L1"}}},  {"Tarnów", std::nullopt},  {"Zalesie", std::nullopt},
      {"Brzesko", std::nullopt},           {"Nowa Wieś", std::nullopt}, {"Nowa Wieś, Kreis A", {{LK::Resolved, "L3"}}},
      {"Wieliczka", {{LK::Matched, "wieliczka"}}}, {"Myślenice", {{LK::Matched, "myślenice"}}},
      {"Sącz", {{LK::Resolved, "L30"}}},   {"Limanowa", std::nullopt}, {"Gorlice", std::nullopt},
      {"Kazimierz", {{LK::Resolved, "L12"}}},
  };
  for (const auto& c : cases) {
    auto got = fixture().locate_place_text(c.text);
    ASSERT_EQ(got.has_value(), c.located.has_value()) << c.text;
    auto looked_up = fixture().locate_text(c.text);
    ASSERT_EQ(looked_up.has_value(), c.located.has_value()) << c.text;
    if (!got) continue;
    EXPECT_EQ(got->kind, c.located->first) << c.text;
    EXPECT_EQ(got->id, c.located->second) << c.text;
    // Compares addresses: the result points at the coordinate inside the gazetteer's entry, so it
    // is valid only as long as that gazetteer is.
    EXPECT_EQ(got->coord, &*fixture().entries.at(got->id).coord);
    EXPECT_EQ(looked_up->by, c.located->first == LK::Resolved ? PlaceLookup::LocatedBy::SingleResolution
                                                              : PlaceLookup::LocatedBy::Fallback);
    EXPECT_EQ(looked_up->lat, got->coord->lat);
  }
  // A link to L20 is final: having no coordinate to give, it yields nothing, although the text
  // alone would lead to L1. The link to L99 below does fall back to its text, and the link to L3
  // wins over a text that names another place.
  EXPECT_FALSE(fixture().locate_ref(PlaceRef{PlaceId{"L20"}, "Kraków"}));
  auto by_text = fixture().locate_ref(PlaceRef{PlaceId{"L99"}, "Kraków"});
  ASSERT_TRUE(by_text);
  EXPECT_EQ(by_text->id, "L1");
  auto linked = fixture().locate_ref(PlaceRef{PlaceId{"L3"}, "Kraków"});
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->id, "L3");
}

TEST(PlaceResolution, EntryLookups) {
  const Gazetteer& g = fixture();
  using RC = PlaceLookup::RegionCountry;
  EXPECT_EQ(g.region_and_country_of_text("Kraków"), (RC{"Małopolskie", "Polska"}));
  // Either half may be missing on its own; there is no answer at all only when the text does not
  // lead to a single entry, as with the three places called Nowa Wieś.
  EXPECT_EQ(g.region_and_country_of_text("Tarnów"), (RC{std::nullopt, "Polska"}));
  EXPECT_EQ(g.region_and_country_of_text("Myślenice"), (RC{"Małopolskie", "Polska"}));
  EXPECT_EQ(g.region_and_country_of_text("Sącz"), (RC{"Małopolskie", std::nullopt}));
  EXPECT_EQ(g.region_and_country_of_text("Nowa Wieś"), std::nullopt);
  EXPECT_EQ(g.region_and_country_of_text("Nowhere"), std::nullopt);

  EXPECT_EQ(g.hierarchy_label("L3"), "Kreis A \u00B7 Polska");
  EXPECT_EQ(g.hierarchy_label("L21"), "Gorlice");
  EXPECT_EQ(g.hierarchy_label("L7"), std::nullopt);
  EXPECT_EQ(g.hierarchy_label("nothing"), std::nullopt);

  EXPECT_EQ(g.within_of_id("L12"), "Kraków");
  EXPECT_EQ(g.within_of_id("L1"), std::nullopt);
  EXPECT_NE(g.coord_for_id("L7"), nullptr);
  EXPECT_EQ(g.coord_for_id("L13"), nullptr);
  EXPECT_EQ(g.coord_for_id("L20"), nullptr);
  EXPECT_EQ(g.coord_for_id("L21"), nullptr);
  PlaceRef ref{PlaceId{"limanowa"}, "x"};
  // The pointer leads into the reference passed in, not into the gazetteer, so the reference must
  // outlive it. That is why this one is a named variable, while the temporaries below are only
  // compared with null.
  EXPECT_EQ(g.linked_id_of_ref(ref), &ref.id->value);
  // Unlike locate_ref, this never turns to the text: an unknown id gives null even though "Kraków"
  // would resolve.
  EXPECT_EQ(g.linked_id_of_ref(PlaceRef{PlaceId{"L77"}, "Kraków"}), nullptr);
  EXPECT_EQ(g.linked_id_of_ref(PlaceRef{std::nullopt, "Kraków"}), nullptr);
}

}  // namespace
}  // namespace corvane::resolution_test
