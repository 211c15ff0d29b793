// The recent persons patched for a few changed note times equal those chosen
// again from every row, and the patch declines exactly when a row it never
// looked at could take a place.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <algorithm>

#include "gui/app/derived_records.hpp"
#include "gui/state/derived_order.hpp"
#include "gui/state/recent_people.hpp"
#include "model/records.hpp"

namespace corvane::ui {
namespace {

FileTime recent_test_time(int minutes) { return FileTime{} + std::chrono::minutes(minutes); }

// Twenty rows; row i has the time of minute `times[i]`, none for -1. Sort
// names repeat so that ties fall to the names and then the positions.
struct RecentTestVault {
  FamilyTree tree;
  std::vector<PersonListRow> rows;

  explicit RecentTestVault(const std::vector<int>& times) {
    for (std::size_t i = 0; i < times.size(); ++i) {
      PersonListRow row;
      row.id = fmt::format("@I{}@", i);
      row.sort_name = fmt::format("Name {}", i % 4);
      rows.push_back(row);
      if (times[i] >= 0) tree.person_mtimes[row.id] = recent_test_time(times[i]);
    }
  }
  void set_time(std::uint32_t row, int minutes) {
    if (minutes < 0) tree.person_mtimes.erase(rows[row].id);
    else tree.person_mtimes[rows[row].id] = recent_test_time(minutes);
  }
};

struct RecentPatchCase {
  const char* what;
  std::vector<std::pair<std::uint32_t, int>> changes;  // row, new minute (-1: no time)
  bool patched;
};

TEST(RecentPeoplePatch, EqualsTheWalkOrDeclines) {
  // Rows 0-9 at minutes 100..109, rows 10-14 at 50 (a tie), rows 15-19 without a time.
  std::vector<int> times;
  for (int i = 0; i < 10; ++i) times.push_back(100 + i);
  for (int i = 0; i < 5; ++i) times.push_back(50);
  for (int i = 0; i < 5; ++i) times.push_back(-1);
  constexpr std::size_t kLimit = 6;  // the candidates: rows 9..4
  const std::vector<RecentPatchCase> cases = {
      {"nothing changed", {}, true},
      {"a row outside made the latest", {{17, 500}}, true},
      {"a candidate made the latest", {{5, 500}}, true},
      {"two rows made the latest at once", {{12, 500}, {3, 500}}, true},
      {"a candidate's time kept, named as changed", {{7, 107}}, true},
      {"a row outside named, its time kept", {{2, 102}}, true},
      {"a candidate falls behind the other candidates", {{9, 1}}, false},
      {"a candidate loses its time", {{6, -1}}, false},
      {"the weakest candidate moves up past one", {{4, 106}}, true},
      {"a row outside lands between the candidates", {{0, 105}}, true},
      {"a row outside reaches the weakest candidate's time, later by its name", {{13, 104}}, true},
      {"a candidate falls back while a row outside passes it", {{8, 2}, {11, 103}}, false},
      {"a row named twice", {{1, 300}, {1, 300}}, true},
  };
  for (const RecentPatchCase& c : cases) {
    RecentTestVault v(times);
    const RecentPeopleRows before = recent_people_rows(v.rows, v.tree, kLimit);
    std::vector<std::uint32_t> changed;
    for (const auto& [row, minute] : c.changes) {
      v.set_time(row, minute);
      changed.push_back(row);
    }
    const std::optional<RecentPeopleRows> patched = patch_recent_people_rows(before, v.rows, v.tree, changed, kLimit);
    ASSERT_EQ(patched.has_value(), c.patched) << c.what;
    if (!patched) continue;
    const RecentPeopleRows walked = recent_people_rows(v.rows, v.tree, kLimit);
    EXPECT_EQ(patched->positions, walked.positions) << c.what;
    EXPECT_EQ(patched->complete, walked.complete) << c.what;
    EXPECT_TRUE(patched->holds_for(v.rows, v.tree)) << c.what;
  }
}

TEST(RecentPeoplePatch, DeclinesWhatItCannotKnow) {
  RecentTestVault v({10, 20, 30, 40});
  const RecentPeopleRows before = recent_people_rows(v.rows, v.tree, 2);
  std::vector<PersonListRow> other = v.rows;
  EXPECT_FALSE(patch_recent_people_rows(before, other, v.tree, {}, 2)) << "other rows";
  const std::vector<std::uint32_t> outside{7};
  EXPECT_FALSE(patch_recent_people_rows(before, v.rows, v.tree, outside, 2)) << "a row that is not there";
  EXPECT_FALSE(patch_recent_people_rows(before, v.rows, v.tree, {}, 3)) << "another number of candidates";
}

// The times looked up in id order, each into its row's place, choose what
// the walk over the rows chooses: rows in another order than the ids, ties
// on time and name, persons without a time, and names that do not fit the
// rows (which fall back to the walk).
TEST(RecentPeople, TimesLookedUpInIdOrderChooseAsTheWalk) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const std::size_t n = 1 + random() % 40;
    std::vector<int> times(n);
    for (int& t : times) t = static_cast<int>(random() % 10) - 3;
    RecentTestVault v(times);
    std::shuffle(v.rows.begin(), v.rows.end(), random);
    for (const PersonListRow& row : v.rows) v.tree.persons.emplace(row.id, Person::create(row.id));
    const TreeIdOrder order = tree_id_order(v.tree);
    std::vector<RowName> names(n);
    for (std::size_t p = 0; p < n; ++p)
      for (std::uint32_t r = 0; r < n; ++r)
        if (v.rows[r].id == order.persons[p]->first) names[p].row = r;
    const std::size_t limit = 1 + random() % 8;
    const RecentPeopleRows walked = recent_people_rows(v.rows, v.tree, limit);
    const RecentPeopleRows in_id_order = recent_people_rows(v.rows, v.tree, order, names, limit);
    EXPECT_EQ(in_id_order.positions, walked.positions) << "round " << round;
    EXPECT_EQ(in_id_order.complete, walked.complete) << "round " << round;
    names.pop_back();
    EXPECT_EQ(recent_people_rows(v.rows, v.tree, order, names, limit).positions, walked.positions)
        << "names of other rows, round " << round;
  }
}

// Random times and random changes: every patch given equals the walk, and a
// list holding every row is always patched.
TEST(RecentPeoplePatch, RandomChangesEqualTheWalk) {
  std::mt19937 random(52);
  int declined = 0;
  for (int round = 0; round < 400; ++round) {
    const std::size_t n = 1 + random() % 30;
    std::vector<int> times(n);
    for (int& t : times) t = static_cast<int>(random() % 12) - 2;
    RecentTestVault v(times);
    const std::size_t limit = 1 + random() % 8;
    RecentPeopleRows recent = recent_people_rows(v.rows, v.tree, limit);
    for (int step = 0; step < 5; ++step) {
      std::vector<std::uint32_t> changed;
      for (std::size_t k = random() % 4; k > 0; --k) {
        const auto row = static_cast<std::uint32_t>(random() % n);
        v.set_time(row, static_cast<int>(random() % 14) - 2);
        changed.push_back(row);
      }
      const RecentPeopleRows walked = recent_people_rows(v.rows, v.tree, limit);
      const std::optional<RecentPeopleRows> patched = patch_recent_people_rows(recent, v.rows, v.tree, changed, limit);
      if (n <= limit) {
        EXPECT_TRUE(patched) << "round " << round;
      }
      if (patched) {
        ASSERT_EQ(patched->positions, walked.positions) << "round " << round << " step " << step;
        EXPECT_EQ(patched->complete, walked.complete);
      } else {
        ++declined;
      }
      recent = walked;
    }
  }
  EXPECT_GT(declined, 0);
}

}  // namespace
}  // namespace corvane::ui
