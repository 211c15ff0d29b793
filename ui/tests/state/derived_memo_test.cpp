// What the derived lists keep from one rebuild to the next (the id order,
// the rows, the calendar's date reads) must never show through: after any
// change the lists equal those built afresh from the changed tree, and the
// shortcuts taken on the id order give what the plain rules give.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dates/display.hpp"
#include "dates/stored_form.hpp"
#include "gui/app/app.hpp"
#include "gui/state/back_references.hpp"
#include "gui/state/derived.hpp"
#include "gui/state/derived_dashboard.hpp"
#include "gui/state/derived_order.hpp"
#include "gui/state/term_index.hpp"
#include "i18n/locale.hpp"
#include "places/place_texts.hpp"
#include "support/citations.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

using testing::cites;

Event event(EventKind kind, std::string date, std::string place) {
  Event e;
  e.kind = kind;
  if (!date.empty()) e.date = std::move(date);
  e.place = PlaceRef::parse(place);
  return e;
}

// Few distinct names, dates and place spellings (texts equal but for case,
// spaces or marks share a key), ids of several lengths, research persons,
// unresolved unions and families whose partners are missing, dangling or
// research persons: many ties for every order the lists keep.
FamilyTree random_tree(unsigned seed, int persons) {
  const char* names[] = {"Élise", "Elise", "Ada", "Łukasz", "Zoë", "zoe"};
  const char* dates[] = {"1850-03-12",  "ABT 1851-03-12", "1890",       "1850-03",    "1880-02-29",
                         "12 MAR 1850", "1900-12-31",     "4 JUL 1790", "1790-07-04", ""};
  const char* places[] = {"Lipowiec", " lipowiec", "LIPOWIEC ", "Żabno", "Zabno", "Kraków", "kraków", "  "};
  std::mt19937 random(seed);
  auto pick = [&](auto& list) { return std::string(list[random() % std::size(list)]); };
  auto id = [&](int limit) { return "@I" + std::to_string(random() % limit) + "@"; };
  auto sources = [&] {
    std::vector<SourceCitation> list;
    for (unsigned k = random() % 3; k > 0; --k) list.push_back(cites("S" + std::to_string(random() % 12)));
    return list;
  };
  FamilyTree tree;
  for (int i = 0; i < persons; ++i) {
    Person p = Person::create("@I" + std::to_string(i) + "@");
    p.name.given = pick(names);
    if (random() % 3) p.name.surname = pick(names);
    p.research = random() % 8 == 0;
    p.sources = sources();
    if (random() % 4) p.birth = event(EventKind::Birth, pick(dates), pick(places));
    if (random() % 3 == 0) p.death = event(EventKind::Death, pick(dates), pick(places));
    if (random() % 3 == 0) p.events.push_back(event(EventKind::Census, pick(dates), pick(places)));
    if (random() % 5 == 0) {
      Attribute a;
      a.place = PlaceRef::parse(pick(places));
      a.sources = sources();
      p.attributes.push_back(a);
    }
    if (random() % 6 == 0) {
      UnresolvedUnion u;
      u.events.push_back(event(EventKind::Marriage, pick(dates), pick(places)));
      p.unresolved_links_mut().marriages.push_back(u);
    }
    tree.persons.emplace(p.id, std::move(p));
  }
  for (int i = 0; i < persons / 3; ++i) {
    Family f;
    f.id = "@F" + std::to_string(i) + "@";
    if (random() % 8) f.partner1 = id(persons + 10);
    if (random() % 8) f.partner2 = id(persons + 10);
    f.sources = sources();
    if (random() % 3) f.events.push_back(event(EventKind::Marriage, pick(dates), pick(places)));
    tree.families.emplace(f.id, std::move(f));
  }
  return tree;
}

// The calendar's rule written out: entries inserted one by one as met
// (persons in id order, each birth then death; then the families in id
// order), each day's list then sorted stably.
AnniversaryCalendar plain_calendar(const FamilyTree& tree) {
  AnniversaryCalendar calendar;
  auto insert = [&](const std::optional<std::string>& date, AnniversaryEntry entry) {
    if (!date) return;
    const auto day = date_month_day(*date);
    if (!day) return;
    entry.year = date_year(*date);
    insert_anniversary(calendar, day->month, day->day, std::move(entry));
  };
  const TreeIdOrder order = tree_id_order(tree);
  for (const auto* item : order.persons) {
    const Person& p = item->second;
    if (p.research) continue;
    if (p.birth) insert(p.birth->date, {p.id, std::nullopt, {}, AnniversaryKind::Birth});
    if (p.death) insert(p.death->date, {p.id, std::nullopt, {}, AnniversaryKind::Death});
  }
  auto certain = [&](const std::string& id) {
    auto it = tree.persons.find(id);
    return it != tree.persons.end() && !it->second.research;
  };
  for (const auto* item : order.families) {
    const Family& f = item->second;
    auto marriage = std::find_if(f.events.begin(), f.events.end(),
                                 [](const Event& e) { return e.kind == EventKind::Marriage; });
    if (marriage == f.events.end()) continue;
    if (f.partner1 && certain(*f.partner1))
      insert(marriage->date, {*f.partner1, f.partner2, {}, AnniversaryKind::Marriage});
    else if (f.partner2 && tree.persons.contains(*f.partner2) && certain(*f.partner2))
      insert(marriage->date, {*f.partner2, f.partner1, {}, AnniversaryKind::Marriage});
  }
  for (auto& [day, entries] : calendar.by_day)
    std::stable_sort(entries.begin(), entries.end(), anniversary_entry_before);
  return calendar;
}

struct Change {
  const char* what;
  std::function<void(FamilyTree&)> apply;
};

// Every kind of change an id order can go stale through: none, a record's
// contents, a record added or removed, one removed and another added (the
// freed record's memory may be reused for it), a rehash, a family.
const std::vector<Change>& changes() {
  static const std::vector<Change> list = {
      {"nothing", [](FamilyTree&) {}},
      {"a name", [](FamilyTree& t) { t.persons.at("@I7@").name.given = "Aaron"; }},
      {"a citation added", [](FamilyTree& t) { t.persons.at("@I8@").sources.push_back(cites("S99")); }},
      {"citations removed", [](FamilyTree& t) { t.persons.at("@I9@").sources.clear(); }},
      {"a birth date", [](FamilyTree& t) {
         t.persons.at("@I10@").birth = event(EventKind::Birth, "1700-01-01", "Nowhere");
       }},
      {"a person added", [](FamilyTree& t) { t.persons.emplace("@I0000@", Person::create("@I0000@")); }},
      {"a person removed", [](FamilyTree& t) { t.persons.erase("@I3@"); }},
      {"one removed, another added", [](FamilyTree& t) {
         t.persons.erase("@I11@");
         Person p = Person::create("@I999@");
         p.name.given = "Zoë";
         p.sources = {cites("S1")};
         p.birth = event(EventKind::Birth, "1850-03-12", "Lipowiec");
         t.persons.emplace(p.id, std::move(p));
       }},
      {"rehashed", [](FamilyTree& t) { t.persons.rehash(t.persons.bucket_count() * 4); }},
      {"a family removed", [](FamilyTree& t) { t.families.erase("@F2@"); }},
      {"a family added", [](FamilyTree& t) {
         Family f;
         f.id = "@F00@";
         f.partner1 = "@I12@";
         f.sources = {cites("S3")};
         f.events.push_back(event(EventKind::Marriage, "1850-03-12", "kraków"));
         t.families.emplace(f.id, std::move(f));
       }},
  };
  return list;
}

TEST(TreeIdOrderMemo, EqualsAFreshOrderAfterEveryChange) {
  FamilyTree tree = random_tree(5, 300);
  std::shared_ptr<TreeIdOrderMemo> memo;
  auto same_as_fresh = [&](const std::string& step) {
    const TreeIdOrder through = tree_id_order(tree, memo);
    const TreeIdOrder fresh = tree_id_order(tree);
    EXPECT_EQ(through.persons, fresh.persons) << step;
    EXPECT_EQ(through.families, fresh.families) << step;
  };
  same_as_fresh("first");
  for (const Change& change : changes()) {
    change.apply(tree);
    same_as_fresh(change.what);
  }
  // Another tree in the place of the first: none of its records are known.
  FamilyTree other = tree;
  tree = random_tree(6, 250);
  same_as_fresh("another tree");
  tree = other;
  same_as_fresh("a copy of the earlier one");
}

// The persons' order a read gives is taken when it is the tree's persons in
// order, and set aside otherwise: short, out of order, or of an older tree.
TEST(TreeIdOrderGiven, TakenOnlyWhenItIsTheTreesPersonsInOrder) {
  FamilyTree tree = random_tree(9, 200);
  const TreeIdOrder fresh = tree_id_order(tree);
  using Entries = std::vector<const TreeIdOrder::PersonEntry*>;
  EXPECT_EQ(tree_id_order(tree, fresh.persons).persons, fresh.persons);
  EXPECT_EQ(tree_id_order(tree, fresh.persons).families, fresh.families);
  Entries short_of_one(fresh.persons.begin() + 1, fresh.persons.end());
  Entries swapped = fresh.persons;
  std::swap(swapped[3], swapped[4]);
  Entries repeated = fresh.persons;
  repeated[5] = repeated[4];
  const Entries none;
  for (const Entries* wrong : std::initializer_list<const Entries*>{&short_of_one, &swapped, &repeated, &none})
    EXPECT_EQ(tree_id_order(tree, *wrong).persons, fresh.persons);
}

TEST(TreeIdOrderMemo, ErasedAndReaddedRecordsUnderOtherIdsAreNotTrusted) {
  // The same number of records, made again in freed memory under new ids:
  // their addresses may all be known, their order is not.
  FamilyTree tree = random_tree(7, 60);
  std::shared_ptr<TreeIdOrderMemo> memo;
  (void)tree_id_order(tree, memo);
  for (int round = 0; round < 3; ++round) {
    std::vector<std::string> ids;
    for (const auto& [id, p] : tree.persons) ids.push_back(id);
    for (const std::string& id : ids) {
      Person p = tree.persons.at(id);
      tree.persons.erase(id);
      p.id = "@J" + std::to_string(round) + id.substr(2);
      tree.persons.emplace(p.id, std::move(p));
    }
    EXPECT_EQ(tree_id_order(tree, memo).persons, tree_id_order(tree).persons) << round;
  }
}

TEST(TreeIdOrderMemo, ARecordMadeAgainWhereTheErasedOneWasIsNotTrusted) {
  // The first record walked is erased and one with another id made: freed
  // memory is commonly handed out again, and a key falling in an empty
  // bucket is walked first, so the map may walk the very same addresses.
  FamilyTree tree = random_tree(8, 40);
  std::shared_ptr<TreeIdOrderMemo> memo;
  int same_walk = 0;
  for (int k = 0; k < 200; ++k) {
    (void)tree_id_order(tree, memo);
    std::vector<const void*> before;
    for (const auto& entry : tree.persons) before.push_back(&entry);
    tree.persons.erase(tree.persons.begin());
    const std::string id = "@K" + std::to_string(k) + "@";
    tree.persons.emplace(id, Person::create(id));
    std::vector<const void*> after;
    for (const auto& entry : tree.persons) after.push_back(&entry);
    same_walk += before == after;
    ASSERT_EQ(tree_id_order(tree, memo).persons, tree_id_order(tree).persons) << id;
  }
  if (same_walk == 0) GTEST_SKIP() << "the map never walked the same addresses again";
}

TEST(CitedByReuse, OnlyListsEqualToTheDueOnesAreTaken) {
  set_locale("en");
  const FamilyTree tree = random_tree(3, 300);
  const TreeIdOrder order = tree_id_order(tree);
  const CitedByIndex fresh = cited_by_index(order);
  ASSERT_GT(fresh.size(), 3u);
  // Lists of an earlier build: one name and one id stale, one entry gone,
  // one list of a source no longer cited.
  CitedByIndex previous = fresh;
  auto list = previous.begin();
  list->second.front().name += "x";
  (++list)->second.back().person_id = "@I9999@";
  (++list)->second.pop_back();
  previous["@S404@"] = {CitedByEntry{"@I1@", "Ada"}};
  CitedByIndex taken_from = previous;
  EXPECT_EQ(cited_by_index(order, {}, taken_from), fresh);
  EXPECT_EQ(taken_from.size(), 4u) << "the stale lists stay behind, the others are taken";
  CitedByIndex nothing;
  EXPECT_EQ(cited_by_index(order, {}, nothing), fresh);
}

TEST(TermIndex, PlaceTextsOnTheIdOrderAreThoseOfTheTree) {
  set_locale("en");
  for (unsigned seed : {1u, 2u, 3u}) {
    const FamilyTree tree = random_tree(seed, 400);
    const std::vector<std::string> texts = build_vault_term_index(tree, {}).place_texts;
    EXPECT_EQ(texts, distinct_place_texts(tree)) << seed;
    EXPECT_GT(texts.size(), 2u);
  }
}

TEST(AnniversaryCalendar, EqualsThePlainRuleWithManyTies) {
  set_locale("en");
  for (unsigned seed : {1u, 2u, 3u}) {
    FamilyTree tree = random_tree(seed, 600);
    // A person whose id is not its key is listed under its own id.
    tree.persons.at("@I5@").id = "@I5x@";
    const AnniversaryCalendar expected = plain_calendar(tree);
    ASSERT_GT(expected.by_day.size(), 3u);
    const AnniversaryCalendar calendar = anniversary_calendar_of(tree);
    EXPECT_EQ(calendar.by_day, expected.by_day) << seed;
    EXPECT_EQ(calendar.marked_days, expected.marked_days) << seed;
  }
}

// Through the App, one change after another: each rebuild gives what a
// fresh build of the changed tree gives.
class DerivedMemoApp : public ::testing::Test {
 protected:
  void SetUp() override {
    set_locale("en");
    dir_ = corvane::testing::fresh_test_dir("corvane-derived-memo");
    config_home_.set(dir_.c_str());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  corvane::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
};

TEST_F(DerivedMemoApp, EveryRebuildEqualsAFreshBuild) {
  App app;
  {
    VaultWorkspace ws;
    ws.vault_root = dir_ / "vault";
    ws.tree = std::make_shared<const FamilyTree>(random_tree(11, 400));
    ws.data_revision = next_revision();
    app.phase = Ready{std::move(ws)};
  }
  auto check = [&](const std::string& step) {
    VaultWorkspace& ws = *app.workspace();
    ws.data_revision = next_revision();
    app.rebuild_derived_lists();
    const FamilyTree& tree = *ws.tree;
    const VaultDashboard fresh = compute_vault_dashboard(tree, ws.vault_root.string());
    EXPECT_EQ(ws.people_rows, people_list_rows(tree.persons)) << step;
    EXPECT_EQ(ws.dashboard.cited_by, cited_by_index_reference(tree)) << step;
    EXPECT_EQ(ws.dashboard.anniversaries.by_day, fresh.anniversaries.by_day) << step;
    EXPECT_EQ(*ws.dashboard.shared_events, *fresh.shared_events) << step;
    EXPECT_EQ(ws.dashboard.relation_backrefs, fresh.relation_backrefs) << step;
    EXPECT_EQ(ws.term_index, build_vault_term_index(tree, ws.source_category_labels)) << step;
  };
  check("first");
  for (const Change& change : changes()) {
    change.apply(app.tree_mut());
    check(change.what);
  }
  // The graph copied, as when a job still holds the old one.
  app.workspace()->tree = std::make_shared<const FamilyTree>(*app.workspace()->tree);
  check("copied");
}

}  // namespace
}  // namespace corvane::ui
