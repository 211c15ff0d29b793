// The preset table, and every preset run over the fixture vault and
// compared with its CSV text (core/tests/fixtures/query_eval/golden).
// CORVANE_UPDATE_GOLDEN=1 rewrites the golden files instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "eval_test_support.hpp"
#include "gap_rules/gap_rules.hpp"
#include "load/vault_load.hpp"
#include "places/gazetteer.hpp"
#include "query/csv.hpp"
#include "query/eval_run.hpp"
#include "query/presets.hpp"
#include "test_support.hpp"

namespace corvane::presets_test {
namespace {

namespace fs = std::filesystem;

// Inspects the queries that the presets build, then runs them over real files. The path is
// vault(), which loads the fixture once and shares it read-only, then csv_of, which evaluates a
// query and renders it, then compare_with_golden, which compares or rewrites the expected text.
// The place test questions the loaded index directly and ends with one query whose CSV is spelled
// out in the code.
TEST(QueryPresets, Table) {
  std::set<std::string_view> ids;
  for (const auto& row : QUERY_PRESETS) {
    // The insertion reports false for an id already seen, so a duplicate fails here under its own
    // name.
    EXPECT_TRUE(ids.insert(row.id).second) << row.id;
    EXPECT_EQ(row.label_key, "query.preset." + std::string(row.id));
    SavedQuery q = row.build();
    EXPECT_EQ(q.root.conjunction, Conjunction::All);
    EXPECT_FALSE(q.root.negate);
    // A preset has at most one condition, and it must be a plain leaf, not a nested group.
    ASSERT_LE(q.root.children.size(), 1u) << row.id;
    for (const auto& child : q.root.children) {
      const auto* leaf = std::get_if<Filter>(&child.value);
      // get_if gives null for a nested group, so the test must stop here before leaf is
      // dereferenced.
      ASSERT_TRUE(leaf) << row.id;
      EXPECT_FALSE(leaf->negate);
      EXPECT_TRUE(leaf->value2.empty());
    }
  }
  EXPECT_EQ(QUERY_PRESETS.front().id, "people_no_birth_date");
  EXPECT_EQ(QUERY_PRESETS.back().id, "research_no_people");

  ASSERT_TRUE(find_query_preset("places_by_country"));
  EXPECT_EQ(find_query_preset("places_by_country")->id, "places_by_country");
  // Lookup is exact: a capital letter or a trailing space finds nothing.
  EXPECT_FALSE(find_query_preset("Places_by_country"));
  EXPECT_FALSE(find_query_preset("places_by_country "));

  const QueryPresetEntry& first = QUERY_PRESETS.front();
  SavedQuery a = first.build();
  SavedQuery b = first.build();
  EXPECT_EQ(a, b);
  // Changing one built query must not leak into the next build, so clearing these columns leaves a
  // fresh build equal to b.
  a.columns.clear();
  EXPECT_EQ(first.build(), b);
  EXPECT_EQ(b.columns.size(), 4u);
}

fs::path fixture() { return testing::source_dir() / "core/tests/fixtures/query_eval"; }

struct LoadedVault {
  FamilyTree tree;
  Gazetteer places;
  GapRules rules;
};

const LoadedVault& vault() {
  // The static is filled on first use and kept for the whole run, so the files are read once.
  static const LoadedVault loaded = [] {
    LoadedVault v;
    auto tree = read_family_tree(fixture() / "vault");
    // Googletest's fatal assertions need a function returning void, so this lambda can only record
    // the failure and go on with an empty tree.
    EXPECT_TRUE(tree.has_value());
    if (tree) v.tree = std::move(*tree);
    v.places = load_place_index(fixture() / "vault");
    v.rules = load_gap_rules(fixture() / "vault");
    return v;
  }();
  return loaded;
}

std::string csv_of(const SavedQuery& q) {
  const LoadedVault& v = vault();
  return query_result_csv(run_saved_query(v.tree, v.places, v.rules.rules, q, testing::kYear));
}

void compare_with_golden(const std::string& name, const std::string& csv) {
  fs::path golden = fixture() / "golden" / (name + ".csv");
  // In update mode the function returns before any comparison, so such a run says nothing about
  // whether the output is right.
  if (testing::env_flag("CORVANE_UPDATE_GOLDEN")) {
    testing::spit(golden, csv);
    return;
  }
  // A missing golden file ends this call only; a caller's loop carries on with the next name.
  ASSERT_TRUE(fs::exists(golden)) << golden;
  EXPECT_EQ(csv, testing::slurp(golden)) << name;
}

TEST(QueryPresets, EveryPresetOverTheFixtureVault) {
  // These fatal counts come before the loop, so a vault that failed to load can neither be
  // compared with the golden files nor overwrite them.
  ASSERT_EQ(vault().tree.persons.size(), 16u);
  ASSERT_EQ(vault().rules.rules.size(), 1u);
  for (const auto& row : QUERY_PRESETS) compare_with_golden(std::string(row.id), csv_of(row.build()));

  // Everyone by birth decade: the decade labels, a negative one included.
  SavedQuery by_decade = find_query_preset("people_by_surname")->build();
  by_decade.group = QueryGrouping::BirthDecade;
  compare_with_golden("people_by_birth_decade", csv_of(by_decade));
}

// The place questions answered by the vault's own place index.
TEST(QueryPresets, PlaceQuestionsOfTheFixtureIndex) {
  const LoadedVault& v = vault();
  // The three answers differ: L3 has region and country, L2 has a country but no region, and the
  // unknown L99 has no answer at all.
  EXPECT_EQ(v.places.region_country_for_id("L3"), (PlaceLookup::RegionCountry{"Małopolskie", "Polska"}));
  EXPECT_EQ(v.places.region_country_for_id("L2"), (PlaceLookup::RegionCountry{std::nullopt, "Polska"}));
  EXPECT_FALSE(v.places.region_country_for_id("L99"));
  EXPECT_TRUE(v.places.has_historical_names_for_id("L1"));
  EXPECT_FALSE(v.places.has_historical_names_for_id("L3"));
  EXPECT_FALSE(v.places.has_historical_names_for_id("nowa wieś, powiat 3"));
  EXPECT_EQ(v.places.hierarchy_label("L3"), "Kraków \u00B7 Małopolskie \u00B7 Polska");

  SavedQuery q;
  q.entity = QueryEntityKind::Places;
  q.columns = {QueryField::Region, QueryField::HistoricalNames};
  q.sort = QuerySortKey::CountAsc;
  FilterGroup& root = q.root;
  // Neither "Lipowiec" nor "Kraków" contains the search text. Both match through their region, and
  // the lower-case spelling still finds "Małopolskie".
  root.children.push_back(FilterNode{Filter{QueryField::PlaceName, QueryOp::Contains, "małopolskie", {}, false}});
  EXPECT_EQ(csv_of(q),
            "\xEF\xBB\xBFID,Name,Region,Historical names,Group\r\n"
            "L1,Lipowiec,Małopolskie,\u2713,(none)\r\n"
            "L3,Kraków,Małopolskie,,(none)\r\n");
}

}  // namespace
}  // namespace corvane::presets_test
