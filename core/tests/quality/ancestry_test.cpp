// Ancestry loops in the audit, against the plain per-person walk: start from
// a person's parents and follow parent links depth first, each id once; the
// person is reported when the walk comes back to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "family_fixture.hpp"
#include "model/place_uses.hpp"
#include "quality/audit.hpp"

namespace corvane::ancestry_test {
namespace {

using fixture::family;

std::set<std::string> walked_cycles(const FamilyTree& tree) {
  std::set<std::string> found;
  if (tree.families.empty()) return found;
  std::unordered_map<std::string, std::vector<std::string>> parents;
  for (const auto& [id, p] : tree.persons) {
    std::vector<std::string> list;
    for (const auto& fid : p.families_as_child)
      if (auto f = tree.families.find(fid); f != tree.families.end()) {
        if (f->second.partner1) list.push_back(*f->second.partner1);
        if (f->second.partner2) list.push_back(*f->second.partner2);
      }
    if (!list.empty()) parents.emplace(id, std::move(list));
  }
  for (const auto& [id, list] : parents) {
    std::vector<std::string> stack = list;
    std::unordered_set<std::string> visited;
    while (!stack.empty()) {
      std::string x = stack.back();
      stack.pop_back();
      if (x == id) {
        found.insert(id);
        break;
      }
      if (!visited.insert(x).second) continue;
      if (auto it = parents.find(x); it != parents.end()) stack.insert(stack.end(), it->second.begin(), it->second.end());
    }
  }
  return found;
}

std::set<std::string> audited_cycles(const FamilyTree& tree) {
  std::set<std::string> found;
  for (const Issue& issue : run_quality_audit(tree, NoPlaceRecords{}))
    if (issue.code == "ancestry_cycle") {
      EXPECT_EQ(issue.severity, Severity::Error);
      EXPECT_EQ(issue.people.size(), 1u);
      EXPECT_TRUE(found.insert(issue.people.front()).second) << "reported twice: " << issue.people.front();
    }
  return found;
}

void add_person(FamilyTree& t, const std::string& id) { t.persons.emplace(id, Person::create(id)); }

void add_family(FamilyTree& t, const std::string& id, std::optional<std::string> p1, std::optional<std::string> p2,
                std::vector<std::string> children) {
  for (const auto& c : children)
    if (auto it = t.persons.find(c); it != t.persons.end()) it->second.families_as_child.push_back(id);
  t.families.emplace(id, family(id, std::move(p1), std::move(p2), std::move(children)));
}

TEST(AncestryCycles, SelfParentAndLoopOfThreeWithDescendants) {
  FamilyTree t;
  for (auto id : {"@I1@", "@I2@", "@I3@", "@I4@", "@I5@", "@I6@", "@I7@"}) add_person(t, id);
  t.persons["@I1@"].name.given = "Selma";
  // I1 is its own parent (in a family with a partner who is no person).
  add_family(t, "@F1@", "@I1@", "@X9@", {"@I1@"});
  // I2 <- I3 <- I4 <- I2, and I5, I6 descend from the loop; I7 is the
  // parent of I4 too, outside the loop.
  add_family(t, "@F2@", "@I3@", std::nullopt, {"@I2@"});
  add_family(t, "@F3@", "@I4@", "@I7@", {"@I3@"});
  add_family(t, "@F4@", "@I2@", std::nullopt, {"@I4@", "@I5@"});
  add_family(t, "@F5@", "@I5@", std::nullopt, {"@I6@"});
  const std::set<std::string> expected{"@I1@", "@I2@", "@I3@", "@I4@"};
  EXPECT_EQ(audited_cycles(t), expected);
  EXPECT_EQ(walked_cycles(t), expected);

  auto issues = run_quality_audit(t, NoPlaceRecords{});
  auto self = std::find_if(issues.begin(), issues.end(), [](const Issue& i) {
    return i.code == "ancestry_cycle" && i.people == std::vector<std::string>{"@I1@"};
  });
  ASSERT_NE(self, issues.end());
  EXPECT_EQ(self->message, "Selma is recorded as their own ancestor (the family data loops)");
}

TEST(AncestryCycles, LongLineOfDescentHasNoLoopAndDoesNotRecurse) {
  FamilyTree t;
  const int n = 100000;
  for (int i = 0; i < n; ++i) add_person(t, fmt::format("@I{}@", i));
  for (int i = 1; i < n; ++i)
    add_family(t, fmt::format("@F{}@", i), fmt::format("@I{}@", i - 1), std::nullopt, {fmt::format("@I{}@", i)});
  EXPECT_TRUE(audited_cycles(t).empty());
  // Closing the line makes every person one of the loop.
  add_family(t, "@F0@", fmt::format("@I{}@", n - 1), std::nullopt, {"@I0@"});
  EXPECT_EQ(audited_cycles(t).size(), static_cast<std::size_t>(n));
}

TEST(AncestryCycles, RandomSmallGraphsMatchThePerPersonWalk) {
  std::mt19937 rng(20261217);
  for (int round = 0; round < 200; ++round) {
    FamilyTree t;
    const int persons = 1 + static_cast<int>(rng() % 8);
    const int families = static_cast<int>(rng() % 7);
    auto some_id = [&] {
      // Now and then an id that is no person's.
      int k = static_cast<int>(rng() % (persons + 1));
      return k == persons ? std::string("@I99@") : fmt::format("@I{}@", k);
    };
    for (int i = 0; i < persons; ++i) add_person(t, fmt::format("@I{}@", i));
    for (int f = 0; f < families; ++f) {
      std::optional<std::string> p1, p2;
      if (rng() % 4 != 0) p1 = some_id();
      if (rng() % 2 != 0) p2 = some_id();
      std::vector<std::string> children;
      for (int c = static_cast<int>(rng() % 3); c > 0; --c) children.push_back(some_id());
      add_family(t, fmt::format("@F{}@", f), p1, p2, children);
    }
    // A family list entry that names no family is skipped.
    if (round % 10 == 0) t.persons.begin()->second.families_as_child.push_back("@F404@");
    EXPECT_EQ(audited_cycles(t), walked_cycles(t)) << "round " << round;
  }
}

}  // namespace
}  // namespace corvane::ancestry_test
