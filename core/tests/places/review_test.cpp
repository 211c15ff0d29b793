/*
 * Checks how place notes that have no firm coordinate are sorted into settled ones, groups and
 * cards. Review results are turned into plain text by dump_review, so one string comparison covers
 * content and order together. The data comes either from a copied fixture vault and the built-in
 * towns, or from a gazetteer built in memory plus a small pack that pack_source writes to disk and
 * opens. The last two tests call candidate_score and find_populated_place directly, without a
 * review around them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "places/query.hpp"
#include "places/review.hpp"
#include "places_test_support.hpp"

namespace corvane::review_test {
namespace {

using namespace corvane::testing;

// --- A readable form of a review.

std::string_view reason_text(const CardReason& why) {
  // Indexed by the numeric value of UnsureReason, so the names have to stay in the enum's order.
  // Inserting an enumerator in the middle without a name here would shift the later texts.
  constexpr std::string_view kUnsure[] = {"CountryName", "NoGeography", "Several", "NamesABuilding",
                                          "PointsElsewhere"};
  constexpr std::string_view kMissing[] = {"NoSuchName", "Contradicted"};
  if (const auto* u = std::get_if<UnsureReason>(&why)) return kUnsure[static_cast<int>(*u)];
  // std::get throws if the variant holds neither reason type, so a third alternative in CardReason
  // would fail loudly here instead of printing a wrong name.
  return kMissing[static_cast<int>(std::get<MissingReason>(why))];
}

std::string show(const Candidate& c) {
  return fmt::format("{}/{}/{}/{}/{}@{},{}", c.name, c.cc, c.admin1, c.fcode, c.population, c.lat, c.lon);
}

std::string show(const Unplaced& p) {
  return fmt::format("{} '{}' q='{}' uses={}", p.id, p.name, p.qualifier, p.uses);
}

// Walks the containers in the order they have and sorts nothing, which makes the order of groups,
// cards and candidates part of what the tests compare. A review without entries still gives the
// tally line.
std::string dump_review(const Review& r) {
  std::string out;
  for (const auto& [key, coord] : r.sure) out += fmt::format("sure {} {}\n", key, dump_coord(coord));
  for (const SameGroup& g : r.same) {
    out += fmt::format("same '{}' chain={}\n", g.name, g.chain);
    for (const SameRecord& rec : g.records) out += fmt::format("  {}{}\n", show(rec.place), rec.placed ? " placed" : "");
  }
  for (const WithinGroup& g : r.within) {
    out += fmt::format("within {}\n", show(g.parent));
    for (const Unplaced& p : g.records) out += fmt::format("  {}\n", show(p));
  }
  for (const Card& c : r.cards) {
    out += fmt::format("card {} why={}", show(c.place), reason_text(c.why));
    // The stored coordinate and the containing town are printed just when they are set, so their
    // absence from an expected line is itself checked.
    if (c.stored) out += fmt::format(" stored={},{}", c.stored->first, c.stored->second);
    if (c.within) out += fmt::format(" within={}", c.within->name);
    out += "\n";
    for (const Candidate& cand : c.candidates) out += fmt::format("  {}\n", show(cand));
  }
  out += fmt::format("tally facts={} on_map={}\n", r.tally.facts, r.tally.on_map);
  return out;
}

// --- The fixture vault with the built-in town index.

TEST(PlaceReview, FixtureVaultWithBuiltInData) {
  fs::path vault = places_fixture_copy();
  FamilyTree tree = read_tree(vault);
  Gazetteer g = load_place_index(vault);
  PlaceSource source = PlaceSource::for_pack(nullptr);
  // With no towns loaded the dump would differ from the golden text all over. Stopping here shows
  // the real cause first, and also keeps such a dump from being written as the new golden file.
  ASSERT_GT(source.towns.size(), 0u);

  Review review = analyze_place_review(tree, g, source);
  std::string dump = dump_review(review);
  fs::path golden_path = source_dir() / "core/tests/fixtures/places/review.golden.txt";
  // Any value of the variable counts, even an empty one, since getenv then still returns a
  // pointer. The golden file in the source tree is overwritten before it is read back, so the next
  // comparison passes in such a run.
  if (std::getenv("CORVANE_WRITE_GOLDEN")) spit(golden_path, dump);
  EXPECT_EQ(dump, slurp(golden_path));
  // The gazetteer copy is only read.
  EXPECT_EQ(dump_gazetteer(g), dump_gazetteer(load_place_index(vault)));
}

TEST(PlaceReview, EmptyVault) {
  PlaceSource nothing;
  EXPECT_EQ(analyze_place_review(FamilyTree{}, Gazetteer{}, nothing), Review{});
}

// --- A small pack.

// Rows: key, name, lat, lon, country, admin-1, admin-2, population, feature.
const char* const kPackRows[] = {
    "kraków\tKraków\t50.06143\t19.93658\tPL\t77\t1261\t755050\tPPLA",
    "kingston\tKingston\t51.41\t-0.3\tGB\tENG\tJ9\t43000\tPPLA",
    "hightown\tHightown\t53.5\t-3\tGB\tENG\t\t2000\tPPLX",
    "shire\tShire\t52\t-1\tGB\tENG\tX1\t0\tADM2",
    "springfield\tSpringfield\t39.8\t-89.6\tUS\tIL\t\t400000\tPPL",
    "springfield\tSpringfield\t50.5\t19.5\tPL\t77\t\t10000\tPPL",
    "springfield\tSpringfield\t50.7\t19.7\tPL\t77\t\t1000\tADM3",
    "lindenau\tLindenau\t40\t-75\tUS\tPA\t\t400000\tPPL",
    "lindenau\tLindenau\t51\t12\tDE\t13\t\t10000\tPPL",
    "england\tEngland\t35\t-92\tUS\tAR\t\t2800\tPPL",
    "england\tEngland\t52\t-1\tGB\tENG\t\t0\tPPLX",
};

// Writes the pack anew on each call and opens it through PlacePack::open, so the file reading is
// exercised too. The alias and region files stay empty, which leaves places.tsv as the one source
// of name hits.
PlaceSource pack_source() {
  fs::path dir = fresh_test_dir("review-pack");
  std::vector<std::string> rows(std::begin(kPackRows), std::end(kPackRows));
  // Twelve places of one name, largest first so the cut is visible.
  for (int i = 0; i < 12; ++i) rows.push_back(fmt::format("twin\tTwin\t{}\t20\tPL\t77\t\t{}\tPPL", 40 + i, 1000 - i));
  // Whole lines are sorted bytewise. As the key is the first column, rows of one key end up next
  // to each other whatever order they were added in.
  std::sort(rows.begin(), rows.end());
  std::string places;
  for (const auto& row : rows) places += row + "\n";
  spit(dir / "MANIFEST.toml", "format = 3\n");
  spit(dir / "places.tsv", places);
  spit(dir / "aliases.tsv", "");
  spit(dir / "by_region.tsv", "");
  auto pack = PlacePack::open(dir);
  // EXPECT is used because ASSERT cannot leave a function that returns a value. If opening failed,
  // the next line passes nullptr instead of dereferencing the empty result.
  EXPECT_TRUE(pack.has_value());
  return PlaceSource::for_pack(pack ? *pack : nullptr);
}

struct NoteSpec {
  std::string id;
  std::string name;
  std::optional<std::string> county;
  std::optional<std::string> country;
};

PlaceNote place_note(const NoteSpec& s) {
  PlaceNote n;
  n.id = s.id;
  n.name = s.name;
  n.county = s.county;
  n.country = s.country;
  return n;
}

// Turns a pair such as {"L3", 2} into two events that refer to L3. The review counts uses by place
// id; the text "x" is the same everywhere and tells nothing apart.
Person person_using(std::string id, const std::vector<std::pair<std::string, int>>& uses) {
  Person p;
  p.id = std::move(id);
  for (const auto& [place, n] : uses)
    for (int i = 0; i < n; ++i) {
      Event e;
      e.place = PlaceRef{PlaceId{place}, "x"};
      p.events.push_back(std::move(e));
    }
  return p;
}

TEST(PlaceReview, SettlesCardsAndFindsContainingTowns) {
  Gazetteer g;
  // L3 and L4 differ just in "Near" and "NEAR", and L3 alone gets a containing town. L5 has no
  // county and finds Kingston through its own name. L10 shows that a PPLX row can contain a place,
  // L9 that an ADM2 area cannot.
  const NoteSpec notes[] = {
      {"L1", "Kraków", std::nullopt, "Polska"},
      {"L2", "Church", "Kingston", "England"},
      {"L3", "Chapel", "Near Kingston", "England"},
      {"L4", "Chapel", "NEAR Kingston", "England"},
      {"L5", "Kingston Cathedral", std::nullopt, "England"},
      {"L10", "Church", "Hightown", "England"},
      {"L9", "Church", "Shire", "England"},
      {"L8", "Polska", std::nullopt, std::nullopt},
      {"L14", "Polska", "Gmina", std::nullopt},
      {"L15", "Springfield", std::nullopt, std::nullopt},
      {"L16", "Twin", std::nullopt, std::nullopt},
      {"L19", "England", std::nullopt, std::nullopt},
      {"", "Limanowa", std::nullopt, std::nullopt},  // no note id: not reviewed
  };
  for (const NoteSpec& s : notes) g.add_place_note(place_note(s));
  PlaceNote guessed = place_note({"L17", "Zalesie", std::nullopt, std::nullopt});
  guessed.lat = 50.25;
  guessed.lon = 20.5;
  // A guessed coordinate does not settle a note: L17 still gets a card, which shows the guess as
  // stored=50.25,20.5.
  guessed.source = CoordSource::Guessed;
  g.add_place_note(guessed);
  PlaceNote off_map = place_note({"L18", "Brzesko", std::nullopt, std::nullopt});
  // This mark takes L18 out of the review: it appears neither as sure nor as a card in the
  // expected text.
  off_map.custom_fields["on_map"] = YamlValue::boolean(false);
  g.add_place_note(off_map);

  FamilyTree tree;
  tree.persons.emplace("I1", person_using("I1", {{"L3", 2}, {"L1", 1}}));

  Review review = analyze_place_review(tree, g, pack_source());
  // Cards with more uses come first, then names in order, then ids compared as text, so L10
  // precedes L2 and L14 precedes L8. Twin has twelve rows and the list ends after nine, at
  // population 992. The tally counts three facts from L3 and L1 but on_map=0, because the
  // coordinate just found for L1 is not yet stored in its note.
  EXPECT_EQ(dump_review(review),
            "sure L1 50.06143 19.93658 geonames display='Kraków, PL' region=- country=-\n"
            // the bare Polska lies inside the one with a county
            "same 'Polska' chain=true\n"
            "  L14 'Polska' q='Gmina' uses=0\n"
            "  L8 'Polska' q='' uses=0\n"
            "within Kingston/GB/ENG/PPLA/43000@51.41,-0.3\n"
            "  L3 'Chapel' q='Near Kingston · England' uses=2\n"
            "  L2 'Church' q='Kingston · England' uses=0\n"
            "  L5 'Kingston Cathedral' q='England' uses=0\n"
            "within Hightown/GB/ENG/PPLX/2000@53.5,-3\n"
            "  L10 'Church' q='Hightown · England' uses=0\n"
            "card L3 'Chapel' q='Near Kingston · England' uses=2 why=NoSuchName within=Kingston\n"
            "card L4 'Chapel' q='NEAR Kingston · England' uses=0 why=NoSuchName\n"
            "card L10 'Church' q='Hightown · England' uses=0 why=NoSuchName within=Hightown\n"
            "card L2 'Church' q='Kingston · England' uses=0 why=NoSuchName within=Kingston\n"
            "card L9 'Church' q='Shire · England' uses=0 why=NoSuchName\n"
            // a country's name: the places inside it first
            "card L19 'England' q='' uses=0 why=CountryName\n"
            "  England/GB/ENG/PPLX/0@52,-1\n"
            "  England/US/AR/PPL/2800@35,-92\n"
            "card L5 'Kingston Cathedral' q='England' uses=0 why=NoSuchName within=Kingston\n"
            "card L14 'Polska' q='Gmina' uses=0 why=NoSuchName\n"
            "card L8 'Polska' q='' uses=0 why=CountryName\n"
            "card L15 'Springfield' q='' uses=0 why=NoGeography\n"
            "  Springfield/PL/77/PPL/10000@50.5,19.5\n"
            "  Springfield/US/IL/PPL/400000@39.8,-89.6\n"
            "  Springfield/PL/77/ADM3/1000@50.7,19.7\n"
            "card L16 'Twin' q='' uses=0 why=NoGeography\n"
            "  Twin/PL/77/PPL/1000@40,20\n"
            "  Twin/PL/77/PPL/999@41,20\n"
            "  Twin/PL/77/PPL/998@42,20\n"
            "  Twin/PL/77/PPL/997@43,20\n"
            "  Twin/PL/77/PPL/996@44,20\n"
            "  Twin/PL/77/PPL/995@45,20\n"
            "  Twin/PL/77/PPL/994@46,20\n"
            "  Twin/PL/77/PPL/993@47,20\n"
            "  Twin/PL/77/PPL/992@48,20\n"
            "card L17 'Zalesie' q='' uses=0 why=NoSuchName stored=50.25,20.5\n"
            "tally facts=3 on_map=0\n");
}

TEST(PlaceReview, CommonCountriesNeedTwoPercentOfTheWeight) {
  // Lindenau has no levels: a town in a common country outranks a larger
  // one elsewhere.
  const std::pair<int, std::string_view> cases[] = {{3, "DE"}, {1, "US"}};
  for (const auto& [german, first] : cases) {
    Gazetteer g;
    for (const NoteSpec& s : {NoteSpec{"L1", "Kraków", std::nullopt, "Polska"},
                              NoteSpec{"L2", "Berlin", std::nullopt, "Deutschland"},
                              NoteSpec{"L3", "Lindenau", std::nullopt, std::nullopt}}) {
      PlaceNote n = place_note(s);
      // L1 and L2 need a coordinate to count as on the map. Both get the same point, so the
      // country weights can come just from their country texts. L3 stays without one and becomes
      // the single card.
      if (s.id != "L3") {
        n.lat = 50;
        n.lon = 20;
      }
      g.add_place_note(n);
    }
    FamilyTree tree;
    // The uses add up to 100, so the number in the case is directly a percentage.
    tree.persons.emplace("I1", person_using("I1", {{"L1", 100 - german}, {"L2", german}}));
    Review review = analyze_place_review(tree, g, pack_source());
    ASSERT_EQ(review.cards.size(), 1u);
    ASSERT_EQ(review.cards[0].candidates.size(), 2u);
    EXPECT_EQ(review.cards[0].candidates[0].cc, first) << german;
    EXPECT_EQ(review.tally, (Tally{100, 100}));
  }
}

TEST(PlaceReview, CandidateScore) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  const CommonCountries common = {"PL"};
  struct Case {
    std::uint64_t population;
    std::string_view country, feature;
    std::uint64_t score;
  };
  // The rows fit a factor of 50 for a common country and of 4 for a settlement: 10000 × 50 × 4 =
  // 2,000,000. A settlement is any code starting with PPL, or exactly STLMT. For kMax / 60 either
  // factor alone still fits into 64 bits and both together do not, while kMax / 10 overflows on
  // the 50 alone.
  const Case cases[] = {
      {10'000, "PL", "PPL", 2'000'000},
      {10'000, "pl", "pplx", 2'000'000},  // codes regardless of ASCII case
      {400'000, "US", "PPL", 1'600'000},
      {1'000, "PL", "ADM3", 50'000},
      {1'000, "PL", "STLMT", 200'000},
      {1'000, "PL", "STLMTS", 50'000},
      {1'000, "PL", "PP", 50'000},
      {kMax / 60, "PL", "PPL", kMax},  // the second product saturates
      {kMax / 10, "PL", "ADM1", kMax},
      {0, "PL", "PPL", 0},
  };
  for (const Case& c : cases) {
    PackPlace p;
    p.population = c.population;
    p.country = std::string(c.country);
    p.feature = std::string(c.feature);
    EXPECT_EQ(candidate_score(p, common), c.score) << c.population << " " << c.country << " " << c.feature;
  }
}

TEST(PlaceReview, PopulatedPlaceOnlyWhenSettledOnATown) {
  PlaceSource source = pack_source();
  const AdminNameTable& table = effective_admin_names(source.pack);
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"Kingston, England", "Kingston"},
      {"Hightown, England", "Hightown"},  // PPLX
      {"Shire, England", std::nullopt},   // ADM2
      {"Kingston", std::nullopt},         // no level: never settled
      {"Kingston, Polska", std::nullopt},
  };
  for (const auto& [text, name] : cases) {
    auto found = find_populated_place(source, table, text);
    // The view points into found, which lives until the end of the loop body. Spelling out the
    // optional type gives both arms of the conditional a common type.
    EXPECT_EQ(found ? std::optional<std::string_view>(found->name) : std::nullopt, name) << text;
  }
}

}  // namespace
}  // namespace corvane::review_test
