// The derived state of a small vault on disk: the people rows, the dashboard
// with its calendar and back-reference indexes, against what a reader of the
// notes expects (the dashboard command prints the same, bench/).
#include <gtest/gtest.h>

#include <map>

#include "config/people_marks.hpp"
#include "gui/state/derived.hpp"
#include "gui/state/derived_dashboard.hpp"
#include "i18n/locale.hpp"
#include "load/vault_load.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::ScopedEnv;

class DerivedFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    set_locale("en");
    dir_ = corvane::testing::fresh_test_dir("corvane-derived");
    // A load records the vault's counters in it: work on a copy.
    vault_ = dir_ / "vault";
    fs::copy(corvane::testing::source_dir() / "ui/tests/fixtures/derived/vault", vault_, fs::copy_options::recursive);
    config_home_.set((dir_ / "config").c_str());
    auto loaded = read_family_tree(vault_);
    ASSERT_TRUE(loaded) << loaded.error().display();
    tree_ = std::move(*loaded);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_, vault_;
  ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
  FamilyTree tree_;
};

TEST_F(DerivedFixture, PeopleRowsSortByBytesWithoutDiacritics) {
  const std::vector<PersonListRow> rows = people_list_rows(tree_.persons);
  struct Row {
    std::string_view id, display_name, sort_name;
  };
  // Upper case before lower case, Ł (no decomposition) after every ASCII
  // letter, Elise before Élise on the display name; the nameless person
  // sorts under its shown text.
  const Row expected[] = {
      {"@I7@", "Ada", "Ada"},
      {"@I8@", "Ángel", "Angel"},
      {"@I2@", "Elise", "Elise"},
      {"@I1@", "Élise", "Elise"},
      {"@I6@", "No name", "No name"},
      {"@I3@", "Zimmermann", "Zimmermann"},
      {"@I9@", "Zofia", "Zofia"},
      {"@I4@", "de Vries", "de Vries"},
      {"@I5@", "Łukasz", "Łukasz"},
  };
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, expected[i].id) << i;
    EXPECT_EQ(rows[i].display_name, expected[i].display_name) << i;
    EXPECT_EQ(rows[i].sort_name, expected[i].sort_name) << i;
  }
}

TEST_F(DerivedFixture, PeopleRowsCarryTheStoredTexts) {
  std::map<std::string, PersonListRow> by_id;
  for (PersonListRow& row : people_list_rows(tree_.persons)) by_id.emplace(row.id, std::move(row));
  // A place without a birth date: the empty date piece leaves two line
  // feeds in a row; a blank nickname adds nothing. (The load fills the full
  // name as well, so the name comes twice at the end.)
  const PersonListRow& vries = by_id.at("@I4@");
  EXPECT_EQ(vries.search_text, "de vries\n\namsterdam\nde vries\nde vries");
  EXPECT_EQ(vries.birth_date, "");
  EXPECT_EQ(vries.birth_place, "Amsterdam");
  // A plain year is its own display form: neither the birth nor the equal
  // death date is added again.
  EXPECT_EQ(by_id.at("@I2@").search_text, "elise\n1850\n\nelise\nelise");
  // A qualified date is added in its shown form; dates stay as stored.
  const PersonListRow& ada = by_id.at("@I7@");
  EXPECT_EQ(ada.birth_date, "ABT 1851-03-12");
  EXPECT_EQ(ada.search_text, "ada\nabt 1851-03-12\n\nabout 1851-03-12\nada\nada");
  const PersonListRow& zimmermann = by_id.at("@I3@");
  EXPECT_EQ(zimmermann.death_date, "1950-03-12");
  EXPECT_EQ(zimmermann.search_text, "zimmermann\n1880-02-29\n\n1950-03-12\nzimmermann\nzimmermann");
  EXPECT_EQ(by_id.at("@I6@").search_text, "no name\n1890-03-12\n");
  EXPECT_TRUE(by_id.at("@I9@").research);
  EXPECT_TRUE(by_id.at("@I5@").no_descendants);
  EXPECT_FALSE(by_id.at("@I1@").research || by_id.at("@I1@").no_descendants);
}

TEST_F(DerivedFixture, Dashboard) {
  ASSERT_TRUE(store_vault_founder(vault_, "@I8@"));
  const VaultDashboard d = compute_vault_dashboard(tree_, vault_.native());
  EXPECT_EQ(d.person_count, 8u);  // Zofia is a research person
  EXPECT_EQ(d.family_count, 2u);
  EXPECT_FALSE(d.only_research_persons);
  // Zofia's 1700 is left out; the families' weddings are in.
  EXPECT_EQ(d.year_span, (std::pair<std::int32_t, std::int32_t>{1849, 1950}));
  EXPECT_EQ(d.founder, (DashboardFounder{"@I8@", "Ángel"}));

  // Leap day only on 29 February; a year-only birth and the research
  // person's birth give none.
  using K = AnniversaryKind;
  EXPECT_EQ(d.anniversaries.on(2, 29), (std::vector<AnniversaryEntry>{{"@I3@", std::nullopt, 1880, K::Birth}}));
  EXPECT_TRUE(d.anniversaries.on(2, 28).empty() && d.anniversaries.on(3, 1).empty());
  EXPECT_EQ(d.anniversaries.on(3, 12), (std::vector<AnniversaryEntry>{
                                           {"@I8@", std::nullopt, 1849, K::Birth},
                                           {"@I1@", std::nullopt, 1850, K::Birth},
                                           {"@I7@", std::nullopt, 1851, K::Birth},  // about a full date
                                           {"@I5@", std::nullopt, 1890, K::Birth},  // same year: by id
                                           {"@I6@", std::nullopt, 1890, K::Birth},
                                           {"@I3@", std::nullopt, 1950, K::Death},
                                       }));
  // Weddings shown for the first partner, with the other one's id.
  EXPECT_EQ(d.anniversaries.on(6, 20), (std::vector<AnniversaryEntry>{{"@I7@", "@I8@", 1875, K::Marriage}}));
  EXPECT_EQ(d.anniversaries.on(7, 1), (std::vector<AnniversaryEntry>{{"@I3@", "@I4@", 1905, K::Marriage}}));
  EXPECT_TRUE(d.anniversaries.on(5, 1).empty());
  std::size_t marked = 0;
  for (const auto& month : d.anniversaries.marked_days)
    for (bool day : month) marked += day;
  EXPECT_EQ(marked, 4u);
  EXPECT_TRUE(d.anniversaries.marked_days[2][29] && d.anniversaries.marked_days[3][12] &&
              d.anniversaries.marked_days[6][20] && d.anniversaries.marked_days[7][1]);

  // Ángel cites S1 at birth and in two events: listed once; the nameless
  // person as "Unknown"; the research person too.
  EXPECT_EQ(d.cited_by.at("@S1@"), (std::vector<CitedByEntry>{
                                       {"@I7@", "Ada"}, {"@I8@", "Ángel"}, {"@I6@", "Unknown"}, {"@I9@", "Zofia"}}));
  // The wedding's citation credits both partners.
  EXPECT_EQ(d.cited_by.at("@S2@"), (std::vector<CitedByEntry>{{"@I7@", "Ada"}, {"@I8@", "Ángel"}}));
  EXPECT_EQ(d.cited_by.size(), 2u);

  // Elise's relation to herself is skipped but still counted.
  EXPECT_EQ(d.relation_backrefs.at("@I1@"), (std::vector<RelationBackref>{{"@I2@", 1}, {"@I5@", 0}}));
  EXPECT_FALSE(d.relation_backrefs.contains("@I2@"));

  // The baptism names Łukasz twice, Élise herself and a link to nobody:
  // Łukasz once, the link as written.
  const std::vector<SharedEventRef> baptism = {{{EventOwnerRef::Kind::Person, "@I1@", 0}, 0}};
  EXPECT_EQ(d.shared_events->at("@I5@"), baptism);
  EXPECT_EQ(d.shared_events->at("I40"), baptism);
  EXPECT_FALSE(d.shared_events->contains("@I1@"));
  EXPECT_EQ(d.shared_events->size(), 2u);
}

}  // namespace
}  // namespace corvane::ui
