// Sort keys and groupings each entity kind admits, the blank query, and
// inserting or replacing a named query.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "query/store.hpp"
#include "query/store_codes.hpp"

namespace corvane::store_admissibility_test {
namespace {

using K = QueryEntityKind;
using S = QuerySortKey;
using G = QueryGrouping;

// Pins which sort keys and groupings go with which entity kind, and how the query helpers apply
// that. The lists tested first are the rule that sanitize_query_sort_and_group enforces on a
// query, and new_saved_query gives a blank query that already obeys it. upsert_saved_query then
// works on a list of named queries, with no regard to what they contain. Codes are joined into one
// string so that a comparison fixes membership and order together.
TEST(StoreAdmissibility, ListsInOfferingOrder) {
  auto sorts = [](K kind) {
    std::string out;
    for (S s : query_sort_keys_for(kind)) out += (out.empty() ? "" : ",") + std::string(query_sort_key_code(s));
    return out;
  };
  auto groupings = [](K kind) {
    std::string out;
    for (G g : query_groupings_for(kind)) out += (out.empty() ? "" : ",") + std::string(query_grouping_code(g));
    return out;
  };
  EXPECT_EQ(sorts(K::People), "label_asc,label_desc,year_asc,year_desc,lifespan_desc,lifespan_asc");
  EXPECT_EQ(sorts(K::Places), "label_asc,label_desc,count_desc,count_asc");
  EXPECT_EQ(sorts(K::Sources), "label_asc,label_desc,count_desc,count_asc");
  EXPECT_EQ(sorts(K::Research), "label_asc,label_desc");
  EXPECT_EQ(groupings(K::People), "none,surname,birth_decade,birth_place,sex,lifespan_band");
  EXPECT_EQ(groupings(K::Places), "none,country,coord_status");
  EXPECT_EQ(groupings(K::Sources), "none,category,repository,author,cited");
  EXPECT_EQ(groupings(K::Research), "none,status");
  // Each grouping but none belongs to exactly one kind.
  std::multiset<G> all;
  // A multiset keeps repeats, so a grouping offered by two kinds would show as a count of 2.
  for (K kind : {K::People, K::Places, K::Sources, K::Research})
    for (G g : query_groupings_for(kind)) all.insert(g);
  // Starts at 1 to skip none, which the four kinds share. The bound 13 is the number of groupings
  // written out by hand, so a new grouping needs it raised or it goes untested.
  for (unsigned i = 1; i < 13; ++i) EXPECT_EQ(all.count(static_cast<G>(i)), 1u) << i;
}

TEST(StoreAdmissibility, SanitizeResetsOnlyWhatTheKindDoesNotAdmit) {
  // Holds the sort and grouping before and after the call; the two are judged separately.
  struct Row {
    K entity;
    S sort;
    G group;
    S sort_after;
    G group_after;
  };
  // Places by year and surname lose both settings, falling back to label_asc and none. Research by
  // count and status loses the sort but keeps the grouping, and sources by count and country the
  // other way round.
  const Row rows[] = {
      {K::Places, S::YearAsc, G::Surname, S::LabelAsc, G::None},
      {K::Research, S::CountDesc, G::Status, S::LabelAsc, G::Status},
      {K::Sources, S::CountAsc, G::Country, S::CountAsc, G::None},
      {K::Places, S::LabelAsc, G::Category, S::LabelAsc, G::None},
      {K::People, S::LifespanDesc, G::LifespanBand, S::LifespanDesc, G::LifespanBand},
      {K::People, S::CountDesc, G::Cited, S::LabelAsc, G::None},
      {K::People, S::LabelDesc, G::None, S::LabelDesc, G::None},
      {K::Places, S::LabelDesc, G::CoordStatus, S::LabelDesc, G::CoordStatus},
      {K::Sources, S::LabelDesc, G::Cited, S::LabelDesc, G::Cited},
      {K::Research, S::LabelDesc, G::Sex, S::LabelDesc, G::None},
  };
  for (const Row& row : rows) {
    SavedQuery query = new_saved_query(row.entity);
    // The tag filter and the title column do not suit most of these kinds. They are there to show
    // that only sort and grouping are touched, as the whole query is compared below.
    query.root.children.push_back(FilterNode{Filter{QueryField::Tag, QueryOp::Has, "", "", false}});
    query.columns = {QueryField::Title};
    query.sort = row.sort;
    query.group = row.group;
    // The expectation is a copy taken before the call, with only the two settings replaced, so a
    // change to any other compared member fails.
    SavedQuery expected = query;
    expected.sort = row.sort_after;
    expected.group = row.group_after;
    sanitize_query_sort_and_group(query);
    EXPECT_EQ(query, expected) << query_sort_key_code(row.sort) << " " << query_grouping_code(row.group);
    // A second pass over a cleaned query must change nothing.
    sanitize_query_sort_and_group(query);
    EXPECT_EQ(query, expected) << "second time";
  }
}

TEST(StoreAdmissibility, BlankQueries) {
  for (K kind : {K::People, K::Places, K::Sources, K::Research}) {
    SavedQuery blank = new_saved_query(kind);
    EXPECT_EQ(blank, SavedQuery::for_entity(kind));
    EXPECT_EQ(blank.entity, kind);
    EXPECT_TRUE(blank.root.is_empty());
    EXPECT_EQ(blank.columns, default_query_columns(kind));
    EXPECT_EQ(blank.sort, S::LabelAsc);
    EXPECT_EQ(blank.group, G::None);
    // The defaults label_asc and none are admitted by each kind, so sanitizing a blank query
    // leaves it equal.
    SavedQuery checked = blank;
    sanitize_query_sort_and_group(checked);
    EXPECT_EQ(checked, blank);
  }
  EXPECT_EQ(new_saved_query(K::Research).columns, (std::vector<QueryField>{QueryField::Status, QueryField::Question}));
}

TEST(StoreAdmissibility, UpsertReplacesTheFirstExactNameElseAppends) {
  // Shows each entry as name and kind, so a replaced query is visible even though its name stays
  // the same.
  auto names = [](const SavedQueryList& list) {
    std::string out;
    for (const auto& e : list) out += "[" + e.name + ":" + std::string(query_entity_kind_code(e.query.entity)) + "]";
    return out;
  };
  SavedQueryList list;
  upsert_saved_query(list, {"A", new_saved_query(K::People)});
  EXPECT_EQ(names(list), "[A:people]");
  upsert_saved_query(list, {"B", new_saved_query(K::People)});
  upsert_saved_query(list, {"C", new_saved_query(K::People)});
  // The replacement keeps its position between A and C instead of moving to the end.
  upsert_saved_query(list, {"B", new_saved_query(K::Places)});
  EXPECT_EQ(names(list), "[A:people][B:places][C:people]");
  // Names are compared exactly: "b" differs from "B" by case and "A " from "A" by a space, so both
  // are appended as new entries.
  upsert_saved_query(list, {"b", new_saved_query(K::Sources)});
  upsert_saved_query(list, {"A ", new_saved_query(K::Sources)});
  EXPECT_EQ(names(list), "[A:people][B:places][C:people][b:sources][A :sources]");
  // A name twice (as a hand-edited file may hold): only the first changes.
  SavedQueryList twice{{"X", new_saved_query(K::People)}, {"X", new_saved_query(K::People)}};
  upsert_saved_query(twice, {"X", new_saved_query(K::Research)});
  EXPECT_EQ(names(twice), "[X:research][X:people]");
}

}  // namespace
}  // namespace corvane::store_admissibility_test
