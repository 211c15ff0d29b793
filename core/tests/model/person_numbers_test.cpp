#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/person_numbers.hpp"

namespace corvane::person_numbers_test {
namespace {

// Every id finds its own number, and only exact texts find one: prefixes,
// longer texts, other cases and the empty text find none; an empty table
// finds nothing. Enough ids that probes run past each other.
TEST(IdNumbers, FindsExactlyTheGivenIds) {
  std::vector<std::string> texts = {"@I1@", "@I1", "I1", "@I10@", "@i1@", "a long identifier past sixteen bytes", ""};
  for (int i = 0; i < 3000; ++i) texts.push_back("@I" + std::to_string(100 + i) + "@");
  std::vector<const std::string*> ids;
  for (const auto& t : texts) ids.push_back(&t);
  const IdNumbers numbers(ids);
  ASSERT_EQ(numbers.size(), texts.size());
  for (std::uint32_t i = 0; i < texts.size(); ++i) EXPECT_EQ(numbers.find(texts[i]), i) << texts[i];
  for (const char* missing : {"@I1@ ", "@I", "@I2@", "@I99@", "@I3100@", "a long identifier past sixteen byte"})
    EXPECT_EQ(numbers.find(missing), IdNumbers::kNone) << missing;
  EXPECT_EQ(IdNumbers().find("@I1@"), IdNumbers::kNone);
  EXPECT_EQ(IdNumbers(std::vector<const std::string*>{}).find(""), IdNumbers::kNone);
}

TEST(PersonNumbers, NumbersThePersonsInTheTreesOwnWalk) {
  FamilyTree tree;
  for (const char* id : {"@I1@", "@I2@", "@I3@"}) tree.persons.emplace(id, Person::create(id));
  const PersonNumbers numbers(tree);
  ASSERT_EQ(numbers.size(), 3u);
  std::uint32_t i = 0;
  for (const auto& [id, person] : tree.persons) {
    EXPECT_EQ(numbers.find(id), i);
    EXPECT_EQ(&numbers.person(i), &person);
    EXPECT_EQ(&numbers.id(i), &id);
    ++i;
  }
  EXPECT_FALSE(numbers.contains("@I4@"));
}

}  // namespace
}  // namespace corvane::person_numbers_test
