// Rebuilding the people rows from the last ones: after any kind of change
// (a shown text, a flag, a person added or gone, the name order, the
// language) the list equals the rows made afresh, and the names handed on
// to the cited-by lists give the lists the plain rule gives.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/state/back_references.hpp"
#include "gui/state/derived.hpp"
#include "gui/state/derived_order.hpp"
#include "i18n/locale.hpp"
#include "model/labels.hpp"
#include "model/records.hpp"
#include "support/citations.hpp"

namespace corvane::ui {
namespace {

using testing::cites;

Person person(std::string id, std::optional<std::string> given, std::optional<std::string> surname,
              std::optional<std::string> maiden = {}) {
  Person p = Person::create(std::move(id));
  p.name.given = std::move(given);
  p.name.surname = std::move(surname);
  p.name.maiden = std::move(maiden);
  p.sources = {cites("S1")};
  return p;
}

// Names with and without diacritics, a person without a name, a maiden
// name, dates and places, all citing one source.
FamilyTree small_tree() {
  FamilyTree tree;
  for (Person p : {person("@I1@", "Ada", "Nowak"), person("@I2@", "Édith", "Łęcka", "Kowal"),
                   person("@I3@", std::nullopt, std::nullopt), person("@I4@", "Jan", "Nowak"),
                   person("@I5@", "Zofia", "Abel"), person("@I6@", "Ola", std::nullopt, "Wiśniewska")}) {
    if (p.id == "@I1@") {
      p.birth = Event{};
      p.birth->date = "12 MAR 1850";
      p.birth->place = PlaceRef{std::nullopt, "Lipowiec"};
      p.death = Event{};
      p.death->date = "1901";
    }
    tree.persons.emplace(p.id, std::move(p));
  }
  return tree;
}

struct Edit {
  const char* what;
  std::function<void(FamilyTree&)> apply;
};

class PeopleRowsUpdate : public ::testing::TestWithParam<Edit> {
 protected:
  void TearDown() override {
    set_name_order(0);
    set_locale("en");
  }
};

TEST_P(PeopleRowsUpdate, EqualsTheRowsMadeAfreshAfterTheChange) {
  set_locale("en");
  set_name_order(0);
  FamilyTree tree = small_tree();
  std::shared_ptr<PeopleRowsMemo> memo;
  std::vector<PersonListRow> none;
  std::vector<PersonListRow> rows = update_people_list_rows(tree_id_order(tree), none, memo);
  ASSERT_EQ(rows, people_list_rows(tree.persons));

  GetParam().apply(tree);
  const TreeIdOrder order = tree_id_order(tree);
  std::vector<RowName> names;
  std::vector<PersonListRow> previous = std::move(rows);
  rows = update_people_list_rows(order, previous, memo, &names);
  EXPECT_EQ(rows, people_list_rows(tree.persons)) << GetParam().what;
  // The names handed on: the formatted name and its fold key, in id order.
  ASSERT_EQ(names.size(), order.persons.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Person& p = order.persons[i]->second;
    const std::string formatted = format_person_name_global(p);
    EXPECT_EQ(names[i].named, !formatted.empty()) << p.id;
    if (names[i].named) {
      EXPECT_EQ(names[i].name, formatted) << p.id;
    }
  }
  // The rows' names give the lists the names made afresh give.
  EXPECT_EQ(cited_by_index(order, names), cited_by_index(order)) << GetParam().what;

  // Once more without a change: the same rows.
  previous = std::move(rows);
  rows = update_people_list_rows(tree_id_order(tree), previous, memo);
  EXPECT_EQ(rows, people_list_rows(tree.persons)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PeopleRowsUpdate,
    ::testing::Values(
        Edit{"nothing", [](FamilyTree&) {}},
        Edit{"given name", [](FamilyTree& t) { t.persons.at("@I4@").name.given = "Adam"; }},
        Edit{"surname moves the row", [](FamilyTree& t) { t.persons.at("@I5@").name.surname = "Żak"; }},
        Edit{"name removed", [](FamilyTree& t) { t.persons.at("@I4@").name = PersonName{}; }},
        Edit{"full name", [](FamilyTree& t) { t.persons.at("@I3@").name.full = "Anna Maria"; }},
        Edit{"nickname only in the search text", [](FamilyTree& t) { t.persons.at("@I1@").name.nickname = "Adzia"; }},
        Edit{"birth date", [](FamilyTree& t) { t.persons.at("@I1@").birth->date = "ABT 1849"; }},
        Edit{"birth gone", [](FamilyTree& t) { t.persons.at("@I1@").birth.reset(); }},
        Edit{"birth place", [](FamilyTree& t) { t.persons.at("@I1@").birth->place->text = "Kraków"; }},
        Edit{"death date", [](FamilyTree& t) { t.persons.at("@I1@").death->date = "1902"; }},
        Edit{"research", [](FamilyTree& t) { t.persons.at("@I2@").research = true; }},
        Edit{"no descendants", [](FamilyTree& t) { t.persons.at("@I2@").no_descendants = true; }},
        Edit{"person removed", [](FamilyTree& t) { t.persons.erase("@I2@"); }},
        Edit{"person added", [](FamilyTree& t) { t.persons.emplace("@I0@", person("@I0@", "Aaron", "Abel")); }},
        Edit{"all removed", [](FamilyTree& t) { t.persons.clear(); }},
        Edit{"id differs from its key", [](FamilyTree& t) { t.persons.at("@I4@").id = "@I40@"; }},
        Edit{"name order", [](FamilyTree&) { set_name_order(1); }},
        Edit{"language", [](FamilyTree&) { set_locale("pl"); }}),
    [](const ::testing::TestParamInfo<Edit>& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

TEST(PeopleRowsUpdateMemo, AListItDidNotReturnIsNotTrusted) {
  FamilyTree tree = small_tree();
  std::shared_ptr<PeopleRowsMemo> memo;
  std::vector<PersonListRow> none;
  std::vector<PersonListRow> rows = update_people_list_rows(tree_id_order(tree), none, memo);
  // A copy with a wrong text, and the list itself changed in place and
  // shortened: both are made again whole.
  std::vector<PersonListRow> copy = rows;
  copy.front().display_name = "Wrong";
  EXPECT_EQ(update_people_list_rows(tree_id_order(tree), copy, memo), people_list_rows(tree.persons));

  std::vector<PersonListRow> fresh = update_people_list_rows(tree_id_order(tree), none, memo);
  fresh.pop_back();
  EXPECT_EQ(update_people_list_rows(tree_id_order(tree), fresh, memo), people_list_rows(tree.persons));
}

// Through the App, several changes in a row: each rebuild gives the rows and
// cited-by lists a fresh build gives.
TEST(PeopleRowsUpdateApp, RebuildsAfterChangesEqualFreshLists) {
  set_locale("en");
  App app;
  {
    VaultWorkspace ws;
    ws.tree = std::make_shared<const FamilyTree>(small_tree());
    ws.data_revision = next_revision();
    app.phase = Ready{std::move(ws)};
  }
  const std::vector<std::function<void(FamilyTree&)>> changes = {
      [](FamilyTree&) {},
      [](FamilyTree& t) { t.persons.at("@I1@").name.surname = "Abel"; },
      [](FamilyTree& t) { t.persons.erase("@I5@"); },
      [](FamilyTree& t) { t.persons.emplace("@I7@", person("@I7@", "Ewa", "Ćwik")); },
      [](FamilyTree& t) { t.persons.at("@I3@").name.given = "Piotr"; },
      [](FamilyTree&) {},
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    VaultWorkspace& ws = *app.workspace();
    changes[i](app.tree_mut());
    ws.data_revision = next_revision();
    app.rebuild_derived_lists();
    EXPECT_EQ(ws.people_rows, people_list_rows(ws.tree->persons)) << "change " << i;
    EXPECT_EQ(ws.dashboard.cited_by, cited_by_index_reference(*ws.tree)) << "change " << i;
  }
}

}  // namespace
}  // namespace corvane::ui
