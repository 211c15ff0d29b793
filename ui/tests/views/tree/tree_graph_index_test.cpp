// The tree views' per-graph index against the graph's own lookups, on
// random graphs whose ids are spelt every way a vault may spell them.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/views/tree/layout.hpp"
#include "model/regular_id.hpp"
#include "tree_fixture.hpp"

namespace corvane::ui {
namespace {

using testing::TreeBuilder;

// Ids of the vault's own spelling beside near misses, which must never be
// taken for the number they resemble: leading zeros, other letters, no
// closing "@", nine digits, digits past the tables' reach, other digits.
std::string id_of_kind(std::mt19937& rng, char letter, int count) {
  const std::string l(1, letter);
  const int n = static_cast<int>(rng() % (count + 3));
  switch (rng() % 16) {
    case 0: return "@" + l + "0" + std::to_string(n) + "@";
    case 1: return "@" + l + "0@";
    case 2: return "@X" + std::to_string(n) + "@";
    case 3: return "@" + l + std::to_string(n);
    case 4: return l + std::to_string(n) + "@";
    case 5: return "@" + l + std::to_string(100000000 + n) + "@";
    case 6: return "@" + l + std::to_string(99999000 + n) + "@";
    case 7: return "@" + l + std::to_string(2 * count + 1000 + n) + "@";
    case 8: return "@" + l + "\xd9\xa3" + std::to_string(n) + "@";
    case 9: return "@" + l + std::to_string(n) + "a@";
    case 10: return rng() % 2 ? "" : "@" + l + "@";
    default: return "@" + l + std::to_string(n) + "@";
  }
}

TEST(TreeGraphIndex, EveryTableAnswersAsTheGraphsOwnLookups) {
  std::mt19937 rng(4949);
  for (int round = 0; round < 300; ++round) {
    TreeBuilder b;
    const int n = static_cast<int>(rng() % 50);
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i) ids.push_back(id_of_kind(rng, 'I', n));
    for (const std::string& id : ids) b.person(id).research = rng() % 5 == 0;
    for (auto& [id, person] : b.tree.persons)
      if (rng() % 6 == 0) person.relations.push_back(Relation{"godparent", ids.empty() ? "" : ids[rng() % ids.size()]});
    auto someone = [&] { return rng() % 4 == 0 || ids.empty() ? id_of_kind(rng, 'I', n) : ids[rng() % ids.size()]; };
    const int fn = static_cast<int>(rng() % 40);
    std::vector<std::string> family_ids;
    for (int f = 0; f < fn; ++f) {
      const std::string fid = id_of_kind(rng, 'F', fn);
      std::vector<std::string> kids;
      for (int k = static_cast<int>(rng() % 5); k > 0; --k) kids.push_back(someone());
      Family& family = b.family(fid, someone(), rng() % 3 ? std::optional(someone()) : std::nullopt, kids);
      for (const std::string& kid : family.children)
        if (rng() % 3 == 0) family.child_kinds[kid] = static_cast<ChildKind>(1 + rng() % 3);
      if (rng() % 7 == 0) family.partner1.reset();  // only a second partner
      family_ids.push_back(fid);
    }
    // Families whose own id is not their key, and lists naming families
    // the graph lacks.
    for (auto& [key, family] : b.tree.families)
      if (rng() % 6 == 0) family.id = family_ids[rng() % family_ids.size()];
      else if (rng() % 9 == 0) family.id = "@F" + std::to_string(rng() % 9) + "@";
    for (auto& [id, person] : b.tree.persons) {
      if (rng() % 5 == 0) person.families_as_spouse.push_back(id_of_kind(rng, 'F', fn));
      if (rng() % 5 == 0) person.families_as_child.push_back(id_of_kind(rng, 'F', fn));
    }

    // Every answer the same whether or not the index is made for a counter.
    for (const bool counted : {true, false}) {
      const TreeGraphIndex index = counted ? TreeGraphIndex::build(b.tree) : TreeGraphIndex::build_uncounted(b.tree);
      const std::string where = "round " + std::to_string(round) + (counted ? "" : ", uncounted");
      ASSERT_EQ(index.size(), b.tree.persons.size()) << where;
      // Each person numbered once: the vault's own spelling by its number
      // (below 1024 always within the tables' reach), every other spelling
      // after them.
      std::set<std::string> numbered;
      std::uint32_t last_number = 0;
      bool odd_seen = false;
      for (std::uint32_t k = 0; k < index.size(); ++k) {
        const std::string& id = index.id_at(k);
        ASSERT_TRUE(b.tree.persons.contains(id)) << where << " " << id;
        ASSERT_TRUE(numbered.insert(id).second) << where << " " << id;
        const std::uint32_t number = regular_id_number(id, 'I');
        if (number == kOddIdNumber) odd_seen = true;
        if (number >= 1024) continue;
        EXPECT_FALSE(odd_seen) << where << " " << id;
        EXPECT_GT(number, last_number) << where << " " << id;
        last_number = number;
      }
      std::vector<std::string> holders;
      for (const auto& [id, person] : b.tree.persons)
        if (!person.relations.empty()) holders.push_back(id);
      for (std::uint32_t k = 0; k < index.size(); ++k) {
        const std::string& id = index.id_at(k);
        const Person& person = b.tree.persons.at(id);
        ASSERT_EQ(&index.person_at(k), &person) << where;
        auto resolved = [&](const std::vector<std::string>& names) {
          std::vector<const Family*> out;
          for (const std::string& name : names)
            if (auto it = b.tree.families.find(name); it != b.tree.families.end()) out.push_back(&it->second);
          return out;
        };
        const auto spouse = index.spouse_families(k);
        const auto child = index.child_families(k);
        // Each family's number beside it.
        const auto spouse_numbers = index.spouse_family_numbers(k), child_numbers = index.child_family_numbers(k);
        ASSERT_EQ(spouse_numbers.size(), spouse.size()) << where << " " << id;
        ASSERT_EQ(child_numbers.size(), child.size()) << where << " " << id;
        for (std::size_t i = 0; i < spouse.size(); ++i)
          EXPECT_EQ(std::optional(spouse_numbers[i]), index.family_number(*spouse[i])) << where << " " << id;
        for (std::size_t i = 0; i < child.size(); ++i)
          EXPECT_EQ(std::optional(child_numbers[i]), index.family_number(*child[i])) << where << " " << id;
        EXPECT_EQ(std::vector<const Family*>(spouse.begin(), spouse.end()), resolved(person.families_as_spouse))
            << where << " " << id;
        EXPECT_EQ(std::vector<const Family*>(child.begin(), child.end()), resolved(person.families_as_child))
            << where << " " << id;
      }
      EXPECT_EQ(index.relation_holders(), holders) << where;

      // Every id named anywhere, and near misses of each.
      std::vector<std::string> asked = ids;
      for (int i = 0; i < 30; ++i) asked.push_back(id_of_kind(rng, 'I', n));
      for (const auto& [key, family] : b.tree.families) asked.push_back(key);
      for (const std::string& id : asked) {
        std::optional<std::uint32_t> expected;
        for (std::uint32_t at = 0; at < index.size(); ++at)
          if (index.id_at(at) == id) expected = at;
        EXPECT_EQ(index.index_of(id), expected) << where << " '" << id << "'";
      }

      for (const auto& [key, family] : b.tree.families) {
        std::vector<std::uint32_t> kids;
        std::vector<ChildKind> kinds;
        for (const std::string& kid : family.children)
          if (b.tree.persons.contains(kid)) {
            kids.push_back(*index.index_of(kid));
            kinds.push_back(family.child_kind(kid));
          }
        const auto [got, got_kinds] = index.family_children_with_kinds(family);
        EXPECT_EQ(std::vector<std::uint32_t>(got.begin(), got.end()), kids) << where << " " << key;
        EXPECT_EQ(std::vector<ChildKind>(got_kinds.begin(), got_kinds.end()), kinds) << where << " " << key;
        const std::uint32_t f = *index.family_number(family);
        const auto [got_at, got_kinds_at] = index.family_children_with_kinds_at(f);
        EXPECT_EQ(std::vector<std::uint32_t>(got_at.begin(), got_at.end()), kids) << where << " " << key;
        EXPECT_EQ(std::vector<ChildKind>(got_kinds_at.begin(), got_kinds_at.end()), kinds) << where << " " << key;
        // The partners by number, as index_of finds them, missing ones none.
        const std::array<std::uint32_t, 2> partners = index.family_partners(f);
        const std::optional<std::string>* named[] = {&family.partner1, &family.partner2};
        for (std::size_t i = 0; i < 2; ++i) {
          const auto expected = *named[i] ? index.index_of(**named[i]) : std::nullopt;
          EXPECT_EQ(partners[i], expected ? *expected : TreeGraphIndex::kNoPerson) << where << " " << key << " " << i;
        }
        // A copy of a graph family is not the graph's.
        const Family copy = family;
        EXPECT_TRUE(index.family_children(copy).empty()) << where << " " << key;
      }

      // Only a counted index is walked by a counter; an uncounted one is
      // refused rather than read past its empty children table.
      if (!counted) {
        if (index.size() > 0) {
          EXPECT_THROW(DescendantCounter{index}, std::logic_error) << where;
        }
        continue;
      }
      DescendantCounter counter(index);
      for (const std::string& id : asked)
        ASSERT_EQ(counter.count(id), count_descendants(b.tree, id)) << where << " '" << id << "'";
    }
  }
}

}  // namespace
}  // namespace corvane::ui
