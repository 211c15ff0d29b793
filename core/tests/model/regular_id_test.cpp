/*
 * Each table row holds a spelling, the letter asked for and the number regular_id_number must give
 * back, with kOddIdNumber standing for every spelling that is not the letter and a plain decimal
 * number between two @ signs.
 */
#include <gtest/gtest.h>

#include "model/regular_id.hpp"

namespace corvane::regular_id_test {
namespace {

TEST(RegularIdNumber, SpellingsAndTheirNumbers) {
  struct Case {
    const char* id;
    char letter;
    std::uint32_t number;
  };
  const Case cases[] = {
      {"@I1@", 'I', 1},
      {"@I9@", 'I', 9},
      {"@I10@", 'I', 10},
      {"@I999@", 'I', 999},
      {"@I1000@", 'I', 1000},
      {"@I1234@", 'I', 1234},
      {"@I98765@", 'I', 98765},
      {"@F123456@", 'F', 123456},
      {"@I1000007@", 'I', 1000007},
      {"@I99999999@", 'I', 99999999},
      {"@I10000000@", 'I', 10000000},
      // Odd spellings, at every length and one past the longest.
      {"@I@", 'I', kOddIdNumber},
      {"@I0@", 'I', kOddIdNumber},
      {"@I0123@", 'I', kOddIdNumber},
      {"@I01234567@", 'I', kOddIdNumber},
      {"@I123456789@", 'I', kOddIdNumber},  // nine digits
      {"@F1234@", 'I', kOddIdNumber},
      {"@I1234@", 'F', kOddIdNumber},
      {"#I1234@", 'I', kOddIdNumber},
      {"@I1234#", 'I', kOddIdNumber},
      {"@I12a4@", 'I', kOddIdNumber},
      {"@I123:@", 'I', kOddIdNumber},  // ':' just past '9'
      {"@I/234@", 'I', kOddIdNumber},  // '/' just before '0'
      {"@I1234567\xff@", 'I', kOddIdNumber},
      {"@I12\xfa" "4@", 'I', kOddIdNumber},
      {"@I1@3@", 'I', kOddIdNumber},
      {"@I+123@", 'I', kOddIdNumber},
      {"@I 123@", 'I', kOddIdNumber},
      {"", 'I', kOddIdNumber},
      {"@", 'I', kOddIdNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(regular_id_number(c.id, c.letter), c.number);
  }
}

}  // namespace
}  // namespace corvane::regular_id_test
