// run_saved_query over small in-memory vaults: rows, cells, the missing
// list, sort orders and group orders.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "dates/stored_form.hpp"
#include "eval_test_support.hpp"
#include "places/place_query.hpp"
#include "query/csv.hpp"
#include "query/eval_run.hpp"
#include "support/fake_place_store.hpp"

namespace corvane::eval_run_test {
namespace {

using testing::FakePlaceStore;

using testing::kYear;

// Builds small trees and place stores in memory, evaluates a SavedQuery over them through run, and
// compares groups, rows and cells with literal expectations. The helpers person and tree_of make
// the data and people makes the query, while ids and keys flatten a result so that one comparison
// covers both content and order. The year reader is a parameter of run, which lets a test supply
// years at the limits of 32 bits. The tests share no changing state, since each builds its own
// trees and queries.
Person person(std::string id, std::optional<std::string> given, std::optional<std::string> born = std::nullopt,
              Sex sex = Sex::Unknown) {
  Person p = Person::create(std::move(id));
  p.name.given = std::move(given);
  p.sex = sex;
  // The birth event is created only when a date text is given; otherwise birth stays as
  // Person::create left it.
  if (born) {
    p.birth = Event{};
    p.birth->kind = EventKind::Birth;
    p.birth->date = *born;
  }
  return p;
}

FamilyTree tree_of(std::vector<Person> persons) {
  FamilyTree t;
  // The key is the person's own id, and emplace does not overwrite, so with a repeated id the
  // first person would stay.
  for (auto& p : persons) t.persons.emplace(p.id, std::move(p));
  return t;
}

// The filter root and the columns keep their defaults, so the query matches everyone until a test
// adds children to the root.
SavedQuery people(QuerySortKey sort = QuerySortKey::LabelAsc, QueryGrouping group = QueryGrouping::None) {
  SavedQuery q;
  q.entity = QueryEntityKind::People;
  q.sort = sort;
  q.group = group;
  return q;
}

// The empty braces stand where the gap rules go, so these runs have none. The default
// NoPlaceRecords is a temporary that lives until the calling expression ends, which outlasts the
// evaluation.
QueryResult run(const FamilyTree& tree, const SavedQuery& q, const PlaceLookup& places = NoPlaceRecords{},
                const DateYearFunction& year = kYear) {
  return run_saved_query(tree, places, {}, q, year);
}

// Rows are appended group by group, so the list shows group order first and row order within each
// group second.
std::vector<std::string> ids(const QueryResult& r) {
  std::vector<std::string> out;
  for (const auto& g : r.groups)
    for (const auto& row : g.rows) out.push_back(row.id);
  return out;
}

std::vector<std::string> keys(const QueryResult& r) {
  std::vector<std::string> out;
  for (const auto& g : r.groups) out.push_back(g.key);
  return out;
}

// With negate set, the leaf passes records that do have the field.
FilterNode lacks(QueryField f, bool negate = false) { return FilterNode{Filter{f, QueryOp::Lacks, {}, {}, negate}}; }

// A row's missing list names the fields of the plain lacks leaves directly under the root, in leaf
// order. Without such leaves it is empty, even though Ann has no birth or death.
TEST(QueryRun, MissingListFollowsTheTopLevelLacksLeaves) {
  Person ann = person("@I1@", "Ann");
  ann.notes = "kept";  // passes the negated "notes lacks"
  FamilyTree tree = tree_of({ann});
  SavedQuery q = people();
  EXPECT_TRUE(run(tree, q).groups.at(0).rows.at(0).missing.empty());
  EXPECT_EQ(run(tree, q).total, 1u);

  // Ann passes all three leaves, so she stays in the result. Only the first two fields are
  // reported, because the negated notes leaf matched a field that is present.
  q.root.children = {lacks(QueryField::BirthDate), lacks(QueryField::DeathPlace), lacks(QueryField::Notes, true)};
  EXPECT_EQ(run(tree, q).groups.at(0).rows.at(0).missing,
            (std::vector<QueryField>{QueryField::BirthDate, QueryField::DeathPlace}));

  // Each variant makes one change to the root of the query above, after which no row may report
  // missing fields although the lacks leaves are still there.
  struct Variant {
    const char* what;
    void (*change)(SavedQuery&);
  };
  const Variant variants[] = {
      {"nested group", [](SavedQuery& s) { s.root.children.push_back(FilterNode{FilterGroup{}}); }},
      {"negated root", [](SavedQuery& s) { s.root.negate = true; }},
      {"any root", [](SavedQuery& s) { s.root.conjunction = Conjunction::Any; }},
  };
  for (const auto& v : variants) {
    SavedQuery changed = q;
    v.change(changed);
    QueryResult r = run(tree, changed);
    // Ann satisfies the plain root, so negating it leaves no row to look at. Looping accepts that,
    // where at(0) as used above would have nothing to return.
    for (const auto& g : r.groups)
      for (const auto& row : g.rows) EXPECT_TRUE(row.missing.empty()) << v.what;
  }
}

// The labels "a", "A" and "á" sort as equals, before "b". Their order @I2@, @I3@, @I5@ is the same
// ascending and descending, so reversing the sort must not reverse ties.
TEST(QueryRun, LabelsAndSortOrders) {
  FamilyTree tree = tree_of({person("@I1@", "b", "1850"), person("@I2@", "a"), person("@I3@", "A", "1820"),
                             person("@I4@", std::nullopt), person("@I5@", "á")});
  EXPECT_EQ(run(tree, people()).groups[0].rows.back().label, "b");
  // A person without any name parts is labelled by its id.
  QueryResult asc = run(tree, people());
  EXPECT_EQ(ids(asc), (std::vector<std::string>{"@I4@", "@I2@", "@I3@", "@I5@", "@I1@"}));
  EXPECT_EQ(asc.groups[0].rows[0].label, "@I4@");
  EXPECT_EQ(ids(run(tree, people(QuerySortKey::LabelDesc))),
            (std::vector<std::string>{"@I1@", "@I2@", "@I3@", "@I5@", "@I4@"}));
  // Years decide first, 1820 before 1850. The three people without a birth date follow in label
  // order, "@I4@" ahead of the two spellings of "a".
  EXPECT_EQ(ids(run(tree, people(QuerySortKey::YearAsc))),
            (std::vector<std::string>{"@I3@", "@I1@", "@I4@", "@I2@", "@I5@"}));
  // Only the dated people swap places; the undated ones stay last and keep their ascending label
  // order.
  EXPECT_EQ(ids(run(tree, people(QuerySortKey::YearDesc))),
            (std::vector<std::string>{"@I1@", "@I3@", "@I4@", "@I2@", "@I5@"}));
  // Under a key its entity does not carry, label order decides.
  EXPECT_EQ(ids(run(tree, people(QuerySortKey::CountDesc))), ids(asc));
}

TEST(QueryRun, GroupKeysAndTheirOrder) {
  FamilyTree tree = tree_of({person("@I1@", "A", "5 BC", Sex::Female), person("@I2@", "B", "1855", Sex::Unknown),
                             person("@I3@", "C", std::nullopt, Sex::Male), person("@I4@", "D", "1850", Sex::Female)});
  QueryResult decades = run(tree, people(QuerySortKey::LabelAsc, QueryGrouping::BirthDecade));
  // Decades round down, not towards zero, so 5 BC falls in "-10". The years 1855 and 1850 share
  // "1850", and the person without a birth has the empty key, which sorts last.
  EXPECT_EQ(keys(decades), (std::vector<std::string>{"-10", "1850", ""}));
  EXPECT_EQ(decades.groups[1].rows.size(), 2u);
  // The order m, f, u is fixed: it follows neither the alphabet nor the labels, by which the
  // female "A" would come first.
  EXPECT_EQ(keys(run(tree, people(QuerySortKey::LabelAsc, QueryGrouping::Sex))),
            (std::vector<std::string>{"m", "f", "u"}));

  // A year whose decade does not fit 32 bits is no number: last, "(none)".
  DateYearFunction extreme = [](std::string_view t) -> std::optional<std::int32_t> {
    // The minimum is -2147483648, and rounding it down to a decade gives -2147483650, which is
    // below the 32-bit range.
    if (t == "min") return std::numeric_limits<std::int32_t>::min();
    return date_text_year(t);
  };
  FamilyTree far = tree_of({person("@I1@", "A", "min"), person("@I2@", "B", "1850")});
  QueryResult r = run(far, people(QuerySortKey::LabelAsc, QueryGrouping::BirthDecade), NoPlaceRecords{}, extreme);
  // The key keeps the exact decade as text, yet its group comes after "1850" although the number
  // is smaller.
  EXPECT_EQ(keys(r), (std::vector<std::string>{"1850", "-2147483650"}));
  EXPECT_EQ(query_group_label(QueryGrouping::BirthDecade, r.groups[1].key), "(none)");
  // The decade's first year fits 32 bits but its last, 2147483649, does not, so the label needs
  // wider arithmetic for the end year.
  EXPECT_EQ(query_group_label(QueryGrouping::BirthDecade, "2147483640"), "2147483640\u20132147483649");

  // Places carry no sex, so this grouping gives both uses the empty key and they land in a single
  // group.
  SavedQuery by_sex_places;
  by_sex_places.entity = QueryEntityKind::Places;
  by_sex_places.group = QueryGrouping::Sex;
  FakePlaceStore store;
  store.uses = {PlaceUse{"Lipowiec", "L1", {}, {}, 2, false, false}, PlaceUse{"Zagroda", {}, {}, {}, 1, false, false}};
  EXPECT_EQ(keys(run(tree, by_sex_places, store)), (std::vector<std::string>{""}));

  EXPECT_TRUE(run(FamilyTree{}, people()).groups.empty());
  EXPECT_EQ(run(FamilyTree{}, people()).total, 0u);
}

// The citation target "S1" has no at signs, while the source record's id is "@S1@"; the count has
// to match the two forms. One citation on the person and one on the family make 2.
TEST(QueryRun, SourcesCountCitationsByCrossReference) {
  FamilyTree tree = tree_of({person("@I1@", "A")});
  SourceCitation c;
  c.target = SourceId{"S1"};
  tree.persons["@I1@"].sources.push_back(c);
  Family f;
  f.id = "@F1@";
  f.sources.push_back(c);
  tree.families.emplace(f.id, f);
  // This target is plain text instead of a SourceId, so it adds nothing to the count of @S2@ even
  // though the text begins with "S2".
  SourceCitation free;
  free.target = std::string("S2 as free text");
  tree.persons["@I1@"].sources.push_back(free);
  for (const char* id : {"@S1@", "@S2@"}) {
    Source s;
    s.id = id;
    s.title = id;
    tree.sources.emplace(id, s);
  }
  SavedQuery q;
  q.entity = QueryEntityKind::Sources;
  // BirthDate is not a column of sources; its cell stays in the row as an empty string, which
  // keeps cells aligned with columns.
  q.columns = {QueryField::CitationCount, QueryField::BirthDate};
  q.group = QueryGrouping::Cited;
  QueryResult r = run(tree, q);
  // The assertion is fatal because the lines below index into both groups.
  ASSERT_EQ(keys(r), (std::vector<std::string>{"uncited", "cited"}));
  EXPECT_EQ(r.groups[0].rows[0].cells, (std::vector<std::string>{"0", ""}));
  EXPECT_EQ(r.groups[1].rows[0].cells, (std::vector<std::string>{"2", ""}));
}

TEST(QueryRun, PlaceCells) {
  FakePlaceStore store;
  // One use for each outcome: a place with its own coordinate, one located through the enclosing
  // "Warszawa", one marked as off the map, and one with no coordinate at all.
  store.uses = {PlaceUse{"Warszawa", "L1", {}, {}, 2, true, false},
                PlaceUse{"Praga", "L2", {}, "Warszawa", 1, true, false},
                PlaceUse{"Atlantis", "L3", {}, {}, 1, false, true},
                PlaceUse{"Guessed", "L4", {}, {}, 1, false, false}};
  PlaceCoord warsaw;
  // Five decimals go in and four come out, so 52.22971 is shown as 52.2297 and 21.01222 as
  // 21.0122.
  warsaw.lat = 52.22971;
  warsaw.lon = 21.01222;
  store.coords["L1"] = warsaw;
  store.coords["L2"] = warsaw;
  store.key_regions["L1"] = {"Mazowieckie", "Polska"};
  SavedQuery q;
  q.entity = QueryEntityKind::Places;
  q.columns = {QueryField::Coordinates, QueryField::Region, QueryField::Country, QueryField::Sex};
  q.group = QueryGrouping::CoordStatus;
  QueryResult r = run(FamilyTree{}, q, store);
  ASSERT_EQ(keys(r), (std::vector<std::string>{"missing", "off_map", "placed"}));
  EXPECT_EQ(r.groups[0].rows[0].cells, (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(r.groups[1].rows[0].cells[0], "No place on the map");
  // Within the group, label order puts "Praga" before "Warszawa", so L2 is row 0 and L1 is row 1.
  EXPECT_EQ(r.groups[2].rows[0].id, "L2");
  // A position taken from an enclosing place is marked as approximate and names that place, unlike
  // the bare numbers of L1 below.
  EXPECT_EQ(r.groups[2].rows[0].cells[0], "\u2248 52.2297, 21.0122 \u00B7 within \u201CWarszawa\u201D");
  EXPECT_EQ(r.groups[2].rows[1].cells, (std::vector<std::string>{"52.2297, 21.0122", "Mazowieckie", "Polska", ""}));
  EXPECT_EQ(r.groups[2].rows[1].place_record, "L1");
}

TEST(QueryPersonHelpers, DisplayNameAndLifespan) {
  // The helper answers "No name" for a nameless person, whereas a query row for such a person is
  // labelled with the id.
  EXPECT_EQ(person_display_name(Person::create("@I1@")), "No name");
  EXPECT_EQ(person_display_name(person("@I1@", "Ann")), "Ann");

  struct Case {
    std::optional<std::string> born, died;
    std::optional<std::int32_t> years;
  };
  // With two full dates the birthday counts: 1900-05-10 to 1980-05-09 is 79, and one day later 80.
  // If either date is only a year, the difference of the years is used. A death before the birth,
  // a missing date or an unreadable one gives no value.
  const Case cases[] = {
      {"1900-05-10", "1980-05-09", 79},
      {"1900-05-10", "1980-05-10", 80},
      {"1900", "1980", 80},
      {"1900-05-10", "1980", 80},
      {"1900", "1909", 9},
      {"1900-05-10", "1910-05-09", 9},
      {"1980", "1900", std::nullopt},
      {"1900", std::nullopt, std::nullopt},
      {std::nullopt, "1900", std::nullopt},
      {"sometime", "1900", std::nullopt},
  };
  for (const auto& c : cases) {
    Person p = person("@I1@", "Ann", c.born);
    if (c.died) {
      p.death = Event{};
      p.death->kind = EventKind::Death;
      p.death->date = *c.died;
    }
    EXPECT_EQ(lifespan_years(p, kYear), c.years) << c.born.value_or("-") << " " << c.died.value_or("-");
  }
  // Years at both ends of 32 bits: the difference does not overflow, and a
  // lifespan beyond 32 bits is none.
  DateYearFunction extreme = [](std::string_view t) -> std::optional<std::int32_t> {
    // Any text other than "min" reads as the maximum, so the span is 2147483647 + 2147483648 =
    // 4294967295 years, too large for the 32-bit result.
    return t == "min" ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
  };
  Person far = person("@I1@", "Ann", "min");
  far.death = Event{};
  far.death->date = "max";
  EXPECT_EQ(lifespan_years(far, extreme), std::nullopt);
}

}  // namespace
}  // namespace corvane::eval_run_test

namespace corvane::eval_run_test {
namespace {

// An empty vault, or a query matching nothing, gives an empty result of
// every entity kind rather than an error or a stray empty group.
TEST(QueryRun, EmptyVaultAndNoMatchGiveEmptyResults) {
  const QueryEntityKind kinds[] = {QueryEntityKind::People, QueryEntityKind::Places, QueryEntityKind::Sources,
                                   QueryEntityKind::Research};
  // The groupings are crossed with the four kinds, so some pairs do not belong together, such as
  // places by surname; these must give no groups either.
  const QueryGrouping groupings[] = {QueryGrouping::None, QueryGrouping::BirthDecade, QueryGrouping::Surname};
  for (QueryEntityKind kind : kinds)
    for (QueryGrouping grouping : groupings) {
      SavedQuery q = people(QuerySortKey::LabelAsc, grouping);
      q.entity = kind;
      const QueryResult r = run(FamilyTree{}, q);
      EXPECT_EQ(r.total, 0u);
      // The enums are cast to int so that a failure message can print which pair it was.
      EXPECT_TRUE(r.groups.empty()) << static_cast<int>(kind) << " " << static_cast<int>(grouping);
    }
  SavedQuery nobody = people();
  // Jan has a name, so the leaf rejects the only person, and no group may remain for the rows that
  // were filtered out.
  nobody.root.children.push_back(lacks(QueryField::Name));
  const QueryResult r = run(tree_of({person("@I1@", "Jan", "1900")}), nobody);
  EXPECT_EQ(r.total, 0u);
  EXPECT_TRUE(r.groups.empty());
}

}  // namespace
}  // namespace corvane::eval_run_test
