/*
 * Checks how a place text is matched against towns that share its name. Real texts run against the
 * built-in data first; small hand-made tables then pin down each stage on its own. The path is the
 * same throughout: the text is split into levels, each candidate gets points or is rejected, the
 * rest are ranked, and settling names one winner or a reason for having none. Settling may also
 * ask a name search about a parent town or county, which FakeLookup answers from a map and
 * records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "places/country_scope.hpp"
#include "places/query.hpp"
#include "places/settle.hpp"

namespace corvane::settle_test {
namespace {

// The built-in data, read once for the whole test program.
const PlaceSource& builtin_source() {
  // Built at the first call and handed out by reference, so the tests share one const object and
  // no test can depend on another having run first.
  static const PlaceSource source = PlaceSource::for_pack(nullptr);
  return source;
}

// Reduces a settlement to one word for the comparison tables. The order of the names must follow
// UnsureReason, whose value is the index, and whatever is neither Missing nor Unsure counts as
// "Settled".
std::string_view reason_of(const Settlement& s) {
  if (const auto* m = std::get_if<Settlement::Missing>(&s.form))
    return m->reason == MissingReason::NoSuchName ? "NoSuchName" : "Contradicted";
  if (const auto* u = std::get_if<Settlement::Unsure>(&s.form)) {
    constexpr std::string_view kNames[] = {"CountryName", "NoGeography", "Several", "NamesABuilding",
                                           "PointsElsewhere"};
    return kNames[static_cast<int>(u->reason)];
  }
  return "Settled";
}

TEST(GeocodeOffline, BuiltInDataSettlesWhatTheHierarchyConfirms) {
  struct Case {
    std::string_view text;
    double lat, lon;
    std::string_view display;
  };
  const Case cases[] = {
      // a former state and a former crown land, both standing for several countries
      {"Bochnia, Galicja, Austro-Węgry", 49.96905, 20.43028, "Bochnia, PL"},
      {"Nowy Targ, Galicja", 49.47783, 20.03228, "Nowy Targ, PL"},
      // "St." spelled out as Sankt; the Austrian Sankt Gallen is in another country
      {"St. Gallen, Switzerland", 47.42391, 9.37477, "Sankt Gallen, CH"},
      // the region picks one of many Springfields
      {"Springfield, Illinois, USA", 39.80172, -89.64371, "Springfield, US"},
      // a region by its Polish name; the other Tarnów lies in another region
      {"Tarnów, Małopolskie, Polska", 50.01381, 20.98698, "Tarnów, PL"},
      // the county of the city: the built-in towns know no counties, so it
      // neither favours the city nor sends the text to the village elsewhere
      {"Tarnów, Tarnowski, Polska", 50.01381, 20.98698, "Tarnów, PL"},
      // Paris is far larger than every other Paris of the data
      {"Paris, France", 48.85341, 2.3488, "Paris, FR"},
      // a constituent country of the United Kingdom
      {"London, England", 51.50853, -0.12574, "London, GB"},
  };
  for (const Case& c : cases) {
    // The numbers are compared exactly, because the coordinate is expected to be the town's own
    // and not something computed from it.
    auto coord = geocode_offline(builtin_source(), split_place_text_levels(c.text));
    ASSERT_TRUE(coord) << c.text;
    EXPECT_EQ(coord->lat, c.lat) << c.text;
    EXPECT_EQ(coord->lon, c.lon) << c.text;
    EXPECT_EQ(coord->source, CoordSource::GeoNames) << c.text;
    EXPECT_EQ(coord->display_name, std::string(c.display)) << c.text;
    // Region and country stay unset even where the text names them: the country code shows up just
    // in the display name.
    EXPECT_EQ(coord->region, std::nullopt) << c.text;
    EXPECT_EQ(coord->country, std::nullopt) << c.text;
  }
}

TEST(GeocodeOffline, BuiltInDataSaysWhyItGivesNoCoordinate) {
  // "Springfield, USA" is confirmed by its country and still fails because several towns fit.
  // "Kraków" fails the other way round, as nothing in the text confirms it, however well known the
  // city is.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Springfield, USA", "Several"},
      {"Kraków, Austria", "Contradicted"},
      {"Kraków", "NoGeography"},
      {"Paris", "NoGeography"},
      // the only Posen of the built-in towns lies in Illinois
      {"Posen, Prussia", "Contradicted"},
      {"Nowhereville, Poland", "NoSuchName"},
      {"", "NoSuchName"},
      // towns called Poland exist, but the text names a country
      {"Poland", "CountryName"},
      {"Church, England", "NamesABuilding"},
  };
  for (const auto& [text, reason] : cases) {
    PlaceQuery query = split_place_text_levels(text);
    EXPECT_EQ(geocode_offline(builtin_source(), query), std::nullopt) << text;
    // geocode_offline gives just nullopt, so the reason comes from settling the same query again.
    // The candidates are searched by name alone; the other levels of the text come into play
    // during settling.
    auto candidates = search_place_candidates(builtin_source(), query.name);
    EXPECT_EQ(reason_of(settle_in_source(candidates, query, builtin_source())), reason) << text;
  }
}

// --- Scoring and settling on small made-up tables ---------------------------

const AdminNameTable& test_table() {
  // A C row gives a country name and its code, with a region code added where the name covers just
  // part of the country, as England does. A 1 row maps a region name to a code within a country, a
  // 2 row a county name within a country and region. The name "03" for code 02 is there on
  // purpose, to show that a name wins over a number that looks like a code.
  static const AdminNameTable table = parse_admin_names(
      "C\tpoland\tPL\n"
      "C\tpolska\tPL\n"
      "C\taustria\tAT\n"
      "C\tengland\tGB\tENG\n"
      "C\tthe gambia\tGM\n"
      "C\tprusy\tXX\n"
      "1\tPL\tmałopolskie\t77\n"
      "1\tPL\twielkopolskie\t86\n"
      "1\tPL\t03\t02\n"
      "1\tGB\tscotland\tSCT\n"
      "2\tPL\t77\tpowiat bocheński\t1201\n"
      "2\tPL\t77\tpowiat krakowski\t1206\n"
      "2\tPL\t86\tpowiat poznański\t3021\n");
  return table;
}

PackPlace place(std::string name, std::string country, std::string admin1, std::string admin2 = "",
                std::uint64_t population = 1000, double lat = 50, double lon = 20, std::string feature = "PPL") {
  PackPlace p;
  // Has to come before the move in the next line, which leaves name unspecified. The key is the
  // name as given, without lower-casing.
  p.key = name;
  p.name = std::move(name);
  p.country = std::move(country);
  p.admin1 = std::move(admin1);
  p.admin2 = std::move(admin2);
  p.population = population;
  p.lat = lat;
  p.lon = lon;
  p.feature = std::move(feature);
  return p;
}

TEST(ScoreCandidate, LevelsConfirmRejectOrSayNothing) {
  // A case without points expects a rejection, which is different from 0: a candidate with 0 or
  // even -20 points stays in the running.
  struct Case {
    std::string_view text;
    PackPlace candidate;
    std::optional<std::int32_t> points;  // none: rejected
    bool county_differs = false;
  };
  // A matching country gives 40 points and a matching region brings the sum to 140; a matching
  // county adds 50 and makes 190. A different county of the same region takes 20 off, 140 - 20 =
  // 120. A former state such as Prusy gives 20, since it only narrows the choice to several
  // countries. England matches as a country here, so Leith in ENG gets 40 and not 140.
  const Case cases[] = {
      {"Bochnia, Małopolskie, Polska", place("Bochnia", "PL", "77"), 140},
      {"Bochnia, Małopolskie, Polska", place("Bochnia", "PL", "86"), std::nullopt},
      {"Bochnia, Małopolskie, Polska", place("Bochnia", "UA", "77"), std::nullopt},
      // country codes compare without regard to case
      {"Bochnia, Polska", place("Bochnia", "pl", "77"), 40},
      {"Bochnia, Ruritania", place("Bochnia", "PL", "77"), 0},
      {"Bochnia, Prusy", place("Bochnia", "PL", "77"), 20},
      // a former state wins over a country filed under its name
      {"Bochnia, Prusy", place("Bochnia", "XX", "77"), std::nullopt},
      {"Bochnia, Austria", place("Bochnia", "PL", "77"), std::nullopt},
      // a region by its code, with spaces around it
      {"Nowa Wieś, 77 , Polska", place("Nowa Wieś", "PL", "77"), 140},
      // a region filed under a name that looks like another region's code
      {"Nowa Wieś, 03, Polska", place("Nowa Wieś", "PL", "02"), 140},
      {"Bochnia, powiat bocheński, Małopolskie, Polska", place("Bochnia", "PL", "77", "1201"), 190},
      // a county match lifts a smaller score to 50
      {"Bochnia, powiat bocheński, Galicja", place("Bochnia", "PL", "77", "1201"), 70},
      // another county of the region: -20 and a flag; a place whose county is
      // unknown is neither confirmed nor told apart by it
      {"Bochnia, powiat krakowski, Małopolskie, Polska", place("Bochnia", "PL", "77", "1201"), 120, true},
      {"Bochnia, powiat krakowski, Małopolskie, Polska", place("Bochnia", "PL", "77"), 140, false},
      {"Bochnia, powiat bocheński", place("Bochnia", "PL", "77"), 0, false},
      {"Bochnia, powiat krakowski", place("Bochnia", "PL", "77", "1201"), -20, true},
      // a county of another region is not known in the place's region
      {"Bochnia, powiat poznański, Małopolskie, Polska", place("Bochnia", "PL", "77", "1201"), 140},
      // a county text naming another country never rejects
      {"Bochnia, Austria, Małopolskie, Polska", place("Bochnia", "PL", "77"), 140},
      // England holds only its own region of GB
      {"Leith, England", place("Leith", "GB", "SCT"), std::nullopt},
      {"Leith, England", place("Leith", "GB", "ENG"), 40},
      {"Leith, Scotland, England", place("Leith", "GB", "ENG"), std::nullopt},
      // the parish is not scored
      {"Bochnia, Austria, powiat bocheński, Małopolskie, Polska", place("Bochnia", "PL", "77", "1201"), 190},
  };
  for (const Case& c : cases) {
    auto score = score_candidate(c.candidate, split_place_text_levels(c.text), test_table());
    // Both sides must agree on a rejection before either value is read. The assertion ends the
    // test at the first disagreement, so the dereference of c.points below always has a value.
    ASSERT_EQ(score.has_value(), c.points.has_value()) << c.text << " / " << c.candidate.admin1;
    if (!score) continue;
    EXPECT_EQ(score->points, *c.points) << c.text;
    EXPECT_EQ(score->county_differs, c.county_differs) << c.text;
  }
}

TEST(ScoreCandidate, SettlementBonusFollowsTheFeatureCode) {
  // Codes that start with PPL count in any case of letters, STLMT just as a whole word: STLMTX
  // gets nothing.
  const std::pair<std::string_view, std::int32_t> cases[] = {
      {"PPL", 5}, {"PPLA", 5}, {"pplc", 5}, {"STLMT", 5}, {"STLMTX", 0}, {"PP", 0}, {"ADM2", 0}, {"", 0}};
  for (const auto& [feature, bonus] : cases) {
    // The query has no levels, so nothing but the feature code can influence the result. The bonus
    // is kept apart from the points and serves to order candidates with equal points.
    auto score = score_candidate(place("A", "PL", "77", "", 1, 50, 20, std::string(feature)), PlaceQuery{"A", {}},
                                 test_table());
    ASSERT_TRUE(score);
    EXPECT_EQ(score->settlement_bonus, bonus) << feature;
  }
}

TEST(RankPackCandidates, OrdersByPointsBonusPopulationDirectnessThenBytes) {
  // Candidate 0 drops out and the other five tie at 140 points. The missing bonus puts the ADM3
  // area last and the population of 5000 puts C first. Of the remaining three the alias hit comes
  // last, although its name sorts before "B"; bytes then decide between the direct hits A and B.
  std::vector<PackPlace> candidates = {
      place("B", "PL", "86", "", 100),                   // rejected by the region
      place("B", "PL", "77", "", 100),                   // 140
      place("A", "PL", "77", "", 100, 50, 20, "ADM3"),   // 140, no bonus
      place("C", "PL", "77", "", 5000),                  // 140, larger
      place("A", "PL", "77", "", 100),                   // 140, alias hit below
      place("A", "PL", "77", "", 100),                   // 140, direct
  };
  candidates[4].via_alias = true;
  candidates[5].lat = 51;
  auto ranked = rank_pack_candidates(candidates, split_place_text_levels("x, Małopolskie, Polska"), test_table());
  // Compares addresses, because three candidates are named A and a name could not tell them apart.
  // The ranking points into the vector, so candidates must not grow or move while it is in use.
  std::vector<const PackPlace*> order;
  for (auto& r : ranked) order.push_back(r.place);
  EXPECT_EQ(order, (std::vector<const PackPlace*>{&candidates[3], &candidates[5], &candidates[1], &candidates[4],
                                                  &candidates[2]}));

  // All candidates lie in PL, so a text that names Austria rejects each of them and leaves an
  // empty ranking.
  EXPECT_TRUE(rank_pack_candidates(candidates, split_place_text_levels("x, Austria"), test_table()).empty());
}

// 1 degree of longitude on the equator is 111.19 km.
constexpr double kKmPerDegree = 12742 * 3.14159265358979323846 / 360;

// Places a town on the equator, where degrees of longitude convert evenly into kilometres. The
// distance between two such towns is the difference of their km_east values. That the point is
// nowhere near Poland does not matter, as country and region are taken from the codes.
PackPlace town_at_km(std::string name, double km_east, std::uint64_t population, std::string feature = "PPL",
                     std::string country = "PL", std::string admin1 = "77", std::string admin2 = "") {
  return place(std::move(name), std::move(country), std::move(admin1), std::move(admin2), population, 0,
               km_east / kKmPerDegree, std::move(feature));
}

// Answers name searches from by_name and notes each name in asked. The name must match a key
// exactly, including case, and an unknown one gives an empty list. std::less<> allows the lookup
// by string_view without building a string.
struct FakeLookup {
  std::map<std::string, std::vector<PackPlace>, std::less<>> by_name;
  std::vector<std::string> asked;
  PlaceNameSearch callback() {
    // The function keeps a pointer to this object, so the FakeLookup has to outlive the callback
    // and must not be moved while it is in use.
    return [this](std::string_view name) {
      asked.emplace_back(name);
      auto it = by_name.find(name);
      return it == by_name.end() ? std::vector<PackPlace>{} : it->second;
    };
  }
};

// The lookup is taken by value, so the names asked end up in the copy and the caller cannot see
// them. Tests that care about asked have to call settle_place_candidate themselves.
std::string_view settle_reason(const std::vector<PackPlace>& candidates, std::string_view text,
                               FakeLookup lookup = {}) {
  Settlement s = settle_place_candidate(candidates, split_place_text_levels(text), test_table(), lookup.callback());
  // Returning a view is fine after s is gone, because reason_of hands out string literals.
  return reason_of(s);
}

// Places (candidates, or what the look-up finds) and the outcome.
struct PlacesCase {
  std::string_view what;
  std::vector<PackPlace> places;
  std::string_view reason;
};

TEST(SettlePlaceCandidate, RivalsFarAwayMustBeOutweighed) {
  // Each candidate gets the same 40 points from "Polska", so distance, kind and population decide.
  // 20000 against 2000 is exactly ten times and passes, 20000 against 2500 is eight times and
  // fails. A best of 4999 fails even against 0, so the ratio alone is not enough. Four distant
  // rivals stop a town of 200000 but neither a capital (PPLC) nor a city of a million, and three
  // do not stop it.
  const PlacesCase cases[] = {
      {"ten times larger", {town_at_km("A", 0, 20000), town_at_km("A", 200, 1500)}, "Settled"},
      {"less than ten times", {town_at_km("A", 0, 20000), town_at_km("A", 200, 2500)}, "Several"},
      {"exactly ten times", {town_at_km("A", 0, 20000), town_at_km("A", 200, 2000)}, "Settled"},
      {"best too small", {town_at_km("A", 0, 4999), town_at_km("A", 200, 0)}, "Several"},
      {"close by is no rival", {town_at_km("A", 0, 100), town_at_km("A", 10, 100)}, "Settled"},
      {"an area is no rival of a town", {town_at_km("A", 0, 100), town_at_km("A", 200, 100, "ADM2")}, "Settled"},
      {"an area is a rival of an area",
       {town_at_km("A", 0, 100, "ADM3"), town_at_km("A", 200, 100, "ADM2")},
       "Several"},
      {"four rivals",
       {town_at_km("A", 0, 200000), town_at_km("A", 200, 10), town_at_km("A", 300, 10), town_at_km("A", 400, 10),
        town_at_km("A", 500, 10)},
       "Several"},
      {"four rivals of a capital",
       {town_at_km("A", 0, 200000, "PPLC"), town_at_km("A", 200, 10), town_at_km("A", 300, 10),
        town_at_km("A", 400, 10), town_at_km("A", 500, 10)},
       "Settled"},
      {"four rivals of a city",
       {town_at_km("A", 0, 1000000), town_at_km("A", 200, 10), town_at_km("A", 300, 10), town_at_km("A", 400, 10),
        town_at_km("A", 500, 10)},
       "Settled"},
      {"three rivals",
       {town_at_km("A", 0, 200000), town_at_km("A", 200, 10), town_at_km("A", 300, 10), town_at_km("A", 400, 10)},
       "Settled"},
  };
  for (const PlacesCase& c : cases) EXPECT_EQ(settle_reason(c.places, "A, Polska"), c.reason) << c.what;

  // fewer points (no county code to confirm) is no rival
  EXPECT_EQ(settle_reason({town_at_km("A", 0, 100, "PPL", "PL", "77", "1201"), town_at_km("A", 200, 100000)},
                          "A, powiat bocheński, Małopolskie, Polska"),
            "Settled");
}

TEST(SettlePlaceCandidate, ReasonsBeforeTheRivals) {
  // With no candidates at all the contradicting country does not matter, so the reason is that the
  // name is unknown.
  EXPECT_EQ(settle_reason({}, "A, Austria"), "NoSuchName");
  EXPECT_EQ(settle_reason({town_at_km("A", 0, 100)}, "A, Austria"), "Contradicted");
  EXPECT_EQ(settle_reason({town_at_km("A", 0, 100)}, "A"), "NoGeography");
  // The table has no Ruritania, so this level gives 0 points and counts as if the text had no
  // level at all.
  EXPECT_EQ(settle_reason({town_at_km("A", 0, 100)}, "A, Ruritania"), "NoGeography");
  EXPECT_EQ(settle_reason({town_at_km("Kościół", 0, 100)}, "Kościół, Polska"), "NamesABuilding");
  // The building word may also stand in a level behind the name: here "Ch." is enough, although
  // the candidate is called A and the country fits.
  EXPECT_EQ(settle_reason({town_at_km("A", 0, 100)}, "A, Ch., Polska"), "NamesABuilding");
  // a country name is one only without hierarchy
  EXPECT_EQ(settle_reason({town_at_km("Poland", 0, 100, "PPL", "US", "OH")}, "Poland, Ohio"), "NoGeography");

  // Kept in a named vector because the ranking returned below holds pointers to its elements.
  std::vector<PackPlace> candidates = {town_at_km("Poland", 0, 5000, "PPL", "US", "ME"),
                                       town_at_km("Poland", 100, 10, "ADM1", "PL", "")};
  // The temporary FakeLookup lives until the end of this full expression, which is long enough for
  // the callback that points to it.
  Settlement s = settle_place_candidate(candidates, PlaceQuery{"Poland", {}}, test_table(), FakeLookup{}.callback());
  const auto* unsure = std::get_if<Settlement::Unsure>(&s.form);
  ASSERT_TRUE(unsure);
  EXPECT_EQ(unsure->reason, UnsureReason::CountryName);
  ASSERT_EQ(unsure->ranked.size(), 2u);
  // The area inside Poland comes first with a population of 10, ahead of an American town with
  // 5000. For a country's name, lying in that country outweighs both size and the settlement
  // bonus.
  EXPECT_EQ(unsure->ranked[0].place, &candidates[1]);
  EXPECT_EQ(unsure->ranked[1].place, &candidates[0]);
}

TEST(SettlePlaceCandidate, ParentTownMustLieNear) {
  // "Big" is no county of the table, so it is looked up as a possible parent town. Of the places
  // found, just a populated place with at least 5000 people in the candidate's country can speak
  // against it: 4999 people, the code CZ or an ADM2 area leave the result settled. One suitable
  // town within reach is enough, so 20 km outweighs another at 45 km.
  const PlacesCase cases[] = {
      {"a town 45 km away", {town_at_km("Big", 45, 5000)}, "PointsElsewhere"},
      {"a town 20 km away", {town_at_km("Big", 20, 5000)}, "Settled"},
      {"the nearest of two counts", {town_at_km("Big", 45, 5000), town_at_km("Big", 20, 9000)}, "Settled"},
      {"a village far away", {town_at_km("Big", 45, 4999)}, "Settled"},
      {"a town abroad", {town_at_km("Big", 45, 50000, "PPL", "CZ")}, "Settled"},
      {"an area far away", {town_at_km("Big", 45, 50000, "ADM2")}, "Settled"},
      {"nothing found", {}, "Settled"},
  };
  for (const PlacesCase& c : cases) {
    // A new lookup for each case keeps the places of one row from answering the next.
    FakeLookup lookup;
    lookup.by_name["Big"] = c.places;
    EXPECT_EQ(settle_reason({town_at_km("A", 0, 100)}, "A, Big, Małopolskie, Polska", lookup), c.reason) << c.what;
  }
}

TEST(SettlePlaceCandidate, AnotherCountyMustLieNear) {
  // The candidate lies in powiat bocheński; the text names powiat krakowski.
  auto candidate = town_at_km("A", 0, 100, "PPL", "PL", "77", "1201");
  // The rule is stricter than for a parent town: the table knows the named county as 1206 and the
  // candidate has 1201, so the text already disagrees. It is settled only if the county itself is
  // found as an area in the same region and near enough, 60 km but not 150 km. Finding nothing
  // therefore counts against the candidate here.
  const PlacesCase cases[] = {
      {"the county 60 km away", {town_at_km("powiat krakowski", 60, 0, "ADM2")}, "Settled"},
      {"the county 150 km away", {town_at_km("powiat krakowski", 150, 0, "ADM2")}, "PointsElsewhere"},
      {"the county in another region", {town_at_km("powiat krakowski", 60, 0, "ADM2", "PL", "86")}, "PointsElsewhere"},
      {"only a town of that name", {town_at_km("powiat krakowski", 10, 100000)}, "PointsElsewhere"},
      {"nothing found", {}, "PointsElsewhere"},
  };
  for (const PlacesCase& c : cases) {
    FakeLookup lookup;
    lookup.by_name["powiat krakowski"] = c.places;
    EXPECT_EQ(settle_reason({candidate}, "A, powiat krakowski, Małopolskie, Polska", lookup), c.reason) << c.what;
  }
}

TEST(SettlePlaceCandidate, TextsTheTablesExplainAreNotLookedUp) {
  // Held as a local so that asked can be read after the call.
  FakeLookup lookup;
  // The candidate vector is a temporary that ends with this statement. A settlement can point into
  // its candidates, so only the kind of result is read from s afterwards.
  Settlement s = settle_place_candidate({town_at_km("A", 0, 100, "PPL", "PL", "77", "1201")},
                                        split_place_text_levels("A, powiat bocheński, Małopolskie, Polska"),
                                        test_table(), lookup.callback());
  EXPECT_EQ(reason_of(s), "Settled");
  // The county matches code 1201 and the other levels are in the table too, so no name is left to
  // search for.
  EXPECT_TRUE(lookup.asked.empty());
}

TEST(GreatCircle, KilometresOnTheSphere) {
  // One degree along the equator is the unit that town_at_km builds on, so a deviation here would
  // shift the distances in the settling tests.
  EXPECT_NEAR(great_circle_km(0, 0, 0, 1), kKmPerDegree, 1e-9);
  // Opposite points are the greatest distance there is, half the circumference or about 20015 km.
  // Rounding can push a distance formula out of its domain there, and the tolerance is wider than
  // for one degree.
  EXPECT_NEAR(great_circle_km(0, 0, 0, 180), 12742 * 3.14159265358979323846 / 2, 1e-6);
  // Kraków to Bochnia
  EXPECT_NEAR(great_circle_km(50.06143, 19.93658, 49.96905, 20.43028), 36.741, 0.001);
  // A coordinate that is not a number must not turn into a usable distance. The check needs isnan
  // because NaN compares unequal even to itself.
  EXPECT_TRUE(std::isnan(great_circle_km(std::nan(""), 0, 0, 0)));
}

TEST(GeonamesCoord, DisplayNameWithoutCountryIsTheName) {
  // With an empty country code the separator is dropped as well, so the name does not end in a
  // stray comma.
  EXPECT_EQ(geonames_coord(place("Nowhere", "", "")).display_name, "Nowhere");
  EXPECT_EQ(geonames_coord(place("Bochnia", "PL", "77")).display_name, "Bochnia, PL");
}

}  // namespace
}  // namespace corvane::settle_test
